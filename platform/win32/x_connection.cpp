// The X connection of the layer's windows. Xlib answers a window destroyed by another client (a request
// on it fails) and a server that goes away (the connection breaks) by ending the process with exit(),
// in the middle of whatever the program was doing, and the exit-time destructors then run over a
// program stopped mid-way. Here both end the program through its own clean-up instead:
// - errors about a window of the layer close that window (WM_CLOSE), as when the player closes it; once
//   one is closed so, the errors of the program's last requests on it (its drawing, its destruction)
//   are expected and dropped;
// - the window's DestroyNotify closes it too, for a program that makes no request on it any more (an
//   inactive game does not draw);
// - a broken connection leaves nothing to draw on and no window to close: SDL's own requests would wait
//   for events that never come. The program's last work that needs no screen (SetLostDisplayProc) runs
//   at once, and the process ends with its status, without the exit-time destructors. A message box
//   waiting on the server when it goes (SDL shows it from a forked process) ends its process at once,
//   and the program finds its own connection broken next.
// Errors of any other kind keep Xlib's and SDL's handling while every window of the layer stands; once one
// is lost, every error on the layer's connection is dropped (the program is ending). Errors on other
// connections always keep theirs.
#include "platform/win32/window_internal.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VELMORA_HAVE_X11)
#define VELMORA_WATCH_X11 1
#include <X11/Xlib.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace win32 {
namespace detail {

#ifdef VELMORA_WATCH_X11

namespace {

// The connection of the layer's windows (SDL's video connection); nullptr before the first X window.
Display* watched = nullptr;
XErrorHandler previousErrorHandler = nullptr;
XIOErrorHandler previousIOErrorHandler = nullptr;
bool handlersInstalled = false;
// A window was destroyed from outside: the program is ending.
bool windowLost = false;
// The connection broke: the program's last work runs.
bool connectionLost = false;
LostDisplayProc lostDisplayProc = nullptr;
// The program's process, which installed the handlers.
pid_t watchingProcess = 0;

HWND WindowOfX(unsigned long id) {
    if (id == 0)
        return nullptr;
    for (HWND window : LocalWindows())
        if (window->systemWindow == id)
            return window;
    return nullptr;
}

// The window is gone from the server: the program is told as by a close of its window, once.
void CloseLostWindow(HWND window) {
    windowLost = true;
    if (window->lost)
        return;
    window->lost = true;
    PostMessage(window, WM_CLOSE, 0, 0);
}

int OnXError(Display* display, XErrorEvent* error) {
    if (display == watched) {
        const bool aboutWindow = error->error_code == BadWindow || error->error_code == BadDrawable;
        if (HWND window = aboutWindow ? WindowOfX(error->resourceid) : nullptr) {
            CloseLostWindow(window);
            return 0;
        }
        if (windowLost)
            return 0;
    }
    return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

// Called by Xlib when a connection breaks; Xlib would print its line and exit() after it.
int OnXIOError(Display*) {
    // A process forked from the program (SDL shows its message boxes from one) leaves the program's work
    // to the program, and a second break while the last work runs ends at once.
    if (getpid() != watchingProcess || connectionLost)
        _exit(1);
    connectionLost = true;
    std::fprintf(stderr, "The connection to the X server is lost: the program ends.\n");
    const int status = lostDisplayProc != nullptr ? lostDisplayProc() : 1;
    std::fflush(nullptr);
    _exit(status);
}

} // namespace

void WatchSystemWindow(WindowObject* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window->sdl == nullptr || SDL_GetWindowWMInfo(window->sdl, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11)
        return;
    window->systemWindow = info.info.x11.window;
    if (!handlersInstalled) {
        previousErrorHandler = XSetErrorHandler(OnXError);
        previousIOErrorHandler = XSetIOErrorHandler(OnXIOError);
        handlersInstalled = true;
        watchingProcess = getpid();
    }
    watched = info.info.x11.display;
    // The window's DestroyNotify arrives as a system event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void ForgetSystemWindow(WindowObject* window) {
    // SDL hides a window before destroying it, and waits for the server's UnmapNotify when it finds the
    // window mapped; for a window that is gone it reads the answer of a failed query and may wait for
    // ever. The notification it would wait for is put into the queue first: the wait, if any, ends at
    // once, and without one SDL drops it as a window's it does not know.
    if (window->systemWindow == 0 || !window->lost || watched == nullptr)
        return;
    XEvent unmapped{};
    unmapped.xunmap.type = UnmapNotify;
    unmapped.xunmap.display = watched;
    unmapped.xunmap.event = window->systemWindow;
    unmapped.xunmap.window = window->systemWindow;
    XPutBackEvent(watched, &unmapped);
}

void TranslateSystemEvent(const SDL_SysWMmsg* message) {
    if (message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& event = message->msg.x11.event;
    if (event.type != DestroyNotify)
        return;
    HWND window = WindowOfX(event.xdestroywindow.window);
    // The layer's own destruction has taken the window out of the list before the server reports it.
    if (window != nullptr && !window->destroying)
        CloseLostWindow(window);
}

void ResetSystemWindows() {
    if (handlersInstalled) {
        XSetErrorHandler(previousErrorHandler);
        XSetIOErrorHandler(previousIOErrorHandler);
    }
    previousErrorHandler = nullptr;
    previousIOErrorHandler = nullptr;
    handlersInstalled = false;
    watched = nullptr;
    windowLost = false;
    connectionLost = false;
    lostDisplayProc = nullptr;
    watchingProcess = 0;
}

#else

void WatchSystemWindow(WindowObject*) {}
void ForgetSystemWindow(WindowObject*) {}
void TranslateSystemEvent(const SDL_SysWMmsg*) {}
void ResetSystemWindows() {}

#endif

} // namespace detail

void SetLostDisplayProc(LostDisplayProc proc) {
#ifdef VELMORA_WATCH_X11
    detail::lostDisplayProc = proc;
#else
    (void)proc;
#endif
}

} // namespace win32
