// The game program.
#include "engine/main_window.h"
#include "engine/system.h"
#include "gui/gui.h"
#include "render/render_device.h"

#include <chrono>
#include <thread>

namespace {

constexpr const char* kGameTitle = "Velmora";
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;

T3D_Render* Render = nullptr;

// Until the scenes and the screens arrive, the one screen is an empty window with a panel in its middle
// that answers the pointer; the window clears the back buffer itself and presents it.
constexpr d3d9::D3DRECT kPanel{kScreenWidth / 2 - 160, kScreenHeight / 2 - 90, kScreenWidth / 2 + 160,
                               kScreenHeight / 2 + 90};
constexpr d3d9::D3DCOLOR kPanelIdle = 0xFF303848u;
constexpr d3d9::D3DCOLOR kPanelHovered = 0xFF485870u;
constexpr d3d9::D3DCOLOR kPanelPressed = 0xFF6080A8u;
d3d9::D3DCOLOR panelColour = kPanelIdle;
bool panelClicked = false;

void DrawEmptyScreen(int32_t code, TGUI_Window*) {
    if (code != GUI_STATE_OPEN && code != GUI_STATE_ACTIVE && code != GUI_STATE_COVERED)
        return;
    d3d9::IDirect3DDevice9* device = Render->Device;
    device->Clear(0, nullptr, d3d9::D3DCLEAR_TARGET, panelClicked ? 0xFF101820u : 0xFF000000u, 1.0f, 0);
    device->Clear(1, &kPanel, d3d9::D3DCLEAR_TARGET, panelColour, 1.0f, 0);
    // The pointer, as a small square at its GUI position (one GUI unit is one pixel here).
    const d3d9::D3DRECT pointer{MouseState.GuiX - 3, MouseState.GuiY - 3, MouseState.GuiX + 3,
                                MouseState.GuiY + 3};
    device->Clear(1, &pointer, d3d9::D3DCLEAR_TARGET, 0xFFE0C080u, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

void PanelEntered(TGUI_Object*) {
    panelColour = kPanelHovered;
}
void PanelLeft(TGUI_Object*) {
    panelColour = kPanelIdle;
}
void PanelPressed(TGUI_Object*) {
    panelColour = kPanelPressed;
}
void PanelClicked(TGUI_Object* panel) {
    panelClicked = !panelClicked;
    panelColour = panel == GUIProcessor->HoveredObject ? kPanelHovered : kPanelIdle;
}

// Stands in for the game's per-frame work until it arrives: frames need not run faster than this.
void PaceFrames() {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

int main() {
    SystemStartup();
    TGUI_Processor processor(kGameTitle);
    if (!processor.IsRunning()) {
        Render = T3D_Render::Create();
        processor.CreateWindow(kScreenWidth, kScreenHeight, Render, true);
        if (GetMainWindow() == nullptr)
            FatalError("The main window cannot be opened: " + win32::WindowLayerError());
        Render->InitDevice(GetMainWindow(), kScreenWidth, kScreenHeight, false, 1, 0, d3d9::D3DFMT_D24S8);
        processor.OnAfterFrame = PaceFrames;

        TGUI_Object panel(Render);
        panel.X = kPanel.x1;
        panel.Y = kPanel.y1;
        panel.Width = kPanel.x2 - kPanel.x1;
        panel.Height = kPanel.y2 - kPanel.y1;
        panel.OnEnter = PanelEntered;
        panel.OnLeave = PanelLeft;
        panel.OnMouseDown = PanelPressed;
        panel.OnClick = PanelClicked;
        auto* screen = new TGUI_Window(Render, "Empty");
        screen->Children.push_back(&panel);
        screen->Handler = DrawEmptyScreen;
        processor.Run(screen);
        delete screen;

        Render->Destroy();
        Render = nullptr;
    }
    SystemShutdown();
    return ErrorLog.empty() ? 0 : 1;
}
