// The player's orders: decoding of the read pick codes, the strike side of a melee or pike approach, the
// click order against the target map, the action bar's slot orders and the camera drag.
#include "game/battleview/battle_orders.h"

#include "engine/ini_file.h"
#include "game/arena/arena_scene.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_field.h"
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "game/core/game_texts.h"
#include "gui/gui.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Packs a pick code as the ring decoder expects it: the slot in the low five bits, the side from
// bit 5 and the piece from bit 11. RingCode(7, 2, 1) is 14336 + 64 + 1 = 14401. A slot of 32 or
// more would spill into the side.
uint32_t RingCode(int32_t piece, int32_t side, int32_t slot) {
    return static_cast<uint32_t>(piece * 2048 + side * 32 + slot);
}
// A cell shares the ring layout: 96 is side 3 (3 * 32), the row takes the slot's place, and the
// column takes the piece's place, moved up by 3 so that -3 becomes 0. CellCode(0, 4) is 6144 + 96
// + 4 = 6244.
uint32_t CellCode(int32_t column, int32_t row) {
    return static_cast<uint32_t>((column + 3) * 2048 + 96 + row);
}

// A small field for the order tests: the actor is unit 1 of army 1, with one friend and one enemy.
// Each test writes just the map cells it needs, and everything else keeps the neutral fill from
// SetUp.
class OrdersTest : public ::testing::Test {
protected:
    // Also called by hand at the start of each case in the melee, pike and click tests, so that
    // cells written for one case don't count in the next. Of the action it sets only Army and
    // Unit; other order fields keep their values.
    void SetUp() override {
        ClearBattleContent();
        b.Place(1, 1, 2, 4);  // the actor
        b.Place(1, 2, -3, 4); // a friend
        b.Place(2, 1, 0, 3);  // the enemy
        b.State().ReachMap.fill(dmFree);
        b.State().ScoreMap.fill(0);
        b.State().TargetMap.fill(acNone);
        b.State().ApproachSteps = 2;
        action.Army = 1;
        action.Unit = 1;
    }
    void TearDown() override { ClearBattleContent(); }
    TPersonage& Actor() { return b.State().Unit(1, 1); }
    // The tests write 1 to 3 for a cell the actor can get to. A cell left at the dmFree fill
    // counts as unreachable.
    void Reach(int32_t x, int32_t y, int32_t value) {
        SetIntMapCell(b.State().ReachMap, TCellPos{x, y}, value);
    }
    // A score of 0, the fill value, means that the cell has no score; the choice of a strike cell
    // by score passes over it.
    void Score(int32_t x, int32_t y, int32_t value) {
        SetIntMapCell(b.State().ScoreMap, TCellPos{x, y}, value);
    }
    void Target(int32_t x, int32_t y, uint8_t code) {
        SetByteMapCell(b.State().TargetMap, TCellPos{x, y}, code);
    }

    TBattleBuilder b;
    TBattleAction action;
};

