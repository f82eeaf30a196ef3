// landscape_dump <game folder>: loads the campaign map's landscape resources of a game folder without a
// window and prints the shared textures and, per building, tree and object kind, its models with the
// meshes of their parts.
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "game/core/content_graphics.h"
#include "game/mapview/landscape_resources.h"
#include "render/mesh_file.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Relative(const std::string& path) {
    return path.rfind(GamePath, 0) == 0 ? path.substr(GamePath.size()) : path;
}

// The meshes by number, with their format and texture slots, and the textures counted.
std::vector<std::string> meshNames;
int32_t textureCount = 0;

// Numbers the meshes and textures, reading part and texture names from the model files themselves.
const TContentGraphics ListingGraphics{
    .AddMesh =
        [](int32_t format, const std::string& name) {
            meshNames.push_back(name + " (format " + std::to_string(format) + ")");
            return static_cast<int32_t>(meshNames.size()) - 1;
        },
    .MeshNames =
        [](const std::string& file) {
            TStringArray names;
            MeshFile_FindNames(file, names);
            return names;
        },
    .MeshTextureFiles =
        [](const std::string& file, const std::string& meshName) {
            TStringArray textures;
            MeshFile_FindTexture(file, meshName, textures);
            return textures;
        },
    .SetMeshTexture =
        [](int32_t mesh, int32_t stage, const std::string& file) {
            meshNames[static_cast<size_t>(mesh)] += ", slot " + std::to_string(stage) + " " + Relative(file);
        },
    .LoadTexture =
        [](const std::string& file) {
            std::printf("Texture %s%s\n", Relative(file).c_str(), IsFilePresent(file) ? "" : " [missing]");
            return ++textureCount;
        },
};

void PrintGroup(const char* title, const TModelGroup& group, const std::string_view* names, int32_t count) {
    std::printf("%s: %d models\n", title, group.Total);
    for (int32_t kind = 1; kind <= count; ++kind) {
        std::printf("  %d %s: %d\n", kind, std::string(names[kind]).c_str(), group.Count(kind));
        for (int32_t v = 0; v < group.Count(kind); ++v)
            for (int32_t mesh : group.Model(kind, v)->Meshes)
                std::printf("    variant %d: %s\n", v, meshNames[static_cast<size_t>(mesh)].c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: landscape_dump <game folder>\n");
        return 2;
    }
    GamePath = std::string(argv[1]) + "/";
    if (!IsDirectory(GamePath)) {
        std::fprintf(stderr, "landscape_dump: %s is not a folder\n", argv[1]);
        return 1;
    }
    LandscapePath = GamePath + "Landscape\\";
    BuildingsPath = LandscapePath + "Buildings\\";
    ObjectsPath = LandscapePath + "Objects\\";
    TreesPath = LandscapePath + "Trees\\";
    PersonagesPath = GamePath + "Personages\\";
    SetContentGraphics(&ListingGraphics);
    int32_t steps = 0;
    LoadLandscapeResources([&] { ++steps; });
    std::printf("Progress steps: %d\n", steps);
    PrintGroup("Buildings", BuildingModels, BuildingKindNames.data(), 32);
    PrintGroup("Trees", TreeModels, TreeKindNames.data(), 13);
    PrintGroup("Objects", ObjectModels, ObjectKindNames.data(), 6);
    SetContentGraphics(nullptr);
    return 0;
}
