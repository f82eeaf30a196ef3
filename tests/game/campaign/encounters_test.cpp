// Arrival checks, the battles of computer armies over their encounters, and captures by force and by
// influence.
#include "game/battle/battle_state.h"
#include "game/battle/battle_unit.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/battle_sides_campaign.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/encounters.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "tests/support/campaign_battles.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

namespace {

// The tests cover the decisions around an encounter on the campaign map: what an arriving army
// meets, how a queue of opponents is fought through, and how a building changes owner.
// CheckArmyArrival returns a code and fills EncounterQueue, where a positive entry is an army and
// a negative one the garrison of that building, so -1 is building 1. ResolveArmyEncounters works
// through such a queue and may end in a capture, while ApplyBuildingInfluence changes owners
// without a battle. All of them work on global state, so tests write the globals, make the call
// and read them back, and the tables rebuild the world for each case.
class EncountersTest : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(3, 2);
        ResetBattleSidesCampaign();
        ResetAssaultParameters();
        // At 100 cells every army is far outside the meeting range of three, so a test meets in
        // the open only those armies it moves closer itself.
        ArmyDistances.assign(4, 100);
        for (int32_t a = 0; a <= 3; ++a)
            MapArmy(a).UnitCount = 1;
    }
    void TearDown() override {
        ResetMovementWorld();
        ResetBattleSidesCampaign();
        ResetAssaultParameters();
    }

    // A relation is stored once for each direction, so both records are written. The tests use -60
    // for hostile and 60 for friendly.
    static void Relation(int32_t a, int32_t b, int16_t value) {
        ArmyRelation(a, b).Relation = value;
        ArmyRelation(b, a).Relation = value;
    }
    // Army a stands in building b (entered in a's map cell).
    static void Enter(int32_t a, int32_t b) {
        // Three places must agree: two fields of the army and the map cell under it. The cell is
        // found from the army's present position, so an army has to be placed before it enters.
        MapArmy(a).AtBuilding = 1;
        MapArmy(a).Building = b;
        MapCellOf(ArmyCell(MapArmy(a))).Building = static_cast<uint16_t>(b);
    }
    // Garrisons are armies too, numbered after the map armies: with three of those, the garrison
    // of building 1 is army 4.
    static int32_t Garrison(int32_t b) { return MapArmyCount + b; }
    // The counts and the Active flag are written by hand to match the single unit in slot 1, since
    // nothing here derives them from the roster. The last two arguments matter only to the fire
    // value of a fortified building.
    static void FitUnit(int32_t army, uint8_t action = 4, int16_t shot = 0) {
        TPersonage& u = ArmyUnit(army, 1);
        u.Index = 1;
        u.Stat[0] = 10;
        u.FullHits = 10;
        u.CurHits = 10;
        u.MainAction = action;
        u.Stat[3] = shot;
        MapArmy(army).Active = 1;
        MapArmy(army).UnitCount = 1;
        MapArmy(army).FitCount = 1;
    }
};

TEST_F(EncountersTest, HiddenArmyMeetsNothingAndKeepsItsQueue) {
    MapArmy(1).Hidden = 1;
    Relation(1, 2, -60);
    ArmyDistances[2] = 0;
    // The old entry 7 shows that a hidden army leaves the check before the queue is cleared. An
    // ordinary arrival without enemies empties it, even with a hostile army at distance 0 ruled
    // out as here.
    EncounterQueue = {7};
    EXPECT_EQ(CheckArmyArrival(1), TArmyArrival::Met);
    EXPECT_EQ(EncounterQueue, (TIntArray{7}));
}

