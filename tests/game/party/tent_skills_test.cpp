// The tent's upgrade page: skill and unit nodes learned by a click on their hot spots, their hints, the
// limit of skills, the tree kept across openings, the bag read again after a level-up, and the trees
// shown for a member's unit type.
#include "tests/game/party/tent_fixture.h"

#include <gtest/gtest.h>

namespace {

// The upgrade page draws neither the member's parameters nor the bag: their stat icons, the bag's scroll bar
// and its cells stay hidden whichever member is chosen on the page; the equipment page shows them again.
TEST_F(TentArmy, TheUpgradePageKeepsTheStatIconsAndTheBagHidden) {
    // Both have free points: the page stays up whichever is chosen.
    ArmyUnit(0, 1).PendingLevelUps = 1;
    ArmyUnit(0, 2).PendingLevelUps = 1;
    Open();
    ASSERT_TRUE(Tent.UpgradePage);
    const auto shownIcons = [] {
        int32_t shown = 0;
        for (size_t i = 0; i < Tent_Window->Children.size() && i < Tent_Window->Elements.size(); ++i)
            shown +=
                Tent_Window->Elements[i].Name == "pi_object" && Tent_Window->Children[i]->Visible ? 1 : 0;
        return shown;
    };
    const auto shownCells = [] {
        int32_t shown = 0;
        for (const TItemSlot& cell : TentItemList()->Cells)
            shown += cell.Visible != 0 ? 1 : 0;
        return shown;
    };
    TGUI_Object* bar = Tent_Window->FindObject("sb_Bar");
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(TentItemList()->Cells.empty()) << "the bag holds the sword";
    struct Step {
        const char* what;
        int32_t place;
    };
    for (const Step& step :
         {Step{"opened", 0}, Step{"the member chosen", 2}, Step{"the hero chosen again", 1}}) {
        if (step.place != 0)
            ClickPlace(step.place);
        ASSERT_TRUE(Tent.UpgradePage) << step.what;
        EXPECT_EQ(shownIcons(), 0) << step.what;
        EXPECT_FALSE(bar->Visible) << step.what;
        EXPECT_EQ(shownCells(), 0) << step.what;
    }
    Click("b_Equip");
    ASSERT_FALSE(Tent.UpgradePage);
    EXPECT_EQ(shownIcons(), 6);
    EXPECT_TRUE(bar->Visible);
    EXPECT_GT(shownCells(), 0);
}

// A member's unit type in two families: each tree's hot spot learns the node of its own tree, the member
// takes the new type and the tent shows the member's page again; a learned node and a hidden tree's hot
// spots learn nothing.
TEST_F(TentArmy, AMemberLearnsTheNodeOfTheTreeWhoseHotSpotWasClicked) {
    // first -> {other, unit}, second -> unit, unit -> upgraded; none of them a hero's type.
    int32_t firstType = 0;
    while (firstType <= 6)
        firstType = world.AddType();
    const int32_t first = firstType, second = world.AddType(), other = world.AddType(),
                  upgraded = world.AddType(), unit = world.AddType();
    auto next = [](int32_t type, std::initializer_list<int32_t> targets) {
        int32_t i = 0;
        for (int32_t target : targets)
            UnitTypes[type].NextUnit[i++] = target;
    };
    next(first, {other, unit});
    next(second, {unit});
    next(unit, {upgraded});
    TPersonage& member = ArmyUnit(0, 2);
    member = world.NewUnit(unit);
    member.FormationRow = 1;
    member.FormationPlace = 3;
    member.PendingLevelUps = 3;
    Open();
    SelectTentMember(2);
    ASSERT_EQ(Tent.CurrentMember, 2);
    TUpgradeTree* trees[] = {UnitTreeFor(first, Tent_Window), UnitTreeFor(second, Tent_Window)};
    ASSERT_NE(trees[0], nullptr);
    ASSERT_NE(trees[1], nullptr);
    ASSERT_NE(trees[0], trees[1]);
    auto nodeOf = [](const TUpgradeTree& tree, int32_t type) {
        for (size_t i = 0; i < tree.Nodes.size(); ++i)
            if (tree.Nodes[i].Level == type)
                return static_cast<int32_t>(i);
        return -1;
    };
    const int32_t upgradedIn[] = {nodeOf(*trees[0], upgraded), nodeOf(*trees[1], upgraded)};
    ASSERT_NE(upgradedIn[0], upgradedIn[1]) << "the new type lies at another node in each tree";
    auto showBoth = [&] {
        member.Index = unit;
        for (TUpgradeTree* tree : trees) {
            MarkUpgradeStates(*tree, unit, true);
            ShowUpgradeTree(*tree);
        }
    };
    for (int32_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(t == 0 ? "first tree" : "second tree");
        showBoth();
        const int32_t pending = member.PendingLevelUps;
        TUpgradeNode& node = trees[t]->Nodes[static_cast<size_t>(upgradedIn[t])];
        ASSERT_EQ(node.State, UpgradeLearnable);
        LearnUpgrade(node.HotSpot);
        EXPECT_EQ(member.Index, upgraded);
        EXPECT_EQ(member.PendingLevelUps, pending - 1);
        EXPECT_EQ(Tent.CurrentMember, 2) << "the member's page is shown again";
    }
    showBoth();
    const int32_t pending = member.PendingLevelUps;
    // The member's own type is learned: no choice.
    LearnUpgrade(trees[0]->Nodes[static_cast<size_t>(nodeOf(*trees[0], unit))].HotSpot);
    EXPECT_EQ(member.PendingLevelUps, pending);
    EXPECT_EQ(member.Index, unit);
    HideUpgradeTree(*trees[0]);
    LearnUpgrade(trees[0]->Nodes[static_cast<size_t>(upgradedIn[0])].HotSpot);
    EXPECT_EQ(member.PendingLevelUps, pending) << "a hidden tree's hot spots do nothing";
    EXPECT_EQ(member.Index, unit);
}

// The shared hint's blocks as text, separators as "---".
std::vector<std::u16string> SkillHintBlocks() {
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

// The upgrade page under the pointer: a skill node's hot spot shows its bonus's description in the shared
// hint, a unit node's hot spot shows the member turned into the node's unit type in the personage pop-up;
// neither for the wrong kind of member.
TEST_F(TentArmy, ASkillNodeShowsItsBonusDescriptionForTheHeroOnly) {
    // The fourth common skill (174) at group 3, level 1, with a template of a product and a quotient.
    constexpr uint8_t leader = 174;
    BonusIndex[leader] = TBonusPlace{3, 1};
    BonusValues[leader] = 6;
    TBonusTTX& record = Bonuses[3][1];
    record.Kind = leader;
    record.Name = u"Leader";
    record.Descript = u"Leads [2] more units, [#2] of them mounted";
    Open();
    ASSERT_EQ(Tent.CurrentMember, 1);
    InitUpgradeTree(HeroSkillTree, Tent_Window);
    BuildSkillTree();
    ASSERT_GE(HeroSkillTree.Nodes.size(), 8u);
    ASSERT_EQ(HeroSkillTree.Nodes[3].BonusKind, leader);
    MarkUpgradeStates(HeroSkillTree, 0, true);
    ShowUpgradeTree(HeroSkillTree);
    TGUI_Object* spot = HeroSkillTree.Nodes[3].HotSpot;
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(spot->OnEnter, nullptr);

    spot->OnEnter(spot);
    EXPECT_EQ(SharedHint().Owner, spot) << "the hint follows the hot spot";
    EXPECT_EQ(SharedHint().State, HintWaiting);
    EXPECT_EQ(SkillHintBlocks(),
              (std::vector<std::u16string>{u"Leader", u"---", u"Leads 12 more units, 3 of them mounted"}));

    // A member's page shows no skill hint, nor does a node whose bonus is not in the tables.
    struct Case {
        const char* name;
        int32_t place;
        int32_t node;
    };
    for (const Case& c : {Case{"an unknown bonus", 1, 0}, Case{"a member", 2, 3}}) {
        ResetHint(SharedHint());
        ClearHint(SharedHint(), 0, 0);
        SelectTentMember(c.place);
        ASSERT_EQ(Tent.CurrentMember, c.place);
        // The skill tree stays on the page (selecting a member may leave the upgrade page).
        MarkUpgradeStates(HeroSkillTree, 0, true);
        ShowUpgradeTree(HeroSkillTree);
        TGUI_Object* other = HeroSkillTree.Nodes[static_cast<size_t>(c.node)].HotSpot;
        other->OnEnter(other);
        EXPECT_TRUE(SharedHint().Lines.empty()) << c.name;
        EXPECT_EQ(SharedHint().State, HintOff) << c.name;
    }
}

TEST_F(TentArmy, AUnitNodeShowsTheMemberAsTheNodesTypeAndLeavesTheMemberAsItWas) {
    const int32_t recruit = world.AddType();
    const int32_t veteran = world.AddType([](TPersonage& t) {
        t.BaseStat[0] = 45;
        t.Portrait[0] = 77;
    });
    UnitTypes[recruit].NextUnit[0] = veteran;
    CreatePersonageInfoWindow();
    ASSERT_NE(PersonageInfoPopup, nullptr);
    TPersonage& member = ArmyUnit(PlayerArmyIndex, 2);
    member = world.NewUnit(recruit, 3);
    member.FormationRow = 1;
    member.FormationPlace = 3;
    member.Experience = 1234;
    const int32_t health = member.Stat[0];
    Open();
    ASSERT_EQ(Tent.CurrentMember, 1);
    TUpgradeTree* tree = UnitTreeFor(recruit, Tent_Window);
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->Nodes.size(), 2u);
    ASSERT_EQ(tree->Nodes[1].Level, veteran);
    MarkUpgradeStates(*tree, recruit, true);
    ShowUpgradeTree(*tree);
    TGUI_Object* spot = tree->Nodes[1].HotSpot;
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(spot->OnRightMouseDown, nullptr);

    // The hero's page shows no preview.
    spot->OnRightMouseDown(spot);
    EXPECT_EQ(PersonageInfoPopup->Shown.Index, 0) << "nothing shown for the hero";

    SelectTentMember(2);
    ASSERT_EQ(Tent.CurrentMember, 2);
    MarkUpgradeStates(*tree, recruit, true);
    ShowUpgradeTree(*tree);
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
    PlaceInfoPopup(300, 200, PersonageInfoPopup->Window->Width, PersonageInfoPopup->Window->Height, left,
                   top);
    EXPECT_EQ(PersonageInfoPopup->Window->X, left) << "at the pointer";
    EXPECT_EQ(PersonageInfoPopup->Window->Y, top);
    EXPECT_EQ(member.Index, recruit) << "the preview is a copy";
    EXPECT_EQ(member.Stat[0], health);

    // An empty slot and a type outside the table show nothing.
    PersonageInfoPopup->Shown = TPersonage{};
    ShowUnitNodePreview(5, veteran);
    ShowUnitNodePreview(2, UnitTypeCount + 1);
    EXPECT_EQ(PersonageInfoPopup->Shown.Index, 0);
}

// A skill node's hot spot lies on the layout button the node is made from: a click there reaches the node,
// not the button, and the hero learns the skill.
TEST_F(TentScreen, AClickOnALearnableSkillLearnsIt) {
    BuildSkillTree();
    ASSERT_FALSE(HeroSkillTree.Nodes.empty());
    ArmyUnit(0, 1).PendingLevelUps = 1;
    Open();
    ASSERT_TRUE(Tent.UpgradePage);
    TGUI_Object* button = Tent_Window->FindObject("b_Commander");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->Visible && button->Enabled) << "the layout button lies under the node";
    TUpgradeNode& node = HeroSkillTree.Nodes[0];
    ASSERT_EQ(node.BonusKind, 171);
    node.State = UpgradeLearnable;
    Click("b_Commander");
    EXPECT_EQ(ArmyUnit(0, 1).PendingLevelUps, 0) << "the node's skill is learned with the pending level-up";
}

