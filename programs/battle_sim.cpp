// battle_sim: fights one battle between two computer sides without a window and prints its outcome.
//
//   battle_sim [--seed N] [--units 1..12] [--no-casters] [--game-folder PATH]
//
// The sides come from the seeded side builder, every unit made by the real unit rules: from unit types
// and items written in code, or with --game-folder from the unit types of that game folder's content
// (Config\Units.Ini and the files beside it). The shared random generator is seeded with the same number.
// The battle runs as a computer battle (StartBattle mode 2) with the battle AI choosing every action of
// both sides, and is then settled. The digest is the CRC-32 of both settled sides and the turn count: a
// seed gives the same digest on every run. A run that freezes or fails prints the battle's report and
// ends with status 3; wrong arguments end with status 2, a game folder that cannot be read with 1.
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "game/battle/battle_results.h"
#include "game/battle/battle_start.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "programs/battle_sides/battle_sides.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct TSimOptions {
    uint32_t Seed = 1;
    TBattleSideOptions Sides;
    std::string GameFolder;
};

constexpr char Usage[] =
    "usage: battle_sim [--seed N] [--units 1..12] [--no-casters] [--game-folder PATH]\n"
    "  --seed N          the seed of the sides and of the battle (0..4294967295, default 1)\n"
    "  --units N         units a side (1..12; default: drawn by the seed)\n"
    "  --no-casters      no casters among the units\n"
    "  --game-folder F   units of the unit types of the game folder F\n";

bool ParseNumber(const char* text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && errno == 0 && out >= lo && out <= hi;
}

// An empty text when the arguments are good, else what is wrong with them.
std::string ParseArguments(int argc, char** argv, TSimOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--no-casters") {
            options.Sides.Casters = false;
            continue;
        }
        if (option != "--seed" && option != "--units" && option != "--game-folder")
            return "unknown option '" + option + "'";
        if (i + 1 >= argc)
            return "option " + option + " needs a value";
        const char* value = argv[++i];
        long long v = 0;
        if (option == "--seed") {
            if (!ParseNumber(value, 0, UINT32_MAX, v))
                return "--seed takes a number 0..4294967295, not '" + std::string(value) + "'";
            options.Seed = static_cast<uint32_t>(v);
        } else if (option == "--units") {
            if (!ParseNumber(value, 1, 12, v))
                return "--units takes a number 1..12, not '" + std::string(value) + "'";
            options.Sides.Units = static_cast<int32_t>(v);
        } else {
            if (value[0] == '\0')
                return "--game-folder needs a folder";
            options.GameFolder = value;
            options.Sides.FromContent = true;
        }
    }
    return {};
}

// A failed run's report: printed, and the program's status tells of it.
bool RunFailed = false;

void PrintReport(const std::string& text, const std::string& caption) {
    RunFailed = true;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

const char* ResultName(uint8_t result) {
    switch (result) {
    case srWon:
        return "won";
    case srFighting:
        return "undecided";
    case srWithdrew:
        return "withdrew";
    case srLost:
        return "lost";
    case srYielded:
        return "yielded";
    default:
        return "?";
    }
}

void PrintSide(int32_t number, const TBattleArmy& side) {
    std::printf(
        "side %d: owner %d, %s, survivors %d of %d (%d placed), strength %d, left %d, experience %d\n",
        number, side.Owner, ResultName(side.SideResult), side.AliveCount, side.UnitCount, side.StartCount,
        side.Strength, side.StrengthLeft, side.ExperienceGained);
    for (int32_t slot = 1; slot <= side.UnitCount && slot <= BattleSlotCount; ++slot) {
        const TPersonage& u = side.Unit(slot);
        std::printf("  #%-2d %-12s health %3d/%-3d outcome %d battle exp %d\n", slot, u.Name.Str().c_str(),
                    u.CurHits, u.FullHits, u.Outcome, u.BattleExp);
    }
}

} // namespace

int main(int argc, char** argv) {
    TSimOptions options;
    const std::string wrong = ParseArguments(argc, argv, options);
    if (!wrong.empty()) {
        std::fprintf(stderr, "battle_sim: %s\n%s", wrong.c_str(), Usage);
        return 2;
    }
    if (options.GameFolder.empty()) {
        InstallBattleSideContent();
    } else {
        GamePath = options.GameFolder;
        if (GamePath.back() != '/' && GamePath.back() != '\\')
            GamePath += '/';
        // The folder itself: the path ends with a separator.
        if (!IsDirectory(GamePath)) {
            std::fprintf(stderr, "battle_sim: the game folder %s does not exist or is not a folder\n",
                         options.GameFolder.c_str());
            return 1;
        }
        PersonagesPath = GamePath + "Personages\\";
        InterfacePath = GamePath + "Interface\\";
        LoadBonuses(false);
        LoadSpells(false);
        LoadItems(false);
        LoadUnitTypes(false);
        // As the campaign does after loading: every template recalculated once; units derive from them.
        for (int32_t t = 1; t <= UnitTypeCount; ++t) {
            TItemList displaced;
            RecalcUnit(UnitTypes[t], RecalcKeep, -1, displaced);
        }
        std::printf("content: %d unit types from %s\n", UnitTypeCount, GamePath.c_str());
        if (UnitTypeCount < 1) {
            std::fprintf(stderr,
                         "battle_sim: no unit types in %sConfig\\Units.Ini: there is no one to fight\n",
                         GamePath.c_str());
            return 4;
        }
    }
    SetBattleReporter(PrintReport, true);
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(options.Seed, options.Sides);
    // A battle needs a unit on each side.
    for (const TBattleArmy* side : {&setup->Side1, &setup->Side2})
        if (side->UnitCount < 1) {
            std::fprintf(stderr, "battle_sim: side %d of seed %u has no units: no battle\n",
                         side == &setup->Side1 ? 1 : 2, options.Seed);
            return 4;
        }
    SetRandomSeed(options.Seed);

    auto state = std::make_unique<TBattleState>();
    StartBattle(*state, setup->Side1, setup->Side2, setup->Arena, setup->DayKind, bmComputer, setup->Inputs);
    auto side1 = std::make_unique<TBattleArmy>();
    auto side2 = std::make_unique<TBattleArmy>();
    SettleBattleResults(*state, *side1, *side2);

    std::printf("seed %u: arena %d, day %d%s\n", options.Seed, static_cast<int>(setup->Arena), setup->DayKind,
                setup->Assault ? ", assault" : "");
    std::printf("turns %d, battle over %d\n", state->CurTurn, state->BattleOver);
    PrintSide(1, *side1);
    PrintSide(2, *side2);
    std::printf("digest %08x\n", BattleDigest(*side1, *side2, state->CurTurn));
    if (RunFailed || state->BattleOver == 0) {
        std::fprintf(stderr, "battle_sim: the battle of seed %u did not end\n", options.Seed);
        return 3;
    }
    return 0;
}
