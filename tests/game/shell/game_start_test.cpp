#include "engine/file_utils.h"
#include "engine/main_window.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/campaign/ai_rules.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/shell/console.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "platform/win32/code_page.h"
#include "render/main_thread_jobs.h"
#include "tests/support/content_fixtures.h"
#include "tests/support/halt_catcher.h"
#include "tests/support/temp_dir.h"
#include "tools/writers/sound_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(GameStartLanguage, CodesGiveIndexKeysFallbackAndLocale) {
    struct Case {
        const char* Value;
        bool Known;
        int Index;
        const char* Upper;
        const char* Suffix;
        int Fallback;
        uint32_t Locale;
    };
    const Case cases[] = {
        {"ukr", true, 9, "UKR", "_Ukr", 0, 1251}, {"Ukr", true, 9, "UKR", "_Ukr", 0, 1251},
        {"spa", true, 5, "SPA", "_Spa", 1, 1252}, {"bel", true, 4, "BEL", "_Bel", 0, 1251},
        {"RUS", true, 0, "RUS", "_Rus", 0, 1251}, {"jap", true, 11, "JAP", "_Jap", 1, 1252},
        {"xyz", false, 0, "", "", 0, 1251},       {"", false, 0, "", "", 0, 1251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        const TLanguageSettings s = LanguageSettingsOf(c.Value);
        EXPECT_EQ(s.Known, c.Known);
        EXPECT_EQ(s.Index, c.Index);
        EXPECT_EQ(s.Upper, c.Upper);
        EXPECT_EQ(s.Suffix, c.Suffix);
        EXPECT_EQ(s.Fallback, c.Fallback);
        EXPECT_EQ(s.Locale, c.Locale);
    }
}

TEST(GameStartLanguage, FontFolders) {
    EXPECT_EQ(FontFolderOf("jap"), "Fonts_Japan\\");
    EXPECT_EQ(FontFolderOf("CHS"), "Fonts_China\\");
    EXPECT_EQ(FontFolderOf("eng"), "Fonts\\");
    EXPECT_EQ(FontFolderOf(""), "Fonts\\");
}

// An interface folder with the common fonts and the Japanese ones, without the Chinese ones.
TEST(GameStartLanguage, ALanguageWhoseFontsAreMissingStartsInEnglishAndSaysWhere) {
    TempDir dir;
    for (const char* folder : {"Fonts", "Fonts_Japan"})
        for (const char* file : {"Candara_11px_white.ini", "Candara_13px_white.ini", "Candara_15px_white.ini",
                                 "Candara_17px_white.ini", "Candara_19px_white.ini", "Candara_21px_white.ini",
                                 "Candara_23px_white.ini", "Candara_23px_stroke.ini",
                                 "Candara_25px_white.ini", "Candara_30px_white.ini", "Arial_9px_numbers.ini"})
            dir.Write(std::string("Interface/Common/") + folder + "/" + file, "x");
    InvalidatePathCache();
    const std::string interface = dir.Folder() + "Interface\\";
    struct Case {
        const char* Stored;
        const char* Shown;
        bool Told;
    };
    for (const Case c : {Case{"chs", "eng", true}, Case{"Chs", "eng", true}, Case{"jap", "jap", false},
                         Case{"rus", "rus", false}, Case{"eng", "eng", false}, Case{"xyz", "xyz", false}}) {
        SCOPED_TRACE(c.Stored);
        std::string message;
        EXPECT_EQ(ShownLanguage(c.Stored, interface, message), c.Shown);
        EXPECT_EQ(!message.empty(), c.Told);
    }
    std::string message;
    ShownLanguage("chs", interface, message);
    // The real folder, as the player finds it: no backslash.
    EXPECT_NE(message.find(dir.Folder() + "Interface/Common/Fonts_China"), std::string::npos) << message;
    EXPECT_EQ(message.find('\\'), std::string::npos) << message;
    // Japanese with one font file missing is not shown either.
    std::filesystem::remove(dir.Path() / "Interface/Common/Fonts_Japan/Arial_9px_numbers.ini");
    InvalidatePathCache();
    EXPECT_EQ(ShownLanguage("jap", interface, message), "eng");
}

