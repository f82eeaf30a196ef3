// mapshot [--game-folder F] [--out-folder D] [--size WxH]: loads the sample scenario November_Battle as the
// scenario loader does (landscape, grid, terrain and plant meshes, scene objects, campaign, army figures,
// the map picture under the minimap light) and writes TGA pictures of the map: the map picture
// (map_preview.tga), the view over the hero at 09:00 and at 23:00 (map_0900.tga, map_2300.tga) and a view
// over the map's corner (map_edge.tga). It then checks what a person would see in them: water bluer than
// land in the map picture, the night darker than the day, and the clear colour where the map draws nothing.
#include "engine/file_utils.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_install.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_grid_internal.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen_flags.h"
#include "game/mapview/map_view_install.h"
#include "game/mapview/terrain_meshes.h"
#include "game/shell/render_content_graphics.h"
#include "platform/win32/window.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/screenshot.h"
#include "render/textures.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

win32::LRESULT WindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                          win32::LPARAM lParam) {
    return win32::DefWindowProc(window, message, wParam, lParam);
}

int Usage() {
    std::fprintf(stderr, "usage: mapshot [--game-folder folder] [--out-folder folder] [--size WxH]\n");
    return 2;
}

void SetGameFolder(const std::string& folder) {
    GamePath = folder;
    if (!GamePath.empty() && GamePath.back() != '/' && GamePath.back() != '\\')
        GamePath += "/";
    LandscapePath = GamePath + "Landscape\\";
    BuildingsPath = LandscapePath + "Buildings\\";
    ObjectsPath = LandscapePath + "Objects\\";
    TreesPath = LandscapePath + "Trees\\";
    LandscapeShadersPath = LandscapePath + "Shaders\\";
    PersonagesPath = GamePath + "Personages\\";
    WeaponsPath = PersonagesPath + "Weapons\\";
    InterfacePath = GamePath + "Interface\\";
    WindowsPath = InterfacePath + "Windows\\";
    ShadersPath = InterfacePath + "Shaders\\";
    ScenariosPath = GamePath + "Scenarios\\";
}

// A picture read back from a target: rows from the top, each pixel (blue, green, red, alpha).
struct TPicture {
    int32_t Width = 0, Height = 0;
    std::vector<uint8_t> Pixels;
    const uint8_t* At(int32_t x, int32_t y) const {
        return &Pixels[(static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 4];
    }
};

// Copies a render target into a readable texture, writes it as a TGA file and reads its pixels back
// from the file (24 bits, rows from the top).
bool SaveTarget(int32_t target, int32_t width, int32_t height, const std::string& file, TPicture& picture) {
    T3D_Render& r = *MainRender;
    const int32_t copy = r.Texture_CreateTarget(TEXTURE_OFFSCREEN, width, height, 1, d3d9::D3DFMT_X8R8G8B8,
                                                d3d9::D3DFMT_UNKNOWN);
    r.Texture_CopyTarget(target, copy);
    const bool written = SaveTextureTGA(copy, file, win32::RECT{0, 0, width, height});
    r.Texture_Delete(copy, true);
    if (!written) {
        std::fprintf(stderr, "mapshot: %s not written\n", file.c_str());
        return false;
    }
    std::string bytes;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!ReadWholeFile(file, bytes) || bytes.size() < 18 + pixels * 3)
        return false;
    picture.Width = width;
    picture.Height = height;
    picture.Pixels.assign(pixels * 4, 255);
    for (size_t i = 0; i < pixels; ++i)
        for (size_t k = 0; k < 3; ++k)
            picture.Pixels[i * 4 + k] = static_cast<uint8_t>(bytes[18 + i * 3 + k]);
    std::printf("wrote %s (%dx%d)\n", file.c_str(), width, height);
    return true;
}

