// The main menu, the difficulty selection and the links of a new game to the shell and the other menus.
#include "game/menus/main_menu.h"

#include "engine/render_settings.h"
#include "engine/sound.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/saved_game.h"
#include "game/core/army_rules.h"
#include "game/mapview/journal_quests.h"
#include "game/menus/hero_selection.h"
#include "game/menus/menu_services.h"
#include "game/menus/menu_windows.h"
#include "game/menus/meta_windows.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_end_window.h"
#include "game/menus/scenario_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/menus/transfer.h"
#include "game/menus/tutorials.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/screen_utils.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "gui/gui.h"
#include "gui/gui_check_box.h"
#include "gui/gui_drawing.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <string>

// Runs the root menu and the difficulty step that comes last before a new game, with one state
// handler for each of the two windows. The create functions load a layout, set captions and hook
// up clicks; the clicks mostly request OPEN or CLOSE on windows, and the handlers do the work that
// goes with each state. The scenario index, the difficulty and the personalization flag are shared
// globals: the difficulty window reads them when it opens and writes personalization back when it
// closes. WireDifficultyControls needs SelectLevelWindow to exist, so that window has to be
// created first. InstallNewGameLinks hands the creators and some callbacks to the shell and the
// campaign.
TGUI_GraphicWindow* MainMenuWindow = nullptr;
TGUI_GraphicWindow* SelectLevelWindow = nullptr;
bool MenuScreenOpen = true;

namespace {

// Texture index of the loaded picture; 0 means none is held, and only values above 0 are deleted
// on close.
int32_t menuBackground = 0;

// A missing window gives nullptr just as a missing widget does, so callers test only the result.
TGUI_Object* Find(TGUI_GraphicWindow* window, std::string_view name) {
    return window != nullptr ? window->FindObject(name) : nullptr;
}

void OnClick(TGUI_GraphicWindow* window, std::string_view name, TGUI_ObjectEvent handler) {
    if (TGUI_Object* widget = Find(window, name))
        widget->OnClick = handler;
}

// A request to a window that does not exist is dropped, so click handlers need no null checks of
// their own.
void Request(TGUI_Window* window, int32_t code) {
    if (window != nullptr)
        TGUI_Window::RequestState(window, code);
}

// The section is selected before each read because the ini object keeps a current section; a
// missing key reads as false.
bool OptionTrue(std::string_view key) {
    OptionsIni.SelectSection("Main");
    return OptionsIni.ReadBool(key, -1, false);
}

// The hint appears only when there is no save to continue, the same case in which
// MainMenuContinueClick does nothing.
void ContinueHover(TGUI_Object* sender) {
    if (FindNewestSave().empty())
        ShowWidgetHint(sender, "Hints", "NotActiveGame");
}

} // namespace

void ShowWidgetHint(TGUI_Object* owner, std::string_view section, std::string_view key) {
    if (HintSlots.empty())
        return;
    THint& hint = HintSlots[0];
    // The one slot serves whichever widget asked last, so the previous hint is cleared before the
    // new owner and text go in.
    ClearHint(hint, 1, 0);
    SetHintOwner(hint, HintHideOffOwner, HintShowOnOwner, nullptr, 1, owner);
    ShowTextHint(hint, MenuText(section, key), HintFont());
}

// ---- Main menu ----

void DrawMainMenuBackground() {
    TGUI_GraphicWindow* w = MainMenuWindow;
    if (w == nullptr)
        return;
    w->Draw();
    // The particles are centred on the screen and scaled with the drawn width of the background
    // sprite, so they keep their size relative to the picture: a width of 1920 gives 1.5, a width
    // of 640 gives 0.5.
    if (BackgroundEffect.SystemsCount > 0 && w->Render != nullptr)
        Particles_Process(BackgroundEffect, w->Scene, GetTimeMs(false), GuiWidth / 2.0f, GuiHeight / 2.0f,
                          static_cast<float>(GuiSpriteWidth(w->Render, BackgroundSprite)) / 1280.0f, false);
}

