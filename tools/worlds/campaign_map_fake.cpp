/*
 * Replaces the campaign's map view and interface clock with recording functions, and builds a
 * small campaign in the game's global tables. The fake functions answer from one shared record,
 * which the installing call empties and hands to the test. Building a world resets the tables,
 * sizes them, fills the cells, makes the path grid and only then sets up the armies. After that a
 * test can place armies elsewhere and give them paths.
 */
#include "tools/worlds/campaign_map_fake.h"

#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_relations.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_tables.h"

namespace {

// The functions below take no context argument, so what they answer and record has to live here.
FakeCampaignMap map;

TGroundPoint Ground(TGroundPoint p, bool) {
    p.Y = map.GroundHeight;
    return p;
}
void Rebuild() {
    ++map.Rebuilds;
}
void Visibility(int32_t object, bool visible) {
    map.ObjectVisibility.emplace_back(object, visible);
}
uint32_t Clock(bool) {
    return map.ClockMs;
}

} // namespace

FakeCampaignMap& InstallFakeCampaignMap() {
    // The object is overwritten in place, so a reference from an earlier call stays valid but sees
    // its settings and records reset.
    map = FakeCampaignMap{};
    MapViewLink.GetGroundPoint = Ground;
    MapViewLink.RebuildTerrainBlocks = Rebuild;
    MapViewLink.SetObjectGroupVisible = Visibility;
    GameClockProc = Clock;
    return map;
}

// The record itself is kept, so its counts can still be read after removal.
void RemoveFakeCampaignMap() {
    ResetMapViewLink();
    GameClockProc = GetGameTime;
}

void FillMapCells(int32_t n, uint8_t cost, uint8_t placeKind) {
    // Both ends are included: n = 300 fills 301 x 301 = 90,601 cells, so the cell table must reach
    // index n.
    for (int32_t x = 0; x <= n; ++x)
        for (int32_t z = 0; z <= n; ++z) {
            TMapCell& c = MapCellAt(x, z);
            c = TMapCell{};
            c.X = static_cast<float>(x);
            c.Z = static_cast<float>(z);
            c.TerrainCost = c.BasePathCost = c.PathCost = cost;
            c.PlaceKind = placeKind;
        }
}

namespace {

// Leaves the map view and clock hooks alone, which lets BuildMovementWorld call it while a fake is
// installed.
void ResetWorldTables() {
    ResetCampaignState();
    ResetCampaignSetup();
    ResetCampaignClock();
    ResetCampaignAIGuard();
    ResetArmyMovement();
    ResetAIOptions();
    ResetCampaignSeams();
    ClearScenarioTables();
    ClearMapCells();
    NearestArmyDistance = 1111;
    PathGridLimit = 0;
}

} // namespace

void ResetMovementWorld() {
    ResetWorldTables();
    RemoveFakeCampaignMap();
}

void ResetCampaignWorlds() {
    ResetMovementWorld();
    map = FakeCampaignMap{};
}

void BuildMovementWorld(int32_t fieldArmies, int32_t buildings, int32_t n) {
    ResetWorldTables();
    MapInitData.MapSize = n;
    MapArmyCount = fieldArmies;
    BuildingCount = GarrisonCount = buildings;
    MapBuildings.Reset(buildings);
    MapBuildingTexts.Reset(buildings);
    MapArmyDefs.Reset(fieldArmies);
    MapArmyTexts.Reset(fieldArmies);
    // The extra entry is army 0, the hero. With 2 field armies and 3 buildings, all is 6 and field
    // is 3: rosters and bags also cover the buildings, while paths and motion cover field armies
    // only.
    const size_t all = static_cast<size_t>(fieldArmies + buildings) + 1,
                 field = static_cast<size_t>(fieldArmies) + 1;
    MapArmies.assign(all, TMapArmy{});
    ArmyUnits.assign(all, TArmyRoster{});
    ArmyItems.assign(all, TIntArray{0});
    ArmyPathTrackers = std::vector<TPF_Tracker>(field);
    ArmyDistances.assign(field, 0);
    ReplanPriorities.assign(field, 0);
    ArmyMotionStates.assign(field, TArmyMotionState{});
    BuildingStates.assign(static_cast<size_t>(buildings) + 1, TBuildingState{});
    RelationMatrix.assign(field, std::vector<TArmyRelation>(field));
    ArmyBuildingRelations.assign(field, std::vector<TBuildingRelation>(static_cast<size_t>(buildings) + 1));
    for (TIntArray& list : BuildingKindLists)
        list.assign(1, 0);
    FillMapCells(n, 10, 7);
    // The flag is raised only around InitPathGrid, so the finished world does not count as a
    // changed scenario.
    ScenarioChanged = true;
    InitPathGrid();
    ScenarioChanged = false;
    PathLimit = n - 128;
    // 720 minutes are 12 hours, matching the hour given to DayPeriodOfHour below; change the two
    // together.
    MapTime = 720 * TicksPerMinute;
    ScheduleClockEvents();
    DayPeriod = DayPeriodOfHour(12);
    for (int32_t a = 0; a <= fieldArmies; ++a) {
        // The tracker is set up before PlaceArmy, which writes the army's cell into it.
        ArmyTracker(a).Init(&CampaignMapSet, PathGridBorder, false);
        TMapArmy& m = MapArmy(a);
        m.Active = 1;
        m.Speed = 10000;
        m.SpeedFloat = 1;
        ArmyUnit(a, 1).Index = 1;
        ArmyUnit(a, 1).CurHits = 10;
        PlaceArmy(a, 150, 150);
    }
}

void PlaceArmy(int32_t army, float x, float z) {
    TMapArmy& m = MapArmy(army);
    m.X = x;
    m.Z = z;
    // The packed cell carries x in its low 16 bits and z in its high 16 bits; the next line shifts
    // it as unsigned, so zeros come in from above.
    m.CellX = static_cast<uint16_t>(PackCell(x, 0, z) & 0xFFFF);
    m.CellZ = static_cast<uint16_t>(static_cast<uint32_t>(PackCell(x, 0, z)) >> 16);
    m.Heading = m.ShownHeading = 0;
    // This replaces any path the army had with its own cell, so call GiveArmyPath after PlaceArmy,
    // not before.
    ArmyTracker(army).SetSinglePoint(static_cast<uint32_t>(ArmyCell(m)));
    ArmyTracker(army).Position = 0;
}

void GiveArmyPath(int32_t army, const std::vector<std::pair<int32_t, int32_t>>& points) {
    TPF_Tracker& t = ArmyTracker(army);
    const TMapArmy& m = MapArmy(army);
    t.KeyPoints.assign(1, TPFKeyPoint{m.CellX, m.CellZ});
    for (const auto& [x, z] : points)
        t.KeyPoints.push_back(TPFKeyPoint{static_cast<uint16_t>(x), static_cast<uint16_t>(z)});
    // The count leaves out point 0: two given points make three entries and a count of 2, which is
    // also the last index.
    t.KeyPointCount = static_cast<int32_t>(points.size());
    RestartArmyPath(army, false);
}
