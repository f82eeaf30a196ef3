// A weak definition of the ghost types.
#include "tests/support/fakes/battle_seams_fake.h"

#include "game/battle/campaign_seam.h"

__attribute__((weak)) std::array<int32_t, 8> SummonGhostIndex{};

namespace fakes {

void ResetBattleSeamsFake() {
    SummonGhostIndex.fill(0);
}

} // namespace fakes
