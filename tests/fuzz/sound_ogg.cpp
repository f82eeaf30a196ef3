// Fuzz target of the Ogg Vorbis reader over a memory image: open, decode, loop back to the start.
#include "engine/sound_decode.h"
#include "engine/system.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <vector>

namespace {

// Enough decoded bytes to cover the small corpus files without letting one input run for long.
constexpr int32_t MaxDecodedBytes = 1 << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    try {
        TOggImage image;
        image.Data.assign(data, data + size);
        if (TOggDecoderPtr decoder = OpenOggDecoder(image)) {
            OggTotalFrames(*decoder);
            std::vector<uint8_t> block(4096);
            int32_t total = 0;
            int32_t errors = 0;
            for (int pass = 0; pass < 2; ++pass) {
                while (total < MaxDecodedBytes && errors < 64) {
                    int32_t r = OggReadPcm(*decoder, block.data(), static_cast<int32_t>(block.size()));
                    if (r == 0)
                        break;
                    if (r < 0) {
                        ++errors;
                        continue;
                    }
                    total += r;
                }
                if (!OggSeekFrame(*decoder, 0))
                    break;
            }
        }
    } catch (const fuzz::Halted&) {
    }
    ErrorLog.clear();
    return 0;
}
