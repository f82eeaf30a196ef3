// Fuzz target of the developer console: every line of the input runs through ExecuteConsoleCommand over
// a small campaign built here (the hero, two field armies, one building, story events and variables),
// with the scenario open. Whatever is typed, nothing is read or written out of bounds, gold stays within
// 0..2^31-1 and the difficulty within 1..4.
#include "engine/text.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/personage.h"
#include "game/core/unit_types.h"
#include "game/shell/console.h"
#include "game/shell/game_start.h"
#include "game/shell/shell_services.h"
#include "gui/gui_console.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdint>
#include <string>

namespace {

// Assigns the pending count instead of adding to it, so repeated calls do not pile up: experience
// 1000 gives 0, and 1001 gives 1 however often it runs.
void LevelUps(int32_t army, int32_t slot, int32_t) {
    TPersonage& unit = ArmyUnit(army, slot);
    unit.PendingLevelUps = unit.Experience > 1000 ? 1 : 0;
}

// Rebuilds the global campaign tables for each input, so gold, names or variables changed by one
// input's commands do not carry into the next. The resets must come first, since the lines after
// them fill the same globals.
void BuildCampaign() {
    ResetCampaignState();
    ResetCampaignSeams();
    ClearScenarioTables();
    CampaignRules.ApplyUnitLevelUps = LevelUps;
    CampaignRules.CreateNamedUnit = [](int32_t army, int32_t type, int32_t category) {
        return AddUnitFromTemplate(army, type, category, 0);
    };
    MapArmyCount = 2;
    BuildingCount = GarrisonCount = 1;
    MapBuildings.Reset(1);
    MapBuildingTexts.Reset(1);
    MapArmyDefs.Reset(2);
    MapArmyTexts.Reset(2);
    MapArmyTexts[1].Title = u"Wolves";
    // Four armies are the hero at 0, the two field armies and one garrison. Motion states and
    // relations are sized for the first three, so index 3 is not valid in them.
    const size_t all = 4, field = 3;
    MapArmies.assign(all, TMapArmy{});
    ArmyUnits.assign(all, TArmyRoster{});
    ArmyItems.assign(all, TIntArray{0});
    ArmyMotionStates.assign(field, TArmyMotionState{});
    BuildingStates.assign(2, TBuildingState{});
    RelationMatrix.assign(field, std::vector<TArmyRelation>(field));
    ArmyBuildingRelations.assign(field, std::vector<TBuildingRelation>(2));
    for (int32_t a = 0; a < 4; ++a) {
        MapArmy(a).Active = 1;
        MapArmy(a).UnitCount = 2;
        MapArmy(a).Gold = 1000;
        ArmyUnit(a, 1).Name = "Rolf";
        ArmyUnit(a, 2).Name = "Anna";
    }
    MapArmy(2).DefeatedBy = 1;
    UnitTypeCount = 2;
    StoryEventCount = 2;
    // Events count from 1, so two events need three entries, with entry 0 as filler. The event at
    // index 2 has id 5, which keeps an id distinct from an index. The variable tables below
    // likewise hold four entries for a count of three.
    StoryEventStarts.assign(3, TStoryEvent{});
    StoryEventTexts.assign(3, TStoryEventText{});
    StoryEventStarts[2].EventId = 5;
    EventVariableCount = 3;
    EventVariableNames = {u"", u"Gate", u"Bell", u"Ворота"};
    EventVariables = {0, 1, 2, 3};
    Difficulty = 2;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Nothing in this function catches fuzz::Halted, so a halt raised by a command escapes and
    // ends the run as a finding.
    fuzz::InstallHalt();
    const std::string text(reinterpret_cast<const char*>(data), size);
    ResetShellServices();
    LoadingState = TLoadingState::Reaped;
    BuildCampaign();
    InitConsole();
    // The bound includes text.size(), so empty input still runs one empty command, and "a\n" runs
    // "a" and then an empty line. Since start moves to end + 1, the last line pushes it past the
    // size and ends the loop.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ExecuteConsoleCommand(NarrowToWide(text.substr(start, end - start)));
        start = end + 1;
    }
    // A sum that wrapped past 2^31-1 would show up as negative, so this one test covers both ends
    // of the range.
    for (const TMapArmy& army : MapArmies)
        if (army.Gold < 0)
            __builtin_trap();
    // The log pane must outlast every command, so it is checked before ResetConsole.
    if (Difficulty < 1 || Difficulty > 4 || LogPane == nullptr)
        __builtin_trap();
    ResetConsole();
    ResetShellServices();
    Difficulty = 2;
    UnitTypeCount = 0;
    ResetCampaignState();
    ResetCampaignSeams();
    ClearScenarioTables();
    return 0;
}
