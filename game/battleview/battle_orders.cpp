// The player's orders on the battle screen: pick codes, the click order and the action bar's slot orders.
#include "game/battleview/battle_orders.h"

#include "engine/ini_file.h"
#include "engine/render_settings.h"
#include "game/arena/arena_scene.h"
#include "game/battle/action_steps.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_unit.h"
#include "game/battleview/battle_unit_panels.h"
#include "game/battleview/battle_view.h"
#include "game/core/bonus_spells.h"
#include "game/core/content_keywords.h"
#include "game/core/game_texts.h"
#include "game/party/info_popups.h"
#include "game/shell/event_log.h"
#include "game/shell/game_start.h"
#include "game/shell/hint_frames.h"
#include "game/shell/hint_texts.h"
#include "game/shell/scene_2d.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <algorithm>
#include <cstring>
#include <numbers>

namespace {

using B = TBonusType;

constexpr int32_t MeleeCode = acMelee;
constexpr int32_t MagicCode = acAbilityCell;
// Upper limit on ReachMap values for a unit that does not levitate: a cell counts as reachable at
// 666 or below. GiveClickOrder also takes over a step count only when it is below this number.
constexpr int32_t ReachWalk = 666;
constexpr int32_t ReachLevitating = 777;
// Pointer travel that turns the camera by one radian, so a drag of 75 pixels turns it by 0.5.
constexpr float DragPixelsPerRadian = 150.0f;

// Sides and slots count from 1. The unit count is capped at BattleSlotCount, so a larger count
// cannot admit a slot beyond it. The functions below check this before they call state.Unit.
bool UnitInSlot(const TBattleState& state, int32_t side, int32_t slot) {
    if (side < 1 || side > 2 || slot < 1)
        return false;
    const TBattleArmy& army = state.Army(side);
    return slot <= std::min(army.UnitCount, BattleSlotCount);
}

// The spell of the ability selected in the action (a spell book place 1..7), nullptr when none.
const TSpell* SelectedSpell(const TBattleState& state, const TBattleAction& action) {
    // Ability counts from 1 while the book's index counts from 0, so ability 3 reads
    // SpellBook[2][0]. An entry of zero or less means that the place holds no spell.
    if (action.Ability < 1 || action.Ability > 7 || !UnitInSlot(state, action.Army, action.Unit))
        return nullptr;
    const int32_t spell = state.Unit(action.Army, action.Unit).SpellBook[action.Ability - 1][0];
    return spell > 0 ? Spells.Find(spell) : nullptr;
}

// A null spell meets no condition, so the result of SelectedSpell can be passed in without a
// check.
bool SpellHasCondition(const TSpell* spell, TSpellTarget condition) {
    if (spell == nullptr)
        return false;
    for (uint8_t c : spell->Condition)
        if (c == Ord(condition))
            return true;
    return false;
}

// The reach value of the cell in a direction from the cell; false off the field.
bool CellInReach(const TBattleState& state, const TCellPos& from, int32_t direction, int32_t threshold,
                 TCellPos& out) {
    // Direction 0 means "none" and fails here, which callers rely on. The field test has to come
    // before the map is read below. Use out only when the result is true.
    if (direction < 1 || direction > 18 || !GetCellInDirection(state, from, direction, out) ||
        !IsCellOnField(out.X, out.Y))
        return false;
    return GetIntMapCell(state.ReachMap, out) <= threshold;
}

// Pointer position and camera angles at the moment the right button went down.
// BattlefieldHoldHover works from this fixed start instead of adding up small moves, so rounding
// does not build up during a drag.
struct TDrag {
    int32_t X = 0;
    int32_t Y = 0;
    float AngleX = 0.0f;
    float AngleY = 0.0f;
};
TDrag drag;

} // namespace

// The slot sits in bits 0 to 4 and the side in bits 5 to 10; a higher bit makes the value invalid.
// For example, 67 is 2 * 32 + 3, which is side 2, slot 3. Zero, bad values and slots without a
// unit give the default code, which callers tell apart by its Kind.
TPickCode DecodeBodyCode(const TBattleState& state, uint32_t value) {
    TPickCode code;
    if (value == 0 || value > 0xFFFF || (value >> 11) != 0)
        return code;
    const int32_t side = static_cast<int32_t>((value >> 5) & 63);
    const int32_t slot = static_cast<int32_t>(value & 31);
    if (!UnitInSlot(state, side, slot))
        return code;
    code.Kind = pkUnit;
    code.Side = side;
    code.Slot = slot;
    return code;
}

