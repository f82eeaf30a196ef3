// campaign_sim: runs a campaign without a window. Loads the content and the AI rules of a game folder and
// a scenario, sets up a new campaign with a fixed seed and random base, runs it for some days at a fixed
// clock delta (the frame driver stands in for the map screen), prints a line per day and the CRC-32 of
// the stored records, with a line per day of the field armies' cells, cells walked, waits begun and hidden
// frames. The campaign runs on the libraries' real routines (InstallCampaignRoutines) over the map view's
// grid (without a map scene its path costs have no building footprints), built whenever a scenario is
// loaded. The story events due after each frame run with their automatic choices
// (the first choice where the player picks), a line each with the choice and the results; a line per
// building taken over names the building and its new owner. With --load the campaign starts from a saved
// game instead (the scenario file then only names the scenario folder); the map grid and the path grid are
// built inside the load, before it plans the armies' routes. With --save the campaign is saved after the
// days and the save is loaded back at once, printing the digest before and after. A mistyped argument
// (a game folder that is missing or a file, a value that is not a number in range, an unknown option)
// prints what is wrong and the usage, with status 2.
//
//   campaign_sim <game folder> <scenario file> [--days n] [--class n] [--seed n] [--base n] [--delta n]
//                [--load file] [--save file] [--stand-in-planner 0|1]
// The route planner serves the replanning requests within its budget; the requests it leaves waiting go to
// the stand-in planner (routes to patrol points) only with --stand-in-planner 1. Every encounter, the hero's
// too, is fought out in the battle engine, a line per battle.
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "engine/system.h"
#include "engine/text.h"
#include "game/campaign/ai_rules.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_install.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/path_grid.h"
#include "game/campaign/saved_game.h"
#include "game/campaign/scenario_file.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_module.h"
#include "game/core/content_paths.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "game/mapview/map_grid.h"
#include "game/mapview/map_view_install.h"
#include "tools/campaign_sim/campaign_frame_driver.h"
#include "tools/campaign_sim/story_event_runner.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

uint32_t fixedSeed = 12345;

void SeedFixed() {
    SetRandomSeed(fixedSeed);
}

void LoadContent(const std::string& folder) {
    GamePath = folder.back() == '/' || folder.back() == '\\' ? folder : folder + "/";
    ProgramFolder = GamePath;
    PersonagesPath = GamePath + "Personages\\";
    WeaponsPath = PersonagesPath + "Weapons\\";
    InterfacePath = GamePath + "Interface\\";
    WindowsPath = InterfacePath + "Windows\\";
    InitContentGlobals();
    SetContentLanguage(LangEng);
    LoadBonuses(false);
    LoadSpells(false);
    LoadItems(false);
    LoadUnitTypes(false);
    LoadAIOptions();
}

std::string ClockText(int64_t time) {
    const int64_t minutes = time / TicksPerMinute;
    char text[48];
    std::snprintf(text, sizeof text, "day %lld %02lld:%02lld", static_cast<long long>(minutes / 1440),
                  static_cast<long long>(minutes % 1440 / 60), static_cast<long long>(minutes % 60));
    return text;
}

// Per army its gold and units; per building its stored gold, garrison, hire slots and shop stock.
void PrintEconomy() {
    std::string armies;
    for (int32_t a = 1; a <= MapArmyCount; ++a) {
        const TMapArmy& army = MapArmy(a);
        armies +=
            " a" + std::to_string(a) + "=" + std::to_string(army.Gold) + "/" + std::to_string(army.UnitCount);
    }
    std::printf("  armies gold/units%s\n", armies.c_str());
    for (int32_t b = 1; b <= BuildingCount; ++b) {
        const TBuildingState& s = BuildingState(b);
        std::string hire, stock;
        for (const THireSlot& h : s.HireSlots)
            if (h.UnitType != 0)
                hire += " " + std::to_string(h.UnitType) + "x" + std::to_string(h.Available);
        for (int32_t entry : s.Stock)
            if (entry != 0)
                stock += " " + std::to_string(entry);
        std::printf("  b%d owner %d gold %d garrison %d hire%s stock%s\n", b, static_cast<int>(s.Owner),
                    static_cast<int>(s.StoredGold), MapArmy(BuildingObjectIndex(b)).UnitCount, hire.c_str(),
                    stock.c_str());
    }
}

