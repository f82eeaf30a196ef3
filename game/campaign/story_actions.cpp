// The results of a story event's choice: gold, experience, buildings, story variables, relations, event
// timers, map points, forced events and the hero's presentation; and the rows left for the screens.
#include "engine/achievements_bridge.h"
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
#include "game/core/content_module.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"

#include <algorithm>

// Carries out the results of a story event's choice on the shared campaign state. RunEventAction
// records the firing, then passes the results of the choice in order to RunResult, which picks a
// handler by Kind. Handlers change the state at once and leave rows behind: EventResultLists
// starts afresh with each accepted action, while EventFollowUps keeps growing until
// ClearEventResultRows empties it. Armies noted in ChangedArmies are equipped and summarised once,
// after the last result.
TEventResultLists EventResultLists;
std::vector<TEventFollowUp> EventFollowUps;
// Counts journal results across actions; RunEventAction does not reset it, ResetStoryActions does.
int32_t StoryJournalChanges = 0;

// Column and row offsets of a 7 by 7 square, ordered by straight-line distance from the centre.
// Indices 0 to 28 lie within 3 cells, so the range of indices a loop uses sets its reach; keep the
// order when editing.
const int8_t NearCellOffsets[49][2] = {
    {0, 0},  {1, 0},   {0, 1},   {-1, 0},  {0, -1},  {1, 1},  {1, -1}, {-1, -1}, {-1, 1},  {2, 0},
    {0, 2},  {-2, 0},  {0, -2},  {1, 2},   {2, 1},   {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1},
    {-1, 2}, {2, 2},   {2, -2},  {-2, -2}, {-2, 2},  {3, 0},  {0, 3},  {-3, 0},  {0, -3},  {1, 3},
    {3, 1},  {3, -1},  {1, -3},  {-1, -3}, {-3, -1}, {-3, 1}, {-1, 3}, {2, 3},   {3, 2},   {3, -2},
    {2, -3}, {-2, -3}, {-3, -2}, {-3, 2},  {-2, 3},  {3, 3},  {3, -3}, {-3, -3}, {-3, 3}};

namespace story {

// MarkChanged keeps the list free of duplicates, so the closing loop of RunEventAction handles an
// army once however many results touched it.
std::vector<int32_t> ChangedArmies;

bool IsArmy(int32_t a) {
    return a >= 0 && a <= MapArmyCount && static_cast<size_t>(a) < MapArmies.size();
}
// Numbers above MapArmyCount pass as long as an entry exists, which is how a result reaches a
// garrison.
bool IsAnyArmy(int32_t a) {
    return a >= 0 && static_cast<size_t>(a) < MapArmies.size();
}
// Buildings count from 1, and both the state count and the definition count must cover the number,
// because callers index both tables after this test.
bool IsBuilding(int32_t b) {
    return b >= 1 && b <= BuildingCount && b <= MapBuildings.Count;
}
bool IsPoint(int32_t p) {
    return p >= 1 && p <= MapPoints.Count && static_cast<size_t>(p) < PointStates.size();
}
int32_t BuildingCell(int32_t b) {
    const TMapBuilding& d = MapBuildings[b];
    // The row goes in the high 16 bits and the column in the low 16: column 5, row 2 gives 2 *
    // 65536 + 5 = 131077. The casts to 16 bits keep the sign bits of one half out of the other.
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(d.CellZ)) << 16) |
                                static_cast<uint16_t>(d.CellX));
}

} // namespace story

namespace {

using namespace story;

bool IsEvent(int32_t e) {
    return e >= 1 && e <= StoryEventCount && static_cast<size_t>(e) < StoryEventStates.size() &&
           static_cast<size_t>(e) < StoryEventStarts.size();
}

// Keeps the low 32 bits of a sum worked out in 64, so 2147483647 + 1 becomes -2147483648 without
// overflowing a signed 32-bit addition.
int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

void Gold(const TEventResult& r) {
    if (!IsAnyArmy(r.V12))
        return;
    TMapArmy& a = MapArmy(r.V12);
    // Must run before the gold is changed, since the reported loss is limited to what the hero
    // has: with 30 gold and a V8 of -50, the row says -30 and the gold ends at 0.
    if (r.V12 == PlayerArmyIndex)
        EventResultLists.GoldChange = static_cast<int64_t>(a.Gold) + r.V8 < 0 ? -a.Gold : r.V8;
    const int64_t gold = static_cast<int64_t>(a.Gold) + r.V8;
    a.Gold = gold < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(gold, INT32_MAX));
}

