// The save lists over a real save folder and the campaign's writer: naming, the autosave rotation, the
// header read of edited saves, the newest-save search, scrolling, refused writes and the placeholder.
#include "game/menus/save_lists.h"

#include "engine/file_utils.h"
#include "engine/text.h"
#include "game/campaign/campaign_seams.h"
#include "game/core/game_texts.h"
#include "game/menus/map_menu.h"
#include "game/shell/game_start.h"
#include "gui/window_names.h"
#include "platform/win32/code_page.h"
#include "tests/game/campaign/saved_game_fixture.h"
#include "tests/game/menus/save_lists_fixture.h"
#include "tests/game/menus/window_requests.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// Makes a folder read-only for the time of a scope. Root writes in any folder: for that time this thread
// also gives up its override of file permissions, so that the folder refuses a delete as it does for a
// player.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::permissions(folder_,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_FOWNER));
        lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~ReadOnlyFolder() {
        if (lowered_)
            syscall(SYS_capset, &header_, saved_);
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    std::filesystem::path folder_;
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

TEST_F(SaveFolderTest, TitlesBecomeSafeFileNamesNumberedWhileTheExactNameExists) {
    ASSERT_TRUE(SaveNow(u"Dawn: part 1/2"));
    ASSERT_TRUE(SaveNow(u"Dawn: part 1/2"));
    ASSERT_TRUE(SaveNow(u"Dawn: part 1/2"));
    EXPECT_EQ(Names(PrivateSaves), (std::vector<std::string>{"Dawn- part 1_2.sav", "Dawn- part 1_2[1].sav",
                                                             "Dawn- part 1_2[2].sav"}));
    for (const std::string& name : Names(PrivateSaves))
        EXPECT_TRUE(Exists(name)) << name;
    EXPECT_EQ(PrivateSaves[0].Title, u"Dawn: part 1/2"); // the shown title is not sanitised
    EXPECT_EQ(PrivateSaves[2].Title, u"Dawn: part 1/2");
    EXPECT_EQ(SaveCount, 3);

    struct Case {
        std::u16string Title;
        std::string File;
    };
    const Case cases[] = {
        {u"a\"b'c\\d|e\x01"
         u"f",
         "a_b_c_d_e_f.sav"},
        {u"Night.sav", "Night.sav"},
        {u"Night.SAV", "Night.sav"},
        // Only a ".sav" at the end is the extension: one inside the title stays with all its characters.
        {u"Old.savage", "Old.savage.sav"},
        {u"my.save game", "my.save game.sav"},
        {u"Who*?<>", "Who____.sav"}, // never a "?" in a save's file name
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSaveFileName(c.Title), c.File) << WideToNarrow(c.Title);
    dir.Write("saves/Who____.sav", "x");
    EXPECT_EQ(MakeSaveFileName(u"Who*?<>"), "Who____[1].sav");
}

TEST_F(SaveFolderTest, LongTitlesAreCutTo58CharactersBeforeNaming) {
    const std::u16string title(70, u'x');
    ASSERT_TRUE(SaveNow(title));
    ASSERT_EQ(PrivateSaves.size(), 1u);
    EXPECT_EQ(PrivateSaves[0].Title, std::u16string(58, u'x'));
    EXPECT_EQ(PrivateSaves[0].FileName, std::string(58, 'x') + ".sav");
    EXPECT_FALSE(AddNewSave(u"", true, -1));
    EXPECT_EQ(PrivateSaves.size(), 1u);
}

TEST_F(SaveFolderTest, AutosavesRotateOverTheProfilesOldestAndLeaveOtherProfilesAlone) {
    // Each autosave a minute after the one before.
    AutoSaveOption = 1;
    ProfileName = "Bob";
    ASSERT_TRUE(WriteAutoSave());
    JoinSaveWriter();
    ProfileName = "Ann";
    for (int32_t n = 1; n <= 11; ++n) {
        NextMinute();
        ASSERT_TRUE(WriteAutoSave());
        JoinSaveWriter();
    }
    NextMinute();
    ASSERT_TRUE(WriteAutoSave()); // eleven taken: the first free number
    JoinSaveWriter();
    EXPECT_EQ(AutoSaves.back().FileName, "Ann 012 (autosave).sav");
    ASSERT_EQ(AutoSaves.size(), 13u);

    const TTimeStamp bobTime = AutoSaves[0].Time;
    NextMinute();
    ASSERT_TRUE(WriteAutoSave()); // twelve: the oldest of Ann's is written again under its own name
    JoinSaveWriter();
    EXPECT_EQ(AutoSaves.size(), 13u);
    EXPECT_EQ(AutoSaves[1].FileName, "Ann 001 (autosave).sav");
    // Its title is the file name it had, extension included.
    EXPECT_EQ(AutoSaves[1].Title, u"Ann 001 (autosave).sav");
    EXPECT_GT(AutoSaves[1].Time, AutoSaves[12].Time);
    EXPECT_TRUE(Exists("Ann 001 (autosave).sav"));
    EXPECT_FALSE(Exists("Ann 013 (autosave).sav"));
    EXPECT_EQ(AutoSaves[0].FileName, "Bob 001 (autosave).sav");
    EXPECT_EQ(AutoSaves[0].Time, bobTime);
    EXPECT_TRUE(Exists("Bob 001 (autosave).sav"));

    AutoSaveOption = 0;
    EXPECT_FALSE(WriteAutoSave());
    EXPECT_EQ(AutoSaves.size(), 13u);
    ReadSaveFolder();
    for (const TSavedGameEntry& e : AutoSaves)
        EXPECT_EQ(e.Title, SaveFileNameWide(e.FileName)) << e.FileName;
}

// A profile name with characters a file name cannot hold: the autosaves are counted by the name their
// files carry, so the rotation starts at twelve instead of piling up new files.
TEST_F(SaveFolderTest, AutosavesOfAProfileWithAColonAndASlashRotate) {
    AutoSaveOption = 1;
    ProfileName = "Ann: the/Bold";
    for (int32_t n = 1; n <= 14; ++n) {
        ASSERT_TRUE(WriteAutoSave()) << n;
        JoinSaveWriter();
    }
    EXPECT_EQ(AutoSaves.size(), 12u);
    EXPECT_EQ(FilesInFolder().size(), 12u);
    EXPECT_TRUE(Exists("Ann- the_Bold 001 (autosave).sav"));
    EXPECT_TRUE(Exists("Ann- the_Bold 012 (autosave).sav"));
    EXPECT_FALSE(Exists("Ann- the_Bold 013 (autosave).sav"));
    AutoSaveOption = 0;
}

// A title in letters the code page lacks (Cyrillic on the Western page) keeps them in the file's name, and
// so in the title stored in the save, and the folder lists it again.
TEST_F(SaveFolderTest, ACyrillicTitleKeepsItsLettersInTheFileAndTheStoredTitle) {
    const int page = win32::ActiveCodePage();
    win32::SetCodePage(1252);
    ASSERT_TRUE(SaveNow(u"Привет"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "saves" / std::filesystem::path(u8"Привет.sav")));
    ReadSaveFolder();
    ASSERT_EQ(PrivateSaves.size(), 1u);
    EXPECT_EQ(PrivateSaves[0].Title, u"Привет.sav");
    EXPECT_GE(PrivateSaves[0].UnitCount, 0) << "the save reads back";
    win32::SetCodePage(page);
}

// Whatever letters the user's folder has (it comes from the system in UTF-8), saves named in the game's
// code page, or in letters the page lacks, are written, listed beside others, loaded and deleted there;
// so are saves the folder already holds under such names.
TEST_F(SaveFolderTest, SavesOfAnyNameLiveInAFolderOfAnyScript) {
    struct Case {
        int Page;
        const char* Folder; // UTF-8, as the system names the user's folder
        std::u16string Title;
    };
    const Case cases[] = {
        {1251, "\xD0\x9E\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0", u"Щит"},  // Ольга
        {1251, "\xCE\x95\xCE\xBB\xCE\xAD\xCE\xBD\xCE\xB7", u"Щит"},  // Ελένη
        {1252, "\xD0\x9E\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0", u"Café"}, // Ольга
        {1252, "\xE7\xBE\x8E\xE5\x92\xB2", u"Café"},                 // 美咲
        {1252, "\xD0\x9E\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0", u"Щит"},  // Ольга
    };
    const int page = win32::ActiveCodePage();
    WindowRequestWatch windows;
    windows.StandInForLoadingScreen(true);
    int folderNumber = 0;
    for (const Case& c : cases) {
        win32::SetCodePage(c.Page);
        const std::string trace = std::string(c.Folder) + " " + win32::WideToUtf8(c.Title);
        const std::filesystem::path real = dir.Path() / c.Folder / std::to_string(++folderNumber);
        UserDataPath = dir.Folder() + c.Folder + "/" + std::to_string(folderNumber) + "\\";
        ASSERT_TRUE(PrepareSaveFolder()) << trace;
        ReadSaveFolder();
        ASSERT_TRUE(SaveNow(u"Alpha")) << trace;
        ASSERT_TRUE(SaveNow(c.Title)) << trace;
        EXPECT_FALSE(LastSaveFailed()) << trace;
        EXPECT_TRUE(Reports.empty()) << trace;
        const std::string systemName = win32::WideToUtf8(c.Title + u".sav");
        ASSERT_TRUE(std::filesystem::is_regular_file(real / systemName)) << trace;
        // A save the folder holds already, copied there by the system under its own name.
        const std::string copyName = win32::WideToUtf8(c.Title + u" 2.sav");
        std::filesystem::copy_file(real / systemName, real / copyName);

        ReadSaveFolder();
        std::vector<std::u16string> files;
        for (const TSavedGameEntry& e : PrivateSaves) {
            files.push_back(SaveFileNameWide(e.FileName));
            EXPECT_EQ(e.Title, e.FileName == "Alpha.sav" ? u"Alpha.sav" : c.Title + u".sav") << trace;
            EXPECT_GE(e.UnitCount, 0) << trace << " " << win32::WideToUtf8(files.back());
        }
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::u16string>{u"Alpha.sav", c.Title + u" 2.sav", c.Title + u".sav"}))
            << trace;

        // Loading hands the loader a name that opens the save.
        const auto at = std::find_if(PrivateSaves.begin(), PrivateSaves.end(), [&](const TSavedGameEntry& e) {
            return SaveFileNameWide(e.FileName) == c.Title + u".sav";
        });
        ASSERT_NE(at, PrivateSaves.end()) << trace;
        const int32_t index = static_cast<int32_t>(at - PrivateSaves.begin());
        SaveListMode = TSaveListMode::LoadOwn;
        SaveSelection = index;
        SaveWindowConfirm();
        std::string loaded;
        EXPECT_TRUE(ReadWholeFile(SaveFolderPath + SaveToLoad, loaded)) << trace;
        EXPECT_EQ(loaded.size(), std::filesystem::file_size(real / systemName)) << trace;
        windows.Requested();

        // Deleting removes the file itself, and only it.
        ASSERT_TRUE(RemoveSaveEntry(PrivateSaves, index)) << trace;
        EXPECT_FALSE(std::filesystem::exists(real / systemName)) << trace;
        EXPECT_TRUE(std::filesystem::exists(real / copyName)) << trace;
        EXPECT_TRUE(std::filesystem::exists(real / "Alpha.sav")) << trace;
        EXPECT_TRUE(Reports.empty()) << trace;
        SaveListMode = TSaveListMode::Hidden;
    }
    win32::SetCodePage(page);
}

