// The sounds of a played action: blows on armour and shields, footsteps and armour rattle of a move, the
// weapon and the body falling, cries of pain and death. Each is queued as a timed sound task (kind 13)
// of the battle's effects manager, at the step's start plus the sound's delay; nothing is queued while
// sound is off.
#pragma once

#include "game/battle/action_steps.h"

#include <cstdint>

struct TPersonage;

// Length of one frame of the fall delays, ms.
inline constexpr int32_t FallFrameMs = 33;

// The armour class of a unit: 1 with an empty armour slot, an armour item's class + 2, clothes' class;
// an item of another kind in the slot counts as 1.
int32_t UnitArmourClass(const TPersonage& unit);
// The class the footstep and fall sounds use: at least 2.
int32_t StepArmourClass(const TPersonage& unit);
// Delays of the falling weapon and body, in frames (0: none known).
int32_t WeaponFallFrames(const TPersonage& unit, int32_t entryDelay);
int32_t BodyFallFrames(const TPersonage& unit);

void PlayHitSound(const TActionStep& step);
void PlayFootsteps(const TActionStep& step);
void PlayFallSounds(const TActionStep& step);
void PlayVoice(const TActionStep& step);
