// The map scene on a recording device (1600 x 1200) for the scene-content and drawing tests: the "MAP"
// scene with its passes, model tables made in code (meshes without geometry), armies in the campaign
// tables, and the armies' figures made by the arena's personage routines from a skinned mesh file in a
// temporary game folder, loaded through the renderer's side of the content seam.
#pragma once

#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/campaign/campaign_state.h"
#include "game/core/content_graphics.h"
#include "game/core/content_module.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/landscape_resources.h"
#include "game/mapview/map_drawing.h"
#include "game/mapview/map_lighting.h"
#include "game/mapview/map_renderer.h"
#include "game/mapview/map_scene.h"
#include "game/mapview/terrain_meshes.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/render_content_graphics.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/main_thread_jobs.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "tests/game/arena/model_fixture.h"
#include "tests/game/mapview/map_grid_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/image_files.h"

#include <string>
#include <vector>

class MapSceneTest : public MapGridTest {
protected:
    // The figures' unit type and the items its leader may hold.
    static constexpr int32_t Knight = 5;
    enum : int32_t { Sword = 1, Dagger = 2 };

    void SetUp() override {
        MapGridTest::SetUp();
        ResetRenderSettings();
        ResetCampaignState();
        ResetContentModule();
        ResetUnitTypeTables();
        ResetLandscapeResources();
        ResetTerrainMeshes();
        ResetMapScene();
        ResetMapLighting();
        ResetMapDrawing();
        MapPickWorkerBusy = MapViewChanged = MapModelsChanged = false;
        saved_ = LandscapeShadersPath;
        savedPersonages_ = PersonagesPath;
        LandscapeShadersPath = dir_.Folder();
        PersonagesPath = dir_.Folder() + "Personages\\";
        savedLandscape_ = LandscapePath;
        LandscapePath = dir_.Folder() + "Landscape\\";
        // The picture of a figure without textures of its own.
        dir_.Write("Landscape/Error.DDS", WriteDds(4, 4, 1, 0x31545844u));
        savedGraphics_ = SetContentGraphics(&RenderContentGraphics());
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
        win32::SetSleepWaits(false);
        session_ = d3d9::InstallRecordingBackend();
        render_ = T3D_Render::Create();
        static int window;
        render_->InitDevice(reinterpret_cast<win32::HWND>(&window), 1600, 1200, false, 1, 0,
                            d3d9::D3DFMT_D24S8);
        MainRender = render_;
        InitMapRenderer(1600, 1200);
        // Mesh 0 is taken long before any map mesh (the mesh lists use 0 for none).
        Mesh("First");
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
        ResetContentModule();
        ResetCampaignState();
        ResetRenderSettings();
        MapPickWorkerBusy = MapViewChanged = MapModelsChanged = false;
        MapCamera = {};
        LandscapeShadersPath = saved_;
        PersonagesPath = savedPersonages_;
        LandscapePath = savedLandscape_;
        SetContentGraphics(savedGraphics_);
        InvalidatePathCache();
        MapGridTest::TearDown();
    }

    // The knight's figure file: a skinned body with bones for both hands and the sword set's and the dagger
    // set's clips, every clip 1000 ms but "sword_walk" 600 ms.
    void WriteKnightFigure() {
        dir_.Write("Personages/Knight.D3D", WriteMeshFile({SkinnedBlock("Knight", {"HP_right", "HP_left"},
                                                                        {{"sword_stand"},
                                                                         {"sword_relax"},
                                                                         {"sword_walk", 600},
                                                                         {"double_stand"},
                                                                         {"double_relax"},
                                                                         {"na_relax"}})}));
        InvalidatePathCache();
    }
    // Unit type Knight drawn from Personages/Knight.D3D (not written yet), and two one-handed blades with
    // meshes of their own: a leader holding both hangs the second in the left hand.
    void KnightType() {
        UnitTypeCount = std::max(UnitTypeCount, Knight);
        UnitTypes[Knight].Index = Knight;
        UnitTypes[Knight].FileName = "Knight.D3D";
        UnitTypes[Knight].ModelHandle = -1;
        for (const auto& [item, name] : {std::pair{Sword, "Sword"}, std::pair{Dagger, "Dagger"}}) {
            Items[item].MainType = item == Sword ? 0 : 4;
            Items[item].Mesh = Mesh(name);
        }
    }
    // Armies 0..count - 1 led by knights with a sword, whose figure file exists. The terrain stands in
    // "MAP" before any figure, as in a game: slot 0, which a figure never gets, holds a land block.
    void Knights(int32_t count) {
        if (Scene().MeshSlotCount() == 0)
            MapSceneObjectLists.LandSceneMeshes.push_back(Scene().AddMesh(Mesh("Land"), "Land000"));
        WriteKnightFigure();
        KnightType();
        Armies(count, Knight);
        for (TArmyRoster& roster : ArmyUnits)
            roster[0].Item[0] = Sword;
    }
    // The render mesh of the knight's map figure, -1 while none is loaded.
    static int32_t FigureMeshOfKnight() {
        return static_cast<size_t>(Knight) < UnitMapModels.size() ? UnitMapModels[static_cast<size_t>(Knight)]
                                                                  : -1;
    }
    // The scene meshes made from the render mesh named name.
    int32_t SceneMeshesOf(const std::string& name) {
        int32_t n = 0;
        for (int32_t i = 0; i < Scene().MeshSlotCount(); ++i)
            if (const T3D_SceneMesh* m = Scene().GetMesh(i); m != nullptr && m->GetMesh() != nullptr)
                n += m->GetMesh()->Name == name ? 1 : 0;
        return n;
    }
    // The name of the clip a figure's body plays ("" none).
    static std::string BodyClip(const TPersRenderAnimationData& figure) {
        const TAllAnimData& body = figure.Body;
        return body.Current >= 0 && static_cast<size_t>(body.Current) < body.List.size()
                   ? body.List[static_cast<size_t>(body.Current)].Name
                   : std::string();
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
    TempDir dir_;
    std::string saved_, savedPersonages_, savedLandscape_;
    const TContentGraphics* savedGraphics_ = nullptr;
    std::shared_ptr<d3d9::RecordingSession> session_;
    T3D_Render* render_ = nullptr;
};
