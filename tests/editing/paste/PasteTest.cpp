// The paste the user's way: a document read from RTF through the load method, content on a fake
// clipboard (or dragged, or a file, or a symbol), the paste run through the executor, the result
// checked in the document and undone.
#include "editing/paste/Paste.h"
#include "containers/pictures/BmpWriter.h"
#include "containers/pictures/PngImage.h"
#include "document/fields/Field.h"
#include "document/fonts/FontManager.h"
#include "document/pictures/Shape.h"
#include "editing/executor/CommandTable.h"
#include "editing/paste/PasteTestSupport.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/undo/UndoStack.h"
#include "services/clipboard/ClipFormats.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

const std::string kPlainRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 Alpha beta.\par
\pard\plain\f0\fs24 Second.\par
})";

const std::string kBoldRtf
    = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}\pard\plain\f0\fs24 {\b Bold} words})";

const std::string kTableRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 Before.\par
\trowd\cellx2000\cellx4000\pard\plain\intbl\f0\fs24 a1\cell a2\cell\row
\trowd\cellx2000\cellx4000\pard\plain\intbl\f0\fs24 b1\cell b2\cell\row
\trowd\cellx2000\cellx4000\pard\plain\intbl\f0\fs24 c1\cell c2\cell\row
\pard\plain\f0\fs24 After.\par
})";

// A whole table of two rows, as a copy of whole rows is.
const std::string kClipRowsRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\trowd\cellx2000\cellx4000\pard\plain\intbl\f0\fs24 x1\cell x2\cell\row
\trowd\cellx2000\cellx4000\pard\plain\intbl\f0\fs24 y1\cell y2\cell\row
})";

TClipBytes PngBytes(int width, int height)
{
    TPNGImage png;
    png.Allocate(width, height, TPixelFormat::Rgb24);
    TMemory stream;
    png.SaveToStream(stream);
    return TClipBytes(stream.Data(), stream.Data() + stream.Size());
}

TRaster SmallRaster(int width, int height)
{
    TRaster raster;
    raster.Allocate(width, height, TPixelFormat::Rgb24);
    return raster;
}

TShape* FirstShape(TDoc& doc)
{
    for (const auto& shape : doc.Shapes)
        if (shape && !(shape->WorkFlags & 4))
            return shape.get();
    return nullptr;
}

// Text alone goes in as text; RTF beside it wins; "paste as environment" takes the text though RTF
// is there; every paste is one undo step.
TEST_F(PasteTest, TheBestFormatIsChosenAndTheTextRoadIsTakenWhenAsked)
{
    struct TCase {
        const char* name;
        bool withRtf;
        int32_t command;
        bool bold;
    };
    const TCase cases[] = {
        { "text only", false, pmPaste, false },
        { "RTF and text", true, pmPaste, true },
        { "as environment", true, pmPasteAsText, false },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = LoadRtf(kPlainRtf);
        clipboard.content = TFakeClipOffer();
        clipboard.content.Set(std::string(clipmime::Text), "Bold words");
        if (c.withRtf)
            clipboard.content.Set(std::string(clipmime::Rtf), kBoldRtf);
        SetCaret(*doc, 1, 0);
        TPasteData data;
        data.CommandId = c.command;
        RunPaste(*doc, data);
        // Smart spacing (on by default) puts a blank between the pasted words and the next.
        EXPECT_EQ(MainText(*doc), "Alpha beta./Bold words Second./");
        EXPECT_EQ(GetCharAttr(*doc, 1, 0, csBold) == 1, c.bold);
        Undo(*doc);
        EXPECT_EQ(MainText(*doc), "Alpha beta./Second./");
    }
}

