// game/battleview: the head-up display of the battle screen drawn each frame: the turn queue, the two
// unit panels and the item slots' backgrounds and icons of the action bar (the bar's buttons are drawn
// by the window).
#pragma once

void DrawBattleHud();
// Connects the unit panels, the turn queue and the HUD to the battle screen's links.
void InstallBattleHudLinks();
