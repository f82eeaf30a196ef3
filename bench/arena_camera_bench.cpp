// The arena camera while the player drags it: UpdateArenaCamera (true, true) on the arena scene of the
// recording device (the renderer's CPU side only) with a scene of eight objects, two of which follow the
// camera. Each iteration turns the camera a little and zooms, as a dragged camera does every frame.
#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "platform/d3d9/recording_device.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/vertex_formats.h"
#include "tools/writers/mesh_writer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Times the arena's camera update against a scene it builds itself. It writes stub shaders, one
// small mesh and a scene text under /tmp, loads the scene through the arena's ordinary calls, then
// turns and zooms the camera through the shared SceneInfo. The renderer, the folder paths and the
// scene are process-wide, so the order counts: device, paths, files, arena, scene, and at the end
// the reverse clean-up.
void Write(const std::string& path, const std::string& bytes) {
    ForceDirectories(ExtractFolderPart(path));
    WriteFileAtomic(path, bytes);
}

void BM_UpdateArenaCamera(benchmark::State& state) {
    const bool fixed = state.range(0) != 0;
    auto session = d3d9::InstallRecordingBackend();
    session->Logging = false;
    // The process id keeps two benchmarks running at once out of each other's folder. The closing
    // slash is needed because the paths below are plain concatenations.
    const std::string root = "/tmp/velmora-bench-" + std::to_string(getpid()) + "-arena/";
    MainRender = T3D_Render::Create();
    MainRenderExists = true;
    // Only its address is used, as a non-null window handle; no window is opened here.
    static int window;
    MainRender->InitDevice(reinterpret_cast<win32::HWND>(&window), 1280, 720, false, 1, 0,
                           d3d9::D3DFMT_D24S8);
    GamePath = root;
    ArenasPath = root + "Arenas/";
    ArenaShadersPath = ArenasPath + "Shaders/";
    InterfacePath = root + "Interface/";
    LandscapeShadersPath = root + "Landscape/Shaders/";
    for (const char* name : {"Depth_VS", "Depth_PS", "DepthClear_VS", "DepthClear_PS", "Picking_VS",
                             "Picking_Index_PS", "Depth_Alpha_PS", "Picking_Index_Alpha_PS", "Normaled_VS",
                             "Normaled_PS", "Flat_PS", "Selection_PS"})
        Write(ArenaShadersPath + name + ".bin", "// shader\n");
    Write(LandscapeShadersPath + "Screen_VS.bin", "// shader\n");
    Write(LandscapeShadersPath + "Screen_PS.bin", "// shader\n");
    // Corners of a unit square; vertex 0 keeps the zero vertex. The indices 0,1,2 and 0,2,3 split
    // it along the diagonal from 0 to 2.
    T3D_VertexArray vertices(4, ZeroInputVertex());
    vertices[1].Position = {1, 0, 0};
    vertices[2].Position = {1, 1, 0};
    vertices[3].Position = {0, 1, 0};
    Write(ArenasPath + "Bench/Rock.D3D",
          WriteMeshFile({MakeMeshBlock("Body", MESH_NORMALMAPPED, vertices, {0, 1, 2, 0, 2, 3})}));
    std::string scene = std::string("[Scene]\nUseShadow=Yes\nFixCamera=") + (fixed ? "Yes" : "No") +
                        "\nAngle_X=-0.6\nDistance=8\nTarget_pos=0,-1,0\nShadowBlur=3\nSunPower=20\n";
    // O0 and O1 are the billboards, O2 to O7 plain normal-mapped objects, all sharing the one mesh
    // and standing at X = 0 to 7.
    for (int i = 0; i < 8; ++i)
        scene += "[O" + std::to_string(i) +
                 "]\nName=Rock\nMeshName=Body\nVisible=Yes\nShadow=Yes\nMesh_Type=" +
                 (i < 2 ? "BillBoard\nOffsetIgnoration=Yes\n" : "NormalMapped\n") + "X=" + std::to_string(i) +
                 "\n";
    Write(ArenasPath + "Bench/Bench.kvs", scene);

    ResetArenaSettings();
    CreateArenaScene();
    SetArenaSunLight();
    ApplyArenaLighting();
    SetArenaViewport(1280, 720);
    UpdateArenaCamera(true, true);
    LoadSceneInfo(ArenasPath + "Bench/Bench.kvs");

    int step = 0;
    for (auto _ : state) {
        SceneInfo.Angle_Y += 0.01f;
        // The pitch cycles through -0.4, -0.6 and -0.8 while the zoom alternates in sign, so the
        // zoom input does not keep pushing one way. Step 4, for example, gives -0.6 and +120.
        SceneInfo.Angle_X = -0.4f - 0.2f * static_cast<float>(step % 3);
        SceneInfo.ZoomInput = (step % 2 == 0) ? 120 : -120;
        UpdateArenaCamera(true, true);
        benchmark::DoNotOptimize(SceneInfo.Cascades[2].TextureMatrix);
        ++step;
    }

    for (size_t i = 0; i < SceneInfo.Objects.size(); ++i)
        RemoveSceneObject(static_cast<int32_t>(i));
    // The arena is reset while the renderer still exists, and the recording backend goes only
    // after the device is destroyed.
    ResetArenaModule();
    MainRender->Destroy();
    MainRender = nullptr;
    MainRenderExists = false;
    d3d9::UninstallRecordingBackend();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_UpdateArenaCamera)->Arg(1)->Arg(0)->ArgNames({"fixed"});

} // namespace