// Formatted data that read as nothing (RTF or HTML) give way to the text; a
// clipboard whose owner does not answer never holds the paste longer than the read limit.
TEST_F(PasteTest, UnreadableFormattedDataFallsBackToTheText)
{
    struct TCase {
        const char* name;
        std::string format;
        std::string data;
        bool slow;
    };
    const TCase cases[] = {
        { "empty RTF", std::string(clipmime::Rtf), "{\\rtf1 }", false },
        { "empty HTML", std::string(clipmime::Html), "<html><body></body></html>", false },
        { "silent owner", std::string(clipmime::Rtf), kBoldRtf, true },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = LoadRtf(kPlainRtf);
        clipboard.content = TFakeClipOffer();
        clipboard.content.Set(c.format, c.data);
        clipboard.content.Set(std::string(clipmime::Text), "plain");
        if (c.slow)
            clipboard.content.MakeSlow(c.format);
        SetCaret(*doc, 1, 0);
        RunPaste(*doc);
        EXPECT_EQ(MainText(*doc), "Alpha beta./plain Second./");
    }
    // Nothing reachable: nothing changes.
    auto doc = LoadRtf(kPlainRtf);
    clipboard.unreachable = true;
    RunPaste(*doc);
    EXPECT_EQ(MainText(*doc), "Alpha beta./Second./");
}

// HTML on the clipboard (what browsers and mail programs offer first) goes through the HTML reader:
// its formatting and paragraphs arrive, not its tags and not the plain text offered beside it.
TEST_F(PasteTest, ClipboardHtmlIsReadAsHtml)
{
    struct TCase {
        const char* name;
        const char* html;
        const char* text;
        int32_t boldAt; // offset in paragraph 1 of a character that must be bold, -1 for none
    };
    const TCase cases[] = {
        { "inline fragment", "<b>Bold</b> words", "Alpha beta./Bold words Second./", 0 },
        { "whole page", "<html><body><p>One <i>two</i></p><p>Three</p></body></html>",
            "Alpha beta./One two/Three/Second./", -1 },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = LoadRtf(kPlainRtf);
        clipboard.content = TFakeClipOffer();
        clipboard.content.Set(std::string(clipmime::Html), c.html);
        clipboard.content.Set(std::string(clipmime::Text), "plain text");
        SetCaret(*doc, 1, 0);
        RunPaste(*doc);
        EXPECT_EQ(MainText(*doc), c.text);
        if (c.boldAt >= 0) {
            EXPECT_EQ(GetCharAttr(*doc, 1, c.boldAt, csBold), 1);
            EXPECT_EQ(GetCharAttr(*doc, 1, 5, csBold), 0);
        }
        Undo(*doc);
        EXPECT_EQ(MainText(*doc), "Alpha beta./Second./");
    }
}

// Pictures arrive as picture shapes with their pixel size at 15 twips a pixel and a locked aspect
// ratio; a bitmap (a BMP file or a bare DIB) becomes PNG. Damaged or oversized bitmaps and data that
// only claim to be a picture paste nothing.
TEST_F(PasteTest, PicturesKeepTheirSizeAndBadPicturesPasteNothing)
{
    struct TCase {
        const char* name;
        std::string format;
        TClipBytes bytes;
        bool pasted;
    };
    TClipBytes hugeDib(40, 0);
    const uint32_t header = 40, side = 60000, planesBits = 1 | (24u << 16);
    std::memcpy(hugeDib.data(), &header, 4);
    std::memcpy(hugeDib.data() + 4, &side, 4);
    std::memcpy(hugeDib.data() + 8, &side, 4);
    std::memcpy(hugeDib.data() + 12, &planesBits, 4);
    const std::string notMetafile = "this is no metafile at all, only text claiming to be one";
    const TCase cases[] = {
        { "PNG", std::string(clipmime::Png), PngBytes(40, 20), true },
        { "BMP file", std::string(clipmime::Bmp), EncodeBmpFile(SmallRaster(40, 20)), true },
        { "bare DIB", std::string(clipmime::Bmp), EncodePackedDib(SmallRaster(40, 20)), true },
        { "oversized DIB", std::string(clipmime::Bmp), hugeDib, false },
        { "cut-off header", std::string(clipmime::Bmp), TClipBytes(hugeDib.begin(), hugeDib.begin() + 20),
            false },
        { "false metafile", std::string(clipmime::Emf), TClipBytes(notMetafile.begin(), notMetafile.end()),
            false },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = LoadRtf(kPlainRtf);
        clipboard.content = TFakeClipOffer();
        clipboard.content.Set(c.format, c.bytes);
        SetCaret(*doc, 1, 0);
        RunPaste(*doc);
        TShape* shape = FirstShape(*doc);
        ASSERT_EQ(shape != nullptr, c.pasted);
        if (!c.pasted) {
            EXPECT_EQ(MainText(*doc), "Alpha beta./Second./");
            continue;
        }
        EXPECT_EQ(MainText(*doc), "Alpha beta./@Second./");
        EXPECT_EQ(shape->Props.NaturalWidth, 40 * 15);
        EXPECT_EQ(shape->Props.NaturalHeight, 20 * 15);
        EXPECT_EQ(shape->Props.GetProp(spLockAspectRatio), 1);
        EXPECT_EQ(shape->Graphic->PictureKind, pkPng);
    }
}