void PrintDay(int32_t day) {
    std::string events;
    for (int32_t e = 1; e <= StoryEventCount; ++e) {
        const TStoryEventState& s = StoryEventState(e);
        events +=
            " e" + std::to_string(e) + "=" + std::to_string(s.FireCount) + "/" + std::to_string(s.LastChoice);
    }
    const TMapArmy& hero = MapArmy(PlayerArmyIndex);
    std::printf("Day %2d %s gold %d units %d events%s\n", day, ClockText(MapTime).c_str(),
                static_cast<int>(hero.Gold), hero.UnitCount, events.c_str());
    PrintEconomy();
}

// The interface clock: 20 milliseconds a frame, so that turns repeat from run to run.
uint32_t interfaceMs = 0;
uint32_t InterfaceClock(bool) {
    return interfaceMs;
}

// Per field army: waits begun and frames hidden.
struct ArmyTally {
    int32_t Waits = 0;
    int64_t HiddenFrames = 0;
    bool Waiting = false;
};
std::vector<ArmyTally> tallies;

void CountFrame() {
    tallies.resize(static_cast<size_t>(MapArmyCount) + 1);
    for (int32_t a = 1; a <= MapArmyCount; ++a) {
        ArmyTally& t = tallies[static_cast<size_t>(a)];
        const TMapArmy& m = MapArmy(a);
        const bool waiting = m.WaitUntil > MapTime;
        t.Waits += waiting && !t.Waiting ? 1 : 0;
        t.Waiting = waiting;
        t.HiddenFrames += m.Hidden != 0 ? 1 : 0;
    }
}

void PrintArmies() {
    std::string line = "  armies";
    for (int32_t a = 1; a <= MapArmyCount; ++a) {
        const TMapArmy& m = MapArmy(a);
        const ArmyTally& t = tallies[static_cast<size_t>(a)];
        line += " #" + std::to_string(a) + " " + std::to_string(m.CellX) + "," + std::to_string(m.CellZ) +
                " walked " + std::to_string(ArmyTracker(a).StepCount) + " waits " + std::to_string(t.Waits) +
                " hidden " + std::to_string(t.HiddenFrames);
    }
    std::printf("%s\n", line.c_str());
}

// Stands in for the route planner: a route to one of the army's patrol points.
void RouteToPatrolPoint(int32_t a) {
    if (a == PlayerArmyIndex)
        return;
    const TMapArmy& m = MapArmy(a);
    TPF_Tracker& t = ArmyTracker(a);
    const TPatrolPoint p = m.PatrolPoints[static_cast<size_t>(t.StepCount) % 4];
    const uint32_t target = (static_cast<uint32_t>(p.Row) << 16) | p.Column;
    const auto from = static_cast<uint32_t>(ArmyCell(m));
    if (GetPathCost(static_cast<int32_t>(from)) == 0 || GetPathCost(static_cast<int32_t>(target)) == 0)
        return;
    t.ClearStarts();
    t.ResetPenalty();
    t.AddStart(target, 0);
    if (t.StartCount == 0)
        return;
    t.Spread(from, true);
    if (!t.Reached)
        return;
    t.TracePath(from, true);
    if (t.KeyPointCount >= 1)
        RestartArmyPath(a, false);
}

// A line per building that changed owner since the last call: the building, its new owner and the time.
void PrintCaptures(std::vector<int32_t>& owners) {
    owners.resize(static_cast<size_t>(BuildingCount) + 1, -1);
    for (int32_t b = 1; b <= BuildingCount; ++b) {
        const int32_t owner = BuildingState(b).Owner;
        int32_t& known = owners[static_cast<size_t>(b)];
        if (owner != known && owner >= 0)
            std::printf("  %s capture b%d by %s\n", ClockText(MapTime).c_str(), b,
                        GetArmyLogName(owner).c_str());
        known = owner;
    }
}

// A line per battle the campaign settled since the last call: the two armies and their side results.
void PrintBattles() {
    for (const TSettledBattle& b : SettledBattles)
        std::printf("  %s battle %s (%d units) against %s (%d units): %d/%d\n", ClockText(b.Time).c_str(),
                    GetArmyLogName(b.Owner[0]).c_str(), b.StartCount[0], GetArmyLogName(b.Owner[1]).c_str(),
                    b.StartCount[1], b.SideResult[0], b.SideResult[1]);
    SettledBattles.clear();
}

