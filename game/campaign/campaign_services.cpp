/*
 * Connects the unit rules to the campaign's global tables through a table of function pointers.
 * CampaignTables holds static forwarders, and many of them check an id first and answer an unknown
 * one with null, 0, an empty name or no action. Tables binds one forwarder to each entry, and
 * InstallCampaignServices passes its address on. Several forwarders return pointers into the live
 * records, so writes through them change the campaign, and resizing those tables makes the
 * pointers stale.
 */
#include "game/campaign/campaign_services.h"

#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/campaign_services.h"

#include <algorithm>
#include <cstddef>

bool PersonalizationOn = false;

int32_t InitialDifficulty() {
    return 2;
}
int32_t CampaignDifficulty() {
    return Difficulty;
}

namespace {

// The campaign's tables as the unit rules ask for them.
class CampaignTables final {
public:
    // The leading :: picks the global. Without it the name finds this class's own method, and
    // PersonalizationOn would still compile, as a function pointer that converts to true.
    static const TPersonalizationOptions& PersonalizationOptions() { return ::PersonalizationOptions; }
    static bool PersonalizationOn() { return ::PersonalizationOn; }
    static uint8_t PersonalizationLevel() { return MapStoryHeader.RulesLevel; }
    static const std::vector<TUnitFeature>& UnitFeatures() { return ::UnitFeatures; }
    static const std::vector<int32_t>& FeatureGroup(int32_t group) {
        // Groups outside 1 to 3 share list 0, so a bad group number still gets a valid reference.
        return group >= 1 && group <= 3 ? FeatureGroups[static_cast<size_t>(group)] : FeatureGroups[0];
    }
    static const std::vector<std::u16string>& PersonalNames(TNameClass nameClass, uint8_t sex) {
        // Each name class has two neighbouring lists, the first for sex 0 and the second for other
        // values: class 3 with sex 1 reads list 3 * 2 + 1 = 7.
        return PersonalNameLists[static_cast<size_t>(nameClass) * 2 + (sex != 0 ? 1 : 0)];
    }
    static int32_t MapRandomInt(int32_t n) { return ::MapRandomInt(n); }
    static int32_t RandomSpread(int32_t n) { return ::RandomSpread(n); }
    static void ReseedRandom(int32_t a, int32_t b, int32_t c) { ::ReseedRandom(a, b, c); }
    static TPersonage* ArmyUnit(int32_t army, int32_t slot) {
        // Slots count from 1, so slot 0 is refused like one beyond ArmySlots.
        if (!Exists(army) || slot < 1 || slot > ArmySlots)
            return nullptr;
        return &::ArmyUnit(army, slot);
    }
    static int32_t ArmyUnitCount(int32_t army) { return Exists(army) ? MapArmy(army).UnitCount : 0; }
    static std::vector<int32_t>* ArmyItems(int32_t army) { return Exists(army) ? &ArmyBag(army) : nullptr; }
    static int32_t* ArmyItemCount(int32_t army) {
        if (!Exists(army))
            return nullptr;
        // BagCount sits at a 4-byte aligned offset of a record that the table keeps aligned.
        auto* record = reinterpret_cast<uint8_t*>(&MapArmy(army));
        return reinterpret_cast<int32_t*>(record + offsetof(TMapArmy, BagCount));
    }

    // ---- Armies ----
    static int32_t PlayerArmyIndex() { return ::PlayerArmyIndex; }
    // Garrisons also pass Exists, because they share the army tables; the bound by MapArmyCount is
    // what tells field armies from them.
    static bool IsFieldArmy(int32_t army) { return army >= 0 && army <= MapArmyCount && Exists(army); }
    static int32_t ScenarioArmyDefCount() { return MapArmyDefs.Count; }
    static std::u16string ArmyLocalizedName(int32_t army) {
        // Texts start at index 1, so army 0 gets an empty name.
        return army >= 1 && army <= MapArmyTexts.Count ? MapArmyTexts[army].Title : std::u16string();
    }
    static void SetArmyUnitCount(int32_t army, int32_t count) {
        // Clamping comes before the narrowing to one byte; otherwise a count of 300 would be
        // stored as 44 and -1 as 255.
        if (Exists(army))
            MapArmy(army).UnitCount = static_cast<uint8_t>(std::clamp(count, 0, ArmySlots));
    }
    static int32_t* ArmyFormation(int32_t army) {
        // Callers see the formation as one flat run of FormationCells numbers, so the build stops
        // if the record's array has another size.
        static_assert(sizeof(TMapArmy::Formation) / sizeof(int32_t) == FormationCells);
        return Exists(army) ? reinterpret_cast<int32_t*>(Field(army, offsetof(TMapArmy, Formation)))
                            : nullptr;
    }
    static uint8_t* ArmyFormationMode(int32_t army) {
        return Exists(army) ? &MapArmy(army).Byte296 : nullptr;
    }
    static int32_t* ArmyGold(int32_t army) {
        return Exists(army) ? reinterpret_cast<int32_t*>(Field(army, offsetof(TMapArmy, Gold))) : nullptr;
    }
    static void UpdateArmySummary(int32_t army) {
        if (Exists(army))
            ::UpdateArmySummary(army);
    }
    static void RecalcArmySupport(int32_t army, int32_t second) {
        // A second army that is not a field army is passed as -1, the value InitCampaignMap uses
        // when there is no second army.
        if (IsFieldArmy(army))
            ::RecalcArmySupport(army, IsFieldArmy(second) ? second : -1);
    }
    static void UpdateArmyModel(int32_t army) {
        // The call goes through CampaignView, so it does nothing while the default procedure is in
        // place.
        if (IsFieldArmy(army))
            CampaignView.UpdateArmyModel(army);
    }

