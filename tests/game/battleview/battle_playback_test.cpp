// Grouping an action's steps by unit: second codes chained, the actor's group first, nothing shown after
// a unit leaves the battle.
#include "game/battleview/battle_playback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Turns small step lists into groups and compares a one-line text of the result with the expected
// one. A negative sequence marks the acting unit, whose group goes first; the others keep the
// order in which they appeared. The change of -7 given to all steps built here lets the text
// reveal which step lost it. A second code becomes a chained step that takes the change, and the
// first code follows one group later without it.
TActionStep Step(int32_t side, int32_t slot, uint8_t kind, int32_t sequence, uint8_t subKind = 0) {
    TActionStep step;
    step.Side = side;
    step.Slot = slot;
    step.Kind = kind;
    step.Sequence = sequence;
    step.SubKind = subKind;
    step.Change.HealthDelta = -7;
    return step;
}

// "side:slot kind/sequence[c]" for each step, groups separated by " | ".
std::string Describe(const std::vector<TComplexAction>& groups) {
    std::string out;
    for (const TComplexAction& group : groups) {
        if (!out.empty())
            out += " | ";
        out += std::to_string(group.Side) + ":" + std::to_string(group.Unit);
        for (const TActionStep& step : group.Steps) {
            out += " " + std::to_string(step.Kind) + "/" + std::to_string(step.Sequence);
            if (step.Chained != 0)
                out += "c";
            // Steps start with a nonzero change, so "-" can only mean that grouping cleared it, as
            // in "12/3c 30/4-".
            if (step.Change.HealthDelta == 0)
                out += "-";
        }
    }
    return out;
}

// A leaving step ends only its own unit's group: after 2:1 leaves with 37, unit 2:2 still gets its
// steps.
TEST(GroupStepsByUnit, Table) {
    struct Case {
        const char* Name;
        TActionList Steps;
        const char* Expected;
    };
    const Case cases[] = {
        {"empty", {}, ""},
        {"one unit keeps its order", {Step(1, 2, 4, 1), Step(1, 2, 5, 3)}, "1:2 4/1 5/3"},
        {"the actor's group moves first",
         {Step(2, 1, 30, 1), Step(1, 3, 2, -1), Step(1, 3, 4, -3), Step(2, 2, 30, 3)},
         "1:3 2/1 4/3 | 2:1 30/1 | 2:2 30/3"},
        {"the actor already first stays", {Step(1, 1, 4, -1), Step(2, 1, 30, 1)}, "1:1 4/1 | 2:1 30/1"},
        {"a second code is chained, then the step one group later without its change",
         {Step(2, 1, 30, 3, 12)},
         "2:1 12/3c 30/4-"},
        {"an actor's second code counts from the positive group", {Step(1, 1, 4, -5, 9)}, "1:1 9/5c 4/6-"},
        {"nothing after a death step",
         {Step(2, 1, 30, 1), Step(2, 1, 27, 1), Step(2, 1, 30, 3)},
         "2:1 30/1 27/1"},
        {"each leaving kind cuts",
         {Step(2, 1, 37, 1), Step(2, 1, 4, 3), Step(2, 2, 48, 1), Step(2, 2, 4, 3), Step(2, 3, 49, 1),
          Step(2, 3, 4, 3)},
         "2:1 37/1 | 2:2 48/1 | 2:3 49/1"},
        {"a chained death cuts the copy after it", {Step(2, 1, 30, 1, 27)}, "2:1 27/1c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(GroupStepsByUnit(c.Steps)), c.Expected) << c.Name;
}

} // namespace
