// The view of a document read through the load method and laid out as the program's window lays it
// out: zooming around a point that stays put, scrolling, laying out in another view mode for a while
// (the PDF export), Spotlight, a block selection's span of a line, an inline shape selected on a line,
// and a paragraph as one line of text for the PDF outline.
#include "ExportTestSupport.h"

#include "containers/pictures/JpegImage.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/Zoom.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "document/paint/lines/LinePainter.h"
#include "document/styles/StyleList.h"
#include "document/text/TextExtraction.h"
#include "editing/selection/Selection.h"
#include "formats/export/pdf/PdfExport.h"
#include "formats/export/pdf/PdfFileReader.h"
#include "formats/export/pdf/PdfOptions.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TPdfFileReader;

class LoadedViewTest : public test::ImportTest {
protected:
    // The file read and laid out in a window of this size at 100 %, Print Layout.
    std::unique_ptr<TDoc> LaidOut(const std::filesystem::path& file, TViewMode mode = TViewMode::PrintLayout)
    {
        auto doc = test::LoadForLayout(file);
        if (!doc)
            return nullptr;
        auto* form = dynamic_cast<THeadlessDocWindow*>(doc->Form.get());
        if (!form)
            return nullptr;
        form->width = window.ClientWidth;
        form->height = window.ClientHeight;
        doc->ViewMode = mode;
        doc->ZoomMode = zmPercent;
        SetZoom(*doc, 100, &window);
        PaginateToEnd(*doc);
        ArrangePages(*doc);
        return doc;
    }

    std::filesystem::path Fixture(const std::string& name, const std::string& rtf)
    {
        const auto file = temp / name;
        test::WriteBytes(file, rtf);
        return file;
    }

    // The text position under a window point.
    static TTextPos Under(TDoc& doc, int32_t x, int32_t y)
    {
        THitRecord hit;
        HitTestDoc(doc, { x + doc.ScrollPos[0], y + doc.ScrollPos[1] }, hit);
        return hit.Position;
    }

    const TViewWindow window { 1000, 700, 16 };
};

const std::filesystem::path kHeadings = "libreoffice/rtf/0_level_headers.rtf";

struct TAnchorCase {
    const char* name;
    int32_t zoom;
};

class ZoomAnchors : public LoadedViewTest, public ::testing::WithParamInterface<TAnchorCase> { };

