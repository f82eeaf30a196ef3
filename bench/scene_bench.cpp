// A frame of a 3D scene: 2,000 scene meshes (20 meshes of 12 triangles, each placed 100 times) in four
// passes (a shadow target, the frame, and two passes that copy the frame's choices), prepared and drawn
// on the recording device (the renderer's CPU side only) and on the OpenGL device (Mesa where there is
// no GPU). "Steady" frames keep the pipeline entries and refresh constants; "Rebuilt" frames make
// every pass rebuild its entries (visibility, shaders, textures, states) on the worker pool. The
// recording device keeps no log in these runs (as a long session would), except in the "Logged" run,
// which shows what formatting every call costs.
#include "bench/bench_window.h"
#include "engine/main_window.h"
#include "platform/d3d9/recording_device.h"
#include "platform/win32/sleep.h"
#include "render/d3d_check.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/shaders.h"
#include "render/vertex_formats.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// With 20 kinds and 2000 placements, i % MeshKinds in BuildScene gives each kind exactly 100 scene
// meshes.
constexpr int32_t MeshKinds = 20;
constexpr int32_t SceneMeshes = 2000;

// The position is the vertex multiplied by four rows, VC[0] to VC[3]. Those are the four vertex
// constants from register 0 that BuildScene names "VIEWPROJ", so the register and count there must
// agree with this text. vColor must keep the same name and type in both shaders.
constexpr const char* VertexShader = R"(out vec4 vColor;
void main() {
    vec4 p = vec4(inPosition.xyz, 1.0);
    gl_Position = vec4(dot(VC[0], p), dot(VC[1], p), dot(VC[2], p), dot(VC[3], p));
    vColor = inColor;
}
)";
constexpr const char* PixelShader = R"(in vec4 vColor;
void main() {
    outColor = vColor;
}
)";

