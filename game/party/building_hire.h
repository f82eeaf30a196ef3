// The building window's hire band: nine recruit slots (one per active hire slot of the building, in
// order), each with the recruit's portrait, six parameter rows, up to 24 ability icons (the first 12
// shown), the number of recruits left, the price and a recruit button. Three slots are seen at once;
// the band scrolls with "sb_BarHire" and the mouse wheel.
#pragma once

#include "game/core/personage.h"
#include "game/party/pers_slot.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TGUI_Button;
class TGUI_GraphicWindow;
class TGUI_Label;
class TGUI_Object;

inline constexpr int32_t RecruitSlotCount = 9;
inline constexpr int32_t HireIconCount = 24;
inline constexpr int32_t HireIconsShown = 12;
// The width of a recruit's name, right of his recruit button.
inline constexpr int32_t HireNameWidth = 170;

struct TOneProp {
    std::unique_ptr<TGUI_Object> Icon; // Tag: the hint code
    std::unique_ptr<TGUI_Label> Value;
};

// What a hire slot's icon shows: an ability or a bonus (the bonus's picture), a spell or a spell's
// effect (the spell's picture).
enum class THireIconKind : uint8_t { None = 0, Ability = 1, Spell = 3, Bonus = 4, SpellEffect = 6 };

struct THireIcon {
    std::unique_ptr<TGUI_Object> Icon; // Sprite -1 while free
    THireIconKind Kind = THireIconKind::None;
    int32_t Id = -1;
    int32_t Value = -1;
};

struct THireUnit {
    int32_t UnitType = -1;
    int32_t Number = 0; // 1..9
    bool Visible = false;
    bool ButtonShown = false;
    int32_t UnitsLeft = 0;
    int32_t Price = 0;
    int32_t X = -1;
    int32_t Y = -1;
    int32_t SlotPicture = -1;
    TPersSlot Portrait;
    int32_t Building = 0;
    int32_t HireSlot = 0;
    std::array<TOneProp, 6> Props;
    std::unique_ptr<TGUI_Button> Button;
    std::unique_ptr<TGUI_Label> Caption;
    // The recruit's unit name above his portrait.
    std::unique_ptr<TGUI_Label> Name;
    std::unique_ptr<TGUI_Label> Count;
    std::unique_ptr<TGUI_Label> PriceLabel;
    int32_t PricePicture = -1;
    std::array<THireIcon, HireIconCount> Icons;
    int32_t NextIcon = 0;
    bool Random = false;
    TPersonage Preview{};
};

// The rows: health, attack, initiative, melee, ranged and magic defence.
constexpr int32_t HirePropCodes[6] = {-1, 0, -2, -3, -5, -4};

void CreateHireSlots(TGUI_GraphicWindow& window);
void DestroyHireSlots();
// Recruit slot 1..9; nullptr outside or before creation.
THireUnit* HireSlot(int32_t n);

void InitHireSlot(int32_t n);
void SetHireSlotVisible(int32_t n, bool on);
void HideHireSlot(int32_t n);
void HideHireSlots();
void PlaceHireSlot(int32_t n, int32_t x, int32_t y, bool show);
void ClipHireSlot(int32_t n, int32_t y);
void ClipHireSlotParts(int32_t n);
// mode 1: abilities, armour, shield and spells; mode 2: the bonus set.
void FillHireSlot(int32_t n, const TPersonage& personage, int32_t mode);
void AddHireBonusIcon(int32_t n, int32_t id, THireIconKind kind, int32_t value);
void ClearHireBonusIcons(int32_t n);
void DrawHireSlot(int32_t n);
// The hire tab filled from the current building's active hire slots.
void FillHireSlots();
// The active slots placed for the scroll position ("sb_BarHire"'s change handler too).
void LayoutHireSlots(TGUI_Object* sender = nullptr);
void DrawHireSlots();
// The recruit preview: the recruit the slot would make when active, else its unit type's template.
void GetHireSlotUnit(int32_t building, int32_t hireSlot, TPersonage& unit);
// Each slot's recruit button follows its refusal code (kept when keepButtons).
void ApplyHireButtons(bool keepButtons);
// The window opened: the band may switch to no tab once more when it finds no active slot.
void ResetHireBandOpening();
// A hire slot's count label after a hire ("x" and the units left).
void SetHireSlotCount(int32_t n, int32_t unitsLeft);
