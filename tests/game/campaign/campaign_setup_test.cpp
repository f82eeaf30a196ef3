// Setting up a campaign from a scenario: the hero, field armies, buildings, relations, event states, the
// kind lists and dependents, activation and the unit pools.
#include "game/campaign/ai_rules.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_seams.h"
#include "game/campaign/campaign_setup.h"
#include "game/campaign/campaign_state.h"
#include "game/core/unit_types.h"
#include "tests/game/campaign/new_campaign_fixture.h"

namespace {

// Checks how a scenario's definitions become a running campaign: the hero, field armies,
// garrisons, relations, event states, building lists and respawns. A test fills in the scenario,
// calls NewCampaign and reads the resulting global tables; some then call InitCampaignMap,
// RequestReplanning or ActivateArmy on that state. Army 0 is the hero, field armies count from 1
// and the garrison of building n is army -n. The unit rules are replaced by plain template copies
// and empty steps, so the strengths and levels seen come from the set-up itself.
class SetupTest : public NewCampaignTest {
protected:
    void SetUp() override {
        NewCampaignTest::SetUp();
        ResetAIOptions();
        // The set-up's own steps, without the unit rules' recalculation and equipment.
        CampaignRules.AddUnitOfTypeToArmy = AddUnitFromTemplate;
        CampaignRules.CreateNamedUnit = [](int32_t army, int32_t type, int32_t category) {
            return AddUnitFromTemplate(army, type, category, 0);
        };
        CampaignRules.ArrangeArmyFormation = [](int32_t, int32_t) {};
        CampaignRules.ApplyUnitLevelUps = [](int32_t, int32_t, int32_t) {};
        b.Header.HeroClassSetup[0].Coat = 9;
    }
    void TearDown() override {
        ResetAIOptions();
        NewCampaignTest::TearDown();
    }
    static TMapPoint Start(float x, float z, int8_t heroClass) {
        TMapPoint p;
        p.X = x;
        p.Z = z;
        p.Kind = TMapPointKind::HeroStart;
        p.HeroClass = heroClass;
        return p;
    }
};

// The tables still hold entry 0 when no armies are defined, because the hero lives there. Its
// start is the point for its own class, 0, wherever that stands in the list.
TEST_F(SetupTest, WithoutArmyDefinitionsTheHeroStandsAlone) {
    b.Points = {Start(5, 6, 2), Start(20.5f, 30, 0), Start(40, 40, 1)};
    NewCampaign();
    EXPECT_EQ(MapArmyCount, 0);
    ASSERT_EQ(MapArmies.size(), 1u);
    ASSERT_EQ(RelationMatrix.size(), 1u);
    EXPECT_EQ(RelationMatrix[0].size(), 1u);
    const TMapArmy& hero = MapArmy(0);
    EXPECT_EQ(Val(hero.X), 20.5f); // the class-2 point is skipped
    // Cells are rounded to the nearest number with halves going to the even one: 20.5 gives 20
    // here, while 3.5 gives 4 and 7.5 gives 8 in the field army test.
    EXPECT_EQ(Val(hero.CellX), 20);
    EXPECT_EQ(Val(hero.Gold), 500);
    EXPECT_EQ(Val(hero.Coat), 9);
    EXPECT_EQ(hero.UnitCount, 3);
    EXPECT_EQ(Val(hero.BagCount), 1);
    EXPECT_EQ(ArmyBag(0), (TIntArray{0, 4}));
    EXPECT_EQ(Val(hero.Speed), 75000);
    EXPECT_EQ(Val(hero.LeaderType), 1);
    EXPECT_EQ(Val(hero.DefeatedBy), -1);
    EXPECT_EQ(hero.PatrolPointCount, 4);
    // The gold history starts filled with the opening gold.
    EXPECT_EQ(HourlyGoldSamples[5], 500);
    EXPECT_EQ(MapRandomBase, 77);
    EXPECT_EQ(MapTime, 14 * 60 * TicksPerMinute);
}

// A carried-over hero brings its own company, so the scenario's two further units and its starting
// item are left out. The coat comes from HeroCoat (4) instead of the class set-up (9).
TEST_F(SetupTest, CarriedOverHeroGetsOnlyTheLeader) {
    HeroCarriedOver = true;
    HeroCoat = 4;
    NewCampaign();
    EXPECT_EQ(MapArmy(0).UnitCount, 1);
    EXPECT_EQ(Val(MapArmy(0).BagCount), 0);
    EXPECT_EQ(Val(MapArmy(0).Coat), 4);
}

// Kinds 13 and 14 start hidden at 14:00 and visible at 22:00. Kind 9 is visible at both times.
TEST_F(SetupTest, NightArmiesAreHiddenByDay) {
    for (int32_t minutes : {14 * 60, 22 * 60}) {
        b.Header.StartMinutes = minutes;
        TMapArmyDef ghosts;
        ghosts.Kind = 13;
        TMapArmyDef undead;
        undead.Kind = 14;
        TMapArmyDef bandits;
        bandits.Kind = 9;
        b.Armies = {ghosts, undead, bandits};
        NewCampaign();
        const uint8_t hidden = minutes == 14 * 60 ? 1 : 0;
        EXPECT_EQ(MapArmy(1).Hidden, hidden) << minutes;
        EXPECT_EQ(MapArmy(2).Hidden, hidden) << minutes;
        EXPECT_EQ(MapArmy(3).Hidden, 0);
    }
}

// An army takes the hero's coat, 9, if its link names army 0 and the link kind allows it.
// HeroGroupCoat also asks for the hero's group, 0; HeroCoat accepts another group. Otherwise the
// definition's own coat, 3, stays.
TEST_F(SetupTest, ArmiesTiedToTheHeroBearItsCoat) {
    struct Case {
        uint8_t group;
        TArmyLinkKind linkKind;
        int16_t linked;
        int32_t coat;
    };
    const Case cases[] = {
        {0, TArmyLinkKind::HeroGroupCoat, 0, 9}, // (a) the hero's group
        {1, TArmyLinkKind::HeroGroupCoat, 0, 3}, // another group
        {1, TArmyLinkKind::HeroCoat, 0, 9},      // (b) any group
        {0, TArmyLinkKind::HeroCoat, 2, 3},      // serving another army
        {0, static_cast<TArmyLinkKind>(1), 0, 3},
    };
    for (const Case& c : cases) {
        TMapArmyDef a;
        a.Group = c.group;
        a.LinkKind = c.linkKind;
        a.LinkedArmy = c.linked;
        a.NewCoat = 3;
        // The second, empty army makes the linked number 2 a real army.
        b.Armies = {a, TMapArmyDef{}};
        NewCampaign();
        EXPECT_EQ(Val(MapArmy(1).Coat), c.coat) << int(c.group) << " " << int(c.linkKind) << " " << c.linked;
    }
}

TEST_F(SetupTest, FieldArmiesTakeTheirDefinitions) {
    TMapArmyDef a;
    a.X = 3.5f;
    a.Z = 7.5f;
    a.Heading = 1.25f;
    a.Kind = 9;
    a.Group = 1;
    a.Gold = 60;
    a.ToArmy225[0] = 1;
    a.RespawnRules[0] = 1;
    // For this leader type the count means levels and not copies: type level 2 plus 3 - 1 gives
    // level 4. The two units of type 2 bring the army to three.
    a.Units[0] = Unit(5, 3); // the leader once, raised by two levels
    a.Units[1] = Unit(2, 2);
    // Empty item slots are dropped, so the item from slot 3 becomes the first in the bag.
    a.Items[3] = 7;
    b.Armies = {a};
    // GroupCount is the highest group number, so 1 means groups 0 and 1 and a table of two rows.
    b.Header.GroupCount = 1;
    b.Groups = {{100, -50}, {-50, 100}};
    UnitTypes[5].Level = 2;
    NewCampaign();
    const TMapArmy& m = MapArmy(1);
    // Headings are stored as whole ten-thousandths: 1.25 becomes 12500.
    EXPECT_EQ(Val(m.Heading), 12500);
    EXPECT_EQ(Val(m.CellX), 4);
    EXPECT_EQ(Val(m.CellZ), 8);
    EXPECT_EQ(m.UnitCount, 3);
    EXPECT_EQ(Val(ArmyUnit(1, 1).CurLevel), 4);
    EXPECT_EQ(Val(m.Gold), 60);
    EXPECT_EQ(m.AttacksArmies, 1);
    EXPECT_EQ(m.RespawnPending, 1);
    EXPECT_EQ(ArmyBag(1), (TIntArray{0, 7}));
    EXPECT_EQ(Val(m.SpeedFloat), 7.5f);
    // Army relations start from the table of their groups: hero group 0 against group 1 gives -50,
    // and group 1 with itself gives 100.
    EXPECT_EQ(Val(ArmyRelation(0, 1).Relation), -50);
    EXPECT_EQ(Val(ArmyRelation(1, 1).Relation), 100);
    EXPECT_EQ(GroupDiplomacy.size(), 2u);
}

// A group number outside the table must not index it. Its relations read 0, even that of the army
// with itself, where a listed group has 100 here.
TEST_F(SetupTest, GroupsBeyondTheHeaderReadRelationZero) {
    TMapArmyDef a;
    a.Group = 5; // the header has groups 0..1
    b.Armies = {a};
    b.Header.GroupCount = 1;
    b.Groups = {{100, -50}, {-50, 100}};
    NewCampaign();
    EXPECT_EQ(Val(ArmyRelation(0, 1).Relation), 0);
    EXPECT_EQ(Val(ArmyRelation(1, 1).Relation), 0);
}

TEST_F(SetupTest, BuildingsGetOwnersGarrisonsAndHireSlots) {
    TMapBuilding keep;
    keep.Owner = 1;
    keep.OwnerGroup = 1;
    keep.NewCoat = 2;
    keep.Gold = 100;
    keep.Income = 5;
    keep.Garrison[0] = Unit(2, 3);
    keep.GarrisonItems[1] = 6;
    keep.FireValue = 11;
    keep.WallValue = 12;
    keep.Known = 1;
    keep.HireSlotDefs[0].UnitType = 3;
    keep.HireSlotDefs[0].StartCount = 2;
    keep.HireSlotDefs[1].UnitType = 259;
    keep.HireSlotDefs[1].StartCount = 1;
    keep.ServiceFlags[ServiceHireSlots] = 1;
    // Same building, but claimed by hero class 0. That claim outranks the owner, group and coat of
    // the definition, so all three become the hero's.
    TMapBuilding heroes = keep;
    heroes.OwnedByHeroClass[0] = 1;
    b.Buildings = {keep, heroes};
    // Three texts belong to a building, with its name first.
    b.BuildingTexts = {u"Keep", u"", u"", u"Hall", u"", u""};
    b.Armies = {TMapArmyDef{}};
    NewCampaign();
    const TBuildingState& s = BuildingState(1);
    EXPECT_EQ(Val(s.Owner), 1);
    EXPECT_EQ(Val(s.Coat), 2);
    EXPECT_EQ(s.ClosedByEvent, 1);
    EXPECT_EQ(Val(s.WallValue), 12);
    EXPECT_EQ(s.HealingOpen, 1);
    EXPECT_EQ(Val(s.HireSlots[0].UnitType), 3);
    EXPECT_EQ(Val(s.HireSlots[0].Available), 2);
    EXPECT_EQ(Val(s.HireSlots[1].UnitType), 0); // above the pools
    const TMapArmy& garrison = MapArmy(-1);
    EXPECT_EQ(garrison.UnitCount, 3);
    // The garrison starts with the gold and one income already added: 100 + 5.
    EXPECT_EQ(Val(garrison.Gold), 105);
    EXPECT_EQ(garrison.Active, 1);
    EXPECT_EQ(ArmyBag(-1), (TIntArray{0, 6}));
    EXPECT_EQ(Val(BuildingState(2).Owner), 0); // the hero's for this class
    EXPECT_EQ(Val(BuildingState(2).OwnerGroup), 0);
    EXPECT_EQ(Val(BuildingState(2).Coat), 9);
    // The kind lists keep their length in entry 0: two towns, numbers 1 and 2. An empty list is a
    // single 0.
    EXPECT_EQ(BuildingKindLists[0], (TIntArray{2, 1, 2})); // towns: armies of kind Hero
    EXPECT_EQ(BuildingKindLists[9], (TIntArray{0}));
}

// Event states saved earlier are matched to the scenario's events by id and not by position, since
// the scenario may have changed in between. States whose id is gone are dropped, and the saved
// list is emptied once it has been merged.
TEST_F(SetupTest, SavedEventStatesMergeById) {
    ScenarioBuilder::Event timed;
    timed.Start.EventId = 10;
    TEventCondition at;
    at.Kind = 2;
    at.Form = 1;
    at.V8 = 2;
    at.B2 = 6;
    timed.Conditions = {at};
    timed.Choices.resize(2);
    ScenarioBuilder::Event other;
    other.Start.EventId = 20;
    TEventCondition after;
    after.Kind = 11;
    after.V8 = 1;
    other.Conditions = {after};
    b.Events = {timed, other};
    NewCampaign();
    // The timed condition holds 2 days and 6 hours: 2 x 1440 + 360 = 3240 minutes, turned into
    // ticks.
    EXPECT_EQ(Val(StoryEventState(1).ActivationTime), (2 * 1440 + 360) * TicksPerMinute);
    EXPECT_EQ(Val(StoryEventState(2).LastChoice), -1);
    EXPECT_EQ(Val(StoryEventState(2).LastFireTime), -10000);
    // The second event's condition refers to event 1, so event 1 lists event 2 as waiting on it.
    // This list has no leading count.
    EXPECT_EQ(DependentEvents[1], (TIntArray{2}));
    TStoryEventState kept;
    kept.EventId = 10;
    kept.FireCount = 3;
    kept.LastChoice = 2; // the event has two choices now
    TStoryEventState lost;
    lost.EventId = 99;
    lost.FireCount = 8;
    TStoryEventState fine;
    fine.EventId = 20;
    fine.LastChoice = -1;
    fine.FireCount = 1;
    // The saved order differs from the scenario's, so copying by position would give event 1 the
    // fire count 8 of the lost event.
    SavedEventStates = {lost, kept, fine};
    InitCampaignMap(true, 0);
    EXPECT_EQ(Val(StoryEventState(1).FireCount), 3);
    // With two choices the valid numbers are 0 and 1, so the saved 2 falls back to 0. The -1 of
    // the other event means no choice yet and is kept.
    EXPECT_EQ(Val(StoryEventState(1).LastChoice), 0);
    EXPECT_EQ(Val(StoryEventState(2).FireCount), 1);
    EXPECT_EQ(Val(StoryEventState(2).LastChoice), -1);
    EXPECT_TRUE(SavedEventStates.empty());
}

// Numbers up to 249 are unit types and come back unchanged. From 250 on they name a pool, so 252
// draws from pool 2. An empty pool or a number beyond the pools gives 0.
TEST_F(SetupTest, PickFromUnitPool) {
    // Entry 0 is the number of candidates; a draw must not return that 3. The draw is random, so
    // the test accepts the range 7 to 9.
    WeightedUnitPools[2] = {3, 7, 8, 9};
    WeightedUnitPools[4] = {0};
    EXPECT_EQ(PickFromUnitPool(12), 12);
    EXPECT_EQ(PickFromUnitPool(249), 249);
    const int32_t drawn = PickFromUnitPool(252);
    EXPECT_TRUE(drawn >= 7 && drawn <= 9);
    EXPECT_EQ(PickFromUnitPool(254), 0);
    EXPECT_EQ(PickFromUnitPool(258), 0);
    EXPECT_EQ(PickFromUnitPool(259), 0);
    EXPECT_EQ(PickFromUnitPool(100000), 0);
}

// An army with no area points, or with one point of radius 0, is stationary and its requests are
// ignored. The hero does not count as stationary, although it takes requests like a roaming army.
TEST_F(SetupTest, StationaryFlagAndReplanningRequests) {
    TMapArmyDef roams;
    roams.AreaPointCount = 2;
    roams.AreaPoints[0].Radius = 4;
    TMapArmyDef post;
    post.AreaPointCount = 1; // one point of radius 0: stays put
    TMapArmyDef idle;
    b.Armies = {roams, post, idle};
    NewCampaign();
    EXPECT_EQ(MapArmy(1).Stationary, 0);
    EXPECT_EQ(MapArmy(2).Stationary, 1);
    EXPECT_EQ(MapArmy(3).Stationary, 1);
    EXPECT_EQ(MapArmy(0).Stationary, 0);
    RequestReplanning(1, 5);
    // A lower priority does not replace a waiting higher one, so 5 stays.
    RequestReplanning(1, 3);
    RequestReplanning(2, 9);
    RequestReplanning(3, 9);
    RequestReplanning(0, 2);
    EXPECT_EQ(ReplanPriorities[1], 5);
    EXPECT_EQ(ReplanPriorities[2], 0);
    EXPECT_EQ(ReplanPriorities[3], 0);
    // Armies are counted and not requests: army 1 and the hero wait. Raising the hero from 2 to 6
    // afterwards changes its priority but leaves the count at 2.
    EXPECT_EQ(ReplanWaiting, 2);
    RequestReplanning(0, 6);
    EXPECT_EQ(ReplanWaiting, 2);
    EXPECT_EQ(ReplanPriorities[0], 6);
}

// The target is 100 percent of the hero's strength, far out of reach. Level-ups add nothing with
// the empty step from SetUp, so the army grows until it has twelve units, 12 x 10 = 120, and the
// strengthening must then end by itself instead of looping on.
TEST_F(SetupTest, ActivationStrengthensUntilNothingMoreCanBeGained) {
    TMapArmyDef raiders;
    raiders.Units[0] = Unit(2, 2);
    raiders.RespawnRules[2] = 1; // rebuilt on respawn
    raiders.StrengthPercent = 100;
    TMapBuilding keep;
    keep.X = 30;
    keep.Z = 40;
    keep.ServiceFlags[0] = 1;
    b.Buildings = {keep};
    b.Armies = {raiders};
    UnitTypes[2].Strength = 10;
    UnitTypes[2].BaseStat[0] = 5;
    NewCampaign();
    MapArmy(0).Strength = 1000; // far beyond what twelve units of strength 10 reach
    MapArmy(1).Active = 0;
    // The second argument is the building where the army appears: it takes that building's cell.
    // With 0, as further down, it belongs to no building.
    ActivateArmy(1, 1);
    const TMapArmy& m = MapArmy(1);
    EXPECT_EQ(m.Active, 1);
    EXPECT_EQ(Val(m.Building), 1);
    EXPECT_EQ(Val(m.CellX), 30);
    EXPECT_EQ(m.UnitCount, 12);
    EXPECT_EQ(Val(m.Strength), 120);
    // Without the rebuild flag only the leader stays.
    MapArmy(1).RebuildOnRespawn = 0;
    ActivateArmy(1, 0);
    EXPECT_EQ(MapArmy(1).UnitCount, 1);
    EXPECT_EQ(Val(MapArmy(1).Building), 0);
}

// The hero's share is tested after every level-up and every added unit, so a respawned army stops at the
// first step that reaches it. Each level-up adds 5 to a unit's strength of 10.
TEST_F(SetupTest, ActivationStopsAtTheFirstStepThatReachesTheShare) {
    // Replaces the empty step from SetUp, so that a level-up now brings strength and the order of
    // level-ups and new units shows in the result.
    CampaignRules.ApplyUnitLevelUps = [](int32_t army, int32_t slot, int32_t) {
        TPersonage& u = ArmyUnit(army, slot);
        u.CurLevel = static_cast<uint8_t>(u.CurLevel + 1);
        u.Strength += 5;
    };
    struct Case {
        uint8_t units;
        int32_t heroStrength, strength, unitCount;
    };
    const Case cases[] = {
        {2, 25, 25, 2}, // 20, level-up of slot 1: 25
        {1, 12, 15, 1}, // 10, level-up: 15
        {1, 30, 30, 2}, // 10, 15, a second unit: 25, slot 1 again: 30
        {1, 10, 10, 1}, // already at the share
    };
    for (const Case& c : cases) {
        TMapArmyDef raiders;
        raiders.Units[0] = Unit(2, c.units);
        raiders.RespawnRules[2] = 1;
        raiders.StrengthPercent = 100;
        b.Armies = {raiders};
        UnitTypes[2].Strength = 10;
        UnitTypes[2].BaseStat[0] = 5;
        NewCampaign();
        // The hero's strength is set after NewCampaign, which builds army 0 afresh, and before the
        // activation that measures against it.
        MapArmy(0).Strength = c.heroStrength;
        MapArmy(1).Active = 0;
        ActivateArmy(1, 0);
        EXPECT_EQ(Val(MapArmy(1).Strength), c.strength) << c.units << "/" << c.heroStrength;
        EXPECT_EQ(Val(MapArmy(1).UnitCount), c.unitCount) << c.units << "/" << c.heroStrength;
    }
}

// A village lists the castles whose influence radius reaches it, so the castle's radius counts and
// not the village's. Village 1 at x = 10 is 20 from building 2 (radius 25) and 10 from building 4
// (radius 15), but 50 from building 3. Village 5 at x = 50 is 30 from building 4, beyond its 15.
// Building 2 lists nothing itself.
TEST_F(SetupTest, VillagesDependOnNearbyCastles) {
    auto building = [](uint8_t kind, float x, int32_t radius) {
        TMapBuilding d;
        d.Kind = kind;
        d.X = x;
        d.InfluenceRadius = radius;
        d.ServiceFlags[0] = 1;
        return d;
    };
    b.Buildings = {building(6, 10, 0), building(1, 30, 25), building(1, 60, 25), building(0, 20, 15),
                   building(7, 50, 0)};
    b.BuildingTexts.assign(15, u"");
    for (int i = 0; i < 5; ++i)
        b.BuildingTexts[static_cast<size_t>(i) * 3] = u"Named";
    NewCampaign();
    EXPECT_EQ(BuildingDependents[1], (TIntArray{2, 4}));
    EXPECT_EQ(BuildingDependents[5], (TIntArray{2, 3}));
    EXPECT_TRUE(BuildingDependents[2].empty());
}

} // namespace
