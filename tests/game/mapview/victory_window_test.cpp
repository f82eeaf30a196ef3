// The battle-result window driven through the real window layer over a fake battle window, with the
// sample window description of the run folder: the trophies four at a time with their arrows, the gold
// trophy's amount and hint, the reward area, the outcome texts, the defeat mode's load button, and the
// Continue and Exit buttons.
#include "engine/support_folders.h"
#include "game/battle/battle_state.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_state.h"
#include "game/mapview/battle_window_common.h"
#include "game/mapview/victory_window.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/party/army_panel.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/map_screen_flags.h"
#include "gui/gui.h"
#include "gui/gui_graphic_window.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/support/campaign_battles.h"
#include "tests/support/screen_driver.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class VictoryScreen : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        MainRender = Render;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        WindowsPath = InterfacePath + "Windows\\";
        ShadersPath = InterfacePath + "Shaders\\";
        InstallFakeCampaignMap();
        BuildMovementWorld(1, 0);
        ResetBattleSidesCampaign();
        ResetSaveLists();
        TextsIni.Clear();
        TextsIni.LoadFromText(
            "[Texts]\nVictoryDraw_Eng=A draw\nVictoryRetreat_Eng=They ran\n"
            "VictoryLose_Eng=They fell\nVictorySurrender_Eng=They yielded\n"
            "TitleVictory_Eng=Victory\nTitleDefeat_Eng=Defeat\nCapturedGold_Eng=Gold: %%\n");
        CreateVictoryWindow();
        ASSERT_NE(VictoryWindow, nullptr);
        battle = MakeWindow(WindowNames::Battle);
        OpenRoot(battle);
        RunFrame();
    }
    void TearDown() override {
        DestroyVictoryWindow();
        ResetBattleSidesCampaign();
        ResetSaveLists();
        ResetHintModule();
        TextsIni.Clear();
        ResetMovementWorld();
        MainRender = nullptr;
        GuiFixture::TearDown();
    }

    // Opens the window as the battle screen does when it hands the result over.
    void Open() {
        OnHandler(battle, [](int32_t) { TGUI_Window::RequestState(VictoryWindow, GUI_STATE_OPEN); });
        RunFrame();
        OnHandler(battle, nullptr);
        RunFrame();
        ASSERT_EQ(WindowStack.back(), VictoryWindow);
    }
    static void Trophies(std::vector<uint16_t> items, int32_t gold) {
        BattleOutcome.TrophyItems = std::move(items);
        BattleOutcome.TrophyGold = gold;
    }
    static std::vector<int32_t> VisibleIcons() {
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < TrophyEntryCount; ++i)
            if (TrophyEntries[i].Icon->Visible)
                shown.push_back(i);
        return shown;
    }
    int32_t Value(const char* name) const { return VictoryWindow->GetValue(name); }
    TGUI_Label* Label(const char* name) const {
        return dynamic_cast<TGUI_Label*>(VictoryWindow->FindObject(name));
    }

    TGUI_Window* battle = nullptr;
};

TEST_F(VictoryScreen, FiveTrophiesScrollBetweenTheFirstAndTheSecond) {
    Trophies({GoldTrophyItem, 1, 2, 3, 4}, 150);
    Open();
    EXPECT_EQ(Value("Defeat.mode"), 0);
    EXPECT_EQ(Value("Items.vis"), 1);
    EXPECT_EQ(Value("Reward.vis"), 1);
    EXPECT_EQ(Value("s_List.Height"), 109);
    const int32_t listX = Value("s_List.X"), listY = Value("s_List.Y");
    EXPECT_EQ(VisibleIcons(), (std::vector<int32_t>{0, 1, 2, 3}));
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(TrophyEntries[i].Icon->X, i * TrophySpacing + listX + 10) << i;
        EXPECT_EQ(TrophyEntries[i].Icon->Y, listY + 10) << i;
    }
    struct Step {
        void (*Click)();
        int32_t first;
        std::vector<int32_t> shown;
    };
    const Step steps[] = {{VictoryArrowRightClick, 1, {1, 2, 3, 4}},
                          {VictoryArrowRightClick, 1, {1, 2, 3, 4}},
                          {VictoryArrowLeftClick, 0, {0, 1, 2, 3}},
                          {VictoryArrowLeftClick, 0, {0, 1, 2, 3}}};
    for (const Step& s : steps) {
        s.Click();
        EXPECT_EQ(FirstVisibleTrophy, s.first);
        EXPECT_EQ(VisibleIcons(), s.shown);
    }
    EXPECT_EQ(TrophyEntries[4].Icon->X, 3 * TrophySpacing + listX + 10 + TrophySpacing);
}

