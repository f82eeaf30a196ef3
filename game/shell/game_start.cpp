// The start-up's decisions that do not need a window (language, GUI space, options), the loading
// thread and its state, and the colour constants.
#include "game/shell/game_start.h"

#include "engine/file_utils.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/campaign/ai_rules.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_database.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/shell/console.h"
#include "game/shell/hint_frames.h"
#include "game/shell/shared_resources.h"
#include "game/shell/shell_services.h"
#include "game/shell/sound_tables.h"
#include "platform/win32/code_page.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// Turns stored options and the window size into start-up settings, and runs the long loading on a
// second thread. LoadingState carries the hand-over: StartLoadingThread sets Running,
// LoadingThreadProc ends with Finished, and the main thread joins and sets Reaped, by polling with
// ReapLoadingThread or by blocking in WaitForLoadingThread. A failure travels as text in
// loadingError under its mutex, while the other results are plain globals that may be read once
// Finished has been seen. ScreenCreators has to be filled before the thread starts, because
// LoadingSteps calls its entries.
struct TLanguageRow {
    std::string_view Code;
    std::string_view Upper;
    std::string_view Suffix;
};
// A row's position is the index handed to SetContentLanguage, and LanguageSettingsOf tests rows 0,
// 4 and 9 by number, so rows cannot be reordered freely. Codes must be lower case, since they are
// compared with a lowered value.
constexpr std::array<TLanguageRow, 12> kLanguages = {{{"rus", "RUS", "_Rus"},
                                                      {"eng", "ENG", "_Eng"},
                                                      {"deu", "DEU", "_Deu"},
                                                      {"fra", "FRA", "_Fra"},
                                                      {"bel", "BEL", "_Bel"},
                                                      {"spa", "SPA", "_Spa"},
                                                      {"ita", "ITA", "_Ita"},
                                                      {"por", "POR", "_Por"},
                                                      {"pol", "POL", "_Pol"},
                                                      {"ukr", "UKR", "_Ukr"},
                                                      {"chs", "CHS", "_Chs"},
                                                      {"jap", "JAP", "_Jap"}}};

// Changes A to Z only, so the result does not depend on the process locale and other bytes pass
// through as they are.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::thread loadingThread;
std::mutex loadingErrorLock;
std::string loadingError;

// The first error wins. Empty text is replaced by a stock sentence because an empty loadingError
// means success to ReapLoadingThread.
void SetLoadingError(std::string text) {
    std::lock_guard lock(loadingErrorLock);
    if (loadingError.empty())
        loadingError = text.empty() ? std::string("The loading thread failed.") : std::move(text);
}

