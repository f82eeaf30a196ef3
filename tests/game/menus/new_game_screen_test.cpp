// A new game played through the real window layer with the sample window descriptions of the run folder:
// the main menu, the hero selection, the difficulty selection and the loading screen, whose loader thread
// reads a scenario from a temporary game folder and opens a stand-in map window.
#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_module.h"
#include "game/core/game_texts.h"
#include "game/mapview/event_outcomes.h"
#include "game/menus/hero_selection.h"
#include "game/menus/main_menu.h"
#include "game/menus/meta_windows.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/map_screen_flags.h"
#include "gui/gui.h"
#include "gui/gui_check_box.h"
#include "gui/gui_edit.h"
#include "gui/gui_string_list.h"
#include "gui/window_names.h"
#include "platform/win32/message_box.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "tests/support/fakes/campaign_fakes.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/interface_texts.h"
#include "tests/support/screen_driver.h"
#include "tests/support/temp_dir.h"
#include "tools/mkscenario/november_battle.h"
#include "tools/writers/scenario_builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

class NewGameScreen : public GuiFixture {
protected:
    static inline TGUI_Window* Map = nullptr;

    void SetUp() override {
        GuiFixture::SetUp();
        ResetScenarioModule();
        FakeContentTables(20, 500);
        InstallFakeCampaignView();
        ResetCampaignState();
        ResetCampaignSetup();
        ResetEventOutcomes();
        CampaignView.SeedNewCampaign = [] {};
        hint_fixture::Install(); // resets the render glue
        CreateHintSlots(2);
        MainRender = Render;
        // The scene "2D" with its interface pass, as the start-up makes it: the windows lay themselves out
        // on that pass's size (the device's, 640 x 480), centred as in the game.
        T3D_Scene& scene2D = *Render->Scene_Get(Render->Scene_Add("2D"));
        scene2D.Pass(scene2D.AddPass("GUI", 0, 0, 0, 0))->SetDraw2D(true);
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        WindowsPath = InterfacePath + "Windows/";
        ShadersPath = InterfacePath + "Shaders/";
        GamePath = dir.Folder();
        // The map's builders take the landscape's pictures from the run folder.
        LandscapePath = std::string(VELMORA_RUN_FOLDER) + "/Landscape/";
        ScenariosPath = dir.Folder() + "Scenarios/";
        SaveFolderPath = dir.Folder() + "Saves/";
        UserDataPath = SaveFolderPath;
        ForceDirectories(SaveFolderPath);
        OptionsIni.Clear();
        OptionsIni.LoadFromText("[Main]\nTutorialCompleted=Yes\nUseTutorial=No\n");
        OptionsIni.SetPath(dir.Folder() + "Options_Game.ini");
        LastAutoSaveTime = -1;
        ProfileName = "Ann";
        HeroClass = 0;
        PersonalizationOn = true;
    }
    void TearDown() override {
        ResetScenarioLoader();
        JoinSaveWriter();
        ResetSavedGame();
        ResetMainMenu();
        ResetHeroSelection();
        ResetScenarioLists();
        FreeMetaWindows();
        hint_fixture::Uninstall();
        ResetHintModule();
        ResetCampaignState();
        ResetCampaignSetup();
        ResetEventOutcomes();
        ResetScenarioModule();
        ResetFakeContent();
        MainRender = nullptr;
        Map = nullptr;
        ResetSupportFolders();
        GuiFixture::TearDown();
    }

