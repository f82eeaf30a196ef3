// Equipment steps of RecalcUnit: 9a and 9b validate kept equipment, 9c equips a new unit from its
// template and 9d gives it a weapon kit.
#include "game/core/unit_recalc_steps.h"
#include "game/core/unit_rules_internal.h"
#include "game/core/unit_types.h"

namespace unit_rules {

namespace {

constexpr int32_t TypeCount = 22; // weapon types a kit can name: Sword .. Book

bool KeepsLeftHand(int32_t rightType) { // Sword .. Mace, Lance, Bow, Arbalet
    return IsOneHandWeapon(rightType) || rightType == Ord(TItemType::Lance) ||
           rightType == Ord(TItemType::Bow) || rightType == Ord(TItemType::Arbalet);
}

// A draw of MapRandomInt(22) repeated until it lies in the set; -1 when the set has no type below 22.
int32_t DrawWeaponType(const TWeaponTypeSet& usable) {
    bool any = false;
    for (int32_t t = 0; t < TypeCount; ++t)
        any = any || usable.Has(static_cast<size_t>(t));
    if (!any)
        return -1;
    for (int32_t attempt = 0; attempt < 100000; ++attempt) {
        int32_t t = RandomBelow(TypeCount);
        if (t >= 0 && t < TypeCount && usable.Has(static_cast<size_t>(t)))
            return t;
    }
    // A generator that never comes up with a usable type: the lowest one.
    for (int32_t t = 0; t < TypeCount; ++t)
        if (usable.Has(static_cast<size_t>(t)))
            return t;
    return -1;
}

// The usable set cut to Sword .. Mace, or Sword alone when that leaves nothing.
TWeaponTypeSet LancerHandWeapons(const TWeaponTypeSet& usable) {
    TWeaponTypeSet cut;
    for (int32_t t = 0; t <= 3; ++t)
        if (usable.Has(static_cast<size_t>(t)))
            cut.Include(static_cast<size_t>(t));
    if (cut.Empty())
        cut.Include(0);
    return cut;
}

bool KitFits(uint8_t action, int32_t kit) {
    if (action == acMelee)
        return kit >= 1 && kit <= 20;
    if (action == acShoot)
        return kit >= 21 && kit <= 25;
    if (action == acAbilityCell)
        return kit >= 32 && kit <= 49;
    return false;
}

// The weapon type a kit names; -1 for kits that name none (19, 20 and others).
int32_t KitWeaponType(int32_t kit) {
    if (kit >= 1 && kit <= 14)
        return kit - 1;
    if (kit >= 15 && kit <= 18)
        return kit - 15;
    if (kit >= 21 && kit <= 25)
        return kit - 7;
    if (kit >= 32 && kit <= 49)
        return (kit - 32) / 6 + 19;
    return -1;
}

void GiveHorse(TPersonage& u) {
    u.Item[12] = FindUsableItemOfKind(u, Ord(TItemType::Horse));
}

} // namespace

void ValidateHandsKeep(TRecalc& r) {
    TPersonage& u = r.Unit;
    if (CanEquipItem(u, u.Item[0], -1) != 0) {
        // A refused weapon is handed back unless it is the unit's own old default.
        r.Displace(u.Item[0], 1);
        u.Item[0] = u.DefaultItem[0];
    }
    if (u.Item[0] <= 0)
        return;
    int32_t type = ItemTypeOf(u.Item[0]);
    if (KeepsLeftHand(type)) {
        if (CanEquipItem(u, u.Item[1], -1) != 0) {
            r.Displace(u.Item[1], 2);
            u.Item[1] = u.DefaultItem[1];
        }
    } else if (IsPoleWeapon(type)) {
        r.Displace(u.Item[1], 2);
        u.Item[1] = 0;
    }
}

void ValidateArmourAndHelmet(TRecalc& r) {
    TPersonage& u = r.Unit;
    for (int32_t slot : {4, 3}) {
        if (CanEquipItem(u, u.Item[slot - 1], -1) == 0)
            continue;
        r.Displace(u.Item[slot - 1], slot);
        u.Item[slot - 1] = u.DefaultItem[slot - 1];
    }
}

void ValidateHandsLevelUp(TRecalc& r) {
    TPersonage& u = r.Unit;
    if (CanEquipItem(u, u.Item[0], -1) != 0) {
        r.Displace(u.Item[0], 1);
        u.Item[0] = u.DefaultItem[0];
    }
    if (u.Item[0] > 0 && KeepsLeftHand(ItemTypeOf(u.Item[0]))) {
        if (CanEquipItem(u, u.Item[1], -1) != 0) {
            r.Displace(u.Item[1], 2);
            u.Item[1] = u.DefaultItem[1];
        }
        return;
    }
    r.Displace(u.Item[1], 2);
    u.Item[1] = 0;
}

void EquipFromTemplate(TRecalc& r) {
    TPersonage& u = r.Unit;
    u.CurHits = u.Stat[0];
    u.CurMana = u.Stat[4];
    for (int32_t k = 0; k < 8; ++k) {
        u.UnitBonus[k] = u.Bonus[k];
        u.UnitBonusAdd[k] = u.BonusAdd[k];
    }
    r.OldMax = u.Stat[0];
    u.Wounds = 0;
    if (const TPersonage* type = UnitTypes.Find(u.Index))
        for (int32_t s = 0; s < 14; ++s)
            u.DefaultItem[s] = type->DefaultItem[s];
    for (int32_t s = 0; s < 14; ++s)
        u.Item[s] = u.DefaultItem[s];
    if (u.MainAction == acMelee && IsLongWeapon(ItemTypeOf(u.Item[0])))
        u.Item[1] = 0;
    if (r.Mode == RecalcGivenKit && !KitFits(u.MainAction, r.Kit))
        r.Mode = RecalcNewUnit;
}

void EquipWeaponKit(TRecalc& r) {
    TPersonage& u = r.Unit;
    TWeaponTypeSet usable = GetUsableWeaponTypes(u);
    if (r.Mode == RecalcNewUnit) {
        // A template that carries a lance makes a lancer: a horse, and a hand weapon as the default.
        if (ItemTypeOf(u.DefaultItem[0]) != Ord(TItemType::Lance))
            return;
        GiveHorse(u);
        int32_t hand = DrawWeaponType(LancerHandWeapons(usable));
        u.DefaultItem[0] = hand < 0 ? 0 : FindUsableItemOfKind(u, static_cast<uint8_t>(hand));
        return;
    }
    if (r.Mode != RecalcRandomKit && r.Mode != RecalcGivenKit)
        return;
    if (usable.Empty())
        return;
    int32_t type = r.Mode == RecalcGivenKit ? KitWeaponType(r.Kit) : DrawWeaponType(usable);
    if (type < 0)
        return;
    bool lancer = type == Ord(TItemType::Lance);
    if (lancer) {
        usable = LancerHandWeapons(usable);
        type = DrawWeaponType(usable);
    }
    if (type < 0)
        return;
    u.Item[0] = FindUsableItemOfKind(u, static_cast<uint8_t>(type));
    if (IsOneHandWeapon(type) || type == Ord(TItemType::Lance)) {
        bool daggerKit = r.Mode == RecalcGivenKit && r.Kit >= 15 && r.Kit <= 18;
        u.Item[1] = FindUsableItemOfKind(u, daggerKit ? Ord(TItemType::Dagger) : Ord(TItemType::Shield));
    } else if (type == Ord(TItemType::Bow) || type == Ord(TItemType::Arbalet)) {
        u.Item[1] = FindUsableItemOfKind(u, Ord(TItemType::Arrow));
    } else {
        u.Item[1] = 0;
    }
    u.DefaultItem[0] = u.Item[0];
    if (lancer) {
        GiveHorse(u);
        u.Item[0] = FindUsableItemOfKind(u, Ord(TItemType::Lance));
    }
}

} // namespace unit_rules