// A new save shows the title it was given and stores its file name, extension included, so that saves
// of one minute under the default title are told apart once the folder is read again. An overwritten
// save stores no title and shows its file name without the extension.
TEST_F(SaveFolderTest, NewSavesStoreTheirFileNamesAndAnOverwriteStoresNoTitle) {
    ProfileName = "Player";
    const std::u16string minute = MakeDefaultSaveName();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(SaveNow(minute)); // the default title of three saves in one minute
    ASSERT_TRUE(SaveNow(u"Camp: day 2"));
    auto titles = [] {
        std::vector<std::u16string> list;
        for (const TSavedGameEntry& e : PrivateSaves)
            list.push_back(e.Title);
        std::sort(list.begin(), list.end());
        return list;
    };
    EXPECT_EQ(titles(), (std::vector<std::u16string>{u"Camp: day 2", minute, minute, minute}));
    SaveListMode = TSaveListMode::Save;
    SaveSelection = 3;
    ASSERT_EQ(PrivateSaves[3].Title, u"Camp: day 2");
    SaveWindowConfirm(); // overwrites it
    JoinSaveWriter();
    EXPECT_EQ(PrivateSaves[3].Title, u"Camp- day 2");
    ReadSaveFolder();
    EXPECT_EQ(titles(), (std::vector<std::u16string>{u"Camp- day 2", minute + u".sav", minute + u"[1].sav",
                                                     minute + u"[2].sav"}));
}