// A stored language the interface folder cannot show: this run is in English and says so, and the
// player's stored choice stays in the options as it was, in memory and in the file.
TEST(GameStartLanguage, AFallbackToEnglishLeavesTheStoredLanguage) {
    TempDir dir;
    for (const char* file : {"Candara_11px_white.ini", "Candara_13px_white.ini", "Candara_15px_white.ini",
                             "Candara_17px_white.ini", "Candara_19px_white.ini", "Candara_21px_white.ini",
                             "Candara_23px_white.ini", "Candara_23px_stroke.ini", "Candara_25px_white.ini",
                             "Candara_30px_white.ini", "Arial_9px_numbers.ini"})
        dir.Write(std::string("Interface/Common/Fonts/") + file, "x");
    const std::string stored = "[Main]\r\nGlobal_Language=Chs\r\n";
    dir.Write("Options_Game.ini", stored);
    InvalidatePathCache();
    const std::string interfacePath = InterfacePath;
    InterfacePath = dir.Folder() + "Interface\\";
    ASSERT_TRUE(OptionsIni.Load(dir.Folder() + "Options_Game.ini"));
    ASSERT_TRUE(OptionsIni.SelectSection("Main"));
    static std::vector<std::string> told;
    told.clear();
    ShellServices.ReportProblem = [](const std::string& text) { told.push_back(text); };
    ApplyLanguage();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(CurrentLanguage, LangEng);
    EXPECT_EQ(OptionsIni.ReadString("Global_Language"), "Chs");
    EXPECT_EQ(dir.Read("Options_Game.ini"), stored);
    InterfacePath = interfacePath;
    ResetShellServices();
    ResetSupportFolders();
}

// Interface texts in English and Russian, with two of the five in German and three in Spanish: every
// language starts as chosen, without a word to the player; a text the language lacks shows in English.
TEST(GameStartLanguage, ALanguageTheTextsHardlyTranslateFallsBackToEnglishSilently) {
    static std::vector<std::string> told;
    ShellServices.ReportProblem = [](const std::string& text) { told.push_back(text); };
    TextsIni.LoadFromText("[Launcher]\nbbRun_Deu=Spiel starten\nbbRun_Eng=Game start\n"
                          "[Texts]\nMonths_Eng=January\nMonths_Rus=x\nMonths_Deu=Januar\nMonths_Spa=Enero\n"
                          "Saving_Eng=Saving...\nSaving_Rus=x\nSaving_Deu=Speichern...\nSavingSPA=Guardando\n"
                          "Loading_Label_Eng=Loading...\nLoading_Label_Rus=x\nLoading_Labelspa=Cargando\n"
                          "YesEng=Yes\nYesRUS=x\nNo_Eng=No\nNorus=x\nTipsCount=3\n");
    struct Case {
        const char* Stored;
        uint8_t Language;
        const char* Saving;
        const char* Loading;
    };
    for (const Case c :
         {Case{"deu", LangDeu, "Speichern...", "Loading..."}, Case{"Bel", 4, "Saving...", "Loading..."},
          Case{"ita", 6, "Saving...", "Loading..."}, Case{"rus", LangRus, "x", "x"},
          Case{"spa", 5, "Guardando", "Cargando"}, Case{"eng", LangEng, "Saving...", "Loading..."},
          Case{"xyz", LangEng, "Saving...", "Loading..."}}) {
        SCOPED_TRACE(c.Stored);
        OptionsIni.LoadFromText(std::string("[Main]\nGlobal_Language=") + c.Stored + "\n");
        ASSERT_TRUE(OptionsIni.SelectSection("Main"));
        TextsIni.SelectSection("Texts");
        SetContentLanguage(LangEng);
        SetLanguageKeys("ENG");
        told.clear();
        ApplyLanguage();
        EXPECT_EQ(told, std::vector<std::string>{});
        EXPECT_EQ(CurrentLanguage, c.Language);
        std::u16string text;
        GetLocalizedText(TextsIni, "Saving", text);
        EXPECT_EQ(text, NarrowToWide(c.Saving));
        GetLocalizedText(TextsIni, "Loading_Label", text);
        EXPECT_EQ(text, NarrowToWide(c.Loading));
    }
    TextsIni.Clear();
    OptionsIni.Clear();
    ResetShellServices();
    ResetGameTexts();
    ResetContentPaths();
    win32::ResetCodePage();
}

