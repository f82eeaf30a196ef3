// The action bar: which slots a unit gets, which of them can be used now, the preselected ability of a
// caster, and the emptying of every slot an earlier unit left behind.
#include "game/battleview/battle_action_bar.h"

#include "game/battle/ai_maps.h"
#include "game/battleview/battle_orders.h"
#include "game/battleview/battle_unit_panels.h"
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The bar as letters: W wait, R retreat, S stance, I item, A ability, lower case when not selectable,
// '.' empty.
std::string Layout(const TActionBar& bar) {
    std::string text;
    for (const TActionSlot& s : bar) {
        // Indexed by the slot's kind number, from 0 for empty to 5 for retreat. If the kinds are
        // renumbered, this string has to follow.
        const char letters[] = ".AISWR";
        char c = s.Kind <= 5 ? letters[s.Kind] : '?';
        if (s.Kind != askNone && s.Selectable == 0)
            c = static_cast<char>(c - 'A' + 'a');
        // An empty slot that is still visible, selected or has a hint area shows as '!', so
        // leftovers fail the comparison of layouts.
        if (s.Kind == 0 && (s.Visible || s.HintArea || s.Selected))
            c = '!';
        // In a freshly built bar the hint area is on exactly for the slots that cannot be
        // selected. Selecting an ability turns it on for a selectable slot too, which would read
        // '#', so take the layout before selecting.
        if (s.Kind != 0 && s.HintArea != (s.Selectable == 0))
            c = '#';
        text += c;
    }
    return text;
}

class ActionBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearBattleContent();
        TBattleBuilder::DefineSpell(3);
        TBattleBuilder::DefineSpell(4);
        b.Place(1, 1, -2, 3);
        b.Place(2, 1, 2, 3);
        action.Army = 1;
        action.Unit = 1;
    }
    void TearDown() override { ClearBattleContent(); }
    TPersonage& Unit() { return b.State().Unit(1, 1); }
    // Places count from 1. Odd places get spell 4 and even ones spell 3, the two that SetUp
    // defines. Places not named keep what they held.
    void Caster(std::initializer_list<std::pair<int32_t, bool>> places) {
        Unit().MainAction = acAbilityCell;
        for (auto [place, ready] : places) {
            Unit().SpellBook[place - 1][0] = 3 + place % 2;
            Unit().AbilityReady[place - 1] = ready ? 1 : 0;
        }
    }
    TBattleBuilder b;
    TBattleAction action;
    TActionBar bar;
};

