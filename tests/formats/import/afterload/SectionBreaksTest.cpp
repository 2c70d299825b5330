// Section breaks of a file read from RTF take effect where they stand: "\sbknone" joins sections on one
// page, "\sbkodd" and "\sbkeven" start the next section on a page of that parity (leaving an empty page
// when needed), "\sbkpage" on the next page. A continuous break that changes the number of columns
// starts the new columns below the text before it, on the same page.
#include "TestPaths.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "formats/import/ImportTestSupport.h"
#include "support/TestFolders.h"

#include <algorithm>
#include <filesystem>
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
        TBreakCase { "ContinuousThenNewPage", "One\\sect\\sbknone Two\\sect\\sbkpage Three\\par", 2, 2 },
        // A section that follows without "sectd" begins as the one before it began; "sectd" brings
        // back the new page.
        TBreakCase { "ContinuousCarriesOver", "\\sectd\\sbknone One\\par\\sect Two\\par", 1, 1 },
        TBreakCase { "SectdStartsANewPage", "\\sectd\\sbknone One\\par\\sect\\sectd Two\\par", 2, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

// Where a placed line stands on its page, in twips.
struct TLinePlace {
    int32_t page = -1;
    int32_t column = -1; // kNoColumn for a one-column band
    int32_t top = 0;
    int32_t bottom = 0;
};

TLinePlace PlaceOf(const TLine& line)
{
    TLinePlace place;
    if (!line.Box)
        return place;
    place.page = line.Box->Page()->PageIndex;
    if (const TBox* column = GetColumnBox(line.Box))
        place.column = column->Column;
    place.top = OffsetToAncestorTwips(*line.Box, { 0, 0 }, nullptr).y + line.Box->Inset.top + line.Top;
    place.bottom = place.top + line.Height;
    return place;
}

std::vector<TLinePlace> PlacesOf(const TDoc& doc, int32_t par)
{
    std::vector<TLinePlace> places;
    for (const TLine* line : doc.ParAt(par)->Lines)
        places.push_back(PlaceOf(*line));
    return places;
}

// One column of text, then two columns joined by "\sbknone", then one column again (the fixture
// holds four paragraphs: one per one-column section, two in the two-column section).
class ColumnChangeTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        folder_ = NewDocumentFolder("column-change");
        const auto file = folder_ / "column-change.rtf";
        std::filesystem::copy_file(
            std::filesystem::path(VEL_SOURCE_DIR) / "tests/formats/import/afterload/data/column-change.rtf",
            file);
        doc_ = LoadForLayout(file);
        ASSERT_TRUE(doc_);
        Paginate(*doc_, 0, 0x7FFFFFFF);
    }
    void TearDown() override
    {
        if (doc_)
            FreeLayout(*doc_);
        doc_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        ImportTest::TearDown();
    }

    std::filesystem::path folder_;
    std::unique_ptr<TDoc> doc_;
};

TEST_F(ColumnChangeTest, TheTwoColumnSectionStaysOnThePageBelowTheTextBeforeIt)
{
    ASSERT_EQ(doc_->LastParOfStory(stMain) - doc_->FirstParOfStory(stMain), 3);
    EXPECT_EQ(PageCount(*doc_), 1);
    const int32_t first = doc_->FirstParOfStory(stMain);
    const std::vector<TLinePlace> before = PlacesOf(*doc_, first);
    std::vector<TLinePlace> columns = PlacesOf(*doc_, first + 1);
    const std::vector<TLinePlace> second = PlacesOf(*doc_, first + 2);
    columns.insert(columns.end(), second.begin(), second.end());
    const std::vector<TLinePlace> after = PlacesOf(*doc_, first + 3);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(columns.empty());
    ASSERT_FALSE(after.empty());
    using TPlaces = std::vector<TLinePlace>;
    for (const TPlaces* lines : std::initializer_list<const TPlaces*> { &before, &columns, &after })
        for (const TLinePlace& p : *lines)
            EXPECT_EQ(p.page, 0);
    for (const TLinePlace& p : before)
        EXPECT_EQ(p.column, kNoColumn);
    for (const TLinePlace& p : after)
        EXPECT_EQ(p.column, kNoColumn);

    // Both columns start right below the one-column text and hold about the same number of lines.
    int32_t leftLines = 0, rightLines = 0, leftBottom = 0, rightBottom = 0, leftTop = 0x7FFFFFFF,
            rightTop = 0x7FFFFFFF;
    for (const TLinePlace& p : columns) {
        ASSERT_TRUE(p.column == 0 || p.column == 1) << p.column;
        (p.column == 0 ? leftLines : rightLines) += 1;
        int32_t& top = p.column == 0 ? leftTop : rightTop;
        int32_t& bottom = p.column == 0 ? leftBottom : rightBottom;
        top = std::min(top, p.top);
        bottom = std::max(bottom, p.bottom);
    }
    EXPECT_GE(leftTop, before.back().bottom);
    EXPECT_EQ(leftTop, rightTop) << "the second column starts level with the first";
    EXPECT_LE(leftTop - before.back().bottom, before.back().bottom - before.back().top)
        << "no more than a line's room between the one-column text and the columns";
    EXPECT_LE(std::abs(leftLines - rightLines), 1) << "the columns are balanced";
    // The one-column text after the columns starts below the longer column.
    EXPECT_GE(after.front().top, std::max(leftBottom, rightBottom));
    EXPECT_LE(after.front().top - std::max(leftBottom, rightBottom),
        2 * (after.front().bottom - after.front().top));
}

} // namespace
} // namespace vel::test
