// The game's one window: its class, creation and placement, the single-instance guard and the message
// loop that alternates between the system's messages and the game's frames. Main thread only.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/window.h"

#include <cstdint>
#include <string>

// The window class of the main window.
inline constexpr const char* MainWindowClassName = "Corvath DX9 Engine";

// The one window; nullptr before creation.
extern win32::HWND MainWindow;
// True while the window is active: idle time runs frames.
extern bool LoopActive;
// True while the window is deactivated: the loop sleeps after every message.
extern bool LoopInactive;

using TFrameProc = void (*)();

// Registers the class and creates, shows and updates MainWindow: full screen, a topmost pop-up over
// the desktop; windowed at the desktop size, a frameless pop-up at (0, 0); any other size, a captioned
// window that cannot be resized or maximised, whose client area is exactly width x height, centred in
// the work area of its display. A failed creation leaves MainWindow nullptr.
void CreateMainWindow(int32_t width, int32_t height, win32::WNDPROC windowProc, bool fullScreen,
                      const std::string& title);

// The single-instance test: takes the mutex of that name. When another copy holds it, brings that
// copy's window (caption name) forward with the focus message and returns true.
bool IsAlreadyRunning(const std::string& name);
// Gives up the single-instance mutex, if held (the system's shutdown calls it).
void ReleaseInstanceMutex();
// Ends a running message loop's registration of the main window class (the system's shutdown calls it);
// nothing when no loop runs.
void EndMessageLoop();

// Runs until the quit message: messages are handled as they come; an empty queue runs frameProc while
// the window is active (paced, see SetFramePacing) and sleeps sleepMs otherwise; while the window is
// inactive every message is followed by a sleep of sleepMs. The sleeps are the platform's (win32::Sleep,
// whose tally tests read). Unregisters the window class when it ends.
void RunMessageLoop(TFrameProc frameProc, int32_t sleepMs);

// Frame pacing of the loop: while the window is active a frame starts at most framesPerSecond times a
// second, the loop waiting in between (0, the start: frames run back to back). frameDue, when set, is
// asked during the wait: true runs a frame at once (work queued for the main thread).
using TFrameDueProc = bool (*)();
void SetFramePacing(int32_t framesPerSecond, TFrameDueProc frameDue);
// Ends a pacing wait early, from any thread (a job queued for the main thread).
void WakeMessageLoop();
// The pacing clock (microseconds) and the loop's wait between frames, which returns after the time or
// when WakeMessageLoop is called. PacingWaited: the microseconds waited since the start or the reset.
int64_t PacingClockNow();
void PacingWait(int64_t microseconds);
int64_t PacingWaited();
// Test support: a virtual clock that stands still but for the loop's waits (which then return at once)
// and AdvancePacingClock; it starts at 0. ResetMainWindowModule turns it off.
void SetVirtualPacingClock(bool on);
void AdvancePacingClock(int64_t microseconds);

// True when 0 <= x < client width and 0 <= y < client height (the size asked at creation).
bool IsPointInClient(win32::POINT point);

win32::HWND GetMainWindow();

// The work area (the desktop without task bars) of the display nearest to the window, else of the
// primary display; the desktop window's rectangle when neither is known.
win32::RECT GetWorkArea(win32::HWND window);

// Test support: destroys the window, releases the mutex, clears the loop state and the hooks.
void ResetMainWindowModule();