    // Scenarios of the temporary game folder: name, hero classes allowed (knight, mystic, baroness bytes)
    // and whether personalization is allowed.
    void AddScenario(const std::string& name, bool knight, bool mystic, bool personal = true) {
        ScenarioBuilder b;
        b.Names = {std::u16string(name.begin(), name.end()), u"A scenario of the test."};
        b.Header.HeroClassAvailable[0] = knight;
        b.Header.HeroClassAvailable[1] = mystic;
        b.Header.HeroClassSetup[0].Units[0].UnitType = 1;
        b.Header.HeroClassSetup[0].Units[0].Count = 1;
        b.Header.HeroClassSetup[1].Units[0].UnitType = 2;
        b.Header.HeroClassSetup[1].Units[0].Count = 1;
        b.Header.ScenarioListFlag = personal;
        ASSERT_TRUE(b.Write(dir.Folder() + "Scenarios/" + name + ".ToV"));
    }
    // The windows as the start-up's screen table makes them, and the main menu open as the root.
    void BuildWindows() {
        InstallNewGameLinks();
        CreateTutorReminderWindow();
        for (int32_t slot : {0, 5, 6, 10, 12})
            ScreenCreators[static_cast<size_t>(slot)]();
        ScreenCreators = {};
        ASSERT_NE(MainMenuWindow, nullptr);
        ASSERT_NE(SelectScenarioWindow, nullptr);
        ASSERT_NE(SelectHeroWindow, nullptr);
        ASSERT_NE(SelectLevelWindow, nullptr);
        ASSERT_NE(ScenarioLoadingWindow, nullptr);
        Map = MakeWindow(WindowNames::Map);
        OpenRoot(MainMenuWindow);
        RunFrame();
    }
    void Click(TGUI_Object* widget) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->Visible);
        const int x = widget->X + widget->Width / 2, y = widget->Y + widget->Height / 2;
        MoveTo(x, y);
        RunFrame();
        Press(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        Release(SDL_BUTTON_LEFT, x, y);
        RunFrame();
        RunFrame();
    }
    void Tap(SDL_Scancode key) {
        KeyDown(key);
        RunFrame();
        KeyUp(key);
        RunFrame();
        RunFrame();
    }
    static TGUI_Object* Find(TGUI_GraphicWindow* window, const char* name) {
        return window->FindObject(name);
    }
    // A window request made during a frame's widget events, as the toolkit honours them: a small widget of
    // the test in the top window's corner is clicked.
    void RequestFromFrame(TGUI_Window* window, int32_t code) {
        static TGUI_Window* target = nullptr;
        static int32_t request = 0;
        target = window;
        request = code;
        TGUI_Object* trigger = AddWidget(Top(), 99, 0, 0, 4, 4);
        trigger->OnClick = [](TGUI_Object* self) {
            self->Visible = false;
            self->Enabled = false;
            TGUI_Window::RequestState(target, request);
        };
        Click(trigger);
    }
    static TGUI_Window* Top() { return WindowStack.empty() ? nullptr : WindowStack.back(); }
    static std::string TopName() { return Top() != nullptr ? Top()->Name : "none"; }

    TempDir dir;
};

TEST_F(NewGameScreen, NewGameFromTheMenuToTheMapWithNovemberBattlePreselected) {
    AddScenario("Alpha", true, false);
    AddScenario("November_Battle", true, true);
    interface_texts::Set("Texts", "HeroNameKnight", u"Sir Aldric");
    BuildWindows();
    ASSERT_EQ(MainScenarioList.Count(), 2);
    Click(Find(MainMenuWindow, "Btn_NewGame"));
    ASSERT_EQ(Top(), SelectHeroWindow);
    EXPECT_EQ(MainScenarioList.Files[static_cast<size_t>(SelectedScenarioIndex)], "November_Battle.ToV");
    EXPECT_EQ(ScenarioPackFolder, "\\");
    EXPECT_EQ(HeroChoice, 1);           // the knight, the first class offered
    EXPECT_EQ(HeroName, u"Sir Aldric"); // the knight's default name from the interface texts
    EXPECT_EQ(HeroCoat, 11);

    Click(Find(SelectHeroWindow, "b_Yes"));
    ASSERT_EQ(Top(), SelectLevelWindow);
    Click(Find(SelectLevelWindow, "b_DL3"));
    EXPECT_EQ(Difficulty, 3);
    Click(Find(SelectLevelWindow, "b_Next"));
    // The scenario loads on its own thread: wait by the clock, not by a count of frames (slow machines).
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
         std::chrono::steady_clock::now() < until && Top() != Map;) {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Top(), Map);
    EXPECT_EQ(LastAutoSaveTime, MapTime) << "the map screen was entered";
    EXPECT_TRUE(ScenarioLoadSucceeded.load());
    EXPECT_EQ(LastScenarioName, "november_battle");
    EXPECT_EQ(HeroClass, 1);
    EXPECT_FALSE(MainMenuWindow->IsOpen);
    EXPECT_FALSE(SelectHeroWindow->IsOpen);
    EXPECT_FALSE(SelectLevelWindow->IsOpen);
    EXPECT_TRUE(Render->IsDeferredQueueEmpty());
}

