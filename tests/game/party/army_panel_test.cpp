// Army panels over armies built in code: places and columns, layout, which units are shown, drags,
// moves and exchanges between armies, dismissal and payment, and the pop-up from a held right button.
#include "game/campaign/campaign_services.h"
#include "game/campaign/campaign_state.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/campaign_services.h"
#include "game/core/unit_rules.h"
#include "game/mapview/event_scene.h"
#include "game/mapview/map_hud.h"
#include "game/party/army_panel.h"
#include "game/party/drag_state.h"
#include "game/party/info_popups.h"
#include "game/party/inventory.h"
#include "game/party/party_widgets.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/shell_services.h"
#include "gui/gui.h"
#include "gui/gui_label.h"
#include "gui/window_names.h"
#include "render/render_glue.h"
#include "tests/support/interface_pictures.h"
#include "tests/support/party_kit_fixture.h"
#include "tests/support/recorded_drawing.h"
#include "tools/worlds/unit_rule_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The twelve places are numbered along the rows: row 1 holds columns 1 to 5 as places 0 to 4, row
// 2 columns 2 to 5 as places 5 to 8, row 3 columns 2 to 4 as places 9 to 11. Cells outside this
// shape give -1, even those next to it such as row 1 column 6. The way back is checked just for
// the real places; a place out of range gives column 0.
TEST(ArmyPanelPlaces, PlacesAndColumnsMapBothWays) {
    const struct {
        int32_t row, column, place;
    } cases[] = {{1, 1, 0},  {1, 5, 4},  {2, 2, 5},  {2, 5, 8},  {3, 2, 9},  {3, 4, 11}, {1, 6, -1},
                 {2, 1, -1}, {2, 6, -1}, {3, 1, -1}, {3, 5, -1}, {0, 1, -1}, {4, 2, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ArmyPanelPlace(c.row, c.column), c.place) << c.row << "/" << c.column;
        if (c.place >= 0) {
            EXPECT_EQ(ArmyPanelColumn(c.place), c.column) << c.place;
        }
    }
    EXPECT_EQ(ArmyPanelColumn(12), 0);
    EXPECT_EQ(ArmyPanelColumn(-1), 0);
}

