// The tent driven through the real window layer over a fake map window, with the sample window
// description of the run folder and an army built in code: the map's army button opens it and holds the
// map, the member's equipment sits at the layout's places, the page buttons switch between the
// equipment and the trees, and Escape stores the bag and brings the map back. The blurred border, the
// map's labels lent to the tent and the unit trees of a member are checked here too. With the arena
// scene on the recording device, the member stands as a figure in the tent scene.
#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/arena/arena_scene.h"
#include "game/campaign/campaign_clock.h"
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/core/bonus_spells.h"
#include "game/core/campaign_services.h"
#include "game/core/items.h"
#include "game/core/unit_rules.h"
#include "game/core/unit_types.h"
#include "game/mapview/map_hud.h"
#include "game/party/army_panel.h"
#include "game/party/drag_state.h"
#include "game/party/info_popups.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/party/pers_info_panel.h"
#include "game/party/tent_window.h"
#include "game/party/upgrade_tree.h"
#include "game/shell/event_log.h"
#include "game/shell/frame_tick.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/idle_clock.h"
#include "game/shell/map_screen_flags.h"
#include "gui/gui.h"
#include "gui/gui_processor.h"
#include "gui/gui_string_list.h"
#include "gui/window_names.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_pass.h"
#include "render/scene.h"
#include "render/sprite.h"
#include "render/textures.h"
#include "tests/game/arena/arena_fixture.h"
#include "tests/game/arena/model_fixture.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/interface_pictures.h"
#include "tests/support/interface_texts.h"
#include "tests/support/screen_driver.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

class TentScreen : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        hint_fixture::Install();
        MainRender = Render;
        InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
        interface_pictures::Use();
        CreateHintSlots(12);
        ResetPartyWidgets();
        ResetDragState();
        ResetUpgradeTrees();

        MapArmyCount = 0;
        MapArmies.resize(1);
        ArmyUnits.resize(1);
        ArmyItems.assign(1, TIntArray{0});
        MapArmies[0].Active = 1;
        const int32_t type = world.AddType();
        TPersonage& hero = ArmyUnit(0, 1);
        hero = world.NewUnit(type);
        hero.FormationRow = 1;
        hero.FormationPlace = 2;
        MapArmy(0).Formation[1] = 1;
        MapArmy(0).UnitCount = 1;
        ring = world.AddItem(TItemType::Ring, [](TItems& item) { item.Image = 1; });
        sword = world.AddItem(TItemType::Sword, [](TItems& item) { item.Image = 1; });
        ItemIcons = {-1, Render->Sprite_Add(55, 55)};
        ItemIconLast = 1;
        hero.Item[4] = ring; // item word 5: slot 1 ("s_t1")
        ArmyItems[0].push_back(sword);
        MapArmy(0).BagCount = 1;

        // The level-ups of the upgrade page reach the army through the campaign's services.
        previousServices = SetCampaignServices(nullptr);
        InstallCampaignServices();
        MapHeld = false;
        MapClockStart = 4321;
        // The tent is centred in the GUI space.
        savedGuiWidth = GuiWidth;
        savedGuiHeight = GuiHeight;
        GuiWidth = 1600;
        CreateTentWindow();
        ASSERT_NE(Tent_Window, nullptr);
        map = MakeWindow(WindowNames::Map);
        // The map's army button.
        armyButton = AddWidget(map, 1, 20, 20, 40, 40);
        armyButton->OnClick = [](TGUI_Object*) { OpenTent(); };
        OpenRoot(map);
        RunFrame();
    }
    void TearDown() override {
        ResetWindowStack();
        DestroyTentWindow();
        ResetUpgradeTrees();
        ResetDragState();
        ResetInfoPopups();
        ResetPartyWidgets();
        ResetCampaignState();
        SetCampaignServices(previousServices);
        ResetItemTables();
        hint_fixture::Uninstall();
        MainRender = nullptr;
        GuiWidth = savedGuiWidth;
        GuiHeight = savedGuiHeight;
        MapInterfacePanels = TMapInterfacePanels();
        GuiFixture::TearDown();
    }
    // A click on the map's army button, then a frame in which the tent is active.
    void Open() {
        MoveTo(40, 40);
        RunFrame();
        Press(1, 40, 40);
        RunFrame();
        Release(1, 40, 40);
        RunFrame();
        RunFrame();
    }
    void Click(std::string_view name) {
        TGUI_Object* b = Tent_Window->FindObject(name);
        ASSERT_NE(b, nullptr) << name;
        const int x = b->X + b->Width / 2, y = b->Y + b->Height / 2;
        MoveTo(x, y);
        RunFrame();
        Press(1, x, y);
        RunFrame();
        Release(1, x, y);
        RunFrame();
    }
    bool TentOnTop() const { return !WindowStack.empty() && WindowStack.back() == Tent_Window; }
    bool MapOpen() const {
        return std::find(WindowStack.begin(), WindowStack.end(), map) != WindowStack.end();
    }
    bool Pressed(std::string_view name) const {
        auto* b = dynamic_cast<TGUI_Button*>(Tent_Window->FindObject(name));
        return b != nullptr && b->Pressed;
    }
    void Escape() {
        KeyDown(SDL_SCANCODE_ESCAPE);
        RunFrame();
        KeyUp(SDL_SCANCODE_ESCAPE);
        RunFrame();
        RunFrame();
    }

    RulesWorld world;
    const TCampaignServices* previousServices = nullptr;
    TGUI_Window* map = nullptr;
    TGUI_Object* armyButton = nullptr;
    int32_t savedGuiWidth = 0;
    int32_t savedGuiHeight = 0;
    int32_t ring = 0;
    int32_t sword = 0;
};