// The road over the sample scenario of the run folder, as "make run" plays it.
TEST_F(NewGameScreen, TheLevelChosenInTheOptionsIsShownChosenAndStartedWith) {
    AddScenario("Alpha", true, false);
    BuildWindows();
    ChooseDifficulty(3); // "Hard" pressed in the options window
    Click(Find(MainMenuWindow, "Btn_NewGame"));
    Click(Find(SelectHeroWindow, "b_Yes"));
    ASSERT_EQ(Top(), SelectLevelWindow) << TopName();
    for (int32_t n = 1; n <= 4; ++n)
        EXPECT_EQ(Find(SelectLevelWindow, ("b_DL" + std::to_string(n)).c_str())->Pressed, n == 3) << n;
    EXPECT_EQ(Difficulty, 3);

    Click(Find(SelectLevelWindow, "b_Back"));
    ChooseDifficulty(1);
    Click(Find(SelectHeroWindow, "b_Yes"));
    ASSERT_EQ(Top(), SelectLevelWindow) << TopName();
    for (int32_t n = 1; n <= 4; ++n)
        EXPECT_EQ(Find(SelectLevelWindow, ("b_DL" + std::to_string(n)).c_str())->Pressed, n == 1) << n;
    EXPECT_EQ(Difficulty, 1);
}

TEST_F(NewGameScreen, TheSampleScenarioLoadsFromTheMenuWithYesAndNext) {
    FakeContentTables(sample::UnitTypeCount, sample::ItemCount);
    ScenariosPath = std::string(VELMORA_RUN_FOLDER) + "/Scenarios/";
    BuildWindows();
    ASSERT_GE(MainScenarioList.Count(), 1);
    Click(Find(MainMenuWindow, "Btn_NewGame"));
    ASSERT_EQ(Top(), SelectHeroWindow) << TopName();
    EXPECT_EQ(MainScenarioList.Files[static_cast<size_t>(SelectedScenarioIndex)], "November_Battle.ToV");
    Click(Find(SelectHeroWindow, "b_Yes"));
    ASSERT_EQ(Top(), SelectLevelWindow) << TopName();
    Click(Find(SelectLevelWindow, "b_Next"));
    // The scenario loads on its own thread: wait by the clock, not by a count of frames (slow machines).
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
         std::chrono::steady_clock::now() < until && Top() != Map;) {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Top(), Map) << TopName() << " " << LastScenarioLoadError();
    EXPECT_EQ(LastAutoSaveTime, MapTime) << "the map screen was entered";
    EXPECT_EQ(LastScenarioName, "november_battle");
    EXPECT_FALSE(MapArmies.empty());
    EXPECT_GT(LoadProgressTotal.load(), 0);
}

// The same with every folder of the game in the run folder, where the map's builders find the landscape's
// data.
TEST_F(NewGameScreen, TheSampleScenarioLoadsWithTheGamesFolders) {
    FakeContentTables(sample::UnitTypeCount, sample::ItemCount);
    const std::string programFolder = ProgramFolder;
    ProgramFolder = std::string(VELMORA_RUN_FOLDER) + "/";
    InitDataPaths(); // the game's folders of the run folder
    ProgramFolder = programFolder;
    SaveFolderPath = dir.Folder() + "Saves/";
    BuildWindows();
    ASSERT_GE(MainScenarioList.Count(), 1);
    Click(Find(MainMenuWindow, "Btn_NewGame"));
    ASSERT_EQ(Top(), SelectHeroWindow) << TopName();
    Click(Find(SelectHeroWindow, "b_Yes"));
    Click(Find(SelectLevelWindow, "b_Next"));
    // The scenario loads on its own thread: wait by the clock, not by a count of frames (slow machines).
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
         std::chrono::steady_clock::now() < until && Top() != Map;) {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Top(), Map) << TopName() << " " << LastScenarioLoadError();
    EXPECT_EQ(LastScenarioName, "november_battle");
    EXPECT_GT(LoadProgressCount.load(), 0);
}

