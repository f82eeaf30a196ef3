// The hero's transfer between scenarios: the snapshot and the four unit passes, the items, the calendar
// and the story variables.
#include "game/campaign/hero_transfer.h"

#include "engine/text.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"

#include <string>
#include <vector>

namespace {

// Holds the snapshot by value, so it no longer depends on the campaign tables that the new
// scenario overwrites. Units counts from 0 while army slots count from 1: Units[k] is the unit of
// slot k + 1.
struct THeroTransfer {
    bool Pending = false;
    int64_t MapTime = 0;
    int32_t MapStartMinutes = 0;
    TMapArmy Army;
    TArmyRoster Units{};
    // Entry 0 is a placeholder; the items start at index 1.
    TIntArray Bag{0};
    int32_t Gold = 0;
    std::vector<int32_t> Variables;
    std::vector<std::u16string> VariableNames;
};
THeroTransfer transfer;

// Takes flag numbers starting at 756, so Flag(756) reads CarryOverFlags[0] and Flag(763) reads
// CarryOverFlags[7].
bool Flag(int offset) {
    return MapStoryHeader.CarryOverFlags[offset - 756] != 0;
}

// The range test comes before the table access, so an empty item slot (0) simply gives false.
bool ZeroCostItem(int32_t item) {
    return item >= 1 && item <= ItemCount && Items[item].Cost == 0;
}

// A unit of the snapshot that the passes may take: present and alive.
bool Alive(const TPersonage& unit) {
    return unit.Index != 0 && unit.CurHits > 0;
}

// Slots count from 1, which leaves 0 free to mean that the army is full.
int32_t FreeSlot() {
    for (int32_t s = 1; s <= ArmySlots; ++s)
        if (ArmyUnit(PlayerArmyIndex, s).Index == 0)
            return s;
    return 0;
}

// Copies a snapshot unit into the hero's next free slot and marks it taken; 0 when the army is full.
int32_t Take(TPersonage& unit, std::vector<int32_t>& taken) {
    const int32_t slot = FreeSlot();
    if (slot == 0)
        return 0;
    ArmyUnit(PlayerArmyIndex, slot) = unit;
    // Marked after the copy: the hero's unit keeps its own HireCategory, and only the snapshot's
    // unit is excluded from the later passes and from LeftBehind.
    unit.HireCategory = THireCategory::TransferTaken;
    taken.push_back(slot);
    return slot;
}

// The story personage of the new scenario with that name (the last in index order), 0 when none.
int32_t PersonageNamed(const std::string& upperName) {
    int32_t found = 0;
    // Story personages sit at negative indices of UnitTypes, so a match gives a result below 0.
    for (int32_t i = 1; i <= MapNpcUnitCount; ++i)
        if (UpperCaseText(UnitTypes[-i].Name.Str()) == upperName)
            found = -i;
    return found;
}

// The passes compete for the free slots, so their order is a priority: carried recruits, then
// personages (757), companions (762) and recruits (756). The slots filled are collected in taken
// for the final recalculation.
void TakeUnits(std::vector<int32_t>& taken) {
    for (TPersonage& unit : transfer.Units)
        if (unit.Index > 0 && unit.CurHits > 0 && unit.HireCategory == THireCategory::CarriedRecruit) {
            const int32_t slot = Take(unit, taken);
            // Without flag 760 a carried recruit starts over at level 0, and the recalculation has
            // to follow the reset.
            if (slot != 0 && !Flag(760)) {
                TPersonage& copy = ArmyUnit(PlayerArmyIndex, slot);
                copy.CurLevel = 0;
                copy.Experience = 0;
                RecalcUnit(copy, RecalcKeep, -1);
            }
        }
    if (Flag(757))
        for (TPersonage& unit : transfer.Units) {
            if (unit.Index >= 0 || unit.CurHits <= 0)
                continue;
            // The old index means nothing in the new scenario, so the name alone links the two. It
            // is looked up before Take, so that a personage without a namesake uses up no slot.
            const int32_t type = PersonageNamed(UpperCaseText(unit.Name.Str()));
            if (type == 0)
                continue;
            const int32_t slot = Take(unit, taken);
            if (slot != 0)
                ArmyUnit(PlayerArmyIndex, slot).Index = type;
        }
    if (Flag(762))
        for (TPersonage& unit : transfer.Units)
            if (Alive(unit) && (unit.HireCategory == THireCategory::Companion ||
                                unit.HireCategory == THireCategory::OtherCompanion))
                Take(unit, taken);
    if (Flag(756))
        for (TPersonage& unit : transfer.Units)
            if (Alive(unit) && unit.HireCategory == THireCategory::Recruit)
                Take(unit, taken);
}

// A unit left behind whose items the bag takes over (byte 759).
bool LeftBehind(const TPersonage& unit) {
    // Relies on the marks set by Take, so it gives the right answer only after TakeUnits has run.
    return Alive(unit) && unit.HireCategory != THireCategory::TransferTaken;
}

// Collects candidates in list, then builds the new bag from it: with flag 759 it takes the whole
// list, with 763 alone just the zero-cost items, and with neither the bag ends up empty.
void CarryItems() {
    TIntArray list;
    // Bounded by the stored vector as well: a bag of {0, 5, 9} with a BagCount of 3 yields two
    // items.
    const int32_t bagCount =
        std::min<int32_t>(transfer.Army.BagCount, static_cast<int32_t>(transfer.Bag.size()) - 1);
    for (int32_t i = 1; i <= bagCount; ++i)
        list.push_back(transfer.Bag[static_cast<size_t>(i)]);
    if (!Flag(758)) {
        for (int32_t k = 0; k < transfer.Army.UnitCount && k < ArmySlots; ++k) {
            const TPersonage& old = transfer.Units[static_cast<size_t>(k)];
            // Units left behind give all their items below when the bag takes them over; their
            // zero-cost items are not added twice.
            if (Flag(763) && !(Flag(759) && LeftBehind(old)))
                for (int32_t item : old.Item)
                    if (ZeroCostItem(item))
                        list.push_back(item);
            // Shares only the position with old: this is whoever stands in that slot after
            // TakeUnits, and its items go back to the defaults.
            TPersonage& unit = ArmyUnit(PlayerArmyIndex, k + 1);
            if (unit.Index != 0)
                std::copy(std::begin(unit.DefaultItem), std::end(unit.DefaultItem), std::begin(unit.Item));
        }
    }
    TIntArray bag{0};
    if (Flag(759)) {
        for (const TPersonage& unit : transfer.Units) {
            if (!LeftBehind(unit))
                continue;
            // In slots 0 to 3 an item equal to the unit's default stays behind; from slot 4 on
            // every item is taken. Item 7 with default 7 is skipped in slot 2 but listed in slot
            // 5.
            for (int s = 0; s < 14; ++s)
                if (unit.Item[s] != 0 && (s >= 4 || unit.Item[s] != unit.DefaultItem[s]))
                    list.push_back(unit.Item[s]);
        }
        bag.insert(bag.end(), list.begin(), list.end());
    } else if (Flag(763)) {
        for (int32_t item : list)
            if (ZeroCostItem(item))
                bag.push_back(item);
    }
    ArmyBag(PlayerArmyIndex) = bag;
    // Replaces the old count that came with the army record; entry 0 is not counted, so {0, 7, 7}
    // gives 2.
    MapArmy(PlayerArmyIndex).BagCount = static_cast<int32_t>(bag.size()) - 1;
}

// Matches variables by name without regard to case, since their numbers may differ between
// scenarios. The first match in the snapshot wins, and a variable without a match keeps the new
// scenario's value.
void CarryVariables() {
    for (int32_t i = 1; i <= EventVariableCount && static_cast<size_t>(i) < EventVariableNames.size() &&
                        static_cast<size_t>(i) < EventVariables.size();
         ++i) {
        const std::u16string name = UpperCaseWide(EventVariableNames[static_cast<size_t>(i)]);
        for (size_t j = 1; j < transfer.VariableNames.size() && j < transfer.Variables.size(); ++j)
            if (UpperCaseWide(transfer.VariableNames[j]) == name) {
                EventVariables[static_cast<size_t>(i)] = transfer.Variables[j];
                break;
            }
    }
}

} // namespace