TEST_F(TentScreen, TheArmyButtonReplacesTheMapAndHoldsIt) {
    T3D_Scene* arena = Render->Scene_Get(Render->Scene_Add("ARENA"));
    const int32_t index = arena->AddPass("CP_INDEX", 0, 0, 0, 0);
    const int32_t direct = arena->AddPass("CP_DIRECT", 0, 0, 0, 0);
    const int32_t main = arena->AddPass("MAIN", 0, 0, 0, 0);
    Open();
    // The tent scene takes no picking passes.
    EXPECT_EQ(arena->PassEnabled.at(static_cast<size_t>(index)), 0);
    EXPECT_EQ(arena->PassEnabled.at(static_cast<size_t>(direct)), 0);
    EXPECT_NE(arena->PassEnabled.at(static_cast<size_t>(main)), 0);
    ASSERT_TRUE(TentOnTop());
    EXPECT_FALSE(MapOpen());
    EXPECT_TRUE(MapHeld);
    EXPECT_EQ(MapClockStart, 0);
    EXPECT_EQ(Tent_Window->State, GUI_STATE_ACTIVE);
    // The hero stands in formation place 2 of row 1: panel place 1 is the current member.
    EXPECT_EQ(Tent.CurrentMember, 1);
    EXPECT_EQ(TentArmyPanel()->Selected, 1);
}

// A second member at army slot 2, panel place 2, wearing the ring in amulet slot 2.
class TentArmy : public TentScreen {
protected:
    void SetUp() override {
        TentScreen::SetUp();
        // The dismissal takes the unit out of the campaign's army.
        previous = SetCampaignServices(nullptr);
        InstallCampaignServices();
        TPersonage& member = ArmyUnit(0, 2);
        member = world.NewUnit(world.AddType());
        member.FormationRow = 1;
        member.FormationPlace = 3;
        member.Item[5] = ring; // item word 6: slot 2 ("s_t2")
        MapArmy(0).Formation[2] = 2;
        MapArmy(0).UnitCount = 2;
        heroType = ArmyUnit(0, 1).Index;
        memberType = member.Index;
    }
    // A player's click on a portrait of the army panel.
    void ClickPlace(int32_t place) {
        const TGUI_Object& region = *TentArmyPanel()->Slots[static_cast<size_t>(place)].Region;
        const int x = region.X + region.Width / 2, y = region.Y + region.Height / 2;
        MoveTo(x, y);
        RunFrame();
        Press(1, x, y);
        RunFrame();
        Release(1, x, y);
        RunFrame();
        RunFrame();
    }
    void TearDown() override {
        SetCampaignServices(previous);
        TentScreen::TearDown();
    }
    const TCampaignServices* previous = nullptr;
    int32_t heroType = 0;
    int32_t memberType = 0;
};

TEST_F(TentArmy, AClickOnAMembersPortraitSelectsItAndDismissSendsItAway) {
    Open();
    ASSERT_EQ(Tent.CurrentMember, 1);
    ASSERT_NE(TentArmyPanel()->Slots[2].Personage, nullptr);
    ClickPlace(2);
    EXPECT_EQ(Tent.CurrentMember, 2) << "the hero stayed selected";
    EXPECT_EQ(TentArmyPanel()->Selected, 2);
    EXPECT_EQ(TentEquipmentSlot(2)->Item, ring) << "the equipment shown is the member's";
    EXPECT_EQ(TentEquipmentSlot(1)->Item, 0);
    ASSERT_TRUE(TentArmyPanel()->DismissButton->Enabled);
    Click("b_Dismiss");
    EXPECT_EQ(ArmyUnit(0, 1).Index, heroType) << "the hero went instead of the member";
    EXPECT_EQ(ArmyUnit(0, 2).Index, 0) << "the member stayed";
    // The hero is shown again at once, not the member who left, until another portrait is clicked.
    RunFrame();
    EXPECT_EQ(Tent.CurrentMember, 1);
    EXPECT_EQ(TentArmyPanel()->Selected, 1);
    ASSERT_NE(TentCurrentPersonage(), nullptr);
    EXPECT_EQ(TentCurrentPersonage()->Index, heroType);
    EXPECT_EQ(TentEquipmentSlot(1)->Item, ring) << "the equipment shown is the hero's";
    EXPECT_EQ(TentEquipmentSlot(2)->Item, 0);
    // Back to the hero, whose dismissal the button refuses.
    ClickPlace(1);
    EXPECT_EQ(Tent.CurrentMember, 1);
    EXPECT_FALSE(TentArmyPanel()->DismissButton->Enabled);
}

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

// The hero can never be dismissed: a dismiss button left active (the tent once kept it so after a click on
// another portrait while the hero stayed selected) refuses him, as the building window does.
TEST_F(TentArmy, DismissNeverSendsTheHeroAway) {
    Open();
    ASSERT_EQ(TentArmyPanel()->Selected, 1);
    TentArmyPanel()->DismissButton->Enabled = true;
    Click("b_Dismiss");
    EXPECT_EQ(ArmyUnit(0, 1).Index, heroType);
    EXPECT_EQ(ArmyUnit(0, 2).Index, memberType);
    EXPECT_FALSE(TentArmyPanel()->DismissButton->Enabled);
}

