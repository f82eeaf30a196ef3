// Army numbering, packed cells and roster snapshots of the campaign state.
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"

#include <gtest/gtest.h>

namespace {

TEST(PackCell, RoundsHalvesToEvenAndPacksRowHigh) {
    // Halves go to the nearest even number, so x 2.5 becomes column 2 and z 3.5 becomes row 4. The
    // row fills the upper 16 bits, the column the lower.
    struct Case {
        float x, z;
        int32_t cell;
    };
    const Case cases[] = {
        {2.5f, 3.5f, (4 << 16) | 2},
        {3.5f, 2.5f, (2 << 16) | 4},
        {10.4f, 0.6f, (1 << 16) | 10},
        {1024.0f, 1024.0f, (1024 << 16) | 1024},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackCell(c.x, 0, c.z), c.cell) << c.x << "," << c.z;
    // The rows differ by 3 and the columns by 6: the longer side plus half the shorter in integer
    // division, 6 + 1 = 7.
    EXPECT_EQ(CellDistance((10 << 16) | 4, (13 << 16) | 10), 6 + 3 / 2);
}

class ArmyTablesTest : public testing::Test {
protected:
    void SetUp() override {
        MapArmyCount = 2;
        GarrisonCount = BuildingCount = 3;
        // Six entries cover army 0, field armies 1 and 2, and the garrisons of buildings 1 to 3 at
        // indexes 3 to 5. The three tables share this index, so their sizes must agree.
        MapArmies.assign(6, TMapArmy{});
        ArmyUnits.assign(6, TArmyRoster{});
        ArmyItems.assign(6, TIntArray{0});
    }
    // The tables are globals, so they would otherwise carry over into the next test.
    void TearDown() override { ResetCampaignState(); }
};

TEST_F(ArmyTablesTest, ArmyNumbersAndBuildingsReachOneTable) {
    MapArmy(4).Gold = 44;
    EXPECT_EQ(MapArmy(-2).Gold, 44); // building 2's garrison is army 2 + 2
    EXPECT_EQ(ArmyIndex(-3), 5u);
    EXPECT_THROW(MapArmy(6), CampaignError);
    // Building 4 would map to 2 + 4 = 6, one past the last entry, just like army 6 above.
    EXPECT_THROW(MapArmy(-4), CampaignError);
    EXPECT_THROW(ArmyUnit(1, 0), CampaignError);
    EXPECT_THROW(ArmyUnit(1, 16), CampaignError);
    // Unit slots count from 1 to 15, so slot 15 is array element 14.
    ArmyUnit(1, 15).Index = 3;
    EXPECT_EQ(ArmyUnits[1][14].Index, 3);
}

TEST(GroupRelation, GroupsOutsideTheTableReadZero) {
    GroupDiplomacy = {{1, -5}, {-5, 1}};
    EXPECT_EQ(GroupRelation(0, 1), -5);
    EXPECT_EQ(GroupRelation(2, 0), 0);
    EXPECT_EQ(GroupRelation(0, -1), 0);
    ResetCampaignState();
}

TArmyRoster TwoUnits() {
    TArmyRoster r{};
    r[0].Index = 1;
    r[0].CurLevel = 2;
    r[2].Index = 7;
    r[2].Item[0] = 5;
    return r;
}

TEST(ArmyRoster, SnapshotTagsAndChanges) {
    TArmyRoster army = TwoUnits();
    TArmyRoster snapshot;
    CopyArmyRoster(army, snapshot);
    // A tag is the one-based slot times 8192. An empty slot gets 0 but still counts, so the unit
    // at index 2 gets 3 * 8192.
    EXPECT_EQ(snapshot[0].NpcUID, 8192);
    EXPECT_EQ(snapshot[2].NpcUID, 3 * 8192);
    EXPECT_EQ(snapshot[1].NpcUID, 0);
    // The window works on the snapshot's tags.
    army = snapshot;
    struct Case {
        const char* name;
        void (*change)(TArmyRoster&);
        bool changed;
    };
    // Swapping two slots is no change because each unit carries its tag along.
    const Case cases[] = {
        {"unchanged", [](TArmyRoster&) {}, false},
        {"unit added", [](TArmyRoster& r) { r[1].Index = 4; }, true},
        {"unit gone", [](TArmyRoster& r) { r[2] = TPersonage{}; }, true},
        {"unit moved", [](TArmyRoster& r) { std::swap(r[0], r[1]); }, false},
        {"wounds", [](TArmyRoster& r) { r[0].Wounds = 1; }, true},
        {"item slot", [](TArmyRoster& r) { r[2].Item[13] = 9; }, true},
        {"bonus set", [](TArmyRoster& r) { r[2].BonusSet.Include(150); }, true},
        {"level", [](TArmyRoster& r) { r[0].CurLevel = 3; }, true},
        {"stat", [](TArmyRoster& r) { r[0].Stat[7] = 1; }, true},
        {"weapon kind", [](TArmyRoster& r) { r[0].UnitBonus[2] = 115; }, true},
        {"horse", [](TArmyRoster& r) { r[2].Mounted = 1; }, true},
        {"experience only", [](TArmyRoster& r) { r[0].Experience = 50; }, false},
    };
    for (const Case& c : cases) {
        // Each case edits a fresh copy, so changes do not add up.
        TArmyRoster current = army;
        c.change(current);
        EXPECT_EQ(ArmyRosterChanged(current, snapshot), c.changed) << c.name;
    }
}

} // namespace
