// Playing an action's steps on a fake clock: timing and synchronisation of the groups, chained steps,
// the dismount and the summon, the animation names, floating lines, and the per-frame constants of the
// arena's objects.
#include "engine/file_utils.h"
#include "engine/game_clock.h"
#include "engine/support_folders.h"
#include "game/arena/arena_models.h"
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"
#include "game/battle/battle_unit.h"
#include "game/battleview/battle_log.h"
#include "game/battleview/battle_playback.h"
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "game/shell/game_start.h"
#include "game/shell/sound_tables.h"
#include "tools/worlds/battle_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Plays hand-made action steps on a clock the tests set, then reads the effect tasks, visual
// events and log lines that playback left in the battle's globals. The fixture gives both sides
// two figures with known animation lengths, so an expected time is a sum of those lengths counted
// from 10000. Most of the fixture's tests fill a step list, play it and look up the unit's effect
// key to find its tasks; some then advance the clock and process the tasks to see positions
// change. The tests without the fixture check scene object formulas that depend just on the object
// and the time passed in.
uint32_t clockNow = 10000;

// A figure with no real model behind it: the lengths in milliseconds are what the expected times
// are built from. A test that adds up a walk and a strike, 933 + 1200, breaks if these numbers
// change.
TPersRenderAnimationData Figure() {
    TPersRenderAnimationData model;
    const std::pair<const char*, int32_t> animations[] = {{"stand", 2000}, {"idle01", 1800},  {"death", 1500},
                                                          {"walk", 933},   {"attack", 1200},  {"wound", 600},
                                                          {"up", 900},     {"attack02", 1000}};
    for (const auto& [name, length] : animations)
        model.Body.List.push_back({name, static_cast<int32_t>(model.Body.List.size()), length, 0, 0});
    SetAnimationSet("stand", "idle01", "death", TAnimationSet::Normal, model);
    return model;
}

// Playback works on global state, so the fixture empties it before a test and puts the clock, tick
// source and sound setting back afterwards. Sides and units count from 1, while BattleUnitModels
// counts from 0 on both levels.
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEffects(BattleEffects);
        ClearBattleLog();
        static const TBattleState blank{};
        BattleState = blank;
        for (int32_t side = 1; side <= 2; ++side) {
            BattleState.Army(side).UnitCount = 2;
            // The number of models matches UnitCount, so units 1 and 2 of a side both have a
            // figure to play on.
            BattleUnitModels[static_cast<size_t>(side - 1)].assign(2, Figure());
        }
        savedClock = GameClockProc;
        // The tick source and the game clock below read the same variable, so a test moves both by
        // setting clockNow.
        savedTicks = SetTickSource([] { return clockNow; });
        savedSound = SoundEnabled;
        // Tests leave the clock where they last moved it; without this reset the next one would
        // not start at 10000.
        clockNow = 10000;
        GameClockProc = [](bool) { return clockNow; };
        SoundEnabled = false;
        // The floating lines take their words from these keys: a loss reads "Health -7" and a gain
        // "Healed +12".
        TextsIni.LoadFromText("[Hints]\nHealth_DecEng=Health\nHealth_IncEng=Healed\n[Texts]\n");
    }
    void TearDown() override {
        GameClockProc = savedClock;
        SetTickSource(savedTicks);
        SoundEnabled = savedSound;
        for (auto& models : BattleUnitModels)
            models.clear();
        ClearEffects(BattleEffects);
        ClearBattleLog();
        ClearBattleContent();
        TextsIni.LoadFromText("");
    }

    // "name@time" of the animation tasks of a unit's effect key, in queue order.
    static std::string Animations(int32_t side, int32_t unit) {
        const int32_t key = AddAttachedEffect(BattleEffects, side, unit);
        std::string out;
        for (const TEffectTask& task : BattleEffects.Tasks)
            if (task.Kind == TEffectTaskKind::PersonageAnimation && task.Effect == key)
                out += (out.empty() ? "" : " ") + task.AnimText + "@" + std::to_string(task.Time);
        return out;
    }

    // The pointers lead into the task queue itself, so they hold only until a task is added or
    // removed. Read them before playing or processing anything more.
    static std::vector<const TEffectTask*> TasksOf(TEffectTaskKind kind, int32_t effect) {
        std::vector<const TEffectTask*> out;
        for (const TEffectTask& task : BattleEffects.Tasks)
            if (task.Kind == kind && task.Effect == effect)
                out.push_back(&task);
        return out;
    }

    TGameClockProc savedClock = nullptr;
    TickSource savedTicks = nullptr;
    bool savedSound = false;
};

