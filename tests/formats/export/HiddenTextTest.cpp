// Hidden text read from a file through the load method: laid out and painted without it, shown when
// formatting marks are, never printed or exported, and kept by every writer that has a place for it.
#include "ExportTestSupport.h"

#include "containers/zip/RunTool.h"
#include "document/doc/Doc.h"
#include "document/layout/lines/HiddenTextLayout.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/Zoom.h"
#include "document/model/HiddenText.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/export/pdf/PdfOptions.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/TextConv.h"
#include "platform/graphics/Bitmap.h"
#include "services/settings/ConfigMan.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// The view flag of Special symbols (formatting marks), which shows hidden text.
constexpr int32_t kMarksFlag = 0x40;

std::string Repeated(std::string_view text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The same document with and without its hidden runs. The second paragraph hides enough text to fill
// several pages; a note reference follows hidden text and a PAGE field lies inside it; one paragraph
// hides a kerned word; the justified one hides spaces.
std::string Fixture(bool withHidden)
{
    auto hidden
        = [withHidden](std::string_view rtf) { return withHidden ? std::string(rtf) : std::string(); };
    return R"({\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}\f0\fs24 )"
           R"(\pard Alpha )"
        + hidden(R"({\v Secret })") + R"(Beta gamma\par )" + R"(\pard Long)"
        + hidden(R"({\v )" + Repeated("hidden words fill many pages ", 1500) + "}") + R"( end\par )"
        + R"(\pard Note)" + hidden(R"({\v quiet {\field{\*\fldinst PAGE}{\fldrslt 1}}})")
        + R"({\super\chftn{\footnote\pard\plain\f0\fs20{\super\chftn} The note.\par}}\par )"
        + R"(\pard Kept )" + hidden(R"({\v\kerning28 kerned})") + R"(\par )" + R"(\pard\qj Justified lines )"
        + hidden(R"({\v with some hidden words and spaces })")
        + Repeated("spread their spaces to both margins ", 8) + R"(\par})";
}

// The hidden runs of the main text, one string per run, and the kerning sizes they carry.
struct THiddenRuns {
    std::vector<std::string> Texts;
    std::vector<int32_t> Kerning;
    friend bool operator==(const THiddenRuns&, const THiddenRuns&) = default;
};

THiddenRuns HiddenRuns(const TDoc& doc)
{
    THiddenRuns runs;
    int32_t kerning = 0;
    bool open = false;
    for (int32_t p = 0; p < doc.StoryCounts[stMain]; ++p) {
        TContentReader reader(doc.ParAt(p)->Content);
        TContentItem item;
        while (reader.Next(item)) {
            if (item.IsCode && item.Entry.Code == csKerning) {
                kerning = int32_t(item.Entry.Value);
                continue;
            }
            if (item.IsCode || !IsHiddenKerningValue(kerning)) {
                open = open && item.IsCode;
                continue;
            }
            if (!open) {
                runs.Texts.emplace_back();
                runs.Kerning.push_back(KerningSize(kerning));
                open = true;
            }
            runs.Texts.back() += Utf16ToUtf8(std::u16string(1, item.Unit));
        }
        open = false;
    }
    return runs;
}

class HiddenTextTest : public test::ImportTest {
protected:
    void SetUp() override
    {
        test::ImportTest::SetUp();
        savedViewFlags_ = GetConfigMan().View().flags;
        ShowMarks(false);
        hiddenFile = temp / "hidden.rtf";
        plainFile = temp / "plain.rtf";
        test::WriteBytes(hiddenFile, Fixture(true));
        test::WriteBytes(plainFile, Fixture(false));
    }
    void TearDown() override
    {
        GetConfigMan().View().flags = savedViewFlags_;
        test::ImportTest::TearDown();
    }
    static void ShowMarks(bool on)
    {
        auto& flags = GetConfigMan().View().flags;
        flags = on ? (flags | kMarksFlag) : (flags & ~kMarksFlag);
    }
    // Read and laid out as the window lays it out: Print Layout at 100 %.
    std::unique_ptr<TDoc> LaidOut(const std::filesystem::path& file)
    {
        auto doc = test::LoadForLayout(file);
        if (!doc)
            return nullptr;
        doc->ViewMode = TViewMode::PrintLayout;
        doc->ZoomMode = zmPercent;
        SetZoom(*doc, 100, &window);
        PaginateToEnd(*doc);
        ArrangePages(*doc);
        return doc;
    }
    static void LayOutAgain(TDoc& doc)
    {
        DropAllLines(doc);
        ResetPageLayout(doc);
        PaginateToEnd(doc);
        ArrangePages(doc);
    }
    // Line by line of the main text: where each character that takes room starts, and the line's end.
    static std::vector<std::vector<int32_t>> LinePlaces(const TDoc& doc)
    {
        std::vector<std::vector<int32_t>> places;
        for (int32_t p = 0; p < doc.StoryCounts[stMain]; ++p)
            for (const TLine* line : doc.ParAt(p)->Lines) {
                places.emplace_back();
                for (size_t k = 0; k + 1 < line->Positions.size(); ++k)
                    if (line->Positions[k + 1] > line->Positions[k])
                        places.back().push_back(line->Positions[k]);
                places.back().push_back(line->EndX());
            }
        return places;
    }
    static std::unique_ptr<TBitmap> FirstPage(TDoc& doc)
    {
        std::unique_ptr<TBitmap> bitmap;
        EXPECT_TRUE(PaintPagePicture(doc, 0, 100, bitmap));
        return bitmap;
    }
    static bool SamePixels(const TBitmap& a, const TBitmap& b)
    {
        if (a.Width() != b.Width() || a.Height() != b.Height())
            return false;
        for (int32_t y = 0; y < a.Height(); ++y)
            if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y)))
                return false;
        return true;
    }

    std::filesystem::path hiddenFile, plainFile;
    const TViewWindow window { 1000, 700, 16 };