TEST_F(NewGameScreen, WithoutNovemberBattleTheFirstEntryAndTheReminderWhenTheTutorialIsDue) {
    AddScenario("Alpha", true, false);
    AddScenario("Beta", true, false);
    BuildWindows();
    Click(Find(MainMenuWindow, "Btn_NewGame"));
    ASSERT_EQ(Top(), SelectHeroWindow);
    EXPECT_EQ(SelectedScenarioIndex, 0);
    Tap(SDL_SCANCODE_ESCAPE); // "b_No" back to the menu through the scenario selection
    ASSERT_EQ(Top(), SelectScenarioWindow) << TopName();
    Click(Find(SelectScenarioWindow, "b_No"));
    ASSERT_EQ(Top(), MainMenuWindow) << TopName();

    struct Case {
        const char* Options;
        bool Reminder;
    };
    for (const Case& c : {Case{"TutorialCompleted=No\nUseTutorial=No\n", true},
                          Case{"TutorialCompleted=Yes\nUseTutorial=Yes\n", true},
                          Case{"TutorialCompleted=Yes\nUseTutorial=No\n", false}}) {
        OptionsIni.Clear();
        OptionsIni.LoadFromText(std::string("[Main]\n") + c.Options);
        Click(Find(MainMenuWindow, "Btn_NewGame"));
        EXPECT_EQ(Top(), c.Reminder ? static_cast<TGUI_Window*>(TutorReminderWindow)
                                    : static_cast<TGUI_Window*>(SelectHeroWindow))
            << c.Options;
        RequestFromFrame(Top(), GUI_STATE_CLOSE);
        ASSERT_EQ(Top(), MainMenuWindow) << TopName();
    }
}

TEST_F(NewGameScreen, NoScenarioShowsAMessageInsteadOfTheHeroSelection) {
    static std::vector<std::u16string> reports;
    reports.clear();
    interface_texts::Set("Texts", "NoScenarios", u"No scenario was found.");
    BuildWindows();
    const win32::MessageBoxProc previousBox = win32::SetMessageBoxProc(
        [](const std::string& text, const std::string&, uint32_t) { reports.push_back(NarrowToWide(text)); });
    Click(Find(MainMenuWindow, "Btn_NewGame"));
    EXPECT_EQ(Top(), MainMenuWindow);
    win32::SetMessageBoxProc(previousBox);
    EXPECT_EQ(reports, (std::vector<std::u16string>{u"No scenario was found."}));
}

TEST_F(NewGameScreen, ContinueWithoutASaveDoesNothingAndHintsNotActiveGame) {
    BuildWindows();
    TGUI_Object* cont = Find(MainMenuWindow, "Btn_ContinueGame");
    Click(cont);
    EXPECT_EQ(Top(), MainMenuWindow);
    EXPECT_TRUE(SaveToLoad.empty());
    EXPECT_EQ(HintSlots[0].Owner, cont);
    ASSERT_FALSE(HintSlots[0].Lines.empty());
}

TEST_F(NewGameScreen, AMysticOnlyScenarioOffersOnlyTheMystic) {
    AddScenario("November_Battle", false, true);
    BuildWindows();
    Click(Find(MainMenuWindow, "Btn_NewGame"));
    ASSERT_EQ(Top(), SelectHeroWindow);
    EXPECT_EQ(HeroChoice, 3);
    EXPECT_EQ(HeroCoat, 17);
    EXPECT_FALSE(Find(SelectHeroWindow, "Btn_Knight")->Visible);
    EXPECT_FALSE(Find(SelectHeroWindow, "Btn_Baroness")->Visible);
    EXPECT_TRUE(Find(SelectHeroWindow, "Btn_Mystic")->Visible);
    // The coat arrows wrap, and the coat number follows the mystic's row.
    Click(Find(SelectHeroWindow, "b_ArrowLeft"));
    EXPECT_EQ(CoatChoice, 6);
    EXPECT_EQ(HeroCoat, 76);
    Click(Find(SelectHeroWindow, "b_ArrowRight"));
    EXPECT_EQ(CoatChoice, 1);
    EXPECT_EQ(HeroCoat, 17);
}

