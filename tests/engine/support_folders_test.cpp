/*
 * Exercises how the engine finds its data folders, the user's options file, mod overrides, the
 * achievements bridge and texture variants, mostly against temporary folders on disk. The fixture
 * points the engine's global paths at one temporary game folder and keeps a second one for user
 * data, so a test lays out files, calls the engine and then reads globals or files back. Since
 * those globals outlive a test, set-up and tear-down both reset the module, and a test that
 * replaces a hook puts it back itself. Paths handed to the engine use backslashes, while the tests
 * write and read files by relative names with forward slashes.
 */
#include "engine/achievements_bridge.h"
#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "platform/win32/library.h"
#include "platform/win32/system_info.h"
#include "tests/support/halt_catcher.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The last line has no line break and the others end in CR LF, so a byte comparison shows whether
// the file was copied or written anew. ScreenResolution holds two values to allow a read by
// position.
const char ShippedOptions[] = "[Main]\r\nGlobal_Language=Eng\r\nScreenResolution=1280,768\r\n; defaults";

// Matches the signature of GameClockProc. The test that installs it looks at the pointer alone,
// not at the time returned.
uint32_t FrozenClock(bool) {
    return 1234;
}

class SupportFolders : public ::testing::Test {
protected:
    // The paths are set after the reset, so nothing the reset does to them can undo the values a
    // test relies on.
    void SetUp() override {
        savedProgramFolder_ = ProgramFolder;
        ResetSupportFolders();
        ProgramFolder = game_.Folder();
        GamePath = game_.Folder();
    }
    // ProgramFolder belongs to the whole test process, so the saved text goes back last, after the
    // reset.
    void TearDown() override {
        ResetSupportFolders();
        ProgramFolder = savedProgramFolder_;
    }
    // Opens OptionsIni in the user folder with the given mod list.
    void LoadMods(const std::string& modName) {
        // The text brings its own [Main] section, so it counts as a whole user copy and is loaded
        // as it is. Without that header the copy would have to be made again from a shipped file,
        // which the mod tests do not write.
        user_.Write("Velmora_Tarn/Options_Game.ini", "[Main]\r\nModName=" + modName);
        LoadOptionsAndMods(UserFolder());
    }
    // Ends with a separator, as the engine's folder texts do, so a file name can be appended
    // directly. The folder exists on disk once a test or the engine has made it.
    std::string UserFolder() const { return user_.Folder() + "Velmora_Tarn\\"; }

    // Plays the installed game: shipped options, mods and libraries go here.
    TempDir game_;
    // Kept apart from the game folder so a test can tell a write to the user's copy from one to
    // the shipped copy.
    TempDir user_;
    std::string savedProgramFolder_;
};

TEST_F(SupportFolders, StartUpBuildsTheFolderTexts) {
    // Starts from another clock, so the check after InitDataPaths proves that the call assigned
    // GetGameTime.
    GameClockProc = FrozenClock;
    InitDataPaths();
    EXPECT_EQ(GameClockProc, &GetGameTime);
    const std::string root = game_.Folder();
    EXPECT_EQ(GamePath, root);
    EXPECT_EQ(BuildingsPath, root + "Landscape\\Buildings\\");
    EXPECT_EQ(LandscapeShadersPath, root + "Landscape\\Shaders\\");
    EXPECT_EQ(WeaponsPath, root + "Personages\\Weapons\\");
    EXPECT_EQ(ArenaShadersPath, root + "Arenas\\Shaders\\");
    EXPECT_EQ(WindowsPath, root + "Interface\\Windows\\");
    EXPECT_EQ(ShadersPath, root + "Interface\\Shaders\\");
    EXPECT_EQ(SaveFolderPath, root + "Saves\\");
    // These two have no folder of their own: they repeat the text of a more general path.
    EXPECT_EQ(BattleArenasPath, ArenasPath);
    EXPECT_EQ(ModelPersonagesPath, PersonagesPath);
    // The front of this path depends on the environment of the machine, so the test looks at its
    // end alone.
    EXPECT_TRUE(UserDataPath.ends_with("\\Velmora_Tarn\\"));
    SupportShutdown();
    EXPECT_EQ(GamePath, "");
    EXPECT_EQ(MusicPath, "");
}

