// DOCX pictures, text boxes and drop caps through the load method, and a document read and laid
// out as the program lays it out.
#include "../ImportTestSupport.h"
#include "DocxTestSupport.h"

#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/LayoutDump.h"
#include "document/layout/pages/Paginate.h"
#include "document/pictures/PictureSettings.h"
#include "document/pictures/Shape.h"
#include "formats/export/ExportTestSupport.h"
#include "formats/import/PagePictureSupport.h"
#include "formats/import/rtf/PictureTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/CairoCanvas.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::DescribeStory;
using test::TDocxPackage;

// Builds one run holding an inline picture; cx and cy are its extent in EMU, 9525 of them to a
// pixel, and relationship is the id that r:embed names. The line break in descr has to be written
// as a character reference, since XML turns a literal line break in an attribute into a space.
// InlinePictureIsScaledToItsExtent relies on that description and on the noChangeAspect lock
// written here.
std::string Inline(const std::string& relationship, int64_t cx, int64_t cy)
{
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + std::to_string(cx) + "\" cy=\""
        + std::to_string(cy)
        + "\"/><wp:docPr id=\"1\" name=\"p\" descr=\"a&#xA;b\"/><wp:cNvGraphicFramePr><a:graphicFrameLocks "
          "noChangeAspect=\"1\"/></"
          "wp:cNvGraphicFramePr><a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\""
        + relationship
        + "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// Fixture for the picture and text box tests, the parameterized ones included: each package that
// goes through Load carries the same one-pixel PNG, so a body can name rPic without adding a part
// of its own.
class DocxPictures : public test::ImportTest {
protected:
    // The package is taken by value because the PNG and its relationship are added to it before it
    // is written; a test's own entries and relationships stay in front of them. The id rPic is
    // therefore taken, and a test must not define another one with that name.
    test::TLoaded Load(TDocxPackage package)
    {
        package.entries.emplace_back("word/media/image1.png", test::OnePixelPng());
        package.relationships.push_back({ "rPic", "media/image1.png" });
        // A second Load in one test would write over this file, so a test that needs two files at
        // once has to name them itself. The write is checked with EXPECT because ASSERT can't be
        // used in a function that returns a value.
        const auto file = temp / "pictures.docx";
        EXPECT_TRUE(test::WriteDocx(file, package));
        return test::LoadFile(file);
    }
};

// The extent in the file becomes a percentage of the picture's natural size. The width of 19050
// EMU is 2 pixels or 30 twips, which over a natural 15 twips gives 200 percent; the height of 9525
// EMU is 15 twips and stays at 100.
TEST_F(DocxPictures, InlinePictureIsScaledToItsExtent)
{
    // One pixel is 15 twips, 9525 EMU.
    auto loaded = Load({ .body = "<w:p>" + Inline("rPic", 19050, 9525) + "</w:p>" });
    ASSERT_TRUE(loaded.ok);
    // DescribeStory gives one string for each paragraph, with special characters as codes in angle
    // brackets: the picture takes one place in the text and code 2 ends the paragraph.
    EXPECT_EQ(DescribeStory(*loaded.doc, stMain), (std::vector<std::string> { "<pic><2>" }));
    // An ASSERT, because the next line takes the first element and would read past the end of an
    // empty list.
    ASSERT_EQ(loaded.doc->Shapes.size(), 1u);
    const TShape& shape = *loaded.doc->Shapes[0];
    EXPECT_EQ(shape.Props.NaturalWidth, 15);
    EXPECT_EQ(shape.Props.ScaleX, 200);
    EXPECT_EQ(shape.Props.ScaleY, 100);
    // The name comes from the descr attribute and not from name, which holds p. Its line feed
    // arrives as a carriage return.
    EXPECT_EQ(shape.Props.ShapeName, u"a\rb");
    EXPECT_EQ(shape.Props.GetProp(spLockAspectRatio), 1);
    EXPECT_EQ(shape.Graphic->PictureKind, pkPng);
}

// Both pictures embed the same PNG and differ in the SVG named by the extension inside the blip.
// The first SVG can be read and wins over the PNG; the second is cut off in the middle of a tag,
// so the PNG has to show, and the paragraph still gets two shapes.
TEST_F(DocxPictures, SvgVersionIsTakenWithItsFallbackBehind)
{
    // Four by two pixels, the size that the extent of 38100 by 19050 EMU asks for. At 15 twips a
    // pixel the natural width is 60, which tells the SVG from the PNG with its 15.
    const std::string svg
        = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"2\"><rect width=\"4\" "
          "height=\"2\" fill=\"red\"/></svg>";
    // Gives a picture whose r:embed is the PNG and whose svgBlip names svgId. The asvg prefix is
    // bound to a dummy namespace, so the test depends on the element being recognised without its
    // real namespace address.
    auto blip = [](const std::string& svgId) {
        return "<w:r><w:drawing><wp:inline><wp:extent cx=\"38100\" "
               "cy=\"19050\"/><a:graphic><a:graphicData><pic:pic>"
               "<pic:blipFill><a:blip r:embed=\"rPic\"><a:extLst><a:ext "
               "uri=\"{96DAC541-7B7A-43D3-8B79-37D633B846F1}\">"
               "<asvg:svgBlip xmlns:asvg=\"x\" r:embed=\""
            + svgId
            + "\"/></a:ext></a:extLst></a:blip></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
              "</wp:inline></w:drawing></w:r>";
    };
    auto loaded = Load({ .body = "<w:p>" + blip("rSvg") + blip("rBroken") + "</w:p>",
        .relationships = { { "rSvg", "media/image2.svg" }, { "rBroken", "media/broken.svg" } },
        .entries = { { "word/media/image2.svg", svg },
            { "word/media/broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect" } } });
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Shapes.size(), 2u);
    EXPECT_EQ(loaded.doc->Shapes[0]->Graphic->PictureKind, pkSvg);
    EXPECT_EQ(loaded.doc->Shapes[0]->Props.NaturalWidth, 60);
    // A damaged SVG version gives way to the picture written beside it.
    EXPECT_EQ(loaded.doc->Shapes[1]->Graphic->PictureKind, pkPng);
}

