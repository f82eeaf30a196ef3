// game/battleview: the head-up display of the battle screen drawn each frame: the turn queue, the two
// unit panels and the item slots' backgrounds and icons of the action bar (the bar's buttons are drawn
// by the window).
#pragma once

#include <cstdint>

inline constexpr uint32_t ArenaOverlayMask = 73;

void DrawBattleHud();
// The screen quad that lays the HUD (the GUI pass's picture) over the arena, a scene-mesh slot of the
// ARENA scene: it lies in screen space, so the camera's frustum test must not hide it, and it is drawn
// only by the MAIN pass (never into the pick targets or the shadow maps). Nothing for -1.
void PrepareArenaGuiQuad(int32_t slot);