// A picture larger than the page is shrunk to the room at the caret, keeping its proportions.
TEST_F(PasteTest, ALargePictureIsShrunkToThePage)
{
    auto doc = LoadRtf(kPlainRtf);
    clipboard.content.Set(std::string(clipmime::Png), PngBytes(2000, 1000));
    RunPaste(*doc);
    TShape* shape = FirstShape(*doc);
    ASSERT_NE(shape, nullptr);
    EXPECT_LT(shape->Props.ScaleX, 100);
    EXPECT_EQ(shape->Props.ScaleX, shape->Props.ScaleY);
    EXPECT_LE(int64_t(shape->Props.NaturalWidth) * shape->Props.ScaleX / 100, 12240 - 2 * 1440);
}

// Copied floating shapes pasted twice: the second copy stands 180 twips right of and below the first.
TEST_F(PasteTest, FloatingShapesPastedAgainMoveAside)
{
    std::string hex;
    for (const uint8_t byte : PngBytes(10, 5)) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    const std::string shapeRtf
        = "{\\rtf1\\ansi Shape{\\shp{\\*\\shpinst\\shpleft1000\\shptop1000\\shpright3000"
          "\\shpbottom2000\\shpwr3{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv "
          "{\\pict\\pngblip\\picwgoal1500\\pichgoal750 "
        + hex + "}}}}} here\\par}";
    auto doc = LoadRtf(kPlainRtf);
    clipboard.content.Set(std::string(clipmime::Rtf), shapeRtf);
    SetCaret(*doc, 1, 0);
    RunPaste(*doc);
    RunPaste(*doc);
    std::vector<TRect> rects;
    for (const auto& shape : doc->Shapes)
        if (shape && shape->Props.WrapKind != wkInline)
            rects.push_back(shape->Props.PositionRect);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[1].left - rects[0].left, 180);
    EXPECT_EQ(rects[1].top - rects[0].top, 180);
}

// A link dragged from a browser becomes a hyperlink showing its address; dropped files are inserted
// one after another as one undo step.
TEST_F(PasteTest, DraggedLinksAndDroppedFiles)
{
    auto doc = LoadRtf(kPlainRtf);
    TFakeClipOffer link(TClipOrigin::Drag);
    link.Set(std::string(clipmime::UriList), "https://example.org/page\r\n");
    SetCaret(*doc, 1, 0);
    TPasteData data;
    data.Offer = &link;
    RunPaste(*doc, data);
    EXPECT_EQ(MainText(*doc), "Alpha beta./https://example.org/pageSecond./");
    bool found = false;
    for (const auto& mark : doc->Marks)
        found = found || (mark && mark->Kind == mkField && mark->FieldType == ftHyperlink);
    EXPECT_TRUE(found);

    const auto one = WriteFile("one.txt", "first file");
    const auto two = WriteFile("two.txt", "second file");
    auto target = LoadRtf(kPlainRtf);
    TFakeClipOffer files(TClipOrigin::Drag);
    files.Set(
        std::string(clipmime::UriList), "file://" + one.string() + "\r\nfile://" + two.string() + "\r\n");
    SetCaret(*target, 1, 0);
    data.Offer = &files;
    const int32_t before = target->UndoPos;
    RunPaste(*target, data);
    EXPECT_EQ(MainText(*target), "Alpha beta./first file second file Second./");
    EXPECT_EQ(target->UndoPos, before + 1);
}

