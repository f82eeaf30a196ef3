// The companion panel's row: which items of the hero's bag are companions (at most nine) and where each
// of the nine places stands.
#include "game/campaign/campaign_state.h"
#include "game/core/content_keywords.h"
#include "game/core/items.h"
#include "game/mapview/companion_panel.h"
#include "game/mapview/map_screen.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "gui/gui.h"
#include "gui/gui_graphic_window.h"
#include "gui/window_names.h"

#include <gtest/gtest.h>

namespace {

// Items, MapArmies and ArmyItems are global tables, so SetUp fills them and TearDown puts them
// back for later tests. The hero's army here is army 0, the single one in MapArmies.
class CompanionRow : public testing::Test {
protected:
    void SetUp() override {
        MapArmies.assign(1, TMapArmy{});
        ArmyItems.assign(1, TIntArray{0});
        // Items 1 to 12 are companions and 13 to 20 are not, so a bag can mix both kinds.
        for (int32_t i = 1; i <= 20; ++i)
            Items[i].MainType = i <= 12 ? Ord(TItemType::NPC) : 0;
    }
    void TearDown() override {
        for (int32_t i = 1; i <= 20; ++i)
            Items[i].MainType = 0;
        MapArmies.clear();
        ArmyItems.clear();
    }
    // Entry 0 of a bag is a filler that BagCount leaves out: Bag({13, 2}) stores {0, 13, 2} with a
    // count of 2.
    static void Bag(std::vector<int32_t> items) {
        ArmyItems[0] = TIntArray{0};
        ArmyItems[0].insert(ArmyItems[0].end(), items.begin(), items.end());
        MapArmies[0].BagCount = static_cast<int32_t>(items.size());
    }
};

TEST_F(CompanionRow, CompanionsAreTheNpcItemsOfTheBagAtMostNine) {
    struct Case {
        std::vector<int32_t> Bag, Companions;
    };
    // The result keeps the bag's order. In the fourth case the tenth companion is dropped, and in
    // the last the numbers 0, -4 and 900 are passed over without ending the search.
    const Case cases[] = {{{}, {}},
                          {{13, 14}, {}},
                          {{13, 2, 14, 5, 7}, {2, 5, 7}},
                          {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                          {{0, -4, 900, 3}, {3}}};
    for (const Case& c : cases) {
        Bag(c.Bag);
        EXPECT_EQ(HeroCompanionItems(), c.Companions) << c.Bag.size();
    }
    // A bag count beyond the bag's entries reads no further.
    Bag({1, 2});
    MapArmies[0].BagCount = 7;
    EXPECT_EQ(HeroCompanionItems(), (std::vector<int32_t>{1, 2}));
}

TEST_F(CompanionRow, ThreeCompanionsStandOneStepApartAtTheTop) {
    const auto places = PlaceCompanions(3, 200, 290);
    // The three shown places come out at X 203, 293 and 383 with Y 10; the hidden ones keep X and
    // Y at 0.
    const int32_t x0 = 203, step = 90;
    for (int32_t i = 0; i < CompanionPlaceCount; ++i) {
        const TCompanionPlace& p = places[static_cast<size_t>(i)];
        EXPECT_EQ(p.Shown, i < 3) << i;
        EXPECT_EQ(p.X, i < 3 ? x0 + i * step : 0) << i;
        EXPECT_EQ(p.Y, i < 3 ? 10 : 0) << i;
    }
    const auto none = PlaceCompanions(0, 200, 290);
    for (const TCompanionPlace& p : none)
        EXPECT_FALSE(p.Shown);
}

// The row's widgets are the map window's children: when the map window goes, the row goes with it, and
// showing the companions afterwards reaches no window.
TEST_F(CompanionRow, TheRowGoesWithTheMapWindow) {
    MapWindow = new TGUI_GraphicWindow(nullptr, WindowNames::Map);
    CreateCompanionPanel(AdditionalPersonage, MapWindow);
    // Without a row that exists first, the null checks after DestroyMapWindow would prove nothing.
    ASSERT_EQ(AdditionalPersonage.Window, MapWindow);
    ASSERT_NE(AdditionalPersonage.Portraits[0], nullptr);
    DestroyMapWindow();
    EXPECT_EQ(MapWindow, nullptr);
    EXPECT_EQ(AdditionalPersonage.Window, nullptr);
    for (const auto& portrait : AdditionalPersonage.Portraits)
        EXPECT_EQ(portrait, nullptr);
    // Three companions give ShowCompanions something to show, so the call has to cope with the
    // null window itself.
    Bag({1, 2, 3});
    ShowCompanions(AdditionalPersonage);
    EXPECT_EQ(AdditionalPersonage.Window, nullptr);
}

TEST(CompanionHint, TheNameShowsInPaleYellow) {
    AdditionalPersonage.NameTexts[2] = u"Osk the ferryman";
    TGUI_Object portrait(nullptr);
    // The portrait's Tag is the index into NameTexts, so tag 2 picks the name set above.
    portrait.Tag = 2;
    ShowCompanionHint(&portrait);
    TGUI_StringList* list = HintLineText(SharedHint());
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->Count, 0);
    EXPECT_EQ(list->Texts[0], u"Osk the ferryman");
    // Alpha is the highest byte: C8 is 200, FF and FF are 255, and 78 is 120.
    EXPECT_EQ(list->Rows[0].Color, 0xC8FFFF78u) << "255, 255, 120 at alpha 200";
    AdditionalPersonage.NameTexts[2].clear();
    ResetHintModule();
}

} // namespace
