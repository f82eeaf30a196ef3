/*
 * Checks the damage forecast of ComputeActionDamage and the helpers around it: the front arc, the
 * scaling by duration and strength, and the right to counter. Most cases build a fresh duel,
 * adjust stats, weapon, bonuses and facing, then ask for one number under a chosen mode. Blows set
 * AttackBlow against Defense and shots AttackShot against Protect, so the default 30 against 10
 * gives 20, and many expected values read as departures from that 20. Bonus values and spells are
 * defined through static builder calls, not through a duel object, so a case that needs them
 * writes them after building its duel.
 */
#include "game/battle/battle_error.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battle/combat_resolution.h"
#include "game/core/bonus_spells.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

namespace {

using B = TBonusType;

// The attacker (side 1, slot 1) and the target (side 2, slot 1); side 2 faces side 1 (Facing 0), so an
// attacker on a lower column stands in the target's front arc.
struct TDuel {
    TBattleBuilder b;
    TPersonage* a = nullptr;
    TPersonage* t = nullptr;

    // The defaults make a plain hit of 30 - 10 = 20. Both attack stats get the same number, and so
    // do both defences, which lets a case switch between a blow (4) and a shot (13) without other
    // changes.
    TDuel(uint8_t action, TCellPos attackerCell, TCellPos targetCell, int32_t atk = 30, int32_t def = 10) {
        a = &b.Place(1, 1, attackerCell.X, attackerCell.Y, TUnitSpec().Action(action));
        t = &b.Place(2, 1, targetCell.X, targetCell.Y);
        a->Stat[2] = static_cast<int16_t>(atk); // AttackBlow
        a->Stat[3] = static_cast<int16_t>(atk); // AttackShot
        t->Stat[5] = static_cast<int16_t>(def); // Defense
        t->Stat[6] = static_cast<int16_t>(def); // Protect
        // Headings are in ten-thousandths of a radian: 31416 is half a turn, so the two units look
        // at each other when the attacker has the lower column. Giving the target 31416 as well
        // turns the same duel into an attack from behind.
        a->Facing = 31416;
        t->Facing = 0;
    }
    void AttackerHas(B bonus) { a->BonusSet.Include(Ord(bonus)); }
    void TargetHas(B bonus) { t->BonusSet.Include(Ord(bonus)); }
    // A weapon is recorded twice, in UnitBonus[2] and in the bonus set. Cases about the target's
    // weapon write UnitBonus[2] alone, and that is enough to change the result.
    void Weapon(B weapon) {
        a->UnitBonus[2] = Ord(weapon);
        a->BonusSet.Include(Ord(weapon));
    }
    // Fixed to slot 1 against slot 1; a test that needs another target slot or an assumed cell
    // calls ComputeActionDamage itself.
    int32_t Damage(uint8_t mode = cdTarget) { return ComputeActionDamage(b.State(), 1, 1, 2, 1, mode); }
};

// Two adjacent cells, so a blow from Near reaches Next at distance 1.
constexpr TCellPos Near{0, 3}, Next{1, 3};

TEST(CombatResolution, AnInvulnerableAttackerDealsNothingInEveryMode) {
    for (uint8_t action : {uint8_t{4}, uint8_t{13}}) {
        TDuel d(action, Near, Next);
        // Without this check the zeros below could come from a duel that dealt no damage in the
        // first place.
        EXPECT_GT(d.Damage(), 0);
        d.AttackerHas(B::eInvulnerability);
        for (uint8_t mode = 0; mode <= 15; ++mode)
            EXPECT_EQ(d.Damage(mode), 0) << "action " << int(action) << " mode " << int(mode);
    }
}

// The bonus protects its bearer alone. The long sword's side hits fall on other units, so the
// total with flanks can be above zero while the main target takes nothing.
TEST(CombatResolution, AnInvulnerableTargetTakesNothingButTheLongSwordFlanksCount) {
    TDuel ranged(13, TCellPos{-2, 3}, Next);
    ranged.TargetHas(B::eInvulnerability);
    EXPECT_EQ(ranged.Damage(), 0);

    TDuel d(4, Near, TCellPos{0, 2});
    // This puts the sword in the bonus set and leaves UnitBonus[2] alone; the flank is counted all
    // the same.
    d.AttackerHas(B::bLongSword);
    d.TargetHas(B::eInvulnerability);
    d.b.Place(2, 2, 1, 2); // on the right of the strike
    EXPECT_EQ(d.Damage(cdTarget), 0);
    // 0 from the invulnerable target plus 20 from the unit on (1, 2), which does not have the
    // bonus.
    EXPECT_EQ(d.Damage(cdWithFlanks), 20);
}

// The weapon and immunity columns are applied only when they are not NoBonus, while targetWeapon
// is written to its slot as it is.
struct FloorCase {
    const char* name;
    uint8_t action;
    int32_t atk;
    B weapon;
    bool shield;
    B targetWeapon;
    B immunity;
    int32_t expected;
};

// An attack of 12 against 10 would deal 2, and the floor raises that to 5. A bow looses two
// arrows, each with its own floor, hence 10. Immunity wins over both: an attack of 100 would deal
// 90 but gives 0, and the floor does not lift that 0 back to 5. A shield also brings the weak bow
// shot to 0, unless its bearer has a lance in UnitBonus[2].
TEST(CombatResolution, TheMinDamageFloorAndImmunity) {
    const FloorCase cases[] = {
        {"below the floor", 4, 12, B::NoBonus, false, B::NoBonus, B::NoBonus, 5},
        {"a bow against a shield", 13, 12, B::bBow, true, B::NoBonus, B::NoBonus, 0},
        {"a bow against a lancer's shield", 13, 12, B::bBow, true, B::bLance, B::NoBonus, 10},
        {"a bow against no shield", 13, 12, B::bBow, false, B::NoBonus, B::NoBonus, 10},
        {"a phantom", 4, 100, B::NoBonus, false, B::NoBonus, B::ThePhantom, 0},
        {"a life stealer", 4, 100, B::NoBonus, false, B::NoBonus, B::pLifesteal, 0},
        {"an invincible target", 13, 100, B::NoBonus, false, B::NoBonus, B::bInvincible, 0},
        {"a phantom below the floor", 4, 12, B::NoBonus, false, B::NoBonus, B::ThePhantom, 0},
    };
    for (const FloorCase& c : cases) {
        // The shooter stands three columns away, because an enemy beside it would mean close
        // combat and change the number of arrows.
        TDuel d(c.action, c.action == 13 ? TCellPos{-2, 3} : Near, Next, c.atk);
        if (c.weapon != B::NoBonus)
            d.Weapon(c.weapon);
        d.t->HasShield = c.shield ? 1 : 0;
        d.t->UnitBonus[2] = Ord(c.targetWeapon);
        if (c.immunity != B::NoBonus)
            d.TargetHas(c.immunity);
        EXPECT_EQ(d.Damage(), c.expected) << c.name;
    }
}

// enemyAdjacent asks for an extra enemy beside the shooter; trait is an attacker bonus that lifts
// the limits of close combat, or NoBonus.
struct CloseCase {
    const char* name;
    TCellPos target;
    bool enemyAdjacent;
    B trait;
    int32_t expected;
};

// A free bow deals two arrows of 20, 40 in all. With an enemy beside the shooter, a target at
// distance 2 gets 0 and one at distance 1 a single arrow of 20, while either trait brings back
// both arrows.
TEST(CombatResolution, AShooterInCloseCombatReachesOnlyItsNeighbours) {
    const CloseCase cases[] = {
        {"free shooter, distance 2", {2, 3}, false, B::NoBonus, 40},
        {"in close combat, distance 2", {2, 3}, true, B::NoBonus, 0},
        {"in close combat, distance 1", {1, 3}, true, B::NoBonus, 20},
        {"close shot trait", {1, 3}, true, B::pCloseShot, 40},
        {"exposure trait", {1, 3}, true, B::tExposure, 40},
    };
    for (const CloseCase& c : cases) {
        TDuel d(13, Near, c.target);
        d.Weapon(B::bBow);
        // The extra enemy needs a free cell next to (0, 3): (1, 3) when the target is farther off,
        // or (0, 4) when the target itself already holds (1, 3).
        if (c.enemyAdjacent && !SameCell(c.target, Next))
            d.b.Place(2, 2, 1, 3);
        if (c.enemyAdjacent && SameCell(c.target, Next))
            d.b.Place(2, 2, 0, 4);
        if (c.trait != B::NoBonus)
            d.AttackerHas(c.trait);
        EXPECT_EQ(d.Damage(), c.expected) << c.name;
    }
}

struct DaggerCase {
    const char* name;
    bool shield;
    bool fromBehind;
    B targetWeapon;
    int32_t expected;
};

// Two strikes of 20 make 40. A shield in the front arc stops one of them, unless the target's
// UnitBonus[2] holds a lance. From behind the shield stops nothing, and each strike gains the 3
// set for bDagger: 2 x 23 = 46.
TEST(CombatResolution, ADaggerPairStrikesTwiceUnlessAShieldFacesIt) {
    const DaggerCase cases[] = {
        {"no shield", false, false, B::NoBonus, 40},
        {"a shield in front", true, false, B::NoBonus, 20},
        {"a shield from behind (with the flank bonus)", true, true, B::NoBonus, 46},
        {"a lancer's shield", true, false, B::bLance, 40},
    };
    for (const DaggerCase& c : cases) {
        TDuel d(4, Near, Next);
        TBattleBuilder::SetBonusValue(B::bDagger, 3);
        d.Weapon(B::bSwordDagger);
        d.t->HasShield = c.shield ? 1 : 0;
        d.t->UnitBonus[2] = Ord(c.targetWeapon);
        // The attacker stays on the lower column, so turning the target by half a turn is what
        // puts the blow in its back.
        if (c.fromBehind)
            d.t->Facing = 31416;
        EXPECT_EQ(d.Damage(), c.expected) << c.name;
    }
}

// These weapons change the attack or the defence before the subtraction. A pike at distance 1 uses
// three quarters of the attack: 30 * 3 / 4 = 22 with the fraction dropped, less 10 is 12. An axe
// at 50 halves the defence, 30 - 5 = 25, and a halberd at 20 leaves 8 of it, 30 - 8 = 22.
TEST(CombatResolution, WeaponRules) {
    struct Case {
        const char* name;
        B weapon;
        TCellPos target;
        int32_t expected;
    } cases[] = {
        {"a pike at distance 1 strikes at three quarters", B::bPike, Next, 12},
        {"a pike at distance 2 strikes whole", B::bPike, {2, 3}, 20},
        {"an axe pierces", B::bAxe, Next, 25},
        {"a halberd pierces", B::bHalberd, Next, 22},
    };
    for (const Case& c : cases) {
        TDuel d(4, Near, c.target);
        TBattleBuilder::SetBonusValue(B::bAxe, 50);
        TBattleBuilder::SetBonusValue(B::bHalberd, 20);
        d.Weapon(c.weapon);
        EXPECT_EQ(d.Damage(), c.expected) << c.name;
    }
}

// The weapon is measured against Stat[7] instead of Defense: 30 - 8 = 22. Once the target is
// paralysed, attack and defence no longer matter and the result is its 50 hits.
TEST(CombatResolution, ASpectralWeaponMeetsWillAndTakesAParalysedTargetsHits) {
    TDuel d(4, Near, Next);
    d.Weapon(B::bSpectral);
    d.t->Stat[7] = 8;
    EXPECT_EQ(d.Damage(), 22);
    d.t->Stat[0] = 50;
    d.t->CurHits = 50;
    d.TargetHas(B::eParalysation);
    EXPECT_EQ(d.Damage(), 50);
}

// With tLongRange at 50, half of the 10 added for distance falls away: 30 - 15 = 15. The shots
// from distance 3 in the other tests meet the plain Protect of 10.
TEST(CombatResolution, LongShotsMeetMoreDefence) {
    TDuel d(13, TCellPos{-3, 3}, TCellPos{2, 3});
    EXPECT_EQ(d.Damage(), 10); // distance 5: Protect 10 + 10
    TBattleBuilder::SetBonusValue(B::tLongRange, 50);
    d.AttackerHas(B::tLongRange);
    EXPECT_EQ(d.Damage(), 15);
}

// A blow from outside the front arc adds 5 here, 20 to 25. A stone target takes only 5 from an
// ordinary weapon or an axe. Crowbill, mace and hammer keep their whole 20, and the hammer row
// shows that stone gets no flank bonus even from behind.
TEST(CombatResolution, TheFlankBonusAndStoneTargets) {
    struct Case {
        const char* name;
        B weapon;
        bool stone;
        bool fromBehind;
        int32_t expected;
    } cases[] = {
        {"from the front", B::NoBonus, false, false, 20},
        {"from behind", B::NoBonus, false, true, 25},
        {"stone from behind", B::NoBonus, true, true, 5},
        {"stone and an axe", B::bAxe, true, false, 5},
        {"stone and a crowbill", B::bCrowbill, true, false, 20},
        {"stone and a mace", B::bMace, true, false, 20},
        {"stone and a hammer from behind", B::bHammer, true, true, 20},
    };
    for (const Case& c : cases) {
        TDuel d(4, Near, Next);
        if (c.weapon != B::NoBonus)
            d.Weapon(c.weapon);
        if (c.stone)
            d.TargetHas(B::bStone);
        if (c.fromBehind)
            d.t->Facing = 31416;
        EXPECT_EQ(d.Damage(), c.expected) << c.name;
    }
}

// With bLance at 50 the hit on a polearm is halved from 20 to 10, both for a lancer that has moved
// and for one that is not engaged. An engaged lancer that has not moved strikes whole, unless the
// caller asks with cdLanceRule. A sword is no polearm, so that charge stays at 20.
TEST(CombatResolution, TheLanceRuleAgainstPolearms) {
    struct Case {
        const char* name;
        int32_t moved;
        uint8_t engaged;
        B targetWeapon;
        uint8_t mode;
        int32_t expected;
    } cases[] = {
        {"charging at a spear", 1, 1, B::bSpear, cdTarget, 10},
        {"free at a pike", 0, 0, B::bPike, cdTarget, 10},
        {"engaged at a pitchfork", 0, 1, B::bPitchfork, cdTarget, 20},
        {"engaged, asked under the lance rule", 0, 1, B::bPitchfork, cdLanceRule, 10},
        {"charging at a sword", 1, 1, B::bSword, cdTarget, 20},
    };
    for (const Case& c : cases) {
        TDuel d(4, Near, Next);
        TBattleBuilder::SetBonusValue(B::bLance, 50);
        d.Weapon(B::bLance);
        // Engaged alone does not decide: the charging rows have it set too, and MovedThisTurn is
        // what separates them from the engaged pitchfork row.
        d.a->MovedThisTurn = c.moved;
        d.a->Engaged = c.engaged;
        d.t->UnitBonus[2] = Ord(c.targetWeapon);
        EXPECT_EQ(d.Damage(c.mode), c.expected) << c.name;
    }
}

// Counters and free strikes scale the attack before the defence is taken off. A spear counters
// with 50 %: 15 - 10 = 5; a fencing master adds 20 points, 30 * 70 % = 21, less 10 is 11. The
// counter stance adds 20 %: 36 - 10 = 26. A free strike with a sword uses 60 %: 18 - 10 = 8; with
// BackStrike at 30 % the 9 is below the defence and the floor gives 5.
TEST(CombatResolution, ModesEightToFifteen) {
    struct Case {
        const char* name;
        uint8_t action;
        uint8_t mode;
        B weapon;
        B attackerBonus;
        B targetBonus;
        int32_t expected;
    } cases[] = {
        {"counter with a spear", 4, cdCounter, B::bSpear, B::NoBonus, B::NoBonus, 5},
        {"counter of a fencing master", 4, cdCounter, B::bSpear, B::tFencingMaster, B::NoBonus, 11},
        {"counter in the counter stance", 4, cdCounterStance, B::NoBonus, B::NoBonus, B::NoBonus, 26},
        {"free strike with a sword", 4, cdFreeStrike, B::bSword, B::NoBonus, B::NoBonus, 8},
        {"free strike from behind", 4, cdFreeStrike, B::NoBonus, B::BackStrike, B::NoBonus, 5},
        {"reflected by evil protection", 4, cdEvilProtect, B::NoBonus, B::NoBonus, B::eEvilProtect, 10},
        {"reflection without protection", 4, cdEvilProtect, B::NoBonus, B::NoBonus, B::NoBonus, 0},
        {"close shot of an arbalet", 13, cdCloseShot, B::bArbalet, B::NoBonus, B::NoBonus, 5},
        {"close shot of a bow", 13, cdCloseShot, B::bBow, B::NoBonus, B::NoBonus, 20},
        {"a bow in the shooting stance", 13, cdShootStance, B::bBow, B::NoBonus, B::NoBonus, 35},
        {"an arbalet in the waiting stance", 13, cdShootStance, B::bArbalet, B::NoBonus, B::NoBonus, 30},
        {"the attack stance", 4, cdAttackStance, B::NoBonus, B::NoBonus, B::NoBonus, 35},
    };
    for (const Case& c : cases) {
        // Shots start from distance 3 even under cdCloseShot, so the mode and not the cell makes
        // them close ones. The arbalet then has half its attack, 15 - 10 = 5, while the bow looses
        // one whole arrow for 20. In the shooting stance the bow gets 50 % more: 45 - 10 = 35.
        TDuel d(c.action, c.action == 13 ? TCellPos{-2, 3} : Near, Next);
        TBattleBuilder::SetBonusValue(B::bSpear, 50);
        TBattleBuilder::SetBonusValue(B::tFencingMaster, 20);
        TBattleBuilder::SetBonusValue(B::eCounterPos, 20);
        TBattleBuilder::SetBonusValue(B::bSword, 60);
        TBattleBuilder::SetBonusValue(B::BackStrike, 30);
        TBattleBuilder::SetBonusValue(B::eEvilProtect, 50);
        TBattleBuilder::SetBonusValue(B::eCloseCombat, 50);
        TBattleBuilder::SetBonusValue(B::eShootPos, 50);
        TBattleBuilder::SetBonusValue(B::eAttackPos, 25);
        if (c.weapon != B::NoBonus)
            d.Weapon(c.weapon);
        if (c.attackerBonus != B::NoBonus)
            d.AttackerHas(c.attackerBonus);
        // With this bonus on the target, half of the 20 is sent back as 10; without it the same
        // mode gives 0, and no floor applies.
        if (c.targetBonus != B::NoBonus)
            d.TargetHas(c.targetBonus);
        EXPECT_EQ(d.Damage(c.mode), c.expected) << c.name;
    }
}

// The bonuses enter at different steps. Penetrate at 50 halves the defence, 30 - 5 = 25, and
// SilverWeapon (33 - 10 = 23) and MagicWeapon (36 - 10 = 26) raise the attack before the
// subtraction. Evasion, parry and shot ignoring cut the finished 20: to 15 at 25 %, to 10 at 50 %.
// BlessedWeapon and eVulnerability add their plain 7 and 8 to it, giving 27 and 28.
TEST(CombatResolution, TheStepsFromAttackAndDefenceToDamage) {
    struct Case {
        const char* name;
        uint8_t action;
        B attackerBonus;
        B targetBonus;
        B targetBonus2;
        int32_t expected;
    } cases[] = {
        {"plain", 4, B::NoBonus, B::NoBonus, B::NoBonus, 20},
        {"penetration", 4, B::Penetrate, B::NoBonus, B::NoBonus, 25},
        {"strong armour against penetration", 4, B::Penetrate, B::StrongArmor, B::NoBonus, 22},
        {"a shot on a shot-ignoring target", 13, B::NoBonus, B::bShootIgnor, B::NoBonus, 10},
        {"a blow on a shot-ignoring target", 4, B::NoBonus, B::bShootIgnor, B::NoBonus, 20},
        {"evasion", 4, B::NoBonus, B::Evasive, B::NoBonus, 15},
        {"both evasions", 4, B::NoBonus, B::Evasive, B::bEvasive, 13},
        {"parry against a blow", 4, B::NoBonus, B::eParryPos, B::NoBonus, 10},
        {"parry against a shot", 13, B::NoBonus, B::eParryPos, B::NoBonus, 20},
        {"will attack", 4, B::eWillAttack, B::NoBonus, B::NoBonus, 40},
        {"god warrior", 4, B::pGodWarrior, B::NoBonus, B::NoBonus, 40},
        {"blessed weapon on the undead", 4, B::BlessedWeapon, B::bUndead, B::NoBonus, 27},
        {"blessed weapon on the living", 4, B::BlessedWeapon, B::NoBonus, B::NoBonus, 20},
        {"silver on a regenerating target", 4, B::SilverWeapon, B::Regeneration, B::NoBonus, 23},
        {"magic weapon", 4, B::MagicWeapon, B::NoBonus, B::NoBonus, 26},
        {"vulnerability", 13, B::NoBonus, B::eVulnerability, B::NoBonus, 28},
        {"adjusted fire on its target", 13, B::tAdjustFire, B::NoBonus, B::NoBonus, 26},
    };
    for (const Case& c : cases) {
        TDuel d(c.action, c.action == 13 ? TCellPos{-2, 3} : Near, Next);
        TBattleBuilder::SetBonusValue(B::Penetrate, 50);
        TBattleBuilder::SetBonusValue(B::StrongArmor, 40);
        TBattleBuilder::SetBonusValue(B::bShootIgnor, 50);
        TBattleBuilder::SetBonusValue(B::Evasive, 25);
        TBattleBuilder::SetBonusValue(B::bEvasive, 10);
        TBattleBuilder::SetBonusValue(B::eParryPos, 50);
        TBattleBuilder::SetBonusValue(B::BlessedWeapon, 7);
        TBattleBuilder::SetBonusValue(B::SilverWeapon, 10);
        TBattleBuilder::SetBonusValue(B::MagicWeapon, 20);
        TBattleBuilder::SetBonusValue(B::eVulnerability, 8);
        TBattleBuilder::SetBonusValue(B::tAdjustFire, 3);
        d.a->Stat[7] = 40; // Will
        // For the adjusted fire row: the value 3 counts twice, so 6 comes on top of the 20. The
        // two fields have no effect in the rows without that bonus.
        d.a->AdjustFireTarget = 1;
        d.a->AdjustFireCount = 2;
        for (B bonus : {c.attackerBonus})
            if (bonus != B::NoBonus)
                d.AttackerHas(bonus);
        for (B bonus : {c.targetBonus, c.targetBonus2})
            if (bonus != B::NoBonus)
                d.TargetHas(bonus);
        EXPECT_EQ(d.Damage(), c.expected) << c.name;
    }
}

// A kill is worth the target's ThreatValue, and only when the damage exceeds the hits left.
// cdCapped cuts the 21 to those 20 hits, while cdTarget reports it uncut.
TEST(CombatResolution, CappedDamageAndKillsCountOnlyPastTheHealth) {
    TDuel d(4, Near, Next);
    d.t->CurrentEvaluation.ThreatValue = 7;
    EXPECT_EQ(d.Damage(cdKillValue), 0); // 20 on 20
    EXPECT_EQ(d.Damage(cdCapped), 20);
    d.t->Stat[5] = 9;
    EXPECT_EQ(d.Damage(cdKillValue), 7); // 21 on 20
    EXPECT_EQ(d.Damage(cdCapped), 20);
    EXPECT_EQ(d.Damage(cdTarget), 21);
}

// The attacker on (0, 3) strikes (0, 2), and the sword also reaches the cells on both sides of it,
// (1, 2) and (-1, 2).
TEST(CombatResolution, LongSwordFlanksCountWholeAndAreScaledOnlyAsFlankHits) {
    TDuel d(4, Near, TCellPos{0, 2});
    TBattleBuilder::SetBonusValue(B::bLongSword, 50);
    d.Weapon(B::bLongSword);
    TPersonage& right = d.b.Place(2, 2, 1, 2);
    TPersonage& left = d.b.Place(2, 3, -1, 2);
    right.Stat[5] = 10;
    left.Stat[5] = 10;
    // With 15 hits this is the one unit of the three that a hit of 20 exceeds. Its share of the
    // total is cut to 15, and cdKillValue returns its ThreatValue of 4, not the 100 or the 9.
    right.CurHits = 15;
    right.CurrentEvaluation.ThreatValue = 4;
    left.CurrentEvaluation.ThreatValue = 9;
    d.t->CurrentEvaluation.ThreatValue = 100;
    EXPECT_EQ(d.Damage(cdTarget), 20);
    EXPECT_EQ(d.Damage(cdWithFlanks), 20 + 15 + 20);
    EXPECT_EQ(d.Damage(cdKillValue), 4);
    EXPECT_EQ(d.Damage(cdFromCell), 55);
    // Asked as a flank hit on its own, the blow uses the 50 % set for bLongSword: 15 - 10 = 5.
    EXPECT_EQ(ComputeActionDamage(d.b.State(), 1, 1, 2, 2, cdLongSwordFlank), 5);

    // Mode 6 puts the attacker on the assumed cell; its own cell answers as mode 0.
    d.b.Move(1, 1, -2, 3);
    EXPECT_EQ(ComputeActionDamage(d.b.State(), 1, 1, 2, 1, cdFromCell, TCellPos{0, 3}), 55);
    EXPECT_EQ(ComputeActionDamage(d.b.State(), 1, 1, 2, 1, cdFromCell, TCellPos{-2, 3}), 20);
}

// A caster's value comes from its spell book, so without a spell it is 0 even with an attack of
// 30. A spell counts only if the mana covers its cost and its number is not among the target's
// running effects.
TEST(CombatResolution, ACasterValuesItsUsableSpellsNotRunningOnTheTarget) {
    TDuel d(16, TCellPos{-2, 3}, Next);
    EXPECT_EQ(d.Damage(), 0); // no spell
    TSpell& bolt = TBattleBuilder::DefineSpell(1);
    bolt.CostMana = 5;
    bolt.Effect[0] = Ord(TSpellEffect::eDamage);
    // Damage is stored as a negative change of hits: -10 here is reported as 10.
    bolt.EffectB[0] = -10;
    d.a->SpellBook[2][0] = 1;
    d.a->CurMana = 50;
    EXPECT_EQ(d.Damage(), 10);
    EXPECT_EQ(d.Damage(cdCapped), 10);
    d.a->CurMana = 4;
    EXPECT_EQ(d.Damage(), 0); // cannot pay
    d.a->CurMana = 50;
    d.t->RunningEffects[3][0] = 1;
    EXPECT_EQ(d.Damage(), 0); // already running
}

// Each living unit of the caster's side counts 6, the caster included, so two units make 12.
TEST(CombatResolution, MassHealingSumsOverTheCastersArmy) {
    TDuel d(16, TCellPos{-2, 3}, Next);
    TSpell& heal = TBattleBuilder::DefineSpell(2);
    heal.CostMana = 5;
    heal.MassEffect = true;
    heal.Effect[0] = Ord(TSpellEffect::eCure);
    heal.EffectB[0] = 6;
    heal.EffectBonus[0] = Ord(B::eCureCircle);
    d.a->SpellBook[0][0] = 2;
    d.a->CurMana = 50;
    d.b.Place(1, 2, -3, 3);
    d.b.Place(1, 3, -3, 4).CurHits = 0; // the fallen get nothing
    EXPECT_EQ(d.Damage(cdMassHealing), 12);
    EXPECT_EQ(ComputeActionDamage(d.b.State(), 1, 1, 2, 1, cdMassHealing), 12);
    TDuel melee(4, Near, Next);
    EXPECT_EQ(melee.Damage(cdMassHealing), 0);
}

TEST(CombatResolution, ATargetMovedNextToAShooterForItsCloseCombatTest) {
    TDuel d(13, Near, TCellPos{2, 3});
    d.Weapon(B::bBow);
    TBattleState& s = d.b.State();
    // An answer for an assumed cell must leave the real field as it was, also when the call throws
    // because the cell given as the target's present one lies off the grid.
    TIntCellMap before = s.Field;
    // As if the target stood next to the shooter: close combat, distance 1, one arrow.
    EXPECT_EQ(ComputeActionDamage(s, 1, 1, 2, 1, cdTargetMoved, Next, TCellPos{2, 3}), 20);
    EXPECT_EQ(s.Field, before);
    EXPECT_EQ(ComputeActionDamage(s, 1, 1, 2, 1, cdTargetMoved, TCellPos{2, 2}, TCellPos{2, 3}), 40);
    EXPECT_THROW(ComputeActionDamage(s, 1, 1, 2, 1, cdTargetMoved, Next, TCellPos{5, 3}), EBattleError);
    EXPECT_EQ(s.Field, before);
}

// The arc reaches a quarter turn, 15708, to each side of the heading, edges included: 47124 -
// 31416 = 15708 is inside, and one unit less in the heading is outside. At the other edge 62832 is
// inside and 62833 is not.
TEST(CombatResolution, FrontArcEitherSideOfAQuarterTurn) {
    TBattleBuilder b;
    // From (0, 2) the attacker on (0, 3) lies at 47,124.
    struct Case {
        int64_t facing;
        bool outside;
    } cases[] = {{31416, false},
                 {31415, true},
                 {62832, false},
                 {62833, true},
                 {47124, false},
                 {15000, true},
                 {0, false},
                 // Headings outside [0, 2 pi) read as the same heading within it.
                 {31415 - 62832, true},
                 {15000 - 62832, true},
                 {15000 + 2 * 62832, true},
                 {47124 + 62832, false},
                 {47124 - 2 * 62832, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsOutsideFrontArc(b.State(), TCellPos{0, 3}, TCellPos{0, 2}, c.facing), c.outside)
            << c.facing;
}

// The numbers follow a fifth more for each turn past the first, with the fraction dropped towards
// zero: 10 * 1.4 = 14, and -7 * 1.2 = -8.4 gives -8.
TEST(CombatResolution, ScaleByDurationAndEffectStrength) {
    EXPECT_EQ(ScaleByDuration(10, 1), 10);
    EXPECT_EQ(ScaleByDuration(10, 3), 14);
    EXPECT_EQ(ScaleByDuration(-7, 2), -8);
    TBattleBuilder b;
    TPersonage& u = b.Place(1, 1, 0, 3);
    TBattleBuilder::DefineSpell(4).EffectBonus[2] = Ord(B::eVulnerability);
    // 10000 stands for an effect of unchanged strength, the answer while nothing runs on the unit.
    EXPECT_EQ(EffectStrengthFactor(b.State(), 1, 1, B::eVulnerability), 10000);
    u.RunningEffects[1][0] = 4;
    // Spell 4 carries eVulnerability, and the 50 in its running entry raises the factor by half,
    // to 15000.
    u.RunningEffects[1][2] = 50;
    EXPECT_EQ(EffectStrengthFactor(b.State(), 1, 1, B::eVulnerability), 15000);
}

// The weapon in the bonus set decides how often a unit may counter: a spear still can after three,
// and a unit with neither weapon cannot at all. CanCounterAttackFrom adds the conditions of reach
// and facing.
TEST(CombatResolution, CounterAttacks) {
    TBattleBuilder b;
    TPersonage& u = b.Place(2, 1, 1, 3, TUnitSpec().Bonuses({B::bPitchfork}));
    TBattleState& s = b.State();
    EXPECT_TRUE(CanCounterAttack(s, 2, 1));
    s.Record(2, 1).CountersUsed = 1;
    EXPECT_FALSE(CanCounterAttack(s, 2, 1)); // a pitchfork counters once
    u.BonusSet.Clear();
    u.BonusSet.Include(Ord(B::bSpear));
    s.Record(2, 1).CountersUsed = 3;
    EXPECT_TRUE(CanCounterAttack(s, 2, 1));
    u.BonusSet.Clear();
    EXPECT_FALSE(CanCounterAttack(s, 2, 1));

    u.BonusSet.Include(Ord(B::bSpear));
    u.Facing = 0; // looking towards side 1
    EXPECT_TRUE(CanCounterAttackFrom(s, 2, 1, TCellPos{0, 3}));
    EXPECT_FALSE(CanCounterAttackFrom(s, 2, 1, TCellPos{-1, 3})); // distance 2
    // Reach follows UnitBonus[2]: a pike there extends it to 2 while the bonus set still holds the
    // spear.
    u.UnitBonus[2] = Ord(B::bPike);
    EXPECT_TRUE(CanCounterAttackFrom(s, 2, 1, TCellPos{-1, 3}));
    EXPECT_FALSE(CanCounterAttackFrom(s, 2, 1, TCellPos{2, 3})); // from behind
    // bPaw lifts the front arc condition, so the adjacent cell behind the unit now qualifies.
    u.BonusSet.Include(Ord(B::bPaw));
    EXPECT_TRUE(CanCounterAttackFrom(s, 2, 1, TCellPos{2, 3}));
}

} // namespace
