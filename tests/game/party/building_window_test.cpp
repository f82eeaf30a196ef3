// The building window driven through the real window layer over a fake map window, with the sample window
// description of the run folder and a campaign built in code: the opening camera move and the blur of its
// last frame, Escape and the closing move back to the exact camera pose, the refusal while a presentation
// task waits, and the map screen's question whether a building is open.
#include "engine/game_clock.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/army_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/unit_types.h"
#include "game/mapview/companion_panel.h"
#include "game/mapview/event_outcomes.h"
#include "game/mapview/map_screen.h"
#include "game/party/building_window.h"
#include "game/party/drag_state.h"
#include "game/party/inventory.h"
#include "game/shell/hint_frames.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/presentation.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/gui_drawing.h"
#include "gui/gui_object.h"
#include "gui/gui_string_list.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "tests/support/interface_texts.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

namespace {

uint32_t Ticks = 0;
uint32_t FakeTicks() {
    return Ticks;
}

class BuildingScreen : public GuiFixture {
protected:
    static inline std::vector<std::pair<int32_t, bool>> HandlerLog; // (code, blur on when called)
    static inline int32_t BlurPass = -1;

    void SetUp() override {
        GuiFixture::SetUp();
        Ticks = 5000;
        previousTicks = SetTickSource(FakeTicks);
        MainRender = Render;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        WindowsPath = InterfacePath + "Windows\\";
        ShadersPath = InterfacePath + "Shaders\\";
        InstallFakeCampaignMap();
        BuildMovementWorld(1, 1);
        HandlerLog.clear();
        // The town's theme (6) by day and by night, so that the opening has one to play.
        savedSound = SoundEnabled;
        SoundEnabled = true;
        MusicTracks.assign(3, TMusicTrack{});
        MusicTracks[1] = TMusicTrack{1, 6, 1, 0, 60000};
        MusicTracks[2] = TMusicTrack{1, 6, 2, 0, 60000};
        MapHeld = false;
        PresentationTasks.clear();

        TMapBuilding& town = MapBuildings[1];
        town.Kind = bkTown;
        town.ModelType = 1;
        town.X = 40;
        town.Y = 2;
        town.Z = 60;
        town.Yaw = 3.0f;
        MapBuildingTexts[1].Title = u"Harwick # the sample town";
        MapArmy(PlayerArmyIndex).Building = 1;
        HeroTargetBuilding = 1;
        MapCamera.Distance = 100;
        MapCamera.Yaw = 3.0f;
        MapCamera.Pitch = 0.7f;
        MapCamera.TargetX = -150;
        MapCamera.TargetY = 0;
        MapCamera.TargetZ = -150;

        CreateBuildingWindow();
        ASSERT_NE(BuildingWindow, nullptr);
        T3D_Scene* scene = Render->Scene_Get(BuildingWindow->Scene);
        ASSERT_NE(scene, nullptr);
        BlurPass = scene->AddPass("BLUR", 0, 0, 0, 0);
        scene->EnablePass("BLUR", false);
        // The interface pass that draws the scene's 2D list, as the start-up's scene has it.
        scene->Pass(scene->AddPass("GUI", 0, 0, 0, 0))->SetDraw2D(true);
        BuildingWindow->Handler = [](int32_t code, TGUI_Window* window) {
            HandlerLog.emplace_back(code, BlurOn());
            BuildingWindowProc(code, window);
        };
        map = MakeWindow(WindowNames::Map);
        OpenRoot(map);
        RunFrame();
    }
    void TearDown() override {
        DestroyBuildingWindow();
        SoundEnabled = savedSound;
        MusicTracks.clear();
        ResetMusic();
        PresentationTasks.clear();
        ResetMovementWorld();
        MainRender = nullptr;
        SetTickSource(previousTicks);
        GuiFixture::TearDown();
    }

