/*
 * Turns the loaded scenario definitions into a running campaign, or completes one restored from a
 * save. InitCampaignMap leads the way, and its order matters: clock and counts, then table sizes,
 * armies, buildings, relations and finally routes. Field armies use entries 0 to MapArmyCount,
 * with the hero at 0, while garrisons use further entries of the same tables, found through
 * BuildingObjectIndex. During play, ActivateArmy puts an army back on the map, and
 * RequestReplanning marks armies that need a new route.
 */
#include "game/campaign/campaign_setup.h"

#include "engine/records.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/building_shops.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/story_events.h"
#include "game/core/army_rules.h"
#include "game/core/unit_rules.h"

#include <algorithm>
#include <cstring>

std::unique_ptr<TPFGrid> PathGrid;
TPFMapSet CampaignMapSet;
int32_t PathLimit = 0;
// States waiting to be matched with the scenario's events by id; MergeSavedEventStates uses them
// once and empties the list.
std::vector<TStoryEventState> SavedEventStates;
int32_t SavedGameVersion = 0;

namespace {

constexpr int32_t BorderOffset = 128;

const THeroClassSetup* HeroSetup() {
    // Null means that no valid class is chosen. Callers then fall back to no gold, no units and
    // coat -1.
    return HeroClass >= 1 && HeroClass <= HeroClassCount ? &MapStoryHeader.HeroClassSetup[HeroClass - 1]
                                                         : nullptr;
}

void SetClockFields() {
    // All three values derive from MapTime, so this has to run after MapTime is set. MapMinutes
    // keeps counting while MapHour wraps: 25 hours in, it is 1.
    MapMinutes = static_cast<int32_t>(MapTime / TicksPerMinute);
    MapHour = static_cast<int32_t>((MapTime / TicksPerHour) % 24);
    DayPeriod = DayPeriodOfHour(MapHour);
}

// The header's relation of group g toward group h; groups beyond G read 0.
int32_t HeaderGroupRelation(int32_t g, int32_t h) {
    const auto& groups = MapStoryHeader.Groups;
    if (g < 0 || h < 0 || static_cast<size_t>(g) >= groups.size() ||
        static_cast<size_t>(h) >= groups[static_cast<size_t>(g)].size())
        return 0;
    return groups[static_cast<size_t>(g)][static_cast<size_t>(h)];
}

void AppendToBag(int32_t army, int16_t item) {
    // Item 0 marks an unused entry of a definition.
    if (item == 0)
        return;
    TIntArray& bag = ArmyBag(army);
    bag.push_back(item);
    // Element 0 of a bag is a filler, so the count is one less than the size: adding item 7 to {0}
    // gives {0, 7} and a count of 1.
    MapArmy(army).BagCount = static_cast<int32_t>(bag.size()) - 1;
}

void EmptyArmy(int32_t army) {
    // Rosters and bags live in tables of their own, so clearing the record alone would leave the
    // old units and items behind. The bag goes back to its single filler element.
    MapArmy(army) = TMapArmy{};
    for (int32_t s = 1; s <= ArmySlots; ++s)
        ArmyUnit(army, s) = TPersonage{};
    ArmyBag(army).assign(1, 0);
}

// Adds count units of an entry (the leader once, raised by count - 1 levels when raiseLeader); each new
// unit is rebuilt in mode 4 when it is a boss or an NPC, else in mode 6 with the entry's level byte.
void AddEntryUnits(int32_t army, const TUnitEntry& e, bool leader, bool raiseLeader) {
    const int32_t type = e.UnitType;
    if (type == 0)
        return;
    // For a raised leader the count means levels, not heads: count 4 makes one unit with 3 extra
    // levels, and count 0 still makes one unit with none. For other entries count 4 makes four
    // units.
    const int32_t times = leader && raiseLeader ? 1 : e.Count;
    for (int32_t n = 0; n < times; ++n) {
        const int32_t slot = AddUnitOfTypeToArmy(army, type, HireCategoryOf(e.HireCategory), e.Extra);
        // A slot below 1 means that no unit was added, so the rest of this entry is dropped.
        if (slot < 1)
            return;
        TPersonage& unit = ArmyUnit(army, slot);
        if (leader && raiseLeader)
            unit.CurLevel += std::max(0, static_cast<int32_t>(e.Count) - 1);
        // The rebuild follows the level change, so it works from the raised level.
        if (unit.SortGroup == 13 || type < 1)
            RecalcUnit(unit, RecalcNewUnit, -1);
        else
            RecalcUnit(unit, RecalcGivenKit, e.RecalcArg);
    }
}

void AddDefinitionUnits(int32_t army, const TUnitEntry (&entries)[EntryUnitCount], bool raiseLeader) {
    // Only the count is reset. The slots themselves must already be empty, which EmptyArmy or the
    // loop in ActivateArmy takes care of.
    MapArmy(army).UnitCount = 0;
    for (int q = 0; q < EntryUnitCount; ++q)
        AddEntryUnits(army, entries[q], q == 0, raiseLeader);
}

void SetUpFieldArmy(int32_t a) {
    TMapArmy& m = MapArmy(a);
    const TMapArmyDef& d = MapArmyDefs[a];
    m.X = d.X;
    m.Y = d.Y;
    m.Z = d.Z;
    // Headings are kept in ten-thousandths: 1.5 becomes 15000.
    m.Heading = RoundToInt64(static_cast<long double>(d.Heading) * 10000);
    m.ShownHeading = m.Heading;
    m.Kind = d.Kind;
    m.Group = d.Group;
    m.Coat = d.Coat;
    m.AIProfile = d.AIProfile;
    m.AreaPointCount = d.AreaPointCount;
    for (int k = 0; k < 4; ++k)
        m.AreaPoints[k] = d.AreaPoints[k];
    m.FromDef152[0] = d.ToArmy152[0];
    m.FromDef152[1] = d.ToArmy152[1];
    m.PatrolPointCount = d.ToArmy152[2];
    m.TalksToFriends = d.ToArmy171;
    m.FromDef172 = d.ToArmy172;
    m.Active = d.Active;
    m.Aggression = static_cast<int8_t>(d.ToArmy214);
    m.FromDef216 = d.ToArmy216;
    m.LinkKind = d.LinkKind;
    m.LinkedArmy = d.LinkedArmy;
    m.FromDef220[0] = d.ToArmy220;
    m.FromDef220[1] = d.ToArmy221;
    m.FromDef222 = d.ToArmy222;
    m.SpeedPercent = d.SpeedPercent;
    m.AttacksArmies = d.ToArmy225[0];
    m.FromDef226 = d.ToArmy225[1];
    m.VisitsPossessions = d.ToArmy225[2];
    m.TalksDaily = d.ToArmy225[3];
    m.WaitsInField = d.ToArmy225[4];
    m.CanRespawn = d.RespawnRules[0];
    m.RespawnDays = d.RespawnRules[1];
    m.RebuildOnRespawn = d.RespawnRules[2];
    m.RespawnAtOwned = d.RespawnRules[3];
    m.RespawnAtGroup = d.RespawnRules[4];
    m.RespawnAtFriendly = d.RespawnRules[5];
    m.Gold = d.Gold;
    // (a) an army of the hero's group serving nobody with link kind 2, (b) one with link kind 3.
    const bool heroColours =
        m.LinkedArmy == 0 && ((m.Group == MapArmy(0).Group && m.LinkKind == TArmyLinkKind::HeroGroupCoat) ||
                              m.LinkKind == TArmyLinkKind::HeroCoat);
    // Without a chosen coat or a hero class HeroCoatOfArms gives -1, and the army keeps its
    // definition's coat.
    if (heroColours && HeroCoatOfArms() >= 0)
        m.Coat = HeroCoatOfArms();
    AddDefinitionUnits(a, d.Units, true);
    for (int k = 0; k < EntryItemCount; ++k)
        AppendToBag(a, d.Items[k]);
    m.RespawnPending = m.CanRespawn != 0 ? 1 : 0;
    // These two kinds start hidden unless the present day period is one of NightPeriods. DayPeriod
    // must therefore be set already, which SetUpNewCampaignClock does before the armies are built.
    if (m.Kind == akGhosts || m.Kind == akUndeads)
        m.Hidden =
            std::find(std::begin(NightPeriods), std::end(NightPeriods), DayPeriod) == std::end(NightPeriods);
}

void SetUpHero() {
    TMapArmy& m = MapArmy(0);
    // The first fitting start point in table order wins, so a point for all classes (0) placed
    // earlier beats a later one for the hero's own class. With no match the hero keeps the
    // position of the emptied record.
    for (int32_t p = 1; p <= MapPoints.Count; ++p) {
        const TMapPoint& point = MapPoints[p];
        if (point.Kind == TMapPointKind::HeroStart &&
            (point.HeroClass == 0 || point.HeroClass == HeroClass)) {
            m.X = point.X;
            m.Y = point.Y;
            m.Z = point.Z;
            break;
        }
    }
    m.Heading = m.ShownHeading = 0;
    m.PatrolPointCount = 4;
    m.TalksToFriends = 1;
    m.FromDef172 = 1;
    m.Active = 1;
    m.SpeedPercent = 100;
    const THeroClassSetup* setup = HeroSetup();
    m.Gold = setup != nullptr ? setup->Gold : 0;
    // All 24 samples start at the hero's opening gold, so none is left over from a campaign played
    // before.
    HourlyGoldSamples.fill(m.Gold);
    if (setup != nullptr) {
        AddEntryUnits(0, setup->Units[0], true, true);
        // A carried-over hero takes only the leader entry from the class setup; the other units
        // and the items are skipped.
        if (!HeroCarriedOver) {
            for (int q = 1; q < EntryUnitCount; ++q)
                AddEntryUnits(0, setup->Units[q], false, true);
            for (int k = 0; k < EntryItemCount; ++k)
                AppendToBag(0, setup->Items[k]);
        }
    }
    // A coat of -1, meaning none, is stored as 0.
    m.Coat = std::max(0, HeroCoatOfArms());
}

void FinishNewArmy(int32_t a) {
    // Position, speed percent and units must be in place by now, since the cell, the speed, the
    // leader type and the formation are derived from them.
    TMapArmy& m = MapArmy(a);
    m.StepBudget = 0;
    m.Byte185 = 0;
    // Full speed is 30000 * 2.5 = 75000; a SpeedPercent of 80 gives 60000.
    m.Speed = RoundToInt64(30000.0L * 2.5L * m.SpeedPercent / 100);
    m.CellX = static_cast<uint16_t>(RoundToInt64(m.X));
    m.CellZ = static_cast<uint16_t>(RoundToInt64(m.Z));
    m.LeaderType = ArmyUnit(a, 1).Index;
    m.DefeatedBy = -1;
    // The player's army is left out here and keeps the equipment its units were created with.
    if (a != PlayerArmyIndex)
        AutoEquipArmy(a);
    ArrangeArmyFormation(a, a == PlayerArmyIndex ? FormationOwn : FormationRandom);
    m.Byte285 = 0;
}

// Every story event's state from its record: never fired, no choice, and the time condition's start.
void InitEventStates() {
    // Event numbers start at 1, so entry 0 stays unused.
    StoryEventStates.assign(static_cast<size_t>(StoryEventCount) + 1, TStoryEventState{});
    for (int32_t e = 1; e <= StoryEventCount; ++e) {
        TStoryEventState& s = StoryEventStates[static_cast<size_t>(e)];
        const TStoryEvent& event = StoryEventStarts[static_cast<size_t>(e)];
        s.FireCount = 0;
        s.LastChoice = -1;
        s.LastFireTime = -10000;
        // An event has a single activation time, so with several time conditions the last one
        // decides.
        for (const TEventCondition& c : event.Conditions) {
            if (ConditionKind(c) != TEventConditionKind::Time)
                continue;
            const auto form = static_cast<TTimeForm>(c.Form);
            // V8 counts days of 1440 minutes at 10000 ticks each: 2 gives 28,800,000.
            if (form == TTimeForm::PeriodOfDay)
                s.ActivationTime = RoundToInt64(static_cast<long double>(c.V8) * 1440 * 10000);
            else if (form == TTimeForm::ActivationMinute)
                s.ActivationTime = RoundToInt64((static_cast<long double>(c.V8) * 1440 + c.B2 * 60) * 10000);
            else
                s.ActivationTime = 1000000000000;
        }
        s.EventId = event.EventId;
    }
}

// Saved states replace the new ones of the same id; a choice the event no longer has becomes 0.
void MergeSavedEventStates() {
    for (const TStoryEventState& saved : SavedEventStates) {
        if (saved.EventId <= 0)
            continue;
        // Matching goes by id and not by position, so saved states still find their events when
        // the table's order differs. A saved id that no event has is dropped.
        for (int32_t e = 1; e <= StoryEventCount; ++e) {
            if (StoryEventStates[static_cast<size_t>(e)].EventId != saved.EventId)
                continue;
            TStoryEventState& s = StoryEventStates[static_cast<size_t>(e)];
            s = saved;
            // With 3 choices a saved choice of 2 stays, while 3 becomes 0.
            if (s.LastChoice >= StoryEventStarts[static_cast<size_t>(e)].ChoiceCount)
                s.LastChoice = 0;
            break;
        }
    }
    // InitBuildingState, which opens healing in a new campaign, does not run for a loaded one. For
    // saves of a version other than 4 it is opened here, in buildings that offer healing.
    if (SavedGameVersion != 4)
        for (int32_t b = 1; b <= BuildingCount; ++b)
            if (MapBuildings[b].ServiceSettings[SettingHealing] != 0)
                BuildingState(b).HealingOpen = 1;
    SavedEventStates.clear();
}

template <class T> void Size(std::vector<T>& table, size_t length) {
    // A table that already has the right length keeps its contents, which is how loaded values
    // survive InitCampaignMap.
    if (table.size() != length)
        table.assign(length, T{});
}

void ResizeTables() {
    // With 20 field armies and 5 buildings there are 26 army entries, but only 21 in the tables
    // for field armies.
    const size_t armies = static_cast<size_t>(MapArmyCount) + GarrisonCount + 1;
    const size_t field = static_cast<size_t>(MapArmyCount) + 1;
    const size_t buildings = static_cast<size_t>(BuildingCount) + 1;
    // The length of MapArmies decides for all three tables, so code that resizes one of them has
    // to resize the others too. Each new bag starts with its filler element.
    if (MapArmies.size() != armies) {
        MapArmies.assign(armies, TMapArmy{});
        ArmyUnits.assign(armies, TArmyRoster{});
        ArmyItems.assign(armies, TIntArray{0});
    }
    if (ArmyPathTrackers.size() != field) {
        // Done is called on each old tracker before the new list replaces it; InitCampaignMap then
        // runs Init on the new ones.
        for (TPF_Tracker& t : ArmyPathTrackers)
            t.Done();
        ArmyPathTrackers = std::vector<TPF_Tracker>(field);
    }
    Size(ArmyDistances, field);
    Size(ReplanPriorities, field);
    Size(ArmyMotionStates, field);
    CampaignView.SetMapArmyRenderCount(static_cast<int32_t>(field));
    // Testing the first row is enough for this table, as its rows are created together with one
    // length.
    if (RelationMatrix.size() != field || (!RelationMatrix.empty() && RelationMatrix[0].size() != field))
        RelationMatrix.assign(field, std::vector<TArmyRelation>(field));
    if (ArmyBuildingRelations.size() != field ||
        (!ArmyBuildingRelations.empty() && ArmyBuildingRelations[0].size() != buildings))
        ArmyBuildingRelations.assign(field, std::vector<TBuildingRelation>(buildings));
    Size(BuildingStates, buildings);
}

void BuildKindLists() {
    // Element 0 of each list holds the number of buildings in it, so an emptied list is a single
    // 0.
    for (TIntArray& list : BuildingKindLists)
        list.assign(1, 0);
    for (int32_t b = 1; b <= BuildingCount; ++b)
        if (MapBuildings[b].ServiceFlags[ServiceHireSlots] != 0)
            AddBuildingToKindLists(b, BuildingKindMask(MapBuildings[b].Kind));
}

void SetUpNewCampaignClock(int32_t randomBase) {
    // Seeding comes first because the next line may draw a random number.
    CampaignView.SeedNewCampaign();
    // A base of 1 or more is used as given; otherwise a random multiple of 10000 is drawn.
    MapRandomBase = randomBase >= 1 ? randomBase : MapRandomInt(100000) * 10000;
    // The clock starts within the first day, while MapStartMinutes keeps the full figure: 1500
    // start minutes put the clock at minute 60.
    MapTime = static_cast<int64_t>(MapStoryHeader.StartMinutes % 1440) * TicksPerMinute;
    MapStartMinutes = MapStoryHeader.StartMinutes;
    SetClockFields();
    ScheduleClockEvents();
}

void SetUpPointStates() {
    PointStates.assign(static_cast<size_t>(MapPoints.Count) + 1, std::array<uint8_t, 2>{});
    for (int32_t p = 1; p <= MapPoints.Count; ++p) {
        const TMapPoint& point = MapPoints[p];
        // Points without a radius keep zeros here, and InitCampaignMap does not apply a state to
        // them either.
        if (point.Radius == 0)
            continue;
        PointStates[static_cast<size_t>(p)][0] = point.Closed != 0 ? 1 : 0;
        PointStates[static_cast<size_t>(p)][1] = point.ObjectsHidden != 0 ? 1 : 0;
    }
}

void EconomyPreRun() {
    // Three trial days fill the income and transfer averages. The stored gold is set again below,
    // so what those days added to or took from it does not count.
    for (int n = 0; n < 3; ++n)
        DailyEconomy(false);
    for (int32_t b = 1; b <= BuildingCount; ++b) {
        TBuildingState& s = BuildingState(b);
        s.TransferAverage = static_cast<int16_t>(s.TransferAverage / 4);
        s.IncomeAverage = static_cast<int16_t>(s.IncomeAverage / 4);
        const TMapBuilding& d = MapBuildings[b];
        if (d.ServiceFlags[ServiceFortified] != 0)
            s.StoredGold = SaturatedAdd16(0, d.Gold + d.Income);
        // A building with both flags ends up with Gold alone, because this line comes second: gold
        // 500 and income 100 give 600 first and then 500.
        if (d.ServiceFlags[ServiceTax] != 0)
            s.StoredGold = SaturatedAdd16(0, d.Gold);
    }
}

} // namespace