TEST_F(VictoryScreen, FourTrophiesOrFewerLeaveTheRightArrowIdle) {
    struct Case {
        std::vector<uint16_t> items;
        int32_t first;
    };
    const Case cases[] = {{{1, 2, 3, 4, 5}, 1}, {{1, 2, 3, 4}, 0}, {{1}, 0}};
    for (const Case& c : cases) {
        Trophies(c.items, 0);
        Open();
        TGUI_Object* right = VictoryWindow->FindObject("b_ArrowRight");
        ASSERT_NE(right, nullptr);
        ASSERT_TRUE(right->Visible);
        ClickCentre(*right);
        EXPECT_EQ(FirstVisibleTrophy, c.first) << c.items.size();
        VictoryContinueClick();
        RunFrame();
        RunFrame();
    }
}

TEST_F(VictoryScreen, TheGoldTrophyShowsItsAmountBelowThePictureAndInItsHint) {
    Trophies({GoldTrophyItem, 7}, 250);
    Open();
    const TGUI_Object& icon = *TrophyEntries[0].Icon;
    const TGUI_Label& label = *TrophyEntries[0].Label;
    EXPECT_TRUE(label.Visible);
    EXPECT_EQ(label.Text, u"250");
    EXPECT_EQ(label.X, icon.X + 48);
    EXPECT_EQ(label.Y, Value("s_List.Height") + icon.Y - 30);
    EXPECT_EQ(Label("c_RewardGold")->Text, u"250");
    EXPECT_FALSE(TrophyEntries[1].Label->Visible); // an item shows no label
    EXPECT_EQ(icon.Tag, GoldTrophyItem);
    EXPECT_EQ(TrophyEntries[1].Icon->Tag, 7);

    TrophyEntries[0].Icon->MouseEnter();
    const THint& hint = SharedHint();
    EXPECT_EQ(hint.Owner, TrophyEntries[0].Icon.get());
    bool found = false;
    for (const THintLine& line : hint.Lines)
        if (line.Caption && line.Caption->Text == u"Gold: 250")
            found = true;
    EXPECT_TRUE(found);
}

TEST_F(VictoryScreen, TheRewardAreaShowsOnlyForGoldOrTrophies) {
    struct Case {
        std::vector<uint16_t> items;
        int32_t gold;
        int32_t reward, shownItems;
    };
    const Case cases[] = {{{}, 0, 0, 0}, {{}, 40, 1, 0}, {{5}, 0, 1, 1}};
    for (const Case& c : cases) {
        Trophies(c.items, c.gold);
        Open();
        EXPECT_EQ(Value("Reward.vis"), c.reward) << c.gold;
        EXPECT_EQ(Value("Items.vis"), c.shownItems) << c.gold;
        VictoryContinueClick();
        RunFrame();
        RunFrame();
    }
}

