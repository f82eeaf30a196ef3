// mapshot [--game-folder F] [--out-folder D] [--size WxH]: loads the sample scenario November_Battle as the
// scenario loader does (landscape, grid, terrain and plant meshes, scene objects, campaign, army figures,
// the map picture under the minimap light) and writes TGA pictures of the map: the map picture
// (map_preview.tga), the view over the hero at 09:00 and at 23:00 (map_0900.tga, map_2300.tga), the 09:00
// view without the hero's figure (map_0900_no_hero.tga), with the hero's route to his nearest own building
// shown and hidden again (map_0900_route.tga, map_0900_route_hidden.tga) and a view over the map's corner
// (map_edge.tga). It then checks what a person would see in them: water bluer than land in the map picture,
// the night darker than the day, the clear colour where the map draws nothing, and the hero's figure and his
// route drawn in the 09:00 view.
//
// With --frames N [--speed S] it runs the map screen instead: EnterMapScreen, the hero routed to his nearest
// own building, then N map frames of 33 ms (fake clock) at game speed S with the map worker on its own
// thread. It writes the first and the last frame (map_frame_first.tga, map_frame_last.tga) and checks that
// the campaign clock advanced by the summed frame deltas, that walking armies moved, that the hero reached
// his building, and that the last picking snapshot holds 6000 + a at each shown army a's projected position.
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/main_window.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_install.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/campaign/target_choice.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_database.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/army_route_display.h"
#include "game/mapview/hero_contacts.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_army_figures.h"
#include "game/mapview/map_camera.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_grid_internal.h"
#include "game/mapview/map_hud.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_picking.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/map_screen.h"
#include "game/mapview/map_view_install.h"
#include "game/mapview/map_worker.h"
#include "game/mapview/terrain_meshes.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/render_content_graphics.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_processor.h"
#include "platform/win32/window.h"
#include "programs/sample_map.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/screenshot.h"
#include "render/textures.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

