// The corrections and defaults applied after a scenario is read, and the range checks of its entries.
#include "tests/game/campaign/scenario_fixture.h"

#include <cmath>
#include <numbers>

namespace {

// Checks what loading leaves in the global map tables: corrected angles, filled defaults, cleared
// owners and out-of-range entries set to zero. A test fills a ScenarioBuilder, the fixture writes
// and loads it, and the tables are compared with expected values. Tables count from 1, so the
// builder's first record is read back at index 1. Loads reuse the same tables, so a result held by
// reference must be checked before the next load.
constexpr double Pi = std::numbers::pi;

// Holds no name itself; the title comes from LoadOne. Without a service flag kind 0 turns into
// kind 20, so tests of other fields start from this record.
TMapBuilding NamedBuilding() {
    TMapBuilding b;
    b.ServiceFlags[0] = 1; // keeps kind 0 a town
    return b;
}

// One building with a title, loaded.
class BuildingTest : public ScenarioTest {
protected:
    // The default title matters: with an empty one the load clears the owner fields. The result
    // refers to the global table, not to a copy.
    const TMapBuilding& LoadOne(const TMapBuilding& building, std::u16string title = u"Keep") {
        ScenarioBuilder b;
        b.Buildings = {building};
        b.BuildingTexts = {title, u"", u""};
        EXPECT_TRUE(Load(b));
        return MapBuildings[1];
    }
};

TEST_F(BuildingTest, YawBecomesWholeDegreesBelow360) {
    // -90 degrees gains a turn and gives 270; 7 radians are about 401 degrees and lose one, giving
    // 41; -0.01 is about -0.6 degrees and ends at 359, not 0 or 360.
    const std::pair<double, int> cases[] = {{-Pi / 2, 270}, {7.0, 41}, {-0.01, 359}, {Pi, 180}, {0.0, 0}};
    for (const auto& [radians, degrees] : cases) {
        SCOPED_TRACE(radians);
        TMapBuilding in = NamedBuilding();
        in.Yaw = static_cast<float>(radians);
        EXPECT_NEAR(Val(LoadOne(in).Yaw), degrees * Pi / 180, 1e-5);
    }
}

TEST_F(BuildingTest, ObjectsWithNegativeYawGetATurnAdded) {
    ScenarioBuilder b;
    TMapObject o;
    o.Yaw = -1.0f;
    b.Objects = {o};
    ASSERT_TRUE(Load(b));
    // Objects are not brought to whole degrees as buildings are: -1 becomes about 5.283 radians,
    // which is 302.7 degrees.
    EXPECT_NEAR(Val(MapObjects[1].Yaw), 2 * Pi - 1, 1e-5);
}

TEST_F(BuildingTest, ShopItemsPastTheItemTableAreAllDropped) {
    // The fake content has 500 items, so 900 is out of range and takes the valid 5 down with it. A
    // 0 is an empty slot and drops nothing.
    const std::pair<std::vector<uint16_t>, std::vector<uint16_t>> cases[] = {
        {{5, 0, 900}, {0, 0, 0}},
        {{5, 0, 500}, {5, 0, 500}},
    };
    for (const auto& [items, expected] : cases) {
        TMapBuilding in = NamedBuilding();
        for (size_t k = 0; k < items.size(); ++k)
            in.ShopItems[k] = items[k];
        const TMapBuilding& out = LoadOne(in);
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(Val(out.ShopItems[k]), expected[k]);
    }
}

TEST_F(BuildingTest, PricePercentagesDefaultTo100AndAllFiftiesBecome100) {
    struct Case {
        uint8_t in[5];
        uint8_t out[5];
    };
    // The five values are judged together. Five fifties become 100, but one 0 among them breaks
    // the set: the fifties stay and just the 0 gets the default.
    const Case cases[] = {
        {{50, 50, 50, 50, 50}, {100, 100, 100, 100, 100}},
        {{50, 50, 50, 50, 0}, {50, 50, 50, 50, 100}},
        {{0, 70, 0, 0, 0}, {100, 70, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        TMapBuilding in = NamedBuilding();
        for (int k = 0; k < 4; ++k)
            in.PricePercents[k] = c.in[k];
        in.FifthPricePercent = c.in[4];
        const TMapBuilding& out = LoadOne(in);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(out.PricePercents[k], c.out[k]);
        EXPECT_EQ(out.FifthPricePercent, c.out[4]);
    }
}

TEST_F(BuildingTest, NamelessBuildingKeepsNoOwner) {
    TMapBuilding in = NamedBuilding();
    in.Owner = 3;
    in.OwnerGroup = 2;
    in.OwnedByHeroClass[1] = 1;
    const TMapBuilding& out = LoadOne(in, u"");
    EXPECT_EQ(Val(out.Owner), -1);
    EXPECT_EQ(Val(out.OwnerGroup), -1);
    EXPECT_EQ(out.OwnedByHeroClass[1], 0);
    // The same record with a title keeps its owner, so the empty title caused the clearing. This
    // load refills the entry behind out, hence its place after the checks above.
    EXPECT_EQ(Val(LoadOne(in).Owner), 3);
}

TEST_F(BuildingTest, KindSupportAndGarrisonCorrections) {
    TMapBuilding town; // kind 0 without any service: no function
    EXPECT_EQ(LoadOne(town).Kind, 20);
    TMapBuilding farm = NamedBuilding();
    farm.Kind = 7;
    // A value other than 0 goes in so that the 0 expected below can only come from the load.
    farm.InfluenceRadius = 9;
    farm.NewCoat = 4;
    farm.Coat = 1;
    farm.ServiceFlags[1] = 1;
    const TMapBuilding& f = LoadOne(farm);
    EXPECT_EQ(Val(f.InfluenceRadius), 0);
    EXPECT_EQ(f.Coat, 4);
    EXPECT_EQ(f.GarrisonLimit, 6);
    EXPECT_EQ(f.GarrisonBattlePercent, 100);
    TMapBuilding rich = NamedBuilding();
    rich.SupportGiven = 8;
    rich.Income = 30;
    rich.InfluenceRadius = 5;
    const TMapBuilding& r = LoadOne(rich);
    EXPECT_EQ(r.SupportGiven, 0);
    EXPECT_EQ(r.Income, 0);
    EXPECT_EQ(Val(r.InfluenceRadius), 0);
    TMapBuilding at = NamedBuilding();
    // Two halves are needed to pin the rounding: 10.5 to 10 rules out rounding halves up, and 11.5
    // to 12 rules out cutting off the fraction.
    at.X = 10.5f;
    at.Z = 11.5f;
    const TMapBuilding& a = LoadOne(at);
    EXPECT_EQ(Val(a.CellX), 10); // halves to even
    EXPECT_EQ(Val(a.CellZ), 12);
}

TEST_F(ScenarioTest, HeaderAndArmyDefaults) {
    ScenarioBuilder b;
    b.Header.MaxArmySupport = 5;
    TMapArmyDef a;
    a.NewCoat = 3;
    b.Armies = {a};
    TMapPoint p;
    p.X = 2.5f;
    p.Z = 3.5f;
    b.Points = {p};
    ASSERT_TRUE(Load(b));
    EXPECT_EQ(Val(MapStoryHeader.HeroBattlePercent), 100);
    EXPECT_EQ(Val(MapStoryHeader.GarrisonXpGain), 100);
    EXPECT_EQ(MapStoryHeader.HeroSideSetting1, 24);
    EXPECT_EQ(MapStoryHeader.HeroSideSetting2, 24);
    EXPECT_EQ(MapStoryHeader.MaxArmySupport, 5);
    EXPECT_EQ(Val(MapStoryHeader.PriceDivisor), 10000);
    EXPECT_EQ(MapArmyDefs[1].Byte12, 8);
    EXPECT_EQ(MapArmyDefs[1].SpeedPercent, 100);
    EXPECT_EQ(MapArmyDefs[1].BattlePercent, 100);
    EXPECT_EQ(MapArmyDefs[1].Coat, 3);
    EXPECT_EQ(Val(MapPoints[1].CellX), 2);
    EXPECT_EQ(Val(MapPoints[1].CellZ), 4);
}

// Unit types: 1..20 (the content fake), pools 250..258, NPCs -1..-count; items 1..500.
TEST_F(ScenarioTest, EntriesOutsideTheTablesAreZeroed) {
    // Stored type and expected result, on both sides of each limit. The two NPC records below make
    // the count 2, so -2 is the last valid NPC and -3 is outside.
    const std::pair<int16_t, int16_t> types[] = {{1, 1},     {20, 20},   {21, 0},   {249, 0},
                                                 {250, 250}, {258, 258}, {259, 0},  {-1, -1},
                                                 {-2, -2},   {-3, 0},    {-300, 0}, {0, 0}};
    const std::pair<int16_t, int16_t> items[] = {{1, 1}, {500, 500}, {501, 0}, {-1, 0}, {0, 0}};
    for (const auto& [type, expected] : types) {
        SCOPED_TRACE(type);
        ScenarioBuilder b;
        b.Npcs = {MakeNpcRecord(1, 1, "A"), MakeNpcRecord(1, 2, "B")};
        b.Header.HeroClassAvailable[0] = 1;
        b.Header.HeroClassSetup[0].Units[0].UnitType = type;
        b.Header.HeroClassSetup[0].Units[2].UnitType = type;
        TMapArmyDef a;
        a.Units[3].UnitType = type;
        b.Armies = {a};
        TMapBuilding g = NamedBuilding();
        g.Garrison[6].UnitType = type;
        g.HireSlotDefs[8].UnitType = type;
        b.Buildings = {g};
        ASSERT_TRUE(Load(b));
        EXPECT_EQ(Val(MapStoryHeader.HeroClassSetup[0].Units[0].UnitType), expected);
        EXPECT_EQ(Val(MapStoryHeader.HeroClassSetup[0].Units[2].UnitType), expected);
        // A hero class whose units have all been zeroed is no longer offered. Both entries hold
        // the same type, so this does not tell which one decides.
        EXPECT_EQ(MapStoryHeader.HeroClassAvailable[0], expected != 0 ? 1 : 0);
        EXPECT_EQ(Val(MapArmyDefs[1].Units[3].UnitType), expected);
        EXPECT_EQ(Val(MapBuildings[1].Garrison[6].UnitType), expected);
        EXPECT_EQ(Val(MapBuildings[1].HireSlotDefs[8].UnitType), expected);
    }
    for (const auto& [item, expected] : items) {
        SCOPED_TRACE(item);
        ScenarioBuilder b;
        b.Header.HeroClassSetup[2].Items[7] = item;
        TMapArmyDef a;
        a.Items[0] = item;
        b.Armies = {a};
        TMapBuilding g = NamedBuilding();
        g.GarrisonItems[4] = item;
        b.Buildings = {g};
        ASSERT_TRUE(Load(b));
        EXPECT_EQ(Val(MapStoryHeader.HeroClassSetup[2].Items[7]), expected);
        EXPECT_EQ(Val(MapArmyDefs[1].Items[0]), expected);
        EXPECT_EQ(Val(MapBuildings[1].GarrisonItems[4]), expected);
    }
}

TEST_F(ScenarioTest, ResultDefaultsAndHasText) {
    ScenarioBuilder b;
    ScenarioBuilder::Event e;
    e.Start.ChoiceMode = TChoiceMode::ByWeight;
    TEventResult kind2, kind3, kind3Set;
    kind2.Kind = 2;
    kind3.Kind = 3;
    kind3Set.Kind = 3;
    kind3Set.B3 = 2;
    kind3Set.B4 = 7;
    e.Choices.resize(2);
    e.Choices[0].Results = {kind2, kind3, kind3Set};
    ScenarioBuilder::Event quiet; // mode 0: outcome texts do not count
    quiet.Choices.resize(1);
    // Same choices and results as event 1, so the two differ just in their texts: a title alone
    // leaves HasText at 0, and one filled outcome sets it.
    ScenarioBuilder::Event outcome = e;
    b.Events = {e, quiet, outcome};
    // Title, text, two outcomes, no journals; then title, text; then title, text, outcomes.
    b.EventTexts = {u"T", u"", u"", u"", u"Q", u"", u"O", u"", u"", u"Won"};
    ASSERT_TRUE(Load(b));
    const std::vector<TEventResult>& r = StoryEventStarts[1].Choices[0].Results;
    EXPECT_EQ(r[0].B3, 1);
    EXPECT_EQ(r[1].B3, 1);
    EXPECT_EQ(r[1].B4, 3);
    EXPECT_EQ(r[2].B3, 2);
    EXPECT_EQ(r[2].B4, 7);
    EXPECT_EQ(StoryEventStarts[1].HasText, 0);
    EXPECT_EQ(StoryEventStarts[2].HasText, 0);
    EXPECT_EQ(StoryEventStarts[3].HasText, 1);
    EXPECT_EQ(Joined(StoryEventTexts[3].OutcomeTexts), "|Won");
}

TEST_F(ScenarioTest, HeightBandIsTheHeightsWidenedByHalf) {
    ScenarioBuilder b;
    // Height counts hundredths and HeightAdd whole units. The level ground of 1.5 lies between the
    // two special vertices, -1.5 and 21.34, so these alone set the band, which half a unit on each
    // side widens to -2 and 21.84.
    for (int32_t r = 0; r <= 256; ++r)
        for (int32_t c = 0; c <= 256; ++c)
            b.Vertex(r, c).Height = 150;
    b.Vertex(3, 4).Height = -250;
    b.Vertex(3, 4).HeightAdd = 1;     // 1 - 2.5
    b.Vertex(256, 256).Height = 1234; // 9 + 12.34
    b.Vertex(256, 256).HeightAdd = 9;
    ASSERT_TRUE(Load(b));
    EXPECT_FLOAT_EQ(MinTerrainHeight, -2.0f);
    EXPECT_FLOAT_EQ(MaxTerrainHeight, 21.84f);
}

} // namespace
