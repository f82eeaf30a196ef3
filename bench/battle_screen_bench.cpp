// One frame of the battle screen's own work at 12 against 12 on the recording device (the renderer's CPU
// side only): the turn step with the battle AI choosing for both sides, the scene update (figures, effect
// tasks, health bars) and the markers' refresh and expiry. The game clock moves 100 ms a frame, so frames
// that play an action and frames that wait for its events both count. A finished battle starts again
// outside the timing.
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/battle/battle_start.h"
#include "game/battleview/battle_view.h"
#include "platform/d3d9/recording_device.h"
#include "programs/battle_sides/battle_sides.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/vertex_formats.h"
#include "tools/worlds/battle_builder.h"
#include "tools/writers/image_files.h"
#include "tools/writers/mesh_writer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Plays seeded battles one after another and times the turn step and scene update. This clock is
// what the game reads through GameClockProc; the loop alone advances it, so pacing does not depend
// on how fast the machine runs. Stub files are written first, then content and the arena are set
// up, then StartBenchBattle fills the shared BattleState that every frame works on. The clock is
// not set back between runs of the benchmark, while the seed starts again at 1.
uint32_t benchClock = 1000;

void Write(const std::string& path, const std::string& bytes) {
    ForceDirectories(ExtractFolderPart(path));
    WriteFileAtomic(path, bytes);
}

// Fills the folder with the smallest files the battle needs: stub shaders, tiny images and
// single-triangle meshes. It writes through the global shader and arena paths as well as root, so
// those globals must already point below the same root.
void WriteBattleFiles(const std::string& root) {
    std::vector<std::string> shaders = {
        "Depth_VS",         "Depth_PS",           "DepthClear_VS",          "DepthClear_PS", "Picking_VS",
        "Picking_Index_PS", "Depth_Alpha_PS",     "Picking_Index_Alpha_PS", "Selection_PS",  "Normaled_VS",
        "Skinned_VS",       "Picking_Skinned_VS", "Depth_Skinned_VS"};
    // Three kinds times three suffixes give nine pixel shaders, from Textured_PS to Flat_Cook_PS,
    // on top of the thirteen listed above.
    for (const char* kind : {"Textured", "Normaled", "Flat"})
        for (const char* specular : {"", "_Phong", "_Cook"})
            shaders.push_back(std::string(kind) + specular + "_PS");
    for (const std::string& name : shaders)
        Write(ArenaShadersPath + name + ".bin", "// shader\n");
    Write(LandscapeShadersPath + "Screen_VS.bin", "// shader\n");
    Write(LandscapeShadersPath + "Screen_PS.bin", "// shader\n");
    Write(root + "Interface/Unknown.tga", WriteSolidTga(4, 4, 0x80));
    Write(ShadersPath + "Sprite_VS.bin", "// shader\n");
    Write(ShadersPath + "Sprite_PS.bin", "// shader\n");
    Write(root + "Interface/Common/Empty.tga", WriteSolidTga(4, 4, 0));
    // The unit panels' health icon, which the battle view loads with the field.
    Write(root + "Interface/Windows/Common/Icons/Charact_Health.tga", WriteSolidTga(4, 4, 0xFF));
    // One triangle lying flat in the XZ plane at height 0, reused for every hex piece, the circle
    // and the arrow.
    T3D_VertexArray vertices(3, ZeroInputVertex());
    vertices[1].Position = {1, 0, 0};
    vertices[2].Position = {0, 0, 1};
    std::vector<TMeshFileBlock> pieces;
    // Eighteen blocks, HexPart_R01 to HexPart_L06, collected first because they all go into one
    // file.
    for (int32_t side = 1; side <= 6; ++side)
        for (const char* kind : {"R", "C", "L"})
            pieces.push_back(MakeMeshBlock("HexPart_" + std::string(kind) + "0" + std::to_string(side),
                                           MESH_TEXTURED, vertices, {0, 1, 2}));
    Write(root + "Interface/Common/Hex_Parts.D3D", WriteMeshFile(pieces));
    Write(root + "Interface/Common/Hex_Circle.D3D",
          WriteMeshFile({MakeMeshBlock("Hex_Circle", MESH_TEXTURED, vertices, {0, 1, 2})}));
    Write(root + "Interface/Common/Hex_FlatArrow.D3D",
          WriteMeshFile({MakeMeshBlock("Hex_FlatArrow", MESH_TEXTURED, vertices, {0, 1, 2})}));
    for (TFieldMarkerKind kind :
         {TFieldMarkerKind::Enemy, TFieldMarkerKind::ActiveUnit, TFieldMarkerKind::Friend})
        for (bool aimed : {false, true})
            for (bool shadow : {false, true}) {
                // The name comes from the game's own function, so the files follow its naming for
                // all twelve combinations of kind, aim and shadow.
                std::string name = MarkerTexture(kind, aimed, shadow);
                // A backslash is an ordinary character in file names here, so without this the
                // texture would not land in the intended subfolder.
                std::replace(name.begin(), name.end(), '\\', '/');
                Write(root + "Interface/Common/" + name + ".DDS", WriteDds(4, 4, 1, 0x35545844u));
            }
    Write(root + "Interface/Common/Selections/Arrow.DDS", WriteDds(4, 4, 1, 0x35545844u));
    // A scene with camera values and no objects; StartBenchBattle reads it again for every battle.
    Write(ArenasPath + "Bench/Bench.kvs", "[Scene]\nAngle_X=-0.6\nDistance=8\n");
}