void Experience(const TEventResult& r) {
    if (!IsAnyArmy(r.V12))
        return;
    // The units do not share V8; each one in the occupied slots receives the full amount and is
    // then checked for a new level.
    for (int32_t s = 1; s <= MapArmy(r.V12).UnitCount && s <= ArmySlots; ++s) {
        TPersonage& u = ArmyUnit(r.V12, s);
        u.Experience = Wrap(static_cast<int64_t>(u.Experience) + r.V8);
        LevelUpArmyUnit(r.V12, s, r.V12 == PlayerArmyIndex ? -1 : 0);
    }
}

void Building(const TEventResult& r) {
    if (!IsBuilding(r.V8))
        return;
    TBuildingState& b = BuildingState(r.V8);
    // For the forms that use this flag, B2 0 opens and any other value closes.
    const uint8_t open = r.B2 == 0 ? 1 : 0;
    switch (static_cast<TBuildingResultForm>(r.Form)) {
    case TBuildingResultForm::Known:
        // The sense is reversed here: B2 1 sets the flag and any other value clears it.
        b.ClosedByEvent = r.B2 == 1 ? 1 : 0;
        break;
    case TBuildingResultForm::Garrison:
        // A garrison is an army record of its own, found through the building's object index.
        MapArmy(BuildingObjectIndex(r.V8)).Active = open;
        break;
    case TBuildingResultForm::Recruitment:
        b.Byte280 = open;
        break;
    case TBuildingResultForm::Trade:
        b.Byte281 = open;
        break;
    case TBuildingResultForm::Services:
        b.HealingOpen = open;
        break;
    case TBuildingResultForm::Byte329:
        b.Byte329 = open;
        break;
    case TBuildingResultForm::TaxTime:
        // B2 0 puts the next tax a day in the past, so it is already due; otherwise it is put off
        // to 30 days from now.
        b.NextTaxTime = r.B2 == 0 ? MapTime - TicksPerDay : MapTime + 30 * TicksPerDay;
        break;
    case TBuildingResultForm::Owner:
        // The hero, army 0 being allowed, or a field army can become owner, but not a garrison.
        // Group and coat are copied at this moment, and the garrison's coat has to follow the
        // building's.
        if (!IsArmy(r.V12))
            return;
        b.Owner = r.V12;
        b.OwnerGroup = MapArmy(r.V12).Group;
        b.Coat = MapArmy(r.V12).Coat;
        MapArmy(BuildingObjectIndex(r.V8)).Coat = b.Coat;
        break;
    default:
        break;
    }
}

// B2 selects add, subtract or set, and other values leave the variable alone. Variables count from
// 1, so entry 0 is out of reach, and sums wrap round instead of stopping at a limit.
void Variable(const TEventResult& r) {
    if (r.V8 < 1 || r.V8 > EventVariableCount || static_cast<size_t>(r.V8) >= EventVariables.size())
        return;
    int32_t& v = EventVariables[static_cast<size_t>(r.V8)];
    if (r.B2 == 0)
        v = Wrap(static_cast<int64_t>(v) + r.V12);
    else if (r.B2 == 1)
        v = Wrap(static_cast<int64_t>(v) - r.V12);
    else if (r.B2 == 2)
        v = r.V12;
}