// A negative sequence marks a step of the acting unit; its absolute value is the group number, so
// -3 and 3 belong to the same group.
TActionStep Step(int32_t side, int32_t slot, uint8_t kind, int32_t sequence, int32_t health = 0) {
    TActionStep step;
    step.Side = side;
    step.Slot = slot;
    step.Kind = kind;
    step.Sequence = sequence;
    step.Change.HealthDelta = health;
    return step;
}

// The acting unit is laid out first and fixes when a group starts. Its strike gives group 3 the
// time 10933 and its wound gives group 5 the time 12133. The target's wound is over at 11533, yet
// its counter-blow waits for 12133 because group 5 already has its time.
TEST_F(PlaybackTest, ACounterGroupStartsAtTheTimeItsNumberGotFirst) {
    TActionStep walk = Step(1, 1, 3, -1);
    walk.MoveByte = 1;
    TActionStep strike = Step(1, 1, 4, -3);
    strike.OtherSide = 2;
    strike.OtherSlot = 1;
    TActionList list = {walk, strike, Step(2, 1, 22, 3, -5), Step(2, 1, 4, 5), Step(1, 1, 22, 5, -4)};
    PlayActionSteps(BattleState, list);

    // The actor walks 933 ms, strikes for 1200 ms, then is wounded; the target's wound joins group 3 and
    // its counter-blow group 5, whatever its own steps lasted.
    EXPECT_EQ(Animations(1, 1), "walk@10000 attack@10933 wound@12133");
    EXPECT_EQ(Animations(2, 1), "wound@10933 attack@12133");
    ASSERT_EQ(BattleState.VisualCount, 5);
    EXPECT_EQ(BattleState.VisualQueue[0].EndTime - BattleState.VisualQueue[0].StartTime, 933);
    // Log lines 800 ms after each step that is not a move.
    std::vector<int32_t> due;
    for (const TPendingLogStep& entry : BattleLog.Pending)
        due.push_back(entry.Due);
    // The order shows that steps are laid out unit by unit, not in list order: the actor's strike
    // and wound come first, then the target's wound and blow. The walk adds no entry.
    EXPECT_EQ(due, (std::vector<int32_t>{11733, 12933, 11733, 12933}));
}

// The second code 22 is split off and played before the death as a step of its own. The wound
// lasts 600 ms, so a third of it puts the death at 10200.
TEST_F(PlaybackTest, AChainedStepStartsAThirdIntoThePreviousAndItsCopyShowsNoTexts) {
    TActionStep death = Step(2, 1, 27, 3, -9);
    death.SubKind = 22;
    TActionList list = {Step(1, 1, 4, -3), death};
    PlayActionSteps(BattleState, list);

    // The wound (600 ms) plays first; the death starts 200 ms into it, counted from the wound's start.
    EXPECT_EQ(Animations(2, 1), "wound@10000 death@10200");
    const int32_t key = AddAttachedEffect(BattleEffects, 2, 1);
    for (const TEffectTask* task : TasksOf(TEffectTaskKind::PersonageAnimation, key))
        EXPECT_EQ(task->Value, 10000) << task->AnimText;
    // Only the wound carries the change: one floating line ("Health -9") with its icon.
    int32_t texts = 0;
    for (const TEffectInstance& effect : BattleEffects.Effects)
        texts += effect.Name == "Sprite_Text" ? 1 : 0;
    EXPECT_EQ(texts, 1);
}