TEST(GameStartGuiSpace, AtLeastTheMinimumWithTheWindowsRatio) {
    struct Case {
        int32_t W, H, GuiW, GuiH;
    };
    const Case cases[] = {{1280, 720, 1866, 1050},
                          {1280, 1024, 1500, 1200},
                          {1920, 1080, 1920, 1080},
                          {2560, 1440, 2560, 1440},
                          {1600, 900, 1866, 1050}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
        const TGuiSpace space = ComputeGuiSpace(c.W, c.H);
        EXPECT_EQ(space.Width, c.GuiW);
        EXPECT_EQ(space.Height, c.GuiH);
        EXPECT_FLOAT_EQ(space.ScaleX, static_cast<float>(c.GuiW) / c.W);
        EXPECT_FLOAT_EQ(space.ScaleY, static_cast<float>(c.GuiH) / c.H);
    }
}

TEST(GameStartOptions, ShadowSizeDefaultsAndClamps) {
    const std::pair<int64_t, int32_t> cases[] = {
        {0, 2048}, {100, 512}, {1024, 1024}, {8192, 4096}, {-5, 512}};
    for (auto [stored, size] : cases)
        EXPECT_EQ(ShadowMapSizeOption(stored), size) << stored;
}

TEST(GameStartLoadingBar, WidthOfProgressOverExpected) {
    struct Case {
        int64_t Progress, Expected;
        int32_t Width;
    };
    const Case cases[] = {{5000, 0, 0},       {0, 5000, 0},      {5000, 5000, 230},
                          {10000, 5000, 230}, {2500, 5000, 115}, {5000, -100, 0},
                          {-20, 5000, 0},     {1, 10000000, 0},  {3000000000LL, 4000000000LL, 173}};
    for (const Case& c : cases)
        EXPECT_EQ(LoadingBarWidth(c.Progress, c.Expected), c.Width) << c.Progress << " of " << c.Expected;
}

TEST(GameStartColors, PackedAlphaRedGreenBlue) {
    InitColors();
    EXPECT_EQ(ColorParchment, 0xC8FFE997u);
    EXPECT_EQ(ColorShadowRed, 0xC8400000u);
    EXPECT_EQ(ColorNavy, 0xFF003060u);
}

