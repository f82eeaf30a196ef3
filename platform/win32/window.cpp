/*
 * Implements Win32-style window classes, windows, icons, cursors and monitors on SDL2. A class has
 * to be registered before CreateWindowEx can use it; that call starts video if needed, makes the
 * SDL window and puts its object into the file-level list that decides whether a handle is live.
 * Callers speak in outer rectangles while SDL works in client areas, so the geometry calls add or
 * subtract a frame, either modelled from the style or reported by the window manager. Messages run
 * synchronously through SendMessage to the class's procedure, or to DefWindowProc without one. The
 * shared tables have no lock.
 */
#include "platform/win32/window.h"

#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/system_info.h"
#include "platform/win32/window_internal.h"

#include <algorithm>
#include <map>
#include <memory>

namespace win32 {

struct IconObject {
    SDL_Surface* surface = nullptr;
};

struct CursorObject {
    SDL_Cursor* cursor = nullptr;
};

namespace {

// Frees the SDL cursor before the wrapper that points to it. The outer pointer needs no check,
// because unique_ptr calls its deleter only for a non-null pointer.
struct CursorDeleter {
    void operator()(CursorObject* cursor) const {
        if (cursor->cursor != nullptr)
            SDL_FreeCursor(cursor->cursor);
        delete cursor;
    }
};

struct IconDeleter {
    void operator()(IconObject* icon) const {
        if (icon->surface != nullptr)
            SDL_FreeSurface(icon->surface);
        delete icon;
    }
};

// Holds copies keyed by class name. A window copies the procedure and small icon out of its entry
// when it is created, so it does not depend on the entry afterwards.
std::map<std::string, WNDCLASS> classes;
// Owns the icons; callers get raw pointers, which stay valid until ResetWindowLayer clears the
// map.
std::map<std::string, std::unique_ptr<IconObject, IconDeleter>> icons;
std::map<std::string, std::unique_ptr<CursorObject, CursorDeleter>> cursors;
// Borrows its handles from the cursors map and must not free them. A stored null means the
// standard arrow.
std::map<std::string, HCURSOR> classCursors;
// Holds the live windows in creation order. The pointers are owning in effect: DestroyWindowObject
// takes a window out of the list and deletes it.
std::vector<WindowObject*> windows;
// Stands for the desktop by its address alone. It is never put in the windows list, so LocalWindow
// rejects it and calls that support it must compare against its address first.
WindowObject desktopWindow;
std::string layerError;
int headlessDesktopWidth = 0;
int headlessDesktopHeight = 0;

// The bounds of a display; the primary display of a headless driver takes the size a test set (its work
// area is then the whole display).
bool DisplayBounds(int display, SDL_Rect& bounds, bool* set = nullptr) {
    // Cleared before anything can fail, so the caller reads a defined value even when the function
    // returns false.
    if (set != nullptr)
        *set = false;
    if (SDL_GetDisplayBounds(display, &bounds) != 0)
        return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless =
        driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    // Both dimensions must be positive for the override to apply; the position still comes from
    // the driver.
    if (display == 0 && headless && headlessDesktopWidth > 0 && headlessDesktopHeight > 0) {
        bounds.w = headlessDesktopWidth;
        bounds.h = headlessDesktopHeight;
        if (set != nullptr)
            *set = true;
    }
    return true;
}

// CreateWindowEx stores the window object in the SDL window under this key and WindowOfSdl reads
// it back, so both must use the same key.
constexpr const char* kWindowDataKey = "win32.window";

// The frame that a style adds around the client area when the system cannot tell: a thin border, the
// edges of the extended style and a caption bar.
RECT ModelFrame(DWORD style, DWORD exStyle) {
    // WS_CAPTION is two bits, one of which is WS_BORDER. Comparing against the whole mask keeps a
    // window with only WS_BORDER from counting as captioned.
    bool caption = (style & WS_CAPTION) == WS_CAPTION;
    int edge = 0;
    if (caption || (style & WS_BORDER) != 0)
        edge += 1;
    if (caption)
        edge += 2;
    if ((style & WS_THICKFRAME) != 0)
        edge += 4;
    if (caption && (exStyle & WS_EX_WINDOWEDGE) != 0)
        edge += 1;
    if ((exStyle & WS_EX_CLIENTEDGE) != 0)
        edge += 2;
    RECT frame;
    frame.left = edge;
    frame.right = edge;
    frame.bottom = edge;
    // The caption bar adds 22 to the top only. A captioned, resizable window with WS_EX_WINDOWEDGE
    // has an edge of 1 + 2 + 4 + 1 = 8, so its top is 30; a caption alone gives 3 and 25.
    frame.top = edge + (caption ? 22 : 0);
    return frame;
}

// The frame of a live window: the window manager's borders when it reports them, else the model.
RECT FrameOf(const WindowObject* window) {
    RECT frame = ModelFrame(window->style, window->exStyle);
    // Windows without a full caption are created borderless, so the window manager has no borders
    // to report and the model stands.
    if ((window->style & WS_CAPTION) != WS_CAPTION)
        return frame;
    int top = 0, left = 0, bottom = 0, right = 0;
    // A successful call that reports four zeros counts as no answer, and the model frame is kept.
    if (SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) == 0 &&
        top + left + bottom + right > 0) {
        frame.left = left;
        frame.top = top;
        frame.right = right;
        frame.bottom = bottom;
    }
    return frame;
}

// Window text is kept in the active code page, while SDL expects UTF-8 titles; the conversion goes
// through wide characters.
std::string ToUtf8(const std::string& codePageText) {
    return WideToUtf8(CodePageToWide(codePageText));
}

// Turns a handle into a usable object, or sets ERROR_INVALID_WINDOW_HANDLE and returns null. The
// handle is only compared with the list, never dereferenced, so a pointer to a window already
// deleted can be passed in.
WindowObject* LocalWindow(HWND window) {
    if (!detail::IsLocalWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return window;
}

// Tears a window down without sending it a message; DestroyWindow sends WM_DESTROY beforehand,
// ResetWindowLayer does not. Leaving the list comes first, so lookups during the teardown no
// longer find the window. The delete comes last because the helpers still receive the object.
void DestroyWindowObject(WindowObject* window) {
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    detail::CloseFocusListener(window);
    detail::DropQueuedMessages(window);
    if (window->sdl != nullptr) {
        detail::ForgetSystemWindow(window);
        SDL_DestroyWindow(window->sdl);
    }
    delete window;
}

} // namespace

namespace detail {

// Can be called repeatedly: once video is up it returns at once. On failure the reason goes to the
// layer error and video is left uninitialised, so a later call tries again.
bool EnsureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SetLayerError(std::string("no display can be opened (") + SDL_GetError() + ")");
        return false;
    }
    // SDL falls back to a driver without a screen when no display answers; such a driver is used only
    // when it is asked for by name (as the tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    bool headless =
        driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    // With SDL_VIDEODRIVER unset, a fallback to "offscreen" is rejected; with it set to "dummy"
    // and "dummy" running, the driver is accepted. Shutting video down again also keeps the
    // SDL_WasInit checks elsewhere from taking the rejected driver for a display.
    if (headless && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SetLayerError("no display is available (neither DISPLAY nor WAYLAND_DISPLAY names one)");
        return false;
    }
    // Windows are made for OpenGL; the library stays loaded for the run instead of being loaded again
    // with every window.
    SDL_GL_LoadLibrary(nullptr);
    return true;
}