// The fall is the 1500 ms death animation, so the unit gets up at 11500, has its equipment again
// at 13800 and the step ends at 14500. The 2300 ms wait is longer than the 900 ms "up" animation
// and is not derived from it.
TEST_F(PlaybackTest, TheDismountQueuesItsTasksAtTheEndOfTheFall) {
    TActionList list = {Step(1, 2, 36, -1)};
    PlayActionSteps(BattleState, list);
    const int32_t key = AddAttachedEffect(BattleEffects, 1, 2);
    const int32_t end = 10000 + 1500;
    std::vector<std::string> detached;
    for (const TEffectTask* task : TasksOf(TEffectTaskKind::DetachHardPoint, key)) {
        EXPECT_EQ(task->Time, end);
        detached.push_back(task->BoneText);
    }
    const std::string prefix = GetWeaponAnimPrefix(0, 0);
    std::vector<std::string> expected = {"HP_horse", "HP_right"};
    // With the prefix "shield_" the shield point is not detached, so the expected list depends on
    // what the unit's weapons give.
    if (prefix != "shield_")
        expected.push_back("HP_shield");
    EXPECT_EQ(detached, expected);
    EXPECT_EQ(Animations(1, 2), "death@10000 up@" + std::to_string(end));
    // The count is asserted first because the next line reads element 0, which an empty result
    // does not have.
    ASSERT_EQ(TasksOf(TEffectTaskKind::AttachEquipment, key).size(), 1u);
    EXPECT_EQ(TasksOf(TEffectTaskKind::AttachEquipment, key)[0]->Time, end + 2300);
    ASSERT_EQ(TasksOf(TEffectTaskKind::AnimationPrefix, key).size(), 1u);
    EXPECT_EQ(TasksOf(TEffectTaskKind::AnimationPrefix, key)[0]->Time, end + 2300);
    EXPECT_EQ(TasksOf(TEffectTaskKind::AnimationPrefix, key)[0]->PrefixText, prefix);
    // The step lasts until 700 ms after the unit has its weapons again.
    ASSERT_EQ(BattleState.VisualCount, 1);
    EXPECT_EQ(BattleState.VisualQueue[0].EndTime - BattleState.VisualQueue[0].StartTime, 1500 + 2300 + 700);
}

// Three tasks make the rise: a placement at -2, a move of +2 over 1000 ms, and a placement at 0
// when the move is over. The last one puts the unit exactly on the ground whatever rounding the
// move left.
TEST_F(PlaybackTest, ASummonedUnitRisesFromTheGroundOverOneSecond) {
    TActionList list = {Step(2, 2, 44, 1)};
    PlayActionSteps(BattleState, list);
    const int32_t key = AddAttachedEffect(BattleEffects, 2, 2);
    const auto placed = TasksOf(TEffectTaskKind::SetPosition, key);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0]->Time, 10000);
    EXPECT_FLOAT_EQ(placed[0]->Vector.y, -2.0f);
    EXPECT_EQ(placed[1]->Time, 11000);
    EXPECT_FLOAT_EQ(placed[1]->Vector.y, 0.0f);
    const auto moved = TasksOf(TEffectTaskKind::MovePosition, key);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0]->Duration, 1000);
    EXPECT_FLOAT_EQ(moved[0]->Vector.y, 2.0f);

    // Half way the unit stands one below the ground; at the end on it.
    clockNow = 10000;
    // Processing at the start time puts the unit at -2 before the half-way reading; 500 of 1000 ms
    // then add 1, which gives -1.
    ProcessEffectTasks(BattleEffects);
    clockNow = 10500;
    ProcessEffectTasks(BattleEffects);
    EXPECT_NEAR(BattleEffects.Effects[static_cast<size_t>(key)].Position.y, -1.0f, 1e-4);
    clockNow = 11000;
    ProcessEffectTasks(BattleEffects);
    EXPECT_FLOAT_EQ(BattleEffects.Effects[static_cast<size_t>(key)].Position.y, 0.0f);
}