TEST_F(SaveFolderTest, ARefusedWriteListsCountsAndChangesNothing) {
    SaveWriteState = TSaveWriteState::Writing;
    EXPECT_FALSE(AddNewSave(u"Busy", true, -1));
    AutoSaveOption = 1;
    EXPECT_FALSE(WriteAutoSave());
    SaveWriteState = TSaveWriteState::Idle;
    EXPECT_TRUE(PrivateSaves.empty());
    EXPECT_TRUE(AutoSaves.empty());
    EXPECT_EQ(SaveCount, 0);
    EXPECT_TRUE(FilesInFolder().empty());
    EXPECT_EQ(Reports, (std::vector<std::u16string>{u"SaveRefused", u"SaveRefused"}));
}

// A save whose file could not be written is not listed: the new entry leaves its list when the writer is
// reaped (here a folder of the save's name appears after the save was named, just before the writer
// renames its temporary file, and the writer cannot replace it). An overwritten save whose old file stays
// shows that file again.
TEST_F(SaveFolderTest, ASaveThatCouldNotBeWrittenLeavesTheLists) {
    SavedGameView.ReportSaveFailure = SaveWriteFailed;
    ASSERT_TRUE(SaveNow(u"Kept"));
    AtomicWriteBeforeRename = [](std::string_view temporary) {
        const std::string target(temporary.substr(0, temporary.rfind(".vt-tmp-")));
        std::filesystem::create_directories(std::filesystem::path(target) / "inside");
    };
    EXPECT_TRUE(AddNewSave(u"Blocked", true, -1)); // handed to the writer
    JoinSaveWriter();
    EXPECT_TRUE(LastSaveFailed());
    EXPECT_EQ(Names(PrivateSaves), (std::vector<std::string>{"Kept.sav"}));
    AutoSaveOption = 1;
    EXPECT_TRUE(WriteAutoSave());
    JoinSaveWriter();
    AtomicWriteBeforeRename = nullptr;
    EXPECT_TRUE(AutoSaves.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "saves" / "Ann 001 (autosave).sav"));

    // The old file of an overwrite stays: its entry shows what the file holds.
    PrivateSaves[0].Title = u"Overwritten";
    PrivateSaves[0].Gold = 123456;
    SaveWriteFailed(SaveFolderPath + "Kept.sav");
    ASSERT_EQ(Names(PrivateSaves), (std::vector<std::string>{"Kept.sav"}));
    EXPECT_EQ(PrivateSaves[0].Title, u"Kept.sav");
    EXPECT_NE(PrivateSaves[0].Gold, 123456);

    // The lists read from the folder again show the same.
    ReadSaveFolder();
    EXPECT_EQ(Names(PrivateSaves), (std::vector<std::string>{"Kept.sav"}));
    EXPECT_TRUE(AutoSaves.empty());
}

