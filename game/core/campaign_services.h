// What the unit rules need of the campaign: the personalization settings and lists, the per-game
// personalization flag and the scenario's personalization level, the campaign's random helpers on the
// shared generator, the army units and the army item bags. The unit rules sit below the campaign, so
// the campaign installs its procedures here (InstallCampaignServices); tests install a fake.
#pragma once

#include "engine/records.h"
#include "game/core/hire_category.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct TPersonage;

struct TPersonalizationOptions {
    bool UseUnitPersonalization = false;
    int32_t SmallRandomCount = 0;
    // Per statistic Hits .. Will, stored as the file's value + 1.
    std::array<int32_t, 8> SmallRandomMaxDelta{};
    int32_t FeaturesPercent = 0;
};

// One personal feature: an epithet for the name and eight statistic changes.
struct TUnitFeature {
    ShortString<3> Code;
    std::array<std::u16string, 3> Male;
    std::array<std::u16string, 3> Female;
    int32_t Weight = 0;
    int32_t TextCount = 0;            // 0..3
    std::array<int16_t, 8> Changes{}; // HP, IN, AT, SH, MP, DF, DS, WP
};

enum class TNameClass : uint8_t { Noble, Priest, Merchant, Pleb };

// The price settings of the current difficulty's row (section Difficulty of the AI rules).
struct TDifficultyPrices {
    int32_t GoldCorrection = 0;
    int32_t SellIncorrectItem = 0;
};

// Section UnitCost of the AI rules: percentages of a unit type's Cost.
struct TUnitCostRates {
    int32_t RecruitHiring = 0, RecruitMaintenance = 0, MercenaryHiring = 0, MercenaryMaintenance = 0;
    int32_t LeaderHiring = 0, LeaderMaintenance = 0;
};

// Section UnitHeal of the AI rules.
struct TUnitHealRates {
    int32_t PeasantHealing = 0, RecruitHealing = 0, NobleHealing = 0, MinHealingCost = 0;
    int32_t HealingCostPercent = 0, HeavyWoundsPercent = 0, UnitLevelPercent = 0;
};

// One hire slot of a building: the unit type and number available from the building's state, the
// category from the building's definition.
struct THireOffer {
    int32_t UnitType = 0;
    int32_t Available = 0;
    THireCategory Category = THireCategory::Recruit;
};

// The trade flags of a building, in the order of the building definition.
enum class TTradeFlag : uint8_t {
    MeleeWeapons,
    Bows,
    Staves,
    Guns,
    HeavyArmor,
    MediumArmor,
    LightArmor,
    Shields,
    Clothes,
    Amulets,
    Rings,
    Scrolls,
    SpellBooks,
    HealingPotions,
    OtherPotions,
    Horses,
    HorseItems,
};
inline constexpr int32_t TradeFlagCount = 17;

// What a building trades and at what percentages of the full price (100 = full price).
struct TBuildingTrade {
    std::array<uint8_t, TradeFlagCount> Flags{}; // by TTradeFlag, non-zero when traded
    uint8_t WeaponPercent = 100;
    uint8_t ArmorPercent = 100;
    uint8_t OtherPercent = 100;
    uint8_t PotionPercent = 100;
    uint8_t HorsePercent = 100;
};

// The formation grid of an army: 3 rows x 6 places, cell (row, place) at element (row - 1) x 6 +
// (place - 1); a cell holds a unit slot number, 0 for empty, -1 for a place kept free while the
// formation is arranged.
inline constexpr int32_t FormationCells = 18;

// The procedures; every entry has an inert default (no army, no building, time 0, an empty list, no
// random draw), so a table fills what its campaign holds.
struct TCampaignServices {
    const TPersonalizationOptions& (*PersonalizationOptions)() = []() -> const TPersonalizationOptions& {
        static const TPersonalizationOptions none;
        return none;
    };
    // The per-game flag of the difficulty screen, kept in saved games.
    bool (*PersonalizationOn)() = []() -> bool { return {}; };
    // The loaded scenario's personalization level (1..3).
    uint8_t (*PersonalizationLevel)() = []() -> uint8_t { return {}; };
    const std::vector<TUnitFeature>& (*UnitFeatures)() = []() -> const std::vector<TUnitFeature>& {
        static const std::vector<TUnitFeature> none;
        return none;
    };
    // Weighted lists of indices into UnitFeatures: group 1 melee, 2 shooting, 3 magic.
    const std::vector<int32_t>& (*FeatureGroup)(int32_t group) = [](int32_t) -> const std::vector<int32_t>& {
        static const std::vector<int32_t> none;
        return none;
    };
    // The Man (sex 0) or Woman (sex 1) list of a name class.
    const std::vector<std::u16string>& (*PersonalNames)(TNameClass nameClass, uint8_t sex) =
        [](TNameClass, uint8_t) -> const std::vector<std::u16string>& {
        static const std::vector<std::u16string> none;
        return none;
    };

    // 0 .. n - 1 from the shared generator (0 for n <= 0).
    int32_t (*MapRandomInt)(int32_t n) = [](int32_t) -> int32_t { return {}; };
    // The difference of two draws of MapRandomInt(n).
    int32_t (*RandomSpread)(int32_t n) = [](int32_t) -> int32_t { return {}; };
    // Seed := a x 10000 + b x 100 + c.
    void (*ReseedRandom)(int32_t a, int32_t b, int32_t c) = [](int32_t, int32_t, int32_t) {};