// The name follows from the step code, the far set and the unit's stance and bonuses, not from
// what the figure can play: "drink" and "attack_far" come back although Figure has neither. A code
// without an animation returns false and empties the name.
TEST_F(PlaybackTest, TheAnimationNameTable) {
    TPersRenderAnimationData model = Figure();
    // A death name that differs from the default shows that codes 27, 36 and 48 take it from the
    // model instead of a fixed word.
    model.DeathName = "death_far";
    struct Case {
        uint8_t Code;
        TAnimationSet Far;
        const char* Expected; // "" none
    };
    constexpr TAnimationSet N = TAnimationSet::None, F = TAnimationSet::Normal, R = TAnimationSet::ReadyPike;
    const Case cases[] = {
        {2, N, "walk"},       {3, N, "walk"},       {32, N, "walk"},      {4, N, "attack"},
        {4, F, "attack_far"}, {4, R, "attack"},     {8, N, "attack_far"}, {5, N, "attack_multi"},
        {13, N, "attack"},    {9, N, "attack"},     {47, N, "attack"},    {18, N, "attack02"},
        {46, N, "attack02"},  {22, N, "wound"},     {26, F, "wound_far"}, {27, N, "death_far"},
        {36, N, "death_far"}, {48, N, "death_far"}, {38, N, "idle01"},    {39, N, "drink"},
        {44, N, "stand"},     {49, N, "runaway"},   {1, N, ""},           {29, N, ""},
        {40, N, ""},
    };
    for (const Case& c : cases) {
        // The name starts as "x" so that a code which left it untouched would not pass for one
        // that cleared it.
        std::string name = "x";
        EXPECT_EQ(StepAnimationName(1, 1, c.Code, name, model, c.Far), c.Expected[0] != 0) << int(c.Code);
        EXPECT_EQ(name, c.Expected) << int(c.Code);
    }
    TPersonage& archer = BattleState.Unit(1, 1);
    // The same codes give other names once the unit has a bow or a stance: 13 turns from "attack"
    // into "attack_double", and 38 from "idle01" into "defend".
    archer.BonusSet.Include(Ord(TBonusType::bBow));
    archer.ActiveStance = Ord(TBonusType::pDefense);
    std::string name;
    StepAnimationName(1, 1, 13, name, model, TAnimationSet::None);
    EXPECT_EQ(name, "attack_double");
    StepAnimationName(1, 1, 38, name, model, TAnimationSet::None);
    EXPECT_EQ(name, "defend");
    archer.ActiveStance = Ord(TBonusType::pCover);
    StepAnimationName(1, 1, 38, name, model, TAnimationSet::None);
    EXPECT_EQ(name, "defend");
}

