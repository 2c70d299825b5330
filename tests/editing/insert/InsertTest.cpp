// The insert commands: pictures loaded from files (their type found from their first bytes before
// their name), files and documents inserted at the caret with their notes and styles, page-number
// settings for the caret's section.
#include "TestPaths.h"
#include "containers/pictures/PngImage.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/styles/Style.h"
#include "editing/executor/CommandTable.h"
#include "editing/insert/InsertCommands.h"
#include "editing/insert/PictureLoader.h"
#include "editing/paste/PasteTestSupport.h"
#include "editing/undo/UndoStack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace vel::test {
namespace {

const std::string kPlainRtf = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\plain\f0\fs24 One.\par
\pard\plain\f0\fs24 Two.\par
})";

std::string PngFile(int width, int height)
{
    TPNGImage png;
    png.Allocate(width, height, TPixelFormat::Rgb24);
    TMemory stream;
    png.SaveToStream(stream);
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Size());
}

// A small JPEG photograph of 16 x 12 pixels from the repository's picture samples.
std::string JpegFile()
{
    std::ifstream in(std::string(VEL_SOURCE_DIR) + "/fuzz/corpus/Jpeg/colour-16x12.jpg", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using InsertTest = PasteTest;

// The first bytes decide the type; the name only when they show nothing.
TEST_F(InsertTest, PictureTypesComeFromTheContentFirst)
{
    struct TCase {
        const char* name;
        std::string bytes;
        int sniffed;
        int byName;
    };
    const std::string jpeg = JpegFile();
    ASSERT_FALSE(jpeg.empty());
    const TCase cases[] = {
        { "photo.png", jpeg, ptJpeg, ptPng },
        { "image.PNG", PngFile(4, 4), ptPng, ptPng },
        { "anim.gif", "GIF89a......", ptGif, ptGif },
        { "scan.jpeg", "not a signature at all.....", ptDetect, ptJpeg },
        { "notes.txt", "text", ptDetect, ptNone },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* data = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(SniffPictureType({ data, std::min<size_t>(c.bytes.size(), 24) }), c.sniffed);
        EXPECT_EQ(PictureTypeOfFile(c.name), c.byName);
    }
    // A JPEG named .png loads as the JPEG it is; a PNG taken over is not decoded and takes its size
    // from its header.
    auto doc = LoadRtf(kPlainRtf);
    TShape* photo = LoadPictureShape(*doc, WriteFile("photo.png", jpeg), ptDetect, 0);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->Graphic->PictureKind, pkJpeg);
    EXPECT_EQ(photo->Props.NaturalWidth, 16 * 15);
    // A BMP file (3 x 2 pixels at 24 bits) is kept as PNG.
    std::string bmp = "BM";
    for (const uint32_t v : { 14u + 40u + 24u, 0u, 54u, 40u, 3u, 2u })
        bmp.append(reinterpret_cast<const char*>(&v), 4);
    bmp += std::string("\x01\x00\x18\x00", 4) + std::string(24, '\0') + std::string(24, '\x7F');
    TShape* bitmap = LoadPictureShape(*doc, WriteFile("scan.bmp", bmp), ptDetect, 0);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Graphic->PictureKind, pkPng);
    EXPECT_EQ(bitmap->Props.NaturalWidth, 3 * 15);
    EXPECT_EQ(bitmap->Props.NaturalHeight, 2 * 15);
    TShape* taken = LoadPictureShape(*doc, WriteFile("big.png", PngFile(30, 10)), ptDetect, plTakeFileOver);
    ASSERT_NE(taken, nullptr);
    EXPECT_TRUE(taken->Graphic->IsUnloaded());
    EXPECT_EQ(taken->Props.NaturalWidth, 30 * 15);
    EXPECT_EQ(taken->Props.NaturalHeight, 10 * 15);
    // Nothing that loads: no shape and the error message.
    EXPECT_EQ(LoadPictureShape(*doc, WriteFile("broken.png", "\x89PNG broken"), ptDetect, 0), nullptr);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown.back().text.find("Error opening picture"), std::string::npos);
}

