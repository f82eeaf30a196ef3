// The in-game menu "MapMenu_Window" over the campaign map: load, save, restart the scenario, options,
// exit to the main menu, exit to the desktop and continue.
#pragma once

#include <cstdint>

class TGUI_GraphicWindow;

extern TGUI_GraphicWindow* MapMenuWindow;

void CreateMapMenuWindow();
// The map screen's menu control: opens the menu over the map.
void OpenMapMenu();
// The menu's actions (the buttons' clicks).
void MapMenuLoad();
void MapMenuSave();
// Restarts from the scenario start file; false (nothing done) when there is none.
bool MapMenuRestart();
void MapMenuOptions();
void MapMenuExitToMenu();
void MapMenuExitToDesktop();
void MapMenuClose();
void DestroyMapMenuWindow();
// The map menu window freed and its shortcut state cleared (for tests).
void ResetMapMenu();
