// Shops, hire slots and building income: the restock of stock and hire slots, the slots open to an
// army, the stock order, and the gold and tax an army takes.
#include "engine/game_clock.h"
#include "game/campaign/building_shops.h"
#include "game/core/content_keywords.h"
#include "tests/game/campaign/economy_fixture.h"

#include <algorithm>

namespace {

// Checks what a building stocks, refills and pays out. A test builds a small world, writes
// building 1's definition in MapBuildings and, where needed, its present state in
// BuildingState(1), then runs a restock, sort, count or collect call and reads the result back.
// World comes before the helpers that fill the tables. Stock entries are item numbers: positive
// for random goods, negative for fixed ones, 0 for an empty slot. HireSlotTest builds on the same
// fixture with one prepared slot, whose refill depends on MapTime and sometimes on a random draw.
class ShopTest : public EconomyTest {
protected:
    // Item i: a sword (or the given type) of the cost, neutral.
    static TItems& Item(int32_t i, uint8_t mainType, int32_t cost) {
        TItems& item = Items[i];
        item.MainType = mainType;
        item.Cost = cost;
        // A running maximum, so after several calls it still covers the dearest item, whatever
        // order the costs came in.
        MaxItemCost = std::max(MaxItemCost, cost);
        return item;
    }
    // A shop that trades neutral weapons and healing potions of any price up to 1,000.
    static TMapBuilding& Shop(int32_t b) {
        TMapBuilding& d = MapBuildings[b];
        d.ServiceFlags[ServiceShop] = 1;
        d.TradeAlignments[1] = 1;
        d.TradeFlags[0] = 1;  // swords .. lances
        d.TradeFlags[13] = 1; // healing potions
        // Entries 4 to 7 of TradePriceRanges are the upper price bounds; entries 0 to 3 keep the
        // values they had.
        for (int c = 0; c < 4; ++c) {
            d.TradeLimits[c] = 10;
            d.TradePriceRanges[c + 4] = 1000;
        }
        return d;
    }
    // Counts nonzero entries, so fixed items, stored as negative numbers, count as well as random
    // ones.
    static int32_t Filled(int32_t b) {
        const int32_t* stock = BuildingState(b).Stock;
        return static_cast<int32_t>(
            std::count_if(stock, stock + BuildingStockSlots, [](int32_t e) { return e != 0; }));
    }
    static int64_t Day(int32_t day) { return day * TicksPerDay + 9 * TicksPerHour; }
};

TEST_F(ShopTest, AlignmentFlagsAndLimitsDecideWhetherAnythingIsOffered) {
    struct Case {
        uint8_t good, neutral, evil, limit;
        int32_t expected;
    } cases[] = {
        {0, 1, 0, 3, 3}, // neutral swords up to the limit
        {0, 0, 0, 3, 0}, // no alignment flag
        {1, 0, 1, 3, 0}, // good and evil only: neutral items are not traded
        {1, 1, 1, 0, 0}, // every flag but every limit 0
    };
    for (const Case& c : cases) {
        World(0, 1, 5);
        for (int32_t i = 1; i <= 5; ++i)
            Item(i, 0, 10 * i);
        TMapBuilding& d = Shop(1);
        d.TradeAlignments[0] = c.good;
        d.TradeAlignments[1] = c.neutral;
        d.TradeAlignments[2] = c.evil;
        // Replaces the limits of 10 that Shop set. In the first row five neutral swords are on
        // offer, but the limit of 3 decides how many slots are filled.
        std::fill(std::begin(d.TradeLimits), std::end(d.TradeLimits), c.limit);
        d.HorseItemCount = c.limit;
        RestockBuildings(true);
        EXPECT_EQ(Filled(1), c.expected) << int(c.good) << int(c.neutral) << int(c.evil) << int(c.limit);
    }
}

// The table holds a single item and the limit of 10 leaves room for more, yet exactly two copies
// land in the stock, in the first two slots.
TEST_F(ShopTest, APotionCanFillTwoSlots) {
    World(0, 1, 1);
    Item(1, 29, 10).dHit = 5;
    Shop(1);
    RestockBuildings(true);
    EXPECT_EQ(BuildingState(1).Stock[0], 1);
    EXPECT_EQ(BuildingState(1).Stock[1], 1);
    EXPECT_EQ(Filled(1), 2);
    EXPECT_EQ(ShopTradesItem(1, 1), 1);
}

// An entry of -2 is item 2 held as a fixed item. With 39 of them one slot is left and takes the
// sword, item 1; with 40 no slot is left. If the 39 shields counted as weapons, they would exceed
// the limit of 10 and keep the sword out.
TEST_F(ShopTest, FixedItemsStayAndAFullStockTakesNoRandomItem) {
    for (int32_t fixed : {39, 40}) {
        World(0, 1, 2);
        Item(1, 0, 10);
        Item(2, 23, 10); // a shield: armour, which does not count against the weapons' limit
        Shop(1);
        int32_t* stock = BuildingState(1).Stock;
        std::fill(stock, stock + fixed, -2);
        FillShopStock(1, stock);
        EXPECT_EQ(std::count(stock, stock + BuildingStockSlots, -2), fixed);
        EXPECT_EQ(std::count(stock, stock + BuildingStockSlots, 1), fixed == 40 ? 0 : 1);
    }
}

TEST_F(ShopTest, TheStartPutsTheFixedItemsFirstAndRestocksReplaceOnlyTheRandomStock) {
    World(0, 1, 3);
    Item(1, 0, 10);
    Item(2, 1, 20);
    Item(3, 27, 30); // an amulet: not traded by this shop, but fixed
    TMapBuilding& d = Shop(1);
    // The index carries over: a fixed item at place 2 of the definition appears in slot 2 of the
    // stock as its negated number, -3.
    d.ShopItems[2] = 3;
    RestockBuildings(true);
    EXPECT_EQ(BuildingState(1).Stock[2], -3);
    // The fixed amulet and one each of items 1 and 2.
    EXPECT_EQ(Filled(1), 3);
    // An extra copy placed by hand. The next restock clears it with the rest of the random goods,
    // and the count comes back to three.
    BuildingState(1).Stock[5] = 2; // random stock lives one day
    RestockBuildings(false);
    EXPECT_EQ(BuildingState(1).Stock[2], -3);
    EXPECT_EQ(Filled(1), 3);
}

// Costs are 10, 30 and 20 for items 1 to 3, so the order becomes 2, 3, 1 and the gaps close. The
// fixed entry has to survive somewhere behind them; its exact slot is left open.
TEST_F(ShopTest, SortingPutsTheDearestFirstAndEmptyOrFixedSlotsLast) {
    World(0, 1, 3);
    Item(1, 0, 10);
    Item(2, 0, 30);
    Item(3, 0, 20);
    int32_t* stock = BuildingState(1).Stock;
    stock[0] = -2;
    stock[2] = 1;
    stock[3] = 2;
    stock[5] = 3;
    SortShopStock(1);
    EXPECT_EQ(stock[0], 2);
    EXPECT_EQ(stock[1], 3);
    EXPECT_EQ(stock[2], 1);
    EXPECT_EQ(std::count(stock + 3, stock + BuildingStockSlots, -2), 1);
}

// A hire slot of period 6 last refilled on day 10 with one unit left.
class HireSlotTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        World(0, 1);
        MapBuildings[1].ServiceFlags[ServiceHireSlots] = 1;
        // The definition says what the slot may hold: type 5, at most 9 units, a period of 6 days.
        // The state below says what it holds now, and a restock changes the state.
        THireSlotDef& def = MapBuildings[1].HireSlotDefs[0];
        def.UnitType = 5;
        def.MaxCount = 9;
        def.RefillDays = 6;
        THireSlot& h = BuildingState(1).HireSlots[0];
        h.UnitType = 5;
        h.Available = 1;
        h.LastRefillDay = 10;
    }
    static THireSlot& Slot() { return BuildingState(1).HireSlots[0]; }
    // Restocks on the day with the seed; true when the slot refilled.
    static bool RefillsOn(int32_t day, uint32_t seed) {
        // A refill changes both the count and the day, so they are put back before each try. Going
        // from 1 to 2 is then the sign of a refill.
        Slot().Available = 1;
        Slot().LastRefillDay = 10;
        MapTime = Day(day);
        // Seeded right before the restock, so that the first number the restock draws is the one
        // the caller can predict from the same seed.
        SetRandomSeed(seed);
        RestockHireSlots(1);
        return Slot().Available == 2;
    }
};

