// Upgrade trees: building (with looping content), layout, marking, learning and the drawing alphas.
#include "game/party/upgrade_tree.h"

#include "engine/text.h"
#include "game/campaign/campaign_state.h"
#include "game/core/bonus_spells.h"
#include "game/core/unit_types.h"
#include "game/party/party_widgets.h"
#include "game/party/tent_window.h"
#include "game/shell/event_log.h"
#include "gui/gui.h"
#include "gui/gui_button.h"
#include "gui/gui_graphic_window.h"

#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "tests/support/interface_pictures.h"
#include "tests/support/party_kit_fixture.h"
#include "tests/support/recorded_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives the tests a tent window without a layout file and a small upgrade graph written straight
// into the global unit type table. Types sets up the graph, Built turns it into a tree that the
// test holds itself, and UnitTreeFor in the tests goes through the shared UnitTrees instead. Skill
// trees take their places from buttons added by AddButton and their class from the hero in slot 1.
// All of this is global state, so TearDown resets it for the next test.
class UpgradeTrees : public testing::Test {
protected:
    void SetUp() override {
        // The tent's layout: its window at (100, 20), the unit trees' root centre 400 across.
        tent = std::make_unique<TGUI_GraphicWindow>(nullptr, WindowNames::Tent);
        tent->SetVariableInt("Window.X", 100, true);
        tent->SetVariableInt("Window.Y", 20, true);
        tent->SetVariableInt("TreeDownCenter.X", 400, true);
        // A plain pointer to the fixture's own window; TearDown clears it before the window is
        // freed.
        Tent_Window = tent.get();
        MapArmies.resize(1);
        ArmyUnits.resize(1);
        ArmyItems.assign(1, TIntArray{0});
    }
    // The order follows the pointers: the trees may refer to the tent, and the tent's Children
    // refer to the buttons, so the trees go first and the buttons last.
    void TearDown() override {
        ResetUpgradeTrees();
        Tent_Window = nullptr;
        tent.reset();
        buttons.clear();
        ResetPartyWidgets();
        ResetCampaignState();
        ResetBonusSpellTables();
        ResetUnitTypeTables();
        ResetEventLog();
    }
    // A button of the tent's layout.
    TGUI_Button& AddButton(std::string_view name, int32_t x, int32_t y, int32_t width, int32_t height) {
        // The buttons are held by pointer, so a returned reference stays valid when the vector
        // grows.
        buttons.push_back(std::make_unique<TGUI_Button>(nullptr));
        TGUI_Button& b = *buttons.back();
        b.X = x;
        b.Y = y;
        b.Width = width;
        b.Height = height;
        // Children and Elements run in parallel: the name at an index belongs to the child at the
        // same index, so both must be added together. The name is stored in lower case.
        tent->Children.push_back(&b);
        tent->Elements.push_back(TGUI_WidgetElement{LowerCaseText(name)});
        return b;
    }
    // Unit types 1..n with the given upgrade targets.
    static void Types(std::map<int32_t, std::vector<int32_t>> targets, int32_t count) {
        // Types are numbered from 1, and a target of 0 means none. Links of types above the count
        // may remain from an earlier call, but the count keeps them out of the table.
        UnitTypeCount = count;
        // The old links are cleared before new ones are written, so that a case doesn't inherit
        // the graph of the one before it.
        for (int32_t t = 1; t <= count; ++t) {
            UnitTypes[t].Index = t;
            for (int32_t i = 0; i < 3; ++i)
                UnitTypes[t].NextUnit[i] = 0;
        }
        // A type has three target slots; further entries in the list are ignored.
        for (const auto& [type, next] : targets)
            for (size_t i = 0; i < next.size() && i < 3; ++i)
                UnitTypes[type].NextUnit[i] = next[i];
    }
    // Returns the first node of that type, which matters in a looping graph where a type can
    // appear twice. A missing type records a failure and yields a static empty node, so the
    // reference stays valid and the remaining checks still run.
    static const TUpgradeNode& NodeOfType(const TUpgradeTree& tree, int32_t type) {
        for (const TUpgradeNode& node : tree.Nodes)
            if (node.Level == type)
                return node;
        static TUpgradeNode none;
        ADD_FAILURE() << "no node of type " << type;
        return none;
    }
    // Builds the nodes first, as linking works on the nodes already in the tree. The result is not
    // entered in UnitTrees.
    TUpgradeTree Built(int32_t type) {
        TUpgradeTree tree;
        BuildUnitTree(tree, type);
        LinkUpgradeTree(tree);
        return tree;
    }
    std::unique_ptr<TGUI_GraphicWindow> tent;
    std::vector<std::unique_ptr<TGUI_Button>> buttons;
};