// The hero's description, placed by the code from the knight's button, stands centred on the panel, as
// the three hero buttons do.
TEST_F(NewGameScreen, TheHeroesAndTheirDescriptionAreCentredOnThePanel) {
    AddScenario("November_Battle", true, true);
    BuildWindows();
    Click(Find(MainMenuWindow, "Btn_NewGame"));
    ASSERT_EQ(Top(), SelectHeroWindow);
    const int32_t centre =
        SelectHeroWindow->GetValue("panel.x") + SelectHeroWindow->GetValue("panel.width") / 2;
    TGUI_StringList* description = nullptr;
    for (TGUI_Object* child : SelectHeroWindow->Children)
        if (auto* list = dynamic_cast<TGUI_StringList*>(child); list != nullptr && list->Width == 570)
            description = list;
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->X + description->Width / 2, centre);
    const TGUI_Object* knight = Find(SelectHeroWindow, "Btn_Knight");
    const TGUI_Object* baroness = Find(SelectHeroWindow, "Btn_Baroness");
    const TGUI_Object* mystic = Find(SelectHeroWindow, "Btn_Mystic");
    EXPECT_EQ(baroness->X + baroness->Width / 2, centre);
    EXPECT_EQ(knight->X + mystic->X + mystic->Width, 2 * centre);
    // All three lie on the panel.
    EXPECT_GE(knight->X, SelectHeroWindow->GetValue("panel.x"));
    EXPECT_LE(mystic->X + mystic->Width,
              SelectHeroWindow->GetValue("panel.x") + SelectHeroWindow->GetValue("panel.width"));
}

TEST_F(NewGameScreen, TheCoatOfArmsStaysBetweenItsArrowsWhenItChanges) {
    AddScenario("November_Battle", true, true);
    // The coats as the content loads them: a sprite of each small picture.
    const std::string coats = std::string(VELMORA_RUN_FOLDER) + "/Interface/Common/Icons/Coats/32/";
    CoatIcons.assign(77, TCoatIcon{});
    for (size_t k = 0; k < CoatIcons.size(); ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "Coat%02d.DDS", static_cast<int>(k));
        CoatIcons[k].Source = Render->Sprite_Add(32, 32);
        Render->Sprite_Get(CoatIcons[k].Source)->SetTextureFile(coats + name, 0);
    }
    BuildWindows();
    Click(Find(MainMenuWindow, "Btn_NewGame"));
    ASSERT_EQ(Top(), SelectHeroWindow);
    const TGUI_Object* left = Find(SelectHeroWindow, "b_ArrowLeft");
    const TGUI_Object* right = Find(SelectHeroWindow, "b_ArrowRight");
    for (int32_t step = 0; step < 3; ++step) {
        const T3D_Sprite* coat = Render->Sprite_Get(SelectHeroWindow->FindSprite("s_Coat"));
        ASSERT_NE(coat, nullptr);
        ASSERT_FALSE(coat->Vertices.empty());
        EXPECT_EQ(coat->Width, 32.0f) << step;
        const float x = coat->Vertices[0].X, y = coat->Vertices[0].Y;
        EXPECT_GT(x, static_cast<float>(left->X + left->Width)) << step;
        EXPECT_LT(x + coat->Width, static_cast<float>(right->X)) << step;
        // Level with the arrows: its middle lies within their height.
        EXPECT_GT(y + coat->Height / 2, static_cast<float>(left->Y)) << step;
        EXPECT_LT(y + coat->Height / 2, static_cast<float>(left->Y + left->Height)) << step;
        Click(Find(SelectHeroWindow, step == 0 ? "b_ArrowRight" : "b_ArrowLeft"));
    }
    CoatIcons.clear();
}

TEST_F(NewGameScreen, ANoClassScenarioKeepsThePreviousClassThroughTheLoad) {
    AddScenario("November_Battle", false, false);
    BuildWindows();
    HeroClass = 6;
    Click(Find(MainMenuWindow, "Btn_NewGame"));
    ASSERT_EQ(Top(), SelectHeroWindow);
    EXPECT_EQ(HeroChoice, 0);
    Click(Find(SelectHeroWindow, "b_Yes"));
    ASSERT_EQ(Top(), SelectLevelWindow);
    Click(Find(SelectLevelWindow, "b_Next"));
    // The scenario loads on its own thread: wait by the clock, not by a count of frames (slow machines).
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
         std::chrono::steady_clock::now() < until && Top() != Map;) {
        RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(Top(), Map);
    EXPECT_EQ(HeroClass, 6);
}

