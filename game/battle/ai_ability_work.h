// The working data of a caster's choice of ability (ai_ability.cpp: the trials; ai_ability_choice.cpp:
// the choice, energy bursts, mana, and the walk or flight next to a target).
#pragma once

#include "game/battle/battle_state.h"

#include <array>
#include <cstdint>
#include <vector>

struct TSpell;

namespace aidecide {

// One cure effect of an enemy healer.
struct THealerCure {
    int32_t Spell = 0;
    int32_t Effect = 0; // 1..3
    int32_t SlotValue = 0;
    int32_t Mana = 0;
};

struct TAbilityWork {
    TBattleState& S;
    TBattleAction& A;
    int32_t Army;
    int32_t Slot;
    int32_t Friendly;
    int32_t Other;
    int32_t Lifestealer = 0;
    long double E = 1.0L;
    std::array<long double, 7> F{};
    std::array<TIntCellMap, 7> Score{};
    std::array<TByteCellMap, 7> Refused{};
    std::vector<THealerCure> Healers;
    int64_t Drain = 0;

    TAbilityWork(TBattleState& state, TBattleAction& action);
    TPersonage& Caster() const;
    const TSpell* SlotSpell(int32_t w) const;

    void Prepare();
    void TrySlot(int32_t w);
    void TryUnitCell(int32_t w, const TSpell& spell, const TCellPos& cell, int32_t army, int32_t slot);
    int64_t BonusScore(int32_t w, uint8_t bonus, int64_t score, int32_t army, int32_t slot,
                       const TCellPos& cell);
    void TrySummonCell(int32_t w, const TSpell& spell, const TCellPos& cell);
    void FillHealers();
};

// Spell facts taken from its fields.
bool SpellHasNearbyCondition(const TSpell& spell);
bool SpellSummons(const TSpell& spell);
// The effect 1..3 that takes Will (eWill granting eWillLost), 0 none.
int32_t SpellWillEffect(const TSpell& spell);
bool SpellHasEffectKind(const TSpell& spell, uint8_t kind);
// The fear a unit would feel (r of the summon and flight rules); truncate replaces rounding by
// truncation of every division by 100.
int64_t FearValue(const TBattleState& s, int32_t army, int32_t slot, bool truncate);
bool IsFearless(const TBattleState& s, int32_t army, int32_t slot);

} // namespace aidecide
