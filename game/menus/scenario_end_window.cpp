#include "game/menus/scenario_end_window.h"

#include "engine/ini_file.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "game/core/content_paths.h"
#include "game/menus/hint_frames.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "gui/gui_window.h"
#include "platform/win32/virtual_keys.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"

#include <memory>

TGUI_Window* ScenarioEndWindow = nullptr;
TGUI_StringList* CreditsList = nullptr;
TGUI_Window* CreditsMainMenu = nullptr;

namespace {

// The interface scene "2D", added when the renderer has none yet.
int32_t GuiScene(T3D_Render* render) {
    if (T3D_Scene* scene = render->Scene_Find("2D"))
        return scene->Index;
    return render->Scene_Add("2D");
}

std::unique_ptr<TGUI_StringList> list;

uint32_t Now() {
    return GameClockProc ? GameClockProc(false) : 0;
}

void BackToMenu() {
    if (ScenarioEndWindow && ScenarioEndWindow->IsOpen)
        TGUI_Window::RequestState(ScenarioEndWindow, GUI_STATE_CLOSE);
    if (CreditsMainMenu && !CreditsMainMenu->IsOpen)
        TGUI_Window::RequestState(CreditsMainMenu, GUI_STATE_OPEN);
}

bool Released(uint32_t index) {
    return KeyStates[index].Released != 0;
}

} // namespace

void ScenarioEndWindowProc(int32_t code, TGUI_Window* window) {
    switch (code) {
    case GUI_STATE_OPEN:
        CreditsOpened(Now());
        if (CreditsList)
            CreditsList->SetScroll(0);
        break;
    case GUI_STATE_ACTIVE:
        if (CreditsList)
            CreditsList->SetScroll(CreditsScrollOffset(Now(), CreditsOpenedAt));
        window->Draw();
        if (Released(win32::VK_SPACE) || Released(win32::VK_ESCAPE) || Released(KeyIndexLeftButton) ||
            Released(KeyIndexRightButton))
            CloseScenarioEnd();
        break;
    default:
        break;
    }
}

void BuildScenarioEndWindow(T3D_Render* render, TIniFile& credits, const TCreditsFonts& fonts) {
    FreeScenarioEndWindow();
    ScenarioEndWindow = new TGUI_Window(render, "ScenarioEnd_Window");
    ScenarioEndWindow->Handler = ScenarioEndWindowProc;
    if (render)
        ScenarioEndWindow->Scene = GuiScene(render);
    ScenarioEndWindow->Width = GuiWidth;
    ScenarioEndWindow->Height = GuiHeight;
    list = std::make_unique<TGUI_StringList>(render, CreditsCapacity);
    list->X = GuiWidth / 2;
    list->Width = GuiWidth / 2;
    list->SetHeight(GuiHeight);
    // The rows draw with the sprite shaders and blend by their fonts' alpha.
    list->RowBlending = 2;
    for (const TGUI_ListRow& row : list->Rows)
        if (row.Sprite >= 0)
            HintArt.PrepareTextSprite(row.Sprite);
    FillCreditsList(*list, ReadCreditsLines(credits), fonts);
    CreditsList = list.get();
    ScenarioEndWindow->Children.push_back(list.get());
    CreditsScreen.BackToMainMenu = BackToMenu;
}

void CreateScenarioEndWindow() {
    TIniFile credits;
    std::string path = InterfacePath + CreditsFileName(CurrentLanguage);
    if (!credits.Load(path))
        FatalError("FILE NOT FOUND: " + path);
    BuildScenarioEndWindow(MainRender, credits, {UIFonts[0], UIFonts[1], UIFonts[2]});
}

void OpenScenarioEnd() {
    if (ScenarioEndWindow)
        TGUI_Window::RequestState(ScenarioEndWindow, GUI_STATE_OPEN);
}

void FreeScenarioEndWindow() {
    if (ScenarioEndWindow) {
        if (ScenarioEndWindow->IsOpen)
            TGUI_Window::Free(ScenarioEndWindow);
        else
            delete ScenarioEndWindow;
    }
    ScenarioEndWindow = nullptr;
    CreditsList = nullptr;
    list.reset();
}
