// Fuzz target of the battle rules loader: any Options_AI.ini text gives rules within their types, and a
// second load of the same file gives the same rules.
#include "game/battle/battle_rules.h"
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Covers the six experience corrections, read by their indices 1 to 6, and the named settings. A
// setting missing from this list could change between two loads without the target noticing, so a
// new rule needs a comparison here.
bool SameRules(const TBattleRules& a, const TBattleRules& b) {
    for (int32_t i = 1; i <= 6; ++i)
        if (a.ExpCorrectionItem(i) != b.ExpCorrectionItem(i))
            return false;
    return a.UseRetreat == b.UseRetreat && a.FriendlyFear == b.FriendlyFear &&
           a.BattleEndTurn == b.BattleEndTurn && a.MinDamage == b.MinDamage &&
           a.MinManaCost == b.MinManaCost && a.BadWound == b.BadWound;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    try {
        std::string folder = fuzz::ScratchPath("rules") + "/";
        ForceDirectories(folder + "Config");
        GamePath = folder;
        ModFolder.clear();
        std::string path = folder + "Config/Options_AI.ini";
        WriteFileAtomic(path, std::string(reinterpret_cast<const char*>(data), size));
        InvalidatePathCache();
        // The reset comes before the first load only. The second load therefore runs on whatever
        // the first one left behind, and the comparison shows any value that depends on that.
        ResetBattleRules();
        TBattleRules first = LoadBattleRules();
        TBattleRules second = LoadBattleRules();
        // Both flags must come out as 0 or 1 whatever number the text gives, so a line asking for
        // 2 must not reach the rules as 2. The abort is not an exception, so the handler below
        // cannot swallow it.
        if (!SameRules(first, second) || first.UseRetreat > 1 || first.FriendlyFear > 1)
            std::abort();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    } catch (const fuzz::Halted&) {
    }
    return 0;
}
