// What the tent decides without a screen: which item each of its 18 equipment slots shows, where the
// slots stand (the lance swap of the right-hand and pike slots included), whether a member uses its
// lance, which page a member opens on and which unit upgrade tree belongs to each army slot.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

class TGUI_GraphicWindow;
struct TPersonage;

inline constexpr int32_t TentEquipmentSlotCount = 18;
inline constexpr int32_t TentArmySlots = 15;

// The item each equipment slot 1..18 shows (element 0 unused), 0 for an empty slot: slots 1..4 and
// 9..10 their item words, 5..8 the hands, head and body when they differ from the unit's built-in
// items, 11 never, 12..14 only for mounted personages, 15..18 the built-in items.
std::array<int32_t, TentEquipmentSlotCount + 1> EquipmentSlotItems(const TPersonage& unit);

// The slot kinds of the 18 equipment slots (element 0 unused).
int32_t EquipmentSlotKind(int32_t slot);

struct TSlotPlace {
    int32_t X = 0;
    int32_t Y = 0;
};
// The places of the 18 equipment slots from the tent's layout variables ("s_t1" .. "s_Pike"); with
// the lance in use the right-hand slot (6) and the pike slot (14) change places.
std::array<TSlotPlace, TentEquipmentSlotCount + 1>
EquipmentSlotPlaces(bool (*place)(std::string_view name, TSlotPlace& at), bool lance);

// The unit's weapon bonus kind is the lance.
bool IsLanceInUse(const TPersonage& unit);
// A member with free points opens on the upgrade page (page > 0), otherwise on the equipment page.
int32_t TentOpeningPage(const TPersonage& unit, int32_t armySlot);

// For the hero army's slots 2..15 (element 0 and 1 unused, -1 none): the index in UnitTrees of the
// tree holding the member's unit type; missing trees are made (and kept until the next scenario).
std::array<int32_t, TentArmySlots + 1> BuildMemberTreeTable(TGUI_GraphicWindow* owner);