// Three armies are set up by index: the tests use 0 as the hero's army, 1 as a plain army and 2 as
// the garrison. No events are pumped: the tests write the mouse and key state themselves and call
// the slot handlers in the order a player's actions would bring them.
class ArmyPanels : public testing::Test {
protected:
    void SetUp() override {
        party_kit::Install();
        // The services in force are taken out and kept before the campaign ones are installed, so
        // TearDown can put them back.
        previous = SetCampaignServices(nullptr);
        InstallCampaignServices();
        ResetDragState();
        // The tent on the recording renderer, drawing into its scene 2.
        recorded_drawing::AddScenes(2);
        window = std::make_unique<TGUI_GraphicWindow>(MainRender, WindowNames::Tent);
        window->Scene = 2;
        MapArmyCount = 1;
        GarrisonCount = 1;
        BuildingCount = 1;
        MapArmies.resize(3);
        ArmyUnits.resize(3);
        // Each item list starts with a filler at index 0; the items themselves count from index 1.
        ArmyItems.assign(3, TIntArray{0});
        RelationMatrix.assign(3, std::vector<TArmyRelation>(3));
        BuildingStates.resize(2);
        MapBuildings.Reset(1);
        ArmyBuildingRelations.assign(3, std::vector<TBuildingRelation>(2));
        type = world.AddType();
        for (int32_t a = 0; a < 3; ++a)
            MapArmies[static_cast<size_t>(a)].Active = 1;
    }
    void TearDown() override {
        ResetDragState();
        ResetInfoPopups();
        // The panels were created on the window, so they are destroyed while it still exists.
        for (auto& p : panels)
            p.reset();
        window.reset();
        ResetCampaignState();
        SetCampaignServices(previous);
        ShellServices = TShellServices{};
        KeyStates = {};
        party_kit::Uninstall();
        ResetGuiModule();
    }
    // A unit of the army at (row, column) in unit slot s.
    TPersonage& Put(int32_t army, int32_t s, int32_t row, int32_t column, int16_t health = 10) {
        TPersonage& u = ArmyUnit(army, s);
        // The whole slot is overwritten, so a test sets further fields such as the hire category
        // or the debt through the returned reference afterwards.
        u = world.NewUnit(type);
        u.CurHits = health;
        u.FormationRow = row;
        u.FormationPlace = column;
        // A formation cell holds the unit's slot number and 0 when empty, six cells to a row. Row
        // 2 column 2 gives (2 - 1) * 6 + 2 - 1 = 7, which the tests write as 6 + 1; the same spot
        // is place 5 of the panel, so cells and places must not be mixed up. A row or column out
        // of range fills no cell but stays on the unit.
        if (row >= 1 && row <= 3 && column >= 1 && column <= 6)
            MapArmy(army).Formation[(row - 1) * 6 + column - 1] = s;
        // The count is raised to the highest slot used, not to the number of units: a lone unit in
        // slot 13 makes it 13.
        MapArmy(army).UnitCount = static_cast<uint8_t>(std::max<int32_t>(MapArmy(army).UnitCount, s));
        return u;
    }
    // Builds the panel anew, then lays it out, then gives it its army. A second call with the same
    // style destroys the earlier panel, so references to it and to its regions end there.
    TArmyPanel& Panel(uint8_t style, int32_t army) {
        auto& p = panels[style];
        p = std::make_unique<TArmyPanel>();
        CreateArmyPanel(*p, window.get(), style);
        LayoutArmyPanel(*p, 0, 0, 0, 100, 41);
        SetArmyPanelArmy(*p, army);
        return *p;
    }
    // A second panel beside the first, for moves between armies. It has its own entry in the
    // array, so it may share a style with the first, and it starts 400 pixels to the right, past
    // the first one's place 4 at 324.
    TArmyPanel& Second(uint8_t style, int32_t army) {
        auto& p = panels[4];
        p = std::make_unique<TArmyPanel>();
        CreateArmyPanel(*p, window.get(), style);
        LayoutArmyPanel(*p, 0, 400, 0, 100, 41);
        SetArmyPanelArmy(*p, army);
        return *p;
    }
    static TGUI_Object* Region(TArmyPanel& panel, int32_t place) {
        return panel.Slots[static_cast<size_t>(place)].Region.get();
    }
    // Only the pointer's position is written; entering and leaving a region are separate calls
    // that the test has to make.
    static void PointAt(TGUI_Object* region, int32_t dx = 10, int32_t dy = 10) {
        MouseState.GuiX = region->X + dx;
        MouseState.GuiY = region->Y + dy;
    }
    // Presses the left button on a place and moves the pointer 3 pixels: the drag starts.
    static void StartDrag(TArmyPanel& panel, int32_t place) {
        TGUI_Object* r = Region(panel, place);
        PointAt(r);
        ArmySlotEnter(r);
        ArmySlotMouseDown(r);
        KeyStates[KeyIndexLeftButton].Down = 1;
        // The press has stored the position, and the hold handler compares the pointer with it: 2
        // pixels are still a click, 3 start the drag.
        MouseState.GuiX += 3;
        ArmySlotHoldHover(r);
    }
    // Carries the dragged personage onto a place and releases the button there.
    static void DropOn(TArmyPanel& panel, int32_t place) {
        TGUI_Object* r = Region(panel, place);
        // The leave goes to the drop place itself, not to a place hovered earlier in the drag. A
        // test that pointed at another place in between has to leave that one first.
        ArmySlotLeave(r);
        PointAt(r);
        ArmySlotEnter(r);
        KeyStates[KeyIndexLeftButton].Down = 0;
        ArmySlotDrop(r);
    }

    RulesWorld world;
    int32_t type = 0;
    const TCampaignServices* previous = nullptr;
    std::unique_ptr<TGUI_GraphicWindow> window;
    // Entries 0 to 3 belong to the panel styles, entry 4 to the second panel.
    std::unique_ptr<TArmyPanel> panels[5];
};

