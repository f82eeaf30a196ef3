/*
 * Loads the meshes and pictures that several screens share and keeps their renderer indices in
 * globals. Each loader builds a path, asks for a mesh or sprite and stores the index; size,
 * position, colour and alpha are then set through helpers that look the sprite up again by that
 * index. A lookup that finds nothing skips just that adjustment. The interface texts and fonts
 * must be ready before the shared sprites are loaded, because the saving text is printed into its
 * sprite once, at that time.
 */
#include "game/shell/shared_resources.h"

#include "engine/support_folders.h"
#include "game/core/game_texts.h"
#include "game/core/items.h"
#include "game/shell/frame_tick.h"
#include "game/shell/game_start.h"
#include "render/font.h"
#include "render/mesh.h"
#include "render/render_device.h"
#include "render/render_glue.h"
#include "render/render_state.h"
#include "render/sprite.h"
#include "render/vertex_formats.h"

#include <cstdio>
#include <numbers>
#include <string>

int32_t HexCircleMesh = -1;
// Filled by a lambda because empty braces would give zeros, and only -1 stands for "not loaded".
std::array<int32_t, HexPartCount> HexPartMeshes = [] {
    std::array<int32_t, HexPartCount> meshes{};
    meshes.fill(-1);
    return meshes;
}();
int32_t HexFlatArrowMesh = -1;
// The three parts of one side share a direction: side 1 (elements 0..2) points to 5, side 2 to 6,
// side 3 to 1, and so on round to 4 for side 6.
const std::array<uint8_t, HexPartCount> HexPartDirection = {5, 5, 5, 6, 6, 6, 1, 1, 1,
                                                            2, 2, 2, 3, 3, 3, 4, 4, 4};
// Each side's C part repeats its direction. The outer parts use 7..12 and form a ring: the L part
// of a side has the same value as the R part of the next (side 1 ends with 11, side 2 begins with
// 11), and side 6 closes the ring with the 10 that side 1 starts from.
const std::array<uint8_t, HexPartCount> HexPartSecond = {10, 5, 11, 11, 6, 12, 12, 1, 7,
                                                         7,  2, 8,  8,  3, 9,  9,  4, 10};
int32_t WayArrowMesh = -1;
TSharedSprites SharedSprites;
// The position in this table is the index into SharedSprites.Icons. The loader runs to this
// table's size and writes Icons unchecked, so the two arrays must keep the same length and order.
const std::array<const char*, 17> SharedIconNames = {
    "Weapon_Sword",      "Weapon_Bow",         "Charact_SpellPower", "Charact_Health",
    "Charact_WoundHeal", "Charact_Initiative", "Charact_MeleeArmor", "Charact_DistantArmor",
    "Charact_Willpower", "Status_Wounded",     "HorseShoe",          "Icon_Arrow_Up",
    "Icon_Arrow_Down",   "Icon_Arrows_Both",   "Unit_Companion",     "Unit_Harrison",
    "Unit_Mercenary"};

namespace {

constexpr float HalfPi = std::numbers::pi_v<float> / 2;
// The warm light of the hover glows (255, 196, 97).
constexpr uint32_t GlowColor = 0xFFC461u;

std::string CommonFolder() {
    return InterfacePath + "Common\\";
}

int32_t Image(const std::string& file) {
    return NewImageSprite(file, 1);
}

// Gives nullptr while there is no renderer, so the helpers below can be called without a check of
// their own.
T3D_Sprite* SpriteAt(int32_t sprite) {
    return MainRender != nullptr ? MainRender->Sprite_Get(sprite) : nullptr;
}

void Size(int32_t sprite, float width, float height) {
    if (T3D_Sprite* s = SpriteAt(sprite))
        s->SetSize(0, width, height);
}

void Place(int32_t sprite, float x, float y) {
    if (T3D_Sprite* s = SpriteAt(sprite))
        s->SetPosition(x, y);
}

void Tint(int32_t sprite, uint32_t rgb) {
    if (T3D_Sprite* s = SpriteAt(sprite))
        s->SetColor(rgb, -1);
}

void Fade(int32_t sprite, uint8_t alpha) {
    if (T3D_Sprite* s = SpriteAt(sprite))
        s->SetAlpha(alpha, -1);
}

int32_t SizedImage(const std::string& file, float width, float height) {
    const int32_t sprite = Image(file);
    Size(sprite, width, height);
    return sprite;
}

// The text "Saving" of the current language in the interface font of slot 8.
int32_t SavingTextSprite() {
    const int32_t sprite = NewShaderSprite();
    std::u16string text;
    GetLocalizedText(TextsIni, "Saving", text);
    // A negative font index is not passed to Font_Get. Without a font the sprite is still
    // returned, only with nothing printed into it.
    const int32_t font = UIFonts[8];
    if (const T3D_Font* f = font >= 0 && MainRender != nullptr ? MainRender->Font_Get(font) : nullptr)
        f->Print(text, sprite, -1000, 0);
    return sprite;
}

} // namespace

