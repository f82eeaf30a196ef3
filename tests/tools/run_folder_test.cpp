// The run folder the build lays out: every texture that a generated mesh or a window description names,
// and every picture the content loaders ask for, is there.
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "render/mesh_file.h"
#include "tests/support/fakes/recording_content_graphics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

const std::filesystem::path RunFolder = VELMORA_RUN_FOLDER;

std::vector<std::filesystem::path> FilesEndingIn(const std::filesystem::path& folder,
                                                 const std::string& extension) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && UpperCaseText(entry.path().extension().string()) == extension)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream list(text);
    std::string part;
    while (std::getline(list, part, ',')) {
        const size_t start = part.find_first_not_of(" \t"), end = part.find_last_not_of(" \t\r");
        if (start != std::string::npos)
            parts.push_back(part.substr(start, end - start + 1));
    }
    return parts;
}

TEST(RunFolder, EveryTextureAMeshNamesLiesBesideTheMesh) {
    const auto meshes = FilesEndingIn(RunFolder, ".D3D");
    ASSERT_FALSE(meshes.empty()) << "the sample meshes are laid out";
    int named = 0;
    for (const auto& mesh : meshes) {
        TStringArray names;
        MeshFile_FindNames(mesh.string(), names);
        for (const std::string& name : names) {
            TStringArray textures;
            MeshFile_FindTexture(mesh.string(), name, textures);
            for (const std::string& texture : textures) {
                if (texture.empty())
                    continue;
                ++named;
                EXPECT_TRUE(IsFilePresent((mesh.parent_path() / texture).string()))
                    << mesh.lexically_relative(RunFolder).string() << " mesh " << name << " names "
                    << texture;
            }
        }
    }
    EXPECT_GT(named, 0);
}

TEST(RunFolder, EveryPictureAWindowDescriptionNamesIsFound) {
    // A window description's files are looked for in its search paths (below the game folder or the
    // interface folder) and in the interface folder itself.
    const std::regex searchPaths(R"(^\s*DefaultSearchPaths\s*=\s*(.*)$)");
    const std::regex fileKey(R"(^\s*[A-Za-z0-9_]+\.(file|slider)\s*=\s*(.*)$)");
    int files = 0;
    for (const auto& description : FilesEndingIn(RunFolder / "Interface", ".INI")) {
        if (description.parent_path().filename() == "Fonts")
            continue;
        std::ifstream in(description);
        std::vector<std::string> folders = {""};
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            if (std::regex_match(line, match, searchPaths)) {
                for (const std::string& folder : SplitList(match[1]))
                    folders.push_back(folder);
                continue;
            }
            if (!std::regex_match(line, match, fileKey))
                continue;
            for (std::string file : SplitList(match[2])) {
                // "%%" is the language's text-key suffix; the sample's pictures are those of English.
                for (size_t at = file.find("%%"); at != std::string::npos; at = file.find("%%"))
                    file.replace(at, 2, "_Eng");
                ++files;
                bool found = false;
                for (const std::string& folder : folders)
                    for (const std::string& base : {std::string(), std::string("Interface\\")})
                        found = found || IsFilePresent((RunFolder / "").string() + base + folder + file);
                EXPECT_TRUE(found) << description.filename().string() << " names " << file;
            }
        }
    }
    EXPECT_GT(files, 0);
}

