// The battle screen's head-up display: the turn queue's order, glide and slide-in, the unit panels'
// texts and icons, and the pictures of the action bar's slots.
#include "engine/ini_file.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "game/battle/battle_unit.h"
#include "game/battleview/battle_action_bar.h"
#include "game/battleview/battle_hud.h"
#include "game/battleview/battle_orders.h"
#include "game/battleview/battle_turn_queue.h"
#include "game/battleview/battle_unit_panels.h"
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/shared_resources.h"
#include "gui/gui_drawing.h"
#include "gui/gui_graphic_window.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "tests/support/hint_fixture.h"
#include "tests/support/recorded_drawing.h"
#include "tests/support/screen_driver.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace {

// Three fixtures build a small battle with TBattleBuilder, copy it into the global BattleState and
// then check what the display code makes of it. The queue tests drive time by hand through
// GameClockProc, so portrait positions can be checked to the pixel. The panel tests draw on a
// recording device and read back texts, colours and draw positions. The slot tests put the bar's
// buttons on a real window and click them through scripted frames. Since the display's state is
// global, each fixture resets it around every test.
int32_t clockNow = 1000;

// Two units of side 1 and one of side 2 stand in the battle. RebuildTurnQueue settles the order
// and AnimateTurnQueue moves the portraits by the time passed since the frame before, so a test
// has to advance clockNow between frames to see movement.
class TurnQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        clockNow = 1000;
        // The clock variable lives at namespace scope, so this lambda needs no capture and a test
        // moves time simply by adding to clockNow.
        GameClockProc = [](bool) { return static_cast<uint32_t>(clockNow); };
        b.Place(1, 1, -2, 2);
        b.Place(1, 2, -2, 4);
        b.Place(2, 1, 2, 3);
        BattleState = b.State();
    }
    void TearDown() override {
        ResetTurnQueue();
        // The hook goes back to null so that later tests do not run on this fixture's stopped
        // clock.
        GameClockProc = nullptr;
        ResetBattleView();
    }

    // The initiatives of units 1.1, 1.2 and 2.1, from which the battle rules give their order scores.
    static void Initiatives(int16_t first, int16_t second, int16_t enemy) {
        const std::pair<std::pair<int32_t, int32_t>, int16_t> values[] = {
            {{1, 1}, first}, {{1, 2}, second}, {{2, 1}, enemy}};
        for (const auto& [unit, initiative] : values) {
            TPersonage& u = BattleState.Unit(unit.first, unit.second);
            // Parameters are numbered from one and the arrays from zero, hence the minus one. Both
            // arrays get the same value, so the score does not depend on which of them is read.
            u.Stat[prInitiative - 1] = initiative;
            u.ActiveParams[prInitiative - 1] = initiative;
        }
    }
    // The visible entries in queue order as "side.slot".
    static std::string Order() {
        std::string text;
        // Hidden entries are skipped, so a dead unit that still has its entry does not show up in
        // the text.
        for (const TTurnQueueEntry& e : TurnQueue)
            if (e.Visible)
                text += (text.empty() ? "" : " ") + std::to_string(e.Side) + "." + std::to_string(e.Slot);
        return text;
    }
    static const TTurnQueueEntry& Entry(int32_t side, int32_t slot) {
        for (const TTurnQueueEntry& e : TurnQueue)
            if (e.Side == side && e.Slot == slot)
                return e;
        // ADD_FAILURE marks the test as failed but does not leave the function, so a reference
        // still has to be returned.
        ADD_FAILURE() << "no entry " << side << "." << slot;
        return TurnQueue.front();
    }
    // Rebuilds, then runs frames until every portrait stands at its place.
    void Settle() {
        RebuildTurnQueue();
        // A hundred frames of 50 ms make 5000 ms. At a fifth of a pixel a millisecond that is
        // enough for 1000 pixels, far more than the longest way a portrait has to go here.
        for (int i = 0; i < 100; ++i) {
            AnimateTurnQueue();
            clockNow += 50;
        }
    }
    TBattleBuilder b;
};