// Uses the body code's layout plus a third number in bits 11 to 15. With RingCellSide in the side
// bits the value names a field cell, otherwise a piece of the ring around a unit. Read as a unit
// code, 10307 is 5 * 2048 + 2 * 32 + 3: piece 5 around slot 3 of side 2.
TPickCode DecodeRingCode(const TBattleState& state, uint32_t value) {
    TPickCode code;
    if (value == 0 || value > 0xFFFF)
        return code;
    const int32_t high = static_cast<int32_t>(value >> 11);
    const int32_t side = static_cast<int32_t>((value >> 5) & 63);
    const int32_t low = static_cast<int32_t>(value & 31);
    if (side == RingCellSide) {
        // Columns are stored with 3 added so that negative ones fit into unsigned bits: a stored 1
        // is column -2. PickFieldTargetFrom uses the same offset when it returns a cell through a
        // and b.
        const int32_t column = high - 3;
        if (!IsCellOnField(column, low))
            return code;
        code.Kind = pkCell;
        code.Cell = TCellPos{column, low};
        return code;
    }
    // The piece later indexes the SubHex direction tables, so anything above 17 is refused here.
    if (high > 17 || !UnitInSlot(state, side, low))
        return code;
    code.Kind = pkUnit;
    code.Side = side;
    code.Slot = low;
    code.Piece = high;
    return code;
}

// Angles are in radians. Directions 1 to 6 lie 60 degrees apart starting at -30, and 13 to 18
// repeat them, so d and d + 12 share an angle. Directions 7 to 12 fill the gaps starting at 0. "No
// direction" also gives 0, so the angle alone does not tell whether a direction was found.
float DirectionArrowAngle(int32_t direction) {
    constexpr float pi = std::numbers::pi_v<float>;
    switch (direction) {
    case 1:
    case 13:
        return -pi / 6;
    case 2:
    case 14:
        return pi / 6;
    case 3:
    case 15:
        return pi / 2;
    case 4:
    case 16:
        return 5 * pi / 6;
    case 5:
    case 17:
        return -5 * pi / 6;
    case 6:
    case 18:
        return -pi / 2;
    case 7:
        return 0.0f;
    case 8:
        return pi / 3;
    case 9:
        return 2 * pi / 3;
    case 10:
        return pi;
    case 11:
        return -2 * pi / 3;
    case 12:
        return -pi / 3;
    default:
        return 0.0f;
    }
}

// True when the order needs a cell to act from beside the target. PickFieldTargetFrom uses the
// answer to decide whether to look for fromCell, and GiveClickOrder to decide whether to use it,
// so both have to ask this same function. A caster qualifies only with one of the two bonuses and
// a selected spell that has the cNearby condition.
bool MakesMeleeApproach(const TBattleState& state, const TBattleAction& action) {
    if (!UnitInSlot(state, action.Army, action.Unit))
        return false;
    const TPersonage& unit = state.Unit(action.Army, action.Unit);
    if (unit.MainAction == MeleeCode)
        return true;
    if (!HasBonus(unit, B::bLevitation) && !HasBonus(unit, B::tPunishingFire))
        return false;
    return SpellHasCondition(SelectedSpell(state, action), TSpellTarget::cNearby);
}