// Anything under a save's name in the folder (a folder, a named pipe) takes the name: the next free
// number is written, where a name taken by something other than a file would be picked and fail for ever.
TEST_F(SaveFolderTest, AFolderOrAPipeUnderASavesNameTakesThatName) {
    SavedGameView.ReportSaveFailure = SaveWriteFailed;
    const std::filesystem::path folder = dir.Path() / "saves";
    std::filesystem::create_directories(folder / "Camp.sav");
    ASSERT_EQ(mkfifo((folder / "Camp[1].sav").c_str(), 0600), 0);
    std::filesystem::create_directories(folder / "Ann 001 (autosave).sav");
    ASSERT_TRUE(SaveNow(u"Camp"));
    EXPECT_FALSE(LastSaveFailed());
    AutoSaveOption = 1;
    ASSERT_TRUE(WriteAutoSave());
    JoinSaveWriter();
    EXPECT_FALSE(LastSaveFailed());
    EXPECT_EQ(Names(PrivateSaves), (std::vector<std::string>{"Camp[2].sav"}));
    EXPECT_EQ(Names(AutoSaves), (std::vector<std::string>{"Ann 002 (autosave).sav"}));
    EXPECT_TRUE(Reports.empty());
    // The folder read again lists the saves, not the folder or the pipe.
    ReadSaveFolder();
    EXPECT_EQ(Names(PrivateSaves), (std::vector<std::string>{"Camp[2].sav"}));
    EXPECT_EQ(Names(AutoSaves), (std::vector<std::string>{"Ann 002 (autosave).sav"}));
}

// A delete that the save folder refuses (a folder the player may not write to) keeps the entry, as the
// file stays, and tells the player; the same delete goes through once the folder lets it.
TEST_F(SaveFolderTest, ADeleteTheFolderRefusesKeepsTheEntryAndTellsThePlayer) {
    ASSERT_TRUE(SaveNow(u"Camp"));
    ASSERT_TRUE(SaveNow(u"Dawn"));
    const std::filesystem::path folder = dir.Path() / "saves";
    dir.Write("saves/probe", "x");
    SaveListMode = TSaveListMode::LoadOwn;
    SaveSelection = 0;
    {
        ReadOnlyFolder readOnly(folder);
        if (unlink((folder / "probe").c_str()) == 0)
            GTEST_SKIP() << "this folder's permissions cannot be made to hold here";
        SaveWindowDelete();
    }
    EXPECT_EQ(Names(PrivateSaves), (std::vector<std::string>{"Camp.sav", "Dawn.sav"}));
    EXPECT_TRUE(Exists("Camp.sav"));
    EXPECT_EQ(SaveSelection, 0);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0], u"SaveNotDeleted " + NarrowToWide((folder / "Camp.sav").string()));
    SaveWindowDelete();
    EXPECT_EQ(Names(PrivateSaves), (std::vector<std::string>{"Dawn.sav"}));
    EXPECT_FALSE(Exists("Camp.sav"));
    EXPECT_EQ(SaveSelection, -1);
    EXPECT_EQ(Reports.size(), 1u);
}

// A refused delete names the file as the system does, in its own letters, where the Western page would
// put "?" for each Cyrillic letter: the player can tell which save the box means.
TEST_F(SaveFolderTest, ARefusedDeleteNamesTheFileInItsOwnLetters) {
    const int page = win32::ActiveCodePage();
    win32::SetCodePage(1252);
    ASSERT_TRUE(SaveNow(u"Щит и меч"));
    const std::filesystem::path folder = dir.Path() / "saves";
    const std::u16string shown = win32::Utf8ToWide((folder / win32::WideToUtf8(u"Щит и меч.sav")).string());
    dir.Write("saves/probe", "x");
    SaveListMode = TSaveListMode::LoadOwn;
    SaveSelection = 0;
    std::string printed;
    {
        ReadOnlyFolder readOnly(folder);
        if (unlink((folder / "probe").c_str()) == 0)
            GTEST_SKIP() << "this folder's permissions cannot be made to hold here";
        SaveWindowDelete();
        // Standard error, where the program's own box writes it too.
        if (!win32::DisplayAvailable()) {
            const win32::MessageBoxProc recorder = win32::SetMessageBoxProc(nullptr);
            testing::internal::CaptureStderr();
            SaveWindowDelete();
            printed = testing::internal::GetCapturedStderr();
            win32::SetMessageBoxProc(recorder);
        }
    }
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0], u"SaveNotDeleted " + shown);
    if (!printed.empty()) {
        EXPECT_NE(printed.find(win32::WideToUtf8(shown)), std::string::npos) << printed;
    }
    win32::SetCodePage(page);
}

