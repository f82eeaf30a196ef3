// The battle AI's inner loop on a 12 v 12 field: ComputeActionDamage in modes 0, 4 and 6 for a melee, a
// ranged and a magic attacker, and RecalcUnitStats with a trial spell. Each reports its allocations per
// call, which must stay 0.
#include "game/battle/combat_resolution.h"
#include "game/battle/unit_stats.h"
#include "game/core/bonus_spells.h"
#include "tools/worlds/battle_builder.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

namespace {

std::atomic<uint64_t> Allocations{0};

} // namespace

// Counting replacements of the global allocation functions. GCC pairs the malloc inside with the free
// inside and reports a mismatch that is none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace {

using B = TBonusType;

constexpr TCellPos Side1Cells[12] = {{-3, 2}, {-3, 3}, {-3, 4}, {-2, 2}, {-2, 3}, {-2, 4},
                                     {-2, 5}, {-1, 1}, {-1, 2}, {-1, 3}, {-1, 4}, {-1, 5}};

// Two armies of twelve: slot 1 melee with a long sword, slot 2 an archer, slot 3 a caster with three
// spells, the rest mixed; every unit with a few bonuses.
struct TField {
    TBattleBuilder b;
    TField() {
        for (B bonus : {B::bLongSword, B::eDarkness, B::eVulnerability, B::Penetrate, B::eStunedLight})
            TBattleBuilder::SetBonusValue(bonus, 20);
        for (int32_t s = 1; s <= 3; ++s) {
            TSpell& spell = TBattleBuilder::DefineSpell(s);
            spell.CostMana = 5;
            spell.Time = 2;
            spell.Effect = {Ord(TSpellEffect::eDamage), Ord(TSpellEffect::eDefense),
                            Ord(TSpellEffect::eWill)};
            spell.EffectB = {static_cast<int16_t>(-10 * s), -3, -2};
            spell.EffectBonus = {Ord(B::NoBonus), Ord(B::eVulnerability), Ord(B::NoBonus)};
        }
        for (int32_t side = 1; side <= 2; ++side)
            for (int32_t slot = 1; slot <= 12; ++slot) {
                TCellPos c = Side1Cells[slot - 1];
                uint8_t action = slot == 2 || slot % 4 == 0 ? 13 : slot == 3 ? 16 : 4;
                TPersonage& u = b.Place(side, slot, side == 1 ? c.X : -c.X, c.Y,
                                        TUnitSpec().Hits(40).Action(action).Bonuses({B::Penetrate}));
                u.Stat[1] = 10;
                u.Stat[2] = 35;
                u.Stat[3] = 30;
                u.Stat[4] = 25;
                u.Stat[5] = 12;
                u.Stat[6] = 8;
                u.Stat[7] = 6;
                u.CurMana = 60;
                u.Facing = side == 1 ? 31416 : 0;
                u.RunningEffects[0][0] = slot % 3 == 0 ? 2 : 0;
                if (slot == 1) {
                    u.UnitBonus[2] = Ord(B::bLongSword);
                    u.BonusSet.Include(Ord(B::bLongSword));
                }
                if (action == 13)
                    u.UnitBonus[2] = Ord(B::bBow);
                for (int32_t k = 0; k < 3; ++k)
                    u.SpellBook[k][0] = k + 1;
            }
        b.State().DayKind = 8;
    }
};

void RunDamage(benchmark::State& st, int32_t attacker, uint8_t mode) {
    TField f;
    TBattleState& s = f.b.State();
    TCellPos assumed = mode == cdFromCell ? TCellPos{0, 3} : NoCell;
    int32_t target = 1;
    uint64_t before = Allocations.load();
    for (auto _ : st) {
        benchmark::DoNotOptimize(ComputeActionDamage(s, 1, attacker, 2, target, mode, assumed));
        target = target % 12 + 1;
    }
    st.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(Allocations.load() - before),
                                                        benchmark::Counter::kAvgIterations);
}

void BM_ComputeActionDamage(benchmark::State& st) {
    RunDamage(st, static_cast<int32_t>(st.range(0)), static_cast<uint8_t>(st.range(1)));
}
// Attacker slot 1 melee, 2 ranged, 3 magic; modes 0, 4, 6.
BENCHMARK(BM_ComputeActionDamage)->ArgNames({"attacker", "mode"})->ArgsProduct({{1, 2, 3}, {0, 4, 6}});

void BM_RecalcUnitStatsTrialSpell(benchmark::State& st) {
    TField f;
    TBattleState& s = f.b.State();
    int32_t unit = 1;
    uint64_t before = Allocations.load();
    for (auto _ : st) {
        RecalcUnitStats(s, 2, unit, false, 60, 10, 1 + unit % 3);
        benchmark::DoNotOptimize(s.Unit(2, unit).ActiveParams[0]);
        unit = unit % 12 + 1;
    }
    st.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(Allocations.load() - before),
                                                        benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RecalcUnitStatsTrialSpell);

} // namespace