// The loading thread runs its real steps on the sample data set of the run folder: the content tables,
// the AI options, the hint frames and the sound database (from a music folder that holds the ambient
// loops it must find; the rest may be missing). The screens' set-up calls are recording fakes.
class LoadingThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        BindMainThreadJobs();
        calls.clear();
        UseGameFolder(std::string(VELMORA_RUN_FOLDER) + "/");
        InitContentGlobals();
        SetContentLanguage(LangEng);
        MusicPath = music.Folder();
        for (const char* loop :
             {"plain_day_loop.ogg", "plain_night_loop.ogg", "lake_day_loop.ogg", "forest_day_loop.ogg",
              "forest_night_loop.ogg", "swamp_day_loop.ogg", "swamp_night_loop.ogg", "harbor_soundscape.ogg",
              "harbor_night_soundscape.ogg", "market_soundscape1.ogg", "market_night_soundscape.ogg"})
            music.Write(loop, EncodeOgg(1, 22050, RampSignal(256, 64, 1000)));
    }
    void TearDown() override {
        ResetGameStart();
        ResetShellServices();
        ResetConsole();
        ResetGameTexts();
        ResetHintModule();
        ResetSoundTables();
        ResetAIOptions();
        ResetContentModule();
        ResetSupportFolders();
        InvalidatePathCache();
        MusicPath.clear();
    }

    // Each step notes, before its own name, the thread's real steps whose effect has appeared since the
    // last one: the content tables filled (the unit types), the AI options read, the hint frames made, the
    // sound database's music table filled.
    static void Record(const std::string& name) {
        std::lock_guard lock(callsLock);
        const auto seen = [](const char* step) {
            return std::find(calls.begin(), calls.end(), step) != calls.end();
        };
        if (UnitTypeCount > 0 && ItemCount > 0 && !seen("content"))
            calls.push_back("content");
        if (DetectionRange > 0 && !seen("ai"))
            calls.push_back("ai");
        if (HintSlots.size() == 12 && !seen("hints"))
            calls.push_back("hints");
        if (MusicTracks.size() == MusicTrackCount && !seen("sounds"))
            calls.push_back("sounds");
        calls.push_back(name);
    }
    static inline std::mutex callsLock;
    static inline std::vector<std::string> calls;
    TempDir music;

    static void InstallRecordingFakes() {
        ShellServices.LoadGameOptions = [] { Record("options"); };
        ShellServices.LoadBattleEffects = [] { Record("effects"); };
        ShellServices.LoadMapLightOptions = [] { Record("light"); };
        ShellServices.LoadLandscapeResources = [] { Record("landscape"); };
        ShellServices.LoadArmyRouteMesh = [] { Record("route"); };
        ShellServices.BindOptionControls = [] { Record("bind"); };
        ShellServices.LogOptionValues = [] { Record("logoptions"); };
        ScreenCreator(TScreenSlot::MainMenu) = [] { Record("MainMenu"); };
        ScreenCreator(TScreenSlot::MapScreen) = [] { Record("MapScreen"); };
        ScreenCreator(TScreenSlot::EventResults) = [] { Record("EventResults"); };
    }
};

TEST_F(LoadingThreadTest, RunsItsStepsInOrderAndEndsDone) {
    InstallRecordingFakes();
    TextsIni.LoadFromText("[Texts]\nMonths_Eng=Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\n");
    SetLanguageKeys("eng");
    LoadingThreadProc();
    EXPECT_EQ(LoadingState.load(), TLoadingState::Finished);
    EXPECT_TRUE(LoadingThreadError().empty()) << LoadingThreadError();
    // The content tables load after the options and before the battle effects; the AI options, which
    // rebuild the unit types, after the effects; the hint frames after the whole content load.
    const std::vector<std::string> expected = {
        "options", "content",  "effects",   "ai",           "hints",  "light", "landscape",
        "route",   "MainMenu", "MapScreen", "EventResults", "sounds", "bind",  "logoptions"};
    EXPECT_EQ(calls, expected);
    EXPECT_GT(static_cast<int32_t>(Achievements.size()), 0);
    EXPECT_EQ(MonthNames[0], u"Jan");
    EXPECT_EQ(MonthNames[11], u"Dec");
}