// A save that could not be written is told in the game's language, naming its file by its real path in
// the letters of the user's folder; the scenario's start file is told apart.
TEST_F(SaveFolderTest, TheFailureBoxSpeaksTheGamesLanguageAndNamesTheRealFile) {
    ASSERT_TRUE(TextsIni.Load(
        (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Config/Texts.ini").string()));
    ASSERT_TRUE(TextsIni.SelectSection("Texts"));
    const int page = win32::ActiveCodePage();
    win32::SetCodePage(1251);
    SetLanguageKeys("RUS");
    const std::string user = dir.Folder() + "\xD0\x9E\xD0\xBB\xD1\x8C\xD0\xB3\xD0\xB0"; // Ольга
    UserDataPath = user + "\\Velmora_Tarn\\";
    ASSERT_TRUE(PrepareSaveFolder());
    static std::vector<std::pair<std::string, std::string>> boxes;
    boxes.clear();
    const auto view = CampaignView;
    CampaignView.InterfaceRunning = [] { return true; };
    CampaignView.ShowMessageBox = [](std::string_view text, std::string_view caption) {
        boxes.emplace_back(text, caption);
    };
    SavedGameView.ReportSaveFailure = SaveWriteFailed;
    AtomicWriteBeforeRename = [](std::string_view temporary) {
        const std::string target(temporary.substr(0, temporary.rfind(".vt-tmp-")));
        std::filesystem::create_directories(std::filesystem::path(target) / "inside");
    };
    EXPECT_TRUE(AddNewSave(u"Щит", true, -1));
    JoinSaveWriter();
    AtomicWriteBeforeRename = nullptr;
    EXPECT_TRUE(PrivateSaves.empty());
    const std::string folder = user + "/Velmora_Tarn/";
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Не удалось сохранить игру: " + folder + "Щит.sav");
    EXPECT_EQ(boxes[0].second, "Сохранение игры");
    EXPECT_EQ(
        win32::WideToUtf8(SaveFailureMessage(SaveFolderPath + "Ann start.startscenario")),
        "Не удалось записать начальный файл сценария: " + folder +
            "Ann start.startscenario\nИгра продолжается, но начать сценарий заново из меню будет нельзя.");
    SetLanguageKeys("ENG");
    EXPECT_EQ(win32::WideToUtf8(SaveFailureMessage(SaveFolderPath + "\xD9\xE8\xF2.sav")),
              "The game could not be saved: " + folder + "Щит.sav");
    CampaignView = view;
    TextsIni.Clear();
    ResetGameTexts();
    win32::SetCodePage(page);
}

// The program's end by any way (the window closed through the window manager as much as "Quit game")
// clears the scenario's start file of a game not saved since it began, once the writer has written it.
TEST_F(SaveFolderTest, TheProgramsEndRemovesTheStartFileOfAGameNeverSaved) {
    struct Case {
        int32_t Saves;
        bool Kept;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        StartScenarioName = "Ann start";
        ASSERT_TRUE(SaveGame(u"Ann start", SaveFolderPath + "Ann start.startscenario", u"Ann", 1.0f, nullptr,
                             nullptr));
        SaveCount = c.Saves;
        LeaveGameAtProgramEnd(); // the writer may still be at work
        EXPECT_EQ(Exists("Ann start.startscenario"), c.Kept) << c.Saves;
        EXPECT_FALSE(LastSaveFailed());
    }
}

// The box of a failed write names the file by its real path, not half in the game's backslashes; the
// scenario's start file, which the game writes by itself, is not reported as a save of the player's.
TEST_F(SaveFolderTest, TheFailureBoxNamesTheRealPathAndTellsTheStartFileApart) {
    // The save folder as the game names it: the user's folder, then its own folder with backslashes.
    std::filesystem::create_directories(dir.Path() / "saves" / "Velmora_Tarn");
    const std::string folder = dir.Folder() + "saves\\Velmora_Tarn\\";
    const std::string save = SaveFailureText(folder + "Ann (2026-03-09 10-00).sav");
    EXPECT_EQ(save.rfind("The game could not be saved: " + dir.Folder(), 0), 0u) << save;
    EXPECT_EQ(save.find('\\'), std::string::npos) << save;
    EXPECT_TRUE(save.ends_with("/Ann (2026-03-09 10-00).sav")) << save;
    const std::string start = SaveFailureText(folder + "Ann start.startscenario");
    EXPECT_EQ(start.find("could not be saved"), std::string::npos) << start;
    EXPECT_NE(start.find("start file"), std::string::npos) << start;
    EXPECT_NE(start.find(dir.Folder()), std::string::npos) << start;
    EXPECT_EQ(start.find('\\'), std::string::npos) << start;
}

// Saves written by the campaign, edited section by section, then read back as the window lists them.
TEST_F(SaveFolderTest, HeadersOfEditedSavesAreReadWithinTheirRecords) {
    struct Case {
        const char* Name;
        std::function<void(TSections&)> Edit;
        std::u16string Title;
        std::u16string Scenario;
        int32_t Gold;
    };
    const auto head = [](TSections& s) -> TGameHead& { return FindSection(s, "GameHead")->At<TGameHead>(0); };
    const Case cases[] = {
        {"plain", [](TSections&) {}, u"plain.sav", u"Fixture", 300}, // its file name, stored as its title
        {"long",
         [&](TSections& s) {
             std::fill(std::begin(head(s).Caption), std::end(head(s).Caption), u'L');
             head(s).CaptionLength = 500;
         },
         std::u16string(63, u'L'), u"Fixture", 300},
        {"untitled", [&](TSections& s) { head(s).CaptionLength = 0; }, u"untitled", u"Fixture", 300},
        {"short",
         [](TSections& s) {
             TSection* h = FindSection(s, "GameHead");
             h->RecordSize = 200; // up to the caption: its length and everything after read as 0
             h->Bytes.resize(200);
         },
         u"short", u"Fixture", 300},
        {"narrow",
         [](TSections& s) {
             FindSection(s, "GameScenarioWide")->Bytes.assign(4, 0);
             s.push_back(
                 {"GameScenario", 12, 1, {'O', 'l', 'd', ' ', 'T', 'i', 't', 'l', 'e', '\r', '\n', 0}});
         },
         u"narrow.sav", u"Old Title", 300},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.Name) + ".sav";
        ASSERT_TRUE(SaveNow(NarrowToWide(c.Name)));
        TSections sections = ReadSections(dir.Folder() + "saves/" + name);
        ASSERT_FALSE(sections.empty());
        c.Edit(sections);
        ASSERT_TRUE(WriteSections(dir.Folder() + "saves/" + name, sections));
    }
    dir.Write("saves/broken.sav", "not a data container at all, just some bytes for the reader");
    ReadSaveFolder();
    ASSERT_EQ(PrivateSaves.size(), std::size(cases) + 1);
    for (const Case& c : cases) {
        const std::string name = std::string(c.Name) + ".sav";
        const auto it = std::find_if(PrivateSaves.begin(), PrivateSaves.end(),
                                     [&](const TSavedGameEntry& e) { return e.FileName == name; });
        ASSERT_NE(it, PrivateSaves.end()) << name;
        EXPECT_EQ(it->Title, c.Title) << name;
        EXPECT_EQ(it->ScenarioTitle, c.Scenario) << name;
        EXPECT_EQ(it->Gold, c.Gold) << name;
        EXPECT_GE(it->UnitCount, 0) << name;
        EXPECT_GT(it->Time, 0) << name;
    }
    // The damaged file is listed but cannot be loaded; it can be deleted.
    const TSavedGameEntry& broken = PrivateSaves.front();
    EXPECT_EQ(broken.FileName, "broken.sav");
    EXPECT_EQ(broken.ScenarioTitle, u"FileCorrupt");
    EXPECT_EQ(broken.UnitCount, -1);
    SaveListMode = TSaveListMode::LoadOwn;
    SaveSelection = 0;
    SaveWindowConfirm();
    EXPECT_TRUE(SaveToLoad.empty());
    SaveWindowDelete();
    EXPECT_FALSE(Exists("broken.sav"));
    EXPECT_EQ(PrivateSaves.size(), std::size(cases));
}

TEST(SaveClock, MinutesAddWholeDaysOfTheExtraMinutes) {
    struct Case {
        int32_t Extra;
        int64_t Ticks;
        int32_t Minutes;
    };
    const Case cases[] = {
        {2880, 15'000'000, 4380},
        {0, 0, 0},
        {1439, 0, 0},
        {0, 5'000, 0},
        {0, 15'000, 2}, // halves to even
        {1440, 14'390'000, 2879},
        {0, INT64_MAX, INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClockMinutes(c.Extra, c.Ticks), c.Minutes) << c.Extra << " " << c.Ticks;
}

TEST_F(SaveFolderTest, NewestSaveTiesGoToTheAutosaveAndTheScenarioTitleFilters) {
    auto entry = [](const char* name, TTimeStamp time, const char16_t* scenario) {
        TSavedGameEntry e;
        e.FileName = name;
        e.Time = time;
        e.ScenarioTitle = scenario;
        return e;
    };
    struct Case {
        std::u16string Scenario;
        TSavedGameArr Own, Auto;
        std::string Newest;
    };
    const Case cases[] = {
        {u"", {entry("p1", 5, u"A"), entry("p2", 9, u"A")}, {entry("a1", 9, u"B")}, "a1"},
        {u"", {entry("p1", 10, u"A")}, {entry("a1", 9, u"A")}, "p1"},
        {u"A", {entry("p1", 10, u"B"), entry("p2", 3, u"A")}, {entry("a1", 9, u"B")}, "p2"},
        {u"C", {entry("p1", 10, u"B")}, {}, ""},
        {u"", {}, {}, ""},
    };
    for (const Case& c : cases) {
        MapStoryHeader.Title = c.Scenario;
        PrivateSaves = c.Own;
        AutoSaves = c.Auto;
        EXPECT_EQ(FindNewestSave(), c.Newest) << WideToNarrow(c.Scenario);
    }
}

TEST_F(SaveFolderTest, WheelStepsOnlyWhenTheListDoesNotFit) {
    SaveListRegion = {0, 0, 802, 8 * 94 + 32};
    SaveListMode = TSaveListMode::LoadOwn;
    PrivateSaves.resize(8);
    SaveScrollPosition = 0.5;
    SaveWindowWheel(-1);
    EXPECT_EQ(SaveScrollPosition, 0.5);

    PrivateSaves.resize(20);
    const double step = 1.0 / (20 - (SaveListRegion.Height + 8) / 94);
    EXPECT_DOUBLE_EQ(SaveScrollStep(20, SaveListRegion.Height), step);
    SaveScrollPosition = 0;
    SaveWindowWheel(-1); // towards the user: down the list
    EXPECT_DOUBLE_EQ(SaveScrollPosition, step);
    SaveWindowWheel(3);
    EXPECT_EQ(SaveScrollPosition, 0);
    EXPECT_DOUBLE_EQ(SnapSaveScroll(20, 0.51), 0.5);
    EXPECT_DOUBLE_EQ(SnapSaveScroll(9, 0.51), 0.51);

    // A list just too tall for its region, showing as many slots as it has: a whole step, never a
    // division by zero.
    EXPECT_EQ(SaveScrollStep(9, 9 * 94 - 1), 1.0);
    // Slots count up from the bottom; the newest (last) is on top.
    EXPECT_EQ(SaveSlotY(19, 20, SaveListRegion, 0), 16);
    EXPECT_EQ(SaveSlotY(0, 20, SaveListRegion, 1), 16 + 19 * 94 - (20 * 94 + 32 - 784 - 8));
}

TEST_F(SaveFolderTest, TheNewSaveSlotLivesInMemoryAndConfirmingWritesTheTitle) {
    ASSERT_TRUE(SaveNow(u"First"));
    SaveListMode = TSaveListMode::Save;
    AddPlaceholderSave();
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"First.sav"}));
    ASSERT_EQ(PrivateSaves.size(), 2u);
    EXPECT_EQ(PrivateSaves.back().Title, u"New Save");

    SaveSelection = 1;
    SaveWriteState = TSaveWriteState::Writing; // the writer is busy: nothing changes, the player is told
    SaveWindowConfirm();
    SaveWriteState = TSaveWriteState::Idle;
    EXPECT_EQ(PrivateSaves.size(), 2u);
    EXPECT_TRUE(PrivateSaves.back().FileName.empty());
    EXPECT_EQ(Reports.size(), 1u);

    SaveWindowConfirm(); // no typed title: the profile and the date
    JoinSaveWriter();
    ASSERT_EQ(PrivateSaves.size(), 2u);
    const std::string name = PrivateSaves.back().FileName;
    EXPECT_EQ(name.substr(0, 19), "Ann (2026-03-09 10-");
    EXPECT_EQ(name.substr(21), ").sav");
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{name, "First.sav"}));
}

