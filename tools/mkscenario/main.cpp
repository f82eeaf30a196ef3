// mkscenario: writes the sample scenario November_Battle (".ToV" and its English text file ".Eng") into a
// folder, or prints what the scenario reader makes of a scenario file.
//
//   mkscenario <folder>         writes <folder>/November_Battle.ToV and .Eng
//   mkscenario --info <file>    prints the header, the counts and the texts of a scenario
#include "engine/file_utils.h"
#include "engine/text.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "tools/mkscenario/november_battle.h"

#include <cstdio>
#include <string>

namespace {

std::string Narrow(const std::u16string& text) {
    return WideToNarrow(text);
}

// Loads the scenario into the game's global tables and then prints from those tables, so every
// line after the load depends on it having succeeded. A file that can't be loaded gives exit code
// 1 and a message on stderr, with nothing on stdout.
int PrintInfo(const std::string& path) {
    // The counts of the content database's sample tables, for the range checks of the entries.
    UnitTypeCount = sample::UnitTypeCount;
    ItemCount = sample::ItemCount;
    if (!LoadScenarioMap(path)) {
        std::fprintf(stderr, "mkscenario: %s is not a scenario that can be loaded\n", path.c_str());
        return 1;
    }
    const TMapStoryHeader& h = MapStoryHeader;
    std::printf("Scenario %s\n", LastScenarioName.c_str());
    std::printf("Title: %s\nDescription: %s\n", Narrow(h.Title).c_str(), Narrow(h.Description).c_str());
    // GroupCount is printed as the highest group number, not as how many groups there are: the
    // sample scenario sets 2 for its groups 0, 1 and 2. The start is in minutes of the day, so its
    // 9 * 60 prints as 540.
    std::printf("Map size: %d (class %d), start minute %d, groups 0..%d, text language %d\n",
                static_cast<int>(MapInitData.MapSize), h.MapSizeClass, static_cast<int>(h.StartMinutes),
                h.GroupCount, h.TextLanguage);
    for (size_t g = 0; g < h.GroupNames.size(); ++g)
        std::printf("Group %zu: %s\n", g, h.GroupNames[g].c_str());
    // The setup arrays count from 0 while classes are shown from 1. The sample fills entry hero -
    // 1 with the hero's own unit type in Units[0], so there both printed numbers agree.
    for (int c = 0; c < HeroClassCount; ++c)
        if (h.HeroClassAvailable[c])
            std::printf("Hero class %d: unit type %d, gold %d\n", c + 1,
                        static_cast<int>(h.HeroClassSetup[c].Units[0].UnitType),
                        static_cast<int>(h.HeroClassSetup[c].Gold));
    std::printf("Trees %d, buildings %d, objects %d, armies %d, points %d, events %d, sounds %zu, "
                "variables %d, NPCs %d\n",
                MapTrees.Count, MapBuildings.Count, MapObjects.Count, MapArmyDefs.Count, MapPoints.Count,
                StoryEventCount, MapSounds.size(), EventVariableCount, MapNpcUnitCount);
    std::printf("Heights %.2f..%.2f\n", static_cast<double>(MinTerrainHeight),
                static_cast<double>(MaxTerrainHeight));
    // Map entries are numbered from 1, so this loop and those below run up to and including the
    // count.
    for (int32_t b = 1; b <= MapBuildings.Count; ++b)
        std::printf("Building %d: %s / %s (kind %d)\n", b, Narrow(MapBuildingTexts[b].Title).c_str(),
                    Narrow(MapBuildingTexts[b].Subtitle).c_str(), MapBuildings[b].Kind);
    for (int32_t a = 1; a <= MapArmyDefs.Count; ++a)
        std::printf("Army %d: %s (kind %d, group %d)\n", a, Narrow(MapArmyTexts[a].Title).c_str(),
                    MapArmyDefs[a].Kind, MapArmyDefs[a].Group);
    for (int32_t p = 1; p <= MapPoints.Count; ++p)
        std::printf("Point %d: %s\n", p, MapPointTexts[p].c_str());
    // The text table can be empty although events exist; testing it in the loop condition skips
    // the titles instead of indexing an empty table.
    for (int32_t e = 1; e <= StoryEventCount && !StoryEventTexts.empty(); ++e)
        std::printf("Event %d: %s\n", e, Narrow(StoryEventTexts[static_cast<size_t>(e)].Title).c_str());
    for (int32_t v = 1; v <= EventVariableCount; ++v)
        std::printf("Variable %d: %s\n", v, Narrow(EventVariableNames[static_cast<size_t>(v)]).c_str());
    // NPC unit types sit at negative indices: the first one is printed as NPC -1 and read from
    // UnitTypes[-1].
    for (int32_t n = 1; n <= MapNpcUnitCount; ++n)
        std::printf("NPC %d: %s\n", -n, UnitTypes[-n].Name.Str().c_str());
    return 0;
}

// Both files share one base path, so folder "out" gives out/November_Battle.ToV and .Eng. The
// scenario goes first; if the text file then fails, the .ToV stays on disk and the result is still
// 1.
int WriteSample(const std::string& folder) {
    std::string base = folder + "/November_Battle";
    if (!NovemberBattle().Write(base + ".ToV")) {
        std::fprintf(stderr, "mkscenario: cannot write %s.ToV\n", base.c_str());
        return 1;
    }
    if (!WriteFileAtomic(base + ".Eng", NovemberBattleEnglishTexts())) {
        std::fprintf(stderr, "mkscenario: cannot write %s.Eng\n", base.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--info")
        return PrintInfo(argv[2]);
    // Rejecting a leading dash sends a lone --info or a mistyped option to the usage message with
    // exit code 2, instead of using it as a folder name.
    if (argc == 2 && argv[1][0] != '-')
        return WriteSample(argv[1]);
    std::fprintf(stderr, "usage: mkscenario <folder> | mkscenario --info <scenario file>\n");
    return 2;
}