TEST_F(NewGameScreen, SpaceTypedIntoTheNameDoesNotPressAndTheNameIsKept) {
    AddScenario("November_Battle", true, false);
    BuildWindows();
    Click(Find(MainMenuWindow, "Btn_NewGame"));
    ASSERT_EQ(Top(), SelectHeroWindow);
    ASSERT_NE(FocusedEdit, nullptr); // choosing the hero focused the name
    FocusedEdit->Text.clear();
    Type("Sir ");
    KeyDown(SDL_SCANCODE_SPACE);
    RunFrame();
    Type(" ");
    KeyUp(SDL_SCANCODE_SPACE);
    RunFrame();
    Type("Ed");
    RunFrame();
    RunFrame();
    EXPECT_EQ(Top(), SelectHeroWindow);
    EXPECT_EQ(HeroNameEditText(), u"Sir  Ed");
    // Clicking the chosen hero again keeps the edited name.
    Click(Find(SelectHeroWindow, "Btn_Knight"));
    EXPECT_EQ(HeroNameEditText(), u"Sir  Ed");
    Click(Find(SelectHeroWindow, "b_Yes"));
    ASSERT_EQ(Top(), SelectLevelWindow);
    EXPECT_EQ(HeroNameEditText(), u"Sir  Ed");
}

// After Cancel on the difficulty screen the name box has the keyboard again: typed letters go into it and
// Space does not go on. (A full box keeping the keyboard is the edit's own, GuiEdits.)
TEST_F(NewGameScreen, TheNameBoxHasTheKeyboardAgainWhenItsScreenComesBack) {
    AddScenario("November_Battle", true, false);
    BuildWindows();
    Click(Find(MainMenuWindow, "Btn_NewGame"));
    ASSERT_EQ(Top(), SelectHeroWindow);
    ASSERT_NE(FocusedEdit, nullptr);
    FocusedEdit->Text = u"Ed";
    Click(Find(SelectHeroWindow, "b_Yes"));
    ASSERT_EQ(Top(), SelectLevelWindow);
    Click(Find(SelectLevelWindow, "b_Back"));
    ASSERT_EQ(Top(), SelectHeroWindow);
    Type("na");
    RunFrame();
    EXPECT_EQ(HeroNameEditText(), u"Edna");
    KeyDown(SDL_SCANCODE_SPACE);
    Type(" ");
    RunFrame();
    KeyUp(SDL_SCANCODE_SPACE);
    RunFrame();
    EXPECT_EQ(Top(), SelectHeroWindow);
    EXPECT_EQ(HeroNameEditText(), u"Edna ");
}

