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

// ---- Sprites that the text widgets own, printing, fonts and clipping ----

// Blend factor numbers of a sprite's render state: 0 one, 1 zero, 2 source alpha (source) or inverse
// source alpha (destination); -1 leaves the factor as it is.
constexpr int32_t GuiBlendOne = 0;
constexpr int32_t GuiBlendZero = 1;
constexpr int32_t GuiBlendAlpha = 2;
constexpr int32_t GuiBlendKeep = -1;

struct TGuiTextProcs {
    // A new empty sprite for printed text with point filtering, alpha blending on, alpha testing off,
    // destination blend inverse source alpha and clockwise faces culled; -1 when none can be made.
    int32_t (*SpriteAdd)(T3D_Render* render) = nullptr;
    void (*SpriteDelete)(T3D_Render* render, int32_t sprite) = nullptr;
    // Removes every quad.
    void (*SpriteClear)(T3D_Render* render, int32_t sprite) = nullptr;
    void (*SpriteSetBlend)(T3D_Render* render, int32_t sprite, int32_t source, int32_t dest) = nullptr;
    // Scales the whole sprite about its first vertex.
    void (*SpriteScale)(T3D_Render* render, int32_t sprite, float fx, float fy) = nullptr;
    // Sizes every quad of the sprite.
    void (*SpriteSetSize)(T3D_Render* render, int32_t sprite, float width, float height) = nullptr;
    // The colour (0xRRGGBB) of every vertex; alpha kept.
    void (*SpriteSetColor)(T3D_Render* render, int32_t sprite, uint32_t rgb) = nullptr;
    // Writes the text into the sprite (emptied first) in the font; spacing -1000 is the font's own,
    // colour 0 the font's colour.
    void (*Print)(T3D_Render* render, int32_t font, const std::u16string& text, int32_t sprite,
                  int32_t spacing, uint32_t color) = nullptr;
    // The font's own spacing and line height; false when the index names no font.
    bool (*FontInfo)(T3D_Render* render, int32_t font, int32_t& spacing, int32_t& lineHeight) = nullptr;
    // The advance of a character in the font; 0 when it has no glyph.
    int32_t (*GlyphAdvance)(T3D_Render* render, int32_t font, char16_t c) = nullptr;
    // Pushes a clip rectangle on the scene's 2D list, intersected with the current one; pops it.
    void (*PushClip)(T3D_Render* render, int32_t scene, int32_t left, int32_t top, int32_t right,
                     int32_t bottom) = nullptr;
    void (*PopClip)(T3D_Render* render, int32_t scene) = nullptr;
    // The size of the render pass of that name in the scene; false when there is none. The default
    // gives the device's size, which is what a pass of size 0 takes.
    bool (*PassSize)(T3D_Render* render, int32_t scene, const std::string& pass, int32_t& width,
                     int32_t& height) = nullptr;
};

// The procedures in use; a member left nullptr gets the default (no sprites, no fonts, no clipping).
void SetGuiTextProcs(const TGuiTextProcs& procs);
const TGuiTextProcs& GetGuiTextProcs();

int32_t GuiSpriteAdd(T3D_Render* render);
void GuiSpriteDelete(T3D_Render* render, int32_t sprite);
void GuiSpriteClear(T3D_Render* render, int32_t sprite);
void GuiSpriteSetBlend(T3D_Render* render, int32_t sprite, int32_t source, int32_t dest);
void GuiSpriteScale(T3D_Render* render, int32_t sprite, float fx, float fy);
void GuiSpriteSetSize(T3D_Render* render, int32_t sprite, float width, float height);
void GuiSpriteSetColor(T3D_Render* render, int32_t sprite, uint32_t rgb);
void GuiPrint(T3D_Render* render, int32_t font, const std::u16string& text, int32_t sprite, int32_t spacing,
              uint32_t color);
bool GuiFontInfo(T3D_Render* render, int32_t font, int32_t& spacing, int32_t& lineHeight);
int32_t GuiGlyphAdvance(T3D_Render* render, int32_t font, char16_t c);
void GuiPushClip(T3D_Render* render, int32_t scene, int32_t left, int32_t top, int32_t right, int32_t bottom);
void GuiPopClip(T3D_Render* render, int32_t scene);
bool GuiPassSize(T3D_Render* render, int32_t scene, const std::string& pass, int32_t& width, int32_t& height);
