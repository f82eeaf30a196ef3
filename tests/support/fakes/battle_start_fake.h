// Stand-ins for what starting and settling a battle read of the campaign and the shell while their owners
// are not linked: the shield spell, the difficulty, the army counts, army labels and the names of the
// scenario texts. The definitions are weak: a real definition linked into the same program takes their
// place.
#pragma once

#include <cstdint>
#include <string>

namespace fakes {

// The values back to their first state: shield spell 0, difficulty 2, 20 field armies, hero army 0, no
// names.
void ResetBattleStartFake();
// The title the fake scenario texts give a field army or a building.
void SetArmyTitle(int32_t army, const std::u16string& title);
void SetBuildingTitle(int32_t building, const std::u16string& title);

} // namespace fakes
