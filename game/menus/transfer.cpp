/*
 * Runs the loading screen and handles the two answers of the tutorial reminder. TransferOpened
 * resets the load state and counters; each TransferFrame then moves the state on from NotStarted
 * through Running, Finished and Reaped to HandedOver. On the way it starts the loader, joins it,
 * drains the renderer's deferred queue, and opens the map or returns from a failed load. State and
 * counters are atomics because the loader's thread works while this code polls them.
 */
#include "game/menus/transfer.h"

#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "game/menus/hero_selection.h"
#include "game/menus/meta_windows.h"
#include "game/menus/save_lists.h"
#include "game/menus/scenario_lists.h"
#include "game/menus/scenario_loader.h"
#include "game/shell/frame_tick.h"
#include "game/shell/map_screen_flags.h"
#include "game/shell/music.h"
#include "gui/gui_graphic_window.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/sprite.h"

#include <algorithm>
#include <utility>

namespace {

void ChooseScenario(const std::vector<std::string>& names) {
    // The index found next refers to the main list, so the user list must be switched off with it.
    ShowUserScenarios = false;
    SelectedScenarioIndex = FindScenarioEntry(MainScenarioList.Files, names);
    if (SelectHeroWindow != nullptr)
        TGUI_Window::RequestState(SelectHeroWindow, GUI_STATE_OPEN);
}

void CloseReminder() {
    if (TutorReminderWindow != nullptr && TutorReminderWindow->IsOpen)
        TGUI_Window::RequestState(TutorReminderWindow, GUI_STATE_CLOSE);
}

void SetBarWidth(int32_t width) {
    if (TransferWindow == nullptr || TransferWindow->Render == nullptr)
        return;
    if (T3D_Sprite* bar = TransferWindow->Render->Sprite_Get(TransferWindow->FindSprite("s_Bar")))
        bar->SetQuadFrame(width, TransferBarHeight, 0, 0);
}

// Closing Transfer_Window opens Map_Window.
void OpenMap() {
    if (TransferWindow != nullptr && TransferWindow->IsOpen)
        TGUI_Window::RequestState(TransferWindow, GUI_STATE_CLOSE);
}

// Having no renderer counts as an empty queue, so it cannot hold up the handover.
bool DeferredPending() {
    return MainRender != nullptr && !MainRender->IsDeferredQueueEmpty();
}

} // namespace

int32_t TransferBarWidthOf(int32_t count, int32_t total) {
    if (total <= 0)
        return 0;
    // The product is taken in 64 bits, since a count of 10000000 times 254 would overflow 32. For
    // 50 of 200 the width is 12700 / 200 = 63.
    int64_t w = static_cast<int64_t>(count) * TransferBarWidth / total;
    return static_cast<int32_t>(std::clamp<int64_t>(w, 0, TransferBarWidth));
}

void TransferOpened() {
    CursorKind = TCursorKind::Loading;
    // NotStarted is what makes the next TransferFrame start the loader.
    ScenarioLoadState.store(TScenarioLoadState::NotStarted);
    LoadProgressCount.store(0);
    LoadProgressTotal.store(0);
    SetBarWidth(1);
}

void TransferFrame() {
    int32_t w = TransferBarWidthOf(LoadProgressCount.load(), LoadProgressTotal.load());
    // While the width is 0, as with a total not yet set, the one-pixel bar from opening stays.
    if (w > 0)
        SetBarWidth(w);
    // Read once, so a single frame either starts the loader or joins it. The acquire order makes
    // data published by a releasing store visible here.
    const TScenarioLoadState state = ScenarioLoadState.load(std::memory_order_acquire);
    if (state == TScenarioLoadState::NotStarted) {
        // The old scenario's ambient sources go before the loader replaces the map.
        ReleaseMapAmbientSounds();
        // Stored before the loader starts; afterwards it could overwrite a Finished set by a quick
        // load.
        ScenarioLoadState.store(TScenarioLoadState::Running);
        // The exchange empties SaveToLoad, so a later transfer does not load the same save again.
        StartScenarioLoader(std::exchange(SaveToLoad, {}));
    } else if (state == TScenarioLoadState::Finished) {
        // Moving on to Reaped right after the join keeps later frames from joining a second time.
        JoinScenarioLoader();
        ScenarioLoadState.store(TScenarioLoadState::Reaped);
        if (ScenarioLoadSucceeded.load())
            CreateMapAmbientSounds();
    }
    // Runs in every state, loading included, with a budget of 10000000 bytes per frame.
    if (DeferredPending())
        MainRender->ProcessDeferred(static_cast<int32_t>(DeferredBudgetBytes));
    if (ScenarioLoadState.load(std::memory_order_acquire) == TScenarioLoadState::Reaped &&
        !DeferredPending()) {
        CursorKind = TCursorKind::Normal;
        if (!ScenarioLoadSucceeded.load()) {
            // Nothing of the next scenario is to be trusted: no map over what is left.
            ScenarioLoadState.store(TScenarioLoadState::HandedOver);
            ReturnFromFailedLoad(TransferWindow);
            return;
        }
        PlayRandomMusic(0, 0);
        OpenMap();
        MapHeld = false;
        ShowHeroArmyInCamp();
        ScenarioLoadState.store(TScenarioLoadState::HandedOver); // the map is open; later frames do nothing
    }
}

int32_t FindScenarioEntry(const std::vector<std::string>& files, const std::vector<std::string>& names) {
    // Files form the outer loop, so the earliest file wins whatever the order of the names.
    for (size_t i = 0; i < files.size(); ++i)
        for (const std::string& n : names)
            if (files[i].find(n) != std::string::npos)
                return static_cast<int32_t>(i);
    return 0;
}

void TutorReminderYes() {
    CloseReminder();
    ChooseScenario({"Scenario01_Prologue"});
}

void TutorReminderNo() {
    CloseReminder();
    OptionsIni.SelectSection("Main");
    OptionsIni.WriteBool("UseTutorial", false);
    // Two spellings are given because the search is case-sensitive.
    ChooseScenario({"November_Battle", "november_battle"});
}
