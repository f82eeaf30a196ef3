// The campaign's hourly work (recovery, support, influence) for 200 field armies and 100 garrisons of 12
// units, and its daily work (the restock of 100 shops over 600 items, then the economy). The daily work
// should fit in one 16 ms frame; its stock selection sorts are quadratic by design (their tie order
// decides the stock).
#include "game/campaign/building_shops.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_pending.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/items.h"

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t Armies = 200, Buildings = 100, Units = 12, ItemTotal = 600;

// Google Benchmark may call a benchmark function several times while it settles the iteration
// count, and the campaign state is global. The resets therefore come first, so that each call
// starts from the same world and not from what the last run left.
void BuildWorld() {
    ResetScenarioModule();
    ResetCampaignState();
    ResetCampaignClock();
    ResetBuildingShops();
    ResetItemTables();
    ItemCount = ItemTotal;
    // Items count from 1. As 37 and 990 share no factor, the 600 costs all differ and lie between
    // 10 and 999: item 1 costs 47, and item 27 costs 10 + 999 % 990 = 19.
    for (int32_t i = 1; i <= ItemTotal; ++i) {
        TItems& item = Items[i];
        item.MainType = static_cast<uint8_t>(i % 34);
        item.SubType = 1 + i % 3;
        item.Cost = 10 + (i * 37) % 990;
        item.Alignment = static_cast<uint8_t>(i % 3);
        item.dHit = i % 2;
        MaxItemCost = std::max(MaxItemCost, item.Cost);
    }
    MapArmyCount = Armies;
    BuildingCount = GarrisonCount = Buildings;
    // Field armies and garrisons share one index range, with an extra slot for index 0: 200 + 100
    // + 1 = 301. The tables per army must all have this size, since the loop below fills every
    // slot, 0 included.
    const size_t all = static_cast<size_t>(Armies + Buildings) + 1;
    MapArmies.assign(all, TMapArmy{});
    ArmyUnits.assign(all, TArmyRoster{});
    ArmyItems.assign(all, TIntArray{0});
    BuildingStates.assign(static_cast<size_t>(Buildings) + 1, TBuildingState{});
    BuildingDependents.assign(static_cast<size_t>(Buildings) + 1, TIntArray{});
    // The relations the buildings' influence reads, sized as the campaign's set-up sizes them.
    RelationMatrix.assign(all, std::vector<TArmyRelation>(all));
    ArmyBuildingRelations.assign(all, std::vector<TBuildingRelation>(static_cast<size_t>(Buildings) + 1));
    MapBuildings.Reset(Buildings);
    MapBuildingTexts.Reset(Buildings);
    MapArmyDefs.Reset(Armies);
    MapStoryHeader.MaxArmySupport = 12;
    MapStoryHeader.EconomyPreRun = 1;
    for (size_t a = 0; a < all; ++a) {
        MapArmies[a].Active = 1;
        MapArmies[a].UnitCount = Units;
        MapArmies[a].Gold = 1000;
        // Unit numbers count from 1 but are stored from 0, hence s - 1. CurHits run from 27 for
        // the first unit to 104 for the twelfth, so no two units of an army start alike.
        for (int32_t s = 1; s <= Units; ++s) {
            TPersonage& u = ArmyUnits[a][static_cast<size_t>(s - 1)];
            u.Index = 1 + s % 5;
            u.Stat[0] = 100;
            u.CurHits = static_cast<int16_t>(20 + 7 * s);
            // Recruits, mercenaries and leaders in turn.
            u.HireCategory = static_cast<THireCategory>(s % 3);
            u.Cost = 50;
        }
    }
    for (int32_t b = 1; b <= Buildings; ++b) {
        TMapBuilding& d = MapBuildings[b];
        MapBuildingTexts[b].Title = u"Building";
        d.Kind = static_cast<uint8_t>(b % 11);
        d.Income = 10;
        d.ServiceFlags[ServiceShop] = 1;
        d.ServiceFlags[ServiceHireSlots] = 1;
        d.ServiceFlags[ServiceFortified] = b % 2 == 0 ? 1 : 0;
        d.ServiceFlags[ServiceOwnerPaysGarrison] = 1;
        std::fill(std::begin(d.TradeAlignments), std::end(d.TradeAlignments), 1);
        std::fill(std::begin(d.TradeFlags), std::end(d.TradeFlags), 1);
        std::fill(std::begin(d.TradeLimits), std::end(d.TradeLimits), 10);
        // Sets entries 4 to 7 only; the first four keep what Reset left in them.
        for (int c = 0; c < 4; ++c)
            d.TradePriceRanges[c + 4] = 10000;
        d.HireSlotDefs[0].UnitType = 3;
        d.HireSlotDefs[0].MaxCount = 5;
        d.HireSlotDefs[0].RefillDays = 1;
        // With 100 buildings and 200 armies the remainder is b itself, so armies 1 to 100 own one
        // building each and the others none. It would wrap only with 200 buildings or more.
        BuildingState(b).Owner = b % Armies;
        // Links the buildings in a chain: 100 lists 99, 99 lists 98, and so on down to building 1,
        // which lists none.
        if (b > 1)
            BuildingDependents[static_cast<size_t>(b)] = {b - 1};
    }
    MapTime = 10 * TicksPerDay;
}

// The world is built once, outside the timing, and carries over: every iteration works on the
// state the hour before it left. The clock moves first, so that the three calls see the new hour.
void BM_HourlyWork(benchmark::State& state) {
    BuildWorld();
    for (auto _ : state) {
        MapTime += TicksPerHour;
        HourlyUnitRecovery();
        ApplyBuildingInfluence();
        RecalcArmySupport(0, -1);
    }
}
BENCHMARK(BM_HourlyWork)->Unit(benchmark::kMicrosecond);

void BM_DailyWork(benchmark::State& state) {
    BuildWorld();
    // The first restock, the one call made with true, runs before the loop and so stays out of the
    // daily figure.
    RestockBuildings(true);
    for (auto _ : state) {
        MapTime += TicksPerDay;
        RestockBuildings(false);
        DailyEconomy(true);
    }
}
BENCHMARK(BM_DailyWork)->Unit(benchmark::kMillisecond);

} // namespace
