// game/battleview: the turn queue of the battle screen, a column of portraits along the left edge in the
// order in which the units will act. Each unit that has appeared in the battle keeps an entry (a dead
// unit's entry stays, invisible); the queue is sorted by the units' order scores and its portraits glide
// to their places at 0.2 pixel a millisecond, a unit that moved down the order sliding in from the left.
#pragma once

#include "game/party/pers_slot.h"

#include <cstdint>
#include <memory>
#include <vector>

class TGUI_Object;

struct TTurnQueueEntry {
    int32_t Place = 1000000; // the index after the last sort; 1,000,000 when new
    std::unique_ptr<TPersSlot> Widget;
    int32_t Side = 0;
    int32_t Slot = 0;
    bool Visible = true;
    bool SlideIn = true;
    int32_t Score = 0;
    int32_t TextSprite = -1;
    int32_t TargetX = 0;
    int32_t TargetY = 0;
    int32_t StartX = 0;
    int32_t StartY = 0;
    int32_t StartTime = 0;
    // Where the widget stands now.
    int32_t X = 0;
    int32_t Y = 0;
};
extern std::vector<TTurnQueueEntry> TurnQueue;

// The score a dead unit's entry gets, and how much a turn further away lowers a score.
inline constexpr int32_t DeadUnitScore = -100000000;
inline constexpr int32_t ScorePerTurn = 100000;
// Where a portrait slides in from.
inline constexpr int32_t QueueSlideInX = -120;

// Adds an entry for a unit that has none, or refreshes the score (and the visibility) of its entry.
void UpdateTurnQueueEntry(int32_t side, int32_t slot);
// Every unit's entry refreshed (the screen's own side first), the queue sorted and the visible entries
// given their places; nothing once the battle is over.
void RebuildTurnQueue();
// The partition sort of entries first..last on the score, highest first.
void SortTurnQueue(int32_t first, int32_t last);
void SwapTurnQueueEntries(int32_t i, int32_t j);
// Moves (and draws) the visible entries for the time now.
void AnimateTurnQueue();
// OnEnter of a portrait: the unit's hover highlight.
void TurnQueueEnter(TGUI_Object* widget);
// Every entry's widget and text freed; the queue empty.
void ClearTurnQueue();

// Test support: the queue emptied.
void ResetTurnQueue();