TEST_F(EncountersTest, ArmiesInTheOpenMeetWithinThreeCells) {
    struct Case {
        int32_t hostileDistance, friendlyDistance;
        bool recentlyMet;
        TArmyArrival code;
        TIntArray queue;
    };
    const Case cases[] = {
        {3, 100, false, TArmyArrival::HostileArmy, {2}},
        {4, 100, false, TArmyArrival::Nothing, {}},
        // the later friendly meeting replaces the hostile one; the hostile army stays queued
        {2, 1, false, TArmyArrival::Met, {2}},
        {2, 3, true, TArmyArrival::MetAgain, {2}},
        {100, 3, false, TArmyArrival::Met, {}},
    };
    for (const Case& c : cases) {
        BuildMovementWorld(3, 2);
        ArmyDistances.assign(4, 100);
        Relation(1, 2, -60);
        Relation(1, 3, 60);
        MapArmy(1).TargetKind = MapArmy(3).TargetKind = TArmyTargetKind::MapPoint;
        // The mark is set only in army 3's record of army 1, not in the opposite one, and that is
        // enough to turn Met into MetAgain.
        ArmyRelation(3, 1).RecentlyMet = c.recentlyMet ? 1 : 0;
        ArmyDistances[2] = c.hostileDistance;
        ArmyDistances[3] = c.friendlyDistance;
        // The clock moves on before the call, so LastContact can equal MapTime only if this
        // arrival stamped it.
        MapTime += 5;
        EXPECT_EQ(CheckArmyArrival(1), c.code) << c.hostileDistance << "/" << c.friendlyDistance;
        EXPECT_EQ(EncounterQueue, c.queue);
        // Only a repeated friendly meeting gives both armies a replan priority of 5. First
        // meetings and hostile ones leave it at 0.
        EXPECT_EQ(ReplanPriorities[1], c.recentlyMet ? 5 : 0);
        EXPECT_EQ(ReplanPriorities[3], c.recentlyMet ? 5 : 0);
        // The contact is stamped in the hostile army's record even when a friendly meeting
        // replaces the returned code, as with distances 2 and 1.
        if (c.hostileDistance <= 3) {
            EXPECT_EQ(ArmyRelation(2, 1).LastContact, MapTime);
        }
        EXPECT_EQ(AssaultParameters.Attacker, -12345);
    }
}

TEST_F(EncountersTest, HostileArmyInTheSameBuildingMeetsFromAfar) {
    Enter(1, 1);
    BuildingState(1).Owner = 3;
    Relation(1, 3, 60);
    Relation(1, 2, -60);
    // Army 2 gets the building number alone, without AtBuilding or a map cell, so this field is
    // what makes the two armies share the building. Its distance of 90 would otherwise rule out a
    // meeting.
    MapArmy(2).Building = 1;
    ArmyDistances[2] = 90;
    EXPECT_EQ(CheckArmyArrival(1), TArmyArrival::HostileArmy);
    EXPECT_EQ(EncounterQueue, (TIntArray{2}));

    MapArmy(2).Building = 0;
    EXPECT_EQ(CheckArmyArrival(1), TArmyArrival::OwnedBuilding)
        << "a friendly building without enemies inside";
    EXPECT_TRUE(EncounterQueue.empty());
    MapBuildings[1].ModelType = 31; // a lake counts as no building: the enemy far off in the open is not met
    EXPECT_EQ(CheckArmyArrival(1), TArmyArrival::Nothing);
    EXPECT_TRUE(EncounterQueue.empty());
}

TEST_F(EncountersTest, EnteringHostileBuildings) {
    struct Case {
        const char* name;
        bool tax, outOfPlay, fortified;
        TArmyArrival code;
        TIntArray queue;
    };
    // The fortified case has to stay last. The loop does not reset AssaultParameters, so an
    // attacker written by that case could still be there when a later case expects none.
    const Case cases[] = {
        {"tax flag", true, false, false, TArmyArrival::EmptyBuilding, {}},
        {"tax flag out of play", true, true, false, TArmyArrival::HostileBuilding, {-1}},
        {"garrison", false, false, false, TArmyArrival::HostileBuilding, {-1}},
        {"fortified", false, false, true, TArmyArrival::FortifiedBuilding, {-1}},
    };
    for (const Case& c : cases) {
        BuildMovementWorld(3, 2);
        ArmyDistances.assign(4, 100);
        Enter(1, 1);
        MapBuildings[1].ServiceFlags[ServiceTax] = c.tax ? 1 : 0;
        MapBuildings[1].ServiceFlags[ServiceFortified] = c.fortified ? 1 : 0;
        TBuildingState& b = BuildingState(1);
        b.OutOfPlay = c.outOfPlay ? 1 : 0;
        b.WallValue = 40;
        b.FortValue = 2;
        b.FireValue = 5;
        // The garrison has a fit unit in every case, so the first one shows that a tax building in
        // play counts as empty despite the unit inside.
        FitUnit(Garrison(1), 13, 7);
        EXPECT_EQ(CheckArmyArrival(1), c.code) << c.name;
        EXPECT_EQ(EncounterQueue, c.queue) << c.name;
        if (c.fortified) {
            EXPECT_EQ(AssaultParameters.Attacker, 1);
            EXPECT_EQ(AssaultParameters.LastAttacker, 1);
            EXPECT_EQ(AssaultParameters.WallValue, 40);
            EXPECT_EQ(AssaultParameters.FortValue, 2);
            // The building's own fire value 5 and the garrison unit's shot value 7 add up to 12,
            // while the wall and fort values are taken over unchanged.
            EXPECT_EQ(AssaultParameters.FireValue, 5 + 7);
        } else {
            EXPECT_EQ(AssaultParameters.Attacker, -12345) << c.name;
        }
    }
}

