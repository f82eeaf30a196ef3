// The assault window driven through the real window layer over a fake map window, with the sample window
// description of the run folder and a campaign built in code: the preview (a trial start and settlement in
// the battle engine) and its copy-back, the blur of the first frame, the two shortcut keys, declining
// (every unit byte back, the hero sent to his last free cell without a drawn route) and confirming (the
// battle loading screen opened).
#include "engine/support_folders.h"
#include "game/battle/battle_state.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_state.h"
#include "game/mapview/assault_window.h"
#include "game/mapview/hero_contacts.h"
#include "game/party/army_panel.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "tests/support/campaign_battles.h"
#include "tests/support/screen_driver.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t Garrison = 2; // the garrison army of building 1 beside one field army

bool SameBlock(int32_t army, const TArmyRoster& copy) {
    return std::memcmp(ArmyUnits.at(ArmyIndex(army)).data(), copy.data(), sizeof(TArmyRoster)) == 0;
}

class AssaultScreen : public GuiFixture {
protected:
    static inline std::vector<std::pair<int32_t, bool>> HandlerLog; // (code, blur on when called)
    static inline TBattleArmy* Sides = nullptr;
    static inline int32_t BlurPass = -1;

    void SetUp() override {
        GuiFixture::SetUp();
        MainRender = Render;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        WindowsPath = InterfacePath + "Windows\\";
        ShadersPath = InterfacePath + "Shaders\\";
        InstallFakeCampaignMap();
        BuildMovementWorld(1, 1);
        ResetBattleSidesCampaign();
        ResetHeroContacts();
        changes.clear();
        HandlerLog.clear();
        MapHeld = false;
        HeroRouteDisplayRequest = THeroRouteDisplay::Nothing;

        // Hero: champions, slots 1..3 fit to fight, slot 4 at health 1; garrison: guards in slots 1..2. Each
        // unit carries a previous battle's values.
        const int16_t heroHealth[] = {40, 30, 20, 1};
        for (int32_t s = 1; s <= 4; ++s)
            Leftovers(PutChampion(PlayerArmyIndex, s), heroHealth[s - 1], s);
        for (int32_t s = 1; s <= 2; ++s)
            Leftovers(PutGuard(Garrison, s), 25, 10 + s);
        original[0] = ArmyUnits.at(ArmyIndex(PlayerArmyIndex));
        original[1] = ArmyUnits.at(ArmyIndex(Garrison));

        // The sides the map's contact check prepared for the hero's fight.
        Sides = BattleSetupArmies.data();
        PrepareBattleSide(PlayerArmyIndex, false, Sides[0]);
        PrepareBattleSide(Garrison, true, Sides[1]);

        CreateAssaultWindow();
        ASSERT_NE(AssaultWindow, nullptr);
        T3D_Scene* scene = Render->Scene_Get(AssaultWindow->Scene);
        ASSERT_NE(scene, nullptr);
        BlurPass = scene->AddPass("BLUR", 0, 0, 0, 0);
        scene->EnablePass("BLUR", false);
        AssaultWindow->Handler = [](int32_t code, TGUI_Window* window) {
            HandlerLog.emplace_back(code, BlurOn());
            AssaultWindowProc(code, window);
        };
        map = MakeWindow(WindowNames::Map);
        MakeWindow(WindowNames::BattleLoading);
        OpenRoot(map);
        RunFrame();
        TakeLog();
    }
    void TearDown() override {
        DestroyAssaultWindow();
        ResetHeroContacts();
        ResetBattleSidesCampaign();
        ResetMovementWorld();
        MainRender = nullptr;
        GuiFixture::TearDown();
    }

    // The state changes of the map and battle loading windows (opened or closed) so far.
    const std::vector<std::string>& Requests() {
        for (const std::string& entry : TakeLog())
            if ((entry.starts_with("Map_Window:") || entry.starts_with("BattleLoading_Window:")) &&
                (entry.ends_with(":OPEN") || entry.ends_with(":CLOSE")))
                changes.push_back(entry);
        return changes;
    }
    std::vector<std::string> changes;

    static bool BlurOn() {
        T3D_Scene* scene = MainRender->Scene_Get(AssaultWindow->Scene);
        return scene->PassEnabled.at(static_cast<size_t>(BlurPass)) != 0;
    }
    static void Leftovers(TPersonage& u, int16_t health, int32_t mark) {
        u.CurHits = health;
        u.BattleHits = 0;
        u.BattleExp = 1000 + mark;
        u.Outcome = ocWounded;
        u.SettleValue = 99;
    }
    // Opens the window as the map's contact check does, during a frame of the map.
    void Open() {
        OnHandler(map, [](int32_t) { OpenAssaultWindow(); });
        RunFrame();
        OnHandler(map, nullptr);
        RunFrame();
        ASSERT_EQ(WindowStack.back(), AssaultWindow);
    }
    TGUI_Button* Button(const char* name) {
        return dynamic_cast<TGUI_Button*>(AssaultWindow->FindObject(name));
    }
    bool IsOpen() const { return !WindowStack.empty() && WindowStack.back() == AssaultWindow; }

    TGUI_Window* map = nullptr;
    TArmyRoster original[2];
};

