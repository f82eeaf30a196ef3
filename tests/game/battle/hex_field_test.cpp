/*
 * Checks the hex grid, from plain geometry up to the rules that depend on who stands where.
 * Columns run from -3 to 3 and rows from 1 to 6, with odd columns shifted by half a cell, so the
 * same direction can change the row differently by column parity. The HexGeometry tests need no
 * battle, while the later HexField tests place units and ask about occupied cells, flanks and
 * turns. Cell maps cover the full 7 by 6 grid, of which the field proper is a part.
 */
#include "game/battle/battle_error.h"
#include "game/battle/battle_field.h"
#include "game/core/hex_geometry.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

namespace {

// The loops scan all 42 grid cells, so 12 of them lie outside the outline although their
// coordinates are in range.
TEST(HexGeometry, FieldHasThirtyCellsInItsOutline) {
    int32_t count = 0;
    for (int32_t x = -3; x <= 3; ++x)
        for (int32_t y = 1; y <= 6; ++y)
            count += IsCellOnField(x, y) ? 1 : 0;
    EXPECT_EQ(count, 30);
    EXPECT_FALSE(IsCellOnField(-4, 3));
    EXPECT_FALSE(IsCellOnField(0, 0));
    EXPECT_FALSE(IsCellOnField(0, 7));
}

struct NeighbourCase {
    int32_t x, y, direction;
    bool onField;
};

// Direction 0 asks about the cell itself: (1, 6) fails there because it is in range but outside
// the outline. Directions 1 to 6 are the neighbours; 7 and -1 are refused.
TEST(HexGeometry, NeighbourOnField) {
    const NeighbourCase cases[] = {
        {0, 6, 0, true},  {1, 6, 0, false}, {2, 1, 0, false}, {3, 5, 0, false},
        {0, 1, 1, false}, // reaches (1, 0)
        {-3, 3, 1, true}, {3, 3, 2, false}, {0, 3, 7, false}, {0, 3, -1, false},
    };
    for (const NeighbourCase& c : cases)
        EXPECT_EQ(IsNeighbourOnField(c.x, c.y, c.direction), c.onField)
            << c.x << "," << c.y << " d" << c.direction;
}

struct StepCase {
    int32_t x, y, direction;
    int32_t outX, outY;
    bool onField;
};

// From the even column 0, direction 1 leads to the row before, (1, 2); from the odd column 1 it
// keeps row 3. Directions 7 to 18 reach the second ring. The reached cell is written even when it
// is off the field, and 19 gives back the start cell with false.
TEST(HexGeometry, StepInDirectionUsesTheColumnParity) {
    const StepCase cases[] = {
        {0, 3, 1, 1, 2, true},  {1, 3, 1, 2, 3, true},   {0, 3, 13, 2, 2, true},   {0, 3, 0, 0, 3, true},
        {1, 3, 8, 2, 5, true},  {0, 3, 8, 1, 4, true},   {-1, 3, 11, -2, 2, true}, {0, 1, 18, 0, -1, false},
        {3, 4, 7, 5, 4, false}, {0, 3, 19, 0, 3, false},
    };
    for (const StepCase& c : cases) {
        // 99 is no grid coordinate, so an output left unwritten would show.
        int32_t x = 99, y = 99;
        EXPECT_EQ(StepInDirection(c.x, c.y, c.direction, x, y), c.onField)
            << c.x << "," << c.y << " d" << c.direction;
        EXPECT_EQ(x, c.outX);
        EXPECT_EQ(y, c.outY);
    }
}

// Starts from cells outside the outline too and ignores the returned flag, since distances have to
// hold off the field as well.
TEST(HexGeometry, EveryNeighbourIsAtDistanceOne) {
    for (int32_t x = -3; x <= 3; ++x)
        for (int32_t y = 1; y <= 6; ++y)
            for (int32_t d = 1; d <= 18; ++d) {
                int32_t nx = 0, ny = 0;
                StepInDirection(x, y, d, nx, ny);
                EXPECT_EQ(HexDistance(TCellPos{x, y}, TCellPos{nx, ny}), d <= 6 ? 1 : 2)
                    << x << "," << y << " d" << d;
            }
}

struct DistanceCase {
    TCellPos a, b;
    int32_t distance;
};

// Each column crossed can bring up to half a row with it: over the 6 columns from (-3, 2) to (3,
// 4) the 2 rows come free, and the distance is 6. Each pair is measured both ways, because the two
// ends may differ in parity.
TEST(HexGeometry, HexDistance) {
    const DistanceCase cases[] = {
        {{0, 3}, {1, 3}, 1},  {{1, 3}, {0, 4}, 1}, {{0, 3}, {0, 6}, 3},
        {{-3, 2}, {3, 4}, 6}, {{2, 2}, {2, 2}, 0},
    };
    for (const DistanceCase& c : cases) {
        EXPECT_EQ(HexDistance(c.a, c.b), c.distance);
        EXPECT_EQ(HexDistance(c.b, c.a), c.distance);
    }
}

// Rows run along X and columns along Z. A step of 1.025 in X and 1.7754 in Z is 2.05 long, the
// spacing of neighbouring centres, and 1.025 is the half-cell shift of the odd column.
TEST(HexField, CellToWorld) {
    TWorldPoint a = CellToWorld(0, 3);
    EXPECT_FLOAT_EQ(a.X, -0.5125f);
    EXPECT_FLOAT_EQ(a.Y, 0.0f);
    EXPECT_FLOAT_EQ(a.Z, 0.0f);
    TWorldPoint b = CellToWorld(1, 3);
    EXPECT_FLOAT_EQ(b.X, 0.5125f);
    EXPECT_NEAR(b.Z, 1.7754f, 1e-4f);
}

// Indexes run from 0 for (-3, 1) to 41 for (3, 6). A cell off the grid must throw for reads and
// writes alike, before it can become an index outside the array.
TEST(HexField, MapAccessorsRefuseCellsOffTheGrid) {
    TIntCellMap map{};
    TByteCellMap bytes{};
    SetIntMapCell(map, TCellPos{3, 6}, 7);
    AddIntMapCell(map, TCellPos{3, 6}, 5);
    SubIntMapCell(map, TCellPos{3, 6}, 2);
    EXPECT_EQ(GetIntMapCell(map, TCellPos{3, 6}), 10);
    EXPECT_EQ(map[41], 10);
    SetByteMapCell(bytes, TCellPos{-3, 1}, 9);
    EXPECT_EQ(bytes[0], 9);
    const TCellPos bad[] = {{-4, 1}, {4, 1}, {0, 0}, {0, 7}, {100000, 3}};
    for (const TCellPos& c : bad) {
        EXPECT_THROW(GetIntMapCell(map, c), EBattleError);
        EXPECT_THROW(SetIntMapCell(map, c, 1), EBattleError);
        EXPECT_THROW(AddIntMapCell(map, c, 1), EBattleError);
        EXPECT_THROW(SubIntMapCell(map, c, 1), EBattleError);
        EXPECT_THROW(GetByteMapCell(bytes, c), EBattleError);
        EXPECT_THROW(SetByteMapCell(bytes, c, 1), EBattleError);
    }
}

// Direction 15 leads from (0, 3) over (0, 4) to (0, 5), so a unit on (0, 4) blocks it. Direction 3
// ends on that very cell and is still allowed: the cell reached need not be empty.
TEST(HexField, JumpNeedsTheCellInBetweenEmpty) {
    TBattleBuilder b;
    TCellPos out;
    EXPECT_TRUE(GetCellInDirectionXY(b.State(), 0, 3, 15, out));
    EXPECT_EQ(out.X, 0);
    EXPECT_EQ(out.Y, 5);
    b.Place(2, 1, 0, 4);
    EXPECT_FALSE(GetCellInDirectionXY(b.State(), 0, 3, 15, out));
    EXPECT_TRUE(GetCellInDirectionXY(b.State(), 0, 3, 3, out));
}

// acNone as the kind accepts a unit with any action, and an empty cell gives false rather than an
// error.
TEST(HexField, CellHasUnitOfByRelationAndKind) {
    TBattleBuilder b;
    b.Place(1, 1, -1, 3, TUnitSpec().Action(acShoot));
    b.Place(2, 2, 1, 3, TUnitSpec().Action(acMelee));
    TBattleState& s = b.State();
    struct Case {
        int32_t army;
        TCellPos cell;
        uint8_t kind, relation;
        bool found;
    } cases[] = {
        {1, {-1, 3}, acShoot, relOwn, true},     {1, {-1, 3}, acMelee, relOwn, false},
        {1, {-1, 3}, acNone, relOwn, true},      {2, {-1, 3}, acShoot, relOwn, false},
        {2, {-1, 3}, acShoot, relHostile, true}, {1, {1, 3}, acMelee, relHostile, true},
        {1, {1, 3}, acNone, relOwn, false},      {1, {0, 3}, acNone, relHostile, false},
        {1, {3, 6}, acNone, relHostile, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellHasUnitOf(s, c.army, c.cell, c.kind, c.relation), c.found)
            << c.army << " (" << c.cell.X << "," << c.cell.Y << ") k" << int(c.kind) << " r"
            << int(c.relation);
    // The row comes last here, after the kind and the relation.
    EXPECT_TRUE(CellHasUnitOfXY(s, 1, -1, acShoot, relOwn, 3));
}

// The insane unit sees its comrade as hostile and the enemy as its own. The swap belongs to the
// unit that asks, so its comrade still judges the enemy on (0, 3) as hostile.
TEST(HexField, InsanitySwapsTheSides) {
    TBattleBuilder b;
    b.Place(1, 1, -1, 3, TUnitSpec().Bonuses({TBonusType::eInsanity}));
    b.Place(1, 2, -1, 2);
    b.Place(2, 1, 0, 3);
    TBattleState& s = b.State();
    EXPECT_TRUE(IsHostileCell(s, 1, 1, acNone, relHostile, TCellPos{-1, 2}));
    EXPECT_FALSE(IsHostileCell(s, 1, 1, acNone, relHostile, TCellPos{0, 3}));
    EXPECT_TRUE(IsHostileCellXY(s, 1, 1, acNone, relOwn, 0, 3));
    EXPECT_TRUE(IsHostileCell(s, 1, 2, acNone, relHostile, TCellPos{0, 3}));
}

// EitherSide answers with the strike direction 6 as soon as one side cell holds an enemy, while
// Left and Right answer with the direction of their own side. 0 means that no such flank exists.
TEST(HexField, FlankDirectionModes) {
    // The attacker on (0, 3) strikes the target on (0, 2) (direction 6). Direction 5 (left) is (-1, 2),
    // direction 1 (right) is (1, 2).
    struct Case {
        bool leftHeld, rightHeld;
        TFlankMode mode;
        int32_t direction;
    } cases[] = {
        {false, false, TFlankMode::EitherSide, 0},
        {true, false, TFlankMode::EitherSide, 6},
        {false, true, TFlankMode::EitherSide, 6},
        {true, false, TFlankMode::Left, 5},
        {false, true, TFlankMode::Left, 0},
        {false, true, TFlankMode::Right, 1},
        {true, false, TFlankMode::Right, 0},
        {false, false, TFlankMode::Strike, 6},
        {false, false, static_cast<TFlankMode>(9), 6}, // an unnamed mode strikes straight
    };
    for (const Case& c : cases) {
        TBattleBuilder b;
        b.Place(1, 1, 0, 3);
        b.Place(2, 1, 0, 2);
        if (c.leftHeld)
            b.Place(2, 2, -1, 2);
        if (c.rightHeld)
            b.Place(2, 3, 1, 2);
        b.Place(1, 2, 1, 3); // an own unit never counts as a flank
        EXPECT_EQ(FlankDirectionFromUnit(b.State(), 1, 1, c.mode, 1, 2), c.direction)
            << "mode " << int(c.mode) << " left " << c.leftHeld << " right " << c.rightHeld;
    }
    TBattleBuilder far;
    far.Place(1, 1, 0, 3);
    far.Place(2, 1, 0, 5);
    // The target is two rows away, so there is no strike direction and even Strike gives 0.
    EXPECT_EQ(FlankDirection(far.State(), TCellPos{0, 3}, TFlankMode::Strike, 1, 2), 0);
}

// A turn is stored in TurnStart and Turn while Facing stays as it was, so the later calls for this
// unit start from 31416 again.
TEST(HexField, TurnTowardsTakesTheShorterWayAndAHalfTurnAsPositive) {
    TBattleBuilder b;
    TPersonage& u = b.Place(1, 1, 0, 3);
    TPersonage& other = b.Place(2, 1, 1, 3);
    TBattleState& s = b.State();
    TurnUnitTowards(s, 2, 1, 0, 0, 0, 0); // no target: no turn, but the position is set
    EXPECT_EQ(other.Turn, 0);
    EXPECT_FLOAT_EQ(float{other.Position[0]}, 0.5125f);

    u.Facing = 31416;
    // Straight along -X from (0, 3): the cell (0, 1) lies at smaller X, atan2(-dx, 0) + pi = pi / 2.
    TurnUnitTowards(s, 1, 1, 0, 0, 0, 1);
    EXPECT_EQ(u.TurnStart, 31416);
    EXPECT_EQ(u.Turn, 15708 - 31416);

    // A target straight along -Z is half a turn away: taken as +31,416.
    u.Position[0] = 0;
    u.Position[2] = 10;
    other.Position[0] = 0;
    other.Position[2] = 0;
    // This works from the Position values set by hand above, not from the cells the units were
    // placed on.
    TurnUnitTowardsUnit(s, 1, 1, 2, 1);
    EXPECT_EQ(u.Turn, 31416);

    // The unit itself as target: no turn.
    TurnUnitTowards(s, 1, 1, 1, 1, 0, 0);
    EXPECT_EQ(u.Turn, 0);
}

} // namespace