// A skill's state shows in its button's own pictures: the tree draws the lit picture over a learnable
// skill and the pressed one over a learned skill, so a player tells them apart from the others.
// The hero learns at most 24 skills: a free point beyond them is not spent.
TEST_F(TentScreen, TheHeroLearnsNoMoreThanTwentyFourSkills) {
    BuildSkillTree();
    ASSERT_FALSE(HeroSkillTree.Nodes.empty());
    Open();
    TPersonage& hero = ArmyUnit(0, 1);
    struct Case {
        int32_t level, freePoints;
        bool learns;
    };
    for (const Case& c : {Case{28, 5, true}, Case{29, 5, false}, Case{1, 1, true}}) {
        hero.Level = c.level;
        hero.PendingLevelUps = c.freePoints;
        HeroSkillTree.Nodes[0].State = UpgradeLearnable;
        LearnUpgradeNode(HeroSkillTree, 0);
        EXPECT_EQ(hero.PendingLevelUps, c.freePoints - (c.learns ? 1 : 0)) << "level " << c.level;
    }
    // An unavailable skill is never learned.
    hero.Level = 1;
    hero.PendingLevelUps = 1;
    HeroSkillTree.Nodes[0].State = UpgradeUnavailable;
    LearnUpgradeNode(HeroSkillTree, 0);
    EXPECT_EQ(hero.PendingLevelUps, 1);
}

