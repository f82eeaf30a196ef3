/*
 * Runs single battle actions on a board of two units and checks what they leave on the actor, the
 * target and the field. A case takes a fresh fixture, arms the units, and then calls
 * ResolveAction, which rewrites the action code in place and returns the effect on the target's
 * health. Arming has to come before the step, because the step works from the bonuses, spells and
 * mana it finds on the units. The results are read back from the units and from the battle state
 * they share.
 */
#include "game/battle/step_effects.h"
#include "tests/game/battle/action_fixture.h"

#include <gtest/gtest.h>

namespace {

using B = TBonusType;

// Side 1 stands on (0,3) and side 2 next to it on (1,3). ResolveAction takes its target as slot
// and then side, so the closing 1, 2 mean slot 1 of side 2. The two Step overloads differ in what
// they give back: the one by reference returns the effect and leaves the new code in the argument,
// the one by value returns the new code.
struct TStepFixture : TActionFixture {
    TPersonage* a;
    TPersonage* t;
    TStepFixture(int32_t targetHits = 50) {
        a = &Put(1, 1, 0, 3);
        t = &Put(2, 1, 1, 3, {}, targetHits);
    }
    int32_t Step(uint8_t& code, int32_t slot = 0) {
        return ResolveAction(State(), 1, 1, code, slot, TCellPos{}, 1, 2);
    }
    uint8_t Step(uint8_t code) {
        // The explicit slot selects the overload by reference; Step(code) alone would be ambiguous
        // for a variable.
        Step(code, 0);
        return code;
    }
};

// The hammer stuns for 2 turns. A strong helm takes one turn off, which leaves the mace nothing,
// and the undead are not stunned. A stun replaces a shorter one and is not added to it: a mace on
// 3 turns leaves 3, and a stunning blow on 2 gives 3.
TEST(ResolveAction, StunOfAHammerAndAMace) {
    const struct {
        const char* name;
        B weapon;
        B targetBonus;
        int32_t stunBefore;
        int32_t expected;
    } cases[] = {
        {"a hammer", B::bHammer, B::NoBonus, 0, 2},
        {"a hammer on a strong helm", B::bHammer, B::StrongHelm, 0, 1},
        {"a hammer on the undead", B::bHammer, B::bUndead, 0, 0},
        {"a mace keeps a longer stun", B::bMace, B::NoBonus, 3, 3},
        {"a mace on a strong helm", B::bMace, B::StrongHelm, 0, 0},
        {"a stunning blow on the heaviest stun", B::StunBlow, B::NoBonus, 3, 3},
        {"a stunning blow on a medium stun", B::StunBlow, B::NoBonus, 2, 3},
    };
    for (const auto& c : cases) {
        TStepFixture f;
        TActionFixture::Give(*f.a, c.weapon);
        if (c.targetBonus != B::NoBonus)
            TActionFixture::Give(*f.t, c.targetBonus);
        f.t->StunTurns = c.stunBefore;
        EXPECT_EQ(f.Step(uint8_t{4}), 22) << c.name;
        EXPECT_EQ(f.t->StunTurns, c.expected) << c.name;
    }
}

// With a value of 20 the first strike sets 2000, and the second adds 20 percent of what is left of
// 10000: 2000 + 8000 x 20 / 100 = 3600. The 500 hits keep the target in play through both strikes.
TEST(ResolveAction, ACrowbillDamagesArmourStepByStep) {
    TStepFixture f(500);
    TBattleBuilder::SetBonusValue(B::bCrowbill, 20);
    TActionFixture::Give(*f.a, B::bCrowbill);
    f.Step(uint8_t{4});
    EXPECT_EQ(f.t->ArmorDamage, 2000);
    f.Step(uint8_t{4});
    EXPECT_EQ(f.t->ArmorDamage, 3600);

    TStepFixture phantom(500);
    TActionFixture::Give(*phantom.a, B::bCrowbill);
    TActionFixture::Give(*phantom.t, B::ThePhantom);
    // A strike on the phantom also clears damage that was already there.
    phantom.t->ArmorDamage = 1234;
    phantom.Step(uint8_t{4});
    EXPECT_EQ(phantom.t->ArmorDamage, 0);
}

TEST(ResolveAction, SilverAndPoisonMarks) {
    TStepFixture f;
    TActionFixture::Give(*f.a, B::SilverWeapon);
    TActionFixture::Give(*f.a, B::PoisonStrike);
    f.Step(uint8_t{4});
    EXPECT_EQ(f.t->RegenerationBlocked, 1);
    EXPECT_EQ(f.t->PoisonMark, 1);

    TStepFixture undead;
    TActionFixture::Give(*undead.a, B::PoisonStrike);
    TActionFixture::Give(*undead.t, B::bUndead);
    undead.Step(uint8_t{13});
    EXPECT_EQ(undead.t->PoisonMark, 0);
}

// A spear strike costs a mounted target one lance charge, and the strike that takes the last one
// throws the rider. A kill also takes a charge, 3 to 2, but leaves Mounted set and gives 37.
TEST(ResolveAction, TheHorseRule) {
    const struct {
        const char* name;
        int32_t charges;
        int32_t targetHits;
        uint8_t code;
        int32_t chargesAfter;
        uint8_t mounted;
    } cases[] = {
        {"a spear takes one charge", 2, 500, 22, 1, 1},
        {"the last charge dismounts", 1, 500, 36, 0, 0},
        {"a kill while mounted", 3, 1, 37, 2, 1},
    };
    for (const auto& c : cases) {
        TStepFixture f(c.targetHits);
        // The rider's type, from which a fall rebuilds him.
        TBattleBuilder::DefineUnitType(TUnitSpec().Hits(c.targetHits).WoundLimit(10));
        TActionFixture::Give(*f.a, B::bSpear);
        f.t->Mounted = 1;
        f.t->LanceCharges = c.charges;
        // A limit of 10 leaves room for the wound of the fall, which at a limit of 1 would put the
        // rider out.
        f.t->WoundLimit = 10;
        EXPECT_EQ(f.Step(uint8_t{4}), c.code) << c.name;
        EXPECT_EQ(f.t->LanceCharges, c.chargesAfter) << c.name;
        EXPECT_EQ(f.t->Mounted, c.mounted) << c.name;
    }
    // Without the spear bonus the charges stay as they are.
    TStepFixture sword;
    sword.t->Mounted = 1;
    sword.t->LanceCharges = 2;
    sword.Step(uint8_t{4});
    EXPECT_EQ(sword.t->LanceCharges, 2);
}

// A spell with a Time takes an effect slot for that many turns, and a staff adds one, 3 to 4. The
// staff only prolongs: Time 0 stays without a running effect.
TEST(ResolveAction, RunningSpellsAndTheirTurns) {
    const struct {
        const char* name;
        int32_t time;
        B weapon;
        int32_t turns; // 0: no running effect
    } cases[] = {
        {"Time 0 leaves no running effect", 0, B::NoBonus, 0},
        {"Time 3", 3, B::NoBonus, 3},
        {"Time 3 from a staff", 3, B::bStaff, 4},
        {"Time 0 from a staff", 0, B::bStaff, 0},
    };
    for (const auto& c : cases) {
        TStepFixture f;
        TActionFixture::Spell(4, TSpellEffect::eAttackBlow, 0, B::NoBonus, c.time);
        TActionFixture::Learn(*f.a, 2, 4, 10);
        f.a->UnitBonus[2] = Ord(c.weapon);
        f.a->CurMana = 40;
        uint8_t code = 17;
        f.Step(code, 2);
        EXPECT_EQ(code, 26) << c.name;
        // Index 0 holds the spell number and index 3 the turns left. Between them stand the 10
        // given to Learn and 40, equal to the mana set above.
        EXPECT_EQ(f.t->RunningEffects[0][0], c.turns > 0 ? 4 : 0) << c.name;
        EXPECT_EQ(f.t->RunningEffects[0][3], c.turns) << c.name;
        if (c.turns > 0) {
            EXPECT_EQ(f.t->RunningEffects[0][1], 10) << c.name;
            EXPECT_EQ(f.t->RunningEffects[0][2], 40) << c.name;
        }
    }
}

TEST(ResolveAction, ASpellOnFullEffectSlotsStillActs) {
    TStepFixture f;
    TActionFixture::Spell(9, TSpellEffect::eAttackBlow, 0, B::NoBonus, 5);
    // Fills the slots with spell 9, so the new spell finds no free place.
    for (auto& effect : f.t->RunningEffects) {
        effect[0] = 9;
        effect[3] = 5;
    }
    TActionFixture::Spell(4, TSpellEffect::eDamage, -6, B::eFear, 3);
    TActionFixture::Learn(*f.a, 1, 4);
    uint8_t code = 17;
    // The damage and the fear still land, 50 - 6 = 44, and no running spell is pushed out.
    EXPECT_EQ(f.Step(code, 1), 6);
    EXPECT_EQ(f.t->CurHits, 44);
    EXPECT_EQ(f.t->FearTurns, 3);
    for (const auto& effect : f.t->RunningEffects)
        EXPECT_EQ(effect[0], 9);
}

// Damage is returned as a positive number and healing as a negative one, so 8 points healed give
// -8 while the hits rise from 30 to 38.
TEST(ResolveAction, CuresHealAndTheirMagnitudeIsNegative) {
    TStepFixture f;
    f.t->CurHits = 30;
    TActionFixture::Spell(2, TSpellEffect::eCure, 8);
    TActionFixture::Learn(*f.a, 1, 2);
    uint8_t code = 19;
    EXPECT_EQ(f.Step(code, 1), -8);
    EXPECT_EQ(code, 25);
    EXPECT_EQ(f.t->CurHits, 38);
}

// A refused move gives the same code 0 and effect 0 as a successful one. It shows only in the
// unit's cell, the field and MovedThisTurn, which stay unchanged.
TEST(ResolveAction, MovesAreRefusedIntoHeldOrMissingCells) {
    const struct {
        const char* name;
        TCellPos to;
        bool moves;
    } cases[] = {
        {"a free cell", TCellPos{-1, 3}, true},
        {"a cell held by another unit", TCellPos{1, 3}, false},
        {"a cell off the field", TCellPos{3, 6}, false},
        {"a cell off the grid", TCellPos{9, 9}, false},
    };
    for (const auto& c : cases) {
        TStepFixture f;
        uint8_t code = 3;
        EXPECT_EQ(ResolveAction(f.State(), 1, 1, code, 0, c.to, 0, 0), 0) << c.name;
        EXPECT_EQ(code, 0) << c.name;
        EXPECT_EQ(SameCell(UnitCell(*f.a), c.moves ? c.to : TCellPos{0, 3}), true) << c.name;
        // The field stores slots of side 1 as positive numbers, slots of side 2 as negative ones,
        // and 0 for a free cell.
        EXPECT_EQ(GetIntMapCell(f.State().Field, TCellPos{0, 3}), c.moves ? 0 : 1) << c.name;
        EXPECT_EQ(GetIntMapCell(f.State().Field, TCellPos{1, 3}), -1) << c.name;
        EXPECT_EQ(f.a->MovedThisTurn, c.moves ? 1 : 0) << c.name;
    }
}

// The values are fixed point with 10000 to the unit: 0.5 + 5 + 20 = 25.5, stored as 255000.
TEST(ResolveAction, ARetreatAddsToTheRetreatValue) {
    TStepFixture f;
    f.a->CurrentEvaluation.Worth = 100000; // 10
    f.a->RetreatValue = 5000;              // 0.5
    uint8_t code = 32;
    ResolveAction(f.State(), 1, 1, code, 0, TCellPos{-1, 3}, 0, 0);
    EXPECT_EQ(f.a->RetreatValue, 5000 + 50000 + 200000); // 10 x 10 / 20 + 20
}

// The change record keeps the hits lost, -5 for a target that had 5, and the target's cell is
// freed within the same step.
TEST(ResolveAction, APutOutTargetSetsThePutOutFlagAndTheChangeRecords) {
    TStepFixture f(5);
    uint8_t code = 4;
    f.Step(code, 0);
    EXPECT_EQ(code, 27);
    EXPECT_EQ(f.State().PutOutFlag, 1);
    EXPECT_EQ(f.State().ChangeScratch[0].HealthDelta, -5);
    EXPECT_EQ(f.State().ChangeScratch[0].PutOut, 1);
    EXPECT_EQ(GetIntMapCell(f.State().Field, TCellPos{1, 3}), 0);
}

} // namespace
