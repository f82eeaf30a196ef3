// Writing and reading back a 20 MB container entry beside plain libbz2 on the same bytes. The container's
// time should stay within a few percent of the library's own.
#include "engine/data_container.h"

#include <benchmark/benchmark.h>
#include <bzlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 20,971,520 bytes, a multiple of 4, so the content splits into 5,242,880 records of 4 bytes with
// nothing left over.
constexpr size_t ContentSize = 20u << 20;

// Landscape-like bytes: smooth runs with some noise, so that bzip2 has real work to do.
const std::vector<uint8_t>& Content() {
    // Built on the first call and kept, so both benchmarks pack the same bytes. They call it ahead
    // of their loops, which keeps the building out of the timing.
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> b(ContentSize);
        // A fixed seed repeats the same noise in every run. It must not be zero, because the
        // shifts and xors below would then give zero for ever.
        uint32_t x = 2463534242u;
        for (size_t i = 0; i < b.size(); ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // The base rises by one every 64 bytes and wraps after 97 steps; about one byte in
            // sixteen gets 0 to 15 added. At i = 640 the base is 10.
            b[i] = static_cast<uint8_t>((i / 64) % 97 + ((x & 0xF) == 0 ? x >> 28 : 0));
        }
        return b;
    }();
    return bytes;
}

void ContainerWriteRead(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const std::vector<uint8_t>& content = Content();
    std::string path =
        (std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(getpid()) + ".sav"))
            .string();
    std::vector<uint8_t> back(content.size());
    for (auto _ : state) {
        TDatFile out;
        out.Init();
        out.WriteRecords("Grid", content.data(), static_cast<int32_t>(content.size() / 4), 4);
        // The level is merged into the low bits: 1 is passed as 0x41, 9 as 0x49. SkipWithError
        // does not leave the loop body, so the read below is still tried after a failed write.
        if (!out.Close(static_cast<uint8_t>(0x40 | level), path))
            state.SkipWithError("write failed");
        TDatFile in;
        in.Init();
        if (!in.Open(path) ||
            in.ReadRecords("Grid", back.data(), 0, static_cast<int32_t>(back.size() / 4), 4) * 4u !=
                back.size())
            state.SkipWithError("read failed");
    }
    std::remove(path.c_str());
    // The content counts once per iteration though it is both written and read. PlainBzip2 counts
    // the same way, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
}

void PlainBzip2(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const std::vector<uint8_t>& content = Content();
    // bzip2 promises that its output fits in the input's size plus 1% plus 600 bytes, even when
    // the data does not shrink.
    std::vector<char> packed(content.size() + content.size() / 100 + 600);
    std::vector<char> back(content.size());
    for (auto _ : state) {
        // Holds the buffer's capacity going in and the packed size coming out, so it is set afresh
        // each time; otherwise the next pass would be offered only the last result's size.
        auto packedLength = static_cast<unsigned int>(packed.size());
        BZ2_bzBuffToBuffCompress(packed.data(), &packedLength,
                                 const_cast<char*>(reinterpret_cast<const char*>(content.data())),
                                 static_cast<unsigned int>(content.size()), level, 0, 0);
        auto backLength = static_cast<unsigned int>(back.size());
        if (BZ2_bzBuffToBuffDecompress(back.data(), &backLength, packed.data(), packedLength, 0, 0) != BZ_OK)
            state.SkipWithError("decode failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * content.size()));
}

} // namespace

BENCHMARK(ContainerWriteRead)->Arg(1)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainBzip2)->Arg(1)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond);
