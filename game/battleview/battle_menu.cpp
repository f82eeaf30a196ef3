// The battle menu.
#include "game/battleview/battle_menu.h"

#include "engine/render_settings.h"
#include "game/arena/arena_scene.h"
#include "game/battleview/battle_view.h"
#include "game/mapview/battle_window_common.h"
#include "game/mapview/victory_window.h"
#include "game/menus/menu_services.h"
#include "game/menus/menu_windows.h"
#include "game/menus/options.h"
#include "game/menus/save_lists.h"
#include "game/shell/console.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/music.h"
#include "game/shell/scene_2d.h"
#include "game/shell/screen_utils.h"
#include "gui/gui.h"
#include "gui/window_names.h"
#include "platform/d3d9/d3d9_constants.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/textures.h"

#include <algorithm>
#include <string_view>

TGUI_GraphicWindow* BattleMenu_Window = nullptr;
int32_t ArenaBlurSource = -1;

namespace {

// Which key pressed "b_Close" (its release clicks it).
bool CloseKeyHeld = false;
TGUI_Button* CloseButton = nullptr;

void Request(TGUI_Window* window, int32_t code) {
    if (window != nullptr)
        TGUI_Window::RequestState(window, code);
}

void LogEvent(int32_t code) {
    LogWindowEvent(WindowNames::BattleMenu, code);
}

struct TMenuButton {
    const char* Control;
    const char* Label;
    const char* Key;
    void (*Action)(TGUI_Object*);
};
constexpr TMenuButton MenuButtons[] = {
    {"b_LoadGame", "c_LoadGame", "ButtonLoad", LoadGameClick},
    {"b_Restart", "c_Restart", "ButtonRestartBattle", nullptr},
    {"b_Options", "c_Options", "ButtonOptions", OptionsClick},
    {"b_ExitToMenu", "c_ExitToMenu", "ButtonExit", ExitToMenuClick},
    {"b_Close", "c_Close", "Continue", ContinueClick},
};

constexpr uint32_t AllPasses = 0xFFFFFFFFu;
// The renderer the blur source belongs to (a new renderer needs a new texture).
T3D_Render* blurOwner = nullptr;
// The target made for a "2D" scene whose blur has no source of its own.
int32_t ownBlurSource = -1;

T3D_Scene* FlatScene() {
    return MainRender != nullptr ? MainRender->Scene_Find("2D") : nullptr;
}

// The arena's passes redrawn and its pipe prepared again.
void RefreshArenaPasses(T3D_Scene& arena) {
    for (const char* name : {"CP_INDEX", "CP_DIRECT", "1DEPTH", "2DEPTH", "3DEPTH", "MAIN", "PIPE"})
        if (T3D_RenderPass* pass = arena.FindPass(name))
            pass->Invalidate();
    arena.SortByPass("MAIN");
    if (T3D_RenderPass* pipe = arena.FindPass("PIPE"))
        pipe->Prepare();
}

// The battle is handed to the campaign as it stands; the battle and its result window close and the main
// menu opens below whatever comes next.
void LeaveForMainMenu() {
    Request(BattleMenu_Window, GUI_STATE_CLOSE);
    LeaveBattle(0);
    Request(VictoryWindow, GUI_STATE_CLOSE);
    Request(Battle_Window, GUI_STATE_CLOSE);
    RequestWindowByName(WindowNames::MainMenu, GUI_STATE_OPEN);
}

} // namespace

namespace ArenaDraw {

void SetPassTarget(std::string_view passName, int32_t target) {
    T3D_Scene* scene = ArenaScene();
    if (scene == nullptr)
        return;
    if (T3D_RenderPass* pass = scene->FindPass(passName))
        pass->SetTarget(target);
}

} // namespace ArenaDraw

