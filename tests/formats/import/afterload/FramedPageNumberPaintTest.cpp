// A page number framed at the right margin of the footer (RTF "phmrg" with "posxr", DOCX w:framePr
// with w:xAlign "right") is printed at the right margin: the document holds no frames, so the framed
// paragraph is aligned to the right. Read, laid out and painted.
#include "document/model/Par.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/PagePictureSupport.h"
#include "formats/import/docx/DocxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vel::test {
namespace {

struct TFrameCase {
    const char* name;
    bool docx;
    std::string content; // the RTF, or the DOCX footer's paragraphs
};

class FramedPageNumberPaint : public ImportTest, public ::testing::WithParamInterface<TFrameCase> { };

TEST_P(FramedPageNumberPaint, StandsAtTheRightMargin)
{
    const TFrameCase& c = GetParam();
    const auto file = temp / (c.docx ? "frame.docx" : "frame.rtf");
    if (c.docx) {
        const std::string body
            = "<w:p><w:r><w:t>Body text.</w:t></w:r></w:p><w:sectPr><w:footerReference "
              "w:type=\"default\" r:id=\"rF\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar "
              "w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" "
              "w:header=\"720\" w:footer=\"720\"/></w:sectPr>";
        ASSERT_TRUE(WriteDocx(file,
            { .body = body,
                .relationships = { { "rF", "footer1.xml" } },
                .entries = { { "word/footer1.xml", WmlPart("w:ftr", c.content) } } }));
    } else {
        WriteBytes(file, c.content);
    }
    const auto doc = LoadForLayout(file);
    ASSERT_TRUE(doc);
    const int32_t footer = doc->FirstParOfStory(stHeadersFooters);
    ASSERT_GE(footer, 0);
    ASSERT_LE(footer, doc->LastParOfStory(stHeadersFooters));
    EXPECT_EQ(doc->ParAt(footer)->Format.Get(ppAlignment), 2);

    const auto page = PaintedPage(*doc);
    ASSERT_TRUE(page);
    // The footer band: the bottom inch of a letter page at 96 pixels to the inch. Its ink lies in the
    // last inch before the right margin (816 pixels wide, margins of 96).
    int32_t left = page->Width(), right = -1;
    for (int32_t y = page->Height() - 96; y < page->Height(); ++y)
        for (int32_t x = 0; x < page->Width(); ++x)
            if ((page->Pixel(x, y) & 0xFF) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0) << "no page number painted";
    EXPECT_GT(left, 816 - 96 - 96);
    EXPECT_LE(right, 816 - 96);
}

INSTANTIATE_TEST_SUITE_P(Files, FramedPageNumberPaint,
    ::testing::Values(TFrameCase { "Rtf", false,
                          "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw12240\\paperh15840"
                          "\\margl1440\\margr1440\\margt1440\\margb1440\\footery720{\\footer\\pard\\plain"
                          "\\pvpara\\phmrg\\posxr\\posy0\\f0\\fs24 {\\field{\\*\\fldinst PAGE }{\\fldrslt 1}}"
                          "\\par}\\pard\\plain\\f0\\fs24 Body text.\\par}" },
        TFrameCase { "Docx", true,
            "<w:p><w:pPr><w:framePr w:wrap=\"around\" w:vAnchor=\"text\" w:hAnchor=\"margin\" "
            "w:xAlign=\"right\" w:y=\"1\"/></w:pPr><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r>"
            "<w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r><w:r><w:fldChar "
            "w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar "
            "w:fldCharType=\"end\"/></w:r></w:p>" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
