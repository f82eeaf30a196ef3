// Loading and querying a 1 MB ini text; loading should run at hundreds of MB/s.
#include "engine/ini_file.h"
#include "engine/text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Shared by the generator and the query benchmark, so the key names looked up are the ones
// written.
constexpr int KeysPerSection = 40;

// About 1 MB of content-file text: sections of key lines, comments and blank lines.
std::string MakeContentText(int& sections) {
    std::string text = "\xEF\xBB\xBF; generated content\r\n";
    sections = 0;
    // The size is tested only between sections, so the text ends with a whole section and slightly
    // exceeds 1,048,576 bytes.
    while (text.size() < (1u << 20)) {
        text += "[Unit_" + IntToText(sections) + "] ; record\r\n";
        for (int k = 0; k < KeysPerSection; ++k) {
            // For k = 3 the value is 111, (a, b), "text, quoted", 1.5, with commas also inside the
            // parentheses and the quotes.
            text += "Key_" + IntToText(k) + " = " + IntToText(k * 37) + ", (a, b), \"text, quoted\", 1.5\r\n";
            // True after keys 9, 19, 29 and 39, giving four comment lines a section.
            if (k % 10 == 9)
                text += "; comment line\r\n\r\n";
        }
        ++sections;
    }
    return text;
}

void BM_IniLoad(benchmark::State& state) {
    int sections = 0;
    std::string text = MakeContentText(sections);
    for (auto _ : state) {
        // A fresh object each iteration, so its construction and destruction are timed too.
        TIniFile ini;
        ini.LoadFromText(text);
        benchmark::DoNotOptimize(ini.SectionCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_IniLoad)->Unit(benchmark::kMillisecond);

void BM_IniLoadAndQuery(benchmark::State& state) {
    int sections = 0;
    std::string text = MakeContentText(sections);
    // Built before the timed loop so that making the names does not count as query time.
    std::string keys[KeysPerSection];
    for (int k = 0; k < KeysPerSection; ++k)
        keys[k] = "Key_" + IntToText(k);
    for (auto _ : state) {
        TIniFile ini;
        ini.LoadFromText(text);
        int64_t sum = 0;
        for (int s = 0; s < ini.SectionCount(); ++s) {
            ini.SelectSectionIndex(s);
            // Reads keys 0, 4, ... 36: ten of the 40, two reads each.
            for (int k = 0; k < KeysPerSection; k += 4)
                sum +=
                    ini.ReadInteger(keys[k], 1, 0) + static_cast<int64_t>(ini.ReadString(keys[k], 3).size());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_IniLoadAndQuery)->Unit(benchmark::kMillisecond);

void BM_IniSave(benchmark::State& state) {
    int sections = 0;
    std::string text = MakeContentText(sections);
    TIniFile ini;
    ini.LoadFromText(text);
    // Loading stays outside the loop; only saving is timed.
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.SaveToText());
    // The rate counts the bytes of the generated text, not of the saved one.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_IniSave)->Unit(benchmark::kMillisecond);

} // namespace
