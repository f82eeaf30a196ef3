/*
 * Runs the main window module with a window procedure of the tests' own, covering window
 * placement, the message loop, shutdown after a halt and the single-copy check. Frame callbacks
 * and the window procedure append to one shared log, so the order of frames, activations and
 * sleeps can be compared as a string. The window procedure also sets LoopActive and LoopInactive,
 * which tell the loop whether to run frames or sleep. The fixture clears this shared state before
 * each test and resets the modules after it.
 */
#include "engine/main_window.h"
#include "engine/system.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/last_error.h"
#include "platform/win32/named_mutex.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/sleep.h"
#include "tests/support/child_process.h"
#include "tests/support/halt_catcher.h"

#include <chrono>
#include <climits>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace win32;

namespace {

// Kept at file level because the window procedure and the captureless frame callbacks have no
// other way to hand results to a test.
std::string loopLog;
std::vector<UINT> messagesSeen;
// The sleep totals already written to the log; NoteSleeps logs only what the tally has gained
// since.
uint64_t sleepsNoted = 0;
uint64_t sleptNoted = 0;

// Notes in the loop's log the platform sleeps since the last note (" S<ms>" each).
void NoteSleeps() {
    const win32::TSleepTally tally = win32::SleepTally();
    const uint64_t count = tally.Count - sleepsNoted;
    if (count > 0) {
        // Each entry shows the mean of the new sleeps: three totalling 600 ms are logged as " S200
        // S200 S200". The check on count also keeps this division from dividing by zero.
        const uint64_t each = (tally.Milliseconds - sleptNoted) / count;
        for (uint64_t i = 0; i < count; ++i)
            loopLog += " S" + std::to_string(each);
    }
    sleepsNoted = tally.Count;
    sleptNoted = tally.Milliseconds;
}

// Activation as the GUI processor handles it (noted as " A0" and " A1", after the sleeps before it),
// plus the quit on destruction.
LRESULT GameLikeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    messagesSeen.push_back(message);
    NoteSleeps();
    switch (message) {
    case WM_ACTIVATE:
        loopLog += wParam == WA_INACTIVE ? " A0" : " A1";
        // The two flags always change together and stay opposite; other wParam values leave both
        // as they were.
        if (wParam == WA_INACTIVE) {
            LoopActive = false;
            LoopInactive = true;
        } else if (wParam == WA_ACTIVE || wParam == WA_CLICKACTIVE) {
            LoopActive = true;
            LoopInactive = false;
        }
        return DefWindowProc(window, message, wParam, lParam);
    case WM_DESTROY:
        // This posted quit is what ends RunMessageLoop once the window is gone.
        PostQuitMessage(0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are used by the system itself, so they are masked
        // off before comparing. Returning 0 keeps the screen saver from starting.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE)
            return 0;
        return DefWindowProc(window, message, wParam, lParam);
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

// Puts the event in SDL's queue instead of calling the window procedure, so it takes the same way
// through the window layer as a real one. The main window must exist, since the event is addressed
// by its id.
void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(SdlWindowOf(GetMainWindow()));
    SDL_PushEvent(&e);
}

int framesRun = 0;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWindowLayer();
        loopLog.clear();
        messagesSeen.clear();
        framesRun = 0;
        // The loop's sleeps are tallied, not slept.
        win32::ResetSleep();
        win32::SetSleepWaits(false);
        // These go back to zero together with the tally; a stale larger value would make the
        // unsigned subtraction in NoteSleeps wrap around.
        sleepsNoted = sleptNoted = 0;
    }
    void TearDown() override {
        ResetMainWindowModule();
        ResetWindowLayer();
        ResetSystemModule();
    }

    static RECT Desktop() {
        RECT desktop;
        GetWindowRect(GetDesktopWindow(), &desktop);
        return desktop;
    }

    // The mutex of the single-copy check is named by the title, so the process id keeps test runs
    // at the same time from finding each other's.
    std::string UniqueTitle(const std::string& stem) { return stem + " " + std::to_string(getpid()); }
};

} // namespace