TEST_F(TurnQueueTest, EntriesAreOrderedByScoreAndPlacedDownTheLeftEdge) {
    Initiatives(1, 20, 10);
    Settle();
    EXPECT_EQ(Order(), "1.2 2.1 1.1");
    // The first place is at 46 and the later ones are 102 pixels apart, counted from 96: 96 + 102
    // = 198 for the second and 96 + 204 = 300 for the third.
    EXPECT_EQ(Entry(1, 2).Y, 46);
    EXPECT_EQ(Entry(2, 1).Y, 96 + 102);
    EXPECT_EQ(Entry(1, 1).Y, 96 + 204);
    for (const TTurnQueueEntry& e : TurnQueue)
        EXPECT_EQ(e.X, 4);
    // A unit whose next turn lies further ahead loses 100,000 a turn.
    BattleState.Unit(1, 2).ReadyTurn = BattleState.CurTurn + 1;
    // The loss of a turn outweighs the initiative: unit 1.2 with 20 now stands behind unit 1.1
    // with 1.
    Settle();
    EXPECT_EQ(Order(), "2.1 1.1 1.2");
    // A unit that waited comes after those that have not.
    BattleState.Unit(2, 1).Waited = 1;
    // Waiting costs more than the initiative lead of 10 over 1, but less than a whole turn, so
    // unit 2.1 lands between the other two.
    Settle();
    EXPECT_EQ(Order(), "1.1 2.1 1.2");
}

TEST_F(TurnQueueTest, ANewPortraitSlidesInFromTheLeftAtAFifthOfAPixelAMillisecond) {
    Initiatives(3, 2, 1);
    RebuildTurnQueue();
    // The first frame only puts the new portrait at its starting point, already at its final
    // height; the way is measured from this moment.
    AnimateTurnQueue();
    const TTurnQueueEntry& first = Entry(1, 1);
    EXPECT_EQ(first.X, QueueSlideInX);
    EXPECT_EQ(first.Y, 46);
    // 124 pixels to go: 620 ms.
    clockNow += 310;
    // 310 ms at a fifth of a pixel give 62 pixels, half of the 124.
    AnimateTurnQueue();
    EXPECT_EQ(first.X, QueueSlideInX + 62);
    clockNow += 300;
    AnimateTurnQueue();
    // After 610 ms the portrait has gone 122 of its 124 pixels, so it stands 2 short of the edge
    // position 4. The next 10 ms bring exactly the missing 2.
    EXPECT_EQ(first.X, 2);
    clockNow += 10;
    AnimateTurnQueue();
    EXPECT_EQ(first.X, 4);
    EXPECT_EQ(first.Y, 46);
}

TEST_F(TurnQueueTest, AUnitThatActedSlidesInBelowWhileTheOthersGlideUp) {
    Initiatives(3, 2, 1);
    Settle();
    ASSERT_EQ(Order(), "1.1 1.2 2.1");
    // The first unit acted: its next turn is the following one.
    BattleState.Unit(1, 1).ReadyTurn = BattleState.CurTurn + 1;
    // Only the order is rebuilt here, without Settle, so that the movement can be watched from its
    // first frame.
    RebuildTurnQueue();
    EXPECT_EQ(Order(), "1.2 2.1 1.1");
    AnimateTurnQueue();
    const TTurnQueueEntry& acted = Entry(1, 1);
    // A portrait that drops back in the queue does not travel down past the others. It starts
    // again left of the edge, at the height of its new place.
    EXPECT_EQ(acted.X, QueueSlideInX);
    EXPECT_EQ(acted.Y, 96 + 204);
    // The second unit glides from 198 up to 46 (152 pixels, 760 ms) without leaving the edge.
    const TTurnQueueEntry& second = Entry(1, 2);
    clockNow += 380;
    // 380 ms give 76 pixels, so the portrait is halfway at 122; the second 380 ms bring it to 46.
    AnimateTurnQueue();
    EXPECT_EQ(second.X, 4);
    EXPECT_EQ(second.Y, 198 - 76);
    clockNow += 380;
    AnimateTurnQueue();
    EXPECT_EQ(second.Y, 46);
}

