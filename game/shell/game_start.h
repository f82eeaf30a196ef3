// The game program's start-up and shutdown (GameMain) and the loading screen: the loading window, the
// loading thread that fills the content tables and builds the screens, and the hand-over to the first
// screen. The shell links no screen library: the screens' set-up calls are entries of ShellServices
// and the screen windows are made by the entries of ScreenCreators, both filled by the program.
#pragma once

#include "engine/ini_file.h"
#include "render/render_glue.h" // FontFolderOf

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class TGUI_Window;
class TGUI_GraphicWindow;
class TGUI_StringList;

// The interface texts ("Texts.ini" of the configuration folder), section "Texts" selected.
extern TIniFile TextsIni;
// The month names of the current language and the default profile name, set by the loading thread.
extern std::array<std::u16string, 12> MonthNames;
extern std::string ProfileName;

// ---- Language ----
struct TLanguageSettings {
    bool Known = false;   // the value is one of the twelve codes
    uint8_t Index = 0;    // CurrentLanguage
    std::string Upper;    // "ENG"; empty when unknown
    std::string Suffix;   // "_Eng"; empty when unknown
    uint8_t Fallback = 0; // Rus for Rus, Bel and Ukr, else Eng
    uint32_t Locale = 0;  // 1251 with the Rus fallback, else 1252
};
// The settings of a "Global_Language" value, compared in lower case.
TLanguageSettings LanguageSettingsOf(std::string_view value);
// The language the game starts in: the stored value when the interface folder holds its fonts, else
// "eng" with the message that tells the player so (empty while the stored language can be shown).
std::string ShownLanguage(std::string_view stored, std::string_view interfaceFolder, std::string& message);
// Sets the language of this run from the options' "Global_Language": the language keys, the content
// language and the code page. A language the interface folder cannot show falls back to English for this
// run, with the message through ShellReport; the player's stored choice is left as it was.
void ApplyLanguage();

// ---- GUI space ----
struct TGuiSpace {
    int32_t Width = 0;
    int32_t Height = 0;
    float ScaleX = 1; // GUI units per window pixel
    float ScaleY = 1;
};
// At least 1500 x 1050 units with the window's aspect ratio; the window's own size when it is larger.
TGuiSpace ComputeGuiSpace(int32_t screenWidth, int32_t screenHeight);

// ---- Render options ----
// The shadow-map edge of "Render_ShadowsResolution": 2048 for 0 (missing), else clamped to 512..4096.
int32_t ShadowMapSizeOption(int64_t stored);

// ---- Loading screen ----
inline constexpr int32_t LoadingBarFullWidth = 230;
inline constexpr int32_t LoadingBarHeight = 15;
// The bar's width in pixels for the bytes loaded so far and the bytes expected: 0 when nothing was
// loaded or nothing (or a negative amount) is expected; at most the full width.
int32_t LoadingBarWidth(int64_t progress, int64_t expected);

enum class TLoadingState : int32_t {
    NotStarted = 0,
    Running = 1,
    Finished = 3, // the thread's last write
    Reaped = 4,   // the main thread has joined the thread
};
extern std::atomic<TLoadingState> LoadingState;
// The text of an error that ended the loading thread; the main thread's next frame reports it as fatal.
std::string LoadingThreadError();

// The thread's work, in order; step 5 is LoadContentTables.
void LoadingThreadProc();
// The content tables (game/core's loaders), the battle effects and the AI options.
void LoadContentTables();
// Starts LoadingThreadProc on its own thread (state 0 -> 1).
void StartLoadingThread();
// One frame's reaping: state 3 -> 4 (the thread joined); a thread that failed ends the program through
// FatalError with its text. True once the state is 4.
bool ReapLoadingThread();
// Waits until the thread has ended, running the main-thread jobs it waits for meanwhile; then joins it.
// Nothing happens when no thread runs.
void WaitForLoadingThread();

