// How the toolkit reaches the renderer's sprites, fonts and scenes: a sprite's size, the draw command
// appended to a scene's 2D list, the measure of a text in a font, the sprites that the text widgets own,
// printing, clipping and pass sizes. Every call takes the widget's renderer; a null or destroyed renderer,
// or an index that names no sprite, font or scene, does nothing.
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
bool GuiSpriteInfo(T3D_Render* render, int32_t sprite, TGuiSpriteInfo& info);
// Appends a draw command for the sprite at (x, y) to the scene's 2D list; alpha -1 keeps the sprite's
// own alpha, 0 to 255 replaces it.
void GuiDrawSprite(T3D_Render* render, int32_t scene, int32_t sprite, float x, float y, int32_t alpha);
// The font's measure of the text: the sum of the glyph advances (spaces only with countSpaces) plus
// spacing between the characters that are not spaces (-1000: the font's own spacing), and the font's
// line height. False when the font index names no font.
bool GuiTextSize(T3D_Render* render, int32_t font, const std::u16string& text, int32_t spacing,
                 bool countSpaces, float& width, float& height);

// A sprite's size rounded to whole units; 0 for a sprite that does not exist.
int32_t GuiSpriteWidth(T3D_Render* render, int32_t sprite);
int32_t GuiSpriteHeight(T3D_Render* render, int32_t sprite);

// ---- Sprites that the text widgets own, printing, fonts and clipping ----

// Blend factor numbers of a sprite's render state: 0 one, 1 zero, 2 source alpha (source) or inverse
// source alpha (destination); -1 leaves the factor as it is.
constexpr int32_t GuiBlendOne = 0;
constexpr int32_t GuiBlendZero = 1;
constexpr int32_t GuiBlendAlpha = 2;
constexpr int32_t GuiBlendKeep = -1;

// A new empty sprite for printed text with point filtering, alpha blending on, alpha testing off,
// destination blend inverse source alpha and clockwise faces culled; -1 without a renderer.
int32_t GuiSpriteAdd(T3D_Render* render);
void GuiSpriteDelete(T3D_Render* render, int32_t sprite);
// Removes every quad.
void GuiSpriteClear(T3D_Render* render, int32_t sprite);
void GuiSpriteSetBlend(T3D_Render* render, int32_t sprite, int32_t source, int32_t dest);
// Scales the whole sprite about its first vertex.
void GuiSpriteScale(T3D_Render* render, int32_t sprite, float fx, float fy);
// Sizes every quad of the sprite.
void GuiSpriteSetSize(T3D_Render* render, int32_t sprite, float width, float height);
// The colour (0xRRGGBB) of every vertex; alpha kept.
void GuiSpriteSetColor(T3D_Render* render, int32_t sprite, uint32_t rgb);
// Writes the text into the sprite (emptied first) in the font; spacing -1000 is the font's own, colour 0
// the font's colour.
void GuiPrint(T3D_Render* render, int32_t font, const std::u16string& text, int32_t sprite, int32_t spacing,
              uint32_t color);
// The font's own spacing and line height; false when the index names no font.
bool GuiFontInfo(T3D_Render* render, int32_t font, int32_t& spacing, int32_t& lineHeight);
// The advance of a character in the font; 0 when it has no glyph.
int32_t GuiGlyphAdvance(T3D_Render* render, int32_t font, char16_t c);
// Pushes a clip rectangle on the scene's 2D list, intersected with the current one; pops it.
void GuiPushClip(T3D_Render* render, int32_t scene, int32_t left, int32_t top, int32_t right, int32_t bottom);
void GuiPopClip(T3D_Render* render, int32_t scene);
// The size of the render pass of that name in the scene (a pass of size 0 takes the device's size);
// false when there is none.
bool GuiPassSize(T3D_Render* render, int32_t scene, const std::string& pass, int32_t& width, int32_t& height);
