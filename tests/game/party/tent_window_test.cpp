// The tent opened by the map's army button: it replaces the map and holds it, the members' portraits
// select and dismiss, the member's equipment sits at the layout's places, the page buttons switch between
// the equipment and the trees, the filter boxes pick the list's tab, and Escape brings the map back.
#include "game/shell/idle_clock.h"
#include "tests/game/party/tent_fixture.h"

#include <gtest/gtest.h>

namespace {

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

// On the screen of a 1280 x 720 window (GUI space 1866 wide, the tent 233 in from the left), a member
// whose unit upgrades twice shows its tree of three portraits inside the tent, not over the map beside it.
TEST_F(TentArmy, AMembersUpgradeTreeStandsInsideTheTent) {
    GuiWidth = 1866;
    Tent_Window->SetVariableInt("Window.X", (GuiWidth - 1400) / 2, true);
    Tent_Window->Arrange();
    const int32_t second = world.AddType();
    const int32_t third = world.AddType();
    UnitTypes[memberType].NextUnit[0] = second;
    UnitTypes[second].NextUnit[0] = third;
    Open();
    ClickPlace(2);
    ASSERT_EQ(Tent.CurrentMember, 2);
    Click("b_Tree");
    ASSERT_TRUE(Tent.UpgradePage);
    const int32_t left = Tent_Window->GetValue("Window.X");
    int32_t shown = 0;
    for (const TUpgradeTree& tree : UnitTrees) {
        if (tree.Shown == 0)
            continue;
        for (const TUpgradeNode& node : tree.Nodes) {
            ++shown;
            EXPECT_GE(node.X, left) << "type " << node.Level;
            EXPECT_LE(node.X + 70, left + 1400) << "type " << node.Level << " hangs over the right edge";
        }
    }
    EXPECT_EQ(shown, 3);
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
    // A busy processor lets the clock step about once a pulse period (1.2 s): each step still moves the
    // glow on, rather than showing it at one phase every time.
    std::vector<std::string> last = frame(0.1, 0.0);
    for (int step = 1; step <= 4; ++step) {
        const std::vector<std::string> next = frame(1.2, 0.0);
        EXPECT_NE(next, last) << "step " << step << " a period after the one before";
        last = next;
    }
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
