/*
 * Fills the global tables of the campaign and battle AI rules, the economy, the unit features and
 * the personal names, and sorts the unit types into pools. LoadAIOptions resolves the two paths
 * and LoadAIOptionsFrom runs the readers one after another, then recalculates the unit types and
 * rebuilds the pools. The rule readers share one script and the flag sectionPresent, so each
 * selects its section before it reads a key. The names come last, because their texts are attached
 * to the features that the rules have just listed.
 */
#include "game/campaign/ai_rules.h"

#include "engine/ini_file.h"
#include "engine/records.h"
#include "engine/script_text.h"
#include "game/campaign/campaign_seams.h"
#include "game/core/content_keywords.h"
#include "game/core/content_paths.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"

#include <algorithm>

// Row r holds field r + 1 of each key in the section, so the five rows are the five columns of the
// file.
std::array<TMainAIRow, 5> MainAIOptions{};
int32_t WaitMinArmyDist = 0;
std::array<int32_t, 3> BattleTrophies{};
std::array<int32_t, 3> BattleTrophiesMultiplier{};
// The first seven elements come from the file; the eighth is held at 0.
std::array<int32_t, 8> SummonGhostIndex{};
int32_t MisticBattleShield = 0;
// Indexed by the difficulty number 1..4 directly; the reader leaves row 0 at its defaults.
std::array<TDifficultyRow, 5> DifficultyOptions{};
std::array<TArmyBehavior, 15> ArmyBehaviorOptions{};
TUnitHealOptions UnitHealOptions;
TUnitCostOptions UnitCostOptions;
int32_t DetectionRange = 0;
int32_t ArmyVisibility = 0;
TPersonalizationOptions PersonalizationOptions;
std::vector<TUnitFeature> UnitFeatures;
// Elements 1..3 list positions in UnitFeatures, one for each of the parameters AT, SH and MP;
// element 0 stays empty. A position appears as often as the feature's weight, so an even pick from
// a list is a weighted pick of a feature.
std::array<TIntArray, 4> FeatureGroups;
// Indexed by the position of the keyword in NatureKeywords, which GetPocketMoney takes to be the
// unit's Kind.
std::array<TPocketMoneyRow, 23> PoketMoneyOptions{};
int32_t CastleGoldReservePercent = 0;
int32_t VillageGoldReservePercent = 0;
int32_t OtherBuildingGoldReservePercent = 0;
// Lists go in pairs by section: the even index holds the "Man" names and the odd one after it the
// "Woman" names.
std::array<std::vector<std::u16string>, 8> PersonalNameLists;
// Element 0 of a pool is the number of entries and the types follow from element 1, in the
// weighted pools too.
std::array<TIntArray, UnitPoolCount> UnitPools;
std::array<TIntArray, UnitPoolCount> WeightedUnitPools;