void LoadBattleFieldMeshes() {
    const std::string folder = CommonFolder();
    HexCircleMesh = LoadMeshFile(MESH_TEXTURED, folder + "Hex_Circle.D3D");
    const char* kinds[3] = {"R", "C", "L"};
    for (int32_t side = 1; side <= 6; ++side) {
        for (int32_t k = 0; k < 3; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "HexPart_%s%02d", kinds[k], static_cast<int>(side));
            const int32_t mesh = LoadMeshFile(MESH_TEXTURED, folder + "Hex_Parts.D3D", name, name);
            // Sides count from 1 and elements from 0: "HexPart_C02" has side 2 and k 1, giving 3 *
            // (2 - 1) + 1 = 4. The direction tables are read with the same index, so this formula
            // and the order of kinds must not change alone.
            HexPartMeshes[static_cast<size_t>(3 * (side - 1) + k)] = mesh;
            // The index is stored before this check; a mesh that cannot be looked up only misses
            // its scale and turn.
            if (T3D_Mesh* m = MainRender->Mesh_Get(mesh)) {
                m->Scale(0.8f);
                m->Rotate(1, HalfPi);
            }
        }
    }
    HexFlatArrowMesh = LoadMeshFile(MESH_TEXTURED, folder + "Hex_FlatArrow.D3D");
    if (T3D_Mesh* arrow = MainRender->Mesh_Get(HexFlatArrowMesh)) {
        arrow->Scale(0.33f);
        arrow->TranslateXYZ(0.15f, 0.02f, 0.0f);
    }
}

void LoadRouteArrowMesh() {
    WayArrowMesh =
        LoadMeshFile(MESH_NORMALMAPPED, CommonFolder() + "Way_Arrow.D3D", "Pass_arrow", "Way_Arrow");
}

void SizeItemIcons() {
    // Works on the icons present in ItemIcons at the call, so they must have been loaded by then.
    for (const int32_t icon : ItemIcons)
        if (T3D_Sprite* s = SpriteAt(icon)) {
            s->SetSize(0, ItemIconSize, ItemIconSize);
            // The mask names the filter field alone, which leaves the sprite's other render states
            // as they were.
            s->SetState(StateMask{RenderStateField::Filter(0)},
                        StateValue{FieldValue(TTextureFilter::Anisotropic)});
        }
}

