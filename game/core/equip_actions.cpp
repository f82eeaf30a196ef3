// Putting items on and taking them off, drinking potions, the trial of an item and the automatic
// equipping of a computer army from its bag.
#include "engine/records.h"
#include "game/core/bonus_spells.h"
#include "game/core/campaign_services.h"
#include "game/core/unit_rules_internal.h"

#include <cmath>
#include <vector>

using namespace unit_rules;

namespace {

constexpr uint8_t LanceBonus = 126; // bLance

// Only slots 1 to 4 have defaults. The range test must come first, because it also guards the
// index into DefaultItem.
bool IsDefaultOf(const TPersonage& u, int32_t slot, int32_t item) {
    return slot >= 1 && slot <= 4 && item == u.DefaultItem[slot - 1];
}

// Hands an item taken off a slot back unless it is empty or the slot's default.
void TakeOff(const TPersonage& u, int32_t slot, int32_t item, TItemList& displaced) {
    if (item != 0 && !IsDefaultOf(u, slot, item))
        displaced.push_back(item);
}

// Puts the item into the slot; the old item is handed back unless empty or default; the slot's own
// default is handed straight back (the bag keeps it).
void PutInto(TPersonage& u, int32_t slot, int32_t item, TItemList& displaced) {
    // The old item has to be handed back before the slot is overwritten. With default 7 and item
    // 30 worn, putting 7 into slot 1 hands back 30 and then 7.
    TakeOff(u, slot, u.Item[slot - 1], displaced);
    u.Item[slot - 1] = item;
    if (IsDefaultOf(u, slot, item))
        displaced.push_back(item);
}

// Puts into a slot that has no default: the old item is handed back when present.
void Replace(TPersonage& u, int32_t slot, int32_t item, TItemList& displaced) {
    if (u.Item[slot - 1] != 0)
        displaced.push_back(u.Item[slot - 1]);
    u.Item[slot - 1] = item;
}

// Leaves the slot at 0 and not at its default, because a two-handed weapon is being taken up.
// IntoRightHand restores the default with the next weapon that leaves the left hand free.
void EmptyLeftHand(TPersonage& u, TItemList& displaced) {
    TakeOff(u, 2, u.Item[1], displaced);
    u.Item[1] = 0;
}

void RightHandBackToDefault(TPersonage& u, TItemList& displaced) {
    TakeOff(u, 1, u.Item[0], displaced);
    u.Item[0] = u.DefaultItem[0];
}

// Riding is judged by a lance in the right hand alone. A horse in slot 13 does not count by
// itself.
bool Riding(const TPersonage& u) {
    return ItemTypeOf(u.Item[0]) == Ord(TItemType::Lance);
}

// Places the weapon first and then makes the left hand agree with it: pole and Spectral weapons
// empty it, a bow swaps a shield for the default, and other weapons refill an empty hand with the
// default.
void IntoRightHand(TPersonage& u, int32_t item, int32_t type, TItemList& displaced) {
    PutInto(u, 1, item, displaced);
    if (IsPoleWeapon(type) || type == Ord(TItemType::Spectral)) {
        EmptyLeftHand(u, displaced);
        return;
    }
    if (type == Ord(TItemType::Bow) && ItemTypeOf(u.Item[1]) == Ord(TItemType::Shield)) {
        TakeOff(u, 2, u.Item[1], displaced);
        u.Item[1] = u.DefaultItem[1];
    } else if (u.Item[1] == 0) {
        u.Item[1] = u.DefaultItem[1];
    }
}

// A hand weapon offered while the unit rides becomes its second weapon.
void IntoSecondWeapon(TPersonage& u, int32_t item, TItemList& displaced) {
    if (u.Item[13] != 0)
        displaced.push_back(u.Item[13]);
    // The default weapon is not stored as a second weapon. Slot 14 stays 0, which SwapUnitItem
    // reads as "take the default" when the unit dismounts.
    if (item == u.DefaultItem[0]) {
        displaced.push_back(item);
        u.Item[13] = 0;
    } else {
        u.Item[13] = item;
    }
}

// Equips into the slot the caller names. A type that does not belong to the slot changes nothing
// and adds nothing to displaced, so the pair should be checked with CanEquipItem beforehand.
void EquipIntoSlot(TPersonage& u, int32_t item, int32_t type, int32_t slot, TItemList& displaced) {
    bool handWeapon = (type >= 0 && type <= 3) || type == Ord(TItemType::Lance) || IsMissileOrMagic(type);
    bool poleWeapon = IsPoleWeapon(type) || type == Ord(TItemType::Spectral);
    if ((handWeapon || poleWeapon) && slot == 14) {
        Replace(u, 14, item, displaced);
    } else if ((handWeapon || poleWeapon) && slot == 1) {
        IntoRightHand(u, item, type, displaced);
    } else if ((type == Ord(TItemType::Dagger) || type == Ord(TItemType::Arrow)) && slot == 2) {
        PutInto(u, 2, item, displaced);
    } else if (type == Ord(TItemType::Shield) && slot == 2) {
        PutInto(u, 2, item, displaced);
        // A shield cannot stay beside a pole weapon, so the right hand falls back to its default
        // and the pole weapon is handed back.
        if (IsPoleWeapon(ItemTypeOf(u.Item[0])))
            RightHandBackToDefault(u, displaced);
    } else if ((type == Ord(TItemType::Helm) && slot == 3) ||
               ((type == Ord(TItemType::Armor) || type == Ord(TItemType::Clothes)) && slot == 4)) {
        PutInto(u, slot, item, displaced);
    } else if (((type == Ord(TItemType::Amulet) || type == Ord(TItemType::Ring)) && slot >= 5 && slot <= 8) ||
               ((type == Ord(TItemType::Potion) || type == Ord(TItemType::Scroll) ||
                 type == Ord(TItemType::SpellBook)) &&
                (slot == 9 || slot == 10)) ||
               (type == Ord(TItemType::HorseItem) && slot == 12) ||
               (type == Ord(TItemType::Horse) && slot == 13)) {
        // These slots have no default item, so the plain exchange of Replace is enough.
        Replace(u, slot, item, displaced);
    }
}

int32_t FirstEmpty(const TPersonage& u, int32_t first, int32_t last, int32_t otherwise) {
    for (int32_t s = first; s <= last; ++s)
        if (u.Item[s - 1] == 0)
            return s;
    return otherwise;
}

// Picks the slot from the item type and from whether the unit rides. A rider keeps the lance in
// hand and gets other weapons into slot 14; a unit on foot gets the lance into slot 14.
void EquipOwnPlace(TPersonage& u, int32_t item, int32_t type, TItemList& displaced) {
    bool poleWeapon = IsPoleWeapon(type) || type == Ord(TItemType::Spectral);
    bool handWeapon = (type >= 0 && type <= 3) || IsMissileOrMagic(type);
    if (poleWeapon || handWeapon) {
        if (Riding(u))
            IntoSecondWeapon(u, item, displaced);
        else
            IntoRightHand(u, item, type, displaced);
    } else if (type == Ord(TItemType::Lance)) {
        if (Riding(u))
            PutInto(u, 1, item, displaced);
        else
            Replace(u, 14, item, displaced);
    } else if (type == Ord(TItemType::Dagger) || type == Ord(TItemType::Arrow) ||
               type == Ord(TItemType::Shield)) {
        PutInto(u, 2, item, displaced);
        int32_t right = ItemTypeOf(u.Item[0]);
        // The type is read after the left hand is filled. A pole weapon or lance then gives way to
        // the default weapon.
        if (IsPoleWeapon(right) || right == Ord(TItemType::Lance))
            RightHandBackToDefault(u, displaced);
    } else if (type == Ord(TItemType::Helm)) {
        PutInto(u, 3, item, displaced);
    } else if (type == Ord(TItemType::Armor) || type == Ord(TItemType::Clothes)) {
        PutInto(u, 4, item, displaced);
    } else if (type == Ord(TItemType::Amulet) || type == Ord(TItemType::Ring)) {
        // Only slots 5 to 7 are searched. With 5 and 6 taken the item goes to 7; with all three
        // taken it goes to 8, and whatever lies there is handed back.
        Replace(u, FirstEmpty(u, 5, 7, 8), item, displaced);
    } else if (type == Ord(TItemType::Potion) || type == Ord(TItemType::Scroll) ||
               type == Ord(TItemType::SpellBook)) {
        Replace(u, FirstEmpty(u, 9, 10, 10), item, displaced);
    } else if (type == Ord(TItemType::HorseItem)) {
        Replace(u, 12, item, displaced);
    } else if (type == Ord(TItemType::Horse)) {
        Replace(u, 13, item, displaced);
    }
}

// Recalculation can give items back too. They are added behind those already in displaced, without
// zeros, so nothing collected earlier is lost.
void AppendRecalculated(TPersonage& u, TItemList& displaced) {
    TItemList list;
    RecalcUnit(u, RecalcKeep, -1, list);
    for (int32_t item : list)
        if (item != 0)
            displaced.push_back(item);
}

// A potion drunk with slot 0. It works while the unit lives and has hits to heal or wounds to close;
// then it also restores its mana. A potion that does not work is handed back.
void DrinkPotion(TPersonage& u, int32_t item, const TItems& potion, float factor, TItemList& displaced) {
    bool works =
        u.CurHits > 0 && ((u.CurHits < u.Stat[0] && potion.dHit > 0) || (u.Wounds > 0 && potion.dWound > 0));
    if (!works) {
        displaced.push_back(item);
        return;
    }
    // A unit at or above its wound limit keeps its wounds unless it is an ImportantNPC. Otherwise
    // the healing is cut to a whole number: 5 wounds, dWound 3 and factor 1.5 give 4 healed and 1
    // left.
    if (!(u.Wounds >= u.WoundLimit && u.ImportantNPC == 0)) {
        int64_t healed = TruncToInt64(static_cast<long double>(potion.dWound) * factor);
        int64_t wounds = u.Wounds - healed;
        u.Wounds = Saturate32(wounds < 0 ? 0 : wounds);
    }
    // Must run between the two steps: it sees the new wounds, and the hits below are capped by the
    // Stat[0] it leaves behind. CurHits is tested again because it may have changed.
    AppendRecalculated(u, displaced);
    if (u.CurHits > 0) {
        // With 40 hits, a maximum of 50, dHit 10 and factor 1.5, the sum of 55 is cut to 50.
        int64_t hits = u.CurHits + RoundToInt64(static_cast<long double>(potion.dHit) * factor);
        u.CurHits = Saturate16(hits > u.Stat[0] ? u.Stat[0] : hits);
    }
    // Mana is not scaled by factor. The sum is capped at Stat[4], and a negative sum becomes 1.
    int64_t mana = static_cast<int64_t>(u.CurMana) + potion.dMana;
    if (mana > u.Stat[4])
        mana = u.Stat[4];
    u.CurMana = Saturate16(mana < 0 ? 1 : mana);
}

// The strength gain of equipping on the record (changed in place).
int32_t TrialGain(TPersonage& u, int32_t item) {
    if (u.BonusSet.Has(Ord(TBonusType::bStone)) || u.BonusSet.Has(Ord(TBonusType::bClaws)) ||
        u.BonusSet.Has(Ord(TBonusType::bPaw)))
        return 0;
    // Both questions are needed: -2 reports an item already in place, -1 reports an alignment
    // clash. A shield blocked by the weapon in hand passes both, since equipping puts that weapon
    // away.
    if (CanEquipItem(u, item, -2) != 0 || CanEquipItem(u, item, -1) != 0)
        return 0;
    int32_t type = ItemTypeOf(item);
    // Lances, horses and horse items are measured by StrengthWithItems, other items by Strength.
    // The same field must be read before and after, or the difference means nothing.
    bool withItems =
        type == Ord(TItemType::Lance) || type == Ord(TItemType::Horse) || type == Ord(TItemType::HorseItem);
    int32_t before = withItems ? u.StrengthWithItems : u.Strength;
    TItemList displaced;
    EquipItem(u, item, -1, displaced, 1.0f);
    int32_t after = withItems ? u.StrengthWithItems : u.Strength;
    return after - before;
}

// Points at the campaign's own item list and count, so changes here change the army's bag. Items
// lie at 1 to Count and index 0 is unused: a count of 3 needs a list of 4.
struct Bag {
    std::vector<int32_t>* Items = nullptr;
    int32_t* Count = nullptr;
    bool Valid() const { return Items != nullptr && Count != nullptr; }
    // Keeps the list one longer than the count.
    void Fit() {
        // A negative count would turn into a huge size in the cast below.
        if (*Count < 0)
            *Count = 0;
        Items->resize(static_cast<size_t>(*Count) + 1);
    }
};

Bag ArmyBag(const TCampaignServices& campaign, int32_t army) {
    Bag bag{campaign.ArmyItems(army), campaign.ArmyItemCount(army)};
    if (bag.Valid())
        bag.Fit();
    return bag;
}

} // namespace