// A floating picture stands in the text as a pair of marks of kind 7, after the text before it,
// while its place and wrapping go to the shape's properties. The horizontal place is an offset
// from the page and the vertical one an alignment to the paragraph, so both ways of placing are
// covered.
TEST_F(DocxPictures, AnchoredPictureIsPlacedAndWrapped)
{
    const std::string anchor
        = "<w:r><w:drawing><wp:anchor distT=\"10\" distL=\"20\" behindDoc=\"1\" relativeHeight=\"7\" "
          "layoutInCell=\"1\">"
          "<wp:positionH relativeFrom=\"page\"><wp:posOffset>635000</wp:posOffset></wp:positionH>"
          "<wp:positionV relativeFrom=\"paragraph\"><wp:align>center</wp:align></wp:positionV>"
          "<wp:extent cx=\"9525\" cy=\"9525\"/><wp:wrapTight wrapText=\"left\"><wp:wrapPolygon><wp:start "
          "x=\"0\" y=\"0\"/>"
          "<wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"21600\"/><wp:lineTo x=\"21600\" "
          "y=\"0\"/>"
          "<wp:lineTo x=\"100\" "
          "y=\"100\"/></wp:wrapPolygon></wp:wrapTight><a:graphic><a:graphicData><pic:pic>"
          "<pic:blipFill><a:blip r:embed=\"rPic\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>"
          "</wp:anchor></w:drawing></w:r>";
    auto loaded = Load({ .body = "<w:p><w:r><w:t>a</w:t></w:r>" + anchor + "</w:p>" });
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(DescribeStory(*loaded.doc, stMain), (std::vector<std::string> { "a[M7]M7<2>" }));
    ASSERT_EQ(loaded.doc->Shapes.size(), 1u);
    const TShapeProps& props = loaded.doc->Shapes[0]->Props;
    EXPECT_EQ(props.WrapKind, wkTight);
    EXPECT_EQ(props.WrapSide, wsLeft);
    // The file writes five points, a start and four lines, and four are expected to be kept. The
    // last point, 100,100, lies near the start without being equal to it.
    EXPECT_EQ(props.WrapPolygon.size(), 4u);
    // 635000 EMU at 635 to a twip is 1000, and the extent of 9525 EMU adds 15 for the right edge.
    // The top stays 0 because the vertical place is an alignment, held in spPosV, and has no
    // offset.
    EXPECT_EQ(props.PositionRect.left, 1000);
    EXPECT_EQ(props.PositionRect.right, 1015);
    EXPECT_EQ(props.PositionRect.top, 0);
    EXPECT_EQ(props.GetProp(spPosRelH), 1);
    EXPECT_EQ(props.GetProp(spPosV), 2);
    EXPECT_EQ(props.GetProp(spPosRelV), 2);
    EXPECT_EQ(props.GetProp(spBehindDocument), 1);
    // The distances to the text are expected with the numbers of the file, 20 and 10, whereas the
    // position above is converted to twips.
    EXPECT_EQ(props.GetProp(spWrapDistLeft), 20);
    EXPECT_EQ(props.GetProp(spWrapDistTop), 10);
}

// Three pictures whose targets lie outside the package: one marked external, one that climbs out
// with a relative path, and one with a file address that is not marked external. None may give a
// shape, and the external one alone leaves a trace, a field with a space as its result.
TEST_F(DocxPictures, LinkedPictureBecomesAFieldAndIsNotOpened)
{
    // The third value of a relationship marks it as external. The other two leave it out, so they
    // pass for parts of the package and must lead to nothing.
    auto loaded = Load({ .body = "<w:p>" + Inline("rOut", 9525, 9525) + Inline("rUp", 9525, 9525)
            + Inline("rFile", 9525, 9525) + "</w:p>",
        .relationships = { { "rOut", "file:///C:/My%20Pictures/a.png", true },
            { "rUp", "../../../etc/passwd" }, { "rFile", "file:///etc/passwd" } } });
    ASSERT_TRUE(loaded.ok);
    // Targets outside the package are never read: the external one is a field, the others nothing.
    EXPECT_EQ(DescribeStory(*loaded.doc, stMain), (std::vector<std::string> { "[F67 ]F67<2>" }));
    EXPECT_TRUE(loaded.doc->Shapes.empty());
    // The story above shows a single field, so the last mark is taken as that field. Its
    // instruction has the %20 of the address turned back into a space.
    const TField& field = *loaded.doc->Marks.back();
    EXPECT_EQ(field.Text, u"INCLUDEPICTURE \"file:///C:/My Pictures/a.png\"");
}

