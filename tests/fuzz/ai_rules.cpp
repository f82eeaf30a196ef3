// Fuzz target of the AI rules reader: the input is a rules file, then (after the first zero byte) a
// personal-names file; both are read as the game reads Options_AI.ini and the names file.
#include "game/campaign/ai_rules.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    const auto* zero = size > 0 ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
    const size_t rulesSize = zero != nullptr ? static_cast<size_t>(zero - data) : size;
    try {
        const std::string rules = fuzz::WriteScratch("Options_AI.ini", data, rulesSize);
        std::string names;
        if (zero != nullptr)
            names = fuzz::WriteScratch("Names.Eng", zero + 1, size - rulesSize - 1);
        LoadAIOptionsFrom(rules, names);
        for (size_t g = 1; g < FeatureGroups.size(); ++g)
            for (int32_t index : FeatureGroups[g])
                if (index < 0 || static_cast<size_t>(index) >= UnitFeatures.size())
                    std::abort();
        ResetAIOptions();
    } catch (const fuzz::Halted&) {
    }
    return 0;
}
