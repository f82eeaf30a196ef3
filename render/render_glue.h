// The game's short recipes over the renderer: the one renderer MainRender and its start, 2D sprites
// with the standard sprite shaders, image sprites with their file fallbacks, copies of sprites, meshes
// loaded from a mesh file, the screen quad that lays the GUI image over the map and arena scenes, and
// the set of interface fonts. Settings they read are engine/render_settings.h; the pure colour and
// shadow helpers are engine/color_helpers.h and engine/shadow_fit.h; screenshots are
// render/screenshot.h.
//
// These live above the renderer (they call it) and below the game; the sprite, mesh and quad recipes
// may run on a loading thread while the renderer queues the device work.
#pragma once

#include "platform/win32/types.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class T3D_Render;

// The game's renderer; nullptr until it is created.
extern T3D_Render* MainRender;
// Set once MainRender exists.
extern bool MainRenderExists;

// Creates MainRender when it does not exist yet, then its device for the window: back buffer width x
// height, one frame per vertical retrace, the renderer's highest multisample type when AntiAliasing is
// set (else none), depth-stencil D24S8. Always true (a device that cannot be made halts).
bool StartRender(win32::HWND window, int32_t width, int32_t height, bool fullScreen);

// A new sprite of MainRender drawn in the pass GuiPassName with ShadersPath's "Sprite_VS.bin" and
// "Sprite_PS.bin": point filtering on stage 0, alpha blending (source alpha, inverse source alpha),
// clockwise culling.
int32_t NewShaderSprite();
void CreateShaderSprite(int32_t& index);
// A shader sprite showing the image file. A name without an extension gets ".TGA"; a missing file is
// looked for with ".DDS" in place of a ".TGA" ending, else with ".TGA"; when that is missing too, the
// sprite shows InterfacePath + "Unknown.tga". slotFlag goes into the flag (clamp) byte of texture slot 0.
int32_t NewImageSprite(std::string_view file, uint8_t slotFlag);
// A new sprite with copies of the source's states, quads, size, texture slots and shaders (not its own
// shader constants); -1 when there is no sprite at index.
int32_t CloneSprite(int32_t index);

// A new mesh of the vertex format named name (empty: the first mesh name) loaded from the file's first
// listed mesh; the list is {meshName} when given, else the mesh names the file holds.
int32_t LoadMeshFile(int32_t vertexFormat, std::string_view file, std::string_view meshName = {},
                     std::string_view name = {});

// The scene mesh "GUI_Quad_Mesh" of the shared screen-quad mesh of that name, added to the scene "MAP"
// (resp. "ARENA") when GuiScaled: textured by the target of the scene's "GUI" pass, drawn in the pass
// "MAIN" with the sprite shaders in draw order `order`, blended over the scene without depth test or
// write. Returns the scene-mesh slot (also kept in MapGuiQuad / ArenaGuiQuad); -1 when nothing was added
// (not scaled, or the scene or the quad mesh is missing). A scene holds one quad: when the slot kept holds
// the quad still, that quad is set up again and no other is added.
// The quad lies at the near plane (the mesh GuiQuadNearMeshName, else "GUI_Quad_Mesh"): the map's MAIN
// pass tests depth for every mesh it draws, and a quad at the far plane would be hidden by the land.
int32_t CreateMapGuiQuad(int32_t order);
int32_t CreateArenaGuiQuad(int32_t order);
extern int32_t MapGuiQuad;
inline constexpr std::string_view GuiQuadNearMeshName = "GUI_Quad_Near_Mesh";
extern int32_t ArenaGuiQuad;

// The interface fonts of MainRender by role (font indices, -1 before LoadFontSet).
constexpr int32_t UIFontCount = 33;
extern std::array<int32_t, UIFontCount> UIFonts;
// Loads the font description files of the folder and fills UIFonts.
void LoadFontSet(std::string_view folder);
// The interface font folder of a language code, in any case: "Fonts_China\", "Fonts_Japan\", "Fonts\".
std::string FontFolderOf(std::string_view languageCode);
// True when every font file of the set lies in the folder (a path ending in a separator).
bool FontSetPresent(std::string_view folder);
// True when a language can be shown with the interface folder's fonts: it uses the common fonts (without
// which no language is shown), or its own font folder holds the whole set.
bool LanguageFontsPresent(std::string_view interfaceFolder, std::string_view languageCode);

// Test support: MainRender forgotten (not destroyed), the quads and UIFonts back to -1.
void ResetRenderGlue();
