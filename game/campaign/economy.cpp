/*
 * Works out what armies may keep and must pay, and what a building yields or offers them.
 * RecalcArmySupport rebuilds an army's derived fields in a fixed order: the base from the hero
 * class or army definition, then the owned buildings, then the support cap, then the units' upkeep
 * measured against that capped support. The results stay in the army record, where ArmyHasFreeSlot
 * and the daily wages read them, so they are as fresh as the last recalculation. No gold changes
 * hands here.
 */
#include "game/campaign/economy.h"

#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"

#include <algorithm>
#include <limits>

namespace {

const TDifficultyRow& DifficultyRow(int32_t row) {
    return DifficultyOptions[static_cast<size_t>(std::clamp(row, 1, 4))];
}

bool HasName(int32_t building) {
    return building <= MapBuildingTexts.Count && !MapBuildingTexts[building].Title.empty();
}

bool IsRecruit(const TPersonage& unit) {
    return unit.HireCategory == THireCategory::Recruit || unit.HireCategory == THireCategory::CarriedRecruit;
}
bool IsPaid(const TPersonage& unit) {
    return unit.HireCategory == THireCategory::Mercenary || unit.HireCategory == THireCategory::Leader;
}

bool HasBonus(const TPersonage& unit, TBonusType bonus) {
    return unit.BonusSet.Has(static_cast<size_t>(bonus));
}
int32_t BonusValue(TBonusType bonus) {
    return BonusValues[static_cast<int32_t>(bonus)];
}

// A village whose tax time is still ahead yields no income.
bool TaxPending(int32_t building) {
    return MapBuildings[building].Kind == bkVillage && BuildingState(building).NextTaxTime > MapTime;
}

// Income and support from the hero class or the army definition, the leader's bonus included.
void BaseIncomeAndSupport(int32_t army, TMapArmy& a) {
    const int32_t row = CampaignDifficulty();
    if (army == PlayerArmyIndex) {
        const int32_t heroClass = ArmyUnit(army, 1).Index;
        a.Support = DifficultyRow(row).HeroSupport;
        // An unknown hero class leaves the difficulty's support alone and the income at the 0 set
        // by RecalcOne.
        if (heroClass >= 1 && heroClass <= HeroClassCount) {
            const THeroClassSetup& setup = MapStoryHeader.HeroClassSetup[heroClass - 1];
            a.Income = setup.Income;
            a.Support += setup.SupportBase;
        }
    } else {
        a.Support = DifficultyRow(row).EnemySupport;
        if (army <= MapArmyDefs.Count) {
            a.Income = MapArmyDefs[army].Income;
            a.Support += MapArmyDefs[army].SupportBase;
        }
    }
    if (HasBonus(ArmyUnit(army, 1), TBonusType::tLeader))
        a.Support += BonusValue(TBonusType::tLeader);
}

void AddOwnedBuildings(int32_t army, TMapArmy& a) {
    for (int32_t b = 1; b <= BuildingCount; ++b) {
        const TBuildingState& s = BuildingState(b);
        if (s.OutOfPlay != 0 || s.Owner != army || !HasName(b))
            continue;
        const TMapBuilding& d = MapBuildings[b];
        if (d.Kind == bkCastle || d.Kind == bkMonastery)
            ++a.CastleCount;
        if (d.Kind == bkVillage || d.Kind == bkFarm)
            a.VillageCount = static_cast<uint8_t>(a.VillageCount + 1);
        // Support is granted even while a village's tax is pending; only the income waits.
        a.Support += GetBuildingAccess(army, b);
        if (!TaxPending(b))
            a.Income += GetBuildingIncome(army, b);
        if (d.ServiceFlags[ServiceOwnerPaysGarrison] != 0) {
            const int32_t g = BuildingObjectIndex(b);
            for (int32_t q = 1; q <= MapArmy(g).UnitCount && q <= ArmySlots; ++q)
                if (IsPaid(ArmyUnit(g, q)))
                    a.Upkeep -= GetUnitMaintenance(ArmyUnit(g, q), false);
        }
    }
}

// What one unit of the army costs today: recruits beyond the support and paid units.
int32_t UnitUpkeep(const TPersonage& unit, int32_t& freeRecruits) {
    // The counter is shared by the units of one army, so slot order decides who is free: with a
    // support of 3 and five recruits it runs 2, 1, 0, -1, -2, and the fourth and fifth are
    // charged. A cost of 50 at a RecruitMaintenance of 10 gives 5.
    if (IsRecruit(unit)) {
        --freeRecruits;
        return freeRecruits < 0 ? unit.Cost * UnitCostOptions.RecruitMaintenance / 100 : 0;
    }
    return IsPaid(unit) ? GetUnitMaintenance(unit, false) : 0;
}

void RecalcOne(int32_t army, int32_t cap) {
    TMapArmy& a = MapArmy(army);
    // AddOwnedBuildings adds to these fields, so without the zeros each recalculation would count
    // the buildings again.
    a.CastleCount = 0;
    a.VillageCount = 0;
    a.Income = 0;
    a.Upkeep = 0;
    BaseIncomeAndSupport(army, a);
    AddOwnedBuildings(army, a);
    // The cap comes before the recruits are counted, so recruits beyond it are charged however
    // much support the buildings give.
    a.Support = std::min(a.Support, cap);
    int32_t freeRecruits = a.Support;
    for (int32_t q = 1; q <= a.UnitCount && q <= ArmySlots; ++q)
        a.Upkeep -= UnitUpkeep(ArmyUnit(army, q), freeRecruits);
    // Upkeep is held as a negative amount, hence the sum: income 100 and upkeep -30 give 70.
    a.NetIncome = a.Income + a.Upkeep;
}

} // namespace