// Spell lines come before the health line, and each further line starts 200 ms later so that they
// do not cover one another. Spell names are white, losses 0xFF4000 and gains 0x40FF40.
TEST_F(PlaybackTest, FloatingLinesRiseOneAfterAnotherInTheColourOfTheirSign) {
    TSpell& spell = TBattleBuilder::DefineSpell(3);
    spell.Name = u"Bless";
    TActionStep step = Step(1, 1, 22, 1, -7);
    // The value is the number of the spell defined above; its name becomes the first line.
    step.Change.EffectDelta[0] = 3;
    const std::vector<TFloatingLine> lines = FloatingLinesOf(step);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text, u"Bless");
    EXPECT_EQ(lines[0].Color, 0xFFFFFFu);
    EXPECT_EQ(lines[1].Text, u"Health -7");
    EXPECT_EQ(lines[1].Color, 0xFF4000u);
    EXPECT_FALSE(lines[1].IconFile.empty());
    EXPECT_EQ(AddFloatingLine(u"Healed", 12, -1).Text, u"Healed +12");
    EXPECT_EQ(AddFloatingLine(u"Healed", 12, -1).Color, 0x40FF40u);

    const int32_t key = AddAttachedEffect(BattleEffects, 1, 1);
    ShowFloatingTexts(step, 20000, key, 1, 1);
    // Text sprites: the first line at 700 ms, the second at 900 ms; each shown 2 s while rising 300 px.
    std::vector<int32_t> starts;
    // An effect's number is its index in Effects, which is why the loop counts instead of walking
    // the elements.
    for (size_t e = 0; e < BattleEffects.Effects.size(); ++e) {
        if (BattleEffects.Effects[e].Name != "Sprite_Text")
            continue;
        const auto effect = static_cast<int32_t>(e);
        const auto shown = TasksOf(TEffectTaskKind::Visibility, effect);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(shown[0]->Shown);
        EXPECT_FALSE(shown[1]->Shown);
        EXPECT_EQ(shown[1]->Time - shown[0]->Time, 2000);
        starts.push_back(shown[0]->Time);
        const auto rise = TasksOf(TEffectTaskKind::MoveOffset, effect);
        ASSERT_EQ(rise.size(), 1u);
        EXPECT_EQ(rise[0]->Duration, 2000);
        // A negative offset is upward here, so -300 over 2000 ms is the whole rise.
        EXPECT_FLOAT_EQ(rise[0]->Vector.y, -300.0f);
        const auto above = TasksOf(TEffectTaskKind::SetPosition, effect);
        ASSERT_EQ(above.size(), 1u);
        EXPECT_FLOAT_EQ(above[0]->Vector.y, 2.0f);
        ASSERT_EQ(TasksOf(TEffectTaskKind::Release, effect).size(), 1u);
        // The sprite is released at the moment it is hidden, which frees it for a later line.
        EXPECT_EQ(TasksOf(TEffectTaskKind::Release, effect)[0]->Time, shown[0]->Time + 2000);
    }
    EXPECT_EQ(starts, (std::vector<int32_t>{20700, 20900}));
    // The health line has its icon beside it, a spell without an icon none.
    int32_t icons = 0;
    for (const TEffectInstance& effect : BattleEffects.Effects)
        icons += effect.Name == "Sprite_Icon" ? 1 : 0;
    EXPECT_EQ(icons, 1);

    // Half way up the text has risen 150 pixels; released sprites are used again.
    BattleEffects.Tasks.erase(
        std::remove_if(BattleEffects.Tasks.begin(), BattleEffects.Tasks.end(),
                       [](const TEffectTask& t) { return t.Kind == TEffectTaskKind::Visibility; }),
        BattleEffects.Tasks.end());
    clockNow = 20700;
    ProcessEffectTasks(BattleEffects);
    clockNow = 21700;
    ProcessEffectTasks(BattleEffects);
    const size_t first =
        static_cast<size_t>(std::find_if(BattleEffects.Effects.begin(), BattleEffects.Effects.end(),
                                         [](const TEffectInstance& e) { return e.Name == "Sprite_Text"; }) -
                            BattleEffects.Effects.begin());
    EXPECT_NEAR(BattleEffects.Effects[first].Offset.y, -150.0f, 1e-3);
    // The second line is released at 20900 + 2000 = 22900, so at 23000 both text sprites are free.
    // Playing the same step again must then find enough sprites without adding an effect.
    clockNow = 23000;
    ProcessEffectTasks(BattleEffects);
    const size_t count = BattleEffects.Effects.size();
    ShowFloatingTexts(step, 30000, key, 1, 1);
    EXPECT_EQ(BattleEffects.Effects.size(), count);
}

