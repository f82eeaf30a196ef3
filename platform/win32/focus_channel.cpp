// The focus message between copies of the program: every captioned window listens on a local socket
// named after its caption; a second copy connects to it and asks for the focus message and for the
// window to be shown. Requests are fixed 12-byte records; anything else a client sends is ignored.
#include "platform/win32/runtime_files.h"
#include "platform/win32/window_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace win32 {
namespace {

struct Request {
    uint32_t kind;
    uint32_t value;
    uint32_t reserved;
};
static_assert(sizeof(Request) == 12);

struct Client {
    int fd = -1;
    HWND window = nullptr;
    size_t used = 0;
    unsigned char buffer[sizeof(Request)] = {};
};

// At most this many connections are read at once; more are closed unread.
constexpr size_t kMaxClients = 8;
// A client may send this many requests before it is dropped.
constexpr int kMaxRequestsPerClient = 4;

std::vector<Client> clients;
std::vector<int> requestCounts;
std::map<std::string, std::unique_ptr<WindowObject>> remoteWindows;

std::string SocketPath(const std::string& title) {
    return detail::RuntimeFilePath("window", title, ".sock", sizeof(sockaddr_un{}.sun_path) - 1);
}

bool MakeAddress(const std::string& path, sockaddr_un* address) {
    if (path.size() >= sizeof(address->sun_path))
        return false;
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A connected socket to the listener at path, or -1 when nobody listens there.
int Connect(const std::string& path) {
    sockaddr_un address;
    if (!MakeAddress(path, &address))
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void CloseClient(size_t index) {
    close(clients[index].fd);
    clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(index));
    requestCounts.erase(requestCounts.begin() + static_cast<std::ptrdiff_t>(index));
}

void HandleRequest(HWND window, const Request& request) {
    if (!detail::IsLocalWindow(window))
        return;
    if (request.kind == detail::kFocusRequestMessage && request.value == WM_SETFOCUS) {
        PostMessage(window, WM_SETFOCUS, 0, 0);
        SDL_RaiseWindow(window->sdl);
    } else if (request.kind == detail::kFocusRequestShow &&
               (request.value == SW_SHOWNORMAL || request.value == SW_SHOW || request.value == SW_RESTORE)) {
        ShowWindow(window, static_cast<int>(request.value));
        SDL_RaiseWindow(window->sdl);
    }
}

void AcceptClients() {
    for (HWND window : detail::LocalWindows()) {
        if (window->listenFd < 0)
            continue;
        for (;;) {
            int fd = accept4(window->listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                break;
            if (clients.size() >= kMaxClients) {
                close(fd);
                continue;
            }
            Client client;
            client.fd = fd;
            client.window = window;
            clients.push_back(client);
            requestCounts.push_back(0);
        }
    }
}

// Reads what each client sent so far; returns false when the client is done or misbehaves.
bool ReadClient(size_t index) {
    Client& client = clients[index];
    for (;;) {
        ssize_t n = read(client.fd, client.buffer + client.used, sizeof(client.buffer) - client.used);
        if (n == 0)
            return false;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        client.used += static_cast<size_t>(n);
        if (client.used == sizeof(Request)) {
            Request request;
            std::memcpy(&request, client.buffer, sizeof(request));
            client.used = 0;
            HandleRequest(client.window, request);
            if (++requestCounts[index] >= kMaxRequestsPerClient)
                return false;
        }
    }
}

} // namespace

namespace detail {

void OpenFocusListener(WindowObject* window) {
    std::string path = SocketPath(window->title);
    sockaddr_un address;
    if (!MakeAddress(path, &address))
        return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        bool inUse = errno == EADDRINUSE;
        int probe = inUse ? Connect(path) : -1;
        if (probe >= 0 || !inUse) {
            // A live window of that caption listens already, or the folder is unusable.
            if (probe >= 0)
                close(probe);
            close(fd);
            return;
        }
        // What a process that ended left behind.
        unlink(path.c_str());
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            close(fd);
            return;
        }
    }
    if (listen(fd, 8) != 0) {
        close(fd);
        unlink(path.c_str());
        return;
    }
    window->listenFd = fd;
    window->socketPath = path;
}

void CloseFocusListener(WindowObject* window) {
    for (size_t i = clients.size(); i-- > 0;) {
        if (clients[i].window == window)
            CloseClient(i);
    }
    if (window->listenFd >= 0) {
        close(window->listenFd);
        unlink(window->socketPath.c_str());
        window->listenFd = -1;
    }
}

void PollFocusListeners() {
    AcceptClients();
    for (size_t i = clients.size(); i-- > 0;) {
        if (!ReadClient(i))
            CloseClient(i);
    }
}

HWND FindRemoteWindow(const std::string& title) {
    std::string path = SocketPath(title);
    int fd = Connect(path);
    if (fd < 0)
        return nullptr;
    close(fd);
    auto& remote = remoteWindows[title];
    if (!remote) {
        remote = std::make_unique<WindowObject>();
        remote->remote = true;
        remote->title = title;
        remote->socketPath = path;
    }
    return remote.get();
}

bool IsRemoteWindow(HWND window) {
    if (window == nullptr)
        return false;
    return std::any_of(remoteWindows.begin(), remoteWindows.end(),
                       [window](const auto& entry) { return entry.second.get() == window; });
}

bool SendFocusRequest(WindowObject* remote, uint32_t kind, uint32_t value) {
    if (!IsRemoteWindow(remote))
        return false;
    int fd = Connect(remote->socketPath);
    if (fd < 0)
        return false;
    Request request{kind, value, 0};
    ssize_t n = send(fd, &request, sizeof(request), MSG_NOSIGNAL);
    close(fd);
    return n == static_cast<ssize_t>(sizeof(request));
}

void ResetFocusChannel() {
    while (!clients.empty())
        CloseClient(clients.size() - 1);
    clients.clear();
    requestCounts.clear();
    remoteWindows.clear();
}

} // namespace detail
} // namespace win32