// Alpha is the last argument but lands in the top byte. Nothing is masked, so each channel must be
// 0 to 255: Argb(0, 48, 96, 255) gives 0xFF003060.
constexpr uint32_t Argb(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace

TLanguageSettings LanguageSettingsOf(std::string_view value) {
    TLanguageSettings settings;
    const std::string code = Lower(value);
    for (size_t i = 0; i < kLanguages.size(); ++i) {
        if (kLanguages[i].Code != code)
            continue;
        settings.Known = true;
        settings.Index = static_cast<uint8_t>(i);
        settings.Upper = kLanguages[i].Upper;
        settings.Suffix = kLanguages[i].Suffix;
    }
    // Rows 0, 4 and 9 are rus, bel and ukr. "UKR" is lowered, matches row 9 and gets fallback 0
    // with 1251; "pol" is row 8 and gets 1 with 1252. An unknown value keeps index 0 and so also
    // gets 0 and 1251, which is why callers must look at Known first.
    const bool russianFallback = settings.Index == 0 || settings.Index == 4 || settings.Index == 9;
    settings.Fallback = russianFallback ? 0 : 1;
    settings.Locale = russianFallback ? 1251 : 1252;
    return settings;
}

std::string ShownLanguage(std::string_view stored, std::string_view interfaceFolder, std::string& message) {
    message.clear();
    // An unknown value comes back unchanged and without a message; only a known language is tested
    // for its fonts.
    if (!LanguageSettingsOf(stored).Known || LanguageFontsPresent(interfaceFolder, stored))
        return std::string(stored);
    const std::string folder = std::string(interfaceFolder) + "Common\\" + FontFolderOf(stored);
    message = "The language \"" + std::string(stored) + "\" cannot be shown: its fonts are missing in\n" +
              ResolvePath(folder) + "\nThe game starts in English.";
    return "eng";
}

void ApplyLanguage() {
    std::string message;
    const std::string value = ShownLanguage(OptionsIni.ReadString("Global_Language"), InterfacePath, message);
    if (!message.empty())
        ShellReport(message); // in a box over the game's window from its first frame
    const TLanguageSettings language = LanguageSettingsOf(value);
    // With an unknown value the keys, the content language and the code page all stay as they
    // were.
    if (!language.Known)
        return;
    SetLanguageKeys(language.Upper);
    SetContentLanguage(language.Index);
    // The character set of typed text and of case mapping.
    win32::SetCodePage(static_cast<int>(language.Locale));
}

// The short side is raised to its minimum and the other follows the aspect ratio. 1280 x 720 has
// ratio 1.78, so the height becomes 1050 and the width 1280 * 1050 / 720 = 1866. 1024 x 768 has
// ratio 1.33, so the width becomes 1500 and the height 1125.
TGuiSpace ComputeGuiSpace(int32_t screenWidth, int32_t screenHeight) {
    TGuiSpace space{screenWidth, screenHeight, 1, 1};
    // A zero or negative size would divide by zero below, so it is returned unscaled.
    if (screenWidth <= 0 || screenHeight <= 0)
        return space;
    if (screenWidth < 1500 || screenHeight < 1050) {
        if (static_cast<double>(screenWidth) / screenHeight < 1.428) {
            space.Width = 1500;
            // The product is formed in 64 bits and the division truncates.
            space.Height = static_cast<int32_t>(int64_t{screenHeight} * 1500 / screenWidth);
        } else {
            space.Height = 1050;
            space.Width = static_cast<int32_t>(int64_t{screenWidth} * 1050 / screenHeight);
        }
        // The scales come from the truncated sizes, so the window's far edges map onto the GUI's
        // far edges; the two factors can differ slightly.
        space.ScaleX = static_cast<float>(space.Width) / static_cast<float>(screenWidth);
        space.ScaleY = static_cast<float>(space.Height) / static_cast<float>(screenHeight);
    }
    return space;
}

// Zero is tested before the clamp, which would turn it into 512. A stored 300 gives 512, 8192
// gives 4096, and 1000 stays 1000 because nothing is rounded to a power of two.
int32_t ShadowMapSizeOption(int64_t stored) {
    if (stored == 0)
        return 2048;
    return static_cast<int32_t>(std::clamp<int64_t>(stored, 512, 4096));
}

// 50 of 200 bytes gives 57.5, which rounds to 58 pixels.
int32_t LoadingBarWidth(int64_t progress, int64_t expected) {
    if (progress < 1 || expected <= 0)
        return 0;
    const double width =
        std::round(static_cast<double>(progress) / static_cast<double>(expected) * LoadingBarFullWidth);
    // The limit is applied while the value is still a double, so a progress far beyond the
    // expected amount cannot overflow the cast.
    return static_cast<int32_t>(std::min<double>(width, LoadingBarFullWidth));
}

// ---- The loading thread ----

TIniFile TextsIni;
// Written by the loading thread without a lock; the atomic store of Finished is what makes the
// names visible to a thread that reads that state.
std::array<std::u16string, 12> MonthNames;
std::string ProfileName;

std::atomic<TLoadingState> LoadingState{TLoadingState::NotStarted};

std::array<TScreenCreator, ScreenCreatorCount> ScreenCreators{};
// Must keep the order of TScreenSlot. The array type rejects surplus names, but a missing one
// would just leave an empty entry at the end.
const std::array<std::string_view, ScreenCreatorCount> ScreenCreatorNames = {
    "MainMenu",   "TutorialReminder", "Options",         "TopScores",      "Achievements",
    "Difficulty", "ScenarioSelect",   "PersonageInfo",   "BuildingInfo",   "ArmyInfo",
    "HeroSelect", "SaveLoad",         "ScenarioLoading", "Transfer",       "ScenarioEnd",
    "MapScreen",  "MapMenu",          "Journal",         "Camp",           "Building",
    "StoryEvent", "BattleLoading",    "BattleScreen",    "BattleResult",   "Assault",
    "Tutorials",  "BattleMenu",       "JournalMap",      "CompanionPanel", "EventResults"};

// Returns a copy made under the lock, so the caller never holds a reference into text that the
// other thread may write.
std::string LoadingThreadError() {
    std::lock_guard lock(loadingErrorLock);
    return loadingError;
}

void LoadContentTables() {
    LoadContentFiles({.Achievements = true, .Icons = true, .ItemModels = true});
    ShellServices.LoadBattleEffects();
    LoadAIOptions();
}

namespace {

void SetTextureDefaults(uint32_t flags, uint32_t group) {
    if (MainRender != nullptr)
        MainRender->SetTextureDefaults(flags, group);
}

// Runs on the loading thread. The render steps called directly here are skipped when there is no
// renderer. The deferred loading begun here is ended by LoadingThreadProc, so it is closed even
// when a step throws.
void LoadingSteps() {
    if (MainRender != nullptr)
        MainRender->BeginDeferredLoading();
    if (TextsIni.SelectSection("Texts"))
        for (int32_t month = 0; month < 12; ++month)
            MonthNames[month] = TextsIni.ReadWideString("Months" + LanguageKeySuffix, month + 1);
    ProfileName = UserName;
    InitConsole();
    ShellServices.LoadGameOptions();
    LoadContentTables();
    CreateHintSlots(12);
    if (MainRender != nullptr)
        SizeItemIcons();
    ShellServices.LoadMapLightOptions();
    // These defaults are meant for the landscape resources alone and are put back right after
    // them.
    SetTextureDefaults(1, 32);
    ShellServices.LoadLandscapeResources();
    SetTextureDefaults(0, 0);
    if (MainRender != nullptr)
        LoadBattleFieldMeshes();
    if (MainRender != nullptr)
        LoadRouteArrowMesh();
    ShellServices.LoadArmyRouteMesh();
    if (MainRender != nullptr)
        LoadSharedSprites();
    // An empty slot makes no screen (a program that links only some screens).
    for (TScreenCreator create : ScreenCreators)
        if (create != nullptr)
            create();
    // Sets the defaults again, whatever the screen creators left behind.
    SetTextureDefaults(0, 0);
    LoadSoundDatabase();
    ShellServices.BindOptionControls();
    ShellServices.LogOptionValues();
}

} // namespace

void LoadingThreadProc() {
    NameThisThread("loading");
    LoadingState = TLoadingState::Running;
    // An error of any loader, a fatal halt that throws included, ends the thread with its text; the
    // main thread reports it. The state always reaches 3 so that nothing waits for ever.
    try {
        LoadingSteps();
    } catch (const std::exception& error) {
        SetLoadingError(error.what());
    } catch (...) {
        // What was thrown carries no readable text here, so the error log stands in; if that is
        // empty too, SetLoadingError supplies its stock sentence.
        SetLoadingError(ErrorLog.empty() ? std::string() : ErrorLog);
    }
    // Reached after success and failure alike, and before Finished, so the main thread does not go
    // on while loading is still deferred.
    if (MainRender != nullptr)
        MainRender->EndDeferredLoading();
    LoadingState = TLoadingState::Finished;
}

void StartLoadingThread() {
    // A joinable thread has been started and not yet joined; assigning a new one over it would
    // terminate the program.
    if (loadingThread.joinable())
        return;
    // Set before the thread exists. Set afterwards, it could overwrite the Finished of a very
    // quick thread, and the waiting loop would never end.
    LoadingState = TLoadingState::Running;
    loadingThread = std::thread(LoadingThreadProc);
}

// Returns false at once while loading runs, so it can be polled. After Finished the join is short,
// as the thread has only to return.
bool ReapLoadingThread() {
    if (LoadingState.load() == TLoadingState::Finished) {
        if (loadingThread.joinable())
            loadingThread.join();
        // Set before FatalError, so a later call does not report the same error again.
        LoadingState = TLoadingState::Reaped;
        const std::string error = LoadingThreadError();
        if (!error.empty())
            FatalError(error);
    }
    return LoadingState.load() == TLoadingState::Reaped;
}

// Unlike ReapLoadingThread, this raises no fatal error; the text stays available through
// LoadingThreadError.
void WaitForLoadingThread() {
    if (!loadingThread.joinable())
        return;
    // The thread may wait for a job of this thread: run them until it has finished.
    while (LoadingState.load() != TLoadingState::Finished) {
        // Joining at once would deadlock if the loader were waiting for a job that only this
        // thread can run.
        DrainMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    loadingThread.join();
    LoadingState = TLoadingState::Reaped;
}

// ---- Colours ----

uint32_t ColorRed, ColorGreen, ColorDarkGreen, ColorDeepGreen, ColorBlue, ColorNavy, ColorBlack, ColorWhite,
    ColorYellow, ColorBlackText, ColorBrightRed, ColorParchment, ColorGrey, ColorSkyBlue, ColorMidGreen,
    ColorViolet, ColorVioletAlt, ColorPaleYellow, ColorPaleYellowFaint, ColorBrown, ColorDarkBrown,
    ColorShadowRed;

// Until this has run, the colours are 0, which is fully transparent black.
void InitColors() {
    ColorRed = Argb(255, 0, 0, 255);
    ColorGreen = Argb(0, 255, 0, 255);
    ColorDarkGreen = Argb(0, 127, 0, 255);
    ColorDeepGreen = Argb(0, 63, 0, 255);
    ColorBlue = Argb(0, 0, 255, 255);
    ColorNavy = Argb(0, 48, 96, 255);
    ColorBlack = Argb(0, 0, 0, 255);
    ColorWhite = Argb(255, 255, 255, 255);
    ColorYellow = Argb(255, 255, 0, 255);
    ColorBlackText = Argb(0, 0, 0, 255);
    ColorBrightRed = Argb(255, 20, 20, 255);
    // Alpha 200 makes this colour translucent: the value is 0xC8FFE997.
    ColorParchment = Argb(255, 233, 151, 200);
    ColorGrey = Argb(127, 127, 127, 255);
    ColorSkyBlue = Argb(63, 95, 255, 255);
    ColorMidGreen = Argb(0, 192, 0, 255);
    ColorViolet = Argb(127, 63, 240, 255);
    ColorVioletAlt = Argb(127, 63, 240, 255);
    ColorPaleYellow = Argb(255, 255, 120, 200);
    ColorPaleYellowFaint = Argb(255, 255, 120, 100);
    ColorBrown = Argb(165, 42, 42, 255);
    ColorDarkBrown = Argb(65, 43, 21, 255);
    ColorShadowRed = Argb(64, 0, 0, 200);
}

// The wait comes first because the loader writes these globals without a lock. It must also
// precede taking loadingErrorLock: a failing loader needs that mutex to store its text, and would
// otherwise never finish.
void ResetLoadingThread() {
    WaitForLoadingThread();
    LoadingState = TLoadingState::NotStarted;
    ScreenCreators = {};
    MonthNames = {};
    ProfileName.clear();
    TextsIni.Clear();
    std::lock_guard lock(loadingErrorLock);
    loadingError.clear();
}
