# make run   - install what is missing, build, run the game on the sample data
# make test  - install what is missing, build with the sanitizers, run every test
# make launcher - install what is missing, build, open the launcher's dialog on the sample data
# make bench - build and run the benchmarks

JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps run launcher test build-test format format-check bench fuzz

all: build-run

deps:
	@scripts/install-deps

build-run: deps
	cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build/run -j $(JOBS)

run: build-run
	cd build/run/run && ./Velmora_Tarn

launcher: build-run
	cd build/run/run && ./Velmora_Launcher_Tarn

build-test: deps format-check
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_WERROR=ON \
	    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" $(CMAKE_FLAGS)
	cmake --build build/test -j $(JOBS)

# The test programs run their tests shuffled, all in the order of one seed per run: VELMORA_TEST_SEED=<n>
# runs the orders of an earlier run again.
ifeq ($(VELMORA_TEST_SEED),)
VELMORA_TEST_SEED := $(shell shuf -i 1-99999 -n 1)
endif

test: build-test
	@echo "Test order seed: $(VELMORA_TEST_SEED) (make test VELMORA_TEST_SEED=$(VELMORA_TEST_SEED) runs these orders again)"
	cd build/test && VELMORA_TEST_SEED=$(VELMORA_TEST_SEED) ctest --output-on-failure -j $(JOBS) --timeout 600
	@echo "Test order seed: $(VELMORA_TEST_SEED)"

format:
	git ls-files -co --exclude-standard '*.cpp' '*.h' | xargs -r clang-format -i

format-check: deps
	@files=$$(git ls-files -co --exclude-standard '*.cpp' '*.h'); \
	if [ -n "$$files" ]; then clang-format --dry-run -Werror $$files || \
	    { echo "Unformatted files: run 'make format'"; exit 1; }; fi

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	build/bench/bench/velmora_bench

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_LIBFUZZER=ON
	cmake --build build/fuzz -j $(JOBS)
