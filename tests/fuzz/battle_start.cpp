// Fuzz target of starting and settling a battle: two side blocks read from the bytes in the battle
// dump's layout (a short input patches the dump of a seeded battle) are fought by the battle AI as a
// computer battle and settled. No sanitizer report, no hang: the battle ends within its turn limit, by the
// freeze guard or as a reported failure.
#include "game/battle/battle_start.h"
#include "game/battle/battle_dump.h"
#include "game/battle/battle_results.h"
#include "programs/battle_sides/battle_sides.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::InstallHalt();
    static bool installed = false;
    if (!installed) {
        InstallBattleSideContent();
        installed = true;
    }
    std::unique_ptr<TBattleSetup> setup = BuildBattleSides(1);
    std::vector<uint8_t> image = BuildBattleDump(setup->Side1, setup->Side2);
    std::memcpy(image.data(), data, size < image.size() ? size : image.size());
    auto side1 = std::make_unique<TBattleArmy>();
    auto side2 = std::make_unique<TBattleArmy>();
    std::memcpy(side1.get(), image.data() + BattleDumpSide1, sizeof(TBattleArmy));
    std::memcpy(side2.get(), image.data() + BattleDumpSide2, sizeof(TBattleArmy));
    // The dump's leading zero bytes choose the place and an assault.
    auto arena = static_cast<TArenaKind>(image[0] % ArenaKindCount + 1);
    uint8_t day = image[1] % 4;
    TBattleInputs inputs;
    if (image[2] % 2 == 1) {
        inputs.Assault.Attacker = side1->Owner;
        inputs.Assault.WallValue = static_cast<uint16_t>(side2->WallValue);
        inputs.Assault.FireValue = static_cast<uint16_t>(side2->FireValue);
    }
    try {
        auto state = std::make_unique<TBattleState>();
        // A run stopped by the freeze guard or a failure leaves the battle as it stood: settled all the same.
        StartBattle(*state, *side1, *side2, arena, day, bmComputer, inputs);
        SettleBattleResults(*state, *side1, *side2);
    } catch (const fuzz::Halted&) {
    }
    return 0;
}
