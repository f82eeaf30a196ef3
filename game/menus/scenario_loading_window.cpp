// The window "ScenarioLoading_Window": the progress bar of the scenario loader, the tip, and the
// hand-over to the map screen (or back to the main menu when the load failed).
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/campaign/campaign_state.h"
#include "game/mapview/map_screen.h"
#include "game/menus/main_menu.h"
#include "game/menus/menu_services.h"
#include "game/menus/menu_windows.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/shell/console.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "game/shell/screen_utils.h"
#include "gui/gui.h"
#include "gui/gui_drawing.h"
#include "gui/gui_string_list.h"
#include "gui/window_names.h"
#include "platform/win32/code_page.h"
#include "platform/win32/process.h"
#include "render/particle.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/sprite.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

TGUI_GraphicWindow* ScenarioLoadingWindow = nullptr;

namespace {

int32_t backgroundTexture = -1;
int32_t barSprite = -1;
// The start-up's shared tip list (LoadingTipList) when the shell made one; this window's own list only when
// it did not (the menus run without the shell).
std::unique_ptr<TGUI_StringList> ownTipList;
TGUI_StringList* tipList = nullptr;
constexpr int64_t DeferredBudget = 10000000;
// The new map's first frames, after which the heap's free pages go back to the system: one to two
// seconds on a software renderer.
constexpr int32_t MapFramesBeforeTrim = 30;

void SetBar(int32_t width) {
    if (barSprite < 0 || MainRender == nullptr)
        return;
    if (T3D_Sprite* bar = MainRender->Sprite_Get(barSprite))
        bar->SetQuadTexRect(width, ScenarioBarHeight, 0, 0, 0);
}

bool QueueEmpty() {
    return MainRender == nullptr || MainRender->IsDeferredQueueEmpty();
}

constexpr int32_t TipSideMargin = 36;
constexpr int32_t TipTopMargin = 14;

// The tip list lies in the arranged layout's frame (the shared list moves here from the start-up's screen).
void PlaceTipList(TGUI_GraphicWindow& window) {
    if (tipList == nullptr)
        return;
    // Inside the frame's border, with room: the frame's rounded ends and its border are not the text's.
    tipList->X = window.GetValue("frame.x") + TipSideMargin;
    tipList->Y = window.GetValue("frame.y") + TipTopMargin;
    tipList->Width = window.GetValue("frame.width") - 2 * TipSideMargin;
    tipList->Height = window.GetValue("frame.height") - 2 * TipTopMargin;
    tipList->Enabled = false;
    tipList->Visible = true;
}

void ShowTip(TGUI_GraphicWindow& window) {
    PlaceTipList(window);
    const std::u16string tip = PickLoadingTip();
    window.SetValue("frame.Visible", tip.empty() ? "0" : "1", true);
    if (tipList) {
        tipList->Clear();
        if (!tip.empty()) {
            tipList->AddText(tip, UIFonts[26], UIFonts[26], TTextAlign::Centre, 0, -1000);
            // Vertically centred: the margin above the rows is half the height they leave free (the rows
            // are drawn that far down, and the same margin at the foot keeps them whole).
            tipList->VMargin = std::max(0, (tipList->Height - tipList->ContentHeight()) / 2);
        }
    }
    window.Arrange();
}

} // namespace

void ReturnFromFailedLoad(TGUI_Window* loadingWindow) {
    CursorKind = TCursorKind::Normal;
    // The player is told in the game's own words; why, and which file, is the log's.
    const std::string error = LastScenarioLoadError();
    if (!error.empty())
        std::fprintf(stderr, "The game could not be loaded: %s\n", win32::NarrowToUtf8(error).c_str());
    ReportToPlayer(MenuText("Texts", "LoadGameError"));
    if (loadingWindow != nullptr)
        TGUI_Window::RequestState(loadingWindow, GUI_STATE_CLOSE);
    if (ScenarioLoadKeptGame.load() && LoadStartedOnMap) {
        // The refused save changed nothing: the player is back in the running game.
        RequestMenuWindow(WindowNames::Map, GUI_STATE_OPEN);
        MapHeld = false;
        return;
    }
    RequestMenuWindow(WindowNames::MainMenu, GUI_STATE_OPEN);
}

void ScenarioLoadingOpened() {
    CursorKind = TCursorKind::Loading;
    ScenarioLoadState.store(TScenarioLoadState::NotStarted);
    LoadProgressCount.store(0);
    LoadProgressTotal.store(0);
    SaveListMode = TSaveListMode::Hidden;
    if (ScenarioLoadingWindow != nullptr) {
        backgroundTexture = LoadBackgroundImage(*ScenarioLoadingWindow, backgroundTexture);
        ShowTip(*ScenarioLoadingWindow);
        barSprite = ScenarioLoadingWindow->FindSprite("s_Bar");
    }
    SetBar(1);
}

