// The Styles panel's rows without windows, from a style sheet read through the load method: every style
// once, in the order the panel's collation gives their names, each under the style it is based on,
// with its hot key, hint and preview formatting; and the paragraphs of a style.
#include "commands/LoadedDocCommandTest.h"
#include "commands/panels/StyleListPanelHandlers.h"
#include "document/styles/StyleList.h"

#include <algorithm>
#include <cwctype>

namespace vel::test {
namespace {

const char* const kStyled
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0\\f0\\fs20 Normal;}"
      "{\\s1\\sbasedon0\\f0\\fs28\\b Zeta heading;}{\\s2\\sbasedon1\\f0\\i alpha note;}}"
      "\\pard\\plain\\s1\\f0\\fs28\\b Head\\par\\pard\\plain\\s0\\f0\\fs20 Body\\par"
      "\\pard\\plain\\s1\\f0\\fs28\\b Second head\\par}";

class StylePanelRowsTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kStyled);
        ASSERT_NE(loaded->Styles, nullptr);
    }
    const TStylePanelRow* Row(const std::vector<TStylePanelRow>& rows, std::u16string_view name)
    {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.Name == name; });
        return it == rows.end() ? nullptr : &*it;
    }
};

TEST_F(StylePanelRowsTest, EveryStyleOnceInTheCollationsOrderUnderItsBase)
{
    const TStyleList& styles = *loaded->Styles;
    // A collation that ignores case, as the user's language would.
    const auto noCase = [](const std::u16string& a, const std::u16string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
            [](char16_t x, char16_t y) { return std::towlower(x) < std::towlower(y); });
    };
    const std::vector<TStylePanelRow> rows = StylePanelRows(styles, true, noCase);
    ASSERT_EQ(int32_t(rows.size()), styles.Count());
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_FALSE(noCase(rows[i].Name, rows[i - 1].Name)) << i;
    const TStylePanelRow* alpha = Row(rows, u"alpha note");
    const TStylePanelRow* zeta = Row(rows, u"Zeta heading");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(zeta, nullptr);
    EXPECT_LT(alpha, zeta) << "lower case sorts with upper case";
    EXPECT_EQ(alpha->Parent, zeta->Style);
    EXPECT_EQ(styles[zeta->Style].DisplayName, u"Zeta heading");
    EXPECT_EQ(zeta->Effective[csBold], 1);
    EXPECT_EQ(zeta->Effective[csSize], 28);
    EXPECT_FALSE(zeta->Hint.empty());
    // Without hints no description is made.
    for (const TStylePanelRow& row : StylePanelRows(styles, false, noCase))
        EXPECT_TRUE(row.Hint.empty());
}

TEST_F(StylePanelRowsTest, AStylesParagraphsAreThoseOfTheMainText)
{
    const std::vector<TStylePanelRow> rows
        = StylePanelRows(*loaded->Styles, false, [](const auto& a, const auto& b) { return a < b; });
    const TStylePanelRow* heading = Row(rows, u"Zeta heading");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(StyleParagraphs(*loaded, heading->Style), (std::vector<int32_t> { 0, 2 }));
}

} // namespace
} // namespace vel::test