TEST_F(ArmyPanels, RowStepAndShiftPlaceTheRows) {
    TArmyPanel& panel = Panel(0, 0);
    LayoutArmyPanel(panel, 10, 20, 0, 100, 41);
    EXPECT_EQ(Region(panel, 0)->X, 10);
    EXPECT_EQ(Region(panel, 0)->Y, 20);
    // Each row is shifted 41 pixels from the one above: from x 10, row 2 starts at 51 and row 3 at
    // 92. Along a row the step is 81, so place 4 stands at 334.
    EXPECT_EQ(Region(panel, 5)->X, 51) << "41 right of place 0";
    EXPECT_EQ(Region(panel, 5)->Y, 120) << "100 lower";
    EXPECT_EQ(Region(panel, 4)->X, 10 + 4 * 81);
    EXPECT_EQ(Region(panel, 9)->X, 10 + 82);
    EXPECT_EQ(Region(panel, 9)->Y, 220);
    // A new layout counts from the origin it is given, not from the old positions. A negative row
    // step stacks the rows upwards: 20 - 100 = -80.
    LayoutArmyPanel(panel, 10, 20, 1, -100, 40);
    EXPECT_EQ(Region(panel, 5)->X, 50);
    EXPECT_EQ(Region(panel, 5)->Y, -80) << "100 higher";
}

// The result window's panel draws an experience place under each of its units and none under the empty
// places.
TEST_F(ArmyPanels, TheVictoryPanelDrawsExperiencePlacesUnderItsUnitsOnly) {
    Put(1, 1, 1, 1);
    Put(1, 2, 2, 3);
    TArmyPanel& panel = Panel(ArmyPanelVictory, 1);
    // What was drawn while the panel was built is dropped, so the list below holds the draws of
    // the one update.
    recorded_drawing::ClearDraws();
    UpdateArmyPanel(panel);
    std::vector<std::string> places;
    for (const std::string& draw : interface_pictures::NamedDraws())
        if (draw.find("Exp_Place") != std::string::npos)
            places.push_back(draw.substr(draw.find(" at ")));
    // The experience place begins 4 pixels above the lower edge of the unit's region. Row 2 column
    // 3 is place 6, hence the second expected entry.
    const int32_t below = Region(panel, 0)->Height - 4;
    const std::vector<std::string> expected = {" at (" + std::to_string(Region(panel, 0)->X) + ", " +
                                                   std::to_string(Region(panel, 0)->Y + below) + ") alpha -1",
                                               " at (" + std::to_string(Region(panel, 6)->X) + ", " +
                                                   std::to_string(Region(panel, 6)->Y + below) +
                                                   ") alpha -1"};
    EXPECT_EQ(places, expected);
}

TEST_F(ArmyPanels, WhichUnitsAreShown) {
    Put(1, 1, 1, 1, 0);  // health 0
    Put(1, 2, 2, 3);     // place 6
    Put(1, 3, 1, 6);     // row 1 column 6: no place
    Put(1, 4, 7, 2);     // a broken row: no place
    // This unit is alive and its cell is a real place, so its slot number alone keeps it off the
    // panel.
    Put(1, 13, 3, 3, 9); // slot 13 at place 10
    const struct {
        uint8_t style;
        bool deadShown;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const auto& c : cases) {
        TArmyPanel& panel = Panel(c.style, 1);
        EXPECT_EQ(panel.Slots[0].Personage != nullptr, c.deadShown) << int(c.style);
        EXPECT_EQ(panel.Slots[6].Personage, &ArmyUnit(1, 2)) << int(c.style);
        EXPECT_EQ(panel.Slots[6].UnitSlot, 2);
        EXPECT_EQ(panel.Slots[10].Personage, nullptr) << "slot 13 is never shown";
        int32_t shown = 0;
        for (const TPersSlot& s : panel.Slots)
            shown += s.Personage != nullptr ? 1 : 0;
        // The full count also catches a unit without a place turning up somewhere else: the dead
        // unit and the one at place 6 make two, and without the dead one there is one.
        EXPECT_EQ(shown, c.deadShown ? 2 : 1) << int(c.style);
    }
}