TEST_F(TurnQueueTest, ADeadUnitsPortraitLeavesTheQueue) {
    Initiatives(3, 2, 1);
    Settle();
    // Having no hits left is what makes the unit dead for the queue; no other field is changed.
    BattleState.Unit(1, 2).CurHits = 0;
    Settle();
    EXPECT_EQ(Order(), "1.1 2.1");
    // The dead unit's entry stays in the list, only hidden and with the dead score. Places are
    // counted over the visible entries, so unit 2.1 moves up from 300 to 198.
    EXPECT_EQ(TurnQueue.size(), 3u);
    EXPECT_FALSE(Entry(1, 2).Visible);
    EXPECT_EQ(Entry(1, 2).Score, DeadUnitScore);
    EXPECT_EQ(Entry(2, 1).Y, 198);
    // Once the battle is over the queue stays as it is.
    BattleState.BattleOver = 1;
    BattleState.Unit(2, 1).CurHits = 0;
    // Unit 2.1 has no hits left now, yet the rebuild keeps it visible because the battle is over.
    RebuildTurnQueue();
    EXPECT_EQ(Order(), "1.1 2.1");
}

TEST_F(TurnQueueTest, ThePartitionSortOrdersAnyScoresHighestFirst) {
    // The lists cover the empty and the single case, both orders of a pair, equal scores, a fully
    // reversed run and a mix with negative and repeated values.
    const std::vector<std::vector<int32_t>> cases = {{},
                                                     {5},
                                                     {1, 2},
                                                     {2, 1},
                                                     {3, 3, 3},
                                                     {1, 2, 3, 4, 5, 6, 7},
                                                     {9, -4, 9, 0, 17, -100000000, 3, 3, 12, 1}};
    for (const std::vector<int32_t>& values : cases) {
        ClearTurnQueue();
        for (int32_t v : values) {
            TTurnQueueEntry e;
            e.Score = v;
            TurnQueue.push_back(std::move(e));
        }
        // Both bounds are inclusive. The empty list gives 0 and -1, so the sort has to accept an
        // upper bound below the lower one.
        SortTurnQueue(0, static_cast<int32_t>(TurnQueue.size()) - 1);
        std::vector<int32_t> sorted;
        for (const TTurnQueueEntry& e : TurnQueue)
            sorted.push_back(e.Score);
        std::vector<int32_t> expected = values;
        // The standard sort gives the reference order. Only scores are compared, so the order
        // among entries with equal scores is left open.
        std::sort(expected.begin(), expected.end(), std::greater<>());
        EXPECT_EQ(sorted, expected);
    }
}

// The panels are filled through ShowUnitPanel and read back from the recording device. The icons
// get distinct sprite numbers, 77 for no weapon, 78 for health and 90 for the sword and dagger, so
// that a wrong choice shows in the number.
class PanelTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorded_drawing::Install();
        recorded_drawing::AddFont(5, 8, 0, 16);
        // The panels draw while the interface's scene renders; the icons are sprites of their own.
        MainRender->CurrentScene = 0;
        for (int32_t icon : {77, 78, 90})
            recorded_drawing::AddSprite(icon, 24, 24);
        // The panels ask for interface font 27, which is pointed at the recorded font 5 added
        // above.
        UIFonts[27] = 5;
        // The resets come before the assignments below, which would otherwise be wiped out again.
        ResetBattleView();
        ClearUnitPanels();
        ResetBonusSpellTables();
        ResetSharedResources();
        SharedSprites.NoIcon = 77;
        UnitPanelArt.HealthIcon = 78;
        for (TUnitPanel& p : UnitPanels) {
            // The texts print into sprites of their own, so each panel needs both before it is
            // first shown.
            p.HealthText = GuiSpriteAdd(MainRender);
            p.AttackText = GuiSpriteAdd(MainRender);
        }
        TBonusTTX& sword = Bonuses[1][1];
        sword.Kind = static_cast<uint8_t>(TBonusType::bSwordDagger);
        sword.WindowIcon = 90;
        // A weapon kind is looked up in two steps: BonusIndex turns the kind into a place, and
        // Bonuses at that place holds the pictures. Without this entry the icon 90 would not be
        // found.
        BonusIndex[sword.Kind] = TBonusPlace{1, 1};
        b.Place(1, 1, -2, 2);
        b.Place(2, 1, 2, 3);
        BattleState = b.State();
    }
    void TearDown() override {
        UnitPanels = {};
        UnitPanelArt = {};
        ResetBonusSpellTables();
        ResetSharedResources();
        ResetBattleView();
        ResetRenderGlue();
        recorded_drawing::Uninstall();
    }
    static std::u16string Printed(int32_t sprite) {
        // A sprite the device does not know gives a question mark, which differs from the text of
        // a sprite that was printed empty.
        return recorded_drawing::Sprite(sprite) != nullptr ? recorded_drawing::Text(sprite) : u"?";
    }
    TBattleBuilder b;
};

