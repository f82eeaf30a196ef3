// Steps 1..8, 10 and 13..25 of RecalcUnit.
#include "game/core/unit_recalc_steps.h"
#include "game/core/bonus_spells.h"
#include "game/core/unit_rules_internal.h"
#include "game/core/unit_types.h"

namespace unit_rules {

namespace {

// Carries out most of the steps of a unit's recalculation, from copying its template to rating its
// strength. The steps talk to each other through TRecalc, which keeps the old index, default items
// and maximum hits that the template or the new statistics would overwrite, and through the unit
// itself. The mode decides which steps act: some return at once, and a loaded unit is turned into
// a kept one early on. The order is part of the contract, because many steps read fields that an
// earlier one has just written.
constexpr uint8_t LanceBonus = 126; // bLance

bool IsNewUnitMode(uint8_t mode) {
    return mode == RecalcNewUnit || mode == RecalcRandomKit || mode == RecalcGivenKit;
}

} // namespace

void TRecalc::Displace(int32_t item, int32_t slot) {
    // A slot outside 1..14 has an old default of 0, so there any item other than 0 is handed back.
    if (item != 0 && item != OldDefault(slot))
        Displaced.push_back(item);
}

void BeginRecalc(TRecalc& r) {
    // Whatever the caller's list held is discarded. It restarts with a single 0, so displaced
    // items begin at position 1.
    r.Displaced.assign(1, 0);
    // Saved before CopyTemplate can change it; RestoreIndex puts it back.
    r.OldIndex = r.Unit.Index;
    for (int32_t s = 0; s < 14; ++s)
        r.OldDefaults[s] = r.Unit.DefaultItem[s];
}

void CopyTemplate(TRecalc& r) {
    if (const TPersonage* type = UnitTypes.Find(r.Unit.Index))
        ApplyPersonageTemplate(r.Unit, *type);
}

void ApplyKindAndTraits(TRecalc& r) {
    TPersonage& u = r.Unit;
    // Filled only while it is None, so a later change of Kind does not replace the first one.
    // Personalize picks the name class from this field.
    if (u.OriginalKind == Ord(TNature::None))
        u.OriginalKind = u.Kind;
    if (u.Kind != Ord(TNature::Hero))
        return;
    for (int32_t t = 0; t < 11; ++t) {
        if (u.Trait[t] == Ord(TBonusType::tMountedCombat))
            u.Horse = 1;
        if (u.Trait[t] == Ord(TBonusType::tTwoHandedWeapon)) {
            // The skill goes into the first free one of the two places and is not added when both
            // are taken.
            if (u.WeaponSkill[1] == 0)
                u.WeaponSkill[1] = Ord(TWeaponSkill::AllTwoHand);
            else if (u.WeaponSkill[2] == 0)
                u.WeaponSkill[2] = Ord(TWeaponSkill::AllTwoHand);
        }
    }
}

void KeepOldDefaults(TRecalc& r) {
    // Undoes the template's effect on the default items; the other modes go on with those the unit
    // has after the copy.
    if (r.Mode != RecalcKeep && r.Mode != RecalcLoaded)
        return;
    for (int32_t s = 0; s < 14; ++s)
        r.Unit.DefaultItem[s] = r.OldDefaults[s];
}

void RenewLoadedUnit(TRecalc& r) {
    if (r.Mode != RecalcLoaded)
        return;
    TPersonage& u = r.Unit;
    if (u.CurHits > u.FullHits)
        u.CurHits = Saturate16(u.FullHits);
    for (int32_t k = 0; k < 8; ++k) {
        u.UnitBonus[k] = u.Bonus[k];
        u.UnitBonusAdd[k] = u.BonusAdd[k];
    }
    // Later steps need no case for a loaded unit, since they see it as RecalcKeep.
    r.Mode = RecalcKeep;
}

void RestoreIndex(TRecalc& r) {
    r.Unit.Index = r.OldIndex;
}

void PrepareHandsAndOldMaximum(TRecalc& r) {
    TPersonage& u = r.Unit;
    // Read here because ComputeLevelStats is about to overwrite Stat. UpdateHits later compares
    // the new maximum with it.
    if (r.Mode == RecalcKeep)
        r.OldMax = u.Stat[0];
    if (r.Mode != RecalcLevelUp)
        return;
    for (int32_t slot = 1; slot <= 2; ++slot)
        if (CanEquipItem(u, r.OldDefault(slot), -1) == 0)
            u.DefaultItem[slot - 1] = r.OldDefault(slot);
    // Only an item equal to the old default is taken off; a different one stays in its slot.
    if (u.Item[3] == r.OldDefault(4))
        u.Item[3] = 0;
    if (u.Item[2] == r.OldDefault(3))
        u.Item[2] = 0;
}

void ComputeLevelStats(TRecalc& r) {
    StatsFromLevel(r.Unit);
    r.Unit.MainAction = ChooseMainAction(r.Unit);
}

void LevelUpOldMaximum(TRecalc& r) {
    if (r.Mode != RecalcLevelUp)
        return;
    const TPersonage& u = r.Unit;
    // The old maximum is taken with wounds applied, to match the wounded Stat[0] that UpdateHits
    // compares it with. With limit 10, 2 wounds and FullHits 100 it is 80. It has to be computed
    // before ApplyWounds replaces FullHits.
    if (u.WoundLimit == 0) {
        r.OldMax = u.FullHits;
        return;
    }
    r.OldMax = RoundToInt64(static_cast<long double>(u.WoundLimit - static_cast<int64_t>(u.Wounds)) *
                            u.FullHits / u.WoundLimit);
}

void EquipByMode(TRecalc& r) {
    switch (r.Mode) {
    case RecalcKeep:
        ValidateHandsKeep(r);
        ValidateArmourAndHelmet(r);
        break;
    case RecalcLevelUp:
        ValidateHandsLevelUp(r);
        ValidateArmourAndHelmet(r);
        break;
    case RecalcNewUnit:
    case RecalcRandomKit:
    case RecalcGivenKit:
        EquipFromTemplate(r);
        EquipWeaponKit(r);
        break;
    // Other modes, such as RecalcWeaponSwitch, leave the equipment as it is.
    default:
        break;
    }
}

void SetWeaponBonus(TRecalc& r) {
    TPersonage& u = r.Unit;
    // The left hand counts only in melee. With no main action the previous weapon bonus stays.
    if (u.MainAction == acMelee)
        u.UnitBonus[2] = GetWeaponBonus(u.MainAction, u.Kind, u.Item[0], u.Item[1]);
    else if (u.MainAction == acShoot || u.MainAction == acAbilityCell)
        u.UnitBonus[2] = GetWeaponBonus(u.MainAction, u.Kind, u.Item[0], 0);
}

void SetArmourBonus(TRecalc& r) {
    TPersonage& u = r.Unit;
    uint8_t own = u.Bonus[4];
    // These three bonuses of the unit's own take precedence, so armour does not replace them.
    if (own == Ord(TBonusType::bShootIgnor) || own == Ord(TBonusType::bInvincible) ||
        own == Ord(TBonusType::bEvasive))
        return;
    int32_t subType = 0;
    if (u.Item[3] > 0)
        if (const TItems* armour = ItemOf(u.Item[3]))
            subType = armour->SubType >= 0 && armour->SubType <= 3 ? armour->SubType : 0;
    // The bonuses for subtypes 0..3 follow each other from bClothes, so subtype 2 gives bClothes +
    // 2. No armour or another subtype gives bClothes.
    u.UnitBonus[4] = static_cast<uint8_t>(Ord(TBonusType::bClothes) + subType);
}

void BuildBonusSet(TRecalc& r) {
    TPersonage& u = r.Unit;
    u.BonusSet.Clear();
    for (int32_t k = 0; k < 8; ++k) {
        if (u.UnitBonus[k] != 0)
            u.BonusSet.Include(u.UnitBonus[k]);
        if (u.BonusAdd[k] != 0)
            u.BonusSet.Include(u.BonusAdd[k]);
    }
}

void ApplyItems(TRecalc& r) {
    TPersonage& u = r.Unit;
    bool lance = u.UnitBonus[2] == LanceBonus;
    TItemModifiers modifiers;
    for (int32_t slot = 1; slot <= 13; ++slot) {
        // Slots 9 to 11 give no modifiers. Slot 13 and horse items count only while the weapon
        // bonus is the lance.
        if (slot >= 9 && slot <= 11)
            continue;
        int32_t item = u.Item[slot - 1];
        if (item <= 0 || (slot == 13 && !lance))
            continue;
        if (ItemTypeOf(item) == Ord(TItemType::HorseItem) && !lance)
            continue;
        modifiers.Include(item, u.BonusSet);
    }
    // Applied once after all slots are collected, so percentages act on the complete sum.
    modifiers.ApplyTo(u);
}

void AddTraits(TRecalc& r) {
    for (uint8_t trait : r.Unit.Trait)
        if (trait != 0)
            r.Unit.BonusSet.Include(trait);
}

void AddNecromancy(TRecalc& r) {
    TPersonage& u = r.Unit;
    // These are the modes in which BuildSpellBook has just rebuilt the book. In another mode the
    // spell would be appended again on each recalculation.
    if (!(r.Mode == RecalcLevelUp || IsNewUnitMode(r.Mode)))
        return;
    constexpr int32_t NecromancySpell = 7;
    if (!Has(u, TBonusType::tNecromancy) || u.MagicSchool == 0 || NecromancySpell > SpellCount)
        return;
    int32_t counted = 0;
    for (int32_t i = 0; i < 7; ++i)
        if (u.SpellBook[i][0] != 0)
            ++counted;
    if (counted >= 7)
        return;
    // The book is filled from the front without gaps, so the number of used rows is also the first
    // free row: with 5 used, the spell goes into row 5.
    u.SpellBook[counted][0] = NecromancySpell;
    u.SpellBook[counted][1] = 1;
}

void SetLanceRider(TRecalc& r) {
    TPersonage& u = r.Unit;
    if (u.UnitBonus[2] != LanceBonus) {
        u.Mounted = 0;
        u.LanceCharges = 0;
        return;
    }
    // Three charges are the base: a tournament hero with a Stability value of 2 gets 3 + 1 + 2 =
    // 6. The sum is limited to 0..255 to fit a byte.
    int64_t charges = 3;
    if (Has(u, TBonusType::tTournamentHero))
        charges += 1;
    if (Has(u, TBonusType::Stability))
        charges += ValueOf(TBonusType::Stability);
    u.Mounted = 1;
    u.LanceChargeCount = static_cast<uint8_t>(charges < 0 ? 0 : charges > 255 ? 255 : charges);
    u.LanceCharges = u.LanceChargeCount;
}

void ChooseActionAgain(TRecalc& r) {
    // Changes from items can put another attack ahead of the one chosen before equipping.
    r.Unit.MainAction = ChooseMainAction(r.Unit);
}

void SetNextLevelExperience(TRecalc& r) {
    r.Unit.NextLevelExp = NextLevelExperience(r.Unit.StartExpirience, r.Unit.LevelMultipler, r.Unit.CurLevel);
}

void ApplyWounds(TRecalc& r) {
    UpdateUnitValue(r.Unit, TUnitValueEvent::Rebuilt);
}

void UpdateHits(TRecalc& r) {
    TPersonage& u = r.Unit;
    // A unit on its last hit with nothing carried is left alone, as is one with no hits.
    if (static_cast<int64_t>(u.CurHits) - u.HitsCarry < 2)
        return;
    int64_t hits = u.CurHits;
    int64_t max = u.Stat[0];
    if (r.Mode == RecalcWeaponSwitch) {
        u.CurHits = Saturate16(hits < max ? hits : max);
        return;
    }
    // A level-up keeps the share of hits: 40 of 80 becomes 50 of 100. Testing OldMax also prevents
    // a division by zero. Otherwise the hits move by the change in the maximum.
    if (r.Mode == RecalcLevelUp && r.OldMax != 0)
        hits = RoundToInt64(static_cast<long double>(hits) * max / r.OldMax);
    else
        hits = hits + max - r.OldMax;
    hits += u.HitsCarry;
    // Hits never fall below 1 here; the shortfall is carried instead. With 10 hits and a maximum
    // dropping from 50 to 35 the result is -5, so 1 is kept and -6 carried. When the maximum
    // returns to 50, 1 + 15 - 6 gives 10 again.
    if (hits < 1) {
        u.HitsCarry = Saturate16(hits - 1);
        u.CurHits = 1;
    } else {
        u.HitsCarry = 0;
        u.CurHits = Saturate16(hits);
    }
}

void ClampStats(TRecalc& r) {
    TPersonage& u = r.Unit;
    if (u.Stat[5] < 0)
        u.Stat[5] = 0;
    if (u.Stat[6] < 0)
        u.Stat[6] = 0;
    // Runs after the wounds, so initiative scaled down to 0 still ends as 1. FullInitiative is not
    // changed.
    if (u.Stat[1] < 1)
        u.Stat[1] = 1;
}

// Comes last so that the rating starts from the final hits and the clamped statistics.
void RateStrength(TRecalc& r) {
    RateUnitStrength(r.Unit);
}

} // namespace unit_rules