TEST_F(ArmyPanels, ADropOnAnOccupiedPlaceOfTheSameArmySwapsTheCells) {
    Put(0, 1, 1, 3); // the hero at place 2
    Put(0, 2, 2, 2); // place 5
    TArmyPanel& panel = Panel(0, 0);
    StartDrag(panel, 5);
    ASSERT_TRUE(DragState.Active);
    EXPECT_EQ(MapArmy(0).Formation[6 + 1], 0) << "the cell is cleared while dragged";
    DropOn(panel, 2);
    EXPECT_FALSE(DragState.Active);
    // The cells and the units' own row and column have to tell the same story after a swap: cell 2
    // is row 1 column 3, cell 7 is row 2 column 2. The selection follows the dropped unit to place
    // 2.
    EXPECT_EQ(MapArmy(0).Formation[2], 2);
    EXPECT_EQ(MapArmy(0).Formation[6 + 1], 1);
    EXPECT_EQ(ArmyUnit(0, 1).FormationRow, 2);
    EXPECT_EQ(ArmyUnit(0, 1).FormationPlace, 2);
    EXPECT_EQ(ArmyUnit(0, 2).FormationRow, 1);
    EXPECT_EQ(ArmyUnit(0, 2).FormationPlace, 3);
    EXPECT_EQ(panel.Slots[2].Personage, &ArmyUnit(0, 2));
    EXPECT_EQ(panel.Slots[5].Personage, &ArmyUnit(0, 1));
    EXPECT_EQ(panel.Selected, 2);
}

// A personage moved in a panel swaps the story scene's figures of its two places; a place the figure
// table does not hold, or an empty table, is left alone.
TEST_F(ArmyPanels, AMoveSwapsTheStorySceneFiguresOfTheTwoPlaces) {
    struct Case {
        size_t figures;
        int32_t atTwo, atFive; // the unit types at places 2 and 5 afterwards; -1 no figure
    };
    // With six figures both places exist and types 5 and 7 change over. With three, place 5 is
    // past the end, so the figure at place 2 keeps type 5 and the table does not grow. With none
    // there is nothing to swap.
    for (const Case& c : {Case{6, 7, 5}, Case{3, 5, -1}, Case{0, -1, -1}}) {
        EventSpeakerFigures.assign(c.figures, TPersRenderAnimationData{});
        if (c.figures > 2)
            EventSpeakerFigures[2].UnitType = 5;
        if (c.figures > 5)
            EventSpeakerFigures[5].UnitType = 7;
        // The pass before left the two units swapped, so both are put back at their starting
        // places.
        Put(0, 1, 1, 3); // the hero at place 2
        Put(0, 2, 2, 2); // place 5
        TArmyPanel& panel = Panel(0, 0);
        StartDrag(panel, 5);
        ASSERT_TRUE(DragState.Active);
        DropOn(panel, 2);
        ASSERT_EQ(EventSpeakerFigures.size(), c.figures);
        EXPECT_EQ(c.figures > 2 ? EventSpeakerFigures[2].UnitType : -1, c.atTwo) << c.figures;
        EXPECT_EQ(c.figures > 5 ? EventSpeakerFigures[5].UnitType : -1, c.atFive) << c.figures;
    }
    EventSpeakerFigures.clear();
}

