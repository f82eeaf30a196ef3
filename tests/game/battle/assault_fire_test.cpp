/*
 * Checks the hits that ApplyAssaultFire takes from both sides: the fire of the walls falls on side
 * 1, and the archers of side 1 shoot at side 2. Each case places two small armies, sets the
 * assault inputs, applies the fire once and compares the hits that are left. Damage starts from an
 * even share and is cut by protection and by the distance from column 0, so each expected number
 * can be worked out by hand.
 */
#include "game/battle/battle_start.h"
#include "game/battle/battle_unit.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using B = TBonusType;

struct TFireUnit {
    int32_t x;
    int32_t y;
    uint8_t action; // 4 melee, 13 ranged, 16 caster
    int32_t value;  // AttackBlow of a melee unit, AttackShot of a ranged one
    int32_t protect;
    int32_t health;
    B bonus = B::NoBonus;
};

struct TFireCase {
    const char* name;
    std::vector<TFireUnit> attackers; // side 1
    std::vector<TFireUnit> defenders; // side 2
    uint16_t wall;
    uint16_t fire;
    int32_t minDamage = 5;
    // 2 leaves the fire as given; at 1 it falls to 80 percent, so 50 becomes 40 and a unit of 100
    // hits keeps 60.
    int32_t difficulty = 2;
    // A percentage taken off the holder's loss: 25 turns 40 into 30.
    int32_t siegesMaster = 0;         // BonusValues of tSiegesMaster held by attacker slot 1
    // Stands last, so a case has to spell out the defaulted fields before it.
    std::vector<int32_t> healthAfter; // attackers, then defenders
};

void Place(TBattleBuilder& b, int32_t side, const std::vector<TFireUnit>& units) {
    for (size_t k = 0; k < units.size(); ++k) {
        const TFireUnit& f = units[k];
        std::vector<B> bonuses;
        if (f.bonus != B::NoBonus)
            bonuses.push_back(f.bonus);
        // Slots count from 1 in the order of the vector, which is also the order in which
        // healthAfter is compared.
        TPersonage& u = b.Place(side, static_cast<int32_t>(k + 1), f.x, f.y,
                                TUnitSpec().Hits(f.health).Action(f.action).Bonuses(bonuses));
        // The attack a unit does not use is set to 0. A caster gets 0 in both, which is how the
        // case without blows brings M to 0.
        u.Stat[prAttackBlow - 1] = static_cast<int16_t>(f.action == 4 ? f.value : 0);
        u.Stat[prAttackShot - 1] = static_cast<int16_t>(f.action == 13 ? f.value : 0);
        u.Stat[prProtect - 1] = static_cast<int16_t>(f.protect);
    }
}