// Raised by the change (B4 0) or lowered, clamped to 100 or -100 on the side of the change.
int32_t ChangedRelation(int32_t value, const TEventResult& r) {
    // With a value of 90, V16 20 and B4 0 the sum is 110, cut to 100; with B4 1 the result is 70.
    int64_t v = value;
    if (r.B4 == 0) {
        v += r.V16;
        v = std::min<int64_t>(v, 100);
    } else {
        v -= r.V16;
        v = std::max<int64_t>(v, -100);
    }
    // Keeps the result within the 16 bits of Relation even when V16 is negative and moves the
    // value away from the bound tested above.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

void Relations(const TEventResult& r) {
    const auto form = static_cast<TRelationForm>(r.Form);
    if (form == TRelationForm::Groups) {
        const int32_t g = r.V8, h = r.V12;
        if (g < 0 || h < 0 || static_cast<size_t>(g) >= GroupDiplomacy.size() ||
            static_cast<size_t>(h) >= GroupDiplomacy[static_cast<size_t>(g)].size())
            return;
        int32_t& d = GroupDiplomacy[static_cast<size_t>(g)][static_cast<size_t>(h)];
        // The change runs one way, from group g towards h; the opposite entry needs a result of
        // its own.
        d = ChangedRelation(d, r);
        for (int32_t i = 0; i <= MapArmyCount; ++i) {
            // Armies with a nonzero FromDef216 keep their own relations when their group's change.
            // The test covers the army that holds the relation, not the one it is about.
            if (MapArmy(i).Group != g || MapArmy(i).FromDef216 != 0)
                continue;
            for (int32_t j = 0; j <= MapArmyCount; ++j)
                if (MapArmy(j).Group == h) {
                    TArmyRelation& rel = ArmyRelation(i, j);
                    // Each pair moves from its own present value, so differences between armies of
                    // one group survive until the clamp evens them out.
                    rel.Relation = static_cast<int16_t>(ChangedRelation(rel.Relation, r));
                }
        }
    } else if (form == TRelationForm::Armies && IsArmy(r.V8) && IsArmy(r.V12)) {
        TArmyRelation& rel = ArmyRelation(r.V8, r.V12);
        rel.Relation = static_cast<int16_t>(ChangedRelation(rel.Relation, r));
    }
}

void ActivationTime(const TEventResult& r) {
    if (!IsEvent(r.V8))
        return;
    // V12 counts days and B3 signed hours, turned into minutes and then into ticks of 10000 a
    // minute: 1 day and 6 hours give (1440 + 360) * 10000 = 18000000. A B3 of 255 is read as -1
    // and moves the time back an hour.
    const long double d = (static_cast<long double>(r.V12) * 1440 + static_cast<int8_t>(r.B3) * 60) * 10000;
    bool fromNow = false;
    for (const TEventCondition& c : StoryEventStarts[static_cast<size_t>(r.V8)].Conditions)
        fromNow = fromNow || (ConditionKind(c) == TEventConditionKind::Time &&
                              static_cast<TTimeForm>(c.Form) == TTimeForm::FromNowPeriodOfDay);
    TStoryEventState& s = StoryEventState(r.V8);
    // An event with a from-now time condition is timed from the present; for others the shift is
    // added to the stored time, so repeated results add up.
    s.ActivationTime = RoundToInt64(static_cast<long double>(fromNow ? MapTime : s.ActivationTime) + d);
}

void MapPoint(const TEventResult& r) {
    if (!IsPoint(r.V8))
        return;
    std::array<uint8_t, 2>& p = PointStates[static_cast<size_t>(r.V8)];
    if (r.B2 == 0 || r.B2 == 1) {
        // The flag is stored before the call, which is given the point's number and not the new
        // value; the same goes for the other flag below.
        p[0] = r.B2 == 1 ? 1 : 0;
        ApplyPointToPathGrid(r.V8);
    } else {
        p[1] = r.B2 == 3 ? 1 : 0;
        ApplyPointToObjects(r.V8);
    }
}

void Events(const TEventResult& r) {
    if (!IsEvent(r.V8))
        return;
    // B2 0 does not run the event here but leaves a request; if a choice forces several, the last
    // one stands. B2 1 marks the event as fired now without running its results.
    if (r.B2 == 0) {
        ForcedEventPending = true;
        ForcedEvent = r.V8;
    } else if (r.B2 == 1) {
        TStoryEventState& s = StoryEventState(r.V8);
        s.FireCount += 1;
        s.LastChoice = 0;
        s.LastFireTime = MapTime;
    }
}

// A reference that resolves to no item, or to one without a cost, is not valuable and so stays
// with the hero.
bool Valuable(int32_t reference) {
    const int32_t item = ItemIndex(reference);
    return item >= 1 && item <= ItemCount && Items[item].Cost != 0;
}

void LoseValuables() {
    TMapArmy& hero = MapArmy(PlayerArmyIndex);
    TIntArray& bag = ArmyBag(PlayerArmyIndex);
    for (int32_t k = 1; k <= hero.BagCount && static_cast<size_t>(k) < bag.size();) {
        const int32_t item = bag[static_cast<size_t>(k)];
        if (!Valuable(item)) {
            ++k;
            continue;
        }
        EventResultLists.ItemChanges.push_back({item, 1, -1});
        // The last item fills the gap and k stays put, so that the moved item is tested next. With
        // a BagCount of 3 and a loss at 1, item 3 moves to entry 1, the array shrinks from 4
        // entries to 3 and the count becomes 2.
        bag[static_cast<size_t>(k)] = bag[static_cast<size_t>(hero.BagCount)];
        bag.resize(static_cast<size_t>(hero.BagCount));
        hero.BagCount -= 1;
    }
    for (int32_t s = std::min<int32_t>(hero.UnitCount, ArmySlots); s >= 1; --s) {
        TPersonage& u = ArmyUnit(PlayerArmyIndex, s);
        for (int32_t q = 1; q <= 14; ++q) {
            const int32_t item = u.Item[q - 1];
            // In slots 1 to 4 the unit's default item is not lost, since it would be put straight
            // back.
            if (item == 0 || !Valuable(item) || (q <= 4 && item == u.DefaultItem[q - 1]))
                continue;
            EventResultLists.ItemChanges.push_back({ItemIndex(item), 1, -1});
            // Slots 1 to 4 and 14 fall back to the default item, while slots 5 to 13 become empty.
            u.Item[q - 1] = q <= 4 || q == 14 ? u.DefaultItem[q - 1] : 0;
        }
        RecalcUnit(u, RecalcKeep, -1);
    }
}

void Teleport(const TEventResult& r) {
    TMapArmy& hero = MapArmy(PlayerArmyIndex);
    const TStoryTarget target = StoryTargetOf(r.B2);
    if (target == TStoryTarget::Building && IsBuilding(r.V8)) {
        const TMapBuilding& b = MapBuildings[r.V8];
        hero.X = b.X, hero.Y = b.Y, hero.Z = b.Z;
        hero.CellX = static_cast<uint16_t>(b.CellX);
        hero.CellZ = static_cast<uint16_t>(b.CellZ);
        hero.Building = r.V8;
    } else if (target == TStoryTarget::MapPoint && IsPoint(r.V8)) {
        const TMapPoint& p = MapPoints[r.V8];
        hero.X = p.X, hero.Y = p.Y, hero.Z = p.Z;
        hero.CellX = static_cast<uint16_t>(p.CellX);
        hero.CellZ = static_cast<uint16_t>(p.CellZ);
        // A point carries no building number, so the building is looked up from the cell.
        hero.Building = MapCellBuilding(p.CellX, p.CellZ);
    } else {
        // An unusable target leaves the hero in place and adds no follow-up row.
        return;
    }
    AddEventFollowUp(fuHeroMoved, fcArmy, PlayerArmyIndex);
}

void Hero(const TEventResult& r) {
    TMapArmy& hero = MapArmy(PlayerArmyIndex);
    switch (static_cast<THeroResultForm>(r.Form)) {
    case THeroResultForm::Rest:
        // Time does not advance here; the rows are queued in this order and the skip is given in
        // minutes. A V8 of 1 with a B2 of 8 gives 1440 + 480 = 1920.
        AddEventFollowUp(fuFadeIn, fcOther, 0);
        AddEventFollowUp(fuTimeSkip, fcOther,
                         Wrap(static_cast<int64_t>(r.V8) * 1440 + static_cast<int8_t>(r.B2) * 60));
        AddEventFollowUp(fuFadeOut, fcOther, 0);
        AddEventFollowUp(fuTimeSkip, fcOther, 1);
        break;
    case THeroResultForm::Teleport:
        Teleport(r);
        break;
    case THeroResultForm::Target:
        // A selector that names no target passes this test and gives the kind None, so the result
        // can also clear the hero's target.
        if (!TargetExists(r.B2, r.V8))
            return;
        hero.TargetKind = TargetKindOf(r.B2);
        UpdateArmyStationary(PlayerArmyIndex);
        hero.TargetIndex = r.V8;
        AddEventFollowUp(fuHeroWalk, fcOther, 0);
        break;
    case THeroResultForm::Presentation:
        // Both directions add three rows in the same order, control, interface, pause; a B2 other
        // than 0 or 1 adds none.
        if (r.B2 == 1 || r.B2 == 0) {
            const bool stop = r.B2 == 1;
            AddEventFollowUp(stop ? fuHeroControlOff : fuHeroControlOn, fcOther, 0);
            AddEventFollowUp(stop ? fuHideInterface : fuShowInterface, fcOther, 0);
            AddEventFollowUp(stop ? fuPause : fuResume, fcOther, 0);
        }
        break;
    case THeroResultForm::Visibility:
        if (r.V8 == 1)
            AddEventFollowUp(fuFadeIn, fcOther, 0);
        else if (r.V8 == 0)
            AddEventFollowUp(fuFadeOut, fcOther, 0);
        break;
    case THeroResultForm::Achievement:
        if (r.V8 >= 0 && static_cast<size_t>(r.V8) < Achievements.size())
            SendAchievementToBridge(Achievements[static_cast<size_t>(r.V8)].UID);
        break;
    case THeroResultForm::LoseValuables:
        LoseValuables();
        break;
    case THeroResultForm::Activate:
        hero.Active = 1;
        break;
    case THeroResultForm::Heal:
        // The wound rule takes positive amounts as wounds, so healing passes V12 negated.
        ApplyWoundRule(PlayerArmyIndex, -r.V12, static_cast<int8_t>(r.B3));
        break;
    case THeroResultForm::Wound:
        ApplyWoundRule(PlayerArmyIndex, r.V12, static_cast<int8_t>(r.B3));
        break;
    default:
        break;
    }
}

void RunResult(const TEventResult& r) {
    switch (r.Kind) {
    case rkGold:
        Gold(r);
        break;
    case rkExperience:
        Experience(r);
        break;
    case rkItems:
        RunItemResult(r);
        break;
    case rkUnits:
        RunUnitResult(r);
        break;
    case rkArmy:
        RunArmyResult(r);
        break;
    case rkBuilding:
        Building(r);
        break;
    case rkVariable:
        Variable(r);
        break;
    case rkJournal:
        StoryJournalChanges += 1;
        break;
    case rkRelations:
        Relations(r);
        break;
    case rkActivationTime:
        ActivationTime(r);
        break;
    case rkMapPoint:
        MapPoint(r);
        break;
    case rkEvents:
        Events(r);
        break;
    case rkHero:
        Hero(r);
        break;
    default:
        break;
    }
}

} // namespace