TEST_F(ArmyPanels, TheHeroMovesInsideItsArmyButCannotLeaveIt) {
    Put(0, 1, 1, 1);
    TArmyPanel& hero = Panel(0, 0);
    TArmyPanel& garrison = Second(1, 2);
    StartDrag(hero, 0);
    ASSERT_TRUE(DragState.Active);
    // The place is empty, so the refusal comes from who is being carried and not from a unit
    // standing there.
    TGUI_Object* target = Region(garrison, 3);
    PointAt(target);
    ArmySlotEnter(target);
    EXPECT_EQ(garrison.Hovered, -1) << "PersMove_Hero refuses the place";
    EXPECT_TRUE(garrison.Slots[3].Flags & PersSlotRefused);
    EXPECT_EQ(SharedHint().Owner, target);
    KeyStates[KeyIndexLeftButton].Down = 0;
    ArmySlotDrop(target);
    EXPECT_TRUE(DragState.Active) << "a refused drop keeps the personage on the pointer";
    EXPECT_EQ(ArmyUnit(2, 1).Index, 0);
    // The refused place was entered by hand, so it is left by hand before the pointer goes back to
    // the hero's own panel.
    ArmySlotLeave(target);
    DropOn(hero, 4);
    EXPECT_FALSE(DragState.Active);
    EXPECT_EQ(MapArmy(0).Formation[4], 1);
    EXPECT_EQ(MapArmy(0).Formation[0], 0);
}

TEST_F(ArmyPanels, AMoveIntoAnotherArmyTakesItsFirstFreeSlot) {
    // The map's hero panel shows the hero army's values again after the move.
    TGUI_Label gold(nullptr);
    MapInterfacePanels.Gold = &gold;
    MapArmy(0).Gold = 123;
    Put(0, 1, 1, 1);
    Put(0, 2, 1, 2).HireCategory = THireCategory::Mercenary; // a mercenary may leave
    Put(2, 1, 1, 1);
    TArmyPanel& hero = Panel(0, 0);
    TArmyPanel& garrison = Second(1, 2);
    StartDrag(hero, 1);
    DropOn(garrison, 3);
    EXPECT_FALSE(DragState.Active);
    // Slot 1 of the garrison is taken, so the newcomer gets slot 2, and the cell of place 3 holds
    // that new number rather than the one it had in the hero's army.
    EXPECT_EQ(ArmyUnit(2, 2).Index, type);
    EXPECT_EQ(ArmyUnit(2, 2).HireCategory, THireCategory::Mercenary);
    EXPECT_EQ(MapArmy(2).Formation[3], 2);
    EXPECT_EQ(ArmyUnit(0, 2).Index, 0) << "the source slot is emptied";
    EXPECT_EQ(MapArmy(0).Formation[1], 0);
    EXPECT_EQ(garrison.Slots[3].Personage, &ArmyUnit(2, 2));
    EXPECT_EQ(gold.GetText(), u"123");
    // The label lives on this function's stack, so the global pointer to it is cleared before the
    // function returns; TearDown would come too late.
    MapInterfacePanels = TMapInterfacePanels();
}

TEST_F(ArmyPanels, ADropIntoAFullArmyPutsThePersonageBack) {
    Put(0, 1, 1, 1);
    Put(0, 2, 1, 2).HireCategory = THireCategory::Mercenary;
    // Fifteen units fill every slot, but only the first five stand in the formation; the rest get
    // row 0 and no cell. The place dropped on is therefore free and the lack of a slot alone stops
    // the move. Unlike a refused place, this ends the drag at once.
    for (int32_t s = 1; s <= 15; ++s)
        Put(2, s, s <= 5 ? 1 : 0, s <= 5 ? s : 0);
    TArmyPanel& hero = Panel(0, 0);
    TArmyPanel& garrison = Second(1, 2);
    StartDrag(hero, 1);
    DropOn(garrison, 5); // an empty place of a full army
    EXPECT_FALSE(DragState.Active);
    EXPECT_EQ(MapArmy(0).Formation[1], 2) << "back in its cell";
    EXPECT_EQ(hero.Slots[1].Personage, &ArmyUnit(0, 2));
    EXPECT_EQ(ArmyUnit(0, 2).HireCategory, THireCategory::Mercenary);
    EXPECT_EQ(MapArmy(2).Formation[6 + 1], 0);
}

