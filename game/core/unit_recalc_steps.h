// The steps of RecalcUnit as small named functions over one shared context (private to game_core).
#pragma once

#include "game/core/personage.h"
#include "game/core/unit_rules.h"

#include <cstdint>

namespace unit_rules {

struct TRecalc {
    TPersonage& Unit;
    uint8_t Mode;
    int32_t Kit;
    TItemList& Displaced;
    int32_t OldIndex = 0;
    int32_t OldDefaults[14] = {};
    int64_t OldMax = 0;

    int32_t OldDefault(int32_t slot) const { return slot >= 1 && slot <= 14 ? OldDefaults[slot - 1] : 0; }
    // Hands an item back unless it is empty or the old default of the slot.
    void Displace(int32_t item, int32_t slot);
};

void BeginRecalc(TRecalc& r);               // 1
void CopyTemplate(TRecalc& r);              // 2
void ApplyKindAndTraits(TRecalc& r);        // 3
void KeepOldDefaults(TRecalc& r);           // 4
void RenewLoadedUnit(TRecalc& r);           // 5
void RestoreIndex(TRecalc& r);              // 6
void PrepareHandsAndOldMaximum(TRecalc& r); // 7
void ComputeLevelStats(TRecalc& r);         // 8
void Personalize(TRecalc& r);               // 9 (rule P)
void LevelUpOldMaximum(TRecalc& r);         // 10
void EquipByMode(TRecalc& r);               // 11 (9a .. 9d)
void BuildSpellBook(TRecalc& r);            // 12 (rule S)
void SetWeaponBonus(TRecalc& r);            // 13
void SetArmourBonus(TRecalc& r);            // 14
void BuildBonusSet(TRecalc& r);             // 15
void ApplyItems(TRecalc& r);                // 16 (rule I)
void AddTraits(TRecalc& r);                 // 17
void AddNecromancy(TRecalc& r);             // 18
void SetLanceRider(TRecalc& r);             // 19
void ChooseActionAgain(TRecalc& r);         // 20
void SetNextLevelExperience(TRecalc& r);    // 21
void ApplyWounds(TRecalc& r);               // 22
void UpdateHits(TRecalc& r);                // 23
void ClampStats(TRecalc& r);                // 24
void RateStrength(TRecalc& r);              // 25

// 9a .. 9d.
void ValidateHandsKeep(TRecalc& r);       // 9a, mode 0
void ValidateArmourAndHelmet(TRecalc& r); // 9b
void ValidateHandsLevelUp(TRecalc& r);    // 9b, mode 1 hands
void EquipFromTemplate(TRecalc& r);       // 9c
void EquipWeaponKit(TRecalc& r);          // 9d

} // namespace unit_rules
