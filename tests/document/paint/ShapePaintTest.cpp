#include "PaintFixture.h"

#include "containers/pictures/PngImage.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/LineBreaker.h"
#include "document/layout/view/ViewUnits.h"
#include "document/lists/AutoList.h"
#include "document/model/ParContent.h"
#include "document/paint/decorations/PaintOutput.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/pages/BoxPainter.h"
#include "document/paint/pages/PageMarks.h"
#include "document/paint/view/PaintState.h"
#include "document/pictures/Shape.h"
#include "platform/Memory.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::PaintTest;

// Shapes on the page: inline pictures at their characters, picture bullets, the frames and handles
// of selected floating shapes and the anchor icon of their paragraph.
class ShapePaintTest : public PaintTest {
protected:
    // A 2 x 1 PNG picture of the given natural size in twips.
    TShape& AddPicture(int32_t width, int32_t height)
    {
        TRaster raster;
        raster.Allocate(2, 1, TPixelFormat::Rgb24);
        TPNGImage png(raster);
        TMemory bytes;
        png.SaveToStream(bytes);
        auto shape = std::make_unique<TShape>(doc.get());
        EXPECT_TRUE(shape->Graphic->SetDataFile(nullptr, bytes.Bytes(), false));
        shape->Graphic->SetPictureKind(pkPng);
        shape->Props.NaturalWidth = width;
        shape->Props.NaturalHeight = height;
        return *doc->AddShape(std::move(shape));
    }
    // The page-pixel baseline of a line.
    int32_t Baseline(const TLine& line)
    {
        const TPoint o
            = PointToPagePixels(*line.Box, { line.Box->PixelInset.left, line.Box->PixelInset.top });
        return o.y + ScaledTwipsToPixels(*doc, line.Top, 100) + LineBaselineOffset(line);
    }
    static std::string Rect(const TRect& r) { return TRecordingCanvas::RectText(r); }
};

TEST_F(ShapePaintTest, InlinePictureSitsOnTheBaselineAtItsCharacterAndTheTextGoesOnAfterIt)
{
    TShape& picture = AddPicture(720, 360); // 48 x 24 pixels
    TPar& par = build->Open(u"ab");
    par.AppendCode(pcShape, picture.Handle());
    par.AppendText(u"c");
    build->End(par);
    Layout();
    const auto lines = PaintPage();
    const auto bitmaps = With(lines, "DrawBitmap");
    ASSERT_EQ(bitmaps.size(), 1u) << testing::PrintToString(lines);
    // "ab" are two 8-pixel letters after the 40-pixel margin.
    const int32_t bottom = Baseline(*par.Lines.front());
    EXPECT_NE(bitmaps[0].find("-> " + Rect({ 56, bottom - 24, 104, bottom })), std::string::npos)
        << bitmaps[0];
    // Layout gave the picture its width: "c" follows it.
    bool found = false;
    for (const auto& t : With(lines, "TextOut"))
        found |= t.rfind("TextOut 104,", 0) == 0 && t.find("\"c\"") != std::string::npos;
    EXPECT_TRUE(found) << testing::PrintToString(With(lines, "TextOut"));
}

TEST_F(ShapePaintTest, StrikethroughRunsOnAcrossAnInlinePicture)
{
    TShape& picture = AddPicture(720, 360); // 48 pixels wide
    TPar& par = build->Open(u"");
    par.AppendCode(uint8_t(csStrike), 1);
    par.AppendText(u"ab");
    par.AppendCode(pcShape, picture.Handle());
    par.AppendText(u"c");
    par.AppendCode(uint8_t(csStrike), 0);
    build->End(par);
    Layout();
    // Bars over "ab" (40-56), the picture (56-104) and "c" (104-112), in the text colour.
    int32_t covered = 0;
    for (const auto& f : With(PaintPage(), "FillRect")) {
        int l = 0, t = 0, r = 0, b = 0;
        if (f.find(Colour(PaletteColor(0))) == std::string::npos
            || std::sscanf(f.c_str(), "FillRect %d,%d,%d,%d", &l, &t, &r, &b) != 4)
            continue;
        if (l >= 40 && r <= 112)
            covered += r - l;
    }
    EXPECT_EQ(covered, 72);
}

TEST_F(ShapePaintTest, AnInlinePictureSelectedAloneShowsItsHandlesInsteadOfAHighlight)
{
    TShape& picture = AddPicture(720, 720);
    TPar& par = build->Open(u"a");
    par.AppendCode(pcShape, picture.Handle());
    build->End(par);
    Layout();
    doc->Selection = AcquireFragment();
    doc->Selection->SetRange(0, 1, 0, 2);
    DocPaintState(*doc).SurfaceClip = { 0, 0, 1000, 1000 };
    TRecordingCanvas canvas;
    canvas.RecordState(false);
    PaintLine(*par.Lines.front(), canvas, 0, 0, ppAllPasses);
    int handles = 0;
    for (const auto& f : With(canvas.Lines(), "FillRect"))
        handles += f.find(" #000000") != std::string::npos;
    EXPECT_EQ(handles, 8) << canvas.Text(); // 48 x 48 pixels offer all eight
    EXPECT_TRUE(DocPaintState(*doc).Highlights[0].IsEmpty());

    // Selecting the letter as well highlights both and shows no handles.
    doc->Selection->SetRange(0, 0, 0, 2);
    canvas.Clear();
    PaintLine(*par.Lines.front(), canvas, 0, 0, ppAllPasses);
    for (const auto& f : With(canvas.Lines(), "FillRect"))
        EXPECT_EQ(f.find(" #000000"), std::string::npos) << f;
    EXPECT_FALSE(DocPaintState(*doc).Highlights[0].IsEmpty());
}

