// Section breaks of a file read from RTF take effect where they stand: "\sbknone" joins sections on one
// page, "\sbkodd" and "\sbkeven" start the next section on a page of that parity (leaving an empty page
// when needed), "\sbkpage" on the next page.
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

struct TBreakCase {
    const char* name;
    const char* body; // after the header; every section holds one short paragraph
    int32_t pages;
    int32_t lastPage; // page (from 1) of the last paragraph
};

class SectionBreaksTest : public ImportTest, public ::testing::WithParamInterface<TBreakCase> { };

TEST_P(SectionBreaksTest, NextSectionStartsWhereItsBreakSays)
{
    const auto file = temp / "sections.rtf";
    WriteBytes(file, std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ") + GetParam().body + "}");
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    EXPECT_EQ(PageCount(*doc), GetParam().pages);
    const TPar& last = *doc->ParAt(doc->LastParOfStory(stMain));
    ASSERT_FALSE(last.Lines.empty());
    ASSERT_NE(last.Lines.front()->Box, nullptr);
    EXPECT_EQ(last.Lines.front()->Box->Page()->PageIndex + 1, GetParam().lastPage);
    FreeLayout(*doc);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SectionBreaksTest,
    ::testing::Values(TBreakCase { "Continuous", "One\\sect\\sbknone Two\\sect\\sbknone Three\\par", 1, 1 },
        TBreakCase { "NewPage", "One\\sect\\sbkpage Two\\par", 2, 2 },
        TBreakCase { "OddAfterPageOne", "One\\sect\\sbkodd Two\\par", 3, 3 },
        TBreakCase { "EvenAfterPageOne", "One\\sect\\sbkeven Two\\par", 2, 2 },
        TBreakCase { "ContinuousThenNewPage", "One\\sect\\sbknone Two\\sect\\sbkpage Three\\par", 2, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
