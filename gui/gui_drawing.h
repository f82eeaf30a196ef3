// How the toolkit reaches the renderer's sprites and fonts: a sprite's size, the draw command appended
// to a scene's 2D list, and the measure of a text in a font. They are replaceable procedures so that
// the toolkit stands on its own; the renderer's sprite table, scene lists and fonts install their
// operations here, and tests install fakes.
#pragma once

#include <cstdint>
#include <string>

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

// The font's measure of the text: the sum of the glyph advances (spaces only with countSpaces) plus
// spacing between the characters that are not spaces (-1000: the font's own spacing), and the font's
// line height. False when the font index names no font.
using TGuiTextSizeProc = bool (*)(T3D_Render* render, int32_t font, const std::u16string& text,
                                  int32_t spacing, bool countSpaces, float& width, float& height);

// Until the renderer's sprites and fonts are installed there are no sprites or fonts, and nothing is
// drawn.
extern TGuiSpriteInfoProc GuiSpriteInfo;
extern TGuiDrawSpriteProc GuiDrawSprite;
extern TGuiTextSizeProc GuiTextSize;

// A sprite's size rounded to whole units; 0 for a sprite that does not exist.
int32_t GuiSpriteWidth(T3D_Render* render, int32_t sprite);
int32_t GuiSpriteHeight(T3D_Render* render, int32_t sprite);

// The procedures; nullptr installs the default (no sprites, no drawing, no fonts).
void SetGuiDrawingProcs(TGuiSpriteInfoProc info, TGuiDrawSpriteProc draw, TGuiTextSizeProc textSize);
