// Fuzz target of font loading without a device: a font description and a glyph sheet give a font image
// or an error, never a read or write outside the sheet or the packed image. The input is the
// description's text, a zero byte, then the TGA bytes of the sheet.
#include "engine/ini_file.h"
#include "engine/system.h"
#include "render/font_layout.h"
#include "render/image_readers.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find('\0');
    const std::string_view description = bytes.substr(0, split);
    const std::string_view sheetBytes =
        split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);
    try {
        TIniFile ini;
        ini.LoadFromText(description);
        ini.SelectSection("Font");
        const std::u16string charset = ini.ReadWideString("Charset");
        d3d9::D3DFORMAT format = d3d9::D3DFMT_UNKNOWN;
        TPixelBuffer* sheet = nullptr;
        if (DecodeTGA(sheetBytes, format, sheet)) {
            TFontImage image;
            BuildFontImage(charset, *sheet, image);
            FreePixelBuffer(sheet);
        }
    } catch (const fuzz::Halted&) {
        ErrorLog.clear();
    }
    return 0;
}
