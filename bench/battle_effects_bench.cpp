// One battle frame of the effects manager and the figures: ProcessEffectTasks over 2,000 queued tasks
// (half of them moving sprites, half still to come) with 30 personage effects placed, then
// UpdatePersAnimation of 30 figures, each a 16-bone body with a sword, all of them mid-blend. On the
// recording device (the renderer's CPU side only).
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_models.h"
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"
#include "game/battle/battle_state.h"
#include "game/core/content_module.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "platform/d3d9/recording_device.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/vertex_formats.h"
#include "tools/writers/mesh_writer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Measures effect tasks and skeletal animation together, without drawing. Generated skinned meshes
// go to a folder under /tmp and are loaded as one unit type and one sword, from which two armies
// of fifteen figures are built in BattleUnitModels; the sprites and their tasks live in
// BattleEffects. Each timed frame advances the clock, restarts clips when due, processes the tasks
// and then updates the figures. The figures get the time as an argument, while the effects read it
// through the tick source, so both must be given the same value.
void Write(const std::string& path, const std::string& bytes) {
    ForceDirectories(ExtractFolderPart(path));
    WriteFileAtomic(path, bytes);
}

// A skinned block of bones in a chain named Root, HP_right, B2, ...; clips stand, attack, death of five keys.
std::string SkinnedFile(const std::string& name, int32_t bones) {
    T3D_VertexArray vertices(3, ZeroInputVertex());
    vertices[1].Position = {1, 0, 0};
    vertices[2].Position = {0, 1, 0};
    // Every vertex hangs on its first bone slot with full weight.
    for (T3D_InputVertex& v : vertices)
        v.BoneWeights[0] = 1;
    TMeshFileBlock block = MakeMeshBlock(name, MESH_SKINNED, vertices, {0, 1, 2});
    block.Skin.BindShape = MatIdentity();
    for (int32_t b = 0; b < bones; ++b) {
        // Each bone's parent is the one before it, so bone 0 gets parent -1 and is the root. Two
        // bones give just Root and HP_right; sixteen go on from B2 to B15.
        T3D_Bone bone;
        bone.Name = bone.NodeName = b == 0 ? "Root" : b == 1 ? "HP_right" : "B" + std::to_string(b);
        bone.Parent = b - 1;
        bone.InverseBind = MatIdentity();
        block.Skin.Bones.push_back(bone);
    }
    // Each clip is added to the skin and then gets one track on every bone, so a bone's track
    // number equals the clip's number. Adding a clip without its tracks would break that pairing.
    for (const char* clip : {"na_stand", "na_attack", "na_death", "stand", "attack"}) {
        block.Skin.Animations.push_back({clip, 1000});
        for (T3D_Bone& bone : block.Skin.Bones) {
            T3D_BoneTrack track;
            track.Rest = MatIdentity();
            // The keys stand at 0, 0.25, 0.5, 0.75 and 1, with rotation angles from 0 to 0.4, so
            // each bone's pose differs from key to key.
            for (int k = 0; k < 5; ++k) {
                track.Times.push_back(0.25f * static_cast<float>(k));
                track.Keys.push_back(
                    MatMultiply(MatRotationZ(0.1f * static_cast<float>(k)), MatTranslation(0, 0.3f, 0)));
            }
            bone.Tracks.push_back(track);
        }
    }
    return WriteMeshFile({block});
}

// The bench's current tick. It sits outside the function so that the tick source's lambda can read
// it without capturing anything.
int32_t BenchNow = 0;