void BuildDependentEvents() {
    DependentEvents.assign(static_cast<size_t>(StoryEventCount) + 1, TIntArray{});
    for (int32_t e = 1; e <= StoryEventCount; ++e)
        for (const TEventCondition& c : StoryEventStarts[static_cast<size_t>(e)].Conditions)
            if (ConditionKind(c) == TEventConditionKind::Chained && c.V8 > 0 && c.V8 <= StoryEventCount)
                DependentEvents[static_cast<size_t>(c.V8)].push_back(e);
}

int32_t HeroCoatOfArms() {
    // A coat chosen for the hero goes before that of the hero's class; -1 means that there is
    // neither.
    if (HeroCoat >= 1)
        return HeroCoat;
    const THeroClassSetup* setup = HeroSetup();
    return setup != nullptr ? setup->Coat : -1;
}

// The scenario tables must be loaded first. With fromSave, the clock, counts, diplomacy, armies
// and buildings are taken as already restored, and only what derives from them is rebuilt.
void InitCampaignMap(bool fromSave, int32_t randomBase) {
    InstallCampaignServices();
    if (MapStoryHeader.RulesLevel == 0)
        MapStoryHeader.RulesLevel = 1;
    PathLimit = MapInitData.MapSize - 128;
    // The set is rebuilt only when the map's size class has changed and a grid exists; otherwise
    // the present one is reused.
    if (MapSizeClassChanged && PathGrid) {
        PF_FreeMapSet(CampaignMapSet);
        PF_CreateMapSet(PathGrid.get(), CampaignMapSet);
    }
    InitEventStates();
    if (fromSave) {
        MergeSavedEventStates();
    } else {
        SetUpNewCampaignClock(randomBase);
        // The counts have to be set before ResizeTables, which takes the table lengths from them.
        MapArmyCount = MapArmyDefs.Count;
        BuildingCount = GarrisonCount = MapBuildings.Count;
        const size_t groups = static_cast<size_t>(MapStoryHeader.GroupCount) + 1;
        GroupDiplomacy.assign(groups, std::vector<int32_t>(groups, 0));
        for (size_t g = 0; g < groups; ++g)
            for (size_t h = 0; h < groups; ++h)
                GroupDiplomacy[g][h] = HeaderGroupRelation(static_cast<int32_t>(g), static_cast<int32_t>(h));
        EventVariables.assign(static_cast<size_t>(EventVariableCount) + 1, 0);
        BattlesToday = 0;
    }
    ResizeTables();
    BuildDependentEvents();
    std::fill(ReplanPriorities.begin(), ReplanPriorities.end(), 0);
    ReplanWaiting = 0;
    // Without a cost grid the trackers are started with no map set.
    TPFMapSet* set = CampaignMapSet.CostGrid != nullptr ? &CampaignMapSet : nullptr;
    // Army 0 is emptied before the others are built, so SetUpFieldArmy does not compare with a
    // hero group left from an earlier campaign.
    for (int32_t a = 0; a <= MapArmyCount; ++a) {
        if (!fromSave) {
            // The setup procedures do not write every field, so old values would remain without
            // this.
            EmptyArmy(a);
            if (a == PlayerArmyIndex)
                SetUpHero();
            else
                SetUpFieldArmy(a);
            FinishNewArmy(a);
        }
        UpdateArmyStationary(a);
        if (fromSave)
            for (int32_t s = 1; s <= MapArmy(a).UnitCount && s <= ArmySlots; ++s)
                RecalcUnit(ArmyUnit(a, s), RecalcLoaded, -1);
        TPF_Tracker& tracker = ArmyTracker(a);
        tracker.Init(set, BorderOffset, false);
        tracker.SetSinglePoint(static_cast<uint32_t>(ArmyCell(MapArmy(a))));
        MarkRelationsChanged(a);
    }
    if (!fromSave) {
        // Buildings come after the field armies because InitBuildingState reads the owner's link
        // kind to choose the coat.
        for (int32_t b = 1; b <= BuildingCount; ++b)
            InitBuildingState(b);
        // A second pass over the armies is needed, as each relation reads the groups of two armies
        // and both must be set.
        for (int32_t a = 0; a <= MapArmyCount; ++a) {
            RecalcArmySupport(a, -1);
            for (int32_t b = 0; b <= MapArmyCount; ++b)
                ArmyRelation(a, b).Relation =
                    static_cast<int16_t>(HeaderGroupRelation(MapArmy(a).Group, MapArmy(b).Group) & 0xFFFF);
            UpdateArmySpeed(a);
        }
        RestockBuildings(true);
        SetUpPointStates();
    } else {
        UpdateArmySpeed(0);
        for (int32_t a = 1; a <= MapArmyCount; ++a) {
            ArrangeArmyFormation(a, FormationUnplacedOnly);
            UpdateArmySpeed(a);
        }
        for (int32_t b = 1; b <= BuildingCount; ++b) {
            // The loop over field armies did not reach the garrisons, so their loaded units are
            // recalculated here.
            const int32_t g = BuildingObjectIndex(b);
            for (int32_t s = 1; s <= MapArmy(g).UnitCount && s <= ArmySlots; ++s)
                RecalcUnit(ArmyUnit(g, s), RecalcLoaded, -1);
            AutoEquipArmy(g);
            ArrangeArmyFormation(g, FormationUnplacedOnly);
        }
        const TMapArmy& hero = MapArmy(0);
        // The target is the hero's own cell, so a loaded game begins with the hero standing still.
        HeroTargetCell = {hero.CellX, hero.CellZ};
        ArmyTracker(0).SetSinglePoint(static_cast<uint32_t>(ArmyCell(hero)));
    }
    // These lists depend on the building definitions, so they are kept while the scenario stays
    // the same.
    if (ScenarioChanged) {
        BuildKindLists();
        BuildBuildingDependents();
    }
    if (!fromSave && MapStoryHeader.EconomyPreRun != 0)
        EconomyPreRun();
    for (int32_t p = 1; p <= MapPoints.Count; ++p)
        if (MapPoints[p].Radius != 0)
            ApplyPointState(p);
    CaptureNotices.clear();
    ClearEventResultRows();
    // Routes are planned last, when relations, buildings and points are ready. Progress advances
    // for every army, planned or not, so the loading screen gets MapArmyCount + 1 steps.
    for (int32_t a = 0; a <= MapArmyCount; ++a) {
        if (a != PlayerArmyIndex && AI_Army_Active(a))
            PlanArmyRoute(a);
        CampaignView.AdvanceLoadProgress();
    }
    ContactArmy = 0;
    ForcedEventPending = false;
    ResetAssaultParameters();
}