TEST_F(UpgradeTrees, LayoutCases) {
    // Root x = 100 + 400 = 500, root y = 20 + 905; each level 115 higher.
    struct Case {
        const char* name;
        std::map<int32_t, std::vector<int32_t>> targets;
        int32_t count;
        std::vector<std::tuple<int32_t, int32_t, int32_t>> expected; // type, x, arrow
    };
    // The arrow gives the side by its sign and the distance from the parent by its size: 1 is 50
    // units, 2 is 97 and 3 is 145. So -2 puts a child of the root at 500 - 97 = 403. In the tree
    // of 3 leaves, type 2 stands at 500 - 50 = 450 and its own children at 450 - 50 = 400 and 450
    // + 50 = 500.
    const std::vector<Case> cases = {
        {"chain is one column", {{1, {2}}, {2, {3}}}, 3, {{1, 500, 0}, {2, 500, 0}, {3, 500, 0}}},
        {"two single leaves, tree of 2 leaves", {{1, {2, 3}}}, 3, {{2, 403, -2}, {3, 597, 2}}},
        {"two single leaves, tree of 3 leaves",
         {{1, {2, 3}}, {2, {4, 5}}},
         5,
         {{2, 450, -1}, {3, 597, 2}, {4, 400, -1}, {5, 500, 1}}},
        {"equal subtrees, 4 leaves", {{1, {2, 3}}, {2, {4, 5}}, {3, {6, 7}}}, 7, {{2, 403, -2}, {3, 597, 2}}},
        {"equal subtrees, 6 leaves",
         {{1, {2, 3}}, {2, {4, 5, 10}}, {3, {6, 7, 11}}},
         11,
         {{2, 355, -3}, {3, 645, 3}}},
        {"A single, B with 2 leaves", {{1, {2, 3}}, {3, {4, 5}}}, 5, {{2, 403, -2}, {3, 550, 1}}},
        {"A single, B with 3 leaves", {{1, {2, 3}}, {3, {4, 5, 6}}}, 6, {{2, 355, -3}, {3, 550, 1}}},
        {"B single, A with 3 leaves", {{1, {2, 3}}, {2, {4, 5, 6}}}, 6, {{2, 450, -1}, {3, 645, 3}}},
        {"A 2 leaves, B 3 leaves",
         {{1, {2, 3}}, {2, {4, 5}}, {3, {6, 7, 8}}},
         8,
         {{2, 403, -2}, {3, 645, 3}}},
        {"A 3 leaves, B 2 leaves",
         {{1, {2, 3}}, {2, {6, 7, 8}}, {3, {4, 5}}},
         8,
         {{2, 355, -3}, {3, 597, 2}}},
        {"three, A single",
         {{1, {2, 3, 4}}, {3, {5, 6}}, {4, {7, 8}}},
         8,
         {{2, 500, 0}, {3, 403, -2}, {4, 597, 2}}},
        {"three, B single",
         {{1, {2, 3, 4}}, {2, {5, 6}}, {4, {7, 8}}},
         8,
         {{2, 403, -2}, {3, 500, 0}, {4, 597, 2}}},
        {"three, C single",
         {{1, {2, 3, 4}}, {2, {5, 6}}, {3, {7, 8}}},
         8,
         {{2, 403, -2}, {3, 597, 2}, {4, 500, 0}}},
        {"three, none single (placed as B single)",
         {{1, {2, 3, 4}}, {2, {5, 6}}, {3, {7, 8}}, {4, {9, 10}}},
         10,
         {{2, 403, -2}, {3, 500, 0}, {4, 597, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Types(c.targets, c.count);
        TUpgradeTree tree = Built(1);
        ASSERT_FALSE(tree.Nodes.empty());
        EXPECT_EQ(tree.Kind, TUpgradeTreeKind::Units);
        EXPECT_EQ(tree.Nodes[0].Level, 1) << "the root comes first";
        EXPECT_EQ(tree.Nodes[0].X, 500);
        // Y falls as the tree climbs: depth 0 is at 925, depth 1 at 810, depth 2 at 695.
        for (const TUpgradeNode& node : tree.Nodes)
            EXPECT_EQ(node.Y, 925 - node.Depth * 115) << "type " << node.Level;
        for (const auto& [type, x, arrow] : c.expected) {
            EXPECT_EQ(NodeOfType(tree, type).X, x) << "type " << type;
            EXPECT_EQ(NodeOfType(tree, type).Arrow, arrow) << "type " << type;
        }
        FreeUpgradeTree(tree);
    }
}

TEST_F(UpgradeTrees, RootSearchStartsFromTheFamilyRoot) {
    // Type 4 has an empty target (0) and one beyond the count of 4 (99), so it ends up with no
    // children.
    Types({{1, {2}}, {2, {3}}, {4, {0, 99}}}, 4);
    // The build is asked for the last type of the chain and has to walk back from 3 over 2 to 1,
    // then take in the whole family from there.
    TUpgradeTree tree = Built(3);
    ASSERT_EQ(tree.Nodes.size(), 3u);
    EXPECT_EQ(tree.Nodes[0].Level, 1);
    EXPECT_EQ(tree.Nodes[2].Depth, 2);
    TUpgradeTree single = Built(4);
    ASSERT_EQ(single.Nodes.size(), 1u) << "targets outside the table are no nodes";
    // A link of -1 means no child, and a node without children counts as one leaf.
    EXPECT_EQ(single.Nodes[0].Child[0], -1);
    EXPECT_EQ(single.Nodes[0].Leaves, 1);
}

TEST_F(UpgradeTrees, LoopingUpgradesEndAndCutTheLoop) {
    // 1 -> 2 -> 3 -> 1 and 3 -> 3.
    Types({{1, {2}}, {2, {3}}, {3, {1, 3}}}, 3);
    // The loop is reported on the error stream while the tree is made, so the capture closes
    // around that step alone.
    testing::internal::CaptureStderr();
    TUpgradeTree tree = Built(2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("loop"), std::string::npos);
    // Taken from type 1, the nodes are 1, 2, 3 and then the repeated 1 and 3 under type 3: five
    // nodes, two leaves, deepest level 3. Starting the loop at type 2 or 3 gives the same totals,
    // so the checks don't depend on which type became the root.
    ASSERT_EQ(tree.Nodes.size(), 5u) << "each repeated type is one leaf";
    EXPECT_EQ(tree.Nodes[0].Leaves, 2);
    for (const TUpgradeNode& node : tree.Nodes)
        EXPECT_LT(node.Depth, 4);
    MarkUpgradeStates(tree, 2, true); // the ancestor walk ends too
    EXPECT_EQ(NodeOfType(tree, 2).State, UpgradeLearned);
}

TEST_F(UpgradeTrees, UnitMarking) {
    Types({{1, {2}}, {2, {3, 4}}, {3, {5}}}, 5);
    TUpgradeTree tree = Built(1);
    struct Case {
        bool canLearn;
        std::map<int32_t, int32_t> states;
    };
    // The states are 0 learned, 1 learnable and 2 unavailable. For a member of type 2, his own
    // type and its ancestor 1 are learned, and the direct targets 3 and 4 are learnable while he
    // can learn. Type 5 is two steps away and stays unavailable either way.
    for (const Case& c : {Case{true, {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}}},
                          Case{false, {{1, 0}, {2, 0}, {3, 2}, {4, 2}, {5, 2}}}}) {
        MarkUpgradeStates(tree, 2, c.canLearn);
        for (const auto& [type, state] : c.states)
            EXPECT_EQ(NodeOfType(tree, type).State, state) << "type " << type << " canLearn " << c.canLearn;
    }
}

TEST_F(UpgradeTrees, OneTreePerFamilyKeptUntilTheNextScenario) {
    Types({{1, {2}}, {2, {3}}, {4, {5}}}, 5);
    // Asked for by its last type, the tree is built for the whole family, so asking for types 1
    // and 2 below must return the same pointer.
    TUpgradeTree* first = UnitTreeFor(3, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(UnitTreeFor(1, nullptr), first);
    EXPECT_EQ(UnitTreeFor(2, nullptr), first);
    TUpgradeTree* other = UnitTreeFor(5, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(UnitTreeFor(4, nullptr), other);
    EXPECT_EQ(UnitTrees.size(), 2u);
    // Type 0 is no unit type and gives no tree.
    EXPECT_EQ(UnitTreeFor(0, nullptr), nullptr);
    // Building the skill tree empties UnitTrees, so the pointers taken above must not be used
    // after this call.
    BuildSkillTree();
    EXPECT_TRUE(UnitTrees.empty()) << "a scenario load drops the unit trees";
}

TEST_F(UpgradeTrees, SkillTreeByHeroClass) {
    TGUI_Button& commander = AddButton("b_Commander", 110, 33, 40, 41);
    commander.NormalImage = 1;
    commander.HoverImage = 2;
    commander.DownImage = 3;
    struct Case {
        int32_t heroType;
        size_t nodes;
        int32_t firstClassKind;
    };
    // Hero types 1, 2 and 6 add six class skills to the eight common ones, which makes 14 nodes.
    // Types 3 and 0 have the common ones alone, and the 0 in their last field is not checked.
    for (const Case& c :
         {Case{1, 14, 179}, Case{2, 14, 191}, Case{6, 14, 185}, Case{3, 8, 0}, Case{0, 8, 0}}) {
        // The class is read from the hero's unit when the tree is built, so the type has to be set
        // before each build.
        ArmyUnit(PlayerArmyIndex, 1).Index = c.heroType;
        BuildSkillTree();
        ASSERT_EQ(HeroSkillTree.Nodes.size(), c.nodes) << "hero type " << c.heroType;
        EXPECT_EQ(HeroSkillTree.Kind, TUpgradeTreeKind::Skills);
        EXPECT_EQ(HeroSkillTree.Nodes[0].BonusKind, 171);
        EXPECT_EQ(HeroSkillTree.Nodes[7].BonusKind, 178);
        // A tree of eight nodes has no index 8, so the first class skill is looked at in the
        // longer trees alone.
        if (c.nodes > 8) {
            EXPECT_EQ(HeroSkillTree.Nodes[8].BonusKind, c.firstClassKind);
        }
    }
    // Node 0 from "b_Commander": the button's place and pictures.
    EXPECT_EQ(HeroSkillTree.Nodes[0].X, 110);
    // The tree here is the one left by the last case, hero type 0; the common skills come first in
    // it too, so node 0 is still 171.
    EXPECT_EQ(HeroSkillTree.Nodes[0].Y, 33);
    EXPECT_EQ(HeroSkillTree.Nodes[0].Width, 40);
    EXPECT_EQ(HeroSkillTree.Nodes[0].Picture[0], 1);
    EXPECT_EQ(HeroSkillTree.Nodes[0].Picture[1], 2);
    EXPECT_EQ(HeroSkillTree.Nodes[0].Picture[2], 3);
    // A skill without its button in the layout stands at the corner, with no pictures.
    EXPECT_EQ(HeroSkillTree.Nodes[1].X, 0);
    // A picture of -1 stands for none, since 0 could be a real picture index.
    EXPECT_EQ(HeroSkillTree.Nodes[1].Picture[0], -1);
}

// Adds four placed skills to the tent fixture, chosen so that each one tests a different rule: a
// root, a skill that follows it, one whose predecessor doesn't exist in its group, and a second
// root. The base SetUp has to run first, because the hero's slot lives in the army it creates.
class SkillMarking : public UpgradeTrees {
protected:
    void SetUp() override {
        UpgradeTrees::SetUp();
        // 171 at (1,1); 172 at (1,2) after (1,1); 173 at (2,5) naming level 1 of another group;
        // 174 at (3,1) with no Previous.
        Place(171, 1, 1, 0);
        Place(172, 1, 2, 1);
        Place(173, 2, 5, 1);
        Place(174, 3, 1, 0);
        // Hero type 3 has no class skills, so nodes 0 to 3 are the skills 171 to 174.
        ArmyUnit(PlayerArmyIndex, 1).Index = 3;
    }
    // Writes both directions, from the kind to its place and from the place to its record, which
    // have to agree. The last argument is a level inside the same group, with 0 for a skill that
    // needs no other.
    static void Place(uint8_t kind, int32_t group, int32_t level, int32_t previous) {
        BonusIndex[kind] = TBonusPlace{group, level};
        Bonuses[group][level].Kind = kind;
        Bonuses[group][level].Previous = previous;
    }
};

TEST_F(SkillMarking, LinksStayInTheirGroup) {
    BuildSkillTree();
    const TUpgradeNode& commander = HeroSkillTree.Nodes[0];
    // Skill 172 names level 1 of group 1, which is 171, so node 1 becomes the first child of node
    // 0; the -1 shows that nothing else was linked there.
    EXPECT_EQ(commander.Child[0], 1);
    EXPECT_EQ(commander.Child[1], -1);
    // Node 2 is 173, which names level 1 of its own group 2, where no skill was placed. Matching
    // by level alone would wrongly hang it under 171.
    for (const TUpgradeNode& node : HeroSkillTree.Nodes)
        for (int32_t link : node.Child)
            EXPECT_NE(link, 2) << "a Previous in another group never links";
}

TEST_F(SkillMarking, StatesByLearnedSkills) {
    BuildSkillTree();
    // The skill is added after the tree is built, as the states are worked out by the marking and
    // not by the build.
    ArmyUnit(PlayerArmyIndex, 1).BonusSet.Include(171);
    struct Case {
        bool canLearn;
        int32_t commander, inspiration, front, leader;
    };
    // 171 is learned whatever the flag says. 172 is learnable because 171 is learned, and 174
    // because it needs no other skill; both turn unavailable when the hero can't learn. 173 has a
    // predecessor but no link, so it is unavailable in both cases.
    for (const Case& c : {Case{true, 0, 1, 2, 1}, Case{false, 0, 2, 2, 2}}) {
        MarkUpgradeStates(HeroSkillTree, 0, c.canLearn);
        EXPECT_EQ(HeroSkillTree.Nodes[0].State, c.commander);
        EXPECT_EQ(HeroSkillTree.Nodes[1].State, c.inspiration);
        EXPECT_EQ(HeroSkillTree.Nodes[2].State, c.front) << "not a root and never linked";
        EXPECT_EQ(HeroSkillTree.Nodes[3].State, c.leader);
    }
}

// A unit tree's nodes each carry a hot spot at the node's place, enabled only while the tree is shown; the
// tent's own test learns through them.
TEST_F(UpgradeTrees, HotSpotsCarryTheirNodes) {
    ResetGuiModule();
    Types({{1, {2}}}, 2);
    // The tent is passed as owner here because the hot spots need a window to live in.
    TUpgradeTree* tree = UnitTreeFor(1, tent.get());
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->Nodes[1].HotSpot, nullptr);
    EXPECT_EQ(tree->Nodes[1].HotSpot->X, 500);
    EXPECT_EQ(tree->Nodes[1].HotSpot->Y, 925 - 115);
    EXPECT_FALSE(tree->Nodes[1].HotSpot->Enabled);
    // The states are set before the tree is shown, in the order the hint tests use as well.
    MarkUpgradeStates(*tree, 1, true);
    ShowUpgradeTree(*tree);
    EXPECT_TRUE(tree->Nodes[1].HotSpot->Enabled);
    HideUpgradeTree(*tree);
    EXPECT_FALSE(tree->Nodes[1].HotSpot->Enabled);
    // This drops the tree behind the pointer above, and it comes before the GUI reset so that the
    // hot spots go first.
    ResetUpgradeTrees();
    ResetGuiModule();
}

// The tent's window on the recording renderer of party_kit, so that its draws can be read back.
void DrawOnTheRecordingRenderer(TGUI_Window& window) {
    // MainRender must already be the kit's recording renderer, so party_kit::Install has to run
    // before this.
    window.Render = MainRender;
    window.Scene = 0;
}

// Whether the draws hold the picture of that name at (x, y).
bool DrawnAt(const std::string& name, int32_t x, int32_t y) {
    // The text ends in a bracket and a space, so a longer number can't pass for y. A stretched
    // picture has its size in its name, as in "Army_Selection 96x24".
    const std::string what = name + " at (" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    // The search from position 0 makes this a test of how the record begins; whatever follows the
    // place is ignored.
    for (const std::string& d : interface_pictures::NamedDraws())
        if (d.rfind(what, 0) == 0)
            return true;
    return false;
}

// A skill's glow frames its button: the layout's skill buttons are wide labels, not the square of the
// glow picture, and a square drawn at the button's corner marks the wrong place.
TEST_F(UpgradeTrees, ALearnableSkillsGlowFramesItsButton) {
    ResetGuiModule();
    AddButton("b_Commander", 500, 160, 96, 24);
    party_kit::Install();
    DrawOnTheRecordingRenderer(*tent);
    TUpgradeTree tree;
    tree.Owner = tent.get();
    AddSkillNode(tree, 1, "b_Commander");
    ASSERT_EQ(tree.Nodes.size(), 1u);
    tree.Nodes[0].State = UpgradeLearnable;
    // Shown is set by hand because this tree is made in the test and not through ShowUpgradeTree.
    tree.Shown = 1;
    DrawUpgradeTree(tree);
    // A record with " at " straight after the name is the picture at its own size, without the
    // stretching to 96x24.
    for (const std::string& d : interface_pictures::NamedDraws())
        EXPECT_NE(d.rfind("Invent_Selection at ", 0), 0u) << "the square glow at the button's corner";
    EXPECT_TRUE(DrawnAt("Invent_Selection 96x24", 500, 160)) << "the glow at the button's place and size";
    ClearUpgradeTree(tree);
    // The tent outlives the kit until TearDown, so it lets go of the renderer before the kit is
    // uninstalled.
    tent->Render = nullptr;
    party_kit::Uninstall();
    ResetGuiModule();
}

// A learned skill carries a steady mark around its button, so that it stands apart from the skills not
// learned (its pressed picture alone hardly differs from them).
TEST_F(UpgradeTrees, ALearnedSkillCarriesAMarkAroundItsButton) {
    ResetGuiModule();
    AddButton("b_Commander", 500, 160, 96, 24);
    party_kit::Install();
    DrawOnTheRecordingRenderer(*tent);
    TUpgradeTree tree;
    tree.Owner = tent.get();
    AddSkillNode(tree, 1, "b_Commander");
    ASSERT_EQ(tree.Nodes.size(), 1u);
    tree.Shown = 1;
    // Looks through all draws recorded so far, which is why the record is cleared before each
    // drawing below; an earlier mark would otherwise count for a later state.
    const auto marked = [] { return DrawnAt("Army_Selection 96x24", 500, 160); };
    // The two states without a mark come first, then the learned one, so the test shows that the
    // mark depends on the state and not on the button.
    for (uint8_t state : {UpgradeUnavailable, UpgradeLearnable}) {
        tree.Nodes[0].State = state;
        recorded_drawing::ClearDraws();
        DrawUpgradeTree(tree);
        EXPECT_FALSE(marked()) << int(state);
    }
    tree.Nodes[0].State = UpgradeLearned;
    recorded_drawing::ClearDraws();
    DrawUpgradeTree(tree);
    EXPECT_TRUE(marked()) << "no mark on the learned skill";
    ClearUpgradeTree(tree);
    tent->Render = nullptr;
    party_kit::Uninstall();
    ResetGuiModule();
}

// The pictures a unit tree draws (its slots, links and glows) are files of the sample's window art, the
// tent's own folder included: none falls back to the missing-picture stand-in.
TEST_F(UpgradeTrees, TheUnitTreesPicturesAreFilesOfTheWindowArt) {
    ResetGuiModule();
    party_kit::Install();
    DrawOnTheRecordingRenderer(*tent);
    Types({{1, {2}}, {2, {3}}}, 3);
    TUpgradeTree tree = Built(1);
    tree.Owner = tent.get();
    tree.Shown = 1;
    // Each state can draw different slots, links and glows, so the tree is drawn once in each for
    // their pictures to be loaded.
    for (uint8_t state : {UpgradeUnavailable, UpgradeLearnable, UpgradeLearned}) {
        for (TUpgradeNode& node : tree.Nodes)
            node.State = state;
        DrawUpgradeTree(tree);
    }
    // The copy of the interface holds the run folder's pictures by name: a picture missing there shows
    // the stand-in.
    int32_t pictures = 0;
    for (int32_t sprite = 0; sprite < MainRender->Sprites.Count(); ++sprite) {
        const std::string name = interface_pictures::NameOf(sprite);
        // Sprites without a picture name of their own, empty or just "sprite" with a number, can't
        // be judged and are left out.
        if (name.empty() || name.rfind("sprite ", 0) == 0)
            continue;
        ++pictures;
        EXPECT_NE(name.rfind("Unknown", 0), 0u) << "sprite " << sprite;
    }
    // Without this the test would pass with no named picture loaded at all, as the loop would have
    // checked nothing.
    EXPECT_GT(pictures, 0);
    ClearUpgradeTree(tree);
    tent->Render = nullptr;
    party_kit::Uninstall();
    ResetGuiModule();
}

// The pulses start at their brightest, reach their lowest point at 600 and are back at 1200: 255,
// 65, 255 for a unit node. The glow falls from 140 to nothing over the same half period.
TEST_F(UpgradeTrees, DrawingAlphas) {
    EXPECT_EQ(UnitNodePulseAlpha(0), 255);
    EXPECT_EQ(UnitNodePulseAlpha(600), 65);
    EXPECT_EQ(UnitNodePulseAlpha(1200), 255);
    EXPECT_EQ(SkillNodePulseAlpha(600), 128);
    EXPECT_EQ(UpgradeGlowAlpha(0), 140);
    EXPECT_EQ(UpgradeGlowAlpha(600), 0);
    TGUI_Object spot(nullptr);
    // The hover began 48 before the given time of 1000, and the fade has then reached 102, two
    // fifths of the full 255.
    spot.HoverStart = 1000 - 48;
    EXPECT_EQ(HoverFadeAlpha(spot, 255, 1000), 102);
}

} // namespace