private:
    int32_t savedViewFlags_ = 0;
};

TEST_F(HiddenTextTest, TheReaderKeepsTheRunsAndLayoutGivesThemNoRoomUntilMarksShow)
{
    auto doc = LaidOut(hiddenFile);
    auto plain = LaidOut(plainFile);
    ASSERT_TRUE(doc && plain);
    const THiddenRuns runs = HiddenRuns(*doc);
    ASSERT_EQ(runs.Texts.size(), 5u);
    EXPECT_EQ(runs.Texts[0], "Secret ");
    EXPECT_EQ(runs.Texts[2], "quiet 1");
    EXPECT_EQ(runs.Texts[3], "kerned");
    EXPECT_EQ(runs.Kerning[3], 28);
    EXPECT_TRUE(DocHasHiddenText(*doc));
    EXPECT_FALSE(DocHasHiddenText(*plain));
    EXPECT_EQ(doc->StoryCounts[stFootnotes], plain->StoryCounts[stFootnotes]);

    // Without marks every character stands where it stands in the same text without the hidden runs
    // (in justified lines too, whose hidden spaces are not widened), on one page.
    EXPECT_EQ(PageCount(*plain), 1);
    EXPECT_EQ(PageCount(*doc), 1);
    EXPECT_EQ(LinePlaces(*doc), LinePlaces(*plain));

    // With marks shown the hidden text takes its room: the long run fills pages.
    ShowMarks(true);
    EXPECT_TRUE(HiddenTextShown(*doc));
    LayOutAgain(*doc);
    EXPECT_GT(PageCount(*doc), 5);
    EXPECT_NE(LinePlaces(*doc), LinePlaces(*plain));
    EXPECT_GT(LinePlaces(*doc)[0].back(), LinePlaces(*plain)[0].back());
    ShowMarks(false);
    LayOutAgain(*doc);
    EXPECT_EQ(PageCount(*doc), 1);
    EXPECT_EQ(LinePlaces(*doc), LinePlaces(*plain));
}