// Three runs, of which two give pictures: a VML picture, a VML rectangle flagged as a horizontal
// rule, and a drawing with an empty shape that has neither picture nor text and must leave nothing
// behind.
TEST_F(DocxPictures, VmlPictureAndRule)
{
    const std::string body
        = "<w:p><w:r><w:pict><v:shape style=\"width:1.5pt;height:0.75pt\"><v:imagedata r:id=\"rPic\"/>"
          "<o:lock v:ext=\"edit\" aspectratio=\"t\"/></v:shape></w:pict></w:r>"
          "<w:r><w:pict><v:rect style=\"width:0;height:1.5pt\" o:hralign=\"center\" o:hrstd=\"t\" o:hr=\"t\" "
          "fillcolor=\"#a0b0c0\" stroked=\"f\"/></w:pict></w:r>"
          "<w:r><w:drawing><wp:inline><wp:extent cx=\"1\" cy=\"1\"/><a:graphic><a:graphicData><wps:wsp "
          "xmlns:wps=\"x\"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
    auto loaded = Load({ .body = body });
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(DescribeStory(*loaded.doc, stMain), (std::vector<std::string> { "<pic><pic><2>" }));
    ASSERT_EQ(loaded.doc->Shapes.size(), 2u);
    const TShape& picture = *loaded.doc->Shapes[0];
    // The style is in points: 1.5pt is 30 twips against a natural 15, so 200 percent, and 0.75pt
    // is 15 twips, so 100.
    EXPECT_EQ(picture.Props.ScaleX, 200);
    EXPECT_EQ(picture.Props.ScaleY, 100);
    const TShape& rule = *loaded.doc->Shapes[1];
    EXPECT_TRUE(rule.IsHorizontalRule());
    EXPECT_EQ(rule.Props.GetProp(spAlignHR), 1);
    // The file writes red first, a0b0c0, while the property holds red in the lowest byte, so the
    // bytes come out reversed. The height below is 1.5pt, or 30 twips.
    EXPECT_EQ(rule.Props.GetProp(spFillColor), 0xC0B0A0);
    EXPECT_EQ(rule.Props.GetProp(spHeightHR), 30);
}

// The text box is anchored between a and b. Its first paragraph goes on in the line of the anchor,
// giving at1, each of its paragraphs ends as a paragraph of the story, and the text after the box
// starts a paragraph of its own. The first alternative holds an empty drawing, so the text can
// come from the fallback alone.
TEST_F(DocxPictures, TextBoxTextJoinsTheParagraph)
{
    const std::string box
        = "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing/></mc:Choice><mc:Fallback>"
          "<w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>t1</w:t></w:r></w:p>"
          "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>t2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
          "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>";
    auto loaded = Load({ .body = "<w:p><w:r><w:t>a</w:t></w:r>" + box + "<w:r><w:t>b</w:t></w:r></w:p>" });
    ASSERT_TRUE(loaded.ok);
    // A table in a text box is read as its paragraphs.
    EXPECT_EQ(DescribeStory(*loaded.doc, stMain), (std::vector<std::string> { "at1<2>", "t2<2>", "b<2>" }));
    // No row may be left over from the table in the box: its cell has become plain text ended by
    // code 2, and not by the cell's code 4.
    EXPECT_TRUE(loaded.doc->Rows.empty());
}

// Text boxes keep their text where they are anchored, alone or in a group of shapes (a sidebar made
// of several boxes), in DrawingML or in VML; of alternate content one branch is read.
struct TTextBoxCase {
    // Becomes part of the test's name, so it may hold letters, digits and underscores and must
    // differ from case to case.
    const char* name;
    std::string run; // a run that holds the text boxes
    // The expected paragraphs of the whole main story, with the a before the run and the b after
    // it.
    std::vector<std::string> main;
};

// Derives from DocxPictures to share its Load, and adds the parameter that GoogleTest needs for
// TEST_P.
class DocxTextBoxes : public DocxPictures, public ::testing::WithParamInterface<TTextBoxCase> { };

// The run stands between a and b in one paragraph, so a wrong order, a lost box or a box read
// twice shows in the list of paragraphs. The layout that follows checks that the text reaches a
// page as well as the model.
TEST_P(DocxTextBoxes, KeepTheirText)
{
    auto loaded
        = Load({ .body = "<w:p><w:r><w:t>a</w:t></w:r>" + GetParam().run + "<w:r><w:t>b</w:t></w:r></w:p>" });
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(DescribeStory(*loaded.doc, stMain), GetParam().main);
    // Their text is laid out on the page like the text around it.
    TDoc& doc = *loaded.doc;
    // Has to run before the loop, which reads the lines and boxes that the layout gives to the
    // paragraphs.
    Paginate(doc, 0, 0x7FFFFFFF);
    // The last paragraph belongs to the story, so the bound is inclusive. The two ASSERTs keep the
    // calls to front and Page off an empty list and a null box, and the short text has to fit on
    // the first page, index 0.
    for (int32_t p = doc.FirstParOfStory(stMain); p <= doc.LastParOfStory(stMain); ++p) {
        const TPar& par = *doc.ParAt(p);
        ASSERT_FALSE(par.Lines.empty()) << p;
        ASSERT_NE(par.Lines.front()->Box, nullptr) << p;
        EXPECT_EQ(par.Lines.front()->Box->Page()->PageIndex, 0) << p;
    }
    // Comes last, as the loop above reads lines and boxes that belong to the layout.
    FreeLayout(doc);
}

// The body shared by text boxes in both vocabularies: one paragraph with one run. The text goes
// into the XML as it is, so it must not hold characters that XML would need escaped.
std::string BoxContent(const std::string& text)
{
    return "<w:txbxContent><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:txbxContent>";
}

// A DrawingML shape with text and no fill. It can stand directly in Anchored or as a member of
// DrawingGroup.
std::string DrawingShape(const std::string& text)
{
    return "<wps:wsp><wps:cNvSpPr txBox=\"1\"/><wps:spPr/><wps:txbx>" + BoxContent(text)
        + "</wps:txbx><wps:bodyPr/></wps:wsp>";
}

