// The unit rules: a recalculation of an equipped unit, the trial of one item, and the automatic
// equipping of a 15-unit army from a 100-item bag. A trial should cost about two recalculations and
// the army far less than a 16 ms frame.
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "tools/worlds/fake_campaign_services.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <benchmark/benchmark.h>

namespace {

// The item numbers given out by the world, not the items themselves; a Kit is meaningful only with
// the RulesWorld that made it.
struct Kit {
    int32_t Sword, Shield, Helm, Armour, Ring, Amulet, Potion;
};

// Sets the bonus values, then adds one item for each Kit field. The items differ in which fields
// they fill (absolute values, a percentage, a bonus or dHit), so a recalculation meets several
// kinds of effect.
Kit MakeItems(RulesWorld& world) {
    world.SetBonus(TBonusType::bSword, 20);
    world.SetBonus(TBonusType::bAxe, 20);
    world.SetBonus(TBonusType::bHeavyArmor, 10);
    Kit k{};
    k.Sword = world.AddItem(TItemType::Sword, [](TItems& i) { i.Abs[2] = 3; });
    k.Shield = world.AddItem(TItemType::Shield, [](TItems& i) {
        i.SubType = 1;
        i.Abs[5] = 2;
    });
    k.Helm = world.AddItem(TItemType::Helm, [](TItems& i) {
        i.SubType = 2;
        i.Abs[6] = 1;
    });
    k.Armour = world.AddItem(TItemType::Armor, [](TItems& i) {
        i.SubType = 3;
        i.Abs[5] = 4;
        i.Prc[1] = -10;
    });
    k.Ring = world.AddItem(TItemType::Ring, [](TItems& i) { i.Abs[0] = 5; });
    k.Amulet = world.AddItem(TItemType::Amulet, [](TItems& i) { i.Bns[0] = Ord(TBonusType::Regeneration); });
    k.Potion = world.AddItem(TItemType::Potion, [](TItems& i) { i.dHit = 20; });
    return k;
}

void BM_RecalcUnitEquipped(benchmark::State& state) {
    RulesWorld world;
    Kit k = MakeItems(world);
    int32_t type = world.AddType([&](TPersonage& t) { t.DefaultItem[0] = k.Sword; });
    TPersonage unit = world.NewUnit(type, 5);
    // Nine values are listed and the language fills the other five with 0. The same ring number
    // stands in slots 4 and 5, and slot 7 is left at 0.
    int32_t items[14] = {k.Sword, k.Shield, k.Helm, k.Armour, k.Ring, k.Ring, k.Amulet, 0, k.Potion};
    for (int32_t s = 0; s < 14; ++s)
        unit.Item[s] = items[s];
    TItemList displaced;
    for (auto _ : state) {
        // The same unit is recalculated each time, so every iteration after the first starts from
        // the previous result.
        RecalcUnit(unit, RecalcKeep, -1, displaced);
        benchmark::DoNotOptimize(unit.Strength);
    }
}
BENCHMARK(BM_RecalcUnitEquipped);

void BM_TryEquipUnitItem(benchmark::State& state) {
    RulesWorld world;
    FakeCampaignServices campaign;
    Kit k = MakeItems(world);
    int32_t type = world.AddType([&](TPersonage& t) { t.DefaultItem[0] = k.Sword; });
    campaign.Armies[1].UnitCount = 1;
    campaign.Armies[1].Units[0] = world.NewUnit(type, 5);
    // The trial is repeated on the one unit of army 1, set up before the loop; the army is not
    // restored between iterations.
    for (auto _ : state)
        benchmark::DoNotOptimize(TryEquipUnitItem(1, 1, k.Armour));
}
BENCHMARK(BM_TryEquipUnitItem);

void BM_AutoEquipArmy(benchmark::State& state) {
    RulesWorld world;
    FakeCampaignServices campaign;
    Kit k = MakeItems(world);
    std::vector<int32_t> bag;
    // The bag cycles through the seven items: 100 = 14 * 7 + 2, so it holds 15 swords, 15 shields
    // and 14 of each other item.
    for (int32_t i = 0; bag.size() < 100; ++i) {
        int32_t pick[] = {k.Sword, k.Shield, k.Helm, k.Armour, k.Ring, k.Amulet, k.Potion};
        bag.push_back(pick[i % 7]);
    }
    int32_t type = world.AddType();
    FakeCampaignServices::Army army;
    army.UnitCount = 15;
    for (int32_t s = 0; s < 15; ++s)
        army.Units[static_cast<size_t>(s)] = world.NewUnit(type, 1 + s % 5);
    for (auto _ : state) {
        // Equipping changes the army and draws on the bag, so both are set again from untouched
        // copies, with the timer paused. Without this, later iterations would find the work
        // already done.
        state.PauseTiming();
        campaign.Armies[1] = army;
        campaign.SetBag(1, bag);
        state.ResumeTiming();
        AutoEquipArmy(1);
        benchmark::DoNotOptimize(campaign.Armies[1].ItemCount);
    }
}
BENCHMARK(BM_AutoEquipArmy)->Unit(benchmark::kMicrosecond);

} // namespace
