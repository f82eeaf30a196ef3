/*
 * Feeds hand-made inputs to the rule functions behind the building window and compares the answers
 * with fixed values: background picture, camera poses, opening tab, action rows, hire refusals and
 * scrolling of the hire band. Each function gets what it needs as arguments, so no window, map or
 * renderer is set up. The tests share no variables and can run in any order. Choices with many
 * cases are tables of input and expected result, walked by one loop.
 */
#include "game/party/building_rules.h"

#include <gtest/gtest.h>

#include <numbers>

TEST(BuildingBackground, NightBoundariesAndKinds) {
    struct Case {
        uint8_t kind;
        // previous is the picture shown before. A kind without a picture of its own hands it back:
        // bkNone with 13 gives 13, no file, theme -1 and Kept set.
        int32_t model, variant, minute, previous;
        int32_t picture;
        const char* file;
        // Phase is 1 by day and 2 by night, with day running from minute 406 (6:46) to 1209
        // (20:09). It is 0 for pictures that ignore the hour, such as the tavern's at minute 100.
        int32_t theme, phase;
        bool kept;
    };
    const Case cases[] = {
        {bkTown, 1, 0, 405, 1, 12, "Common\\Images\\town_night.dds", 6, 2, false},
        {bkTown, 1, 0, 406, 1, 12, "Common\\Images\\town.dds", 6, 1, false},
        {bkTown, 1, 0, 1209, 1, 12, "Common\\Images\\town.dds", 6, 1, false},
        {bkTown, 1, 0, 1210, 1, 12, "Common\\Images\\town_night.dds", 6, 2, false},
        {bkTavern, 1, 0, 100, 1, 7, "Common\\Images\\inn.dds", 5, 0, false},
        {bkChapel, 1, 0, 100, 1, 3, "Common\\Images\\church.dds", 1, 0, false},
        {bkHouse, 1, 6, 100, 1, 4, "Common\\Images\\Forge.dds", 10, 0, false},
        {bkFarm, 1, 2, 100, 1, 6, "Common\\Images\\house_night.dds", 12, 2, false},
        {bkCave, 1, 0, 700, 1, 9, "Common\\Images\\mine.dds", 3, 1, false},
        {bkBridge, 1, 0, 700, 9, 9, "", -1, 0, true},
        {bkNone, 1, 0, 100, 13, 13, "", -1, 0, true},
        // A ruined village model wins over the kind, never at night.
        {bkVillage, 23, 0, 100, 1, 14, "Common\\Images\\village_ruins.dds", 8, 0, false},
        {bkCastle, 25, 0, 700, 1, 14, "Common\\Images\\village_ruins.dds", 8, 0, false},
        {bkVillage, 24, 0, 700, 1, 13, "Common\\Images\\village.dds", 7, 1, false},
    };
    for (const Case& c : cases) {
        // The kind is a uint8_t, which a stream would print as a character, hence the cast.
        SCOPED_TRACE(testing::Message() << int(c.kind) << " minute " << c.minute);
        const TBuildingBackground b =
            ChooseBuildingBackground(c.kind, c.model, c.variant, c.minute, c.previous);
        EXPECT_EQ(b.Picture, c.picture);
        EXPECT_EQ(b.FileName, c.file);
        EXPECT_EQ(b.Theme, c.theme);
        EXPECT_EQ(b.Phase, c.phase);
        EXPECT_EQ(b.Kept, c.kept);
    }
}

