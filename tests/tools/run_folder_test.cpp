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
#include "tools/uigen/picture_set.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// Set by the build. Where text is appended to it, an empty part is joined on first to get the
// trailing separator.
const std::filesystem::path RunFolder = VELMORA_RUN_FOLDER;

// The extension must be passed in capitals with its dot, as ".INI", because the file's own
// extension is converted to capitals before the comparison. This finds "a.ini" and "a.INI" alike.
std::vector<std::filesystem::path> FilesEndingIn(const std::filesystem::path& folder,
                                                 const std::string& extension) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && UpperCaseText(entry.path().extension().string()) == extension)
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes failures appear in the same order on
    // each run.
    std::sort(files.begin(), files.end());
    return files;
}

// Splits at commas and trims the ends of each part, keeping spaces inside names: " a b.dds ,
// c.dds" gives "a b.dds" and "c.dds".
std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream list(text);
    std::string part;
    while (std::getline(list, part, ',')) {
        const size_t start = part.find_first_not_of(" \t"), end = part.find_last_not_of(" \t\r");
        // A part made only of spaces and tabs, as after a trailing comma, is dropped.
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
            // Textures are asked for mesh by mesh, so a failure can tell which mesh of the file
            // names the lost texture.
            MeshFile_FindTexture(mesh.string(), name, textures);
            for (const std::string& texture : textures) {
                // An empty name means there is no texture to look for, and it must not count as
                // one that was checked.
                if (texture.empty())
                    continue;
                ++named;
                // The texture is resolved against the folder of its own mesh file, not against the
                // run folder.
                EXPECT_TRUE(IsFilePresent((mesh.parent_path() / texture).string()))
                    << mesh.lexically_relative(RunFolder).string() << " mesh " << name << " names "
                    << texture;
            }
        }
    }
    // Without this the test would pass if the mesh reader stopped finding names or textures.
    EXPECT_GT(named, 0);
}

TEST(RunFolder, EveryPictureAWindowDescriptionNamesIsFound) {
    // A window description's files are looked for in its search paths (below the game folder or the
    // interface folder) and in the interface folder itself.
    const std::regex searchPaths(R"(^\s*DefaultSearchPaths\s*=\s*(.*)$)");
    // The key must end in ".file" or ".slider"; the second group is the whole comma-separated
    // value.
    const std::regex fileKey(R"(^\s*[A-Za-z0-9_]+\.(file|slider)\s*=\s*(.*)$)");
    int files = 0;
    for (const auto& description : FilesEndingIn(RunFolder / "Interface", ".INI")) {
        // Descriptions directly inside a folder called Fonts are not windows and are skipped.
        if (description.parent_path().filename() == "Fonts")
            continue;
        std::ifstream in(description);
        std::vector<std::string> folders = {""};
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            // Folders are added as lines are read and each file is checked at once, so a search
            // path must come before the files that depend on it.
            if (std::regex_match(line, match, searchPaths)) {
                for (const std::string& folder : SplitList(match[1]))
                    folders.push_back(folder);
                continue;
            }
            if (!std::regex_match(line, match, fileKey))
                continue;
            // A copy, because the name is edited in place: "title%%.dds" becomes "title_Eng.dds".
            // The replacement contains no percent signs, so the loop ends.
            for (std::string file : SplitList(match[2])) {
                // "%%" is the language's text-key suffix; the sample's pictures are those of English.
                for (size_t at = file.find("%%"); at != std::string::npos; at = file.find("%%"))
                    file.replace(at, 2, "_Eng");
                ++files;
                bool found = false;
                // Tries each folder below the run folder and again below its Interface folder,
                // until one holds the file. The parts are joined as plain text, so a search path
                // has to bring its own trailing separator.
                for (const std::string& folder : folders)
                    for (const std::string& base : {std::string(), std::string("Interface\\")})
                        found = found || IsFilePresent((RunFolder / "").string() + base + folder + file);
                EXPECT_TRUE(found) << description.filename().string() << " names " << file;
            }
        }
    }
    EXPECT_GT(files, 0);
}

