// The map scene on a recording device (1600 x 1200) for the scene-content and drawing tests: the "MAP"
// scene with its passes, model tables made in code (meshes without geometry), armies in the campaign
// tables and recording fakes of the personage services.
#pragma once

#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_state.h"
#include "game/core/unit_types.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/terrain_meshes.h"
#include "game/shell/map_screen_flags.h"
#include "platform/d3d9/recording_device.h"
#include "render/d3d_check.h"
#include "render/main_thread_jobs.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "tests/game/mapview/map_grid_fixture.h"
#include "tests/support/temp_dir.h"

#include <string>
#include <vector>

// What the fake personage services were asked.
struct FigureCalls {
    std::vector<std::string> Log;
    bool EquipmentCurrent = true;
    int32_t LoadedMesh = -1; // the mesh LoadUnitMapModel installs; -1: the load fails
    float PlacedAngle = 0, PlacedScale = 0;
};

class MapSceneTest : public MapGridTest {
protected:
    static inline FigureCalls* calls = nullptr;

    void SetUp() override {
        MapGridTest::SetUp();
        ResetRenderSettings();
        ResetCampaignState();
        ResetUnitTypeTables();
        ResetLandscapeResources();
        ResetTerrainMeshes();
        ResetMapScene();
        ResetMapLighting();
        ResetMapDrawing();
        MapPickWorkerBusy = MapViewChanged = MapModelsChanged = false;
        saved_ = LandscapeShadersPath;
        LandscapeShadersPath = dir_.Folder();
        for (const char* name :
             {"Shadow_VS.bin",        "Shadow_PS.bin",      "Picking_VS.bin",      "Picking_XYZ_PS.bin",
              "Picking_Index_PS.bin", "Object_VS.bin",      "Object_PS.bin",       "Screen_VS.bin",
              "Screen_PS.bin",        "Army_VS.bin",        "Army_PS.bin",         "Shadow_Army_VS.bin",
              "Picking_Army_VS.bin",  "Tree_VS.bin",        "Tree_PS.bin",         "Shadow_Tree_VS.bin",
              "Grass_VS.bin",         "Grass_PS.bin",       "Shadow_Grass_VS.bin", "Land_VS.bin",
              "Land_PS.bin",          "Shadow_Land_PS.bin", "Water_VS.bin",        "Water_PS.bin",
              "Grid_VS.bin",          "Grid_PS.bin",        "PathArrow_VS.bin",    "PathArrow_PS.bin"}) {
            dir_.Write(name, "// shader");
            dir_.Write(std::string("WithoutShadows/") + name, "// shader");
        }
        InvalidatePathCache();
        BindMainThreadJobs();
        ResetRenderDeviceModule();
        SetRenderSleepProc([](uint32_t) {});
        session_ = d3d9::InstallRecordingBackend();
        render_ = T3D_Render::Create();
        static int window;
        render_->InitDevice(reinterpret_cast<win32::HWND>(&window), 1600, 1200, false, 1, 0,
                            d3d9::D3DFMT_D24S8);
        MainRender = render_;
        InitMapRenderer(1600, 1200);
        // Mesh 0 is taken long before any map mesh (the mesh lists use 0 for none).
        Mesh("First");
        calls = &calls_;
        InstallFakeFigures();
        CampaignView.ShowMessageBox = [](std::string_view text, std::string_view caption) {
            boxes.push_back(std::string(text) + "|" + std::string(caption));
        };
        boxes.clear();
    }
    void TearDown() override {
        MainRender = nullptr;
        render_->Destroy();
        d3d9::UninstallRecordingBackend();
        ResetMapScene();
        ResetMapRenderer();
        ResetMapLighting();
        ResetMapDrawing();
        ResetTerrainMeshes();
        ResetLandscapeResources();
        ResetUnitTypeTables();
        ResetCampaignState();
        ResetRenderSettings();
        MapPickWorkerBusy = MapViewChanged = MapModelsChanged = false;
        MapCamera = {};
        LandscapeShadersPath = saved_;
        InvalidatePathCache();
        calls = nullptr;
        MapGridTest::TearDown();
    }

