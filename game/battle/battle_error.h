// The battle's exception: range faults inside the battle rules (a cell off the 7 x 6 grid, a side or a
// slot out of range) throw it; the callers that the battle's own rules name catch it at their boundary.
#pragma once

#include <stdexcept>
#include <string>

struct EBattleError : std::runtime_error {
    explicit EBattleError(const std::string& message) : std::runtime_error(message) {}
};
