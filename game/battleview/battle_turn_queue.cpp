// The turn queue of the battle screen.
#include "game/battleview/battle_turn_queue.h"

#include "engine/render_settings.h"
#include "game/battle/ai_maps.h"
#include "game/battle/battle_state.h"
#include "game/battle/visual_timeline.h"
#include "game/battleview/battle_view.h"
#include "game/party/pers_slot.h"
#include "gui/gui.h"
#include "render/render_device.h"
#include "render/render_glue.h"

#include <algorithm>
#include <cmath>
#include <utility>

// Keeps one entry per unit and turns the order of action into a gliding column of portraits.
// RebuildTurnQueue refreshes the scores, sorts the entries and sets their targets;
// AnimateTurnQueue then moves and draws them by the battle clock, from the start point and time
// stored in each entry. Sorting changes the positions in this vector, so units are found by Side
// and Slot, not by index. Each entry owns its widget, which travels with it through the swaps.
std::vector<TTurnQueueEntry> TurnQueue;

namespace {

// The side is tested first because Army is asked only for 1 or 2; the count is capped at
// BattleSlotCount.
bool UnitExists(int32_t side, int32_t slot) {
    return side >= 1 && side <= 2 && slot >= 1 &&
           slot <= std::min(BattleState.Army(side).UnitCount, BattleSlotCount);
}

void PlaceWidget(TTurnQueueEntry& e, int32_t x, int32_t y) {
    e.X = x;
    e.Y = y;
    if (e.Widget)
        SetSlotWidgetPos(*e.Widget, x, y);
}

int32_t Round(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

// Finds the unit's entry and rescores it, or builds a new one with its icon and health bar. It
// neither sorts nor places anything, so a change shows in the column only after RebuildTurnQueue.
void UpdateTurnQueueEntry(int32_t side, int32_t slot) {
    if (!UnitExists(side, slot))
        return;
    const TPersonage& unit = BattleState.Unit(side, slot);
    for (TTurnQueueEntry& e : TurnQueue) {
        if (e.Side != side || e.Slot != slot)
            continue;
        if (unit.CurHits > 0) {
            // Computed in 64 bits and clamped, so a far ReadyTurn cannot overflow the score. With
            // ReadyTurn 7 and CurTurn 5 the order score loses 2 * 100000.
            const int64_t turns = static_cast<int64_t>(unit.ReadyTurn) - BattleState.CurTurn;
            e.Score = static_cast<int32_t>(std::clamp<int64_t>(
                ActorOrderScore(BattleState, side, slot) - turns * ScorePerTurn, INT32_MIN, INT32_MAX));
        } else {
            // The entry is kept, since erasing it would make the next rebuild create a new
            // portrait for the dead unit.
            e.Visible = false;
            e.Score = DeadUnitScore;
            if (e.Widget)
                SetSlotWidgetEnabled(*e.Widget, false);
        }
        return;
    }
    TTurnQueueEntry e;
    e.Side = side;
    e.Slot = slot;
    e.Widget = std::make_unique<TPersSlot>();
    CreatePersonageIcon(*e.Widget, dynamic_cast<TGUI_GraphicWindow*>(Battle_Window), PersSlotBattle);
    CreateHealthBar(*e.Widget, &unit, side, 0, 0, slot);
    if (e.Widget->Region) {
        // Packs both numbers into one: side 2, slot 5 gives 69. Slots must stay below 32 for the
        // value to be unique.
        e.Widget->Region->Tag = side * 32 + slot;
        e.Widget->Region->OnEnter = TurnQueueEnter;
        // The portraits lie over the battlefield widget, which covers the whole screen.
        if (auto* window = dynamic_cast<TGUI_GraphicWindow*>(Battle_Window))
            window->SendToBack(e.Widget->Region.get());
    }
    e.Visible = true;
    e.SlideIn = true;
    e.Score = ActorOrderScore(BattleState, side, slot);
    e.Place = 1000000;
    TurnQueue.push_back(std::move(e));
}

void RebuildTurnQueue() {
    if (BattleState.BattleOver != 0)
        return;
    for (int32_t side : {ScreenOwnSide, ScreenEnemySide}) {
        if (side < 1 || side > 2)
            continue;
        for (int32_t slot = 1; slot <= std::min(BattleState.Army(side).UnitCount, BattleSlotCount); ++slot)
            UpdateTurnQueueEntry(side, slot);
    }
    SortTurnQueue(0, static_cast<int32_t>(TurnQueue.size()) - 1);
    const int32_t now = BattleTimeMs();
    int32_t i = 0;
    for (TTurnQueueEntry& e : TurnQueue) {
        if (!e.Visible)
            continue;
        e.TargetX = 4;
        // The first portrait has a place of its own at 46; the next ones stand at 198, 300, 402,
        // in steps of 102. Invisible entries do not advance i, so the dead leave no gaps.
        e.TargetY = i == 0 ? 46 : 96 + 102 * i;
        // Compares with the place from the last rebuild, so it must run before Place is
        // overwritten. A unit going from 0 to 3 slides in anew; one going from 2 to 1 glides up.
        if (e.Place < i)
            e.SlideIn = true;
        // The glide starts from where the portrait stands now, so a rebuild in mid-glide causes no
        // jump. For entries that slide in, AnimateTurnQueue sets the start.
        if (!e.SlideIn) {
            e.StartX = e.X;
            e.StartY = e.Y;
            e.StartTime = now;
        }
        e.Place = i;
        ++i;
    }
}

void SwapTurnQueueEntries(int32_t i, int32_t j) {
    if (i == j)
        return;
    std::swap(TurnQueue[static_cast<size_t>(i)], TurnQueue[static_cast<size_t>(j)]);
}

// Quicksort with the middle entry as pivot, which splits an already sorted queue evenly. Scores 3,
// 9, 5 become 9, 3, 5 after the pivot swap, then 9, 5, 3. Equal scores may change places. An empty
// queue arrives as last = -1 and returns at once.
void SortTurnQueue(int32_t first, int32_t last) {
    if (first < 0 || last >= static_cast<int32_t>(TurnQueue.size()) || first >= last)
        return;
    auto score = [](int32_t k) { return TurnQueue[static_cast<size_t>(k)].Score; };
    if (last - first == 1) {
        if (score(first) < score(last))
            SwapTurnQueueEntries(first, last);
        return;
    }
    SwapTurnQueueEntries(first, first + (last - first) / 2);
    const int32_t pivot = score(first);
    int32_t store = first;
    // Entries first + 1 .. store hold the scores above the pivot; the swap after the loop puts the
    // pivot between the two parts.
    for (int32_t k = first + 1; k <= last; ++k)
        if (score(k) > pivot)
            SwapTurnQueueEntries(++store, k);
    SwapTurnQueueEntries(first, store);
    SortTurnQueue(first, store - 1);
    SortTurnQueue(store + 1, last);
}

void AnimateTurnQueue() {
    const int32_t now = BattleTimeMs();
    for (TTurnQueueEntry& e : TurnQueue) {
        if (!e.Visible)
            continue;
        // Only sets the starting point; the portrait is drawn and moved from the next call on.
        if (e.SlideIn) {
            PlaceWidget(e, QueueSlideInX, e.TargetY);
            e.StartX = QueueSlideInX;
            e.StartY = e.TargetY;
            e.StartTime = now;
            e.SlideIn = false;
            continue;
        }
        if (e.X != e.TargetX || e.Y != e.TargetY) {
            const double dx = e.TargetX - e.StartX;
            const double dy = e.TargetY - e.StartY;
            // Five milliseconds a pixel: the 124 pixels from -120 to 4 take 620 ms, and after 310
            // ms X is -58. A zero length counts as finished, which avoids a division by zero.
            const int32_t length = Round(std::sqrt(dx * dx + dy * dy) * 5.0);
            const double t = length > 0 ? static_cast<double>(now - e.StartTime) / length : 1.0;
            if (t >= 1.0)
                PlaceWidget(e, e.TargetX, e.TargetY);
            else
                PlaceWidget(e, e.StartX + Round(t * dx), e.StartY + Round(t * dy));
        }
        if (e.Widget && e.Y < GuiHeight)
            DrawSlotWidget(*e.Widget, 0, 0);
    }
}

void TurnQueueEnter(TGUI_Object* widget) {
    // Without this test a null widget would match an entry whose Region is empty.
    if (widget == nullptr)
        return;
    for (const TTurnQueueEntry& e : TurnQueue)
        if (e.Widget && e.Widget->Region.get() == widget) {
            HoverUnit(e.Side, e.Slot);
            return;
        }
}

// The widgets and text sprites are released before the vector is cleared, because the entries hold
// the only references to them used here.
void ClearTurnQueue() {
    for (TTurnQueueEntry& e : TurnQueue) {
        if (e.Widget)
            FreeSlotWidget(*e.Widget);
        if (e.TextSprite >= 0 && MainRender != nullptr && MainRender->Sprite_Get(e.TextSprite) != nullptr)
            MainRender->Sprite_Delete(e.TextSprite);
    }
    TurnQueue.clear();
}

void ResetTurnQueue() {
    ClearTurnQueue();
}
