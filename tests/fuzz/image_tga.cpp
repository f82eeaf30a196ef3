// Fuzz target of the TGA image reader: any bytes give an image or none, never a read outside them.
#include "engine/system.h"
#include "render/image_readers.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

using namespace d3d9;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        D3DFORMAT format = D3DFMT_UNKNOWN;
        TPixelBuffer* image = nullptr;
        if (DecodeTGA(bytes, format, image))
            FreePixelBuffer(image);
    } catch (const fuzz::Halted&) {
        ErrorLog.clear();
    }
    return 0;
}