TEST_F(SupportFolders, NoUserFolderAnywhereEndsTheProgramWithAClearMessage) {
    const char* data = std::getenv("XDG_DATA_HOME");
    // Copied before anything is unset, because the storage behind getenv's pointer may change
    // along with the environment.
    const std::string savedData = data != nullptr ? data : "";
    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    // With both variables gone the engine would still ask for the home folder of the account. An
    // empty answer closes that last route too.
    win32::HomeLookup previous = win32::SetHomeLookup([] { return std::string(); });
    // The halt is caught here as an exception, so the lines that restore the hook and the
    // variables still run.
    EXPECT_HALT(InitDataPaths(),
                "InitDataPaths -> NO USER DATA FOLDER: set XDG_DATA_HOME or HOME to an absolute path!");
    win32::SetHomeLookup(previous);
    setenv("XDG_DATA_HOME", savedData.c_str(), 1);
    if (home != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(SupportFolders, MissingBridgeLibraryChangesNothing) {
    // Each case lays out files in the game folder; none yields a usable bridge.
    const struct {
        const char* what;
        bool bridge;
        bool platform;
    } cases[] = {
        {"no files", false, false},
        {"bridge without the platform library", true, false},
        {"both present but not loadable", true, true},
    };
    // A new folder for each row keeps the files of one case from making another pass.
    for (const auto& c : cases) {
        TempDir game;
        if (c.bridge)
            game.Write(std::string(AchievementsBridgeLibrary), "not a library");
        if (c.platform)
            game.Write(std::string(AchievementsPlatformLibrary), "not a library");
        // InitDataPaths learns of the row's folder through ProgramFolder; GamePath is not touched
        // here.
        ProgramFolder = game.Folder();
        InitDataPaths();
        EXPECT_FALSE(AchievementsBridgeAvailable()) << c.what;
        // Sending without a bridge must answer false and do no harm, so a caller need not ask for
        // availability first.
        EXPECT_FALSE(SendAchievementToBridge("FirstBlood")) << c.what;
        SupportShutdown();
        EXPECT_FALSE(AchievementsBridgeAvailable()) << c.what;
    }
}

TEST_F(SupportFolders, FirstStartCreatesTheUserFolderAndCopiesTheOptions) {
    game_.Write("Options_Game.ini", ShippedOptions);
    // Neither Local nor the folder below it exists yet, so two levels have to be created.
    std::string folder = user_.Folder() + "Local\\Velmora_Tarn\\";
    LoadOptionsAndMods(folder);
    EXPECT_EQ(user_.Read("Local/Velmora_Tarn/Options_Game.ini"), ShippedOptions);
    EXPECT_EQ(OptionsIni.GetFolder(), folder);
    // Values are counted from 1: in "1280,768" the second is 768.
    EXPECT_EQ(OptionsIni.ReadString("ScreenResolution", 2), "768");
    // Later saves go to the user's copy, never to the game folder's.
    OptionsIni.WriteString("Global_Language", "Rus");
    EXPECT_TRUE(OptionsIni.Save());
    EXPECT_EQ(game_.Read("Options_Game.ini"), ShippedOptions);
    EXPECT_NE(user_.Read("Local/Velmora_Tarn/Options_Game.ini").find("Global_Language=Rus"),
              std::string::npos);
}

TEST_F(SupportFolders, ExistingUserFolderGetsTheCopy) {
    game_.Write("Options_Game.ini", ShippedOptions);
    // The folder is there but the options file is not, which separates copying the file from
    // creating the folder.
    std::filesystem::create_directories(user_.Path() / "Velmora_Tarn");
    TIniFile ini;
    EXPECT_TRUE(OpenOptionsFile(ini, UserFolder()));
    EXPECT_EQ(user_.Read("Velmora_Tarn/Options_Game.ini"), ShippedOptions);
}

TEST_F(SupportFolders, ExistingUserCopyIsLoadedAsItIs) {
    game_.Write("Options_Game.ini", ShippedOptions);
    // The name differs from the shipped one in letter case. It must still be found, or a second
    // options file would appear beside it and the player's settings would be ignored.
    user_.Write("Velmora_Tarn/options_game.INI", "[Main]\r\nGlobal_Language=Deu");
    TIniFile ini;
    EXPECT_TRUE(OpenOptionsFile(ini, UserFolder()));
    ini.SelectSection("Main");
    // "Deu" can come from the user's file alone, since the shipped one says "Eng".
    EXPECT_EQ(ini.ReadString("Global_Language"), "Deu");
    EXPECT_EQ(user_.Read("Velmora_Tarn/options_game.INI"), "[Main]\r\nGlobal_Language=Deu");
}

// A user's copy without the "Main" section (empty, or random bytes) holds no options: it is made again
// from the game folder's copy, as a missing one is.
TEST_F(SupportFolders, UserCopyWithoutItsSectionIsMadeAgainFromTheShippedCopy) {
    game_.Write("Options_Game.ini", ShippedOptions);
    // The second text has a readable Key=1 line but no section header, so a key by itself does not
    // make a copy whole.
    for (const std::string& damaged : {std::string(), std::string("\x8f\x01\xfe random\r\nKey=1\r\n")}) {
        // The trace shows the length because the bytes may not print; 0 marks the empty file.
        SCOPED_TRACE(damaged.size());
        user_.Write("Velmora_Tarn/Options_Game.ini", damaged);
        TIniFile ini;
        // Starts at the opposite of the expected answer, as does the later one that starts true,
        // so the check fails if the call leaves it unwritten.
        bool recreated = false;
        EXPECT_TRUE(OpenOptionsFile(ini, UserFolder(), &recreated));
        EXPECT_TRUE(recreated);
        EXPECT_TRUE(ini.SelectSection("Main"));
        EXPECT_EQ(ini.ReadString("Global_Language"), "Eng");
        // The repair reaches the disk and not just the loaded values.
        EXPECT_EQ(user_.Read("Velmora_Tarn/Options_Game.ini"), ShippedOptions);
    }
    // A whole copy is taken as it is.
    bool recreated = true;
    TIniFile ini;
    EXPECT_TRUE(OpenOptionsFile(ini, UserFolder(), &recreated));
    EXPECT_FALSE(recreated);
}

TEST_F(SupportFolders, MissingShippedOptionsEndTheProgram) {
    TIniFile ini;
    // With neither copy present there are no defaults to run on. The message names the path in the
    // game folder, where the file ought to have been shipped.
    EXPECT_HALT(OpenOptionsFile(ini, UserFolder()),
                "TIniFile.Load(" + game_.Folder() + "Options_Game.ini) -> FILE NOT FOUND!");
}

TEST_F(SupportFolders, UnwritableUserFolderKeepsTheDefaultsAndSparesTheShippedCopy) {
    game_.Write("Options_Game.ini", ShippedOptions);
    // A plain file where a folder is needed makes the creation fail whatever rights the test runs
    // with, which folder permissions would not do for an administrator.
    user_.Write("Blocker", "a file where the folder should be");
    TIniFile ini;
    // False means that no user copy could be made; the object is filled with the shipped values
    // all the same.
    EXPECT_FALSE(OpenOptionsFile(ini, user_.Folder() + "Blocker\\Velmora_Tarn\\"));
    ini.SelectSection("Main");
    EXPECT_EQ(ini.ReadString("Global_Language"), "Eng");
    ini.WriteString("Global_Language", "Rus");
    // Saving has to fail here: falling back to the file it was read from would change the shipped
    // defaults.
    EXPECT_FALSE(ini.Save());
    EXPECT_EQ(game_.Read("Options_Game.ini"), ShippedOptions);
}

// One layout of mods with its two expected answers: ModFolder after loading, and the file on disk
// that a request for a game path ends at.
struct ModCase {
    const char* what;
    const char* modName;
    std::vector<std::string> files; // relative to the game folder
    const char* modFolder;
    const char* request;  // relative to the game folder
    const char* resolved; // real relative path
};

TEST_F(SupportFolders, ModRules) {
    // In the last row a Secret folder really exists where Mods\..\Secret would lead, so the empty
    // ModFolder shows that the name was refused and not merely missing.
    const ModCase cases[] = {
        {"only the second mod exists",
         "A, B",
         {"Mods/B/Interface/Menu.ini", "Interface/Menu.ini"},
         "Mods\\B\\",
         "Interface\\Menu.ini",
         "Mods/B/Interface/Menu.ini"},
        {"both exist: file only in the first",
         "A, B",
         {"Mods/A/Interface/Menu.ini", "Mods/B/Config/Units.Ini", "Interface/Menu.ini"},
         "Mods\\A\\",
         "Interface\\Menu.ini",
         "Mods/A/Interface/Menu.ini"},
        {"both exist: the last listed wins",
         "A, B",
         {"Mods/A/Interface/Menu.ini", "Mods/B/Interface/Menu.ini", "Interface/Menu.ini"},
         "Mods\\A\\",
         "Interface\\Menu.ini",
         "Mods/B/Interface/Menu.ini"},
        {"names match without case",
         "a",
         {"Mods/A/interface/MENU.INI"},
         "Mods\\a\\",
         "INTERFACE\\Menu.ini",
         "Mods/A/interface/MENU.INI"},
        {"empty items skipped",
         ",,B",
         {"Mods/B/Music/Title.ogg"},
         "Mods\\B\\",
         "Music\\Title.ogg",
         "Mods/B/Music/Title.ogg"},
        {"no mod has the file",
         "A",
         {"Mods/A/Other.txt", "Interface/Menu.ini"},
         "Mods\\A\\",
         "Interface\\Menu.ini",
         "Interface/Menu.ini"},
        {"unsafe names form no path",
         "..\\Secret, ../Secret",
         {"Secret/Interface/Menu.ini", "Interface/Menu.ini"},
         "",
         "Interface\\Menu.ini",
         "Interface/Menu.ini"},
    };
    for (const auto& c : cases) {
        TempDir game;
        for (const auto& file : c.files)
            game.Write(file, "x");
        GamePath = game.Folder();
        ResetSupportFolders();
        // Set again after the reset, because the mods are looked for below GamePath while the
        // options load.
        GamePath = game.Folder();
        // Overwrites the same user file for each row; just the game folder is new.
        LoadMods(c.modName);
        EXPECT_EQ(ModFolder, c.modFolder) << c.what;
        std::string resolved = ResolveModFile(game.Folder() + c.request);
        // ResolvePath turns the answer into the name as it stands on disk, so a request for
        // INTERFACE\Menu.ini can be compared with interface/MENU.INI.
        EXPECT_EQ(ResolvePath(resolved), game.Folder() + c.resolved) << c.what;
    }
}

TEST_F(SupportFolders, ModListKeepsEmptyItems) {
    LoadMods(" A ,, B,");
    // Names are trimmed and the empty one in the middle keeps its place, but the comma at the end
    // adds no fourth item.
    EXPECT_EQ(ModNames, (TStringArray{"A", "", "B"}));
    EXPECT_EQ(ModFolder, "");
    EXPECT_EQ(ResolveModFile(game_.Folder() + "Interface\\Menu.ini"), game_.Folder() + "Interface\\Menu.ini");
}

TEST_F(SupportFolders, NoModKeyGivesNoOverride) {
    // The mod is on disk but not listed, so a folder under Mods does nothing until ModName names
    // it.
    game_.Write("Mods/A/Config/Texts.ini", "x");
    user_.Write("Velmora_Tarn/Options_Game.ini", "[Main]\r\nGlobal_Language=Eng");
    LoadOptionsAndMods(UserFolder());
    EXPECT_TRUE(ModNames.empty());
    EXPECT_EQ(ModFolder, "");
    EXPECT_EQ(ResolveModFile(game_.Folder() + "Config\\Texts.ini"), game_.Folder() + "Config\\Texts.ini");
}

} // namespace

namespace {

TEST(ShippedOptions, SampleLoadsAndSavesUnchanged) {
    // The sample data set of the repository, beside the tests folder.
    std::string path =
        (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Options_Game.ini").string();
    // Binary mode keeps the line ends as stored; otherwise the comparison with SaveToText could
    // hide a changed one.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TIniFile ini;
    ASSERT_TRUE(ini.Load(path));
    EXPECT_EQ(ini.SaveToText(), bytes);
    ASSERT_TRUE(ini.SelectSection("Main"));
    // No size is chosen before the player chooses one: the desktop's size is the first proposal.
    EXPECT_EQ(ini.ReadInteger("ScreenResolution", 1, -1), 0);
    // The default of -1 differs from the stored 0, so a missing value could not pass.
    EXPECT_EQ(ini.ReadInteger("ScreenResolution", 2, -1), 0);
    EXPECT_TRUE(ini.ReadBool("Windowed_Mode", -1, false));
    EXPECT_EQ(ini.ValueCount("ModName"), 0);
}

} // namespace

namespace {

// The bridge reached by its full path: start at start-up, names passed through, shutdown once.
TEST(AchievementsBridge, LoadedBridgeGetsEveryCall) {
    const char* fake = std::getenv("VELMORA_FAKE_BRIDGE");
    ASSERT_NE(fake, nullptr);
    std::string library;
    // The library is copied under the bridge's real file name, since InitAchievementsBridge is
    // given a folder and not a file.
    ASSERT_TRUE(ReadWholeFile(fake, library));
    TempDir game;
    game.Write(std::string(AchievementsBridgeLibrary), library);
    // Plain text is enough here: the platform library has to be present for the bridge to be used,
    // but its content is not loaded.
    game.Write(std::string(AchievementsPlatformLibrary), "present");
    ResetAchievementsBridge();
    InitAchievementsBridge(game.Folder());
    ASSERT_TRUE(AchievementsBridgeAvailable());
    EXPECT_TRUE(SendAchievementToBridge("FirstBlood"));
    ShutdownAchievementsBridge();
    // The second call must not reach the library, which is why the record below ends in a single
    // "shutdown;".
    ShutdownAchievementsBridge();

    // Opened again by its path to ask the library itself which calls arrived and in what order.
    win32::HMODULE module = win32::LoadLibrary(game.Folder() + std::string(AchievementsBridgeLibrary));
    ASSERT_NE(module, nullptr);
    auto calls = reinterpret_cast<const char* (*)()>(win32::GetProcAddress(module, "FakeBridgeCalls"));
    ASSERT_NE(calls, nullptr);
    EXPECT_STREQ(calls(), "start;set FirstBlood;shutdown;");
    win32::FreeLibrary(module);
    ResetAchievementsBridge();
}

} // namespace

namespace {

TEST(FindFileVariant, TriesTheSuffixedVariantThenTheBaseName) {
    TempDir dir;
    const std::string root = dir.Folder();
    dir.Write("Textures/rock_s.dds", "s");
    dir.Write("Textures/rock.dds", "base");
    dir.Write("Textures/moss.DDS", "base");
    dir.Write("Textures/bark_n.tga", "n");
    // Path is the expected output even when Found is false: it then holds the last name tried.
    struct Case {
        const char* Name;
        std::string File;
        const char* Suffix;
        const char* Extension;
        bool Found;
        std::string Path;
    };
    // For rock_d.tga with "_s" and ".DDS", the extension and "_d" are cut off and rock_s.DDS is
    // tried first. It matches rock_s.dds on disk without regard to case, and the answer keeps the
    // asked spelling. An empty suffix cuts nothing, so rock_s stays rock_s.
    const Case cases[] = {
        {"suffix replaces the last one", root + "Textures\\rock_d.tga", "_s", ".DDS", true,
         root + "Textures\\rock_s.DDS"},
        {"missing variant falls back to the base", root + "Textures\\moss_d.dds", "_s", "DDS", true,
         root + "Textures\\moss.DDS"},
        {"no suffix tries the base only", root + "Textures\\rock_s.dds", "", ".dds", true,
         root + "Textures\\rock_s.dds"},
        {"no extension asked keeps the name's own", root + "Textures\\bark_d", "_n", "", false,
         root + "Textures\\bark"},
        {"extension without a point gets one", root + "Textures\\bark_x.dds", "_n", "tga", true,
         root + "Textures\\bark_n.tga"},
        {"neither exists: the last name tried", root + "Textures\\tree_d.dds", "_s", ".DDS", false,
         root + "Textures\\tree.DDS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string path;
        EXPECT_EQ(FindFileVariant(c.File, c.Suffix, c.Extension, path), c.Found);
        EXPECT_EQ(path, c.Path);
    }
}

} // namespace
