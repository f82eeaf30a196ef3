// The tent's upgrade page under the pointer: a skill node's hot spot shows its bonus's description in
// the shared hint, a unit node's hot spot shows the member turned into the node's unit type in the
// personage pop-up; neither for the wrong kind of member.
#include "game/party/upgrade_tree.h"

#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/core/bonus_spells.h"
#include "game/core/campaign_services.h"
#include "game/core/unit_types.h"
#include "game/menus/hint_frames.h"
#include "game/party/hint_texts.h"
#include "game/party/info_popups.h"
#include "gui/gui.h"
#include "gui/gui_graphic_window.h"
#include "gui/gui_object.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "tests/support/fakes/party_art_fake.h"
#include "tests/support/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The slot that the stubbed CurrentMemberSlot reports: 1 stands for the hero, 2 for a member. It
// sits at namespace scope because the stub is a lambda without captures, and the tests change it
// between pointer events on the same hot spot.
int32_t memberSlot = 1;

// Answers for whatever button name it is asked about, so skill nodes get a 64 by 64 place without
// a loaded layout. The name is ignored, and the pictures in the place stay as the caller left
// them.
bool FakeButton(std::string_view, TSkillButtonPlace& place) {
    place.X = 40;
    place.Y = 60;
    place.Width = 64;
    place.Height = 64;
    return true;
}

class UpgradeTreeHints : public testing::Test {
protected:
    // Swaps the campaign services out first and keeps the old pointer, so that TearDown can put it
    // back. One army with one item list is enough, since the tests touch the player's army alone.
    void SetUp() override {
        ResetGuiModule();
        fake_party_art::Install();
        CreateHintSlots(12);
        previous = SetCampaignServices(nullptr);
        InstallCampaignServices();
        ResetBonusSpellTables();
        ResetUpgradeTrees();
        MapArmies.resize(1);
        ArmyUnits.resize(1);
        ArmyItems.assign(1, TIntArray{0});
        memberSlot = 1;
        UpgradeTreeProcs.CurrentMemberSlot = [] { return memberSlot; };
        UpgradeTreeProcs.SkillButton = FakeButton;
        window = std::make_unique<TGUI_GraphicWindow>(nullptr, "Tent_Window");
    }
    // The trees were given a raw pointer to the window, so they are dropped before the window is
    // freed. The saved services return after the campaign state has been reset.
    void TearDown() override {
        ResetUpgradeTrees();
        window.reset();
        ResetInfoPopups();
        ResetCampaignState();
        ResetBonusSpellTables();
        SetCampaignServices(previous);
        fake_party_art::Uninstall();
        ResetGuiModule();
    }

    // The shared hint's blocks as text, separators as "---".
    static std::vector<std::u16string> HintBlocks() {
        // A line with a wide picture counts as a separator whatever text it holds. The texts of
        // another line are joined with single spaces, and a line without text gives an empty
        // string.
        std::vector<std::u16string> out;
        for (const THintLine& line : SharedHint().Lines) {
            if (line.WidePicture != 0) {
                out.emplace_back(u"---");
                continue;
            }
            std::u16string s;
            if (line.Text)
                for (int32_t i = 0; i < line.Text->Count; ++i)
                    s += (s.empty() ? u"" : u" ") + line.Text->Texts[static_cast<size_t>(i)];
            out.push_back(s);
        }
        return out;
    }

    std::unique_ptr<TGUI_GraphicWindow> window;
    TCampaignServices* previous = nullptr;
};

