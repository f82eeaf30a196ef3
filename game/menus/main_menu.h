// The game's root window "MainMenu_Window" (continue, new game, load, options, credits, tutorials, exit
// over the menu background) and the last step of a new game, "SelectLevel_Window" (difficulty level and
// personalization). Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

class TGUI_GraphicWindow;
class TGUI_Object;
class TGUI_Window;

extern TGUI_GraphicWindow* MainMenuWindow;
extern TGUI_GraphicWindow* SelectLevelWindow;
// Set while the main menu or the scenario selection is open.
extern bool MenuScreenOpen;

void CreateMainMenuWindow();
void MainMenuWindowProc(int32_t code, TGUI_Window* window);
void DrawMainMenuBackground();
void MainMenuNewGameClick(TGUI_Object* sender = nullptr);
void MainMenuLoadGameClick(TGUI_Object* sender = nullptr);
void MainMenuContinueClick(TGUI_Object* sender = nullptr);
void MainMenuExitClick(TGUI_Object* sender = nullptr);

void CreateSelectLevelWindow();
void SelectLevelWindowProc(int32_t code, TGUI_Window* window);
void OpenSelectLevelWindow();
void SelectLevelNextClick(TGUI_Object* sender = nullptr);
void SelectLevelBackClick(TGUI_Object* sender = nullptr);
void SelectDifficultyButton(int32_t level);
void DifficultyButtonPress(TGUI_Object* button);
void DifficultyLevelHint(TGUI_Object* widget);
void PersonalizationHint(TGUI_Object* widget);
// The difficulty controls wired by the scenario selection's construction; level 2 pressed.
void WireDifficultyControls();
// The scenario selection chose an entry: "cb_SUP" and "c_SUP" shown only when it allows
// personalization (unchecked, and PersonalizationOn false, when it does not); "c_MapName" renamed.
void ShowPersonalizationChoice(bool allowed);
// The hint frame owned by a widget with a text (the first hint slot).
void ShowWidgetHint(TGUI_Object* owner, std::string_view section, std::string_view key);

// Every window of a new game by name ("MainMenu_Window", "SelectScenario_Window", "SelectHero_Window",
// "SelectLevel_Window", "ScenarioLoading_Window"); nullptr otherwise.
TGUI_Window* NewGameWindowByName(std::string_view name);
// Requests a window by name: the new game's, the other menu windows', "SaveLoad_Window" and the map's.
void RequestMenuWindow(std::string_view name, int32_t code);
// The menus' links to the start-up's screen table, the loading screen's hand-over, the save list's
// window requests, the transfer's loader and the tutorial reminder. The game program calls it once.
void InstallNewGameLinks();

void FreeMainMenuWindows();
void ResetMainMenu();
