// What the loading thread makes once for many screens: the battle field's selection meshes and their
// direction tables, the route arrow mesh, the interface sprites that the battle, map, party and menu
// screens share, and the cursor sprites. Every index is the renderer's (-1 before loading).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// ---- Battle-field meshes ("Interface\Common\") ----
inline constexpr int32_t HexPartCount = 18;
extern int32_t HexCircleMesh;
// "HexPart_R01", "HexPart_C01", "HexPart_L01", "HexPart_R02", ... "HexPart_L06".
extern std::array<int32_t, HexPartCount> HexPartMeshes;
extern int32_t HexFlatArrowMesh;
// Indexed like HexPartMeshes: the side each part points to, and the second index of the part.
extern const std::array<uint8_t, HexPartCount> HexPartDirection;
extern const std::array<uint8_t, HexPartCount> HexPartSecond;

// ---- The route arrow ----
extern int32_t WayArrowMesh;

// ---- Shared interface sprites ----
template <size_t N> constexpr std::array<int32_t, N> NoSprites() {
    std::array<int32_t, N> sprites{};
    for (int32_t& sprite : sprites)
        sprite = -1;
    return sprites;
}
struct TSharedSprites {
    int32_t ArmyLocked = -1;
    int32_t ArmySelection = -1;       // 95 x 75
    int32_t ArmySelectionMiddle = -1; // 85 x 70
    int32_t ArmySelectionSmall = -1;  // 80 x 70 at (-5, -2)
    int32_t SlotArmy = -1;
    int32_t SlotArmyActive = -1;
    int32_t SlotMelee = -1;
    int32_t SlotRange = -1;
    int32_t SlotSupport = -1;
    int32_t SavingText = -1; // the text "Saving" of the current language
    int32_t SavingIcon = -1;
    int32_t Gold = -1;
    // "Weapon_Sword" .. "Unit_Mercenary" of "Windows\Common\Icons\", in the order of SharedIconNames.
    std::array<int32_t, 17> Icons = NoSprites<17>();
    int32_t Trophy = -1;
    int32_t HexGrid = -1;
    int32_t HexGridCopy = -1;
    int32_t Dead = -1;
    int32_t Wounded = -1;
    int32_t NoMoney = -1;
    // "Sandglass_Simple", "_Lighten", "_Putted", "Retreat_Simple", "_Lighten", "_Putted".
    std::array<int32_t, 6> Abilities = NoSprites<6>();
    // "talent_arrow_inactive", "_02", "_03", "talent_arrow_active", "_02", "_03", and mirrored copies.
    std::array<int32_t, 6> TalentArrows = NoSprites<6>();
    std::array<int32_t, 6> TalentArrowsMirrored = NoSprites<6>();
    int32_t SlotTalentInactive = -1;
    int32_t SlotTalentActive = -1;
    int32_t NewLevelSign = -1;
    int32_t ArmySelectionGlow = -1;   // 90 x 76 at (-4, -2), warm light
    int32_t InventSelectionGlow = -1; // 77 x 77, warm light
    int32_t SlotCharacter = -1;
    int32_t SlotAmulets = -1;
    int32_t SlotDefault = -1; // 52 x 52
    int32_t SlotInventory = -1;
    int32_t SlotInventoryCopy = -1;
    int32_t SlotInventoryGreen = -1;
    int32_t SlotInventoryRed = -1;
    // "slot_shop_inactive", "_green", "_red", "slot_shop_active", "_green", "_red".
    std::array<int32_t, 6> SlotShop = NoSprites<6>();
    int32_t ItemLocked = -1;           // 91 x 91 at (2, 2)
    int32_t InventSelection = -1;      // ItemSlotSize square, alpha 140
    int32_t InventSelectionSmall = -1; // SmallItemSlotSize square
    int32_t InventSelectionLong = -1;  // ItemSlotSize x ItemListHeight
    int32_t InventSelectionList = -1;  //
    // "button_trade_inactive", "_click", "_active", "_disabled", twice.
    std::array<std::array<int32_t, 4>, 2> TradeButtons{NoSprites<4>(), NoSprites<4>()};
    int32_t SlotSave = -1;
    int32_t SlotSaveGlow = -1;
    int32_t NoIcon = -1;
};
extern TSharedSprites SharedSprites;
extern const std::array<const char*, 17> SharedIconNames;

// The item slot sizes of the inventory screens and the height of the long item selection frame.
inline constexpr int32_t SharedItemSlotSize = 96;
inline constexpr int32_t SharedSmallItemSlotSize = 70;
inline constexpr int32_t SharedItemListHeight = 375;

// The loading thread's step 6: every item icon sprite sized 89 x 89 and filtered anisotropically (the bits
// under render-state mask 0x300 set to 0x200); the coats keep their own sizes.
inline constexpr float ItemIconSize = 89;
void SizeItemIcons();

// The loading thread's steps 8 to 10: the battle-field meshes, the route arrow and the shared sprites
// (MainRender must exist; its device work is queued).
void LoadBattleFieldMeshes();
void LoadRouteArrowMesh();
void LoadSharedSprites();
// The cursor sprites of the cursor kinds 1..8 (CursorSprites of the frame tick) from
// "Interface\Common\Cursors\".
void LoadCursorSprites();

// Test support: every index back to -1.
void ResetSharedResources();