TEST_F(SaveFolderTest, CancellingDropsOnlyTheNewSaveSlot) {
    ProfileName = "a[b";
    AutoSaveOption = 1;
    ASSERT_TRUE(WriteAutoSave());
    JoinSaveWriter();
    ASSERT_TRUE(SaveNow(u"Kept"));
    SaveListMode = TSaveListMode::Save;
    AddPlaceholderSave();
    SaveWindowCancel();
    EXPECT_EQ(Names(PrivateSaves), (std::vector<std::string>{"Kept.sav"}));
    EXPECT_EQ(Names(AutoSaves), (std::vector<std::string>{"a[b 001 (autosave).sav"}));
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"Kept.sav", "a[b 001 (autosave).sav"}));
}

TEST_F(SaveFolderTest, OverwritingAnExistingSaveKeepsItsFileAndShowsItsName) {
    ASSERT_TRUE(SaveNow(u"Camp"));
    SaveListMode = TSaveListMode::Save;
    SaveSelection = 0;
    SaveWindowConfirm();
    JoinSaveWriter();
    ASSERT_EQ(PrivateSaves.size(), 1u);
    EXPECT_EQ(PrivateSaves[0].Title, u"Camp");
    EXPECT_EQ(FilesInFolder(), (std::vector<std::string>{"Camp.sav"}));
    EXPECT_EQ(SaveCount, 2);
}

