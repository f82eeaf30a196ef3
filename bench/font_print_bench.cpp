// Printing text into sprites, the CPU side of the interface's text: 10,000 glyphs of mixed Latin,
// Cyrillic, digits, spaces and characters without a glyph per frame, as 100 lines of 100 characters
// into 100 sprites. Reported as a rate of glyphs.
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/font.h"
#include "render/render_device.h"
#include "tools/writers/font_files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int LineCount = 100;
constexpr int LineLength = 100;

// ASCII 33..126 and the Cyrillic capitals and small letters, 3 to 12 pixels wide.
std::u16string FontCharset() {
    // Gives 94 + 64 = 158 characters. The space and the accented e of the sample words are left
    // out on purpose of the mix: they are the characters without a glyph.
    std::u16string charset;
    for (char16_t c = 33; c <= 126; ++c)
        charset.push_back(c);
    for (char16_t c = 0x410; c <= 0x44F; ++c)
        charset.push_back(c);
    return charset;
}

std::vector<std::u16string> Lines() {
    const std::u16string words[] = {u"Army",
                                    u"\u0410\u0440\u043C\u0438\u044F",
                                    u"1,250",
                                    u"gold:",
                                    u"\u041C\u0435\u0447",
                                    u"(+15%)",
                                    u"\u00E9t\u00E9",
                                    u"Tarn",
                                    u"\u0432\u043E\u0438\u043D\u044B"};
    std::vector<std::u16string> lines;
    for (int i = 0; i < LineCount; ++i) {
        std::u16string line;
        for (size_t w = static_cast<size_t>(i); line.size() < LineLength; ++w) {
            line += words[w % std::size(words)];
            line += u' ';
        }
        line.resize(LineLength);
        lines.push_back(line);
    }
    return lines;
}

void PrintGlyphs(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora_font_bench";
    std::filesystem::create_directories(folder);
    const std::u16string charset = FontCharset();
    GlyphSheetFixture sheet{512, 18, {}};
    // One width per character, in the order of the charset, running from 3 to 12 and starting
    // again at the eleventh character.
    for (size_t i = 0; i < charset.size(); ++i)
        sheet.Widths.push_back(3 + static_cast<int32_t>(i % 10));
    std::ofstream(folder / "Bench.tga", std::ios::binary) << WriteGlyphSheet(sheet);
    std::string utf8;
    // Encodes the charset as UTF-8. Two bytes reach up to U+07FF, enough for these letters: U+0410
    // becomes D0 90. A charset with higher characters would need the longer forms.
    for (char16_t c : charset) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // The unnamed stream closes at the end of the statement, so the description is fully on disk
    // before Font_Load reads it.
    std::ofstream(folder / "Bench.ini", std::ios::binary) << FontDescription("Bench.tga", utf8);

    win32::SetSleepWaits(false);
    // Installed before the renderer is created, so that InitDevice works on the recording device.
    auto session = d3d9::InstallRecordingBackend();
    T3D_Render* render = T3D_Render::Create();
    // Only its address is used, as a window handle that is not null; no real window is opened.
    static int window;
    render->InitDevice(reinterpret_cast<win32::HWND>(&window), 640, 480, false, 1, 0, d3d9::D3DFMT_D24S8);
    const T3D_Font& font = *render->Font_Get(render->Font_Load((folder / "Bench.ini").string()));
    std::vector<int32_t> sprites;
    for (int i = 0; i < LineCount; ++i)
        sprites.push_back(render->Sprite_Add(0, 0));
    const std::vector<std::u16string> lines = Lines();

    // Each pass prints the same 100 lines into the same 100 sprites, all made beforehand, so only
    // printing is timed. The rate counts every character, spaces included: a pass of 2 ms would
    // show as 5,000,000 glyphs per second.
    for (auto _ : state) {
        for (int i = 0; i < LineCount; ++i)
            font.Print(lines[static_cast<size_t>(i)], sprites[static_cast<size_t>(i)], FontSpacingDefault, 0);
        // Makes the compiler treat the printed results as read, so that it cannot drop the writes.
        benchmark::ClobberMemory();
    }
    // Shown as glyphs per second; divide by 1000 for glyphs per millisecond.
    state.counters["glyphs"] =
        benchmark::Counter(LineCount * LineLength, benchmark::Counter::kIsIterationInvariantRate);
    // The renderer goes first, while the backend its device came from is still installed.
    render->Destroy();
    d3d9::UninstallRecordingBackend();
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(PrintGlyphs)->Unit(benchmark::kMicrosecond);
