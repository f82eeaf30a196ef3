// The main thread's message queue: posted messages, SDL's events translated into window messages as
// they are read, the focus requests of other copies, and the quit message. Also the cursor, whose
// position the translation keeps track of.
#include "platform/win32/code_page.h"
#include "platform/win32/last_error.h"
#include "platform/win32/sdl_window.h"
#include "platform/win32/system_info.h"
#include "platform/win32/virtual_keys.h"
#include "platform/win32/window_internal.h"

#include <deque>
#include <mutex>

namespace win32 {
namespace {

std::mutex queueMutex;
std::deque<MSG> queue;
bool quitPending = false;
int quitCode = 0;

// The pointer as the translated events last placed it, in screen coordinates.
POINT pointer;
bool pointerKnown = false;
// Mouse buttons held, as MK_ flags, by the translated button events.
UINT buttonsHeld = 0;
int cursorCount = 0;

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool front = false) {
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = timeGetTime();
    msg.pt = pointer;
    std::lock_guard lock(queueMutex);
    if (front)
        queue.push_front(msg);
    else
        queue.push_back(msg);
}

// Pointer movement as the system reports it: a move that follows a move of the same window with the
// same buttons replaces it, so that the queue holds the newest position once, however fast the
// pointer moves while the program sleeps.
void PostMouseMove(HWND window, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard lock(queueMutex);
        if (!queue.empty()) {
            MSG& last = queue.back();
            if (last.message == WM_MOUSEMOVE && last.hwnd == window && last.wParam == wParam) {
                last.lParam = lParam;
                last.time = timeGetTime();
                last.pt = pointer;
                return;
            }
        }
    }
    Post(window, WM_MOUSEMOVE, wParam, lParam);
}

POINT ClientOrigin(HWND window) {
    POINT origin;
    SDL_GetWindowPosition(window->sdl, &origin.x, &origin.y);
    return origin;
}

UINT KeyFlags() {
    SDL_Keymod mod = SDL_GetModState();
    UINT flags = buttonsHeld;
    if ((mod & KMOD_SHIFT) != 0)
        flags |= MK_SHIFT;
    if ((mod & KMOD_CTRL) != 0)
        flags |= MK_CONTROL;
    return flags;
}

UINT ButtonFlag(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return MK_MBUTTON;
    default:
        return 0;
    }
}

void TrackPointer(HWND window, int x, int y) {
    POINT origin = ClientOrigin(window);
    pointer.x = origin.x + x;
    pointer.y = origin.y + y;
    pointerKnown = true;
}

void TranslateKey(const SDL_KeyboardEvent& e) {
    HWND window = detail::WindowFromSdlId(e.windowID);
    if (window == nullptr)
        return;
    SDL_Keymod mod = static_cast<SDL_Keymod>(e.keysym.mod);
    KeyCode key = KeyFromScancode(e.keysym.scancode, (mod & KMOD_NUM) != 0);
    if (key.virtualKey == 0)
        return;
    bool down = e.type == SDL_KEYDOWN;
    // Alt without Ctrl (Ctrl+Alt is AltGr on many keyboards) and F10 make system keys.
    bool altHeld = (mod & KMOD_ALT) != 0 && (mod & KMOD_CTRL) == 0;
    bool system = altHeld || key.virtualKey == VK_F1 + 9 || key.virtualKey == VK_MENU;
    uint32_t lParam = 1u | ((key.scanCode & 0xFFu) << 16);
    if (key.extended)
        lParam |= 1u << 24;
    if (altHeld)
        lParam |= 1u << 29;
    if (!down)
        lParam |= (1u << 30) | (1u << 31);
    else if (e.repeat != 0)
        lParam |= 1u << 30;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Post(window, message, key.virtualKey, static_cast<LPARAM>(lParam));
}

