// The playback of an executed action.
#include "game/battleview/battle_playback.h"

#include "engine/game_clock.h"
#include "engine/render_settings.h"
#include "engine/support_folders.h"
#include "engine/text.h"
#include "game/arena/arena_models.h"
#include "game/arena/arena_scene.h"
#include "game/arena/battle_effects.h"
#include "game/battle/battle_unit.h"
#include "game/battle/visual_timeline.h"
#include "game/battleview/battle_log.h"
#include "game/battleview/battle_sounds.h"
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "game/core/game_texts.h"
#include "game/core/unit_types.h"
#include "game/shell/game_start.h"
#include "game/shell/sound_tables.h"
#include "render/font.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/scene.h"
#include "render/scene_mesh.h"
#include "render/sprite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The step kinds after which the unit is out of the battle.
constexpr std::array<uint8_t, 4> LeavingKinds = {27, 37, 48, 49};

// Serves GroupStepsByUnit as the test for the step at which a unit's list is cut off.
bool Leaves(const TActionStep& step) {
    return std::find(LeavingKinds.begin(), LeavingKinds.end(), step.Kind) != LeavingKinds.end();
}

} // namespace

// Groups stand in the order in which their units first appear, and the steps inside a group keep
// the order of the list. The one exception is the acting unit's group, which is swapped to the
// front at the end.
std::vector<TComplexAction> GroupStepsByUnit(const TActionList& list) {
    std::vector<TComplexAction> groups;
    int32_t first = -1;
    for (const TActionStep& step : list) {
        auto found = std::find_if(groups.begin(), groups.end(), [&](const TComplexAction& group) {
            return group.Side == step.Side && group.Unit == step.Slot;
        });
        if (found == groups.end()) {
            groups.push_back(TComplexAction{step.Side, step.Slot, {}});
            // push_back may move the groups in memory, so the iterator has to be taken again.
            found = groups.end() - 1;
        }
        TComplexAction& group = *found;
        // A step with a sub kind is split in two. With kind K, sub kind S and sequence 4, the
        // group gets S as a chained step at 4 carrying the change, then K at 5 with an empty
        // change. With sequence -4 the chained half keeps the sign, so the unit is still
        // recognised as the actor below.
        if (step.SubKind != acNone) {
            TActionStep chained = step;
            chained.Kind = step.SubKind;
            chained.Chained = 1;
            chained.SubKind = acNone;
            group.Steps.push_back(chained);
            TActionStep after = step;
            // The chained half already carries the change; left here too, it would be logged and
            // floated twice.
            after.Change = TUnitChange{};
            after.Sequence = std::abs(step.Sequence) + 1;
            after.SubKind = acNone;
            group.Steps.push_back(after);
        } else {
            group.Steps.push_back(step);
        }
        bool actor = false;
        // A negative sequence marks the acting unit. The sign is removed here so that the number
        // can serve as an index into the sync times.
        for (TActionStep& own : group.Steps)
            if (own.Sequence < 0) {
                own.Sequence = -own.Sequence;
                actor = true;
            }
        if (actor)
            first = static_cast<int32_t>(found - groups.begin());
        // The leaving step itself stays and what follows it is dropped. This runs after the actor
        // test, so a dropped step can still mark its unit as the actor.
        auto out = std::find_if(group.Steps.begin(), group.Steps.end(), Leaves);
        if (out != group.Steps.end())
            group.Steps.erase(out + 1, group.Steps.end());
    }
    // The first group played is the first to write the shared sync times, so the actor must lead.
    // A value of 0 or -1 needs no swap; otherwise the former first group takes the actor's old
    // place.
    if (first > 0)
        std::swap(groups[0], groups[static_cast<size_t>(first)]);
    return groups;
}

