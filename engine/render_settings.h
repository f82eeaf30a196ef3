// The renderer settings that the start-up decides and the scenes read: the GUI space (its size in GUI
// units and the pass sprites draw into) and the scene settings of the map and arena scenes. Plain values:
// the start-up writes them on the main thread before any scene exists; everything else only reads them.
#pragma once

#include "engine/texture_filter.h"

#include <cstdint>
#include <string>

// GUI space.
extern bool GuiScaled;          // the GUI is drawn into its own target and scaled to the window
extern std::string GuiPassName; // the render pass into which sprites draw: "GUI"
extern int32_t GuiWidth;        // size of the GUI space in GUI units
extern int32_t GuiHeight;

// Scene settings of the map scene.
extern TTextureFilter MapTextureFilter; // filter of the four sampler-filter fields of the main pass
extern int32_t MapShadowMapSize;        // size of the depth (shadow) pass target
extern bool DisableShadowOnMap;         // no shadow pass; the landscape shaders come from "WithoutShadows\"
extern int32_t MapShadowTexelSize;      // size behind the half-texel offset of the shadow texture matrix
extern int32_t PickingTargetSize;       // size of the two picking targets
extern int32_t MapFootprintTargetSize;  // further map render targets
extern int32_t MapPreviewTargetSize;
extern int32_t MapExtraTargetSize;
extern bool MapPassSwitch; // one switch of the map's main pass

// Sizes of the arena scene, fixed by the start-up before the scene is created.
struct TArenaSceneSettings {
    TTextureFilter TextureFilter = TTextureFilter::Anisotropic; // stored; the arena scene does not read it
    int32_t TexelEdge = 1024;     // texture edge behind the half-texel offset of the texel matrix
    int32_t PickingSize = 512;    // edge of the two picking targets and the pick read-back targets
    int32_t ShadowMapSize = 2048; // edge of the three shadow-map targets
};
extern TArenaSceneSettings ArenaSceneSettings;

// Scene settings of the renderer start and of both 3D scenes.
extern bool AntiAliasing;    // StartRender asks for the renderer's highest multisample type
extern bool AlphaToCoverage; // foliage and similar materials use alpha-to-coverage
extern bool UseLowTextures;  // copied into the renderer's low-texture switch by the start-up

// Test support: every value above back to its default.
void ResetRenderSettings();