void MainMenuNewGameClick(TGUI_Object*) {
    // The hero selection is reached only with TutorialCompleted true and UseTutorial false. On a
    // fresh options file both read as false, so the first test already leads to the reminder.
    if (!OptionTrue("TutorialCompleted") || OptionTrue("UseTutorial")) {
        OpenTutorReminder();
    } else if (MainScenarioList.Count() == 0) {
        // No scenario qualifies: there is nothing to choose a hero for.
        ReportToPlayer(MenuText("Texts", "NoScenarios"));
    } else {
        // The index below counts within MainScenarioList, so the user list must be switched off
        // with it; the difficulty window picks its list by this flag.
        ShowUserScenarios = false;
        SelectedScenarioIndex = FindScenarioByName(MainScenarioList, "November_Battle");
        Request(SelectHeroWindow, GUI_STATE_OPEN);
    }
    // Runs after all three outcomes, including the one where no game can be started.
    ResetTutorialsSeen();
}

void MainMenuLoadGameClick(TGUI_Object*) {
    // The layout variable is "1" when the list is opened from here and "0" from the in-game menu;
    // it is set before the window opens.
    if (SaveLoadWindow != nullptr)
        SaveLoadWindow->SetValue("MainMenu.mode", "1", true);
    OpenSaveLoadWindow(TSaveListMode::LoadOwn);
    Request(SaveLoadWindow, GUI_STATE_OPEN);
}

void MainMenuContinueClick(TGUI_Object*) {
    const std::string name = FindNewestSave();
    if (name.empty())
        return;
    BeginLoadSavedGame(name);
    SaveCount = 1;
}

void MainMenuExitClick(TGUI_Object*) {
    Request(MainMenuWindow, GUI_STATE_CLOSE);
    Request(MainMenuWindow, GUI_STATE_DESTROY);
}

void MainMenuWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        MenuScreenOpen = true;
        if (MainMenuWindow != nullptr) {
            // The old index goes in and the new one comes back, so menuBackground always holds the
            // picture now in use.
            menuBackground = LoadBackgroundImage(*MainMenuWindow, menuBackground);
            MainMenuWindow->Arrange(); // the picture stretched over the screen again
        }
        LogWindowEvent(window->Name, GUI_STATE_OPEN);
        break;
    case GUI_STATE_ACTIVE:
        DrawMainMenuBackground();
        MenuFrameServices(window);
        // Escape acts as the Exit button, but not while the console is showing, where the key must
        // not end the game.
        if (KeyStates[static_cast<size_t>(win32::VK_ESCAPE)].Down != 0 && !IsConsoleVisible())
            MainMenuExitClick();
        break;
    // While another window lies on top, the menu is still drawn as its backdrop. Keys are not read
    // and the frame is not presented here; the active window does that through MenuFrameServices.
    case GUI_STATE_COVERED:
        DrawMainMenuBackground();
        break;
    case GUI_STATE_CLOSE:
        MenuScreenOpen = false;
        if (menuBackground > 0 && window->Render != nullptr)
            window->Render->Texture_Delete(menuBackground, true);
        // Cleared even when nothing was deleted, so the next OPEN does not pass on the index of a
        // released texture.
        menuBackground = 0;
        LogWindowEvent(window->Name, GUI_STATE_CLOSE);
        break;
    case GUI_STATE_DESTROY:
        // The toolkit frees the window after this call.
        if (window == MainMenuWindow)
            MainMenuWindow = nullptr;
        break;
    default:
        break;
    }
}