void InitBuildingState(int32_t b) {
    const TMapBuilding& d = MapBuildings[b];
    TBuildingState& s = BuildingState(b);
    s = TBuildingState{};
    s.Owner = d.Owner;
    s.OwnerGroup = d.OwnerGroup;
    s.Coat = d.Coat;
    // The range test on the owner must precede the record lookup. An owner that wears the hero's
    // coat passes it on to its building.
    if (s.Owner >= 0 && s.Owner <= MapArmyCount && MapArmy(s.Owner).LinkKind == TArmyLinkKind::HeroCoat &&
        s.Owner >= 1 && MapArmyDefs[s.Owner].LinkedArmy == 0 && HeroCoatOfArms() >= 0)
        s.Coat = HeroCoatOfArms();
    // A building marked for the hero's class belongs to the hero, whatever owner the definition
    // names.
    if (HeroClass >= 1 && HeroClass <= HeroClassCount && d.OwnedByHeroClass[HeroClass - 1] != 0) {
        s.Owner = 0;
        s.OwnerGroup = 0;
        s.Coat = std::max(0, HeroCoatOfArms());
    }
    s.Undiscovered = d.StateByte305;
    s.ClosedByEvent = d.Known;
    s.Byte280 = s.Byte281 = s.HealingOpen = s.Byte329 = 1;
    const int32_t g = BuildingObjectIndex(b);
    EmptyArmy(g);
    TMapArmy& garrison = MapArmy(g);
    s.FireValue = d.FireValue;
    s.WallValue = d.WallValue;
    s.FortValue = d.FortValue;
    garrison.Coat = s.Coat;
    garrison.Gold = d.Gold + d.Income;
    // The trial days of EconomyPreRun start from this stock, and that procedure sets the same
    // amounts again afterwards.
    if (MapStoryHeader.EconomyPreRun != 0) {
        if (d.ServiceFlags[ServiceFortified] != 0)
            s.StoredGold = SaturatedAdd16(0, d.Gold + d.Income);
        if (d.ServiceFlags[ServiceTax] != 0)
            s.StoredGold = SaturatedAdd16(0, d.Gold);
    }
    garrison.UnitCount = 0;
    for (int q = 0; q < EntryUnitCount; ++q) {
        const TUnitEntry& e = d.Garrison[q];
        for (int32_t n = 0; e.UnitType != 0 && n < e.Count; ++n) {
            const int32_t slot = AddUnitOfTypeToArmy(g, e.UnitType, HireCategoryOf(e.HireCategory), e.Extra);
            // The break ends this entry only, so later entries are still tried. Count is a number
            // of units for every entry here; no leader is raised.
            if (slot < 1)
                break;
            RecalcUnit(ArmyUnit(g, slot), RecalcGivenKit, e.RecalcArg);
        }
    }
    garrison.Active = d.GarrisonInactive != 0 ? 0 : 1;
    // The building's number goes into the seed, so the unit picks below do not hang on how many
    // random numbers were drawn before.
    ReseedFromMapTime(b, 0, 0);
    for (int i = 0; i < HireSlotCount; ++i) {
        const THireSlotDef& def = d.HireSlotDefs[i];
        // A slot with no starting count stays empty and draws no random unit.
        if (def.StartCount == 0)
            continue;
        s.HireSlots[i].Available = def.StartCount;
        s.HireSlots[i].UnitType = static_cast<int16_t>(PickFromUnitPool(def.UnitType));
    }
    for (int k = 0; k < EntryItemCount; ++k)
        AppendToBag(g, d.GarrisonItems[k]);
    AutoEquipArmy(g);
    ArrangeArmyFormation(g, FormationRandom);
}

