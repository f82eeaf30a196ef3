// game/battleview: the player's orders on the battle screen. The pick codes read back from the arena's
// two pick targets are decoded (only within their ranges), turned into a pick result with the arrow angle
// and, for a melee approach, the cell the unit strikes from; a click on the battlefield completes the
// proposal of the battle AI; the action bar's slots give the wait, retreat, stance and potion orders.
#pragma once

#include "game/battle/battle_state.h"

#include <array>
#include <cstdint>
#include <string>

class TGUI_Object;
class TIniFile;

// A decoded pick code. Kind 0: nothing (or a value outside every range); 1: a unit (side 1..2, slot of
// one of the side's units, ring piece 0..17, 0 for a body code); 2: a cell of the field.
enum : uint8_t { pkNothing = 0, pkUnit = 1, pkCell = 2 };
struct TPickCode {
    uint8_t Kind = pkNothing;
    int32_t Side = 0;
    int32_t Slot = 0;
    int32_t Piece = 0;
    TCellPos Cell;
};

// A body code of the unit pick target: side x 32 + slot.
TPickCode DecodeBodyCode(const TBattleState& state, uint32_t value);
// A ring code of the cell pick target: piece x 2048 + side x 32 + slot for a unit's ring, (column + 3) x
// 2048 + RingCellSide x 32 + row for a cell.
constexpr int32_t RingCellSide = 3;
TPickCode DecodeRingCode(const TBattleState& state, uint32_t value);

// The direction (1..6) of the neighbour from which a melee unit strikes a unit through a ring piece, and
// the pike's directions (1..6 the straight cells two away, 7..12 the cells between them).
inline constexpr std::array<int32_t, 18> SubHexDirections = {5, 5, 5, 6, 6, 6, 1, 1, 1,
                                                             2, 2, 2, 3, 3, 3, 4, 4, 4};
inline constexpr std::array<int32_t, 18> SubHexPikeDirections = {10, 5, 11, 11, 6, 12, 12, 1, 7,
                                                                 7,  2, 8,  8,  3, 9,  9,  4, 10};
// The arrow's angle about the vertical axis for a direction 1..18; 0 for none.
float DirectionArrowAngle(int32_t direction);

// Whether the acting unit approaches and strikes (a melee unit, or a levitating or punishing-fire unit
// with a close-range spell selected).
bool MakesMeleeApproach(const TBattleState& state, const TBattleAction& action);

// The pick result of the two read codes (0: nothing read) for the action's unit: (a, b) a unit (side,
// slot) or, with b < 0, the cell (-a - 3, -b); angle and fromCell for the strike. False when nothing
// valid lies under the pointer.
bool PickFieldTargetFrom(const TBattleState& state, const TBattleAction& action, uint32_t bodyCode,
                         uint32_t ringCode, int32_t& a, int32_t& b, float& angle, TCellPos& fromCell);
// The same for the pointer over the battle screen (the read-back copies of the pick targets); false
// unless the screen waits for the player's order (BattleTurnState 1).
bool PickFieldTarget(int32_t& a, int32_t& b, float& angle, TCellPos& fromCell);

// The order of a click with that pick: true when the action is complete (the state then goes to 2).
bool GiveClickOrder(TBattleState& state, TBattleAction& action, bool picked, int32_t a, int32_t b,
                    const TCellPos& fromCell);

// Action bar slot kinds and their orders.
enum : uint8_t { askNone = 0, askAbility = 1, askItem = 2, askStance = 3, askWait = 4, askRetreat = 5 };
// Completes the action for a wait, retreat, stance (number = index in the stance list) or item (number =
// belt entry) slot; false (nothing changed) for another kind or an entry outside its table.
bool GiveSlotOrder(TBattleState& state, TBattleAction& action, uint8_t kind, int32_t number);

// Forgets a camera drag begun with the right button (its start point and angles).
void ResetBattlefieldDrag();
// The battlefield widget's input: the click order, the hover (the unit's or cell's highlight and the
// right panel) and the right button's camera drag.
void BattlefieldMouseDown(TGUI_Object* widget);
void BattlefieldHover(TGUI_Object* widget);
void BattlefieldRightMouseDown(TGUI_Object* widget);
void BattlefieldHoldHover(TGUI_Object* widget);
void BattlefieldRightClick(TGUI_Object* widget);
// Connects the battlefield widget's events to the routines above.
void InstallBattlefieldOrders(TGUI_Object* field);

// The forecast hint of a change, from the "Hints" section of the texts document: the health change, the
// eight parameter changes, the mana change and the flags, joined by the line break "#\" (hash, backslash).
void FormatForecastText(const TUnitChange& change, TIniFile& texts, std::u16string& text);