    // ---- Buildings ----
    static bool BuildingHireSlot(int32_t building, int32_t slot, THireOffer& offer) {
        // The caller's slots count from 1 and the arrays from 0, hence slot - 1 below. When this
        // test fails, offer is left untouched.
        if (!BuildingExists(building) || slot < 1 || slot > BuildingHireSlots)
            return false;
        // What is for hire now comes from the building's state, while the category comes from the
        // fixed definition of the same slot.
        const THireSlot& h = BuildingState(building).HireSlots[slot - 1];
        offer.UnitType = h.UnitType;
        offer.Available = h.Available;
        offer.Category = HireCategoryOf(MapBuildings[building].HireSlotDefs[slot - 1].HireCategory);
        return true;
    }
    static bool BuildingTrade(int32_t building, TBuildingTrade& trade) {
        // Only the definition is read here, so neither BuildingCount nor the size of
        // BuildingStates is tested.
        if (building < 1 || building > MapBuildings.Count)
            return false;
        const TMapBuilding& d = MapBuildings[building];
        // The definition's kind flags 303..317 are the first fifteen in order; horses and horse items
        // follow at 396 and 397.
        constexpr size_t KindFlags = sizeof d.TradeFlags;
        // sizeof counts bytes, which equals the number of flags only while each flag is one byte
        // wide. The check also makes sure the two horse flags fill the last two places of
        // trade.Flags.
        static_assert(KindFlags + sizeof d.HorseTradeFlags == TradeFlagCount);
        for (size_t f = 0; f < KindFlags; ++f)
            trade.Flags[f] = d.TradeFlags[f];
        trade.Flags[KindFlags] = d.HorseTradeFlags[0];
        trade.Flags[KindFlags + 1] = d.HorseTradeFlags[1];
        trade.WeaponPercent = d.PricePercents[0];
        trade.ArmorPercent = d.PricePercents[1];
        trade.OtherPercent = d.PricePercents[2];
        trade.PotionPercent = d.PricePercents[3];
        trade.HorsePercent = d.FifthPricePercent;
        return true;
    }
    static int32_t GetRelation(int32_t army, int32_t other, int32_t flag) {
        // Ids the campaign does not hold (and garrisons, which have no relation row) stand at 0.
        if (!HasRelationRow(army) || (other >= 0 ? !HasRelationRow(other) : !BuildingExists(-other)))
            return 0;
        // A nonzero flag asks for the other side's view of the relation.
        return ::GetRelation(army, other, flag != 0);
    }