TEST_F(MainWindowTest, PlacementFollowsTheModeAndTheAskedSize) {
    RECT desktop = Desktop();
    const int dw = desktop.right - desktop.left;
    const int dh = desktop.bottom - desktop.top;
    ASSERT_GT(dw, 100);
    struct Case {
        const char* name;
        int width, height;
        bool fullScreen;
        bool captioned;
        int clientWidth, clientHeight;
    };
    const Case cases[] = {
        {"desktop size gives a frameless window", dw, dh, false, false, dw, dh},
        {"one pixel narrower gives a captioned window", dw - 1, dh, false, true, dw - 1, dh},
        {"one pixel lower gives a captioned window", dw, dh - 1, false, true, dw, dh - 1},
        {"small window", 640, 480, false, true, 640, 480},
        {"odd size", 333, 211, false, true, 333, 211},
        {"larger than the desktop keeps its caption on the screen", dw + 200, dh + 100, false, true, dw + 200,
         dh + 100},
        {"full screen covers the desktop whatever the size", 640, 480, true, false, dw, dh},
        // Sizes no window can have (negative or damaged options) are taken as the desktop's.
        {"negative size gives the desktop size", -640, 480, false, false, dw, dh},
        {"the lowest numbers give the desktop size", INT_MIN, INT_MIN, false, false, dw, dh},
        {"a side beyond 16384 gives the desktop size", 640, 100000, false, false, dw, dh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts without the window of the row before, so the size and style read below
        // belong to this row's call.
        ResetMainWindowModule();
        ResetWindowLayer();
        CreateMainWindow(c.width, c.height, GameLikeProc, c.fullScreen, "Placement");
        HWND window = GetMainWindow();
        ASSERT_NE(window, nullptr) << WindowLayerError();
        RECT client, outer;
        GetClientRect(window, &client);
        GetWindowRect(window, &outer);
        // A client rectangle starts at (0, 0), so its right and bottom are the width and height.
        EXPECT_EQ(client.right, c.clientWidth);
        EXPECT_EQ(client.bottom, c.clientHeight);
        DWORD style = GetWindowStyle(window);
        Uint32 flags = SDL_GetWindowFlags(SdlWindowOf(window));
        EXPECT_NE(flags & SDL_WINDOW_SHOWN, 0u);
        EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u);
        EXPECT_EQ(style & (WS_MAXIMIZEBOX | WS_THICKFRAME), 0u);
        EXPECT_EQ(GetWindowText(window), "Placement");
        if (c.captioned) {
            // WS_CAPTION is made of two bits, so the whole mask is compared; a test for non-zero
            // would pass with a border alone.
            EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
            EXPECT_EQ(flags & SDL_WINDOW_BORDERLESS, 0u);
            // Centred in the work area: the same margin on both sides, up to the odd pixel; a window
            // larger than the work area starts at its edge, so that its caption stays on the screen.
            RECT work = GetWorkArea(window);
            // With a work area 1920 wide, an outer width of 646 leaves a margin of (1920 - 646) /
            // 2 = 637. An outer width of 2120 would give -100, which becomes 0.
            EXPECT_EQ(outer.left - work.left,
                      std::max<LONG>(0, (work.right - work.left - (outer.right - outer.left)) / 2));
            EXPECT_EQ(outer.top - work.top,
                      std::max<LONG>(0, (work.bottom - work.top - (outer.bottom - outer.top)) / 2));
        } else {
            EXPECT_EQ(style, WS_POPUP);
            EXPECT_NE(flags & SDL_WINDOW_BORDERLESS, 0u);
            EXPECT_EQ(outer.left, 0);
            EXPECT_EQ(outer.top, 0);
            // Full screen and a window of the desktop's size share the plain popup style; the
            // extended style and the always-on-top flag are what tell them apart.
            EXPECT_EQ(GetWindowExStyle(window), c.fullScreen ? WS_EX_TOPMOST : WS_EX_APPWINDOW);
            EXPECT_EQ((flags & SDL_WINDOW_ALWAYS_ON_TOP) != 0, c.fullScreen);
        }
    }
}