TEST_F(VictoryScreen, TheOutcomeTextFollowsTheLosersResult) {
    struct Case {
        uint8_t kind;
        bool shown;
        const char16_t* text;
    };
    const Case cases[] = {{0, false, u""},         {1, true, u"A draw"},       {2, true, u"They ran"},
                          {3, true, u"They fell"}, {4, true, u"They yielded"}, {7, false, u""}};
    for (const Case& c : cases) {
        BattleOutcome.LoserResult = c.kind;
        Open();
        TGUI_Label* text = Label("c_Text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Visible, c.shown) << int(c.kind);
        if (c.shown) {
            EXPECT_EQ(text->Text, c.text);
        }
        EXPECT_EQ(Label("c_Title")->Color, VictoryTitleColor);
        VictoryContinueClick();
        RunFrame();
        RunFrame();
    }
}

TEST_F(VictoryScreen, ItemNumbersOutsideTheItemTableAreSkipped) {
    Trophies({700, GoldTrophyItem, 0, 3, 60000}, 10);
    Open();
    EXPECT_EQ(VisibleIcons(), (std::vector<int32_t>{1, 3}));
}

TEST_F(VictoryScreen, TheExperienceGainedMarksThePanelPlaces) {
    // Units 1, 5 and 12 of the hero's army stand on three places of the formation; 5 gained nothing.
    std::vector<int32_t> places;
    TMapArmy& hero = MapArmy(PlayerArmyIndex);
    std::fill(std::begin(hero.Formation), std::end(hero.Formation), 0);
    const int32_t slots[] = {1, 5, 12};
    for (int32_t row = 1; row <= 3 && places.size() < 3; ++row)
        for (int32_t column = 1; column <= 6 && places.size() < 3; ++column)
            if (const int32_t place = ArmyPanelPlace(row, column); place >= 0) {
                hero.Formation[(row - 1) * 6 + (column - 1)] = slots[places.size()];
                places.push_back(place);
            }
    ASSERT_EQ(places.size(), 3u);
    BattleOutcome.ExpBySlot[0] = 30;
    BattleOutcome.ExpBySlot[4] = 0;
    BattleOutcome.ExpBySlot[11] = 5;
    Open();
    ASSERT_NE(VictoryArmyPanel, nullptr);
    EXPECT_EQ(VictoryArmyPanel->Army, PlayerArmyIndex);
    std::vector<int32_t> marked;
    for (int32_t place = 0; place < ArmyPanelPlaces; ++place)
        if (VictoryArmyPanel->Tags[static_cast<size_t>(place)].Marked != 0)
            marked.push_back(place);
    EXPECT_EQ(marked, (std::vector<int32_t>{places[0], places[2]}));
}

// "Victory" shows once: the title stands on the banner (a plate that carries no word of its own), inside
// its picture; in defeat mode the banner is hidden and the title keeps the top of the window.
TEST_F(VictoryScreen, TheTitleStandsOnTheBannerInVictoryMode) {
    Open();
    const int32_t x = Value("s_Banner.X"), y = Value("s_Banner.Y");
    const int32_t titleX = Value("c_Title.X"), titleY = Value("c_Title.Y");
    EXPECT_GE(titleY, y);
    EXPECT_LE(titleY + 21, y + Value("s_Banner.Height"));
    EXPECT_GT(titleX, x);
    EXPECT_LT(titleX, x + Value("s_Banner.Width"));
}

// The trophy list's frame is drawn at its picture's own size: a small frame stretched over the list would
// widen its border until the first icon (10 units in) lies on it.
TEST_F(VictoryScreen, TheTrophyListsFrameIsNotStretched) {
    Trophies({1}, 20);
    Open();
    const auto* window = dynamic_cast<TGUI_GraphicWindow*>(VictoryWindow);
    ASSERT_NE(window, nullptr);
    const T3D_Sprite* frame = Render->Sprite_Get(window->FindSprite("s_List"));
    ASSERT_NE(frame, nullptr);
    const T3D_Texture* texture = Render->Texture_InUse(frame->MainTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->ImageWidth, Value("s_List.Width"));
    EXPECT_EQ(texture->ImageHeight, Value("s_List.Height"));
}

TEST_F(VictoryScreen, ADefeatWithoutASaveHidesTheLoadButton) {
    MapArmy(PlayerArmyIndex).Defeated = 1;
    Trophies({1, 2}, 80);
    Open();
    EXPECT_EQ(Value("Defeat.mode"), 1);
    EXPECT_EQ(Value("LoadGame.vis"), 0);
    EXPECT_EQ(Value("Reward.vis"), 0);
    EXPECT_EQ(Value("Items.vis"), 0);
    EXPECT_TRUE(VisibleIcons().empty());
    EXPECT_EQ(Label("c_Title")->Text, u"Defeat");
    EXPECT_FALSE(VictoryWindow->FindObject("b_LoadBefore")->Visible);
    EXPECT_TRUE(VictoryWindow->FindObject("b_ExitToWin")->Visible);
    VictoryExitToMenuClick();
    RunFrame();
    RunFrame();

    TSavedGameEntry save;
    save.FileName = "Before the battle.sav";
    save.Time = 5;
    PrivateSaves.push_back(save);
    Open();
    EXPECT_EQ(Value("LoadGame.vis"), 1);
    EXPECT_TRUE(VictoryWindow->FindObject("b_LoadBefore")->Visible);
}

// The defeat shows its title and one button per choice, each with its own caption: load, the main menu,
// quit. The outcome text is the victory's: whatever the defeat's outcome kind, none stands under the title,
// not even the one a victory before it showed.
TEST_F(VictoryScreen, TheDefeatShowsNoOutcomeTextAndOneButtonPerChoice) {
    TextsIni.LoadFromText("[Texts]\nVictoryDraw_Eng=Neither side\nVictoryRetreat_Eng=They fled\n"
                          "VictoryLose_Eng=They fell\nVictorySurrender_Eng=They yielded\n"
                          "Defeat_ResetBattle_Eng=Main menu\nDefeat_ExitToMenu_Eng=Exit to the menu\n"
                          "Defeat_Load_Eng=Load\nDefeat_Exit_Eng=Quit\nTitleDefeat_Eng=Defeat\n");
    TSavedGameEntry save;
    save.FileName = "Before the battle.sav";
    save.Time = 5;
    PrivateSaves.push_back(save);
    for (const uint8_t kind : {1, 2, 3, 4, 0}) {
        SCOPED_TRACE(int(kind));
        // A victory of the same kind first, which shows its outcome text.
        MapArmy(PlayerArmyIndex).Defeated = 0;
        BattleOutcome.LoserResult = kind;
        Open();
        TGUI_Label* text = Label("c_Text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Visible, kind != 0);
        VictoryExitToMenuClick();
        RunFrame();
        RunFrame();
        if (!battle->IsOpen) {
            OpenRoot(battle);
            RunFrame();
        }
        MapArmy(PlayerArmyIndex).Defeated = 1;
        Open();
        EXPECT_FALSE(text->Visible);
        std::vector<std::u16string> captions;
        std::vector<int32_t> rows;
        for (const char* name : {"b_LoadBefore", "b_ResetBattle", "b_ExitToMenu", "b_ExitToWin"}) {
            const TGUI_Object* button = VictoryWindow->FindObject(name);
            ASSERT_NE(button, nullptr);
            if (!button->Visible)
                continue;
            rows.push_back(button->Y);
            const std::string caption = "c_" + std::string(name + 2);
            ASSERT_NE(Label(caption.c_str()), nullptr);
            EXPECT_TRUE(Label(caption.c_str())->Visible) << caption;
            captions.push_back(Label(caption.c_str())->Text);
        }
        EXPECT_EQ(captions, (std::vector<std::u16string>{u"Load", u"Exit to the menu", u"Quit"}));
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1] - rows[0], 60);
        EXPECT_EQ(rows[2] - rows[1], 60);
        VictoryExitToMenuClick();
        RunFrame();
        RunFrame();
        if (!battle->IsOpen) {
            OpenRoot(battle);
            RunFrame();
        }
    }
}

