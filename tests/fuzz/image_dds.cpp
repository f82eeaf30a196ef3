// Fuzz target of the DDS image reader: any bytes give an image or none, never a read outside them.
#include "engine/system.h"
#include "render/image_readers.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

using namespace d3d9;

namespace {

struct Halted : std::runtime_error {
    Halted() : std::runtime_error("halt") {}
};

[[noreturn]] void ThrowingHalt() {
    throw Halted();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetHaltProc(ThrowingHalt);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        for (bool low : {false, true}) {
            D3DFORMAT format = D3DFMT_UNKNOWN;
            TImageLevels levels;
            int32_t width = 0;
            int32_t height = 0;
            DecodeDDS(bytes, low, format, levels, height, width);
        }
    } catch (const Halted&) {
        ErrorLog.clear();
    }
    return 0;
}
