// One paragraph of many pages, read from RTF and paginated: its lines run on from page to page, and
// a page of it costs the same however long the paragraph (each page once looked at the whole
// paragraph, which made laying out a long one cost its length squared).
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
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

    // The processor time of laying out pages 2 to 41 again (the least of three tries), once the
    // paragraph's lines are formatted: what a page of the paragraph costs.
    static double TimeOfFortyPages(TDoc& doc)
    {
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            const double start = CpuSeconds();
            Paginate(doc, 1, 40);
            best = std::min(best, CpuSeconds() - start);
        }
        return best;
    }
};

TEST_F(LongParagraphLayout, LinesRunOnFromPageToPageAndAPageCostsTheSameAtAnyLength)
{
    const auto small = Load(200 << 10);
    const auto large = Load(2 << 20);
    ASSERT_TRUE(small && large);
    Paginate(*small, 0, 0x7FFFFFFF);
    Paginate(*large, 0, 0x7FFFFFFF);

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
    // A page costs the same however long the paragraph around it (a look at the whole paragraph per
    // page made a page of the ten times longer one about ten times dearer).
    const double smallTime = TimeOfFortyPages(*small);
    const double largeTime = TimeOfFortyPages(*large);
    EXPECT_LT(largeTime, smallTime * 4 + 0.002)
        << "40 pages of 200 KB: " << smallTime << " s, of 2 MB: " << largeTime << " s";
}

} // namespace
} // namespace vel::test
