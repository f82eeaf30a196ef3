// Equip, move, dismiss and payment rules of the party screens.
#include "game/party/party_rules.h"

#include "game/campaign/campaign_state.h"
#include "game/campaign/economy.h"
#include "game/campaign/scenario_tables.h"
#include "game/core/personage.h"
#include "game/core/unit_rules.h"
#include "game/party/item_slot_kinds.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"

#include <array>

namespace {

// The slot number alone can't tell whose army it is, so callers must also know that the slot
// belongs to the player's army before they trust the answer.
bool IsHero(int32_t slot) {
    return slot == 1;
}

// The comparison relies on the order of THireCategory: each category placed after Leader counts as
// an ally even without a bond to the hero.
bool IsAlly(const TPersonage& unit) {
    return unit.BoundToHero != 0 || unit.HireCategory > THireCategory::Leader;
}

// The first matching rule wins, so the hero gets the hero's text even when the ally test would
// match too.
std::string_view LeavingRefusal(const TPersonageMove& m) {
    if (IsHero(m.DraggedSlot))
        return "PersMove_Hero";
    if (IsAlly(*m.Dragged))
        return "PersMove_Ally";
    // A swap that brings a Recruit in for someone of a higher category is refused while support is
    // full. Recruit for Recruit passes.
    if (m.Other != nullptr && m.SupportFull && m.Dragged->HireCategory > THireCategory::Recruit &&
        m.Other->HireCategory == THireCategory::Recruit)
        return "PersExchange_Support";
    return {};
}

std::string_view JoiningRefusal(const TPersonageMove& m) {
    // Into an empty place only a Recruit needs free support; other categories enter even when
    // support is full.
    if (m.Other == nullptr)
        return m.Dragged->HireCategory == THireCategory::Recruit && m.SupportFull
                   ? "PersMove_NotEnoughSupport"
                   : std::string_view{};
    if (IsHero(m.OtherSlot))
        return "PersExchange_Hero";
    if (m.Other->Index < 0 || IsAlly(*m.Other))
        return "PersExchange_Ally";
    // The mirror of the swap rule in LeavingRefusal: here the dragged personage comes in and Other
    // goes out.
    if (m.Dragged->HireCategory == THireCategory::Recruit && m.Other->HireCategory > THireCategory::Recruit &&
        m.SupportFull)
        return "PersExchange_Support";
    return {};
}

} // namespace

// Example: skHandLeft (5) reads entry 0 and gives place 2, skHandRight (6) gives place 1. Both
// horse item kinds, 18 and 19, give place 12.
int32_t ItemTypeToEquipSlot(int32_t slotKind) {
    // The equipment places' slot kinds, skHandLeft .. skHorseItem.
    static constexpr std::array<int32_t, 15> places = {2, 1, 4, 3, 13, 14, 5, 6, 7, 8, 9, 10, 11, 12, 12};
    // The range test must come before the cast, since a negative difference would turn into a huge
    // index.
    if (slotKind < skHandLeft || slotKind > skHorseItem)
        return 0;
    return places[static_cast<size_t>(slotKind - skHandLeft)];
}

std::string_view EquipErrorKey(int32_t code) {
    static constexpr std::array<std::string_view, 13> keys = {
        "",
        "ItemEquip_NotUsed",
        "ItemEquip_NotSkill",
        "ItemEquip_NotSimple",
        "ItemEquip_NotAligment",
        "ItemEquip_NotNow",
        "ItemEquip_NotAgry",
        "ItemEquip_NotCursed",
        "ItemEquip_NoNeed",
        "ItemEquip_NoPlace",
        "",
        "ItemEquip_BadPlace",
        "ItemEquip_AlwaysUsed",
    };
    if (code < 0 || code >= static_cast<int32_t>(keys.size()))
        return {};
    return keys[static_cast<size_t>(code)];
}

