// The results of a story event that act on armies: items given and taken, units added and removed,
// activation, deactivation, targets, areas, moves, and the wound rule.
#include "engine/records.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_actions_internal.h"
#include "game/campaign/story_events.h"
#include "game/core/army_rules.h"
#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"

#include <algorithm>
#include <cstdlib>

namespace story {

namespace {

// Applies the item, unit and army results of a story event to the armies and holds the wound rule
// that heals or hurts their units. The three Run functions first resolve the army number and do
// nothing when it names no army; then they change the records and leave rows for the screens. Item
// results mark the army in ChangedArmies, to be equipped and summarised after the last result,
// whereas unit results refresh the summary at once. Gains and losses of items and units are listed
// for the hero's army alone.
int32_t CountOf(uint8_t b3) {
    // B3 is read as signed and 0 counts as one: 0 gives 1, 5 gives 5 and 255 gives -1.
    const int32_t n = static_cast<int8_t>(b3);
    return n == 0 ? 1 : n;
}

// Repeated results for one army add a single entry, at the place of the first.
void MarkChanged(int32_t a) {
    if (std::find(ChangedArmies.begin(), ChangedArmies.end(), a) == ChangedArmies.end())
        ChangedArmies.push_back(a);
}

void GiveItems(int32_t a, int32_t item, int32_t n) {
    if (a == PlayerArmyIndex)
        EventResultLists.ItemChanges.push_back({item, n, +1});
    TIntArray& bag = ArmyBag(a);
    // Bag entries count from 1 and entry 0 is a filler, so the array must be one longer than
    // BagCount before anything is appended. With a BagCount of 2 it is brought to 3 entries and
    // the new item lands at index 3, matching the raised count.
    bag.resize(static_cast<size_t>(std::max(0, MapArmy(a).BagCount)) + 1);
    for (int32_t k = 0; k < n; ++k) {
        bag.push_back(item);
        MapArmy(a).BagCount += 1;
    }
}

// Takes from the bag first and turns to worn items when the bag did not yield enough. Units are
// searched from the last slot down, so the one in slot 1 is stripped last.
void TakeItems(int32_t a, int32_t item, int32_t n) {
    TMapArmy& m = MapArmy(a);
    TIntArray& bag = ArmyBag(a);
    int32_t taken = 0;
    for (int32_t k = 1; n > 0 && k <= m.BagCount && static_cast<size_t>(k) < bag.size();) {
        if (bag[static_cast<size_t>(k)] != item) {
            ++k;
            continue;
        }
        // The last entry fills the gap and k is not advanced, because the moved item may be a
        // match too.
        bag[static_cast<size_t>(k)] = bag[static_cast<size_t>(m.BagCount)];
        bag.resize(static_cast<size_t>(m.BagCount));
        m.BagCount -= 1;
        --n;
        ++taken;
    }
    for (int32_t s = std::min<int32_t>(m.UnitCount, ArmySlots); n > 0 && s >= 1; --s) {
        TPersonage& u = ArmyUnit(a, s);
        for (int32_t q = 1; n > 0 && q <= 14; ++q) {
            // A default item in slots 1 to 4 is passed over: it would be put back at once and yet
            // count as taken.
            if (u.Item[q - 1] != item || (q <= 4 && u.DefaultItem[q - 1] == item))
                continue;
            u.Item[q - 1] = q <= 4 || q == 14 ? u.DefaultItem[q - 1] : 0;
            // Run straight after the slot changes so that the unit's values match what it now
            // wears.
            RecalcUnit(u, RecalcKeep, -1);
            --n;
            ++taken;
        }
    }
    // The row gives the number really taken, which can be below the number asked for: with 5 asked
    // and 2 found it says 2, and with none found there is no row.
    if (a == PlayerArmyIndex && taken > 0)
        EventResultLists.ItemChanges.push_back({item, taken, -1});
}

// The unit among slots 1..UnitCount that passes the test with the lowest Strength (the first on a
// tie); 0 when none does.
template <class Test> int32_t WeakestUnit(int32_t a, Test test) {
    int32_t best = 0;
    for (int32_t s = 1; s <= MapArmy(a).UnitCount && s <= ArmySlots; ++s) {
        const TPersonage& u = ArmyUnit(a, s);
        // Testing best == 0 first keeps slot 0 from being read, and the strict comparison keeps
        // the earlier unit on a tie.
        if (u.Index != 0 && test(s, u) && (best == 0 || u.Strength < ArmyUnit(a, best).Strength))
            best = s;
    }
    return best;
}

bool RemovalMatches(int32_t a, int32_t s, const TPersonage& u, int32_t selector) {
    // Numbers below 250 name a unit type, negative ones included, and match without the
    // protections applied at the end.
    if (selector < 250)
        return u.Index == selector;
    if (selector == 251)
        return u.HireCategory == THireCategory::Recruit;
    if (selector == 252)
        return u.HireCategory == THireCategory::Mercenary || u.HireCategory == THireCategory::Leader;
    if (selector == 253)
        return u.HireCategory == THireCategory::Companion || u.HireCategory == THireCategory::OtherCompanion;
    // Selectors other than those above take any unit except the leader, types 1 to 6 and important
    // NPCs. Slot 1 counts as leader for the hero's and field armies alone, so a garrison's first
    // unit can be removed.
    const bool leader = s == 1 && a <= MapArmyCount;
    return !leader && !(u.Index >= 1 && u.Index <= 6) && u.ImportantNPC == 0;
}

void AddUnits(int32_t a, int32_t type, int32_t level, int32_t n) {
    // Unit-removal selectors name no unit type to add; nor does a type the tables lack.
    if (type >= 250 || type == 0 || type > UnitTypeCount || type < -MapNpcUnitCount)
        return;
    TMapArmy& m = MapArmy(a);
    // For levels 3 and 4 room is made by dropping the weakest recruits, mercenaries or leaders.
    // With 10 units and 4 to add there are 2 free places, so 2 units go. At other levels, the
    // units that do not fit are not added.
    if (12 - m.UnitCount < n && (level == 3 || level == 4)) {
        for (int32_t missing = n - (12 - m.UnitCount); missing > 0; --missing) {
            const int32_t s = WeakestUnit(a, [](int32_t, const TPersonage& u) {
                return u.HireCategory == THireCategory::Recruit ||
                       u.HireCategory == THireCategory::Mercenary || u.HireCategory == THireCategory::Leader;
            });
            if (s == 0)
                break;
            TItemList items;
            RemoveUnitFromArmy(a, s, true, items);
        }
    }
    while (n > 0 && m.UnitCount < 12) {
        const int32_t slot = CreateNamedUnit(a, type, static_cast<THireCategory>(level));
        // Without this exit a failed creation would leave both n and the unit count unchanged and
        // the loop would never end.
        if (slot < 1 || slot > ArmySlots)
            break;
        if (a == PlayerArmyIndex)
            EventResultLists.UnitChanges.push_back({type, +1});
        TPersonage& u = ArmyUnit(a, slot);
        // Bosses and units with an Index below 1, which are the scenario's NPCs, are not given the
        // random kit.
        RecalcUnit(u, u.SortGroup == Ord(TUnitClass::Bosses) || u.Index < 1 ? RecalcNewUnit : RecalcRandomKit,
                   -1);
        --n;
        // Done after each unit, so that the newcomer has its place before the next one is created.
        ArrangeArmyFormation(a, FormationUnplacedOnly);
    }
}

void RemoveUnits(int32_t a, int32_t selector, int32_t n) {
    for (; n > 0; --n) {
        // The weakest unit is searched afresh for each removal, as a slot number found earlier may
        // no longer name the same unit.
        const int32_t s = WeakestUnit(
            a, [&](int32_t slot, const TPersonage& u) { return RemovalMatches(a, slot, u, selector); });
        if (s == 0)
            break;
        // The row is written before the removal, while the slot still holds the unit whose type it
        // needs.
        if (a == PlayerArmyIndex)
            EventResultLists.UnitChanges.push_back({ArmyUnit(a, s).Index, -1});
        TItemList items;
        RemoveUnitFromArmy(a, s, true, items);
    }
}

// Kind 4's army: -2 the active field army nearest to the hero, -1 the contact army, else V8.
int32_t ChosenArmy(int32_t v8) {
    if (v8 == -2) {
        int32_t best = 0, bestDistance = 0;
        const int32_t hero = ArmyCell(MapArmy(PlayerArmyIndex));
        for (int32_t a = 1; a <= MapArmyCount; ++a) {
            if (MapArmy(a).Active == 0)
                continue;
            const int32_t d = CellDistance(ArmyCell(MapArmy(a)), hero);
            // The strict comparison gives a tie to the lower army number. The loop starts at 1, so
            // the hero is not a candidate.
            if (best == 0 || d < bestDistance)
                best = a, bestDistance = d;
        }
        return best > 0 ? best : -1;
    }
    if (v8 == -1)
        return ContactArmy > 0 && IsArmy(ContactArmy) ? ContactArmy : -1;
    return IsArmy(v8) ? v8 : -1;
}

void PlaceAtBuilding(TMapArmy& m, int32_t b) {
    const TMapBuilding& d = MapBuildings[b];
    m.X = d.X, m.Y = d.Y, m.Z = d.Z;
    m.CellX = static_cast<uint16_t>(d.CellX);
    m.CellZ = static_cast<uint16_t>(d.CellZ);
}

// The building an army is activated at: its home when it owns it, else the nearest titled building it
// owns (fortified first), else the nearest of its group (fortified first); 0 none.
int32_t ActivationBuilding(int32_t a) {
    const TMapArmy& m = MapArmy(a);
    const int32_t home = m.FromDef222;
    if (IsBuilding(home) && BuildingState(home).Owner == a)
        return home;
    // Distances are measured from the home building even when somebody else owns it now, and from
    // the army's own cell if it has no valid home.
    const int32_t reference = IsBuilding(home) ? BuildingCell(home) : ArmyCell(m);
    // One candidate is kept per rank: owned and fortified, owned, group and fortified, group. Rank
    // comes before distance, so an owned fortified building 40 cells away beats an owned plain one
    // 2 cells away.
    int32_t best[4] = {}, bestDistance[4] = {};
    for (int32_t b = 1; b <= BuildingCount && b <= MapBuildings.Count; ++b) {
        if (b > MapBuildingTexts.Count || MapBuildingTexts[b].Title.empty())
            continue;
        const TBuildingState& s = BuildingState(b);
        const bool fortified = MapBuildings[b].ServiceFlags[ServiceFortified] != 0;
        int32_t k;
        if (s.Owner == a)
            k = fortified ? 0 : 1;
        else if (s.OwnerGroup == m.Group)
            k = fortified ? 2 : 3;
        else
            continue;
        const int32_t d = CellDistance(BuildingCell(b), reference);
        if (best[k] == 0 || d < bestDistance[k])
            best[k] = b, bestDistance[k] = d;
    }
    for (int32_t b : best)
        if (b != 0)
            return b;
    return 0;
}

void Activate(int32_t a, const TEventResult& r) {
    TMapArmy& m = MapArmy(a);
    if (m.Active != 0)
        return;
    const TMapArmyDef* def = a >= 1 && a <= MapArmyDefs.Count ? &MapArmyDefs[a] : nullptr;
    // Where the army comes back: at its definition's place, in a building it may use, or where it stands.
    enum class TActivatePlace : int32_t { Definition = 0, Building = 2 };
    const auto place = static_cast<TActivatePlace>(r.V12);
    // With any other V12, or with Definition for an army that has no definition, the army stays
    // where it stands.
    if (place == TActivatePlace::Definition && def != nullptr) {
        m.X = def->X, m.Y = def->Y, m.Z = def->Z;
        // The cell is derived from the rounded position and must change along with it: an X of
        // 12.6 gives column 13.
        m.CellX = static_cast<uint16_t>(RoundToInt64(m.X));
        m.CellZ = static_cast<uint16_t>(RoundToInt64(m.Z));
    } else if (place == TActivatePlace::Building) {
        const int32_t b = ActivationBuilding(a);
        // With no building to return to, the army stays inactive and nothing about it has been
        // changed.
        if (b == 0)
            return;
        PlaceAtBuilding(m, b);
    }
    // An army without a StrengthPercent is switched on directly and goes through ActivateArmy just
    // when it had been defeated. Defeated is cleared after that call, so the flag is still set
    // while the call runs.
    if (def == nullptr || def->StrengthPercent == 0) {
        m.Active = 1;
        if (m.Defeated != 0)
            ActivateArmy(a, 0);
        m.Defeated = 0;
    } else {
        ActivateArmy(a, 0);
    }
    // Ghosts and undead come back hidden unless the present day period is one of the night
    // periods.
    if (def != nullptr && (def->Kind == akGhosts || def->Kind == akUndeads))
        m.Hidden =
            std::find(std::begin(NightPeriods), std::end(NightPeriods), DayPeriod) == std::end(NightPeriods)
                ? 1
                : 0;
    RequestReplanning(a, 5);
    CampaignView.MarkArmyRedraw(a);
    AddEventFollowUp(fuArmyChanged, fcArmy, a);
}

void Deactivate(int32_t a) {
    TMapArmy& m = MapArmy(a);
    if (m.Active == 0)
        return;
    m.Active = 0;
    // ReplanWaiting counts the armies with a positive priority, so it is lowered only if this army
    // had one; otherwise the count would drift.
    if (static_cast<size_t>(a) < ReplanPriorities.size() && ReplanPriorities[static_cast<size_t>(a)] > 0) {
        ReplanPriorities[static_cast<size_t>(a)] = 0;
        ReplanWaiting -= 1;
    }
    // Otherwise a later result aimed at the contact army could still pick this one.
    if (ContactArmy == a)
        ContactArmy = 0;
    CampaignView.MarkArmyRedraw(a);
    AddEventFollowUp(fuArmyChanged, fcArmy, a);
}

} // namespace

TArmyTargetKind TargetKindOf(uint8_t selector) {
    switch (StoryTargetOf(selector)) {
    case TStoryTarget::Building:
        return TArmyTargetKind::Building;
    case TStoryTarget::MapPoint:
        return TArmyTargetKind::MapPoint;
    case TStoryTarget::Army:
        return TArmyTargetKind::Army;
    default:
        return TArmyTargetKind::None;
    }
}

bool TargetExists(uint8_t selector, int32_t index) {
    switch (StoryTargetOf(selector)) {
    case TStoryTarget::Building:
        return IsBuilding(index);
    case TStoryTarget::MapPoint:
        return IsPoint(index);
    case TStoryTarget::Army:
        return IsArmy(index);
    default:
        // Selectors without a target count as valid, so a result can use them to clear a target;
        // TargetKindOf then gives None.
        return true;
    }
}

namespace {

void Target(int32_t a, const TEventResult& r) {
    TMapArmy& m = MapArmy(a);
    if (m.Active == 0 || !TargetExists(r.B3, r.V12))
        return;
    // An army that is waiting stops doing so before it receives the new target.
    SetArmyWait(a, TArmyWaitKind::None, 0);
    // The old target is kept for comparison, so that giving an army the target it already has does
    // not request a new plan.
    const TArmyTargetKind oldKind = m.TargetKind;
    const int32_t oldIndex = m.TargetIndex;
    m.TargetKind = TargetKindOf(r.B3);
    UpdateArmyStationary(a);
    m.TargetIndex = r.V12;
    m.KeepsScanning = r.B4;
    if (m.TargetKind != oldKind || m.TargetIndex != oldIndex)
        RequestReplanning(a, 5);
}

void Area(int32_t a, const TEventResult& r) {
    TMapArmy& m = MapArmy(a);
    if (a >= 1 && a <= MapArmyDefs.Count) {
        const TMapArmyDef& def = MapArmyDefs[a];
        // The low 16 bits of Cell are the column, and 0 marks an unused point. Numbers outside 1
        // to 4 also give 0, which lets the countdown below start too high without reading past the
        // array.
        auto column = [&](int32_t p) { return p >= 1 && p <= 4 ? def.AreaPoints[p - 1].Cell & 0xFFFF : 0; };
        if (r.B3 == 0) {
            // The radius is worked out from the definition, not from the army's present value, so
            // repeating the result does not add up: 10 with a V12 of 5 is 15 each time.
            for (int32_t p = 1; p <= 4; ++p)
                if (column(p) != 0)
                    m.AreaPoints[p - 1].Radius = static_cast<uint8_t>(def.AreaPoints[p - 1].Radius + r.V12);
        } else if (r.B3 == 1) {
            m.AreaPointCount = static_cast<uint8_t>(r.V12);
            // Lowers the count to the last used point: with points 1 and 2 set, a V12 of 4 ends at
            // 2.
            while (m.AreaPointCount > 0 && column(m.AreaPointCount) == 0)
                m.AreaPointCount = static_cast<uint8_t>(m.AreaPointCount - 1);
        }
    }
    UpdateArmyStationary(a);
    RequestReplanning(a, 5);
}

void Move(int32_t a, const TEventResult& r) {
    TMapArmy& m = MapArmy(a);
    if (!TargetExists(r.B3, r.V12))
        return;
    const TStoryTarget target = StoryTargetOf(r.B3);
    if (target == TStoryTarget::Building) {
        PlaceAtBuilding(m, r.V12);
    } else if (target == TStoryTarget::MapPoint) {
        const TMapPoint& p = MapPoints[r.V12];
        m.X = p.X, m.Y = p.Y, m.Z = p.Z;
        // The cell comes from the rounded position, whereas Teleport copies the point's own cell.
        m.CellX = static_cast<uint16_t>(RoundToInt64(p.X));
        m.CellZ = static_cast<uint16_t>(RoundToInt64(p.Z));
    } else if (target == TStoryTarget::Army) {
        const TMapArmy& o = MapArmy(r.V12);
        // If no cell in reach can be walked on, the target army's own cell is used.
        int32_t column = o.CellX, row = o.CellZ;
        // The offsets are tried from index 28 down, so cells 3 away come first and the target's
        // own cell last. For a target at column 10, row 10, the first try is column 10, row 7.
        for (int32_t i = 28; i >= 0; --i) {
            const int32_t c = o.CellX + NearCellOffsets[i][0], w = o.CellZ + NearCellOffsets[i][1];
            // Both numbers must fit 16 bits before they are packed, or the row and column would
            // run into each other.
            if (c >= 0 && w >= 0 && c <= 0xFFFF && w <= 0xFFFF &&
                GetPathCost(
                    static_cast<int32_t>((static_cast<uint32_t>(w) << 16) | static_cast<uint32_t>(c))) > 0) {
                column = c, row = w;
                break;
            }
        }
        m.CellX = static_cast<uint16_t>(column);
        m.CellZ = static_cast<uint16_t>(row);
        // On the ground itself, never on a water surface.
        const TGroundPoint ground =
            MapViewLink.GetGroundPoint({static_cast<float>(column), m.Y, static_cast<float>(row)}, true);
        m.X = ground.X, m.Y = ground.Y, m.Z = ground.Z;
    }
    // An inactive army just gets its new place; planning, building and follow-up row concern
    // active ones.
    if (m.Active == 0)
        return;
    RequestReplanning(a, 5);
    const int32_t b = MapCellBuilding(m.CellX, m.CellZ);
    // Compares the building at the new cell with the previous one, so it must come before Building
    // is overwritten.
    m.AtBuilding = b != m.Building ? 1 : 0;
    m.Building = b;
    AddEventFollowUp(fuArmyChanged, fcArmy, a);
}

} // namespace

void RunItemResult(const TEventResult& r) {
    const int32_t a = r.V12, item = r.V8;
    if (!IsAnyArmy(a) || item < 1 || item > ItemCount)
        return;
    const int32_t n = CountOf(r.B3);
    if (r.B2 == 0)
        GiveItems(a, item, n);
    else
        TakeItems(a, item, n);
    // The row and the mark are left even if a removal found nothing to take.
    AddEventFollowUp(fuArmyChanged, fcArmy, a);
    MarkChanged(a);
}

void RunUnitResult(const TEventResult& r) {
    int32_t a = r.V12;
    // A negative V12 names a building and means its garrison: -7 becomes the army record of
    // building 7. An invalid building gives -1, which the next test rejects.
    if (a < 0)
        a = IsBuilding(-a) ? BuildingObjectIndex(-a) : -1;
    if (!IsAnyArmy(a))
        return;
    const int32_t n = CountOf(r.B3);
    if (r.B2 == 0)
        AddUnits(a, r.V8, static_cast<int8_t>(r.B4), n);
    else
        RemoveUnits(a, r.V8, n);
    UpdateArmySummary(a);
    // Support, redraw and follow-up row apply to the hero's and field armies; a garrison gets none
    // of them.
    if (a <= MapArmyCount) {
        RecalcArmySupport(a, -1);
        CampaignView.MarkArmyRedraw(a);
        AddEventFollowUp(fuArmyChanged, fcArmy, a);
    }
}

void RunArmyResult(const TEventResult& r) {
    const int32_t a = ChosenArmy(r.V8);
    if (a < 0)
        return;
    switch (static_cast<TArmyResultForm>(r.Form)) {
    case TArmyResultForm::Activate:
        Activate(a, r);
        break;
    case TArmyResultForm::Deactivate:
        Deactivate(a);
        break;
    case TArmyResultForm::Target:
        Target(a, r);
        break;
    case TArmyResultForm::Area:
        Area(a, r);
        break;
    case TArmyResultForm::Pending:
        // Nothing is changed in the army itself; the row alone carries the request on.
        AddEventFollowUp(fuArmyPending, fcArmy, a);
        break;
    case TArmyResultForm::Move:
        Move(a, r);
        break;
    case TArmyResultForm::Heal:
        ApplyWoundRule(a, -r.V12, static_cast<int8_t>(r.B3));
        break;
    case TArmyResultForm::Wound:
        ApplyWoundRule(a, r.V12, static_cast<int8_t>(r.B3));
        break;
    default:
        break;
    }
}

// A positive amount wounds and a negative one heals. The selection decides who is affected, and
// ChangeUnitWounds keeps the totals within their limits.
void ApplyWoundRule(int32_t a, int32_t amount, int8_t selection) {
    const int32_t count = std::min<int32_t>(MapArmy(a).UnitCount, ArmySlots);
    auto living = [&](int32_t s) { return ArmyUnit(a, s).CurHits > 0; };
    auto eligible = [&](int32_t s) {
        const TPersonage& u = ArmyUnit(a, s);
        // For healing, a unit must also be below its full hits, so that no draw is spent on one
        // that needs nothing.
        return u.CurHits > 0 && (amount > 0 || u.CurHits < u.Stat[0]);
    };
    auto anyEligible = [&] {
        for (int32_t s = 1; s <= count; ++s)
            if (eligible(s))
                return true;
        return false;
    };
    auto drawEligible = [&] {
        int32_t s;
        // Draws slots from 1 to count until one is eligible, so callers must check anyEligible
        // first; with nobody eligible this would never end.
        do
            s = MapRandomInt(count) + 1;
        while (!eligible(s));
        return s;
    };
    // Which units the change reaches: every living one, each eligible one by a halving chance, one drawn
    // eligible unit, the unit in slot 1, or one point at a time on drawn eligible units.
    enum class TWoundSelection : int8_t {
        AllLiving = 0,
        ByChance = 1,
        OneDrawn = 2,
        FirstSlot = 3,
        PointByPoint = 4
    };
    switch (static_cast<TWoundSelection>(selection)) {
    case TWoundSelection::AllLiving:
        // Uses the plain living test, so healing is also applied to units at full hits.
        for (int32_t s = 1; s <= count; ++s)
            if (living(s))
                ChangeUnitWounds(a, s, amount);
        break;
    case TWoundSelection::ByChance: {
        ReseedFromMapTime(a, 0, 0);
        int32_t chance = 50;
        for (int32_t s = 1; s <= count; ++s) {
            // A unit that is not eligible uses up no random number and leaves the chance as it
            // was.
            if (!eligible(s))
                continue;
            const bool wounded = MapRandomInt(100) < chance;
            if (wounded)
                ChangeUnitWounds(a, s, amount);
            // A hit lowers the chance for the next unit and a miss raises it: starting at 50, a
            // hit gives 25, and a miss after that gives 62.
            chance = NextWoundChance(chance, wounded);
        }
        break;
    }
    case TWoundSelection::OneDrawn:
        ReseedFromMapTime(a, 0, 0);
        if (anyEligible())
            ChangeUnitWounds(a, drawEligible(), amount);
        break;
    case TWoundSelection::FirstSlot:
        if (count >= 1)
            ChangeUnitWounds(a, 1, amount);
        break;
    case TWoundSelection::PointByPoint:
        // Eligibility is tested again before each point because the earlier points may have
        // changed it; points left over when nobody is eligible are lost.
        for (int32_t k = std::abs(amount); k > 0 && anyEligible(); --k)
            ChangeUnitWounds(a, drawEligible(), amount > 0 ? 1 : -1);
        break;
    default:
        break;
    }
}

} // namespace story

int32_t NextWoundChance(int32_t chance, bool wounded) {
    // Whole-number division: a miss at 50 gives 75, a miss at 99 stays at 99, and a hit at 1 gives
    // 0.
    return wounded ? chance / 2 : chance + (100 - chance) / 2;
}

void ChangeUnitWounds(int32_t army, int32_t slot, int32_t delta) {
    TPersonage& u = ArmyUnit(army, slot);
    const int64_t wounds = static_cast<int64_t>(u.Wounds) + delta;
    // The inner max matters because clamp needs an upper bound not below the lower one, which a
    // negative WoundLimit would break. With 2 wounds and a delta of -5 the result is 0.
    u.Wounds = static_cast<int32_t>(std::clamp<int64_t>(wounds, 0, std::max(0, u.WoundLimit)));
    // Called after Wounds is stored, so the update works from the new number; a delta of 0 is
    // reported as healing.
    UpdateUnitValue(u, delta <= 0 ? TUnitValueEvent::WoundsHealed : TUnitValueEvent::WoundsAdded);
}
