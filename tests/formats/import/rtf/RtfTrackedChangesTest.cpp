// Tracked deletions of a file written by another program, read through the load method and laid out:
// the deleted text is left out, a deleted paragraph mark joins its paragraph to the next, and every
// paragraph after a deletion reaches the pages and the word count.
#include "TestPaths.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "editing/statistics/Statistics.h"
#include "formats/import/ImportTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vel::test {
namespace {

class RtfTrackedChanges : public ImportTest { };

TEST_F(RtfTrackedChanges, ParagraphsAfterADeletedParagraphAreLaidOut)
{
    const auto file = temp / "tracked-paragraph-deletion.rtf";
    std::filesystem::copy_file(std::filesystem::path(VEL_SOURCE_DIR)
            / "tests/formats/import/rtf/data/tracked-paragraph-deletion.rtf",
        file);
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    std::vector<std::string> texts;
    for (int32_t p = doc->FirstParOfStory(stMain); p <= doc->LastParOfStory(stMain); ++p) {
        const TPar& par = *doc->ParAt(p);
        if (par.CharCount <= 1)
            continue;
        texts.push_back(PlainParText(par));
        ASSERT_FALSE(par.Lines.empty()) << texts.back();
        ASSERT_NE(par.Lines.front()->Box, nullptr) << texts.back();
        EXPECT_EQ(par.Lines.front()->Box->Page()->PageIndex, 0) << texts.back();
    }
    EXPECT_EQ(texts,
        (std::vector<std::string> { "The report opens with a kept paragraph.",
            "Second kept paragraph follows the deletion.",
            "Half of this paragraph stays and joins the next one.",
            "The last kept paragraph ends the report." }));
    TDocStatistics statistics;
    GatherStatistics(*doc, statistics);
    EXPECT_EQ(statistics.Words, 30);
    EXPECT_EQ(statistics.Pages, 1);
    FreeLayout(*doc);
}

} // namespace
} // namespace vel::test