TEST_F(ActionBarTest, SlotsOfTheUnitInOrder) {
    struct Case {
        const char* name;
        uint8_t waited, engaged, activeStance;
        // Row 0 stands for no retreat cell; row 2 gives the cell -3, 2. The retreat slot needs
        // both such a row and an engaged unit.
        int32_t retreatRow, stances, belt;
        const char* layout;
    };
    // The last case asks for 40 stances and 9 potions and gets 6 and 4: 1 + 6 + 4 = 11 slots, with
    // the other 8 of the 19 empty.
    const Case cases[] = {
        {"wait only", 0, 0, 0, 0, 0, 0, "W.................."},
        {"a unit that has waited", 1, 0, 0, 0, 0, 0, "w.................."},
        {"engaged with a retreat cell", 0, 1, 0, 2, 0, 0, "WR................."},
        {"engaged without a retreat cell", 0, 1, 0, 0, 0, 0, "W.................."},
        {"retreat cell but not engaged", 0, 0, 0, 2, 0, 0, "W.................."},
        {"two stances and a potion", 0, 0, 0, 0, 2, 1, "WSSI..............."},
        {"an active stance disables every stance", 0, 0, 1, 0, 3, 0, "Wsss..............."},
        {"a stance count beyond the list is capped", 0, 0, 0, 0, 40, 9, "WSSSSSSIIII........"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit is shared by all cases, so every field the table varies is written each time,
        // zeros included.
        Unit().Waited = c.waited;
        Unit().Engaged = c.engaged;
        Unit().ActiveStance = c.activeStance;
        Unit().StanceListCount = c.stances;
        Unit().BeltCount = static_cast<int16_t>(c.belt);
        action.RetreatCell = TCellPos{-3, c.retreatRow};
        BuildActionBar(b.State(), 1, 1, action, bar);
        EXPECT_EQ(Layout(bar), c.layout);
    }
}

TEST_F(ActionBarTest, AnEarlierUnitsSlotsAreEmptiedToTheEnd) {
    Unit().StanceListCount = 6;
    Unit().BeltCount = 4;
    Caster({{1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, true}});
    Unit().Engaged = 1;
    action.RetreatCell = TCellPos{-3, 2};
    // Wait 1, retreat 1, stances 6, belt 4 and abilities 7 add up to 19, which fills the bar to
    // its last slot.
    EXPECT_EQ(BuildActionBar(b.State(), 1, 1, action, bar), 19);
    EXPECT_EQ(Layout(bar), "WRSSSSSSIIIIAAAAAAA");
    // Index 15 is the fourth ability, as abilities start at 12. The mark has to be gone after the
    // next build, or Layout shows '!' there.
    bar[15].Selected = true;

    b.Place(1, 2, -2, 5);
    EXPECT_EQ(BuildActionBar(b.State(), 1, 2, action, bar), 1);
    EXPECT_EQ(Layout(bar), "W..................");
    // Slot 0 is the wait slot of the new unit. The kind and value left in each later slot must not
    // be enough to give an order.
    for (int32_t i = 1; i < ActionSlotCount; ++i)
        EXPECT_FALSE(GiveSlotOrder(b.State(), action, bar[static_cast<size_t>(i)].Kind,
                                   bar[static_cast<size_t>(i)].Value))
            << i;

    // The bar is filled again first, so that the unit of side 2, which gets no slots, has
    // something to empty.
    BuildActionBar(b.State(), 1, 1, action, bar);
    EXPECT_EQ(BuildActionBar(b.State(), 2, 1, action, bar), 0);
    EXPECT_EQ(Layout(bar), "...................");
}

TEST_F(ActionBarTest, CasterPreselection) {
    struct Case {
        const char* name;
        std::initializer_list<std::pair<int32_t, bool>> places;
        // An index into the bar, not a place in the spell book. Places without a spell take no
        // slot: with places 1, 2 and 4 filled, the fourth place sits in slot 3.
        int32_t lastSlot;
        int32_t actionAbility;
        int32_t chosen;
    };
    // Slot 0 is the wait slot; abilities follow from slot 1.
    const Case cases[] = {
        {"the last used slot, still usable", {{1, true}, {2, true}, {4, true}}, 3, 2, 3},
        {"last used not usable: the action's ability", {{1, true}, {2, true}, {4, false}}, 3, 2, 2},
        {"last used out of range: the action's ability", {{1, true}, {2, true}}, 40, 2, 2},
        {"no action ability: the first usable", {{1, false}, {2, true}, {4, true}}, 0, 0, 2},
        {"last used is the wait slot: the first usable", {{1, true}}, 0, 0, 1},
        {"nothing usable", {{1, false}, {2, false}}, 2, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Caster writes only the places it is given, so the unit is set up anew for each case.
        SetUp();
        Caster(c.places);
        Unit().LastActionSlot = c.lastSlot;
        action.Ability = c.actionAbility;
        BuildActionBar(b.State(), 1, 1, action, bar);
        EXPECT_EQ(PreselectedAbilitySlot(Unit(), action, bar), c.chosen);
    }
}

TEST_F(ActionBarTest, SelectingAnAbilityMarksItAndKeepsTheOrderOpen) {
    Caster({{1, true}, {2, true}, {3, false}});
    BuildActionBar(b.State(), 1, 1, action, bar);
    ASSERT_EQ(Layout(bar), "WAAa...............");
    EXPECT_TRUE(SelectAbilitySlot(b.State(), action, bar, 1));
    // Only one ability is marked at a time: choosing slot 2 takes the mark and the hint area from
    // slot 1.
    EXPECT_TRUE(SelectAbilitySlot(b.State(), action, bar, 2));
    EXPECT_FALSE(bar[1].Selected);
    EXPECT_FALSE(bar[1].HintArea);
    EXPECT_TRUE(bar[2].Selected);
    EXPECT_TRUE(bar[2].HintArea);
    EXPECT_EQ(action.Ability, 2);
    // Choosing an ability gives no order yet, so the code stays 0. The slot is remembered on the
    // unit, where PreselectedAbilitySlot looks first.
    EXPECT_EQ(action.Code, 0);
    EXPECT_EQ(Unit().LastActionSlot, 2);

    struct Refused {
        const char* name;
        int32_t index;
    };
    // A refusal must leave the earlier choice in place. Index 19 is the first past the end, as the
    // bar runs from 0 to 18.
    for (const Refused& r :
         {Refused{"an unusable ability", 3}, Refused{"the wait slot", 0}, Refused{"an empty slot", 7},
          Refused{"beyond the bar", 19}, Refused{"negative", -1}}) {
        SCOPED_TRACE(r.name);
        EXPECT_FALSE(SelectAbilitySlot(b.State(), action, bar, r.index));
        EXPECT_EQ(action.Ability, 2);
        EXPECT_TRUE(bar[2].Selected);
    }
}

} // namespace

namespace {

// The panels work on globals: BattleState, CurrentAction, UnitPanels and ActionBar. They are
// therefore reset both before and after each test.
class UnitPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearBattleContent();
        ResetBattleModule();
        ClearUnitPanels();
        TBattleBuilder b;
        b.Place(1, 1, -2, 3).StanceListCount = 1;
        b.Place(1, 2, -2, 4);
        b.Place(2, 1, 2, 3);
        // The builder is local and its battle is assigned to the global; the tests go on with
        // BattleState. The single stance of unit 1 makes its bar wait, then stance.
        BattleState = b.State();
        CurrentAction = TBattleAction{};
        CurrentAction.Army = CurrentAction.Unit = 1;
    }
    void TearDown() override {
        ClearUnitPanels();
        ResetBattleModule();
        ClearBattleContent();
    }
};