void RenderBlurredBackground() {
    T3D_Scene* arena = ArenaScene();
    T3D_Scene* flat = FlatScene();
    T3D_RenderPass* blur = flat != nullptr ? flat->FindPass("BLUR") : nullptr;
    T3D_RenderPass* main = arena != nullptr ? arena->FindPass("MAIN") : nullptr;
    if (blur == nullptr || main == nullptr)
        return;
    // The picture goes into the texture the blur already reads (the map's picture behind the dialogs, so
    // that a dialog over the map after the battle blurs the map again). A "2D" scene without such a
    // target (a battle on its own) gets one of the window's size, made once.
    const int32_t bound = BlurSourceTexture(*flat);
    const T3D_Texture* boundTexture = bound >= 0 ? MainRender->Textures.Get(bound) : nullptr;
    if (boundTexture != nullptr && boundTexture->IsRenderTarget) {
        ArenaBlurSource = bound;
    } else {
        if (blurOwner != MainRender || MainRender->Textures.Get(ownBlurSource) == nullptr) {
            int32_t width = 0, height = 0;
            ScreenCopyTargetSize(MainRender->Width, MainRender->Height, width, height);
            ownBlurSource = MainRender->Texture_CreateTarget(TEXTURE_RENDERTARGET, width, height, 1,
                                                             d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_D24S8);
            blurOwner = MainRender;
        }
        ArenaBlurSource = ownBlurSource;
        blur->SetTexture(ArenaBlurSource, 0, 1, AllPasses);
    }
    // The interface stays out of the picture: no GUI pass, no quad that lays it over the arena, no 2D list.
    bool guiOn = false;
    for (int32_t i = 0; i < arena->PassCount(); ++i)
        if (arena->Pass(i)->Name == "GUI")
            guiOn = arena->PassEnabled[static_cast<size_t>(i)] != 0;
    T3D_SceneMesh* quad = ArenaGuiQuad >= 0 ? arena->GetMesh(ArenaGuiQuad) : nullptr;
    const uint8_t quadShown = quad != nullptr ? quad->HasGeometry : 0;
    const uint8_t draw2D = main->Draw2D;
    arena->EnablePass("GUI", false);
    if (quad != nullptr)
        quad->HasGeometry = 0;
    main->Draw2D = 0;
    RefreshArenaPasses(*arena);
    ArenaDraw::SetPassTarget("MAIN", ArenaBlurSource);
    arena->Render(false);
    ArenaDraw::SetPassTarget("MAIN", -1);
    main->Draw2D = draw2D;
    if (quad != nullptr)
        quad->HasGeometry = quadShown;
    if (guiOn)
        arena->EnablePass("GUI", true);
    RefreshArenaPasses(*arena);
}

void CreateBattleMenuWindow() {
    FreeBattleMenuWindow();
    BattleMenu_Window = CreateMenuWindow(WindowNames::BattleMenu, "BattleMenu.ini", BattleMenuProc);
    if (BattleMenu_Window == nullptr)
        return;
    BattleMenu_Window->Arrange();
    for (const TMenuButton& entry : MenuButtons) {
        auto* button = dynamic_cast<TGUI_Button*>(BattleMenu_Window->FindObject(entry.Control));
        if (button != nullptr) {
            if (entry.Action != nullptr)
                button->OnClick = entry.Action;
            else
                button->Enabled = false;
        }
        SetCaption(BattleMenu_Window, entry.Label, entry.Key);
        ShowCaptionInert(BattleMenu_Window, entry.Label, entry.Action == nullptr);
    }
    SetCaption(BattleMenu_Window, "c_Title", "BattleMenuTitle");
    CloseButton = dynamic_cast<TGUI_Button*>(BattleMenu_Window->FindObject("b_Close"));
}

void FreeBattleMenuWindow() {
    CloseButton = nullptr;
    CloseKeyHeld = false;
    FreeMenuWindow(BattleMenu_Window);
}

void ShowBattleMenu(TGUI_Object*) {
    CloseKeyHeld = false;
    Request(BattleMenu_Window, GUI_STATE_OPEN);
    LogEvent(GUI_STATE_OPEN);
}

void BattleMenuProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        CursorKind = TCursorKind::Normal;
        RenderBlurredBackground();
        SetBlurPass(window, true);
        PlayMenuWindowSound(true);
        break;
    case GUI_STATE_ACTIVE:
        window->Draw();
        // The hints, the overlay and the "2D" scene; the blurred picture was taken once and stays.
        DrawWindowFrameServices(window);
        SetBlurPass(window, false);
        if (!IsConsoleVisible()) {
            const bool wasHeld = CloseKeyHeld;
            WidgetKeys(CloseButton, win32::VK_SPACE, CloseKeyHeld);
            if (wasHeld == CloseKeyHeld)
                WidgetKeys(CloseButton, win32::VK_ESCAPE, CloseKeyHeld);
        }
        break;
    case GUI_STATE_CLOSE:
        PlayMenuWindowSound(false);
        break;
    default:
        break;
    }
}

void ContinueClick(TGUI_Object*) {
    Request(BattleMenu_Window, GUI_STATE_CLOSE);
    LogEvent(GUI_STATE_CLOSE);
}

void OptionsClick(TGUI_Object*) {
    Request(BattleMenu_Window, GUI_STATE_CLOSE);
    Request(OptionsWindow, GUI_STATE_OPEN);
}

void LoadGameClick(TGUI_Object*) {
    LeaveForMainMenu();
    if (SaveLoadWindow != nullptr)
        SaveLoadWindow->SetValue("MainMenu.mode", "0", true);
    OpenSaveLoadWindow(TSaveListMode::LoadOwn);
    Request(SaveLoadWindow, GUI_STATE_OPEN);
}

void ExitToMenuClick(TGUI_Object*) {
    DeleteStartScenarioFile(SaveCount);
    LeaveForMainMenu();
    PlayTitleMusic();
}

void ResetBattleMenu() {
    // The blur target belongs to its renderer and goes with it.
    FreeBattleMenuWindow();
    ArenaBlurSource = -1;
    blurOwner = nullptr;
    ownBlurSource = -1;
}