// Army 1 fights the garrison of building 1, then army 2, in the battle engine: its first battle ends with
// the case's result (a champion wins; a weakling loses; two slow weaklings yield to a champion, two quick
// ones withdraw; guards on both sides stay undecided); its opponents after that are as strong as the first.
TEST_F(EncountersTest, ComputerArmiesFightTheirQueueAndTakeTheBuilding) {
    struct Case {
        const char* name;
        uint8_t result;
        bool garrisonFit;
        int32_t battles;
        bool captured;
    };
    const Case cases[] = {
        {"won both", srWon, true, 2, true},
        {"yielded at the first", srYielded, true, 2, false}, // a yield goes on to the next opponent
        {"lost at the first", srLost, true, 1, false},
        {"withdrew at the first", srWithdrew, true, 1, false},
        {"undecided at the first", srFighting, true, 1, false},
        {"garrison without fit units", srWon, false, 1, true},
    };
    for (const Case& c : cases) {
        BuildMovementWorld(3, 2);
        ResetBattleSidesCampaign();
        // Fills one army so that the first battle ends as the case wants. The attacker flag
        // decides which of two unequal sides gets the champion, and guards ignore it.
        const auto side = [&c](int32_t army, bool attacker) {
            switch (c.result) {
            case srWon:
                attacker ? PutChampion(army, 1) : PutWeakling(army, 1);
                break;
            case srFighting:
                PutGuard(army, 1);
                break;
            case srLost:
                attacker ? PutWeakling(army, 1) : PutChampion(army, 1);
                break;
            default: // yielded or withdrew: two weaklings, quicker than the champion when they withdraw
                if (!attacker) {
                    PutChampion(army, 1);
                    break;
                }
                for (int32_t slot : {1, 2}) {
                    TPersonage& u = PutWeakling(army, slot);
                    u.Strength = 10;
                    // The prInitiative constant counts from one and Stat from zero, hence the
                    // minus 1. Initiative 60 makes the weaklings withdraw, and 1 makes them yield.
                    u.Stat[prInitiative - 1] = c.result == srWithdrew ? 60 : 1;
                }
            }
        };
        side(1, true);
        side(2, false);
        if (c.garrisonFit)
            side(Garrison(1), false);
        MapArmy(1).Group = 4;
        MapArmy(1).Coat = 9;
        MapTime = 3 * TicksPerDay;
        // Entries are fought in order, garrison first. When the garrison has no fit unit its entry
        // costs no battle, so the first settled battle is against army 2 and the building still
        // falls.
        EncounterQueue = {-1, 2};
        ResolveArmyEncounters(1);
        // This must be an ASSERT, because front() on an empty vector is undefined.
        ASSERT_EQ(static_cast<int32_t>(SettledBattles.size()), c.battles) << c.name;
        const TSettledBattle& first = SettledBattles.front();
        EXPECT_EQ(first.Owner[0], 1) << c.name;
        EXPECT_EQ(first.Owner[1], c.garrisonFit ? Garrison(1) : 2) << c.name;
        EXPECT_EQ(first.SideResult[0], c.result) << c.name;
        const TBuildingState& b = BuildingState(1);
        // An owner of -1 means the building was not taken. Yielding to the garrison leads on to a
        // second battle but never to a capture.
        EXPECT_EQ(b.Owner, c.captured ? 1 : -1) << c.name;
        if (c.captured) {
            EXPECT_EQ(b.OwnerGroup, 4);
            EXPECT_EQ(b.Coat, 9);
            EXPECT_EQ(b.CaptureTime, MapTime);
            EXPECT_EQ(MapArmy(Garrison(1)).Coat, 9);
        }
    }
}