constexpr const char* Usage =
    "usage: campaign_sim <game folder> <scenario file> [--days n] [--class n] [--seed n] [--base n] "
    "[--delta n] [--load file] [--save file] [--stand-in-planner 0|1]\n"
    "  --days n              days to run, 0 or more (30)\n"
    "  --class n             the hero's class for a new campaign, 0..255 (1)\n"
    "  --seed n              the fixed seed of the shared generator (12345)\n"
    "  --base n              the campaign's random base, 0 or more (70000)\n"
    "  --delta n             clock ticks a frame, 1..14400000 (50000; 10,000 ticks a game minute)\n"
    "  --load file           start from a saved game instead of a new campaign\n"
    "  --save file           save after the days and load the save back\n"
    "  --stand-in-planner 0|1  send the requests the route planner leaves waiting to the stand-in (0)\n";

struct TSimOptions {
    std::string GameFolder, Scenario, LoadFile, SaveFile;
    int32_t Days = 30, HeroClass = 1, Base = 70000;
    int64_t Delta = 50000;
    uint32_t Seed = 12345;
    bool StandIn = false;
};

// A whole decimal number within lo..hi.
bool ParseNumber(const char* text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && errno == 0 && out >= lo && out <= hi;
}

// Reads the command line; on a mistake prints what is wrong and the usage and gives false.
bool ParseArguments(int argc, char** argv, TSimOptions& options) {
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "campaign_sim: %s\n%s", message.c_str(), Usage);
        return false;
    };
    if (argc < 3)
        return fail("a game folder and a scenario file are needed");
    options.GameFolder = argv[1];
    options.Scenario = argv[2];
    std::error_code error;
    if (options.GameFolder.empty() || !std::filesystem::exists(options.GameFolder, error))
        return fail("the game folder " + options.GameFolder + " does not exist");
    if (!std::filesystem::is_directory(options.GameFolder, error))
        return fail(options.GameFolder + " is not a folder");
    struct TNumberOption {
        const char* Name;
        long long Lo, Hi;
    };
    static constexpr TNumberOption numbers[] = {
        {"--days", 0, 1000000},   {"--class", 0, 255},      {"--seed", 0, UINT32_MAX},
        {"--base", 0, INT32_MAX}, {"--delta", 1, 14400000}, {"--stand-in-planner", 0, 1},
    };
    for (int i = 3; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return fail(option + " needs a value");
        const char* value = argv[i + 1];
        if (option == "--load" || option == "--save") {
            if (value[0] == '\0')
                return fail(option + " needs a file name");
            (option == "--load" ? options.LoadFile : options.SaveFile) = value;
            continue;
        }
        const TNumberOption* known = nullptr;
        for (const TNumberOption& n : numbers)
            if (option == n.Name)
                known = &n;
        if (known == nullptr)
            return fail("unknown option " + option);
        long long v = 0;
        if (!ParseNumber(value, known->Lo, known->Hi, v))
            return fail(option + " takes a whole number from " + std::to_string(known->Lo) + " to " +
                        std::to_string(known->Hi) + ", not '" + value + "'");
        if (option == "--days")
            options.Days = static_cast<int32_t>(v);
        else if (option == "--class")
            options.HeroClass = static_cast<int32_t>(v);
        else if (option == "--seed")
            options.Seed = static_cast<uint32_t>(v);
        else if (option == "--base")
            options.Base = static_cast<int32_t>(v);
        else if (option == "--delta")
            options.Delta = v;
        else
            options.StandIn = v != 0;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    TSimOptions options;
    if (!ParseArguments(argc, argv, options))
        return 2;
    const int32_t days = options.Days, heroClass = options.HeroClass, base = options.Base;
    const int64_t delta = options.Delta;
    const std::string loadFile = options.LoadFile, saveFile = options.SaveFile;
    const bool standIn = options.StandIn;
    fixedSeed = options.Seed;
    LoadContent(options.GameFolder);
    ScenariosPath = ExtractFolderPart(options.Scenario);
    GameClockProc = InterfaceClock;
    InstallCampaignRoutines();
    CampaignView.SeedNewCampaign = SeedFixed;
    // The map view's grid, path costs and ground points; a saved game's load builds the grid (no scene
    // meshes without a renderer) before it plans routes over it.
    InstallMapViewLinks();
    SavedGameView.BuildMapScene = BuildMapGrid;
    if (!loadFile.empty()) {
        SeedFixed();
        float speed = 0;
        std::u16string hero;
        if (const TSaveLoad load = LoadSavedGame(loadFile, speed, hero); !load) {
            std::fprintf(stderr, "campaign_sim: the saved game %s cannot be loaded: %s\n", loadFile.c_str(),
                         load.Refusal.c_str());
            return 1;
        }
        std::printf("Loaded %s: %s, digest %08X\n", loadFile.c_str(), ClockText(MapTime).c_str(),
                    CampaignDigest());
        const TMapArmy& army = MapArmy(PlayerArmyIndex);
        std::string name;
        for (char16_t c : hero)
            name += c < 0x80 ? static_cast<char>(c) : '?';
        std::printf("Hero %s: army at %.0f %.0f, gold %d, units %d, bag %d\n", name.c_str(),
                    static_cast<double>(army.X), static_cast<double>(army.Z), static_cast<int>(army.Gold),
                    army.UnitCount, static_cast<int>(army.BagCount));
        const TPersonage& leader = ArmyUnit(PlayerArmyIndex, 1);
        std::printf("Hero level-ups %d, experience %d\n", static_cast<int>(leader.PendingLevelUps),
                    static_cast<int>(leader.Experience));
        for (int32_t a = 1; a <= MapArmyCount; ++a) {
            const TMapArmy& other = MapArmy(a);
            std::printf("Army %d: at %.0f %.0f, group %d, active %d, defeated %d, gold %d\n", a,
                        static_cast<double>(other.X), static_cast<double>(other.Z),
                        static_cast<int>(other.Group), static_cast<int>(other.Active),
                        static_cast<int>(other.Defeated), static_cast<int>(other.Gold));
        }
    } else {
        if (!LoadScenarioMap(options.Scenario)) {
            std::fprintf(stderr, "campaign_sim: %s cannot be loaded\n", options.Scenario.c_str());
            return 1;
        }
        HeroClass = heroClass;
        BuildMapGrid();
        InitPathGrid();
        InitCampaignMap(false, base);
    }
    std::printf("Scenario %s: %d armies, %d buildings, %d events; start %s, hero class %d, base %d\n",
                LastScenarioName.c_str(), MapArmyCount, BuildingCount, StoryEventCount,
                ClockText(MapTime).c_str(), HeroClass, MapRandomBase);
    CampaignFrameDriver driver;
    auto printEvents = [] {
        for (const std::string& line : RunDueStoryEvents())
            std::printf("  %s %s\n", ClockText(MapTime).c_str(), line.c_str());
    };
    printEvents();
    if (standIn)
        driver.StandInPlanner = RouteToPatrolPoint;
    driver.HeroFightsAsComputer = true;
    std::vector<int32_t> owners(1, -1); // by building 1..BuildingCount
    for (int32_t b = 1; b <= BuildingCount; ++b)
        owners.push_back(BuildingState(b).Owner);
    for (int32_t day = 1; day <= days;) {
        interfaceMs += 20;
        const bool daily = driver.RunFrame(delta);
        PrintBattles();
        CountFrame();
        printEvents();
        PrintCaptures(owners);
        if (daily) {
            PrintDay(day);
            PrintArmies();
            ++day;
        }
    }
    std::printf("Frames %lld\nDigest %08X\n", static_cast<long long>(driver.Frames()), CampaignDigest());
    if (!saveFile.empty()) {
        if (!SaveGame(u"campaign_sim", saveFile, u"Hero", 1, nullptr, nullptr)) {
            std::fprintf(stderr, "campaign_sim: saving is busy\n");
            return 1;
        }
        JoinSaveWriter();
        if (LastSaveFailed()) {
            std::fprintf(stderr, "campaign_sim: %s could not be written\n", saveFile.c_str());
            return 1;
        }
        std::printf("Saved %s: digest %08X\n", ExtractNamePart(saveFile).c_str(), CampaignDigest());
        LastScenarioName.clear(); // the scenario is read again, as in a new session
        SeedFixed();
        float speed = 0;
        std::u16string hero;
        if (const TSaveLoad load = LoadSavedGame(saveFile, speed, hero); !load) {
            std::fprintf(stderr, "campaign_sim: %s cannot be loaded back: %s\n", saveFile.c_str(),
                         load.Refusal.c_str());
            return 1;
        }
        std::printf("Loaded back %s: %s, digest %08X\n", ExtractNamePart(saveFile).c_str(),
                    ClockText(MapTime).c_str(), CampaignDigest());
    }
    ReleaseContentTables();
    return 0;
}