// Both decoders must turn a code outside their ranges into pkNothing with every other field at
// zero, not into a partly filled result.
TEST_F(OrdersTest, PickCodesDecodeOnlyWithinTheirRanges) {
    struct Case {
        const char* name;
        bool ring;
        uint32_t value;
        uint8_t kind;
        int32_t side, slot, piece, column, row;
    };
    // Side 1 has two units and side 2 has one, so slot 2 is valid only for side 1. Ring pieces run
    // from 0 to 17, columns from -3 to 3 and rows from 1 to 6. Cell (1,6) is inside both ranges
    // but still refused, because the field is not a full rectangle. The last code is 0x10000 above
    // that of cell (0,3): cutting it to 16 bits would wrongly give a valid cell.
    const Case cases[] = {
        {"body of side 1 slot 2", false, 1 * 32 + 2, pkUnit, 1, 2, 0, 0, 0},
        {"body of side 2 slot 1", false, 2 * 32 + 1, pkUnit, 2, 1, 0, 0, 0},
        {"body of a slot beyond the side's units", false, 2 * 32 + 2, pkNothing, 0, 0, 0, 0, 0},
        {"body slot 0", false, 1 * 32, pkNothing, 0, 0, 0, 0, 0},
        {"body with a cell's side", false, 3 * 32 + 2, pkNothing, 0, 0, 0, 0, 0},
        {"body with piece bits", false, RingCode(4, 1, 1), pkNothing, 0, 0, 0, 0, 0},
        {"body nothing", false, 0, pkNothing, 0, 0, 0, 0, 0},
        {"ring piece 0", true, RingCode(0, 2, 1), pkUnit, 2, 1, 0, 0, 0},
        {"ring piece 17", true, RingCode(17, 1, 2), pkUnit, 1, 2, 17, 0, 0},
        {"ring piece 18", true, RingCode(18, 2, 1), pkNothing, 0, 0, 0, 0, 0},
        {"ring of side 0", true, RingCode(3, 0, 1), pkNothing, 0, 0, 0, 0, 0},
        {"ring of side 4", true, RingCode(3, 4, 1), pkNothing, 0, 0, 0, 0, 0},
        {"ring of an empty slot", true, RingCode(3, 1, 9), pkNothing, 0, 0, 0, 0, 0},
        {"cell -3,4", true, CellCode(-3, 4), pkCell, 0, 0, 0, -3, 4},
        {"cell 3,3", true, CellCode(3, 3), pkCell, 0, 0, 0, 3, 3},
        {"cell 0,6", true, CellCode(0, 6), pkCell, 0, 0, 0, 0, 6},
        {"cell row 0", true, CellCode(0, 0), pkNothing, 0, 0, 0, 0, 0},
        {"cell row 7", true, CellCode(0, 7), pkNothing, 0, 0, 0, 0, 0},
        {"cell column 4", true, CellCode(4, 3), pkNothing, 0, 0, 0, 0, 0},
        {"cell off the field (1,6)", true, CellCode(1, 6), pkNothing, 0, 0, 0, 0, 0},
        {"beyond 16 bits", true, 0x10000u + CellCode(0, 3), pkNothing, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two decoders are not interchangeable: a body code holds only side and slot, so the
        // piece bits that are normal in a ring code make it invalid.
        const TPickCode code =
            c.ring ? DecodeRingCode(b.State(), c.value) : DecodeBodyCode(b.State(), c.value);
        EXPECT_EQ(code.Kind, c.kind);
        EXPECT_EQ(code.Side, c.side);
        EXPECT_EQ(code.Slot, c.slot);
        EXPECT_EQ(code.Piece, c.piece);
        EXPECT_EQ(code.Cell.X, c.column);
        EXPECT_EQ(code.Cell.Y, c.row);
    }
}

// The expected angle points from the enemy to the strike cell and follows from the direction:
// direction * 60 - 90 degrees, brought into the range of -180 to 180. Direction 1 gives -30
// degrees (-Pi / 6), direction 4 gives 150 (5 * Pi / 6), and direction 5 gives 210, which becomes
// -150 (-5 * Pi / 6).
TEST_F(OrdersTest, MeleeStrikeSideFromRingPieceOrBody) {
    // The enemy stands on (0, 3); its neighbours by direction: 1 (1,2), 2 (1,3), 3 (0,4), 4 (-1,3),
    // 5 (-1,2), 6 (0,2).
    struct Reached {
        int32_t x, y, reach, score;
    };
    struct Case {
        const char* name;
        uint32_t body, ring;
        std::vector<Reached> cells;
        bool result;
        int32_t fromX, fromY;
        float angle;
    };
    // A ring piece names one neighbour; if that one can't be reached, another is taken only when
    // it is the sole reachable one. Over a body the smallest score of at least 1 wins: of 5, 3, 0
    // and 4 the zero is skipped and 3 picks (-1,3). A sole reachable neighbour is taken even with
    // score 0, while two without a score give no strike.
    const Case cases[] = {
        {"piece 7 strikes from its neighbour in direction 1",
         0,
         RingCode(7, 2, 1),
         {{1, 2, 2, 0}, {-1, 3, 1, 0}},
         true,
         1,
         2,
         -Pi / 6},
        {"piece 16 strikes from direction 4",
         0,
         RingCode(16, 2, 1),
         {{1, 2, 2, 0}, {-1, 3, 1, 0}},
         true,
         -1,
         3,
         5 * Pi / 6},
        {"the piece's neighbour unreachable: the only reachable one",
         0,
         RingCode(7, 2, 1),
         {{-1, 2, 3, 0}},
         true,
         -1,
         2,
         -5 * Pi / 6},
        {"the piece's neighbour unreachable, two others reachable: nothing",
         0,
         RingCode(7, 2, 1),
         {{-1, 2, 3, 0}, {0, 4, 1, 0}},
         false,
         0,
         0,
         0.0f},
        {"body: smallest score of at least 1",
         2 * 32 + 1,
         0,
         {{1, 2, 1, 5}, {-1, 3, 1, 3}, {0, 4, 2, 0}, {0, 2, 1, 4}},
         true,
         -1,
         3,
         5 * Pi / 6},
        {"body over another unit's ring: the body counts",
         2 * 32 + 1,
         RingCode(7, 1, 2),
         {{1, 2, 1, 5}, {0, 2, 1, 4}},
         true,
         0,
         2,
         -Pi / 2},
        {"body with one reachable neighbour", 2 * 32 + 1, 0, {{0, 4, 3, 0}}, true, 0, 4, Pi / 2},
        {"body with no neighbour reachable", 2 * 32 + 1, 0, {}, false, 0, 0, 0.0f},
        {"body with reachable neighbours but no score",
         2 * 32 + 1,
         0,
         {{1, 2, 1, 0}, {0, 2, 1, 0}},
         false,
         0,
         0,
         0.0f},
        {"own side: no melee", 1 * 32 + 2, 0, {{-2, 4, 1, 1}}, false, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (const Reached& r : c.cells) {
            Reach(r.x, r.y, r.reach);
            Score(r.x, r.y, r.score);
        }
        // The outputs start with values no case expects, so a refused pick passes only if it
        // really sets the angle and the strike cell to zero.
        int32_t a = -9, bb = -9;
        float angle = 9.0f;
        TCellPos from{9, 9};
        EXPECT_EQ(PickFieldTargetFrom(b.State(), action, c.body, c.ring, a, bb, angle, from), c.result);
        EXPECT_EQ(from.X, c.fromX);
        EXPECT_EQ(from.Y, c.fromY);
        EXPECT_FLOAT_EQ(angle, c.angle);
    }
}

// With the pike bonus the strike cell may lie two steps away, so the search covers 18 cells: the 6
// neighbours and the 12 cells of the second ring.
TEST_F(OrdersTest, PikeStrikesFromTheStraightCellTwoAway) {
    struct Case {
        const char* name;
        int32_t piece;
        std::vector<std::pair<int32_t, int32_t>> reachable;
        bool result;
        int32_t fromX, fromY;
        float angle;
    };
    // In the first case both cells on the line are reachable, and the far one is preferred. In the
    // second, (0,4) is reachable too, so the answer must come from the piece's direction and not
    // from the rule of the only reachable cell.
    const Case cases[] = {
        // Piece 1 (centre of side 1): table value 5, direction 17 = two steps along 5.
        {"centre piece: the straight cell two away", 1, {{-2, 2}, {-1, 2}}, true, -2, 2, -5 * Pi / 6},
        {"centre piece, far cell unreachable: the neighbour in direction 5",
         1,
         {{-1, 2}, {0, 4}},
         true,
         -1,
         2,
         -5 * Pi / 6},
        {"centre piece, neither: the only reachable cell of 18", 1, {{2, 3}}, true, 2, 3, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Set after SetUp, which places the units anew for the case.
        Actor().BonusSet.Include(Ord(TBonusType::bPike));
        for (auto [x, y] : c.reachable)
            Reach(x, y, 1);
        int32_t a = 0, bb = 0;
        float angle = 0.0f;
        TCellPos from;
        EXPECT_EQ(PickFieldTargetFrom(b.State(), action, 0, RingCode(c.piece, 2, 1), a, bb, angle, from),
                  c.result);
        EXPECT_EQ(a, 2);
        EXPECT_EQ(bb, 1);
        EXPECT_EQ(from.X, c.fromX);
        EXPECT_EQ(from.Y, c.fromY);
        EXPECT_FLOAT_EQ(angle, c.angle);
    }
}

// A picked cell comes back through the same two numbers as a unit, negated: a = -(column + 3) and
// b = -row. Cell (0,4) gives -3 and -4, and cell (-3,4) gives 0 and -4. As rows start at 1, b is
// below zero for every cell, so it is b and not a that tells a cell from a unit.
TEST_F(OrdersTest, ShootersAndCastersPickWithoutApproach) {
    TSpell& area = TBattleBuilder::DefineSpell(5);
    // cEmpty among the conditions is what lets this spell be aimed at a cell without a unit; the
    // second spell lacks it, so the same cell is refused.
    area.Condition = {Ord(TSpellTarget::cEnemy), Ord(TSpellTarget::cEmpty), 0};
    TSpell& bolt = TBattleBuilder::DefineSpell(6);
    bolt.Condition = {Ord(TSpellTarget::cEnemy), 0, 0};
    // Ability numbers count from 1 while the book counts from 0: ability 1 finds spell 5 here and
    // ability 2 finds spell 6.
    Actor().SpellBook[0][0] = 5;
    Actor().SpellBook[1][0] = 6;
    struct Case {
        const char* name;
        uint8_t mainAction;
        int32_t ability;
        uint32_t body, ring;
        bool result;
        int32_t a, b;
    };
    // For a shooter the pick itself doesn't tell friend from enemy: the friend's ring is accepted
    // as well.
    const Case cases[] = {
        {"shooter on an enemy's body", acShoot, 0, 2 * 32 + 1, 0, true, 2, 1},
        {"shooter on a friend's ring", acShoot, 0, 0, RingCode(4, 1, 2), true, 1, 2},
        {"shooter on a cell", acShoot, 0, 0, CellCode(0, 4), false, 0, 0},
        {"area caster on a cell", acAbilityCell, 1, 0, CellCode(0, 4), true, -3, -4},
        {"area caster on the leftmost column", acAbilityCell, 1, 0, CellCode(-3, 4), true, 0, -4},
        {"caster of a unit spell on a cell", acAbilityCell, 2, 0, CellCode(0, 4), false, 0, 0},
        {"caster with a book place out of range", acAbilityCell, 8, 0, CellCode(0, 4), false, 0, 0},
        {"nothing under the pointer", acShoot, 0, 0, 0, false, 0, 0},
    };
    // No new SetUp is needed between these cases, as each one sets both values that differ, the
    // main action and the ability.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Actor().MainAction = c.mainAction;
        action.Ability = c.ability;
        int32_t a = 0, bb = 0;
        float angle = 0.0f;
        TCellPos from{7, 7};
        EXPECT_EQ(PickFieldTargetFrom(b.State(), action, c.body, c.ring, a, bb, angle, from), c.result);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(bb, c.b);
        // No row 0 exists on the field, so a zero row means that there is no cell to approach
        // from.
        EXPECT_EQ(from.Y, 0);
    }
}

TEST_F(OrdersTest, ClickOrderAgainstTheTargetMap) {
    struct Case {
        const char* name;
        uint8_t mainAction;
        int32_t a, b;
        TCellPos from;
        std::vector<std::pair<TCellPos, uint8_t>> targets;
        bool done;
        uint8_t code;
        int32_t targetArmy, targetUnit;
        TCellPos targetCell, destination;
    };
    // The melee order goes out as acMove: the target cell and the destination are both the strike
    // cell (1,3), while the target army and unit still name the enemy. When the enemy's own cell
    // holds no action, the click is refused if another cell holds one to aim at. If there is only
    // acPass, the click succeeds and leaves the action as it stood, hence the code 0.
    const Case cases[] = {
        {"a shot at the enemy", acShoot, 2, 1, {}, {{{0, 3}, acShoot}}, true, acShoot, 2, 1, {0, 3}, {}},
        {"an area spell on a cell",
         acAbilityCell,
         -3,
         -4,
         {},
         {{{0, 4}, acAbilityCell}},
         true,
         acAbilityCell,
         0,
         0,
         {0, 4},
         {}},
        {"a melee strike after a move",
         acMelee,
         2,
         1,
         {1, 3},
         {{{0, 3}, acMelee}},
         true,
         acMove,
         2,
         1,
         {1, 3},
         {1, 3}},
        {"an enemy out of reach while another cell holds an action",
         acShoot,
         2,
         1,
         {},
         {{{-3, 4}, acAbilityFriend}},
         false,
         0,
         0,
         0,
         {},
         {}},
        {"an enemy out of reach, nothing to aim at: the proposal",
         acShoot,
         2,
         1,
         {},
         {{{-1, 3}, acPass}},
         true,
         0,
         0,
         0,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Actor().MainAction = c.mainAction;
        // Makes the strike cell of the melee case reachable; the other cases pass an empty
        // approach cell.
        Reach(1, 3, 1);
        for (const auto& [cell, code] : c.targets)
            Target(cell.X, cell.Y, code);
        EXPECT_EQ(GiveClickOrder(b.State(), action, true, c.a, c.b, c.from), c.done);
        EXPECT_EQ(action.Code, c.code);
        EXPECT_EQ(action.TargetArmy, c.targetArmy);
        EXPECT_EQ(action.TargetUnit, c.targetUnit);
        EXPECT_EQ(action.TargetCell.X, c.targetCell.X);
        EXPECT_EQ(action.TargetCell.Y, c.targetCell.Y);
        EXPECT_EQ(action.Destination.X, c.destination.X);
        EXPECT_EQ(action.Destination.Y, c.destination.Y);
        // SetUp would leave the order fields of this case in place, and the cases that expect an
        // untouched action would then see them. Army and Unit are set again for the call after the
        // loop too.
        action = TBattleAction{};
        action.Army = action.Unit = 1;
    }
    // The same numbers and maps succeeded in the last case above, so the false flag alone causes
    // the refusal.
    EXPECT_FALSE(GiveClickOrder(b.State(), action, false, 2, 1, TCellPos{}));
}

// Stance and belt numbers count from 1 and are checked against the list counts, so 0 and count + 1
// are refused.
TEST_F(OrdersTest, SlotOrdersCheckTheirTables) {
    Actor().StanceListCount = 2;
    Actor().StanceList[0] = Ord(TBonusType::bPike);
    Actor().StanceList[1] = Ord(TBonusType::bLevitation);
    Actor().BeltCount = 1;
    Actor().Belt[0] = 1;
    action.RetreatCell = TCellPos{-3, 2};
    struct Case {
        const char* name;
        uint8_t kind;
        int32_t number;
        bool done;
        uint8_t code;
        int32_t stance, item;
        TCellPos cell;
    };
    // The preset cell (5,5) shows what each order does to the target: wait and stance clear it,
    // retreat replaces it with the action's retreat cell, and an item order leaves it alone. A
    // refused order changes neither the code nor the cell.
    const Case cases[] = {
        {"wait", askWait, 0, true, acWait, 0, 0, {}},
        {"retreat", askRetreat, 0, true, acRetreat, 0, 0, {-3, 2}},
        {"second stance", askStance, 2, true, acStance, 2, 0, {}},
        {"stance beyond the list", askStance, 3, false, 0, 0, 0, {5, 5}},
        {"stance 0", askStance, 0, false, 0, 0, 0, {5, 5}},
        {"potion of the first belt entry", askItem, 1, true, acItem, 0, 1, {5, 5}},
        {"belt entry beyond the belt", askItem, 2, false, 0, 0, 0, {5, 5}},
        {"an ability slot gives no order", askAbility, 1, false, 0, 0, 0, {5, 5}},
        {"an unknown kind", 9, 1, false, 0, 0, 0, {5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case works on its own copy, which also carries the retreat cell set above.
        TBattleAction a = action;
        a.TargetCell = TCellPos{5, 5};
        EXPECT_EQ(GiveSlotOrder(b.State(), a, c.kind, c.number), c.done);
        EXPECT_EQ(a.Code, c.code);
        EXPECT_EQ(a.Stance, c.stance);
        EXPECT_EQ(a.Item, c.item);
        EXPECT_EQ(a.TargetCell.X, c.cell.X);
        EXPECT_EQ(a.TargetCell.Y, c.cell.Y);
    }
}

// Both axes use 150 pixels to a radian. From 300 up to 150 adds 1 to Angle_X, giving 1.25; 75
// pixels to the right take 0.5 from Angle_Y, giving -1. Measured in GUI units, the upward drag
// would be 205 long and turn the camera by about 1.37.
TEST(BattlefieldDragTest, DraggingUpByOneFiftyPixelsAddsOneRadian) {
    SceneInfo.Angle_X = 0.25f;
    SceneInfo.Angle_Y = -0.5f;
    // A scaled GUI (1.37 units a pixel): the drag counts the pointer's pixels, not GUI units.
    const TMouseState saved = MouseState;
    MouseState.X = 400;
    MouseState.Y = 300;
    MouseState.GuiX = 548;
    MouseState.GuiY = 411;
    // The press takes the pointer's position as the start of the drag, so the mouse state has to
    // be filled in before it.
    BattlefieldRightMouseDown(nullptr);
    EXPECT_EQ(CameraDragActive, 1);
    // Cleared after the press so that the check below proves that the move itself reports the
    // camera change.
    BattleCameraChanged = false;
    MouseState.Y = 150;
    MouseState.X = 475;
    MouseState.GuiY = 206;
    MouseState.GuiX = 651;
    BattlefieldHoldHover(nullptr);
    MouseState = saved;
    EXPECT_FLOAT_EQ(SceneInfo.Angle_X, 1.25f);
    EXPECT_FLOAT_EQ(SceneInfo.Angle_Y, -1.0f);
    EXPECT_TRUE(BattleCameraChanged);
    BattlefieldRightClick(nullptr);
    EXPECT_EQ(CameraDragActive, 0);
    ResetBattleView();
}

// The pointer moves by the same 150 pixels that add a radian in the test above; after the reset
// the hover handler must ignore them, even though no right click has ended the drag.
TEST(BattlefieldDragTest, TheScreensResetEndsADragBegunBeforeIt) {
    SceneInfo.Angle_X = 0.25f;
    SceneInfo.Angle_Y = -0.5f;
    const TMouseState saved = MouseState;
    MouseState.X = 400;
    MouseState.Y = 300;
    BattlefieldRightMouseDown(nullptr);
    ASSERT_EQ(CameraDragActive, 1);
    ResetBattleScreenState();
    EXPECT_EQ(CameraDragActive, 0);
    MouseState.Y = 150;
    BattlefieldHoldHover(nullptr);
    MouseState = saved;
    EXPECT_FLOAT_EQ(SceneInfo.Angle_X, 0.25f) << "the pointer no longer turns the camera";
    EXPECT_FLOAT_EQ(SceneInfo.Angle_Y, -0.5f);
}

} // namespace

namespace {

TEST(ForecastTextTest, LinesOfAChange) {
    TIniFile texts;
    texts.LoadFromText("[Hints]\nHealth_Dec_Eng=Health lost\nHealth_Inc_Eng=Health gained\n"
                       "Initiative_Title_Eng=initiative\nMeleeDefense_Title_Eng=melee defence\n"
                       "Spell_Dec_Eng=Mana lost\nSpell_Inc_Eng=Mana gained\nTarget_Defeated_Eng=defeated\n"
                       "Shield_Full_Block_Eng=blocked\nPhysically_Invulnerable_Eng=invulnerable\n");
    // The language code "eng" selects the keys ending in "_Eng" that the text above defines.
    SetLanguageKeys("eng");
    struct Case {
        const char* name;
        TUnitChange change;
        std::u16string text;
    };
    std::vector<Case> cases;
    cases.push_back({"health loss of 12", {}, u"Health lost -12"});
    cases.back().change.HealthDelta = -12;
    cases.push_back({"two parameters", {}, u"initiative +2#\\melee defence -1"});
    // The index picks the parameter's title: 1 is initiative and 5 is melee defence, and the lines
    // come in index order.
    cases.back().change.ParamDelta[1] = 2;
    cases.back().change.ParamDelta[5] = -1;
    cases.push_back({"a heal, mana and the defeat", {}, u"Health gained +5#\\Mana gained = 3#\\defeated"});
    cases.back().change.HealthDelta = 5;
    cases.back().change.ManaDelta = 3;
    cases.back().change.PutOut = 1;
    cases.push_back({"only flags and a mana loss", {}, u"Mana lost = 4#\\blocked#\\invulnerable"});
    cases.back().change.ManaDelta = -4;
    cases.back().change.ShieldStop = 1;
    cases.back().change.NoEffect = 1;
    cases.push_back({"nothing", {}, u""});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts filled to show that the formatter replaces the text instead of adding to it; a
        // change with nothing to tell must leave it empty.
        std::u16string text = u"old";
        FormatForecastText(c.change, texts, text);
        EXPECT_EQ(text, c.text);
    }
    ResetGameTexts();
}

} // namespace