TEST(BuildingCamera, LeavingRestoresThePoseWithTheShortTurn) {
    constexpr float pi = std::numbers::pi_v<float>;
    // Camera yaw near +pi, building facing near +pi: the view yaw is near -pi, so the camera yaw is
    // shifted by 2 pi and the turn is short.
    const TBuildingPose camera{100, 3.0f, 0.6f, -10, 0, -20};
    // The target pose negates the facing (3.0 to -3.0) and the building's place: 10 and 20 become
    // -10 and -20, while the height 2 becomes -7.
    const TBuildingPoses p = BuildingCameraPoses(camera, 3.0f, 10, 2, 20);
    EXPECT_FLOAT_EQ(p.To[0], 34);
    EXPECT_FLOAT_EQ(p.To[1], -3.0f);
    EXPECT_FLOAT_EQ(p.To[2], 0.4f);
    EXPECT_FLOAT_EQ(p.To[3], -10);
    EXPECT_FLOAT_EQ(p.To[4], -7);
    EXPECT_FLOAT_EQ(p.To[5], -20);
    // Unshifted, the yaw would turn from 3.0 to -3.0, a sweep of 6.0; from 3.0 - 2 pi = -3.283 it
    // is only 0.283.
    EXPECT_FLOAT_EQ(p.From[1], 3.0f - 2 * pi);
    EXPECT_LE(std::abs(p.From[1] - p.To[1]), pi);
    // The closing move at t = 1 ends on pose 0 exactly; beyond the ends the poses are kept.
    EXPECT_EQ(InterpolatePose(p.To, p.From, 1.0f), p.From);
    EXPECT_EQ(InterpolatePose(p.To, p.From, 1.7f), p.From);
    EXPECT_EQ(InterpolatePose(p.From, p.To, -0.2f), p.From);
    // Halfway is the plain mean of both poses: (100 + 34) / 2 = 67, and a part equal in both, here
    // -10, stays put.
    const TBuildingPose half = InterpolatePose(p.From, p.To, 0.5f);
    EXPECT_FLOAT_EQ(half[0], 67);
    EXPECT_FLOAT_EQ(half[3], -10);
    // A yaw already close needs no shift; a yaw beyond 2 pi is normalised.
    EXPECT_FLOAT_EQ(BuildingCameraPoses({100, 0.5f, 0.6f, 0, 0, 0}, -0.2f, 0, 0, 0).From[1], 0.5f);
    // Two full turns are taken off before the comparison with the view yaw of 0.2. The tolerance
    // covers the float digits lost by adding and removing 4 pi.
    EXPECT_NEAR(BuildingCameraPoses({100, 0.5f + 4 * pi, 0.6f, 0, 0, 0}, -0.2f, 0, 0, 0).From[1], 0.5f,
                1e-4f);
}

