// What the arena fuzz targets share: a game folder in the temporary folder with stand-in arena shaders,
// the main renderer on the recording device, and small box meshes written from the mesh writer. Built once
// a process (the folder is removed at exit); each target adds its own files and then sets the arena up.
#pragma once

#include "engine/file_utils.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/arena/arena_scene.h"
#include "platform/d3d9/recording_device.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/vertex_formats.h"
#include "tools/writers/mesh_writer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzz {

struct ArenaFolder {
    std::string Root = "/tmp/velmora-fuzz-" + std::to_string(getpid()) + "-arena/";
    ~ArenaFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
};

inline void Write(const std::string& path, const std::string& bytes) {
    ForceDirectories(ExtractFolderPart(path));
    WriteFileAtomic(path, bytes);
}

inline std::string BoxMesh(const std::string& block, int32_t format) {
    T3D_VertexArray vertices(4, ZeroInputVertex());
    vertices[0].Position = {-1, 0, -1};
    vertices[1].Position = {1, 0, -1};
    vertices[2].Position = {1, 2, 1};
    vertices[3].Position = {-1, 2, 1};
    return WriteMeshFile({MakeMeshBlock(block, format, vertices, {0, 1, 2, 0, 2, 3})});
}

inline std::shared_ptr<d3d9::RecordingSession>& Session() {
    static std::shared_ptr<d3d9::RecordingSession> session = d3d9::InstallRecordingBackend();
    return session;
}

// The arena's folder, built at the first call: the renderer, the paths, the shaders, then the target's own
// files (extras), then the arena scene set up as the start-up does.
inline const std::string& SetUpArena(void (*extras)(const std::string& root)) {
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
    extras(root);
    ResetArenaSettings();
    CreateArenaScene();
    SetArenaSunLight();
    ApplyArenaLighting();
    SetArenaViewport(320, 200);
    UpdateArenaCamera(true, true);
    return folder.Root;
}

} // namespace fuzz