// The thirty screen windows, made by the loading thread in this order.
inline constexpr int32_t ScreenCreatorCount = 30;
using TScreenCreator = void (*)();
extern std::array<TScreenCreator, ScreenCreatorCount> ScreenCreators;
extern const std::array<std::string_view, ScreenCreatorCount> ScreenCreatorNames;
// The slots of ScreenCreators, by the screen each makes (ScreenCreatorNames in the same order; three
// carry "Screen" where the plain name is a global of the game).
enum class TScreenSlot : int32_t {
    MainMenu,
    TutorialReminder,
    Options,
    TopScoresScreen,
    AchievementsScreen,
    DifficultyScreen,
    ScenarioSelect,
    PersonageInfo,
    BuildingInfo,
    ArmyInfo,
    HeroSelect,
    SaveLoad,
    ScenarioLoading,
    Transfer,
    ScenarioEnd,
    MapScreen,
    MapMenu,
    Journal,
    Camp,
    Building,
    StoryEvent,
    BattleLoading,
    BattleScreen,
    BattleResult,
    Assault,
    Tutorials,
    BattleMenu,
    JournalMap,
    CompanionPanel,
    EventResults
};
static_assert(static_cast<int32_t>(TScreenSlot::EventResults) == ScreenCreatorCount - 1);
inline TScreenCreator& ScreenCreator(TScreenSlot slot) {
    return ScreenCreators[static_cast<size_t>(slot)];
}

// The colour constants (ARGB).
extern uint32_t ColorRed, ColorGreen, ColorDarkGreen, ColorDeepGreen, ColorBlue, ColorNavy, ColorBlack,
    ColorWhite, ColorYellow, ColorBlackText, ColorBrightRed, ColorParchment, ColorGrey, ColorSkyBlue,
    ColorMidGreen, ColorViolet, ColorVioletAlt, ColorPaleYellow, ColorPaleYellowFaint, ColorBrown,
    ColorDarkBrown, ColorShadowRed;
void InitColors();

// The loading window (nullptr before InitLoadingScreen) and its handler.
extern TGUI_GraphicWindow* LoadingWindow;
void LoadingWindowProc(int32_t code, TGUI_Window* window);
// Sets up the loading window and the processor's frame procedures.
void InitLoadingScreen();
// The tip shown on the loading screen: "Tips" + n + suffix of the texts' "Tips" section for a random
// n in 1..TipsCount; empty when TipsCount is not positive or the text is missing.
std::u16string PickLoadingTip();
// The loading screens' tip list: 20 rows inside the layout's "frame" (20 units in from its sides, 10
// from its top and bottom), centred text. Loading screens add it to their windows.
inline constexpr int32_t LoadingTipRows = 20;
extern TGUI_StringList* LoadingTipList;
// Makes the tip list for the window's "frame" and adds it to the window.
void AddTipList(TGUI_GraphicWindow& window);
// The tip in the tip list (interface font 2, black, vertically centred), "frame.Visible" 1; without a
// tip the frame and the list are hidden.
void ShowLoadingTip(TGUI_GraphicWindow& window, const std::u16string& tip);
// The interface's stand-in picture ("Unknown.tga") as a sprite, kept for the screens; -1 before start-up.
extern int32_t FallbackImageSprite;
// A copy of the 15-pixel interface font (UIFonts[25]) for the screens; -1 before the loading screen.
extern int32_t ScreenFontCopy;

// What the program does after its message loop, before the renderer goes: it waits for the loading
// thread (closing the window during loading), writes the pending input frames in record mode, writes
// the gameplay event log back and removes the content graphics.
void FinishGame();

// The program's main block; the process's exit status.
int GameMain(int argc, char** argv);

// Test support: the thread joined, its state, error, content procedure, the screen creators and the
// interface texts back to the start.
void ResetLoadingThread();
// Test support: the above, the texts and the loading window.
void ResetGameStart();
