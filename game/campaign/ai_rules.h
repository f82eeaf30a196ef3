// The rules of the computer armies, the difficulty settings, healing and hiring costs, the
// personalisation of hired units and the pocket money of units, read from "Options_AI.ini" and the
// personal-names file; and the unit pools from which buildings draw the units they offer.
#pragma once

#include "engine/text.h"
#include "game/campaign/scenario_records.h"
#include "game/core/campaign_services.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TPersonage;

inline constexpr std::array<std::string_view, 15> ArmyKindKeywords = {
    "Hero",    "Feudal",  "Guard",   "Watch",   "Chruch",  "Monk",   "Trader", "Traveler",
    "Courier", "Bandits", "Heretic", "Peasant", "Werwolf", "Ghosts", "Undeads"};
static_assert(ArmyKindKeywords[akHero] == "Hero" && ArmyKindKeywords[akWatch] == "Watch" &&
              ArmyKindKeywords[akChruch] == "Chruch" && ArmyKindKeywords[akMonk] == "Monk" &&
              ArmyKindKeywords[akTraveler] == "Traveler" && ArmyKindKeywords[akBandits] == "Bandits" &&
              ArmyKindKeywords[akPeasant] == "Peasant" && ArmyKindKeywords[akWerwolf] == "Werwolf" &&
              ArmyKindKeywords[akGhosts] == "Ghosts" && ArmyKindKeywords[akUndeads] == "Undeads");
inline constexpr std::array<std::string_view, 21> BuildingKindKeywords = {
    "Town",     "Castle", "Fort",  "Monastery", "Church", "Chapel", "Village",
    "Farm",     "Tavern", "House", "Market",    "Mine",   "Port",   "Ruin",
    "Cementry", "Altar",  "Camp",  "Cave",      "Bridge", "Object", "None"};
static_assert(BuildingKindKeywords[bkTown] == "Town" && BuildingKindKeywords[bkCastle] == "Castle" &&
              BuildingKindKeywords[bkFort] == "Fort" && BuildingKindKeywords[bkMonastery] == "Monastery" &&
              BuildingKindKeywords[bkChurch] == "Church" && BuildingKindKeywords[bkChapel] == "Chapel" &&
              BuildingKindKeywords[bkVillage] == "Village" && BuildingKindKeywords[bkFarm] == "Farm" &&
              BuildingKindKeywords[bkTavern] == "Tavern" && BuildingKindKeywords[bkHouse] == "House" &&
              BuildingKindKeywords[bkMarket] == "Market" && BuildingKindKeywords[bkMine] == "Mine" &&
              BuildingKindKeywords[bkPort] == "Port" && BuildingKindKeywords[bkRuin] == "Ruin" &&
              BuildingKindKeywords[bkCementry] == "Cementry" && BuildingKindKeywords[bkAltar] == "Altar" &&
              BuildingKindKeywords[bkCamp] == "Camp" && BuildingKindKeywords[bkCave] == "Cave" &&
              BuildingKindKeywords[bkBridge] == "Bridge" && BuildingKindKeywords[bkObject] == "Object" &&
              BuildingKindKeywords[bkNone] == "None");

// One row of "MainAI" (a computer army's AIProfile), the fields as stored.
struct TMainAIRow {
    int32_t AtackArmyPriorityNormal = 0, AtackArmyPrioritySuicidal = 0;
    int32_t AtackBuildingPriorityNormal = 0, AtackBuildingPrioritySuicidal = 0;
    int32_t RandomTargetPriority = 0; // (100 - value) x 10
    int32_t BypassPossession = 0, MaxTalkingTarget = 0;
    int32_t MinHealingTarget = 0, MaxHealingTarget = 0;
    int32_t MinRecruitTarget = 0, MaxRecruitTarget = 0;
    int32_t MinGarrisonTarget = 0, MaxGarrisonTarget = 0;
    int32_t MinPurchaseTarget = 0, MaxPurchaseTarget = 0, PurchaseSpan = 0, GoldPurchaseTarget = 0;
    int32_t MinSellingTarget = 0, MaxSellingTarget = 0, SellingSpan = 0, GoldSellingTarget = 0;
    int32_t MinVillageTarget = 0, MaxVillageTarget = 0, GoldVillageTarget = 0;
    int32_t TimeWaitInBuilding = 0, TimeWaitInField = 0;
};