TEST_F(ArmyPanels, AnExchangeIsRefusedOnlyAtFullSupport) {
    for (const bool full : {true, false}) {
        Put(0, 1, 1, 1);
        Put(0, 2, 1, 2).HireCategory = THireCategory::Mercenary; // a mercenary of the hero
        Put(2, 1, 1, 1).HireCategory = THireCategory::Recruit;   // a recruit of the garrison
        // Support 0 means the hero's army has no room left for the recruit that would come over in
        // exchange for the mercenary; with 5 there is room.
        MapArmy(0).Support = full ? 0 : 5;
        TArmyPanel& hero = Panel(0, 0);
        TArmyPanel& garrison = Second(1, 2);
        StartDrag(hero, 1);
        ASSERT_TRUE(DragState.Active);
        TGUI_Object* target = Region(garrison, 0);
        PointAt(target);
        ArmySlotEnter(target);
        EXPECT_EQ(garrison.Hovered, full ? -1 : 0) << full;
        KeyStates[KeyIndexLeftButton].Down = 0;
        ArmySlotDrop(target);
        if (full) {
            // The refused drop leaves the mercenary on the pointer; a click on the same place then
            // ends the drag and sends him home.
            ArmySlotClick(target);
            EXPECT_FALSE(DragState.Active);
            EXPECT_EQ(ArmyUnit(0, 2).HireCategory, THireCategory::Mercenary) << "put back";
        } else {
            EXPECT_FALSE(DragState.Active);
            EXPECT_EQ(ArmyUnit(0, 2).HireCategory, THireCategory::Recruit) << "the recruit came over";
            EXPECT_EQ(ArmyUnit(2, 1).HireCategory, THireCategory::Mercenary) << "the mercenary went over";
            // The two units trade slots as well as places, so the cells keep their numbers: slot 2
            // of the hero's army now holds the recruit and slot 1 of the garrison the mercenary.
            EXPECT_EQ(MapArmy(0).Formation[1], 2);
            EXPECT_EQ(MapArmy(2).Formation[0], 1);
        }
        ResetDragState();
    }
}

TEST_F(ArmyPanels, PaymentUsesThePlayerArmysGold) {
    const struct {
        int32_t debt, gold;
        bool paid;
    } cases[] = {{50, 50, false}, {49, 50, true}, {0, 10, true}};
    for (const auto& c : cases) {
        Put(2, 1, 1, 1).Debt = static_cast<int16_t>(c.debt);
        MapArmy(0).Gold = c.gold;
        MapArmy(2).Gold = 0;
        TArmyPanel& garrison = Panel(1, 2);
        TGUI_Object button(nullptr);
        BindGarrisonPanel(garrison, &button);
        PointAt(Region(garrison, 0));
        ArmySlotEnter(Region(garrison, 0));
        ArmySlotMouseDown(Region(garrison, 0));
        EXPECT_EQ(button.Enabled, c.debt > 0 && c.debt < c.gold) << c.debt;
        // Called even when the button is disabled, so the first case shows that the payment checks
        // the gold by itself.
        PaySelectedPersonage(&button);
        EXPECT_EQ(MapArmy(0).Gold, c.paid ? c.gold - c.debt : c.gold) << c.debt;
        EXPECT_EQ(ArmyUnit(2, 1).Debt, c.paid ? 0 : c.debt) << c.debt;
        EXPECT_EQ(MapArmy(2).Gold, 0) << "the garrison's gold is never touched";
    }
}

// Outside the tent and the building window the dismissed member's items go to the bag (the building
// window's trade tab takes them into its army list: its own tests).
TEST_F(ArmyPanels, WithoutAScreenOnTopDismissedItemsGoToTheBag) {
    const int32_t ring = world.AddItem(TItemType::Ring, [](TItems& item) { item.Image = 1; });
    MapArmy(0).BagCount = 0;
    ArmyItems[0] = TIntArray{0};
    Put(0, 1, 1, 1);
    Put(0, 2, 1, 2).Item[4] = ring;
    TArmyPanel& hero = Panel(0, 0);
    TGUI_Object button(nullptr);
    BindArmyPanel(hero, &button);
    PointAt(Region(hero, 1));
    ArmySlotEnter(Region(hero, 1));
    ArmySlotMouseDown(Region(hero, 1));
    ASSERT_TRUE(button.Enabled);
    DismissSelectedPersonage(&button);
    EXPECT_EQ(ArmyUnit(0, 2).Index, 0);
    EXPECT_EQ(hero.Slots[1].Personage, nullptr);
    EXPECT_EQ(hero.Selected, -1);
    ASSERT_EQ(MapArmy(0).BagCount, 1);
    // The first item of the bag stands at index 1, after the filler.
    EXPECT_EQ(ArmyItems[0][1], ring);
    // The button is local and the panel lives on until TearDown, so the panel must let go of it
    // here.
    hero.DismissButton = nullptr;
}

