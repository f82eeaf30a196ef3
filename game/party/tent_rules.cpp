/*
 * Works out the tent's contents and geometry from plain data, without drawing anything. Three
 * tables indexed by equipment slot give each slot its item source, kind and layout name, so their
 * rows must stay in the same order. Items, places and kinds are computed separately and meet only
 * in the tent window, which joins them by slot number. The tree functions read the campaign's army
 * and the shared UnitTrees list; the indices they return hold only until that list is cleared.
 */
#include "game/party/tent_rules.h"

#include "game/campaign/campaign_state.h"
#include "game/core/content_keywords.h"
#include "game/core/personage.h"
#include "game/core/unit_types.h"
#include "game/party/item_slot_kinds.h"
#include "game/party/upgrade_tree.h"

#include <algorithm>

namespace {

// Item word w is equipment place w (Item[w - 1]); the built-in items are places 1..4.
int32_t Word(const TPersonage& unit, int32_t word) {
    return unit.Item[word - 1];
}
int32_t BuiltIn(const TPersonage& unit, int32_t place) {
    return unit.DefaultItem[place - 1];
}

struct TSlotSource {
    int32_t Word;    // item word, 0 none
    int32_t BuiltIn; // 1..4: shown only when the word differs from that built-in item
    bool MountedOnly;
};

// The hands cross over: slot 5 reads word 2 and slot 6 reads word 1. The last four rows stay empty
// because EquipmentSlotItems fills slots 15..18 in a loop of its own.
constexpr std::array<TSlotSource, TentEquipmentSlotCount + 1> Sources = {{
    {0, 0, false}, {5, 0, false},  {6, 0, false}, {7, 0, false}, {8, 0, false}, // s_t1..s_t4
    {2, 2, false}, {1, 1, false},  {3, 3, false}, {4, 4, false}, // s_w2, s_w1, s_Helmet, s_Armor
    {9, 0, false}, {10, 0, false}, {0, 0, false},                // s_b1, s_b2, s_b3 (never)
    {12, 0, true}, {13, 0, true},  {14, 0, true},                // s_b4, s_Horse, s_Pike
    {0, 0, false}, {0, 0, false},  {0, 0, false}, {0, 0, false}, // built-in items
}};

// Element 0 only keeps the numbering aligned; EquipmentSlotKind turns slot 0 away before reading
// it.
constexpr std::array<TItemSlotKind, TentEquipmentSlotCount + 1> Kinds = {
    skBaggage,     skAmulet1,  skAmulet2,  skAmulet3,  skAmulet4, skHandLeft,  skHandRight,
    skHead,        skBody,     skBelt1,    skBelt2,    skSpare,   skHorseItem, skHorse,
    skAlterWeapon, skPersonal, skPersonal, skPersonal, skPersonal};

// Ends at slot 14, so loops over it must stop there; the places of 15..18 are derived from other
// slots.
constexpr std::array<std::string_view, 15> PlaceNames = {"",     "s_t1", "s_t2",     "s_t3",    "s_t4",
                                                         "s_w2", "s_w1", "s_Helmet", "s_Armor", "s_b1",
                                                         "s_b2", "s_b3", "s_b4",     "s_Horse", "s_Pike"};

} // namespace

std::array<int32_t, TentEquipmentSlotCount + 1> EquipmentSlotItems(const TPersonage& unit) {
    std::array<int32_t, TentEquipmentSlotCount + 1> items{};
    for (int32_t slot = 1; slot <= 14; ++slot) {
        const TSlotSource& source = Sources[static_cast<size_t>(slot)];
        // Word 0 has to be skipped here, since Word would index Item[-1] with it.
        if (source.Word == 0 || (source.MountedOnly && unit.Mounted == 0))
            continue;
        const int32_t item = Word(unit, source.Word);
        // Keeps a built-in item from showing twice. With Item[0] and DefaultItem[0] both 40, slot
        // 6 stays 0 and slot 16 shows 40; with Item[0] at 57, slot 6 shows 57 and slot 16 still
        // 40.
        if (source.BuiltIn > 0 && item == BuiltIn(unit, source.BuiltIn))
            continue;
        items[static_cast<size_t>(slot)] = item > 0 ? item : 0;
    }
    // 15 left hand, 16 right hand, 17 head, 18 body.
    constexpr int32_t builtInPlace[4] = {2, 1, 3, 4};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t item = BuiltIn(unit, builtInPlace[i]);
        items[static_cast<size_t>(15 + i)] = item > 0 ? item : 0;
    }
    return items;
}

int32_t EquipmentSlotKind(int32_t slot) {
    if (slot < 1 || slot > TentEquipmentSlotCount)
        return 0;
    return Kinds[static_cast<size_t>(slot)];
}