TEST_F(SaveFolderTest, LoadingASaveStartsTheLoaderWithItsName) {
    ASSERT_TRUE(SaveNow(u"Camp"));
    WindowRequestWatch windows;
    windows.StandInForLoadingScreen(true);
    SaveCount = 0;
    SaveListMode = TSaveListMode::LoadOwn;
    SaveSelection = 0;
    SaveWindowConfirm();
    EXPECT_EQ(SaveToLoad, "Camp.sav");
    EXPECT_EQ(SaveCount, 1);
    EXPECT_EQ(windows.Requested(), (std::vector<std::string>{WindowNames::ScenarioLoading}));
}

TEST_F(SaveFolderTest, QuicksaveNumberIsTheHighestOfTheProfile) {
    for (const char16_t* title :
         {u"Ann 007 (quicksave)", u"Ann 012 (quicksave)", u"Bob 099 (quicksave)", u"Ann x1 (quicksave)"})
        ASSERT_TRUE(SaveNow(title));
    ReadSaveFolder();
    EXPECT_EQ(QuicksaveNumber, 12);
}

// The number is the word read as TextToInt reads it: the digits, whatever stands between them.
TEST_F(SaveFolderTest, QuicksaveNumberReadsTheWordAsTextToIntDoes) {
    for (const char16_t* title : {u"Ann 0x1A (quicksave)", u"Ann 1-3 (quicksave)"}) {
        ResetSaveLists();
        ASSERT_TRUE(PrepareSaveFolder());
        for (const auto& f : std::filesystem::directory_iterator(dir.Path() / "saves"))
            std::filesystem::remove(f.path());
        ASSERT_TRUE(SaveNow(title));
        ReadSaveFolder();
        EXPECT_EQ(QuicksaveNumber, TextToInt(WideToNarrow(std::u16string(title).substr(4, 4))))
            << WideToNarrow(title);
        EXPECT_GT(QuicksaveNumber, 0);
    }
}