namespace {

// Whether the section selected last exists: keys of a missing section read as 0, false and empty (the
// script keeps its previous selection when a section is missing).
bool sectionPresent = false;

// The rule readers change section only through here; a direct SelectSection would leave the flag
// describing the section before.
void Select(TScript& s, std::string_view section) {
    sectionPresent = s.SelectSection(section);
}
// Whole numbers of the rules are held within +-IntegerRuleLimit, so that the products the campaign and
// the battle AI form of them (income x percentage, scaled priorities) stay within their fields whatever
// the file holds.
constexpr int32_t IntegerRuleLimit = 1000000;

int32_t Int(const TScript& s, std::string_view key, int32_t field) {
    return sectionPresent ? std::clamp(s.ReadInteger(key, field, 0), -IntegerRuleLimit, IntegerRuleLimit) : 0;
}
// Not held to IntegerRuleLimit; the callers scale the value and round it themselves.
float Float(const TScript& s, std::string_view key, int32_t field) {
    return sectionPresent ? s.ReadFloat(key, field, 0) : 0.0f;
}
bool Bool(const TScript& s, std::string_view key, int32_t field) {
    return sectionPresent && s.ReadBool(key, field);
}
std::string Text(const TScript& s, std::string_view key, int32_t field) {
    return sectionPresent ? s.ReadString(key, field) : std::string();
}
bool Has(const TScript& s, std::string_view key) {
    return sectionPresent && s.HasKey(key);
}

// value x factor (+ offset) in 64 bits, stored in 32 bits as the tables hold it (wrapping).
int32_t Scaled(const TScript& s, std::string_view key, int32_t field, int64_t factor, int64_t offset = 0) {
    // With the limit of Int and a factor of 10 the result stays within 10,000,000 either way, so
    // the present callers never reach the wrapping.
    return static_cast<int32_t>(static_cast<int64_t>(Int(s, key, field)) * factor + offset);
}
// Negative when the file gives a maximum below its minimum.
int32_t Span(int32_t high, int32_t low) {
    return static_cast<int32_t>(static_cast<int64_t>(high) - low);
}

// Minutes from a value in hours.
int32_t HoursToMinutes(const TScript& s, std::string_view key, int32_t field) {
    // Multiplied before rounding, so parts of an hour survive: 1.5 becomes 90 and 0.25 becomes 15.
    return static_cast<int32_t>(RoundToInt64(static_cast<long double>(Float(s, key, field)) * 60));
}

void ReadMainAI(TScript& s) {
    Select(s, "MainAI");
    for (int r = 0; r < 5; ++r) {
        const int32_t v = r + 1;
        TMainAIRow& row = MainAIOptions[static_cast<size_t>(r)];
        // Priorities and most target bounds are held at ten times the file's value (45 becomes
        // 450), while the gold, village and waiting values below stay as written. Code that
        // compares two of them has to know which scale each one uses.
        row.AtackArmyPriorityNormal = Scaled(s, "AtackArmyPriorityNormal", v, 10);
        row.AtackArmyPrioritySuicidal = Scaled(s, "AtackArmyPrioritySuicidal", v, 10);
        row.AtackBuildingPriorityNormal = Scaled(s, "AtackBuildingPriorityNormal", v, 10);
        row.AtackBuildingPrioritySuicidal = Scaled(s, "AtackBuildingPrioritySuicidal", v, 10);
        // Turned round as well as scaled: 0 in the file gives 1000, 30 gives 700 and 100 gives 0;
        // larger numbers go negative.
        row.RandomTargetPriority = Scaled(s, "RandomTargetPriority", v, -10, 1000);
        row.BypassPossession = Scaled(s, "BypassPossession", v, 10);
        row.MaxTalkingTarget = Scaled(s, "MaxTalkingTarget", v, 10);
        row.MinHealingTarget = Scaled(s, "MinHealingTarget", v, 10);
        row.MaxHealingTarget = Scaled(s, "MaxHealingTarget", v, 10);
        row.MinGarrisonTarget = Scaled(s, "MinGarrisonTarget", v, 10);
        row.MaxGarrisonTarget = Scaled(s, "MaxGarrisonTarget", v, 10);
        row.MinRecruitTarget = Scaled(s, "MinRecruitTarget", v, 10);
        row.MaxRecruitTarget = Scaled(s, "MaxRecruitTarget", v, 10);
        row.MinPurchaseTarget = Scaled(s, "MinPurchaseTarget", v, 10);
        row.MaxPurchaseTarget = Scaled(s, "MaxPurchaseTarget", v, 10);
        // Needs both bounds of this row stored first and is in their scale: 20 and 50 in the file
        // give 200 and 500, hence a span of 300.
        row.PurchaseSpan = Span(row.MaxPurchaseTarget, row.MinPurchaseTarget);
        row.GoldPurchaseTarget = Int(s, "GoldPurchaseTarget", v);
        row.MinSellingTarget = Scaled(s, "MinSellingTarget", v, 10);
        row.MaxSellingTarget = Scaled(s, "MaxSellingTarget", v, 10);
        row.SellingSpan = Span(row.MaxSellingTarget, row.MinSellingTarget);
        row.GoldSellingTarget = Int(s, "GoldSellingTarget", v);
        row.MinVillageTarget = Int(s, "MinVillageTarget", v);
        row.MaxVillageTarget = Int(s, "MaxVillageTarget", v);
        row.GoldVillageTarget = Int(s, "GoldVillageTarget", v);
        row.TimeWaitInBuilding = Int(s, "TimeWaitInBuilding", v);
        row.TimeWaitInField = Int(s, "TimeWaitInField", v);
    }
    // These keys belong to the "MainAI" section still selected above, but are not split by row, so
    // they are read once outside the loop.
    WaitMinArmyDist = Int(s, "WaitMinArmyDist", 1);
    for (int i = 0; i < 3; ++i) {
        BattleTrophies[static_cast<size_t>(i)] = Int(s, "BattleTrophies", i + 1);
        BattleTrophiesMultiplier[static_cast<size_t>(i)] = Int(s, "BattleTrophiesMultiplier", i + 1);
    }
    for (int i = 0; i < 7; ++i)
        SummonGhostIndex[static_cast<size_t>(i)] = Int(s, "SummonGhostIndex", i + 1);
    SummonGhostIndex[7] = 0;
    MisticBattleShield = Int(s, "MisticBattleShield", 1);
}

void ReadDifficulty(TScript& s) {
    Select(s, "Difficulty");
    // Here the row number is also the field number, unlike in ReadMainAI where the row is one
    // less.
    for (int d = 1; d <= 4; ++d) {
        TDifficultyRow& row = DifficultyOptions[static_cast<size_t>(d)];
        row.EnemyExperienceGrowth = Int(s, "EnemyExperienceGrowth", d);
        row.EnemyExperienceFromHero = Int(s, "EnemyExperienceFromHero", d);
        row.HeroExperiencePercent = Int(s, "HeroExperiencePercent", d);
        row.HeroExperienceAddition = Int(s, "HeroExperienceAddition", d);
        row.HeroIncome = Int(s, "HeroIncome", d);
        row.EnemyIncome = Int(s, "EnemyIncome", d);
        row.HeroSupport = Int(s, "HeroSupport", d);
        row.EnemySupport = Int(s, "EnemySupport", d);
        row.TestStrikeMode = Bool(s, "TestStrikeMode", d) ? 1 : 0;
        row.BattleKillTarget = Bool(s, "BattleKillTarget", d) ? 1 : 0;
        row.BattleCureTarget = Bool(s, "BattleCureTarget", d) ? 1 : 0;
        row.BattleAction = Bool(s, "BattleAction", d) ? 1 : 0;
        row.SellIncorrectItem = Int(s, "SellIncorrectItem", d);
        row.GoldCorrection = Int(s, "GoldCorrection", d);
    }
}

void ReadArmyBehavior(TScript& s) {
    Select(s, "ArmyBehavior");
    // The keyword's position is the row, and the index is not checked, so the keyword list must
    // not outgrow the table's 15 rows.
    for (size_t k = 0; k < ArmyKindKeywords.size(); ++k) {
        const std::string_view key = ArmyKindKeywords[k];
        TArmyBehavior& row = ArmyBehaviorOptions[k];
        row.FirstBuildingFlag = Bool(s, key, 1) ? 1 : 0;
        row.SecondBuildingFlag = Bool(s, key, 2) ? 1 : 0;
        row.ActivityCentre = HoursToMinutes(s, key, 3);
        row.ActivityHalfWidth = HoursToMinutes(s, key, 4);
        row.StayTime = HoursToMinutes(s, key, 5);
        // Cleared first because the words below only add bits; a second load would otherwise keep
        // the kinds of the first.
        row.BuildingKinds = 0;
        // Fields 6 to 12 name up to seven building kinds in any order. Each sets the bit of its
        // position in BuildingKindKeywords, so the words at positions 0 and 3 give 1 + 8 = 9. A
        // word that matches no keyword adds nothing, and a repeated one changes nothing.
        for (int32_t v = 6; v <= 12; ++v) {
            const std::string word = Text(s, key, v);
            for (size_t b = 0; b < BuildingKindKeywords.size(); ++b)
                if (word == BuildingKindKeywords[b])
                    row.BuildingKinds |= 1u << b;
        }
    }
}

// Reads single values from three sections in turn; when one of them is absent, only its own group
// becomes 0.
void ReadCosts(TScript& s) {
    Select(s, "UnitHeal");
    {
        UnitHealOptions.MinHealingCost = Int(s, "MinHealingCost", 1);
        UnitHealOptions.HealingCostPercent = Int(s, "HealingCostPercent", 1);
        UnitHealOptions.HeavyWoundsPercent = Int(s, "HeavyWoundsPercent", 1);
        UnitHealOptions.UnitLevelPercent = Int(s, "UnitLevelPercent", 1);
        UnitHealOptions.PeasantHealing = Int(s, "PeasantHealing", 1);
        UnitHealOptions.RecruitHealing = Int(s, "RecruitHealing", 1);
        UnitHealOptions.NobleHealing = Int(s, "NobleHealing", 1);
    }
    Select(s, "UnitCost");
    {
        UnitCostOptions.RecruitHiring = Int(s, "RecruitHiring", 1);
        UnitCostOptions.RecruitMaintenance = Int(s, "RecruitMaintenance", 1);
        UnitCostOptions.MercenaryHiring = Int(s, "MercenaryHiring", 1);
        UnitCostOptions.MercenaryMaintenance = Int(s, "MercenaryMaintenance", 1);
        UnitCostOptions.LeaderHiring = Int(s, "LeaderHiring", 1);
        UnitCostOptions.LeaderMaintenance = Int(s, "LeaderMaintenance", 1);
    }
    Select(s, "HeroBehavior");
    {
        DetectionRange = Int(s, "DetectionRange", 1);
        ArmyVisibility = Int(s, "ArmyVisibility", 1);
    }
}

// Bounds the copies ReadFeatures makes: a feature listed in all three groups adds at most 30,000
// entries.
constexpr int32_t MaxFeatureWeight = 10000;

// The feature key of a number: "Features" and two digits (more from 100 on).
std::string FeatureKey(int32_t n) {
    // 7 gives "Features07", 12 gives "Features12" and 100 gives "Features100".
    return "Features" + (n < 10 ? "0" + std::to_string(n) : std::to_string(n));
}

// The position in the list is the index into a feature's Changes, and ReadFeatures tests positions
// 2, 3 and 4 by number, so the order of the codes must not change. Case is ignored; an unknown
// code gives -1.
int ParameterOfCode(const std::string& code) {
    static constexpr std::string_view codes[8] = {"HP", "IN", "AT", "SH", "MP", "DF", "DS", "WP"};
    const std::string upper = UpperCaseText(code);
    for (int p = 0; p < 8; ++p)
        if (upper == codes[p])
            return p;
    return -1;
}

// Selects no section itself: it reads from the one ReadPersonalization has selected.
void ReadFeatures(TScript& s) {
    UnitFeatures.clear();
    for (TIntArray& g : FeatureGroups)
        g.clear();
    // Numbering starts at 00 and stops at the first gap: with 00, 01 and 03 in the file, 03 is not
    // read.
    for (int32_t n = 0; Has(s, FeatureKey(n)); ++n) {
        const std::string key = FeatureKey(n);
        TUnitFeature f;
        f.Code = Text(s, key, 1);
        // A weight is how often the feature is listed in its groups; it is kept signed (a weight of 0 or
        // less lists it nowhere) and only its top is bounded by MaxFeatureWeight.
        f.Weight = std::min(Int(s, key, 2), MaxFeatureWeight);
        int group = 0; // 0: all three
        // From field 3 on the fields are pairs of a parameter code and its change (3 and 4, 5 and
        // 6, and so on), and the first empty code ends them. An unknown code is skipped together
        // with its value.
        for (int32_t v = 3;; v += 2) {
            const std::string code = Text(s, key, v);
            if (code.empty())
                break;
            const int p = ParameterOfCode(code);
            if (p < 0)
                continue;
            f.Changes[static_cast<size_t>(p)] = static_cast<int16_t>(Int(s, key, v + 1));
            // AT, SH or MP ties the feature to a single group, and the last of them wins: AT
            // followed by MP leaves group 3. A feature that changes none of the three keeps group
            // 0 and is listed in all of them.
            if (p == 2)
                group = 1;
            else if (p == 3)
                group = 2;
            else if (p == 4)
                group = 3;
        }
        // Taken before the push below, so it is the position the feature is about to get. A weight
        // of 3 with only an HP change puts it three times into each group.
        const int32_t index = static_cast<int32_t>(UnitFeatures.size());
        for (int g = 1; g <= 3; ++g)
            if (group == 0 || group == g)
                for (int32_t w = 0; w < f.Weight; ++w)
                    FeatureGroups[static_cast<size_t>(g)].push_back(index);
        UnitFeatures.push_back(std::move(f));
    }
}

void ReadPersonalization(TScript& s) {
    Select(s, "Personalization");
    PersonalizationOptions.UseUnitPersonalization = Bool(s, "UseUnitPersonalization", 1);
    PersonalizationOptions.SmallRandomCount = Int(s, "SmallRandomCount", 1);
    // Stored one above the file's value, so 5 becomes 6 and an absent section leaves 1 rather than
    // 0.
    for (int p = 0; p < 8; ++p)
        PersonalizationOptions.SmallRandomMaxDelta[static_cast<size_t>(p)] =
            Scaled(s, "SmallRandomMaxDelta", p + 1, 1, 1);
    PersonalizationOptions.FeaturesPercent = Int(s, "FeaturesPercent", 1);
    // Has to run while "Personalization" is still selected.
    ReadFeatures(s);
}

void ReadPocketMoneyAndEconomy(TScript& s) {
    Select(s, "PoketMoney");
    {
        // The loop skips natures without a key, so the rows are emptied first; such a row then
        // makes GetPocketMoney return 0.
        PoketMoneyOptions.fill(TPocketMoneyRow{});
        for (size_t k = 0; k < NatureKeywords.size(); ++k) {
            const std::string_view key = NatureKeywords[k];
            if (!Has(s, key))
                continue;
            // The factor is kept as a whole number of ten-thousandths (0.25 becomes 2500), which
            // GetPocketMoney divides out again.
            PoketMoneyOptions[k].Factor = RoundToInt64(static_cast<long double>(Float(s, key, 1)) * 10000);
            PoketMoneyOptions[k].Minimum = Int(s, key, 2);
            PoketMoneyOptions[k].Maximum = Int(s, key, 3);
        }
    }
    Select(s, "Economic");
    {
        CastleGoldReservePercent = Int(s, "CastleGoldReservePercent", 1);
        VillageGoldReservePercent = Int(s, "VillageGoldReservePercent", 1);
        OtherBuildingGoldReservePercent = Int(s, "OtherBuildingGoldReservePercent", 1);
    }
}

// A key's comma items as wide texts.
std::vector<std::u16string> WideItems(TIniFile& ini, std::string_view key) {
    std::vector<std::u16string> items;
    const int32_t count = ini.ValueCount(key);
    for (int32_t i = 1; i <= count; ++i)
        items.push_back(ini.ReadWideString(key, i));
    return items;
}

// Works on its own file object, so sectionPresent plays no part here, and needs UnitFeatures
// filled already, since it looks up each feature's texts by its code.
void ReadNames(std::string_view path) {
    TIniFile ini;
    ini.Load(path);
    static constexpr std::string_view sections[4] = {"NobleNames", "PriestNames", "MerchantNames",
                                                     "PlebNames"};
    for (size_t i = 0; i < 4; ++i) {
        // Both lists are emptied before the section is tried, so an absent section leaves no names
        // from an earlier load.
        PersonalNameLists[2 * i].clear();
        PersonalNameLists[2 * i + 1].clear();
        if (!ini.SelectSection(sections[i]))
            continue;
        PersonalNameLists[2 * i] = WideItems(ini, "Man");
        PersonalNameLists[2 * i + 1] = WideItems(ini, "Woman");
    }
    if (!ini.SelectSection("Features"))
        return;
    for (TUnitFeature& f : UnitFeatures) {
        f.TextCount = 0;
        // Up to three pairs of male and female texts, in fields 1 and 2, 3 and 4, 5 and 6. The
        // first pair is taken even when empty, so TextCount is at least 1; a later pair with an
        // empty male text ends the list. Male texts in fields 1 and 3 but none in 5 give a
        // TextCount of 2.
        for (int32_t j = 0; j < 3; ++j) {
            std::u16string male = ini.ReadWideString(f.Code.Str(), 2 * j + 1);
            if (j > 0 && male.empty())
                break;
            f.Male[static_cast<size_t>(j)] = male;
            f.Female[static_cast<size_t>(j)] = ini.ReadWideString(f.Code.Str(), 2 * j + 2);
            f.TextCount = j + 1;
        }
    }
}

// Appends a unit type once to the plain pool and weight times (x 4 melee, x 2 ranged) to the weighted one.
void AddToUnitPool(size_t pool, int32_t type, int32_t weight, uint8_t attackKind) {
    // The count in element 0 must exist already (BuildUnitPools puts it there) and is raised with
    // each entry, so that it stays equal to the size less one.
    TIntArray& plain = UnitPools[pool];
    plain.push_back(type);
    plain[0] += 1;
    // A weight of 4 gives 16 entries for a melee type, 8 for a ranged one and 4 for the rest.
    if (attackKind == acMelee)
        weight *= 4;
    else if (attackKind == acShoot)
        weight *= 2;
    TIntArray& weighted = WeightedUnitPools[pool];
    for (int32_t w = 0; w < weight; ++w) {
        weighted.push_back(type);
        weighted[0] += 1;
    }
}

} // namespace

