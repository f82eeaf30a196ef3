// The window layer: window classes, windows and their placement, the message queue and the cursor,
// shaped after the Win32 calls the game makes and built on SDL2. Message numbers, styles and
// parameters carry the published values. Windows live on the main thread; PostMessage and
// PostQuitMessage may be called from any thread.
#pragma once

#include "platform/win32/types.h"

#include <string>

namespace win32 {

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_USER = 0x0400;

// WM_ACTIVATE states (low word of wParam; the high word is non-zero while the window is minimised).
constexpr UINT WA_INACTIVE = 0;
constexpr UINT WA_ACTIVE = 1;
constexpr UINT WA_CLICKACTIVE = 2;

// WM_SYSCOMMAND commands.
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;
constexpr UINT SC_SCREENSAVE = 0xF140;

// Key and button flags in the wParam of mouse messages.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;
// One notch of the wheel.
constexpr int WHEEL_DELTA = 120;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// PeekMessage removal.
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;

// Icons.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
struct IconObject;
using HICON = IconObject*;

// Cursors.
struct CursorObject;
using HCURSOR = CursorObject*;

// Monitors: 0 is none, otherwise the display's number plus 1.
using HMONITOR = uintptr_t;
constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
struct MONITORINFO {
    RECT rcMonitor;
    RECT rcWork; // the monitor without task bars and docks
    DWORD dwFlags = 0;
};

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    HICON hIcon = nullptr;
    HICON hIconSm = nullptr;
    std::string lpszClassName;
};

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

constexpr WORD LOWORD(uintptr_t value) {
    return static_cast<WORD>(value & 0xFFFF);
}
constexpr WORD HIWORD(uintptr_t value) {
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
constexpr int GET_X_LPARAM(LPARAM lParam) {
    return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
}
constexpr int GET_Y_LPARAM(LPARAM lParam) {
    return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lParam)));
}
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM wParam) {
    return static_cast<int16_t>(HIWORD(wParam));
}
constexpr LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
constexpr WPARAM MAKEWPARAM(int low, int high) {
    return static_cast<WPARAM>(static_cast<uint32_t>(MAKELPARAM(low, high)));
}

// Classes. RegisterClass fails (0, ERROR_CLASS_ALREADY_EXISTS) for a name already registered.
BOOL RegisterClass(const WNDCLASS& windowClass);
BOOL UnregisterClass(const std::string& className);
bool IsClassRegistered(const std::string& className);

// An icon from the image file name + ".bmp" in the program's folder; nullptr when there is none.
HICON LoadIcon(const std::string& name);

// A cursor from the image file name + ".bmp" in the program's folder (24-bit, or 32-bit with alpha),
// its hot spot at (hotX, hotY) of the image; nullptr when there is none. Each name is loaded once and
// kept until the layer is reset.
HCURSOR LoadCursor(const std::string& name, int hotX, int hotY);
// The cursor shown over the windows of a registered class; nullptr is the standard arrow. False for a
// class that is not registered.
BOOL SetClassCursor(const std::string& className, HCURSOR cursor);
HCURSOR GetClassCursor(const std::string& className);

// Creates a window of a registered class. x, y, width and height are the outer rectangle, frame
// included; the frame follows from the style. Sends WM_CREATE. nullptr when the class is unknown or
// no window can be made (no display): GetLastError and WindowLayerError say why.
HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& windowName, DWORD style,
                    int x, int y, int width, int height);
// Sends WM_DESTROY, then destroys the window and drops its queued messages.
BOOL DestroyWindow(HWND window);
// True for a live window of this process or a window of another process found by FindWindow.
bool IsWindow(HWND window);
// A window of this process with that class and caption; otherwise the running window of another
// process whose caption is windowName. nullptr when there is none.
HWND FindWindow(const std::string& className, const std::string& windowName);

BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, bool repaint);
// Grows a client rectangle into the window rectangle of the style.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, bool menu, DWORD exStyle);
DWORD GetWindowStyle(HWND window);
DWORD GetWindowExStyle(HWND window);
std::string GetWindowText(HWND window);
HICON GetWindowIcon(HWND window, WPARAM which);
// The desktop window: its rectangle is the primary display's.
HWND GetDesktopWindow();
// SDL's headless video drivers (the tests' offscreen driver) report one fixed primary display; a test
// sets the size it reports here, so that code asking for the screen's size sees a small or a large one
// (0 x 0: the driver's own). A display with a screen behind it always reports its own size.
void SetHeadlessDesktopSize(int width, int height);

HMONITOR MonitorFromWindow(HWND window, DWORD flags);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);

// The message queue of the main thread: SDL's events become window messages as they are read.
BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Adds the WM_CHAR that a key press of Backspace, Tab, Enter, Escape or Ctrl+letter gives; typed
// text arrives as WM_CHAR by itself, one byte of the active code page per character.
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessage(const MSG* message);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Windows of this process: the window procedure runs at once. A window of another process gets only
// the focus message, without an answer.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT with the code is read once nothing else is queued.
void PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Cursor: the display count (shown while it is 0 or more) and the pointer in screen coordinates.
int ShowCursor(bool show);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);

// The text of the last failure to set up the display or create a window.
std::string WindowLayerError();

// For a program that reads no quit messages: the window layer leaves the termination signals to it.
// Call before the first window. It holds for this process alone; the programs it starts (the game,
// which turns the signals into WM_QUIT) are not touched.
void LeaveTerminationSignals();

// The program's last work when its X connection breaks (the server went away): nothing can be drawn or
// closed any more, so the message loop does not run again. The procedure runs once, from the moment
// Xlib finds the connection broken, and the process then ends at once with the status it returns,
// without the exit-time destructors. Without a procedure the status is 1. (A window destroyed by another
// client, the connection whole, closes as by the player: WM_CLOSE.)
using LostDisplayProc = int (*)();
void SetLostDisplayProc(LostDisplayProc proc);

// Test support: destroys every window without messages, forgets classes, icons and queued messages.
void ResetWindowLayer();

} // namespace win32