// The sum is formed in 64 bits and then clamped, so it stops at the limit where a plain cast would
// wrap: 32000 plus 1000 gives 32767.
int16_t SaturatedAdd16(int16_t value, int64_t amount) {
    const int64_t sum = static_cast<int64_t>(value) + amount;
    return static_cast<int16_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int32_t SaturatedAdd32(int32_t value, int64_t amount) {
    const int64_t sum = static_cast<int64_t>(value) + amount;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void RecalcArmySupport(int32_t a, int32_t b) {
    RecalcOne(a, MapStoryHeader.MaxArmySupport);
    // A negative b, such as the owner -1 of a building nobody held, means there is no second army
    // to refresh.
    if (b >= 0 && b != a)
        RecalcOne(b, 12);
}

int32_t GetBuildingAccess(int32_t army, int32_t building) {
    // The tests run from low to high and lean on the order of the kind constants: a branch sees
    // only army kinds the earlier ones let through, and a kind no branch covers gets nothing. A
    // new constant in the middle shifts who may use what.
    const int32_t armyKind = MapArmy(army).Kind;
    const int32_t k = MapBuildings[building].Kind;
    bool allowed = false;
    if (armyKind <= akWatch)
        allowed = k <= bkFort;
    else if (armyKind <= akMonk)
        allowed = k <= bkChapel;
    else if (armyKind <= akTraveler)
        allowed = k == bkMarket || k == bkCamp;
    else if (armyKind == akBandits)
        allowed = (k >= bkVillage && k <= bkTavern) || k == bkRuin || k == bkCave;
    else if (armyKind == akHeretic)
        allowed = (k >= bkVillage && k <= bkTavern) || k == bkRuin || k == bkAltar;
    else if (armyKind == akPeasant)
        allowed = k == bkVillage || k == bkFarm;
    else if (armyKind >= ArmyKindCount)
        allowed = true;
    return allowed ? MapBuildings[building].SupportGiven : 0;
}

int32_t GetBuildingIncome(int32_t army, int32_t building) {
    const TDifficultyRow& row = DifficultyRow(CampaignDifficulty());
    const int64_t percent = army == PlayerArmyIndex ? row.HeroIncome : row.EnemyIncome;
    // The product is taken in 64 bits and the division drops the fraction: an income of 250 at 75
    // percent gives 187.
    return SaturatedAdd32(0, static_cast<int64_t>(MapBuildings[building].Income) * percent / 100);
}

bool ArmyHasFreeSlot(int32_t army) {
    const TMapArmy& a = MapArmy(army);
    int32_t recruits = 0;
    for (int32_t q = 1; q <= a.UnitCount && q <= ArmySlots; ++q)
        recruits += IsRecruit(ArmyUnit(army, q)) ? 1 : 0;
    return recruits < a.Support;
}

int32_t BuildingReserve(int32_t building) {
    const TMapBuilding& d = MapBuildings[building];
    int32_t percent = OtherBuildingGoldReservePercent;
    if (d.ServiceFlags[ServiceFortified] != 0)
        percent = CastleGoldReservePercent;
    else if (d.ServiceFlags[ServiceTax] != 0)
        percent = VillageGoldReservePercent;
    return GetBuildingIncome(BuildingState(building).Owner, building) * percent / 100;
}

uint16_t GetBuildingServices(int32_t building, int32_t army) {
    const TMapBuilding& d = MapBuildings[building];
    const TBuildingState& s = BuildingState(building);
    const TMapArmy& a = MapArmy(army);
    // Bits: 1 or 2 healing needed or not, 4 hostile service, 8 or 16 tax due or not yet, 32 and 64
    // together for a tax building with a negative relation, 256 to 8192 garrison services nobody
    // fills, 16384 stored gold present.
    uint16_t flags = 0;
    if (d.ServiceSettings[SettingHealing] != 0 && s.HealingOpen != 0) {
        bool needs = false;
        for (int32_t q = 1; q <= a.UnitCount && q <= ArmySlots; ++q) {
            const TPersonage& u = ArmyUnit(army, q);
            // A unit at 0 hits does not ask for healing; a living one does when below full health
            // or still wounded.
            needs = needs || (u.CurHits > 0 && (u.CurHits < u.Stat[0] || u.Wounds > 0));
        }
        flags |= needs ? 1 : 2;
    }
    if (d.ServiceSettings[SettingHostileService] != 0 && GetRelation(army, -building, true) < 0)
        flags |= 4;
    const bool taxes = d.ServiceFlags[ServiceTax] != 0;
    // The hero's army sees its own tax service only when the unit in slot 1 has tFeudal; other
    // owners need no bonus.
    if (taxes && s.Owner == army &&
        (army != PlayerArmyIndex || HasBonus(ArmyUnit(army, 1), TBonusType::tFeudal)))
        flags |= MapTime >= s.NextTaxTime ? 8 : 16;
    if (taxes && GetRelation(army, -building, false) < 0)
        flags |= 32 | 64;
    const bool fortified = d.ServiceFlags[ServiceFortified] != 0;
    if (fortified && d.Owner == army) {
        const int32_t g = BuildingObjectIndex(building);
        for (int32_t service = 1; service <= 6; ++service) {
            bool present = false;
            for (int32_t q = 1; q <= MapArmy(g).UnitCount && q <= ArmySlots; ++q)
                present = present || ArmyUnit(g, q).GarrisonUnit == service;
            if (!present)
                flags |= static_cast<uint16_t>(128 << service);
        }
    }
    // The daily step fills StoredGold only under the same EconomyPreRun switch.
    if (MapStoryHeader.EconomyPreRun != 0 && (fortified || taxes) && s.Owner == army && s.StoredGold > 0)
        flags |= 16384;
    return flags;
}
