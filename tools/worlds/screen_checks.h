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

// The damage number the game draws over a unit that lost health: its line ("Damage -12") in the game's loss
// colour (0xFF4000), outlined, from above the unit's head rising about 200 rows over two seconds. It shows
// by the enemy clicked on where pixels of that colour that the picture before the click did not have form a
// number above the point clicked (the enemy's figure) whose middle stands within a figure's half-width of
// that point: a number over another unit (the fighter beside the enemy, struck by its answer), and the
// enemies' red rings that stood there before, do not count.
bool DamageNumberBy(const Picture& before, const Picture& now, ScreenPoint clicked);

// The map's information pop-up of an army, held with the right button: 325 x 475 here, centred on the
// pointer and kept on the screen. Its top left corner for the pointer.
ScreenPoint ArmyPopUpCorner(ScreenPoint pointer);

// A pop-up's parchment came at the corner: the light band of its title and relation lines, which the
// picture before the press did not show there.
bool PopUpParchmentCame(const Picture& before, const Picture& now, ScreenPoint corner);

// Where the pop-up stands drawn, found from its dark top edge near the corner: held near the screen's top
// or foot it stands some rows lower or higher than its corner tells. The corner itself where no edge
// shows (a picture cut below it). The checks below read the pop-up there.
ScreenPoint PopUpDrawnCorner(const Picture& picture, ScreenPoint corner);

// The relation line under the pop-up's title is printed in the game's red: the army or the building is
// hostile to the player (an own or friendly one is green or blue, a neutral one violet).
bool PopUpShowsHostile(const Picture& picture, ScreenPoint corner);

// The row under the relation line shows a building's income and access icons (the gold coin's yellow):
// an army's pop-up has only black letters there.
bool PopUpShowsBuildingIcons(const Picture& picture, ScreenPoint corner);

// The pop-up at the corner is a hostile army's: its parchment came, its relation line is red and it shows
// no building's icons. The player's own army and the buildings open pop-ups too.
bool PopUpOfAHostileArmy(const Picture& before, const Picture& now, ScreenPoint corner);

// The words of the pop-up's title: each word's first and last inked column, counted from the title's
// first. The title stands centred under the pop-up's dark top edge in dark letters; the red relation line
// below it and the parchment do not count. Where the pop-up stands drawn moves a letter's edges by a
// column, not a word's width.
struct InkRun {
    int First = 0;
    int Last = 0;
};
std::vector<InkRun> PopUpTitleWords(const Picture& picture, ScreenPoint corner);

// The title's words as the road's bandits' pop-up shows them in English ("Road thieves").
extern const std::vector<InkRun> RoadThievesTitle;

// The pop-up's title reads as the one whose words are given: as many words, each edge within 3 columns.
bool PopUpTitled(const Picture& picture, ScreenPoint corner, const std::vector<InkRun>& title);

} // namespace outside