// A symbol in a symbol font becomes a SYMBOL field over the character; in another font it is text.
TEST_F(PasteTest, SymbolsInSymbolFontsBecomeSymbolFields)
{
    FontManager()->FindOrAddFont(u"Test Pictograms", kSymbolCharSet);
    for (const bool symbolFont : { true, false }) {
        SCOPED_TRACE(symbolFont);
        auto doc = LoadRtf(kPlainRtf);
        SetCaret(*doc, 1, 0);
        const std::u16string font = symbolFont ? u"Test Pictograms" : u"Arial";
        ExecuteCommand<dcInsertSymbol>(*doc, { .CharCode = 0xF041, .Font = &font });
        TField* field = nullptr;
        for (const auto& mark : doc->Marks)
            if (mark && mark->Kind == mkField && mark->FieldType == ftSymbol)
                field = mark.get();
        EXPECT_EQ(field != nullptr, symbolFont);
        if (field) {
            EXPECT_NE(field->Text.find(u"SYMBOL"), std::u16string::npos);
        }
        EXPECT_EQ(doc->ParAt(1)->CharCount, 9);
    }
}

// A copied table: whole rows go above the caret's row; with the caret on a row end they overwrite
// cells from there; in the middle of a paragraph the table starts a paragraph of its own.
TEST_F(PasteTest, TablesGoInAsRowsCellsOrAParagraphOfTheirOwn)
{
    auto doc = LoadRtf(kTableRtf);
    clipboard.content.Set(std::string(clipmime::Rtf), kClipRowsRtf);
    SetCaret(*doc, 7, 0); // c1
    RunPaste(*doc);
    EXPECT_EQ(RowShape(*doc), "2,2,2,2,2");
    EXPECT_EQ(MainText(*doc), "Before./a1|a2|#b1|b2|#x1|x2|#y1|y2|#c1|c2|#After./");
    Undo(*doc);
    EXPECT_EQ(MainText(*doc), "Before./a1|a2|#b1|b2|#c1|c2|#After./");

    SetCaret(*doc, 6, 0); // b's row end: cells overwritten from the row's end, new cells added
    RunPaste(*doc);
    EXPECT_EQ(RowShape(*doc), "2,4,4");
    Undo(*doc);

    auto text = LoadRtf(kPlainRtf);
    SetCaret(*text, 0, 5);
    RunPaste(*text);
    EXPECT_EQ(MainText(*text).substr(0, 7), "Alpha/x");
}

// The program's own block copies of cells: as new columns in the first row, and refused with the
// message when a row would get more than 63 cells.
TEST_F(PasteTest, ColumnsOfCellsAndTheCellLimit)
{
    auto doc = LoadRtf(kTableRtf);
    clipboard.content.Set(std::string(clipmime::Rtf), kClipRowsRtf);
    clipboard.content.Set(std::string(clipmime::Program), std::string("\x00\x02", 2)); // a block of cells
    SetCaret(*doc, 2, 0); // a2, first row
    RunPaste(*doc);
    EXPECT_EQ(RowShape(*doc), "4,4,2");
    EXPECT_EQ(MainText(*doc), "Before./a1|x1|x2|a2|#b1|y1|y2|b2|#c1|c2|#After./");
    Undo(*doc);

    std::string wide = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\n\\trowd";
    for (int k = 1; k <= 62; ++k)
        wide += "\\cellx" + std::to_string(k * 100);
    wide += "\\pard\\intbl ";
    for (int k = 1; k <= 62; ++k)
        wide += "c\\cell ";
    wide += "\\row\n\\pard end\\par}";
    auto full = LoadRtf(wide);
    SetCaret(*full, 1, 0);
    RunPaste(*full);
    EXPECT_EQ(RowShape(*full), "62");
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown.back().text.find("maximum number of columns"), std::string::npos);
}

// Tab-separated lines pasted over selected cells fill one cell per value.
TEST_F(PasteTest, TabSeparatedTextFillsSelectedCells)
{
    auto doc = LoadRtf(kTableRtf);
    clipboard.content.Set(std::string(clipmime::Text), "p\tq\nr\ts");
    Select(*doc, { { 1, 0, 0, 0 }, { 6, 0, 0, 0 } });
    RunPaste(*doc);
    EXPECT_EQ(MainText(*doc), "Before./p|q|#r|s|#c1|c2|#After./");
    EXPECT_EQ(RowShape(*doc), "2,2,2");
}

