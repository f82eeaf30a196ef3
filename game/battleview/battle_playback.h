// The playback of an executed action: its steps grouped by the unit that shows them, then turned into
// animations, visual events, spell effects, sounds, floating texts and log lines on the game clock; the
// idle animations of the units between actions and the per-frame constants of the arena's objects.
#pragma once

#include "engine/math_vector.h"
#include "game/battle/action_steps.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TObjectInfo;
struct TPersRenderAnimationData;
enum class TAnimationSet : int32_t;

// The steps of one unit in playing order.
struct TComplexAction {
    int32_t Side = 0;
    int32_t Unit = 0;
    std::vector<TActionStep> Steps;
};

// The start time of each synchronisation group, by the group number (Sequence); unset until a step of
// that number has started. Sized to the action's largest Sequence.
using TSyncTimes = std::vector<std::optional<int32_t>>;

// Groups the steps by side and slot in list order. A step with a second code becomes two: the second
// code chained to the step before, then the step itself without its change one synchronisation group
// later. The actor's group (the one with the actor's own steps) comes first; a group ends with the step
// that takes its unit out of the battle.
std::vector<TComplexAction> GroupStepsByUnit(const TActionList& list);

// Empty synchronisation times covering every Sequence of the groups.
TSyncTimes NewSyncTimes(const std::vector<TComplexAction>& groups);
// Plays one group: each step's animation, visual event, effects, sounds, log line and floating texts.
void PlayComplexAction(TComplexAction& group, TSyncTimes& syncTimes);
// The whole action: grouped, then each group played in order.
void PlayActionSteps(TBattleState& state, TActionList& list);

// The animation a step code plays on the unit (far: the pike's animation set in use, None for other
// units); false when the code plays none.
bool StepAnimationName(int32_t side, int32_t unit, uint8_t code, std::string& name,
                       const TPersRenderAnimationData& model, TAnimationSet far);

// The effect of a spell attached to the unit's effect key from time on (with its sound).
void PlaySpellEffects(int32_t time, int32_t key, int32_t spell);

// One floating line over a unit.
struct TFloatingLine {
    std::u16string Text;
    uint32_t Color = 0xFFFFFF; // 0xRRGGBB
    int32_t Icon = -1;         // a sprite whose texture the icon shows, -1 none
    std::string IconFile;      // or an image file
};
// The line of a text and a change: "Text +12", green for a gain, orange-red for a loss, white for 0.
TFloatingLine AddFloatingLine(std::u16string_view text, int32_t value, int32_t icon);
// The lines a step shows over its unit, in order.
std::vector<TFloatingLine> FloatingLinesOf(const TActionStep& step);
// Queues the step's lines over the unit: line j from time + 700 + 200 j, rising 300 pixels in 2 s.
void ShowFloatingTexts(const TActionStep& step, int32_t time, int32_t key, int32_t side, int32_t unit);
// The height of the lines over a unit: 1.8 (2.7 mounted), scaled by its model scale, plus 0.2.
float FloatingTextHeight(const TPersonage& unit);

// Each frame: the units' stand, idle and death animations.
void UpdateIdleAnimation(TPersRenderAnimationData& model);
void UpdateIdleAnimations();

// The per-frame constants of a scene object at game time t: "k_Alpha" (none when it is not written),
// "k_TexAnimation" and "k_TextureFX" (none outside its texture times).
std::optional<float> ObjectAlpha(const TObjectInfo& object, int32_t t);
TVector4 ObjectTexAnimation(const TObjectInfo& object, int32_t t);
std::optional<TVector4> ObjectTextureFX(const TObjectInfo& object, int32_t t);
// The scene-object part of the battle scene's frame: the effect tasks, the due log lines, the idle
// animations, "_vView", the objects' constants, the attachments and the frame flags.
void UpdateBattleSceneObjects();

// Test support: the playback's state back to the start.
void ResetBattlePlayback();