// The health line's icon is one of the pictures the game ships: a missing one would throw while the
// battle shows the change.
TEST_F(PlaybackTest, TheHealthLinesIconIsAPictureOfTheGameFolder) {
    const std::string saved = InterfacePath;
    InterfacePath = std::string(VELMORA_RUN_FOLDER) + "/Interface/";
    const std::vector<TFloatingLine> lines = FloatingLinesOf(Step(1, 1, 22, 1, -7));
    // The folder is put back before the assertion, since a failed ASSERT leaves the test at once
    // and later tests would keep the changed path.
    InterfacePath = saved;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(IsFilePresent(lines[0].IconFile)) << lines[0].IconFile;
}

TEST_F(PlaybackTest, FloatingLinesStandHigherOverMountedAndScaledUnits) {
    TPersonage& unit = BattleState.Unit(1, 1);
    EXPECT_FLOAT_EQ(FloatingTextHeight(unit), 2.0f);
    unit.Mounted = 1;
    EXPECT_FLOAT_EQ(FloatingTextHeight(unit), 2.9f);
}

// Alpha is the share of the fade that has passed: at 1500 it is 500 / 1000 = 0.5, and at 5500 half
// of the fade-out is left. Before the first time there is no value at all, while after the last
// one it stays 0.
TEST(SceneObjectConstants, AlphaFadesInHoldsAndFadesOut) {
    TObjectInfo object;
    object.TransparencyShowFrom = 1000;
    object.TransparencyShowTo = 2000;
    object.TransparencyHideFrom = 5000;
    object.TransparencyHideTo = 6000;
    struct Case {
        int32_t T;
        float Expected; // -1: not written
    };
    const Case cases[] = {{500, -1.0f}, {1000, 0.0f}, {1500, 0.5f}, {2000, 1.0f},
                          {4999, 1.0f}, {5500, 0.5f}, {6000, 0.0f}, {9000, 0.0f}};
    for (const Case& c : cases) {
        const std::optional<float> alpha = ObjectAlpha(object, c.T);
        if (c.Expected < 0.0f) {
            EXPECT_FALSE(alpha.has_value()) << c.T;
        } else {
            ASSERT_TRUE(alpha.has_value()) << c.T;
            EXPECT_FLOAT_EQ(*alpha, c.Expected) << c.T;
        }
    }
    // Equal times jump instead of dividing by zero; an object without times gets nothing.
    object.TransparencyShowFrom = object.TransparencyShowTo = 2000;
    // The fallback of -1 lies outside the alpha range, so a missing value fails the comparison.
    EXPECT_FLOAT_EQ(ObjectAlpha(object, 2000).value_or(-1.0f), 1.0f);
    EXPECT_FALSE(ObjectAlpha(TObjectInfo{}, 2000).has_value());
}