// The options step holds the thread until the test releases it.
TEST_F(LoadingThreadTest, StatesGoZeroOneThreeFourOnTheirThreads) {
    InstallRecordingFakes();
    EXPECT_EQ(LoadingState.load(), TLoadingState::NotStarted);
    static std::atomic<bool> release{false};
    static std::atomic<TLoadingState> seenInside{TLoadingState::NotStarted};
    release = false;
    ShellServices.LoadGameOptions = [] {
        seenInside = LoadingState.load();
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    StartLoadingThread();
    EXPECT_EQ(LoadingState.load(), TLoadingState::Running);
    EXPECT_FALSE(ReapLoadingThread()); // still running: nothing reaped
    release = true;
    while (!ReapLoadingThread())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(seenInside.load(), TLoadingState::Running);
    EXPECT_EQ(LoadingState.load(), TLoadingState::Reaped);
    EXPECT_GT(UnitTypeCount, 0) << "the thread ran to its end";
}

// A content file that cannot be read (a folder where Items.Ini should be, in a copy of the sample's
// configuration) ends the thread; the main thread's next reaping halts with the loader's text.
TEST_F(LoadingThreadTest, AnErrorOnTheThreadReachesTheFatalPathWithItsText) {
    TempDir game;
    std::filesystem::copy(std::filesystem::path(VELMORA_RUN_FOLDER) / "Config", game.Path() / "Config",
                          std::filesystem::copy_options::recursive);
    std::filesystem::remove(game.Path() / "Config" / "Items.Ini");
    std::filesystem::create_directory(game.Path() / "Config" / "Items.Ini");
    UseGameFolder(game.Folder());
    StartLoadingThread();
    bool halted = false;
    try {
        while (!ReapLoadingThread())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } catch (const HaltException& e) {
        halted = true;
        EXPECT_NE(LastHaltMessage(e).find("TIniFile.Load(" + game.Folder() +
                                          "Config/Items.Ini) -> FILE NOT FOUND!"),
                  std::string::npos)
            << LastHaltMessage(e);
    }
    EXPECT_TRUE(halted);
    EXPECT_EQ(LoadingState.load(), TLoadingState::Reaped);
    EXPECT_EQ(ItemCount, 0);
    ResetSystemModule();
}

// Shutdown while the thread still loads: the wait runs the main-thread jobs the thread waits for, so the
// tables are released only after the thread has finished with them.
TEST_F(LoadingThreadTest, ShutdownWaitsForTheThreadAndRunsItsJobs) {
    static std::atomic<bool> jobRan{false};
    jobRan = false;
    ShellServices.LoadGameOptions = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        RunOnMainThread([] { jobRan = true; });
    };
    StartLoadingThread();
    WaitForLoadingThread();
    EXPECT_TRUE(jobRan.load());
    EXPECT_GT(UnitTypeCount, 0) << "the thread ran to its end";
    EXPECT_EQ(LoadingState.load(), TLoadingState::Reaped);
}

TEST_F(LoadingThreadTest, TipHiddenWithoutCountOrText) {
    SetLanguageKeys("eng");
    struct Case {
        const char* Texts;
        const char16_t* Tip;
    };
    const Case cases[] = {
        {"[Tips]\nTipsCount=0\nTips1_Eng=A\n", u""},
        {"[Tips]\nTips1_Eng=A\n", u""},
        {"[Tips]\nTipsCount=1\nTips1_Rus=B\n", u""},
        {"[Texts]\nX=1\n", u""},
        {"[Tips]\nTipsCount=1\nTips1_Eng=Rest in towns.\n", u"Rest in towns."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Texts);
        TextsIni.LoadFromText(c.Texts);
        EXPECT_EQ(PickLoadingTip(), c.Tip);
    }
}

} // namespace

namespace {

// Started directly, without the launcher's hand-off mutex and without the developers' switch, the game
// starts the launcher from its folder and ends before it makes a window.
TEST(GameStartHandOff, WithoutTheLauncherStartsItAndEnds) {
    SystemStartup();
    const std::string marker = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/launcher_started";
    std::remove(marker.c_str());
    const std::string stub = ProgramFolder + "Velmora_Launcher_Tarn";
    {
        std::ofstream script(stub);
        script << "#!/bin/sh\ntouch '" << marker << "'\n";
    }
    std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
    unsetenv("VELMORA_SKIP_LAUNCHER");
    const int status = GameMain(0, nullptr);
    setenv("VELMORA_SKIP_LAUNCHER", "1", 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(GetMainWindow(), nullptr);
    bool started = false;
    for (int i = 0; i < 500 && !started; ++i) {
        started = std::filesystem::exists(marker);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(started);
    std::filesystem::remove(stub);
    ResetSupportFolders();
    ResetSystemModule();
}

} // namespace
