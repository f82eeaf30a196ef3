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
#include "tests/fuzz/arena_fuzz_world.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/writers/mesh_writer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using fuzz::BoxMesh;
using fuzz::Session;
using fuzz::Write;

void WriteEffectFiles(const std::string& root) {
    Write(ArenaShadersPath + "Over_PS.bin", "// shader\n");
    Write(root + "Effects/Ball.D3D", BoxMesh("Ball", MESH_NORMALMAPPED));
    Write(root + "Effects/Spin.D3D", BoxMesh("Spin", MESH_NORMALMAPPED));
    Write(root + "Effects/Glow.TGA", std::string(18, '\0'));
}

const std::string& SetUpArena() {
    return fuzz::SetUpArena(WriteEffectFiles);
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
