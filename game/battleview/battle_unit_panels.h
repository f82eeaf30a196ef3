// game/battleview: the unit panels of the battle screen (1 the acting unit on the left, 2 the unit under
// the pointer or the last target on the right). A panel keeps the side and slot of its unit, never a
// reference into the battle state; panel 1 builds the action bar for its unit. The panels draw the
// unit's portrait in its side's frame, its health and attack (or mana) with their icons, and its health
// bar.
#pragma once

#include <array>
#include <cstdint>

struct TUnitPanel {
    int32_t Side = 0; // 0 when the panel is empty
    int32_t Slot = 0;
    int32_t Portrait = -1;   // a copy of the unit type's portrait, 120 x 138 (mirrored in panel 2)
    int32_t Frame = -1;      // one of the frame copies (not owned)
    int32_t HealthText = -1; // printed texts (owned)
    int32_t AttackText = -1;
    int32_t HealthLine = -1; // the green, red and grey lines of the health bar (not owned)
    int32_t WoundLine = -1;
    int32_t LostLine = -1;
    int32_t AttackIcon = -1; // not owned; -1 none
    int32_t HealthIcon = -1;
};
extern std::array<TUnitPanel, 2> UnitPanels;

// The pictures the battle window makes once for the panels and the turn queue: the frames (left and
// right copies of each side's frame, and the empty panels' frames), the health lines, the item slot
// background and the turn queue's decorations.
struct TUnitPanelArt {
    std::array<int32_t, 2> FrameLeft{-1, -1}; // side 1 ("slot_unit_large_01"), other sides ("_02")
    std::array<int32_t, 2> FrameRight{-1, -1};
    int32_t EmptyLeft = -1;
    int32_t EmptyRight = -1;
    int32_t HealthGreen = -1;
    int32_t HealthRed = -1;
    int32_t HealthGray = -1;
    int32_t SlotItem = -1;
    int32_t HealthIcon = -1; // "Charact_Health.tga" of the common icons
};
extern TUnitPanelArt UnitPanelArt;
// The panels and their pictures back to the start (the pictures go with the renderer).
void ResetUnitPanels();

inline constexpr int32_t PanelPortraitWidth = 120;
inline constexpr int32_t PanelPortraitHeight = 138;
// The panel texts' colour (black) and font role.
inline constexpr uint32_t PanelTextColor = 0xFF000000u;

// The panel sprites, the frames and the turn queue's decorations made (CreateBattleWindow); freed.
void CreateUnitPanels();
void FreeUnitPanels();

// Shows the unit (side, slot) in panel 1 or 2, or empties the panel when side or slot is -1; nothing
// once the battle is over, for side or slot 0, or when the panel shows the unit already and forced is
// false.
void ShowUnitPanel(int32_t panel, int32_t side, int32_t slot, bool forced);
// The health and attack (or mana) texts and icons of the panel's unit; nothing for an empty panel.
void UpdatePanelTexts(int32_t panel);
// Both panels empty (the battle left).
void ClearUnitPanels();
// Draws the panels (frame, portrait, icons, health bar and texts; an empty panel's frame).
void DrawUnitPanels();
// The attack icon of a unit: its weapon kind's bonus icon, else the "NoIcon" picture (a caster's is -1
// without a weapon kind).
int32_t PanelAttackIcon(uint8_t attackKind, uint8_t weaponKind);
