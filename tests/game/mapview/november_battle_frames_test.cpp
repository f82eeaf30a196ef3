// The sample scenario November_Battle driven by the map frame without a device: loaded, entered through
// EnterMapScreen, the hero routed to the town nearest him, then 600 frames of 33 ms at game speed 4.
#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_install.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/target_choice.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/map_army_loop.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/map_screen_flags.h"
#include "game/party/building_window.h"
#include "game/shell/frame_tick.h"
#include "game/shell/presentation.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_processor.h"
#include "tests/support/content_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Both clock callbacks below return this number. It changes only where the fixture or the test
// sets it, so the machine's speed has no effect on the frames.
uint32_t ticks = 0;
uint32_t Ticks() {
    return ticks;
}
uint32_t InterfaceClock(bool) {
    return ticks;
}

// Needs the loaded scenario, since the map size, landscape and buildings come from it. Both loops
// include n, so a map of size n gets n + 1 cells each way.
void FlatMapCells() {
    const int32_t n = MapInitData.MapSize;
    for (int32_t x = 0; x <= n; ++x)
        for (int32_t z = 0; z <= n; ++z) {
            const TLandscapeVertex& v = LandscapeAt(x, z);
            TMapCell& c = MapCellAt(x, z);
            c = TMapCell{};
            c.X = static_cast<float>(x);
            c.Z = static_cast<float>(z);
            const uint8_t k = v.TerrainKind;
            const bool cliff = k == 3 || k == 5 || k == 7 || k == 9 || k == 11 || k == 12;
            // Water level with the ground counts as dry: level 5 over height 5 leaves the cost at
            // 10, level 6 makes it 0. A dry cliff costs 0 too but keeps place kind 7.
            const bool water = v.WaterLevel > v.Height;
            c.TerrainCost = c.BasePathCost = c.PathCost = cliff || water ? 0 : 10;
            c.PlaceKind = water ? 1 : 7;
        }
    for (int32_t b = 1; b <= MapBuildings.Count; ++b) {
        const TMapBuilding& d = MapBuildings[b];
        // A building whose cell lies off the grid is passed over, so nothing outside the grid is
        // written. If two share a cell, the later number stays.
        if (d.CellX >= 0 && d.CellX <= n && d.CellZ >= 0 && d.CellZ <= n)
            MapCellAt(d.CellX, d.CellZ).Building = static_cast<uint16_t>(b);
    }
}

class NovemberBattleFrames : public testing::Test {
protected:
    void SetUp() override {
        const std::string game = std::string(VELMORA_RUN_FOLDER) + "/";
        UseGameFolder(game);
        LoadContentDatabase();
        LoadAIOptions();
        ticks = 100000;
        GameClockProc = InterfaceClock;
        SetTickSource(Ticks);
        InstallCampaignRoutines();
        ResetMapScreen();
        ClearPresentationTasks();
        // The building window the hero's arrival opens; the request stays in the processor's list.
        GUIProcessor = &processor;
        ::BuildingWindow = &buildingWindow;
        // A failed load ends SetUp here and the test body does not run, as the steps below work on
        // the loaded map. TearDown still runs.
        ASSERT_TRUE(LoadScenarioMap(game + "Scenarios/November_Battle.ToV"));
        HeroClass = 1;
        FlatMapCells();
        InitPathGrid();
        InitCampaignMap(false, 0);
        // The walk without the story: no story event fires over it.
        StoryEventCount = 0;
    }
    // The globals must let go of the processor and the window before those members are destroyed
    // with the fixture.
    void TearDown() override {
        SetTickSource(nullptr);
        ResetGameClock();
        ResetMapScreen();
        ClearPresentationTasks();
        ::BuildingWindow = nullptr;
        BuildingWin = TBuildingWindowState{};
        GUIProcessor = nullptr;
        PendingArmies.clear();
        MapHeld = false;
        MapPaused = false;
        MapClockStart = 0;
        HeroTargetBuilding = 0;
        ReleaseContentTables();
    }
    // The buildings whose window the frames asked to open.
    std::vector<int32_t> BuildingsOpened() const {
        // The building number is read from BuildingWin at the time of this call, not from the
        // request, so two requests would list the current building twice. The list's length tells
        // how often the window was asked for.
        std::vector<int32_t> opened;
        for (const TGUI_Request& r : processor.RequestList)
            if (r.Window == &buildingWindow && r.Code == GUI_STATE_OPEN)
                opened.push_back(BuildingWin.CurrentBuilding);
        return opened;
    }

    TGUI_Processor processor{"november frames"};
    TGUI_GraphicWindow buildingWindow{nullptr, "Building_Window"};
};

TEST_F(NovemberBattleFrames, TheHeroWalksToTheTownAtSpeedFour) {
    EnterMapScreen();
    EXPECT_EQ(MapPickState, TMapPickState::Requested);
    EXPECT_EQ(MapClockStart, 0);
    // The run control and speed 4 as the HUD would set them.
    MapPaused = false;
    MapSpeedFactor = 4;
    MapSpeedStep = 200000;
    // The hero's own town b1 lies about 29 cells away.
    const int32_t town = 1;
    ASSERT_EQ(BuildingState(town).Owner, 0);
    HeroTargetBuilding = town;
    HeroTargetCell = {static_cast<uint16_t>(MapBuildings[town].CellX),
                      static_cast<uint16_t>(MapBuildings[town].CellZ)};
    ASSERT_TRUE(PlanArmyRoute(0));
    std::vector<std::pair<float, float>> start;
    std::vector<bool> walking;
    // Starting at army 0, the hero, keeps list index and army number the same. An army without key
    // points at this moment is not expected to move.
    for (int32_t a = 0; a <= MapArmyCount; ++a) {
        start.emplace_back(MapArmy(a).X, MapArmy(a).Z);
        walking.push_back(ArmyTracker(a).KeyPointCount > 0);
    }
    const int64_t startTime = MapTime;
    int64_t summed = 0;
    for (int32_t frame = 0; frame < 600; ++frame) {
        // Time moves on before the frame, so each frame finds 33 ms passed; 600 frames take the
        // clock from 100000 to 119800.
        ticks += 33;
        MapScreenFrame();
        summed += MapFrameDelta;
    }
    // Map time may advance only by the deltas the frames report. A held frame that kept an old
    // delta would push the sum too high.
    EXPECT_EQ(MapTime - startTime, summed);
    EXPECT_GT(summed, 0);
    // The hero reached his town and its window opened once, which holds the map.
    EXPECT_EQ(MapArmy(0).Building, town);
    EXPECT_EQ(BuildingsOpened(), (std::vector<int32_t>{town}));
    EXPECT_TRUE(MapHeld);
    int32_t walkers = 0;
    for (int32_t a = 1; a <= MapArmyCount; ++a) {
        // Armies that became inactive on the way are skipped. The count after the loop keeps the
        // check from passing with no army examined.
        if (!walking[static_cast<size_t>(a)] || MapArmy(a).Active == 0)
            continue;
        ++walkers;
        EXPECT_TRUE(MapArmy(a).X != start[static_cast<size_t>(a)].first ||
                    MapArmy(a).Z != start[static_cast<size_t>(a)].second)
            << a;
    }
    EXPECT_GT(walkers, 0);
}

} // namespace
