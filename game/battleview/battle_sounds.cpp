// The sounds of a played action, queued as timed tasks of the battle's effects manager.
#include "game/battleview/battle_sounds.h"

#include "engine/game_clock.h"
#include "game/arena/battle_effects.h"
#include "game/battle/battle_unit.h"
#include "game/battleview/battle_view.h"
#include "game/core/items.h"
#include "game/shell/sound_tables.h"

#include <array>
#include <cmath>
#include <string>
#include <utility>

namespace {

using B = TBonusType;

// One-based like the side and slot numbers, so UnitArmourClass subtracts 1 and reads Item[3].
constexpr int32_t ArmourSlot = 4;
// Counted in frames of FallFrameMs: 70 * 33 puts a shield bearer's weapon sound 2310 ms after the
// step's start, and 58 * 33 puts the body at 1914 ms.
constexpr int32_t ShieldFallFrames = 70;
constexpr int32_t ShieldBodyFrames = 58;

// (weapon, frames) of the falling weapon and of the falling body.
constexpr std::array<std::pair<B, int32_t>, 12> WeaponDropFrames = {{{B::bSword, 45},
                                                                     {B::bAxe, 43},
                                                                     {B::bCrowbill, 43},
                                                                     {B::bMace, 43},
                                                                     {B::bSpear, 43},
                                                                     {B::bLongSword, 55},
                                                                     {B::bHalberd, 54},
                                                                     {B::bHammer, 55},
                                                                     {B::bPike, 36},
                                                                     {B::bLance, 49},
                                                                     {B::bBow, 50},
                                                                     {B::bArbalet, 54}}};
// Matched on the exact kind only; a weapon not listed here goes on to the family tests in
// BodyFallFrames.
constexpr std::array<std::pair<B, int32_t>, 12> BodyDropFrames = {{{B::bSword, 66},
                                                                   {B::bAxe, 39},
                                                                   {B::bCrowbill, 39},
                                                                   {B::bMace, 39},
                                                                   {B::bSpear, 42},
                                                                   {B::bLongSword, 58},
                                                                   {B::bHalberd, 56},
                                                                   {B::bHammer, 55},
                                                                   {B::bPike, 42},
                                                                   {B::bLance, 51},
                                                                   {B::bBow, 50},
                                                                   {B::bArbalet, 73}}};

// Linear search that returns the first row of the given kind. The 0 for a missing kind has two
// uses: BodyFallFrames takes it as a sign to try the weapon families, while WeaponFallFrames
// passes it on, which puts the sound at the step's start.
template <size_t N> int32_t FramesOf(const std::array<std::pair<B, int32_t>, N>& table, uint8_t weapon) {
    for (const auto& [kind, frames] : table)
        if (Ord(kind) == weapon)
            return frames;
    return 0;
}

// Whether the weapon lies in the family of first .. first + 5 (plain and five grades).
bool InFamily(uint8_t weapon, B first) {
    // Relies on the six kinds of a family having consecutive values in TBonusType; both ends are
    // included.
    return weapon >= Ord(first) && weapon <= Ord(first) + 5;
}

// Sides and slots count from 1. The Play functions test this before they call BattleState.Unit, so
// a step without a proper actor or target is silent. Only the fixed ranges are tested, not how
// many units the army has.
bool ValidUnit(int32_t side, int32_t slot) {
    return side >= 1 && side <= 2 && slot >= 1 && slot <= BattleSlotCount;
}

// Index 0 passes here, since it is a real position in SoundEffects; the meaning "none" for 0
// belongs to the tables read through QueueTableSound.
bool ValidSound(int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < SoundEffects.size();
}

// A sound of a table (0 means none there) queued at time.
void QueueTableSound(int32_t index, int32_t time) {
    // The test for 0 has to stand beside ValidSound, which would let it through and play the first
    // effect for every empty table cell.
    if (index > 0 && ValidSound(index))
        AddNamedEffectTask(BattleEffects, TEffectTaskKind::Sound, time, "", index);
}

// Any one of the three signs is enough, so a unit of another nature counts as ghostly while it has
// one of the two bonuses.
bool IsGhostly(const TPersonage& unit) {
    return unit.Kind == Ord(TNature::Ghost) || HasBonus(unit, B::bInvincible) ||
           HasBonus(unit, B::ThePhantom);
}

} // namespace

