// The tent's equipment slots, lance swap, opening page, member-to-tree table and blurred border.
#include "game/party/tent_rules.h"

#include "game/campaign/campaign_state.h"
#include "game/core/content_keywords.h"
#include "game/core/personage.h"
#include "game/core/unit_types.h"
#include "game/party/item_slot_kinds.h"
#include "game/party/party_rules.h"
#include "game/party/upgrade_tree.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each item word gets the value 100 plus its own number, so an expected value shows which word it
// came from: 105 can only be word 5. The rest of the unit starts at zero, so the tests set the
// built-in items, bonuses and level-ups they need.
TPersonage Unit(bool mounted) {
    TPersonage unit{};
    for (int32_t w = 1; w <= 14; ++w)
        unit.Item[w - 1] = 100 + w;
    unit.Mounted = mounted ? 1 : 0;
    return unit;
}

// A case checks the slots it lists and no others. In the last case the built-in item of place 1 is
// 101, the same as the worn one, so slot 6 must read 0 while slot 16 still shows 101.
TEST(TentSlots, FillTable) {
    struct Case {
        const char* name;
        bool mounted;
        // Used as a flag: any value but 0 gives the built-in items 101 to 104, and 0 gives 201 to
        // 204, which never equal the worn ones.
        int32_t builtInFrom; // built-in items equal to the worn ones for places 1..4 when set
        std::map<int32_t, int32_t> expected;
    };
    const Case cases[] = {
        {"on foot, own hands and armour",
         false,
         0,
         {{1, 105},
          {2, 106},
          {3, 107},
          {4, 108},
          {5, 102},
          {6, 101},
          {7, 103},
          {8, 104},
          {9, 109},
          {10, 110},
          {11, 0},
          {12, 0},
          {13, 0},
          {14, 0},
          {15, 202},
          {16, 201},
          {17, 203},
          {18, 204}}},
        {"mounted", true, 0, {{11, 0}, {12, 112}, {13, 113}, {14, 114}}},
        {"wearing the built-in items", false, 1, {{5, 0}, {6, 0}, {7, 0}, {8, 0}, {15, 102}, {16, 101}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPersonage unit = Unit(c.mounted);
        for (int32_t p = 1; p <= 4; ++p)
            unit.DefaultItem[p - 1] = c.builtInFrom != 0 ? 100 + p : 200 + p;
        const auto items = EquipmentSlotItems(unit);
        for (const auto& [slot, item] : c.expected)
            EXPECT_EQ(items[static_cast<size_t>(slot)], item) << "slot " << slot;
    }
}

TEST(TentSlots, SlotKindsMatchTheirEquipmentPlaces) {
    // The slot's kind names the place its item word comes from.
    const std::map<int32_t, int32_t> words = {{1, 5}, {2, 6}, {3, 7},   {4, 8},   {5, 2},   {6, 1},  {7, 3},
                                              {8, 4}, {9, 9}, {10, 10}, {12, 12}, {13, 13}, {14, 14}};
    // Slot 11 has no entry in the table; the fill test expects it to be empty both on foot and
    // mounted.
    for (const auto& [slot, word] : words)
        EXPECT_EQ(ItemTypeToEquipSlot(EquipmentSlotKind(slot)), word) << "slot " << slot;
    // The four built-in slots share one kind, so the kind alone can't tell which built-in item a
    // slot shows.
    for (int32_t slot = 15; slot <= 18; ++slot)
        EXPECT_EQ(EquipmentSlotKind(slot), skPersonal);
}

// Place lookup passed to EquipmentSlotPlaces, so no window is needed. An unknown name returns
// false and leaves the output untouched; the test below checks only slots whose position comes
// from these five names.
bool FakePlace(std::string_view name, TSlotPlace& at) {
    static const std::map<std::string, TSlotPlace> places = {{"s_w1", {300, 200}},
                                                             {"s_w2", {100, 200}},
                                                             {"s_Helmet", {200, 100}},
                                                             {"s_Armor", {200, 300}},
                                                             {"s_Pike", {500, 600}}};
    const auto found = places.find(std::string(name));
    if (found == places.end())
        return false;
    at = found->second;
    return true;
}

// The built-in slots are placed relative to the worn ones. Slot 15 is s_w2 at (100, 200) moved by
// (-28, 74), giving (72, 274), and slot 18 is s_Armor at (200, 300) moved by (21, 86), giving
// (221, 386).
TEST(TentSlots, PlacesAndLanceSwap) {
    const auto foot = EquipmentSlotPlaces(FakePlace, false);
    EXPECT_EQ(foot[6].X, 300);
    EXPECT_EQ(foot[14].X, 500);
    EXPECT_EQ(foot[15].X, 72);
    EXPECT_EQ(foot[15].Y, 274);
    EXPECT_EQ(foot[16].X, 374);
    EXPECT_EQ(foot[17].Y, 174);
    EXPECT_EQ(foot[18].X, 221);
    EXPECT_EQ(foot[18].Y, 386);
    // With the lance in use, slots 6 and 14 trade positions.
    const auto lance = EquipmentSlotPlaces(FakePlace, true);
    EXPECT_EQ(lance[6].X, 500);
    EXPECT_EQ(lance[6].Y, 600);
    EXPECT_EQ(lance[14].X, 300);
    EXPECT_EQ(lance[14].Y, 200);
    EXPECT_EQ(lance[16].X, 374) << "the built-in right hand stays beside s_w1";
}

// Being mounted is not enough for the lance to count as in use: the same unit passes only once it
// has the lance bonus.
TEST(TentSlots, LanceAndOpeningPage) {
    TPersonage unit = Unit(true);
    EXPECT_FALSE(IsLanceInUse(unit));
    unit.UnitBonus[2] = Ord(TBonusType::bLance);
    EXPECT_TRUE(IsLanceInUse(unit));
    // The page keeps its number and only its sign changes: positive with at least one free point,
    // negative with zero or fewer.
    for (const auto& [points, page] :
         {std::pair{0, -3}, std::pair{-1, -3}, std::pair{1, 3}, std::pair{4, 3}}) {
        unit.PendingLevelUps = points;
        EXPECT_EQ(TentOpeningPage(unit, 3), page) << points << " free points";
    }
}

TEST(TentSlots, DismissAndPaymentRules) {
    TPersonage unit = Unit(false);
    EXPECT_FALSE(CanDismissPersonage(unit, 1, true)) << "the hero";
    EXPECT_TRUE(CanDismissPersonage(unit, 2, true));
    unit.BoundToHero = 1;
    EXPECT_FALSE(CanDismissPersonage(unit, 2, true)) << "bound to the hero";
    EXPECT_FALSE(PaymentButtonActive(50, 50)) << "debt equal to the gold";
    // The comparison is strict: the first amount must be below the second, so 49 against 50 passes
    // and 50 against 50 does not.
    EXPECT_TRUE(PaymentButtonActive(49, 50));
}

// Six unit types with two upgrade links, 2 to 3 and 4 to 5; types 1 and 6 stand alone. These
// tables are global, so they are reset after each test to keep them from leaking into the next.
class MemberTrees : public testing::Test {
protected:
    void SetUp() override {
        MapArmies.resize(1);
        ArmyUnits.resize(1);
        UnitTypeCount = 6;
        // Types are numbered from 1, and each one's Index must match its position in the table.
        for (int32_t t = 1; t <= 6; ++t)
            UnitTypes[t].Index = t;
        UnitTypes[2].NextUnit[0] = 3;
        UnitTypes[4].NextUnit[0] = 5;
    }
    void TearDown() override {
        ResetUpgradeTrees();
        ResetCampaignState();
        ResetUnitTypeTables();
    }
};

// Slot 2 holds type 3, the upgraded end of its family, and creates tree 0. Slot 5 holds type 2 of
// the same family and reuses it, while type 4 in slot 15 creates tree 1. The empty slot 3 gets -1.
TEST_F(MemberTrees, OneTreePerFamilyEveryUnitSlot) {
    ArmyUnit(PlayerArmyIndex, 1).Index = 1;
    ArmyUnit(PlayerArmyIndex, 2).Index = 3;
    ArmyUnit(PlayerArmyIndex, 5).Index = 2;
    ArmyUnit(PlayerArmyIndex, 15).Index = 4; // past the 12 panel places
    const auto table = BuildMemberTreeTable(nullptr);
    EXPECT_EQ(table[1], -1) << "the hero has the skill tree";
    EXPECT_EQ(table[2], 0);
    EXPECT_EQ(table[5], 0) << "one family, one tree";
    EXPECT_EQ(table[3], -1);
    EXPECT_EQ(table[15], 1);
    EXPECT_EQ(UnitTrees.size(), 2u);
    // The address is compared as well as the count, so moving the trees to new storage on the
    // second call would fail here.
    const TUpgradeTree* first = &UnitTrees[0];
    const auto again = BuildMemberTreeTable(nullptr);
    EXPECT_EQ(again, table);
    EXPECT_EQ(UnitTrees.size(), 2u) << "kept across openings";
    EXPECT_EQ(&UnitTrees[0], first);
}

} // namespace

namespace {

// The centre left free is 1380 x 1030: at 1920 x 1080 the margins are (1920 - 1380) / 2 = 270 and
// (1080 - 1030) / 2 = 25. The top and bottom bands span the full width and the side bands fit
// between them, so no two overlap.
TEST(TentBorder, FourBandsAroundTheCentralRectangle) {
    struct Case {
        const char* name;
        int32_t width, height;
        // The part of the texture the picture fills: 1080 lines in a square texture of 1920 give a
        // vertical share of 0.5625.
        float uShare, vShare;
        // Compared by index, so the order matters: top, bottom, left, right.
        std::vector<std::array<float, 4>> rects; // left, top, width, height
    };
    const std::vector<Case> cases = {
        {"1920 x 1080, a square texture of 1920",
         1920,
         1080,
         1.0f,
         0.5625f,
         {{0, 0, 1920, 25}, {0, 1055, 1920, 25}, {0, 25, 270, 1030}, {1650, 25, 270, 1030}}},
        {"the smallest GUI space, 1500 x 1050",
         1500,
         1050,
         1.0f,
         1.0f,
         {{0, 0, 1500, 10}, {0, 1040, 1500, 10}, {0, 10, 60, 1030}, {1440, 10, 60, 1030}}},
        {"odd margins: the centre takes the odd line",
         1501,
         1051,
         0.5f,
         0.5f,
         {{0, 0, 1501, 10}, {0, 1041, 1501, 10}, {0, 10, 60, 1031}, {1441, 10, 60, 1031}}},
        {"as wide as the centre: no side bands",
         1380,
         1100,
         1.0f,
         1.0f,
         {{0, 0, 1380, 35}, {0, 1065, 1380, 35}}},
        {"smaller than the centre: nothing", 1280, 720, 1.0f, 1.0f, {}},
    };
    for (const Case& c : cases) {
        const auto quads = TentBorderQuads(c.width, c.height, c.uShare, c.vShare);
        // Must stop the test on a mismatch, because the loop below uses the quad index to read the
        // expected rectangles.
        ASSERT_EQ(quads.size(), c.rects.size()) << c.name;
        for (size_t i = 0; i < quads.size(); ++i) {
            const TBorderQuad& q = quads[i];
            const auto& r = c.rects[i];
            EXPECT_FLOAT_EQ(q.X, r[0]) << c.name << " quad " << i;
            EXPECT_FLOAT_EQ(q.Y, r[1]) << c.name << " quad " << i;
            EXPECT_FLOAT_EQ(q.Width, r[2]) << c.name << " quad " << i;
            EXPECT_FLOAT_EQ(q.Height, r[3]) << c.name << " quad " << i;
            // The quad shows the part of the picture under it.
            EXPECT_FLOAT_EQ(q.U0, r[0] / static_cast<float>(c.width) * c.uShare) << c.name << " quad " << i;
            EXPECT_FLOAT_EQ(q.V0, r[1] / static_cast<float>(c.height) * c.vShare) << c.name << " quad " << i;
            EXPECT_FLOAT_EQ(q.U1, (r[0] + r[2]) / static_cast<float>(c.width) * c.uShare)
                << c.name << " quad " << i;
            // A band touching the lower edge ends at the share, not at 1: in the first case (1055
            // + 25) / 1080 * 0.5625 = 0.5625.
            EXPECT_FLOAT_EQ(q.V1, (r[1] + r[3]) / static_cast<float>(c.height) * c.vShare)
                << c.name << " quad " << i;
        }
    }
}

TEST_F(MemberTrees, EveryTreeHoldingATypeIsFound) {
    // Two families reach type 6: 2 -> 3 -> 6 and 4 -> 5 -> 6.
    UnitTypes[3].NextUnit[0] = 6;
    UnitTypes[5].NextUnit[0] = 6;
    // The order of these two calls sets the indices expected below: the family of type 2 becomes
    // tree 0 and that of type 4 tree 1.
    ASSERT_NE(UnitTreeFor(2, nullptr), nullptr);
    ASSERT_NE(UnitTreeFor(4, nullptr), nullptr);
    ASSERT_EQ(UnitTrees.size(), 2u);
    // The shared type is reported once for each tree, in ascending order, while types 3 and 5
    // belong to one tree each.
    EXPECT_EQ(UnitTreesHolding(6), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(UnitTreesHolding(3), std::vector<int32_t>{0});
    EXPECT_EQ(UnitTreesHolding(5), std::vector<int32_t>{1});
    EXPECT_TRUE(UnitTreesHolding(1).empty());
}

} // namespace