// With the sample data set's texts a slot's date names the month as a date does in the language (the
// genitive in Russian), and the new-save slot is titled in the language too.
TEST_F(SaveFolderTest, TheSampleTextsGiveSlotsTheirLanguagesDateAndNewSaveTitle) {
    ASSERT_TRUE(TextsIni.Load(
        (std::filesystem::path(std::getenv("VELMORA_TEST_DATA")) / "../data/Config/Texts.ini").string()));
    ASSERT_TRUE(TextsIni.SelectSection("Texts"));
    TSavedGameEntry entry;
    entry.ClockMinutes = 600;
    entry.Hour = 9;
    entry.Minute = 5;
    entry.Day = 17;
    entry.Year = 2026;
    struct Case {
        const char* Language;
        int32_t Month;
        std::u16string Date;
        std::u16string NewSave;
    };
    for (const Case& c : {Case{"ENG", 12, u"09:05 17 December 2026", u"New Save"},
                          Case{"RUS", 12, u"09:05 17 \u0434\u0435\u043A\u0430\u0431\u0440\u044F 2026",
                               u"\u041D\u043E\u0432\u043E\u0435 \u0441\u043E\u0445\u0440\u0430\u043D\u0435"
                               u"\u043D\u0438\u0435"},
                          Case{"RUS", 3, u"09:05 17 \u043C\u0430\u0440\u0442\u0430 2026", u""}}) {
        SCOPED_TRACE(c.Language);
        SetLanguageKeys(c.Language);
        entry.Month = c.Month;
        EXPECT_EQ(SaveDateText(entry), c.Date);
        if (c.NewSave.empty())
            continue;
        SaveListMode = TSaveListMode::Save;
        AddPlaceholderSave();
        ASSERT_FALSE(PrivateSaves.empty());
        EXPECT_EQ(PrivateSaves.back().Title, c.NewSave);
        SaveWindowCancel();
    }
    TextsIni.Clear();
    ResetGameTexts();
}

TEST_F(SaveFolderTest, RestartNeedsTheStartFileAndExitDeletesItOnlyBeforeAnySave) {
    StartScenarioName = "fixture";
    EXPECT_FALSE(MapMenuRestart());
    EXPECT_TRUE(SaveToLoad.empty());
    struct Case {
        int32_t Saves;
        bool Kept;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{3, true}}) {
        dir.Write("saves/fixture.startscenario", "start");
        SaveCount = c.Saves;
        MapMenuExitToMenu();
        EXPECT_EQ(Exists("fixture.startscenario"), c.Kept) << c.Saves;
    }
    SaveCount = 0;
    EXPECT_TRUE(MapMenuRestart());
    EXPECT_EQ(SaveToLoad, "fixture.startscenario");
    EXPECT_EQ(SaveCount, 1);
}

} // namespace
