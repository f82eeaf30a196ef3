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

// Numbers the meshes and textures, reading part and texture names from the model files themselves.
class ListingGraphics : public TContentGraphics {
public:
    void SetTextureDefaults(uint32_t, uint32_t) override {}
    int32_t NewImageSprite(const std::string&, uint8_t) override { return -1; }
    int32_t CloneSprite(int32_t) override { return -1; }
    void SetSpriteSize(int32_t, float, float) override {}
    void SetSpritePosition(int32_t, float, float) override {}
    void SetSpriteAnisotropic(int32_t) override {}
    int32_t AddMesh(int32_t format, const std::string& name) override {
        Names.push_back(name + " (format " + std::to_string(format) + ")");
        return static_cast<int32_t>(Names.size()) - 1;
    }
    std::vector<std::string> MeshNames(const std::string& file) override {
        TStringArray names;
        MeshFile_FindNames(file, names);
        return names;
    }
    std::vector<std::string> MeshTextureFiles(const std::string& file, const std::string& meshName) override {
        TStringArray textures;
        MeshFile_FindTexture(file, meshName, textures);
        return textures;
    }
    void LoadMesh(int32_t, const std::string&, const std::string&, uint8_t) override {}
    void SetMeshTexture(int32_t mesh, int32_t stage, const std::string& file) override {
        Names[static_cast<size_t>(mesh)] += ", slot " + std::to_string(stage) + " " + Relative(file);
    }
    int32_t LoadTexture(const std::string& file) override {
        std::printf("Texture %s%s\n", Relative(file).c_str(), IsFilePresent(file) ? "" : " [missing]");
        return ++textures_;
    }
    std::vector<std::string> Names;

private:
    int32_t textures_ = 0;
};

void PrintGroup(const char* title, const TModelGroup& group, const std::string_view* names, int32_t count,
                const ListingGraphics& graphics) {
    std::printf("%s: %d models\n", title, group.Total);
    for (int32_t kind = 1; kind <= count; ++kind) {
        std::printf("  %d %s: %d\n", kind, std::string(names[kind]).c_str(), group.Count(kind));
        for (int32_t v = 0; v < group.Count(kind); ++v)
            for (int32_t mesh : group.Model(kind, v)->Meshes)
                std::printf("    variant %d: %s\n", v, graphics.Names[static_cast<size_t>(mesh)].c_str());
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
    ListingGraphics graphics;
    SetContentGraphics(&graphics);
    int32_t steps = 0;
    LoadLandscapeResources([&] { ++steps; });
    std::printf("Progress steps: %d\n", steps);
    PrintGroup("Buildings", BuildingModels, BuildingKindNames.data(), 32, graphics);
    PrintGroup("Trees", TreeModels, TreeKindNames.data(), 13, graphics);
    PrintGroup("Objects", ObjectModels, ObjectKindNames.data(), 6, graphics);
    SetContentGraphics(nullptr);
    return 0;
}
