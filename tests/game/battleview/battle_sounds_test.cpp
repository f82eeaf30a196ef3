// The sounds of played steps, queued as timed sound tasks: hits by weapon, armour, shield, ghost and
// shot; footsteps; falls; cries; and nothing while sound is off.
#include "engine/support_folders.h"
#include "game/arena/arena_models.h"
#include "game/arena/battle_effects.h"
#include "game/battle/battle_unit.h"
#include "game/battleview/battle_playback.h"
#include "game/battleview/battle_sounds.h"
#include "game/battleview/battle_view.h"
#include "game/core/items.h"
#include "game/shell/sound_tables.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using B = TBonusType;

// Builds a battle entry that takes armour classes 0 to 7, so in these tests only the weapon, the
// flags and the entry's place in the table decide the match.
TSoundVariants HitEntry(std::vector<B> weapons, uint8_t flags, int32_t delay) {
    TSoundVariants entry;
    entry.Kind = SoundKindBattle;
    entry.Flags = flags;
    entry.Delay = delay;
    for (B weapon : weapons)
        entry.AttackerBonuses.Include(Ord(weapon));
    // With each of the eight classes included, armour cannot be the reason an entry is passed
    // over.
    for (size_t armour = 0; armour < 8; ++armour)
        entry.ReceiverArmour.Include(armour);
    return entry;
}

// The sound code works on globals, so the fixture blanks the battle, fixes the clock and replaces
// the effects table before a test, then restores the saved sound switch and clock after it.
class BattleSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEffects(BattleEffects);
        // Copying a value-initialised state over the global one drops the weapons, shields and
        // voice tags an earlier test gave its units.
        static const TBattleState blank{};
        BattleState = blank;
        BattleState.Army(1).UnitCount = 2;
        BattleState.Army(2).UnitCount = 2;
        savedSound = SoundEnabled;
        SoundEnabled = true;
        StoneGround = 0;
        // Forty default entries cover the indexes written directly here, 10 to 14 and 30 and 31.
        SoundEffects.assign(40, TSoundVariants{});
        savedClock = GameClockProc;
        // A standing clock makes cry times exact: 10000 plus an entry delay of 50 gives 10050.
        GameClockProc = [](bool) { return uint32_t{10000}; };
    }
    // The tests fill sound tables and figure lists by hand, so both are emptied here; otherwise
    // the next test would find them.
    void TearDown() override {
        SoundEnabled = savedSound;
        GameClockProc = savedClock;
        ResetSoundTables();
        ClearEffects(BattleEffects);
        ClearBattleContent();
        StoneGround = 0;
        for (auto& models : BattleUnitModels)
            models.clear();
    }

    // "sound@time" of the queued sound tasks.
    static std::vector<std::pair<int32_t, int32_t>> Sounds() {
        std::vector<std::pair<int32_t, int32_t>> out;
        // Tasks come out in queue order, so the expected lists check the order of queueing as well
        // as the times. Other kinds of task are left out.
        for (const TEffectTask& task : BattleEffects.Tasks)
            if (task.Kind == TEffectTaskKind::Sound)
                out.emplace_back(task.Effect, task.Time);
        return out;
    }

    bool savedSound = false;
    TGameClockProc savedClock = nullptr;
};

// A step by unit 1 of side 1 against unit 1 of side 2. The actor is the striker for a hit and the
// one who falls for a death.
TActionStep Strike(uint8_t kind, int32_t start) {
    TActionStep step;
    step.Side = 1;
    step.Slot = 1;
    step.OtherSide = 2;
    step.OtherSlot = 1;
    step.Kind = kind;
    step.StartTime = start;
    return step;
}

TEST_F(BattleSoundTest, AHitTakesTheFirstEntryThatFitsWeaponArmourShieldGhostAndShot) {
    // Each entry has its own delay, so the time confirms the choice: start 1000 plus delay 300
    // gives 1300 for entry 12. Order matters too: entry 14 also fits a sword on a shield, but
    // entry 11 comes first and wins.
    SoundEffects[10] = HitEntry({B::bSword, B::bBow}, SoundFlagGhost, 100);
    SoundEffects[11] = HitEntry({B::bSword, B::bBow}, SoundFlagShield, 200);
    // Entry 12 lists the bow but has no distance flag, so a shot passes over it and reaches entry
    // 13. Its claws bonus is what the paw case matches.
    SoundEffects[12] = HitEntry({B::bSword, B::bBow, B::bClaws}, 0, 300);
    SoundEffects[13] = HitEntry({B::bSword, B::bBow}, SoundFlagDistance, 400);
    SoundEffects[14] = HitEntry({B::bSword}, SoundFlagShield, 500);
    struct Case {
        const char* Name;
        B Weapon;
        uint8_t Kind;
        bool Shield;
        bool Ghost;
        std::vector<std::pair<int32_t, int32_t>> Expected;
    };
    const Case cases[] = {
        {"ordinary target: the ghost entry is skipped", B::bSword, acMelee, false, false, {{12, 1300}}},
        {"a shield needs the shield flag", B::bSword, acMelee, true, false, {{11, 1200}}},
        {"a ghost takes the ghost entry", B::bSword, acMelee, false, true, {{10, 1100}}},
        {"a bow shot needs the distance flag", B::bBow, acShoot, false, false, {{13, 1400}}},
        {"a paw counts as claws", B::bPaw, acMelee, false, false, {{12, 1300}}},
        {"no entry for the weapon, no sound", B::bAxe, acMelee, false, false, {}},
    };
    for (const Case& c : cases) {
        // Without this the sounds of earlier cases would stay queued and be counted again.
        ClearEffects(BattleEffects);
        TPersonage& striker = BattleState.Unit(1, 1);
        TPersonage& target = BattleState.Unit(2, 1);
        // Fresh units keep one case's shield, ghost nature or bow bonus from leaking into the
        // next.
        striker = TPersonage{};
        target = TPersonage{};
        // The hit's weapon is read from index 2 of the unit's bonuses.
        striker.UnitBonus[2] = Ord(c.Weapon);
        if (c.Weapon == B::bBow)
            striker.BonusSet.Include(Ord(B::bBow));
        target.HasShield = c.Shield ? 1 : 0;
        if (c.Ghost)
            target.Kind = Ord(TNature::Ghost);
        PlayHitSound(Strike(c.Kind, 1000));
        EXPECT_EQ(Sounds(), c.Expected) << c.Name;
    }
}

