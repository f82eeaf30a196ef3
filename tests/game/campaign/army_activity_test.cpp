// Army activity: the active flag and its start time, the reactivation of destroyed armies, the guarded
// block's reports; patrol points, summaries, capture notices and log names.
#include "engine/text.h"
#include "game/campaign/army_movement.h"
#include "game/campaign/campaign_ai_guard.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/map_cells.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/content_paths.h"
#include "game/core/unit_types.h"
#include "tests/support/fakes/campaign_fakes.h"
#include "tools/worlds/campaign_map_fake.h"

#include <gtest/gtest.h>

namespace {

// Packs a cell with the row in the high 16 bits and the column in the low 16, so x must stay
// within 0 to 65535 or it would change the row. Cell(150, 150) is 150 x 65536 + 150 = 9830550.
int32_t Cell(int32_t x, int32_t z) {
    return (z << 16) | x;
}

// The report hooks below read and write this state, which SetUp puts back before each test.
int32_t cursorShows = 0, cursorHides = 0;
bool windowed = false;
bool Windowed() {
    return windowed;
}
void Cursor(bool shown) {
    ++(shown ? cursorShows : cursorHides);
}

// Three buildings stand in a row at x 150, 160 and 170, and army 1 is destroyed, allowed to return
// and already due. A test then sets only the rule or obstacle it is about.
class ArmyActivityTest : public testing::Test {
protected:
    void SetUp() override {
        InstallFakeCampaignMap();
        BuildMovementWorld(2, 3);
        view = &InstallFakeCampaignView();
        windowed = false;
        cursorShows = cursorHides = 0;
        CampaignAIReport.Windowed = Windowed;
        CampaignAIReport.ShowCursor = Cursor;
        UnitTypes[1].Strength = 10;
        for (int32_t b = 1; b <= 3; ++b) {
            MapBuildings[b].X = static_cast<float>(140 + 10 * b);
            MapBuildings[b].Z = 160;
            MapBuildings[b].CellX = static_cast<int16_t>(140 + 10 * b);
            MapBuildings[b].CellZ = 160;
        }
        // The list begins with its length, followed by the building numbers. Writing {0} therefore
        // makes it empty.
        BuildingKindLists[0] = {3, 1, 2, 3};
        TMapArmy& m = MapArmy(1);
        m.Active = 0;
        m.Defeated = m.RespawnPending = m.CanRespawn = 1;
        m.RespawnDays = 1;
        m.DefeatTime = 0;
        // The defeat was at time 0 and the wait is one day, so at two days the return is due from
        // the start of each test.
        MapTime = 2 * TicksPerDay;
    }
    void TearDown() override {
        ResetUnitTypeTables();
        ResetMovementWorld();
    }
    // Type 1 has a strength of 10, so the hire stock of the building is worth ten times the count.
    void Stock(int32_t b, int16_t count) {
        BuildingState(b).HireSlots[0].UnitType = 1;
        BuildingState(b).HireSlots[0].Available = count;
    }
    FakeCampaignView* view = nullptr;
};

TEST_F(ArmyActivityTest, AnActiveArmyTakesPartAfterItsStartTime) {
    TMapArmy& m = MapArmy(2);
    // This start time is the very moment the clock shows after SetUp. The comparison is strict, so
    // the army takes part only one tick later.
    m.ActiveFrom = 2 * 1440;
    EXPECT_FALSE(AI_Army_Active(2));
    MapTime += 1;
    EXPECT_TRUE(AI_Army_Active(2));
}

TEST_F(ArmyActivityTest, ReactivationAtTheStrongestOwnedBuilding) {
    BuildingState(1).Owner = 1;
    BuildingState(2).Owner = 2;
    // Building 2 belongs to army 2, and the link to army 1 makes it count as army 1's own. Without
    // the link, building 3 would be chosen.
    MapArmy(2).LinkedArmy = 1;
    BuildingState(3).Owner = 1;
    MapArmy(-2).Strength = 40;
    MapArmy(-3).Strength = 40; // not greater: the first stays
    MapArmy(1).RespawnAtOwned = 1;
    // The call that brings the army back still answers false; only the Active flag shows that it
    // has returned.
    EXPECT_FALSE(AI_Army_Active(1));
    EXPECT_EQ(MapArmy(1).Active, 1);
    EXPECT_FLOAT_EQ(MapArmy(1).X, 160);
    EXPECT_EQ(MapArmy(1).Building, 2);
}

TEST_F(ArmyActivityTest, ReactivationAtAGroupBuildingWithStock) {
    MapArmy(1).Group = 2;
    BuildingState(1).OwnerGroup = 2;
    BuildingState(2).OwnerGroup = 2;
    BuildingState(3).OwnerGroup = 1;
    Stock(1, 1);
    Stock(2, 3);
    // Building 3 has by far the largest stock but belongs to another group, so it must lose. Of
    // the other two, a stock worth 30 beats one worth 10.
    Stock(3, 9);
    MapArmy(1).RespawnAtOwned = 1; // no building owned: the next rule
    MapArmy(1).RespawnAtGroup = 1;
    AI_Army_Active(1);
    EXPECT_EQ(MapArmy(1).Building, 2);
}

TEST_F(ArmyActivityTest, ReactivationAtTheBestFriendlyBuildingByStockAndDistance) {
    PlaceArmy(1, 150, 160);
    GroupDiplomacy = {{0}};
    for (int32_t b = 1; b <= 3; ++b)
        BuildingState(b).OwnerGroup = 0;
    // The worth of the stock is divided by the distance plus one, so the nearest building wins
    // with 20 although it has the smallest stock. Adding one keeps the division valid for an army
    // standing at the building, as here.
    Stock(1, 2);  // 20 / (0 + 1)
    Stock(2, 5);  // 50 / (10 + 1) = 4
    Stock(3, 30); // 300 / (20 + 1) = 14
    MapArmy(1).RespawnAtFriendly = 1;
    AI_Army_Active(1);
    EXPECT_EQ(MapArmy(1).Building, 1);
}

TEST_F(ArmyActivityTest, WithoutAPlaceTheArmyIsNeverReactivated) {
    struct Case {
        uint8_t owned, group, friendly;
    };
    // The first case allows no rule at all. The second allows all three, but no building meets any
    // of them.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}};
    for (const Case& c : cases) {
        TMapArmy& m = MapArmy(1);
        // The failed attempt of the previous round cleared this flag, so it has to be set again
        // for the next case.
        m.RespawnPending = 1;
        m.RespawnAtOwned = c.owned;
        m.RespawnAtGroup = c.group;
        m.RespawnAtFriendly = c.friendly;
        EXPECT_FALSE(AI_Army_Active(1));
        EXPECT_EQ(m.RespawnPending, 0);
        EXPECT_EQ(m.Active, 0);
    }
}

TEST_F(ArmyActivityTest, ReactivationWaitsForItsTimeAndItsKindsBuildings) {
    TMapArmy& m = MapArmy(1);
    // Exactly one day after the defeat is still too early, as the wait must be over, not just
    // reached.
    MapTime = TicksPerDay; // RespawnDays 1 after DefeatTime 0: not yet past
    EXPECT_FALSE(AI_Army_Active(1));
    EXPECT_EQ(m.RespawnPending, 1);
    MapTime = 2 * TicksPerDay;
    // An empty building list only postpones the return and keeps it pending. That differs from a
    // list whose buildings all fail the rules, which ends the waiting for good.
    BuildingKindLists[0] = {0};
    EXPECT_FALSE(AI_Army_Active(1));
    EXPECT_EQ(m.RespawnPending, 1);
    m.CanRespawn = 0;
    BuildingKindLists[0] = {3, 1, 2, 3};
    EXPECT_FALSE(AI_Army_Active(1));
    EXPECT_EQ(m.RespawnPending, 1);
}

TEST_F(ArmyActivityTest, AFaultShowsItsBoxOnceInWindowedModeAndCountsAsInactive) {
    MapArmyTexts[1].Title = u"Raiders";
    MapArmy(1).Kind = 20; // no kind list: the range check throws
    EXPECT_FALSE(AI_Army_Active(1));
    EXPECT_TRUE(view->Boxes.empty()); // full screen: no box

    windowed = true;
    // The earlier fault in full screen did not use up the army's one box: the first windowed call
    // still shows it, and the second stays silent. The cursor is shown and hidden once, for that
    // single box.
    EXPECT_FALSE(AI_Army_Active(1));
    EXPECT_FALSE(AI_Army_Active(1));
    ASSERT_EQ(view->Boxes.size(), 1u);
    EXPECT_EQ(view->Boxes[0].Text, "AI_Army_Active, #1 Raiders");
    EXPECT_EQ(view->Boxes[0].Caption, "Main AI Error");
    EXPECT_EQ(cursorShows, 1);
    EXPECT_EQ(cursorHides, 1);

    // Another army's fault has its own box.
    MapArmy(2) = MapArmy(1);
    EXPECT_FALSE(AI_Army_Active(2));
    EXPECT_EQ(view->Boxes.size(), 2u);
}

TEST_F(ArmyActivityTest, PatrolPointsFromTheAreaOrTheWholeMap) {
    TMapArmy& m = MapArmy(1);
    m.AreaPointCount = 0;
    // The points are drawn at random, so the test repeats the draw and checks the bounds instead
    // of exact cells.
    for (int round = 0; round < 20; ++round) {
        PickPatrolPoints(1);
        for (const TPatrolPoint p : m.PatrolPoints) {
            const int32_t x = p.Column, z = p.Row;
            EXPECT_TRUE(x >= 32 && x < 268 && z >= 32 && z < 268) << x << "," << z;
        }
    }
    // A kind-0 point of radius 8 spreads over 2 cells.
    m.AreaPointCount = 1;
    m.AreaPoints[0] = {Cell(150, 150), 0, 8};
    for (int round = 0; round < 20; ++round) {
        PickPatrolPoints(1);
        for (const TPatrolPoint p : m.PatrolPoints) {
            const int32_t x = p.Column, z = p.Row;
            EXPECT_TRUE(std::abs(x - 150) <= 2 && std::abs(z - 150) <= 2) << x << "," << z;
        }
    }
}

TEST_F(ArmyActivityTest, AnAreaWithoutDryCellsKeepsTheOldPatrolPoints) {
    TMapArmy& m = MapArmy(1);
    m.AreaPointCount = 1;
    m.AreaPoints[0] = {Cell(150, 150), 1, 3};
    // The water reaches 10 cells from the centre on each side, well beyond the radius of 3, so no
    // cell the area can offer is dry.
    for (int32_t x = 140; x <= 160; ++x)
        for (int32_t z = 140; z <= 160; ++z)
            MapCellAt(x, z).PlaceKind = pkWater1;
    // An arbitrary point outside the area, so that a new draw could not produce it by chance.
    m.PatrolPoints[2] = {7, 9};
    PickPatrolPoints(1);
    TPatrolPoint kept = m.PatrolPoints[2];
    EXPECT_EQ(int{kept.Column}, 7);
    EXPECT_EQ(int{kept.Row}, 9);
    m.AreaPoints[0] = {Cell(20, 20), 1, 0}; // radius 0: nothing drawn
    PickPatrolPoints(1);
    kept = m.PatrolPoints[2];
    EXPECT_EQ(int{kept.Column}, 7);
}

TEST_F(ArmyActivityTest, SummariesCountSlotsOneToTwelve) {
    TMapArmy& m = MapArmy(1);
    auto unit = [](int32_t slot, int16_t hits, int16_t maximum, THireCategory category, uint16_t value) {
        TPersonage& u = ArmyUnit(1, slot);
        u = TPersonage{};
        // A nonzero index marks the slot as taken; the dead unit in slot 3 therefore still counts
        // as a unit below.
        u.Index = 1;
        u.CurHits = hits;
        u.Stat[0] = maximum;
        u.HireCategory = category;
        u.Strength = value;
    };
    unit(1, 10, 10, THireCategory::Leader, 100);
    unit(2, 1, 10, THireCategory::Recruit, 20);
    unit(3, 0, 10, THireCategory::Companion, 50); // dead
    unit(4, 5, 10, THireCategory::OtherCompanion, 30);
    unit(13, 10, 10, THireCategory::CarriedRecruit, 1000); // slots 13..15 are not counted
    unit(15, 10, 10, THireCategory::CarriedRecruit, 1000);
    m.Speed = 12500;
    UpdateArmySummary(1);
    EXPECT_EQ(m.UnitCount, 4);
    EXPECT_EQ(m.LivingCount, 3);
    // The unit with 1 of 10 hits is living but not fit, while 5 of 10 is enough.
    EXPECT_EQ(m.FitCount, 2);
    // The dead unit's 50 is left out: 100 + 20 + 30 = 150.
    EXPECT_EQ(m.Strength, 150);
    EXPECT_EQ(m.ClassCounts[0], 1);
    EXPECT_EQ(m.ClassCounts[1], 1);
    EXPECT_EQ(m.ClassCounts[2], 1);
    // Only living units enter the sums: 10 + 1 + 5 = 16 hits of 30. In whole numbers 1600 / 30 is
    // 53, which leaves 47 percent wounded.
    EXPECT_EQ(m.WoundedPercent, 100 - 16 * 100 / 30);
    // The stored speed is in ten-thousandths, so 12500 becomes 1.25.
    EXPECT_FLOAT_EQ(m.SpeedFloat, 1.25f);

    for (int32_t s = 1; s <= 15; ++s)
        ArmyUnit(1, s) = TPersonage{};
    // With all slots empty there is no maximum to divide by, and the percentage is 100, not 0.
    UpdateArmySummary(1);
    EXPECT_EQ(m.UnitCount, 0);
    EXPECT_EQ(m.WoundedPercent, 100);
}

TEST_F(ArmyActivityTest, NoticesWithAValueAreQueuedOnce) {
    QueueCaptureNotice(TCaptureNoticeKind::CapturedFrom, 1, 3, 0);
    QueueCaptureNotice(TCaptureNoticeKind::CapturedFrom, 1, 3, 0);
    QueueCaptureNotice(TCaptureNoticeKind::CapturedFrom, 1, 3, 5);
    QueueCaptureNotice(TCaptureNoticeKind::CapturedFrom, 1, 3, 5);
    QueueCaptureNotice(TCaptureNoticeKind::CapturedFrom, 1, 3, 6);
    QueueCaptureNotice(TCaptureNoticeKind::Captured, 1, 3, 5);
    // Both notices with the value 0 stay, the repeated 5 is dropped, and 6 and the other kind are
    // each new: 2 + 1 + 1 + 1 = 5.
    ASSERT_EQ(CaptureNotices.size(), 5u);
    EXPECT_EQ(CaptureNotices[2].C, 5);
    EXPECT_EQ(CaptureNotices[3].C, 6);
    EXPECT_EQ(CaptureNotices[4].Kind, TCaptureNoticeKind::Captured);
}

TEST_F(ArmyActivityTest, LogNamesOfArmiesAndBuildings) {
    // The language is a global that the fixture does not restore, so the test saves it here and
    // puts it back at the end.
    const uint8_t language = CurrentLanguage;
    CurrentLanguage = LangEng;
    MapArmyTexts[2].Title = u"Guards";
    MapBuildingTexts[3].Title = u"Mill";
    EXPECT_EQ(GetArmyLogName(0), "#0 Hero army");
    EXPECT_EQ(GetArmyLogName(-1), "no army");
    EXPECT_EQ(GetArmyLogName(2), "#2 Guards");
    // Garrisons are numbered after the two armies of this world, so building 3 has army 2 + 3 = 5,
    // which takes the building's title.
    EXPECT_EQ(GetArmyLogName(5), "#5 Mill"); // garrison of building 3
    EXPECT_EQ(GetBuildingLogName(3), "#3 Mill");
    CurrentLanguage = LangRus;
    // Log names are narrow strings, so the expected Russian text goes through the narrowing
    // conversion before it is compared.
    EXPECT_EQ(GetArmyLogName(0), WideToNarrow(u"#0 Отряд героя"));
    CurrentLanguage = language;
}

} // namespace