win32::LRESULT WindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                          win32::LPARAM lParam) {
    return win32::DefWindowProc(window, message, wParam, lParam);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: mapshot [--game-folder folder] [--out-folder folder] [--size WxH] [--frames N "
                 "[--speed factor]]\n");
    return 2;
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
    // The copy takes the target's own size (a screen copy may be padded to the size the blur reads); the
    // window's part of it is written.
    const T3D_Texture* source = r.Textures.Get(target);
    const int32_t copyWidth = source != nullptr && source->Width > 0 ? source->Width : width;
    const int32_t copyHeight = source != nullptr && source->Height > 0 ? source->Height : height;
    const int32_t copy = r.Texture_CreateTarget(TEXTURE_OFFSCREEN, copyWidth, copyHeight, 1,
                                                d3d9::D3DFMT_X8R8G8B8, d3d9::D3DFMT_UNKNOWN);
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

// Pixels whose colour differs by more than 24 in some channel between two pictures of one size.
int32_t DifferingPixels(const TPicture& a, const TPicture& b) {
    if (a.Width != b.Width || a.Height != b.Height)
        return 0;
    int32_t count = 0;
    for (size_t i = 0; i + 3 < a.Pixels.size(); i += 4)
        for (size_t k = 0; k < 3; ++k)
            if (std::abs(static_cast<int>(a.Pixels[i + k]) - static_cast<int>(b.Pixels[i + k])) > 24) {
                ++count;
                break;
            }
    return count;
}

bool Check(bool condition, const char* text) {
    std::printf("%s: %s\n", text, condition ? "yes" : "NO");
    return condition;
}

// The map picture and the three views, and their checks.
bool ShootStills(const TMapCamera& heroView, const std::string& out) {
    // The map picture under the minimap light, the camera put back afterwards.
    const TMapCamera kept = MapCamera;
    ApplyMapLighting(MiniMapLightRecord, MiniMapLightRecord, false, false, 0);
    RenderScenarioPreview(0);
    MapCamera = kept;
    TPicture preview, day, night, edge;
    bool written = SaveTarget(MapPreviewTarget, 2048, 2048, out + "map_preview.tga", preview);

    const int32_t target = MapBackdropTarget;
    written = ShootView(9, heroView, target, out + "map_0900.tga", day) && written;
    // The same view with the hero's figure hidden: his figure (and its shadow) is all that differs.
    TPicture noHero;
    TMapArmy& hero = MapArmies[static_cast<size_t>(PlayerArmyIndex)];
    const auto hidden = hero.Hidden;
    hero.Hidden = 1;
    written = ShootView(9, heroView, target, out + "map_0900_no_hero.tga", noHero) && written;
    hero.Hidden = hidden;
    // The hero's route to his nearest own building, as a click on it shows it, and the same view with the
    // chain hidden again: the chain of arrows is all that differs.
    TPicture route, routeHidden;
    const int32_t town = NearestHeroBuilding();
    bool routed = false;
    if (town > 0 && RouteHeroTo(MapBuildings[town].X, MapBuildings[town].Z, town)) {
        written = ShootView(9, heroView, target, out + "map_0900_route.tga", route) && written;
        HideArmyPath(HeroRoutePath);
        written = ShootView(9, heroView, target, out + "map_0900_route_hidden.tga", routeHidden) && written;
        routed = true;
    }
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
    const int32_t heroPixels = DifferingPixels(day, noHero);
    std::printf("pixels the hero's figure changes in the 09:00 view: %d\n", heroPixels);
    const int32_t routePixels = routed ? DifferingPixels(route, routeHidden) : 0;
    std::printf("route pieces %zu; pixels the hero's route changes in the 09:00 view: %d\n",
                HeroRoutePath.Pieces.size(), routePixels);
    bool ok = written;
    ok = Check(water > land + 10, "water bluer than land") && ok;
    ok = Check(Brightness(night) + 10 < Brightness(day), "night darker than day") && ok;
    ok = Check(std::abs(top[2] - static_cast<int>((clear >> 16) & 0xFF)) <= 2 &&
                   std::abs(top[1] - static_cast<int>((clear >> 8) & 0xFF)) <= 2 &&
                   std::abs(top[0] - static_cast<int>(clear & 0xFF)) <= 2,
               "clear colour where nothing is drawn") &&
         ok;
    ok = Check(heroPixels >= 100, "hero's figure drawn") && ok;
    ok = Check(routePixels >= 100, "hero's route drawn") && ok;

    return ok;
}

// ---- The map screen's frames ----

constexpr uint32_t FrameMilliseconds = 33;
uint32_t fakeTicks = 100000;
uint32_t FakeTicks() {
    return fakeTicks;
}
std::vector<int32_t> buildingsOpened;
constexpr int32_t BuildingWindowFrames = 10;
int32_t heldFrames = 0;

// An army whose figure stands on the map (not inside a building).
bool ArmyFigureShown(int32_t a) {
    const TMapArmy& army = MapArmies[static_cast<size_t>(a)];
    return army.Active != 0 && army.Hidden == 0 && army.Building == 0 &&
           static_cast<size_t>(a) < MapArmyRenders.size() &&
           MapArmyRenders[static_cast<size_t>(a)].Visible != 0 &&
           MapArmyRenders[static_cast<size_t>(a)].Anim.SceneMesh >= 1;
}

// What the worker's picking render saw: the armies' positions and the camera of that frame.
struct TSnapshot {
    bool Taken = false;
    TMatrix4 View;
    std::vector<TMapArmy> Armies;
};

// The picking number 6000 + a near the army's projected position (a figure's middle, 5 x 5 texels).
bool ArmyPicked(const TSnapshot& snapshot, int32_t a, int32_t& u, int32_t& v, uint16_t& found) {
    const TMapArmy& army = snapshot.Armies[static_cast<size_t>(a)];
    float sx = 0, sy = 0;
    if (!ProjectMapPoint(snapshot.View, army.X, army.Y + 2.0f, army.Z, sx, sy))
        return false;
    u = static_cast<int32_t>(sx * MapPickingTexels);
    v = static_cast<int32_t>(sy * MapPickingTexels);
    found = PickingNumberAt(u, v);
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
            if (PickingNumberAt(u + dx, v + dy) == MapPickArmyBase + a) {
                found = static_cast<uint16_t>(MapPickArmyBase + a);
                return true;
            }
    return false;
}

// The interface pass's picture (the HUD and the overlay of the frame), with its alpha.
bool ReadInterfaceLayer(TPicture& layer) {
    T3D_Scene& scene = *MainRender->Scene_Get(MapScene);
    const T3D_RenderPass* gui = scene.FindPass("GUI");
    if (gui == nullptr || gui->Target < 0)
        return false;
    T3D_Render& r = *MainRender;
    const T3D_Texture* target = r.Textures.Get(gui->Target);
    if (target == nullptr)
        return false;
    const int32_t width = target->Width, height = target->Height;
    const int32_t copy = r.Texture_CreateTarget(TEXTURE_OFFSCREEN, width, height, 1, d3d9::D3DFMT_A8R8G8B8,
                                                d3d9::D3DFMT_UNKNOWN);
    r.Texture_CopyTarget(gui->Target, copy);
    layer.Width = width;
    layer.Height = height;
    layer.Pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            r.Texture_ReadPixel(copy, x, y, &layer.Pixels[(static_cast<size_t>(y) * width + x) * 4]);
    r.Texture_Delete(copy, true);
    return true;
}

// The frame as the player sees it: the map's picture with the interface layer blended over it, written as
// a 24-bit TGA file. Returns how many pixels the interface covers.
int32_t WriteFrameWithInterface(const std::string& file, const TPicture& map, const TPicture& layer) {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(map.Width & 0xFF);
    bytes[13] = static_cast<char>(map.Width >> 8);
    bytes[14] = static_cast<char>(map.Height & 0xFF);
    bytes[15] = static_cast<char>(map.Height >> 8);
    bytes[16] = 24;
    bytes[17] = 0x20; // rows from the top
    int32_t covered = 0;
    for (int32_t y = 0; y < map.Height; ++y)
        for (int32_t x = 0; x < map.Width; ++x) {
            const uint8_t* m = map.At(x, y);
            const bool inside = x < layer.Width && y < layer.Height;
            const uint8_t* g = inside ? layer.At(x, y) : nullptr;
            const int32_t alpha = g != nullptr ? g[3] : 0;
            covered += alpha > 0 ? 1 : 0;
            for (int32_t k = 0; k < 3; ++k) {
                const int32_t over = g != nullptr ? g[k] : 0;
                bytes.push_back(static_cast<char>((m[k] * (255 - alpha) + over * alpha) / 255));
            }
        }
    if (!WriteFileAtomic(file, bytes))
        std::fprintf(stderr, "mapshot: %s not written\n", file.c_str());
    return covered;
}

bool RunMapFrames(int32_t frames, float speed, const std::string& out) {
    // No building window is made here: the hero's arrival at his building opens none and stops him there.
    // The frames after it hold the map for a while as the open window would, then the player closes it:
    // the hero stands in his building and the view settles, so the next picking snapshot is rendered.
    const TSampleMapScreen entered = EnterSampleMapScreen(speed, FakeTicks);
    bool ok = Check(entered.WindowAndWorker, "map window and worker");
    const int32_t town = entered.Town;
    ok = Check(town > 0, "the hero owns a building") && ok;
    if (town > 0) {
        const TMapBuilding& b = MapBuildings[town];
        std::printf("hero routed to building %d at (%.0f, %.0f)\n", town, b.X, b.Z);
        ok = Check(entered.Routed, "the hero's route to his building") && ok;
    }
    std::vector<TMapArmy> start(MapArmies.begin(), MapArmies.end());
    std::vector<bool> walking;
    for (int32_t a = 0; a <= MapArmyCount; ++a)
        walking.push_back(ArmyTracker(a).KeyPointCount > 0);

    const int64_t startTime = MapTime;
    int64_t summed = 0;
    TSnapshot snapshot;
    TPicture first, last;
    int32_t hudPixels[2] = {0, 0};
    bool leftTown = false;
    bool written = true;
    for (int32_t frame = 0; frame < frames; ++frame) {
        fakeTicks += FrameMilliseconds;
        // A snapshot requested: the worker renders the scene as the last frame placed it.
        TSnapshot requested;
        if (MapPickState == TMapPickState::Requested) {
            requested.View = MapOverlayMatrix();
            requested.Armies.assign(MapArmies.begin(), MapArmies.end());
            requested.Taken = true;
        }
        const int32_t target = HeroTargetBuilding;
        MapScreenFrame();
        summed += MapFrameDelta;
        // The hero arrived at the building he was sent to: the frame's arrival step let the target go.
        if (target > 0 && HeroTargetBuilding == 0 && heldFrames == 0 &&
            MapArmies[PlayerArmyIndex].Building == target) {
            buildingsOpened.push_back(target);
            MapHeld = true;
            heldFrames = BuildingWindowFrames;
        }
        // The building window closed, the player sends the hero out onto the road towards where he came
        // from; once he stands, the view settles and a picking snapshot is rendered.
        if (heldFrames > 0 && --heldFrames == 0) {
            MapHeld = false;
            StopHeroArmy(false);
            const TMapArmy& hero = MapArmies[PlayerArmyIndex];
            const float dx = start[PlayerArmyIndex].X - hero.X, dz = start[PlayerArmyIndex].Z - hero.Z;
            const float length = std::sqrt(dx * dx + dz * dz);
            if (length > 1)
                leftTown = RouteHeroTo(hero.X + dx / length * 8, hero.Z + dz / length * 8, 0);
        }
        for (int32_t a = 0; a <= MapArmyCount; ++a)
            if (ArmyTracker(a).KeyPointCount > 0)
                walking[static_cast<size_t>(a)] = true;
        if (requested.Taken && MapPickState == TMapPickState::Rendered)
            snapshot = requested;
        if (frame == 0 || frame == frames - 1) {
            TPicture& picture = frame == 0 ? first : last;
            const std::string file = out + (frame == 0 ? "map_frame_first.tga" : "map_frame_last.tga");
            TPicture layer;
            written = SaveTarget(MapBackdropTarget, MainRender->Width, MainRender->Height, file, picture) &&
                      ReadInterfaceLayer(layer) && written;
            if (!layer.Pixels.empty())
                hudPixels[frame == 0 ? 0 : 1] = WriteFrameWithInterface(file, picture, layer);
        }
    }
    LeaveSampleMapScreen();

    std::printf("hero at (%.1f, %.1f), route points %d\n", MapArmies[PlayerArmyIndex].X,
                MapArmies[PlayerArmyIndex].Z, ArmyTracker(PlayerArmyIndex).KeyPointCount);
    std::printf("frames %d at speed %.1f: MapTime advanced %lld, summed deltas %lld; hero in building %d\n",
                frames, static_cast<double>(speed), static_cast<long long>(MapTime - startTime),
                static_cast<long long>(summed), MapArmies[PlayerArmyIndex].Building);
    int32_t walkers = 0, moved = 0;
    for (int32_t a = 1; a <= MapArmyCount; ++a) {
        const TMapArmy& now = MapArmies[static_cast<size_t>(a)];
        if (!walking[static_cast<size_t>(a)] || now.Active == 0)
            continue;
        ++walkers;
        if (now.X != start[static_cast<size_t>(a)].X || now.Z != start[static_cast<size_t>(a)].Z)
            ++moved;
    }
    int32_t shown = 0, picked = 0;
    float sx = 0, sy = 0;
    if (snapshot.Taken) {
        for (int32_t a = 0; a <= MapArmyCount; ++a) {
            if (!ArmyFigureShown(a))
                continue;
            int32_t u = 0, v = 0;
            uint16_t found = 0;
            const bool hit = ArmyPicked(snapshot, a, u, v, found);
            if (u < 0 || v < 0 || u >= MapPickingTexels || v >= MapPickingTexels ||
                !ProjectMapPoint(snapshot.View, snapshot.Armies[static_cast<size_t>(a)].X,
                                 snapshot.Armies[static_cast<size_t>(a)].Y + 2.0f,
                                 snapshot.Armies[static_cast<size_t>(a)].Z, sx, sy))
                continue;
            ++shown;
            picked += hit ? 1 : 0;
            std::printf("army %d at texel (%d, %d): picking number %u\n", a, u, v, found);
        }
    }
    std::printf("walking armies %d, moved %d; armies shown in the snapshot %d, picked %d\n", walkers, moved,
                shown, picked);
    ok = written && ok;
    ok = Check(summed > 0 && MapTime - startTime == summed, "clock advanced by the summed deltas") && ok;
    ok = Check(walkers > 0 && moved == walkers, "walking armies moved") && ok;
    ok = Check(town > 0 && buildingsOpened == std::vector<int32_t>{town} && leftTown,
               "hero reached his building and left it") &&
         ok;
    ok = Check(shown > 0 && picked == shown, "armies picked at their positions") && ok;
    std::printf("interface pixels in the first frame %d, in the last %d\n", hudPixels[0], hudPixels[1]);
    const int32_t screen = MainRender->Width * MainRender->Height;
    ok = Check(hudPixels[0] > screen / 50 && hudPixels[1] > screen / 50, "HUD drawn over the frames") && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    std::string folder, out;
    int32_t width = 800, height = 600, frames = 0;
    float speed = 1;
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
        } else if (arg == "--frames") {
            frames = TextToInt(value);
            if (frames < 1 || frames > 100000)
                return Usage();
        } else if (arg == "--speed") {
            speed = static_cast<float>(std::atof(value.c_str()));
            if (!(speed >= 0.5f && speed <= 4.0f))
                return Usage();
        } else {
            return Usage();
        }
    }
    if (!out.empty() && out.back() != '/')
        out += "/";
    SystemStartup();
    UseGameFolder(folder.empty() ? ProgramFolder : folder);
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
    if (!LoadSampleScenario(scenario, width, height, frames > 0)) {
        std::fprintf(stderr, "mapshot: %s cannot be loaded\n", scenario.c_str());
        return 1;
    }
    const TMapArmy& hero = MapArmies[PlayerArmyIndex];
    const TMapCamera heroView{-hero.X, -hero.Y, -hero.Z, 100, 0, 0.5235988f, 0.5235988f};
    MapCamera = heroView;
    std::printf("Scenario %s: N %d, %d buildings, %d objects, %d armies; hero at (%.0f, %.0f)\n",
                LastScenarioName.c_str(), GridSize(), MapBuildings.Count, MapObjects.Count, MapArmyCount + 1,
                hero.X, hero.Z);

    bool ok = true;
    if (frames > 0) {
        ok = RunMapFrames(frames, speed, out);
    } else {
        ok = ShootStills(heroView, out);
    }

    CloseSampleScenario();
    ResetMainWindowModule();
    SystemShutdown();
    return ok && ErrorLog.empty() ? 0 : 1;
}