// Slot 0 drinks a potion, -1 lets the type choose the place, and 1 to 14 name the slot. The unit
// is recalculated even when the item is unknown or nothing was equipped. The caller must store
// what displaced returns.
void EquipItem(TPersonage& unit, int32_t item, int32_t slot, TItemList& displaced, float factor) {
    displaced.clear();
    if (const TItems* it = ItemOf(item)) {
        int32_t type = it->MainType;
        if (slot == 0) {
            if (type == Ord(TItemType::Potion))
                DrinkPotion(unit, item, *it, factor, displaced);
        } else if (slot == -1) {
            EquipOwnPlace(unit, item, type, displaced);
        } else if (slot >= 1 && slot <= 14) {
            EquipIntoSlot(unit, item, type, slot, displaced);
        }
    }
    AppendRecalculated(unit, displaced);
}

void UnequipSlot(TPersonage& unit, int32_t slot, TItemList& displaced) {
    displaced.clear();
    if (slot >= 1 && slot <= 14) {
        TakeOff(unit, slot, unit.Item[slot - 1], displaced);
        // Slots 1 to 4 go back to their default, the others to empty. Taking off a default item
        // therefore changes nothing and hands nothing back.
        unit.Item[slot - 1] = slot <= 4 ? unit.DefaultItem[slot - 1] : 0;
    }
    AppendRecalculated(unit, displaced);
}

