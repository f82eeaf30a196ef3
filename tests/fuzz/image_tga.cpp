// Fuzz target of the TGA image reader: any bytes give an image or none, never a read outside them.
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
        D3DFORMAT format = D3DFMT_UNKNOWN;
        TPixelBuffer* image = nullptr;
        if (DecodeTGA(bytes, format, image))
            FreePixelBuffer(image);
    } catch (const Halted&) {
        ErrorLog.clear();
    }
    return 0;
}