// On return, positive a and b are a unit's side and slot; otherwise they hold an empty cell in
// negated form. They can still name a unit when the result is false, and the hover and click
// handlers use that to recognise an enemy out of reach. fromCell is filled only for an approach
// that succeeds.
bool PickFieldTargetFrom(const TBattleState& state, const TBattleAction& action, uint32_t bodyCode,
                         uint32_t ringCode, int32_t& a, int32_t& b, float& angle, TCellPos& fromCell) {
    a = b = 0;
    angle = 0.0f;
    fromCell = TCellPos{};
    if (!UnitInSlot(state, action.Army, action.Unit))
        return false;
    const TPersonage& actor = state.Unit(action.Army, action.Unit);
    const TPickCode body = DecodeBodyCode(state, bodyCode);
    const TPickCode ring = DecodeRingCode(state, ringCode);
    const int32_t piece = ring.Kind == pkUnit ? ring.Piece : 0;

    if (body.Kind != pkUnit && ring.Kind != pkUnit) {
        // Nothing or a cell: only an ability that aims at an empty cell takes it.
        if (actor.MainAction == MagicCode && ring.Kind == pkCell &&
            SpellHasCondition(SelectedSpell(state, action), TSpellTarget::cEmpty)) {
            // The cell is negated, with the column offset added first, to keep it apart from
            // units: cell (4, 2) becomes a = -7, b = -2. GiveClickOrder and BattlefieldHover undo
            // this.
            a = -(ring.Cell.X + 3);
            b = -ring.Cell.Y;
            return true;
        }
        return false;
    }
    bool byBody = false;
    // The body wins when the ring under the pointer belongs to another unit or to none. The ring's
    // piece then says nothing about this target, which byBody records. When both name the same
    // unit the ring is used, because it also carries the side to approach from.
    if (body.Kind == pkUnit && (ring.Kind != pkUnit || ring.Side != body.Side || ring.Slot != body.Slot)) {
        a = body.Side;
        b = body.Slot;
        byBody = true;
    } else {
        a = ring.Side;
        b = ring.Slot;
    }
    bool result = true;
    int32_t direction = 0;
    // Without an approach the unit is accepted as it is, own side included, with angle 0 and an
    // empty fromCell. Whether the action may be used on it is left to the target map in
    // GiveClickOrder.
    if (MakesMeleeApproach(state, action)) {
        const int32_t threshold = HasBonus(actor, B::bLevitation) ? ReachLevitating : ReachWalk;
        if (a == action.Army)
            return false;
        const TCellPos target = UnitCell(state.Unit(a, b));
        const bool pike = HasBonus(actor, B::bPike);
        const int32_t directions = pike ? 18 : 6;
        TCellPos cell;
        if (pike) {
            // A pike tries two directions for one piece. A table value of 2 is tried as 14 first
            // and then as 2, and both share one arrow angle. A value above 6 is used unchanged
            // both times.
            const int32_t value = SubHexPikeDirections[static_cast<size_t>(piece)];
            direction = value <= 6 ? value + 12 : value;
            result = CellInReach(state, target, direction, threshold, cell);
            if (!result) {
                direction = value;
                result = CellInReach(state, target, direction, threshold, cell);
            }
        } else {
            direction = SubHexDirections[static_cast<size_t>(piece)];
            result = CellInReach(state, target, direction, threshold, cell);
        }
        // The piece does not belong to this target, so whatever it gave is dropped and the search
        // below chooses the cell.
        if (byBody)
            result = false;
        if (!result) {
            // Looks at the cells around the target, up to 18 for a pike and 6 otherwise. It counts
            // those within reach and keeps the one with the lowest value: reach for a caster, a
            // score of at least 1 for the rest. The comparison is strict, so on a tie the lower
            // direction stays.
            int32_t reachable = 0;
            int32_t onlyReachable = 0;
            int32_t kept = 0;
            int32_t keptValue = 0;
            const bool magic = actor.MainAction == MagicCode;
            for (int32_t d = 1; d <= directions; ++d) {
                TCellPos around;
                if (!GetCellInDirection(state, target, d, around) || !IsCellOnField(around.X, around.Y))
                    continue;
                const int32_t reach = GetIntMapCell(state.ReachMap, around);
                if (reach <= threshold) {
                    ++reachable;
                    onlyReachable = d;
                }
                const int32_t score = GetIntMapCell(state.ScoreMap, around);
                const bool passes = magic ? reach <= threshold : score >= 1;
                const int32_t value = magic ? reach : score;
                if (passes && (kept == 0 || value < keptValue)) {
                    kept = d;
                    keptValue = value;
                }
            }
            direction = 0;
            // A single reachable cell is taken even if the pointer was on another piece. With
            // several, only a hit on the body gets the kept cell. If directions 2 and 5 are
            // reachable with scores 4 and 3, the body gives 5, while a ring piece out of reach
            // gives no direction and the pick fails.
            if (reachable == 1) {
                direction = onlyReachable;
                result = true;
            } else if (byBody) {
                direction = kept;
                result = true;
            }
        }
        // The last word on the chosen direction. It refuses direction 0, and also a kept cell that
        // had a score but lies beyond the reach limit.
        if (!CellInReach(state, target, direction, threshold, cell))
            result = false;
        else
            fromCell = cell;
    }
    angle = DirectionArrowAngle(direction);
    return result;
}