TEST_F(TentScreen, TheMemberEquipmentSitsAtTheLayoutPlaces) {
    Open();
    EXPECT_EQ(Tent_Window->GetValue("Window.X"), 100);
    struct Case {
        int32_t Slot;
        const char* Place;
        int32_t Dx, Dy;
    };
    for (const Case& c : {Case{1, "s_t1", 0, 0}, Case{6, "s_w1", 0, 0}, Case{14, "s_Pike", 0, 0},
                          Case{16, "s_w1", 96 - 22, 96 - 22}, Case{18, "s_Armor", 21, 96 - 10}}) {
        const TItemSlot* slot = TentEquipmentSlot(c.Slot);
        ASSERT_NE(slot, nullptr);
        const std::string p = c.Place;
        EXPECT_EQ(slot->X, Tent_Window->GetValue(p + ".X") + c.Dx) << c.Slot;
        EXPECT_EQ(slot->Y, Tent_Window->GetValue(p + ".Y") + c.Dy) << c.Slot;
    }
    EXPECT_EQ(TentEquipmentSlot(1)->Item, ring);
    EXPECT_EQ(TentEquipmentSlot(11)->Item, 0);
    // No free points: the equipment page, its slots shown.
    EXPECT_FALSE(Tent.UpgradePage);
    EXPECT_TRUE(Pressed("b_Equip"));
    EXPECT_FALSE(Pressed("b_Tree"));
    EXPECT_NE(TentEquipmentSlot(1)->Visible, 0);
}

// The helmet the hero was made with fills the head place while the place holds nothing else (the place
// would look empty, yet refuse the same helmet as already there), covering the empty well's word as an
// item of the place does; when he wears another helmet, his own one moves beside the place's corner at the
// small size.
TEST_F(TentScreen, TheHerosOwnHelmetStandsInsideAnOtherwiseEmptyHeadPlace) {
    const int32_t helmet = world.AddItem(TItemType::Helm, [](TItems& item) { item.Image = 1; });
    const int32_t cap = world.AddItem(TItemType::Helm, [](TItems& item) { item.Image = 1; });
    ArmyUnit(0, 1).DefaultItem[2] = helmet;
    ArmyUnit(0, 1).Item[2] = helmet; // item word 3: the head
    Open();
    const int32_t x = Tent_Window->GetValue("s_Helmet.X"), y = Tent_Window->GetValue("s_Helmet.Y");
    const TItemSlot& place = *TentEquipmentSlot(7);
    const TItemSlot& own = *TentEquipmentSlot(17);
    EXPECT_EQ(place.Item, 0);
    ASSERT_EQ(own.Item, helmet);
    EXPECT_EQ(own.X, x);
    EXPECT_EQ(own.Y, y);
    EXPECT_EQ(own.Region->X, own.X) << "its hint answers where it is drawn";
    EXPECT_EQ(own.Region->Width, place.Region->Width);
    EXPECT_EQ(own.Region->Height, place.Region->Height);

    ArmyUnit(0, 1).Item[2] = cap;
    auto slots = std::array<TItemSlot*, TentEquipmentSlotCount + 1>{};
    for (int32_t i = 1; i <= TentEquipmentSlotCount; ++i)
        slots[static_cast<size_t>(i)] = TentEquipmentSlot(i);
    FillEquipmentSlots(slots, ArmyUnit(0, 1));
    EXPECT_EQ(place.Item, cap);
    EXPECT_EQ(own.X, x + 96 - 22);
    EXPECT_EQ(own.Y, y + 96 - 22);
    EXPECT_EQ(own.Region->Width, PersonalSlotSize);
    EXPECT_EQ(own.Region->Height, PersonalSlotSize);
}