// Wraps graphic in a floating drawing of 1828800 by 914400 EMU, which is 2 by 1 inches. The run
// around it is left to the caller, so that the result can also go inside a branch of Alternate.
std::string Anchored(const std::string& graphic)
{
    return "<w:drawing><wp:anchor behindDoc=\"0\" relativeHeight=\"2\"><wp:extent cx=\"1828800\" "
           "cy=\"914400\"/><wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"1\" name=\"Group 1\"/>"
           "<a:graphic><a:graphicData>"
        + graphic + "</a:graphicData></a:graphic></wp:anchor></w:drawing>";
}

// A group without a transform of its own, which is enough for reading text;
// PicturesOfGroupsKeepTheirPlaces writes its group by hand because it needs coordinates.
std::string DrawingGroup(const std::string& shapes)
{
    return "<wpg:wgp><wpg:cNvGrpSpPr/><wpg:grpSpPr/>" + shapes + "</wpg:wgp>";
}

// The sizes have no unit because they count in the units of the group around the shape: of the 200
// by 100 that VmlGroup declares, the box takes half the width and half the height.
std::string VmlShape(const std::string& text)
{
    return "<v:shape style=\"position:absolute;width:100;height:50\"><v:textbox>" + BoxContent(text)
        + "</v:textbox></v:shape>";
}

// Leaves out the w:pict element: Alternate adds it around its fallback, and a case without a
// fallback has to write it.
std::string VmlGroup(const std::string& shapes)
{
    return "<v:group style=\"position:absolute;width:144pt;height:72pt\" coordsize=\"200,100\">" + shapes
        + "</v:group>";
}

// The two arguments are treated differently: choice goes in as it is and must bring its own
// w:drawing, while fallback is bare VML that gets its w:pict here.
std::string Alternate(const std::string& choice, const std::string& fallback)
{
    return "<mc:AlternateContent><mc:Choice Requires=\"wpg\">" + choice + "</mc:Choice><mc:Fallback><w:pict>"
        + fallback + "</w:pict></mc:Fallback></mc:AlternateContent>";
}

// DrawingML texts begin with d and VML texts with v, so the expected story tells which branch was
// read: where a fallback is given its text appears, and otherwise that of the drawing. In the
// first case a and v1 share a paragraph, v2 follows, then b, and no d. The second case puts d2 in
// an inner group and expects it after d1, in the order of the file.
INSTANTIATE_TEST_SUITE_P(Groups, DocxTextBoxes,
    ::testing::Values(TTextBoxCase { "GroupWithItsVmlFallback",
                          "<w:r>"
                              + Alternate(Anchored(DrawingGroup(DrawingShape("d1") + DrawingShape("d2"))),
                                  VmlGroup(VmlShape("v1") + VmlShape("v2")))
                              + "</w:r>",
                          { "av1<2>", "v2<2>", "b<2>" } },
        TTextBoxCase { "DrawingGroupAlone",
            "<w:r>"
                + Anchored(
                    DrawingGroup(DrawingShape("d1") + "<wpg:grpSp>" + DrawingShape("d2") + "</wpg:grpSp>"))
                + "</w:r>",
            { "ad1<2>", "d2<2>", "b<2>" } },
        TTextBoxCase { "VmlGroupAlone",
            "<w:r><w:pict>" + VmlGroup(VmlShape("v1") + VmlShape("v2")) + "</w:pict></w:r>",
            { "av1<2>", "v2<2>", "b<2>" } },
        TTextBoxCase { "SingleDrawingTextBoxWithoutFallback",
            "<w:r>" + Anchored(DrawingShape("d1")) + "</w:r>", { "ad1<2>", "b<2>" } },
        TTextBoxCase { "SingleTextBoxWithItsVmlFallback",
            "<w:r>" + Alternate(Anchored(DrawingShape("d1")), VmlShape("v1")) + "</w:r>",
            { "av1<2>", "b<2>" } }),
    [](const auto& info) { return std::string(info.param.name); });

// A text box is not kept as a box: its fill becomes the shading of its paragraphs, so that text
// coloured for the box stays readable; a box that shows the page through it shades nothing.
struct TTextBoxFillCase {
    const char* name;
    std::string run;
    int32_t shading; // of the box's paragraph; negative: none
};

// Shares the Load of DocxPictures like DocxTextBoxes does, with fills as its parameter.
class DocxTextBoxFill : public DocxPictures, public ::testing::WithParamInterface<TTextBoxFillCase> { };

// The box is anchored in a paragraph of its own between a and b. Its text becomes paragraph 1, and
// what remains of the anchoring paragraph is the empty paragraph 2.
TEST_P(DocxTextBoxFill, BecomesTheShadingOfItsText)
{
    auto loaded = Load({ .body = "<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p>" + GetParam().run
            + "</w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>" });
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    // An ASSERT, because the checks below find the paragraphs by their index: 1 is the box, and 0,
    // 2 and 3 are the text around it.
    ASSERT_EQ(DescribeStory(doc, stMain), (std::vector<std::string> { "a<2>", "box<2>", "<2>", "b<2>" }));
    // A colour has to match exactly, while for no shading any negative value will do, so the test
    // doesn't fix which negative number stands for none.
    if (GetParam().shading >= 0)
        EXPECT_EQ(doc.Pars[1]->Format.Get(ppShading), GetParam().shading);
    else
        EXPECT_LT(doc.Pars[1]->Format.Get(ppShading), 0);
    // The fill must not spread to the text around, not even to the empty remainder of the
    // paragraph that anchors the box.
    for (const int32_t other : { 0, 2, 3 })
        EXPECT_LT(doc.Pars[size_t(other)]->Format.Get(ppShading), 0) << other;
}