void CreateMainMenuWindow() {
    MainMenuWindow = CreateMenuWindow(WindowNames::MainMenu, "MainMenu.ini", MainMenuWindowProc);
    TGUI_GraphicWindow* w = MainMenuWindow;
    if (w == nullptr)
        return;
    // Pairs of label control and text key. The names need not match: "c_TopScores" carries the
    // tutorials caption, and its button opens the tutorials window.
    constexpr std::pair<const char*, const char*> Captions[] = {{"c_ContinueGame", "ButtonContinue"},
                                                                {"c_NewGame", "ButtonNew"},
                                                                {"c_LoadGame", "ButtonLoad"},
                                                                {"c_Options", "ButtonOptions"},
                                                                {"c_Credits", "ButtonCredits"},
                                                                {"c_TopScores", "ButtonTutorials"},
                                                                {"c_Exit", "ButtonQuit"}};
    for (const auto& [label, key] : Captions)
        SetCaption(w, label, key);
    OnClick(w, "Btn_ContinueGame", MainMenuContinueClick);
    if (TGUI_Object* cont = Find(w, "Btn_ContinueGame"))
        cont->OnEnter = ContinueHover;
    OnClick(w, "Btn_NewGame", MainMenuNewGameClick);
    OnClick(w, "Btn_LoadGame", MainMenuLoadGameClick);
    // The lambda reads OptionsWindow at the click, not now, so the options window may be created
    // after this one.
    OnClick(w, "Btn_Options", [](TGUI_Object*) { Request(OptionsWindow, GUI_STATE_OPEN); });
    OnClick(w, "Btn_Credits", [](TGUI_Object*) {
        Request(MainMenuWindow, GUI_STATE_CLOSE);
        // The menu is only closed, not destroyed, so the pointer handed to the credits stays
        // valid.
        CreditsMainMenu = MainMenuWindow;
        OpenScenarioEnd();
    });
    OnClick(w, "Btn_TopScores", [](TGUI_Object*) { OpenTutorialsWindow(); });
    OnClick(w, "Btn_Exit", MainMenuExitClick);
    w->Arrange();
}

// ---- Difficulty selection ----

namespace {

// The rule of the scenario last applied. It is kept apart from the check box so that closing the
// window can still honour it when the layout has no box.
bool personalizationAllowed = true;

TGUI_CheckBox* PersonalizationBox() {
    return dynamic_cast<TGUI_CheckBox*>(Find(SelectLevelWindow, "cb_SUP"));
}

// The button of that level shows pressed and the other three released.
void ShowLevelButtons(int32_t level) {
    for (int32_t n = 1; n <= 4; ++n)
        if (auto* button = dynamic_cast<TGUI_Button*>(Find(SelectLevelWindow, "b_DL" + std::to_string(n)))) {
            if (n == level)
                button->ShowPressed();
            else
                button->Release();
        }
}

} // namespace

void SelectDifficultyButton(int32_t level) {
    ShowLevelButtons(level);
    SetDifficulty(level);
}

// Relies on the Tag of 1 to 4 that WireDifficultyControls gave the button.
void DifficultyButtonPress(TGUI_Object* button) {
    SelectDifficultyButton(button->Tag);
}

void DifficultyLevelHint(TGUI_Object* widget) {
    if (widget->Tag >= 1 && widget->Tag <= 4)
        ShowWidgetHint(widget, "Texts", "Level" + std::to_string(widget->Tag));
}

void PersonalizationHint(TGUI_Object* widget) {
    ShowWidgetHint(widget, "Hints", "Personalization");
}

void WireDifficultyControls() {
    TGUI_GraphicWindow* w = SelectLevelWindow;
    if (w == nullptr)
        return;
    SetCaption(w, "c_DifficultyLevel", "DifficultyLevel");
    for (int32_t n = 1; n <= 4; ++n) {
        const std::string digit = std::to_string(n);
        // The caption key ends in "s" and the hint key does not: level 3 takes its caption from
        // "Level3s" and its hint from "Level3".
        SetCaption(w, "c_DL" + digit, "Level" + digit + "s");
        if (TGUI_Object* caption = Find(w, "c_DL" + digit)) {
            caption->Tag = n;
            caption->OnEnter = DifficultyLevelHint;
        }
        if (TGUI_Object* button = Find(w, "b_DL" + digit)) {
            button->Tag = n;
            button->OnMouseDown = DifficultyButtonPress;
            button->OnEnter = DifficultyLevelHint;
        }
    }
    if (TGUI_CheckBox* box = PersonalizationBox()) {
        box->OnEnter = PersonalizationHint;
        box->Text = MenuText("Texts", "SelectPersonalization");
    }
    SetCaption(w, "c_SUP", "SelectPersonalization");
    if (TGUI_Object* caption = Find(w, "c_SUP"))
        caption->OnEnter = PersonalizationHint;
    // Besides pressing the button this sets the difficulty itself, so wiring the controls again
    // puts a level chosen earlier back to 2.
    SelectDifficultyButton(2);
}

