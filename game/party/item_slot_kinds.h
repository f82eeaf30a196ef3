// The kinds of item slots and inventory lists, apart from their widgets so that the party's rules can
// name them.
#pragma once

#include <cstdint>

constexpr int32_t ItemSlotKindCount = 22;

// What an item slot is (its Kind). The first three are list cells, of the list kind of the same number;
// skHandLeft .. skHorseItem are the equipment places.
enum TItemSlotKind : uint8_t {
    skBaggage = 0,
    skForSale = 1, // the army's goods in a shop: sold with the trade button
    skStore = 2,   // the building's goods: bought with the trade button
    skTrophy = 3,
    skPersonal = 4, // the tent's personal item, shown only
    skHandLeft = 5,
    skHandRight = 6,
    skBody = 7,
    skHead = 8,
    skHorse = 9,
    skAlterWeapon = 10,
    skAmulet1 = 11,
    skAmulet2 = 12,
    skAmulet3 = 13,
    skAmulet4 = 14,
    skBelt1 = 15,
    skBelt2 = 16,
    skSpare = 17,
    skHorseItemBare = 18, // a horse item without frame or price line
    skHorseItem = 19,
    skSmallPicture = 20, // pictures of the info pop-ups, shown only
    skTinyPicture = 21,
};

// What an inventory list holds (its Kind); its cells are item slots of the same number.
enum TInventoryListKind : uint8_t {
    lkBaggage = 0,
    lkForSale = 1,
    lkStore = 2,
};
static_assert(+lkBaggage == skBaggage && +lkForSale == skForSale && +lkStore == skStore &&
              ItemSlotKindCount == skTinyPicture + 1);
