/*
 * Checks which cells MarkAbilityTargets marks for a caster's ability, and with which code. Each
 * test builds the same field of six units, changes units or the global Spells[1], runs the marker
 * and reads the state's TargetMap back. The codes tell the groups apart: 17 for a unit that counts
 * as an enemy, 19 for one that counts as an ally, 16 for an empty cell. The returned number has to
 * agree with the marks. The field must be built before a test edits Spells[1], because building it
 * defines that spell.
 */
#include "game/battle/ai_maps.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/core/bonus_spells.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using B = TBonusType;
using C = TSpellTarget;

// Caster (side 1 slot 1, magic) at (-1, 3); friends: melee (-1, 2), shooter (-2, 3); enemies: melee
// (0, 3), shooter (1, 3), caster (2, 3). The caster's book place 1 holds spell 1.
struct TTargetField {
    TBattleBuilder b;
    TTargetField() {
        TPersonage& c = b.Place(1, 1, -1, 3, TUnitSpec().Action(16));
        c.CurMana = 100;
        // Index [0][0] is what the tests ask for as book place 1; place 2 stays empty, which a
        // later test relies on.
        c.SpellBook[0][0] = 1;
        b.Place(1, 2, -1, 2, TUnitSpec().Action(4));
        b.Place(1, 3, -2, 3, TUnitSpec().Action(13));
        b.Place(2, 1, 0, 3, TUnitSpec().Action(4));
        b.Place(2, 2, 1, 3, TUnitSpec().Action(13));
        b.Place(2, 3, 2, 3, TUnitSpec().Action(16));
        TSpell& s = TBattleBuilder::DefineSpell(1);
        // With 100 mana the caster can pay this easily; the mana case lowers CurMana to 4, one
        // short of the cost.
        s.CostMana = 5;
        // Spells 2 and 3 are not cast here. They stand in RunningEffects in the blessed and cursed
        // cases, where these flags decide the match.
        TBattleBuilder::DefineSpell(2).BlessSpell = true;
        TBattleBuilder::DefineSpell(3).CurseSpell = true;
    }
    TPersonage& U(int32_t side, int32_t slot) { return b.State().Unit(side, slot); }
    // A unit that lies dead on its cell; the cell is empty unless another unit stands there.
    void PlaceDead(int32_t side, int32_t slot, int32_t x, int32_t y, uint8_t action, int32_t health) {
        b.Place(side, slot, x, y, TUnitSpec().Action(action));
        // The cases pass both 0 and negative values, since either one makes a unit dead.
        U(side, slot).CurHits = static_cast<int16_t>(health);
        // Cleared after Place, which puts the unit on the field. A unit placed on the same cell
        // later fills it again and covers the dead one.
        SetIntMapCell(b.State().Field, TCellPos{x, y}, 0);
    }
};

// The marks in column-major order, "(x,y)code" separated by spaces.
std::string Marks(const TBattleState& s) {
    // Cells with mark 0 add nothing, so a map without marks gives an empty string. The fixed walk,
    // x before y, is what lets a case compare plain text: allies at (-1,2) and (-2,3) come out as
    // "(-2,3)19 (-1,2)19".
    std::string out;
    for (int32_t x = -3; x <= 3; ++x)
        for (int32_t y = 1; y <= 6; ++y) {
            uint8_t m = GetByteMapCell(s.TargetMap, TCellPos{x, y});
            if (m == 0)
                continue;
            if (!out.empty())
                out += ' ';
            out += "(" + std::to_string(x) + "," + std::to_string(y) + ")" + std::to_string(m);
        }
    return out;
}

struct TargetCase {
    const char* name;
    // Places a case leaves out are value-initialised to 0, so the loop below can write all three
    // into the spell.
    C conditions[3];
    // Runs after the conditions are written and before the marking; null where the field is used
    // as built.
    std::function<void(TTargetField&)> setup;
    const char* marks;
};