TEST(RunFolder, EveryButtonOfTheWindowDescriptionsCarriesAWordOrAnIcon) {
    // The picture set's lines by lower-case file name: a button is labelled by its normal picture when
    // that picture carries a word or is an icon.
    std::ifstream manifestFile(VELMORA_PICTURE_MANIFEST, std::ios::binary);
    std::stringstream manifestText;
    manifestText << manifestFile.rdbuf();
    std::vector<PictureLine> pictures;
    std::string error;
    ASSERT_TRUE(ParseManifest(manifestText.str(), pictures, error)) << error;
    // Points into the vector above, which must not grow or move while the map is in use. If two
    // folders hold the same file name, the later manifest line wins.
    std::map<std::string, const PictureLine*> byName;
    for (const PictureLine& picture : pictures)
        byName[LowerCaseText(std::filesystem::path(picture.Path).filename().string())] = &picture;
    // Buttons whose words the screens print themselves (the journal's tab captions) and the toolkit's own
    // sample window.
    const std::set<std::string> printedByTheScreen = {"journal.ini b_main", "journal.ini b_other",
                                                      "journal.ini b_done", "journal.ini b_all",
                                                      "sample_window.ini ok"};
    const std::regex element(R"(^\s*([A-Za-z0-9_]+)\s*:\s*(button|caption)\s*$)");
    const std::regex fileKey(R"(^\s*([A-Za-z0-9_]+)\.file\s*=\s*(.*)$)");
    int buttons = 0;
    for (const auto& description : FilesEndingIn(RunFolder / "Interface", ".INI")) {
        // Only descriptions directly in the Interface folder are looked at, although the search
        // goes through its subfolders too.
        if (description.parent_path() != RunFolder / "Interface")
            continue;
        std::ifstream in(description);
        std::vector<std::string> buttonNames;
        std::set<std::string> captions;
        // Keyed by element name for buttons and other elements alike; which of them are buttons is
        // settled after the whole file has been read.
        std::map<std::string, std::string> firstPicture;
        std::string line;
        std::smatch match;
        while (std::getline(in, line)) {
            // A dot in these patterns does not match a carriage return, so a line that kept one
            // would not be recognised as a file key.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (std::regex_match(line, match, element)) {
                if (match[2] == "button")
                    buttonNames.push_back(LowerCaseText(match[1].str()));
                else
                    captions.insert(LowerCaseText(match[1].str()));
            } else if (std::regex_match(line, match, fileKey)) {
                const std::vector<std::string> files = SplitList(match[2]);
                // The first file of the list is the button's normal picture, the one that is
                // judged.
                if (!files.empty())
                    firstPicture[LowerCaseText(match[1].str())] = LowerCaseText(files[0]);
            }
        }
        const std::string file = LowerCaseText(description.filename().string());
        // Runs after the whole file is read, because a button's caption or picture line may follow
        // the button itself.
        for (const std::string& button : buttonNames) {
            // Counts the exempted buttons too, so the minimum at the end is about how many were
            // found, not how many were judged.
            ++buttons;
            if (printedByTheScreen.count(file + " " + button) != 0)
                continue;
            // A caption is matched to its button by name: "btn_start" and "b_start" both lose
            // their prefix and look for "c_start". A name without either prefix is used whole.
            std::string suffix = button;
            for (const std::string prefix : {"btn_", "b_"})
                if (suffix.rfind(prefix, 0) == 0) {
                    suffix = suffix.substr(prefix.size());
                    // Only one prefix is removed, so "btn_b_x" leaves "b_x".
                    break;
                }
            const bool captioned = captions.count("c_" + suffix) != 0;
            // A button with no picture line gets a blank name here, so only a caption can make it
            // pass.
            const auto picture = byName.find(firstPicture[button]);
            // The end of the map is tested first, since the tests after it read through the found
            // entry. A label, or a recipe that is an icon by nature, is enough.
            const bool drawn =
                picture != byName.end() &&
                (!picture->second->Label.empty() || picture->second->Recipe == "glyph" ||
                 picture->second->Recipe == "scrollarrow" || picture->second->Recipe == "portrait");
            EXPECT_TRUE(captioned || drawn)
                << file << " " << button << " shows " << firstPicture[button] << " with no word or icon";
        }
    }
    EXPECT_GT(buttons, 50);
}

TEST(RunFolder, TheReadmesPlayingStepsNameButtonsAsTheGameShowsThem) {
    // Every quoted name in the README's "Playing" steps is an English interface text of the sample or
    // the scenario's name.
    // The tests' source folder, not __FILE__: a compiler cache may record the source's path relative to
    // the build folder, and the test programs work in another folder.
    std::ifstream readme(std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / ".." / "README.md");
    ASSERT_TRUE(readme.is_open());
    std::ifstream texts(RunFolder / "Config" / "Texts.ini");
    // The scenario's name does not come from the interface texts, so it is put in by hand.
    std::set<std::string> shown = {"November_Battle"};
    std::string line;
    while (std::getline(texts, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The marker is five characters long, so "Start_Eng=New game" adds "New game". Lines in
        // other languages are passed over.
        if (const size_t at = line.find("_Eng="); at != std::string::npos)
            shown.insert(line.substr(at + 5));
    }
    // If the texts could not be read, this reports it once instead of failing for each name in the
    // README.
    ASSERT_GT(shown.size(), 100u);
    bool playing = false;
    int quoted = 0;
    while (std::getline(readme, line)) {
        // Each second-level heading switches the section on or off. A deeper heading starts with
        // "###", does not match and leaves the state as it is.
        if (line.rfind("## ", 0) == 0)
            playing = line == "## Playing";
        if (!playing)
            continue;
        for (size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open + 1)) {
            const size_t close = line.find('"', open + 1);
            // A quotation mark without a partner on the same line ends the search there; quoted
            // names cannot run over a line break.
            if (close == std::string::npos)
                break;
            const std::string name = line.substr(open + 1, close - open - 1);
            ++quoted;
            EXPECT_EQ(shown.count(name), 1u) << "the README names \"" << name << "\"";
            // Moves on to the closing mark, so the next search begins after it. Otherwise the
            // words between two quoted names would be taken for a name.
            open = close;
        }
    }
    // Guards against a renamed heading, with which no step would be read and nothing compared.
    EXPECT_GE(quoted, 5);
}