void AddEventFollowUp(uint8_t rowKind, uint8_t rowClass, int32_t value) {
    TEventFollowUp row;
    row.RowKind = rowKind;
    row.Class = rowClass;
    row.Value = value;
    EventFollowUps.push_back(row);
}

void ClearEventResultRows() {
    EventResultLists = TEventResultLists{};
    EventFollowUps.clear();
}

void ResetStoryActions() {
    ClearEventResultRows();
    StoryJournalChanges = 0;
    ChangedArmies.clear();
}

void RunEventAction(int32_t event, int32_t choice) {
    if (!IsEvent(event))
        return;
    const TStoryEvent& ev = StoryEventStarts[static_cast<size_t>(event)];
    // A choice the event does not have is ignored; an event without choices still counts its firing.
    const bool hasChoice = choice >= 0 && static_cast<size_t>(choice) < ev.Choices.size();
    // Returning before the lists are cleared means that an ignored call leaves the rows of the
    // previous action untouched.
    if (!hasChoice && !(ev.Choices.empty() && choice == 0))
        return;
    EventResultLists = TEventResultLists{};
    ChangedArmies.clear();
    // Cleared before the results run, so that afterwards it tells whether this action forced an
    // event.
    ForcedEventPending = false;
    TStoryEventState& s = StoryEventState(event);
    // The firing is recorded before the results run. If a result then marks this same event as
    // fired, that comes on top: from a FireCount of 0 it ends at 2, with LastChoice 0.
    s.FireCount += 1;
    s.LastChoice = choice;
    s.LastFireTime = MapTime;
    if (hasChoice)
        for (const TEventResult& r : ev.Choices[static_cast<size_t>(choice)].Results)
            RunResult(r);
    // Equipping comes before the summary so that the summary counts the new gear; the hero's army
    // is left to the player. Nothing called in this loop may add to ChangedArmies, as growing the
    // vector would invalidate the loop's iterators.
    for (int32_t a : ChangedArmies) {
        if (a != PlayerArmyIndex)
            AutoEquipArmy(a);
        UpdateArmySummary(a);
    }
    ChangedArmies.clear();
}
