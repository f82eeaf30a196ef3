// The hero chosen for a new game and the window "SelectHero_Window" that chooses it: the class the
// scenario allows (the campaign's HeroClass follows HeroChoice when the scenario loads), the name the
// player edits, and the coat of arms (the campaign's HeroCoat, game/campaign/campaign_state.h).
#pragma once

#include <cstdint>
#include <string>

class TGUI_GraphicWindow;
class TGUI_Object;
class TGUI_Window;

// The hero's name; shown for "#heroname" in dialogue texts and for speakers of the hero's unit types.
extern std::u16string HeroName;
// 0 none, 1 knight, 2 baroness, 3 mystic.
extern int32_t HeroChoice;
// 1..6, kept between games.
extern int32_t CoatChoice;
extern TGUI_GraphicWindow* SelectHeroWindow;

// The coat number of a hero choice (1..3) and coat choice (1..6); 0 for anything else.
int32_t HeroCoatOf(int32_t heroChoice, int32_t coatChoice);
// The campaign's hero class of a hero choice: 1 knight, 6 baroness, 2 mystic; -1 for no choice.
int32_t HeroClassOfChoice(int32_t heroChoice);
// The scenario folder (ScenarioPackFolder) of an entry folder: the game folder prefix and the trailing
// "Scenarios\" removed, at most 64 characters, "\" when nothing is left.
std::string PackFolderOf(const std::string& entryFolder);

void CreateSelectHeroWindow();
void SelectHeroWindowProc(int32_t code, TGUI_Window* window);
// Choose the hero of the button (Tag 1..3).
void SetDefaultHeroNames(TGUI_Object* button);
void RestoreHeroButton(TGUI_Object* button);
void ShowHeroCoat();
void PrevCoatClick(TGUI_Object* sender = nullptr);
void NextCoatClick(TGUI_Object* sender = nullptr);
void FocusHeroNameEdit();
// The hero's screen is back on top (the difficulty screen cancelled): its name box has the keyboard again.
void RefocusHeroNameEdit();
void SelectHeroBackClick(TGUI_Object* sender = nullptr);
void SelectHeroNextClick(TGUI_Object* sender = nullptr);
// The text of the name edit box (empty without the window).
std::u16string HeroNameEditText();
void FreeSelectHeroWindow();
void ResetHeroSelection();
