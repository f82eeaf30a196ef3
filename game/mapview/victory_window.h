// The battle-result window "Victory_Window", opened over the battle screen once a battle of the hero's
// army is settled. Victory: the hero's army with the experience each unit gained, the captured gold and
// the trophies (four at a time, scrolled by two arrows), a text for the kind of victory, and Continue
// back to the map. Defeat: load the newest save, go to the main menu, or quit the program.
#pragma once

#include <cstdint>
#include <memory>

class TGUI_Button;
class TGUI_GraphicWindow;
class TGUI_Label;
class TGUI_Object;
class TGUI_Window;
struct TArmyPanel;

extern TGUI_GraphicWindow* VictoryWindow;
// The hero's army panel of the window (the places marked with the experience gained); nullptr before the
// window is made.
extern TArmyPanel* VictoryArmyPanel;

inline constexpr int32_t TrophyEntryCount = 50;
inline constexpr int32_t TrophySpacing = 96;
inline constexpr int32_t TrophiesShown = 4;
// The title colour of a victory (ARGB).
inline constexpr uint32_t VictoryTitleColor = 0xFF329927u;

// One trophy place: the icon with its own sprite (Tag: the item number) and the count label.
struct TTrophyPlace {
    std::unique_ptr<TGUI_Object> Icon;
    std::unique_ptr<TGUI_Label> Label;
    int32_t Sprite = -1;
};
extern TTrophyPlace TrophyEntries[TrophyEntryCount];
// The first trophy shown.
extern int32_t FirstVisibleTrophy;

void CreateVictoryWindow();
void VictoryWindowProc(int32_t code, TGUI_Window* window);
// Places the visible trophies and sets the outcome text.
void FillBattleOutcomeText();
void VictoryContinueClick();
void VictoryLoadBeforeClick();
void VictoryExitToMenuClick();
void VictoryExitToWindowsClick();
void VictoryArrowLeftClick();
void VictoryArrowRightClick();

// Test support: the window and its trophy places freed, the module's state back to the start.
void DestroyVictoryWindow();
