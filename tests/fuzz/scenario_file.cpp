// Fuzz target of the scenario reader: any bytes are read as a scenario file, header first, then whole.
// A refused file must leave the tables cleared; a loaded one must keep its counts within the tables.
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Covers what a partly read file could leave behind, including the title, the scenario name and
// the row stride, which must be back at LandscapeRow.
void CheckCleared() {
    Check(MapTrees.Count == 0 && MapBuildings.Count == 0 && MapObjects.Count == 0 && MapArmyDefs.Count == 0 &&
          MapPoints.Count == 0 && StoryEventCount == 0 && StoryEventStarts.empty() &&
          EventVariableCount == 0 && MapSounds.empty() && MapNpcUnitCount == 0 &&
          MapStoryHeader.Title.empty() && LastScenarioName.empty() && !ScenarioChanged &&
          LandscapeStride() == LandscapeRow);
}

void CheckLoaded() {
    const int32_t n = MapInitData.MapSize;
    Check(n >= MinMapSize && n <= MaxMapSize);
    // Entry 0 is extra, as events count from 1: two events need three entries.
    const size_t events = static_cast<size_t>(StoryEventCount) + 1;
    // Without events this table may also be wholly empty, while the calk data below must still
    // hold its entry 0.
    Check(StoryEventStarts.size() == events || (StoryEventCount == 0 && StoryEventStarts.empty()));
    Check(StoryEventCalkData.size() == events);
    Check(StoryEventTexts.empty() || StoryEventTexts.size() == events);
    Check(MapNpcUnitCount >= 0 && MapNpcUnitCount <= MaxNpcUnits);
    for (int32_t i = 1; i <= StoryEventCount; ++i) {
        const TStoryEvent& e = StoryEventStarts[static_cast<size_t>(i)];
        Check(e.Conditions.size() == static_cast<size_t>(e.ConditionCount));
        Check(e.Choices.size() == static_cast<size_t>(e.ChoiceCount));
        for (const TStoryChoice& c : e.Choices)
            Check(c.Results.size() == static_cast<size_t>(c.ResultCount));
    }
    for (int32_t a = 1; a <= MapArmyDefs.Count; ++a)
        for (int k = 0; k < EntryUnitCount; ++k) {
            const int32_t t = MapArmyDefs[a].Units[k].UnitType;
            // Negative types index the NPC units: with one NPC only -1 passes. Zero, 1 to
            // UnitTypeCount and 250 to 258 are the other accepted values.
            Check(t == 0 || (t >= 1 && t <= UnitTypeCount) || (t >= 250 && t <= 258) ||
                  (t < 0 && t >= -MapNpcUnitCount));
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    // Set by hand as no unit or item tables are loaded here; CheckLoaded then takes 10 as the
    // highest ordinary unit type.
    UnitTypeCount = 10;
    ItemCount = 50;
    // A halt skips both checks, so the table rules are tested only when the load returns.
    try {
        std::string path = fuzz::WriteScratch("scenario.ToV", data, size);
        // The result is ignored: the full load follows either way, and if it refuses the file,
        // CheckCleared also catches anything left over from this header read.
        ReadScenarioHeader(path);
        if (LoadScenarioMap(path))
            CheckLoaded();
        else
            CheckCleared();
    } catch (const fuzz::Halted&) {
    }
    return 0;
}
