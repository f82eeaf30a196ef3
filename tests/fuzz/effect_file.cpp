// Fuzz target of the battle effect description files: the bytes are an effect file of the effects folder,
// read twice (as two effects, so the alpha mode carries from one to the next) with small meshes beside
// it; loading the library, linking a spell and making an arena scene mesh of every object never reads or
// writes outside the records, whatever the sections, names and numbers say.
#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/arena/arena_models.h"
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"
#include "game/core/bonus_spells.h"
#include "platform/d3d9/recording_device.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/vertex_formats.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/mesh_writer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct ArenaFolder {
    std::string Root = "/tmp/velmora-fuzz-" + std::to_string(getpid()) + "-effects/";
    ~ArenaFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
};

void Write(const std::string& path, const std::string& bytes) {
    ForceDirectories(ExtractFolderPart(path));
    WriteFileAtomic(path, bytes);
}

std::string BoxMesh(const std::string& block, int32_t format) {
    T3D_VertexArray vertices(4, ZeroInputVertex());
    vertices[0].Position = {-1, 0, -1};
    vertices[1].Position = {1, 0, -1};
    vertices[2].Position = {1, 2, 1};
    vertices[3].Position = {-1, 2, 1};
    return WriteMeshFile({MakeMeshBlock(block, format, vertices, {0, 1, 2, 0, 2, 3})});
}

std::shared_ptr<d3d9::RecordingSession>& Session() {
    static std::shared_ptr<d3d9::RecordingSession> session = d3d9::InstallRecordingBackend();
    return session;
}

const std::string& SetUpArena() {
    static ArenaFolder folder;
    static bool done = false;
    if (done)
        return folder.Root;
    done = true;
    Session();
    MainRender = T3D_Render::Create();
    MainRenderExists = true;
    static int window;
    MainRender->InitDevice(reinterpret_cast<win32::HWND>(&window), 320, 200, false, 1, 0, d3d9::D3DFMT_D24S8);
    const std::string& root = folder.Root;
    GamePath = root;
    ArenasPath = root + "Arenas/";
    ArenaShadersPath = ArenasPath + "Shaders/";
    InterfacePath = root + "Interface/";
    LandscapeShadersPath = root + "Landscape/Shaders/";
    std::vector<std::string> shaders = {
        "Depth_VS",     "Depth_PS",         "DepthClear_VS",      "DepthClear_PS",
        "Picking_VS",   "Picking_Index_PS", "Depth_Alpha_PS",     "Picking_Index_Alpha_PS",
        "Selection_PS", "Normaled_VS",      "Grass_VS",           "TreeComa_VS",
        "Water_VS",     "Skinned_VS",       "Picking_Skinned_VS", "Depth_Skinned_VS"};
    for (const char* kind : {"Textured", "Normaled", "Grass", "TreeComa", "Water", "Flat"})
        for (const char* sides : {"", "_DS"})
            for (const char* specular : {"", "_Phong", "_Cook"})
                for (const char* test : {"", "_Test"})
                    shaders.push_back(std::string(kind) + sides + specular + test + "_PS");
    for (const std::string& name : shaders)
        Write(ArenaShadersPath + name + ".bin", "// shader\n");
    Write(LandscapeShadersPath + "Screen_VS.bin", "// shader\n");
    Write(LandscapeShadersPath + "Screen_PS.bin", "// shader\n");
    Write(ArenaShadersPath + "Over_PS.bin", "// shader\n");
    Write(root + "Effects/Ball.D3D", BoxMesh("Ball", MESH_NORMALMAPPED));
    Write(root + "Effects/Spin.D3D", BoxMesh("Spin", MESH_NORMALMAPPED));
    Write(root + "Effects/Glow.TGA", std::string(18, '\0'));
    ResetArenaSettings();
    CreateArenaScene();
    SetArenaSunLight();
    ApplyArenaLighting();
    SetArenaViewport(320, 200);
    UpdateArenaCamera(true, true);
    return folder.Root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    const std::string& root = SetUpArena();
    Write(root + "Effects/fuzz.kvs", std::string(reinterpret_cast<const char*>(data), size));
    EffectFileNames = {"fuzz", "fuzz"};
    SpellCount = 1;
    Spells[1].VideoEffect = "fuzz";
    Spells[1].EffectIndex = -1;
    try {
        LoadBattleEffects();
        for (size_t e = 0; e < EffectLibrary.size(); ++e)
            for (size_t k = 0; k <= EffectLibrary[e].Objects.size(); ++k)
                AddEffectMesh(static_cast<int32_t>(e), static_cast<int32_t>(k), "Effect");
    } catch (const fuzz::Halted&) {
        ErrorLog.clear();
    }
    if (T3D_Scene* scene = ArenaScene())
        scene->DeleteMeshes(0);
    for (const TEffectDefinition& effect : EffectLibrary)
        for (const TEffectObject& object : effect.Objects)
            if (MainRender->Mesh_Get(object.MeshIndex))
                MainRender->Mesh_Delete(object.MeshIndex);
    ResetBattleEffects();
    Session()->TakeLog(); // the call log would grow with every input
    return 0;
}