// Overwrites the indices without freeing what they referred to before.
void LoadSharedSprites() {
    // Set ahead of the first picture, and not put back at the end. LoadCursorSprites sets the same
    // values itself, so it does not depend on this function having run first.
    MainRender->SetTextureDefaults(3, 1);
    TSharedSprites& s = SharedSprites;
    const std::string windows = WindowsPath;
    s.ArmyLocked = SizedImage(windows + "Army_Locked.DDS", 86, 71);
    Place(s.ArmyLocked, 2, 2);
    s.ArmySelection = SizedImage(windows + "Army_Selection.DDS", 95, 75);
    // The middle and small frames are both cloned from the 95 x 75 original and then given their
    // own size, so resizing one leaves the others alone.
    s.ArmySelectionMiddle = CloneSprite(s.ArmySelection);
    Size(s.ArmySelectionMiddle, 85, 70);
    s.ArmySelectionSmall = CloneSprite(s.ArmySelection);
    Size(s.ArmySelectionSmall, 80, 70);
    Place(s.ArmySelectionSmall, -5, -2);
    s.SlotArmy = Image(windows + "Common\\slot_army.DDS");
    s.SlotArmyActive = Image(windows + "Common\\slot_army_active.DDS");
    s.SlotMelee = Image(windows + "Common\\slot_melee.DDS");
    s.SlotRange = Image(windows + "Common\\slot_range.DDS");
    s.SlotSupport = Image(windows + "Common\\slot_support.DDS");
    s.SavingText = SavingTextSprite();
    s.SavingIcon = Image(windows + "Common\\Saving_Icon.DDS");
    Place(s.SavingIcon, -8, -16);
    s.Gold = Image(windows + "_OldGraphics\\Gold.DDS");
    for (size_t i = 0; i < SharedIconNames.size(); ++i)
        s.Icons[i] = Image(windows + "Common\\Icons\\" + SharedIconNames[i] + ".tga");
    // The same 89 as ItemIconSize, but written out: a change of that constant does not reach this
    // sprite.
    s.Trophy = SizedImage(InterfacePath + "Common\\Icons\\Items\\Trophy_04.DDS", 89, 89);
    s.HexGrid = Image(CommonFolder() + "HEX_grid.DDS");
    s.HexGridCopy = Image(CommonFolder() + "HEX_grid.DDS");
    s.Dead = Image(windows + "Inventory\\Dead.tga");
    s.Wounded = Image(windows + "Inventory\\Wounded.tga");
    s.NoMoney = Image(windows + "Inventory\\NoMoney.tga");
    // Two groups of three states, so an element is 3 * group + state: "Retreat_Lighten" is 3 * 1 +
    // 1 = 4. The talent arrows and shop slots below follow the same pattern, with inactive as
    // group 0 and active as group 1.
    const char* abilities[6] = {"Sandglass_Simple", "Sandglass_Lighten", "Sandglass_Putted",
                                "Retreat_Simple",   "Retreat_Lighten",   "Retreat_Putted"};
    for (size_t i = 0; i < 6; ++i)
        s.Abilities[i] = Image(CommonFolder() + "Icons\\Abilities\\" + abilities[i] + ".tga");
    const char* arrows[6] = {"talent_arrow_inactive", "talent_arrow_inactive_02", "talent_arrow_inactive_03",
                             "talent_arrow_active",   "talent_arrow_active_02",   "talent_arrow_active_03"};
    for (size_t i = 0; i < 6; ++i) {
        s.TalentArrows[i] = Image(windows + "Tent\\" + arrows[i]);
        // The clone is mirrored, not the original, and keeps the same index i as its unmirrored
        // arrow.
        s.TalentArrowsMirrored[i] = CloneSprite(s.TalentArrows[i]);
        if (T3D_Sprite* mirrored = SpriteAt(s.TalentArrowsMirrored[i]))
            mirrored->Mirror(true, false);
    }
    s.SlotTalentInactive = Image(windows + "Tent\\slot_talent_inactive");
    s.SlotTalentActive = Image(windows + "Tent\\slot_talent_active");
    Place(s.SlotTalentActive, -14, -9);
    s.NewLevelSign = Image(windows + "_OldGraphics\\NewLevelSign");
    s.ArmySelectionGlow = SizedImage(windows + "Army_Selection.DDS", 90, 76);
    Place(s.ArmySelectionGlow, -4, -2);
    Tint(s.ArmySelectionGlow, GlowColor);
    s.InventSelectionGlow = SizedImage(windows + "Invent_Selection.DDS", 77, 77);
    Tint(s.InventSelectionGlow, GlowColor);
    const std::string inventory = windows + "Inventory\\";
    s.SlotCharacter = Image(inventory + "slot_character.DDS");
    s.SlotAmulets = Image(inventory + "slot_amulets.DDS");
    s.SlotDefault = SizedImage(inventory + "slot_default.DDS", 50 + 2, 50 + 2);
    s.SlotInventory = Image(inventory + "slot_inventory.DDS");
    s.SlotInventoryCopy = Image(inventory + "slot_inventory.DDS");
    s.SlotInventoryGreen = Image(inventory + "slot_inventory_green.DDS");
    s.SlotInventoryRed = Image(inventory + "slot_inventory_red.DDS");
    const char* shop[6] = {"slot_shop_inactive", "slot_shop_inactive_green", "slot_shop_inactive_red",
                           "slot_shop_active",   "slot_shop_active_green",   "slot_shop_active_red"};
    for (size_t i = 0; i < 6; ++i)
        s.SlotShop[i] = Image(windows + "Building\\" + shop[i] + ".DDS");
    s.ItemLocked = SizedImage(windows + "Item_Locked.DDS", 91, 91);
    Place(s.ItemLocked, 2, 2);
    s.InventSelection = SizedImage(windows + "Invent_Selection.DDS", SharedItemSlotSize, SharedItemSlotSize);
    s.InventSelectionSmall =
        SizedImage(windows + "Invent_Selection.DDS", SharedSmallItemSlotSize, SharedSmallItemSlotSize);
    s.InventSelectionLong =
        SizedImage(windows + "Invent_Selection_Long.DDS", SharedItemSlotSize, SharedItemListHeight);
    s.InventSelectionList = Image(windows + "Invent_Selection_List.DDS");
    // Runs after all four frames exist. Alpha 140 of 255 is about 55 percent opaque.
    // InventSelectionGlow uses the same picture as two of them but is not in the list, so it keeps
    // its own alpha.
    for (int32_t sprite :
         {s.InventSelection, s.InventSelectionSmall, s.InventSelectionLong, s.InventSelectionList})
        Fade(sprite, 140);
    const char* trade[4] = {"button_trade_inactive", "button_trade_click", "button_trade_active",
                            "button_trade_disabled"};
    // Taken by reference so that the indices land in SharedSprites. Both sets get sprites from
    // separate calls; within a set, 0 is inactive, 1 click, 2 active and 3 disabled.
    for (auto& set : s.TradeButtons)
        for (size_t i = 0; i < 4; ++i)
            set[i] = Image(windows + "Common\\" + trade[i] + ".tga");
    s.SlotSave = Image(windows + "SaveLoad\\slot_save2");
    s.SlotSaveGlow = Image(windows + "SaveLoad\\slot_save_glow2");
    s.NoIcon = Image(windows + "Common\\Icons\\NoIcon.tga");
}