TEST_F(NewGameScreen, AScenarioWithoutPersonalizationHidesTheBoxAndLoadsWithoutIt) {
    AddScenario("November_Battle", true, false, false);
    BuildWindows();
    PersonalizationOn = true;
    Click(Find(MainMenuWindow, "Btn_ContinueGame")); // nothing: no save
    ASSERT_EQ(Top(), MainMenuWindow) << TopName();
    // The scenario selection chooses the entry as the player would.
    RequestFromFrame(SelectScenarioWindow, GUI_STATE_OPEN);
    ASSERT_EQ(Top(), SelectScenarioWindow) << TopName();
    Click(Find(SelectScenarioWindow, "b_Yes"));
    ASSERT_EQ(Top(), SelectHeroWindow);
    Click(Find(SelectHeroWindow, "b_Yes"));
    ASSERT_EQ(Top(), SelectLevelWindow);
    auto* box = dynamic_cast<TGUI_CheckBox*>(Find(SelectLevelWindow, "cb_SUP"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->Visible);
    EXPECT_FALSE(box->Ticked);
    EXPECT_FALSE(Find(SelectLevelWindow, "c_SUP")->Visible);
    Click(Find(SelectLevelWindow, "b_Back"));
    ASSERT_EQ(Top(), SelectHeroWindow);
    EXPECT_FALSE(PersonalizationOn);
}

// Every road into the difficulty selection applies the chosen scenario's personalization rule: the main
// menu's New game and both answers of the tutorial reminder open the hero selection directly.
TEST_F(NewGameScreen, EveryRoadIntoTheLevelWindowAppliesTheScenariosPersonalizationRule) {
    AddScenario("November_Battle", true, false, false);
    AddScenario("Scenario01_Prologue", true, false, false);
    BuildWindows();
    struct Case {
        const char* Road;
        const char* Options;
        const char* Button; // on the reminder; nullptr: none
    };
    for (const Case& c : {Case{"New game", "TutorialCompleted=Yes\nUseTutorial=No\n", nullptr},
                          Case{"reminder, tutorial", "TutorialCompleted=No\nUseTutorial=Yes\n", "b_Yes"},
                          Case{"reminder, no tutorial", "TutorialCompleted=No\nUseTutorial=Yes\n", "b_No"}}) {
        SCOPED_TRACE(c.Road);
        PersonalizationOn = true;
        OptionsIni.Clear();
        OptionsIni.LoadFromText(std::string("[Main]\n") + c.Options);
        Click(Find(MainMenuWindow, "Btn_NewGame"));
        if (c.Button != nullptr) {
            ASSERT_EQ(Top(), TutorReminderWindow) << TopName();
            Click(TutorReminderWindow->FindObject(c.Button));
        }
        ASSERT_EQ(Top(), SelectHeroWindow) << TopName();
        Click(Find(SelectHeroWindow, "b_Yes"));
        ASSERT_EQ(Top(), SelectLevelWindow) << TopName();
        auto* box = dynamic_cast<TGUI_CheckBox*>(Find(SelectLevelWindow, "cb_SUP"));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->Visible);
        EXPECT_FALSE(box->Ticked);
        Click(Find(SelectLevelWindow, "b_Back"));
        ASSERT_EQ(Top(), SelectHeroWindow) << TopName();
        EXPECT_FALSE(PersonalizationOn);
        RequestFromFrame(SelectHeroWindow, GUI_STATE_CLOSE);
        while (Top() != MainMenuWindow && Top() != nullptr)
            RequestFromFrame(Top(), GUI_STATE_CLOSE);
        ASSERT_EQ(Top(), MainMenuWindow) << TopName();
    }
}

TEST_F(NewGameScreen, EscapeOnTheMainMenuQuits) {
    BuildWindows();
    KeyDown(SDL_SCANCODE_ESCAPE);
    RunFrame();
    RunFrame();
    EXPECT_EQ(MainMenuWindow, nullptr); // destroyed by the toolkit
}

// The tip list of the scenario's loading screen lies in the layout's frame: its place is read from the
// arranged layout (unarranged, the frame's width read 0 and every word of a tip took a row of its own, which
// overflowed the list and ended the program).
TEST_F(NewGameScreen, TheScenarioLoadingTipListLiesInTheArrangedFrame) {
    BuildWindows();
    ASSERT_NE(ScenarioLoadingWindow, nullptr);
    TGUI_StringList* tips = nullptr;
    for (TGUI_Object* child : ScenarioLoadingWindow->Children)
        if (auto* list = dynamic_cast<TGUI_StringList*>(child))
            tips = list;
    ASSERT_NE(tips, nullptr);
    const int32_t frameWidth = ScenarioLoadingWindow->GetValue("frame.width");
    EXPECT_EQ(frameWidth, 700);
    // Inside the frame with room on every side: the text does not touch the frame's border.
    const int32_t frameX = ScenarioLoadingWindow->GetValue("frame.x");
    const int32_t frameY = ScenarioLoadingWindow->GetValue("frame.y");
    const int32_t frameHeight = ScenarioLoadingWindow->GetValue("frame.height");
    EXPECT_GE(tips->X, frameX + 30);
    EXPECT_LE(tips->X + tips->Width, frameX + frameWidth - 30);
    EXPECT_GE(tips->Y, frameY + 12);
    EXPECT_LE(tips->Y + tips->Height, frameY + frameHeight - 12);
    EXPECT_GE(tips->Height, 2 * 30) << "two rows of a tip fit";
    // An eleven-word tip fits in a few rows.
    tips->AddText(u"Wounded companions heal faster while the army rests in a town.", UIFonts[26], UIFonts[26],
                  TTextAlign::Centre, 0, -1000);
    EXPECT_LE(tips->Count, 3);
    tips->Clear();
}