TEST_F(BattleSoundTest, AThreeCellMoveTakesFiveStepsAndThreeArmourSounds) {
    // Set 2 is the one a unit without armour walks with, as StepArmourClass gives 2 for it. The
    // last three sounds are equal, so the test does not depend on which of them is picked.
    TFootsteps& set = Footsteps(2);
    set = {1, 2, 3, 4, 5, 5, 5};
    TActionStep walk;
    walk.Side = 1;
    walk.Slot = 1;
    walk.Kind = acMove;
    // Three cells give steps at 467, 933, 1400, 1867 and 2333 ms after the start at 1000. The
    // rattle joins the first, third and fifth.
    walk.MoveByte = 3;
    walk.StartTime = 1000;
    PlayFootsteps(walk);
    // Soft ground: the second sound of the pair first; armour rattle (5) at every odd step.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{4, 1467}, {5, 1467}, {3, 1933}, {4, 2400},
                                                               {5, 2400}, {3, 2867}, {4, 3333}, {5, 3333}};
    EXPECT_EQ(Sounds(), expected);

    ClearEffects(BattleEffects);
    // Stone ground switches from the pair 3 and 4 to the pair 1 and 2, again with the second sound
    // first.
    StoneGround = 1;
    walk.MoveByte = 1;
    PlayFootsteps(walk);
    // 933 ms: steps at 467 and 933, the rattle also at the first step beyond (1400).
    const std::vector<std::pair<int32_t, int32_t>> stone = {{2, 1467}, {5, 1467}, {1, 1933}, {5, 2400}};
    EXPECT_EQ(Sounds(), stone);

    ClearEffects(BattleEffects);
    // A levitating unit makes neither steps nor rattle, though the same walk was heard just
    // before.
    BattleState.Unit(1, 1).BonusSet.Include(Ord(B::bLevitation));
    PlayFootsteps(walk);
    EXPECT_TRUE(Sounds().empty());
}

TEST_F(BattleSoundTest, ArmourClassByItemKind) {
    // With no items the unit has armour class 1 but step class 2, so the two results are not
    // interchangeable.
    TPersonage unit{};
    EXPECT_EQ(UnitArmourClass(unit), 1);
    EXPECT_EQ(StepArmourClass(unit), 2);
    TBattleBuilder::DefineItem(7, Ord(TItemType::Armor));
    // The item's type counts along with its subtype: armour of subtype 2 gives class 4, while
    // clothes of subtype 3 give only 3.
    Items[7].SubType = 2;
    unit.Item[3] = 7;
    EXPECT_EQ(UnitArmourClass(unit), 4);
    TBattleBuilder::DefineItem(8, Ord(TItemType::Clothes));
    Items[8].SubType = 3;
    unit.Item[3] = 8;
    EXPECT_EQ(UnitArmourClass(unit), 3);
    TBattleBuilder::DefineItem(9, Ord(TItemType::Ring));
    // The ring's subtype of 5 has no effect; a ring in this place leaves the unit at class 1, as
    // if it wore nothing.
    Items[9].SubType = 5;
    unit.Item[3] = 9;
    EXPECT_EQ(UnitArmourClass(unit), 1);
}

