// The battle dump: the two sides of a battle as they entered it, written to the user's save folder
// under the name of the army fought (".Bgd", 52,720 bytes; an error dump's name starts with "Error! ").
// Nothing in the game reads the files back.
#pragma once

#include "game/battle/battle_state.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t BattleDumpSize = 52720;
constexpr int32_t BattleDumpSide1 = 672;
constexpr int32_t BattleDumpSide2 = BattleDumpSide1 + static_cast<int32_t>(BattleArmySize);

// The file's bytes: 672 zero bytes, then side 1 and side 2 whole.
std::vector<uint8_t> BuildBattleDump(const TBattleArmy& side1, const TBattleArmy& side2);

// One safe file-name component in UTF-8 from a display name: separators, characters that file names
// cannot hold and control characters become "_", leading dots are dropped and the length is capped;
// an empty result becomes "Army" and the owner number.
std::string SafeDumpName(const std::u16string& name, int32_t owner);

// The display name of the army the dump is named after: side 2's owner in mode 0, side 1's otherwise,
// as the campaign named them in the battle's inputs (a garrison by its building's name).
std::u16string DumpArmyName(const TBattleArmy& side1, const TBattleArmy& side2, uint8_t mode,
                            const TBattleInputs& inputs, int32_t& owner);

// The full path of the dump in SaveFolderPath.
std::string BattleDumpPath(const TBattleArmy& side1, const TBattleArmy& side2, uint8_t mode, bool error,
                           const TBattleInputs& inputs);

// Writes the dump of the two sides (replacing a file of the same name); false when the write failed.
bool SaveBattleDump(const TBattleArmy& side1, const TBattleArmy& side2, uint8_t mode, bool error,
                    const TBattleInputs& inputs);