// The scenario's loading screen shows its tips in the start-up's shared tip list, placed in its own frame
// when it opens; it makes no list of its own.
TEST_F(NewGameScreen, TheScenarioLoadingScreenShowsTheSharedTipList) {
    LoadingTipList = new TGUI_StringList(Render, 10);
    BuildWindows();
    ASSERT_NE(ScenarioLoadingWindow, nullptr);
    std::vector<TGUI_StringList*> lists;
    for (TGUI_Object* child : ScenarioLoadingWindow->Children)
        if (auto* list = dynamic_cast<TGUI_StringList*>(child))
            lists.push_back(list);
    EXPECT_EQ(lists, std::vector<TGUI_StringList*>{LoadingTipList});
    ScenarioLoadingOpened();
    EXPECT_GE(LoadingTipList->X, ScenarioLoadingWindow->GetValue("frame.x") + 30);
    EXPECT_EQ(LoadingTipList->X + LoadingTipList->Width / 2,
              ScenarioLoadingWindow->GetValue("frame.x") +
                  ScenarioLoadingWindow->GetValue("frame.width") / 2);
    ResetScenarioLoader();
    delete LoadingTipList;
    LoadingTipList = nullptr;
}

// A one-row tip stands in the middle of the list's height, not at its top, where it touched the frame.
TEST_F(NewGameScreen, TheLoadingTipStandsInTheMiddleOfItsFrame) {
    LoadingTipList = new TGUI_StringList(Render, 10);
    BuildWindows();
    ASSERT_NE(ScenarioLoadingWindow, nullptr);
    TextsIni.LoadFromText("[Tips]\nTipsCount=1\nTips1" + LanguageKeySuffix + "=Rest in a town.\n[Texts]\n");
    ScenarioLoadingOpened();
    ASSERT_GE(LoadingTipList->Count, 1);
    EXPECT_EQ(LoadingTipList->Texts[0], u"Rest in a town.");
    const int32_t free = LoadingTipList->Height - LoadingTipList->ContentHeight();
    ASSERT_GT(free, 10);
    const float top = static_cast<float>(LoadingTipList->VMargin) + LoadingTipList->Rows[0].DrawY;
    const float bottom = static_cast<float>(LoadingTipList->Height) - top - LoadingTipList->Rows[0].RowHeight;
    EXPECT_NEAR(top, bottom, 2.0f);
    ResetScenarioLoader();
    delete LoadingTipList;
    LoadingTipList = nullptr;
}

// The tip's frame of the scenario's loading screen stands only under a tip: a language without tip texts
// (German in the sample data) shows no empty frame.
TEST_F(NewGameScreen, TheScenarioLoadingTipFrameShowsOnlyUnderATip) {
    LoadingTipList = new TGUI_StringList(Render, 10);
    BuildWindows();
    ASSERT_NE(ScenarioLoadingWindow, nullptr);
    const auto frameVisible = [] {
        for (const TGUI_SpriteElement& element : ScenarioLoadingWindow->SpriteElements)
            if (element.Name == "frame")
                return int(element.Visible);
        return -1;
    };
    // The sample's tips are English only: in German the pick finds no text.
    const std::string englishTips = "[Tips]\nTipsCount=1\nTips1_Eng=Rest in a town.\n[Texts]\n";
    const struct {
        std::string Texts;
        const char* Language;
        int Visible;
    } cases[] = {
        {englishTips, "_Eng", 1},
        {englishTips, "_Deu", 0},
        {englishTips, "_Eng", 1},
        {"[Texts]\n", "_Eng", 0},
    };
    for (const auto& c : cases) {
        TextsIni.LoadFromText(c.Texts);
        LanguageKeySuffix = c.Language;
        ScenarioLoadingOpened();
        EXPECT_EQ(frameVisible(), c.Visible) << c.Language << " with " << c.Texts;
    }
    ResetScenarioLoader();
    delete LoadingTipList;
    LoadingTipList = nullptr;
}

} // namespace