// Returns the strength gain, not a refusal code; 0 also covers items the unit may not wear. The
// trial equips for real, so it needs a copy to leave the unit untouched.
int32_t CanUseItemByRecord(const TPersonage& unit, int32_t item) {
    TPersonage trial = unit;
    return TrialGain(trial, item);
}

int32_t TryEquipUnitItem(int32_t army, int32_t slot, int32_t item) {
    const TCampaignServices* campaign = CampaignServices();
    const TPersonage* unit = campaign != nullptr ? campaign->ArmyUnit(army, slot) : nullptr;
    return unit == nullptr ? 0 : CanUseItemByRecord(*unit, item);
}

// Walks the bag once and equips each item that raises the unit's strength, putting replaced items
// back into the bag.
void AutoEquipUnit(int32_t army, int32_t slot) {
    const TCampaignServices* campaign = CampaignServices();
    TPersonage* unit = campaign != nullptr ? campaign->ArmyUnit(army, slot) : nullptr;
    if (unit == nullptr)
        return;
    Bag bag = ArmyBag(*campaign, army);
    if (!bag.Valid())
        return;
    // These references stay valid while Fit resizes, because the vector itself stays in place.
    // Elements may move, so they are reached by index only.
    std::vector<int32_t>& items = *bag.Items;
    int32_t& count = *bag.Count;
    for (int32_t i = 1; i <= count;) {
        if (TryEquipUnitItem(army, slot, items[static_cast<size_t>(i)]) <= 0) {
            ++i;
            continue;
        }
        TItemList back;
        EquipItem(*unit, items[static_cast<size_t>(i)], -1, back, 1.0f);
        if (back.empty()) {
            // The last item fills the gap and has not been tried yet, so i stays. With 4 items and
            // i at 2, item 4 moves to place 2 and is tried next. The copy must precede Fit, which
            // cuts the last place off.
            items[static_cast<size_t>(i)] = items[static_cast<size_t>(count)];
            --count;
            bag.Fit();
            continue;
        }
        // The first returned item takes the freed place and is passed over. Further ones go to the
        // end, where this loop still reaches them because count has grown.
        items[static_cast<size_t>(i)] = back.front();
        for (size_t b = 1; b < back.size(); ++b) {
            ++count;
            bag.Fit();
            items[static_cast<size_t>(count)] = back[b];
        }
        ++i;
    }
    // Lets a unit with a lance in slot 14 take it up. SwapUnitItem stores displaced items in the
    // bag itself, so the list is dropped here.
    if (unit->Horse != 0) {
        TItemList swapped;
        SwapUnitItem(army, slot, 1, swapped);
    }
}