void SaveHeroForTransfer() {
    transfer = THeroTransfer{};
    transfer.Pending = true;
    transfer.MapTime = MapTime;
    transfer.MapStartMinutes = MapStartMinutes;
    transfer.Army = MapArmy(PlayerArmyIndex);
    transfer.Units = ArmyUnits.at(ArmyIndex(PlayerArmyIndex));
    transfer.Bag = ArmyBag(PlayerArmyIndex);
    // Keeps entry 0 present, so that size - 1 is the number of items even for an empty bag.
    if (transfer.Bag.empty())
        transfer.Bag.push_back(0);
    transfer.Gold = transfer.Army.Gold;
    transfer.Variables = EventVariables;
    transfer.VariableNames = EventVariableNames;
    HeroCarriedOver = true;
}

void RestoreHeroAfterTransfer() {
    if (!transfer.Pending) {
        HeroCarriedOver = false;
        return;
    }
    TMapArmy& hero = MapArmy(PlayerArmyIndex);
    // The position and gold of the new scenario must be read before the whole record is
    // overwritten by the old one.
    const float x = hero.X, y = hero.Y, z = hero.Z;
    const uint16_t cellX = hero.CellX, cellZ = hero.CellZ;
    const int32_t gold = hero.Gold;
    hero = transfer.Army;
    hero.X = x;
    hero.Y = y;
    hero.Z = z;
    hero.CellX = cellX;
    hero.CellZ = cellZ;
    hero.Gold = gold;
    hero.Building = 0;
    hero.AtBuilding = 1;

    std::vector<int32_t> taken;
    TakeUnits(taken);
    CarryItems();
    // Runs after CarryItems, which may have changed the units' items. CurHits is set last because
    // it copies Stat[0] from the recalculated unit.
    for (int32_t slot : taken) {
        TPersonage& unit = ArmyUnit(PlayerArmyIndex, slot);
        unit.Wounds = 0;
        RecalcUnit(unit, RecalcKeep, -1);
        unit.CurHits = unit.Stat[0];
    }
    UpdateArmySummary(PlayerArmyIndex);
    // Otherwise the new scenario's own gold, put back above, stays.
    if (Flag(761))
        MapArmy(PlayerArmyIndex).Gold = transfer.Gold;
    // Only whole days carry over; the time of day comes from the new scenario. With 3.5 days
    // played, an old start of 3000 minutes (2 days), TransferDays 2 and StartMinutes 480, the
    // result is 7 * 1440 + 480 = 10560.
    const int64_t oldDays = transfer.MapTime / 1440 / TicksPerMinute;
    MapStartMinutes = static_cast<int32_t>(
        (oldDays + MapStoryHeader.TransferDays + transfer.MapStartMinutes / 1440) * 1440 +
        MapStoryHeader.StartMinutes % 1440);
    CarryVariables();
    // Dropped only after CarryVariables has read it; a second call then finds nothing pending.
    transfer = THeroTransfer{};
    RecalcArmySupport(PlayerArmyIndex, -1);
    HeroCarriedOver = false;
}

bool HeroTransferPending() {
    return transfer.Pending;
}

void ResetHeroTransfer() {
    transfer = THeroTransfer{};
}
