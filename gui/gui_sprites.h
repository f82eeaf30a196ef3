// How the toolkit reaches sprites: their size and the draw command appended to a scene's 2D list.
// Both are replaceable procedures so that the toolkit stands on its own; the renderer's sprite table
// and scene lists install their operations here, and tests install recording fakes.
#pragma once

#include <cstdint>

class T3D_Render;

// What the toolkit reads of a sprite.
struct TGuiSpriteInfo {
    float Width = 0.0f;
    float Height = 0.0f;
    bool HasTexture = false; // the sprite's main texture is set
};

// False when the sprite index names no sprite of the renderer.
using TGuiSpriteInfoProc = bool (*)(T3D_Render* render, int32_t sprite, TGuiSpriteInfo& info);
// Appends a draw command for the sprite at (x, y) to the scene's 2D list; alpha -1 keeps the sprite's
// own alpha, 0 to 255 replaces it.
using TGuiDrawSpriteProc = void (*)(T3D_Render* render, int32_t scene, int32_t sprite, float x, float y,
                                    int32_t alpha);

// Until the renderer's sprites are installed there are no sprites and nothing is drawn.
extern TGuiSpriteInfoProc GuiSpriteInfo;
extern TGuiDrawSpriteProc GuiDrawSprite;

// A sprite's size rounded to whole units; 0 for a sprite that does not exist.
int32_t GuiSpriteWidth(T3D_Render* render, int32_t sprite);
int32_t GuiSpriteHeight(T3D_Render* render, int32_t sprite);

// Both procedures back to the defaults (no sprites, no drawing); nullptr arguments keep the default.
void SetGuiSpriteProcs(TGuiSpriteInfoProc info, TGuiDrawSpriteProc draw);