TEST_F(ArmyPanels, ARightHoldOpensThePopUpInEveryStyleALeftDragStartsOnlyInStylesZeroAndOne) {
    CreatePersonageInfoWindow();
    Put(1, 1, 1, 1);
    for (uint8_t style = 0; style <= 3; ++style) {
        TArmyPanel& panel = Panel(style, 1);
        TGUI_Object* r = Region(panel, 0);
        // The portrait's visibility is the sign that the pop-up opened, so it is hidden again for
        // each style; otherwise the first style's pop-up would pass for the others.
        PersonageInfoPopup->Portrait->Visible = false;
        PointAt(r);
        ArmySlotEnter(r);
        KeyStates[KeyIndexRightButton].Down = 1;
        ArmySlotHoldHover(r);
        KeyStates[KeyIndexRightButton].Down = 0;
        EXPECT_TRUE(PersonageInfoPopup->Portrait->Visible) << int(style);

        // Left: pressed, then 2 pixels (no drag), then 3 pixels.
        if (r->OnMouseDown != nullptr)
            r->OnMouseDown(r);
        else
            panel.PressX = MouseState.GuiX, panel.PressY = MouseState.GuiY;
        KeyStates[KeyIndexLeftButton].Down = 1;
        MouseState.GuiX += 2;
        ArmySlotHoldHover(r);
        EXPECT_FALSE(DragState.Active) << int(style);
        MouseState.GuiX += 1;
        ArmySlotHoldHover(r);
        EXPECT_EQ(DragState.Active != 0, style <= 1) << int(style);
        KeyStates[KeyIndexLeftButton].Down = 0;
        // Styles 0 and 1 now carry the unit with its cell emptied. Putting it back restores cell
        // 0, so the check below holds for all four styles and the next one starts without a drag.
        if (DragState.Active)
            DropDragItem(DragState, true);
        EXPECT_EQ(MapArmy(1).Formation[0], 1);
    }
}

TEST_F(ArmyPanels, AUnitFromAHireWidgetSlidesInFor400Milliseconds) {
    TArmyPanel& panel = Panel(0, 0);
    LayoutArmyPanel(panel, 100, 100, 0, 100, 41);
    Put(0, 1, 1, 1);
    TPersSlot hire;
    CreatePersonageIcon(hire, nullptr, PersSlotHire);
    SetSlotWidgetPos(hire, 500, 300);
    // The clock is set before the slot is filled, because the slide counts from that moment.
    party_kit::SetNow(1000);
    FillArmyPanelSlot(panel, 0, 1, &hire);
    TPersSlot& place = panel.Slots[0];
    ASSERT_TRUE(place.Flags & PersSlotSliding);
    int32_t dx = 0, dy = 0;
    SlideOffset(place, 1000, dx, dy);
    // The offset runs from the place to the hire widget: 500 - 100 = 400 across and 300 - 100 =
    // 200 down, the full way at the start. It is still not zero at 1399 and gone at 1400.
    EXPECT_EQ(dx, 400);
    EXPECT_EQ(dy, 200);
    SlideOffset(place, 1399, dx, dy);
    EXPECT_NE(dx, 0);
    SlideOffset(place, 1400, dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // Asking for the offset at the end of the slide is what clears the flag; no other call comes
    // between.
    EXPECT_FALSE(place.Flags & PersSlotSliding);
}

} // namespace
