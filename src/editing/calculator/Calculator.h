// The expression calculator: arithmetic written in the document (sums, products, parentheses,
// percentages, implicit multiplication, exponents and a few currency words) evaluated, formatted
// with its currency, and typed over the selection.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;

struct TCalcContext {
    // The error: its message and where it lies in the evaluated text.
    std::string Error;
    size_t ErrorPos = 0;
    size_t ErrorLength = 0;
    // The currency words found (0 "dollars" ... 9 "¥"), and whether a number with two decimals was seen.
    std::vector<int> Currencies;
    bool TwoDecimals = false;
};

// Evaluates a text; false with the context's error set when it cannot be calculated.
bool TryEvaluate(std::u16string_view text, double& value, TCalcContext& context);

// The result as the calculator writes it: six decimals at most (two kept when a number with two
// decimals was seen), exponent form from 10^10 on, and the currency of the words found.
std::u16string FormatCalcResult(double value, const TCalcContext& context);

// Selects the longest calculable text around the caret within its paragraph; false when none.
bool DetectExpression(TDoc& doc);

// The Calculate command: evaluates the selection (every range, paragraph by paragraph, added up) and,
// as the Calculate tool's option says, types the result over it or hands it to `copyResult` for the
// clipboard; without a selection it offers to detect an expression first. Errors are shown with the
// faulty part selected and change nothing.
void CalculateExpression(TDoc& doc, const std::function<bool(const std::u16string&)>& copyResult = {});

} // namespace vel