TEST(AssaultFire, SharesOfTheWallsAndOfTheArchers) {
    // Worked with MinDamage 5: a fire of 100 on two attackers is 50 each. The one in column 0
    // keeps 50; the one in column -3 loses 5 less per column, 35, and keeps 65. On defenders a
    // column takes off 10: in the last case Z = 90 / 2 = 45, so the melee unit in column 0 with
    // protection 2 loses 43 and the ranged one in column 2 loses 25.
    const TFireCase cases[] = {
        // W = 0: X = 1.0, each attacker takes F / count less its protection and column.
        {"no walls: columns 0 and 3",
         {{0, 2, 4, 10, 0, 100}, {-3, 3, 4, 10, 0, 100}},
         {{1, 3, 4, 10, 0, 100}},
         0,
         100,
         5,
         2,
         0,
         {50, 65, 100}},
        {"protection", {{-1, 3, 4, 10, 4, 100}}, {{1, 3, 4, 10, 0, 100}}, 0, 30, 5, 2, 0, {79, 100}},
        // W = M: X = 2.0.
        {"walls double the fire",
         {{-2, 3, 4, 10, 0, 100}},
         {{1, 3, 4, 10, 0, 100}},
         10,
         20,
         5,
         2,
         0,
         {70, 100}},
        {"at least MinDamage", {{-3, 3, 4, 10, 9, 100}}, {{1, 3, 4, 10, 0, 100}}, 0, 10, 5, 2, 0, {95, 100}},
        {"easy difficulty: 80 percent",
         {{0, 2, 4, 10, 0, 100}},
         {{1, 3, 4, 10, 0, 100}},
         0,
         50,
         5,
         1,
         0,
         {60, 100}},
        {"siege master",
         {{0, 2, 4, 10, 0, 100, B::tSiegesMaster}},
         {{1, 3, 4, 10, 0, 100}},
         0,
         40,
         5,
         2,
         25,
         {70, 100}},
        {"untouchable",
         {{0, 2, 4, 10, 0, 100, B::ThePhantom}},
         {{1, 3, 4, 10, 0, 100}},
         0,
         40,
         5,
         2,
         0,
         {100, 100}},
        {"nobody dies: MinDamage left",
         {{0, 2, 4, 10, 0, 30}},
         {{1, 3, 4, 10, 0, 100}},
         0,
         100,
         5,
         2,
         0,
         {5, 100}},
        {"nobody dies, also with MinDamage 0",
         {{0, 2, 4, 10, 0, 30}},
         {{1, 3, 4, 10, 0, 100}},
         0,
         100,
         0,
         2,
         0,
         {1, 100}},
        // M = 0 (a caster, MinDamage 0): the walls count as nothing.
        {"no blows at all", {{0, 2, 16, 0, 0, 100}}, {{1, 3, 4, 10, 0, 100}}, 50, 30, 0, 2, 0, {70, 100}},
        // One archer (M = MinDamage 5, X = 1.0): Y = 40, less 5 for column 1; P = 1.0, Z = 30 / 2 = 15.
        // The ranged defender in column 3 takes MinDamage; the melee one in column 1 falls to MinDamage
        // and takes nothing.
        {"the archers' share",
         {{-1, 3, 13, 30, 0, 100}},
         {{3, 3, 13, 10, 0, 100}, {1, 3, 4, 10, 0, 100}},
         0,
         40,
         5,
         2,
         0,
         {65, 95, 100}},
        {"the archers' share past the defenders' columns",
         {{-1, 3, 13, 90, 0, 100}},
         {{0, 3, 4, 10, 2, 100}, {2, 3, 13, 10, 0, 100}},
         0,
         40,
         5,
         2,
         0,
         {65, 57, 75}},
    };
    for (const TFireCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBattleBuilder b;
        Place(b, 1, c.attackers);
        Place(b, 2, c.defenders);
        // Written for each case, 0 included, because the value is not held in b and one case's 25
        // could carry over into the next.
        TBattleBuilder::SetBonusValue(B::tSiegesMaster, c.siegesMaster);
        // Used in two ways. It is the least an attacker that can be hit loses: 10 less 15 for the
        // column and 9 for protection still costs 5. It is also what a unit that would die keeps,
        // but never below 1, so with MinDamage 0 a unit of 30 hits under a fire of 100 keeps 1.
        b.State().Rules.MinDamage = c.minDamage;
        b.State().Inputs.Difficulty = c.difficulty;
        b.State().Inputs.Assault.WallValue = c.wall;
        b.State().Inputs.Assault.FireValue = c.fire;
        ApplyAssaultFire(b.State(), 1);
        std::vector<int32_t> after;
        for (int32_t side = 1; side <= 2; ++side)
            for (int32_t slot = 1; slot <= b.State().Army(side).UnitCount; ++slot) {
                after.push_back(b.State().Unit(side, slot).CurHits);
                // HealthAtStart has to follow the loss. It is compared for each attacker and for a
                // defender that lost hits; an untouched defender is left out.
                if (after.back() != 100 || side == 1) {
                    EXPECT_EQ(b.State().Unit(side, slot).HealthAtStart, after.back());
                }
            }
        EXPECT_EQ(after, c.healthAfter);
    }
}

} // namespace