void BM_BattleEffectsFrame(benchmark::State& state) {
    auto session = d3d9::InstallRecordingBackend();
    session->Logging = false;
    const std::string root = "/tmp/velmora-bench-" + std::to_string(getpid()) + "-effects/";
    MainRender = T3D_Render::Create();
    MainRenderExists = true;
    static int window;
    MainRender->InitDevice(reinterpret_cast<win32::HWND>(&window), 1280, 720, false, 1, 0,
                           d3d9::D3DFMT_D24S8);
    GamePath = root;
    ArenasPath = root + "Arenas/";
    ArenaShadersPath = ArenasPath + "Shaders/";
    InterfacePath = root + "Interface/";
    LandscapeShadersPath = root + "Landscape/Shaders/";
    PersonagesPath = root + "Personages/";
    WeaponsPath = PersonagesPath + "Weapons/";
    for (const char* name :
         {"Depth_VS", "Depth_PS", "DepthClear_VS", "DepthClear_PS", "Picking_VS", "Picking_Index_PS",
          "Depth_Alpha_PS", "Picking_Index_Alpha_PS", "Normaled_VS", "Normaled_PS", "Selection_PS",
          "Skinned_VS", "Depth_Skinned_VS", "Picking_Skinned_VS"})
        Write(ArenaShadersPath + name + ".bin", "// shader\n");
    Write(LandscapeShadersPath + "Screen_VS.bin", "// shader\n");
    Write(LandscapeShadersPath + "Screen_PS.bin", "// shader\n");
    Write(PersonagesPath + "Knight.D3D", SkinnedFile("Knight", 16));
    Write(WeaponsPath + "Sword.D3D", SkinnedFile("Sword", 2));
    ResetArenaSettings();
    CreateArenaScene();
    SetArenaViewport(1280, 720);
    UpdateArenaCamera(true, true);
    // Content and battle state are reset before the unit type, the item and the units are filled
    // in by hand below.
    ResetContentModule();
    ResetBattleState(BattleState);

    // Index 5 is the type number passed to LoadPersonageModel for every figure, so all thirty come
    // from Knight.D3D.
    TPersonage& type = UnitTypes[5];
    type.Index = 5;
    type.FileName = "Knight.D3D";
    type.ModelHandle = type.ModelHandle2 = -1;
    // The sword is loaded once and its handle stored in item 1. Every unit then carries item 1, so
    // the loading of the file is not repeated here for each figure.
    const int32_t sword = MainRender->Mesh_Add(MESH_SKINNED, "Sword", 1);
    MainRender->Mesh_Load(sword, WeaponsPath + "Sword.D3D", "Sword", TANGENT_RADIAL);
    Items[1].MainType = 0;
    Items[1].Mesh = sword;
    ArenaScene()->AddMesh(MainRender->Mesh_Add(MESH_NORMALMAPPED, "Ground", 1), "Ground");

    TEffectsManager& m = BattleEffects;
    CreateEffectsManager(m);
    constexpr int32_t Figures = 30;
    // Both lists get their full size before the loop below takes references into them; growing a
    // list later could leave such a reference dangling.
    BattleUnitModels[0].resize(15);
    BattleUnitModels[1].resize(15);
    for (int32_t i = 0; i < Figures; ++i) {
        // Figures 0 to 14 become army 1, slots 1 to 15, and figures 15 to 29 army 2, slots 1 to
        // 15. Armies and slots count from 1, the model lists from 0, hence the subtractions below.
        const int32_t army = 1 + i / 15;
        const int32_t slot = 1 + i % 15;
        TPersonage& unit = BattleState.Unit(army, slot);
        unit.Item[0] = 1;
        unit.Position[0] = static_cast<float>(slot);
        unit.Position[2] = static_cast<float>(army * 4);
        TPersRenderAnimationData& figure =
            BattleUnitModels[static_cast<size_t>(army - 1)][static_cast<size_t>(slot - 1)];
        // The tag army * 32 + slot gives 33 to 47 for army 1 and 65 to 79 for army 2, so no two
        // figures share one. The equipment is attached with the same tag, after the model is
        // loaded and its animation set up.
        LoadPersonageModel("Unit_" + std::to_string(i), 5, figure, army * 32 + slot);
        InitPersRenderAnimation("ARENA", unit, figure);
        AttachPersEquipment("ARENA", unit, figure, army * 32 + slot, LoadEquipmentMesh);
        AddAttachedEffect(m, army, slot);
    }
    // Each sprite brings two tasks, a move and a release, which makes the 2,000. The value 1 << 30
    // is 1,073,741,824; with the loop's clock starting at 1000 and stepping by 16, reaching it
    // would take some 67 million frames.
    for (int32_t i = 0; i < 1000; ++i) {
        const int32_t sprite = AddEffect(m, EFFECT_SPRITE, "number", -1);
        AddPositionedEffectTask(m, TEffectTaskKind::MovePosition, 0, 1 << 30, {1, 0, 0}, sprite);
        AddNamedEffectTask(m, TEffectTaskKind::Release, 1 << 30, "", sprite);
    }
    int32_t now = 1000;
    // The effects run on the game clock; the bench's own ticks drive it.
    const TickSource savedTicks = SetTickSource([] { return static_cast<uint32_t>(BenchNow); });
    for (auto _ : state) {
        // The local time and the tick source's value move together, before anything in the frame
        // reads either.
        now += 16;
        BenchNow = now;
        // 400 is 25 steps of 16, so the test holds in one frame out of 25. The first is at 1208,
        // where 1208 % 400 is 8 and 1208 / 400 is 3, odd, so "attack" starts; at 1608 the quotient
        // is 4 and "stand" follows.
        for (auto& list : BattleUnitModels)
            for (TPersRenderAnimationData& figure : list)
                if (now % 400 < 16)
                    PlayPersAnimation(figure, (now / 400) % 2 ? "attack" : "stand", now, true);
        ProcessEffectTasks(m);
        for (auto& list : BattleUnitModels)
            for (TPersRenderAnimationData& figure : list)
                UpdatePersAnimation("ARENA", figure, now, 0);
        benchmark::DoNotOptimize(m.Effects.back().Position);
    }
    // Read after the loop, so the count shows how many tasks were still queued at the end of the
    // run.
    state.counters["tasks"] = static_cast<double>(m.Tasks.size());

    // The previous tick source is put back before the clean-up, so later benchmarks in the process
    // do not read this one's stopped clock.
    SetTickSource(savedTicks);
    ClearEffects(m);
    FreeBattleScene();
    ResetContentModule();
    // The arena and battle scene are released while MainRender is still valid; the device and then
    // the backend follow.
    ResetArenaModule();
    MainRender->Destroy();
    MainRender = nullptr;
    MainRenderExists = false;
    d3d9::UninstallRecordingBackend();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_BattleEffectsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
