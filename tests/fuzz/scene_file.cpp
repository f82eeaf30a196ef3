// Fuzz target of the arena's scene description files: the bytes are a ".kvs" file in an arena folder that
// holds small meshes; loading it into the arena scene on the recording device, filtering its tags, moving
// the camera and removing its objects never reads or writes outside the records, whatever the counts,
// indices, names and numbers say.
#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/arena/arena_scene.h"
#include "platform/d3d9/recording_device.h"
#include "render/render_device.h"
#include "render/render_glue.h"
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

void WriteSceneFiles(const std::string&) {
    Write(InterfacePath + "Common/HexBattlefield6x7.d3d", BoxMesh("HexBattlefield", MESH_NORMALMAPPED));
    Write(ArenasPath + "Test/Rock.D3D", BoxMesh("Body", MESH_NORMALMAPPED));
    Write(ArenasPath + "Test/Spruce.D3D", BoxMesh("Crown", MESH_TREECOMA));
    Write(ArenasPath + "Test/Water.D3D", BoxMesh("Lake", MESH_WATER));
}

const std::string& SetUpArena() {
    return fuzz::SetUpArena(WriteSceneFiles);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    const std::string& root = SetUpArena();
    const std::string file = root + "Arenas/Test/Fuzz.kvs";
    Write(file, std::string(reinterpret_cast<const char*>(data), size));
    try {
        LoadSceneInfo(file);
        SetArenaObjectTags("town -island collision");
        SceneInfo.ZoomInput = 600;
        UpdateArenaCamera(true, false);
        ReadSceneSettings(file);
        HandleArenaFrameFlags();
        SetArenaObjectTags("");
    } catch (const fuzz::Halted&) {
        ErrorLog.clear();
    }
    for (size_t i = 0; i < SceneInfo.Objects.size(); ++i)
        RemoveSceneObject(static_cast<int32_t>(i));
    SceneInfo.Objects.clear();
    Session()->TakeLog(); // the call log would grow with every input
    return 0;
}
