// Readable step lists for the battle tests: one line per step (kind, unit, other unit, sequence, sub-kind,
// move byte and the non-zero parts of the change), and a comparison with the expected steps that prints
// both lists when they differ.
#pragma once

#include "game/battle/action_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// What a test expects of one step; Sequence and SubKind are compared as given.
struct TExpectedStep {
    uint8_t Kind;
    int32_t Side;
    int32_t Slot;
    int32_t Sequence;
    uint8_t SubKind = 0;
};

std::string FormatStep(const TActionStep& step);
std::string FormatSteps(const TActionList& list);
// Used by GoogleTest when it prints a step.
void PrintTo(const TActionStep& step, std::ostream* os);

// Kind, side, slot, sequence and sub-kind of every step, in order.
::testing::AssertionResult StepsAre(const TActionList& list, const std::vector<TExpectedStep>& expected);
