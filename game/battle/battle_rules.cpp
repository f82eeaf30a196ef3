// Loading of the battle rules from Options_AI.ini and the constant tables beside them.
#include "game/battle/battle_rules.h"

#include "engine/file_utils.h"
#include "engine/records.h"
#include "engine/script_text.h"
#include "game/battle/battle_error.h"
#include "game/core/content_paths.h"

#include <mutex>
#include <string>

TBattleRules BattleRules;
uint8_t RulesLoaded = 0;

namespace {

constexpr int32_t AIDivisorTable[15] = {1, 3, 5, 8, 11, 14, 18, 22, 26, 31, 35, 41, 46, 51, 57};

// The largest whole-number rule (battle end turn, least damage, least mana cost): the battle counts with
// these in 32 bits, multiplied by unit values.
constexpr int32_t IntegerRuleLimit = 10000;

// The defaults of the keys when the file exists but does not name them.
constexpr int64_t ExpCorrectionDefaults[6] = {10000, 40000, 10000, 30000, 10000, 30000};

// What the last parse of the file gave, with the file's identity.
struct TRulesCache {
    bool Valid = false;
    std::string Path;
    int32_t Size = 0;
    TTimeStamp Stamp = 0;
    TBattleRules Rules;
};

std::mutex RulesLock;
TRulesCache RulesCache;

int64_t FixedPoint(long double value) {
    return RoundToInt64(value * 10000.0L);
}

// The rules that the file gives, every key read even when the section is missing.
TBattleRules ParseRules(const std::string& path) {
    TScript script(path, true);
    bool hasSection = script.SelectSection("DefaultRules");
    auto text = [&](const char* key, int32_t field) {
        return hasSection ? script.ReadString(key, field) : std::string();
    };
    auto flag = [&](const char* key) {
        std::string t = text(key, 1);
        return static_cast<uint8_t>(((!t.empty() && (t[0] == 'Y' || t[0] == 'y')) || t == "1") ? 1 : 0);
    };
    // A whole number outside 0..IntegerRuleLimit (a damaged or wrapped value) counts as missing.
    auto integer = [&](const char* key, int32_t fallback) {
        std::string t = text(key, 1);
        const int32_t value = t.empty() ? fallback : TextToInt(t);
        return value >= 0 && value <= IntegerRuleLimit ? value : fallback;
    };
    auto real = [&](const char* key, int32_t field, int64_t fallback) {
        std::string t = text(key, field);
        return t.empty() ? fallback : FixedPoint(TextToFloat(t));
    };

    TBattleRules r;
    r.UseRetreat = flag("UseRetreat");
    r.FriendlyFear = flag("FriendlyFear");
    r.BattleEndTurn = integer("BattleEndTurn", 25);
    r.MinDamage = integer("MinDamage", 5);
    r.MinManaCost = integer("MinManaCost", 5);
    for (int32_t i = 0; i < 6; ++i)
        r.ExpCorrection[i] = real("ExpCorrection", i + 1, ExpCorrectionDefaults[i]);
    int64_t badWound = real("BadWound", 1, 2500);
    r.BadWound = badWound == INT64_MIN ? INT64_MAX : -badWound;
    return r;
}

} // namespace

int64_t TBattleRules::ExpCorrectionItem(int32_t item) const {
    if (item < 1 || item > 6)
        throw EBattleError("ExpCorrection item " + std::to_string(item) + " outside 1..6");
    return ExpCorrection[item - 1];
}

TBattleRules LoadBattleRules() {
    std::string path = ResolveConfigPath("Options_AI.ini");
    std::lock_guard<std::mutex> lock(RulesLock);
    if (path.empty())
        return BattleRules;
    int32_t size = 0;
    TTimeStamp stamp = 0;
    bool stamped = GetFileStamp(path, size, stamp);
    if (!stamped || !RulesCache.Valid || RulesCache.Path != path || RulesCache.Size != size ||
        RulesCache.Stamp != stamp) {
        RulesCache.Rules = ParseRules(path);
        RulesCache.Valid = stamped;
        RulesCache.Path = path;
        RulesCache.Size = size;
        RulesCache.Stamp = stamp;
    }
    BattleRules = RulesCache.Rules;
    return BattleRules;
}

int32_t AIDivisor(int32_t index) {
    if (index < 1 || index > 15)
        throw EBattleError("AI divisor " + std::to_string(index) + " outside 1..15");
    return AIDivisorTable[index - 1];
}

void ResetBattleRules() {
    std::lock_guard<std::mutex> lock(RulesLock);
    BattleRules = TBattleRules();
    RulesLoaded = 0;
    RulesCache = TRulesCache();
}