std::u16string GetEquipErrorHint(int32_t code) {
    const std::string_view key = EquipErrorKey(code);
    return key.empty() ? std::u16string() : InterfaceText("Hints", key);
}

// An empty key still reaches ShowHintTextAt, with an empty text.
void ShowRefusalHint(std::string_view key, TGUI_Object* widget) {
    ShowHintTextAt(key.empty() ? std::u16string() : InterfaceText("Hints", key), widget);
}

int32_t DraggedItemEquipCode(const TPersonage& unit, int32_t item, int32_t slotKind) {
    // Over a portrait the item goes into its own place (-1); place 0 would only drink a potion.
    return CanEquipItem(unit, item, slotKind == skBaggage ? -1 : ItemTypeToEquipSlot(slotKind));
}

// The order ranks the reasons: a personage with 0 hits and a debt is reported as dead, not as
// unpaid.
std::string_view FightReadinessKey(const TPersonage& unit) {
    if (unit.CurHits == 0)
        return "NotFightInBattle_Dead";
    if (unit.CurHits == 1)
        return "NotFightInBattle_Wounded";
    if (unit.Debt > 0)
        return "NotFightInBattle_NoMoney";
    return {};
}

// Leaving is tested before joining, and a move between two armies that are both not the player's
// is allowed.
std::string_view PersonageMoveRefusal(const TPersonageMove& move) {
    if (move.Dragged == nullptr || move.SameArmy)
        return {};
    if (move.FromPlayerArmy)
        return LeavingRefusal(move);
    if (move.ToPlayerArmy)
        return JoiningRefusal(move);
    return {};
}

bool PlayerSupportFull() {
    return !ArmyHasFreeSlot(PlayerArmyIndex);
}

bool CanDismissPersonage(const TPersonage& unit, int32_t slot, bool playerArmy) {
    return !(playerArmy && IsHero(slot)) && unit.BoundToHero == 0;
}

// Unlike CanDismissPersonage this ignores BoundToHero and tests the sign of Index instead.
bool BuildingBanishAllowed(const TPersonage* selected, int32_t slot, bool playerArmy) {
    if (selected == nullptr)
        return false;
    return !(playerArmy && IsHero(slot)) && selected->Index >= 0;
}

// The comparison is strict: a debt of 50 needs at least 51 gold.
bool PaymentButtonActive(int32_t debt, int32_t gold) {
    return debt > 0 && debt < gold;
}

bool CanPayDebt(int32_t debt, int32_t gold) {
    return debt < gold;
}

bool IsBuildingSlotActive(int32_t building, int32_t slot, bool forced) {
    // All bounds are checked before either table is read. Buildings and slots count from 1, but
    // HireSlots and HireSlotDefs count from 0, so slot 9 reads entry 8.
    if (building < 1 || building > BuildingCount || building > MapBuildings.Count || slot < 1 || slot > 9 ||
        static_cast<size_t>(building) >= BuildingStates.size())
        return false;
    const THireSlot& state = BuildingStates[static_cast<size_t>(building)].HireSlots[slot - 1];
    // Forced skips only the count of recruits left; the unit type and the definition's conditions
    // still apply.
    if (state.UnitType == 0 || (!forced && state.Available <= 0))
        return false;
    const THireSlotDef& def = MapBuildings[building].HireSlotDefs[slot - 1];
    return def.UnitType != 0 && def.OpenToHero != 0;
}

int32_t CountActiveBuildingSlots(int32_t building, bool forced) {
    int32_t count = 0;
    for (int32_t slot = 1; slot <= 9; ++slot)
        if (IsBuildingSlotActive(building, slot, forced))
            ++count;
    return count;
}

int32_t CountActiveSlotsHere(bool forced) {
    // Without armies there is no player's army to index.
    if (MapArmies.empty())
        return 0;
    return CountActiveBuildingSlots(MapArmies[PlayerArmyIndex].Building, forced);
}
