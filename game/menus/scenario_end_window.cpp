/*
 * Runs the rolling credits as a window whose procedure is called with a state code.
 * CreateScenarioEndWindow loads the credits file and hands it to BuildScenarioEndWindow, which
 * makes the window, fills the list and joins the two. Opening notes the clock, and each active
 * frame derives the scroll offset from the time since then, so the speed does not depend on the
 * frame rate. The list belongs to this file while the window only points at it, which sets the
 * order in which FreeScenarioEndWindow lets things go.
 */
#include "game/menus/scenario_end_window.h"

#include "engine/file_utils.h"
#include "engine/ini_file.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/core/content_paths.h"
#include "game/menus/menu_windows.h"
#include "game/shell/hint_frames.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "gui/gui_window.h"
#include "gui/window_names.h"
#include "platform/win32/virtual_keys.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <memory>

TGUI_Window* ScenarioEndWindow = nullptr;
// A plain pointer to the list owned further down; null while no window is built, so the window
// procedure tests it before use.
TGUI_StringList* CreditsList = nullptr;
TGUI_Window* CreditsMainMenu = nullptr;

namespace {

// The interface scene "2D", added when the renderer has none yet.
int32_t GuiScene(T3D_Render* render) {
    // An existing scene is reused, so building the window again does not add a second "2D".
    if (T3D_Scene* scene = render->Scene_Find("2D"))
        return scene->Index;
    return render->Scene_Add("2D");
}

std::unique_ptr<TGUI_StringList> list;
TParticleEffect candle;
// True from loading the candle until it is freed; guards both processing and freeing it.
bool candleLoaded = false;

// The book's candle: loaded when its effect file exists, started three seconds in the past so that it
// burns from the first frame.
void LoadCandle(uint32_t now) {
    std::string path = InterfacePath + "Common\\Images\\Book_Candle\\Book_Candle.psi";
    // Without a renderer or the effect file the credits simply run with no candle.
    if (!MainRender || !IsFilePresent(path))
        return;
    if (candleLoaded)
        Particles_Free(candle);
    if (!ParticleRender())
        Particles_SetRender(MainRender);
    Particles_Load(path, ShadersPath + "Sprite_VS.bin", ShadersPath + "Sprite_PS.bin", candle, GuiPassName);
    // The subtraction may wrap: at clock 1000 it wraps as unsigned, and the cast turns it into
    // -2000, still 3000 before now.
    Particles_Start(candle, static_cast<int32_t>(now - 3000), 0.0f, 0.0f);
    candleLoaded = true;
}

uint32_t Now() {
    return GameClockProc ? GameClockProc(false) : 0;
}

bool Released(uint32_t index) {
    // Keys and mouse buttons share the one table, so the same test serves both.
    return KeyStates[index].Released != 0;
}

} // namespace

void ScenarioEndWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        // The opening time has to be set before the first active frame, which counts its scroll
        // offset from it.
        CreditsOpened(Now());
        if (CreditsList)
            CreditsList->SetScroll(0);
        break;
    case GUI_STATE_ACTIVE:
        // The offset is set as it is, beyond the list's scroll range: the credits roll on until their
        // last row has left the top, not only until it reaches the bottom.
        if (CreditsList)
            CreditsList->ScrollOffset = CreditsScrollOffset(Now(), CreditsOpenedAt);
        window->Draw();
        // Processed after the window's own Draw. The factor follows the interface width: 1 at
        // 1280, 1.5 at 1920.
        if (candleLoaded)
            Particles_Process(candle, window->Scene, static_cast<int32_t>(Now()), GuiWidth / 2.0f,
                              GuiHeight / 2.0f, GuiWidth / 1280.0f, false);
        MenuFrameServices(window);
        if (Released(win32::VK_SPACE) || Released(win32::VK_ESCAPE) || Released(KeyIndexLeftButton) ||
            Released(KeyIndexRightButton))
            CloseScenarioEnd();
        break;
    default:
        break;
    }
}

