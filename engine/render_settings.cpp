/*
 * Holds the renderer settings as plain globals with their start values, plus one function that
 * puts those values back. No lock guards them, so a write while another thread reads is a data
 * race.
 */
#include "engine/render_settings.h"

bool GuiScaled = false;
std::string GuiPassName = "GUI";
int32_t GuiWidth = 0;
int32_t GuiHeight = 0;

TTextureFilter MapTextureFilter = TTextureFilter::Anisotropic;
int32_t MapShadowMapSize = 2048;
bool DisableShadowOnMap = false;
int32_t MapShadowTexelSize = 1024;
int32_t PickingTargetSize = 1024;
int32_t MapFootprintTargetSize = 2560;
int32_t MapPreviewTargetSize = 2048;
int32_t MapExtraTargetSize = 1280;
bool MapPassSwitch = false;

TArenaSceneSettings ArenaSceneSettings;

bool AntiAliasing = true;
bool AlphaToCoverage = false;
bool UseLowTextures = false;

// Each default stands twice, in the initialiser above and here; change both together, or a reset
// differs from a fresh start.
void ResetRenderSettings() {
    GuiScaled = false;
    GuiPassName = "GUI";
    GuiWidth = 0;
    GuiHeight = 0;
    MapTextureFilter = TTextureFilter::Anisotropic;
    MapShadowMapSize = 2048;
    DisableShadowOnMap = false;
    MapShadowTexelSize = 1024;
    PickingTargetSize = 1024;
    MapFootprintTargetSize = 2560;
    MapPreviewTargetSize = 2048;
    MapExtraTargetSize = 1280;
    MapPassSwitch = false;
    ArenaSceneSettings = TArenaSceneSettings{};
    AntiAliasing = true;
    AlphaToCoverage = false;
    UseLowTextures = false;
}