struct TDifficultyRow {
    int32_t HeroIncome = 0, EnemyIncome = 0, HeroSupport = 0, EnemySupport = 0;
    int32_t EnemyExperienceGrowth = 0, EnemyExperienceFromHero = 0;
    int32_t HeroExperiencePercent = 0, HeroExperienceAddition = 0;
    int32_t SellIncorrectItem = 0, GoldCorrection = 0;
    uint8_t TestStrikeMode = 0, BattleKillTarget = 0, BattleCureTarget = 0, BattleAction = 0;
};

// One army kind's behaviour.
struct TArmyBehavior {
    int32_t ActivityCentre = 0;    // minutes of the day
    int32_t ActivityHalfWidth = 0; // minutes
    int32_t StayTime = 0;          // minutes
    uint32_t BuildingKinds = 0;    // bit k: building kind k
    uint8_t FirstBuildingFlag = 0;
    uint8_t SecondBuildingFlag = 0;
};

struct TUnitHealOptions {
    int32_t PeasantHealing = 0, RecruitHealing = 0, NobleHealing = 0, MinHealingCost = 0;
    int32_t HealingCostPercent = 0, HeavyWoundsPercent = 0, UnitLevelPercent = 0;
};

struct TUnitCostOptions {
    int32_t RecruitHiring = 0, RecruitMaintenance = 0, MercenaryHiring = 0, MercenaryMaintenance = 0;
    int32_t LeaderHiring = 0, LeaderMaintenance = 0;
};

struct TPocketMoneyRow {
    int64_t Factor = 0; // x 10,000
    int32_t Minimum = 0;
    int32_t Maximum = 0;
};

inline constexpr int32_t UnitPoolCount = 9;

extern std::array<TMainAIRow, 5> MainAIOptions;
extern int32_t WaitMinArmyDist;
extern std::array<int32_t, 3> BattleTrophies;
extern std::array<int32_t, 3> BattleTrophiesMultiplier;
extern std::array<int32_t, 8> SummonGhostIndex;
extern int32_t MisticBattleShield;
extern std::array<TDifficultyRow, 5> DifficultyOptions; // rows 1..4
extern std::array<TArmyBehavior, 15> ArmyBehaviorOptions;
extern TUnitHealOptions UnitHealOptions;
extern TUnitCostOptions UnitCostOptions;
extern int32_t DetectionRange;
extern int32_t ArmyVisibility;
// UseUnitPersonalization, SmallRandomCount, SmallRandomMaxDelta (value + 1) and FeaturesPercent.
extern TPersonalizationOptions PersonalizationOptions;
extern std::vector<TUnitFeature> UnitFeatures;
extern std::array<TIntArray, 4> FeatureGroups; // groups 1..3 (melee, shooting, magic), 0-based lists
extern std::array<TPocketMoneyRow, 23> PoketMoneyOptions;
extern int32_t CastleGoldReservePercent;
extern int32_t VillageGoldReservePercent;
extern int32_t OtherBuildingGoldReservePercent;
// Noble, priest, merchant and pleb names, each for men and for women, in that order.
extern std::array<std::vector<std::u16string>, 8> PersonalNameLists;
// Pools 0..8: the count in element 0, unit types in elements 1..count.
extern std::array<TIntArray, UnitPoolCount> UnitPools;
extern std::array<TIntArray, UnitPoolCount> WeightedUnitPools;

// Reads the rules file and the names file, rebuilds every unit type and fills the unit pools. A missing
// rules file leaves its tables untouched; a missing names file switches the personalisation off.
void LoadAIOptions();
// The rules and the pools from a rules file and a names file given by path (empty: missing).
void LoadAIOptionsFrom(std::string_view rulesPath, std::string_view namesPath);
// Fills the plain and weighted unit pools from the unit types.
void BuildUnitPools();
// Round(Cost x factor / 10,000) of the unit's Kind row, clamped to its maximum, else its minimum.
int32_t GetPocketMoney(const TPersonage& unit);
// Every table back to zero, for tests.
void ResetAIOptions();