TEST_F(HiddenTextTest, ThePaintedPageShowsNothingWhereTheHiddenWordsAre)
{
    auto doc = LaidOut(hiddenFile);
    auto plain = LaidOut(plainFile);
    ASSERT_TRUE(doc && plain);
    const auto without = FirstPage(*plain);
    const auto hidden = FirstPage(*doc);
    ASSERT_TRUE(without && hidden);
    EXPECT_TRUE(SamePixels(*hidden, *without));

    ShowMarks(true);
    LayOutAgain(*doc);
    const auto shown = FirstPage(*doc);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(SamePixels(*shown, *without));
}

// The screen shows hidden text; the PDF is laid out without it, and the window has it back after.
TEST_F(HiddenTextTest, TheExportLeavesItOutWhileTheScreenShowsIt)
{
    ShowMarks(true);
    auto doc = LaidOut(hiddenFile);
    ASSERT_TRUE(doc);
    const int32_t shownPages = PageCount(*doc);
    ASSERT_GT(shownPages, 5);
    const auto pdf = temp / "hidden.pdf";
    TPDFDoc_Options options;
    ASSERT_TRUE(ExportToPdf(*doc, pdf, options));
    const std::string text = test::RunTool({ "pdftotext", "-q", pdf.string(), "-" }).output;
    EXPECT_NE(text.find("Alpha Beta gamma"), std::string::npos) << text;
    EXPECT_NE(text.find("The note."), std::string::npos) << text;
    EXPECT_EQ(text.find("Secret"), std::string::npos);
    EXPECT_EQ(text.find("hidden words"), std::string::npos);
    EXPECT_EQ(text.find("kerned"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1) << "one page";
    PaginateToEnd(*doc);
    EXPECT_EQ(PageCount(*doc), shownPages);
}

struct TRoundTrip {
    const char* name;
    int32_t format; // the save method's format code
    const char* extension;
};

class HiddenTextRoundTrip : public HiddenTextTest, public ::testing::WithParamInterface<TRoundTrip> { };

// Saved and read again, the hidden runs are the same runs with the same kerning, and the main text is
// as it was.
TEST_P(HiddenTextRoundTrip, TheWriterKeepsTheHiddenRuns)
{
    test::TLoaded first = test::LoadFile(hiddenFile);
    ASSERT_TRUE(first.ok);
    const std::string bytes = test::SaveToMemory(*first.doc, GetParam().format);
    if (GetParam().format == 0) {
        EXPECT_NE(bytes.find("\\v "), std::string::npos);
        EXPECT_NE(bytes.find("\\v0"), std::string::npos);
    }
    const auto saved = temp / (std::string("saved.") + GetParam().extension);
    test::WriteBytes(saved, bytes);
    test::TLoaded second = test::LoadFile(saved);
    ASSERT_TRUE(second.ok);
    const THiddenRuns before = HiddenRuns(*first.doc), after = HiddenRuns(*second.doc);
    EXPECT_EQ(after.Kerning, before.Kerning);
    ASSERT_EQ(after.Texts.size(), before.Texts.size());
    for (size_t i = 0; i < before.Texts.size(); ++i)
        EXPECT_TRUE(after.Texts[i] == before.Texts[i])
            << "hidden run " << i << ": " << after.Texts[i].substr(0, 60);
    ASSERT_EQ(second.doc->StoryCounts[stMain], first.doc->StoryCounts[stMain]);
    for (int32_t p = 0; p < first.doc->StoryCounts[stMain]; ++p)
        EXPECT_TRUE(test::ParText(*second.doc->ParAt(p)) == test::ParText(*first.doc->ParAt(p)))
            << "paragraph " << p << ": " << test::ParText(*second.doc->ParAt(p)).substr(0, 60);
}

INSTANTIATE_TEST_SUITE_P(Formats, HiddenTextRoundTrip,
    ::testing::Values(
        TRoundTrip { "Rtf", 0, "rtf" }, TRoundTrip { "Docx", 2, "docx" }, TRoundTrip { "Doc", 1, "doc" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