// A battle the hero loses, settled by the campaign, opens the window in its defeat mode: no trophies of
// the hero's own gold, and the buttons that load, go to the menu or quit.
TEST_F(VictoryScreen, ABattleTheHeroLosesOpensTheDefeatMode) {
    PutWeakling(PlayerArmyIndex, 1);
    PutChampion(1, 1);
    MapArmy(PlayerArmyIndex).Gold = 650;
    ASSERT_EQ(FightComputerBattle(PlayerArmyIndex, 1), srLost);
    Open();
    EXPECT_EQ(Value("Defeat.mode"), 1);
    EXPECT_EQ(Value("Reward.vis"), 0);
    EXPECT_TRUE(VisibleIcons().empty());
    EXPECT_EQ(Label("c_Title")->Text, u"Defeat");
    EXPECT_TRUE(VictoryWindow->FindObject("b_ExitToMenu")->Visible);
    EXPECT_TRUE(VictoryWindow->FindObject("b_ExitToWin")->Visible);
}

// After a defeat, "Load the last save" closes the battle and loads the newest save through the scenario
// loading screen; "Main menu" closes the battle and opens the main menu, loading nothing.
TEST_F(VictoryScreen, TheDefeatButtonsLoadTheNewestSaveOrGoToTheMainMenu) {
    TGUI_Window* menu = MakeWindow(WindowNames::MainMenu);
    TGUI_GraphicWindow loading(Render, WindowNames::ScenarioLoading);
    ScenarioLoadingWindow = &loading;
    // The loading screen is the test's own: forgotten however the test ends.
    const std::unique_ptr<TGUI_GraphicWindow*, void (*)(TGUI_GraphicWindow**)> forget(
        &ScenarioLoadingWindow, [](TGUI_GraphicWindow** w) { *w = nullptr; });
    // "b_ResetBattle" is bound as "b_ExitToMenu" is; the layout does not show the second button of one
    // choice, so its click handler is called.
    struct Case {
        const char* button;
        bool loads;
        bool shown;
    };
    const Case cases[] = {
        {"b_LoadBefore", true, true}, {"b_ExitToMenu", false, true}, {"b_ResetBattle", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ResetSaveLists();
        for (auto [file, time] : {std::pair{"Older.sav", 3}, {"Before the battle.sav", 5}, {"Old.sav", 4}}) {
            TSavedGameEntry save;
            save.FileName = file;
            save.Time = time;
            PrivateSaves.push_back(save);
        }
        SaveToLoad.clear();
        MapArmy(PlayerArmyIndex).Defeated = 1;
        Open();
        TakeLog();
        TGUI_Object* button = VictoryWindow->FindObject(c.button);
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->Visible, c.shown);
        if (c.shown) {
            ClickCentre(*button);
        } else {
            // Clicked from code during a frame, as the pointer's click would be.
            ASSERT_NE(button->OnClick, nullptr);
            bool clicked = false;
            OnHandler(battle, [button, &clicked](int32_t) {
                if (!std::exchange(clicked, true))
                    button->OnClick(button);
            });
            RunFrame();
            OnHandler(battle, nullptr);
        }
        RunFrame();
        std::vector<std::string> changes;
        for (const std::string& entry : TakeLog())
            if (entry == "Battle_Window:CLOSE" || entry == "MainMenu_Window:OPEN")
                changes.push_back(entry);
        const std::vector<std::string> expected =
            c.loads ? std::vector<std::string>{"Battle_Window:CLOSE"}
                    : std::vector<std::string>{"Battle_Window:CLOSE", "MainMenu_Window:OPEN"};
        EXPECT_EQ(changes, expected);
        EXPECT_FALSE(VictoryWindow->IsOpen);
        EXPECT_EQ(loading.IsOpen, c.loads);
        EXPECT_EQ(SaveToLoad, c.loads ? "Before the battle.sav" : "");
        ASSERT_FALSE(WindowStack.empty());
        EXPECT_EQ(WindowStack.back(), c.loads ? static_cast<TGUI_Window*>(&loading) : menu);
        // Back to a running battle for the next button.
        for (TGUI_Window* w : {static_cast<TGUI_Window*>(&loading), menu})
            if (w->IsOpen)
                TGUI_Window::Close(w);
        OpenRoot(battle);
        RunFrame();
    }
}

