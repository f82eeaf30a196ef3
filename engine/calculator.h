// The expression evaluator of window layouts: numbers, PI and E, + - * / ^, parentheses and 21 named
// functions, in extended precision. Re-entrant: each call makes its own TCalculator.
//
// Grammar (left-associative): Expression = Term {("+" | "-") Term}; Term = Factor {("*" | "/" | "^")
// Factor}, so multiplication, division and power share one level (2*3^2 is 36). Letters are taken in
// upper case and blanks dropped first. Unbalanced parentheses give 0; anything that is no factor gives 0
// for that factor and ends the scan, the value so far being the result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TCalculator {
public:
    long double Evaluate(std::string_view text);

    // 1-based index of the current character in the expression.
    int32_t position = 1;
    // The prepared input, followed by one zero character.
    std::string expression;

private:
    long double Expression();
    long double Term();
    long double Factor();
    bool Number(long double& value);
    bool Constant(long double& value);
    // The index of the function whose name, followed directly by "(", starts at the position; -1 when
    // none. The position is left behind the "(".
    int FunctionName();

    char Current() const;
    char At(int32_t index) const;

    int32_t depth = 0;
};

long double EvaluateExpression(std::string_view text);