// The frame is time times frequency, wrapped at the number of cells, with its fraction kept: 350
// ms at 10 frames a second is 3.5 in a 2 x 2 grid, but 1.5 when only two cells are left. The first
// component tells whether the object animates.
TEST(SceneObjectConstants, AtlasFramesAndTextureEffect) {
    TObjectInfo object;
    object.TextureAnimationFrequency = 10;
    object.TextureAnimationGridCol = 2;
    object.TextureAnimationGridRow = 2;
    // 10 frames a second over 4 frames: at 1.25 s frame 12.5 is frame 0 and a half.
    TVector4 c = ObjectTexAnimation(object, 1250);
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_FLOAT_EQ(c.y, 2.0f);
    EXPECT_FLOAT_EQ(c.z, 2.0f);
    EXPECT_NEAR(c.w, 0.5f, 1e-4);
    EXPECT_NEAR(ObjectTexAnimation(object, 350).w, 3.5f, 1e-4);
    // A grid side of 0 counts as 1; a 1 x 1 grid or a frequency below 1 does not animate.
    object.TextureAnimationGridRow = 0;
    EXPECT_NEAR(ObjectTexAnimation(object, 350).w, 1.5f, 1e-4);
    object.TextureAnimationGridCol = 1;
    c = ObjectTexAnimation(object, 350);
    EXPECT_FLOAT_EQ(c.x, 0.0f);
    EXPECT_FLOAT_EQ(c.y, 1.0f);
    object.TextureAnimationGridCol = 2;
    object.TextureAnimationFrequency = 0;
    EXPECT_FLOAT_EQ(ObjectTexAnimation(object, 350).x, 0.0f);

    TObjectInfo fx;
    fx.TextureModification = "burn";
    fx.TextureShowFrom = 0;
    fx.TextureShowTo = 1000;
    fx.TextureHideFrom = 3000;
    fx.TextureHideTo = 3000; // an instant end
    fx.BorderHardPercent = 50;
    fx.GlowBorder = 1;
    fx.GlowBorderStrength = 4;
    // The limits are not alike: at the very start there is no value yet, while at 3000 there is
    // still one with strength 0, and only after that nothing.
    EXPECT_FALSE(ObjectTextureFX(fx, 0).has_value());
    EXPECT_FLOAT_EQ(ObjectTextureFX(fx, 500)->x, 0.5f);
    EXPECT_FLOAT_EQ(ObjectTextureFX(fx, 2000)->x, 1.0f);
    // The 50 percent border arrives as the fraction 0.5, and the glow strength of 4 arrives
    // unchanged.
    EXPECT_FLOAT_EQ(ObjectTextureFX(fx, 2000)->y, 0.5f);
    EXPECT_FLOAT_EQ(ObjectTextureFX(fx, 2000)->z, 4.0f);
    EXPECT_FLOAT_EQ(ObjectTextureFX(fx, 3000)->x, 0.0f);
    EXPECT_FALSE(ObjectTextureFX(fx, 3001).has_value());
    fx.TextureModification.clear();
    EXPECT_FALSE(ObjectTextureFX(fx, 2000).has_value());
}

// The times are indexed by group number, so the actor's step in group 17 needs at least 18
// entries, counting the unused 0.
TEST_F(PlaybackTest, SyncTimesCoverEveryGroupNumberOfTheAction) {
    // Group numbers grow by 2 for each new group: a long action passes 10.
    TActionList list;
    // Eight wounds alternate between slots 1 and 2 of side 2; with the actor's strike that makes
    // the nine visual events expected below.
    for (int32_t n = 1; n <= 15; n += 2)
        list.push_back(Step(2, 1 + (n / 2) % 2, 22, n, -1));
    list.push_back(Step(1, 1, 4, -17));
    const std::vector<TComplexAction> groups = GroupStepsByUnit(list);
    EXPECT_GE(NewSyncTimes(groups).size(), 18u);
    PlayActionSteps(BattleState, list);
    EXPECT_EQ(BattleState.VisualCount, 9);
}

// The stand started at 10000 ends at 12000 and is still current then; the idle animation is seen
// at 13600. It lasts 1800 ms, so one millisecond past its end the stand is back. The 1500 ms death
// is long over at 30000 and must not give way to the stand.
TEST_F(PlaybackTest, IdleAnimationFollowsTheStandAndAnEndedAnimationReturnsToTheStand) {
    TPersRenderAnimationData& model = BattleUnitModels[0][0];
    PlayPersAnimation(model, "stand", 10000, true);
    clockNow = 12000;
    UpdateIdleAnimation(model);
    EXPECT_EQ(model.Body.Current, model.StandIndex);
    clockNow = 13600;
    UpdateIdleAnimation(model);
    EXPECT_EQ(model.Body.Current, model.IdleIndex);
    clockNow = 13600 + 1801;
    UpdateIdleAnimation(model);
    EXPECT_EQ(model.Body.Current, model.StandIndex);
    // A death is held.
    PlayPersAnimation(model, "death", 20000, true);
    clockNow = 30000;
    UpdateIdleAnimation(model);
    EXPECT_EQ(model.Body.Current, model.DeathIndex);
}

} // namespace