void BuildScenarioEndWindow(T3D_Render* render, TIniFile& credits, const TCreditsFonts& fonts,
                            const std::string& layoutFolder) {
    FreeScenarioEndWindow();
    // Stays null without a layout folder and so decides at the end how the list is attached.
    TGUI_GraphicWindow* described = nullptr;
    if (layoutFolder.empty()) {
        ScenarioEndWindow = new TGUI_Window(render, WindowNames::ScenarioEnd);
    } else {
        described = new TGUI_GraphicWindow(render, WindowNames::ScenarioEnd);
        ScenarioEndWindow = described;
    }
    ScenarioEndWindow->Handler = ScenarioEndWindowProc;
    if (render)
        ScenarioEndWindow->Scene = GuiScene(render);
    ScenarioEndWindow->Width = GuiWidth;
    ScenarioEndWindow->Height = GuiHeight;
    list = std::make_unique<TGUI_StringList>(render, CreditsCapacity);
    // At an interface width of 1280 the list covers 640 to 1280.
    list->X = GuiWidth / 2;
    list->Width = GuiWidth / 2;
    list->SetHeight(GuiHeight);
    // The rows draw with the sprite shaders and blend by their fonts' alpha.
    list->RowBlending = TRowBlending::SourceAlpha;
    for (const TGUI_ListRow& row : list->Rows)
        if (row.Sprite >= 0)
            UseInterfaceSpriteShaders(row.Sprite);
    FillCreditsList(*list, ReadCreditsLines(credits), fonts);
    CreditsList = list.get();
    if (described) {
        // The list joins only after loading and arranging, so neither step finds it among the
        // window's objects.
        described->LoadFromFile(layoutFolder + "ScenarioEnd.ini", "GUI", layoutFolder + "Unknown.tga");
        described->Arrange();
        described->AddObject(list.get(), "", pmByCode);
    } else {
        ScenarioEndWindow->Children.push_back(list.get());
    }
}

void CreateScenarioEndWindow() {
    TIniFile credits;
    std::string path = InterfacePath + CreditsFileName(CurrentLanguage);
    if (!credits.Load(path))
        FatalError("FILE NOT FOUND: " + ResolvePath(path));
    BuildScenarioEndWindow(MainRender, credits, {UIFonts[0], UIFonts[1], UIFonts[2]}, InterfacePath);
    // Has to follow the build, which starts by freeing the old window and its candle; a candle
    // loaded earlier would be lost.
    LoadCandle(Now());
}

void OpenScenarioEnd() {
    if (ScenarioEndWindow)
        TGUI_Window::RequestState(ScenarioEndWindow, GUI_STATE_OPEN);
}

void ScenarioEndBackToMainMenu() {
    if (ScenarioEndWindow && ScenarioEndWindow->IsOpen)
        TGUI_Window::RequestState(ScenarioEndWindow, GUI_STATE_CLOSE);
    if (CreditsMainMenu && !CreditsMainMenu->IsOpen)
        TGUI_Window::RequestState(CreditsMainMenu, GUI_STATE_OPEN);
}

void FreeScenarioEndWindow() {
    if (ScenarioEndWindow) {
        // An open window is handed to TGUI_Window::Free, a closed one is deleted directly. The
        // list is released only afterwards, because the window still points at it. A second call
        // finds null pointers and does nothing.
        if (ScenarioEndWindow->IsOpen)
            TGUI_Window::Free(ScenarioEndWindow);
        else
            delete ScenarioEndWindow;
    }
    ScenarioEndWindow = nullptr;
    CreditsList = nullptr;
    list.reset();
    if (candleLoaded)
        Particles_Free(candle);
    candleLoaded = false;
}

void ResetScenarioEndWindow() {
    FreeScenarioEndWindow();
    CreditsMainMenu = nullptr;
}