// A DrawingML text box whose fill is the XML given, placed in the shape's properties ahead of the
// text.
std::string FilledShape(const std::string& fill)
{
    return "<wps:wsp><wps:spPr>" + fill + "</wps:spPr><wps:txbx>" + BoxContent("box")
        + "</wps:txbx><wps:bodyPr/></wps:wsp>";
}

// The VML counterpart of FilledShape: the fill is given as attributes of the shape itself, such as
// fillcolor and filled.
std::string FilledVmlShape(const std::string& attributes)
{
    return "<v:shape style=\"position:absolute;width:100pt;height:50pt\" " + attributes + "><v:textbox>"
        + BoxContent("box") + "</v:textbox></v:shape>";
}

// Colours are written red first in the file and kept with red in the lowest byte: 1F3864 is
// expected as 0x64381F and 00B050 as 0x50B000. In the first case the drawing names a theme colour
// and the colour comes from the fallback, whose bracketed number after the hex value has to be
// ignored. A box with filled set to f shades nothing even though it names a colour, and neither
// does a white one.
INSTANTIATE_TEST_SUITE_P(Fills, DocxTextBoxFill,
    ::testing::Values(TTextBoxFillCase { "VmlFallbackOfAThemeColour",
                          "<w:r>"
                              + Alternate(Anchored(FilledShape(
                                              "<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>")),
                                  FilledVmlShape("fillcolor=\"#1f3864 [1604]\" stroked=\"f\""))
                              + "</w:r>",
                          0x64381F },
        TTextBoxFillCase { "DrawingShapeAlone",
            "<w:r>" + Anchored(FilledShape("<a:solidFill><a:srgbClr val=\"C00000\"/></a:solidFill>"))
                + "</w:r>",
            0x0000C0 },
        TTextBoxFillCase { "ShapeOfAGroup",
            "<w:r>"
                + Anchored(
                    DrawingGroup(FilledShape("<a:solidFill><a:srgbClr val=\"00B050\"/></a:solidFill>")))
                + "</w:r>",
            0x50B000 },
        TTextBoxFillCase { "NotFilled",
            "<w:r><w:pict>" + FilledVmlShape("fillcolor=\"#1f3864\" filled=\"f\"") + "</w:pict></w:r>", -1 },
        TTextBoxFillCase { "NoFill", "<w:r>" + Anchored(FilledShape("<a:noFill/>")) + "</w:r>", -1 },
        TTextBoxFillCase {
            "White", "<w:r><w:pict>" + FilledVmlShape("fillcolor=\"white\"") + "</w:pict></w:r>", -1 }),
    [](const auto& info) { return std::string(info.param.name); });

// White text on a navy box is painted on navy.
TEST_F(DocxPictures, WhiteTextOfANavyBoxIsPaintedOnNavy)
{
    // Written without Load, since the body needs no picture and the file is read by LoadForLayout
    // to be painted.
    const auto file = temp / "navy.docx";
    // Both branches hold this same text, and both name the same navy, so the picture looks the
    // same whichever branch is read.
    const std::string content = "<w:txbxContent><w:p><w:r><w:rPr><w:color w:val=\"FFFFFF\"/></w:rPr><w:t>"
                                "White on navy</w:t></w:r></w:p></w:txbxContent>";
    ASSERT_TRUE(test::WriteDocx(file,
        { .body = "<w:p><w:r>"
                + Alternate(
                    Anchored("<wps:wsp><wps:spPr><a:solidFill><a:srgbClr val=\"1F3864\"/></a:solidFill>"
                             "</wps:spPr><wps:txbx>"
                        + content + "</wps:txbx><wps:bodyPr/></wps:wsp>"),
                    "<v:shape style=\"width:200pt;height:40pt\" fillcolor=\"#1f3864\"><v:textbox>" + content
                        + "</v:textbox></v:shape>")
                + "</w:r></w:p>" }));
    const auto doc = test::LoadForLayout(file);
    ASSERT_TRUE(doc);
    const auto page = test::PaintedPage(*doc);
    ASSERT_TRUE(page);
    // On the first line (an inch from the top and the left): navy ground and white letters.
    int32_t navy = 0, white = 0;
    // 96 pixels are an inch at 96 to the inch. The area covers 100 by 16 pixels, 1600 in all, at
    // the start of the first line.
    for (int32_t y = 96; y < 96 + 16; ++y)
        for (int32_t x = 96; x < 96 + 100; ++x) {
            // The top byte is masked off so that the comparison is of colour alone, with red in
            // the highest of the three bytes left.
            const uint32_t p = page->Pixel(x, y) & 0xFFFFFF;
            navy += p == 0x1F3864 ? 1 : 0;
            white += p == 0xFFFFFF ? 1 : 0;
        }
    // More than half of the 1600 pixels must be ground. The count of white is kept low because
    // smoothed edges of the letters are neither pure white nor navy and are counted in neither
    // sum.
    EXPECT_GT(navy, 800);
    EXPECT_GT(white, 20);
}