// The Magnifying Glass and the zoom commands keep the text under the pointer (or the caret) where it
// shows: the position under the anchor's window point is the same before and after (zooming in, so
// that the view can scroll as far as the anchor needs).
TEST_P(ZoomAnchors, TheTextUnderTheAnchorStaysWhereItShows)
{
    auto doc = LaidOut(test::CorpusDir() / kHeadings);
    ASSERT_TRUE(doc);
    ASSERT_GT(PageCount(*doc), 1);
    // A point in the middle of a line of the last page's text, shown inside the window.
    int32_t last = -1;
    for (int32_t p = 0; p < doc->ParCount(); ++p)
        if (GetParTextSpan(*doc, { p, 0, doc->ParAt(p)->CharCount }, tfPlain).starts_with(u"Nothing to"))
            last = p;
    ASSERT_GE(last, 0);
    SetCaret(*doc, last, 20, mcDropSelection, 0);
    const TRect caret = GetCaretRect(*doc);
    const TPoint point { caret.left + 1, (caret.top + caret.bottom) / 2 };
    ScrollTo(*doc, point.x - 420, point.y - 330);
    const int32_t wx = point.x - doc->ScrollPos[0], wy = point.y - doc->ScrollPos[1];
    const TTextPos before = Under(*doc, wx, wy);
    ASSERT_EQ(before.Par, last);
    const TZoomAnchor anchor = ZoomAnchorAt(*doc, wx + doc->ScrollPos[0], wy + doc->ScrollPos[1]);
    EXPECT_GE(anchor.Page, 0) << "the point lies on a page";
    SetZoomAnchored(*doc, GetParam().zoom, &anchor, &window);
    EXPECT_EQ(doc->Zoom, GetParam().zoom);
    const TTextPos after = Under(*doc, wx, wy);
    EXPECT_EQ(after.Par, before.Par);
    EXPECT_NEAR(after.Offset, before.Offset, 1);
    // Without an anchor the view keeps its scroll position (clamped to the new extent).
    const std::array<int32_t, 2> scroll = doc->ScrollPos;
    SetZoom(*doc, GetParam().zoom, &window);
    EXPECT_EQ(doc->ScrollPos, scroll);
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomAnchors,
    ::testing::Values(
        TAnchorCase { "Double", 200 }, TAnchorCase { "OddStep", 135 }, TAnchorCase { "Triple", 300 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadedViewTest, ScrollingVerticallyKeepsTheHorizontalPosition)
{
    auto doc = LaidOut(test::CorpusDir() / kHeadings);
    ASSERT_TRUE(doc);
    SetZoom(*doc, 250, &window); // wider than the window
    ScrollTo(*doc, 60, 0);
    ASSERT_EQ(doc->ScrollPos[0], 60);
    ScrollToY(*doc, 800);
    EXPECT_EQ(doc->ScrollPos, (std::array<int32_t, 2> { 60, 800 }));
}

// A document shown in Draft is laid out in pages for the PDF and comes back as it was: the view
// mode, the scroll position, the document's flags and its Draft lines.
TEST_F(LoadedViewTest, ExportingADraftDocumentLaysItOutInPagesForAWhile)
{
    auto doc = LaidOut(test::CorpusDir() / kHeadings, TViewMode::Draft);
    ASSERT_TRUE(doc);
    ScrollTo(*doc, 0, 300);
    const std::array<int32_t, 2> scroll = doc->ScrollPos;
    const int32_t flags = doc->FlagStackUsed();
    TPdfOptionsModel model(doc.get(), RememberedPdfFlags());
    const auto out = temp / "draft.pdf";
    ASSERT_TRUE(ExportToPdf(*doc, out, model.Accepted()));
    EXPECT_EQ(doc->ViewMode, TViewMode::Draft);
    EXPECT_FALSE(IsTemporaryViewModeActive(*doc));
    EXPECT_EQ(doc->FlagStackUsed(), flags);
    EXPECT_EQ(doc->ScrollPos, scroll);
    TPdfFileReader pdf(ReadFileBytes(out));
    ASSERT_EQ(pdf.Error(), "");
    EXPECT_GT(TPdfFileReader::Ref(pdf.Body(1), "Pages"), 0u);

    // Directly: a second start while one is active changes nothing; the end restores.
    BeginTemporaryViewMode(*doc, TViewMode::PrintLayout);
    EXPECT_EQ(doc->ViewMode, TViewMode::PrintLayout);
    EXPECT_TRUE(doc->Flag(TModeFlag::HoldScreenUpdates));
    BeginTemporaryViewMode(*doc, TViewMode::DraftWrap);
    EXPECT_EQ(doc->ViewMode, TViewMode::PrintLayout);
    PaginateToEnd(*doc);
    EXPECT_GT(PageCount(*doc), 1);
    EndTemporaryViewMode(*doc, true);
    EndTemporaryViewMode(*doc, true);
    EXPECT_EQ(doc->ViewMode, TViewMode::Draft);
    EXPECT_EQ(doc->FlagStackUsed(), flags);
    EXPECT_EQ(doc->ScrollPos, scroll);
}

TEST_F(LoadedViewTest, SpotlightIsActiveOutsidePrintPreviewAndAsksToCentreItsLine)
{
    auto doc = LaidOut(test::CorpusDir() / kHeadings);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(IsSpotlightActive(*doc));
    RequestSpotlightUpdate(*doc);
    EXPECT_FALSE(doc->Flag(TModeFlag::SpotlightRecentre));
    doc->Spotlight = 1;
    EXPECT_TRUE(IsSpotlightActive(*doc));
    RequestSpotlightUpdate(*doc);
    EXPECT_TRUE(doc->Flag(TModeFlag::SpotlightRecentre));
    doc->SetFlag(TModeFlag::SpotlightRecentre, false);
    PageViewOptions().SpotlightCentring = false;
    RequestSpotlightUpdate(*doc);
    EXPECT_FALSE(doc->Flag(TModeFlag::SpotlightRecentre));
    PageViewOptions().SpotlightCentring = true;
    SetPrintPreview(*doc, true, &window);
    EXPECT_FALSE(IsSpotlightActive(*doc));
    SetPrintPreview(*doc, false, &window);
    EXPECT_TRUE(IsSpotlightActive(*doc));
}

// A block selection between two columns takes the characters whose middles lie between them, never
// the paragraph end.
TEST_F(LoadedViewTest, ABlockSelectionCoversTheCharactersBetweenItsColumns)
{
    auto doc = LaidOut(
        Fixture("line.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Mono;}}\\f0 abcdefghij\\par}"));
    ASSERT_TRUE(doc);
    TPar& par = *doc->ParAt(0);
    ASSERT_FALSE(par.Lines.empty());
    TLine& line = *par.Lines[0];
    int32_t first = -1, end = -1;
    LineCharSpan(*doc, line, LineDocX(*doc, line, 2), LineDocX(*doc, line, 5), first, end);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(end, 5);
    // Columns given right to left, and just inside the middles of the outer characters.
    const int32_t middle2 = (LineDocX(*doc, line, 2) + LineDocX(*doc, line, 3)) / 2;
    const int32_t middle6 = (LineDocX(*doc, line, 6) + LineDocX(*doc, line, 7)) / 2;
    LineCharSpan(*doc, line, middle6 + 1, middle2 - 1, first, end);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(end, 7);
    LineCharSpan(*doc, line, LineDocX(*doc, line, 8), LineDocX(*doc, line, 10) + 500, first, end);
    EXPECT_EQ(first, 8);
    EXPECT_EQ(end, 10) << "the paragraph end is never covered";
    LineCharSpan(*doc, line, middle2, middle2, first, end);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(end, 0);
}

std::string JpegPicture()
{
    TRaster raster;
    raster.Allocate(8, 8, TPixelFormat::Argb32);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            raster.Row32(y)[x] = MakeArgb(255, uint8_t(x * 30), uint8_t(y * 30), 100);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : EncodeJpeg(raster, 90)) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return "{\\pict\\jpegblip\\picw8\\pich8\\picwgoal720\\pichgoal720 " + hex + "}";
}

// Only the line holding the one selected inline picture shows it selected (with handles instead of
// a highlight).
TEST_F(LoadedViewTest, TheLineOfASelectedInlinePictureHoldsIt)
{
    auto doc
        = LaidOut(Fixture("picture.rtf", "{\\rtf1\\ansi ab" + JpegPicture() + "cd\\par second line\\par}"));
    ASSERT_TRUE(doc);
    TPar& first = *doc->ParAt(0);
    TPar& second = *doc->ParAt(1);
    ASSERT_EQ(first.GetChar(2), scObject);
    SelectInPar(*doc, 0, 2, 1, 0);
    EXPECT_TRUE(LineHoldsSelectedShape(*doc, *first.Lines[0]));
    EXPECT_FALSE(LineHoldsSelectedShape(*doc, *second.Lines[0]));
    SelectInPar(*doc, 0, 1, 2, 0);
    EXPECT_FALSE(LineHoldsSelectedShape(*doc, *first.Lines[0])) << "more than the picture is selected";
    SelectInPar(*doc, 0, 0, 1, 0);
    EXPECT_FALSE(LineHoldsSelectedShape(*doc, *first.Lines[0])) << "a letter is not a picture";
}

// A heading's outline entry in the PDF is its text as one line: the list label first, capitals when
// the text shows in capitals, structure as blanks, trimmed.
TEST_F(LoadedViewTest, OutlineEntriesAreTheHeadingsTextWithItsLabel)
{
    auto doc = LaidOut(test::CorpusDir() / kHeadings);
    ASSERT_TRUE(doc);
    int32_t introduction = -1;
    for (int32_t p = 0; p < doc->ParCount() && introduction < 0; ++p)
        if (GetParTextSpan(*doc, { p, 0, doc->ParAt(p)->CharCount }, tfPlain).starts_with(u"Introduction"))
            introduction = p;
    ASSERT_GE(introduction, 0);
    EXPECT_EQ(GetParTextWithLabel(*doc, introduction), u"SECTION 1 Introduction");
    EXPECT_EQ(GetParTextWithLabel(*doc, doc->ParCount()), u"");

    const auto file = Fixture("caps.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}"
        "\\pard\\outlinelevel0  {\\caps Mixed} case\\tab end \\par"
        "\\pard Body text.\\par}");
    test::TLoaded loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(GetParTextWithLabel(*loaded.doc, 0), u"MIXED CASE END");
    TPdfOptionsModel model(loaded.doc.get(), RememberedPdfFlags());
    const auto out = temp / "caps.pdf";
    ASSERT_TRUE(ExportToPdf(*loaded.doc, out, model.Accepted()));
    TPdfFileReader pdf(ReadFileBytes(out));
    ASSERT_EQ(pdf.Error(), "");
    const uint32_t root = TPdfFileReader::Ref(pdf.Body(1), "Outlines");
    ASSERT_NE(root, 0u);
    EXPECT_NE(pdf.Body(TPdfFileReader::Ref(pdf.Body(root), "First")).find("/Title(MIXED CASE END)"),
        std::string::npos);
}

// A paragraph names its style by index; the paragraph answers with the document's style, and with
// none for an index the style list does not hold.
TEST_F(LoadedViewTest, AParagraphGivesItsDocumentsStyle)
{
    auto doc = LaidOut(test::CorpusDir() / kHeadings);
    ASSERT_TRUE(doc);
    int32_t introduction = -1;
    for (int32_t p = 0; p < doc->ParCount() && introduction < 0; ++p)
        if (GetParTextSpan(*doc, { p, 0, doc->ParAt(p)->CharCount }, tfPlain).starts_with(u"Introduction"))
            introduction = p;
    ASSERT_GE(introduction, 0);
    TPar& heading = *doc->ParAt(introduction);
    const TStyle* style = heading.GetStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style, doc->Styles->At(heading.StyleIndex()));
    EXPECT_TRUE(style->IsHeading()) << std::string(style->Name.begin(), style->Name.end());
    heading.Format.Set(ppStyle, 30000);
    EXPECT_EQ(heading.GetStyle(), nullptr);
    TPar loose(nullptr);
    EXPECT_EQ(loose.GetStyle(), nullptr);
}

} // namespace
} // namespace vel