// Starts each pool afresh, so it can be run again after the unit types change. One type may enter
// several pools.
void BuildUnitPools() {
    for (size_t p = 0; p < UnitPoolCount; ++p) {
        UnitPools[p].assign(1, 0);
        WeightedUnitPools[p].assign(1, 0);
    }
    for (int32_t t = 1; t <= UnitTypeCount; ++t) {
        const TPersonage& u = UnitTypes[t];
        // Only types in use and of the nature People are sorted; their Kind then decides the pool.
        if (static_cast<TNature>(u.Nature) != TNature::People || u.Used == 0)
            continue;
        const TNature kind = static_cast<TNature>(u.Kind);
        const int32_t level = u.Level;
        const uint8_t attack = u.MainAction;
        const bool veteran = level == 4 || level == 5;
        // Set once the type has entered one of the pools 3 to 6, which pool 7 gathers. The pools
        // must therefore be tried in ascending order, and a type that fits two of the four still
        // enters pool 7 only once.
        bool upper = false;
        for (size_t pool = 0; pool < UnitPoolCount; ++pool) {
            // The level the weight counts down from, by pool (the pools take levels 1..5 only).
            bool enters = false;
            int32_t top = 5;
            switch (pool) {
            case 0:
                enters = kind == TNature::Recruit && (level == 1 || level == 2);
                top = 2;
                break;
            case 1:
                enters = kind == TNature::Recruit && (level == 2 || level == 3);
                top = 3;
                break;
            case 2:
                enters = kind == TNature::Rogue && level >= 1 && level <= 3;
                top = 3;
                break;
            case 3:
                enters = kind != TNature::People && attack == acMelee && veteran;
                break;
            case 4:
                enters = kind != TNature::People && attack == acShoot && veteran;
                break;
            case 5:
                enters = kind != TNature::People && attack == acAbilityCell && veteran;
                break;
            case 6:
                enters = kind == TNature::Leader && veteran;
                break;
            case 7:
                enters = upper;
                break;
            default:
                enters = kind == TNature::Garrison;
                break;
            }
            if (!enters)
                continue;
            if (pool >= 3 && pool <= 6)
                upper = true;
            // Lower levels weigh more, by 3 a level: a recruit of level 2 enters pool 0 with (2 -
            // 2) x 3 + 1 = 1 and pool 1 with (3 - 2) x 3 + 1 = 4. Pool 8 does not test the level,
            // so the formula could fall below 1 there (level 6 would give -2); it uses a flat 1
            // instead.
            AddToUnitPool(pool, t, pool == 8 ? 1 : (top - level) * 3 + 1, attack);
        }
    }
}