TEST_F(TentScreen, ASkillNodeShowsItsStatesInItsButtonsPictures) {
    BuildSkillTree();
    ArmyUnit(0, 1).PendingLevelUps = 1;
    Open();
    ASSERT_FALSE(HeroSkillTree.Nodes.empty());
    const auto* button = dynamic_cast<const TGUI_Button*>(Tent_Window->FindObject("b_Commander"));
    ASSERT_NE(button, nullptr);
    const TUpgradeNode& node = HeroSkillTree.Nodes[0];
    EXPECT_EQ(node.Picture[0], button->NormalImage);
    EXPECT_EQ(node.Picture[1], button->HoverImage);
    EXPECT_EQ(node.Picture[2], button->DownImage);
}

TEST_F(TentScreen, TheSkillTreeIsKeptAcrossOpenings) {
    Open();
    const size_t nodes = HeroSkillTree.Nodes.size();
    EXPECT_EQ(HeroSkillTree.Owner, Tent_Window);
    Click("b_Exit");
    RunFrame();
    ASSERT_TRUE(MapOpen());
    Open();
    EXPECT_TRUE(TentOnTop());
    EXPECT_EQ(HeroSkillTree.Nodes.size(), nodes);
}

// Learning a skill reads the bag again (the level-up may put displaced items there): the tent's own moves
// since opening reach the bag first, so an item is neither doubled nor lost, and what the level-up put into
// the bag stays. Both ways: an item put on from the list, and an item taken off into the list.
TEST_F(TentScreen, LearningASkillNeitherDoublesNorLosesTheTentsItemMoves) {
    BuildSkillTree();
    ASSERT_FALSE(HeroSkillTree.Nodes.empty());
    // A helmet too big for the hero: the level-up's equipment check puts it into the bag.
    const int32_t displaced = world.AddItem(TItemType::Helm, [](TItems& item) {
        item.SubType = 5;
        item.Image = 1;
    });
    ASSERT_EQ(ItemUsabilityFor(ArmyUnit(0, 1), displaced), -1);
    auto count = [](int32_t item) { return std::count(ArmyItems[0].begin() + 1, ArmyItems[0].end(), item); };
    enum Move { PutOnSword, TakeOffRing };
    for (Move move : {PutOnSword, TakeOffRing}) {
        SCOPED_TRACE(move == PutOnSword ? "sword put on" : "ring taken off");
        TPersonage& hero = ArmyUnit(0, 1);
        std::fill(std::begin(hero.Item), std::end(hero.Item), 0);
        hero.Item[4] = ring;
        hero.PendingLevelUps = 0;
        ArmyItems[0] = TIntArray{0, sword};
        MapArmy(0).BagCount = 1;
        Open();
        ASSERT_FALSE(Tent.UpgradePage);
        TInventoryList& list = *TentItemList();
        int fromX = 0, fromY = 0, toX = 0, toY = 0;
        if (move == PutOnSword) {
            ASSERT_EQ(ItemIndex(list.Cells[0].Item), sword);
            fromX = list.Cells[0].X + 30;
            fromY = list.Cells[0].Y + 30;
            toX = TentEquipmentSlot(6)->X + 30;
            toY = TentEquipmentSlot(6)->Y + 30;
        } else {
            fromX = TentEquipmentSlot(1)->X + 30;
            fromY = TentEquipmentSlot(1)->Y + 30;
            // An empty place of the list.
            toX = list.Left + list.Width - 20;
            toY = list.Top + list.Height - 20;
        }
        MoveTo(fromX, fromY);
        RunFrame();
        Press(SDL_BUTTON_LEFT, fromX, fromY);
        RunFrame();
        MoveTo(fromX + 4, fromY);
        RunFrame();
        ASSERT_TRUE(DragState.Active);
        MoveTo(toX, toY);
        RunFrame();
        Release(SDL_BUTTON_LEFT, toX, toY);
        RunFrame();
        ASSERT_FALSE(DragState.Active);
        if (move == PutOnSword)
            ASSERT_EQ(hero.Item[0], sword);
        else
            ASSERT_EQ(hero.Item[4], 0);

        hero.PendingLevelUps = 1;
        hero.Item[3] = displaced;
        HeroSkillTree.Nodes[0].State = UpgradeLearnable;
        LearnUpgradeNode(HeroSkillTree, 0);
        ASSERT_EQ(hero.PendingLevelUps, 0);
        Click("b_Exit");
        RunFrame();
        ASSERT_TRUE(MapOpen());

        EXPECT_EQ(count(displaced), 1) << "the level-up's displaced item stays in the bag";
        if (move == PutOnSword) {
            EXPECT_EQ(hero.Item[0], sword);
            EXPECT_EQ(count(sword), 0) << "the worn sword is not also in the bag";
            EXPECT_EQ(count(ring), 0);
        } else {
            EXPECT_EQ(hero.Item[4], 0);
            EXPECT_EQ(count(ring), 1) << "the ring taken off is in the bag";
            EXPECT_EQ(count(sword), 1);
        }
        EXPECT_EQ(MapArmy(0).BagCount, static_cast<int32_t>(ArmyItems[0].size()) - 1);
    }
}

