/*
 * Carries a computer army through its stay in a building, as one fixed run of steps driven by
 * MoveInBuildingSteps. Gold comes first: stored gold and sold loot raise the army's Gold, and
 * buying equipment, paying for healing and hiring then draw on it, so the order decides what it
 * can afford. Garrison exchange and hiring run only where the building has hire slots; the last
 * step may hide the army or make it wait. The steps share no state but the army and building
 * records and a refresh flag, which gathers changes of the army's look into a single model update
 * at the end.
 */
#include "game/campaign/army_in_building.h"

#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/building_shops.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/target_choice.h"
#include "game/core/army_rules.h"
#include "game/core/content_keywords.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// "dd.mm.yyyy hh:mm" of the campaign's current time, for the fault reports.
std::string CurrentGameDate() {
    std::string text;
    FormatGameDate(text, 0);
    return text;
}

struct TPreference {
    TNature Offered;
    uint8_t Score;
};

// The base score of an offered unit kind for the kind of the army's leader (0 for any other pair).
int32_t BaseHireScore(TNature leader, TNature offered, bool ownsBuilding) {
    auto lookup = [offered](std::initializer_list<TPreference> row) {
        for (const TPreference& p : row)
            if (p.Offered == offered)
                return static_cast<int32_t>(p.Score);
        return 0;
    };
    using enum TNature;
    // The leader's kind picks the row, the offered kind the entry, and the table is not symmetric:
    // a Lich takes a Necromant at 2, while a Necromant leader has no entry for a Lich. A result of
    // 0 makes ScoreHireSlot refuse the slot whatever the price.
    switch (leader) {
    case Animal:
    case Monster:
    case Beast:
        return lookup({{Animal, 10}, {Monster, 10}, {Beast, 10}});
    case Recruit:
        return lookup({{Recruit, 10}, {Hiler, 5}});
    case Military:
        return lookup({{Recruit, 10},
                       {Military, 10},
                       {Hiler, 8},
                       {Chruchman, 5},
                       {Witch, 4},
                       {Heretic, 4},
                       {Necromant, 4}});
    case Leader:
    case Hero:
        // Garrison units are the one case where ownership counts: 5 in the army's own building, 0
        // elsewhere.
        if (offered == Garrison)
            return ownsBuilding ? 5 : 0;
        return lookup({{Recruit, 10},
                       {Military, 10},
                       {Leader, 10},
                       {Hiler, 8},
                       {Chruchman, 7},
                       {Witch, 6},
                       {Heretic, 6},
                       {Necromant, 6}});
    case Rogue:
        return lookup({{Rogue, 10}});
    case Chruchman:
        return lookup({{Recruit, 10}, {Military, 10}, {Chruchman, 10}, {Hiler, 5}});
    case Witch:
        return lookup({{Recruit, 10}, {Witch, 10}, {Rogue, 7}, {Heretic, 6}, {Necromant, 6}, {Hiler, 5}});
    case Heretic:
        return lookup({{Recruit, 10}, {Heretic, 10}, {Rogue, 7}, {Witch, 6}, {Necromant, 6}, {Hiler, 5}});
    case Necromant:
        return lookup({{Recruit, 10}, {Necromant, 10}, {Rogue, 7}, {Witch, 6}, {Heretic, 6}, {Hiler, 5}});
    case Lich:
        return lookup({{Undead, 10}, {Vampire, 10}, {Ghost, 10}, {Lich, 10}, {Necromant, 2}});
    default:
        return 0;
    }
}

// Garrison exchanges happen only between these building kinds and army kinds.
bool ExchangePairing(uint8_t buildingKind, uint8_t armyKind) {
    // The comparisons rest on the order of the kind enums. Up to bkFort means town, castle and
    // fort; up to akWatch means hero, feudal, guard and watch. Inserting a kind in between would
    // silently change who may exchange.
    if (buildingKind <= bkFort)
        return armyKind <= akWatch;
    if (buildingKind <= bkChapel)
        return armyKind == akChruch || armyKind == akMonk;
    if (buildingKind == bkVillage || buildingKind == bkFarm || buildingKind == bkHouse)
        return armyKind >= akBandits && armyKind <= akPeasant;
    return false;
}

// An unknown item costs 0, which SellLoot turns into a ratio of 0, so such an item goes only when
// the army's means are below 250.
int32_t ItemCostOf(int32_t item) {
    const TItems* it = Items.Find(ItemIndex(item));
    return it != nullptr ? it->Cost : 0;
}

