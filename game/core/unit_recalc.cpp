// RecalcUnit: the 25 steps in their order, the main-action rule, the item rule, the wound rule and the
// weapon bonus.
#include "engine/game_clock.h"
#include "game/core/bonus_spells.h"
#include "game/core/campaign_services.h"
#include "game/core/unit_recalc_steps.h"
#include "game/core/unit_rules_internal.h"
#include "game/core/unit_types.h"

#include <cmath>
#include <cstring>

using namespace unit_rules;

namespace unit_rules {

// Runs the whole recalculation of a unit and holds the rules it shares with other callers: item
// lookup, main action, level statistics, item modifiers, experience, weapon bonus and wounds.
// RecalcUnit settles the mode, then passes one TRecalc context through the steps, each building on
// what earlier ones left in the unit. Item references are resolved by ItemOf, which gives nullptr
// for 0 or an index outside 1..ItemCount, so callers treat both as no item. Wounded hits and
// initiative are always scaled from FullHits and FullInitiative, which the Rebuilt event stores.
const TItems* ItemOf(int32_t reference) {
    int32_t n = ItemIndex(reference);
    if (reference == 0 || n < 1 || n > ItemCount)
        return nullptr;
    return &Items[n];
}

// Without a campaign a range of 0 or less gives 0 and makes no draw.
int32_t RandomBelow(int32_t n) {
    if (const TCampaignServices* campaign = CampaignServices())
        return campaign->MapRandomInt(n);
    return n <= 0 ? 0 : RandomInt(n);
}

bool Has(const TPersonage& unit, TBonusType bonus) {
    return unit.BonusSet.Has(Ord(bonus));
}

int32_t ValueOf(uint8_t bonus) {
    return BonusValues.InRange(bonus) ? BonusValues[bonus] : 0;
}

int32_t ValueOf(TBonusType bonus) {
    return ValueOf(Ord(bonus));
}

} // namespace unit_rules

// The sign and the bits above the low 16 do not affect which item is meant: -65541 becomes 65541
// and then 5. Widening first lets even the smallest int32_t be negated without overflow.
int32_t ItemIndex(int32_t reference) {
    int64_t absolute = reference < 0 ? -static_cast<int64_t>(reference) : reference;
    return static_cast<int32_t>(absolute & 0xFFFF);
}

// The -1 keeps a missing item apart from main type 0, which is a real type.
int32_t ItemTypeOf(int32_t reference) {
    const TItems* item = ItemOf(reference);
    return item == nullptr ? -1 : item->MainType;
}

// The 25 steps in their order. Defined beside the helpers every rule uses, so that a program linking any
// unit rule links this definition too.
void RecalcUnit(TPersonage& unit, uint8_t mode, int32_t kit, TItemList& displaced) {
    using namespace unit_rules;
    // Settled before the context is built, so each step sees the final mode. Kit itself keeps its
    // value of -1 or 0.
    if (mode == RecalcGivenKit && kit == -1)
        mode = RecalcRandomKit;
    else if (mode == RecalcGivenKit && kit == 0)
        mode = RecalcNewUnit;
    TRecalc r{unit, mode, kit, displaced};
    BeginRecalc(r);
    CopyTemplate(r);
    ApplyKindAndTraits(r);
    KeepOldDefaults(r);
    RenewLoadedUnit(r);
    RestoreIndex(r);
    PrepareHandsAndOldMaximum(r);
    ComputeLevelStats(r);
    // Needs the fresh statistics and the main action from ComputeLevelStats, because features and
    // small changes depend on that action.
    Personalize(r);
    LevelUpOldMaximum(r);
    EquipByMode(r);
    BuildSpellBook(r);
    SetWeaponBonus(r);
    SetArmourBonus(r);
    // Clears the set before filling it, so it has to come before ApplyItems and AddTraits, which
    // only add to it. AddNecromancy and SetLanceRider then test the completed set.
    BuildBonusSet(r);
    ApplyItems(r);
    AddTraits(r);
    AddNecromancy(r);
    SetLanceRider(r);
    ChooseActionAgain(r);
    SetNextLevelExperience(r);
    // Takes Stat as the unwounded maximum, so all item changes must be in by now. UpdateHits in
    // turn needs the wounded maximum this leaves in Stat[0].
    ApplyWounds(r);
    UpdateHits(r);
    ClampStats(r);
    RateStrength(r);
}