// Encounters win where they are offered; after that each kind has its own preference. The same
// noEnc set opens a castle on hire, a village on actions and a town on trade, while a mine opens
// no tab.
TEST(BuildingTabs, DefaultTabPerKind) {
    struct Case {
        uint8_t kind;
        TBuildingTabs tabs;
        int32_t tab;
    };
    TBuildingTabs all{true, true, true, true, true, true};
    TBuildingTabs noEnc = all;
    noEnc.Encounters = false;
    TBuildingTabs actionsOff = noEnc;
    actionsOff.Actions = false;
    // The hire tab is still offered here but no slot is active, so the house falls through to
    // trade.
    TBuildingTabs hireNoSlot = actionsOff;
    hireNoSlot.HasActiveSlot = false;
    const Case cases[] = {
        {bkCastle, all, TabEncounters}, // encounters first, even with recruits
        {bkCastle, noEnc, TabHire},
        {bkCastle, {false, false, false, false, true, false}, TabGarrison},
        {bkVillage, noEnc, TabActions},
        {bkTavern, actionsOff, TabHire},
        {bkHouse, hireNoSlot, TabTrade},
        {bkTown, noEnc, TabTrade},
        {bkMarket, {false, true, false, true, false, true}, TabHire},
        {bkPort, actionsOff, TabHire},
        {bkMine, noEnc, TabNone},
        {bkTown, {}, TabNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(DefaultBuildingTab(c.kind, c.tabs), c.tab);
    }
}

TEST(BuildingActions, RowsCostsAndStates) {
    TActionInput in;
    in.Services = ServiceTreatWounded | ServiceServageDue | ServiceCoffers;
    // 100 lies between the two treatment costs, so one input shows both outcomes: 80 can be paid,
    // 120 cannot.
    in.Gold = 100;
    in.TreatAllCost = 80;
    in.MemberSlot = 3;
    in.MemberCost = 120;
    in.ServageAmount = 45;
    in.CoffersGold = 17;
    in.Building = 7;
    auto rows = PlanBuildingActions(in);
    EXPECT_EQ(rows[0].State, RowShown);
    EXPECT_EQ(rows[0].Cost, "-80");
    EXPECT_EQ(rows[0].Kind, ActionTreatAll);
    // Too little gold for the member: disabled with the warning.
    EXPECT_EQ(rows[1].State, RowDisabled);
    EXPECT_TRUE(rows[1].NoMoney);
    EXPECT_EQ(rows[1].Cost, "-120");
    EXPECT_EQ(rows[1].Parameter, 3);
    // Servage is a positive amount.
    EXPECT_EQ(rows[2].Cost, "45");
    EXPECT_EQ(rows[2].Kind, ActionServage);
    EXPECT_EQ(rows[2].Parameter, 7);
    EXPECT_EQ(rows[3].Cost, "17");
    EXPECT_EQ(rows[4].State, RowHidden);

    // A healer but nobody wounded: treatment of all for "-0", disabled, no entry.
    in = TActionInput{};
    in.Services = ServiceTreatNobody | ServiceServageLater;
    rows = PlanBuildingActions(in);
    EXPECT_EQ(rows[0].State, RowDisabled);
    EXPECT_EQ(rows[0].Cost, "-0");
    EXPECT_EQ(rows[0].Keys[1], "BA_Treatment_All");
    EXPECT_EQ(rows[0].Keys[2], "");
    EXPECT_FALSE(rows[0].HasEntry);
    // Servage that is not due yet keeps its row, disabled and with a key giving the reason,
    // instead of hiding it.
    EXPECT_EQ(rows[2].State, RowDisabled);
    EXPECT_EQ(rows[2].Keys[1], "BA_Impossible_Collect_Servage");

    // Treatment possible but summed to nothing: disabled with "BA_NoTreatment".
    in = TActionInput{};
    in.Services = ServiceTreatWounded;
    // There is gold, so the row below is disabled because there is nothing to pay for, not for
    // lack of money.
    in.Gold = 50;
    rows = PlanBuildingActions(in);
    EXPECT_EQ(rows[0].State, RowDisabled);
    // This is "0" without the minus, unlike the "-0" of a healer with nobody wounded.
    EXPECT_EQ(rows[0].Cost, "0");
    EXPECT_EQ(rows[0].Keys[2], "BA_NoTreatment");
    EXPECT_FALSE(rows[0].HasEntry);
}

TEST(HireRules, RefusalCodes) {
    struct Case {
        // In order: three values that must each be above zero, the price, the gold, the category,
        // whether support suffices and the number of units. A price equal to the gold is accepted,
        // 101 against 100 is not, and 12 units leave no space.
        THireCheck check;
        int32_t code;
    };
    const Case cases[] = {
        {{3, 1, 2, 50, 100, THireCategory::Recruit, true, 5}, HireOk},
        {{0, 1, 2, 50, 100, THireCategory::Recruit, true, 5}, HireNotAvailable},
        {{3, 0, 2, 50, 100, THireCategory::Recruit, true, 5}, HireNotAvailable},
        {{3, 1, 0, 50, 100, THireCategory::Recruit, true, 5}, HireNotAvailable}, // the last recruit is gone
        {{3, 1, 2, 101, 100, THireCategory::Recruit, true, 5}, HireNoMoney},
        {{3, 1, 2, 100, 100, THireCategory::Recruit, true, 5}, HireOk},
        {{3, 1, 2, 50, 100, THireCategory::Recruit, false, 5}, HireNoSupport},
        {{3, 1, 2, 50, 100, THireCategory::Leader, false, 5}, HireOk}, // a mercenary never needs support
        {{3, 1, 2, 50, 100, THireCategory::Leader, false, 12}, HireNoSpace},
        {{3, 1, 2, 50, 100, THireCategory::Recruit, true, 12}, HireNoSpace},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HireRefusalCode(c.check), c.code);
    EXPECT_EQ(HireRefusalKey(HireNoMoney), "PersHire_NotEnoughMoney");
    EXPECT_EQ(HireRefusalKey(HireNoSpace), "PersHire_NotEnoughSpace");
    // A permitted hire has no message, so its key is empty.
    EXPECT_TRUE(HireRefusalKey(HireOk).empty());
}

TEST(HireRules, BandScrolling) {
    // Three slots never scroll; with four one wheel step moves the whole range.
    EXPECT_EQ(HireScrollRange(3, 160), 0);
    // The position is a fraction of the scroll range, from 0 to 1. With three slots nothing lies
    // outside the band, so the wheel leaves it at 0.
    EXPECT_FLOAT_EQ(HireWheelStep(3, 0, -1), 0);
    EXPECT_EQ(HireScrollRange(4, 160), 160);
    EXPECT_FLOAT_EQ(HireWheelStep(4, 0, -1), 1);
    // At either end a further step is held: 1 stays 1.
    EXPECT_FLOAT_EQ(HireWheelStep(4, 1, -1), 1);
    EXPECT_FLOAT_EQ(HireWheelStep(4, 1, 1), 0);
    // Five slots leave two outside the band, so a step is 1 / (5 - 3) = 0.5. A negative wheel
    // value moves forward, and zero does not move.
    EXPECT_FLOAT_EQ(HireWheelStep(5, 0, -1), 0.5f);
    EXPECT_FLOAT_EQ(HireWheelStep(5, 0.5f, 0), 0.5f);
}