// The trial start leaves the armies placed as they enter the fight: each fit unit takes its health, health
// cap and battle experience from there, its outcome and settled value cleared; the settlement measures the
// sides (their strengths) on the trial state, not on the set-up sides.
TEST_F(AssaultScreen, OpeningHoldsTheMapAndPreviewsTheArmiesAsTheyEnterTheFight) {
    MapClockStart = 1234;
    Open();
    EXPECT_TRUE(MapHeld);
    EXPECT_EQ(MapClockStart, 0);
    int32_t copied = 0;
    for (const TBattleArmy& side : BattleState.Armies) {
        EXPECT_GT(side.Strength, 0) << side.Owner;
        for (int32_t u = 1; u <= side.StartCount; ++u) {
            const TPersonage& fought = side.Units[u - 1];
            const TPersonage& unit = ArmyUnit(side.Owner, side.SourceSlots[u - 1]);
            SCOPED_TRACE(testing::Message() << side.Owner << "/" << side.SourceSlots[u - 1]);
            EXPECT_EQ(unit.CurHits, fought.CurHits);
            EXPECT_GT(unit.BattleHits, 0);
            EXPECT_EQ(unit.BattleHits, fought.BattleHits);
            EXPECT_EQ(unit.BattleExp, fought.BattleExp);
            EXPECT_EQ(unit.Outcome, 0);
            EXPECT_EQ(unit.SettleValue, 0);
            ++copied;
        }
    }
    EXPECT_EQ(copied, 5) << "three of the hero's units, two of the garrison's";
    // A unit at health 1 keeps every byte.
    EXPECT_EQ(std::memcmp(&ArmyUnit(PlayerArmyIndex, 4), &original[0][3], sizeof(TPersonage)), 0);
    // The set-up sides the battle loading screen starts from are not the settlement's.
    EXPECT_EQ(Sides[0].Units[0].CurHits, 40);
    EXPECT_EQ(Sides[0].Strength, 0);
}

TEST_F(AssaultScreen, TheBlurIsTakenFromTheFirstFrameOnly) {
    Open();
    RunFrame();
    RunFrame();
    std::vector<std::pair<int32_t, bool>> calls;
    for (const auto& entry : HandlerLog)
        if (entry.first == GUI_STATE_OPEN || entry.first == GUI_STATE_ACTIVE)
            calls.push_back(entry);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], (std::pair<int32_t, bool>{GUI_STATE_OPEN, false}));
    EXPECT_EQ(calls[1], (std::pair<int32_t, bool>{GUI_STATE_ACTIVE, true}));
    for (size_t i = 2; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], (std::pair<int32_t, bool>{GUI_STATE_ACTIVE, false})) << i;
}

TEST_F(AssaultScreen, EscapeDeclinesLeavingBothArmiesAsTheyWereAndSendsTheHeroBack) {
    PendingArmies = {-1, 0, 1};
    HeroTargetBuilding = 1;
    MapClickPending = TMapClick::Pending;
    HeroLastFreeCell = {140, 150};
    Open();
    EXPECT_FALSE(SameBlock(PlayerArmyIndex, original[0])); // the preview's copy-back changed them
    TGUI_Button* no = Button("b_No");
    ASSERT_NE(no, nullptr);

    KeyDown(SDL_SCANCODE_ESCAPE);
    RunFrame();
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(no->Current, no->DownImage); // shown pressed while held
    KeyUp(SDL_SCANCODE_ESCAPE);
    RunFrame();
    RunFrame();
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(SameBlock(PlayerArmyIndex, original[0]));
    EXPECT_TRUE(SameBlock(Garrison, original[1]));
    EXPECT_TRUE(PendingArmies.empty());
    EXPECT_FALSE(MapHeld);
    EXPECT_EQ(MapClickPending, TMapClick::None);
    EXPECT_EQ(HeroTargetBuilding, 0);
    EXPECT_EQ(HeroTargetCell.Column, 140);
    EXPECT_EQ(HeroTargetCell.Row, 150);
    EXPECT_GT(ArmyPathTrackers.at(0).KeyPointCount, 0); // the hero walks back
    const TArmyMotionState& motion = ArmyMotionStates.at(0);
    EXPECT_EQ(motion.StepProgress1, 0);
    EXPECT_EQ(motion.StepProgress2, 0);
    EXPECT_EQ(motion.SegmentStartX, MapArmy(0).X);
    EXPECT_EQ(motion.SegmentStartZ, MapArmy(0).Z);
    EXPECT_EQ(HeroRouteDisplayRequest, THeroRouteDisplay::Nothing); // no route drawn
    EXPECT_TRUE(Requests().empty());
}

TEST_F(AssaultScreen, SpaceConfirmsClosingBothWindowsAndOpeningTheBattleLoading) {
    Open();
    TGUI_Button* yes = Button("b_Yes");
    ASSERT_NE(yes, nullptr);
    KeyDown(SDL_SCANCODE_SPACE);
    RunFrame();
    EXPECT_EQ(yes->Current, yes->DownImage);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(IsOpen());
    KeyUp(SDL_SCANCODE_SPACE);
    RunFrame();
    RunFrame();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"Map_Window:CLOSE", "BattleLoading_Window:OPEN"}));
    EXPECT_FALSE(IsOpen());
    // Closing put the armies back for the real battle.
    EXPECT_TRUE(SameBlock(PlayerArmyIndex, original[0]));
    EXPECT_TRUE(SameBlock(Garrison, original[1]));
}

} // namespace
