/*
 * Evaluates an arithmetic text by recursive descent. Evaluate prepares the text, then Expression
 * calls Term, Term calls Factor, and Factor comes back to Expression for parentheses and function
 * arguments. They share position, which moves past what has been used, so the caller decides from
 * the character it finds there. Bad input raises no error: a missing factor counts as 0 and the
 * scan stops at it.
 */
#include "engine/calculator.h"

#include "engine/math_vector.h"
#include "engine/records.h"
#include "engine/text.h"

#include <array>
#include <cmath>
#include <numbers>

using LD = long double;

namespace {

// Deeper nesting counts as a factor that is not there, so that no text can exhaust the stack.
constexpr int32_t kMaxDepth = 200;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// What may follow a number or a constant. The zero character that closes the expression passes as
// u <= 32. An opening parenthesis is not in the list, so the 2 in 2(3) is refused as a number.
bool IsTerminator(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u <= 32 || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' || c == '^';
}

// The index in this table is the case number in ApplyFunction, so the two must be changed
// together.
constexpr std::array<std::string_view, 21> kFunctionNames = {
    "ARCTAN", "COS",   "SIN",   "TAN",    "ABS",    "EXP",  "LN",  "LOG", "SQRT", "SQR", "INT",
    "FRAC",   "TRUNC", "ROUND", "ARCSIN", "ARCCOS", "SIGN", "NOT", "SAT", "INV",  "CROP"};

LD ArcSinExpression(LD x) {
    // For x = -1 the quotient is minus infinity and the result -pi/2; beyond 1 in size the root is
    // NaN.
    return std::atan(x / std::sqrt(1.0L - x * x));
}

LD ApplyFunction(int index, LD x) {
    constexpr LD halfPi = std::numbers::pi_v<LD> / 2.0L;
    switch (index) {
    case 0:
        return std::atan(x);
    case 1:
        return std::cos(x);
    case 2:
        return std::sin(x);
    case 3:
        // Where the function has no value the argument comes back unchanged, here as in LN, LOG
        // and SQRT: LN(-2) is -2.
        return std::cos(x) == 0.0L ? x : std::sin(x) / std::cos(x);
    case 4:
        return std::fabs(x);
    case 5:
        return std::exp(x);
    case 6:
        return x > 0.0L ? std::log(x) : x;
    case 7:
        return x > 0.0L ? std::log10(x) : x;
    case 8:
        return x >= 0.0L ? std::sqrt(x) : x;
    case 9:
        return x * x;
    case 10:
    case 13:
        // INT shares this case with ROUND, so it rounds instead of cutting off: INT(2.7) is 3.
        return RoundHalfEven(x);
    case 11:
        return x - std::trunc(x);
    case 12:
        return std::trunc(x);
    case 14:
        return x == 1.0L ? halfPi : ArcSinExpression(x);
    case 15:
        return x == 1.0L ? 0.0L : halfPi - ArcSinExpression(x);
    case 16:
        return x >= 0.0L ? 1.0L : -1.0L;
    case 17:
        // Bitwise complement of the whole part: NOT(5.9) is -6.
        return static_cast<LD>(~TruncToInt64(x));
    case 18:
        return x < 0.0L ? 0.0L : (x > 1.0L ? 1.0L : x);
    case 19:
        // INV changes the sign and is not the reciprocal: INV(4) is -4.
        return -x;
    case 20:
        return x < 0.0L ? 0.0L : x;
    default:
        return x;
    }
}

// The number text as gathered: the mantissa before an "E" goes through the shared single-precision
// reader, the exponent after it scales by a power of ten.
LD ConvertNumber(const std::string& text) {
    size_t e = text.find('E');
    if (e == std::string::npos)
        return TextToFloat(text);
    LD mantissa = TextToFloat(text.substr(0, e));
    int32_t exponent = TextToInt(text.substr(e + 1));
    // 1.5E3 gives 1.5 x 10^3 = 1500.
    return mantissa * std::pow(10.0L, static_cast<LD>(exponent));
}

} // namespace

char TCalculator::At(int32_t index) const {
    if (index < 1 || static_cast<size_t>(index) > expression.size())
        return '\0';
    return expression[static_cast<size_t>(index - 1)];
}

char TCalculator::Current() const {
    return At(position);
}