void AppendToBag(int32_t army, const std::vector<int32_t>& items) {
    TMapArmy& a = MapArmy(army);
    TIntArray& bag = ArmyBag(army);
    for (int32_t item : items) {
        // Empty entries are dropped, since they would otherwise take up a place and raise
        // BagCount.
        if (item == 0)
            continue;
        // The bag counts from 1 and element 0 is no item. Cutting or padding it to BagCount + 1
        // elements makes the new item land right behind the last one: with 3 items the bag gets
        // elements 0..3 and the item becomes number 4.
        bag.resize(static_cast<size_t>(a.BagCount) + 1);
        bag.push_back(item);
        ++a.BagCount;
    }
}

void TakeStoredGold(int32_t army, int32_t building) {
    TBuildingState& s = BuildingState(building);
    // Nothing moves while EconomyPreRun is 0, in a building of another owner or from an empty
    // store.
    if (MapStoryHeader.EconomyPreRun == 0 || s.Owner != army || s.StoredGold <= 0)
        return;
    MapArmy(army).Gold += s.StoredGold;
    s.StoredGold = 0;
    // The building has an army record of its own, whose Gold is cleared together with StoredGold
    // so that the sum taken is not left standing there.
    MapArmy(BuildingObjectIndex(building)).Gold = 0;
}

bool SellsItem(int64_t means, int32_t ratio) {
    // The poorer the army, the worse the price it accepts. The ratio is price to base cost x
    // 10,000: with means of 400 an item of cost 100 goes at 50 or more, with means of 1500 only at
    // 70 or more, and from 2000 on nothing is sold.
    return means < 250 || (means < 500 && ratio >= 5000) || (means < 1000 && ratio >= 6000) ||
           (means < 2000 && ratio >= 7000);
}

void SellLoot(int32_t army, int32_t building) {
    TMapArmy& a = MapArmy(army);
    TIntArray& bag = ArmyBag(army);
    bool room = true;
    // The index moves on only past an item that is kept; after a sale the last item has been moved
    // into place i and must be looked at too.
    for (int32_t i = 1; i <= a.BagCount && static_cast<size_t>(a.BagCount) < bag.size();) {
        const int32_t x = bag[static_cast<size_t>(i)];
        const int32_t price = GetItemPrice(1, x, army, building);
        const int32_t cost = ItemCostOf(x);
        const int32_t ratio =
            cost != 0 ? static_cast<int32_t>(RoundToInt64(static_cast<long double>(price) / cost * 10000))
                      : 0;
        // Means are the gold in hand plus five times the net income, worked out anew for each item
        // because every sale raises Gold. An army with 300 gold and an income of -20 counts as
        // having 200 and sells at any price.
        const int64_t means = static_cast<int64_t>(a.Gold) + 5 * static_cast<int64_t>(a.NetIncome);
        if (!SellsItem(means, ratio)) {
            ++i;
            continue;
        }
        a.Gold += price;
        // The army is paid in any case; the item shows up in the shop only if the shop trades it
        // and a stock slot is free. Once no free slot is found, room stays false and later sales
        // skip the search.
        if (room && ShopTradesItem(building, x) != 0) {
            int32_t* stock = BuildingState(building).Stock;
            int32_t s = 0;
            while (s < BuildingStockSlots && stock[s] != 0)
                ++s;
            if (s < BuildingStockSlots)
                stock[s] = x;
            else
                room = false;
        }
        // The last item fills the gap, so the order of the bag is not kept.
        bag[static_cast<size_t>(i)] = bag[static_cast<size_t>(a.BagCount)];
        --a.BagCount;
    }
    bag.resize(static_cast<size_t>(a.BagCount) + 1);
}

// The living unit that gains most from the item (the first found on a tie); 0 when none gains.
int32_t BestWearer(int32_t army, int32_t item) {
    int32_t best = 0, bestGain = 0;
    for (int32_t q = 1; q <= MapArmy(army).UnitCount && q <= ArmySlots; ++q) {
        if (ArmyUnit(army, q).CurHits <= 0)
            continue;
        const int32_t gain = TryEquipUnitItem(army, q, item);
        if (gain > bestGain) {
            best = q;
            bestGain = gain;
        }
    }
    return best;
}

