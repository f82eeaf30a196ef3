// The daily gold step and the hourly recovery of units.
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/unit_rules.h"

#include <algorithm>
#include <cstdint>

namespace {

bool HasName(int32_t building) {
    return building <= MapBuildingTexts.Count && !MapBuildingTexts[building].Title.empty();
}

bool IsTradeKind(int32_t building) {
    const uint8_t kind = MapBuildings[building].Kind;
    return kind >= bkVillage && kind <= bkMarket;
}

int32_t BuildingCell(int32_t building) {
    const TMapBuilding& d = MapBuildings[building];
    // The unsigned cast keeps a negative column from spreading its sign bits over the row.
    return (static_cast<int32_t>(d.CellZ) << 16) | static_cast<uint16_t>(d.CellX);
}

// A running average: (average x 6 + value) div 7 on a paying day, a plain sum in a pre-run.
int16_t NextAverage(int16_t average, int32_t value, bool pays) {
    // Average 70 and value 140 give (420 + 140) / 7 = 80; adding to 0 serves only to hold the
    // result in 16 bits.
    if (pays)
        return SaturatedAdd16(0, (static_cast<int64_t>(average) * 6 + value) / 7);
    return SaturatedAdd16(average, value);
}

void StoreOwnIncome(int32_t b, bool pays) {
    TBuildingState& s = BuildingState(b);
    const int32_t g = GetBuildingIncome(s.Owner, b);
    const int32_t reserve = BuildingReserve(b);
    // A store above the reserve, as after a change to an owner with a lower income percentage, is
    // cut back and earns nothing that day; its average stays as it was.
    if (s.StoredGold > reserve) {
        s.StoredGold = SaturatedAdd16(0, reserve);
        return;
    }
    const int32_t e = s.Owner == PlayerArmyIndex ? GetPriceFactor(0, g) : g;
    s.IncomeAverage = NextAverage(s.IncomeAverage, e, pays);
    s.StoredGold = SaturatedAdd16(s.StoredGold, e);
    if (s.StoredGold > reserve)
        s.StoredGold = static_cast<int16_t>(reserve);
}

// The dependent building of the same owner whose garrison is strongest for its distance; 0 when none.
int32_t TransferTarget(int32_t h) {
    int32_t best = 0;
    int64_t bestValue = 0;
    for (int32_t t : BuildingDependents[static_cast<size_t>(h)]) {
        // A building without income has a reserve of 0 and could keep nothing sent to it.
        if (BuildingState(t).Owner != BuildingState(h).Owner || MapBuildings[t].Income == 0)
            continue;
        // Two buildings on one cell count as one cell apart.
        const int32_t distance = std::max(1, CellDistance(BuildingCell(h), BuildingCell(t)));
        const int64_t value =
            RoundToInt64(static_cast<long double>(MapArmy(BuildingObjectIndex(t)).Strength) / distance);
        // Strictly greater, so a tie keeps the earlier entry and a garrison whose value rounds to
        // 0 is never picked: strength 9000 at distance 30 gives 300 and beats 5000 at 20 with 250.
        if (value > bestValue) {
            best = t;
            bestValue = value;
        }
    }
    return best;
}

void TransferGold(int32_t h, bool pays) {
    TBuildingState& s = BuildingState(h);
    const int32_t t = TransferTarget(h);
    // Written before the early return so that a building without a target loses its old one.
    s.InfluenceSource = static_cast<int16_t>(t);
    if (t == 0)
        return;
    const int32_t reserve = BuildingReserve(t);
    if (reserve <= 0)
        return;
    TBuildingState& target = BuildingState(t);
    const int16_t v = s.StoredGold;
    // The whole store moves, and what the target cannot hold is lost: with 300 stored, a reserve
    // of 500 and 400 arriving, the target ends at 500, the sender at 0, and 200 are gone.
    target.TransferAverage = NextAverage(target.TransferAverage, v, pays);
    target.StoredGold = SaturatedAdd16(target.StoredGold, v);
    if (target.StoredGold > reserve)
        target.StoredGold = static_cast<int16_t>(reserve);
    s.StoredGold = SaturatedAdd16(s.StoredGold, -static_cast<int64_t>(v));
}

void BuildingEconomy(bool pays) {
    for (int32_t b = 1; b <= BuildingCount; ++b) {
        const TBuildingState& s = BuildingState(b);
        if (MapBuildings[b].Income != 0 && MapTime >= s.NextTaxTime && s.OutOfPlay == 0)
            StoreOwnIncome(b, pays);
    }
    // Building numbers set the order: gold sent to a higher-numbered trade building can move on in
    // the same pass, gold sent to a lower one waits for the next daily step.
    for (int32_t h = 1; h <= BuildingCount; ++h)
        if (HasName(h) && IsTradeKind(h))
            TransferGold(h, pays);
    // The garrison's gold is a copy of the store, so it is taken after the transfers have settled.
    for (int32_t b = 1; b <= BuildingCount; ++b)
        if (IsTradeKind(b))
            MapArmy(BuildingObjectIndex(b)).Gold = BuildingState(b).StoredGold;
}

void PlainIncome() {
    for (int32_t b = 1; b <= BuildingCount; ++b) {
        const TBuildingState& s = BuildingState(b);
        const bool taxPending = MapBuildings[b].Kind == bkVillage && s.NextTaxTime > MapTime;
        // Owner -1 must be caught here: as an army number it would mean the garrison of building
        // 1.
        if (MapBuildings[b].Income != 0 && !taxPending && s.Owner >= 0 && s.OutOfPlay == 0)
            MapArmy(s.Owner).Gold = SaturatedAdd32(MapArmy(s.Owner).Gold, GetBuildingIncome(s.Owner, b));
    }
}

bool IsRecruit(const TPersonage& unit) {
    return unit.HireCategory == THireCategory::Recruit || unit.HireCategory == THireCategory::CarriedRecruit;
}
bool IsPaid(const TPersonage& unit) {
    return unit.HireCategory == THireCategory::Mercenary || unit.HireCategory == THireCategory::Leader;
}

// What the army owes beyond its gold becomes the unit's unpaid wages (held at the 16-bit limit).
void SettleDebt(TMapArmy& payer, TPersonage& unit) {
    // Called right after a unit's charge, so the shortfall lands on the unit that caused it. With
    // 30 gold and three units at 20, the first is paid, the second is owed 10 and the third 20.
    // Gold of 0 or more wipes the unit's earlier debt.
    if (payer.Gold < 0) {
        unit.Debt = SaturatedAdd16(unit.Debt, -static_cast<int64_t>(payer.Gold));
        payer.Gold = 0;
    } else {
        unit.Debt = 0;
    }
}

// From slot 2 on, units owed more than the income leave the army; the slot is looked at again.
void DismissUnpaid(int32_t army, int32_t income) {
    // Slot 1 is never dismissed. After a removal q stays, because the later units move up and the
    // next one now stands in this slot.
    for (int32_t q = 2; q <= MapArmy(army).UnitCount && q <= ArmySlots;) {
        if (ArmyUnit(army, q).Debt > income) {
            TItemList items;
            RemoveUnitFromArmy(army, q, true, items);
        } else {
            ++q;
        }
    }
}

void PayArmy(int32_t army) {
    TMapArmy& a = MapArmy(army);
    int64_t freeRecruits = a.Support;
    for (int32_t q = 1; q <= a.UnitCount && q <= ArmySlots; ++q) {
        TPersonage& unit = ArmyUnit(army, q);
        if (IsRecruit(unit)) {
            --freeRecruits;
            if (freeRecruits < 0)
                a.Gold = SaturatedAdd32(
                    a.Gold, -(static_cast<int64_t>(unit.Cost) * UnitCostOptions.RecruitMaintenance / 100));
        } else if (IsPaid(unit)) {
            a.Gold = SaturatedAdd32(a.Gold, -static_cast<int64_t>(GetUnitMaintenance(unit, false)));
        }
        SettleDebt(a, unit);
    }
    // Dismissal waits until the whole roster is charged, since removing a unit inside the loop
    // would shift the slots. The hero's army loses nobody here.
    if (army != PlayerArmyIndex)
        DismissUnpaid(army, a.Income);
}

void PayGarrison(int32_t b) {
    const TBuildingState& s = BuildingState(b);
    if (MapBuildings[b].ServiceFlags[ServiceOwnerPaysGarrison] == 0 || s.Owner < 0 ||
        MapArmy(s.Owner).Active == 0)
        return;
    TMapArmy& owner = MapArmy(s.Owner);
    const int32_t g = BuildingObjectIndex(b);
    for (int32_t q = 1; q <= MapArmy(g).UnitCount && q <= ArmySlots; ++q) {
        TPersonage& unit = ArmyUnit(g, q);
        if (!IsPaid(unit))
            continue;
        owner.Gold = SaturatedAdd32(owner.Gold, -static_cast<int64_t>(GetUnitMaintenance(unit, false)));
        SettleDebt(owner, unit);
    }
    if (s.Owner != PlayerArmyIndex)
        DismissUnpaid(g, owner.Income);
}

// Whole minutes of MapTime (rounded) div 60: the game hour count.
int64_t HourCount() {
    return RoundToInt64(static_cast<long double>(MapTime) / TicksPerMinute) / 60;
}

void RecoverWoundDay(TPersonage& unit) {
    // The wait for the next wound day is as many days as there are wounds left, and WoundTime
    // restarts each time: 3 wounds need over 3, then 2, then 1 day, about six in all.
    if (unit.Wounds > 0 && unit.CurHits > 1 &&
        MapTime - unit.WoundTime > static_cast<int64_t>(unit.Wounds) * 1440 * TicksPerMinute) {
        unit.WoundTime = MapTime;
        --unit.Wounds;
        UpdateUnitValue(unit, TUnitValueEvent::WoundDayHealed);
    }
}

void RecoverHealth(TPersonage& unit) {
    const int32_t hits = unit.Stat[0];
    if (unit.CurHits <= 1 || unit.CurHits >= hits)
        return;
    const int32_t deficit = hits - unit.CurHits;
    // Deep damage heals slower: a deficit of 95 gives c = 3 and one point every third hour, 45
    // gives one point an hour. Below 30 the gain is 3 less a point per full 10: deficit 25 gains
    // 1, deficit 5 gains 3, held at full health.
    const int32_t c = deficit / 30;
    int32_t gain = 0;
    if (c != 0)
        gain = HourCount() % c == 0 ? 1 : 0;
    else
        gain = 3 - deficit / 10;
    unit.CurHits = static_cast<int16_t>(std::min(hits, unit.CurHits + gain));
}

bool IsHeroGarrison(int32_t army) {
    return army > MapArmyCount && BuildingState(army - MapArmyCount).Owner == PlayerArmyIndex;
}

void GainExperience(int32_t army, int32_t slot) {
    const bool heroGarrison = IsHeroGarrison(army);
    // Garrisons of the hero use row 2, whatever the campaign's difficulty.
    const int32_t row = std::clamp(heroGarrison ? 2 : CampaignDifficulty(), 1, 4);
    if (MapRandomInt(24) >= DifficultyOptions[static_cast<size_t>(row)].EnemyExperienceGrowth)
        return;
    TPersonage& unit = ArmyUnit(army, slot);
    // A hero garrison gains only for a limited time after the hero's last step, so waiting in
    // place does not train it without end.
    if (army <= MapArmyCount)
        unit.Experience += MapStoryHeader.FieldArmyXpGain / 10;
    else if (!heroGarrison)
        unit.Experience += MapStoryHeader.GarrisonXpGain / 10;
    else if (MapTime < HeroLastStepTime + 3600000)
        unit.Experience += MapStoryHeader.HeroGarrisonXpGain / 10;
    LevelUpArmyUnit(army, slot, 0);
}

// What the army's summary counts of a unit.
struct TUnitMark {
    int32_t Index, Level, Hits, MaxHits, Strength;
    bool operator==(const TUnitMark&) const = default;
};

TUnitMark MarkOf(const TPersonage& unit) {
    return {unit.Index, unit.CurLevel, unit.CurHits, unit.Stat[0], unit.Strength};
}

} // namespace

