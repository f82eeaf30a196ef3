// The map's light constants in a running frame with the light changed (as every frame of running game
// time changes it): the scene's constants and the material constants of 1,500 buildings, 4,096 terrain
// and plant meshes and 250 army figures with two equipped items each, on the recording device.
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void MapLightConstantsLightChanged(benchmark::State& state) {
    win32::SetSleepWaits(false);
    auto session = d3d9::InstallRecordingBackend();
    session->Logging = false;
    T3D_Render* render = T3D_Render::Create();
    static int window;
    render->InitDevice(reinterpret_cast<win32::HWND>(&window), 1280, 720, false, 1, 0, d3d9::D3DFMT_D24S8);
    MainRender = render;
    MapScene = render->Scene_Add("MAP");
    T3D_Scene& scene = *render->Scene_Get(MapScene);
    const int32_t mesh = render->Mesh_Add(3, "Box", 0);
    ResetMapScene();
    ResetMapLighting();
    TMapSceneObjectLists& l = MapSceneObjectLists;
    l.BuildingSceneMeshes.resize(1501);
    for (int32_t i = 1; i <= 1500; ++i)
        l.BuildingSceneMeshes[static_cast<size_t>(i)] = {scene.AddMesh(mesh, "Building" + std::to_string(i))};
    for (auto* list : {&l.LandSceneMeshes, &l.HillSceneMeshes, &l.WaterSceneMeshes, &l.FoliageSceneMeshes})
        for (int32_t k = 0; k < 1024; ++k)
            list->push_back(scene.AddMesh(mesh, "Block" + std::to_string(k)));
    UnitTypeCount = 1;
    ItemCount = 2;
    SetMapArmyRenderCount(250);
    for (TMapArmyGameRender& r : MapArmyRenders) {
        r.Visible = 1;
        r.Anim.UnitType = 1;
        r.Anim.SceneMesh = scene.AddMesh(mesh, "Army");
        for (int32_t k = 0; k < 2; ++k) {
            r.Anim.Slots[static_cast<size_t>(k)].Item = k + 1;
            r.Anim.Slots[static_cast<size_t>(k)].SceneMesh = scene.AddMesh(mesh, "Item");
        }
    }
    int64_t time = 0;
    for (auto _ : state) {
        SetMapLightTime(time);
        time += 10000;
        SetMapLightConstants();
    }
    ResetMapScene();
    ResetMapLighting();
    MainRender = nullptr;
    MapScene = -1;
    render->Destroy();
    d3d9::UninstallRecordingBackend();
}

} // namespace

BENCHMARK(MapLightConstantsLightChanged)->Unit(benchmark::kMillisecond);