TEST(MarkAbilityTargets, ByCondition) {
    // Conditions narrow each other: cAll with cWounded leaves the one unit that lost hits. The
    // code follows the side as the caster sees it, not the side number: a charmed enemy at (1,3)
    // gets 19, and an insane caster's own units get 17.
    const TargetCase cases[] = {
        {"enemy", {C::cEnemy}, nullptr, "(0,3)17 (1,3)17 (2,3)17"},
        {"ally", {C::cAlly}, nullptr, "(-2,3)19 (-1,2)19 (-1,3)19"},
        {"charmed enemy counts as ally",
         {C::cAlly},
         [](TTargetField& f) { f.U(2, 2).BonusSet.Include(Ord(B::pCharming)); },
         "(-2,3)19 (-1,2)19 (-1,3)19 (1,3)19"},
        {"enemy shooters", {C::cEnemyShoot}, nullptr, "(1,3)17"},
        {"enemy casters", {C::cEnemySpell}, nullptr, "(2,3)17"},
        {"ally fighters", {C::cAllyFight}, nullptr, "(-1,2)19"},
        {"all", {C::cAll}, nullptr, "(-2,3)19 (-1,2)19 (-1,3)19 (0,3)17 (1,3)17 (2,3)17"},
        {"self", {C::cMag}, nullptr, "(-1,3)19"},
        {"nearby enemy", {C::cEnemy, C::cNearby}, nullptr, "(0,3)17"},
        {"wounded", {C::cAll, C::cWounded}, [](TTargetField& f) { f.U(2, 2).CurHits = 10; }, "(1,3)17"},
        {"healthy",
         {C::cAll, C::cHealthy},
         [](TTargetField& f) {
             // Lost hits and a wound each end a unit's health alone: (1,3) is down to 10 hits,
             // (-2,3) has one wound, and both drop out of the six.
             f.U(2, 2).CurHits = 10;
             f.U(1, 3).Wounds = 1;
         },
         "(-1,2)19 (-1,3)19 (0,3)17 (2,3)17"},
        {"horse", {C::cEnemy, C::cHorse}, [](TTargetField& f) { f.U(2, 3).Mounted = 1; }, "(2,3)17"},
        {"no will",
         {C::cEnemy, C::cNoWill},
         [](TTargetField& f) { f.U(2, 1).Stat[prWill - 1] = -2; },
         "(0,3)17"},
        {"undead",
         {C::cAll, C::cUndead},
         [](TTargetField& f) { f.U(2, 1).BonusSet.Include(Ord(B::bUndead)); },
         "(0,3)17"},
        {"living",
         {C::cAll, C::cLive},
         [](TTargetField& f) { f.U(2, 1).BonusSet.Include(Ord(B::ThePhantom)); },
         "(-2,3)19 (-1,2)19 (-1,3)19 (1,3)17 (2,3)17"},
        {"possessed",
         {C::cAll, C::cUneadPossesed},
         [](TTargetField& f) { f.U(1, 2).BonusSet.Include(Ord(B::eDemoniac)); },
         "(-1,2)19"},
        {"blessed",
         {C::cAll, C::cBlessed},
         [](TTargetField& f) { f.U(1, 2).RunningEffects[2][0] = 2; },
         "(-1,2)19"},
        {"cursed",
         {C::cAll, C::cCursed},
         [](TTargetField& f) {
             // Fear counts as a curse with no spell running; the other enemy matches through spell
             // 3 and its CurseSpell flag.
             f.U(2, 2).FearTurns = 1;
             f.U(2, 3).RunningEffects[0][0] = 3;
         },
         "(1,3)17 (2,3)17"},
        {"spell already running is not marked again",
         {C::cEnemy},
         [](TTargetField& f) { f.U(2, 1).RunningEffects[4][0] = 1; },
         "(1,3)17 (2,3)17"},
        {"life stealers and stone are never targets",
         {C::cEnemy},
         [](TTargetField& f) {
             // Either bonus shuts a unit out although it meets cEnemy, so one enemy of three is
             // left.
             f.U(2, 2).BonusSet.Include(Ord(B::pLifesteal));
             f.U(2, 3).BonusSet.Include(Ord(B::bStone));
         },
         "(0,3)17"},
        {"healing marks allies",
         {C::cAlly},
         [](TTargetField&) { Spells[1].Effect[0] = Ord(TSpellEffect::eCure); },
         "(-2,3)19 (-1,2)19 (-1,3)19"},
        {"healing skips eStopCure",
         {C::cAlly},
         [](TTargetField& f) {
             Spells[1].Effect[0] = Ord(TSpellEffect::eCure);
             // The case before uses the same effect without this bonus and does mark (-1,2), so
             // the bonus alone makes the difference.
             f.U(1, 2).BonusSet.Include(Ord(B::eStopCure));
         },
         "(-2,3)19 (-1,3)19"},
        {"thaumaturgy skips eAnafema",
         {C::cEnemy},
         [](TTargetField& f) {
             Spells[1].School = Ord(TMagicSchool::Thaumaturgy);
             f.U(2, 1).BonusSet.Include(Ord(B::eAnafema));
         },
         "(1,3)17 (2,3)17"},
        {"insane caster sees its own side as the enemy",
         {C::cEnemy},
         [](TTargetField& f) { f.U(1, 1).BonusSet.Include(Ord(B::eInsanity)); },
         "(-2,3)17 (-1,2)17 (-1,3)17"},
        {"too little mana marks nothing", {C::cAll}, [](TTargetField& f) { f.U(1, 1).CurMana = 4; }, ""},
        {"dead allies on empty cells replace earlier marks",
         {C::cAlly, C::cDead},
         [](TTargetField& f) {
             // Asking for cDead drops the living allies. Of the three dead, (-3,3) is an ally on
             // an empty cell, the ally at (0,4) is covered by the unit placed there next, and
             // (3,3) is an enemy.
             f.PlaceDead(1, 4, -3, 3, 4, 0); // put out by a blow: exactly 0
             f.PlaceDead(1, 5, 0, 4, 4, -3);
             f.b.Place(2, 4, 0, 4); // stands on the second one's cell
             f.PlaceDead(2, 5, 3, 3, 4, -1);
         },
         "(-3,3)19"},
        {"dead enemies",
         {C::cEnemy, C::cDead},
         [](TTargetField& f) {
             f.PlaceDead(1, 4, -3, 3, 4, 0);
             f.PlaceDead(2, 5, 3, 3, 4, -1);
         },
         "(3,3)17"},
        {"dead of both sides, shooters only",
         {C::cAllyShoot, C::cDead},
         [](TTargetField& f) {
             // A ranged ally, a melee ally and a ranged enemy lie dead; the first alone is both an
             // ally and ranged, hence one mark.
             f.PlaceDead(1, 4, -3, 3, 13, 0);
             f.PlaceDead(1, 5, -3, 4, 4, 0);
             f.PlaceDead(2, 5, 3, 3, 13, -1);
         },
         "(-3,3)19"},
        {"dead of both sides",
         {C::cAll, C::cDead},
         [](TTargetField& f) {
             f.PlaceDead(1, 4, -3, 3, 4, 0);
             f.PlaceDead(2, 5, 3, 3, 13, -1);
         },
         "(-3,3)19 (3,3)17"},
    };
    for (const TargetCase& c : cases) {
        // A new field for each case keeps unit changes apart, and its constructor has to run
        // before the conditions are written into spell 1.
        TTargetField f;
        TSpell& s = Spells[1];
        for (int k = 0; k < 3; ++k)
            s.Condition[static_cast<size_t>(k)] = Ord(c.conditions[k]);
        if (c.setup)
            c.setup(f);
        int32_t count = MarkAbilityTargets(f.b.State(), 1, 1, 1);
        EXPECT_EQ(Marks(f.b.State()), c.marks) << c.name;
        // Each mark has one opening bracket, so counting brackets gives the expected number:
        // "(0,3)17 (1,3)17" gives 2.
        int32_t expected = 0;
        for (const char* p = c.marks; *p != 0; ++p)
            expected += *p == '(' ? 1 : 0;
        EXPECT_EQ(count, expected) << c.name;
    }
}