    // Unit slot 1..15 of an army; nullptr when the army or slot does not exist.
    TPersonage* (*ArmyUnit)(int32_t army, int32_t slot) = [](int32_t, int32_t) -> TPersonage* { return {}; };
    // The occupied unit slots 1 .. count.
    int32_t (*ArmyUnitCount)(int32_t army) = [](int32_t) -> int32_t { return {}; };
    // The army's item bag: entries from index 1, the list one longer than the count; nullptr when the
    // army does not exist.
    std::vector<int32_t>* (*ArmyItems)(int32_t army) = [](int32_t) -> std::vector<int32_t>* { return {}; };
    int32_t* (*ArmyItemCount)(int32_t army) = [](int32_t) -> int32_t* { return {}; };

    // ---- What the roster, levelling, cost and text rules ask. ----

    // The hero's army number.
    int32_t (*PlayerArmyIndex)() = []() -> int32_t { return 0; };
    // A field army (the hero's included): its support is recounted and its model renewed on changes.
    bool (*IsFieldArmy)(int32_t army) = [](int32_t) -> bool { return false; };
    // The number of the scenario's army definitions (armies 1 .. n were defined by the scenario).
    int32_t (*ScenarioArmyDefCount)() = []() -> int32_t { return 0; };
    // The localized name of a scenario-defined army (the first of its scenario texts); empty when none.
    std::u16string (*ArmyLocalizedName)(int32_t army) = [](int32_t) -> std::u16string { return {}; };
    // Sets the army's unit count byte (0..15).
    void (*SetArmyUnitCount)(int32_t army, int32_t count) = [](int32_t, int32_t) {};
    // The army's FormationCells grid cells; nullptr when the army does not exist.
    int32_t* (*ArmyFormation)(int32_t army) = [](int32_t) -> int32_t* { return nullptr; };
    // The army's formation mode byte (0..4); nullptr when the army does not exist.
    uint8_t* (*ArmyFormationMode)(int32_t army) = [](int32_t) -> uint8_t* { return nullptr; };
    // The army's gold; nullptr when the army does not exist.
    int32_t* (*ArmyGold)(int32_t army) = [](int32_t) -> int32_t* { return nullptr; };
    // Recounts the army's units and summary flags after a unit joined or left it.
    void (*UpdateArmySummary)(int32_t army) = [](int32_t) {};
    // Recomputes the unit limit of the field army (and of the second one unless it is -1).
    void (*RecalcArmySupport)(int32_t army, int32_t secondArmy) = [](int32_t, int32_t) {};
    // Creates or renews the army's model on the map (the map view's operation).
    void (*UpdateArmyModel)(int32_t army) = [](int32_t) {};

    // A building's hire slot 1..9; false when the building or the slot does not exist.
    bool (*BuildingHireSlot)(int32_t building, int32_t slot,
                             THireOffer& offer) = [](int32_t, int32_t, THireOffer&) -> bool { return false; };
    // A building's trade flags and price percentages; false when the building does not exist.
    bool (*BuildingTrade)(int32_t building, TBuildingTrade& trade) = [](int32_t, TBuildingTrade&) -> bool {
        return false;
    };
    // The relation level of an army toward another army, or toward a building passed as a negative
    // number: the relation value / 20 truncated toward zero; an ownerless building gives -1; 0 when it
    // cannot be computed.
    int32_t (*GetRelation)(int32_t army, int32_t other, int32_t flag) = [](int32_t, int32_t,
                                                                           int32_t) -> int32_t { return 0; };

    // The campaign clock: 10,000 ticks a game minute.
    int64_t (*MapTime)() = []() -> int64_t { return 0; };
    // The period of the day 0..7 (three hours each, period 0 from 06:00).
    uint8_t (*DayPeriod)() = []() -> uint8_t { return 0; };
    // The scenario's start time in minutes.
    int32_t (*ScenarioStartMinutes)() = []() -> int32_t { return 0; };
    // The hero's gold at each of the last 24 game hours.
    std::array<int32_t, 24> (*HourlyGoldSamples)() = []() -> std::array<int32_t, 24> { return {}; };
    // The scenario's gold base (the header's value; 0 stands for 10,000).
    int32_t (*GoldBase)() = []() -> int32_t { return 10000; };

    TDifficultyPrices (*DifficultyPrices)() = []() -> TDifficultyPrices { return {}; };
    TUnitCostRates (*UnitCostRates)() = []() -> TUnitCostRates { return {}; };
    TUnitHealRates (*UnitHealRates)() = []() -> TUnitHealRates { return {}; };
    // The three battle trophy items.
    std::array<int32_t, 3> (*BattleTrophies)() = []() -> std::array<int32_t, 3> { return {}; };

    // A fraction of the shared generator as Round(fraction x 10000), 0 .. 10000.
    int64_t (*MapRandomCurrency)() = []() -> int64_t { return 0; };
    // Seed := Trunc(MapTime / 10000 / 360) x 10000 + the campaign's base seed + a x 100 + b x 10 + c.
    void (*ReseedFromMapTime)(int32_t a, int32_t b, int32_t c) = [](int32_t, int32_t, int32_t) {};

    // The list of armies (a building as a negative number) whose arrival starts an encounter.
    std::vector<int32_t>* (*EncounterQueue)() = []() -> std::vector<int32_t>* { return nullptr; };
};

// The installed campaign, nullptr when none (personalization is then off, random draws use the shared
// generator directly and army operations do nothing).
const TCampaignServices* CampaignServices();
// Installs a table of procedures (not copied: it must outlive its use); nullptr removes it. Returns the
// previous one.
const TCampaignServices* SetCampaignServices(const TCampaignServices* services);
// None installed, as at the start.
void ResetCampaignServices();
