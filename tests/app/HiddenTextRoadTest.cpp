// Hidden text in the program's window: a file with a hidden passage opens laid out without it, and
// View > Special symbols (the command its menu item and button run) shows it and hides it again.
#include "app/DocWindowFixture.h"
#include "document/layout/lines/HiddenTextLayout.h"
#include "document/layout/pages/Paginate.h"
#include "services/CommandIds.h"

namespace vel::test {
namespace {

class HiddenTextRoadTest : public DocWindowTest { };

TEST_F(HiddenTextRoadTest, SpecialSymbolsShowAndHideTheHiddenPassage)
{
    std::string passage;
    for (int i = 0; i < 1500; ++i)
        passage += "hidden words fill many pages ";
    OpenText("hidden.rtf",
        R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\f0\fs24 \pard Before {\v )" + passage + R"(}after.\par})");
    const bool marksAtStart = HiddenTextShown(*doc);
    if (marksAtStart) {
        RunCommand(cmSpecialSymbols);
        Settle();
    }
    auto pages = [this] {
        PaginateToEnd(*doc);
        return PageCount(*doc);
    };
    ASSERT_FALSE(HiddenTextShown(*doc));
    EXPECT_EQ(pages(), 1);
    const int32_t lines = int32_t(doc->ParAt(0)->Lines.size());

    RunCommand(cmSpecialSymbols);
    Settle();
    EXPECT_TRUE(HiddenTextShown(*doc));
    EXPECT_GT(pages(), 5);
    EXPECT_GT(int32_t(doc->ParAt(0)->Lines.size()), lines);

    RunCommand(cmSpecialSymbols);
    Settle();
    EXPECT_EQ(pages(), 1);
    EXPECT_EQ(int32_t(doc->ParAt(0)->Lines.size()), lines);
}

} // namespace
} // namespace vel::test