// The pictures of a group of shapes (or of a group in it) stand where the group puts them: floating
// beside one another as the group is anchored, or one after the other in the text for an inline group.
TEST_F(DocxPictures, PicturesOfGroupsKeepTheirPlaces)
{
    // Place and size are in the units of the group directly around the picture, so the same
    // numbers mean different sizes in the outer and the inner group.
    auto picture = [](int x, int y, int cx, int cy) {
        return "<pic:pic><pic:blipFill><a:blip r:embed=\"rPic\"/></pic:blipFill><pic:spPr><a:xfrm><a:off x=\""
            + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" + std::to_string(cx)
            + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm></pic:spPr></pic:pic>";
    };
    // 4000 x 2000 units over 38100 x 19050 EMU (4 x 2 pixels): a unit is 9.525 EMU.
    const std::string group = "<wpg:wgp><wpg:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"38100\" "
                              "cy=\"19050\"/><a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"4000\" cy=\"2000\"/>"
                              "</a:xfrm></wpg:grpSpPr>"
        + picture(0, 0, 2000, 2000)
        + "<wpg:grpSp><wpg:grpSpPr><a:xfrm><a:off x=\"2000\" y=\"1000\"/><a:ext cx=\"2000\" cy=\"1000\"/>"
          "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"200\" cy=\"100\"/></a:xfrm></wpg:grpSpPr>"
        + picture(100, 0, 100, 100) + "</wpg:grpSp>" + DrawingShape("t") + "</wpg:wgp>";
    // The offset of 635000 EMU puts the group's left edge at 1000 twips. The group is 60 by 30
    // twips, so a unit is 0.015 twips: the first picture, 2000 units wide, ends at 1030, twice its
    // natural 15.
    const std::string anchored
        = "<w:r><w:drawing><wp:anchor behindDoc=\"0\" relativeHeight=\"3\"><wp:positionH "
          "relativeFrom=\"page\">"
          "<wp:posOffset>635000</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"paragraph\">"
          "<wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx=\"38100\" cy=\"19050\"/><wp:wrapSquare "
          "wrapText=\"bothSides\"/><a:graphic><a:graphicData>"
        + group + "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r>";
    // The same group without a place of its own: its pictures stand in the text as inline shapes,
    // but must get the same scales as in the anchored group.
    const std::string inlined = "<w:r><w:drawing><wp:inline><wp:extent cx=\"38100\" cy=\"19050\"/><a:graphic>"
                                "<a:graphicData>"
        + group + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    auto loaded
        = Load({ .body = "<w:p><w:r><w:t>a</w:t></w:r>" + anchored + "</w:p><w:p>" + inlined + "</w:p>" });
    ASSERT_TRUE(loaded.ok);
    // The group's text box is read where the group is anchored, after its pictures.
    EXPECT_EQ(DescribeStory(*loaded.doc, stMain),
        (std::vector<std::string> { "a[M7]M7[M7]M7t<2>", "<2>", "<pic><pic>t<2>", "<2>" }));
    // The anchored group is read first, so shapes 0 and 1 float and 2 and 3 are their inline
    // twins, in the same order; the loop below pairs them as i and i + 2.
    ASSERT_EQ(loaded.doc->Shapes.size(), 4u);
    struct TExpected {
        int32_t left, top, right, scaleX, scaleY;
    };
    // The first picture fills the group's left half; the second, in the inner group, stands at
    // (2000 + 100 x 10, 1000) units, 1000 units square.
    const TExpected expected[2] = { { 1000, 0, 1030, 200, 200 }, { 1045, 15, 1060, 100, 100 } };
    // For the second picture the inner group has 200 child units over 2000, a factor of 10, so it
    // starts at 3000 units, 45 twips from the group's edge, and is 15 twips wide: 1045 to 1060 at
    // 100 percent.
    for (size_t i = 0; i < 2; ++i) {
        const TShapeProps& props = loaded.doc->Shapes[i]->Props;
        EXPECT_EQ(props.WrapKind, wkSquare) << i;
        EXPECT_EQ(props.PositionRect.left, expected[i].left) << i;
        EXPECT_EQ(props.PositionRect.top, expected[i].top) << i;
        EXPECT_EQ(props.PositionRect.right, expected[i].right) << i;
        EXPECT_EQ(props.ScaleX, expected[i].scaleX) << i;
        EXPECT_EQ(props.ScaleY, expected[i].scaleY) << i;
        const TShapeProps& inlineProps = loaded.doc->Shapes[i + 2]->Props;
        EXPECT_EQ(inlineProps.WrapKind, wkInline) << i;
        EXPECT_EQ(inlineProps.ScaleX, expected[i].scaleX) << i;
        EXPECT_EQ(inlineProps.ScaleY, expected[i].scaleY) << i;
    }
}

// Brightness, contrast, greyscale and black and white of a picture, in DrawingML or VML, become the
// shape's picture settings.
struct TBlipSettingsCase {
    const char* name;
    std::string run;
    // The expected values are those of the shape's properties, not the numbers written in the
    // file.
    int32_t brightness, contrast, gray, biLevel; // kPropAbsent: not set
};

// Shares the Load of DocxPictures, with picture settings as its parameter.
class DocxPictureSettings : public DocxPictures, public ::testing::WithParamInterface<TBlipSettingsCase> { };

TEST_P(DocxPictureSettings, AreRead)
{
    auto loaded = Load({ .body = "<w:p>" + GetParam().run + "</w:p>" });
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Shapes.size(), 1u);
    const TShapeProps& props = loaded.doc->Shapes[0]->Props;
    const TBlipSettingsCase& c = GetParam();
    // HasProp is asked before GetProp in each of the four checks, so a setting that was never read
    // is told apart from one that was read with its default value.
    EXPECT_EQ(
        props.HasProp(spPictureBrightness) ? props.GetProp(spPictureBrightness) : kPropAbsent, c.brightness);
    EXPECT_EQ(props.HasProp(spPictureContrast) ? props.GetProp(spPictureContrast) : kPropAbsent, c.contrast);
    EXPECT_EQ(props.HasProp(spPictureGray) ? props.GetProp(spPictureGray) : kPropAbsent, c.gray);
    EXPECT_EQ(props.HasProp(spPictureBiLevel) ? props.GetProp(spPictureBiLevel) : kPropAbsent, c.biLevel);
}

