// What the tent decides without a screen: which item each of its 18 equipment slots shows, where the
// slots stand (the lance swap of the right-hand and pike slots included), whether a member uses its
// lance, which page a member opens on, which unit upgrade trees belong to each army slot and where the
// quads of the blurred border around the tent lie.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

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

// The unit trees (indices in UnitTrees) that hold a node of the unit type, in list order.
std::vector<int32_t> UnitTreesHolding(int32_t unitType);

// The tent's own picture covers the central TentClearWidth x TentClearHeight rectangle of the GUI space;
// around it the blurred map shows.
inline constexpr int32_t TentClearWidth = 1380;
inline constexpr int32_t TentClearHeight = 1030;
// One quad of the blurred border: its rectangle in GUI units and the part of the blur texture it shows
// (left, top, right, bottom texture coordinates).
struct TBorderQuad {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    float U0 = 0;
    float V0 = 0;
    float U1 = 0;
    float V1 = 0;
};
// The quads over the GUI space outside the central rectangle: the bands above and below across the
// whole width, then the bands left and right between them. The blurred picture covers the whole GUI
// space and fills the share uShare x vShare of its texture, so a point (x, y) shows the texture at
// (x / guiWidth x uShare, y / guiHeight x vShare). A band of no size is left out.
std::vector<TBorderQuad> TentBorderQuads(int32_t guiWidth, int32_t guiHeight, float uShare, float vShare);