    static bool BlurOn() {
        T3D_Scene* scene = MainRender->Scene_Get(BuildingWindow->Scene);
        return scene->PassEnabled.at(static_cast<size_t>(BlurPass)) != 0;
    }
    void Open() {
        OnHandler(map, [](int32_t) { OpenBuildingWindow(1); });
        RunFrame();
        OnHandler(map, nullptr);
        RunFrame();
    }
    // Frames until the game clock has moved on by ms.
    void RunFor(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 250) {
            Ticks += 250;
            RunFrame();
        }
        RunFrame();
    }
    bool IsOpen() const { return !WindowStack.empty() && WindowStack.back() == BuildingWindow; }

    TGUI_Window* map = nullptr;
    TickSource previousTicks = nullptr;
    bool savedSound = false;
};

TEST_F(BuildingScreen, OpeningFliesToTheBuildingAndBlursTheMapOnceTheMoveEnds) {
    const TBuildingPose before = CurrentMapPose();
    Open();
    ASSERT_TRUE(IsOpen());
    EXPECT_TRUE(MapHeld);
    EXPECT_EQ(BuildingWin.CurrentBuilding, 1);
    EXPECT_EQ(BuildingWin.BackgroundPicture, 12);
    EXPECT_GE(SpecialThemeIndex, 1) << "the town's theme plays over the music";
    // Half way: the camera is between the poses, nothing blurred yet.
    RunFor(500);
    EXPECT_GT(MapCamera.Distance, 34.0f);
    EXPECT_LT(MapCamera.Distance, 100.0f);
    EXPECT_FALSE(BlurOn());
    RunFor(750);
    EXPECT_FLOAT_EQ(MapCamera.Distance, 34.0f);
    EXPECT_FLOAT_EQ(MapCamera.Pitch, 0.4f);
    EXPECT_FLOAT_EQ(MapCamera.TargetX, -40.0f);
    EXPECT_FLOAT_EQ(MapCamera.TargetY, -7.0f);
    EXPECT_FLOAT_EQ(MapCamera.TargetZ, -60.0f);
    // The blur was switched on at the end of the move and off again by the first active frame.
    bool blurredActive = false;
    for (const auto& [code, blur] : HandlerLog)
        if (code == GUI_STATE_ACTIVE && blur)
            blurredActive = true;
    EXPECT_TRUE(blurredActive);
    EXPECT_FALSE(BlurOn());
    EXPECT_EQ(BuildingWindow->State, GUI_STATE_ACTIVE);
    auto* name = dynamic_cast<TGUI_Label*>(BuildingWindow->FindObject("c_Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Text, u"Harwick");
    (void)before;
}

TEST_F(BuildingScreen, EscapeLeavesAndTheCameraReturnsToTheShiftedPoseExactly) {
    Open();
    RunFor(1250);
    ASSERT_EQ(BuildingWindow->State, GUI_STATE_ACTIVE);
    const TBuildingPose start = BuildingWin.Poses.From;
    // The short turn: the camera's yaw 3 was shifted by 2 pi towards the building's view yaw -3.
    EXPECT_FLOAT_EQ(start[1], 3.0f - 2 * std::numbers::pi_v<float>);
    KeyDown(SDL_SCANCODE_ESCAPE);
    RunFrame();
    EXPECT_TRUE(IsOpen());
    KeyUp(SDL_SCANCODE_ESCAPE);
    RunFrame();
    EXPECT_FALSE(MapHeld);
    EXPECT_EQ(BuildingWin.CurrentBuilding, 0);
    EXPECT_EQ(HeroTargetBuilding, 0);
    EXPECT_EQ(BuildingWindow->State, BuildingClosingMove);
    RunFor(1250);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(CurrentMapPose(), start);
    EXPECT_FLOAT_EQ(MapCamera.Distance, 100.0f);
    EXPECT_FLOAT_EQ(MapCamera.TargetX, -150.0f);
}

TEST_F(BuildingScreen, TheCompanionsAreShownOnTheWayBackOnly) {
    // A portrait left shown: the companions' refresh hides it, the hero having no companion.
    AdditionalPersonage.Portraits[0] = std::make_unique<TGUI_Object>(nullptr);
    AdditionalPersonage.Portraits[0]->Visible = true;
    Open();
    RunFor(1250);
    ASSERT_EQ(BuildingWindow->State, GUI_STATE_ACTIVE);
    EXPECT_TRUE(AdditionalPersonage.Portraits[0]->Visible);
    KeyDown(SDL_SCANCODE_ESCAPE);
    RunFrame();
    KeyUp(SDL_SCANCODE_ESCAPE);
    RunFrame();
    ASSERT_EQ(BuildingWindow->State, BuildingClosingMove);
    RunFor(500);
    EXPECT_FALSE(AdditionalPersonage.Portraits[0]->Visible);
    AdditionalPersonage.Portraits[0].reset();
}

// The map's own widgets hide while the window is open and show again once the closing move has ended.
TEST_F(BuildingScreen, TheMapsWidgetsHideWhileTheWindowIsOpen) {
    TGUI_GraphicWindow mapWidgets(nullptr, "Map_Widgets");
    MapWindow = &mapWidgets;
    Open();
    RunFor(1250);
    ASSERT_EQ(BuildingWindow->State, GUI_STATE_ACTIVE);
    EXPECT_FALSE(mapWidgets.Visible);
    KeyDown(SDL_SCANCODE_ESCAPE);
    RunFrame();
    KeyUp(SDL_SCANCODE_ESCAPE);
    RunFrame();
    RunFor(1250);
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(mapWidgets.Visible);
    MapWindow = nullptr;
}

TEST_F(BuildingScreen, AQueuedPresentationTaskRefusesTheOpening) {
    PresentationTasks.emplace_back();
    MapClickPending = TMapClick::Pending;
    Open();
    EXPECT_FALSE(IsOpen());
    EXPECT_FALSE(MapHeld);
    EXPECT_EQ(BuildingWin.CurrentBuilding, 0);
    EXPECT_EQ(HeroTargetBuilding, 0);
    EXPECT_EQ(MapClickPending, TMapClick::None);
}

TEST_F(BuildingScreen, TheBackgroundShowsTheMiddleBandOfThePicture) {
    const int32_t sprite = BuildingWindow->FindSprite("s_Background");
    ASSERT_GE(sprite, 0);
    const T3D_Sprite* s = Render->Sprite_Get(sprite);
    ASSERT_NE(s, nullptr);
    ASSERT_GE(s->Vertices.size(), 4u);
    float minU = 1, maxU = 0, minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (size_t i = 0; i < 4; ++i) {
        minU = std::min(minU, s->Vertices[i].U);
        maxU = std::max(maxU, s->Vertices[i].U);
        minX = std::min(minX, s->Vertices[i].X);
        maxX = std::max(maxX, s->Vertices[i].X);
        minY = std::min(minY, s->Vertices[i].Y);
        maxY = std::max(maxY, s->Vertices[i].Y);
    }
    EXPECT_FLOAT_EQ(minU, 0.1224f);
    EXPECT_FLOAT_EQ(maxU, 0.8776f);
    EXPECT_FLOAT_EQ(maxX - minX, 1350);
    EXPECT_FLOAT_EQ(maxY - minY, 1000);
}

// A story outcome that sends the hero out of the building: the route goes to the free cell the map
// stored when the hero stepped into the building, not to the building itself.
TEST_F(BuildingScreen, TheHeroSentOutOfTheBuildingHeadsForTheStoredFreeCell) {
    Open();
    RunFor(1250);
    ASSERT_EQ(BuildingWindow->State, GUI_STATE_ACTIVE);
    const TPatrolPoint savedFree = HeroLastFreeCell;
    HeroLastFreeCell = {20, 24};
    HeroTargetCell = {40, 60}; // the building's cell
    HeroMustLeaveBuilding = true;
    RunFrame();
    EXPECT_FALSE(HeroMustLeaveBuilding);
    EXPECT_EQ(HeroTargetCell.Column, 20);
    EXPECT_EQ(HeroTargetCell.Row, 24);
    HeroLastFreeCell = savedFree;
}

// The dragged item follows the pointer over the active window, as in the tent.
TEST_F(BuildingScreen, TheDraggedItemIsDrawnAtThePointer) {
    Open();
    RunFor(1250);
    ASSERT_EQ(BuildingWindow->State, GUI_STATE_ACTIVE);
    TItemSlot source;
    source.Owner = BuildingWindow;
    DragState.Active = 1;
    DragState.Kind = DragItem;
    DragState.SourceSlot = &source;
    DragState.Picture = Render->Sprite_Add(40, 40);
    const int32_t picture = DragState.Picture;
    recorded_drawing::ForgetDrawnSprites();
    RunFrame();
    ResetDragState();
    // The frame's rendering drew the picture.
    const std::vector<T3D_2DCommand> drawn = recorded_drawing::DrawnSprites();
    EXPECT_TRUE(
        std::any_of(drawn.begin(), drawn.end(), [&](const T3D_2DCommand& c) { return c.Left == picture; }));
}

// The tab and exit hints are the shared pointer-entry hint owned by their button: shown again and
// again, they hold one line.
TEST_F(BuildingScreen, TheButtonHintsBelongToTheirButtonAndDoNotPileUp) {
    CreateHintSlots(1);
    ASSERT_TRUE(interface_texts::UseSampleTexts());
    Open();
    RunFor(1250);
    ASSERT_EQ(BuildingWindow->State, GUI_STATE_ACTIVE);
    TGUI_Object* exit = BuildingWindow->FindObject("b_Exit");
    ASSERT_NE(exit, nullptr);
    for (int i = 0; i < 3; ++i) {
        MoveTo(1, 1);
        RunFrame();
        MoveTo(exit->X + exit->Width / 2, exit->Y + exit->Height / 2);
        RunFrame();
    }
    const THint& hint = HintSlots[0];
    EXPECT_EQ(hint.Owner, exit);
    EXPECT_EQ(hint.ShowFlags, HintShowOnOwner);
    EXPECT_EQ(hint.HideFlags, HintHideOffOwner);
    size_t texts = 0;
    for (const THintLine& line : hint.Lines)
        texts += line.Text != nullptr ? 1 : 0;
    EXPECT_EQ(texts, 1u) << "one text block, however often the pointer comes back";
    HintSlots.clear();
}

// The actions tab writes each row's texts into its list: the row's two lines, and the red warning
// when the gold does not cover the cost.
TEST_F(BuildingScreen, TheActionRowsCarryTheirTexts) {
    ASSERT_TRUE(interface_texts::UseSampleTexts());
    TMapBuilding& town = MapBuildings[1];
    town.ServiceFlags[ServiceTax] = 1;
    BuildingState(1).Owner = PlayerArmyIndex;
    BuildingState(1).NextTaxTime = 0;
    TPersonage& hero = ArmyUnit(PlayerArmyIndex, 1);
    hero.BonusSet.Bits[static_cast<size_t>(TBonusType::tFeudal) / 8] |=
        static_cast<uint8_t>(1u << (static_cast<size_t>(TBonusType::tFeudal) % 8));
    Open();
    RunFor(1250);
    ASSERT_EQ(BuildingWindow->State, GUI_STATE_ACTIVE);
    RefreshBuildingWindow(TabActions);
    auto lines = [](int32_t row) {
        std::vector<std::pair<std::u16string, uint32_t>> out;
        auto* list = dynamic_cast<TGUI_StringList*>(
            BuildingWindow->FindObject("Building_SL_Actions[" + std::to_string(row) + "]"));
        if (list == nullptr)
            return out;
        for (int32_t i = 0; i < list->Count; ++i)
            if (!list->Texts[static_cast<size_t>(i)].empty())
                out.emplace_back(list->Texts[static_cast<size_t>(i)],
                                 list->Rows[static_cast<size_t>(i)].Color);
        return out;
    };
    const auto servage = lines(3);
    ASSERT_EQ(servage.size(), 2u);
    EXPECT_EQ(servage[0].first, u"Servage");
    EXPECT_EQ(servage[1].first, u"Collect the servage");
    EXPECT_EQ(servage[0].second, 0xFF000000u);
    auto* list = dynamic_cast<TGUI_StringList*>(BuildingWindow->FindObject("Building_SL_Actions[3]"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Visible);
    EXPECT_EQ(list->X, BuildingWindow->GetValue("s_acSubstrate3.X") + 100);
    EXPECT_EQ(list->Y, BuildingWindow->GetValue("s_acSubstrate3.Y") + 20);
    EXPECT_TRUE(lines(1).empty()) << "rows without an action stay empty";
}

TEST_F(BuildingScreen, ABuildingClosedByAStoryEventIsNotOpen) {
    EXPECT_TRUE(IsBuildingOpen(1));
    BuildingState(1).ClosedByEvent = 1;
    EXPECT_FALSE(IsBuildingOpen(1));
    EXPECT_FALSE(IsBuildingOpen(0));
    EXPECT_FALSE(IsBuildingOpen(99));
}

} // namespace

namespace {

class BuildingCampaign : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(1, 1);
        SetCampaignServices(nullptr);
        InstallCampaignServices();
        TMapBuilding& town = MapBuildings[1];
        town.Kind = bkTown;
        savedOptions = UnitCostOptions;
        savedType = UnitTypes[5];
        UnitCostOptions.RecruitHiring = UnitCostOptions.MercenaryHiring = UnitCostOptions.LeaderHiring = 100;
        UnitTypes[5].Kind = 6;
        UnitTypes[5].MainAction = 4;
        UnitTypes[5].Strength = 50;
        UnitTypes[5].Cost = 40;
        town.ServiceFlags[ServiceHireSlots] = 1;
        THireSlotDef& def = town.HireSlotDefs[0];
        def.UnitType = 5;
        def.OpenToHero = 1;
        def.HireCategory = StoredHireCategory(THireCategory::Mercenary); // a mercenary
        def.MaxCount = 1;
        BuildingState(1).HireSlots[0].UnitType = 5;
        BuildingState(1).HireSlots[0].Available = 1;
        MapArmy(PlayerArmyIndex).Building = 1;
        MapArmy(PlayerArmyIndex).Gold = 5000;
        BuildingWin = TBuildingWindowState();
        BuildingWin.CurrentBuilding = 1;
    }
    void TearDown() override {
        BuildingWin = TBuildingWindowState();
        UnitCostOptions = savedOptions;
        UnitTypes[5] = savedType;
        SetCampaignServices(nullptr);
        ResetMovementWorld();
    }
    TUnitCostOptions savedOptions;
    TPersonage savedType{};
};

TEST_F(BuildingCampaign, HiringTheLastRecruitPaysItsPriceAndRefusesTheNext) {
    UpdateHireAvailability(true);
    ASSERT_EQ(BuildingWin.ActiveHireSlots, 1);
    EXPECT_EQ(BuildingWin.HireCodes[1], HireOk);
    EXPECT_TRUE(HireRefusalHint(1).empty());
    const int32_t price = GetHireCost(1, 1, PlayerArmyIndex);
    ASSERT_GT(price, 0);
    const int32_t units = MapArmy(PlayerArmyIndex).UnitCount;
    ASSERT_TRUE(HireUnit(1));
    EXPECT_EQ(MapArmy(PlayerArmyIndex).Gold, 5000 - price);
    EXPECT_EQ(BuildingState(1).HireSlots[0].Available, 0);
    EXPECT_GT(MapArmy(PlayerArmyIndex).UnitCount, units);
    // The slot stays (forced active) and now says "not available"; a second hire changes nothing.
    EXPECT_EQ(BuildingWin.ActiveHireSlots, 1);
    EXPECT_EQ(BuildingWin.HireCodes[1], HireNotAvailable);
    const int32_t gold = MapArmy(PlayerArmyIndex).Gold;
    EXPECT_FALSE(HireUnit(1));
    EXPECT_EQ(MapArmy(PlayerArmyIndex).Gold, gold);
}

TEST_F(BuildingCampaign, TooLittleGoldRefusesWithoutTouchingAnything) {
    const int32_t price = GetHireCost(1, 1, PlayerArmyIndex);
    ASSERT_GT(price, 0);
    MapArmy(PlayerArmyIndex).Gold = price - 1;
    UpdateHireAvailability(true);
    EXPECT_EQ(BuildingWin.HireCodes[1], HireNoMoney);
    EXPECT_FALSE(HireUnit(1));
    EXPECT_EQ(MapArmy(PlayerArmyIndex).Gold, price - 1);
    EXPECT_EQ(BuildingState(1).HireSlots[0].Available, 1);
}

// The servage row shows what collecting pays: the income times the feudal bonus, plus the stored gold.
TEST_F(BuildingCampaign, TheServageLabelIsWhatCollectingPays) {
    TMapBuilding& town = MapBuildings[1];
    town.ServiceFlags[ServiceTax] = 1;
    town.Income = 10;
    BuildingState(1).Owner = PlayerArmyIndex;
    BuildingState(1).StoredGold = 5;
    BuildingState(1).NextTaxTime = 0;
    TPersonage& hero = ArmyUnit(PlayerArmyIndex, 1);
    hero.BonusSet.Bits[static_cast<size_t>(TBonusType::tFeudal) / 8] |=
        static_cast<uint8_t>(1u << (static_cast<size_t>(TBonusType::tFeudal) % 8));
    const int32_t savedFeudal = BonusValues[static_cast<int32_t>(TBonusType::tFeudal)];
    BonusValues[static_cast<int32_t>(TBonusType::tFeudal)] = 3;
    const auto savedRows = DifficultyOptions;
    for (TDifficultyRow& r : DifficultyOptions)
        r.HeroIncome = 100;
    ASSERT_GT(GetBuildingIncome(PlayerArmyIndex, 1), 0);
    BuildingWin.CurrentTab = TabActions;
    RefreshBuildingActions();
    const TActionRow row = BuildingWin.Actions[2]; // a copy: collecting rebuilds the rows
    ASSERT_EQ(row.Kind, ActionServage);
    const int32_t gold = MapArmy(PlayerArmyIndex).Gold;
    RunBuildingAction(3);
    const int32_t paid = MapArmy(PlayerArmyIndex).Gold - gold;
    EXPECT_EQ(paid, GetBuildingIncome(PlayerArmyIndex, 1) * 3 + 5);
    EXPECT_EQ(row.Cost.empty() ? -1 : std::stoi(row.Cost), paid) << "the label before collecting";
    BonusValues[static_cast<int32_t>(TBonusType::tFeudal)] = savedFeudal;
    DifficultyOptions = savedRows;
}

TEST_F(BuildingCampaign, ATownWithAShopOpensOnTrade) {
    MapBuildings[1].ServiceFlags[ServiceShop] = 1;
    ChooseDefaultBuildingTab();
    EXPECT_TRUE(BuildingWin.Available.Trade);
    EXPECT_EQ(BuildingWin.CurrentTab, TabTrade);
    // The guard keeps the next call from choosing again.
    BuildingWin.CurrentTab = TabNone;
    ChooseDefaultBuildingTab();
    EXPECT_EQ(BuildingWin.CurrentTab, TabNone);
}

} // namespace

namespace {

TEST_F(BuildingCampaign, WithNoRecruitLeftTheHireTabGivesWayToAnother) {
    MapBuildings[1].ServiceFlags[ServiceShop] = 1;
    BuildingState(1).HireSlots[0].Available = 0;
    BuildingWin.CurrentTab = TabHire;
    // Kept buttons: the tab stays.
    UpdateHireAvailability(true);
    EXPECT_EQ(BuildingWin.CurrentTab, TabHire);
    EXPECT_EQ(BuildingWin.HireCodes[1], HireNotAvailable);
    // After a dismissal (buttons not kept) another tab is chosen.
    UpdateHireAvailability(false);
    EXPECT_EQ(BuildingWin.CurrentTab, TabTrade);
}

} // namespace