// Draws the map's view as the map screen does (shadow map, early depth, main pass) into a target.
bool ShootView(int32_t hour, const TMapCamera& camera, int32_t target, const std::string& file,
               TPicture& picture) {
    T3D_Scene& scene = *MainRender->Scene_Get(MapScene);
    MapCamera = camera;
    SetMapLightTime(static_cast<int64_t>(hour) * 60 * 10000);
    MapTimeValue = static_cast<float>(hour) * 3600000.0f;
    UpdateShadowCascades(false);
    SetMapLightConstants();
    for (int32_t a = 0; a < static_cast<int32_t>(MapArmyRenders.size()); ++a)
        UpdateArmyModel(a);
    AnimateMapObjects(static_cast<int32_t>(MapTimeValue));
    scene.UpdateAttachments();
    MapDraw::SetPassTarget("EARLY_Z", target);
    MapDraw::SetPassTarget("MAIN", target);
    for (int frame = 0; frame < 2; ++frame) {
        InvalidateMapPasses();
        scene.FindPass("PIPE")->Prepare();
        scene.Render(false);
    }
    MapDraw::SetPassTarget("EARLY_Z", -1);
    MapDraw::SetPassTarget("MAIN", -1);
    return SaveTarget(target, MainRender->Width, MainRender->Height, file, picture);
}

double Brightness(const TPicture& p) {
    double sum = 0;
    for (size_t i = 0; i + 3 < p.Pixels.size(); i += 4)
        sum += p.Pixels[i] + p.Pixels[i + 1] + p.Pixels[i + 2];
    return p.Pixels.empty() ? 0 : sum / (static_cast<double>(p.Pixels.size()) / 4 * 3);
}

// Blue minus red of the map picture's water and land pixels (the picture spans 128..N - 128 on both axes,
// its rows running with z).
void WaterAndLand(const TPicture& p, double& water, double& land) {
    const int32_t n = GridSize();
    double sums[2] = {}, counts[2] = {};
    for (int32_t y = 0; y < p.Height; y += 4)
        for (int32_t x = 0; x < p.Width; x += 4) {
            const float wx =
                128.0f + (static_cast<float>(x) + 0.5f) / static_cast<float>(p.Width) * (n - 256);
            const float wz =
                128.0f + (1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(p.Height)) * (n - 256);
            const TMapCell& c = GridCell(static_cast<int32_t>(wx), static_cast<int32_t>(wz));
            const bool isWater = c.WaterLevel > c.Height + 0.5f;
            const uint8_t* px = p.At(x, y);
            sums[isWater ? 0 : 1] += static_cast<double>(px[0]) - px[2];
            counts[isWater ? 0 : 1] += 1;
        }
    water = counts[0] > 0 ? sums[0] / counts[0] : -1000;
    land = counts[1] > 0 ? sums[1] / counts[1] : 1000;
}