// For callers with no use for the displaced items; the list is dropped on return.
void RecalcUnit(TPersonage& unit, uint8_t mode, int32_t kit) {
    TItemList displaced;
    RecalcUnit(unit, mode, kit, displaced);
}

// An action must be strictly ahead of both others, so a tie for first place gives none: 30, 30 and
// 10 yield acNone.
uint8_t ChooseMainAction(const TPersonage& unit) {
    int32_t blow = unit.Stat[2], shot = unit.Stat[3], magic = unit.Stat[4];
    if (blow > 0 && blow > shot && blow > magic)
        return acMelee;
    if (shot > 0 && shot > blow && shot > magic)
        return acShoot;
    if (magic > 0 && magic > blow && magic > shot)
        return acAbilityCell;
    return acNone;
}

void StatsFromLevel(TPersonage& unit) {
    for (int32_t k = 0; k < 8; ++k) {
        // Rounding happens once, on growth times level, so tenths add up across levels. Growth 2
        // and 5 tenths at CurLevel 4 adds 10 to the base.
        long double growth = unit.GrowthWhole[k] + unit.GrowthTenths[k] / 10.0L;
        unit.Stat[k] = Saturate16(RoundToInt64(growth * unit.CurLevel) + unit.BaseStat[k]);
    }
}

void TItemModifiers::Include(int32_t itemReference, ByteSet<26>& bonusSet) {
    const TItems* item = ItemOf(itemReference);
    if (item == nullptr)
        return;
    for (int32_t k = 0; k < 8; ++k) {
        int32_t max = item->Max[k];
        // Among positive values the largest wins, but a negative one beats them all and the lowest
        // negative stays. Starting from 0, the items 30, -20 and 40 leave -20, which ApplyTo turns
        // into a fixed 20.
        if (max > 0 && Fixed[k] >= 0 && max > Fixed[k])
            Fixed[k] = max;
        else if (max < 0 && max < Fixed[k])
            Fixed[k] = max;
        Add[k] += item->Abs[k];
        // Percentages multiply in units where 10000 means unchanged: +10 and +20 give 11000 and
        // then 13200, not 13000.
        if (item->Prc[k] != 0)
            Percent[k] = RoundToInt64(static_cast<long double>(Percent[k]) * (item->Prc[k] + 100) / 100.0L);
        if (item->Bns[k] != 0)
            bonusSet.Include(item->Bns[k]);
    }
}

// The order matters: a fixed value replaces the statistic, then the sum is added, then the
// percentage scales the result. A statistic of 50 with Fixed -20, Add 5 and Percent 12000 becomes
// (20 + 5) x 1.2 = 30.
void TItemModifiers::ApplyTo(TPersonage& unit) const {
    for (int32_t k = 0; k < 8; ++k) {
        int64_t stat = unit.Stat[k];
        if (Fixed[k] != 0)
            stat = Fixed[k] < 0 ? -static_cast<int64_t>(Fixed[k]) : Fixed[k];
        if (Add[k] != 0)
            stat += Add[k];
        if (Percent[k] != 0 && Percent[k] != 10000)
            stat = RoundToInt64(static_cast<long double>(stat) * Percent[k] / 10000.0L);
        unit.Stat[k] = Saturate16(stat);
    }
}

// The start value grows by the multiplier per level and is rounded to a multiple of 5. Start 100,
// multiplier 150 and level 2 give 100 x 2.25 / 5 = 45, then 225.
int32_t NextLevelExperience(int32_t startExperience, int32_t levelMultiplier, int32_t level) {
    long double base = levelMultiplier / 100.0L;
    long double power;
    if (level == 0)
        power = 1;
    else if (base == 0)
        power = level > 0 ? 0 : INFINITY;
    else
        power = std::pow(base, static_cast<long double>(level));
    long double value = startExperience * power / 5;
    // Beyond 32 bits the value saturates (a multiple of 5).
    if (!std::isfinite(value) || value >= INT32_MAX / 5 || value <= INT32_MIN / 5)
        return value > 0 ? INT32_MAX / 5 * 5 : INT32_MIN / 5 * 5;
    return static_cast<int32_t>(RoundToInt64(value) * 5);
}