// Counted from day 10: nothing after 5 days, a one in three chance after 6 or 7, a certain refill
// after 8, and the chance again after 9.
TEST_F(HireSlotTest, RefillDaysOfAPeriodOfSix) {
    struct Case {
        int32_t day;
        bool drawn, certain;
    } cases[] = {
        {15, false, false}, {16, true, false}, {17, true, false}, {18, false, true}, {19, true, false}};
    for (const Case& c : cases) {
        int32_t refills = 0;
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            SetRandomSeed(seed);
            // Predicts the restock's draw. This holds as long as the restock's first draw is
            // RandomInt(3) and a 0 means refill; another draw placed before it would break the
            // match.
            const bool drawnZero = RandomInt(3) == 0;
            const bool refilled = RefillsOn(c.day, seed);
            refills += refilled ? 1 : 0;
            if (c.drawn)
                EXPECT_EQ(refilled, drawnZero) << c.day << " " << seed;
            else
                EXPECT_EQ(refilled, c.certain) << c.day << " " << seed;
        }
        // Makes sure that the 60 seeds gave both outcomes, so the comparison above was not met by
        // one constant answer.
        if (c.drawn) {
            EXPECT_GT(refills, 0) << c.day;
            EXPECT_LT(refills, 60) << c.day;
        }
    }
}