int32_t UnitArmourClass(const TPersonage& unit) {
    const int32_t item = unit.Item[ArmourSlot - 1];
    // Must come before Items is indexed: the slot may hold 0 or a number past the item table.
    if (item < 1 || item > ItemMax)
        return 1;
    const TItems& armour = Items[item];
    if (armour.MainType == Ord(TItemType::Armor))
        return armour.SubType + 2;
    if (armour.MainType == Ord(TItemType::Clothes))
        return armour.SubType;
    return 1;
}

int32_t StepArmourClass(const TPersonage& unit) {
    // Lifts class 1 to 2, so a unit with an empty armour slot shares the step and fall sounds of
    // class 2; class 5 stays 5.
    return std::max(2, UnitArmourClass(unit));
}

// The shield outranks the delay of the fall table, which outranks the weapon's own row. For a
// sword and an entryDelay of 40 the result is 70 with a shield and 40 without; with an entryDelay
// of 0 it is 45 from WeaponDropFrames.
int32_t WeaponFallFrames(const TPersonage& unit, int32_t entryDelay) {
    if (unit.HasShield != 0)
        return ShieldFallFrames;
    if (entryDelay > 0)
        return entryDelay;
    return FramesOf(WeaponDropFrames, WeaponKind(unit));
}

int32_t BodyFallFrames(const TPersonage& unit) {
    if (unit.HasShield != 0)
        return ShieldBodyFrames;
    const uint8_t weapon = WeaponKind(unit);
    // An exact row wins over the families below, and the unit's sex matters only once no row was
    // found.
    if (const int32_t frames = FramesOf(BodyDropFrames, weapon); frames > 0)
        return frames;
    const bool female = unit.Sex == Ord(TSex::Female);
    if (InFamily(weapon, B::bStaff))
        return female ? 56 : 55;
    if (InFamily(weapon, B::bWand))
        return female ? 49 : 62;
    if (InFamily(weapon, B::bBook))
        return 52;
    if (InFamily(weapon, B::bHand))
        return female ? 48 : 66;
    return 0;
}

// Searches SoundEffects from the start and queues the first entry that fits weapon, armour and the
// flags, so one blow gives at most one sound and the order of the table decides between several
// fitting entries. With no fitting entry the blow is silent.
void PlayHitSound(const TActionStep& step) {
    if (!SoundEnabled || !ValidUnit(step.Side, step.Slot) || !ValidUnit(step.OtherSide, step.OtherSlot))
        return;
    const TPersonage& striker = BattleState.Unit(step.Side, step.Slot);
    const TPersonage& target = BattleState.Unit(step.OtherSide, step.OtherSlot);
    uint8_t weapon = WeaponKind(striker);
    // Paws borrow the sounds of claws, so entries that list claws serve both.
    if (weapon == Ord(B::bPaw))
        weapon = Ord(B::bClaws);
    const int32_t armour = UnitArmourClass(target);
    // Both conditions are needed: a shot by a unit without the bow bonus is matched against the
    // entries without the distance flag.
    const bool shot = step.Kind == acShoot && HasBonus(striker, B::bBow);
    for (size_t i = 0; i < SoundEffects.size(); ++i) {
        const TSoundVariants& entry = SoundEffects[i];
        if (entry.Kind != SoundKindBattle || !entry.AttackerBonuses.Has(weapon) ||
            !entry.ReceiverArmour.Has(static_cast<size_t>(armour)))
            continue;
        // This test works one way only: a ghost entry needs a ghostly target, but a plain entry
        // fits a ghostly target too. A ghost entry therefore has to stand before the plain ones it
        // should override.
        if ((entry.Flags & SoundFlagGhost) != 0 && !IsGhostly(target))
            continue;
        // Shield and distance entries belong to blows on shields and to bow shots, and only to them.
        if ((target.HasShield != 0) != ((entry.Flags & SoundFlagShield) != 0))
            continue;
        if (shot != ((entry.Flags & SoundFlagDistance) != 0))
            continue;
        AddNamedEffectTask(BattleEffects, TEffectTaskKind::Sound, step.StartTime + entry.Delay, "",
                           static_cast<int32_t>(i));
        return;
    }
}

