// What a player reads off the game's screen at 1280 x 720 (the game's interface space of 1866 x 1050 shown
// full-screen): whether the battle's enemy panel shows a unit, and which information pop-up the map shows.
#pragma once

#include "tools/worlds/screen_search.h"

#include <vector>

namespace outside {

// The battle's enemy panel at the top right shows a unit's portrait (dark) while the pointer rests on an
// enemy; with none under the pointer it stands empty (light).
bool EnemyPanelShown(const Picture& picture);

// The panel came for the enemy under the pointer: it stood empty with the pointer resting off the
// battlefield and shows a unit once the pointer rests on the enemy. A panel that showed already before
// is left from an enemy the pointer rested on earlier (or from a frame the game has not drawn anew).
bool EnemyPanelCame(const Picture& pointerOff, const Picture& pointerOn);

// The map's information pop-up of an army, held with the right button: 325 x 475 here, centred on the
// pointer and kept on the screen. Its top left corner for the pointer.
ScreenPoint ArmyPopUpCorner(ScreenPoint pointer);

// A pop-up's parchment came at the corner: the light band of its title and relation lines, which the
// picture before the press did not show there.
bool PopUpParchmentCame(const Picture& before, const Picture& now, ScreenPoint corner);

// The relation line under the pop-up's title is printed in the game's red: the army or the building is
// hostile to the player (an own or friendly one is green or blue, a neutral one violet).
bool PopUpShowsHostile(const Picture& picture, ScreenPoint corner);

// The row under the relation line shows a building's income and access icons (the gold coin's yellow):
// an army's pop-up has only black letters there.
bool PopUpShowsBuildingIcons(const Picture& picture, ScreenPoint corner);

// The pop-up at the corner is a hostile army's: its parchment came, its relation line is red and it shows
// no building's icons. The player's own army and the buildings open pop-ups too.
bool PopUpOfAHostileArmy(const Picture& before, const Picture& now, ScreenPoint corner);

// The columns of the pop-up's title that hold ink, as runs: each run's first and last column, counted
// from the first inked column of the title. The title stands centred in the pop-up's top 16 rows in dark
// letters; the red relation line below and the parchment do not count.
struct InkRun {
    int First = 0;
    int Last = 0;
};
std::vector<InkRun> PopUpTitleInk(const Picture& picture, ScreenPoint corner);

// The title's ink as the road's bandits' pop-up shows it in English ("Road thieves").
extern const std::vector<InkRun> RoadThievesTitle;

// The pop-up's title reads as the one whose ink is given: the same runs, each edge within a column.
bool PopUpTitled(const Picture& picture, ScreenPoint corner, const std::vector<InkRun>& title);

} // namespace outside
