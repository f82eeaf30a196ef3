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
    std::string Root = "/tmp/velmora-fuzz-" + std::to_string(getpid()) + "-arena/";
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
    Write(InterfacePath + "Common/HexBattlefield6x7.d3d", BoxMesh("HexBattlefield", MESH_NORMALMAPPED));
    Write(ArenasPath + "Test/Rock.D3D", BoxMesh("Body", MESH_NORMALMAPPED));
    Write(ArenasPath + "Test/Spruce.D3D", BoxMesh("Crown", MESH_TREECOMA));
    Write(ArenasPath + "Test/Water.D3D", BoxMesh("Lake", MESH_WATER));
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