namespace {

using B = TBonusType;

// Moves walk for a fixed time per cell whatever their animation's length.
constexpr int32_t WalkStepMs = 933;
// Log lines, spell effects and floating lines follow the step's start.
constexpr int32_t SpellDelayMs = 800;
// Line j of a step appears 700 + 200 * j ms after the step's time, so the third line comes at 1100
// ms.
constexpr int32_t FloatFirstMs = 700;
constexpr int32_t FloatGapMs = 200;
// Both the time a line stays visible and the time it takes to rise by FloatRisePixels.
constexpr int32_t FloatRiseMs = 2000;
constexpr float FloatRisePixels = 300.0f;
// Time from the start of the "up" animation until the weapons are attached again; DismountTailMs
// is then added to the length of the step.
constexpr int32_t DismountMs = 2300;
constexpr int32_t DismountTailMs = 700;
constexpr int32_t RiseMs = 1000;
// Floating lines use the outlined interface font.
constexpr size_t FloatingFont = 30;
// The colours have no alpha; PrintFloatingText adds the opaque top byte.
constexpr uint32_t LossColor = 0xFF4000;
constexpr uint32_t GainColor = 0x40FF40;
constexpr uint32_t PlainColor = 0xFFFFFF;
constexpr uint32_t AllPasses = 0xFFFFFFFFu;

// Sides and slots count from 1, hence the "- 1" wherever they index a vector. Slots run up to
// BattleSlotCount, not up to the army's present unit count.
bool ValidUnit(int32_t side, int32_t slot) {
    return side >= 1 && side <= 2 && slot >= 1 && slot <= BattleSlotCount;
}

bool IsMove(uint8_t code) {
    return code == acMoveStep || code == acMove || code == acRetreat;
}

// Raised after a summoned figure is loaded and for each object of a spell effect, whether its
// instance is new or reused.
void SetArenaFrameFlags() {
    RefreshPasses = PreparePipe = RenderPipe = true;
}

// The selected section is state shared by the users of TextsIni, so "Texts" is selected again on
// the way out, even when "Hints" was not found. In that case the result is empty.
std::u16string HintText(std::string_view key) {
    std::u16string text;
    if (TextsIni.SelectSection("Hints"))
        GetLocalizedText(TextsIni, key, text);
    TextsIni.SelectSection("Texts");
    return text;
}

// Spell numbers start at 1. Zero and numbers out of range give null, so callers may pass an effect
// entry unchecked.
const TSpell* SpellAt(int32_t spell) {
    return spell >= 1 && spell <= SpellMax ? &Spells[spell] : nullptr;
}

// The scene mesh of a figure's slot given mesh flags 10 (kept out of the shadow and picking passes).
void MaskSlot(TPersRenderAnimationData& model, int32_t slot) {
    T3D_Scene* scene = ArenaScene();
    if (scene == nullptr)
        return;
    if (T3D_SceneMesh* mesh = scene->GetMesh(model.Slots[static_cast<size_t>(slot)].SceneMesh))
        mesh->Mask = 10;
}

// The unit lost its horse: it falls from the saddle, gets up and takes its weapons again.
int32_t QueueDismount(int32_t side, int32_t unit, TPersRenderAnimationData& model, int32_t start,
                      int32_t duration, int32_t key) {
    // The moment the fall ends. The detachments and the "up" animation are queued for this time,
    // while MaskSlot acts on the meshes at once.
    int32_t t = start + duration;
    AddNamedEffectTask(BattleEffects, TEffectTaskKind::DetachHardPoint, t, "HP_horse", key);
    AddNamedEffectTask(BattleEffects, TEffectTaskKind::DetachHardPoint, t, "HP_right", key);
    MaskSlot(model, SLOT_HP_HORSE);
    MaskSlot(model, SLOT_HP_RIGHT);
    const TPersonage& person = BattleState.Unit(side, unit);
    const std::string prefix = GetWeaponAnimPrefix(person.Item[0], person.Item[1]);
    // With the "shield_" prefix the shield stays on the arm throughout; for other weapon sets it
    // is detached and comes back with the equipment.
    if (prefix != "shield_") {
        AddNamedEffectTask(BattleEffects, TEffectTaskKind::DetachHardPoint, t, "HP_shield", key);
        MaskSlot(model, SLOT_HP_SHIELD);
    }
    AddEffectTask(BattleEffects, TEffectTaskKind::PersonageAnimation, t, true, true, "up", t, key);
    t += DismountMs;
    // Equipment and prefix change at the same moment, so the animations that follow match the
    // weapons in hand.
    AddNamedEffectTask(BattleEffects, TEffectTaskKind::AttachEquipment, t, "", key);
    AddNamedEffectTask(BattleEffects, TEffectTaskKind::AnimationPrefix, t, prefix, key);
    // The full length of the step counted from start: a fall of 1500 ms gives 1500 + 2300 + 700 =
    // 4500. The caller stores it as the duration, so the unit's next step waits for the whole
    // sequence.
    return t - start + DismountTailMs;
}

// A summoned unit rises from 2 below the ground over a second.
void QueueRise(int32_t time, int32_t key) {
    // The move is relative: from -2 it adds 2 over RiseMs. The closing SetPosition then puts the
    // figure at exactly 0, whatever the move left.
    AddPositionedEffectTask(BattleEffects, TEffectTaskKind::SetPosition, time, 0, {0.0f, -2.0f, 0.0f}, key);
    AddPositionedEffectTask(BattleEffects, TEffectTaskKind::MovePosition, time, RiseMs, {0.0f, 2.0f, 0.0f},
                            key);
    AddPositionedEffectTask(BattleEffects, TEffectTaskKind::SetPosition, time + RiseMs, 0, {0.0f, 0.0f, 0.0f},
                            key);
}

// The summoner's step: the summoned unit gets its figure and marker and stands.
void LoadSummonedUnit(int32_t side, int32_t slot) {
    if (side != ScreenOwnSide && side != ScreenEnemySide)
        return;
    if (!ValidUnit(side, slot))
        return;
    const auto count = static_cast<size_t>(std::clamp(BattleState.Army(side).UnitCount, 0, BattleSlotCount));
    auto& models = BattleUnitModels[static_cast<size_t>(side - 1)];
    auto& markers = BattleUnitMarkers[static_cast<size_t>(side - 1)];
    // The vectors grow but never shrink here. Growing can relocate the models, so a pointer into
    // the vector taken before this call must not be used after it.
    if (models.size() < count)
        models.resize(count);
    if (markers.size() < count)
        markers.resize(count);
    // A slot beyond both the army's unit count and the models already present is ignored: with 4
    // models and a count of 4, slot 6 loads nothing.
    if (static_cast<size_t>(slot) > models.size())
        return;
    const std::string name = (side == ScreenOwnSide ? "Hero[" : "Enemy[") + std::to_string(slot) + "]";
    TPersRenderAnimationData& model = models[static_cast<size_t>(slot - 1)];
    LoadBattleUnitModel(name, side, slot, markers[static_cast<size_t>(slot - 1)], model);
    // The start is put back by a random part of 2.5 s, so the figure begins somewhere inside its
    // stand animation and not in step with the others.
    PlayPersAnimation(model, "stand", BattleTimeMs() - RandomInt(2500), true);
    SetArenaFrameFlags();
}

// The pike's stance decides its animation set; the set in use (Normal: the pike held far, or ReadyPike)
// for a pike, else None.
TAnimationSet PikeStance(const TPersonage& unit, TPersRenderAnimationData& model) {
    if (WeaponKind(unit) != Ord(B::bPike))
        return TAnimationSet::None;
    // The set is switched only when it disagrees with PikeReady, so repeated calls do not set it
    // again. A figure in some other set is left alone.
    if (unit.PikeReady != 0 && model.SetKind == TAnimationSet::Normal)
        SetAnimationSet("stand", "idle01", "death", TAnimationSet::ReadyPike, model);
    else if (unit.PikeReady == 0 && model.SetKind == TAnimationSet::ReadyPike)
        SetAnimationSet("stand_far", "idle01_far", "death_far", TAnimationSet::Normal, model);
    return model.SetKind == TAnimationSet::Unset ? TAnimationSet::None : model.SetKind;
}

// Called for steps that have an animation. The range test relies on the action codes from acMelee
// to acShootAimed being consecutive. A chained step makes no hit sound, but it can still bring a
// fall, a voice or footsteps.
void QueueStepSounds(const TActionStep& step) {
    const uint8_t code = step.Kind;
    if (((code >= acMelee && code <= acShootAimed) || code == acFightWill) && step.Chained == 0)
        PlayHitSound(step);
    if (code == acDie || code == acHorseDie)
        PlayFallSounds(step);
    // The voice needs a loss of at least 15 health in a defence or death step; a loss of 14 stays
    // silent.
    if (step.Change.HealthDelta <= -15 && (code == acDefense || code == acDie || code == acHorseDie ||
                                           code == acDieGhost || code == acDieGhostHorse))
        PlayVoice(step);
    if (IsMove(code))
        PlayFootsteps(step);
}

// An idle sprite effect of that name, else a new one with a new sprite; -1 without a renderer's sprite.
int32_t SpriteEffect(std::string_view name) {
    // The effect found is marked active at once, so the next request, perhaps for the following
    // line of the same step, cannot take the same sprite.
    for (size_t i = 0; i < BattleEffects.Effects.size(); ++i) {
        TEffectInstance& e = BattleEffects.Effects[i];
        if (e.Kind == EFFECT_SPRITE && !e.Active && e.Name == name) {
            e.Active = true;
            return static_cast<int32_t>(i);
        }
    }
    // Without a renderer the effect is still added, with target -1. Its tasks can be queued as
    // usual, and EffectSprite returns null for it.
    const int32_t sprite = MainRender != nullptr ? NewShaderSprite() : -1;
    return AddEffect(BattleEffects, EFFECT_SPRITE, name, sprite);
}

T3D_Sprite* EffectSprite(int32_t effect) {
    if (MainRender == nullptr || effect < 0 || static_cast<size_t>(effect) >= BattleEffects.Effects.size())
        return nullptr;
    return MainRender->Sprite_Get(BattleEffects.Effects[static_cast<size_t>(effect)].Target);
}

// The text of a line printed centred on its middle; returns its width.
float PrintFloatingText(int32_t effect, const TFloatingLine& line) {
    // A missing sprite or font gives width 0; the icon is then placed as if beside an empty text.
    T3D_Sprite* sprite = EffectSprite(effect);
    const T3D_Font* font = MainRender != nullptr ? MainRender->Font_Get(UIFonts[FloatingFont]) : nullptr;
    if (sprite == nullptr || font == nullptr)
        return 0.0f;
    font->Print(line.Text, BattleEffects.Effects[static_cast<size_t>(effect)].Target, FontSpacingDefault,
                0xFF000000u | line.Color);
    // The size has to be brought up to date after printing, because the centring uses the new
    // width and height.
    sprite->UpdateSize();
    sprite->SetPosition(-sprite->Width / 2.0f, -sprite->Height / 2.0f);
    return sprite->Width;
}

// The icon of a line: one quad with the icon's texture, 40 pixels left of the text and 16 up.
void PrepareFloatingIcon(int32_t effect, const TFloatingLine& line, float textWidth) {
    T3D_Sprite* sprite = EffectSprite(effect);
    if (sprite == nullptr)
        return;
    // The sprite may come from an earlier line, so its old quad is removed first.
    sprite->Clear();
    sprite->AddQuad(255, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    // The picture of a loaded icon sprite takes precedence; the file name is used only for lines
    // with a negative Icon, such as the health line.
    if (line.Icon >= 0) {
        if (const T3D_Sprite* icon = MainRender->Sprite_Get(line.Icon);
            icon != nullptr && icon->MainTexture >= 0)
            sprite->SetTexture(icon->MainTexture, 0);
    } else if (!line.IconFile.empty()) {
        sprite->SetTextureFile(line.IconFile, 0);
    }
    sprite->UpdateSize();
    // For a text 120 wide and an icon 32 wide, x is -60 - 40 - 16 = -116, which puts the icon's
    // centre 100 pixels left of the text's middle.
    sprite->SetPosition(-textWidth / 2.0f - 40.0f - sprite->Width / 2.0f, -16.0f - sprite->Height / 2.0f);
}

// The tasks of one floating sprite: shown over the unit at t, rising, released after 2 s.
void QueueFloatingSprite(int32_t effect, int32_t t, float height, int32_t key) {
    // The height over the unit is a position and the rise is an offset in pixels, set by separate
    // tasks. SetOffset returns the sprite to zero first, because a reused one still has the offset
    // of its last rise. At the end it is hidden before it is released for the next line.
    AddVisibilityTask(BattleEffects, TEffectTaskKind::Visibility, t, true, effect);
    AddEffectTask(BattleEffects, TEffectTaskKind::Attach, t, true, false, "", effect, key);
    AddPositionedEffectTask(BattleEffects, TEffectTaskKind::SetPosition, t, 0, {0.0f, height, 0.0f}, effect);
    AddPositionedEffectTask(BattleEffects, TEffectTaskKind::SetOffset, t, 0, {0.0f, 0.0f, 0.0f}, effect);
    AddPositionedEffectTask(BattleEffects, TEffectTaskKind::MoveOffset, t, FloatRiseMs,
                            {0.0f, -FloatRisePixels, 0.0f}, effect);
    AddVisibilityTask(BattleEffects, TEffectTaskKind::Visibility, t + FloatRiseMs, false, effect);
    AddEffectTask(BattleEffects, TEffectTaskKind::Release, t + FloatRiseMs, false, false, "", 0, effect);
}

// Linear level from 0 at from to 1 at to; a span of 0 jumps.
float Ramp(int32_t t, int32_t from, int32_t to) {
    // This guard also prevents a division by zero. The result is not clamped, so callers ask only
    // for times inside the span: 1500 between 1000 and 2000 gives 0.5.
    if (to <= from)
        return t >= to ? 1.0f : 0.0f;
    return static_cast<float>(t - from) / static_cast<float>(to - from);
}

} // namespace

TSyncTimes NewSyncTimes(const std::vector<TComplexAction>& groups) {
    // The table is indexed by sequence number, so it has one entry more than the largest: sequence
    // 14 needs 15 entries, and there are never fewer than 11.
    int32_t largest = 10;
    for (const TComplexAction& group : groups)
        for (const TActionStep& step : group.Steps)
            largest = std::max(largest, std::abs(step.Sequence));
    return TSyncTimes(static_cast<size_t>(largest) + 1);
}

// Returns false with an empty name for a code that has no animation; PlayComplexAction then queues
// neither animation nor sounds for the step. The far argument is the result of PikeStance, and
// Normal there selects the "_far" variants of attack and wound.
bool StepAnimationName(int32_t side, int32_t unit, uint8_t code, std::string& name,
                       const TPersRenderAnimationData& model, TAnimationSet far) {
    name.clear();
    const TPersonage* person = ValidUnit(side, unit) ? &BattleState.Unit(side, unit) : nullptr;
    switch (code) {
    case acMoveStep:
    case acMove:
    case acRetreat:
        name = "walk";
        break;
    case acMelee:
        name = far == TAnimationSet::Normal ? "attack_far" : "attack";
        break;
    case acFightLong:
        name = "attack_far";
        break;
    case acFightGroup:
        name = "attack_multi";
        break;
    case acShoot:
        name = person != nullptr && HasBonus(*person, B::bBow) ? "attack_double" : "attack";
        break;
    case acFightCounter:
    case acFightBack:
    case acShootSlow:
    case acShootAimed:
    case acAbilityCell:
    case acAbilityEnemy:
    case acAbilityFriend:
    case acEnemyInstantly:
    case acSpellSummon:
        name = "attack";
        break;
    case acEnemyAll:
    case acAllyAll:
    case acQuake:
        name = "attack02";
        break;
    case acDefense:
    case acCursed:
        name = far == TAnimationSet::Normal ? "wound_far" : "wound";
        break;
    case acDie:
    case acHorseFall:
    case acHorseDie:
    case acDieGhost:
        // The death animation is read from the figure because SetAnimationSet gives each pike
        // stance its own.
        name = model.DeathName;
        break;
    case acStance:
        name = person != nullptr &&
                       (person->ActiveStance == Ord(B::pCover) || person->ActiveStance == Ord(B::pDefense))
                   ? "defend"
                   : "idle01";
        break;
    case acItem:
        name = "drink";
        break;
    case acSummon:
        name = "stand";
        break;
    case acDieGhostHorse:
        name = "runaway";
        break;
    default:
        break;
    }
    return !name.empty();
}

// Queues the steps of one unit against the battle clock. The syncTimes table is shared by the
// groups of one action: whichever group first reaches a sequence number fixes its time, and later
// groups take that time over, so a blow and its reaction start together.
void PlayComplexAction(TComplexAction& group, TSyncTimes& syncTimes) {
    const int32_t side = group.Side;
    const int32_t unit = group.Unit;
    if (!ValidUnit(side, unit))
        return;
    // The key stands for the unit as the target of the tasks queued below, and spell effects and
    // floating sprites are attached to it.
    const int32_t key = AddAttachedEffect(BattleEffects, side, unit);
    TAnimationSet far = TAnimationSet::None;
    if (TPersRenderAnimationData* model = BattleFigure(side, unit))
        far = PikeStance(BattleState.Unit(side, unit), *model);
    bool falls = false;
    int32_t time = 0;
    for (size_t i = 0; i < group.Steps.size(); ++i) {
        TActionStep& step = group.Steps[i];
        const TActionStep* previous = i > 0 ? &group.Steps[i - 1] : nullptr;
        // The first step begins now and a later one at the end of its predecessor. A predecessor
        // without an animation may have no start time; the time reached so far then stays in
        // force.
        if (previous == nullptr)
            time = BattleTimeMs();
        else if (previous->StartTime > 0)
            time = previous->StartTime + previous->Duration;
        const auto s = static_cast<size_t>(std::abs(step.Sequence));
        if (s >= syncTimes.size())
            syncTimes.resize(s + 1);
        // If the attacker's step 2 was fixed at 5000, the defender's step 2 also starts at 5000,
        // whenever the defender's own previous step ends. An empty optional means that no group
        // has reached the number yet.
        if (syncTimes[s].has_value())
            time = *syncTimes[s];
        else
            syncTimes[s] = time;
        int32_t start = time;
        const uint8_t code = step.Kind;
        // Walking from cell to cell must not restart the animation, or the gait would jump at each
        // cell.
        const bool restart = code != acMoveStep;
        if (code == acDie || code == acHorseDie)
            falls = true;
        std::string name;
        TPersRenderAnimationData* model = BattleFigure(side, unit);
        static const TPersRenderAnimationData noModel;
        if (StepAnimationName(side, unit, code, name, model != nullptr ? *model : noModel, far)) {
            int32_t duration =
                IsMove(code) ? WalkStepMs : (model != nullptr ? GetAnimationLength(*model, name) : 0);
            // The second half of a split step overlaps the chained one. If that started at 6000
            // and lasts 900, this animation is queued for 6300 with 6000 as its start. The entry
            // in syncTimes was made before this and is not moved.
            if (previous != nullptr && previous->Chained != 0) {
                time = previous->StartTime + previous->Duration / 3;
                start = previous->StartTime;
            }
            AddEffectTask(BattleEffects, TEffectTaskKind::PersonageAnimation, time, true, restart, name,
                          start, key);
            // The step grows by getting up and rearming, so the new duration must be known before
            // it is stored below.
            if (code == acHorseFall && model != nullptr)
                duration = QueueDismount(side, unit, *model, start, duration, key);
            if (code == acSummon)
                QueueRise(time, key);
            // The other side and slot of the step name the unit being summoned. Its figure is
            // loaded now, not at the step's time.
            if (code == acSpellSummon)
                LoadSummonedUnit(step.OtherSide, step.OtherSlot);
            // A ghost leaves no body: the figure is hidden when its last animation ends.
            if (code == acDieGhost || code == acDieGhostHorse)
                AddVisibilityTask(BattleEffects, TEffectTaskKind::Visibility, time + duration, false, key);
            // The next step reads these two values to find its own time, and the visual event
            // copies them.
            step.StartTime = start;
            step.Duration = duration;
            TVisualStep visual;
            visual.Side = step.Side;
            visual.Slot = step.Slot;
            visual.StartTime = step.StartTime;
            visual.Duration = step.Duration;
            visual.Kind = step.Kind;
            visual.SubKind = step.SubKind;
            QueueVisualEvent(BattleState, visual);
            QueueStepSounds(step);
        }
        // Spells, log line and floating texts lie outside the animation test, so a step without an
        // animation still shows its result. An entry of 0 is an unused place.
        for (int32_t k = 0; k < 5; ++k) {
            if (step.Change.EffectDelta[k] > 0)
                PlaySpellEffects(time + SpellDelayMs, key, step.Change.EffectDelta[k]);
            if (step.Change.EffectBefore[k] > 0)
                PlaySpellEffects(time + SpellDelayMs, key, step.Change.EffectBefore[k]);
        }
        AddPendingLogStep(step, time + BattleLogDelayMs);
        ShowFloatingTexts(step, time, key, side, unit);
    }
    // Done once all steps are queued, thus before the fall is seen on screen. The model is fetched
    // again because loading a summoned unit may have moved the figures.
    if (falls) {
        TPersRenderAnimationData* model = BattleFigure(side, unit);
        TFieldMarker* marker = UnitMarker(side, unit);
        if (model != nullptr && marker != nullptr)
            RemoveUnitFromPicking(*model, *marker);
    }
}

// The groups are queued one after another but overlap in time through the shared syncTimes. They
// hold copies of the steps, so start times and durations are not written back to the list.
void PlayActionSteps(TBattleState& /*state*/, TActionList& list) {
    std::vector<TComplexAction> groups = GroupStepsByUnit(list);
    TSyncTimes syncTimes = NewSyncTimes(groups);
    for (TComplexAction& group : groups)
        PlayComplexAction(group, syncTimes);
}

void PlaySpellEffects(int32_t time, int32_t key, int32_t spell) {
    const TSpell* record = SpellAt(spell);
    if (record == nullptr || record->EffectIndex < 0 ||
        static_cast<size_t>(record->EffectIndex) >= EffectLibrary.size())
        return;
    const TEffectDefinition& effect = EffectLibrary[static_cast<size_t>(record->EffectIndex)];
    // The sound has its own delay, added to the effect's time, and its table entry is passed in
    // place of a target effect.
    if (SoundEnabled && effect.SoundEntry >= 0 &&
        static_cast<size_t>(effect.SoundEntry) < SoundEffects.size())
        AddNamedEffectTask(BattleEffects, TEffectTaskKind::Sound,
                           time + SoundEffects[static_cast<size_t>(effect.SoundEntry)].Delay, "",
                           effect.SoundEntry);
    const std::string spellName = WideToNarrow(record->Name);
    for (size_t i = 0; i < effect.Objects.size(); ++i) {
        const TEffectObject& object = effect.Objects[i];
        // An instance found for this mesh is used again; otherwise a mesh is added to the scene
        // and wrapped in a new effect.
        int32_t instance = FindEffect(BattleEffects, object.MeshIndex);
        if (instance < 0) {
            const std::string name = "SFX_MESH[" + spellName + "][\xB9" + std::to_string(i + 1) + "]";
            const int32_t mesh = AddEffectMesh(record->EffectIndex, static_cast<int32_t>(i), name);
            instance = AddEffect(BattleEffects, EFFECT_MESH, name, mesh);
        }
        SetArenaFrameFlags();
        // The object is attached to the unit at once but becomes visible only after
        // TransparencyShowFrom.
        AddEffectTask(BattleEffects, TEffectTaskKind::Attach, time, true, false, "", instance, key);
        AddVisibilityTask(BattleEffects, TEffectTaskKind::Visibility, time + object.TransparencyShowFrom,
                          true, instance);
        if (!object.Animation.empty())
            AddEffectTask(BattleEffects, TEffectTaskKind::MeshAnimation, time + object.AnimationDelay, true,
                          true, "anim", time + object.AnimationDelay, instance);
        // The end of the fade-out ends the object's use: it is hidden, detached from the unit and
        // released, in that order.
        const int32_t t = time + object.TransparencyHideTo;
        AddVisibilityTask(BattleEffects, TEffectTaskKind::Visibility, t, false, instance);
        AddEffectTask(BattleEffects, TEffectTaskKind::Detach, t, false, false, "", instance, key);
        AddEffectTask(BattleEffects, TEffectTaskKind::Release, t, false, false, "", 0, instance);
    }
}

// Builds the line and returns it; the caller does the adding. A value of 7 appends " +7" in the
// gain colour and -12 appends " -12" in the loss colour; 0 appends nothing and keeps the plain
// colour.
TFloatingLine AddFloatingLine(std::u16string_view text, int32_t value, int32_t icon) {
    TFloatingLine line;
    line.Text = text;
    line.Icon = icon;
    if (value != 0) {
        const std::string number = (value > 0 ? "+" : "") + std::to_string(value);
        line.Text += u" " + std::u16string(number.begin(), number.end());
    }
    line.Color = value < 0 ? LossColor : value > 0 ? GainColor : PlainColor;
    return line;
}

// The order of the lines is the order in which they appear: spells from EffectDelta, spells from
// EffectBefore, bonuses, then health.
std::vector<TFloatingLine> FloatingLinesOf(const TActionStep& step) {
    std::vector<TFloatingLine> lines;
    const TUnitChange& change = step.Change;
    auto spellLine = [&](int32_t spell) {
        if (const TSpell* record = SpellAt(spell))
            lines.push_back(AddFloatingLine(record->Name, 0, record->Icon > 0 ? record->Icon : -1));
    };
    for (int32_t k = 0; k < 5; ++k)
        if (change.EffectDelta[k] > 0)
            spellLine(change.EffectDelta[k]);
    for (int32_t k = 0; k < 5; ++k)
        if (change.EffectBefore[k] > 0)
            spellLine(change.EffectBefore[k]);
    // Bonuses are listed only if the first entry of both effect arrays is empty; otherwise the
    // spell's line stands for them.
    if (change.EffectDelta[0] == 0 && change.EffectBefore[0] == 0)
        for (const ByteSet<26>* set : {&change.BonusesGained, &change.BonusesLost}) {
            TBonusList bonuses;
            BonusSetToList(*set, bonuses);
            for (uint8_t bonus : bonuses)
                if (const int32_t picture = BonusPicture(bonus); picture > 0) {
                    // Bonuses without a picture are left out.
                    TBonusTTX ttx;
                    GetBonusTTX(bonus, ttx);
                    lines.push_back(AddFloatingLine(ttx.Name, 0, picture));
                }
        }
    if (change.HealthDelta != 0) {
        TFloatingLine line = AddFloatingLine(HintText(change.HealthDelta < 0 ? "Health_Dec" : "Health_Inc"),
                                             change.HealthDelta, -1);
        line.IconFile = InterfacePath + "Windows\\Common\\Icons\\Charact_Health.tga";
        lines.push_back(std::move(line));
    }
    return lines;
}

// A mounted unit of scale 150 gets 2.7 * 1.5 + 0.2 = 4.25. The gap of 0.2 is added after scaling,
// so it is the same for large and small figures.
float FloatingTextHeight(const TPersonage& unit) {
    float height = unit.Mounted != 0 ? 2.7f : 1.8f;
    // An index outside the table gives 0, which counts as unscaled, just like 100.
    const int32_t scale =
        unit.Index >= -UnitTypeMax && unit.Index <= UnitTypeMax ? UnitTypes[unit.Index].Material.Scale : 0;
    if (scale > 0 && scale != 100)
        height = height * static_cast<float>(scale) / 100.0f;
    return height + 0.2f;
}

void ShowFloatingTexts(const TActionStep& step, int32_t time, int32_t key, int32_t side, int32_t unit) {
    if (!ValidUnit(side, unit))
        return;
    const std::vector<TFloatingLine> lines = FloatingLinesOf(step);
    const float height = FloatingTextHeight(BattleState.Unit(side, unit));
    for (size_t j = 0; j < lines.size(); ++j) {
        // Each further line starts 200 ms later, so the lines follow one another upwards instead
        // of covering each other.
        const int32_t t = time + FloatFirstMs + FloatGapMs * static_cast<int32_t>(j);
        const int32_t text = SpriteEffect("Sprite_Text");
        const float width = PrintFloatingText(text, lines[j]);
        QueueFloatingSprite(text, t, height, key);
        // The icon is a second sprite with the same time and height as its text, so the two rise
        // together. The printed width is needed to place it.
        if (lines[j].Icon >= 0 || !lines[j].IconFile.empty()) {
            const int32_t icon = SpriteEffect("Sprite_Icon");
            PrepareFloatingIcon(icon, lines[j], width);
            QueueFloatingSprite(icon, t, height, key);
        }
    }
}

// Chooses the figure's next animation once the present one is over, then advances it. Stand
// alternates with idle, a death holds its last frame, and anything else returns to stand.
void UpdateIdleAnimation(TPersRenderAnimationData& model) {
    const int32_t now = BattleTimeMs();
    const TAllAnimData& body = model.Body;
    uint8_t mode = ANIMATION_LOOP;
    // Without a valid current animation there is nothing to loop or to follow.
    if (body.Current < 0 || static_cast<size_t>(body.Current) >= body.List.size()) {
        mode = ANIMATION_HOLD_LAST;
    } else {
        const TAnimData& current = body.List[static_cast<size_t>(body.Current)];
        if (body.Current == model.StandIndex) {
            // The random part is drawn anew at each call, so a figure stands for between 2.5 and
            // 3.5 s before it idles. Without an idle animation it keeps standing.
            if (now - current.Start > 2500 + RandomInt(1000) && model.IdleIndex >= 0)
                PlayPersAnimation(model, model.IdleName, now, true);
        } else if (body.Current == model.DeathIndex) {
            mode = GameTimeAfter(now, current.End) ? ANIMATION_HOLD_LAST : ANIMATION_LOOP;
        } else if (GameTimeAfter(now, current.End)) {
            PlayPersAnimation(model, model.StandName, now, true);
        }
    }
    UpdatePersAnimation("ARENA", model, now, mode);
}

void UpdateIdleAnimations() {
    for (auto& models : BattleUnitModels)
        for (TPersRenderAnimationData& model : models)
            UpdateIdleAnimation(model);
}

// No value means that the caller leaves the mesh's alpha as it is: before the fade-in starts, or
// when no end time is set. With fades 0..500 and 2000..2500, t = 250 gives 0.5, 1000 gives 1, 2250
// gives 0.5 and 3000 gives 0.
std::optional<float> ObjectAlpha(const TObjectInfo& o, int32_t t) {
    if (o.TransparencyShowTo <= 0 && o.TransparencyHideTo <= 0 && o.TextureShowTo <= 0 &&
        o.TextureHideTo <= 0)
        return std::nullopt;
    if (t >= o.TransparencyShowFrom && t < o.TransparencyShowTo)
        return Ramp(t, o.TransparencyShowFrom, o.TransparencyShowTo);
    if (t >= o.TransparencyShowTo && t < o.TransparencyHideFrom)
        return 1.0f;
    if (t >= o.TransparencyHideFrom && t < o.TransparencyHideTo)
        return 1.0f - Ramp(t, o.TransparencyHideFrom, o.TransparencyHideTo);
    if (t >= o.TransparencyHideTo)
        return 0.0f;
    return std::nullopt;
}

// Returns an on flag, the columns, the rows and the frame, whose fraction tells how far the next
// frame is reached. A 4 x 2 grid at 10 frames per second and t = 1250 gives 12.5 frames, wrapped
// to 4.5.
TVector4 ObjectTexAnimation(const TObjectInfo& o, int32_t t) {
    const int32_t columns = std::max(1, o.TextureAnimationGridCol);
    const int32_t rows = std::max(1, o.TextureAnimationGridRow);
    if (o.TextureAnimationFrequency < 1 || (columns == 1 && rows == 1))
        return {0.0f, 1.0f, 1.0f, 0.0f};
    const double x = static_cast<double>(t) / (1000.0 / o.TextureAnimationFrequency);
    const double whole = std::trunc(x);
    const int64_t frames = static_cast<int64_t>(columns) * rows;
    int64_t frame = static_cast<int64_t>(whole) % frames;
    // The remainder of a negative time is negative and is brought back into 0..frames - 1.
    if (frame < 0)
        frame += frames;
    return {1.0f, static_cast<float>(columns), static_cast<float>(rows),
            static_cast<float>(static_cast<double>(frame) + (x - whole))};
}

// The start time is excluded and the end time included. Outside them, or without a texture
// modification, there is no value and the shader constant stays as it was.
std::optional<TVector4> ObjectTextureFX(const TObjectInfo& o, int32_t t) {
    if (o.TextureModification.empty() || t <= o.TextureShowFrom || t > o.TextureHideTo)
        return std::nullopt;
    float level = 0.0f;
    if (t < o.TextureShowTo)
        level = Ramp(t, o.TextureShowFrom, o.TextureShowTo);
    else if (t < o.TextureHideFrom)
        level = 1.0f;
    else
        level = 1.0f - Ramp(t, o.TextureHideFrom, o.TextureHideTo);
    return TVector4{level, static_cast<float>(o.BorderHardPercent) / 100.0f,
                    static_cast<float>(o.GlowBorder) * static_cast<float>(o.GlowBorderStrength), 0.0f};
}

// Runs the due tasks first, because they start animations and change visibility that the rest of
// the pass builds on. Tasks, log lines and figure animations go on even without a scene.
void UpdateBattleSceneObjects() {
    ProcessEffectTasks(BattleEffects);
    const int32_t now = BattleTimeMs();
    WriteDueLogLines(now);
    UpdateIdleAnimations();
    T3D_Scene* scene = ArenaScene();
    if (scene == nullptr)
        return;
    const TVector3 eye = SceneInfo.Eye;
    // The fourth component carries the battle time, so the shaders receive the clock together with
    // the eye position.
    scene->Constants.SetVector4(CONSTANT_VERTEX, 8, "_vView", eye.x, eye.y, eye.z, static_cast<float>(now),
                                AllPasses);
    for (const TObjectInfo& object : SceneInfo.Objects) {
        T3D_SceneMesh* mesh = object.SceneMeshIndex >= 0 ? scene->GetMesh(object.SceneMeshIndex) : nullptr;
        if (mesh == nullptr)
            continue;
        // The objects' fade times are compared with the battle clock itself, not with a time
        // counted from each object's start.
        if (const std::optional<float> alpha = ObjectAlpha(object, now))
            mesh->Constants.SetVector4(CONSTANT_PIXEL, 22, "k_Alpha", *alpha, 0.0f, 0.0f, 0.0f, AllPasses);
        const TVector4 frames = ObjectTexAnimation(object, now);
        mesh->Constants.SetVector4(CONSTANT_PIXEL, 23, "k_TexAnimation", frames.x, frames.y, frames.z,
                                   frames.w, AllPasses);
        if (const std::optional<TVector4> fx = ObjectTextureFX(object, now))
            mesh->Constants.SetVector4(CONSTANT_PIXEL, 24, "k_TextureFX", fx->x, fx->y, fx->z, fx->w,
                                       AllPasses);
    }
    // Comes after the figures have been animated, so that attached meshes follow this frame's pose
    // and not the last one.
    scene->UpdateAttachments();
    HandleArenaFrameFlags();
}

void ResetBattlePlayback() {}
