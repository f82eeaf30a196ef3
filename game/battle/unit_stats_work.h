// Inside the stats recomputation: the work record that its steps share, and the steps of the running
// effects (unit_stats_effects.cpp). Used by unit_stats*.cpp only.
#pragma once

#include "engine/records.h"
#include "game/battle/battle_state.h"
#include "game/battle/battle_unit.h"

#include <cstdint>

namespace stats {

using B = TBonusType;

constexpr int32_t TrialSlot = 5; // the sixth effect slot, 0-based

struct TEffectSlot {
    int32_t Spell = 0;
    int32_t Value = 0;
    int32_t Power = 0;
};

// Everything one recomputation works on.
struct TStatsWork {
    TBattleState& S;
    int32_t Army;
    int32_t Slot;
    TPersonage& U;
    bool Trial;
    bool Friendly;
    int32_t TrialSpell;
    int16_t Block[16] = {}; // the result's sixteen values; P(c) works on the first eight
    int64_t P[9] = {};      // P[1..8] during the arithmetic
    ByteSet<26> Set;
    TEffectSlot Effects[6];
    bool EffectsAllowed = true;
    bool Frightened = false;
    bool RemoveCurses = false;
    bool RemoveBlessings = false;
    bool Exorcise = false;

    TStatsWork(TBattleState& state, int32_t army, int32_t slot, bool friendly, int32_t trialSpell)
        : S(state), Army(army), Slot(slot), U(state.Unit(army, slot)), Trial(trialSpell != 0),
          Friendly(friendly), TrialSpell(trialSpell) {}

    bool Has(B b) const { return Set.Has(Ord(b)); }
    void Add(B b) { Set.Include(Ord(b)); }
    TBattleArmy& Side() { return S.Army(Army); }
    TPersonage& Leader() { return S.Unit(Army, 1); }
    TPersonage& EnemyLeader() { return S.Unit(OtherSide(Army), 1); }
};

inline int64_t Percent(int64_t v, int64_t percent) {
    return v * percent / 100;
}

inline int64_t RoundScale(int64_t v, long double factor) {
    return RoundToInt64(static_cast<long double>(v) * factor);
}

inline bool Alive(const TPersonage& u) {
    return u.CurHits > 0;
}

inline int32_t UnitCountOf(const TBattleArmy& side) {
    return side.UnitCount < BattleSlotCount ? side.UnitCount : BattleSlotCount;
}

inline const TSpell* SpellOf(int32_t index) {
    return index > 0 ? Spells.Find(index) : nullptr;
}

// Step 14: the removal flags of all effects, the trial one included.
void RemovalFlags(TStatsWork& w);
// Step 15: every effect slot that is not removed, in slot order.
void ApplyEffects(TStatsWork& w);

} // namespace stats