// An empty rules path keeps the tables as they are, and an empty names path turns the
// personalization off. The unit types are recalculated and the pools rebuilt in either case.
void LoadAIOptionsFrom(std::string_view rulesPath, std::string_view namesPath) {
    if (!rulesPath.empty()) {
        TScript s(rulesPath, true);
        ReadMainAI(s);
        ReadDifficulty(s);
        ReadArmyBehavior(s);
        ReadCosts(s);
        ReadPersonalization(s);
        ReadPocketMoneyAndEconomy(s);
    }
    // Comes after the rules, which set the flag tested here and would overwrite the false. With
    // the flag off in the rules, the name lists keep what they held.
    if (namesPath.empty())
        PersonalizationOptions.UseUnitPersonalization = false;
    else if (PersonalizationOptions.UseUnitPersonalization)
        ReadNames(namesPath);
    for (int32_t t = 1; t <= UnitTypeCount; ++t)
        RecalcUnit(UnitTypes[t], RecalcKeep, -1);
    BuildUnitPools();
}

// The language is taken at the moment of the call, so names in another language need another load.
void LoadAIOptions() {
    LoadAIOptionsFrom(ResolveConfigPath("Options_AI.ini"),
                      ResolveLangConfigPath("Velmora_Names.Ini", CurrentLanguage, 0));
}

