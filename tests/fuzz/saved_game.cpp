// Fuzz target of the saved-game loader: any bytes are loaded as a saved game over a small campaign built
// in memory. A refused save returns false and leaves the running campaign as it was; a loaded one must
// leave every table sized by its counts, and is then played for a day of campaign time through the map
// screen's campaign step (armies walking, hourly and daily work), after which the tables still hold.
// The same bytes are then loaded while another scenario runs, so that the save's scenario is read from
// its file: a refusal there leaves the running scenario's tables and the map scene untouched as well.
#include "game/campaign/saved_game.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/mapview/map_army_loop.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/saved_game_fixture.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckLoaded() {
    const size_t armies = static_cast<size_t>(MapArmyCount) + GarrisonCount + 1;
    Check(MapArmyCount >= 0 && MapArmyCount <= MapArmyDefs.Count);
    Check(GarrisonCount == MapBuildings.Count && BuildingCount == MapBuildings.Count);
    Check(MapArmies.size() == armies && ArmyUnits.size() == armies && ArmyItems.size() == armies);
    for (size_t a = 0; a < armies; ++a) {
        Check(MapArmies[a].BagCount >= 0 &&
              ArmyItems[a].size() == static_cast<size_t>(MapArmies[a].BagCount) + 1);
        for (int32_t item : ArmyItems[a])
            Check(item >= 0 && item <= ItemCount);
        for (const TPersonage& unit : ArmyUnits[a])
            Check(unit.Index >= -MapNpcUnitCount && unit.Index <= UnitTypeCount);
    }
    Check(BuildingStates.size() == static_cast<size_t>(BuildingCount) + 1);
    Check(RelationMatrix.size() == static_cast<size_t>(MapArmyCount) + 1);
    Check(ArmyBuildingRelations.size() == static_cast<size_t>(MapArmyCount) + 1);
    for (const auto& row : ArmyBuildingRelations)
        Check(row.size() == static_cast<size_t>(BuildingCount) + 1);
    Check(PointStates.size() == static_cast<size_t>(MapPoints.Count) + 1);
    Check(EventVariables.size() == static_cast<size_t>(EventVariableCount) + 1);
    Check(StoryEventStates.size() == static_cast<size_t>(StoryEventCount) + 1);
}

template <class T> void Append(std::vector<uint8_t>& out, const std::vector<T>& table) {
    const size_t at = out.size();
    out.resize(at + sizeof(size_t) + table.size() * sizeof(T));
    const size_t count = table.size();
    std::memcpy(out.data() + at, &count, sizeof count);
    if (!table.empty())
        std::memcpy(out.data() + at + sizeof count, table.data(), table.size() * sizeof(T));
}

// The bytes of the campaign's tables and clock.
std::vector<uint8_t> CampaignBytes() {
    std::vector<uint8_t> out;
    Append(out, MapArmies);
    Append(out, ArmyUnits);
    for (const TIntArray& bag : ArmyItems)
        Append(out, bag);
    Append(out, BuildingStates);
    for (const auto& row : RelationMatrix)
        Append(out, row);
    for (const auto& row : ArmyBuildingRelations)
        Append(out, row);
    Append(out, PointStates);
    Append(out, StoryEventStates);
    Append(out, EventVariables);
    const int64_t clock[] = {MapTime, MapArmyCount, GarrisonCount, BuildingCount};
    Append(out, std::vector<int64_t>(std::begin(clock), std::end(clock)));
    return out;
}

// What the running scenario holds: its name and folder, its table sizes and a few of its values.
std::vector<uint8_t> ScenarioBytes() {
    std::vector<uint8_t> out(LastScenarioName.begin(), LastScenarioName.end());
    out.insert(out.end(), ScenarioPackFolder.begin(), ScenarioPackFolder.end());
    const int64_t values[] = {MapArmyDefs.Count,   MapBuildings.Count,        MapPoints.Count,
                              StoryEventCount,     EventVariableCount,        MapNpcUnitCount,
                              MapInitData.MapSize, MapStoryHeader.GroupCount, MapBuildings[1].UniqueId,
                              LandscapeStride()};
    Append(out, std::vector<int64_t>(std::begin(values), std::end(values)));
    return out;
}

int32_t mapViewCalls = 0;

// Map frames of a quarter of an hour until the daily work has run once (at most two days of frames).
void PlayOneDay() {
    TMapArmyLoopOptions options;
    for (int32_t frame = 0; frame < 2 * 96; ++frame) {
        int64_t delta = TicksPerHour / 4;
        if (RunMapCampaignStep(delta, options))
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    try {
        ResetMapArmyLoop();
        ResetArmyMovement();
        fuzz::BuildSavedGameFixture();
        const std::string path = fuzz::WriteScratch("game.sav", data, size);
        float speed = 0;
        std::u16string hero;
        SavedGameScenarioExists(path);
        const std::vector<uint8_t> before = CampaignBytes();
        if (LoadSavedGame(path, speed, hero)) {
            CheckLoaded();
            Check(hero.size() <= 63);
            PlayOneDay();
            CheckLoaded();
        } else {
            Check(CampaignBytes() == before);
        }

        // Another scenario running: the save's own scenario is read from its file in a scratch folder
        // (the file goes first when the program ends, then the folder).
        ResetMapArmyLoop();
        ResetArmyMovement();
        fuzz::BuildSavedGameFixture();
        fuzz::ScratchPath("scenarios/fixture.ToV");
        const std::string folder = fuzz::ScratchPath("scenarios") + "/";
        mkdir(folder.c_str(), 0700);
        fuzz::WriteFixtureScenario(folder);
        ScenariosPath = folder;
        LastScenarioName = "running";
        mapViewCalls = 0;
        SavedGameView.ClearMapArmies = [] { ++mapViewCalls; };
        SavedGameView.ClearMapScene = [] { ++mapViewCalls; };
        SavedGameView.BuildMapScene = [] { ++mapViewCalls; };
        const std::vector<uint8_t> campaign = CampaignBytes(), scenario = ScenarioBytes();
        if (LoadSavedGame(path, speed, hero)) {
            CheckLoaded();
            Check(LastScenarioName == "fixture" && mapViewCalls == 3);
        } else {
            Check(CampaignBytes() == campaign && ScenarioBytes() == scenario && mapViewCalls == 0);
        }
    } catch (const fuzz::Halted&) {
    }
    return 0;
}