// The inner XML goes inside the blip, where DrawingML keeps the picture's effects. The extent is
// the PNG's natural size, so scaling plays no part.
std::string BlipWith(const std::string& inner)
{
    return "<w:r><w:drawing><wp:inline><wp:extent cx=\"9525\" "
           "cy=\"9525\"/><a:graphic><a:graphicData><pic:pic>"
           "<pic:blipFill><a:blip r:embed=\"rPic\">"
        + inner
        + "</a:blip></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// The VML counterpart of BlipWith: the settings are attributes of imagedata instead of elements.
std::string ImageDataWith(const std::string& attributes)
{
    return "<w:r><w:pict><v:shape style=\"width:1pt;height:1pt\"><v:imagedata r:id=\"rPic\" " + attributes
        + "/></v:shape></w:pict></w:r>";
}

// DrawingML counts in thousandths of a percent. A brightness of -50 percent gives -16384, half of
// it in parts of 65536, and a contrast of 50 percent gives 131072, which is 65536 / (1 - 0.5). VML
// writes parts of 65536 with an f: a gain of 19661f is 0.3, the same as -70 percent contrast, and
// a black level of 22938f is 0.35, half of 70 percent. Both washouts must therefore end in the
// same two constants.
INSTANTIATE_TEST_SUITE_P(Blips, DocxPictureSettings,
    ::testing::Values(
        TBlipSettingsCase { "Washout", BlipWith("<a:lum bright=\"70000\" contrast=\"-70000\"/>"),
            kWashoutBrightness, kWashoutContrast, kPropAbsent, kPropAbsent },
        TBlipSettingsCase { "DarkerWithMoreContrast",
            BlipWith("<a:lum bright=\"-50000\" contrast=\"50000\"/>"), -16384, 131072, kPropAbsent,
            kPropAbsent },
        TBlipSettingsCase { "Greyscale", BlipWith("<a:grayscl/>"), kPropAbsent, kPropAbsent, 1, kPropAbsent },
        TBlipSettingsCase { "BlackAndWhite", BlipWith("<a:biLevel thresh=\"50000\"/>"), kPropAbsent,
            kPropAbsent, kPropAbsent, 1 },
        TBlipSettingsCase { "Plain", BlipWith(""), kPropAbsent, kPropAbsent, kPropAbsent, kPropAbsent },
        TBlipSettingsCase { "VmlWashout", ImageDataWith("gain=\"19661f\" blacklevel=\"22938f\""),
            kWashoutBrightness, kWashoutContrast, kPropAbsent, kPropAbsent },
        TBlipSettingsCase {
            "VmlGreyscale", ImageDataWith("grayscale=\"t\""), kPropAbsent, kPropAbsent, 1, kPropAbsent }),
    [](const auto& info) { return std::string(info.param.name); });

// A washed-out picture is painted as pale as other programs paint it: red turns a light pink, not a
// dull one.
TEST_F(DocxPictures, WashedOutPictureIsPaintedPale)
{
    auto loaded
        = Load({ .body = "<w:p>" + BlipWith("<a:lum bright=\"70000\" contrast=\"-70000\"/>") + "</w:p>" });
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Shapes.size(), 1u);
    TBitmap bitmap(8, 8);
    // Starts from black, so that a picture that is not painted fails the test rather than passing
    // for a pale one.
    bitmap.Fill(0x000000);
    {
        // The canvas lives in a block of its own and is flushed at its end, so the drawing has
        // reached the bitmap before a pixel is read.
        TCairoCanvas canvas(bitmap);
        TPicturePaint request { &canvas, { 0, 0, 8, 8 } };
        loaded.doc->Shapes[0]->Paint(request);
        canvas.Flush();
    }
    // Taken from the middle, since the one-pixel picture is stretched over all 8 by 8 and its
    // edges may be blended with the black ground.
    const uint32_t pixel = bitmap.Pixel(4, 4) & 0xFFFFFF;
    EXPECT_EQ(pixel >> 16, 0xFFu) << std::hex << pixel;
    // Green and blue must rise alike, to about 216 of 255, while red stays full; the margin of 3
    // leaves room for rounding.
    EXPECT_NEAR(double((pixel >> 8) & 0xFF), 216, 3) << std::hex << pixel;
    EXPECT_NEAR(double(pixel & 0xFF), 216, 3) << std::hex << pixel;
}

