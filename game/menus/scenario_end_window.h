// ScenarioEnd_Window: the scrolling credits over the right half of the screen.
#pragma once

#include "game/menus/credits.h"

#include <cstdint>
#include <string>

class T3D_Render;
class TGUI_Window;
class TGUI_StringList;

extern TGUI_Window* ScenarioEndWindow;
extern TGUI_StringList* CreditsList;
// The window the credits return to (the main menu, once it is built).
extern TGUI_Window* CreditsMainMenu;

// Loads Interface\ + the language's credits file (a missing file halts) and builds the window on
// MainRender with the interface fonts.
void CreateScenarioEndWindow();
// Builds the window with the credits of the document on a renderer; with a layout folder the window is
// described by its "ScenarioEnd.ini" (the book-and-candle picture), else it holds only the list.
void BuildScenarioEndWindow(T3D_Render* render, TIniFile& credits, const TCreditsFonts& fonts,
                            const std::string& layoutFolder = {});
void ScenarioEndWindowProc(int32_t code, TGUI_Window* window);
void OpenScenarioEnd();
// ScenarioEnd_Window closed and the main menu opened again.
void ScenarioEndBackToMainMenu();
void FreeScenarioEndWindow();
// The window freed and the main menu it returns to forgotten (for tests).
void ResetScenarioEndWindow();