void ShowPersonalizationChoice(bool allowed) {
    personalizationAllowed = allowed;
    if (TGUI_CheckBox* box = PersonalizationBox()) {
        box->Visible = allowed;
        box->Enabled = allowed;
        // The tick is cleared only when the choice is forbidden; when it is allowed, the player's
        // tick stays as it was.
        if (!allowed)
            box->Ticked = false;
    }
    if (TGUI_Object* caption = Find(SelectLevelWindow, "c_SUP"))
        caption->Visible = allowed;
    if (SelectScenarioWindow != nullptr)
        SetLabelText(*SelectScenarioWindow, "c_MapName", GetScenarioDisplayName(u""));
}

void OpenSelectLevelWindow() {
    Request(SelectLevelWindow, GUI_STATE_OPEN);
}

void SelectLevelNextClick(TGUI_Object*) {
    // Closing this window also stores the personalization choice, through the CLOSE case of its
    // handler, so it is requested before the loading window.
    Request(SelectLevelWindow, GUI_STATE_CLOSE);
    Request(SelectHeroWindow, GUI_STATE_CLOSE);
    Request(MainMenuWindow, GUI_STATE_CLOSE);
    // Emptied before the loading window opens, so that a save name left from an earlier load does
    // not carry over into the new game.
    SaveToLoad.clear();
    Request(ScenarioLoadingWindow, GUI_STATE_OPEN);
}

// The hero selection stays open underneath. The CLOSE case runs for Back as well, so a changed
// tick is remembered.
void SelectLevelBackClick(TGUI_Object*) {
    Request(SelectLevelWindow, GUI_STATE_CLOSE);
}

void SelectLevelWindowProc(int32_t code, TGUI_Window* window) {
    auto* w = static_cast<TGUI_GraphicWindow*>(window);
    switch (code) {
    case GUI_STATE_OPEN: {
        CursorKind = TCursorKind::Normal;
        // The chosen level, wherever it was last chosen (here, in the options, at start-up), is the one
        // shown and the one Next starts the game at.
        ShowLevelButtons(DifficultyOption);
        // Every road leads here with a scenario chosen (the scenario list, the main menu's New game, the
        // tutorial reminder): its rule on personalization applies, whichever road it was.
        const TScenarioList& list = ShowUserScenarios ? UserScenarioList : MainScenarioList;
        // The personalization list may be shorter than the scenario list, so both sizes are
        // checked. With index 3, 5 scenarios and 3 entries, nothing is applied and the previous
        // rule stays in force.
        if (SelectedScenarioIndex >= 0 && SelectedScenarioIndex < list.Count() &&
            static_cast<size_t>(SelectedScenarioIndex) < list.Personalization.size())
            ShowPersonalizationChoice(list.Personalization[static_cast<size_t>(SelectedScenarioIndex)] != 0);
        // A scenario without personalization starts without it, whatever the previous game chose.
        if (TGUI_CheckBox* box = PersonalizationBox())
            box->Ticked = personalizationAllowed && PersonalizationOn;
        PlayMenuWindowSound(true);
        break;
    }
    case GUI_STATE_ACTIVE:
        w->Draw();
        MenuFrameServices(window);
        break;
    case GUI_STATE_CLOSE:
        // A forbidden choice ends as false with or without a box; without one, an allowed choice
        // keeps its former value.
        if (TGUI_CheckBox* box = PersonalizationBox())
            PersonalizationOn = personalizationAllowed && box->Ticked;
        else
            PersonalizationOn = PersonalizationOn && personalizationAllowed;
        PlayMenuWindowSound(false);
        break;
    default:
        break;
    }
}