int32_t PickFromUnitPool(int32_t value) {
    // Values below 250 are unit types themselves. Values 250 to 258 name pools 0 to 8, so 252
    // picks from pool 2, and larger values give 0.
    if (value < 250)
        return value;
    if (value > 258)
        return 0;
    const TIntArray& pool = WeightedUnitPools[static_cast<size_t>(value - 250)];
    const int32_t count = pool.empty() ? 0 : pool[0];
    // Element 0 of a pool is its number of entries, which follow from index 1. An empty pool, or a
    // count larger than the entries present, gives 0 instead of reading past the end.
    if (count < 1 || static_cast<size_t>(count) >= pool.size())
        return 0;
    return pool[static_cast<size_t>(MapRandomInt(count) + 1)];
}

bool UpdateArmyStationary(int32_t army) {
    TMapArmy& m = MapArmy(army);
    bool stationary = true;
    // An army other than the player's with neither area points nor a target stays put. In the
    // remaining cases only a single area point of radius 0 makes an army stationary, so a player's
    // army without area points is not.
    if (army == PlayerArmyIndex || m.AreaPointCount != 0 || m.TargetKind != TArmyTargetKind::None)
        stationary = m.AreaPointCount == 1 && m.AreaPoints[0].Radius == 0;
    m.Stationary = stationary ? 1 : 0;
    return stationary;
}

