// A line's characters read from its own stretch of content agree with the paragraph's text, codes and
// all, including the character after the line that line breaking looks ahead to.
#include "LayoutFixture.h"

#include "document/layout/lines/Line.h"
#include "services/formatrecords/ContentCodes.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

TEST_F(LayoutTest, EveryLineReadsTheParagraphsCharactersAtItsPositions)
{
    // Tabs, line breaks and hyphens are code entries among the text units; bold changes add entries
    // that are no positions at all.
    TPar& par = build->Replace(0, u"aaaa{tab}bbbb cc{nbh}dd ee{-}ff{br}gg hhhh iiii jjjj kk{tab}ll mmmm");
    // Bold on between the first two b's: the size entry (9 bytes), four a's, the tab entry, one b.
    InsertContentCode(par.Content, 9 + 8 + 9 + 2, uint8_t(csBold), 1);
    par.ContentChanged();
    FormatPar(par, 0, 1200);
    ASSERT_GT(par.Lines.size(), 3u);
    const TParText text(par);
    for (const TLine* line : par.Lines) {
        const TLineChars chars(*line);
        for (int32_t k = 0; k < line->CharCount; ++k)
            EXPECT_EQ(chars[k], text[size_t(line->FirstChar + k)]) << "line " << line->Index << " char " << k;
        const char16_t after = line->EndChar() < par.CharCount ? text[size_t(line->EndChar())] : 0;
        EXPECT_EQ(chars.At(line->EndChar()), after) << "after line " << line->Index;
        EXPECT_EQ(chars.At(line->FirstChar - 1), 0) << "before line " << line->Index;
    }
}

TEST_F(LayoutTest, LineWhoseStretchIsGoneReadsTheParagraphsText)
{
    TPar& par = build->Replace(0, u"aaaa bbbb cccc dddd");
    FormatPar(par, 0, 1200);
    ASSERT_GT(par.Lines.size(), 1u);
    TLine stale = *par.Lines.back();
    build->Replace(0, u"xx");
    const TLineChars chars(stale);
    for (int32_t k = 0; k < stale.CharCount; ++k)
        EXPECT_EQ(chars[k], par.GetChar(stale.FirstChar + k)) << k;
}

} // namespace
} // namespace vel::test