// A mesh of 12 triangles (a box) of the given size.
int32_t AddBoxMesh(T3D_Render& render, float size) {
    // The mesh is addressed by its index from here on, and the caller places it in the scene by
    // that same index.
    const int32_t index = render.Mesh_Add(MESH_TEXTURED, "", 1);
    T3D_VertexArray vertices(8, ZeroInputVertex());
    for (size_t i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 (binary
        // 101) lies at (+size, -size, +size). The index list below relies on this numbering.
        vertices[i].Position = {(i & 1) ? size : -size, (i & 2) ? size : -size, (i & 4) ? size : -size};
        // The colour steps stay within the low 24 bits (the largest, for i = 7, is 0x102030 * 8 =
        // 0x810180), so the alpha byte remains 0xFF.
        vertices[i].Color = 0xFF000000u | static_cast<uint32_t>(0x102030 * (i + 1));
    }
    // Six indices per face, two triangles each: the first six use corners 0 to 3, which have bit 2
    // clear and so form the face at z = -size. The 36 indices make the 12 triangles.
    const TWordArray indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    render.Mesh_Get(index)->ImportGeometry(vertices, indices);
    render.Mesh_Get(index)->Update(true);
    return index;
}

// The passes are given the addresses of View and Projection, so a BenchScene must stay in place
// until the last frame is drawn. Scene is a plain pointer to a scene obtained from the renderer;
// nothing here deletes it.
struct BenchScene {
    T3D_Scene* Scene = nullptr;
    TMatrix4 View;
    TMatrix4 Projection;
};

void BuildScene(T3D_Render& render, BenchScene& bench, const std::filesystem::path& folder) {
    // Each temporary stream is closed at the end of its statement, so both shader files are
    // complete before a pass is given their paths.
    std::ofstream(folder / "Bench_VS.bin") << VertexShader;
    std::ofstream(folder / "Bench_PS.bin") << PixelShader;
    const std::string vs = (folder / "Bench_VS.bin").string();
    const std::string ps = (folder / "Bench_PS.bin").string();
    T3D_Scene& scene = *render.Scene_Get(render.Scene_Add("ARENA"));
    bench.Scene = &scene;
    bench.View = MatTranslation(0, 0, 60);
    MatPerspective(bench.Projection, 1.2f, 0.75f, 1.0f, 1000.0f);

    const char* names[] = {"SHADOW", "MAIN", "GLOW", "OUTLINE"};
    // Pass 0 alone asks for its own formats and a 512 x 512 size; the other three pass zeros and
    // get a target rectangle of the renderer's size below.
    for (int p = 0; p < 4; ++p) {
        T3D_RenderPass& pass =
            *scene.Pass(p == 0 ? scene.AddPass(names[p], d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_D24S8, 512, 512)
                               : scene.AddPass(names[p], 0, 0, 0, 0));
        pass.SetShader(vs, SHADER_VERTEX, 0xFFFFFFFFu);
        pass.SetShader(ps, SHADER_PIXEL, 0xFFFFFFFFu);
        pass.SetConstantName(CONSTANT_VERTEX, 0, 4, "VIEWPROJ");
        pass.SetViewMatrixRef(&bench.View);
        pass.SetProjectionRef(&bench.Projection);
        pass.SetTargetRect(0, 0, p == 0 ? 512 : render.Width, p == 0 ? 512 : render.Height, "VIEWPROJ");
        // Culling is off, so the winding of the box triangles does not matter.
        pass.SetState(StateMask{RenderStateField::Cull}, StateValue{FieldValue(TCullMode::None)});
        // GLOW and OUTLINE name "MAIN" as their source, which the loop has already added as pass
        // 1. Reordering the names would break that.
        if (p >= 2) {
            pass.SetSourcePass("MAIN", COPY_VISIBILITY | COPY_SHADERS | COPY_TEXTURES);
            pass.SetClearValues(0, 0, 1.0f);
        }
    }
    int32_t meshes[MeshKinds];
    // The half sizes run from 0.3 to 0.68 (0.3 + 0.02 * 19), so neighbours two units apart in the
    // grid below do not overlap.
    for (int32_t k = 0; k < MeshKinds; ++k)
        meshes[k] = AddBoxMesh(render, 0.3f + 0.02f * static_cast<float>(k));
    for (int32_t i = 0; i < SceneMeshes; ++i) {
        T3D_SceneMesh& s = *scene.GetMesh(scene.AddMesh(meshes[i % MeshKinds], "M" + std::to_string(i)));
        // A grid of 50 columns and 40 rows with a spacing of 2: mesh 0 lies at (-50, -40) and mesh
        // 1999, in column 49 and row 39, at (48, 38).
        s.TranslateXYZ(static_cast<float>(i % 50) * 2.0f - 50.0f, static_cast<float>(i / 50) * 2.0f - 40.0f,
                       0);
        // Each mesh carries one bit, 1, 2 or 4 in turn; the all-ones masks given with the shaders
        // and the matrix declaration contain all three.
        s.Mask = 1u << (i % 3);
        s.Constants.DeclareMatrix(CONSTANT_VERTEX, 0, "VIEWPROJ", 0xFFFFFFFFu);
        s.Constants.BindSource("VIEWPROJ", "WORLD");
        s.Constants.BindMatrix("VIEWPROJ", &scene.ProjectionMatrix);
    }
    // Sorted once, after the last mesh has been added, so the cost falls outside the timed frames.
    scene.SortByPass("MAIN");
}

// Invalidate only marks the work to be redone in the following Render, and both are timed. A null
// session means that there is no log to empty, as on the OpenGL device.
void RunFrames(benchmark::State& state, BenchScene& bench, bool rebuild, d3d9::RecordingSession* session) {
    for (auto _ : state) {
        if (rebuild)
            for (int32_t p = 0; p < bench.Scene->PassCount(); ++p)
                bench.Scene->Pass(p)->Invalidate();
        bench.Scene->Render(true);
        if (session) {
            // The log is emptied after every frame so that it does not grow with the number of
            // iterations; the timer is paused so that emptying it is not counted as rendering.
            state.PauseTiming();
            session->Log.clear();
            state.ResumeTiming();
        }
    }
    state.counters["draws"] = bench.Scene->Statistics.Draws;
}

void RecordingFrame(benchmark::State& state, bool rebuild, bool logging = false) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora_scene_bench";
    std::filesystem::create_directories(folder);
    win32::SetSleepWaits(false);
    auto session = d3d9::InstallRecordingBackend();
    T3D_Render* render = T3D_Render::Create();
    // The recording device needs no real window, so the address of a static variable serves as a
    // handle that is not null.
    static int window;
    render->InitDevice(reinterpret_cast<win32::HWND>(&window), 1280, 720, false, 1, 0, d3d9::D3DFMT_D24S8);
    BenchScene bench;
    BuildScene(*render, bench, folder);
    // The calls made while building the scene are dropped, and Logging gets its value for the run
    // only now, so the log starts empty at the first frame.
    session->Log.clear();
    session->Logging = logging;
    RunFrames(state, bench, rebuild, session.get());
    // The renderer goes before the backend its device came from, and the sleep setting is put back
    // last for the benchmarks that follow.
    render->Destroy();
    d3d9::UninstallRecordingBackend();
    win32::SetSleepWaits(true);
}

void GlFrame(benchmark::State& state, bool rebuild) {
    // Set before the window is created, and only when the environment names no driver, so that a
    // user can still choose a visible one.
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora_scene_bench";
    std::filesystem::create_directories(folder);
    CreateMainWindow(1280, 720, BenchWindowProc, false, "SceneBench");
    // Left before a renderer exists, so there is nothing to destroy on this path.
    if (!MainWindow) {
        state.SkipWithError("no window");
        return;
    }
    T3D_Render* render = T3D_Render::Create();
    render->InitDevice(MainWindow, 1280, 720, false, 0, 0, d3d9::D3DFMT_D24S8);
    BenchScene bench;
    BuildScene(*render, bench, folder);
    RunFrames(state, bench, rebuild, nullptr);
    render->Destroy();
    ResetMainWindowModule();
}

void SceneRecordingSteady(benchmark::State& state) {
    RecordingFrame(state, false);
}
void SceneRecordingRebuilt(benchmark::State& state) {
    RecordingFrame(state, true);
}
void SceneRecordingSteadyLogged(benchmark::State& state) {
    RecordingFrame(state, false, true);
}
void SceneOpenGLSteady(benchmark::State& state) {
    GlFrame(state, false);
}
void SceneOpenGLRebuilt(benchmark::State& state) {
    GlFrame(state, true);
}

} // namespace

BENCHMARK(SceneRecordingSteady)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneRecordingRebuilt)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneRecordingSteadyLogged)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneOpenGLSteady)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneOpenGLRebuilt)->Unit(benchmark::kMillisecond);