TEST_F(EncountersTest, CaptureEmptiesHireSlotsAndTellsTheHero) {
    TBuildingState& b = BuildingState(2);
    b.Owner = 0;
    b.HireSlots[0].UnitType = 5;
    b.HireSlots[0].Available = 3;
    // The call below does not name building 2 in its arguments. It is found through the army's
    // Building field.
    MapArmy(1).Building = 2;
    CaptureBuilding(1, 0, 0);
    EXPECT_EQ(b.Owner, 1);
    EXPECT_EQ(b.HireSlots[0].UnitType, 0);
    ASSERT_EQ(CaptureNotices.size(), 1u);
    EXPECT_EQ(CaptureNotices[0].Kind, TCaptureNoticeKind::Captured);
    EXPECT_EQ(CaptureNotices[0].A, 1);
    EXPECT_EQ(CaptureNotices[0].B, 2);

    MapBuildings[2].ServiceFlags[ServiceTax] = 1;
    // The first capture emptied the slot, so it is filled again to see whether a tax building
    // keeps it. The owner is now army 1, not the hero, so no second notice may appear.
    b.HireSlots[0].UnitType = 5;
    CaptureBuilding(2, 2, 0);
    EXPECT_EQ(b.HireSlots[0].UnitType, 5) << "a tax building keeps its hire slots";
    EXPECT_EQ(CaptureNotices.size(), 1u) << "the hero did not own it";
}

TEST_F(EncountersTest, VillagesFallToTheInfluenceOfHostileCastles) {
    struct Case {
        int64_t days;
        bool shielded;
        bool falls;
    };
    // Two days after its last capture the village falls, but after one day it does not. A friendly
    // building in reach prevents the fall even after two days.
    const Case cases[] = {{2, false, true}, {1, false, false}, {2, true, false}};
    for (const Case& c : cases) {
        BuildMovementWorld(3, 3);
        // SetUp runs once for the whole test, so notices of an earlier case would spoil the count
        // below.
        CaptureNotices.clear();
        MapBuildings[1].CellX = 150;
        MapBuildings[1].CellZ = 150;
        MapBuildings[2].CellX = 180; // 30 cells away
        MapBuildings[2].CellZ = 150;
        BuildingDependents.assign(4, TIntArray{});
        // The list under village 1 holds the buildings whose influence reaches it: the castle
        // here, and building 3 as well in the shielded case.
        BuildingDependents[1] = {2};
        BuildingState(1).Owner = 0; // the hero's village
        BuildingState(2).Owner = 3;
        Relation(0, 3, -60);
        MapArmy(Garrison(2)).Strength = 400;
        if (c.shielded) {
            BuildingDependents[1].push_back(3);
            BuildingState(3).Owner = 0;
            Relation(0, 0, 60);
        }
        // With a capture time of 0, MapTime is exactly how long the village has been held.
        BuildingState(1).CaptureTime = 0;
        MapTime = c.days * TicksPerDay;
        ApplyBuildingInfluence();
        EXPECT_EQ(BuildingState(1).Owner, c.falls ? 3 : 0) << c.days << c.shielded;
        if (c.falls) {
            // The source is the castle, building 2, while the new owner is army 3, which holds
            // that castle.
            EXPECT_EQ(BuildingState(1).InfluenceSource, 2);
            ASSERT_EQ(CaptureNotices.size(), 1u);
            EXPECT_EQ(CaptureNotices[0].Kind, TCaptureNoticeKind::CapturedFrom);
            EXPECT_EQ(CaptureNotices[0].C, 2);
        }
    }
}

} // namespace