// HTML that reads as nothing (a picture it cannot reach) beside a bitmap pastes the bitmap; a selection of
// several ranges gets the content over each range.
TEST_F(PasteTest, HtmlBesideABitmapAndSeveralRanges)
{
    auto doc = LoadRtf(kPlainRtf);
    clipboard.content.Set(std::string(clipmime::Html), "<img src=x>");
    clipboard.content.Set(std::string(clipmime::Bmp), EncodeBmpFile(SmallRaster(8, 4)));
    SetCaret(*doc, 1, 0);
    RunPaste(*doc);
    ASSERT_NE(FirstShape(*doc), nullptr);
    EXPECT_EQ(FirstShape(*doc)->Props.NaturalWidth, 8 * 15);

    auto ranges = LoadRtf(kPlainRtf);
    clipboard.content = TFakeClipOffer();
    clipboard.content.Set(std::string(clipmime::Text), "X");
    ranges->Selection->SetRange({ { 0, 0, 0, 0 }, { 0, 5, 0, 0 } });
    ranges->Selection->AppendRange({ { 1, 0, 0, 0 }, { 1, 6, 0, 0 } });
    RunPaste(*ranges);
    EXPECT_EQ(MainText(*ranges), "X beta./X./");
    Undo(*ranges);
    EXPECT_EQ(MainText(*ranges), "Alpha beta./Second./");
}

// An RTF clip (a snippet of the program's own) takes on the formatting of where it goes when clip
// fitting is asked for, and keeps its own otherwise.
TEST_F(PasteTest, ClipsFitTheirDestinationsFormatting)
{
    const std::string clipRtf
        = R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}}\pard\plain\f0\fs40 Clip})";
    TMemory block;
    block.Append(clipRtf.data(), clipRtf.size());
    for (const bool fitting : { true, false }) {
        SCOPED_TRACE(fitting);
        auto doc = LoadRtf(kPlainRtf);
        SetCaret(*doc, 1, 0);
        TCharFormat before;
        GetCharFormat(*doc, 1, 1, before);
        PasteState().ClipFitting = fitting;
        TPasteData data;
        data.Source = psRtf;
        data.Data = &block;
        RunPaste(*doc, data);
        PasteState().ClipFitting = false;
        EXPECT_EQ(MainText(*doc).substr(0, 16), "Alpha beta./Clip");
        EXPECT_EQ(GetCharAttr(*doc, 1, 1, csSize), fitting ? before[csSize] : 40);
        EXPECT_EQ(GetCharAttr(*doc, 1, 1, csFont) == before[csFont], fitting);
    }
}

// A block (column) copy goes in line by line straight down from the caret, adding the paragraphs it
// needs at the end of the text.
TEST_F(PasteTest, BlockCopiesGoInStraightDown)
{
    const std::string rtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fmodern Courier New;}}
\pard\plain\f0\fs24 aaaaaa\par
\pard\plain\f0\fs24 aaaaaa\par
\pard\plain\f0\fs24 aaaaaa\par
})";
    const std::string block
        = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fmodern Courier New;}}\pard\plain\f0\fs24 X\par\pard\plain\f0\fs24 Y\par\pard\plain\f0\fs24 Z})";
    clipboard.content.Set(std::string(clipmime::Rtf), block);
    clipboard.content.Set(std::string(clipmime::Program), std::string("\x01\x00", 2));
    auto doc = LoadRtf(rtf);
    SetCaret(*doc, 0, 2);
    RunPaste(*doc);
    EXPECT_EQ(MainText(*doc), "aaXaaaa/aaYaaaa/aaZaaaa/");
    Undo(*doc);
    SetCaret(*doc, 1, 4);
    RunPaste(*doc);
    EXPECT_EQ(MainText(*doc), "aaaaaa/aaaaXaa/aaaaYaa/Z/");
}

} // namespace
} // namespace vel::test
