// The equipment checks: usable weapon types, item usability and fit, and CanEquipItem.
#include "game/core/bonus_spells.h"
#include "game/core/unit_rules_internal.h"

using namespace unit_rules;

namespace {

void IncludeTypes(TWeaponTypeSet& set, std::initializer_list<TItemType> types) {
    for (TItemType t : types)
        set.Include(Ord(t));
}

// A big shield class also takes the kinds numbered below it, while the shield and pavise classes
// take only their own kind. A class value outside the four named ones takes any shield.
bool ShieldFitsClass(int32_t shieldClass, int32_t subType) {
    constexpr int32_t shield = Ord(TShieldKind::Shield), bigShield = Ord(TShieldKind::BigShield),
                      pavise = Ord(TShieldKind::Pavise);
    switch (shieldClass) {
    case Ord(TShieldKind::None):
        return false;
    case shield:
        return subType == shield;
    case bigShield:
        return subType <= bigShield;
    case pavise:
        return subType == pavise;
    default:
        return true;
    }
}

// The place of an item type for the "already in place" answer: a slot, 58 for any of 5..8, 0 none.
int32_t HomePlace(int32_t t) {
    if ((t >= 0 && t <= 3) || (t >= 5 && t <= 21))
        return 1;
    if (t == Ord(TItemType::Dagger) || t == Ord(TItemType::Arrow) || t == Ord(TItemType::Shield))
        return 2;
    if (t == Ord(TItemType::Helm))
        return 3;
    if (t == Ord(TItemType::Armor) || t == Ord(TItemType::Clothes))
        return 4;
    if (t == Ord(TItemType::Amulet) || t == Ord(TItemType::Ring))
        return 58;
    if (t == Ord(TItemType::HorseItem))
        return 12;
    return 0;
}

// Tells whether a slot the player names suits the type. Slot 11 suits no type.
bool SlotSuits(int32_t t, int32_t slot) {
    // Asked before the weapon ranges, so that a lance belongs to slot 14 whatever its type number
    // is.
    if (t == Ord(TItemType::Lance))
        return slot == 14;
    if ((t >= 0 && t <= 3) || (t >= 5 && t <= 21))
        return slot == 1;
    if (t == Ord(TItemType::Dagger) || t == Ord(TItemType::Arrow) || t == Ord(TItemType::Shield))
        return slot == 2;
    if (t == Ord(TItemType::Helm))
        return slot == 3;
    if (t == Ord(TItemType::Armor) || t == Ord(TItemType::Clothes))
        return slot == 4;
    if (t == Ord(TItemType::Amulet) || t == Ord(TItemType::Ring))
        return slot >= 5 && slot <= 8;
    if (t == Ord(TItemType::Potion) || t == Ord(TItemType::Scroll) || t == Ord(TItemType::SpellBook))
        return slot == 9 || slot == 10;
    if (t == Ord(TItemType::HorseItem))
        return slot == 12;
    if (t == Ord(TItemType::Horse))
        return slot == 13;
    return false;
}

// The unit checks of CanEquipItem (step 3): 0 passes, else the code.
uint8_t TypeCheck(const TPersonage& u, const TItems& item) {
    int32_t t = item.MainType;
    int32_t sub = item.SubType;
    if ((t >= 0 && t <= 3) || (t >= 5 && t <= 21))
        return GetUsableWeaponTypes(u).Has(static_cast<size_t>(t)) ? 0 : 2;
    switch (static_cast<TItemType>(t)) {
    case TItemType::Dagger:
        return u.Dagger != 0 ? 0 : 2;
    case TItemType::Arrow:
        return u.BonusSet.Has(Ord(TBonusType::bBow)) || u.BonusSet.Has(Ord(TBonusType::bArbalet)) ? 0 : 2;
    case TItemType::Shield:
        return ShieldFitsClass(u.Shield, sub) ? 0 : 2;
    // Below Robe no helm fits, and above HeavyArmor every helm does. In between, the helm's
    // subtype must be lower than the unit's Armor value. The sum is taken in 64 bits so that
    // adding 1 cannot overflow.
    case TItemType::Helm:
        if (u.Armor < Ord(TArmourKind::Robe))
            return 2;
        return u.Armor <= Ord(TArmourKind::HeavyArmor) && static_cast<int64_t>(sub) + 1 > u.Armor ? 2 : 0;
    case TItemType::Armor:
        // The subtype must lie at least 2 below the unit's Armor value: Armor 5 takes subtypes up
        // to 3.
        return static_cast<int64_t>(sub) + 2 <= u.Armor ? 0 : 2;
    case TItemType::Clothes:
        return sub == u.Armor ? 0 : 2;
    case TItemType::Horse:
    case TItemType::HorseItem:
        return u.Horse != 0 ? 0 : 2;
    case TItemType::Amulet:
    case TItemType::Ring:
    case TItemType::Potion:
    case TItemType::Scroll:
    case TItemType::SpellBook:
        return 0;
    default:
        return 1;
    }
}

// Good and Evil items refuse only the opposite side, while MaxGood and MaxEvil items refuse
// Neutral units as well. An item of another alignment clashes with nobody, whatever the unit is.
bool AlignmentClash(uint8_t item, uint8_t unit) {
    auto is = [](uint8_t v, TAlignment a) { return v == Ord(a); };
    if (is(item, TAlignment::Good))
        return is(unit, TAlignment::Evil) || is(unit, TAlignment::MaxEvil);
    if (is(item, TAlignment::Evil))
        return is(unit, TAlignment::Good) || is(unit, TAlignment::MaxGood);
    if (is(item, TAlignment::MaxGood))
        return is(unit, TAlignment::Neutral) || is(unit, TAlignment::Evil) || is(unit, TAlignment::MaxEvil);
    if (is(item, TAlignment::MaxEvil))
        return is(unit, TAlignment::Neutral) || is(unit, TAlignment::Good) || is(unit, TAlignment::MaxGood);
    return false;
}

// The ranges rest on the numeric order of TItemType. A type inserted between them would silently
// change which weapons exclude a shield.
bool BlocksShield(int32_t rightType) {
    return (rightType >= 5 && rightType <= 11) || rightType == Ord(TItemType::Spectral) ||
           rightType == Ord(TItemType::Sling) || rightType == Ord(TItemType::Bow) ||
           (rightType >= Ord(TItemType::Gun) && rightType <= Ord(TItemType::Book));
}

// Takes the code found so far and returns the final one. A wrong slot replaces an alignment clash
// with 11, while the next two tests run only as long as nothing has been refused.
uint8_t PlaceCheck(const TPersonage& u, int32_t item, int32_t t, int32_t slot, uint8_t result) {
    if (slot > 0 && !SlotSuits(t, slot))
        result = 11;
    if (result == 0) {
        int32_t home = HomePlace(t);
        bool inPlace =
            home == 58 ? (u.Item[4] == item || u.Item[5] == item || u.Item[6] == item || u.Item[7] == item)
                       : home > 0 && u.Item[home - 1] == item;
        if (inPlace)
            result = 12;
    }
    if (result == 0 && t == Ord(TItemType::Shield) && BlocksShield(ItemTypeOf(u.Item[0])))
        result = 5;
    // Comes last because it overrides every earlier code. A lance offered for the right hand gets
    // 10 without a horse in slot 13 and 11 with one.
    if (t == Ord(TItemType::Lance) && slot == 1)
        result = u.Item[12] == 0 ? 10 : 11;
    return result;
}

} // namespace