// Places a step every 1400/3 ms along the move, alternating two ground sounds, with a random
// armour rattle on the odd steps. For MoveByte 1 the length is 933 ms: step 1 at 467 plays the
// second sound and a rattle, step 2 at 933 plays the first sound, and step 3 at 1400 is past the
// end and adds only a rattle.
void PlayFootsteps(const TActionStep& step) {
    if (!SoundEnabled || step.MoveByte == 0 || !ValidUnit(step.Side, step.Slot))
        return;
    const TPersonage& unit = BattleState.Unit(step.Side, step.Slot);
    if (HasBonus(unit, B::bLevitation))
        return;
    const int32_t armour = StepArmourClass(unit);
    // Footsteps is asked only for classes up to LastStepArmour; a higher class moves silently.
    if (armour > LastStepArmour)
        return;
    const TFootsteps& set = Footsteps(armour);
    const int32_t first = StoneGround != 0 ? set.Stone1 : set.Grass1;
    const int32_t second = StoneGround != 0 ? set.Stone2 : set.Grass2;
    const std::array<int32_t, 3> rattle = {set.Foley1, set.Foley2, set.Foley3};
    const int32_t length = step.MoveByte * 933;
    for (int32_t n = 1;; ++n) {
        // Worked out from n each time instead of by adding a rounded interval, so rounding errors
        // do not pile up over a long move.
        const auto at = static_cast<int32_t>(std::lround(n * 1400.0 / 3.0));
        const bool within = at <= length;
        if (within)
            QueueTableSound(n % 2 == 1 ? second : first, step.StartTime + at);
        // Stands outside the length test on purpose of order: the loop ends only after this line,
        // so an odd step just past the end still rattles.
        if (n % 2 == 1)
            QueueTableSound(rattle[static_cast<size_t>(RandomInt(3))], step.StartTime + at);
        if (!within)
            break;
    }
}

void PlayFallSounds(const TActionStep& step) {
    if (!SoundEnabled || !ValidUnit(step.Side, step.Slot))
        return;
    const TPersonage& unit = BattleState.Unit(step.Side, step.Slot);
    const bool stone = StoneGround != 0;
    const uint8_t weapon = WeaponKind(unit);
    // The range has to be checked before WeaponFall is asked. A weapon outside it skips only its
    // own sound; the body's sound below is decided separately.
    if (weapon >= FirstFallWeapon && weapon <= LastFallWeapon) {
        const TWeaponFall& fall = WeaponFall(weapon);
        // The table's delay goes in as entryDelay. A bow with no delay there and no shield gets 50
        // frames, 50 * 33 = 1650 ms after the start.
        if (fall.Present)
            QueueTableSound(stone ? fall.Stone : fall.Soil,
                            step.StartTime + WeaponFallFrames(unit, fall.Delay) * FallFrameMs);
    }
    const int32_t armour = StepArmourClass(unit);
    if (armour <= LastStepArmour) {
        const TArmourFall& fall = ArmourFall(armour);
        if (fall.Present)
            QueueTableSound(stone ? fall.Stone : fall.Soil,
                            step.StartTime + BodyFallFrames(unit) * FallFrameMs);
    }
}

// The step's kind picks the list, the unit's VoiceTag picks the row, and a coin toss picks one of
// its two sounds. Kinds other than the deaths and the defence have no voice.
void PlayVoice(const TActionStep& step) {
    if (!SoundEnabled || !ValidUnit(step.Side, step.Slot))
        return;
    const std::vector<TVoiceSound>* list = nullptr;
    if (step.Kind == acDie || step.Kind == acHorseDie || step.Kind == acDieGhost ||
        step.Kind == acDieGhostHorse)
        list = &DeathVoices;
    else if (step.Kind == acDefense)
        list = &HurtVoices;
    if (list == nullptr)
        return;
    const std::string tag = BattleState.Unit(step.Side, step.Slot).VoiceTag.Str();
    for (const TVoiceSound& voice : *list) {
        if (voice.Name != tag)
            continue;
        const int32_t sound = RandomInt(2) == 0 ? voice.Main : voice.Variant;
        // If the chosen sound is out of range the other one is not tried: the return below ends
        // the search at the first row with the tag either way.
        if (ValidSound(sound))
            AddNamedEffectTask(BattleEffects, TEffectTaskKind::Sound,
                               step.StartTime + SoundEffects[static_cast<size_t>(sound)].Delay, "", sound);
        return;
    }
}
