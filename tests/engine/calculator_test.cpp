/*
 * Checks the expression evaluator against tables of text and expected value, which ExpectTable
 * runs through EvaluateExpression. Valid input covers operators, number forms, constants and
 * functions; malformed input pins down which partial result survives. The last test uses a
 * TCalculator directly to see the state that an evaluation leaves behind.
 */
#include "engine/calculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr long double kPi = std::numbers::pi_v<long double>;

struct Case {
    const char* text;
    long double expected;
};

// Both sides are narrowed to double before the comparison, and a tolerance of 0 asks for equal
// values. A NaN row would fail here, since NaN is not near anything, so such cases are checked
// apart.
void ExpectTable(const Case* begin, const Case* end, long double tolerance) {
    for (const Case* c = begin; c != end; ++c)
        EXPECT_NEAR(static_cast<double>(EvaluateExpression(c->text)), static_cast<double>(c->expected),
                    static_cast<double>(tolerance))
            << "\"" << c->text << "\"";
}

TEST(Calculator, OperatorsAndPrecedence) {
    // Equal operators group from the left, powers too: 2^3^2 is (2^3)^2 = 64, not 2^9. A leading
    // minus binds tighter than the power, so -2^2 is (-2)^2 = 4.
    const Case cases[] = {
        {"1 + 2 * 3", 7},   {"(1 + 2) * 3", 9},  {"2*3^2", 36}, {"2^3^2", 64},
        {"10/4/5", 0.5L},   {"8-3-2", 3},        {"2*-3", -6},  {"-(2)", -2},
        {"-2^2", 4},        {"3-(-(4))", 7},     {"((7))", 7},  {"2^0.5", std::sqrt(2.0L)},
        {"9^-1", 1.0L / 9}, {"-8^(1/3)*0", NAN},
    };
    // The last row must stay the NaN case, because it is cut off from the table by position.
    const Case* last = std::end(cases) - 1;
    ExpectTable(std::begin(cases), last, 1e-15L);
    EXPECT_TRUE(std::isnan(EvaluateExpression(last->text)));
}

TEST(Calculator, NumbersAndConstants) {
    // The fractions here are exact in single precision, so they hold at this tight tolerance; 0.1
    // is not and is compared with 0.1f below.
    const Case cases[] = {
        {"1.5E+2", 150},
        {"2.5E-1", 0.25L},
        {"2.", 2},
        {".25", 0.25L},
        {"-.5", -0.5L},
        {"3.E1", 30},
        {"pi", kPi},
        {"e", std::numbers::e_v<long double>},
        {"2*PI", 2 * kPi},
        {"E^2", std::exp(2.0L)},
        {"sqrt(16)+pi", 4 + kPi},
        {" 1\t+\n2 ", 3},
    };
    ExpectTable(std::begin(cases), std::end(cases), 1e-15L);
    // Numbers in the text are read in single precision.
    EXPECT_EQ(EvaluateExpression("0.1"), static_cast<long double>(0.1f));
}

TEST(Calculator, Functions) {
    // INT and ROUND take halves to the even neighbour, and NOT flips bits (5 gives -6). LN, LOG
    // and SQRT give an argument outside their range back unchanged, while ARCSIN(2) is NaN.
    const Case cases[] = {
        {"INT(2.5)", 2},        {"INT(3.5)", 4},        {"ROUND(-2.5)", -2},      {"TRUNC(-2.7)", -2},
        {"FRAC(2.75)", 0.75L},  {"FRAC(-1.5)", -0.5L},  {"SIGN(0)", 1},           {"SIGN(-0.1)", -1},
        {"NOT(0)", -1},         {"NOT(5)", -6},         {"SAT(1.7)", 1},          {"SAT(-2)", 0},
        {"SAT(0.25)", 0.25L},   {"CROP(-3)", 0},        {"CROP(3)", 3},           {"INV(4)", -4},
        {"LN(-1)", -1},         {"LN(E)", 1},           {"LOG(1000)", 3},         {"LOG(0)", 0},
        {"SQRT(-4)", -4},       {"SQR(3)", 9},          {"SQRT(9)", 3},           {"ABS(-2)", 2},
        {"EXP(0)", 1},          {"COS(0)", 1},          {"SIN(PI/2)", 1},         {"TAN(PI/4)", 1},
        {"ARCTAN(1)", kPi / 4}, {"ARCSIN(1)", kPi / 2}, {"ARCSIN(0.5)", kPi / 6}, {"ARCCOS(1)", 0},
        {"ARCCOS(0)", kPi / 2}, {"sin(cos(0)-1)", 0},   {"2*SQR(1+2)", 18},
    };
    ExpectTable(std::begin(cases), std::end(cases), 1e-15L);
    EXPECT_TRUE(std::isnan(EvaluateExpression("ARCSIN(2)")));
}

TEST(Calculator, MalformedInputEndsTheScan) {
    // Sums finished before the break are kept and the broken term is dropped: 2+ gives 2, 1+X
    // gives 1, but 2**3 gives 0.
    const Case cases[] = {
        {"((1)", 0}, {"(1))", 0},  {")(", 0},    {"2+", 2},  {"3X+1", 0},  {"1+X", 1},
        {"", 0},     {"*5", 0},    {"SQR 3", 0}, {"COS", 0}, {"5 PIE", 0}, {"4*(", 0},
        {"1(2)", 0}, {"7)+(1", 7}, {"2**3", 0},  {"PI2", 0}, {"1+()", 1},
    };
    ExpectTable(std::begin(cases), std::end(cases), 0);
}

TEST(Calculator, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(EvaluateExpression(deep), 0);
    std::string shallow = std::string(50, '(') + "1" + std::string(50, ')');
    EXPECT_EQ(EvaluateExpression(shallow), 1);
}

TEST(Calculator, KeepsThePositionBehindWhatWasRead) {
    TCalculator calculator;
    // Evaluate has to run first, as it fills both fields: the text in capitals with a zero
    // character added, and the index of the X that stopped the scan.
    EXPECT_EQ(calculator.Evaluate("1+2x"), 1);
    EXPECT_EQ(calculator.expression, std::string("1+2X", 4) + '\0');
    EXPECT_EQ(calculator.position, 3);
}

} // namespace
