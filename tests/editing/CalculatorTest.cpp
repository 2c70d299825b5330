// The expression calculator's evaluation and result formatting, case by case.
#include "editing/calculator/Calculator.h"

#include "services/texts/UiTexts.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Runs a table of expressions through evaluation and formatting. A case with a Result must
// evaluate, and its value is then formatted with the same context that evaluation used; a case
// without one must fail with the given message and position.
struct TCalcCase {
    const char16_t* Text;
    const char16_t* Result; // nullptr: an error
    const char* Error = "";
    size_t ErrorPos = 0;
};

// EngineTest already brings the gtest base class, so only the parameter interface is added.
class CalculatorTest : public EngineTest, public ::testing::WithParamInterface<TCalcCase> { };

TEST_P(CalculatorTest, EvaluatesAndFormats)
{
    const TCalcCase& c = GetParam();
    TCalcContext context;
    double value = 0;
    const bool ok = TryEvaluate(c.Text, value, context);
    if (c.Result) {
        // Stops here on failure, as there would be no meaningful value to format.
        ASSERT_TRUE(ok) << context.Error;
        EXPECT_EQ(FormatCalcResult(value, context), std::u16string(c.Result));
    } else {
        ASSERT_FALSE(ok);
        EXPECT_EQ(context.Error, c.Error);
        EXPECT_EQ(context.ErrorPos, c.ErrorPos);
    }
}

// A percentage after plus or minus is taken of the left operand: 200+10% is 200+20. After times or
// divide it is a plain fraction: 200/10% is 200/0.1. Error positions count from 0, and may equal
// the text's length when the end is reached, as 4 for "(1+2".
INSTANTIATE_TEST_SUITE_P(Cases, CalculatorTest,
    ::testing::Values(TCalcCase { u"200+10%", u"220" }, TCalcCase { u"200-10%", u"180" },
        TCalcCase { u"200*10%", u"20" }, TCalcCase { u"200/10%", u"2000" }, TCalcCase { u"50%", u"50" },
        TCalcCase { u"2(3+4)", u"14" }, TCalcCase { u"(1+1)(2+2)", u"8" }, TCalcCase { u"2*(-3)", u"-6" },
        TCalcCase { u"1,5+1.5", u"3" }, TCalcCase { u"1,000.50*2", u"2001.00" },
        TCalcCase { u"2.5e3+1", u"2501" }, TCalcCase { u"$10 + $5.50", u"$15.50" },
        TCalcCase { u"10 euro * 2", u"20 \u20AC" }, TCalcCase { u"1000000*1000000", u"1.000000e+12" },
        TCalcCase { u"1/3", u"0.333333" }, TCalcCase { u"2*-3", nullptr, "expression expected", 2 },
        TCalcCase { u"1/0", nullptr, "division by zero", 3 },
        TCalcCase { u"(1+2", nullptr, "closing bracket \")\" expected", 4 },
        TCalcCase { u"3 apples", nullptr, "invalid number \"apples\"", 2 },
        TCalcCase { u"   ", nullptr, "expression expected", 3 }));

} // namespace
} // namespace vel::test