void AutoEquipArmy(int32_t army) {
    const TCampaignServices* campaign = CampaignServices();
    if (campaign == nullptr)
        return;
    int32_t units = campaign->ArmyUnitCount(army);
    for (int32_t slot = 1; slot <= units; ++slot) {
        // Read anew for each unit, since the units before it may have emptied the bag. Lower slots
        // choose first.
        int32_t* count = campaign->ArmyItemCount(army);
        if (count == nullptr || *count <= 0)
            break;
        AutoEquipUnit(army, slot);
    }
}

// Exchanges the right hand with slot 14 when mounting (1) or dismounting (0). Without a horse in
// slot 13 nothing happens. Displaced items are both listed and put into the army's bag, so a
// caller must not store them again.
void SwapUnitItem(int32_t army, int32_t slot, int32_t mount, TItemList& displaced) {
    displaced.clear();
    const TCampaignServices* campaign = CampaignServices();
    TPersonage* unit = campaign != nullptr ? campaign->ArmyUnit(army, slot) : nullptr;
    if (unit == nullptr || unit->Item[12] == 0)
        return;
    TPersonage& u = *unit;
    bool holdsLance = u.UnitBonus[2] == LanceBonus;
    if (holdsLance && mount == 0) {
        // With lance 40 in hand and sword 12 in slot 14, dismounting leaves 12 in hand and 40 in
        // slot 14.
        if (u.Item[13] != 0) {
            int32_t second = u.Item[13];
            u.Item[13] = u.Item[0];
            u.Item[0] = second;
        } else if (ItemTypeOf(u.DefaultItem[0]) != Ord(TItemType::Lance)) {
            // The default right hand; a unit without one puts the lance away empty-handed.
            u.Item[13] = u.Item[0];
            u.Item[0] = u.DefaultItem[0];
        }
    } else if (!holdsLance && mount == 1 && ItemTypeOf(u.Item[13]) == Ord(TItemType::Lance)) {
        int32_t former = u.Item[0];
        u.Item[0] = u.Item[13];
        // A default weapon is dropped to 0, as in IntoSecondWeapon, since dismounting brings it
        // back anyway.
        u.Item[13] = former == u.DefaultItem[0] ? 0 : former;
    }
    // Recalculated whether or not anything moved.
    AppendRecalculated(u, displaced);
    Bag bag = ArmyBag(*campaign, army);
    if (!bag.Valid())
        return;
    for (int32_t item : displaced) {
        ++*bag.Count;
        bag.Fit();
        (*bag.Items)[static_cast<size_t>(*bag.Count)] = item;
    }
}