TEST_F(ShapePaintTest, InlinePictureOfADimmedParagraphIsDrawnPale)
{
    TShape& picture = AddPicture(720, 360);
    TPar& par = build->Open(u"");
    par.AppendCode(pcShape, picture.Handle());
    build->End(par);
    Layout();
    ASSERT_EQ(With(PaintPage(), "DrawBitmap 2x1").size(), 1u);
    // While a header is edited the body is dimmed: the picture comes from its pale copy at the
    // target size.
    TField* header = doc->AddMark(NewMark(mkHeaderFooter));
    doc->EditedHeaderFooter = header;
    const auto pale = With(PaintPage(), "DrawBitmap");
    doc->EditedHeaderFooter = nullptr;
    ASSERT_EQ(pale.size(), 1u);
    EXPECT_EQ(pale[0].rfind("DrawBitmap 48x24", 0), 0u) << pale[0];
}

TEST_F(ShapePaintTest, PictureBulletIsDrawnAtTheLabelScaleWhichIsThenSetBack)
{
    TShape& bullet = AddPicture(480, 480); // 32 x 32 pixels at 100 %
    TPar& item = build->Open(u"item");
    build->End(item);
    item.Format.Set(ppLeftIndent, 720);
    item.Format.Set(ppFirstIndent, -360);
    auto label = std::make_unique<TAutoListPar>(item);
    label->AppendCode(pcShape, bullet.Handle());
    label->AppendCode(pcSpecialChar, scTab);
    label->BulletSize = 50;
    label->RecountChars();
    item.SetLabelPar(std::move(label));
    Layout();
    const auto bitmaps = With(PaintPage(), "DrawBitmap");
    ASSERT_EQ(bitmaps.size(), 1u);
    const size_t arrow = bitmaps[0].find("-> ");
    ASSERT_NE(arrow, std::string::npos);
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(bitmaps[0].c_str() + arrow + 3, "%d,%d,%d,%d", &l, &t, &r, &b), 4);
    EXPECT_EQ(r - l, 16);
    EXPECT_EQ(b - t, 16);
    EXPECT_EQ(b, Baseline(*item.Lines.front()));
    EXPECT_EQ(bullet.Props.ScaleX, 100);
    EXPECT_EQ(bullet.Props.ScaleY, 100);
}

class FloatingShapeTest : public ShapePaintTest {
protected:
    // A floating picture in front of the text at 80, 80 - 160, 128 page pixels, anchored at the
    // start of the second paragraph.
    TShape& Build(int32_t wrap = 3)
    {
        TPar& first = build->Open(u"first");
        build->End(first);
        // The anchor mark stands in front of the anchor paragraph's text.
        TPar& par = build->Open(u"");
        TField* anchor = doc->AddMark(NewMark(mkShapeAnchor));
        par.AppendCode(pcMarkStart, anchor->Handle());
        par.AppendCode(pcMarkEnd, anchor->Handle());
        par.AppendText(u"anchor here");
        build->End(par);
        TShape& shape = AddPicture(1200, 720);
        shape.Props.WrapKind = wrap;
        shape.PageRect = { 1200, 1200, 2400, 1920 };
        shape.AnchorPar = &par;
        shape.AnchorOffset = 0;
        Layout();
        return shape;
    }
};

TEST_F(FloatingShapeTest, ASelectedShapeIsFramedWithItsHandlesOverThePage)
{
    TShape& shape = Build();
    TPage* page = PageAt(*doc, 0);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->HasShape(&shape));
    const std::string selection = Colour(PaletteColor(1));
    EXPECT_TRUE(With(PaintPage(), "FrameRect " + Rect({ 80, 80, 160, 128 })).empty());

    doc->SelectedShapes = { shape.Handle() };
    const auto lines = PaintPage();
    const auto frames = With(lines, "FrameRect");
    ASSERT_FALSE(frames.empty()) << testing::PrintToString(lines);
    EXPECT_EQ(frames[0], "FrameRect " + Rect({ 80, 80, 160, 128 }) + " " + selection);
    // 80 x 48 pixels offer all eight handles: each filled with the page colour, then framed.
    std::array<TRect, 8> handles;
    ASSERT_EQ(shape.GetHandleRects({ 80, 80, 160, 128 }, handles), 0xFFu);
    for (const TRect& h : handles) {
        EXPECT_FALSE(With(lines, "FillRect " + Rect(h) + " " + Colour(PaletteColor(3))).empty()) << Rect(h);
        EXPECT_FALSE(With(lines, "FrameRect " + Rect(h) + " " + selection).empty()) << Rect(h);
    }
    // The picture itself comes before its frame.
    const auto bitmap = std::find_if(
        lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("DrawBitmap", 0) == 0; });
    const auto frame = std::find(lines.begin(), lines.end(), frames[0]);
    EXPECT_LT(bitmap, frame);
}