// The sections of an ini text: name -> key -> value (keys as written).
std::map<std::string, std::map<std::string, std::string>> ReadSections(const std::filesystem::path& file) {
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::ifstream in(file);
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            sections[section];
        } else if (const size_t equals = line.find('='); equals != std::string::npos && !section.empty()) {
            sections[section][line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return sections;
}

TEST(RunFolder, EveryTextureASceneDescriptionNamesIsFound) {
    // A scene object keeps its place when its geometry (the scene's folder + the bare "Name" + ".D3D")
    // is there; its texture is the scene's folder + the bare "Texture" + ".DDS"; the battle field's is
    // the interface's hex grid.
    for (const auto& scene : FilesEndingIn(RunFolder, ".KVS")) {
        const auto sections = ReadSections(scene);
        if (!sections.contains("Scene"))
            continue;
        const std::string folder = (scene.parent_path() / "").string();
        for (const auto& [name, keys] : sections) {
            if (name == "Scene" || !keys.contains("MeshName"))
                continue;
            const std::string meshName = LowerCaseText(keys.at("MeshName"));
            if (meshName == "hexbattlefield") {
                EXPECT_TRUE(IsFilePresent((RunFolder / "Interface/Common/HEX_grid.DDS").string()));
                continue;
            }
            if (!keys.contains("Name") || !IsFilePresent(folder + ExtractBareName(keys.at("Name")) + ".D3D"))
                continue;
            if (keys.contains("Texture")) {
                EXPECT_TRUE(IsFilePresent(folder + ExtractBareName(keys.at("Texture")) + ".DDS"))
                    << scene.lexically_relative(RunFolder).string() << " [" << name << "] names "
                    << keys.at("Texture");
            }
        }
    }
}

TEST(RunFolder, EveryParticleEffectHasTheTextureOfEachSystem) {
    // System n of "X.psi" draws "X" + n + ".TGA".
    const std::regex count(R"(^\s*SystemsCount\s*=\s*([0-9]+)\s*$)");
    const auto effects = FilesEndingIn(RunFolder / "Interface", ".PSI");
    ASSERT_GE(effects.size(), 3u) << "the sample effect, the candle and one background's";
    for (const auto& effect : effects) {
        std::ifstream in(effect);
        std::string line;
        std::smatch match;
        int systems = 0;
        while (std::getline(in, line))
            if (std::regex_match(line, match, count))
                systems = std::stoi(match[1]);
        EXPECT_GT(systems, 0) << effect.string();
        const std::string stem = effect.string().substr(0, effect.string().size() - 4);
        for (int n = 1; n <= systems; ++n)
            EXPECT_TRUE(IsFilePresent(stem + std::to_string(n) + ".TGA"))
                << effect.filename().string() << " system " << n;
    }
}

class ContentPictures : public testing::Test {
protected:
    void SetUp() override {
        ResetContentModule();
        ResetSupportFolders();
        GamePath = (RunFolder / "").string();
        PersonagesPath = GamePath + "Personages\\";
        WeaponsPath = PersonagesPath + "Weapons\\";
        InterfacePath = GamePath + "Interface\\";
        WindowsPath = InterfacePath + "Windows\\";
        InvalidatePathCache();
        InitContentGlobals();
    }
    void TearDown() override {
        ResetContentModule();
        ResetSupportFolders();
        InvalidatePathCache();
    }
};

TEST_F(ContentPictures, EveryPictureTheContentLoadersAskForIsThereAndNoneFallsBack) {
    RecordingContentGraphics graphics;
    LoadAchievements();
    LoadCoatIcons();
    LoadBonuses(true);
    LoadSpells(true);
    LoadItems(true);
    LoadUnitTypes(true);
    EXPECT_EQ(CoatIcons.size(), 77u);
    int images = 0;
    for (size_t i = 0; i < graphics.Sprites.size(); ++i) {
        const RecordingContentGraphics::Sprite& sprite = graphics.Sprites[i];
        if (sprite.Source >= 0)
            continue; // a copy of another sprite
        ++images;
        const std::string file = graphics.RelativeFile(static_cast<int32_t>(i));
        EXPECT_TRUE(IsFilePresent(sprite.File)) << file;
        EXPECT_EQ(UpperCaseText(ExtractNamePart(sprite.File)).find("UNKNOWN"), std::string::npos) << file;
        EXPECT_NE(UpperCaseText(ExtractNamePart(sprite.File)), "EMPTY.DDS")
            << file << ": a model without its portrait";
    }
    EXPECT_GT(images, 2 * 77);
    ASSERT_FALSE(ItemIconFiles.empty());
    EXPECT_EQ(ItemIconFiles[0], "00_None.DDS") << "the placeholder sorts first";
}

} // namespace