void RequestReplanning(int32_t army, int32_t priority) {
    const TMapArmy& m = MapArmy(army);
    // An army with nowhere to go, or tied to one spot, is left out of the queue without an error.
    if (army != PlayerArmyIndex && m.AreaPointCount == 0 && m.TargetKind == TArmyTargetKind::None)
        return;
    if (m.AreaPointCount == 1 && m.AreaPoints[0].Radius == 0)
        return;
    if (army < 0 || static_cast<size_t>(army) >= ReplanPriorities.size())
        throw CampaignError("replanning request of army " + std::to_string(army) + " without a queue entry");
    int32_t& pending = ReplanPriorities[static_cast<size_t>(army)];
    // Only a higher priority replaces a waiting one: with 3 pending, 5 is taken and 2 ignored. A
    // priority of 0 or less is never entered.
    if (pending >= priority)
        return;
    // ReplanWaiting counts armies, not requests, so it grows only when an entry leaves 0.
    if (pending == 0)
        ++ReplanWaiting;
    pending = priority;
}

void ActivateArmy(int32_t a, int32_t b) {
    TMapArmy& m = MapArmy(a);
    m.Active = 1;
    m.Defeated = 0;
    m.DefeatTime = 0;
    // With a building number the army appears at that building; otherwise it returns where its
    // record last placed it.
    if (b > 0) {
        const TMapBuilding& d = MapBuildings[b];
        m.X = d.X;
        m.Y = d.Y;
        m.Z = d.Z;
        m.CellX = static_cast<uint16_t>(RoundToInt64(m.X));
        m.CellZ = static_cast<uint16_t>(RoundToInt64(m.Z));
        m.Building = b;
        m.AtBuilding = 1;
    } else {
        m.Building = 0;
        m.AtBuilding = 0;
    }
    m.TargetKind = TArmyTargetKind::None;
    // The target is cleared just before, so an army other than the player's without area points
    // enters no request here.
    RequestReplanning(a, 5);
    RestartArmyPath(a, false);
    // The tracker takes the army's cell, so this has to follow the move to the building.
    ArmyTracker(a).SetSinglePoint(static_cast<uint32_t>(ArmyCell(m)));
    m.Byte285 = 0;
    MarkRelationsChanged(a);
    UpdateArmyStationary(a);
    if (m.RebuildOnRespawn != 0) {
        m.UnitCount = 0;
        for (int32_t s = 1; s <= ArmySlots; ++s)
            ArmyUnit(a, s) = TPersonage{};
        std::memset(m.Formation, 0, sizeof m.Formation);
        // Passing false means the leader is not raised: its count gives a number of units, unlike
        // at the start of a campaign.
        AddDefinitionUnits(a, MapArmyDefs[a].Units, false);
        const int32_t percent = MapArmyDefs[a].StrengthPercent;
        if (percent != 0) {
            UpdateArmySummary(a);
            // Strengthen step by step until the hero's share is reached: the share is tested after every
            // level-up and every added unit. Stop when a whole pass raises neither a level, the unit count
            // nor the army's strength.
            const auto belowShare = [&] {
                // The product is widened to 64 bits so it cannot overflow. With a hero strength of
                // 2000 and 75 percent, the army is strengthened until it reaches 1500.
                return static_cast<int64_t>(MapArmy(0).Strength) * percent / 100 > m.Strength;
            };
            bool progress = true;
            while (progress && belowShare()) {
                progress = false;
                for (int32_t i = 1; i <= m.UnitCount && i <= ArmySlots && belowShare(); ++i) {
                    TPersonage& unit = ArmyUnit(a, i);
                    const int32_t level = unit.CurLevel, before = m.Strength;
                    // The experience is put at the next level's mark before the level-up is asked
                    // for.
                    unit.Experience = unit.NextLevelExp;
                    LevelUpArmyUnit(a, i, 0);
                    UpdateArmySummary(a);
                    progress = progress || unit.CurLevel != level || m.Strength != before;
                }
                // Units are added only below 12, so a larger army can grow through levels alone.
                // The new unit copies the type and hire category of a random member.
                if (belowShare() && m.UnitCount >= 1 && m.UnitCount < 12) {
                    const int32_t before = m.Strength, count = m.UnitCount;
                    const TPersonage& model = ArmyUnit(a, MapRandomInt(m.UnitCount) + 1);
                    CreateNamedUnit(a, model.Index, model.HireCategory);
                    UpdateArmySummary(a);
                    progress = progress || m.Strength != before || m.UnitCount != count;
                }
            }
        }
    } else {
        // Only the leader stays: the other slots are emptied, or the summary would count them back.
        m.UnitCount = 1;
        for (int32_t s = 2; s <= ArmySlots; ++s)
            ArmyUnit(a, s) = TPersonage{};
        RecalcUnit(ArmyUnit(a, 1), RecalcRandomKit, -1);
    }
    ArrangeArmyFormation(a, FormationRandom);
    // The model is refreshed last, when the units and the formation are final.
    CampaignView.UpdateArmyModel(a);
}

