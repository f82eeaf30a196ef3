// Replays fuzz targets over corpus files: one program for every target. The first argument names the
// target (the build generates the table fuzz_targets.inc from tests/fuzz/*.cpp), the others are corpus
// folders or files.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

int Replay(FuzzEntry target, int first, int argc, char** argv) {
    size_t count = 0;
    for (int i = first; i < argc; ++i) {
        std::filesystem::path root(argv[i]);
        if (!std::filesystem::exists(root)) {
            std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
            return 1;
        }
        std::vector<std::filesystem::path> files;
        if (std::filesystem::is_directory(root)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(root);
        }
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            target(bytes.data(), bytes.size());
            ++count;
        }
    }
    std::printf("replayed %zu inputs\n", count);
    return 0;
}

} // namespace

// Each target's entry point, renamed at its compilation (VELMORA_FUZZ_TARGET(name) per source file).
#define VELMORA_FUZZ_TARGET(name) extern "C" int VelmoraFuzz_##name(const uint8_t* data, size_t size);
#include "fuzz_targets.inc"
#undef VELMORA_FUZZ_TARGET

namespace {

struct Target {
    const char* Name;
    FuzzEntry Entry;
};

const Target Targets[] = {
#define VELMORA_FUZZ_TARGET(name) {#name, VelmoraFuzz_##name},
#include "fuzz_targets.inc"
#undef VELMORA_FUZZ_TARGET
};

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2)
        for (const Target& target : Targets)
            if (std::strcmp(argv[1], target.Name) == 0)
                return Replay(target.Entry, 2, argc, argv);
    std::fprintf(stderr, "usage: %s TARGET CORPUS...; targets:", argv[0]);
    for (const Target& target : Targets)
        std::fprintf(stderr, " %s", target.Name);
    std::fprintf(stderr, "\n");
    return 2;
}
