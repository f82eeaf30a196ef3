// Internal to platform/win32: the window object and what the window, queue and focus files share.
#pragma once

#include "platform/win32/window.h"

#include <SDL.h>
#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

struct WindowObject {
    SDL_Window* sdl = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    WNDPROC proc = nullptr;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    bool destroying = false;
    // The window of the system's window system behind it (an X window id; 0 for none), and whether another
    // client has destroyed it.
    unsigned long systemWindow = 0;
    bool lost = false;
    // A window of another process, reached through its focus socket.
    bool remote = false;
    // Local windows: the listening socket (-1 none). Remote windows: the socket to connect to.
    int listenFd = -1;
    std::string socketPath;
};

namespace detail {

// Starts SDL's video when it is not running; false (and WindowLayerError) when it cannot.
bool EnsureVideo();
void SetLayerError(const std::string& text);

bool IsLocalWindow(HWND window);
// Live local windows, oldest first.
std::vector<HWND> LocalWindows();
HWND WindowFromSdlId(uint32_t windowId);

// The X connection (x_connection.cpp): a window destroyed from outside closes (WM_CLOSE), a broken
// connection runs the program's last work, instead of Xlib's exit(). Watches a new window; makes ready
// the SDL window's destruction; reads the system events.
void WatchSystemWindow(WindowObject* window);
void ForgetSystemWindow(WindowObject* window);
void TranslateSystemEvent(const SDL_SysWMmsg* message);
void ResetSystemWindows();

// Message queue (message_queue.cpp).
void DropQueuedMessages(HWND window);
void ResetMessageQueue();

// Focus channel (focus_channel.cpp): the socket named after a window's title through which a second
// copy of the program brings the running window forward.
void OpenFocusListener(WindowObject* window);
void CloseFocusListener(WindowObject* window);
// Reads waiting requests and turns them into messages and raises.
void PollFocusListeners();
HWND FindRemoteWindow(const std::string& title);
bool IsRemoteWindow(HWND window);
// Requests to a remote window: the focus message, or a show command.
constexpr uint32_t kFocusRequestMessage = 1;
constexpr uint32_t kFocusRequestShow = 2;
bool SendFocusRequest(WindowObject* remote, uint32_t kind, uint32_t value);
void ResetFocusChannel();

} // namespace detail
} // namespace win32
