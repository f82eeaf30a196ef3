// The game program.
#include "engine/main_window.h"
#include "engine/system.h"
#include "programs/campaign_reports.h"
#include "render/render_device.h"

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

T3D_Render* Render = nullptr;

// Until the screens arrive, a frame clears the window to black.
void BlackFrame() {
    ShowQueuedCampaignBoxes();
    if (Render != nullptr && Render->CheckDevice()) {
        Render->Device->Clear(0, nullptr, d3d9::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        Render->Device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

int main() {
    SystemStartup();
    if (!IsAlreadyRunning(kGameTitle)) {
        CreateMainWindow(1280, 720, GameWindowProc, false, kGameTitle);
        if (GetMainWindow() == nullptr)
            FatalError("The main window cannot be opened: " + win32::WindowLayerError());
        Render = T3D_Render::Create();
        Render->InitDevice(GetMainWindow(), 1280, 720, false, 1, 0, d3d9::D3DFMT_D24S8);
        InstallCampaignReports();
        SetCampaignInterfaceRunning(true);
        RunMessageLoop(BlackFrame, 200);
        SetCampaignInterfaceRunning(false);
        Render->Destroy();
        Render = nullptr;
    }
    SystemShutdown();
    return ErrorLog.empty() ? 0 : 1;
}