TEST(MarkAbilityTargets, EmptyCellsAndNothingWithoutAnAbility) {
    TTargetField f;
    Spells[1].Condition = {Ord(C::cEmpty), 0, 0};
    EXPECT_EQ(MarkAbilityTargets(f.b.State(), 1, 1, 1), 24);
    EXPECT_EQ(GetByteMapCell(f.b.State().TargetMap, TCellPos{0, 1}), 16);
    // Book place 0 means no ability. The 24 marks of the first call must be gone afterwards, so a
    // call that finds nothing still clears the map.
    EXPECT_EQ(MarkAbilityTargets(f.b.State(), 1, 1, 0), 0);
    EXPECT_EQ(Marks(f.b.State()), "");
    EXPECT_EQ(MarkAbilityTargets(f.b.State(), 1, 1, 2), 0) << "empty book place";
}

TEST(MarkAbilityTargets, SummoningMarksNothingWhileTheGhostLives) {
    TTargetField f;
    Spells[1].Condition = {Ord(C::cEmpty), 0, 0};
    // The summon sits in the second effect, so looking at Effect[0] alone would miss it.
    Spells[1].Effect[1] = Ord(TSpellEffect::eSummonGhost);
    f.b.Place(1, 6, -3, 2);
    // The record names the ghost by its slot and is not reset when the ghost dies below, so the
    // slot number by itself must not block the summon.
    f.b.State().Record(1, 1).SummonedGhost = 6;
    EXPECT_EQ(MarkAbilityTargets(f.b.State(), 1, 1, 1), 0);
    EXPECT_EQ(Marks(f.b.State()), "");
    f.U(1, 6).CurHits = 0;
    // With this cell emptied the field is back to six occupied cells, hence the same 24 as in the
    // test above.
    SetIntMapCell(f.b.State().Field, TCellPos{-3, 2}, 0);
    EXPECT_EQ(MarkAbilityTargets(f.b.State(), 1, 1, 1), 24);
}

} // namespace
