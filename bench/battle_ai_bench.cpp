// One EvaluateUnits on a 12 v 12 field in the middle of a battle (melee, archers and casters, units in
// contact and apart), as the battle AI runs it once per decision; the same with every enemy's cut reach
// map rebuilt for each unit rated, for comparison.
#include "game/battle/ai_decision.h"
#include "game/battle/ai_evaluation.h"
#include "game/battle/ai_maps.h"
#include "game/core/bonus_spells.h"
#include "tools/worlds/battle_builder.h"
#include "tools/worlds/mid_battle_field.h"

#include <benchmark/benchmark.h>

namespace {

void RunEvaluation(benchmark::State& st, bool cache) {
    TBattleBuilder b;
    BuildMidBattleField(b);
    SetEvaluationMapCache(cache);
    int32_t actor = 1;
    for (auto _ : st) {
        EvaluateUnits(b.State(), 1 + actor % 2, 1 + actor % 10);
        benchmark::DoNotOptimize(b.State().Unit(1, 1).CurrentEvaluation.Worth);
        ++actor;
    }
    SetEvaluationMapCache(true);
}

void BM_EvaluateUnits(benchmark::State& st) {
    RunEvaluation(st, true);
}
BENCHMARK(BM_EvaluateUnits)->Unit(benchmark::kMicrosecond);

void BM_EvaluateUnitsMapsPerPair(benchmark::State& st) {
    RunEvaluation(st, false);
}
BENCHMARK(BM_EvaluateUnitsMapsPerPair)->Unit(benchmark::kMicrosecond);

} // namespace

// One decision of ChooseUnitAction on the same field for a melee unit, an archer and a caster with seven
// spells (every slot tried on every unit it can target: one EvaluateUnits per trial). The counter
// "evaluations" gives the EvaluateUnits calls of one decision; the decision's time divided by it,
// against BM_EvaluateUnits, is what the decision costs beyond its evaluations.
namespace {

// Seven spells in the caster's book: hurting, weakening, healing, slowing and rousing spells on foes and
// friends.
void GiveSevenSpells(TBattleState& s, int32_t side, int32_t slot) {
    auto define = [](int32_t index, TSpellTarget target, TSpellEffect effect, int16_t value, TBonusType bonus,
                     int32_t time) {
        TSpell& sp = TBattleBuilder::DefineSpell(index);
        sp.CostMana = 4;
        sp.Time = time;
        sp.Condition = {Ord(target), 0, 0};
        sp.Effect = {Ord(effect), 0, 0};
        sp.EffectB = {value, 0, 0};
        sp.EffectBonus = {Ord(bonus), 0, 0};
    };
    define(3, TSpellTarget::cAlly, TSpellEffect::eCure, 10, TBonusType::NoBonus, 0);
    define(4, TSpellTarget::cEnemy, TSpellEffect::eInitiative, -3, TBonusType::eImmobility, 2);
    define(5, TSpellTarget::cAlly, TSpellEffect::eAttack, 4, TBonusType::NoBonus, 3);
    define(6, TSpellTarget::cEnemy, TSpellEffect::eProtect, -2, TBonusType::NoBonus, 2);
    define(7, TSpellTarget::cAll, TSpellEffect::eDamage, -6, TBonusType::NoBonus, 0);
    TPersonage& u = s.Unit(side, slot);
    const int32_t book[7] = {1, 2, 3, 4, 5, 6, 7};
    for (int32_t w = 0; w < 7; ++w) {
        u.SpellBook[w][0] = book[w];
        u.SpellBook[w][1] = 0;
    }
    u.CurMana = 60;
}

int32_t EvaluationsOfOneDecision(TBattleState& s, int32_t side, int32_t slot) {
    if (s.Unit(side, slot).MainAction != 16)
        return 1;
    int32_t n = 1;
    for (int32_t w = 1; w <= 7; ++w) {
        MarkAbilityTargets(s, side, slot, w);
        for (int32_t i = 0; i < hexfield::CellCount; ++i)
            if (s.TargetMap[i] != acNone && s.TargetMap[i] != acPoint && s.Field[i] != 0)
                ++n;
    }
    return n;
}

void RunDecision(benchmark::State& st, int32_t slot) {
    TBattleBuilder b;
    BuildMidBattleField(b);
    TBattleState& s = b.State();
    for (int32_t side = 1; side <= 2; ++side) {
        s.Army(side).TestStrike = 1;
        s.Army(side).BattleKillTarget = 1;
        s.Army(side).BattleCureTarget = 1;
    }
    if (s.Unit(1, slot).MainAction == 16)
        GiveSevenSpells(s, 1, slot);
    int32_t evaluations = EvaluationsOfOneDecision(s, 1, slot);
    for (auto _ : st) {
        TBattleAction a;
        a.Army = 1;
        a.Unit = slot;
        ChooseUnitAction(s, a);
        benchmark::DoNotOptimize(a.Code);
    }
    st.counters["evaluations"] = evaluations;
}

void BM_ChooseUnitActionMelee(benchmark::State& st) {
    RunDecision(st, 2);
}
BENCHMARK(BM_ChooseUnitActionMelee)->Unit(benchmark::kMicrosecond);

void BM_ChooseUnitActionArcher(benchmark::State& st) {
    RunDecision(st, 3);
}
BENCHMARK(BM_ChooseUnitActionArcher)->Unit(benchmark::kMicrosecond);

void BM_ChooseUnitActionSevenSpellCaster(benchmark::State& st) {
    RunDecision(st, 4);
}
BENCHMARK(BM_ChooseUnitActionSevenSpellCaster)->Unit(benchmark::kMicrosecond);

} // namespace