TEST_F(BattleSoundTest, FallDelaysInFrames) {
    struct Case {
        const char* Name;
        B Weapon;
        bool Shield;
        TSex Sex;
        // Zero leaves the delay to the weapon and shield; the 12 in the third case replaces the
        // sword's 45 frames but leaves the body's 66 alone.
        int32_t EntryDelay;
        // The expected frames until the weapon lands; the underscore keeps it apart from the
        // weapon carried.
        int32_t Weapon_;
        int32_t Body;
    };
    const Case cases[] = {
        {"sword", B::bSword, false, TSex::Male, 0, 45, 66},
        {"a shield", B::bSword, true, TSex::Male, 0, 70, 58},
        {"the entry's own delay", B::bSword, false, TSex::Male, 12, 12, 66},
        {"arbalet", B::bArbalet, false, TSex::Male, 0, 54, 73},
        {"female staff", B::bStaff3, false, TSex::Female, 0, 0, 56},
        {"male staff", B::bStaff, false, TSex::Male, 0, 0, 55},
        {"male wand", B::bWand2, false, TSex::Male, 0, 0, 62},
        {"female book", B::bBook1, false, TSex::Female, 0, 0, 52},
        {"male hand", B::bHand5, false, TSex::Male, 0, 0, 66},
        {"an unlisted weapon", B::bDagger, false, TSex::Male, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TPersonage unit{};
        unit.UnitBonus[2] = Ord(c.Weapon);
        unit.HasShield = c.Shield ? 1 : 0;
        unit.Sex = Ord(c.Sex);
        EXPECT_EQ(WeaponFallFrames(unit, c.EntryDelay), c.Weapon_) << c.Name;
        EXPECT_EQ(BodyFallFrames(unit), c.Body) << c.Name;
    }
}

TEST_F(BattleSoundTest, AFallingSwordsmanDropsWeaponAndBody) {
    TWeaponFall& weapon = WeaponFall(Ord(B::bSword));
    // The last 0 leaves the sword its usual 45 frames.
    weapon = {true, 20, 21, 0};
    ArmourFall(2) = {true, 22, 23};
    BattleState.Unit(1, 1).UnitBonus[2] = Ord(B::bSword);
    TActionStep death = Strike(acDie, 1000);
    PlayFallSounds(death);
    // A frame counts as 33 ms: the weapon lands at 1000 + 1485 = 2485 and the body at 1000 + 2178
    // = 3178. Soft ground takes the second sound of each entry, 21 and 23.
    const std::vector<std::pair<int32_t, int32_t>> soft = {{21, 1000 + 45 * 33}, {23, 1000 + 66 * 33}};
    EXPECT_EQ(Sounds(), soft);
}

TEST_F(BattleSoundTest, ACryNeedsFifteenDamage) {
    // Both numbers of a voice are the same, so the choice between them cannot change the result.
    HurtVoices.push_back({"knight", 30, 30});
    DeathVoices.push_back({"knight", 31, 31});
    SoundEffects[30].Delay = 50;
    SoundEffects[31].Delay = 70;
    BattleState.Unit(2, 1).VoiceTag = "knight";
    TPersRenderAnimationData figure;
    SetAnimationSet("stand", "idle01", "death", TAnimationSet::Normal, figure);
    // This test plays a whole action group instead of calling PlayVoice, so the units get figures
    // with an animation set.
    BattleUnitModels[1].assign(2, figure);
    struct Case {
        uint8_t Kind;
        int32_t Health;
        std::vector<std::pair<int32_t, int32_t>> Expected;
    };
    // The limit includes 15 itself: a loss of 14 is silent and 15 cries. The kind of step picks
    // the hurt or the death voice, and a melee step stays silent even at 30.
    const Case cases[] = {
        {acDefense, -14, {}},        {acDefense, -15, {{30, 10050}}},
        {acDie, -15, {{31, 10070}}}, {acDieGhostHorse, -20, {{31, 10070}}},
        {acMelee, -30, {}},
    };
    for (const Case& c : cases) {
        ClearEffects(BattleEffects);
        TComplexAction group{2, 1, {}};
        TActionStep step;
        step.Side = 2;
        step.Slot = 1;
        step.Kind = c.Kind;
        step.Sequence = 1;
        step.Change.HealthDelta = c.Health;
        group.Steps.push_back(step);
        TSyncTimes sync(11);
        PlayComplexAction(group, sync);
        // The kind is cast because a uint8_t would be printed as a character.
        EXPECT_EQ(Sounds(), c.Expected) << int(c.Kind) << " " << c.Health;
    }
}

TEST_F(BattleSoundTest, SoundOffQueuesNothing) {
    // The tables are filled first, so an empty queue is not merely the result of having no sounds
    // to choose from.
    SoundEffects[10] = HitEntry({B::bSword}, 0, 100);
    Footsteps(2) = {1, 2, 3, 4, 5, 5, 5};
    WeaponFall(Ord(B::bSword)) = {true, 20, 21, 0};
    HurtVoices.push_back({"knight", 30, 30});
    BattleState.Unit(1, 1).UnitBonus[2] = Ord(B::bSword);
    BattleState.Unit(1, 1).VoiceTag = "knight";
    SoundEnabled = false;
    TActionStep step = Strike(acMelee, 1000);
    step.MoveByte = 2;
    PlayHitSound(step);
    PlayFootsteps(step);
    step.Kind = acDie;
    PlayFallSounds(step);
    step.Kind = acDefense;
    PlayVoice(step);
    EXPECT_TRUE(Sounds().empty());
}

} // namespace
