/*
 * Paints a page while the document has a PDF sink attached, and checks the links, outline entries
 * and text that reach the sink. Build() makes a heading and a hyperlink paragraph from a field
 * instruction, and Export() attaches the sink just for the paint.
 */
#include "PaintFixture.h"

#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/paint/pdf/PdfSink.h"
#include "document/paint/view/ViewPainter.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::PaintTest;

class PdfPaintTest : public PaintTest {
protected:
    // A heading, then a paragraph whose word "link" is a hyperlink field.
    TField* Build(const std::u16string& instruction)
    {
        TPar& heading = build->Open(u"Intro");
        build->End(heading);
        heading.Format.Set(ppOutlineLevel, 1);
        TPar& body = build->Open(u"see ");
        TField* link = doc->AddMark(NewField(88));
        link->Text = instruction;
        // The codes carry the handle of the field, which is how the text finds its hyperlink.
        body.AppendCode(pcMarkStart, link->Handle());
        body.AppendText(u"link");
        body.AppendCode(pcMarkEnd, link->Handle());
        build->End(body);
        // "see " is four characters, so the link text runs from 4 up to 8. The codes around it
        // take no positions.
        link->Range = { { 1, 4, 0, 0 }, { 1, 8, 0, 0 } };
        // The document's folder is the base for relative link addresses.
        doc->FileName = "/home/ann/report.rtf";
        Layout();
        return link;
    }
    void Export()
    {
        doc->PdfOutput = &sink;
        // The page of 6000 by 3840 twips is 400 by 256 pixels at 96 per inch.
        TRecordingCanvas canvas(400, 256, 96);
        PaintPageImage(*doc, 0, canvas, false);
        doc->PdfOutput = nullptr;
    }
    TRecordingPdfSink sink;
};

TEST_F(PdfPaintTest, HyperlinkWithoutSchemeBecomesAFileUriLinkOverItsText)
{
    Build(u"HYPERLINK \"notes.doc\"");
    Export();
    ASSERT_EQ(sink.Links.size(), 1u) << sink.Text();
    const TPdfLinkAnnotation& link = sink.Links[0];
    EXPECT_EQ(link.Target.Kind, TPdfLinkTarget::UriAction);
    EXPECT_EQ(link.Target.Uri, "file:///home/ann/notes.doc");
    EXPECT_EQ(link.Dictionary().find("Launch"), std::string::npos);
    // "see " is 8 + 8 + 8 + 4 = 28 pixels from the margin at 40; "link" 8 + 4 + 8 + 8 = 28 wide;
    // 96 pixels per inch are 0.75 points per pixel. PDF wants the lower-left corner first.
    EXPECT_DOUBLE_EQ(link.Rect.Llx, 68 * 0.75);
    EXPECT_DOUBLE_EQ(link.Rect.Urx, 96 * 0.75);
    EXPECT_LT(link.Rect.Lly, link.Rect.Ury);
}

TEST_F(PdfPaintTest, HeadingsBecomeOutlineEntriesAndTextGoesToTheWriter)
{
    Build(u"HYPERLINK \"https://example.org\" \\l \"top\"");
    Export();
    const std::string text = sink.Text();
    // Outline level 1 of the paragraph becomes level 0 in the PDF outline.
    EXPECT_NE(text.find("outline 0 \"Intro\" page 0"), std::string::npos) << text;
    EXPECT_NE(text.find("text 40,"), std::string::npos) << text;
    ASSERT_EQ(sink.Links.size(), 1u);
    // The \l part of the instruction is joined to the address as a fragment.
    EXPECT_EQ(sink.Links[0].Target.Uri, "https://example.org#top");
}

TEST_F(PdfPaintTest, ALinkToAMissingBookmarkWritesNoAnnotation)
{
    Build(u"HYPERLINK \\l \"nowhere\"");
    Export();
    EXPECT_TRUE(sink.Links.empty()) << sink.Text();
}

} // namespace
} // namespace vel
