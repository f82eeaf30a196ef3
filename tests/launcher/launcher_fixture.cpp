/*
 * Puts the machine and the launcher's modules into a known state before each test and puts them
 * back after it. SetUp clears the modules, saves the environment variables the tests change and
 * installs the recording back end. A test then adjusts locale, screen, sound or files, and Start
 * builds the dialog on the result, so those adjustments belong before Start. TearDown destroys the
 * dialog first and restores the environment last.
 */
#include "tests/launcher/launcher_fixture.h"

#include "platform/win32/code_page.h"

#include <cstdlib>

// A "#" marks where a message takes a value: "Cannot start (#)" appears in the memo as "Cannot
// start (5)" when a start fails with error 5. The rgLanguage line holds the group's title first
// and then the languages, so Russian is item 1.
std::string SampleTexts() {
    return "[Launcher]\r\n"
           "bbRun_Eng=Game start\r\n"
           "bbRun_Rus=\xD0\x9D\xD0\xB0\xD1\x87\xD0\xB0\xD1\x82\xD1\x8C\r\n"
           "bbExit_Eng=Exit\r\n"
           "rgLanguage_Eng=Language,English,Russian,Deutsch,Belarusian,Francais,Italiano,Espanol,Chinese,"
           "Japanese\r\n"
           "DefaultGame_Eng=Main game\r\n"
           "PseudoFullScreen_Eng=(full screen)\r\n"
           "MessageFatalErrorLogfile_Eng=No log\r\n"
           "MessageNoSound_Eng=No sound\r\n"
           "MessageNoGraph_Eng=No graphics\r\n"
           "MessageNoVideoMemory_Eng=Only # MB (# MB)\r\n"
           "MessageMinWidth_Eng=Width #\r\n"
           "MessageMinHeight_Eng=Height #\r\n"
           "MessageGameStartFailed_Eng=Cannot start (#)\r\n"
           "MessageSaveFailed_Eng=Not saved\r\n"
           "MessageOptionsRecreated_Eng=Options made again\r\n"
           "MessageUpdateStart_Eng=Update start\r\n"
           "MessageUpdate_Eng=Updating\r\n"
           "MessageUpdateEnd_Eng=Update end\r\n";
}

std::string SampleOptions() {
    return "; shared options\r\n[Main]\r\nGlobal_Language=eng\r\nRender_ShadowsResolution=2048\r\n"
           "Music_Enable=Yes\r\nScreenResolution=1600,900\r\nGameStartDelay=3000\r\nUsedVideo=0\r\n"
           "Render_Adapter=0\r\nModName=\r\n";
}

void LauncherFixture::SetUp() {
    vcl::Application::Initialize();
    ResetLauncherModule();
    ResetRunLog();
    ResetSupportFolders();
    ResetRenderDeviceModule();
    ResetD3DCheck();
    // The launcher's and the renderer's waits are tallied, not slept.
    win32::ResetSleep();
    win32::SetSleepWaits(false);
    savedEnvironment_.clear();
    // These are read before SetLocale below writes LC_ALL; otherwise TearDown would restore the
    // test's own locale.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG", "SDL_AUDIODRIVER"}) {
        const char* value = std::getenv(variable);
        // An unset variable is kept as nullopt, so that TearDown removes it again instead of
        // leaving it set but empty.
        savedEnvironment_.emplace_back(variable,
                                       value == nullptr ? std::nullopt : std::optional<std::string>(value));
    }
    SetLocale("en_US.UTF-8");
    SetScreen(1920, 1080);
    Session = d3d9::InstallRecordingBackend();
}

void LauncherFixture::TearDown() {
    Launcher.reset();
    d3d9::UninstallRecordingBackend();
    ResetD3DCheck();
    ResetRenderDeviceModule();
    ResetSupportFolders();
    ResetSoundModule();
    ResetRunLog();
    ResetLauncherModule();
    win32::ResetWindowLayer();
    win32::ResetSleep();
    ErrorLog.clear();
    for (const auto& [variable, value] : savedEnvironment_) {
        if (value)
            setenv(variable, value->c_str(), 1);
        else
            unsetenv(variable);
    }
}

void LauncherFixture::SetLocale(const char* name) {
    // LC_ALL outranks LC_MESSAGES and LANG, so whatever the machine has in those two does not
    // matter.
    setenv("LC_ALL", name, 1);
}

void LauncherFixture::SetScreen(int32_t width, int32_t height) {
    win32::SetHeadlessDesktopSize(width, height);
}

void LauncherFixture::NoSoundDevice() {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
}

void LauncherFixture::WriteFolder(bool game, bool options) {
    // The game program is plain text: its presence enables the start button, but starting it
    // fails.
    if (game)
        Folder.Write("Velmora_Tarn", "not a program\n");
    if (options)
        Folder.Write("Options_Game.ini", SampleOptions());
    Folder.Write("Config/Texts.ini", SampleTexts());
}

TLauncher& LauncherFixture::Start(std::vector<std::string> arguments) {
    TLauncherStart start;
    start.Folder = Folder.Folder();
    start.Arguments = std::move(arguments);
    start.LocalAppData = AppData.Path().string();
    // The dialog of an earlier Start goes before the next is built, so the two never exist
    // together; a reference returned earlier is dead from here on.
    Launcher.reset();
    Launcher = std::make_unique<TLauncher>(std::move(start));
    Launcher->MainForm = false;
    // The folders were written behind the path cache's back.
    InvalidatePathCache();
    Launcher->FormCreate();
    return *Launcher;
}

std::vector<std::string> LauncherFixture::MemoLines() const {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < Launcher->Memo->LineCount(); ++i)
        lines.push_back(win32::WideToUtf8(Launcher->Memo->Line(i)));
    return lines;
}
