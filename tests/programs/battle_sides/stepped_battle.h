// A placed battle fought step by step as the battle screen drives it: NextBattleStep chooses, the action
// is carried out and put on the timeline, until the battle is over or one actor repeats 50 times.
#pragma once

#include "game/battle/action_execution.h"
#include "game/battle/action_steps.h"
#include "game/battle/battle_state.h"
#include "game/battle/turn_flow.h"
#include "game/battle/visual_timeline.h"

#include <algorithm>
#include <cstdint>

struct TSteppedRun {
    int32_t Steps = 0;
    int32_t LongestRepeat = 0;
    int32_t Codes[256] = {};
};

// Fights the battle without the visual pauses; beforeStep(state) sees the state before every step.
template <typename TBeforeStep> TSteppedRun StepBattle(TBattleState& s, TBeforeStep&& beforeStep) {
    s.Visual = 0;
    s.BlockPause = 0;
    TSteppedRun r;
    TBattleAction action;
    TActionList list;
    int32_t side = 0;
    int32_t slot = 0;
    int32_t repeats = 0;
    while (s.BattleOver == 0 && r.Steps < 20000 && r.LongestRepeat < 50) {
        beforeStep(static_cast<const TBattleState&>(s));
        if (NextBattleStep(s, action)) {
            ++r.Codes[action.Code];
            ExecuteAction(s, action, list);
            QueueActionList(s, list, 0);
        }
        repeats = action.Army == side && action.Unit == slot ? repeats + 1 : 1;
        r.LongestRepeat = std::max(r.LongestRepeat, repeats);
        side = action.Army;
        slot = action.Unit;
        ++r.Steps;
    }
    return r;
}

inline TSteppedRun StepBattle(TBattleState& s) {
    return StepBattle(s, [](const TBattleState&) {});
}
