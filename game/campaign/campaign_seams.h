// What the campaign takes from the map view and the menus, as replaceable procedures. Every procedure has a
// default (inert, except the text-file lookup); the program installs the real ones, tests install fakes
// (tests/support/fakes/). The unit rules (CampaignRules) default to game/core's own routines.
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
    // Resizes the map view's army render states.
    void (*SetMapArmyRenderCount)(int32_t count);
    // One step of the scenario loading screen's progress.
    void (*AdvanceLoadProgress)();
    // Seeds the shared generator for a new campaign (default: RandomizeSeed).
    void (*SeedNewCampaign)();
};
extern TCampaignView CampaignView;

struct TPersonage;

// The unit rules library as the campaign set-up uses it.
struct TCampaignRules {
    // Rebuilds a unit's derived values (modes 4, 5, 6, 7 as the set-up uses them).
    void (*RecalcUnit)(TPersonage& unit, int32_t mode, int32_t level);
    // Puts a new unit of a type into the army's first free slot and returns the slot; 0 when that slot
    // is above 12.
    int32_t (*AddUnitOfTypeToArmy)(int32_t army, int32_t unitType, int32_t hireCategory, int32_t extra);
    // The same with a generated name.
    int32_t (*CreateNamedUnit)(int32_t army, int32_t unitType, int32_t hireCategory);
    void (*AutoEquipArmy)(int32_t army);
    void (*ArrangeArmyFormation)(int32_t army, int32_t mode);
    // Levelling: -1 the automatic stage (what its recalculation takes off goes into the army's bag), 0 a
    // random choice for a waiting level-up (computer armies), above 0 the chosen unit type or ability.
    void (*ApplyUnitLevelUps)(int32_t army, int32_t slot, int32_t flag);
};
extern TCampaignRules CampaignRules;

// The least unit creation: the unit type's template copied into the first free slot (1..12) with the
// hire category and the extra bytes; UnitCount recounted over slots 1..15.
int32_t AddUnitFromTemplate(int32_t army, int32_t unitType, int32_t hireCategory, int32_t extra);

// The scenario path with its extension replaced by a language code, for the current language, then "Eng",
// then MapStoryHeader's TextLanguage: the first such file that exists; empty when none does.
std::string FindScenarioTextFile(std::string_view scenarioPath);

// Puts the defaults back.
void ResetCampaignSeams();