void TranslateText(const SDL_TextInputEvent& e) {
    HWND window = detail::WindowFromSdlId(e.windowID);
    if (window == nullptr)
        return;
    // The game's window is an 8-bit window: each typed character arrives as its byte in the active
    // code page. A character the page lacks (one outside UTF-16's first plane included) is not passed
    // on: a field never receives a '?' in its place.
    std::u16string typed = Utf8ToWide(e.text);
    for (size_t i = 0; i < typed.size(); ++i) {
        char16_t unit = typed[i];
        bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < typed.size() && typed[i + 1] >= 0xDC00 &&
                    typed[i + 1] < 0xE000;
        if (pair) {
            ++i;
            continue;
        }
        const unsigned char byte = WideCharToCodePage(unit);
        if (byte == '?' && unit != u'?')
            continue;
        Post(window, WM_CHAR, byte, 1);
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
    HWND window = detail::WindowFromSdlId(e.windowID);
    if (window == nullptr)
        return;
    bool minimized = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0;
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        Post(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // A part of the window was uncovered: the window draws itself again.
        Post(window, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Post(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimized ? 1 : 0), 0);
        Post(window, WM_SETFOCUS, 0, 0);
        // The active window is asked whether the screen saver may start; the default procedure
        // allows it, a window that swallows the command keeps it away while it is active.
        SDL_DisableScreenSaver();
        Post(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Only the active window is asked about the screen saver.
        SDL_EnableScreenSaver();
        Post(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimized ? 1 : 0), 0);
        Post(window, WM_KILLFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        // Without a global pointer query the pointer counts as just outside the client area.
        if (pointerKnown) {
            POINT origin = ClientOrigin(window);
            pointer.x = origin.x - 1;
            pointer.y = origin.y - 1;
        }
        break;
    default:
        break;
    }
}

void TranslateEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(e.key);
        break;
    case SDL_TEXTINPUT:
        TranslateText(e.text);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window);
        break;
    case SDL_MOUSEMOTION: {
        HWND window = detail::WindowFromSdlId(e.motion.windowID);
        if (window == nullptr)
            break;
        TrackPointer(window, e.motion.x, e.motion.y);
        UINT held = 0;
        if ((e.motion.state & SDL_BUTTON_LMASK) != 0)
            held |= MK_LBUTTON;
        if ((e.motion.state & SDL_BUTTON_RMASK) != 0)
            held |= MK_RBUTTON;
        if ((e.motion.state & SDL_BUTTON_MMASK) != 0)
            held |= MK_MBUTTON;
        buttonsHeld = held;
        PostMouseMove(window, KeyFlags(), MAKELPARAM(e.motion.x, e.motion.y));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        HWND window = detail::WindowFromSdlId(e.button.windowID);
        UINT flag = ButtonFlag(e.button.button);
        if (window == nullptr || flag == 0)
            break;
        TrackPointer(window, e.button.x, e.button.y);
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (down)
            buttonsHeld |= flag;
        else
            buttonsHeld &= ~flag;
        UINT message = flag == MK_LBUTTON   ? WM_LBUTTONDOWN
                       : flag == MK_RBUTTON ? WM_RBUTTONDOWN
                                            : WM_MBUTTONDOWN;
        if (!down)
            message += 1; // each button's up message follows its down message
        Post(window, message, KeyFlags(), MAKELPARAM(e.button.x, e.button.y));
        break;
    }
    case SDL_MOUSEWHEEL: {
        HWND window = detail::WindowFromSdlId(e.wheel.windowID);
        if (window == nullptr || e.wheel.y == 0)
            break;
        int delta = e.wheel.y * WHEEL_DELTA;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            delta = -delta;
        // The wheel message carries the pointer in screen coordinates.
        POINT at = pointer;
#if SDL_VERSION_ATLEAST(2, 26, 0)
        TrackPointer(window, e.wheel.mouseX, e.wheel.mouseY);
        at = pointer;
#endif
        Post(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(KeyFlags()), delta), MAKELPARAM(at.x, at.y));
        break;
    }
    case SDL_SYSWMEVENT:
        detail::TranslateSystemEvent(e.syswm.msg);
        break;
    case SDL_QUIT:
        for (HWND window : detail::LocalWindows())
            Post(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void PumpEvents() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0)
            TranslateEvent(event);
    }
    detail::PollFocusListeners();
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window != nullptr && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

} // namespace