void BuyEquipment(int32_t army, int32_t building, bool& refresh) {
    int32_t* stock = BuildingState(building).Stock;
    if (stock[0] == 0)
        return;
    SortShopStock(building);
    TMapArmy& a = MapArmy(army);
    for (int32_t s = 0; s < BuildingStockSlots && stock[s] >= 1; ++s) {
        const int32_t x = stock[s];
        const int32_t price = GetItemPrice(0, x, army, building);
        // The price must be below the gold in hand, so a purchase never empties the purse
        // completely.
        if (price >= a.Gold)
            continue;
        const int32_t wearer = BestWearer(army, x);
        if (wearer == 0)
            continue;
        TItemList displaced;
        EquipItem(ArmyUnit(army, wearer), x, -1, displaced, 1.0f);
        // Whatever the new item pushes out goes into the bag. Selling has already run in this
        // visit, so these pieces stay with the army until a later one.
        AppendToBag(army, displaced);
        // Only a change on unit 1, the leader, asks for a new army model.
        if (wearer == 1)
            refresh = true;
        a.Gold -= price;
        stock[s] = 0;
    }
}

void PayHealing(int32_t army) {
    std::vector<int32_t> order;
    for (int32_t q = 1; q <= MapArmy(army).UnitCount && q <= ArmySlots; ++q)
        if (ArmyUnit(army, q).CurHits > 0)
            order.push_back(q);
    // Sorts the slot numbers of the living units by rising Strength, leaving the units themselves
    // in place. The weakest therefore get their turn first, while there is still gold.
    for (size_t j = 0; j + 1 < order.size(); ++j) {
        size_t weakest = j;
        for (size_t k = j + 1; k < order.size(); ++k)
            if (ArmyUnit(army, order[k]).Strength < ArmyUnit(army, order[weakest]).Strength)
                weakest = k;
        std::swap(order[j], order[weakest]);
    }
    for (int32_t q : order)
        GetHealingCost(army, q, 3);
    UpdateArmySummary(army);
}

void ExchangeWithGarrison(int32_t army, int32_t building) {
    const TMapBuilding& d = MapBuildings[building];
    const TMapArmy& a = MapArmy(army);
    if (BuildingState(building).Owner != army || d.ServiceFlags[ServiceOwnerPaysGarrison] == 0 ||
        !ExchangePairing(d.Kind, a.Kind))
        return;
    const int32_t g = BuildingObjectIndex(building);
    const int32_t garrisonCount = std::min<int32_t>(MapArmy(g).UnitCount, ArmySlots);
    // Marks the garrison places whose unit fits a garrison slot definition; only these may be
    // exchanged, so other units in the building stay out of it.
    bool marked[ArmySlots + 1] = {};
    int32_t total = 0, matches = 0;
    for (const THireSlotDef& def : d.HireSlotDefs) {
        if (def.GarrisonSlot == 0)
            continue;
        total += def.MaxCount;
        const int32_t v = def.UnitType;
        for (int32_t q = 1; q <= garrisonCount; ++q) {
            const int32_t type = ArmyUnit(g, q).Index;
            // Values below 250 name one unit type; 250..258 stand for unit pools 0..8, so 252
            // accepts each type listed in pool 2. Higher values match nothing.
            if (v < 250) {
                if (type == v) {
                    marked[q] = true;
                    ++matches;
                }
            } else if (v - 250 < UnitPoolCount) {
                const TIntArray& pool = UnitPools[static_cast<size_t>(v - 250)];
                // Element 0 holds the pool's count, so types start at 1; the size test keeps a
                // count larger than the list from reading past its end.
                for (size_t m = 1; m < pool.size() && static_cast<int32_t>(m) <= pool[0]; ++m)
                    if (pool[m] == type) {
                        marked[q] = true;
                        ++matches;
                    }
            }
        }
    }
    // The matches must exceed half of the planned garrison, rounded down: with 5 planned, 3 are
    // needed, and with 4 also 3. An army with no units or with 12 does not exchange.
    if (a.UnitCount < 1 || a.UnitCount > 11 || total / 2 >= matches)
        return;
    for (int32_t p = 1; p <= a.UnitCount; ++p) {
        if (ArmyUnit(army, p).HireCategory != THireCategory::Recruit)
            continue;
        for (int32_t q = 1; q <= garrisonCount; ++q) {
            TPersonage& mine = ArmyUnit(army, p);
            TPersonage& theirs = ArmyUnit(g, q);
            // Only units with the same plain attack change places, which keeps the mix of both
            // sides. The scan goes on after a swap with the unit now standing in place p, so that
            // place ends up with the strongest match among those left, and the weaker units move
            // back into the garrison.
            if (marked[q] && mine.MainAction == theirs.MainAction && mine.Strength < theirs.Strength)
                SwapUnits(mine, theirs);
        }
    }
}

