// Fuzz target of the script-text reader: any bytes, filtered or not, give sections and values.
#include "engine/script_text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    try {
        std::string path = fuzz::WriteScratch("script", data, size);
        // The low bit of the first byte turns the filter on or off, so inputs reach both ways of
        // reading; the size check comes first because empty input has no data[0].
        TScript s(path, size > 0 && (data[0] & 1) != 0);
        for (int32_t i = 0; i <= s.LastSection() && i < 64; ++i) {
            s.SelectSectionIndex(i);
            const TScriptSection& section = s.Sections[static_cast<size_t>(i)];
            // Both loops stop after 64 steps to bound the work one input can cause.
            for (int32_t l = section.FirstLine; l <= section.LastLine && l < section.FirstLine + 64; ++l) {
                const std::string& line = s.Lines[static_cast<size_t>(l)];
                // A line without '=' gives npos, so the whole line becomes the key.
                std::string key = line.substr(0, line.find('='));
                for (int32_t field = -1; field < 4; ++field) {
                    s.ReadString(key, field);
                    s.ReadInteger(key, field, 0);
                    s.ReadFloat(key, field, 0);
                    s.ReadBool(key, field);
                }
            }
            s.SelectSection(section.Name);
        }
    } catch (const fuzz::Halted&) {
    }
    return 0;
}
