// The developer console that every screen draws over itself: a statistics pane at the top left, the
// hovered element's pane at the top right, a command log with the command line under it, and the
// version label in the top right corner. One key slides it in and out; its commands inspect and change
// the running campaign. InitConsole runs on the loading thread; the screens' frame handlers call
// DrawDebugOverlay once a frame after drawing themselves, and add ConsoleLine to their windows.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TGUI_ConsoleHelper;
class TGUI_Edit;

// 0 not created, 1 hidden, 2 open, 3 closing, 4 opening. Set to 1 only once everything is built, so a
// screen drawing while the loading thread builds the console sees 0 until then.
extern std::atomic<uint8_t> ConsoleState;
inline constexpr uint8_t ConsoleNotCreated = 0;
inline constexpr uint8_t ConsoleHidden = 1;
inline constexpr uint8_t ConsoleOpen = 2;
inline constexpr uint8_t ConsoleClosing = 3;
inline constexpr uint8_t ConsoleOpening = 4;

// The console opens and closes on the key left of 1 on a US keyboard (VK_OEM_3); the slide in or out
// takes ConsoleSlideMs.
inline constexpr int32_t ConsoleSlideMs = 200;

extern TGUI_ConsoleHelper* StatsPane;
extern TGUI_ConsoleHelper* ObjectPane;
extern TGUI_ConsoleHelper* LogPane;
// The command line; every screen adds it to its window.
extern TGUI_Edit* ConsoleLine;

// Colours (ARGB).
inline constexpr uint32_t ConsoleGrey = 0xFF7F7F7Fu;
inline constexpr uint32_t ConsoleRed = 0xFFFF0000u;
inline constexpr uint32_t ConsoleGreen = 0xFF00FF00u;
inline constexpr uint32_t ConsoleYellow = 0xFFFFFF00u;
inline constexpr uint32_t ConsoleWhite = 0xFFFFFFFFu;

using TConsoleHandler = void (*)(const std::string& argument);
struct TConsoleCommand {
    std::string Name; // lower case, trimmed
    TConsoleHandler Handler = nullptr;
};
extern std::vector<TConsoleCommand> ConsoleCommands;

// Loads the console's fonts and its background picture ("Console\\" under InterfacePath) into the main
// renderer (none without one: the fonts and sprites are -1), builds the panes and the command line and
// registers the commands.
void InitConsole();
void RegisterConsoleCommand(std::string_view name, TConsoleHandler handler);
void ExecuteConsoleCommand(std::u16string_view line);
bool IsConsoleVisible();
// The per-frame step: the key, the slide, the panes and the label.
void DrawDebugOverlay();
// False (with the error on a new log line) while no scenario runs or a menu-side window is open.
bool CheckScenarioAccess();
// Experience in steps of at most 50, with the level-ups applied after each step.
void AddUnitExperience(int32_t army, int32_t slot, int32_t amount);

// The four background sprites (stats, object, log, command line) and the version label's background and
// sprite, for drawing tests; -1 before InitConsole.
struct TConsoleSprites {
    int32_t Backgrounds[4] = {-1, -1, -1, -1};
    int32_t VersionBackground = -1;
    int32_t VersionLabel = -1;
    int32_t NoticeBackground = -1;
    int32_t NoticeLabel = -1;
};
const TConsoleSprites& ConsoleSprites();
// A short notice to the player (a screenshot taken, or why not): shown for the time near the top of the
// screen, below the map's pause banner and left of its minimap, over every screen. A new notice replaces
// the one shown.
void ShowConsoleNotice(const std::u16string& text, int32_t milliseconds);
// The notice shown now, empty when none (tests).
std::u16string ConsoleNoticeShown();

// Everything freed and back to "not created".
void ResetConsole();