void DailyEconomy(bool pays) {
    if (MapStoryHeader.EconomyPreRun != 0)
        BuildingEconomy(pays);
    else
        PlainIncome();
    // Income came first, so today's gold can cover today's wages; a pre-run stops here.
    if (!pays)
        return;
    for (int32_t a = 0; a <= MapArmyCount; ++a)
        if (MapArmy(a).Active != 0)
            PayArmy(a);
    for (int32_t b = 1; b <= BuildingCount; ++b)
        PayGarrison(b);
}

void HourlyUnitRecovery() {
    for (int32_t p = 0; p <= MapArmyCount + GarrisonCount; ++p) {
        if (MapArmy(p).Active == 0)
            continue;
        bool changed = false;
        for (int32_t q = 1; q <= MapArmy(p).UnitCount && q <= ArmySlots; ++q) {
            // Reseeding by hour, army and slot keeps a unit's draws independent of how many draws
            // the units before it used.
            ReseedFromMapTime(MapHour, p, q);
            TPersonage& unit = ArmyUnit(p, q);
            const TUnitMark before = MarkOf(unit);
            RecoverWoundDay(unit);
            RecoverHealth(unit);
            if (p != PlayerArmyIndex)
                GainExperience(p, q);
            changed = changed || MarkOf(unit) != before;
        }
        // The army's strength and wounded share follow its units' levels, health and wounds.
        if (changed)
            UpdateArmySummary(p);
    }
}
