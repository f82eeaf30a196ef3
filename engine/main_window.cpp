#include "engine/main_window.h"

#include "engine/frame_pacer.h"
#include "engine/system.h"
#include "platform/win32/kernel_object.h"
#include "platform/win32/last_error.h"
#include "platform/win32/named_mutex.h"
#include "platform/win32/sleep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace win32;

HWND MainWindow = nullptr;
bool LoopActive = false;
bool LoopInactive = false;

namespace {

int32_t clientWidth = 0;
int32_t clientHeight = 0;
bool fullScreenMode = false;
bool loopRunning = false;
HANDLE instanceMutex = nullptr;

// The loop's sleep: the platform's (tests switch its waiting off and read its tally).
void LoopSleep(int32_t ms) {
    win32::Sleep(static_cast<DWORD>(std::max(ms, 0)));
}

TFramePacer pacer;
TFrameDueProc frameDueProc = nullptr;

std::mutex& WakeLock() {
    static std::mutex lock;
    return lock;
}
std::condition_variable& WakeSignal() {
    static std::condition_variable signal;
    return signal;
}
bool wakeRequested = false; // under WakeLock

// The pacing clock: steady time, or for tests a virtual one that moves only by the loop's waits and by
// AdvancePacingClock (its waits then return at once).
std::atomic<bool> virtualPacingClock{false};
std::atomic<int64_t> virtualNow{0};
std::atomic<int64_t> pacingWaited{0};

// The pacing wait is cut into slices of at most this, so that frameDue is asked while waiting.
constexpr int64_t PacingSliceMicroseconds = 4000;

// True when the active loop may run a frame now; otherwise waits (a slice at most) and returns false.
bool FrameMayStart() {
    if (pacer.Rate() == 0)
        return true;
    const int64_t now = PacingClockNow();
    const int64_t wait = pacer.WaitBefore(now);
    if (wait <= 0 || (frameDueProc != nullptr && frameDueProc())) {
        pacer.FrameStarted(now);
        return true;
    }
    PacingWait(std::min(wait, PacingSliceMicroseconds));
    return false;
}

void RegisterMainClass(WNDPROC windowProc) {
    WNDCLASS windowClass;
    windowClass.style = 0;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hIcon = LoadIcon("MAINICON");
    windowClass.hIconSm = windowClass.hIcon;
    windowClass.lpszClassName = MainWindowClassName;
    if (!RegisterClass(windowClass) && IsClassRegistered(MainWindowClassName)) {
        // Left from an earlier window of this run: take the new procedure.
        UnregisterClass(MainWindowClassName);
        RegisterClass(windowClass);
    }
}

// The captioned window: centred on the desktop first, then corrected so that the client area is the
// asked size and the window is centred in the work area of its display.
HWND CreateCaptionedWindow(int32_t width, int32_t height, const RECT& desktop, const std::string& title) {
    constexpr DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    constexpr DWORD exStyle = WS_EX_OVERLAPPEDWINDOW;
    int32_t desktopWidth = desktop.right - desktop.left;
    int32_t desktopHeight = desktop.bottom - desktop.top;
    int32_t x = (desktopWidth - width) / 2;
    int32_t y = (desktopHeight - height) / 2;
    RECT rect{x, y, x + width, y + height};
    AdjustWindowRectEx(&rect, style, false, exStyle);
    int32_t outerWidth = rect.right - rect.left;
    int32_t outerHeight = rect.bottom - rect.top;
    x = (desktopWidth - outerWidth) / 2;
    y = (desktopHeight - outerHeight) / 2;
    HWND window = CreateWindowEx(exStyle, MainWindowClassName, title, style, x, y, outerWidth, outerHeight);
    if (window == nullptr)
        return nullptr;

    RECT client, outer;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    outerWidth = (outer.right - outer.left) + (width - (client.right - client.left));
    outerHeight = (outer.bottom - outer.top) + (height - (client.bottom - client.top));
    RECT work = GetWorkArea(window);
    x = work.left + ((work.right - work.left) - outerWidth) / 2;
    y = work.top + ((work.bottom - work.top) - outerHeight) / 2;
    // A window larger than the work area keeps its caption and left edge on the screen, so the player can
    // still reach and move it; the client area stays the asked size.
    x = std::max(x, static_cast<int32_t>(work.left));
    y = std::max(y, static_cast<int32_t>(work.top));
    MoveWindow(window, x, y, outerWidth, outerHeight, false);
    return window;
}

} // namespace

void ReleaseInstanceMutex() {
    if (instanceMutex == nullptr)
        return;
    ReleaseMutex(instanceMutex);
    CloseHandle(instanceMutex);
    instanceMutex = nullptr;
}