    static void InstallFakeFigures() {
        MapFigureServices.InitPersRenderAnimation = [](std::string_view, const TPersonage&,
                                                       TPersRenderAnimationData&) {
            calls->Log.push_back("init");
        };
        MapFigureServices.IsPersEquipmentCurrent = [](const TPersonage&, const TPersRenderAnimationData&) {
            return calls->EquipmentCurrent;
        };
        MapFigureServices.AttachPersEquipment = [](std::string_view, const TPersonage&,
                                                   TPersRenderAnimationData& f, int32_t pick,
                                                   TEquipmentLoader loader) {
            calls->Log.push_back("attach");
            // One item on the right hand, made through the map's loader.
            const int32_t mesh = MainRender->Mesh_Add(3, "Sword", 0);
            f.Slots[SLOT_HP_RIGHT].Item = 1;
            f.Slots[SLOT_HP_RIGHT].SceneMesh = loader(1, mesh, pick, "ArmySword" + std::to_string(pick));
        };
        MapFigureServices.DetachAllHardPoints = [](std::string_view, TPersRenderAnimationData& f,
                                                   bool erase) {
            calls->Log.push_back(erase ? "detach erase" : "detach");
            for (TWeaponData& slot : f.Slots) {
                if (erase && slot.SceneMesh >= 0)
                    MainRender->Scene_Get(MapScene)->DeleteMesh(slot.SceneMesh);
                slot.SceneMesh = -1;
                slot.Item = 0;
            }
        };
        MapFigureServices.ResetPersRenderAnimation = [](TPersRenderAnimationData& f) {
            calls->Log.push_back("reset");
            f = TPersRenderAnimationData{};
        };
        MapFigureServices.PlayPersAnimation = [](TPersRenderAnimationData&, std::string_view name, int32_t,
                                                 bool) {
            calls->Log.push_back("play " + std::string(name));
            return 0;
        };
        MapFigureServices.PlacePersModel = [](std::string_view, TPersRenderAnimationData&, float, float,
                                              float, float angle, float scale) {
            calls->PlacedAngle = angle;
            calls->PlacedScale = scale;
            calls->Log.push_back("place");
        };
        MapFigureServices.LoadUnitMapModel = [](int32_t type) {
            calls->Log.push_back("load " + std::to_string(type));
            if (calls->LoadedMesh < 0)
                return false;
            if (UnitMapModels.size() <= static_cast<size_t>(type))
                UnitMapModels.resize(static_cast<size_t>(type) + 1, -1);
            UnitMapModels[static_cast<size_t>(type)] = calls->LoadedMesh;
            return true;
        };
    }

    T3D_Scene& Scene() { return *render_->Scene_Get(MapScene); }
    T3D_SceneMesh* SceneMesh(int32_t slot) { return Scene().GetMesh(slot); }
    int32_t Mesh(const std::string& name, int32_t format = 3) { return render_->Mesh_Add(format, name, 0); }
    int32_t LiveSceneMeshes() {
        int32_t n = 0;
        for (int32_t i = 0; i < Scene().MeshSlotCount(); ++i)
            n += Scene().GetMesh(i) != nullptr ? 1 : 0;
        return n;
    }

    // A model group whose kinds have the given model counts, each model of the given number of parts.
    void Models(TModelGroup& group, std::vector<int32_t> counts, int32_t parts = 1, int32_t format = 3) {
        group.Clear(static_cast<int32_t>(counts.size()));
        for (size_t k = 0; k < counts.size(); ++k) {
            group.Kinds[k + 1] = {static_cast<int32_t>(group.Models.size()), counts[k]};
            for (int32_t m = 0; m < counts[k]; ++m) {
                TMapModel model;
                for (int32_t p = 0; p < parts; ++p)
                    model.Meshes.push_back(Mesh(
                        "Model" + std::to_string(group.Models.size()) + "_" + std::to_string(p), format));
                group.Models.push_back(model);
            }
        }
        group.Total = static_cast<int32_t>(group.Models.size()) - 1;
    }

    // Armies 0..count - 1, each led by a unit of the type, active and visible at (x, 0, x).
    void Armies(int32_t count, int32_t unitType) {
        UnitTypeCount = std::max(UnitTypeCount, unitType);
        MapArmyCount = count - 1;
        MapArmies.assign(static_cast<size_t>(count), TMapArmy{});
        ArmyUnits.assign(static_cast<size_t>(count), TArmyRoster{});
        ArmyItems.assign(static_cast<size_t>(count), TIntArray{});
        ArmyPathTrackers.resize(static_cast<size_t>(count));
        for (int32_t a = 0; a < count; ++a) {
            MapArmies[static_cast<size_t>(a)].Active = 1;
            MapArmies[static_cast<size_t>(a)].X = static_cast<float>(10 * a);
            ArmyUnits[static_cast<size_t>(a)][0].Index = unitType;
        }
        SetMapArmyRenderCount(count);
    }

    static inline std::vector<std::string> boxes;
    FigureCalls calls_;
    TempDir dir_;
    std::string saved_;
    std::shared_ptr<d3d9::RecordingSession> session_;
    T3D_Render* render_ = nullptr;
};