// Joins the types of all the unit's weapon skills, so overlapping skills do no harm. AllSword with
// AllAxe gives Sword, LongSword, Axe and Halberd.
TWeaponTypeSet GetUsableWeaponTypes(const TPersonage& unit) {
    TWeaponTypeSet set;
    for (uint8_t skill : unit.WeaponSkill) {
        switch (static_cast<TWeaponSkill>(skill)) {
        case TWeaponSkill::None:
            break;
        case TWeaponSkill::AllHand:
            IncludeTypes(set, {TItemType::Sword, TItemType::Axe, TItemType::Crowbill, TItemType::Mace,
                               TItemType::Pitchfork, TItemType::Spear, TItemType::LongSword,
                               TItemType::Halberd, TItemType::Hammer, TItemType::Pike});
            break;
        case TWeaponSkill::AllOneHand:
            IncludeTypes(set, {TItemType::Sword, TItemType::Axe, TItemType::Crowbill, TItemType::Mace});
            break;
        case TWeaponSkill::AllTwoHand:
            IncludeTypes(set, {TItemType::LongSword, TItemType::Halberd, TItemType::Hammer});
            break;
        case TWeaponSkill::AllPole:
            IncludeTypes(set, {TItemType::Pitchfork, TItemType::Spear, TItemType::Halberd, TItemType::Pike});
            break;
        case TWeaponSkill::AllSword:
            IncludeTypes(set, {TItemType::Sword, TItemType::LongSword});
            break;
        case TWeaponSkill::AllMace:
            IncludeTypes(set, {TItemType::Mace, TItemType::Hammer});
            break;
        case TWeaponSkill::AllAxe:
            IncludeTypes(set, {TItemType::Axe, TItemType::Halberd});
            break;
        default:
            // Single skills Sword .. Book name item type skill - 1; AllShot (27) has no group and so names
            // type 26, as the single-skill rule gives it.
            if (skill <= Ord(TWeaponSkill::AllShot))
                set.Include(static_cast<size_t>(skill - 1));
            break;
        }
    }
    // The lance depends on the unit's Horse value here and needs no weapon skill.
    if (unit.Horse != 0)
        set.Include(Ord(TItemType::Lance));
    return set;
}

