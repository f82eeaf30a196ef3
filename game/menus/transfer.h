// The campaign transfer's loading screen: it runs the scenario loader, shows its progress on a 254 x 14
// bar and opens the map when the next scenario is ready; and the tutorial reminder's two answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t TransferBarWidth = 254;
constexpr int32_t TransferBarHeight = 14;
constexpr int64_t DeferredBudgetBytes = 10000000;

// The bar's width: count x 254 / total, 0 for a total of 0 or less, at most 254.
int32_t TransferBarWidthOf(int32_t count, int32_t total);
// Opened: the loading cursor, the loader's state and progress cleared, the bar one pixel wide.
void TransferOpened();
// One frame: the bar, then the loader control (the scenario loader's thread and the renderer's queue of
// deferred device objects); the map opens once the load and its queue are done, and the hero's army is
// checked and shown in the camp's panel; a failed load returns to the main menu.
void TransferFrame();

// The first file name containing one of the names (case-sensitive); 0 when none does.
int32_t FindScenarioEntry(const std::vector<std::string>& files, const std::vector<std::string>& names);
// "Yes": the prologue; "No": "UseTutorial" off in the options and the first regular scenario. Either
// closes the reminder, chooses the entry of the main list and opens the hero selection.
void TutorReminderYes();
void TutorReminderNo();