TEST_F(TentScreen, TheTreeHintNamesAMemberWithoutUpgradesOnly) {
    interface_texts::Set("Hints", "PersTreeDisable", u"%% cannot be trained");
    TPersonage& member = ArmyUnit(0, 2);
    member = world.NewUnit(world.AddType());
    member.FormationRow = 1;
    member.FormationPlace = 3;
    MapArmy(0).Formation[2] = 2;
    MapArmy(0).UnitCount = 2;
    Open();
    // The hero: never.
    EXPECT_EQ(TreeDisabledHintText(), u"");
    SelectTentMember(2);
    ASSERT_EQ(Tent.CurrentMember, 2);
    EXPECT_EQ(TreeDisabledHintText(), PersInfoName(member) + u" cannot be trained");
    // An empty place is ignored: the member stays.
    SelectTentMember(7);
    EXPECT_EQ(Tent.CurrentMember, 2);
    // The pointer on "b_Tree": the shared hint belongs to the button and holds one text however often the
    // pointer comes back.
    TGUI_Object* tree = Tent_Window->FindObject("b_Tree");
    ASSERT_NE(tree, nullptr);
    for (int i = 0; i < 3; ++i) {
        MoveTo(1, 1);
        RunFrame();
        MoveTo(tree->X + tree->Width / 2, tree->Y + tree->Height / 2);
        RunFrame();
    }
    const THint& hint = HintSlots[0];
    EXPECT_EQ(hint.Owner, tree);
    EXPECT_EQ(hint.ShowFlags, HintShowOnOwner);
    EXPECT_EQ(hint.HideFlags, HintHideOffOwner);
    size_t texts = 0;
    for (const THintLine& line : hint.Lines)
        texts += line.Text != nullptr ? 1 : 0;
    EXPECT_EQ(texts, 1u);
}