TEST_F(VictoryScreen, ContinueClearsTheBattleMarksAndReturnsToTheMap) {
    MakeWindow(WindowNames::Map);
    MapArmy(PlayerArmyIndex).UnitCount = 2;
    for (int32_t s = 1; s <= 3; ++s)
        ArmyUnit(PlayerArmyIndex, s).Outcome = 4;
    MapHeld = true;
    Open();
    TGUI_Object* close = VictoryWindow->FindObject("b_Close");
    ASSERT_NE(close, nullptr);
    ClickCentre(*close);
    RunFrame();
    EXPECT_EQ(ArmyUnit(PlayerArmyIndex, 1).Outcome, 0);
    EXPECT_EQ(ArmyUnit(PlayerArmyIndex, 2).Outcome, 0);
    EXPECT_EQ(ArmyUnit(PlayerArmyIndex, 3).Outcome, 4);
    EXPECT_FALSE(MapHeld);
    std::vector<std::string> changes;
    for (const std::string& entry : TakeLog())
        if (entry == "Battle_Window:CLOSE" || entry == "Map_Window:OPEN")
            changes.push_back(entry);
    EXPECT_EQ(changes, (std::vector<std::string>{"Battle_Window:CLOSE", "Map_Window:OPEN"}));
    EXPECT_NE(WindowStack.back(), VictoryWindow);
}