TEST_F(HireSlotTest, AccelerationShortensTheNextRefillsThenFallsBack) {
    Slot().RefillAcceleration = 3;
    Slot().AcceleratedRefills = 2;
    MapTime = Day(14); // period 3: first possible day 13, certain on 14
    RestockHireSlots(1);
    EXPECT_EQ(Num(Slot().Available), 2);
    EXPECT_EQ(Num(Slot().AcceleratedRefills), 1);
    EXPECT_EQ(Num(Slot().RefillAcceleration), 3);
    // Four days after the refill on day 14, so certain again at period 3. It uses up the last
    // accelerated refill, and the acceleration drops to 0 with it.
    MapTime = Day(18);
    RestockHireSlots(1);
    EXPECT_EQ(Num(Slot().Available), 3);
    EXPECT_EQ(Num(Slot().RefillAcceleration), 0);
    for (int32_t day = 19; day <= 23; ++day) { // period 6 again: not before day 24
        MapTime = Day(day);
        RestockHireSlots(1);
    }
    EXPECT_EQ(Num(Slot().Available), 3);
    // Eight days after the refill on day 18, which is the certain day of period 6.
    MapTime = Day(26);
    RestockHireSlots(1);
    EXPECT_EQ(Num(Slot().Available), 4);
}

TEST_F(HireSlotTest, AnEmptySlotDrawsItsTypeAndAFullOneWaits) {
    Slot().Available = 0;
    Slot().UnitType = 0;
    MapTime = Day(18);
    RestockHireSlots(1);
    EXPECT_EQ(Num(Slot().UnitType), 5);
    EXPECT_EQ(Num(Slot().Available), 1);
    // The slot is at MaxCount, so it stays at 9 although 22 days have passed since the refill on
    // day 18.
    Slot().Available = 9;
    MapTime = Day(40);
    RestockHireSlots(1);
    EXPECT_EQ(Num(Slot().Available), 9);
}