void LoadCursorSprites() {
    struct TCursorSprite {
        const char* File;
        float X, Y;
    };
    // One row for each cursor kind, kind 1 first. The loop below runs to CursorSprites.size(), so
    // that size must match CursorKindCount. A kind added without a row would leave File null,
    // which must not be appended to a string.
    constexpr TCursorSprite cursors[CursorKindCount] = {
        {"Cursor.tga", 0, 0},        {"Loading.tga", -17, -10},      {"Cursor_battle.tga", -18, -17},
        {"Cursor_action.tga", 0, 0}, {"Cursor_enter.tga", -15, -17}, {"Cursor_move.tga", 0, 0},
        {"Inspect.tga", 0, 0},       {"Cursor_stop.tga", 0, 0}};
    MainRender->SetTextureDefaults(3, 1);
    for (size_t k = 0; k < CursorSprites.size(); ++k) {
        CursorSprites[k] = Image(CommonFolder() + "Cursors\\" + cursors[k].File);
        // Rows with a zero offset keep the position a new sprite starts with.
        if (cursors[k].X != 0 || cursors[k].Y != 0)
            Place(CursorSprites[k], cursors[k].X, cursors[k].Y);
    }
}

// Only forgets the indices; nothing is freed in the renderer. CursorSprites is left alone, as it
// belongs to the frame tick.
void ResetSharedResources() {
    HexCircleMesh = HexFlatArrowMesh = WayArrowMesh = -1;
    HexPartMeshes.fill(-1);
    SharedSprites = TSharedSprites{};
}