void ScenarioLoadingControl() {
    const TScenarioLoadState state = ScenarioLoadState.load(std::memory_order_acquire);
    if (state == TScenarioLoadState::NotStarted) {
        ReleaseMapAmbientSounds();
        // The save to load goes to the loader; the request is done with.
        StartScenarioLoader(std::exchange(SaveToLoad, {}));
    } else if (state == TScenarioLoadState::Finished) {
        JoinScenarioLoader();
        ScenarioLoadState.store(TScenarioLoadState::Reaped);
        // The map's sounds were released when the load began: a refused save's map gets them back.
        if (ScenarioLoadSucceeded.load() || (ScenarioLoadKeptGame.load() && LoadStartedOnMap))
            CreateMapAmbientSounds();
    }
    if (!QueueEmpty())
        MainRender->ProcessDeferred(static_cast<int32_t>(DeferredBudget));
    if (ScenarioLoadState.load() != TScenarioLoadState::Reaped || !QueueEmpty())
        return;
    ScenarioLoadState.store(TScenarioLoadState::HandedOver); // later frames do nothing
    // The old map's memory is free now and the new one's built: the free pages go back to the system.
    win32::TrimWorkingSet();
    if (!ScenarioLoadSucceeded.load()) {
        ReturnFromFailedLoad(ScenarioLoadingWindow);
        return;
    }
    CursorKind = TCursorKind::Normal;
    TrimMemoryAfterMapFrames(MapFramesBeforeTrim);
    PlayRandomMusic(0, 0);
    if (ScenarioLoadingWindow != nullptr)
        TGUI_Window::RequestState(ScenarioLoadingWindow, GUI_STATE_CLOSE);
    RequestMenuWindow(WindowNames::Map, GUI_STATE_OPEN);
    MapHeld = false;
    ShowHeroArmyInCamp();
}

void ScenarioLoadingWindowProc(int32_t code, TGUI_Window* window) {
    auto* w = static_cast<TGUI_GraphicWindow*>(window);
    switch (code) {
    case GUI_STATE_OPEN:
        ScenarioLoadingOpened();
        break;
    case GUI_STATE_ACTIVE: {
        // The bar first, so that the frame shows the progress so far.
        const int32_t width = ScenarioBarWidthOf(LoadProgressCount.load(), LoadProgressTotal.load());
        if (width > 0)
            SetBar(width);
        w->Draw();
        if (BackgroundEffect.SystemsCount > 0 && w->Render != nullptr)
            DrawBackgroundEffect(w->Scene,
                                 static_cast<float>(GuiSpriteWidth(w->Render, BackgroundSprite)) / 1280.0f);
        MenuFrameServices(w);
        ScenarioLoadingControl();
        break;
    }
    default:
        break;
    }
}

void CreateScenarioLoadingWindow() {
    ScenarioLoadingWindow =
        CreateMenuWindow(WindowNames::ScenarioLoading, "ScenarioLoading.ini", ScenarioLoadingWindowProc);
    if (ScenarioLoadingWindow == nullptr)
        return;
    SetCaption(ScenarioLoadingWindow, "c_Label", "Loading_Label");
    // The layout's values are known once it is arranged: the tip list is placed in the arranged frame. The
    // shared list is placed when the window opens: until then the start-up's screen may still show it.
    ScenarioLoadingWindow->Arrange();
    tipList = LoadingTipList;
    if (tipList == nullptr) {
        ownTipList = std::make_unique<TGUI_StringList>(ScenarioLoadingWindow->Render, 10);
        tipList = ownTipList.get();
        PlaceTipList(*ScenarioLoadingWindow);
    }
    ScenarioLoadingWindow->AddObject(tipList, "", pmByCode);
    ScenarioLoadingWindow->Arrange();
}

void FreeScenarioLoadingWindow() {
    if (ScenarioLoadingWindow != nullptr && tipList != nullptr)
        ScenarioLoadingWindow->RemoveObject(tipList);
    tipList = nullptr;
    ownTipList.reset();
    FreeMenuWindow(ScenarioLoadingWindow);
    backgroundTexture = -1;
    barSprite = -1;
}

void ResetScenarioLoader() {
    ResetScenarioLoaderThread();
    FreeScenarioLoadingWindow();
}
