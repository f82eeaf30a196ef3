// The game program.
#include "engine/main_window.h"
#include "engine/system.h"
#include "game/battle/menus_seam.h"
#include "game/campaign/campaign_install.h"
#include "game/mapview/map_view_install.h"
#include "game/mapview/story_screen_links.h"
#include "game/menus/event_log.h"
#include "game/menus/hint_frames.h"
#include "gui/gui.h"
#include "programs/campaign_reports.h"
#include "render/main_thread_jobs.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/shaders.h"
#include "render/sprite.h"

#include <chrono>
#include <thread>

namespace {

constexpr const char* kGameTitle = "Velmora";
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;

// Until the scenes of the screens arrive, the one screen is an empty window with a panel in its middle
// that answers the pointer. It draws through the interface scene "2D": one pass into the frame whose
// clear colour is the background, the panel as a sprite of the window, and the pointer as the cursor.
constexpr int32_t kPanelWidth = 320;
constexpr int32_t kPanelHeight = 180;
constexpr uint32_t kPanelIdle = 0x303848u;
constexpr uint32_t kPanelHovered = 0x485870u;
constexpr uint32_t kPanelPressed = 0x6080A8u;
int32_t sceneIndex = -1;
T3D_RenderPass* guiPass = nullptr;
int32_t panelSprite = -1;
bool panelClicked = false;

// A plain sprite of that size and colour for the interface pass.
int32_t AddPlainSprite(float width, float height, uint32_t rgb) {
    const int32_t index = MainRender->Sprite_Add(width, height);
    T3D_Sprite& sprite = *MainRender->Sprite_Get(index);
    sprite.SetTextureSlotFile(ProgramFolder + "Interface/White.tga", 0, true);
    sprite.SetShader(ProgramFolder + "Interface/Shaders/Sprite_VS.bin", "GUI", SHADER_VERTEX);
    sprite.SetShader(ProgramFolder + "Interface/Shaders/Sprite_PS.bin", "GUI", SHADER_PIXEL);
    sprite.SetState(StateMask{RenderStateField::Cull}, StateValue{0});
    sprite.SetState(StateMask{RenderStateField::DepthTest}, StateValue{0});
    sprite.SetState(StateMask{RenderStateField::DepthWrite}, StateValue{0});
    sprite.SetColor(rgb, -1);
    return index;
}

void CreateInterfaceScene(TGUI_Processor& processor) {
    InstallRendererGuiDrawing();
    InstallRendererSceneDrawing();
    sceneIndex = MainRender->Scene_Add("2D");
    T3D_Scene& scene = *MainRender->Scene_Get(sceneIndex);
    guiPass = scene.Pass(scene.AddPass("GUI", 0, 0, 0, 0));
    guiPass->SetDraw2D(true);
    panelSprite = AddPlainSprite(kPanelWidth, kPanelHeight, kPanelIdle);
    // The pointer, as a small square centred on its GUI position (one GUI unit is one pixel here).
    const int32_t pointer = AddPlainSprite(6, 6, 0xE0C080u);
    MainRender->Sprite_Get(pointer)->SetPosition(-3, -3);
    processor.SetCursorSprite(pointer);
}

void DrawEmptyScreen(int32_t code, TGUI_Window* window) {
    if (code != GUI_STATE_OPEN && code != GUI_STATE_ACTIVE && code != GUI_STATE_COVERED)
        return;
    guiPass->SetClearValues(d3d9::D3DCLEAR_TARGET | d3d9::D3DCLEAR_ZBUFFER,
                            panelClicked ? 0xFF101820u : 0xFF000000u, 1.0f);
    window->Draw();
    MainRender->Scene_Get(sceneIndex)->Render(true);
}

void SetPanelColour(uint32_t rgb) {
    MainRender->Sprite_Get(panelSprite)->SetColor(rgb, -1);
}

void PanelEntered(TGUI_Object*) {
    SetPanelColour(kPanelHovered);
}
void PanelLeft(TGUI_Object*) {
    SetPanelColour(kPanelIdle);
}
void PanelPressed(TGUI_Object*) {
    SetPanelColour(kPanelPressed);
}
void PanelClicked(TGUI_Object* panel) {
    panelClicked = !panelClicked;
    SetPanelColour(panel == GUIProcessor->HoveredObject ? kPanelHovered : kPanelIdle);
}

// Stands in for the game's per-frame work until it arrives: frames need not run faster than this.
void PaceFrames() {
    DrainMainThreadJobs();
    ShowQueuedCampaignBoxes();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace

// The options screen's CascadeBattle switch; off until the options screen is built.
uint8_t CascadeBattleOption = 0;

int main() {
    SystemStartup();
    TGUI_Processor processor(kGameTitle);
    if (!processor.IsRunning()) {
        MainRender = T3D_Render::Create();
        MainRenderExists = true;
        processor.CreateWindow(kScreenWidth, kScreenHeight, MainRender, true);
        if (GetMainWindow() == nullptr)
            FatalError("The main window cannot be opened: " + win32::WindowLayerError());
        StartRender(GetMainWindow(), kScreenWidth, kScreenHeight, false);
        processor.OnAfterFrame = PaceFrames;
        CreateInterfaceScene(processor);

        TGUI_Object panel(MainRender);
        panel.X = (kScreenWidth - kPanelWidth) / 2;
        panel.Y = (kScreenHeight - kPanelHeight) / 2;
        panel.Width = kPanelWidth;
        panel.Height = kPanelHeight;
        panel.Sprite = panelSprite;
        panel.OnEnter = PanelEntered;
        panel.OnLeave = PanelLeft;
        panel.OnMouseDown = PanelPressed;
        panel.OnClick = PanelClicked;
        auto* screen = new TGUI_Window(MainRender, "Empty");
        screen->Children.push_back(&panel);
        screen->Handler = DrawEmptyScreen;
        screen->Scene = sceneIndex;
        InstallCampaignRoutines();
        InstallCampaignReports();
        InstallMapViewLinks();
        InstallEventLog();
        InstallShellStoryLinks();
        InstallShellHintLinks();
        SetCampaignInterfaceRunning(true);
        processor.Run(screen);
        SetCampaignInterfaceRunning(false);
        delete screen;

        RemoveRendererGuiDrawing();
        MainRender->Destroy();
        MainRender = nullptr;
        MainRenderExists = false;
    }
    SystemShutdown();
    return ErrorLog.empty() ? 0 : 1;
}
