// The picture generator: drawing, encoding and writing the whole manifest (about 480 pictures) into a
// folder, and the DXT5 encoding of one 512 x 512 picture alone.
#include "tools/uigen/picture_set.h"
#include "tools/writers/picture_files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Times the picture generator as a whole and its DXT5 encoder alone. The manifest is parsed once
// into a list of pictures, which the first benchmark draws with one shared font face and writes to
// a temporary folder in each iteration, so file writing counts towards its time. The second
// encodes a single generated image held in memory.
std::vector<PictureLine> ReadManifest() {
    std::ifstream in(VELMORA_PICTURE_MANIFEST, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<PictureLine> pictures;
    std::string error;
    ParseManifest(text.str(), pictures, error);
    return pictures;
}

void BM_GenerateWholePictureSet(benchmark::State& state) {
    const std::vector<PictureLine> pictures = ReadManifest();
    const GlyphFace face(VELMORA_PICTURE_FONT);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora_picture_bench";
    size_t files = 0, bytes = 0;
    std::string error;
    for (auto _ : state)
        WritePictureSet(pictures, folder, face, files, bytes, error);
    state.counters["pictures"] = static_cast<double>(files);
    // Megabytes of a million bytes, not of 1,048,576.
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_GenerateWholePictureSet)->Unit(benchmark::kMillisecond);

void BM_EncodeDxt5Picture512(benchmark::State& state) {
    RgbaImage image(512, 512);
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x) {
            uint8_t* p = image.At(x, y);
            // The multiplication binds tighter than the exclusive or, and the cast keeps the low
            // eight bits: x = 100, y = 3 gives 700 ^ 3 = 703, stored as 191.
            p[0] = static_cast<uint8_t>(x * 7 ^ y);
            p[1] = static_cast<uint8_t>(y * 3);
            p[2] = static_cast<uint8_t>(x + y);
            // Alpha varies too, because DXT5 encodes it separately from colour in each 4 x 4
            // block, and a constant alpha would make that half trivial.
            p[3] = static_cast<uint8_t>(x ^ y * 5);
        }
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteDdsPicture(image, PictureFormat::Dxt5));
}
BENCHMARK(BM_EncodeDxt5Picture512)->Unit(benchmark::kMillisecond);

} // namespace
