// The page count of a read document's statistics (the Word Count report, doctool stats) is the
// number of pages it is laid out on: also when its last paragraph begins a page before the one it
// ends on, and when its notes, which close the counted text, stand on an earlier page.
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/statistics/Statistics.h"
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace vel::test {
namespace {

struct TPagesCase {
    const char* name;
    std::string body;
};

std::string Paragraphs(int count, const std::string& text)
{
    std::string rtf;
    for (int k = 0; k < count; ++k)
        rtf += "\\pard " + text + "\\par ";
    return rtf;
}

class StatisticsPages : public ImportTest, public ::testing::WithParamInterface<TPagesCase> { };

TEST_P(StatisticsPages, AreThePagesLaidOut)
{
    const auto file = temp / "pages.rtf";
    WriteBytes(
        file, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 " + GetParam().body + "}");
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    // Laid out as doctool stats lays it out.
    SetUpPagePictureLayout(*doc, 100);
    TDocStatistics statistics;
    GatherStatistics(*doc, statistics);
    EXPECT_GE(PageCount(*doc), 2);
    EXPECT_EQ(statistics.Pages, PageCount(*doc));
    FreeLayout(*doc);
}

std::string Words(int count, const std::string& word)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += word + " ";
    return text;
}

// The last paragraph has no paragraph mark of its own, so that it is the end of the counted text.
INSTANTIATE_TEST_SUITE_P(Documents, StatisticsPages,
    ::testing::Values(TPagesCase { "FootnoteOnTheFirstPage",
                          "\\pard Noted{\\super\\chftn{\\footnote\\pard{\\super\\chftn} The note.}}\\par "
                              + Paragraphs(120, "Body text of the report.") + "\\pard End." },
        TPagesCase { "LastParagraphRunsOnToTheNextPage",
            Paragraphs(40, "Body text of the report.") + "\\pard " + Words(400, "running") }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
