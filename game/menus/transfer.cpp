#include "game/menus/transfer.h"

#include "engine/ini_file.h"
#include "engine/support_folders.h"
#include "game/mapview/map_screen_flags.h"
#include "game/shell/frame_tick.h"
#include "game/shell/music.h"

#include <algorithm>

namespace {

TScenarioLoadState loaderState = TScenarioLoadState::NotStarted;

void LoaderDone() {
    loaderState = TScenarioLoadState::Finished;
}
void Nothing() {}
TScenarioLoadState GetState() {
    return loaderState;
}
void PutState(TScenarioLoadState s) {
    loaderState = s;
}
int32_t Zero() {
    return 0;
}
bool NoQueue() {
    return false;
}
void NoBudget(int64_t) {}
void NoWidth(int32_t) {}
std::vector<std::string> NoFiles() {
    return {};
}
void NoSelect(int32_t) {}
bool Succeeded() {
    return true;
}

constexpr TScenarioLoader DefaultLoader = {LoaderDone, Nothing, GetState, PutState, Zero,
                                           Zero,       Nothing, NoQueue,  NoBudget, Succeeded};
constexpr TTransferSteps DefaultSteps = {Nothing, Nothing, Nothing, Nothing, NoWidth, Nothing};
constexpr TReminderScreen DefaultReminder = {NoFiles, NoSelect, Nothing, Nothing};

void ChooseScenario(const std::vector<std::string>& names) {
    int32_t index = FindScenarioEntry(ReminderScreen.MainScenarioFiles(), names);
    ReminderScreen.SelectScenario(index);
    ReminderScreen.OpenSelectHero();
}

} // namespace

TScenarioLoader ScenarioLoader = DefaultLoader;
TTransferSteps TransferSteps = DefaultSteps;
TReminderScreen ReminderScreen = DefaultReminder;

int32_t TransferBarWidthOf(int32_t count, int32_t total) {
    if (total <= 0)
        return 0;
    int64_t w = static_cast<int64_t>(count) * TransferBarWidth / total;
    return static_cast<int32_t>(std::clamp<int64_t>(w, 0, TransferBarWidth));
}

void TransferOpened() {
    CursorKind = TCursorKind::Loading;
    ScenarioLoader.SetState(TScenarioLoadState::NotStarted);
    ScenarioLoader.ResetProgress();
    TransferSteps.SetBarWidth(1);
}

void TransferFrame() {
    int32_t w = TransferBarWidthOf(ScenarioLoader.ProgressCount(), ScenarioLoader.ProgressTotal());
    if (w > 0)
        TransferSteps.SetBarWidth(w);
    TScenarioLoadState state = ScenarioLoader.State();
    if (state == TScenarioLoadState::NotStarted) {
        // The old scenario's ambient sources go before the loader replaces the map.
        TransferSteps.ReleaseAmbientSounds();
        ScenarioLoader.SetState(TScenarioLoadState::Running);
        ScenarioLoader.Start();
    } else if (state == TScenarioLoadState::Finished) {
        ScenarioLoader.CloseHandle();
        ScenarioLoader.SetState(TScenarioLoadState::Reaped);
        if (ScenarioLoader.Succeeded())
            TransferSteps.CreateAmbientSounds();
    }
    bool pending = ScenarioLoader.DeferredPending();
    if (pending)
        ScenarioLoader.ProcessDeferred(DeferredBudgetBytes);
    if (ScenarioLoader.State() == TScenarioLoadState::Reaped && !ScenarioLoader.DeferredPending()) {
        CursorKind = TCursorKind::Normal;
        if (!ScenarioLoader.Succeeded()) {
            // Nothing of the next scenario is to be trusted: no map over what is left.
            ScenarioLoader.SetState(TScenarioLoadState::HandedOver);
            TransferSteps.ReturnToMainMenu();
            return;
        }
        PlayRandomMusic(0, 0);
        TransferSteps.OpenMap();
        MapHeld = false;
        TransferSteps.CheckHeroArmy();
        ScenarioLoader.SetState(TScenarioLoadState::HandedOver); // the map is open; later frames do nothing
    }
}

int32_t FindScenarioEntry(const std::vector<std::string>& files, const std::vector<std::string>& names) {
    for (size_t i = 0; i < files.size(); ++i)
        for (const std::string& n : names)
            if (files[i].find(n) != std::string::npos)
                return static_cast<int32_t>(i);
    return 0;
}

void TutorReminderYes() {
    ReminderScreen.CloseReminder();
    ChooseScenario({"Scenario01_Prologue"});
}

void TutorReminderNo() {
    ReminderScreen.CloseReminder();
    OptionsIni.SelectSection("Main");
    OptionsIni.WriteBool("UseTutorial", false);
    ChooseScenario({"November_Battle", "november_battle"});
}

void ResetTransfer() {
    ScenarioLoader = DefaultLoader;
    TransferSteps = DefaultSteps;
    ReminderScreen = DefaultReminder;
    loaderState = TScenarioLoadState::NotStarted;
}