// The unit's cost times its kind's factor, held between the kind's bounds: cost 200 with factor
// 2500 gives 50, which a minimum of 60 raises to 60. A Kind outside the table gives 0.
int32_t GetPocketMoney(const TPersonage& unit) {
    if (unit.Kind >= PoketMoneyOptions.size())
        return 0;
    const TPocketMoneyRow& row = PoketMoneyOptions[unit.Kind];
    int64_t money = RoundToInt64(static_cast<long double>(unit.Cost) * row.Factor / 10000);
    // The maximum is tested first, so it wins for an amount above it even if the file gives a
    // larger minimum.
    if (money > row.Maximum)
        money = row.Maximum;
    else if (money < row.Minimum)
        money = row.Minimum;
    return static_cast<int32_t>(money);
}

// Empties what the loaders fill, but leaves UnitTypes with the values of the last recalculation.
void ResetAIOptions() {
    sectionPresent = false;
    MainAIOptions.fill(TMainAIRow{});
    WaitMinArmyDist = 0;
    BattleTrophies.fill(0);
    BattleTrophiesMultiplier.fill(0);
    SummonGhostIndex.fill(0);
    MisticBattleShield = 0;
    DifficultyOptions.fill(TDifficultyRow{});
    ArmyBehaviorOptions.fill(TArmyBehavior{});
    UnitHealOptions = TUnitHealOptions{};
    UnitCostOptions = TUnitCostOptions{};
    DetectionRange = ArmyVisibility = 0;
    PersonalizationOptions = TPersonalizationOptions{};
    UnitFeatures.clear();
    for (TIntArray& g : FeatureGroups)
        g.clear();
    PoketMoneyOptions.fill(TPocketMoneyRow{});
    CastleGoldReservePercent = VillageGoldReservePercent = OtherBuildingGoldReservePercent = 0;
    for (auto& list : PersonalNameLists)
        list.clear();
    for (size_t p = 0; p < UnitPoolCount; ++p) {
        // Cleared entirely, the count in element 0 included, so a pool's element 0 may not be read
        // again until BuildUnitPools has run.
        UnitPools[p].clear();
        WeightedUnitPools[p].clear();
    }
}