// Bit k of the mask puts a building into BuildingKindLists[k]. For example, 15 means lists 0 to 3,
// and 527 = 512 + 15 adds list 9 to them.
uint32_t BuildingKindMask(int32_t kind) {
    switch (kind) {
    case bkTown:
    case bkCastle:
        return 15;
    case bkFort:
        return 527;
    case bkMonastery:
        return 51;
    case bkChurch:
        return 48;
    case bkChapel:
        return 312;
    case bkVillage:
    case bkFarm:
    case bkHouse:
        return 3840;
    case bkTavern:
    case bkMarket:
    case bkPort:
        return 448;
    // 30208 = 16384 + 8192 + 4096 + 1024 + 512, so lists 9, 10, 12, 13 and 14; the next case lacks
    // 512 and so list 9.
    case bkRuin:
        return 30208;
    case bkCementry:
    case bkAltar:
        return 29696;
    default:
        return 0;
    }
}

void AddBuildingToKindLists(int32_t building, uint32_t mask) {
    for (size_t k = 0; k < BuildingKindLists.size(); ++k) {
        if ((mask & (1u << k)) == 0)
            continue;
        TIntArray& list = BuildingKindLists[k];
        // The count element is created here if the list was never started, so this also works
        // before BuildKindLists. Adding building 7 to {1, 4} gives {2, 4, 7}.
        if (list.empty())
            list.push_back(0);
        list.push_back(building);
        list[0] += 1;
    }
}