TEST_F(VictoryScreen, ExitEndsTheProgramThroughTheProcessor) {
    MapArmy(PlayerArmyIndex).Defeated = 1;
    TGUI_Window* map = MakeWindow(WindowNames::Map);
    // The map lies under the battle: rebuild the stack as the game has it.
    TGUI_Window::Close(battle);
    OpenRoot(map);
    OnHandler(map, [this](int32_t) { TGUI_Window::RequestState(battle, GUI_STATE_OPEN); });
    RunFrame();
    OnHandler(map, nullptr);
    RunFrame();
    Open();
    TGUI_Object* exit = VictoryWindow->FindObject("b_ExitToWin");
    ASSERT_NE(exit, nullptr);
    ASSERT_TRUE(exit->Visible);
    ClickCentre(*exit);
    EXPECT_FALSE(IsAlive(map));
    EXPECT_TRUE(Pump()); // the quit message came
}

// The assault and battle-result windows' army panels are the party kit's: made on the window, switched and
// laid out, and taken off the window when the window lets them go.
TEST_F(VictoryScreen, TheBattleWindowsArmyPanelsAreThePartyKitsPanels) {
    TGUI_GraphicWindow window(nullptr, WindowNames::Victory);
    const size_t before = window.Children.size();
    TArmyPanel* panel = NewBattleArmyPanel(&window, ArmyPanelVictory);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner, &window);
    EXPECT_EQ(panel->Style, ArmyPanelVictory);
    EXPECT_EQ(window.Children.size(), before + ArmyPanelPlaces) << "one region per place";
    SetArmyPanelEnabled(*panel, false);
    EXPECT_EQ(panel->Slots[0].Enabled, 0);
    LayoutArmyPanel(*panel, 40, 60, 1, 120, 41);
    EXPECT_EQ(std::make_pair(panel->Slots[0].Region->X, panel->Slots[0].Region->Y), std::make_pair(40, 60));
    EXPECT_EQ(std::make_pair(panel->Slots[5].Region->X, panel->Slots[5].Region->Y), std::make_pair(81, 180))
        << "the second row one row step lower, shifted";
    DeleteBattleArmyPanel(panel);
    EXPECT_EQ(panel, nullptr);
    EXPECT_EQ(window.Children.size(), before) << "the regions left the window";
}

} // namespace