uint8_t GetWeaponBonus(uint8_t action, uint8_t kind, int32_t rightItem, int32_t leftItem) {
    const TItems* right = ItemOf(rightItem);
    auto flag = [](size_t position) { return BonusPresenceFlags[position]; };
    // With no item in the right hand the bonus depends on the unit's kind.
    if (right == nullptr) {
        if (action == acMelee) {
            if (kind == Ord(TNature::Undead) || kind == Ord(TNature::Animal) || kind == Ord(TNature::Vampire))
                return flag(36);
            if (kind == Ord(TNature::Monster) || kind == Ord(TNature::Beast))
                return flag(37);
            return 0;
        }
        if (action == acAbilityCell)
            return kind == Ord(TNature::Animal) || kind == Ord(TNature::Monster) ||
                           kind == Ord(TNature::Beast)
                       ? 0
                       : flag(35);
        return 0;
    }
    int32_t t = right->MainType;
    if (action == acMelee && t < 14) {
        const TItems* left = ItemOf(leftItem);
        // A dagger in the left hand moves right-hand types 0..3 to positions 24..27, so type 2
        // reads position 26 instead of 2.
        if (left != nullptr && t <= 3 && left->MainType == Ord(TItemType::Dagger))
            return flag(static_cast<size_t>(24 + t));
        return flag(static_cast<size_t>(t));
    }
    if (action == acShoot && t >= 14 && t <= 18)
        return flag(static_cast<size_t>(t));
    if (action == acAbilityCell && t >= 19 && t <= 21)
        return flag(static_cast<size_t>(t));
    // A weapon that does not suit the action gives no bonus, for example type 16 in melee.
    return 0;
}

namespace {

// s(x) = Round((WoundLimit - Wounds) x x / WoundLimit); a WoundLimit of 0 scales nothing.
int32_t WoundScaled(const TPersonage& unit, int64_t x) {
    if (unit.WoundLimit == 0)
        return Saturate32(x);
    // With WoundLimit 10 and 3 wounds, 50 becomes 35. Wounds above the limit turn a positive value
    // negative.
    return Saturate32(RoundToInt64(
        static_cast<long double>(unit.WoundLimit - static_cast<int64_t>(unit.Wounds)) * x / unit.WoundLimit));
}

// Starts from the full values rather than from Stat, so repeated calls do not apply the wounds
// twice.
void ScaleHitsAndInitiative(TPersonage& unit) {
    unit.Stat[0] = Saturate16(WoundScaled(unit, unit.FullHits));
    unit.Stat[1] = Saturate16(WoundScaled(unit, unit.FullInitiative));
}

void ImportantNpcSurvives(TPersonage& unit) {
    if (unit.ImportantNPC != 0 && unit.Stat[0] == 0) {
        unit.Stat[0] = 1;
        unit.Stat[1] = 1;
    }
}

} // namespace

void UpdateUnitValue(TPersonage& unit, TUnitValueEvent event) {
    switch (event) {
    case TUnitValueEvent::Rebuilt:
    case TUnitValueEvent::AfterBattle:
        if (event == TUnitValueEvent::AfterBattle) {
            if (unit.Wounds > unit.WoundLimit)
                unit.Wounds = unit.WoundLimit;
        } else {
            // Only a rebuild may store these, since Stat then holds unwounded values. After a
            // battle Stat is already scaled, and storing it would count the wounds again.
            unit.FullHits = unit.Stat[0];
            unit.FullInitiative = unit.Stat[1];
        }
        ScaleHitsAndInitiative(unit);
        if (unit.Stat[0] < 0)
            unit.Stat[0] = 0;
        if (unit.Stat[1] < 0)
            unit.Stat[1] = 0;
        // Comes after the two clamps because it looks for exactly 0 hits.
        ImportantNpcSurvives(unit);
        break;
    case TUnitValueEvent::BattleCap:
        // Works on the separate battle fields and leaves Stat as it is.
        unit.BattleHits = Saturate16(WoundScaled(unit, unit.FullHits));
        unit.BattleInitiative = Saturate16(WoundScaled(unit, unit.FullInitiative));
        if (unit.CurHits > unit.BattleHits)
            unit.CurHits = unit.BattleHits;
        break;
    case TUnitValueEvent::WoundDayHealed:
        ScaleHitsAndInitiative(unit);
        break;
    case TUnitValueEvent::WoundsHealed:
        ScaleHitsAndInitiative(unit);
        // Healing raises current hits to the new maximum, whereas WoundDayHealed moves only the
        // maximum.
        if (unit.CurHits < unit.Stat[0])
            unit.CurHits = unit.Stat[0];
        break;
    case TUnitValueEvent::WoundsAdded:
        ScaleHitsAndInitiative(unit);
        ImportantNpcSurvives(unit);
        if (unit.CurHits > unit.Stat[0])
            unit.CurHits = unit.Stat[0];
        break;
    default:
        break;
    }
}
