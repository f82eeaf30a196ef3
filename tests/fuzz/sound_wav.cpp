// Fuzz target of the WAV reader: the chunk walk must stay inside the bytes whatever they claim.
#include "engine/sound_decode.h"
#include "engine/system.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    try {
        TWavInfo info;
        if (ParseWav(data, size, info)) {
            // Every byte of the data range is readable.
            volatile uint32_t sum = 0;
            for (int32_t i = 0; i < info.DataSize; ++i)
                sum = sum + data[info.DataOffset + static_cast<size_t>(i)];
            if (info.DataSize % info.BlockAlign != 0)
                __builtin_trap();
        }
    } catch (const fuzz::Halted&) {
    }
    ErrorLog.clear();
    return 0;
}
