// The playback of an executed action.
#include "game/battleview/battle_playback.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace {

// The step kinds after which the unit is out of the battle.
constexpr std::array<uint8_t, 4> LeavingKinds = {27, 37, 48, 49};

bool Leaves(const TActionStep& step) {
    return std::find(LeavingKinds.begin(), LeavingKinds.end(), step.Kind) != LeavingKinds.end();
}

} // namespace

std::vector<TComplexAction> GroupStepsByUnit(const TActionList& list) {
    std::vector<TComplexAction> groups;
    int32_t first = -1;
    for (const TActionStep& step : list) {
        auto found = std::find_if(groups.begin(), groups.end(), [&](const TComplexAction& group) {
            return group.Side == step.Side && group.Unit == step.Slot;
        });
        if (found == groups.end()) {
            groups.push_back(TComplexAction{step.Side, step.Slot, {}});
            found = groups.end() - 1;
        }
        TComplexAction& group = *found;
        if (step.SubKind != 0) {
            TActionStep chained = step;
            chained.Kind = step.SubKind;
            chained.Chained = 1;
            chained.SubKind = 0;
            group.Steps.push_back(chained);
            TActionStep after = step;
            after.Change = TUnitChange{};
            after.Sequence = std::abs(step.Sequence) + 1;
            after.SubKind = 0;
            group.Steps.push_back(after);
        } else {
            group.Steps.push_back(step);
        }
        bool actor = false;
        for (TActionStep& own : group.Steps)
            if (own.Sequence < 0) {
                own.Sequence = -own.Sequence;
                actor = true;
            }
        if (actor)
            first = static_cast<int32_t>(found - groups.begin());
        auto out = std::find_if(group.Steps.begin(), group.Steps.end(), Leaves);
        if (out != group.Steps.end())
            group.Steps.erase(out + 1, group.Steps.end());
    }
    if (first > 0)
        std::swap(groups[0], groups[static_cast<size_t>(first)]);
    return groups;
}