TEST_F(HireSlotTest, AGarrisonSlotCountsTheGarrisonAndAddsAUnitUpToTheLimit) {
    THireSlotDef& def = MapBuildings[1].HireSlotDefs[0];
    def.GarrisonSlot = 1;
    MapBuildings[1].GarrisonLimit = 3;
    AddUnit(Garrison(1), 5);
    AddUnit(Garrison(1), 6);
    MapTime = Day(18);
    RestockHireSlots(1);
    // The count is taken before the new unit joins: one of the two units is of type 5 then, while
    // the garrison has two of that type afterwards.
    EXPECT_EQ(Num(Slot().Available), 1); // the count of matching garrison units
    EXPECT_EQ(MapArmy(Garrison(1)).UnitCount, 3);
    EXPECT_EQ(ArmyUnit(Garrison(1), 3).Index, 5);
    MapTime = Day(40);
    RestockHireSlots(1);
    EXPECT_EQ(MapArmy(Garrison(1)).UnitCount, 3); // at the limit
}

TEST_F(ShopTest, CountHireSlotsCountsOpenSlotsWithATypeOrPoolButNoGarrisonSlot) {
    World(1, 1);
    THireSlotDef* defs = MapBuildings[1].HireSlotDefs;
    defs[0].UnitType = 250; // an empty pool, open to computer armies
    defs[0].OpenToAI = 1;
    defs[1].UnitType = 3;
    defs[1].OpenToAI = 1;
    defs[1].OpenToHero = 1;
    defs[1].GarrisonSlot = 1;
    defs[2].UnitType = 4;
    defs[2].OpenToHero = 1;
    defs[3].OpenToAI = 1; // no unit type
    defs[3].OpenToHero = 1;
    // Slot 0 is the one that counts for the computer army and slot 2 the one for the hero. Slot 1
    // is open to both but belongs to the garrison, and slot 3 has no type.
    EXPECT_EQ(CountHireSlots(1, 1), 1);
    EXPECT_EQ(CountHireSlots(1, PlayerArmyIndex), 1);
}

TEST_F(ShopTest, TaxIsCollectedOnceUntilItsTimeComesAgain) {
    World(1, 1);
    MapBuildings[1].ServiceFlags[ServiceTax] = 1;
    MapBuildings[1].Income = 10;
    BonusValues[static_cast<int32_t>(TBonusType::tFeudal)] = 2;
    BuildingState(1).StoredGold = 5;
    MapTime = 1000;
    CollectBuildingTax(1, 1);
    CollectBuildingTax(1, 1);
    // Income 10 times the bonus value 2 makes 20, and the 5 stored gold comes on top. The second
    // call at the same time adds nothing.
    EXPECT_EQ(MapArmy(1).Gold, 25);
    EXPECT_EQ(BuildingState(1).StoredGold, 0);
    EXPECT_EQ(Num(BuildingState(1).NextTaxTime), 1000 + 4 * TicksPerDay);
    // The due time itself is enough. The store is empty by now, so this round brings 20, from 25
    // to 45.
    MapTime += 4 * TicksPerDay;
    CollectBuildingTax(1, 1);
    EXPECT_EQ(MapArmy(1).Gold, 45);
}

TEST_F(ShopTest, StoredGoldIsCollectedOnlyWithTheBuildingEconomy) {
    for (uint8_t economy : {0, 1}) {
        World(1, 1);
        MapStoryHeader.EconomyPreRun = economy;
        BuildingState(1).StoredGold = 40;
        CollectBuildingGold(1, 1);
        EXPECT_EQ(MapArmy(1).Gold, economy != 0 ? 40 : 0);
        EXPECT_EQ(BuildingState(1).StoredGold, economy != 0 ? 0 : 40);
    }
}

} // namespace