TEST_F(TentScreen, AHeroWithFreePointsOpensOnTheSkillTree) {
    ArmyUnit(0, 1).PendingLevelUps = 1;
    Open();
    EXPECT_TRUE(Tent.UpgradePage);
    EXPECT_TRUE(Pressed("b_Tree"));
    EXPECT_EQ(Tent_Window->GetValue("Upg.vis"), 1);
    EXPECT_NE(HeroSkillTree.Shown, 0);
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

TEST_F(TentScreen, ThePageButtonsSwitchAndEscapeReturnsToTheMap) {
    Open();
    Click("b_Tree");
    EXPECT_TRUE(Tent.UpgradePage);
    EXPECT_TRUE(Pressed("b_Tree"));
    EXPECT_FALSE(Pressed("b_Equip"));
    EXPECT_EQ(TentEquipmentSlot(1)->Visible, 0);
    Click("b_Equip");
    EXPECT_FALSE(Tent.UpgradePage);
    EXPECT_TRUE(Pressed("b_Equip"));
    EXPECT_EQ(Tent_Window->GetValue("Upg.vis"), 0);
    EXPECT_NE(TentEquipmentSlot(1)->Visible, 0);

    // The bag's item is in the tent list; it is back in the bag after closing.
    ArmyItems[0] = TIntArray{0};
    KeyDown(SDL_SCANCODE_ESCAPE);
    RunFrame();
    EXPECT_TRUE(TentOnTop());
    KeyUp(SDL_SCANCODE_ESCAPE);
    RunFrame();
    RunFrame();
    EXPECT_FALSE(TentOnTop());
    EXPECT_TRUE(MapOpen());
    EXPECT_FALSE(MapHeld);
    EXPECT_EQ(Tent.CurrentMember, -1);
    EXPECT_NE(std::find(ArmyItems[0].begin(), ArmyItems[0].end(), sword), ArmyItems[0].end());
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

TEST_F(TentScreen, ASwordDraggedFromTheBagOntoTheRightHandIsWorn) {
    Open();
    TInventoryList& list = *TentItemList();
    TItemSlot& cell = list.Cells[0];
    ASSERT_EQ(ItemIndex(cell.Item), sword);
    TItemSlot& hand = *TentEquipmentSlot(6);
    ASSERT_EQ(hand.X, Tent_Window->GetValue("s_w1.X"));
    const int x = cell.X + 30, y = cell.Y + 30;
    MoveTo(x, y);
    RunFrame();
    Press(SDL_BUTTON_LEFT, x, y);
    RunFrame();
    MoveTo(x + 4, y);
    RunFrame();
    ASSERT_TRUE(DragState.Active);
    MoveTo(hand.X + 30, hand.Y + 30);
    RunFrame();
    Release(SDL_BUTTON_LEFT, hand.X + 30, hand.Y + 30);
    RunFrame();
    EXPECT_FALSE(DragState.Active);
    EXPECT_EQ(ArmyUnit(0, 1).Item[0], sword);
    EXPECT_EQ(ItemIndex(hand.Item), sword);
    EXPECT_FALSE(list.Region->Enabled);
    EXPECT_TRUE(list.Sub(ItemCategory(sword)).Items.empty()) << "nothing went back into the list";
    // Closed, the bag no longer holds the sword the hero wears.
    Click("b_Exit");
    EXPECT_EQ(std::find(ArmyItems[0].begin() + 1, ArmyItems[0].end(), sword), ArmyItems[0].end());
}

// The item slots' drops on an equipment place while the tent is on top: its member wears what fits, the
// displaced item goes to the place's return list, a refused item stays on the pointer, and an item taken
// off and put back is worn again.
class TentPlaces : public TentScreen {
protected:
    void SetUp() override {
        TentScreen::SetUp();
        if (HasFatalFailure())
            return;
        Open();
        ASSERT_TRUE(TentOnTop());
        ASSERT_EQ(ArmyUnit(0, 1).Item[4], ring);
    }
    void TearDown() override {
        ResetDragState();
        ResetEventLog();
        TentScreen::TearDown();
    }
    // A place of the kind outside the tent's layout, returning to the tent's list.
    void Place(TItemSlot& slot, int32_t kind, int32_t item) {
        CreateItemSlot(slot, Tent_Window, nullptr, 200, 100, kind);
        slot.ReturnList = TentItemList();
        SetSlotItem(slot, item);
        ShowItemSlot(slot, 200, 100);
    }
};

TEST_F(TentPlaces, ARingDroppedOnTheWornRingsPlaceIsWornAndTheOldRingGoesToTheList) {
    const int32_t newRing = world.AddItem(TItemType::Ring, [](TItems& item) { item.Image = 1; });
    OpenGameLog();
    const size_t logBefore = GameLogData().size();
    TItemSlot source, place;
    Place(source, skBaggage, newRing);
    Place(place, skAmulet1, ring);
    InitDragItem(DragState, source);
    source.Item = 0;
    ItemSlotEnter(place.Region.get());
    EXPECT_EQ(place.State, SlotHovered) << "the ring fits";
    MouseState.Wheel = 0;
    ItemSlotDrop(place.Region.get());
    EXPECT_FALSE(DragState.Active);
    EXPECT_EQ(ArmyUnit(0, 1).Item[4], newRing);
    size_t listed = 0;
    for (int32_t c = 1; c <= ListCategoryCount; ++c) {
        const std::vector<int32_t>& items = TentItemList()->Sub(c).Items;
        listed += static_cast<size_t>(std::count(items.begin(), items.end(), ring));
    }
    EXPECT_GE(listed, 1u) << "the displaced ring is in the tent's list";
    EXPECT_EQ(ItemIndex(TentEquipmentSlot(1)->Item), newRing) << "the tent filled its places again";
    EXPECT_GT(GameLogData().size(), logBefore) << "the equip is logged";
}

TEST_F(TentPlaces, ARefusedDropClearsTheMarkAndKeepsTheItemOnThePointer) {
    const int32_t spectral = world.AddItem(TItemType::Spectral);
    TItemSlot source, place;
    Place(source, skBaggage, spectral);
    Place(place, skBody, 0);
    InitDragItem(DragState, source);
    interface_texts::Set("Hints", "ItemEquip_NotSkill", u"No skill");
    ItemSlotEnter(place.Region.get());
    EXPECT_EQ(place.State, SlotHovered | SlotRefused);
    ASSERT_FALSE(SharedHint().Lines.empty());
    ItemSlotDrop(place.Region.get());
    EXPECT_EQ(place.State, SlotHovered);
    EXPECT_TRUE(DragState.Active);
    EXPECT_EQ(DragState.Item, spectral);
    EXPECT_EQ(ArmyUnit(0, 1).Item[3], 0);
    // Hovering on: the place still refuses to take it.
    ItemSlotDrop(place.Region.get());
    EXPECT_TRUE(DragState.Active);
    EXPECT_EQ(ArmyUnit(0, 1).Item[3], 0);
}

TEST_F(TentPlaces, AnItemTakenOffAPlaceAndPutBackIsWornAgain) {
    TItemSlot place;
    Place(place, skAmulet1, ring);
    MouseState.GuiX = 210;
    MouseState.GuiY = 110;
    ItemSlotMouseDown(place.Region.get());
    MouseState.GuiX = 214;
    ItemSlotDragStart(place.Region.get());
    ASSERT_TRUE(DragState.Active);
    EXPECT_EQ(ArmyUnit(0, 1).Item[4], 0) << "taken off when the drag began";
    EXPECT_EQ(place.Item, 0);
    EXPECT_TRUE(TentItemList()->Sub(ItemCategory(ring)).Items.empty())
        << "the ring on the pointer is not also put into the list";
    EXPECT_EQ(DragState.GrabX, 14);
    // The screen closes with the ring still on the pointer.
    DropDragItem(DragState, true);
    EXPECT_FALSE(DragState.Active);
    EXPECT_EQ(ArmyUnit(0, 1).Item[4], ring) << "the member wears it again";
    EXPECT_EQ(place.Item, ring);
    EXPECT_TRUE(TentItemList()->Sub(ItemCategory(ring)).Items.empty());
}

// A quick drag: the pointer leaves the place before any frame saw it move on it, the button still held.
// The drag begins all the same, the item held where it was grabbed; without the button it is no drag.
TEST_F(TentPlaces, LeavingAPressedPlaceWithTheButtonHeldBeginsTheDrag) {
    for (const bool held : {true, false}) {
        TItemSlot place;
        Place(place, skAmulet1, ring);
        MouseState.GuiX = 210;
        MouseState.GuiY = 110;
        ItemSlotMouseDown(place.Region.get());
        KeyStates[KeyIndexLeftButton].Down = held ? 1 : 0;
        MouseState.GuiX = 400;
        MouseState.GuiY = 300;
        ItemSlotLeave(place.Region.get());
        KeyStates[KeyIndexLeftButton].Down = 0;
        EXPECT_EQ(DragState.Active != 0, held) << (held ? "held" : "released");
        if (held) {
            EXPECT_EQ(DragState.Item, ring);
            EXPECT_EQ(ArmyUnit(0, 1).Item[4], 0) << "taken off when the drag began";
            EXPECT_EQ(DragState.GrabX, 10) << "held where it was pressed";
            DropDragItem(DragState, true);
        }
        EXPECT_EQ(ArmyUnit(0, 1).Item[4], ring);
        EXPECT_EQ(place.State, 0);
        ResetDragState();
    }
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

TEST_F(TentScreen, TheFilterBoxesSelectTheListTab) {
    Open();
    TInventoryList& list = *TentItemList();
    EXPECT_EQ(list.Tab, 1);
    auto ticked = [this](std::string_view name) {
        auto* box = dynamic_cast<TGUI_CheckBox*>(Tent_Window->FindObject(name));
        return box != nullptr && box->Ticked;
    };
    EXPECT_TRUE(ticked("cb_All"));
    struct Case {
        const char* Box;
        int32_t Tab;
    };
    for (const Case& c :
         {Case{"cb_Weapon", 2}, Case{"cb_Armor", 3}, Case{"cb_Goods", 4}, Case{"cb_Talismans", 5},
          Case{"cb_Potions", 6}, Case{"cb_Horses", 7}, Case{"cb_All", 1}}) {
        Click(c.Box);
        EXPECT_EQ(list.Tab, c.Tab) << c.Box;
        EXPECT_TRUE(ticked(c.Box)) << c.Box;
    }
    EXPECT_FALSE(ticked("cb_Weapon"));
}

// The tent's pulsing marks (the new level's sign on the army panel, a learnable skill's picture and
// glow) step with the member's idle motion, as often as the idle budget lets them: while the process is
// over it, frames in which nothing else changes draw the same list, so that the interface pass and the
// arena showing it need not be drawn again; within it, the marks pulse on with the clock.
TEST_F(TentScreen, ThePulsingMarksStepOnlyWithinTheIdleBudget) {
    static double wall = 0, cpu = 0;
    SetIdleClockSources([] { return cpu; }, [] { return wall; });
    struct Sources {
        ~Sources() { SetIdleClockSources(nullptr, nullptr); }
    } restore;
    BuildSkillTree();
    ArmyUnit(0, 1).PendingLevelUps = 1;
    Open();
    ASSERT_TRUE(Tent.UpgradePage);
    ASSERT_FALSE(HeroSkillTree.Nodes.empty());
    HeroSkillTree.Nodes[0].State = UpgradeLearnable;
    // The tent drawn that many seconds on, the process having used that share of a core meanwhile: its
    // list of draws.
    T3D_Scene* scene = Render->Scene_Get(Tent_Window->Scene);
    ASSERT_NE(scene, nullptr);
    const auto frame = [&](double seconds, double cores) {
        Now += static_cast<uint32_t>(seconds * 1000);
        wall += seconds;
        cpu += seconds * cores;
        scene->CommandCount = 0;
        TentWindowProc(GUI_STATE_COVERED, Tent_Window);
        return interface_pictures::NamedDraws();
    };
    const auto has = [](const std::vector<std::string>& draws, const std::string& prefix) {
        return std::any_of(draws.begin(), draws.end(),
                           [&](const std::string& d) { return d.rfind(prefix, 0) == 0; });
    };
    const std::vector<std::string> held = frame(0.1, 1.0);
    ASSERT_TRUE(has(held, "_OldGraphics\\NewLevelSign at "));
    ASSERT_TRUE(has(held, "Invent_Selection "));
    for (int step = 1; step <= 5; ++step)
        EXPECT_EQ(frame(0.1, 1.0), held) << "over the budget, " << step * 100 << " ms on";
    // Idle long enough to bring the share since the last step under the budget.
    const std::vector<std::string> moved = frame(2.0, 0.0);
    EXPECT_NE(moved, held) << "within the budget the marks pulse on";
    EXPECT_EQ(moved.size(), held.size());
    EXPECT_NE(frame(0.1, 0.0), moved);
}

TEST_F(TentScreen, TheLanceSwapMovesTheRightHandAndPikeSlots) {
    Open();
    const int32_t pikeX = Tent_Window->GetValue("s_Pike.X"), pikeY = Tent_Window->GetValue("s_Pike.Y");
    const int32_t handX = Tent_Window->GetValue("s_w1.X"), handY = Tent_Window->GetValue("s_w1.Y");
    PlaceWeaponSlots(true);
    EXPECT_EQ(TentEquipmentSlot(6)->X, pikeX);
    EXPECT_EQ(TentEquipmentSlot(6)->Y, pikeY);
    EXPECT_EQ(TentEquipmentSlot(14)->X, handX);
    EXPECT_EQ(TentEquipmentSlot(14)->Y, handY);
    PlaceWeaponSlots(false);
    EXPECT_EQ(TentEquipmentSlot(6)->X, handX);
    EXPECT_EQ(TentEquipmentSlot(14)->X, pikeX);
    // A member without a horse: the check box does nothing.
    ToggleTakeHorse();
    EXPECT_FALSE(Tent.LanceInUse);
    EXPECT_EQ(TentEquipmentSlot(6)->X, handX);
}

} // namespace

namespace {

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

} // namespace

// ---- The member's figure in the tent scene, on the recording device ----

namespace {

std::string SceneFile(int32_t ambient) {
    return "[Scene]\nUseShadow=No\nFixCamera=No\nAmbient=" + std::to_string(ambient) +
           "\nSunPower=20\nGamma=100\nBkgColor=1710618\nAngle_X=0\nAngle_Y=0\nDistance=-0.2\n"
           "Target_pos=0,-1.5,4.278\n\n[Ground]\nUID=1\nName=Ground\nMesh_Type=NormalMapped\nMeshName="
           "Ground\n"
           "Visible=Yes\nX=0\nY=0\nZ=-3.5\nScale=20\n";
}

class TentScene : public TentScreen {
protected:
    void SetUp() override {
        TentScreen::SetUp();
        if (HasFatalFailure())
            return;
        ResetArenaModule();
        GamePath = dir.Folder();
        ArenasPath = GamePath + "Arenas\\";
        ArenaShadersPath = ArenasPath + "Shaders\\";
        LandscapeShadersPath = GamePath + "Landscape\\Shaders\\";
        PersonagesPath = GamePath + "Personages\\";
        WeaponsPath = PersonagesPath + "Weapons\\";
        for (const std::string& name : ArenaShaderNames())
            dir.Write("Arenas/Shaders/" + name, "// shader\n");
        dir.Write("Arenas/Shaders/Over_PS.bin", "// shader\n");
        dir.Write("Landscape/Shaders/Screen_VS.bin", "// shader\n");
        dir.Write("Landscape/Shaders/Screen_PS.bin", "// shader\n");
        // The scene's ground takes the arena's slot 0, as every scene's first object does.
        T3D_VertexArray ground(4, ZeroInputVertex());
        ground[1].Position = {1, 0, 0};
        ground[2].Position = {1, 0, 1};
        ground[3].Position = {0, 0, 1};
        dir.Write("Arenas/Tent/Ground.D3D",
                  WriteMeshFile({MakeMeshBlock("Ground", MESH_NORMALMAPPED, ground, {0, 1, 2, 0, 2, 3})}));
        dir.Write("Arenas/Tent/Tent_Day.kvs", SceneFile(45));
        dir.Write("Arenas/Tent/Tent_Night.kvs", SceneFile(12));
        dir.Write("Personages/Hero.D3D",
                  WriteMeshFile({SkinnedBlock("Hero", {"HP_right"}, {{"na_stand"}, {"na_relax", 2000}})}));
        ResetArenaSettings();
        CreateArenaScene();
        SetArenaSunLight();
        ApplyArenaLighting();
        SetArenaViewport(Render->Width, Render->Height);
        UpdateArenaCamera(true, true);
        Tent_Window->Scene = ArenaScene()->Index;
        TPersonage& type = UnitTypes[ArmyUnit(0, 1).Index];
        type.FileName = "Hero.D3D";
        type.ModelHandle = type.ModelHandle2 = -1;
        // Noon: the tent's day scene (the battle loading's choice by the time of day).
        savedMapTime = MapTime;
        MapTime = 12 * 60 * TicksPerMinute;
    }
    void TearDown() override {
        ResetWindowStack();
        DestroyTentWindow();
        FreeBattleScene();
        MapTime = savedMapTime;
        ResetArenaModule();
        TentScreen::TearDown();
    }
    // A second member at army slot 2 (panel place 2) of a new unit type with the model file given.
    void AddMember(const std::string& model) {
        TPersonage& member = ArmyUnit(0, 2);
        member = world.NewUnit(world.AddType());
        UnitTypes[member.Index].FileName = model;
        UnitTypes[member.Index].ModelHandle = UnitTypes[member.Index].ModelHandle2 = -1;
        member.FormationRow = 1;
        member.FormationPlace = 3;
        MapArmy(0).Formation[2] = 2;
        MapArmy(0).UnitCount = 2;
    }
    static bool Visible(const TPersRenderAnimationData* figure) {
        const T3D_SceneMesh* mesh = figure != nullptr ? ArenaScene()->GetMesh(figure->SceneMesh) : nullptr;
        return mesh != nullptr && mesh->Visible != 0;
    }

    TempDir dir;
    int64_t savedMapTime = 0;
};

TEST_F(TentScene, TheHeroStandsInTheCampSceneFramedByTheCampCamera) {
    Open();
    ASSERT_TRUE(TentOnTop());
    EXPECT_TRUE(CampSceneLoaded);
    EXPECT_EQ(SceneInfo.Ambient, 45);
    const TPersRenderAnimationData* hero = TentMemberFigure(1);
    ASSERT_NE(hero, nullptr);
    ASSERT_GE(hero->SceneMesh, 1);
    EXPECT_TRUE(Visible(hero));
    EXPECT_EQ(ArenaScene()->GetMesh(hero->SceneMesh)->Name, "Tent[1]");
    EXPECT_FLOAT_EQ(SceneInfo.Angle_X, TentCameraPitch);
    EXPECT_FLOAT_EQ(SceneInfo.Angle_Y, TentCameraYaw);
    // The figure's frame work has run: PIPE rendered and the passes refreshed.
    EXPECT_FALSE(RenderPipe);
    EXPECT_FALSE(RefreshPasses);
    // Closing frees the figure; the scene stays loaded.
    Click("b_Exit");
    RunFrame();
    EXPECT_TRUE(MapOpen());
    EXPECT_LT(TentMemberFigure(1)->SceneMesh, 1);
    EXPECT_TRUE(CampSceneLoaded);
}

TEST_F(TentScene, ALaterOpeningAtNightRereadsTheSettingsOnly) {
    Open();
    ASSERT_EQ(SceneInfo.Ambient, 45);
    // A scene load would set the folder again.
    SceneInfo.SceneFolder = "kept";
    Click("b_Exit");
    RunFrame();
    MapTime = 60 * TicksPerMinute; // one in the night
    Open();
    ASSERT_TRUE(TentOnTop());
    EXPECT_EQ(SceneInfo.Ambient, 12);
    // The scene was not loaded again.
    EXPECT_EQ(SceneInfo.SceneFolder, "kept");
    EXPECT_GE(TentMemberFigure(1)->SceneMesh, 1);
}

TEST_F(TentScene, TheIdlePhaseLeavesTheSharedGeneratorAlone) {
    SetRandomSeed(12345);
    Open();
    EXPECT_EQ(GetRandomSeed(), 12345u);
    const TPersRenderAnimationData* hero = TentMemberFigure(1);
    ASSERT_GE(hero->Body.Current, 0);
    const TAnimData& relax = hero->Body.List.at(static_cast<size_t>(hero->Body.Current));
    EXPECT_EQ(relax.Name, "na_relax");
    const int32_t now = GetTimeMs(true);
    EXPECT_LE(relax.Start, now);
    EXPECT_GT(relax.Start, now - TentIdlePhaseMs - 1000);
}

TEST_F(TentScene, AMemberWhoseModelFailsLeavesThePreviousMemberOnScreen) {
    AddMember("Missing.D3D");
    Open();
    ASSERT_EQ(Tent.CurrentMember, 1);
    testing::internal::CaptureStderr();
    SelectTentMember(2);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("tent: the figure of army-panel place 2"), std::string::npos) << said;
    EXPECT_EQ(Tent.CurrentMember, 1);
    EXPECT_EQ(TentArmyPanel()->Selected, 1);
    EXPECT_TRUE(Visible(TentMemberFigure(1)));
    EXPECT_LT(TentMemberFigure(2)->SceneMesh, 1);
    // It is not tried again in every frame.
    testing::internal::CaptureStderr();
    SelectTentMember(2);
    RunFrame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TentScene, SwitchingMembersShowsOnlyTheCurrentFigure) {
    AddMember("Hero.D3D");
    Open();
    SelectTentMember(2);
    RunFrame();
    EXPECT_EQ(Tent.CurrentMember, 2);
    EXPECT_TRUE(Visible(TentMemberFigure(2)));
    EXPECT_FALSE(Visible(TentMemberFigure(1)));
    SelectTentMember(1);
    EXPECT_TRUE(Visible(TentMemberFigure(1)));
    EXPECT_FALSE(Visible(TentMemberFigure(2)));
}

// A dismissed member's figure leaves the tent scene with it and the hero stands there again; a member put
// on that place later is not shown with the dismissed member's figure.
TEST_F(TentScene, ADismissedMembersFigureGoesAndTheHeroStandsAgain) {
    AddMember("Hero.D3D");
    Open();
    SelectTentMember(2);
    RunFrame();
    ASSERT_TRUE(Visible(TentMemberFigure(2)));
    ASSERT_TRUE(TentArmyPanel()->DismissButton->Enabled);
    Click("b_Dismiss");
    ASSERT_EQ(ArmyUnit(0, 2).Index, 0) << "the member stayed";
    EXPECT_EQ(Tent.CurrentMember, 1);
    EXPECT_LT(TentMemberFigure(2)->SceneMesh, 1) << "the dismissed member's figure is kept";
    EXPECT_TRUE(Visible(TentMemberFigure(1))) << "the hero's figure is not shown again";
    for (int32_t mesh = 1; mesh < ArenaScene()->MeshSlotCount(); ++mesh) {
        const T3D_SceneMesh* m = ArenaScene()->GetMesh(mesh);
        if (m != nullptr && m->Name == "Tent[2]") {
            EXPECT_EQ(m->Visible, 0) << "a figure of the dismissed member still shows";
        }
    }
}

} // namespace

// ---- The blurred border, the map's labels and the unit trees of a member ----

namespace {

TEST_F(TentScreen, TheBlurredBorderShowsTheMatchingPartsOfTheBlurTarget) {
    // A 1920 x 1080 GUI space over a 1920 x 1080 blur target (a square texture of 1920: the picture fills
    // its top 1080 rows).
    GuiWidth = 1920;
    GuiHeight = 1080;
    T3D_Scene* flat = Render->Scene_Find("2D");
    ASSERT_NE(flat, nullptr);
    T3D_RenderPass& blur =
        *flat->Pass(flat->AddPass("BLUR", d3d9::D3DFMT_A8R8G8B8, d3d9::D3DFMT_D24S8, 1920, 1080));
    ASSERT_GE(blur.Target, 0);
    ASSERT_EQ(Render->Textures.Get(blur.Target)->Height, 1920);
    Open();
    ASSERT_TRUE(TentOnTop());
    const int32_t index = TentBackgroundSprite();
    ASSERT_GE(index, 0);
    const T3D_Sprite& sprite = *Render->Sprite_Get(index);
    ASSERT_EQ(sprite.QuadCount(), 4);
    struct Quad {
        float Left, Top, Right, Bottom;
    };
    // Bands of (1080 - 1030) / 2 = 25 above and below, (1920 - 1380) / 2 = 270 left and right.
    const Quad quads[] = {
        {0, 0, 1920, 25}, {0, 1055, 1920, 1080}, {0, 25, 270, 1055}, {1650, 25, 1920, 1055}};
    const float v = 1080.0f / 1920.0f;
    for (int32_t q = 0; q < 4; ++q) {
        const Quad& e = quads[q];
        const T3D_SpriteVertex& tl = sprite.Vertices[static_cast<size_t>(4 * q)];
        const T3D_SpriteVertex& br = sprite.Vertices[static_cast<size_t>(4 * q + 2)];
        EXPECT_FLOAT_EQ(tl.X, e.Left) << q;
        EXPECT_FLOAT_EQ(tl.Y, e.Top) << q;
        EXPECT_FLOAT_EQ(br.X, e.Right) << q;
        EXPECT_FLOAT_EQ(br.Y, e.Bottom) << q;
        EXPECT_FLOAT_EQ(tl.U, e.Left / 1920.0f) << q;
        EXPECT_FLOAT_EQ(tl.V, e.Top / 1080.0f * v) << q;
        EXPECT_FLOAT_EQ(br.U, e.Right / 1920.0f) << q;
        EXPECT_FLOAT_EQ(br.V, e.Bottom / 1080.0f * v) << q;
    }
    ASSERT_FALSE(sprite.Textures.empty());
    EXPECT_EQ(sprite.Textures[0].Texture, blur.Target);
    EXPECT_EQ(sprite.Textures[0].Stage, 0);
    // Drawn first, at the origin, every frame the tent draws.
    T3D_Scene* scene = Render->Scene_Get(Tent_Window->Scene);
    ASSERT_NE(scene, nullptr);
    scene->CommandCount = 0;
    TentWindowProc(GUI_STATE_COVERED, Tent_Window);
    ASSERT_GE(scene->CommandCount, 2);
    EXPECT_EQ(scene->Commands[0].Kind, COMMAND_SPRITE);
    EXPECT_EQ(scene->Commands[0].Left, index);
    EXPECT_FLOAT_EQ(scene->Commands[0].X, 0.0f);
    EXPECT_FLOAT_EQ(scene->Commands[0].Y, 0.0f);
    for (int32_t c = 1; c < scene->CommandCount; ++c)
        EXPECT_NE(scene->Commands[static_cast<size_t>(c)].Left, index) << "drawn once";
    // The window's end frees it.
    ResetWindowStack();
    DestroyTentWindow();
    EXPECT_EQ(Render->Sprite_Get(index), nullptr);
    EXPECT_EQ(TentBackgroundSprite(), -1);
}

TEST_F(TentScreen, WithoutABlurTargetTheTentHasNoBorder) {
    ASSERT_EQ(Render->Scene_Find("2D")->FindPass("BLUR"), nullptr);
    Open();
    ASSERT_TRUE(TentOnTop());
    EXPECT_EQ(TentBackgroundSprite(), -1);
    RunFrame();
    EXPECT_TRUE(TentOnTop());
}

TEST_F(TentScreen, TheMapsLabelsStandInTheTentWhileItIsOpen) {
    TGUI_GraphicWindow hud(Render, "Map_HUD");
    hud.SetVariableInt("c_Gold.X", 300, true);
    hud.SetVariableInt("c_Gold.Y", 12, true);
    TGUI_Label time(Render), gold(Render), units(Render), units2(Render);
    // The map lets go of its labels before they go, even when a check below ends the test early.
    struct LetGo {
        ~LetGo() {
            ResetWindowStack();
            DestroyTentWindow();
            MapInterfacePanels = TMapInterfacePanels();
        }
    } letGo;
    TMapInterfacePanels& p = MapInterfacePanels;
    p.Window = &hud;
    p.Time = &time;
    p.Gold = &gold;
    p.Units = &units;
    p.Units2 = &units2;
    time.Visible = true;
    gold.Visible = false;
    Open();
    ASSERT_TRUE(TentOnTop());
    const struct {
        const char* Name;
        TGUI_Label* Label;
    } shared[] = {{"c_Time", &time}, {"c_Gold", &gold}, {"c_Units", &units}, {"c_Units2", &units2}};
    for (const auto& c : shared) {
        EXPECT_EQ(Tent_Window->FindObject(c.Name), c.Label) << c.Name;
        EXPECT_EQ(std::count(Tent_Window->Children.begin(), Tent_Window->Children.end(), c.Label), 1)
            << c.Name;
    }
    EXPECT_EQ(Tent_Window->FindObject("c_Income"), nullptr) << "the map has none";
    // The army size goes into the map's label; the tent has no caption of that name of its own.
    EXPECT_EQ(units.GetText(), FormatArmySizeText());
    EXPECT_FALSE(units.GetText().empty());
    // Laid out as the map lays them out: the gold counters shown at the map's places, time and date hidden.
    EXPECT_EQ(gold.X, 300);
    EXPECT_EQ(gold.Y, 12);
    EXPECT_EQ(units.Y, 12);
    EXPECT_TRUE(gold.Visible);
    EXPECT_FALSE(time.Visible);
    // A page switch arranges the window and places them again.
    gold.X = gold.Y = 700;
    Click("b_Tree");
    ASSERT_TRUE(Tent.UpgradePage);
    EXPECT_EQ(gold.X, 300);
    EXPECT_EQ(gold.Y, 12);

    Escape();
    ASSERT_FALSE(TentOnTop());
    for (const auto& c : shared) {
        EXPECT_EQ(Tent_Window->FindObject(c.Name), nullptr) << c.Name;
        EXPECT_EQ(std::count(Tent_Window->Children.begin(), Tent_Window->Children.end(), c.Label), 0)
            << c.Name;
    }
    gold.X = 5;
    units.SetText(u"");
    // The army size after closing (a dismissal seen by the panel) does not reach the map's label.
    ShowTentArmySize();
    EXPECT_EQ(units.GetText(), u"");

    // Opened again, then the window goes while open: the labels leave it and are not freed with it.
    Open();
    ASSERT_EQ(Tent_Window->FindObject("c_Gold"), &gold);
    EXPECT_EQ(gold.X, 300);
    ResetWindowStack();
    DestroyTentWindow();
    gold.SetText(u"12");
    EXPECT_EQ(gold.GetText(), u"12");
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