TEST_F(UnitPanelTest, PanelsKeepSideAndSlotAndPanelOneBuildsTheBar) {
    ShowUnitPanel(1, 1, 1, false);
    // Panels are numbered from 1 in the call and stored from 0, so panel 1 is UnitPanels[0].
    EXPECT_EQ(UnitPanels[0].Side, 1);
    EXPECT_EQ(UnitPanels[0].Slot, 1);
    EXPECT_EQ(ActionBar[1].Kind, askStance);

    // The same unit again is not rebuilt unless forced.
    ActionBar[1].Kind = 0;
    ShowUnitPanel(1, 1, 1, false);
    EXPECT_EQ(ActionBar[1].Kind, 0);
    ShowUnitPanel(1, 1, 1, true);
    EXPECT_EQ(ActionBar[1].Kind, askStance);

    // The right panel leaves the bar alone; an enemy in the left panel empties it.
    ShowUnitPanel(2, 2, 1, false);
    EXPECT_EQ(UnitPanels[1].Side, 2);
    EXPECT_EQ(ActionBar[0].Kind, askWait);
    ShowUnitPanel(1, 2, 1, false);
    EXPECT_EQ(ActionBar[0].Kind, 0);

    struct Case {
        const char* name;
        int32_t side, slot;
        int32_t keptSide, keptSlot;
    };
    // The first three calls must keep side 2, slot 1, which the call above left in the panel. The
    // last case empties it and so has to come last.
    const Case cases[] = {
        {"slot 0 changes nothing", 1, 0, 2, 1},
        {"a slot beyond the side's units changes nothing", 1, 9, 2, 1},
        {"side 3 changes nothing", 3, 1, 2, 1},
        {"side -1 empties", -1, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowUnitPanel(1, c.side, c.slot, true);
        EXPECT_EQ(UnitPanels[0].Side, c.keptSide);
        EXPECT_EQ(UnitPanels[0].Slot, c.keptSlot);
    }
    // Once the battle is over, even a forced call for a valid unit leaves the panel empty.
    BattleState.BattleOver = 1;
    ShowUnitPanel(1, 1, 2, true);
    EXPECT_EQ(UnitPanels[0].Side, 0);
}

TEST_F(UnitPanelTest, SlotOrdersOfTheBarCompleteTheOrder) {
    struct Case {
        const char* name;
        int32_t index;
        TBattleTurnState turnState;
        uint8_t code;
    };
    using enum TBattleTurnState;
    const Case cases[] = {
        {"wait", 0, OrderGiven, acWait},
        {"stance", 1, OrderGiven, acStance},
        {"an empty slot", 2, AwaitsOrder, acNone},
        {"while an action plays", 0, OrderGiven, acNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentAction = TBattleAction{};
        CurrentAction.Army = CurrentAction.Unit = 1;
        ShowUnitPanel(1, 1, 1, true);
        // The start state is derived from the expected result: only the last case, which expects
        // OrderGiven without a code, starts in OrderGiven. The others start in AwaitsOrder, so the
        // wait slot, for one, has to change the state itself.
        BattleTurnState = c.turnState == OrderGiven && c.code == acNone ? OrderGiven : AwaitsOrder;
        ActionSlotOrder(c.index);
        EXPECT_EQ(BattleTurnState, c.turnState);
        EXPECT_EQ(CurrentAction.Code, c.code);
    }
    BattleTurnState = TBattleTurnState::Idle;
}

} // namespace