TEST_F(MainWindowTest, PointInClientUsesTheAskedSize) {
    CreateMainWindow(320, 200, GameLikeProc, false, "Points");
    struct Case {
        POINT point;
        bool inside;
    };
    // The right and bottom edges are exclusive: at 320 by 200 the last point inside is (319, 199).
    const Case cases[] = {{{0, 0}, true},    {{319, 199}, true}, {{320, 0}, false},
                          {{0, 200}, false}, {{-1, 10}, false},  {{10, -1}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInClient(c.point), c.inside) << c.point.x << "," << c.point.y;
}

TEST_F(MainWindowTest, FramesRunOnlyWhileTheWindowIsActive) {
    CreateMainWindow(320, 200, GameLikeProc, false, "Loop");
    ASSERT_NE(GetMainWindow(), nullptr);
    // The user comes back once the inactive loop has slept a few times (at most ten seconds later).
    const Uint32 windowId = SDL_GetWindowID(SdlWindowOf(GetMainWindow()));
    // The window id is read beforehand and copied in, so this thread uses only the sleep tally and
    // SDL_PushEvent, which may be called from other threads.
    std::thread user([windowId] {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Four sleeps are the fewest the pattern below accepts. After the time limit the event is
        // pushed anyway, so a loop that never sleeps cannot leave this thread waiting for ever.
        while (win32::SleepTally().Count < 4 && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        e.window.windowID = windowId;
        SDL_PushEvent(&e);
    });
    RunMessageLoop(
        [] {
            NoteSleeps();
            loopLog += " F";
            // The first frame takes the focus away and the second destroys the window, so a
            // correct run logs exactly two frames.
            if (++framesRun == 1)
                PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            else
                DestroyWindow(GetMainWindow());
        },
        200);
    user.join();
    // No frame while the window is inactive: the loop sleeps 200 ms after each message of the deactivation
    // and whenever the queue is empty, until the window is active again; the messages of the activation
    // are handled without sleeping and the next frame follows at once.
    EXPECT_TRUE(std::regex_match(loopLog, std::regex(" F A0 S200( S200){3,} A1 F"))) << loopLog;
    // A loop that ends normally unregisters the class itself, unlike one left by a halt.
    EXPECT_FALSE(IsClassRegistered(MainWindowClassName));
}

TEST_F(MainWindowTest, QuitEndsTheLoopWhileInactive) {
    CreateMainWindow(320, 200, GameLikeProc, false, "Quit");
    RunMessageLoop(
        [] {
            loopLog += " F";
            // Both requests are pending when the frame returns. The deactivation is handled first,
            // so the quit reaches a loop that is already inactive.
            PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            PostQuitMessage(0);
        },
        200);
    // The last sleep comes after the last message the window procedure saw, so it is not in the
    // log yet.
    NoteSleeps();
    // Each message of the deactivation is followed by a sleep; the quit ends the loop at once.
    EXPECT_EQ(loopLog, " F A0 S200 S200");
    EXPECT_TRUE(LoopInactive);
}

TEST_F(MainWindowTest, ClosingTheWindowEndsTheLoop) {
    CreateMainWindow(320, 200, GameLikeProc, false, "Close");
    RunMessageLoop(
        [] {
            if (++framesRun == 3)
                PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
        },
        200);
    EXPECT_EQ(framesRun, 3);
    // WM_CLOSE goes to DefWindowProc, which destroys the window; WM_DESTROY then posts the quit.
    // The whole list is compared, so one extra message reaching the procedure fails the test.
    EXPECT_EQ(messagesSeen, (std::vector<UINT>{WM_CREATE, WM_SETICON, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(MainWindow));
}

TEST_F(MainWindowTest, ShutdownAfterAHaltInsideTheLoopReleasesMutexAndClass) {
    std::string title = UniqueTitle("Halted");
    SystemStartup();
    // Besides answering, this call leaves the mutex named by the title in place, and the last
    // check needs it to have existed.
    ASSERT_FALSE(IsAlreadyRunning(title));
    CreateMainWindow(320, 200, GameLikeProc, false, title);
    // The halt leaves the loop before its own cleanup, so the class is still registered and
    // SystemShutdown has to release it.
    EXPECT_HALT(RunMessageLoop([] { FatalError("frame failed"); }, 200), "frame failed");
    EXPECT_TRUE(IsClassRegistered(MainWindowClassName));
    SystemShutdown();
    EXPECT_FALSE(IsClassRegistered(MainWindowClassName));
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, false, title), nullptr);
}

// Child side of the next test: a second start of the program.
TEST(MainWindowChild, SecondCopy) {
    std::string title = ChildArgument();
    if (title.empty())
        GTEST_SKIP() << "runs only as the child process of SecondCopyFocusesTheFirstAndEnds";
    // A failed check here makes the child exit with a non-zero code, which the parent sees through
    // Wait.
    EXPECT_TRUE(IsAlreadyRunning(title));
    EXPECT_EQ(GetMainWindow(), nullptr);
    ResetMainWindowModule();
}

TEST_F(MainWindowTest, SecondCopyFocusesTheFirstAndEnds) {
    std::string title = UniqueTitle("Single");
    ASSERT_FALSE(IsAlreadyRunning(title));
    CreateMainWindow(320, 200, GameLikeProc, false, title);
    ASSERT_NE(GetMainWindow(), nullptr);
    messagesSeen.clear();

    ChildProcess second("MainWindowChild.SecondCopy", title);
    ASSERT_TRUE(second.Started());
    // The parent handles no messages during this wait, so the second copy must finish without an
    // answer from the first.
    EXPECT_EQ(second.Wait(), 0);

    // The request waits in the socket until the first copy reads its queue.
    bool focused = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!focused && std::chrono::steady_clock::now() < deadline) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&msg);
            // Once seen, the focus message stays noted, whatever messages follow it in the queue.
            focused = focused || (msg.message == WM_SETFOCUS && msg.hwnd == GetMainWindow());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(focused);
    EXPECT_NE(SDL_GetWindowFlags(SdlWindowOf(GetMainWindow())) & SDL_WINDOW_SHOWN, 0u);
}

TEST_F(MainWindowTest, SecondCopyWithoutARunningWindowStillEnds) {
    std::string title = UniqueTitle("NoWindow");
    // Holding the mutex alone plays a first copy that has no window. It is closed only after the
    // check, because the name must exist while IsAlreadyRunning looks for it.
    HANDLE other = CreateMutex(title, true);
    EXPECT_TRUE(IsAlreadyRunning(title));
    CloseHandle(other);
}
