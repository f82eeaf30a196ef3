// Fuzz target of the expression evaluator: any bytes evaluate to some value without a fault. The
// evaluator never halts, so a halt would end the run as a finding.
#include "engine/calculator.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    volatile long double value = EvaluateExpression(text);
    (void)value;
    return 0;
}
