// One paragraph of many pages, read from RTF and paginated: its lines run on from page to page, and
// the cost grows with its length, not with its length squared (each page of the paragraph once looked
// at the paragraph from its start).
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace vel::test {
namespace {

class LongParagraphLayout : public ImportTest {
protected:
    // Writes an RTF file of one paragraph of about `bytes` bytes of words and loads it for layout.
    std::unique_ptr<TDoc> Load(size_t bytes)
    {
        static const char* const kWords[]
            = { "alpha ", "beta ", "gamma ", "delta ", "word ", "text ", "letter " };
        std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard ";
        for (size_t i = 0; rtf.size() < bytes; ++i)
            rtf += kWords[(i * 7 + i / 3) % 7];
        rtf += "\\par}";
        const auto file = temp / ("long-" + std::to_string(bytes) + ".rtf");
        WriteBytes(file, rtf);
        return LoadForLayout(file);
    }

    static double CpuSeconds()
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }

    // Paginates the document and answers the processor time it took.
    static double TimedPaginate(TDoc& doc)
    {
        const double start = CpuSeconds();
        Paginate(doc, 0, 0x7FFFFFFF);
        return CpuSeconds() - start;
    }
};

TEST_F(LongParagraphLayout, LinesRunOnFromPageToPageAndCostGrowsLinearly)
{
    const auto small = Load(200 << 10);
    const auto large = Load(2 << 20);
    ASSERT_TRUE(small && large);
    // The smaller first, to warm the caches and fonts both use.
    const double smallTime = TimedPaginate(*small);
    const double largeTime = TimedPaginate(*large);

    for (const TDoc* doc : { small.get(), large.get() }) {
        const TPar& par = *doc->ParAt(doc->FirstParOfStory(stMain));
        ASSERT_GT(par.Lines.size(), 1000u);
        ASSERT_GT(PageCount(*doc), 20);
        // Every line placed, each starting where the one before ended, on the same page or the next.
        int32_t end = 0, page = 0;
        for (const TLine* line : par.Lines) {
            ASSERT_EQ(line->FirstChar, end);
            ASSERT_NE(line->Box, nullptr);
            const int32_t index = line->Box->Page()->PageIndex;
            ASSERT_TRUE(index == page || index == page + 1) << "line at " << end;
            page = index;
            end = line->EndChar();
        }
        EXPECT_EQ(end, par.CharCount);
        EXPECT_EQ(page, PageCount(*doc) - 1);
    }
    // Ten times the text: about ten times the time (a scan of the paragraph per page made it a
    // hundred).
    EXPECT_LT(largeTime, smallTime * 15 + 0.05)
        << "200 KB: " << smallTime << " s, 2 MB: " << largeTime << " s";
}

} // namespace
} // namespace vel::test