// A chart or a diagram the file holds no picture of keeps its place as a framed picture of its size
// that names it, and stays a picture when the document is saved; where the file gives a picture of
// the object beside it, that picture shows.
TEST_F(DocxPictures, ChartsAndDiagramsKeepTheirPlace)
{
    // Wraps any graphic in an inline drawing of the given size in EMU. The graphic holds a
    // reference to the chart or diagram and no picture.
    auto object = [](const std::string& graphic, int64_t cx, int64_t cy) {
        return "<w:r><w:drawing><wp:inline><wp:extent cx=\"" + std::to_string(cx) + "\" cy=\""
            + std::to_string(cy) + "\"/><a:graphic><a:graphicData>" + graphic
            + "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
    };
    const std::string chart = "<c:chart xmlns:c=\"x\" r:id=\"rChart\"/>";
    // One object in each paragraph: a chart, a diagram, and a chart in the first alternative with
    // a picture in the fallback. The third shows the other half of the rule, as there the PNG is
    // to be taken and no placeholder made.
    const std::string body = "<w:p>" + object(chart, 914400, 457200) + "</w:p><w:p>"
        + object("<dgm:relIds xmlns:dgm=\"x\" r:dm=\"rD\"/>", 1828800, 914400)
        + "</w:p><w:p><mc:AlternateContent>" + "<mc:Choice Requires=\"cx1\">" + object(chart, 914400, 457200)
        + "</mc:Choice><mc:Fallback>" + Inline("rPic", 19050, 19050)
        + "</mc:Fallback></mc:AlternateContent></w:p>";
    auto loaded = Load({ .body = body });
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(DescribeStory(*loaded.doc, stMain),
        (std::vector<std::string> { "<pic><2>", "<pic><2>", "<pic><2>" }));
    ASSERT_EQ(loaded.doc->Shapes.size(), 3u);
    struct TExpected {
        const char* kind;
        int32_t width, height;
    };
    // Sizes in twips, 635 EMU each: 914400 is 1440 and 457200 is 720, and the diagram is twice as
    // large both ways.
    const TExpected expected[2] = { { "Chart", 1440, 720 }, { "Diagram", 2880, 1440 } };
    for (size_t i = 0; i < 2; ++i) {
        const TShape& shape = *loaded.doc->Shapes[i];
        EXPECT_EQ(shape.Graphic->PictureKind, pkSvg) << i;
        // Natural size and scale are checked as a product, so the placeholder may split its size
        // between the two in any way that gives the extent of the file.
        EXPECT_EQ(shape.Props.NaturalWidth * shape.Props.ScaleX / 100, expected[i].width) << i;
        EXPECT_EQ(shape.Props.NaturalHeight * shape.Props.ScaleY / 100, expected[i].height) << i;
        // The placeholder is an SVG, so its bytes can be searched as text. The angle brackets
        // around the name make sure that the name is the content of an element and not part of a
        // tag or of a longer word.
        const std::vector<uint8_t> data = test::DataFileBytes(*shape.Graphic);
        EXPECT_NE(std::string(data.begin(), data.end()).find(std::string(">") + expected[i].kind + "<"),
            std::string::npos)
            << i;
    }
    EXPECT_EQ(loaded.doc->Shapes[2]->Graphic->PictureKind, pkPng);
    // Saved as DOCX and as DOC and read again, the placeholders are pictures of the same size.
    for (const int32_t format : { 2, 1 }) {
        // Of the two formats, 2 is DOCX and 1 is DOC. The same number goes to the saving and to
        // the loading, and both rounds start from the document first read, not from the one read
        // back.
        const auto saved = temp / (format == 2 ? "saved.docx" : "saved.doc");
        test::WriteBytes(saved, test::SaveToMemory(*loaded.doc, format));
        auto back = test::LoadFile(saved, format);
        ASSERT_TRUE(back.ok) << format;
        ASSERT_EQ(back.doc->Shapes.size(), 3u) << format;
        for (size_t i = 0; i < 2; ++i) {
            const TShapeProps& props = back.doc->Shapes[i]->Props;
            // Compared within 15 twips, one pixel, because size and scale may be rounded on their
            // way through each format.
            EXPECT_NEAR(props.NaturalWidth * props.ScaleX / 100, expected[i].width, 15) << format << " " << i;
            EXPECT_NEAR(props.NaturalHeight * props.ScaleY / 100, expected[i].height, 15)
                << format << " " << i;
        }
    }
}

// The file keeps the letter in a framed paragraph of its own. It has to become a pair of marks of
// kind 8 at the start of the next paragraph, with its own paragraph mark gone, so two paragraphs
// in the file give one in the story.
TEST_F(DocxPictures, DropCapStartsTheParagraphThatFollows)
{
    auto loaded
        = Load({ .body = "<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"3\" w:wrap=\"around\"/></w:pPr>"
                         "<w:r><w:t>D</w:t></w:r></w:p><w:p><w:r><w:t>rop</w:t></w:r></w:p>" });
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(DescribeStory(*loaded.doc, stMain), (std::vector<std::string> { "[M8D]M8rop<2>" }));
}

// A document read from a file and laid out as the program lays it out: the table, the note and the
// drop cap reach the pages.
TEST_F(DocxPictures, ReadDocumentIsLaidOut)
{
    // Puts a drop cap, a footnote reference and a table with a picture in one body. An empty
    // paragraph follows the table, so the body does not end with a row.
    auto loaded = Load(
        { .body = "<w:p><w:pPr><w:framePr w:dropCap=\"drop\" w:lines=\"2\"/></w:pPr><w:r><w:t>D</w:t></w:r>"
                  "</w:p><w:p><w:r><w:t>rop cap</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
                  "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p>"
                + Inline("rPic", 9525, 9525) + "</w:p></w:tc></w:tr></w:tbl><w:p/>",
            .footnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:t>note</w:t></w:r></w:p></w:footnote>" });
    ASSERT_TRUE(loaded.ok);
    Paginate(*loaded.doc, 0, 0x7FFFFFFF);
    // The layout is checked through its written dump, by the words it must contain and not by
    // positions. Each check prints the whole dump when it fails, which shows what was laid out
    // instead.
    const std::string dump = DumpLayout(*loaded.doc);
    EXPECT_NE(dump.find("dropcap"), std::string::npos) << dump;
    EXPECT_NE(dump.find("table"), std::string::npos) << dump;
    EXPECT_NE(dump.find("cell 0"), std::string::npos) << dump;
    EXPECT_NE(dump.find("footnotes"), std::string::npos) << dump;
}

} // namespace
} // namespace vel