void BuildBuildingDependents() {
    BuildingDependents.assign(static_cast<size_t>(BuildingCount) + 1, TIntArray{});
    for (int32_t p = 1; p <= BuildingCount; ++p) {
        const TMapBuilding& village = MapBuildings[p];
        // The kind tests here and below compare ranges, so they depend on the order of the
        // building kinds. Buildings without a title take no part on either side.
        if (MapBuildingTexts[p].Title.empty() || village.Kind < bkVillage || village.Kind > bkMarket)
            continue;
        // The cast to 16 unsigned bits keeps a negative x from spreading its sign over the z half.
        const int32_t pCell =
            (static_cast<int32_t>(village.CellZ) << 16) | static_cast<uint16_t>(village.CellX);
        for (int32_t q = 1; q <= BuildingCount; ++q) {
            const TMapBuilding& castle = MapBuildings[q];
            if (q == p || MapBuildingTexts[q].Title.empty() || castle.InfluenceRadius <= 0 ||
                castle.Kind > bkChurch)
                continue;
            const int32_t qCell =
                (static_cast<int32_t>(castle.CellZ) << 16) | static_cast<uint16_t>(castle.CellX);
            // The index is the building under influence, and its list holds those whose radius
            // reaches it. With a radius of 300, a distance of exactly 300 still counts.
            if (CellDistance(qCell, pCell) <= castle.InfluenceRadius)
                BuildingDependents[static_cast<size_t>(p)].push_back(q);
        }
    }
}

void ResetCampaignSetup() {
    // The map set was created from the grid, so it is freed while the grid still exists. Clearing
    // the struct then leaves no cost grid for InitCampaignMap to find.
    PF_FreeMapSet(CampaignMapSet);
    CampaignMapSet = TPFMapSet{};
    PathGrid.reset();
    PathLimit = 0;
    PathGridLimit = 0;
    SavedEventStates.clear();
    SavedGameVersion = 0;
}
