// The campaign transfer's loading screen: it runs the scenario loader, shows its progress on a 254 x 14
// bar and opens the map when the next scenario is ready; and the tutorial reminder's two answers.
#pragma once

#include "game/menus/scenario_loader.h"

#include <cstdint>
#include <string>
#include <vector>

// The scenario loader the transfer runs; its thread and queue belong to the scenario loading screen.
// The default loads nothing: starting it reports the load done at once.
struct TScenarioLoader {
    void (*Start)();
    void (*CloseHandle)();
    TScenarioLoadState (*State)();
    void (*SetState)(TScenarioLoadState state);
    int32_t (*ProgressCount)();
    int32_t (*ProgressTotal)();
    void (*ResetProgress)();
    bool (*DeferredPending)();
    void (*ProcessDeferred)(int64_t budgetBytes);
    // Whether the last load succeeded.
    bool (*Succeeded)();
};
extern TScenarioLoader ScenarioLoader;

// What the transfer does to the screens around it.
struct TTransferSteps {
    void (*ReleaseAmbientSounds)();
    void (*CreateAmbientSounds)();
    // ValidateFormation of the hero's army and the camp's army panel set to it.
    void (*CheckHeroArmy)();
    // Closes Transfer_Window and opens Map_Window.
    void (*OpenMap)();
    void (*SetBarWidth)(int32_t width);
    // A failed load: the player is told, Transfer_Window closes and the main menu opens.
    void (*ReturnToMainMenu)();
};
extern TTransferSteps TransferSteps;

constexpr int32_t TransferBarWidth = 254;
constexpr int32_t TransferBarHeight = 14;
constexpr int64_t DeferredBudgetBytes = 10000000;

// The bar's width: count x 254 / total, 0 for a total of 0 or less, at most 254.
int32_t TransferBarWidthOf(int32_t count, int32_t total);
// Opened: the loading cursor, the loader's state and progress cleared, the bar one pixel wide.
void TransferOpened();
// One frame: the bar, then the loader control; the map opens once the load and its queue are done, the
// main menu when the load failed.
void TransferFrame();

// The scenario lists the reminder chooses from and the hero selection it leads to.
struct TReminderScreen {
    std::vector<std::string> (*MainScenarioFiles)();
    // ShowUserScenarios := false, SelectedScenarioIndex := index.
    void (*SelectScenario)(int32_t index);
    void (*CloseReminder)();
    void (*OpenSelectHero)();
};
extern TReminderScreen ReminderScreen;

// The first file name containing one of the names (case-sensitive); 0 when none does.
int32_t FindScenarioEntry(const std::vector<std::string>& files, const std::vector<std::string>& names);
// "Yes": the prologue; "No": "UseTutorial" off in the options and the first regular scenario.
void TutorReminderYes();
void TutorReminderNo();

void ResetTransfer();
