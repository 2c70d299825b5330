// Kept apart from the description tests: the font manager's header and the tab stops' header must
// not meet in one file.
#include "document/descriptions/FormatDescription.h"
#include "document/descriptions/FormatServices.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "support/EngineFixture.h"
#include "support/FakeFormatServices.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TUnitGuard;

// Without installed services the names come from the font and colour managers themselves.
class ManagerNamesTest : public test::EngineTest { };

TEST_F(ManagerNamesTest, FontAndColourNamesComeFromTheManagers)
{
    TUnitGuard guard(TMeasureUnit::Inch);
    ASSERT_NE(FontManager(), nullptr);
    TRegFont& font = FontManager()->FindOrAddFont(u"Velmoria Test Face", kAnsiCharSet);
    TCharFormat chr = UnsetCharFormat();
    chr[csFont] = int32_t(font.Handle);
    chr[csColor] = 0x0000FF;
    chr[csUnderlineColor] = 0x030201;
    EXPECT_EQ(DescribeFormat(&chr, nullptr, "; ", 0),
        "font: Velmoria Test Face; underline color: rgb(1,2,3); font color: red");
    EXPECT_FALSE(FormatServices().IsSymbolFontName(u"Velmoria Test Face"));
    font.IsSymbol = 1;
    EXPECT_TRUE(FormatServices().IsSymbolFontName(u"velmoria test face"));
    EXPECT_FALSE(FormatServices().IsSymbolFontName(u"No Such Face"));
}

} // namespace
} // namespace vel