std::array<TSlotPlace, TentEquipmentSlotCount + 1>
EquipmentSlotPlaces(bool (*place)(std::string_view name, TSlotPlace& at), bool lance) {
    std::array<TSlotPlace, TentEquipmentSlotCount + 1> at{};
    if (place == nullptr)
        return at;
    for (int32_t slot = 1; slot <= 14; ++slot)
        place(PlaceNames[static_cast<size_t>(slot)], at[static_cast<size_t>(slot)]);
    const TSlotPlace left = at[5];
    const TSlotPlace right = at[6];
    const TSlotPlace helmet = at[7];
    const TSlotPlace armor = at[8];
    // The built-in slots overlap corners of their parent slots. A left hand at (300, 200) puts
    // slot 15 at (272, 274); a right hand there puts slot 16 at (374, 274).
    at[15] = {left.X - 50 + 22, left.Y + 96 - 22};
    at[16] = {right.X + 96 - 22, right.Y + 96 - 22};
    at[17] = {helmet.X + 96 - 22, helmet.Y + 96 - 22};
    at[18] = {armor.X + 21, armor.Y + 96 - 10};
    // Swapped last, so slot 16 keeps its place by the layout's right-hand slot instead of
    // following the lance.
    if (lance) {
        const TSlotPlace pike = at[14];
        at[14] = at[6];
        at[6] = pike;
    }
    return at;
}

bool IsLanceInUse(const TPersonage& unit) {
    return unit.UnitBonus[2] == Ord(TBonusType::bLance);
}

// The sign picks the page and the magnitude carries the army slot: slot 3 gives 3 with points to
// spend and -3 without. Slot 0 gives 0, which selects neither page.
int32_t TentOpeningPage(const TPersonage& unit, int32_t armySlot) {
    return unit.PendingLevelUps < 1 ? -armySlot : armySlot;
}

std::array<int32_t, TentArmySlots + 1> BuildMemberTreeTable(TGUI_GraphicWindow* owner) {
    std::array<int32_t, TentArmySlots + 1> table;
    table.fill(-1);
    if (PlayerArmyIndex >= static_cast<int32_t>(ArmyUnits.size()))
        return table;
    // Every unit slot (up to 15), not only the 12 panel places.
    for (int32_t slot = 2; slot <= TentArmySlots; ++slot) {
        const TPersonage& unit = ArmyUnit(PlayerArmyIndex, slot);
        if (unit.Index < 1 || unit.Index > UnitTypeCount)
            continue;
        const TUpgradeTree* tree = UnitTreeFor(UnitTypes[unit.Index].Index, owner);
        if (tree == nullptr)
            continue;
        // Stores the position instead of the pointer, so an entry stays right when trees are
        // appended later.
        for (size_t i = 0; i < UnitTrees.size(); ++i)
            if (&UnitTrees[i] == tree)
                table[static_cast<size_t>(slot)] = static_cast<int32_t>(i);
    }
    return table;
}

std::vector<int32_t> UnitTreesHolding(int32_t unitType) {
    std::vector<int32_t> trees;
    for (size_t i = 0; i < UnitTrees.size(); ++i)
        for (const TUpgradeNode& node : UnitTrees[i].Nodes)
            if (node.Level == unitType) {
                trees.push_back(static_cast<int32_t>(i));
                // One match is enough; going on would list a tree again for each further node of
                // the type.
                break;
            }
    return trees;
}

std::vector<TBorderQuad> TentBorderQuads(int32_t guiWidth, int32_t guiHeight, float uShare, float vShare) {
    std::vector<TBorderQuad> quads;
    if (guiWidth <= 0 || guiHeight <= 0)
        return quads;
    // Halves round down, and a GUI smaller than the clear area gives 0 instead of a negative size.
    // At 1920 x 1200, band is 85 and side is 270.
    const int32_t band = std::max(0, (guiHeight - TentClearHeight) / 2);
    const int32_t side = std::max(0, (guiWidth - TentClearWidth) / 2);
    const auto w = static_cast<float>(guiWidth), h = static_cast<float>(guiHeight);
    auto add = [&](int32_t x, int32_t y, int32_t width, int32_t height) {
        if (width <= 0 || height <= 0)
            return;
        TBorderQuad q;
        q.X = static_cast<float>(x);
        q.Y = static_cast<float>(y);
        q.Width = static_cast<float>(width);
        q.Height = static_cast<float>(height);
        // With uShare 0.5 and width 1920, the left band's right edge at 270 gets U1 = 270 / 1920 x
        // 0.5, about 0.07.
        q.U0 = q.X / w * uShare;
        q.V0 = q.Y / h * vShare;
        q.U1 = (q.X + q.Width) / w * uShare;
        q.V1 = (q.Y + q.Height) / h * vShare;
        quads.push_back(q);
    };
    add(0, 0, guiWidth, band);
    add(0, guiHeight - band, guiWidth, band);
    // The side quads start below the top band and leave out both bands' height, so the corners are
    // covered once: 1200 - 2 x 85 = 1030 units high.
    add(0, band, side, guiHeight - 2 * band);
    add(guiWidth - side, band, side, guiHeight - 2 * band);
    return quads;
}