class TentTrees : public TentScreen {
protected:
    // A member of the type at army slot `slot` (panel place slot).
    void AddMember(int32_t slot, int32_t type) {
        TPersonage& member = ArmyUnit(0, slot);
        member = world.NewUnit(type);
        member.FormationRow = 1;
        member.FormationPlace = slot + 1;
        MapArmy(0).Formation[slot] = slot;
        MapArmy(0).UnitCount = static_cast<uint8_t>(std::max<int32_t>(MapArmy(0).UnitCount, slot));
    }
    static std::vector<size_t> Shown() {
        std::vector<size_t> shown;
        for (size_t t = 0; t < UnitTrees.size(); ++t)
            if (UnitTrees[t].Shown != 0)
                shown.push_back(t);
        return shown;
    }
    static size_t TreeRootedAt(int32_t type) {
        for (size_t t = 0; t < UnitTrees.size(); ++t)
            if (!UnitTrees[t].Nodes.empty() && UnitTrees[t].Nodes[0].Level == type)
                return t;
        ADD_FAILURE() << "no tree rooted at type " << type;
        return 0;
    }
};

TEST_F(TentTrees, AMemberWhoseTypeIsInTwoFamiliesShowsBothTrees) {
    // Two families lead to the same type: a -> c and b -> c.
    const int32_t c = world.AddType();
    const int32_t a = world.AddType([c](TPersonage& t) { t.NextUnit[0] = c; });
    const int32_t b = world.AddType([c](TPersonage& t) { t.NextUnit[0] = c; });
    AddMember(2, c); // its tree is made from b (the last type that upgrades into c)
    AddMember(3, a); // a's own family: a and c
    Open();
    ASSERT_EQ(UnitTrees.size(), 2u);
    const size_t fromA = TreeRootedAt(a), fromB = TreeRootedAt(b);
    SelectTentMember(2);
    ASSERT_EQ(Tent.CurrentMember, 2);
    ShowTentPage(2);
    EXPECT_EQ(Shown(), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(HeroSkillTree.Shown, 0);
    // Each is marked for the member: its type and the family's root learned.
    for (size_t t : {fromA, fromB})
        for (const TUpgradeNode& node : UnitTrees[t].Nodes)
            EXPECT_EQ(node.State, UpgradeLearned) << "tree " << t << " type " << node.Level;
    // The member of a's family sees its own tree only.
    ShowTentPage(3);
    EXPECT_EQ(Shown(), std::vector<size_t>{fromA});
    EXPECT_EQ(UnitTrees[fromA].Nodes[0].State, UpgradeLearned);
    EXPECT_EQ(UnitTrees[fromA].Nodes[1].State, UpgradeUnavailable);
    // The hero's page hides them all.
    ShowTentPage(1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_NE(HeroSkillTree.Shown, 0);
}

TEST_F(TentTrees, AMemberOfATypeNoTreeHoldsShowsNone) {
    const int32_t c = world.AddType();
    const int32_t a = world.AddType([c](TPersonage& t) { t.NextUnit[0] = c; });
    AddMember(2, a);
    Open();
    ASSERT_EQ(UnitTrees.size(), 1u);
    ShowTentPage(2);
    ASSERT_EQ(Shown(), std::vector<size_t>{0});
    // The member became a type of no family the tent knows (after the trees were made).
    ArmyUnit(0, 2) = world.NewUnit(world.AddType());
    ShowTentPage(2);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(HeroSkillTree.Shown, 0);
    EXPECT_TRUE(Tent.UpgradePage);
}

} // namespace
