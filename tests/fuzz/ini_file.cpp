// Fuzz target of the ini document reader: any bytes load, every section and key reads, and a saved
// document loads back to the same bytes.
#include "engine/ini_file.h"
#include "engine/system.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

std::string WithoutFinalLineEnds(std::string text) {
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
        text.resize(text.size() - 2);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        TIniFile ini;
        ini.LoadFromText(bytes);
        for (int32_t s = 0; s < ini.SectionCount(); ++s) {
            ini.SelectSectionIndex(s);
            for (int32_t n = 0; n < ini.LineCount(); ++n) {
                std::string line = ini.ReadLine(n);
                std::string key = line.substr(0, line.find('='));
                (void)ini.ValueCount(key);
                (void)ini.ReadString(key, 2);
                (void)ini.ReadString(key, -1);
                (void)ini.ReadWideString(key, 1);
                (void)ini.ReadFloat(key, 1, 0.0f);
            }
            while (ini.CurrentLine() < ini.LineCount())
                (void)ini.ReadNextLineWide();
        }
        // A saved document loads back to itself, apart from blank lines at its very end (each load
        // takes one away) and a byte-order mark repeated at the start (each load cuts one).
        std::string saved = ini.SaveToText();
        TIniFile again;
        again.LoadFromText(saved);
        if (saved.rfind("\xEF\xBB\xBF", 0) != 0 &&
            WithoutFinalLineEnds(again.SaveToText()) != WithoutFinalLineEnds(saved))
            __builtin_trap();
    } catch (const fuzz::Halted&) {
    }
    return 0;
}
