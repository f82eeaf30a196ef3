// What the campaign takes from the map view and the menus, as replaceable procedures. Every procedure has a
// default (inert, except the text-file lookup); the program installs the real ones, tests install fakes
// (tests/support/fakes/). The unit rules of game/core the campaign calls directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The map view and the menus.
struct TMapSceneObjectCounts {
    int32_t Trees = 0, Buildings = 0, Objects = 0, ArmyDefs = 0, Points = 0;
};
struct TCampaignView {
    // Resizes the map view's per-record scene lists to count + 1 entries and empties the placed ids.
    void (*ResizeMapSceneObjectLists)(const TMapSceneObjectCounts& counts);
    // The scenario text file for a scenario path; empty when none exists. Default: FindScenarioTextFile.
    std::string (*FindLocalizedFile)(std::string_view scenarioPath);
    // The game-start record of the event log.
    void (*LogSessionStart)();
    // True while the interface runs (message boxes are shown only then).
    bool (*InterfaceRunning)();
    // Shows a message box with one OK button; the program routes it to the main thread.
    void (*ShowMessageBox)(std::string_view text, std::string_view caption);
    // Creates or refreshes an army's model on the map.
    void (*UpdateArmyModel)(int32_t army);
    // Asks the map view to rebuild an army's model and marker with its next frame.
    void (*MarkArmyRedraw)(int32_t army);
    // Resizes the map view's army render states.
    void (*SetMapArmyRenderCount)(int32_t count);
    // One step of the scenario loading screen's progress.
    void (*AdvanceLoadProgress)();
    // Seeds the shared generator for a new campaign (default: RandomizeSeed).
    void (*SeedNewCampaign)();
};
extern TCampaignView CampaignView;

// The scenario path with its extension replaced by a language code, for the current language, then "Eng",
// then MapStoryHeader's TextLanguage: the first such file that exists; empty when none does.
std::string FindScenarioTextFile(std::string_view scenarioPath);

// Puts the defaults back.
void ResetCampaignSeams();
