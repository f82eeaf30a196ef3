// Campaign units whose battles the battle engine decides the same way whatever the dice: a champion (many
// hits, first to act, a blow no weakling survives, armour that lets little through) beats weaklings; two
// sides of guards who cannot hurt each other fight until the battle's last turn undecided. Weaklings are
// rated (Strength) as high as a champion, so that their side never flees or yields; rated low, a side of
// weaklings that sees one of them fall yields, or withdraws when it is quicker (initiative) than the
// champions.
#pragma once

#include <cstdint>

struct TPersonage;

// A unit in the army's slot that stands in the front line's place of the same number; the army counts
// it among its units, living and fit, and is active.
TPersonage& PutChampion(int32_t army, int32_t slot);
TPersonage& PutWeakling(int32_t army, int32_t slot);
// Neither hurts nor can be hurt.
TPersonage& PutGuard(int32_t army, int32_t slot);
