// Hire slots, and the gold and tax an army takes from a building.
#include "game/campaign/ai_rules.h"
#include "game/campaign/building_shops.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"

namespace {

// Hire slot values from 250 up name a unit pool rather than a unit type: 250 is UnitPools[0], 253
// is UnitPools[3].
constexpr int32_t FirstPool = 250;
constexpr int32_t LastPool = FirstPool + UnitPoolCount - 1;

// Units of the garrison whose type is the slot's type, or for a pool the matches with its members.
int32_t GarrisonMatches(int32_t g, int32_t value) {
    int32_t matches = 0;
    for (int32_t q = 1; q <= MapArmy(g).UnitCount && q <= ArmySlots; ++q) {
        const int32_t type = ArmyUnit(g, q).Index;
        if (value < FirstPool) {
            matches += type == value ? 1 : 0;
        } else if (value <= LastPool) {
            const TIntArray& pool = UnitPools[static_cast<size_t>(value - FirstPool)];
            // Element 0 holds the number of members, which follow from element 1. The size check
            // keeps a count larger than the array from reading past its end.
            for (size_t m = 1; m < pool.size() && static_cast<int32_t>(m) <= pool[0]; ++m)
                matches += pool[m] == type ? 1 : 0;
        }
    }
    return matches;
}

bool RefillsToday(const THireSlotDef& def, const THireSlot& slot, int32_t day) {
    if (def.UnitType == 0 || slot.Available >= def.MaxCount)
        return false;
    // With RefillDays 9, no acceleration and the last refill on day 10, the slot is due from day
    // 19 and grace is 3. A due day has a one in four chance, except day 22, which is certain.
    const int32_t period = def.RefillDays - slot.RefillAcceleration;
    const int32_t first = slot.LastRefillDay + period;
    if (day < first)
        return false;
    const int32_t grace = period / 3;
    return day == first + grace || MapRandomInt(grace + 1) == 0;
}

} // namespace

void RestockHireSlots(int32_t building) {
    const auto day = static_cast<int32_t>(MapTime / TicksPerDay);
    const int32_t g = BuildingObjectIndex(building);
    const TMapBuilding& d = MapBuildings[building];
    TBuildingState& s = BuildingState(building);
    bool garrisonGrew = false;
    for (int i = 0; i < BuildingHireSlots; ++i) {
        const THireSlotDef& def = d.HireSlotDefs[i];
        THireSlot& slot = s.HireSlots[i];
        const bool garrison = def.GarrisonSlot != 0;
        // A garrison slot's count is taken afresh from the army, so units that have left it make
        // room for a refill.
        if (garrison)
            slot.Available = static_cast<int16_t>(GarrisonMatches(g, def.UnitType));
        if (!RefillsToday(def, slot, day))
            continue;
        // A full garrison skips the slot without touching LastRefillDay, so the slot stays due on
        // later days.
        if (garrison && MapArmy(g).UnitCount >= d.GarrisonLimit)
            continue;
        if (garrison) {
            CreateNamedUnit(g, PickFromUnitPool(def.UnitType), THireCategory::Recruit);
            garrisonGrew = true;
        } else {
            // The type is drawn only when the slot is empty; while units remain, the added one
            // joins their type.
            if (slot.Available <= 0)
                slot.UnitType = static_cast<int16_t>(PickFromUnitPool(def.UnitType));
            slot.Available = static_cast<int16_t>(slot.Available + 1);
        }
        slot.LastRefillDay = static_cast<int16_t>(day);
        if (slot.AcceleratedRefills > 0 && --slot.AcceleratedRefills == 0)
            slot.RefillAcceleration = 0;
    }
    if (garrisonGrew)
        UpdateArmySummary(g);
}

int32_t CountHireSlots(int32_t building, int32_t army) {
    int32_t count = 0;
    for (const THireSlotDef& def : MapBuildings[building].HireSlotDefs) {
        // Only the definition is read, so a slot with no units available at the moment still
        // counts.
        const uint8_t open = army == PlayerArmyIndex ? def.OpenToHero : def.OpenToAI;
        if (def.GarrisonSlot == 0 && def.UnitType != 0 && open != 0)
            ++count;
    }
    return count;
}

void CollectBuildingGold(int32_t army, int32_t building) {
    if (MapStoryHeader.EconomyPreRun == 0)
        return;
    TBuildingState& s = BuildingState(building);
    MapArmy(army).Gold += s.StoredGold;
    s.StoredGold = 0;
}

void CollectBuildingTax(int32_t army, int32_t building) {
    TBuildingState& s = BuildingState(building);
    if (MapBuildings[building].ServiceFlags[ServiceTax] == 0 || MapTime < s.NextTaxTime)
        return;
    const int32_t v = BonusValues[static_cast<int32_t>(TBonusType::tFeudal)];
    // With v = 3 the army gets three times the income plus the stored gold, and the next tax comes
    // five days from now. Counting from MapTime rather than from the old due time means that a
    // late visit earns no extra income.
    s.NextTaxTime = MapTime + static_cast<int64_t>(v + 2) * 1440 * TicksPerMinute;
    MapArmy(army).Gold += GetBuildingIncome(army, building) * v + s.StoredGold;
    s.StoredGold = 0;
}