void EndMessageLoop() {
    if (!loopRunning)
        return;
    loopRunning = false;
    UnregisterClass(MainWindowClassName);
}

void CreateMainWindow(int32_t width, int32_t height, WNDPROC windowProc, bool fullScreen,
                      const std::string& title) {
    RegisterMainClass(windowProc);
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    int32_t desktopWidth = desktop.right - desktop.left;
    int32_t desktopHeight = desktop.bottom - desktop.top;
    // A size outside 1..MaxWindowSide (a negative or damaged option) is taken as the desktop's.
    constexpr int32_t MaxWindowSide = 16384;
    if (width < 1 || width > MaxWindowSide || height < 1 || height > MaxWindowSide) {
        width = desktopWidth;
        height = desktopHeight;
    }
    clientWidth = width;
    clientHeight = height;
    fullScreenMode = fullScreen;

    if (fullScreen)
        MainWindow = CreateWindowEx(WS_EX_TOPMOST, MainWindowClassName, title, WS_POPUP, 0, 0, desktopWidth,
                                    desktopHeight);
    else if (width == desktopWidth && height == desktopHeight)
        MainWindow =
            CreateWindowEx(WS_EX_APPWINDOW, MainWindowClassName, title, WS_POPUP, 0, 0, width, height);
    else
        MainWindow = CreateCaptionedWindow(width, height, desktop, title);
    if (MainWindow == nullptr)
        return;

    SendMessage(MainWindow, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(LoadIcon("MAINICON")));
    ShowWindow(MainWindow, SW_SHOWNORMAL);
    UpdateWindow(MainWindow);
}

bool IsAlreadyRunning(const std::string& name) {
    ReleaseInstanceMutex();
    instanceMutex = CreateMutex(name, true);
    if (instanceMutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS)
        return false;
    HWND running = FindWindow(MainWindowClassName, name);
    if (running != nullptr) {
        SendMessage(running, WM_SETFOCUS, 0, 0);
        ShowWindow(running, SW_SHOWNORMAL);
    }
    return true;
}

void RunMessageLoop(TFrameProc frameProc, int32_t sleepMs) {
    loopRunning = true;
    LoopActive = true;
    LoopInactive = false;
    for (;;) {
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            if (msg.message == WM_QUIT)
                break;
            if (LoopInactive)
                LoopSleep(sleepMs);
        } else if (LoopActive) {
            if (frameProc != nullptr && FrameMayStart())
                frameProc();
        } else {
            LoopSleep(sleepMs);
        }
    }
    EndMessageLoop();
}

bool IsPointInClient(POINT point) {
    return point.x >= 0 && point.x < clientWidth && point.y >= 0 && point.y < clientHeight;
}

HWND GetMainWindow() {
    return MainWindow;
}

RECT GetWorkArea(HWND window) {
    MONITORINFO info;
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    if (monitor != 0 && GetMonitorInfo(monitor, &info))
        return info.rcWork;
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    return desktop;
}

void SetFramePacing(int32_t framesPerSecond, TFrameDueProc frameDue) {
    pacer.SetRate(framesPerSecond);
    frameDueProc = frameDue;
}

void WakeMessageLoop() {
    {
        std::lock_guard lock(WakeLock());
        wakeRequested = true;
    }
    WakeSignal().notify_all();
}

void PacingWait(int64_t microseconds) {
    pacingWaited += std::max<int64_t>(microseconds, 0);
    if (virtualPacingClock) {
        virtualNow += std::max<int64_t>(microseconds, 0);
        return;
    }
    std::unique_lock lock(WakeLock());
    WakeSignal().wait_for(lock, std::chrono::microseconds(microseconds), [] { return wakeRequested; });
    wakeRequested = false;
}

int64_t PacingClockNow() {
    if (virtualPacingClock)
        return virtualNow;
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SetVirtualPacingClock(bool on) {
    virtualPacingClock = on;
    virtualNow = 0;
}

void AdvancePacingClock(int64_t microseconds) {
    virtualNow += microseconds;
}

int64_t PacingWaited() {
    return pacingWaited;
}

void ResetMainWindowModule() {
    if (MainWindow != nullptr && IsWindow(MainWindow))
        DestroyWindow(MainWindow);
    MainWindow = nullptr;
    ReleaseInstanceMutex();
    EndMessageLoop();
    UnregisterClass(MainWindowClassName);
    clientWidth = 0;
    clientHeight = 0;
    fullScreenMode = false;
    LoopActive = false;
    LoopInactive = false;
    pacer = TFramePacer();
    frameDueProc = nullptr;
    {
        std::lock_guard lock(WakeLock());
        wakeRequested = false;
    }
    virtualPacingClock = false;
    virtualNow = 0;
    pacingWaited = 0;
}