    // ---- Clock, gold and settings ----
    static int64_t MapTime() { return ::MapTime; }
    static uint8_t DayPeriod() { return ::DayPeriod; }
    static int32_t ScenarioStartMinutes() { return MapStartMinutes; }
    static std::array<int32_t, 24> HourlyGoldSamples() { return ::HourlyGoldSamples; }
    static int32_t GoldBase() {
        // A scenario that leaves the divisor at 0 gets 10000, so callers can divide by the result.
        return MapStoryHeader.PriceDivisor != 0 ? MapStoryHeader.PriceDivisor : 10000;
    }
    static TDifficultyPrices DifficultyPrices() {
        // The clamp keeps the row index valid: level 0 reads row 1 and level 7 reads row 4.
        const int32_t level = std::clamp(CampaignDifficulty(), 1, 4);
        const TDifficultyRow& row = DifficultyOptions[static_cast<size_t>(level)];
        return {row.GoldCorrection, row.SellIncorrectItem};
    }
    static TUnitCostRates UnitCostRates() {
        const TUnitCostOptions& o = UnitCostOptions;
        return {o.RecruitHiring,        o.RecruitMaintenance, o.MercenaryHiring,
                o.MercenaryMaintenance, o.LeaderHiring,       o.LeaderMaintenance};
    }
    static TUnitHealRates UnitHealRates() {
        const TUnitHealOptions& o = UnitHealOptions;
        return {o.PeasantHealing,     o.RecruitHealing,     o.NobleHealing,    o.MinHealingCost,
                o.HealingCostPercent, o.HeavyWoundsPercent, o.UnitLevelPercent};
    }
    static std::array<int32_t, 3> BattleTrophies() { return ::BattleTrophies; }
    static int64_t MapRandomCurrency() { return ::MapRandomCurrency(); }
    static void ReseedFromMapTime(int32_t a, int32_t b, int32_t c) { ::ReseedFromMapTime(a, b, c); }
    // This is the live queue, not a copy, so changes made by the caller stay in it.
    static std::vector<int32_t>* EncounterQueue() { return &::EncounterQueue; }

private:
    // A 4-byte aligned field of an army record (the table keeps its records aligned).
    static uint8_t* Field(int32_t army, size_t offset) {
        return reinterpret_cast<uint8_t*>(&MapArmy(army)) + offset;
    }
    static bool BuildingExists(int32_t building) {
        // All these sizes are tested because they are not set together: InitCampaignMap sets
        // BuildingCount before ResizeTables sizes BuildingStates.
        return building >= 1 && building <= BuildingCount && building <= MapBuildings.Count &&
               static_cast<size_t>(building) < BuildingStates.size();
    }
    static bool HasRelationRow(int32_t army) {
        // The matrix covers field armies only, so a garrison index fails the size test. Comparing
        // the row's length with the number of rows makes sure that the column of any other army
        // with a row is there too.
        return army >= 0 && static_cast<size_t>(army) < RelationMatrix.size() &&
               static_cast<size_t>(army) < MapArmies.size() &&
               RelationMatrix[static_cast<size_t>(army)].size() == RelationMatrix.size();
    }
    static bool Exists(int32_t army) {
        // One index serves the records, the rosters and the bags, so it has to fit all three
        // tables.
        return army >= 0 && static_cast<size_t>(army) < MapArmies.size() &&
               static_cast<size_t>(army) < ::ArmyUnits.size() &&
               static_cast<size_t>(army) < ::ArmyItems.size();
    }
};

// Designated initializers have to follow the order in which TCampaignServices declares its
// members. A pointer left out here, with no default of its own, would be null.
const TCampaignServices Tables{
    .PersonalizationOptions = CampaignTables::PersonalizationOptions,
    .PersonalizationOn = CampaignTables::PersonalizationOn,
    .PersonalizationLevel = CampaignTables::PersonalizationLevel,
    .UnitFeatures = CampaignTables::UnitFeatures,
    .FeatureGroup = CampaignTables::FeatureGroup,
    .PersonalNames = CampaignTables::PersonalNames,
    .MapRandomInt = CampaignTables::MapRandomInt,
    .RandomSpread = CampaignTables::RandomSpread,
    .ReseedRandom = CampaignTables::ReseedRandom,
    .ArmyUnit = CampaignTables::ArmyUnit,
    .ArmyUnitCount = CampaignTables::ArmyUnitCount,
    .ArmyItems = CampaignTables::ArmyItems,
    .ArmyItemCount = CampaignTables::ArmyItemCount,
    .PlayerArmyIndex = CampaignTables::PlayerArmyIndex,
    .IsFieldArmy = CampaignTables::IsFieldArmy,
    .ScenarioArmyDefCount = CampaignTables::ScenarioArmyDefCount,
    .ArmyLocalizedName = CampaignTables::ArmyLocalizedName,
    .SetArmyUnitCount = CampaignTables::SetArmyUnitCount,
    .ArmyFormation = CampaignTables::ArmyFormation,
    .ArmyFormationMode = CampaignTables::ArmyFormationMode,
    .ArmyGold = CampaignTables::ArmyGold,
    .UpdateArmySummary = CampaignTables::UpdateArmySummary,
    .RecalcArmySupport = CampaignTables::RecalcArmySupport,
    .UpdateArmyModel = CampaignTables::UpdateArmyModel,
    .BuildingHireSlot = CampaignTables::BuildingHireSlot,
    .BuildingTrade = CampaignTables::BuildingTrade,
    .GetRelation = CampaignTables::GetRelation,
    .MapTime = CampaignTables::MapTime,
    .DayPeriod = CampaignTables::DayPeriod,
    .ScenarioStartMinutes = CampaignTables::ScenarioStartMinutes,
    .HourlyGoldSamples = CampaignTables::HourlyGoldSamples,
    .GoldBase = CampaignTables::GoldBase,
    .DifficultyPrices = CampaignTables::DifficultyPrices,
    .UnitCostRates = CampaignTables::UnitCostRates,
    .UnitHealRates = CampaignTables::UnitHealRates,
    .BattleTrophies = CampaignTables::BattleTrophies,
    .MapRandomCurrency = CampaignTables::MapRandomCurrency,
    .ReseedFromMapTime = CampaignTables::ReseedFromMapTime,
    .EncounterQueue = CampaignTables::EncounterQueue,
};

} // namespace

void InstallCampaignServices() {
    // InitCampaignMap calls this for each map, and the test makes the later calls do nothing.
    // Tables has static storage, so the address handed over stays valid while the program runs.
    if (CampaignServices() == nullptr)
        SetCampaignServices(&Tables);
}

void ResetCampaignServiceSettings() {
    PersonalizationOn = false;
}