namespace {

// The value of one texel of a read-back pick copy under the pointer (scaled to the pick size).
uint32_t ReadPickTexel(int32_t texture) {
    if (MainRender == nullptr || GuiWidth <= 0 || GuiHeight <= 0)
        return 0;
    const int32_t size = ArenaSceneSettings.PickingSize;
    // Scales GUI coordinates to the pick texture: with a GUI 1920 wide and a pick size of 512, x =
    // 960 reads texel 256. The product is formed in 64 bits so that it cannot overflow before the
    // division.
    const int32_t px = static_cast<int32_t>(static_cast<int64_t>(MouseState.GuiX) * size / GuiWidth);
    const int32_t py = static_cast<int32_t>(static_cast<int64_t>(MouseState.GuiY) * size / GuiHeight);
    // Only the first two bytes are used. The buffer starts at zero, and both decoders read zero as
    // nothing under the pointer.
    uint8_t bytes[16] = {};
    MainRender->Texture_ReadPixel(texture, px, py, bytes);
    uint16_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

// Outside AwaitsOrder this returns false with cleared outputs and reads no texture. Target 0 holds
// the body codes and target 1 the ring codes, and each needs its own decoder.
bool PickFieldTarget(int32_t& a, int32_t& b, float& angle, TCellPos& fromCell) {
    a = b = 0;
    angle = 0.0f;
    fromCell = TCellPos{};
    if (BattleTurnState != TBattleTurnState::AwaitsOrder || MainRender == nullptr || GuiWidth <= 0 ||
        GuiHeight <= 0)
        return false;
    const uint32_t body = ReadPickTexel(ArenaPickTargets[0]);
    const uint32_t ring = ReadPickTexel(ArenaPickTargets[1]);
    return PickFieldTargetFrom(BattleState, CurrentAction, body, ring, a, b, angle, fromCell);
}

// Returns true when the turn should go ahead with the action as it now stands; the caller then
// changes the turn state. A false result leaves the action untouched.
bool GiveClickOrder(TBattleState& state, TBattleAction& action, bool picked, int32_t a, int32_t b,
                    const TCellPos& fromCell) {
    if (!picked)
        return false;
    TCellPos orderCell;
    if (a > 0 && b > 0) {
        if (!UnitInSlot(state, a, b))
            return false;
        orderCell = UnitCell(state.Unit(a, b));
    } else {
        // Reverses the packing of PickFieldTargetFrom: a = -7, b = -2 is cell (4, 2) again.
        orderCell = TCellPos{-a - 3, -b};
    }
    if (!IsCellOnField(orderCell.X, orderCell.Y))
        return false;
    // The target map holds the action code that applies at each cell, and that code becomes the
    // order. acNone and acPass both mean that there is nothing to do there.
    const uint8_t t = GetByteMapCell(state.TargetMap, orderCell);
    if (t != acNone && t != acPass) {
        const bool unit = a > 0 && b > 0;
        action.TargetArmy = unit ? a : 0;
        action.TargetUnit = unit ? b : 0;
        action.Destination = fromCell;
        action.Code = t;
        if (MakesMeleeApproach(state, action)) {
            BuildActionForCell(state, state.ReachMap, fromCell, action);
            // ApproachSteps is read straight after BuildActionForCell. A value of 666 or more is
            // not copied, and a negative one is stored as 0 because the field is unsigned.
            if (state.ApproachSteps < ReachWalk)
                action.StepsToEnemy = static_cast<uint8_t>(std::max(state.ApproachSteps, 0));
        } else {
            action.TargetCell = orderCell;
        }
        return true;
    }
    // The clicked cell has no action. If any other cell has one, the click is ignored so that the
    // player can still aim; if none has, the action goes through unchanged.
    for (uint8_t code : state.TargetMap)
        if (code != acNone && code != acPass)
            return false;
    return true;
}

// Number is the 1-based place in the stance list or the belt; waiting and retreating ignore it. A
// place that is out of range or an unknown kind returns false before the action is changed.
bool GiveSlotOrder(TBattleState& state, TBattleAction& action, uint8_t kind, int32_t number) {
    if (!UnitInSlot(state, action.Army, action.Unit))
        return false;
    const TPersonage& unit = state.Unit(action.Army, action.Unit);
    switch (kind) {
    case askWait:
        action.Code = acWait;
        action.TargetArmy = action.TargetUnit = 0;
        action.TargetCell = TCellPos{};
        LogPlayerAction(action.Unit, 28, acWait);
        return true;
    case askRetreat:
        action.TargetCell = action.RetreatCell;
        action.Code = acRetreat;
        LogPlayerAction(action.Unit, 28, acRetreat);
        return true;
    case askStance:
        // Both the unit's own count and the limit of 6 apply: with 8 stances listed, number 7 is
        // still refused.
        if (number < 1 || number > std::min<int32_t>(unit.StanceListCount, 6))
            return false;
        action.Code = acStance;
        action.Stance = number;
        action.TargetArmy = action.TargetUnit = 0;
        action.TargetCell = TCellPos{};
        LogPlayerAction(action.Unit, 52, unit.StanceList[number - 1]);
        return true;
    case askItem: {
        if (number < 1 || number > std::min<int32_t>(unit.BeltCount, 4))
            return false;
        action.Code = acItem;
        action.Item = number;
        // The belt entry is a place number, and places 1 and 2 are read from Item[8] and Item[9]
        // for the log. Any other place still gives the order, but nothing is logged.
        const int32_t place = unit.Belt[number - 1];
        if (place >= 1 && place <= 2)
            LogPlayerAction(action.Unit, 29, unit.Item[7 + place]);
        return true;
    }
    default:
        return false;
    }
}

namespace {

// An enemy under the pointer (the pick names it even where it gives no order) that the acting unit can
// do nothing against this turn: the target map holds no action at its cell.
bool EnemyOutOfReach(const TBattleState& state, const TBattleAction& action, int32_t side, int32_t slot) {
    if (side <= 0 || slot <= 0 || side == action.Army || !UnitInSlot(state, side, slot))
        return false;
    const uint8_t t = GetByteMapCell(state.TargetMap, UnitCell(state.Unit(side, slot)));
    return t == acNone || t == acPass;
}

// The player is told that the enemy under the pointer cannot be reached.
void ShowOutOfReachHint() {
    THint& hint = SharedHint();
    ClearHint(hint, 1, 0);
    std::u16string text;
    TextsIni.SelectSection("Hints");
    GetLocalizedText(TextsIni, "Target_OutOfReach", text);
    ShowTextHint(hint, text, HintFont());
    PinHint(hint);
}

} // namespace

void BattlefieldMouseDown(TGUI_Object*) {
    int32_t a = 0;
    int32_t b = 0;
    float angle = 0.0f;
    TCellPos from;
    bool picked = PickFieldTarget(a, b, angle, from);
    // A click on an enemy out of reach counts as a click on a target without an action: when the unit has
    // nothing at all to aim at, it carries out the proposed move; otherwise the hint says why nothing
    // happens.
    if (!picked && BattleTurnState == TBattleTurnState::AwaitsOrder &&
        EnemyOutOfReach(BattleState, CurrentAction, a, b)) {
        picked = true;
        from = TCellPos{};
        ShowOutOfReachHint();
    }
    // PickFieldTarget fails in every state but AwaitsOrder, so a click at another time cannot
    // change the order or the turn state.
    if (GiveClickOrder(BattleState, CurrentAction, picked, a, b, from))
        BattleTurnState = TBattleTurnState::OrderGiven;
}

namespace {

// Narrower than MakesMeleeApproach: the target has to be on side 2, and levitation counts only
// together with Terrible or pTerrible. An approach can therefore be valid without an arrow being
// shown.
bool ShowsDirectionArrow(const TBattleState& state, const TBattleAction& action, int32_t targetSide) {
    if (targetSide != 2 || !UnitInSlot(state, action.Army, action.Unit))
        return false;
    const TPersonage& unit = state.Unit(action.Army, action.Unit);
    if (unit.MainAction == MeleeCode)
        return true;
    if (HasBonus(unit, B::tPunishingFire) &&
        SpellHasCondition(SelectedSpell(state, action), TSpellTarget::cNearby))
        return true;
    return HasBonus(unit, B::bLevitation) && (HasBonus(unit, B::Terrible) || HasBonus(unit, B::pTerrible));
}

bool ForecastFor(TBattleState& state, const TBattleAction& action, int32_t side, int32_t slot,
                 const TCellPos& fromCell, TUnitChange& change) {
    change = TUnitChange{};
    if (!UnitInSlot(state, action.Army, action.Unit) || !UnitInSlot(state, side, slot))
        return false;
    const TPersonage& actor = state.Unit(action.Army, action.Unit);
    // A forecast leaves its target as the state's acting unit; the order being chosen keeps the state's.
    const auto actingArmy = state.ActingArmy;
    const auto actingUnit = state.ActingUnit;
    // A caster with a selected ability is forecast on the unit itself. Everything else, including
    // a caster with no ability selected, is forecast from the cell it would act from.
    if (actor.MainAction == MagicCode && action.Ability >= 1 && action.Ability <= 7)
        ForecastOnUnit(state, action.Army, action.Unit, change, action.Ability, slot, side);
    else
        ForecastOnCell(state, action.Army, action.Unit, change, fromCell, slot, side);
    state.ActingArmy = actingArmy;
    state.ActingUnit = actingUnit;
    return true;
}

} // namespace

void BattlefieldHover(TGUI_Object*) {
    int32_t a = 0;
    int32_t b = 0;
    float angle = 0.0f;
    TCellPos from;
    const bool picked = PickFieldTarget(a, b, angle, from);
    // An enemy that the acting unit cannot reach is still shown in the panel, with a hint that says so.
    const bool outOfReach =
        BattleTurnState == TBattleTurnState::AwaitsOrder && EnemyOutOfReach(BattleState, CurrentAction, a, b);
    const bool unit = (picked && a > 0 && b > 0) || outOfReach;
    bool arrowChanged = false;
    // This case is tested before picked because the two can overlap: without an approach the pick
    // accepts any unit, even one whose cell has no action in the target map.
    if (outOfReach) {
        HoverCell(0, 0);
        HoverUnit(a, b);
        arrowChanged = ShowDirectionArrow(false, 0.0f, from);
        ShowOutOfReachHint();
    } else if (!picked) {
        HoverUnit(0, 0);
        HoverCell(0, 0);
        arrowChanged = ShowDirectionArrow(false, 0.0f, from);
        ResetTutorialHint(SharedHint());
    } else if (!unit) {
        HoverUnit(0, 0);
        HoverCell(-a - 3, -b);
    } else {
        HoverCell(0, 0);
        HoverUnit(a, b);
        arrowChanged = ShowDirectionArrow(ShowsDirectionArrow(BattleState, CurrentAction, a), angle, from);
        // Positive a and b come from the pick decoders, which have already checked the slot, so
        // the unit can be read directly.
        const uint8_t t = GetByteMapCell(BattleState.TargetMap, UnitCell(BattleState.Unit(a, b)));
        if (BattleTurnState == TBattleTurnState::AwaitsOrder && t != acNone && t != acPass) {
            TUnitChange change;
            if (ForecastFor(BattleState, CurrentAction, a, b, from, change)) {
                THint& hint = SharedHint();
                ClearHint(hint, 1, 0);
                std::u16string text;
                FormatForecastText(change, TextsIni, text);
                ShowTextHint(hint, text, HintFont());
                PinHint(hint);
            }
        }
        if (BattleTurnState != TBattleTurnState::AwaitsOrder)
            ResetTutorialHint(SharedHint());
    }
    // The passes are redrawn only when the arrow really changed, so a resting pointer asks for no
    // new work.
    if (arrowChanged)
        RefreshPasses = PreparePipe = true;
    if (BattleTurnState == TBattleTurnState::AwaitsOrder)
        ShowUnitPanel(2, unit ? a : -1, unit ? b : -1, false);
}

// Only the body under the pointer opens the unit's popup, and only while an order is awaited. In
// that case no drag starts; in all others the press begins to turn the camera.
void BattlefieldRightMouseDown(TGUI_Object*) {
    if (BattleTurnState == TBattleTurnState::AwaitsOrder) {
        const TPickCode body = DecodeBodyCode(BattleState, ReadPickTexel(ArenaPickTargets[0]));
        if (body.Kind == pkUnit) {
            ShowPersonageInfo("ARENA", MouseState.GuiX, MouseState.GuiY,
                              BattleState.Unit(body.Side, body.Slot));
            return;
        }
    }
    // The drag counts the pointer's own pixels, whatever the GUI's scale.
    CameraDragActive = 1;
    drag.X = MouseState.X;
    drag.Y = MouseState.Y;
    drag.AngleX = SceneInfo.Angle_X;
    drag.AngleY = SceneInfo.Angle_Y;
}

void BattlefieldHoldHover(TGUI_Object*) {
    if (CameraDragActive == 0)
        return;
    if (MouseState.X == drag.X && MouseState.Y == drag.Y)
        return;
    // Moving the pointer up by 75 pixels adds 0.5 radian to Angle_X, and moving it right by 75
    // takes 0.5 from Angle_Y, both counted from the angles saved at the press.
    SceneInfo.Angle_X = drag.AngleX + static_cast<float>(drag.Y - MouseState.Y) / DragPixelsPerRadian;
    SceneInfo.Angle_Y = drag.AngleY + static_cast<float>(drag.X - MouseState.X) / DragPixelsPerRadian;
    BattleCameraChanged = true;
}

void BattlefieldRightClick(TGUI_Object*) {
    CameraDragActive = 0;
}

// The flag is cleared along with the saved start, because BattlefieldHoldHover would otherwise
// turn the camera from angles of zero.
void ResetBattlefieldDrag() {
    CameraDragActive = 0;
    drag = TDrag{};
}

// The three right-button handlers depend on each other: the press starts the drag, the hold turns
// the camera, and the click ends it.
void InstallBattlefieldOrders(TGUI_Object* field) {
    if (field == nullptr)
        return;
    field->OnMouseDown = BattlefieldMouseDown;
    field->OnHover = BattlefieldHover;
    field->OnRightMouseDown = BattlefieldRightMouseDown;
    field->OnHoldHover = BattlefieldHoldHover;
    field->OnRightClick = BattlefieldRightClick;
}

// Builds the text in a fixed order: health, the eight parameters, mana, then the special results.
// Zero values are left out, so a change without any effect gives an empty text.
void FormatForecastText(const TUnitChange& change, TIniFile& texts, std::u16string& text) {
    static constexpr const char* ParamNames[8] = {"Health",          "Initiative",  "AttackMelee",
                                                  "AttackBow",       "SpellPower",  "MeleeDefense",
                                                  "DistanceDefense", "MagicDefense"};
    const std::u16string lineBreak = u"#\\";
    // A plus sign is added by hand because to_string writes only the minus. The digits are plain
    // ASCII, so they can be widened one character at a time.
    auto number = [](int64_t n, bool sign) {
        std::string digits = std::to_string(n);
        if (sign && n > 0)
            digits = "+" + digits;
        return std::u16string(digits.begin(), digits.end());
    };
    auto key = [&](std::string_view name) {
        std::u16string value;
        GetLocalizedText(texts, name, value);
        return value;
    };
    // The section has to be selected before key is first called, since key looks names up in the
    // current section. It stays selected in the caller's file afterwards.
    texts.SelectSection("Hints");
    text.clear();
    if (change.HealthDelta > 0)
        text = key("Health_Inc") + u" " + number(change.HealthDelta, true);
    else if (change.HealthDelta < 0)
        text = key("Health_Dec") + u" " + number(change.HealthDelta, false);
    // ParamNames follows the index order of ParamDelta, so the two have to change together. Index
    // 1 with a delta of 2 gives the "Initiative_Title" text followed by +2.
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t delta = change.ParamDelta[i];
        if (delta == 0)
            continue;
        if (!text.empty())
            text += lineBreak;
        text += key(std::string(ParamNames[i]) + "_Title") + u" " + number(delta, true);
    }
    // Mana is shown as a size without a sign, since the text itself tells loss from gain: -4 is
    // written as "= 4". The value is widened before it is negated so that the lowest 32-bit number
    // would not overflow.
    if (change.ManaDelta < 0)
        text +=
            lineBreak + key("Spell_Dec") + u" = " + number(-static_cast<int64_t>(change.ManaDelta), false);
    else if (change.ManaDelta > 0)
        text += lineBreak + key("Spell_Inc") + u" = " + number(change.ManaDelta, false);
    if (change.PutOut != 0)
        text += lineBreak + key("Target_Defeated");
    if (change.ShieldStop != 0)
        text += lineBreak + key("Shield_Full_Block");
    if (change.NoEffect != 0)
        text += lineBreak + key("Physically_Invulnerable");
    // The lines from mana onwards put the break in front without checking for earlier text. When
    // one of them comes first, the leading break is removed here.
    if (text.starts_with(lineBreak))
        text.erase(0, lineBreak.size());
}
