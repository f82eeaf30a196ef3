// The battle log's pending steps.
#include "game/battleview/battle_log.h"

#include <algorithm>
#include <array>

TBattleLog BattleLog;

namespace {

constexpr std::array<uint8_t, 3> MoveKinds = {2, 3, 32};
constexpr std::array<uint8_t, 8> LoneKinds = {1, 22, 27, 29, 36, 37, 48, 49};

template <size_t N> bool Among(const std::array<uint8_t, N>& kinds, uint8_t kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

void AddPendingLogStep(const TActionStep& step, int32_t due) {
    if (Among(MoveKinds, step.Kind))
        return;
    TActionStep copy = step;
    if (Among(LoneKinds, copy.Kind))
        copy.OtherSide = copy.OtherSlot = 0;
    auto free = std::find_if(BattleLog.Pending.begin(), BattleLog.Pending.end(),
                             [](const TPendingLogStep& entry) { return entry.Due == 0; });
    if (free == BattleLog.Pending.end())
        free = BattleLog.Pending.insert(BattleLog.Pending.end(), TPendingLogStep{});
    free->Step = copy;
    free->Due = due;
}

void ClearBattleLog() {
    BattleLog.Pending.clear();
}

void WriteDueLogLines(int32_t now) {
    for (TPendingLogStep& entry : BattleLog.Pending)
        if (entry.Due > 0 && entry.Due <= now)
            entry.Due = 0;
}
