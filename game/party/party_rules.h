// The questions the party screens ask before they let the player change an army: which equipment place
// an item slot stands for, why an item cannot be put on, why a personage will not fight, whether a
// personage may leave or join the hero's army, be dismissed or paid, and which recruit places of a
// building are open. The rules are pure functions that give the Hints key of a refusal (empty: allowed);
// the screens show the key's text with ShowRefusalHint.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TGUI_Object;
struct TPersonage;

// The equipment place of an item slot kind (5..19); 0 for kinds without one.
int32_t ItemTypeToEquipSlot(int32_t slotKind);
// The Hints key of a refusal code of CanEquipItem; empty for 0, 10 and unknown codes.
std::string_view EquipErrorKey(int32_t code);
// The key's text in the current language; empty for codes without a key.
std::u16string GetEquipErrorHint(int32_t code);
// A one-line hint with the Hints text of the key at the widget.
void ShowRefusalHint(std::string_view key, TGUI_Object* widget);

// The refusal code of a dragged item over a personage's portrait (slot kind 0: any fitting place) or an
// equipment slot (its kind's place); 0 when the item may go there.
int32_t DraggedItemEquipCode(const TPersonage& unit, int32_t item, int32_t slotKind);

// Why a personage will not fight: dead, wounded or unpaid; empty when it fights.
std::string_view FightReadinessKey(const TPersonage& unit);

// A dragged personage entering a place of an army panel.
struct TPersonageMove {
    const TPersonage* Dragged = nullptr;
    int32_t DraggedSlot = 0;           // its unit slot in the source army (1: the hero)
    const TPersonage* Other = nullptr; // the place's personage; nullptr for an empty place
    int32_t OtherSlot = 0;             // the place's unit slot in the panel's army
    bool FromPlayerArmy = false;       // the source army is the player's
    bool ToPlayerArmy = false;         // the panel shows the player's army
    bool SameArmy = false;             // a move inside one army
    bool SupportFull = false;          // the player's army has no free support
};
// The Hints key of a refusal; empty when the move is allowed.
std::string_view PersonageMoveRefusal(const TPersonageMove& move);
// The player's army has no free support (ArmyHasFreeSlot is false).
bool PlayerSupportFull();

// The tent's and the building's dismiss button after a place is selected: not for the hero of the
// player's army or a personage bound to the hero.
bool CanDismissPersonage(const TPersonage& unit, int32_t slot, bool playerArmy);
// The building's own check: a place is selected and its personage is neither the hero of the player's
// army nor a non-player personage.
bool BuildingBanishAllowed(const TPersonage* selected, int32_t slot, bool playerArmy);
// The payment button: a debt above 0 and below the gold.
bool PaymentButtonActive(int32_t debt, int32_t gold);
// Paying needs the debt below the gold.
bool CanPayDebt(int32_t debt, int32_t gold);

// A recruit place (1..9) of a building is open: its state names a unit with, unless forced, recruits
// left, and its definition exists and is open to the player.
bool IsBuildingSlotActive(int32_t building, int32_t slot, bool forced);
int32_t CountActiveBuildingSlots(int32_t building, bool forced);
// The same for the building the player's army stands in; 0 outside buildings.
int32_t CountActiveSlotsHere(bool forced);