TEST_F(FloatingShapeTest, TheAnchorIconStandsLeftOfTheAnchorParagraphsFirstLine)
{
    TShape& shape = Build();
    TPage& page = *PageAt(*doc, 0);
    TRect icon;
    EXPECT_FALSE(AnchorIconOfPage(page, icon));
    doc->SelectedShapes = { shape.Handle() };
    ASSERT_TRUE(AnchorIconOfPage(page, icon));
    const TLine& line = *shape.AnchorPar->Lines.front();
    const TPoint origin
        = PointToPagePixels(*line.Box, { line.Box->PixelInset.left, line.Box->PixelInset.top });
    // The text starts at the margin (40 pixels); 8/3 of the icon's width to the left of it is 3,
    // which outside tables is held at a third of the icon's width from the page's edge.
    EXPECT_EQ(40 - kAnchorIconWidth * 8 / 3, 3);
    EXPECT_EQ(icon.left, kAnchorIconWidth / 3);
    EXPECT_EQ(icon.top, origin.y + ScaledTwipsToPixels(*doc, LineTopSpace(line) + line.Top, 100));
    EXPECT_EQ(icon.Width(), kAnchorIconWidth);
    EXPECT_EQ(icon.Height(), kAnchorIconHeight);
    const auto inverted = With(PaintPage(), "InvertRect");
    ASSERT_GE(inverted.size(), 5u);
    for (const auto& r : inverted) {
        int l = 0, t = 0, rr = 0, b = 0;
        ASSERT_EQ(std::sscanf(r.c_str(), "InvertRect %d,%d,%d,%d", &l, &t, &rr, &b), 4);
        EXPECT_TRUE(icon.Contains({ l, t }) && rr <= icon.right && b <= icon.bottom) << r;
    }
}

TEST_F(FloatingShapeTest, AShapeWhoseAnchorIsSelectedJoinsTheSelectionHighlight)
{
    Build();
    doc->Selection = AcquireFragment();
    doc->Selection->SetRange(1, 0, 1, 3);
    TDocPaintState& state = DocPaintState(*doc);
    state.SurfaceClip = { 0, 0, 1000, 1000 };
    TRecordingCanvas canvas;
    PaintBoxes(*PageAt(*doc, 0), canvas, 0, nullptr, 0);
    // The rectangle grown by half a handle on each side.
    EXPECT_TRUE(state.Highlights[0].Contains({ 76, 76 }));
    EXPECT_TRUE(state.Highlights[0].Contains({ 163, 131 }));
    EXPECT_TRUE(state.ShapeOutlines.Contains({ 77, 100 }));
    EXPECT_FALSE(state.ShapeOutlines.Contains({ 120, 100 })); // only the outline, not the inside
    for (TRegion& r : state.Highlights)
        r.Clear();
    state.ShapeOutlines.Clear();
}

} // namespace
} // namespace vel

namespace vel {
namespace {

struct ChangeCase {
    const char* name;
    int32_t wrap;
    bool anchorSelected;
    bool wholePage;
};

class SelectionChange : public FloatingShapeTest, public ::testing::WithParamInterface<ChangeCase> { };

TEST_P(SelectionChange, RepaintsTheWholePageOnlyWhenAShapeMayChangeWithIt)
{
    const ChangeCase& c = GetParam();
    Build(c.wrap);
    doc->Selection = AcquireFragment();
    if (c.anchorSelected)
        doc->Selection->SetRange(1, 0, 1, 3);
    else
        doc->Selection->SetRange(0, 0, 0, 3);
    TDocPaintState& state = DocPaintState(*doc);
    state.SurfaceClip = { 0, 0, 1000, 1000 };
    TRecordingCanvas canvas;
    PaintBoxes(*PageAt(*doc, 0), canvas, 0, doc->Selection.get(), 0);
    // A point of the bottom margin, far from any line.
    const TPoint margin { 10, PageAt(*doc, 0)->PixelRect.Height() - 5 };
    EXPECT_EQ(state.Changes.Contains(margin), c.wholePage);
    EXPECT_FALSE(state.Changes.IsEmpty());
    state.Changes.Clear();
    for (TRegion& r : state.Highlights)
        r.Clear();
    state.ShapeOutlines.Clear();
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectionChange,
    ::testing::Values(ChangeCase { "SquareWrapElsewhere", 2, false, false },
        ChangeCase { "SquareWrapAnchorSelected", 2, true, true },
        ChangeCase { "NoWrapAlways", 3, false, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