// Both numbers print black on the light panel: the attack once printed in the pale label colour, which the
// light panel made unreadable.
TEST_F(PanelTextTest, TheAttackPrintsBlackBesideTheHealth) {
    for (const uint8_t action : {acMelee, acShoot}) {
        TPersonage& unit = BattleState.Unit(2, 1);
        unit.MainAction = action;
        unit.Stat[2] = 6;
        unit.Stat[3] = 4;
        unit.CurHits = 12;
        // The arguments are the panel, then the unit's side and slot. Panels are numbered from
        // one, so panel 2 is UnitPanels[1].
        ShowUnitPanel(2, 2, 1, true);
        const int32_t health = UnitPanels[1].HealthText;
        const int32_t attack = UnitPanels[1].AttackText;
        // The colour says something only when text was printed, so the test stops here if either
        // one is empty.
        ASSERT_FALSE(recorded_drawing::Text(health).empty());
        ASSERT_FALSE(recorded_drawing::Text(attack).empty());
        EXPECT_EQ(recorded_drawing::Color(health), PanelTextColor);
        EXPECT_EQ(recorded_drawing::Color(attack), PanelTextColor) << static_cast<int>(action);
    }
}

TEST_F(PanelTextTest, HealthAndAttackOrManaWithTheirIcons) {
    struct Case {
        const char* name;
        uint8_t action;
        TBonusType weapon;
        // The blow goes to Stat[2] and the shot to Stat[3]. They differ in every row, so a panel
        // that read the wrong one would print the wrong number.
        int16_t blow, shot, hits, mana;
        std::u16string health, attack;
        int32_t attackIcon;
    };
    const Case cases[] = {
        {"a melee unit with sword and dagger strikes twice", acMelee, TBonusType::bSwordDagger, 7, 2, 15, 0,
         u"15", u"7x2", 90},
        {"a melee unit without a weapon kind", acMelee, TBonusType::NoBonus, 5, 2, 9, 0, u"9", u"5", 77},
        {"an archer shows its shot", acShoot, TBonusType::NoBonus, 5, 3, 11, 0, u"11", u"3", 77},
        {"a caster shows its mana", acAbilityCell, TBonusType::NoBonus, 5, 3, 8, 24, u"8", u"24", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPersonage& unit = BattleState.Unit(2, 1);
        unit.MainAction = c.action;
        // The weapon kind sits in UnitBonus[2]. The sword and dagger doubles the blow, so 7 prints
        // as 7x2 with icon 90; NoBonus leaves the plain number with icon 77. A caster has no
        // attack icon, which is -1.
        unit.UnitBonus[2] = static_cast<uint8_t>(c.weapon);
        unit.Stat[2] = c.blow;
        unit.Stat[3] = c.shot;
        unit.CurHits = c.hits;
        unit.CurMana = c.mana;
        ShowUnitPanel(2, 2, 1, true);
        EXPECT_EQ(Printed(UnitPanels[1].HealthText), c.health);
        EXPECT_EQ(Printed(UnitPanels[1].AttackText), c.attack);
        EXPECT_EQ(UnitPanels[1].AttackIcon, c.attackIcon);
        EXPECT_EQ(UnitPanels[1].HealthIcon, 78);
    }
    // An empty panel keeps its texts.
    ShowUnitPanel(2, -1, -1, false);
    BattleState.Unit(2, 1).CurHits = 3;
    UpdatePanelTexts(2);
    EXPECT_EQ(Printed(UnitPanels[1].HealthText), u"8");
}

// Whether the draws hold the sprite at (x, y) (any scene, any alpha).
bool DrawnAt(int32_t sprite, int32_t x, int32_t y) {
    // The spaces around the numbers make the match exact: a search for sprite 5 does not find
    // sprite 55.
    const std::string what =
        " sprite " + std::to_string(sprite) + " at (" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    for (const std::string& d : recorded_drawing::Draws())
        if (d.find(what) != std::string::npos)
            return true;
    return false;
}

TEST_F(PanelTextTest, ThePanelsDrawInTheirCornersAndAnEmptyPanelShowsItsEmptyFrame) {
    const int32_t savedWidth = GuiWidth;
    // The right panel is placed from the screen's width, so the width is fixed for the test and
    // put back at the end.
    GuiWidth = 1024;
    // Each side has two frames, the first for an own unit and the second for an enemy. Unit 1.1 on
    // the left therefore draws 50, and unit 2.1 on the right draws 53.
    UnitPanelArt.FrameLeft = {50, 51};
    UnitPanelArt.FrameRight = {52, 53};
    UnitPanelArt.EmptyLeft = 54;
    UnitPanelArt.EmptyRight = 55;
    for (int32_t sprite = 50; sprite <= 55; ++sprite)
        recorded_drawing::AddSprite(sprite, 140, 200);
    UnitPanelArt.HealthGreen = 60;
    UnitPanelArt.HealthRed = 61;
    UnitPanelArt.HealthGray = 62;
    for (int32_t sprite = 60; sprite <= 62; ++sprite)
        recorded_drawing::AddSprite(sprite, 128, 12);
    for (TUnitPanel& p : UnitPanels) {
        p.HealthLine = 60;
        p.WoundLine = 61;
        p.LostLine = 62;
    }
    ShowUnitPanel(1, 1, 1, true);
    // Earlier draws are dropped so that only those of the next call can satisfy the checks.
    recorded_drawing::ClearDraws();
    DrawUnitPanels();
    const TUnitPanel& left = UnitPanels[0];
    EXPECT_TRUE(DrawnAt(50, 0, 0)) << "the own side's frame";
    EXPECT_TRUE(DrawnAt(78, 4, 146)) << "the health icon";
    EXPECT_TRUE(DrawnAt(77, 62, 146)) << "the attack icon";
    EXPECT_TRUE(DrawnAt(60, 6, 182)) << "the health bar";
    EXPECT_TRUE(DrawnAt(left.HealthText, 38, 151));
    EXPECT_TRUE(DrawnAt(left.AttackText, 98, 151));
    EXPECT_TRUE(DrawnAt(55, 1024 - 140, 0)) << "the right panel is empty";

    ShowUnitPanel(2, 2, 1, true);
    recorded_drawing::ClearDraws();
    DrawUnitPanels();
    const TUnitPanel& right = UnitPanels[1];
    EXPECT_TRUE(DrawnAt(53, 1024 - 140, 0)) << "the enemy's frame, right copy";
    // The right panel's contents keep the left panel's layout, moved by 1024 - 132 = 892: the
    // health icon goes from 4 to 896, the bar from 6 to 898 and the texts from 38 and 98 to 930
    // and 990. The frame itself starts at 884.
    EXPECT_TRUE(DrawnAt(78, 1024 - 128, 146));
    EXPECT_TRUE(DrawnAt(60, 1024 - 126, 182));
    EXPECT_TRUE(DrawnAt(right.HealthText, 1024 - 94, 151));
    EXPECT_TRUE(DrawnAt(right.AttackText, 1024 - 34, 151));
    GuiWidth = savedWidth;
}

TEST_F(PanelTextTest, SlotPicturesComeFromTheSharedIconsTheStanceBonusTheSpellAndThePotion) {
    // Three pictures belong to each command, in the order normal, hover, pressed: 10 to 12 for
    // waiting and 13 to 15 for retreating.
    SharedSprites.Abilities = {10, 11, 12, 13, 14, 15};
    TBonusTTX& stance = Bonuses[2][1];
    stance.Kind = static_cast<uint8_t>(TBonusType::Terrible);
    stance.SimpleIcon = 20;
    stance.LightenIcon = 21;
    stance.PuttedIcon = 22;
    BonusIndex[stance.Kind] = TBonusPlace{2, 1};
    TSpell& spell = TBattleBuilder::DefineSpell(3);
    spell.Icon = 30;
    spell.PuttedIcon = 31;
    spell.LightenIcon = 32;
    TBattleBuilder::DefineItem(5, static_cast<uint8_t>(TItemType::Potion));
    Items[5].Image = 1;
    ItemIcons = {0, 40};

    TPersonage& unit = BattleState.Unit(1, 1);
    unit.StanceListCount = 2;
    unit.StanceList[0] = stance.Kind;
    unit.StanceList[1] = static_cast<uint8_t>(TBonusType::pTerrible); // no pictures loaded
    // The book counts from zero and the slot values from one, so ability 2 finds spell 3 here
    // while ability 1 finds an empty place.
    unit.SpellBook[1][0] = 3;
    unit.BeltCount = 2;
    // A potion is reached in several steps: slot value 1 reads Belt[0], which is 2; that potion
    // place is Item[9], holding item 5; its Image 1 picks ItemIcons[1], which is 40.
    unit.Belt[0] = 2;
    unit.Belt[1] = 3; // not a potion place
    unit.Item[9] = 5;

    struct Case {
        const char* name;
        uint8_t kind;
        int32_t value;
        TActionSlotSources expected;
    };
    // A disabled button is made from the pressed picture, so both numbers agree in each row. A
    // potion has a single icon for every state and sets the item flag; a slot that leads nowhere
    // gives -1 throughout.
    const Case cases[] = {
        {"wait", askWait, 0, {10, 12, 11, 12, false}},
        {"retreat", askRetreat, 0, {13, 15, 14, 15, false}},
        {"stance", askStance, 1, {20, 22, 21, 22, false}},
        {"a stance without pictures shows the wait pictures", askStance, 2, {10, 12, 11, 12, false}},
        {"a stance beyond the list", askStance, 3, {-1, -1, -1, -1, false}},
        {"ability", askAbility, 2, {30, 31, 32, 31, false}},
        {"an empty book place", askAbility, 1, {-1, -1, -1, -1, false}},
        {"potion", askItem, 1, {40, 40, 40, 40, true}},
        {"a belt entry naming no potion place", askItem, 2, {-1, -1, -1, -1, false}},
        {"empty", 0, 0, {-1, -1, -1, -1, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TActionSlot slot;
        slot.Kind = c.kind;
        slot.Value = c.value;
        const TActionSlotSources s = ActionSlotSourcesOf(unit, slot);
        EXPECT_EQ(s.Normal, c.expected.Normal);
        EXPECT_EQ(s.Pressed, c.expected.Pressed);
        EXPECT_EQ(s.Hover, c.expected.Hover);
        EXPECT_EQ(s.DisabledSource, c.expected.DisabledSource);
        EXPECT_EQ(s.ItemIcon, c.expected.ItemIcon);
    }
    ItemIcons.clear();
    ClearBattleContent();
}

// The bar's buttons on a window of the window layer, clicked and pointed at through it.
class ActionSlotScreenTest : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        hint_fixture::Install();
        MainRender = Render;
        ResetBattleView();
        CreateHintSlots(1);
        SetLanguageKeys("eng");
        TextsIni.Clear();
        // The keys end in the language suffix that matches the language chosen just above; with
        // other keys the hints would have no text.
        TextsIni.LoadFromText("[Hints]\r\nBattleActions_Wait_Eng=Wait\r\nRetreatInBattle_Eng=Retreat\r\n");
        window = new TGUI_GraphicWindow(Render, "Bar_Window");
        window->Handler = [](int32_t, TGUI_Window*) {};
        CreateActionSlots(window);
        OpenRoot(window);
        TPersonage& unit = b.Place(1, 1, -2, 2);
        unit.StanceListCount = 1;
        unit.StanceList[0] = static_cast<uint8_t>(TBonusType::Terrible);
        b.Place(2, 1, 2, 3);
        BattleState = b.State();
        CurrentAction = TBattleAction{};
        CurrentAction.Army = CurrentAction.Unit = 1;
        BattleTurnState = TBattleTurnState::AwaitsOrder;
    }
    void TearDown() override {
        // The window is closed and taken off the stack first, then the slots are freed while the
        // window still exists, and only then is the window deleted.
        TGUI_Window::Close(window);
        WindowStack.clear();
        FreeActionSlots(window);
        delete window;
        ClearUnitPanels();
        TextsIni.Clear();
        ResetGameTexts();
        ResetBattleView();
        hint_fixture::Uninstall();
        ResetRenderGlue();
        GuiFixture::TearDown();
    }
    // The centre of bar slot i.
    static int SlotX(int32_t i) { return ActionSlotX0 + ActionSlotSize * i + ActionSlotSize / 2; }
    void Click(int32_t slot) {
        // Pointing, pressing and releasing each get a frame of their own, so the window layer sees
        // them as separate steps.
        MoveTo(SlotX(slot), 38);
        RunFrame();
        Press(SDL_BUTTON_LEFT, SlotX(slot), 38);
        RunFrame();
        Release(SDL_BUTTON_LEFT, SlotX(slot), 38);
        RunFrame();
    }
    TGUI_GraphicWindow* window = nullptr;
    TBattleBuilder b;
};

TEST_F(ActionSlotScreenTest, AStanceButtonGivesTheStanceOrder) {
    ShowUnitPanel(1, 1, 1, true);
    EXPECT_TRUE(ActionSlotWidgets[0].Button->Visible);
    EXPECT_TRUE(ActionSlotWidgets[1].Button->Enabled);
    // Slot 0 is the wait button and slot 1 the unit's one stance, so the third button has nothing
    // to show.
    EXPECT_FALSE(ActionSlotWidgets[2].Button->Visible);
    Click(1);
    EXPECT_EQ(BattleTurnState, TBattleTurnState::OrderGiven);
    EXPECT_EQ(CurrentAction.Code, acStance);
    // The order carries the stance's number in the list counted from one, not the bonus kind.
    EXPECT_EQ(CurrentAction.Stance, 1);
}

TEST_F(ActionSlotScreenTest, ChoosingAnotherAbilityMovesTheHighlightAndKeepsTheOrderOpen) {
    TBattleBuilder::DefineSpell(3).CostMana = 5;
    TBattleBuilder::DefineSpell(4).CostMana = 7;
    TPersonage& unit = BattleState.Unit(1, 1);
    unit.MainAction = acAbilityCell;
    // Without stances the abilities follow the wait button directly, in slots 1 and 2.
    unit.StanceListCount = 0;
    unit.SpellBook[0][0] = 3;
    unit.SpellBook[1][0] = 4;
    unit.AbilityReady[0] = unit.AbilityReady[1] = 1;
    ShowUnitPanel(1, 1, 1, true);
    // Wait, then the two abilities; the first is preselected: its button off, its hint area on.
    EXPECT_EQ(CurrentAction.Ability, 1);
    EXPECT_FALSE(ActionSlotWidgets[1].Button->Enabled);
    EXPECT_TRUE(ActionSlotWidgets[1].HintArea->Enabled);
    EXPECT_TRUE(ActionSlotWidgets[2].Button->Enabled);
    Click(2);
    // Unlike a stance, choosing an ability does not complete the order: it only changes
    // CurrentAction.Ability and which button is off.
    EXPECT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
    EXPECT_EQ(CurrentAction.Ability, 2);
    EXPECT_EQ(unit.LastActionSlot, 2);
    EXPECT_TRUE(ActionSlotWidgets[1].Button->Enabled);
    EXPECT_FALSE(ActionSlotWidgets[1].HintArea->Enabled);
    EXPECT_FALSE(ActionSlotWidgets[2].Button->Enabled);
    EXPECT_TRUE(ActionSlotWidgets[2].HintArea->Enabled);
    // Pointing at the chosen one shows its hint through the hint area.
    MoveTo(SlotX(0), 38);
    RunFrame();
    MoveTo(SlotX(2), 38);
    RunFrame();
    EXPECT_EQ(SharedHint().Owner, ActionSlotWidgets[2].HintArea);
    EXPECT_FALSE(SharedHint().Lines.empty());
    ClearBattleContent();
}

// Button and hint area take turns: where the button is off but shown, the area above it is on and
// supplies the hint.
TEST_F(ActionSlotScreenTest, AWaitedUnitsWaitButtonIsDisabledButItsHintShows) {
    BattleState.Unit(1, 1).Waited = 1;
    ShowUnitPanel(1, 1, 1, true);
    const TActionSlotWidget& wait = ActionSlotWidgets[0];
    EXPECT_TRUE(wait.Button->Visible);
    EXPECT_FALSE(wait.Button->Enabled);
    EXPECT_TRUE(wait.HintArea->Enabled);
    Click(0);
    EXPECT_EQ(BattleTurnState, TBattleTurnState::AwaitsOrder);
    // The click on the disabled button leaves the order code at zero, though the pointer resting
    // there has brought up the hint.
    EXPECT_EQ(CurrentAction.Code, 0);
    EXPECT_EQ(SharedHint().Owner, wait.HintArea);
    ASSERT_FALSE(SharedHint().Lines.empty());
    // A bar built for the enemy hides every button, and its hints stay off.
    ShowUnitPanel(1, 2, 1, true);
    for (const TActionSlotWidget& w : ActionSlotWidgets) {
        EXPECT_FALSE(w.Button->Visible);
        EXPECT_FALSE(w.HintArea->Enabled);
    }
}

} // namespace