void SetLayerError(const std::string& text) {
    layerError = text;
}

bool IsLocalWindow(HWND window) {
    return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

// Returns a copy, so a caller can destroy windows while walking it. Handles later in the copy may
// have died by then.
std::vector<HWND> LocalWindows() {
    return windows;
}

HWND WindowFromSdlId(uint32_t windowId) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return nullptr;
    SDL_Window* sdl = SDL_GetWindowFromID(windowId);
    return sdl != nullptr ? WindowOfSdl(sdl) : nullptr;
}

} // namespace detail

// Gives null for a handle that is not live and, unlike LocalWindow, leaves the last error alone.
SDL_Window* SdlWindowOf(HWND window) {
    return detail::IsLocalWindow(window) ? window->sdl : nullptr;
}

HWND WindowOfSdl(SDL_Window* window) {
    if (window == nullptr)
        return nullptr;
    // An SDL window without this data yields null, which the list check turns into a null handle.
    auto* object = static_cast<WindowObject*>(SDL_GetWindowData(window, kWindowDataKey));
    return detail::IsLocalWindow(object) ? object : nullptr;
}

// The text stays after a later success; a new failure replaces it and ResetWindowLayer clears it.
std::string WindowLayerError() {
    return layerError;
}

void LeaveTerminationSignals() {
    // A hint, not the environment variable: that one would pass on to every program started from here.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

BOOL RegisterClass(const WNDCLASS& windowClass) {
    if (windowClass.lpszClassName.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (classes.count(windowClass.lpszClassName) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    classes[windowClass.lpszClassName] = windowClass;
    return 1;
}

// Existing windows of the class keep running on their copied procedure. The cursor assignment is
// dropped even when the name turns out to be unknown, and the pointer on screen is not changed
// here.
BOOL UnregisterClass(const std::string& className) {
    classCursors.erase(className);
    if (classes.erase(className) == 0) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return 0;
    }
    return 1;
}

bool IsClassRegistered(const std::string& className) {
    return classes.count(className) != 0;
}

HICON LoadIcon(const std::string& name) {
    auto found = icons.find(name);
    if (found != icons.end())
        return found->second.get();
    // The name must be a bare file name: empty names, path separators and ".." are refused before
    // a path is built, which keeps the lookup in the program's folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
        name.find("..") != std::string::npos)
        return nullptr;
    std::string program = GetModuleFileName();
    // "/opt/game/run" gives "/opt/game/". Without a slash, npos + 1 wraps to 0 and the folder is
    // empty, so the file is looked up relative to the working directory.
    std::string folder = program.substr(0, program.find_last_of('/') + 1);
    SDL_Surface* surface = SDL_LoadBMP((folder + name + ".bmp").c_str());
    // A failed load is not remembered, so a later call with the same name tries the file again.
    if (surface == nullptr)
        return nullptr;
    auto icon = std::unique_ptr<IconObject, IconDeleter>(new IconObject{surface});
    // The raw handle is taken before the move, which leaves the local pointer empty.
    HICON result = icon.get();
    icons[name] = std::move(icon);
    return result;
}

// The cache is keyed by name alone: a second call with another hot spot returns the first cursor
// with its original hot spot.
HCURSOR LoadCursor(const std::string& name, int hotX, int hotY) {
    auto found = cursors.find(name);
    if (found != cursors.end())
        return found->second.get();
    // A cursor needs running video, which this function does not start, so a call before the first
    // window returns null. Icons have no such condition, being plain surfaces in memory.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos ||
        name.find("..") != std::string::npos || SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return nullptr;
    std::string program = GetModuleFileName();
    std::string folder = program.substr(0, program.find_last_of('/') + 1);
    SDL_Surface* surface = SDL_LoadBMP((folder + name + ".bmp").c_str());
    if (surface == nullptr)
        return nullptr;
    SDL_Cursor* sdlCursor = SDL_CreateColorCursor(surface, hotX, hotY);
    // The cursor no longer needs the surface, so it is freed whether or not the creation worked.
    SDL_FreeSurface(surface);
    if (sdlCursor == nullptr)
        return nullptr;
    auto cursor = std::unique_ptr<CursorObject, CursorDeleter>(new CursorObject{sdlCursor});
    HCURSOR result = cursor.get();
    cursors[name] = std::move(cursor);
    return result;
}

BOOL SetClassCursor(const std::string& className, HCURSOR cursor) {
    if (classes.count(className) == 0) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return 0;
    }
    // Stored even when no window of the class exists. GetClassCursor returns null both for a
    // stored null and for a class without an entry.
    classCursors[className] = cursor;
    // The system has one pointer: it takes the cursor of the class whose window is there.
    bool shown = std::any_of(windows.begin(), windows.end(),
                             [&](const WindowObject* w) { return w->className == className; });
    if (shown && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Cursor* sdlCursor = cursor != nullptr ? cursor->cursor : SDL_GetDefaultCursor();
        if (sdlCursor != nullptr)
            SDL_SetCursor(sdlCursor);
    }
    return 1;
}