// Hires from the slot the army wants most until it wants none, is full or a hire adds no unit.
void HireUnits(int32_t army, int32_t building) {
    TMapArmy& a = MapArmy(army);
    const TMapBuilding& d = MapBuildings[building];
    while (a.UnitCount < 12) {
        // Taken afresh for every hire, because each new unit shifts the balance of attacks and
        // with it the scores of all slots.
        const TAttackTally tally = MakeAttackTally(army);
        int32_t best = 0, bestScore = 0;
        for (int32_t slot = 1; slot <= BuildingHireSlots; ++slot) {
            if (d.HireSlotDefs[slot - 1].OpenToAI == 0)
                continue;
            const int32_t score = ScoreHireSlot(army, building, slot, tally);
            // Starting from 0 and asking for more leaves out slots that score 0; on a tie the
            // lower slot number wins.
            if (score > bestScore) {
                best = slot;
                bestScore = score;
            }
        }
        // A failed hire ends the loop before gold or stock is touched; trying on would pick the
        // same slot again.
        if (best == 0 || AddUnitToArmy(army, building, best) <= 0)
            return;
        a.Gold -= GetHireCost(building, best, army);
        THireSlot& h = BuildingState(building).HireSlots[best - 1];
        h.Available = static_cast<int16_t>(h.Available - 1);
        // Support and summary are brought up to date before the next round, since ScoreHireSlot
        // reads the unit count, class counts, support and income of the army.
        RecalcArmySupport(army, -1);
        UpdateArmySummary(army);
    }
}

void Settle(int32_t army, int32_t building, bool& refresh) {
    TMapArmy& a = MapArmy(army);
    // Leaves out army 0 and the records above the map's army definitions, which have no MaySettle
    // to read.
    if (army < 1 || army > MapArmyDefs.Count || MapArmyDefs[army].MaySettle == 0)
        return;
    const uint8_t kind = MapBuildings[building].Kind;
    const TArmyBehavior& row = ArmyBehaviorOptions[a.Kind % ArmyBehaviorOptions.size()];
    // BuildingKinds holds one bit per building kind: a tavern is kind 8, so bit 256 must be set.
    // Kinds above 31 are turned away first because shifting a 32-bit value that far is undefined.
    if (kind > 31 || (row.BuildingKinds & (1u << kind)) == 0)
        return;
    // An army on its way to a target does not settle, unless it keeps scanning.
    if (a.TargetKind != TArmyTargetKind::None && a.KeepsScanning == 0)
        return;
    if (GetActivityOffset(army) != 0)
        SetArmyWait(army, TArmyWaitKind::InBuilding, row.StayTime);
    // Ghosts and undead vanish from the map while inside, even when no wait was set; MoveArmy sets
    // Hidden by day and night again once the army may move.
    if (a.Hidden == 0 && (a.Kind == akGhosts || a.Kind == akUndeads)) {
        a.Hidden = 1;
        refresh = true;
    }
}

} // namespace

TAttackTally MakeAttackTally(int32_t army) {
    TAttackTally t;
    for (int32_t q = 1; q <= MapArmy(army).UnitCount && q <= ArmySlots; ++q) {
        const TPersonage& u = ArmyUnit(army, q);
        if (u.CurHits <= 0)
            continue;
        // Shooters count one and a half times their strength and magic users twice. A unit with
        // another main action adds to no class, so an army made up of such units has a sum of 0.
        if (u.MainAction == acMelee) {
            ++t.C4;
            t.S4 += u.Strength;
        } else if (u.MainAction == acShoot) {
            ++t.C13;
            t.S13 += u.Strength * 3 / 2;
        } else if (u.MainAction == acAbilityCell) {
            ++t.C16;
            t.S16 += u.Strength * 2;
        }
    }
    return t;
}