// Only Back and Next are hooked up here; the level buttons and the check box get their handlers
// from WireDifficultyControls.
void CreateSelectLevelWindow() {
    SelectLevelWindow = CreateMenuWindow(WindowNames::SelectLevel, "SelectLevel.ini", SelectLevelWindowProc);
    TGUI_GraphicWindow* w = SelectLevelWindow;
    if (w == nullptr)
        return;
    w->Arrange();
    SetCaption(w, "c_Back", "shNo");
    SetCaption(w, "c_Next", "shYes");
    OnClick(w, "b_Back", SelectLevelBackClick);
    OnClick(w, "b_Next", SelectLevelNextClick);
}

// ---- Window table and links ----

TGUI_Window* NewGameWindowByName(std::string_view name) {
    if (name == WindowNames::MainMenu)
        return MainMenuWindow;
    if (name == WindowNames::SelectScenario)
        return SelectScenarioWindow;
    if (name == WindowNames::SelectHero)
        return SelectHeroWindow;
    if (name == WindowNames::SelectLevel)
        return SelectLevelWindow;
    if (name == WindowNames::ScenarioLoading)
        return ScenarioLoadingWindow;
    return nullptr;
}

void RequestMenuWindow(std::string_view name, int32_t code) {
    TGUI_Window* window = NewGameWindowByName(name);
    // Each fallback is tried only while nothing has been found, and a name that matches nowhere
    // ends as a request that Request ignores.
    if (window == nullptr)
        window = MenuWindowByName(name);
    if (window == nullptr && name == WindowNames::SaveLoad)
        window = SaveLoadWindow;
    if (window == nullptr && name == WindowNames::Options)
        window = OptionsWindow;
    if (window == nullptr && name == WindowNames::Map)
        window = FindWindowByName(WindowNames::Map);
    Request(window, code);
}

void FreeMainMenuWindows() {
    FreeMenuWindow(MainMenuWindow);
    FreeMenuWindow(SelectLevelWindow);
    menuBackground = 0;
}

// Besides freeing the windows, this puts the flags back to their starting values, so no scenario's
// rule outlives the reset.
void ResetMainMenu() {
    FreeMainMenuWindows();
    MenuScreenOpen = true;
    personalizationAllowed = true;
}

void InstallNewGameLinks() {
    ScreenCreator(TScreenSlot::MainMenu) = CreateMainMenuWindow;
    ScreenCreator(TScreenSlot::DifficultyScreen) = CreateSelectLevelWindow;
    ScreenCreator(TScreenSlot::ScenarioSelect) = CreateSelectScenarioWindow;
    ScreenCreator(TScreenSlot::HeroSelect) = CreateSelectHeroWindow;
    ScreenCreator(TScreenSlot::ScenarioLoading) = CreateScenarioLoadingWindow;
    // These callbacks look up the globals when called, so they follow a window that is created
    // anew or freed later.
    ShellServices.MainMenuWindow = [] { return static_cast<TGUI_Window*>(MainMenuWindow); };
    ShellServices.ScenarioListEntry = [] { return ChosenScenarioTitle; };
    // An atomic add, so steps reported from a loading thread are not lost.
    CampaignView.AdvanceLoadProgress = [] { LoadProgressCount.fetch_add(1); };
    // A save that could not be written leaves the save lists.
    SavedGameView.ReportSaveFailure = SaveWriteFailed;
    // A save of another scenario whose story the windows could not show is refused before it loads.
    SavedGameView.ScenarioPlayable = SavedScenarioPlayable;
}