HCURSOR GetClassCursor(const std::string& className) {
    auto found = classCursors.find(className);
    return found == classCursors.end() ? nullptr : found->second;
}

namespace {

// The window's own buffers can stand for a device's back buffer (8-bit red, green and blue) and its
// 24-bit depth, 8-bit stencil surface, so that the device draws into the window without a copy at each
// present; where the system has no such buffers, the window takes what it has.
SDL_Window* CreateGLWindow(const char* title, int x, int y, int width, int height, Uint32 flags) {
    // The first pass asks for 8 bits per colour, 24-bit depth and 8-bit stencil. The second drops
    // the colour and stencil minimums to 0 and asks for 16-bit depth.
    for (int colour : {8, 0}) {
        if (colour == 0)
            SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, colour);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colour);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, colour);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, colour == 0 ? 16 : 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, colour);
        SDL_Window* made = SDL_CreateWindow(title, x, y, width, height, flags);
        // The second pass returns its result even when it is null, so SDL_GetError then describes
        // the less demanding attempt.
        if (made != nullptr || colour == 0)
            return made;
    }
    return nullptr;
}

} // namespace

HWND CreateWindowEx(DWORD exStyle, const std::string& className, const std::string& windowName, DWORD style,
                    int x, int y, int width, int height) {
    auto found = classes.find(className);
    if (found == classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (!detail::EnsureVideo()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // No window exists yet to ask for its borders, so the frame comes from the style. With a
    // caption alone, an 800 x 600 window at (100, 100) gets a client area of 794 x 572 at (103,
    // 125).
    RECT frame = ModelFrame(style, exStyle);
    // A size smaller than its own frame would give zero or less; the client area is held at 1
    // pixel or more.
    int clientWidth = std::max(1, width - frame.left - frame.right);
    int clientHeight = std::max(1, height - frame.top - frame.bottom);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if ((style & WS_VISIBLE) == 0)
        flags |= SDL_WINDOW_HIDDEN;
    if ((style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    if ((style & WS_THICKFRAME) != 0)
        flags |= SDL_WINDOW_RESIZABLE;
    if ((exStyle & WS_EX_TOPMOST) != 0)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    SDL_Window* sdl = CreateGLWindow(ToUtf8(windowName).c_str(), x + frame.left, y + frame.top, clientWidth,
                                     clientHeight, flags);
    if (sdl == nullptr) {
        detail::SetLayerError(std::string("the window cannot be created (") + SDL_GetError() + ")");
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto* window = new WindowObject();
    window->sdl = sdl;
    window->className = className;
    window->title = windowName;
    window->style = style;
    window->exStyle = exStyle;
    window->proc = found->second.lpfnWndProc;
    window->smallIcon = found->second.hIconSm;
    SDL_SetWindowData(sdl, kWindowDataKey, window);
    // The window must be listed before WM_CREATE is sent, because SendMessage ignores handles that
    // LocalWindow does not find. The procedure can therefore use the handle with the other calls
    // while it handles WM_CREATE.
    windows.push_back(window);
    detail::WatchSystemWindow(window);
    // A procedure that answers -1 refuses the window. It still receives WM_DESTROY, since the
    // cleanup goes through DestroyWindow.
    if (SendMessage(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // An untitled window gets no listener; FindWindow likewise never searches other processes for
    // an empty caption.
    if (!windowName.empty())
        detail::OpenFocusListener(window);
    return window;
}

BOOL DestroyWindow(HWND window) {
    WindowObject* object = LocalWindow(window);
    if (object == nullptr || object->destroying)
        return 0;
    // Set before the message goes out: a DestroyWindow call from inside the WM_DESTROY handler
    // then returns 0 instead of deleting the object twice, and FindWindow skips the window. The
    // handle stays live until the handler returns.
    object->destroying = true;
    SendMessage(object, WM_DESTROY, 0, 0);
    DestroyWindowObject(object);
    return 1;
}

bool IsWindow(HWND window) {
    if (window == nullptr)
        return false;
    return detail::IsLocalWindow(window) || detail::IsRemoteWindow(window);
}

HWND FindWindow(const std::string& className, const std::string& windowName) {
    for (WindowObject* window : windows) {
        if (!window->destroying && window->className == className && window->title == windowName)
            return window;
    }
    // Beyond this point only the caption is matched; the class name plays no part in the search of
    // other processes.
    if (windowName.empty())
        return nullptr;
    return detail::FindRemoteWindow(windowName);
}

BOOL ShowWindow(HWND window, int command) {
    // For a window of another process the result says whether the request was sent, not whether
    // the window was visible before.
    if (detail::IsRemoteWindow(window))
        return detail::SendFocusRequest(window, detail::kFocusRequestShow, static_cast<uint32_t>(command))
                   ? 1
                   : 0;
    WindowObject* object = LocalWindow(window);
    if (object == nullptr)
        return 0;
    // Read before the switch changes anything, because the return value is the previous
    // visibility.
    BOOL wasVisible = (SDL_GetWindowFlags(object->sdl) & SDL_WINDOW_SHOWN) != 0 ? 1 : 0;
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(object->sdl);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        SDL_ShowWindow(object->sdl);
        SDL_MinimizeWindow(object->sdl);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        SDL_ShowWindow(object->sdl);
        SDL_RestoreWindow(object->sdl);
        SDL_RaiseWindow(object->sdl);
        break;
    // Other commands, SW_SHOW among them, show the window without restoring or raising it.
    default:
        SDL_ShowWindow(object->sdl);
        break;
    }
    return wasVisible;
}

// Only checks the handle; no WM_PAINT is sent.
BOOL UpdateWindow(HWND window) {
    return LocalWindow(window) != nullptr ? 1 : 0;
}

HWND GetDesktopWindow() {
    return &desktopWindow;
}

void SetHeadlessDesktopSize(int width, int height) {
    headlessDesktopWidth = width;
    headlessDesktopHeight = height;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (rect == nullptr)
        return 0;
    // Has to come before LocalWindow, which would reject the desktop handle.
    if (window == &desktopWindow) {
        if (!detail::EnsureVideo())
            return 0;
        SDL_Rect bounds;
        if (!DisplayBounds(0, bounds))
            return 0;
        *rect = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        return 1;
    }
    WindowObject* object = LocalWindow(window);
    if (object == nullptr)
        return 0;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(object->sdl, &x, &y);
    SDL_GetWindowSize(object->sdl, &w, &h);
    // SDL reports the client area, so the frame is added on each side. A client area of 794 x 572
    // at (103, 125) with frame 3, 25, 3, 3 gives the outer rectangle (100, 100, 900, 700).
    RECT frame = FrameOf(object);
    *rect = RECT{x - frame.left, y - frame.top, x + w + frame.right, y + h + frame.bottom};
    return 1;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    WindowObject* object = LocalWindow(window);
    if (object == nullptr || rect == nullptr)
        return 0;
    int w = 0, h = 0;
    SDL_GetWindowSize(object->sdl, &w, &h);
    *rect = RECT{0, 0, w, h};
    return 1;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, bool) {
    WindowObject* object = LocalWindow(window);
    if (object == nullptr)
        return 0;
    // Uses the live window's frame rather than the model, as GetWindowRect does, so a rectangle
    // read there can be passed back here as position and size. The repaint flag is ignored.
    RECT frame = FrameOf(object);
    SDL_SetWindowSize(object->sdl, std::max(1, width - frame.left - frame.right),
                      std::max(1, height - frame.top - frame.bottom));
    SDL_SetWindowPosition(object->sdl, x + frame.left, y + frame.top);
    return 1;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, bool, DWORD exStyle) {
    if (rect == nullptr)
        return 0;
    // Uses the same model as CreateWindowEx, so the two cancel out. With a caption alone, (0, 0,
    // 800, 600) becomes (-3, -25, 803, 603), and a window created 806 x 628 gets its 800 x 600
    // client area back. The menu flag adds nothing.
    RECT frame = ModelFrame(style, exStyle);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return 1;
}

DWORD GetWindowStyle(HWND window) {
    WindowObject* object = LocalWindow(window);
    // 0 is also a possible style; an invalid handle differs by setting the last error.
    return object != nullptr ? object->style : 0;
}

DWORD GetWindowExStyle(HWND window) {
    WindowObject* object = LocalWindow(window);
    return object != nullptr ? object->exStyle : 0;
}

std::string GetWindowText(HWND window) {
    // Checked first because LocalWindow would reject a window of another process.
    if (detail::IsRemoteWindow(window))
        return window->title;
    WindowObject* object = LocalWindow(window);
    return object != nullptr ? object->title : std::string();
}

HICON GetWindowIcon(HWND window, WPARAM which) {
    WindowObject* object = LocalWindow(window);
    if (object == nullptr)
        return nullptr;
    return which == ICON_BIG ? object->bigIcon : object->smallIcon;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) {
    if (!detail::EnsureVideo())
        return 0;
    int display = -1;
    if (detail::IsLocalWindow(window))
        display = SDL_GetWindowDisplayIndex(window->sdl);
    if (display < 0) {
        // With MONITOR_DEFAULTTONULL a handle without a display gives 0, except for the desktop
        // window. The other flags, MONITOR_DEFAULTTONEAREST included, fall back to the primary
        // display.
        if (flags == MONITOR_DEFAULTTONULL && window != &desktopWindow)
            return 0;
        display = 0;
    }
    return static_cast<HMONITOR>(display) + 1;
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info) {
    if (monitor == 0 || info == nullptr || !detail::EnsureVideo())
        return 0;
    // Undoes the offset of MonitorFromWindow: handle 1 is display 0. A number SDL does not know
    // fails in DisplayBounds.
    int display = static_cast<int>(monitor - 1);
    SDL_Rect bounds, usable;
    bool set = false;
    if (!DisplayBounds(display, bounds, &set))
        return 0;
    // With a test's size in force the driver's usable area would not match it, so the work area is
    // the whole display; the same fallback serves when SDL cannot tell.
    if (set || SDL_GetDisplayUsableBounds(display, &usable) != 0)
        usable = bounds;
    info->rcMonitor = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    info->rcWork = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    info->dwFlags = display == 0 ? 1 : 0;
    return 1;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (detail::IsRemoteWindow(window)) {
        if (message == WM_SETFOCUS)
            detail::SendFocusRequest(window, detail::kFocusRequestMessage, message);
        return 0;
    }
    WindowObject* object = LocalWindow(window);
    if (object == nullptr)
        return 0;
    // Runs on the caller's stack, and the procedure may destroy the window before it returns, so
    // the object is not touched afterwards.
    if (object->proc != nullptr)
        return object->proc(object, message, wParam, lParam);
    return DefWindowProc(object, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowObject* object = LocalWindow(window);
    if (object == nullptr)
        return 0;
    switch (message) {
    case WM_CLOSE:
        // The window is deleted by the time this returns; a procedure that passes WM_CLOSE on must
        // not use the handle afterwards.
        DestroyWindow(object);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam internally, so they are masked off: 0xF063
        // still counts as SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_SCREENSAVE:
            // Nobody objected: the screen saver may start.
            SDL_EnableScreenSaver();
            return 0;
        case SC_CLOSE:
            // Goes back through the window's procedure, so a program that handles WM_CLOSE itself
            // can keep the window open.
            SendMessage(object, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            SDL_MinimizeWindow(object->sdl);
            return 0;
        case SC_RESTORE:
            SDL_RestoreWindow(object->sdl);
            return 0;
        default:
            return 0;
        }
    case WM_SETICON: {
        // The replaced handle is returned to the sender and not freed, since the icons map owns
        // what LoadIcon hands out.
        HICON previous = wParam == ICON_BIG ? object->bigIcon : object->smallIcon;
        auto* icon = reinterpret_cast<HICON>(lParam);
        if (wParam == ICON_BIG)
            object->bigIcon = icon;
        else
            object->smallIcon = icon;
        // Both sizes set the one SDL window icon, so the later message wins. A null icon clears
        // the stored handle but leaves the displayed icon as it is.
        if (icon != nullptr && icon->surface != nullptr)
            SDL_SetWindowIcon(object->sdl, icon->surface);
        return reinterpret_cast<LRESULT>(previous);
    }
    default:
        return 0;
    }
}

void ResetWindowLayer() {
    while (!windows.empty()) {
        WindowObject* window = windows.back();
        // Removes the window from the list, which is what ends the loop. Windows go before the
        // icons because they hold icon handles.
        DestroyWindowObject(window);
    }
    classes.clear();
    icons.clear();
    classCursors.clear();
    // The pointer goes back to the standard arrow before the cursors are freed, so SDL is not left
    // showing one that is about to be destroyed.
    if (!cursors.empty() && SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDefaultCursor() != nullptr)
        SDL_SetCursor(SDL_GetDefaultCursor());
    cursors.clear();
    layerError.clear();
    headlessDesktopWidth = headlessDesktopHeight = 0;
    detail::ResetFocusChannel();
    detail::ResetMessageQueue();
    detail::ResetSystemWindows();
}

} // namespace win32