// A new 12 against 12 battle, fought by the battle AI on both sides, its field built.
void StartBenchBattle(uint32_t seed) {
    // Whatever the last battle left in the scene goes before the scene is loaded anew. The first
    // call comes through here too, with no battle played yet.
    FreeBattleScene();
    LoadSceneInfo(ArenasPath + "Bench/Bench.kvs");
    // The setup is owned by this function and freed when it returns. The seed alone varies between
    // calls, so the battles come in the same sequence in each run.
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(seed, {12, true});
    StartBattle(BattleState, setup->Side1, setup->Side2, setup->Arena, setup->DayKind, bmPlayerSide1,
                setup->Inputs);
    // The battle is started in a player mode, so army 1 has to be handed to the AI, and that
    // before the field is prepared.
    BattleState.Army(1).PlayerControlled = 0;
    PrepareBattleField();
    ResetBattleScreenState();
    // Set after the screen state is reset, so that the reset cannot overwrite it.
    MarkerRefreshState = TMarkerRefreshState::EventsPending;
}

void BM_BattleFrame(benchmark::State& state) {
    auto session = d3d9::InstallRecordingBackend();
    session->Logging = false;
    const std::string root = "/tmp/velmora-bench-" + std::to_string(getpid()) + "-battle/";
    MainRender = T3D_Render::Create();
    MainRenderExists = true;
    static int window;
    MainRender->InitDevice(reinterpret_cast<win32::HWND>(&window), 1280, 720, false, 1, 0,
                           d3d9::D3DFMT_D24S8);
    GamePath = root;
    ArenasPath = root + "Arenas/";
    ArenaShadersPath = ArenasPath + "Shaders/";
    InterfacePath = root + "Interface/";
    ShadersPath = InterfacePath + "Shaders/";
    LandscapeShadersPath = root + "Landscape/Shaders/";
    WriteBattleFiles(root);
    // Installed before the first battle starts, so that the battle is set up on the same clock
    // that the loop advances.
    GameClockProc = [](bool) { return benchClock; };
    InstallBattleSideContent();

    ResetArenaSettings();
    CreateArenaScene();
    SetArenaSunLight();
    ApplyArenaLighting();
    SetArenaViewport(1280, 720);
    UpdateArenaCamera(true, true);
    uint32_t seed = 1;
    StartBenchBattle(seed);

    for (auto _ : state) {
        // Both conditions are needed: a decided battle goes on through timed frames until its last
        // visuals have run out, and only then is it replaced.
        if (BattleState.BattleOver != 0 && BattleState.VisualCount == 0) {
            state.PauseTiming();
            // The seed is raised before use, so the second battle has seed 2 and differs from the
            // first.
            StartBenchBattle(++seed);
            state.ResumeTiming();
        }
        // Time moves before the two calls, so the turn step and the scene update of a frame see
        // the same moment.
        benchClock += 100;
        BattleTurnStep();
        UpdateBattleScene();
        benchmark::DoNotOptimize(BattleState.VisualCount);
    }
    // The seed starts at 1 and rises by one with each new battle, so it is also the number of
    // battles started in this run.
    state.counters["battles"] = static_cast<double>(seed);

    // Battle, content and arena are cleared while the renderer exists. The real game clock is put
    // back before the device is destroyed.
    FreeBattleScene();
    ResetBattleView();
    ResetBattleModule();
    ClearBattleContent();
    ResetArenaModule();
    GameClockProc = GetGameTime;
    MainRender->Destroy();
    MainRender = nullptr;
    MainRenderExists = false;
    d3d9::UninstallRecordingBackend();
    // With an error code passed in, a folder that cannot be removed does not throw and end the
    // benchmark run.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

} // namespace