namespace detail {

void DropQueuedMessages(HWND window) {
    std::lock_guard lock(queueMutex);
    std::erase_if(queue, [window](const MSG& msg) { return msg.hwnd == window; });
}

void ResetMessageQueue() {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    std::lock_guard lock(queueMutex);
    queue.clear();
    quitPending = false;
    quitCode = 0;
    pointer = POINT{};
    pointerKnown = false;
    buttonsHeld = 0;
    if (cursorCount != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_ShowCursor(SDL_ENABLE);
    cursorCount = 0;
}

} // namespace detail

BOOL PeekMessage(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT remove) {
    if (message == nullptr)
        return 0;
    PumpEvents();
    std::lock_guard lock(queueMutex);
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax))
            continue;
        *message = *it;
        if ((remove & PM_REMOVE) != 0)
            queue.erase(it);
        return 1;
    }
    bool quitWanted = (filterMin == 0 && filterMax == 0) || (filterMin <= WM_QUIT && WM_QUIT <= filterMax);
    if (quitPending && window == nullptr && quitWanted) {
        *message = MSG{};
        message->message = WM_QUIT;
        message->wParam = static_cast<WPARAM>(quitCode);
        message->time = timeGetTime();
        message->pt = pointer;
        if ((remove & PM_REMOVE) != 0)
            quitPending = false;
        return 1;
    }
    return 0;
}

BOOL TranslateMessage(const MSG* message) {
    if (message == nullptr || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return 0;
    if (message->message == WM_SYSKEYDOWN)
        return 1;
    UINT character = 0;
    switch (message->wParam) {
    case VK_BACK:
        character = 8;
        break;
    case VK_TAB:
        character = 9;
        break;
    case VK_RETURN:
        character = 13;
        break;
    case VK_ESCAPE:
        character = 27;
        break;
    default:
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && (SDL_GetModState() & KMOD_CTRL) != 0 &&
            message->wParam >= 'A' && message->wParam <= 'Z')
            character = static_cast<UINT>(message->wParam - 'A' + 1);
        break;
    }
    if (character != 0)
        Post(message->hwnd, WM_CHAR, character, message->lParam, true);
    return 1;
}

LRESULT DispatchMessage(const MSG* message) {
    if (message == nullptr || !detail::IsLocalWindow(message->hwnd))
        return 0;
    return SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && !detail::IsLocalWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Post(window, message, wParam, lParam);
    return 1;
}

void PostQuitMessage(int exitCode) {
    std::lock_guard lock(queueMutex);
    quitPending = true;
    quitCode = exitCode;
}

int ShowCursor(bool show) {
    cursorCount += show ? 1 : -1;
    if (detail::EnsureVideo())
        SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCount;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr || !detail::EnsureVideo())
        return 0;
    // The pointer as the window's events placed it: motion, buttons, the wheel and the leaving of the
    // window. The global query is only a start before the first event; on X it follows the pointer only
    // when a button goes down, so hovering and dragging would see a stale position.
    if (!pointerKnown) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        point->x = x;
        point->y = y;
        return 1;
    }
    *point = pointer;
    return 1;
}

BOOL SetCursorPos(int x, int y) {
    if (!detail::EnsureVideo())
        return 0;
    if (SDL_WarpMouseGlobal(x, y) != 0) {
        SDL_Window* focus = SDL_GetMouseFocus();
        if (focus == nullptr)
            focus = SDL_GetKeyboardFocus();
        HWND window = WindowOfSdl(focus);
        if (window == nullptr) {
            std::vector<HWND> all = detail::LocalWindows();
            window = all.empty() ? nullptr : all.front();
        }
        if (window != nullptr) {
            POINT origin = ClientOrigin(window);
            SDL_WarpMouseInWindow(window->sdl, x - origin.x, y - origin.y);
        }
    }
    pointer = POINT{x, y};
    pointerKnown = true;
    return 1;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (point == nullptr || !detail::IsLocalWindow(window))
        return 0;
    POINT origin = ClientOrigin(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return 1;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (point == nullptr || !detail::IsLocalWindow(window))
        return 0;
    POINT origin = ClientOrigin(window);
    point->x += origin.x;
    point->y += origin.y;
    return 1;
}

} // namespace win32
