// The game program.
#include "engine/main_window.h"
#include "engine/system.h"

#include <chrono>
#include <thread>

namespace {

constexpr const char* kGameTitle = "Velmora";

win32::LRESULT GameWindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                              win32::LPARAM lParam) {
    if (message == win32::WM_DESTROY) {
        win32::PostQuitMessage(0);
        return 0;
    }
    return win32::DefWindowProc(window, message, wParam, lParam);
}

// Until the renderer draws the frames, a frame only yields the processor.
void IdleFrame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

int main() {
    SystemStartup();
    if (!IsAlreadyRunning(kGameTitle)) {
        CreateMainWindow(1280, 720, GameWindowProc, false, kGameTitle);
        if (GetMainWindow() == nullptr)
            FatalError("The main window cannot be opened: " + win32::WindowLayerError());
        RunMessageLoop(IdleFrame, 200);
    }
    SystemShutdown();
    return ErrorLog.empty() ? 0 : 1;
}