bool Check(bool condition, const char* text) {
    std::printf("%s: %s\n", text, condition ? "yes" : "NO");
    return condition;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder, out;
    int32_t width = 800, height = 600;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (arg == "--game-folder") {
            folder = value;
        } else if (arg == "--out-folder") {
            out = value;
        } else if (arg == "--size") {
            const size_t x = value.find('x');
            if (x == std::string::npos)
                return Usage();
            width = TextToInt(value.substr(0, x));
            height = TextToInt(value.substr(x + 1));
            if (width < 64 || height < 64 || width > 4096 || height > 4096)
                return Usage();
        } else {
            return Usage();
        }
    }
    if (!out.empty() && out.back() != '/')
        out += "/";
    SystemStartup();
    SetGameFolder(folder.empty() ? ProgramFolder : folder);
    const std::string scenario = ScenariosPath + "November_Battle.ToV";
    if (!IsFilePresent(scenario)) {
        std::fprintf(stderr, "mapshot: no scenario %s\n", scenario.c_str());
        return 1;
    }
    CreateMainWindow(width, height, WindowProc, false, "mapshot");
    if (!MainWindow) {
        std::fprintf(stderr, "mapshot: no window: %s\n", win32::WindowLayerError().c_str());
        return 1;
    }
    StartRender(MainWindow, width, height, false);
    BindMainThreadJobs();

    // Start-up loading: content, the map's options and scene, the landscape.
    InitContentGlobals();
    SetContentLanguage(LangEng);
    SetLanguageKeys(LanguageCodeOf(0));
    TRenderContentGraphics graphics;
    SetContentGraphics(&graphics);
    LoadBonuses(false);
    LoadSpells(false);
    LoadItems(true);
    LoadUnitTypes(false);
    LoadAIOptions();
    LoadMapLightOptions();
    InitMapRenderer(width, height);
    InstallCampaignRoutines();
    InstallMapViewLinks();
    LoadLandscapeResources(nullptr);

    // The scenario loader's steps for a new scenario.
    ClearMapArmies(true);
    MainRender->Scene_Get(MapScene)->DeleteMeshes(0);
    ClearMapScene();
    if (!LoadScenarioMap(scenario)) {
        std::fprintf(stderr, "mapshot: %s cannot be loaded\n", scenario.c_str());
        return 1;
    }
    BuildMapGrid();
    BuildTerrainMeshes();
    BuildPlantMeshes();
    CreateMapObjects();
    InitPathGrid();
    HeroClass = 1;
    InitCampaignMap(false, 0);
    CreateArmyObjects();
    const TMapArmy& hero = MapArmies[PlayerArmyIndex];
    const TMapCamera heroView{-hero.X, -hero.Y, -hero.Z, 100, 0, 0.5235988f, 0.5235988f};
    MapCamera = heroView;
    std::printf("Scenario %s: N %d, %d buildings, %d objects, %d armies; hero at (%.0f, %.0f)\n",
                LastScenarioName.c_str(), GridSize(), MapBuildings.Count, MapObjects.Count, MapArmyCount + 1,
                hero.X, hero.Z);

    // The map picture under the minimap light, the camera put back afterwards.
    const TMapCamera kept = MapCamera;
    ApplyMapLighting(MiniMapLightRecord, MiniMapLightRecord, false, false, 0);
    RenderScenarioPreview(0);
    MapCamera = kept;
    TPicture preview, day, night, edge;
    bool written = SaveTarget(MapPreviewTarget, 2048, 2048, out + "map_preview.tga", preview);

    const int32_t target = MapBackdropTarget;
    written = ShootView(9, heroView, target, out + "map_0900.tga", day) && written;
    written = ShootView(23, heroView, target, out + "map_2300.tga", night) && written;
    // Over the map's corner from high up, looking outward: beyond the map nothing is drawn.
    const TMapCamera corner{0, 0, 0, 130, 3.926991f, 0.5235988f, 0.5235988f};
    written = ShootView(9, corner, target, out + "map_edge.tga", edge) && written;

    double water = 0, land = 0;
    WaterAndLand(preview, water, land);
    std::printf("map picture: water blue-red %.1f, land blue-red %.1f; brightness day %.1f, night %.1f\n",
                water, land, Brightness(day), Brightness(night));
    const uint8_t* top = edge.At(edge.Width / 2, 1);
    const uint32_t clear = MapClearColor;
    std::printf("edge top pixel %02X%02X%02X, clear colour %06X\n", top[2], top[1], top[0], clear & 0xFFFFFF);
    bool ok = written;
    ok = Check(water > land + 10, "water bluer than land") && ok;
    ok = Check(Brightness(night) + 10 < Brightness(day), "night darker than day") && ok;
    ok = Check(std::abs(top[2] - static_cast<int>((clear >> 16) & 0xFF)) <= 2 &&
                   std::abs(top[1] - static_cast<int>((clear >> 8) & 0xFF)) <= 2 &&
                   std::abs(top[0] - static_cast<int>(clear & 0xFF)) <= 2,
               "clear colour where nothing is drawn") &&
         ok;

    SetContentGraphics(nullptr);
    ClearMapArmies(true);
    ClearMapScene();
    MainRender->Destroy();
    MainRender = nullptr;
    MainRenderExists = false;
    ResetMainWindowModule();
    SystemShutdown();
    return ok && ErrorLog.empty() ? 0 : 1;
}
