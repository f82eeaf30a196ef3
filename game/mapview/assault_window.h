// The assault window "Assault_Window": when the hero's army reaches a hostile building with walls, it
// previews both armies as they would enter the battle over the blurred map and asks whether to storm.
// Yes opens the battle loading screen; No sends the hero back to the last free cell he stood on. The
// preview changes the campaign units; closing the window always puts both armies back as they were.
#pragma once

#include "game/campaign/campaign_state.h"

#include <cstdint>

class TGUI_Button;
class TGUI_GraphicWindow;
class TGUI_Window;
struct TArmyPanel;

extern TGUI_GraphicWindow* AssaultWindow;
// The two army panels of the window: the hero's and the enemy's; nullptr before the window is made.
extern TArmyPanel* AssaultHeroPanel;
extern TArmyPanel* AssaultEnemyPanel;

// The window of "Interface\Assault.ini" with its texts, buttons, army panels and console line (once, by
// the start-up's loading thread).
void CreateAssaultWindow();
// Opens the window over the map and holds the map.
void OpenAssaultWindow();
void AssaultWindowProc(int32_t code, TGUI_Window* window);
void AssaultYesClick();
void AssaultNoClick();

// What the window keeps while it is open: the armies whose unit blocks were saved and the blocks.
struct TAssaultBackup {
    bool Taken = false;
    int32_t HeroArmy = 0;
    int32_t EnemyArmy = 0;
    TArmyRoster HeroUnits{};
    TArmyRoster EnemyUnits{};
};
extern TAssaultBackup AssaultBackup;

// Test support: the window freed and the module's state back to the start.
void DestroyAssaultWindow();