// An inserted document brings its styles, its footnotes and its pictures; undo takes it all back.
TEST_F(InsertTest, InsertingADocumentBringsStylesNotesAndPictures)
{
    const std::string source = R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
{\stylesheet{\s0\f0\fs24 Normal;}{\s5\i\f0\fs24 Imported Quote;}}
\pard\plain\s5\i\f0\fs24 Quoted{\chftn{\footnote\pard\plain\s0\f0\fs20 {\chftn} The note.}} text.\par
})";
    auto doc = LoadRtf(kPlainRtf);
    const std::string before = MainText(*doc);
    SetCaret(*doc, 1, 0);
    InsertFile(*doc, WriteFile("quote.rtf", source));
    EXPECT_EQ(MainText(*doc).substr(0, 5), "One./");
    EXPECT_NE(MainText(*doc).find("Quoted"), std::string::npos);
    EXPECT_GE(doc->StoryCounts[stFootnotes], 1);
    const int32_t style = doc->Styles->FindStyle(u"Imported Quote");
    ASSERT_GE(style, 0);
    EXPECT_EQ(doc->ParAt(1)->StyleIndex(), style);
    Undo(*doc);
    EXPECT_EQ(MainText(*doc), before);
    EXPECT_EQ(doc->StoryCounts[stFootnotes], 0);

    SetCaret(*doc, 1, 0);
    InsertFile(*doc, WriteFile("pic.gif", std::string()));
    EXPECT_EQ(MainText(*doc), before);
    InsertFile(*doc, WriteFile("pic.png", PngFile(12, 6)));
    EXPECT_EQ(MainText(*doc), "One./@Two./");
}

// A document inserted into an empty one brings its page settings; into text it does not.
TEST_F(InsertTest, AnInsertedDocumentSetsUpAnEmptyOne)
{
    const auto landscape = WriteFile("wide.rtf",
        "{\\rtf1\\ansi\\paperw15840\\paperh12240\\margl720\\margr720\\landscape\\pard Wide\\par}");
    auto empty = LoadRtf("{\\rtf1\\ansi\\pard\\par}");
    const int32_t width = empty->Sections.front()->PageSetup.PageWidth;
    InsertFile(*empty, landscape);
    EXPECT_EQ(empty->Sections.front()->PageSetup.PageWidth, 15840);
    EXPECT_EQ(empty->Sections.front()->PageSetup.LeftMargin, 720);
    Undo(*empty);
    EXPECT_EQ(empty->Sections.front()->PageSetup.PageWidth, width);

    auto text = LoadRtf(kPlainRtf);
    InsertFile(*text, landscape);
    EXPECT_EQ(text->Sections.front()->PageSetup.PageWidth, width);
}

// The caret's section takes the page numbering; undo restores it.
TEST_F(InsertTest, PageNumbersForTheCaretsSection)
{
    auto doc = LoadRtf(kPlainRtf);
    TSection* section = doc->Sections.front().get();
    const int32_t start = section->PageNumberStart;
    TPageNumbers numbers;
    numbers.Format = 3;
    numbers.Start = 7;
    ExecuteCommand<dcSetPageNumbers>(*doc, { .Numbers = &numbers });
    EXPECT_EQ(section->PageNumberStart, 7);
    EXPECT_EQ(section->PageNumberFormat, 3);
    Undo(*doc);
    EXPECT_EQ(section->PageNumberStart, start);
}

// The page fields of the section show the new numbering at once, and one Undo takes both back.
TEST_F(InsertTest, PageNumbersUpdateThePageFieldsOfTheSection)
{
    auto doc = LoadRtf("{\\rtf1\\ansi Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of this section\\par}");
    ASSERT_EQ(MainText(*doc).find("Page 1 "), 0u) << MainText(*doc);
    TPageNumbers numbers;
    numbers.Format = 0;
    numbers.Start = 7;
    ExecuteCommand<dcSetPageNumbers>(*doc, { .Numbers = &numbers });
    EXPECT_EQ(MainText(*doc).find("Page 7 "), 0u) << MainText(*doc);
    Undo(*doc);
    EXPECT_EQ(MainText(*doc).find("Page 1 "), 0u) << MainText(*doc);
    EXPECT_EQ(doc->Sections.front()->PageNumberStart, -1);
}

} // namespace
} // namespace vel::test