int32_t ScoreHireSlot(int32_t army, int32_t building, int32_t slot, const TAttackTally& tally) {
    if (slot < 1 || slot > BuildingHireSlots)
        return 0;
    const THireSlotDef& def = MapBuildings[building].HireSlotDefs[slot - 1];
    const THireSlot& h = BuildingState(building).HireSlots[slot - 1];
    const TMapArmy& a = MapArmy(army);
    if (def.GarrisonSlot != 0 || h.Available <= 0 || a.UnitCount >= 12)
        return 0;
    const TPersonage* type = UnitTypes.Find(h.UnitType);
    if (type == nullptr)
        return 0;
    // Unit 1 is the leader and sets the taste of the whole army.
    int64_t e = BaseHireScore(static_cast<TNature>(ArmyUnit(army, 1).Kind), static_cast<TNature>(type->Kind),
                              BuildingState(building).Owner == army);
    if (e == 0)
        return 0;
    const int64_t s = tally.Sum();
    if (type->MainAction == acMelee) {
        // Favours the attack the army lacks. With 300 melee strength and nothing else, a shooter
        // of base 10 gets 10 x 300 / 100 = 30, a melee unit 10 x 300 / 400 = 7. The 100 avoids a
        // division by zero and dampens small armies. With a sum of 0 these three attacks all score
        // 0.
        e = e * s / (tally.S4 + 100);
        // From 5 living melee units on, another one is worth a quarter; for shooters the limit is
        // 4, for magic users 3.
        e = tally.C4 >= 5 ? e / 4 : e;
    } else if (type->MainAction == acShoot) {
        e = e * s / (tally.S13 + 100);
        e = tally.C13 >= 4 ? e / 4 : e;
    } else if (type->MainAction == acAbilityCell) {
        e = e * s / (tally.S16 + 100);
        e = tally.C16 >= 3 ? e / 4 : e;
    }
    const auto v = static_cast<int32_t>(e * type->Strength);
    const int32_t price = GetHireCost(building, slot, army);
    if (price >= a.Gold)
        return 0;
    // Recruits are limited by the army's support, not by upkeep: the slot counts only while
    // ClassCounts[0] is below Support.
    if (HireCategoryOf(def.HireCategory) == THireCategory::Recruit)
        return a.ClassCounts[0] < a.Support ? v : 0;
    if (HireCategoryOf(def.HireCategory) == THireCategory::Mercenary ||
        HireCategoryOf(def.HireCategory) == THireCategory::Leader) {
        const int32_t q = HireCategoryOf(def.HireCategory) == THireCategory::Mercenary
                              ? UnitCostOptions.MercenaryMaintenance
                              : UnitCostOptions.LeaderMaintenance;
        // Upkeep is a percentage of the type's Cost. The army must stay solvent over five incomes:
        // gold 500, price 200, income 10 and an upkeep of 50 leave 300 - 200 = 100, which passes;
        // an upkeep of 80 leaves 300 - 350 = -50 and the score is 0.
        const int64_t k = static_cast<int64_t>(type->Cost) * q / 100;
        return static_cast<int64_t>(a.Gold) - price + 5 * (a.NetIncome - k) >= 0 ? v : 0;
    }
    return v;
}

void SwapUnits(TPersonage& a, TPersonage& b) {
    // Whole records are exchanged, but row and place stay with the slot, so the unit coming in
    // takes over the battle cell of the one it replaces. They are saved before each assignment
    // overwrites them.
    const TPersonage copy = a;
    const int32_t row = a.FormationRow, place = a.FormationPlace;
    a = b;
    a.FormationRow = row;
    a.FormationPlace = place;
    const int32_t bRow = b.FormationRow, bPlace = b.FormationPlace;
    b = copy;
    b.FormationRow = bRow;
    b.FormationPlace = bPlace;
}

void MoveInBuildingSteps(int32_t army) {
    const int32_t building = MapArmy(army).Building;
    if (building == 0)
        return;
    const TMapBuilding& d = MapBuildings[building];
    bool refresh = false;
    TakeStoredGold(army, building);
    // BagCount and WoundedPercent are read at the moment of each step, not once at the start, so a
    // step sees what the earlier ones changed.
    if (d.ServiceFlags[ServiceShop] != 0 && MapArmy(army).BagCount > 0)
        SellLoot(army, building);
    if (d.ServiceFlags[ServiceShop] != 0)
        BuyEquipment(army, building, refresh);
    if (d.ServiceSettings[SettingHealing] != 0 && MapArmy(army).WoundedPercent > 0)
        PayHealing(army);
    if (d.ServiceFlags[ServiceHireSlots] != 0) {
        ExchangeWithGarrison(army, building);
        HireUnits(army, building);
    }
    Settle(army, building, refresh);
    // The model is rebuilt once, after all steps, if the leader's equipment or the army's
    // visibility changed.
    if (refresh)
        CampaignView.UpdateArmyModel(army);
}

void AI_Army_MoveInBuilding(int32_t army) {
    // The two functions give the guard a description with time, army and building for a fault
    // report, and the work itself; the 0 is only there because the guard hands back a value.
    GuardCampaignAI(
        "AI_Army_MoveInBuilding", 0,
        [army] {
            const int32_t building = MapArmy(army).Building;
            return "time " + CurrentGameDate() + ", army " + GetArmyLogName(army) + ", building " +
                   GetBuildingLogName(building);
        },
        [army] {
            MoveInBuildingSteps(army);
            return 0;
        });
}