long double TCalculator::Evaluate(std::string_view text) {
    expression.clear();
    int32_t balance = 0;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u <= 32)
            continue;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c == '(')
            ++balance;
        else if (c == ')')
            --balance;
        expression.push_back(c);
    }
    // This compares totals, not order, so ")(" passes; Factor then finds nothing to take at the
    // first character and the result is 0.
    if (balance != 0)
        return 0.0L;
    expression.push_back('\0');
    position = 1;
    depth = 0;
    return Expression();
}

long double TCalculator::Expression() {
    LD value = Term();
    while (true) {
        char c = Current();
        if (c == '+') {
            ++position;
            value += Term();
        } else if (c == '-') {
            ++position;
            value -= Term();
        } else {
            return value;
        }
    }
}

long double TCalculator::Term() {
    LD value = Factor();
    while (true) {
        char c = Current();
        if (c == '*') {
            ++position;
            value *= Factor();
        } else if (c == '/') {
            ++position;
            value /= Factor();
        } else if (c == '^') {
            ++position;
            // The left operand is the whole term so far: 8/2^2 is (8/2)^2.
            value = PowerF(value, Factor());
        } else {
            return value;
        }
    }
}

long double TCalculator::Factor() {
    // A refused factor leaves both position and depth as they were.
    if (depth >= kMaxDepth)
        return 0.0L;
    ++depth;
    LD value = 0.0L;
    if (Current() == '(') {
        ++position;
        value = Expression();
        // The inner Expression stops at the closing parenthesis without using it.
        ++position;
    } else if (Number(value) || Constant(value)) {
        // taken
    } else if (int function = FunctionName(); function >= 0) {
        value = ApplyFunction(function, Expression());
        ++position;
    } else {
        // A sign before a parenthesis, a function or PI ends up here unused. In -(3) this factor
        // is 0, then Expression meets the sign and computes 0 - 3.
        value = 0.0L;
    }
    --depth;
    return value;
}

// A leading sign belongs to the number, which makes 2*-3 work and turns -2^2 into (-2)^2. On
// false, position and value are unchanged.
bool TCalculator::Number(long double& value) {
    int32_t start = position;
    char c = Current();
    if (!(c == '+' || c == '-' || c == '.' || IsDigit(c)))
        return false;

    std::string text;
    if (c == '.') {
        // The text is completed for the reader: .5 becomes 0.5, -.5 becomes -0.5 and 5. becomes
        // 5.0.
        text = "0.";
    } else {
        text.push_back(c);
        if ((c == '+' || c == '-') && At(position + 1) == '.')
            text.push_back('0');
    }
    ++position;
    bool hasExponent = false;
    while (true) {
        c = Current();
        if (IsDigit(c) || c == '.') {
            text.push_back(c);
            ++position;
        } else if (c == 'E') {
            if (!text.empty() && text.back() == '.')
                text.push_back('0');
            text.push_back('E');
            hasExponent = true;
            ++position;
            if (Current() == '+' || Current() == '-') {
                text.push_back(Current());
                ++position;
            }
        } else {
            break;
        }
    }
    if (!hasExponent && text.back() == '.')
        text.push_back('0');

    // In 2PI the number is followed by P and refused. Position must go back, as Factor tries
    // Constant and FunctionName from the same place.
    if (!IsTerminator(Current())) {
        position = start;
        return false;
    }
    value = ConvertNumber(text);
    return true;
}

bool TCalculator::Constant(long double& value) {
    if (Current() == 'P' && At(position + 1) == 'I' && IsTerminator(At(position + 2))) {
        position += 2;
        value = std::numbers::pi_v<LD>;
        return true;
    }
    // The terminator test keeps the E of EXP( from being taken as the constant.
    if (Current() == 'E' && IsTerminator(At(position + 1))) {
        position += 1;
        value = std::numbers::e_v<LD>;
        return true;
    }
    return false;
}

int TCalculator::FunctionName() {
    for (size_t i = 0; i < kFunctionNames.size(); ++i) {
        std::string_view name = kFunctionNames[i];
        bool match = true;
        for (size_t k = 0; k < name.size() && match; ++k)
            match = At(position + static_cast<int32_t>(k)) == name[k];
        // Requiring the parenthesis tells SQR from SQRT whatever their order in the table.
        if (match && At(position + static_cast<int32_t>(name.size())) == '(') {
            position += static_cast<int32_t>(name.size()) + 1;
            return static_cast<int>(i);
        }
    }
    return -1;
}

long double EvaluateExpression(std::string_view text) {
    TCalculator calculator;
    return calculator.Evaluate(text);
}