// Checks the item against the unit's equipment class, nature and horse, but not its skills, armour
// or alignment; those belong to CanEquipItem. With force set even an unknown item number passes,
// because the lookup comes later.
bool IsItemUsableBy(const TPersonage& unit, int32_t item, bool force) {
    if (force)
        return true;
    const TItems* it = ItemOf(item);
    if (it == nullptr || (it->Unique != 0 && it->Unique != 1))
        return false;
    // A unit of the wide class takes two equipment types, its own and the one below. Other units
    // need an exact match.
    if (unit.EquipmentType == EquipmentClassWide
            ? (it->EquipmentType != EquipmentClassBelowWide && it->EquipmentType != EquipmentClassWide)
            : it->EquipmentType != unit.EquipmentType)
        return false;
    // Items with Unique 0 are left to undead and ghosts.
    if (it->Unique == 0 && unit.Kind != Ord(TNature::Undead) && unit.Kind != Ord(TNature::Ghost))
        return false;
    int32_t t = it->MainType;
    if ((t == Ord(TItemType::Lance) || t == Ord(TItemType::Horse) || t == Ord(TItemType::HorseItem)) &&
        unit.Horse == 0)
        return false;
    return true;
}

// Scans upward and keeps the last match, so the highest fitting item number wins; 0 means none.
// The fit rules here differ from those of TypeCheck, so a result does not promise that
// CanEquipItem accepts it.
int32_t FindUsableItemOfKind(const TPersonage& unit, uint8_t itemType) {
    int32_t found = 0;
    for (int32_t n = 1; n <= ItemCount; ++n) {
        const TItems& it = Items[n];
        if (it.MainType != itemType || !IsItemUsableBy(unit, n, false))
            continue;
        bool fits = true;
        if (itemType == Ord(TItemType::Shield)) {
            const auto subType = static_cast<TShieldKind>(it.SubType);
            switch (static_cast<TShieldKind>(unit.Shield)) {
            case TShieldKind::None:
                fits = false;
                break;
            case TShieldKind::Shield:
                fits = subType == TShieldKind::Shield;
                break;
            case TShieldKind::BigShield:
                fits = subType < TShieldKind::BigShield;
                break;
            case TShieldKind::Pavise:
                fits = subType == TShieldKind::Pavise;
                break;
            default:
                break;
            }
        } else if (itemType == Ord(TItemType::Helm)) {
            fits = static_cast<int64_t>(it.SubType) + 1 == unit.Armor;
        } else if (itemType == Ord(TItemType::Armor)) {
            fits = it.SubType == unit.Armor;
        } else if (itemType == Ord(TItemType::Clothes)) {
            // Clothes are never offered, so a search for them returns 0.
            fits = false;
        }
        if (fits)
            found = n;
    }
    return found;
}

// Returns 0 when the item may be equipped, else a refusal code. Slot -1 asks about the unit and
// alignment only, and a positive slot is checked as well. With -2, a type refusal or 12 for an
// item already in place is reported.
uint8_t CanEquipItem(const TPersonage& unit, int32_t item, int32_t slot) {
    const TItems* it = ItemOf(item);
    if (it == nullptr)
        return 1;
    int32_t t = it->MainType;
    // Ghosts outside the Bosses group refuse all but Spectral items. The code is drawn at random,
    // so repeated calls can differ and callers can rely only on its not being 0.
    if (unit.Kind == Ord(TNature::Ghost) && t != Ord(TItemType::Spectral) &&
        unit.SortGroup != Ord(TUnitClass::Bosses)) {
        static constexpr uint8_t GhostRefusals[6] = {2, 3, 4, 6, 7, 8};
        int32_t r = RandomBelow(6);
        return GhostRefusals[r >= 0 && r < 6 ? r : 0];
    }
    uint8_t result = TypeCheck(unit, *it);
    if (result != 0)
        return result;
    if (AlignmentClash(it->Alignment, unit.Alignment))
        result = 4;
    if (slot == -1)
        return result;
    result = PlaceCheck(unit, item, t, slot, result);
    // Clears the alignment and shield codes, but a type refusal has already returned above.
    if (slot == -2 && result != 12)
        result = 0;
    return result;
}
