// battle_sim: fights one battle between two computer sides without a window and prints its outcome.
//
//   battle_sim [--seed N] [--units N] [--no-casters] [--game-folder PATH]
//
// The sides come from the seeded side builder over content written in code, or with --game-folder over
// the unit types of that game folder's content (Config\Units.Ini and the files beside it); the shared
// random generator is seeded with the same number. The battle runs as a computer battle (StartBattle mode 2)
// with a simple deterministic chooser in place of the battle AI's decision, and is then settled. The digest
// is the CRC-32 of both settled sides and the turn count: a seed gives the same digest on every run.
#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "game/battle/ai_decision.h"
#include "game/battle/battle_results.h"
#include "game/battle/battle_start.h"
#include "game/battle/campaign_seam.h"
#include "game/battle/turn_flow.h"
#include "game/core/bonus_spells.h"
#include "game/core/items.h"
#include "game/core/unit_types.h"
#include "tests/support/battle_sides.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// The siege values of the battle to fight (the campaign's record; battle_sim has no campaign).
TAssaultParameters AssaultParameters;

namespace {

struct TSimOptions {
    uint32_t Seed = 1;
    TBattleSideOptions Sides;
    std::string GameFolder;
};

bool ParseNumber(const char* text, long long lo, long long hi, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end != text && *end == '\0' && out >= lo && out <= hi;
}

bool ParseArguments(int argc, char** argv, TSimOptions& options) {
    for (int i = 1; i < argc; ++i) {
        long long v = 0;
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc &&
            ParseNumber(argv[i + 1], 0, UINT32_MAX, v)) {
            options.Seed = static_cast<uint32_t>(v);
            ++i;
        } else if (std::strcmp(argv[i], "--units") == 0 && i + 1 < argc &&
                   ParseNumber(argv[i + 1], 1, 12, v)) {
            options.Sides.Units = static_cast<int32_t>(v);
            ++i;
        } else if (std::strcmp(argv[i], "--game-folder") == 0 && i + 1 < argc && argv[i + 1][0] != '\0') {
            options.GameFolder = argv[i + 1];
            options.Sides.FromContent = true;
            ++i;
        } else if (std::strcmp(argv[i], "--no-casters") == 0) {
            options.Sides.Casters = false;
        } else {
            return false;
        }
    }
    return true;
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
    if (!ParseArguments(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: battle_sim [--seed N] [--units 1..12] [--no-casters] [--game-folder PATH]\n");
        return 2;
    }
    if (options.GameFolder.empty()) {
        InstallBattleSideContent();
    } else {
        GamePath = options.GameFolder;
        if (GamePath.back() != '/' && GamePath.back() != '\\')
            GamePath += '/';
        PersonagesPath = GamePath + "Personages\\";
        InterfacePath = GamePath + "Interface\\";
        LoadBonuses(false);
        LoadSpells(false);
        LoadItems(false);
        LoadUnitTypes(false);
        std::printf("content: %d unit types from %s\n", UnitTypeCount, GamePath.c_str());
    }
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(options.Seed, options.Sides);
    SetRandomSeed(options.Seed);
    // The battle AI chooses every action of both sides.
    SetActionChooser(ChooseUnitAction);
    AssaultParameters = setup->Assault ? setup->Siege : TAssaultParameters();

    auto state = std::make_unique<TBattleState>();
    StartBattle(*state, setup->Side1, setup->Side2, setup->Arena, setup->DayKind, bmComputer);
    auto side1 = std::make_unique<TBattleArmy>();
    auto side2 = std::make_unique<TBattleArmy>();
    SettleBattleResults(*state, *side1, *side2);

    std::printf("seed %u: arena %d, day %d%s\n", options.Seed, setup->Arena, setup->DayKind,
                setup->Assault ? ", assault" : "");
    std::printf("turns %d, battle over %d\n", state->CurTurn, state->BattleOver);
    PrintSide(1, *side1);
    PrintSide(2, *side2);
    std::printf("digest %08x\n", BattleDigest(*side1, *side2, state->CurTurn));
    return 0;
}