TEST_F(UpgradeTreeHints, ASkillNodeShowsItsBonusDescriptionForTheHeroOnly) {
    // The fourth common skill (174) at group 3, level 1, with a template of a product and a quotient.
    constexpr uint8_t leader = 174;
    // With a value of 6, "[2]" becomes 2 * 6 = 12 and "[#2]" becomes 6 / 2 = 3. The index and the
    // record must name the same place, group 3 level 1, for the description to be found.
    BonusIndex[leader] = TBonusPlace{3, 1};
    BonusValues[leader] = 6;
    TBonusTTX& record = Bonuses[3][1];
    record.Kind = leader;
    record.Name = u"Leader";
    record.Descript = u"Leads [2] more units, [#2] of them mounted";
    ArmyUnit(PlayerArmyIndex, 1).Index = 3; // no class skills: the eight common ones
    InitUpgradeTree(HeroSkillTree, window.get());
    BuildSkillTree();
    ASSERT_EQ(HeroSkillTree.Nodes.size(), 8u);
    MarkUpgradeStates(HeroSkillTree, 0, true);
    ShowUpgradeTree(HeroSkillTree);
    // The common skills start at 171, so node 3 holds 174.
    TGUI_Object* spot = HeroSkillTree.Nodes[3].HotSpot;
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(spot->OnEnter, nullptr);

    spot->OnEnter(spot);
    EXPECT_EQ(SharedHint().Owner, spot) << "the hint follows the hot spot";
    EXPECT_EQ(SharedHint().State, HintWaiting);
    EXPECT_EQ(HintBlocks(),
              (std::vector<std::u16string>{u"Leader", u"---", u"Leads 12 more units, 3 of them mounted"}));

    // A member's page shows no skill hint, nor does a node whose bonus is not in the tables.
    struct Case {
        const char* name;
        int32_t slot;
        int32_t node;
    };
    // Each case breaks one condition: the first has the known bonus but a member's slot, the
    // second has the hero's slot but node 0 (171), whose tables were left empty.
    for (const Case& c : {Case{"a member", 2, 3}, Case{"an unknown bonus", 1, 0}}) {
        // The lines of the previous hover must go first, or they would fail the check for an empty
        // hint.
        ResetHint(SharedHint());
        ClearHint(SharedHint(), 0, 0);
        memberSlot = c.slot;
        TGUI_Object* other = HeroSkillTree.Nodes[static_cast<size_t>(c.node)].HotSpot;
        other->OnEnter(other);
        EXPECT_TRUE(SharedHint().Lines.empty()) << c.name;
        EXPECT_EQ(SharedHint().State, HintOff) << c.name;
    }
}

TEST_F(UpgradeTreeHints, AUnitNodeShowsTheMemberAsTheNodesTypeAndLeavesTheMemberAsItWas) {
    RulesWorld world;
    const int32_t recruit = world.AddType();
    // Health and portrait differ from the recruit's, so the preview can be told apart from the
    // member himself.
    const int32_t veteran = world.AddType([](TPersonage& t) {
        t.BaseStat[0] = 45;
        t.Portrait[0] = 77;
    });
    // This link gives the family its two nodes: the recruit as root and the veteran as node 1.
    UnitTypes[recruit].NextUnit[0] = veteran;
    CreatePersonageInfoWindow();
    ASSERT_NE(PersonageInfoPopup, nullptr);
    TPersonage& member = ArmyUnit(PlayerArmyIndex, 2);
    member = world.NewUnit(recruit, 3);
    member.Experience = 1234;
    const int32_t health = member.Stat[0];
    TUpgradeTree* tree = UnitTreeFor(recruit, window.get());
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->Nodes.size(), 2u);
    // In a unit tree a node's Level holds its unit type.
    ASSERT_EQ(tree->Nodes[1].Level, veteran);
    MarkUpgradeStates(*tree, recruit, true);
    ShowUpgradeTree(*tree);
    TGUI_Object* spot = tree->Nodes[1].HotSpot;
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(spot->OnRightMouseDown, nullptr);

    // The hero's page shows no preview.
    memberSlot = 1;
    spot->OnRightMouseDown(spot);
    EXPECT_EQ(PersonageInfoPopup->Shown.Index, 0) << "nothing shown for the hero";

    memberSlot = 2;
    // The pointer's place is set before the press because the pop-up is placed from it.
    MouseState.GuiX = 300;
    MouseState.GuiY = 200;
    spot->OnRightMouseDown(spot);
    const TPersonage& shown = PersonageInfoPopup->Shown;
    EXPECT_EQ(shown.Index, veteran);
    EXPECT_EQ(shown.CurLevel, 3) << "the member's own progress";
    EXPECT_EQ(shown.Experience, 1234);
    EXPECT_GT(shown.Stat[0], health) << "the node's type's health";
    EXPECT_EQ(PersonageInfoPopup->Portrait->Sprite, 77) << "the node's type's portrait";
    int32_t left = 0, top = 0;
    // The expected corner is computed from the pop-up's actual size, so the check holds for other
    // window sizes too.
    PlaceInfoPopup(300, 200, PersonageInfoPopup->Window->Width, PersonageInfoPopup->Window->Height, left,
                   top);
    EXPECT_EQ(PersonageInfoPopup->Window->X, left) << "at the pointer";
    EXPECT_EQ(PersonageInfoPopup->Window->Y, top);
    EXPECT_EQ(member.Index, recruit) << "the preview is a copy";
    EXPECT_EQ(member.Stat[0], health);

    // An empty slot and a type outside the table show nothing.
    PersonageInfoPopup->Shown = TPersonage{};
    // Slot 5 was never filled though the type is valid; the next call has a filled slot but a type
    // one past the table's end.
    ShowUnitNodePreview(5, veteran);
    ShowUnitNodePreview(2, UnitTypeCount + 1);
    EXPECT_EQ(PersonageInfoPopup->Shown.Index, 0);
}

} // namespace