// The sections of an ini text: name -> key -> value (keys as written).
std::map<std::string, std::map<std::string, std::string>> ReadSections(const std::filesystem::path& file) {
    std::map<std::string, std::map<std::string, std::string>> sections;
    std::ifstream in(file);
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // More than two characters are required, so empty brackets do not open a section.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            // Creates the entry even if no keys follow, so that a check for the section's presence
            // works.
            sections[section];
        } else if (const size_t equals = line.find('='); equals != std::string::npos && !section.empty()) {
            // Splits at the first equals sign only: "Texture=a=b" gives the key "Texture" and the
            // value "a=b".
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
        // A file without this section does not describe a scene and is passed over.
        if (!sections.contains("Scene"))
            continue;
        // Joining an empty part leaves a trailing separator, which is needed because file names
        // are appended as plain text.
        const std::string folder = (scene.parent_path() / "").string();
        for (const auto& [name, keys] : sections) {
            if (name == "Scene" || !keys.contains("MeshName"))
                continue;
            const std::string meshName = LowerCaseText(keys.at("MeshName"));
            // The battle field is handled before the geometry check, as its texture does not
            // depend on the object's own Name or Texture.
            if (meshName == "hexbattlefield") {
                EXPECT_TRUE(IsFilePresent((RunFolder / "Interface/Common/HEX_grid.DDS").string()));
                continue;
            }
            // An object without a name or without its geometry file is skipped, so its texture is
            // not required either.
            if (!keys.contains("Name") || !IsFilePresent(folder + ExtractBareName(keys.at("Name")) + ".D3D"))
                continue;
            // The texture key is optional; an object that has geometry but names no texture
            // passes.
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
        // Stays 0 if no line matches, which the check after the loop reports; otherwise the
        // texture loop would have nothing to do and the effect would pass.
        int systems = 0;
        while (std::getline(in, line))
            if (std::regex_match(line, match, count))
                systems = std::stoi(match[1]);
        EXPECT_GT(systems, 0) << effect.string();
        // Cuts off the four characters of the extension, whose length is certain because the files
        // were selected by it. With two systems, "candle.psi" needs "candle1.TGA" and
        // "candle2.TGA".
        const std::string stem = effect.string().substr(0, effect.string().size() - 4);
        for (int n = 1; n <= systems; ++n)
            EXPECT_TRUE(IsFilePresent(stem + std::to_string(n) + ".TGA"))
                << effect.filename().string() << " system " << n;
    }
}

// The loaders find their files through global paths, so the fixture points these at the run folder
// before each test and clears them afterwards.
class ContentPictures : public testing::Test {
protected:
    void SetUp() override {
        // Must come first and end in a separator, since the paths below are built from it by
        // appending text.
        GamePath = (RunFolder / "").string();
        PersonagesPath = GamePath + "Personages\\";
        WeaponsPath = PersonagesPath + "Weapons\\";
        InterfacePath = GamePath + "Interface\\";
        WindowsPath = InterfacePath + "Windows\\";
        // Drops lookups remembered from before the paths changed, which could otherwise answer for
        // another folder.
        InvalidatePathCache();
        InitContentGlobals();
    }
    void TearDown() override {
        // The content and the paths are global and would outlast the fixture, so they are reset
        // for whichever test runs next in this program.
        ResetContentModule();
        ResetSupportFolders();
        InvalidatePathCache();
    }
};

TEST_F(ContentPictures, EveryPictureTheContentLoadersAskForIsThereAndNoneFallsBack) {
    // No loader takes it as an argument, so it has to exist before the first one runs in order to
    // record the sprites they ask for.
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
        // A copy names no file of its own, so it is neither checked nor counted.
        if (sprite.Source >= 0)
            continue; // a copy of another sprite
        ++images;
        const std::string file = graphics.RelativeFile(static_cast<int32_t>(i));
        EXPECT_TRUE(IsFilePresent(sprite.File)) << file;
        EXPECT_EQ(UpperCaseText(ExtractNamePart(sprite.File)).find("UNKNOWN"), std::string::npos) << file;
        EXPECT_NE(UpperCaseText(ExtractNamePart(sprite.File)), "EMPTY.DDS")
            << file << ": a model without its portrait";
    }
    // More than 154, that is, more than two pictures for each of the 77 coats, so the other
    // loaders must have contributed as well.
    EXPECT_GT(images, 2 * 77);
    // The next line reads the first element, so an empty list has to stop the test here.
    ASSERT_FALSE(ItemIconFiles.empty());
    EXPECT_EQ(ItemIconFiles[0], "00_None.DDS") << "the placeholder sorts first";
}

} // namespace
