// A floating picture of a corpus document under the mouse in the program's window (offscreen): a
// press selects it, a drag moves it, a drag of a handle resizes it (with Shift in proportion), each
// one undo step; the cursor tells what a press would do. A picture wrapped tightly has the points of
// its wrap outline moved, added and removed by the mouse.
#include "editing/input/ShapeMouse.h"
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandManager.h"
#include "document/fields/Field.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pageview/PageView.h"
#include "document/measurement/MeasureUnits.h"
#include "document/paint/pages/PageMarks.h"
#include "document/pictures/Shape.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "services/CommandIds.h"
#include "support/CorpusCopy.h"
#include "ui/shell/docwindow/DocInput.h"

namespace vel {
namespace {

class ShapeMouseTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        const fs::path file = temp / "WithGIF.docx";
        fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "poi" / "WithGIF.docx"), file);
        Open(file);
        for (const auto& shape : doc->Shapes)
            if (shape && shape->Props.WrapKind != wkInline && !shape->IsHorizontalRule())
                picture = shape.get();
        ASSERT_NE(picture, nullptr);
    }
    // The picture's rectangle in view pixels, as painted.
    QRect PictureRect() const
    {
        TPage* page = PageAt(*doc, 0);
        const TRect pageRect = GetPageViewRect(*doc, 0);
        for (const TPageShape& s : ShapesOfPage(*page))
            if (s.Shape == picture) {
                const TRect r
                    = s.PixelRect.Offset(pageRect.left - doc->ScrollPos[0], pageRect.top - doc->ScrollPos[1]);
                return QRect(r.left, r.top, r.Width(), r.Height());
            }
        return {};
    }
    // Alt keeps the picture exactly where the pointer lets go; without it (`onGrid`) the picture goes
    // to the ruler's grid.
    void Drag(QPoint from, QPoint by, Qt::KeyboardModifiers modifiers = {}, bool onGrid = false)
    {
        if (!onGrid)
            modifiers |= Qt::AltModifier;
        QTest::mousePress(&form->View(), Qt::LeftButton, modifiers, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(&form->View(), from + by * step / 4);
        outline = ShapeDragOutline(*form);
        QTest::mouseRelease(&form->View(), Qt::LeftButton, modifiers, from + by);
        Settle();
    }

    TShape* picture = nullptr;
    // The outline shown just before the release.
    QRect outline;
};

TEST_F(ShapeMouseTest, APressSelectsAndADragMovesThePictureAsOneStep)
{
    const QRect before = PictureRect();
    ASSERT_FALSE(before.isEmpty());
    const TRect offsets = picture->Props.PositionRect;
    Drag(before.center(), QPoint(40, 20));
    ASSERT_EQ(doc->SelectedShapes.size(), 1u);
    EXPECT_EQ(doc->SelectedShapes.front(), picture->Handle());
    const QRect after = PictureRect();
    EXPECT_NEAR(after.left() - before.left(), 40, 2);
    EXPECT_NEAR(after.top() - before.top(), 20, 2);
    EXPECT_EQ(after.size(), before.size());
    Undo(*doc);
    EXPECT_EQ(picture->Props.PositionRect, offsets);
    EXPECT_EQ(PictureRect(), before);
}

// Without Alt a moved picture's corner and a resized picture's width go to the ruler's grid
// (sixteenths of an inch here), the outline showing that place before the release.
TEST_F(ShapeMouseTest, WithoutAltTheDraggedPictureGoesToTheGrid)
{
    const TMeasureUnit unit = CurrentMeasureUnit();
    SetCurrentMeasureUnit(TMeasureUnit::Inch);
    const QRect before = PictureRect();
    ASSERT_FALSE(before.isEmpty());
    const TRect start = picture->Rect;
    Drag(before.center(), QPoint(37, 23), {}, true);
    const TRect moved = picture->Rect;
    EXPECT_EQ(moved.left % 90, 0) << moved.left;
    EXPECT_LE(std::abs(moved.left - (start.left + PixelsToTwips(*doc, 37))), 96);
    EXPECT_LE(std::abs(moved.top - (start.top + PixelsToTwips(*doc, 23))), 96);
    EXPECT_EQ(moved.Width(), start.Width());
    const QRect after = PictureRect();
    EXPECT_NEAR(outline.left(), after.left(), 1);
    EXPECT_NEAR(outline.top(), after.top(), 1);
    Undo(*doc);
    EXPECT_EQ(picture->Rect, start);

    // The right edge's handle: the width on the grid, the left edge staying.
    picture->Props.SetProp(spLockAspectRatio, 0);
    Drag(before.center(), QPoint(0, 0));
    Drag(QPoint(before.right() - 3, before.center().y()), QPoint(29, 0), {}, true);
    EXPECT_EQ(picture->Rect.Width() % 90, 0) << picture->Rect.Width();
    EXPECT_EQ(picture->Rect.left, start.left);
    EXPECT_EQ(picture->Rect.Height(), start.Height());
    EXPECT_NEAR(outline.width(), PictureRect().width(), 1);
    SetCurrentMeasureUnit(unit);
}

struct TResizeCase {
    const char* name;
    int handle; // 1 top-left ... 8 bottom-right
    QPoint by;
    Qt::KeyboardModifiers modifiers;
    bool unlocked; // the picture's proportions are not locked
    QSize growth; // expected change of the size, pixels; invalid: in proportion to the width's
};

class ShapeResizeTest : public ShapeMouseTest, public ::testing::WithParamInterface<TResizeCase> { };

// The handles: an edge moves one side; a corner keeps the proportions of a picture that locks them
// (as this one does) or when Shift is held (the side that grew more leads), else follows the pointer.
TEST_P(ShapeResizeTest, AHandleDragResizesThePicture)
{
    const TResizeCase& c = GetParam();
    ASSERT_GT(picture->Props.GetProp(spLockAspectRatio), 0);
    if (c.unlocked)
        picture->Props.SetProp(spLockAspectRatio, 0);
    const QRect before = PictureRect();
    // A press on the picture selects it and shows its handles.
    Drag(before.center(), QPoint(0, 0));
    ASSERT_EQ(doc->SelectedShapes.size(), 1u);
    // The handles are small squares just inside the corners and the middles of the edges.
    const QPoint handle = c.handle == 8 ? before.bottomRight() - QPoint(3, 3)
                                        : QPoint(before.right() - 3, before.center().y());
    Drag(handle, c.by, c.modifiers);
    const QRect after = PictureRect();
    QSize growth = c.growth;
    if (!growth.isValid())
        growth = QSize(c.by.x(), c.by.x() * before.height() / before.width());
    EXPECT_NEAR(after.width() - before.width(), growth.width(), 2);
    EXPECT_NEAR(after.height() - before.height(), growth.height(), 2);
    EXPECT_EQ(after.topLeft(), before.topLeft());
    Undo(*doc);
    EXPECT_EQ(PictureRect(), before);
}

INSTANTIATE_TEST_SUITE_P(Handles, ShapeResizeTest,
    ::testing::Values(TResizeCase { "LockedCorner", 8, QPoint(30, 10), {}, false, QSize(-1, -1) },
        TResizeCase { "RightEdge", 5, QPoint(30, 10), {}, false, QSize(30, 0) },
        TResizeCase { "UnlockedCorner", 8, QPoint(30, 10), {}, true, QSize(30, 10) },
        TResizeCase { "UnlockedCornerWithShift", 8, QPoint(30, 10), Qt::ShiftModifier, true, QSize(-1, -1) }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel

namespace vel {
namespace {

// An 8 x 8 red PNG.
constexpr const char* kRedPng
    = "89504e470d0a1a0a0000000d49484452000000080000000808020000004b6d29dc00000012494441"
      "54789c63f8cfc0801561171db4120028ff3fc16eecdf610000000049454e44ae426082";

// A two-inch picture that text wraps tightly around, in a paragraph of text; `more` short
// paragraphs follow.
std::string TightPictureRtf(int more = 0)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "Words flow around the picture here. ";
    for (int i = 0; i < more; ++i)
        text += "\\par Paragraph " + std::to_string(i + 1) + " after the picture.";
    return std::string(R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}})")
        + R"(\pard\plain\f0\fs24 {\shp{\*\shpinst\shpleft2880\shptop0\shpright5760\shpbottom2880\shpwr4\shpz0)"
        + R"({\sp{\sn shapeType}{\sv 75}}{\sp{\sn pib}{\sv {\pict\pngblip\picw8\pich8\picwgoal2880\pichgoal2880 )"
        + kRedPng + "}}}}}" + text + "\\par}";
}

class WrapPointsTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        OpenText("tight.rtf", TightPictureRtf());
        for (const auto& shape : doc->Shapes)
            if (shape && shape->Props.WrapKind == wkTight)
                picture = shape.get();
        ASSERT_NE(picture, nullptr);
        // A press selects the picture; Edit Wrap Points shows its points.
        const QRect r = Rect();
        QTest::mouseClick(&form->View(), Qt::LeftButton, {}, r.center());
        Settle();
        RunCommand(cmPictureEditWrapPoints);
        Settle();
        ASSERT_EQ(PointEditedShape(*doc), picture);
    }
    QRect Rect() const
    {
        const TRect pageRect = GetPageViewRect(*doc, 0);
        for (const TPageShape& s : ShapesOfPage(*PageAt(*doc, 0)))
            if (s.Shape == picture) {
                const TRect r
                    = s.PixelRect.Offset(pageRect.left - doc->ScrollPos[0], pageRect.top - doc->ScrollPos[1]);
                return QRect(r.left, r.top, r.Width(), r.Height());
            }
        return {};
    }
    void Drag(QPoint from, QPoint by, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseMove(&form->View(), from);
        QTest::mousePress(&form->View(), Qt::LeftButton, modifiers, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(&form->View(), from + by * step / 4);
        QTest::mouseRelease(&form->View(), Qt::LeftButton, modifiers, from + by);
        Settle();
    }
    // A view point in the shape's 0..21600 space.
    TPoint ShapePoint(QPoint p) const
    {
        const QRect r = Rect();
        return { (p.x() - r.left()) * 21600 / r.width(), (p.y() - r.top()) * 21600 / r.height() };
    }

    TShape* picture = nullptr;
};

// A corner point dragged inwards moves it (the picture keeps its place and size); a press on the
// outline between two points adds one there; Ctrl+click removes a point, never below three; each is
// one undo step; the saved file keeps the outline.
TEST_F(WrapPointsTest, PointsMoveAreAddedAndRemovedByTheMouse)
{
    const QRect r = Rect();
    ASSERT_FALSE(picture->Props.HasWrapPolygon());
    // The first point of the square is its top-right corner.
    const QPoint corner(r.left() + r.width(), r.top());
    const QPoint moved = corner + QPoint(-30, 25);
    Drag(corner, QPoint(-30, 25));
    ASSERT_EQ(picture->Props.WrapPolygon.size(), 4u);
    const TPoint expected = ShapePoint(moved);
    EXPECT_NEAR(picture->Props.WrapPolygon[0].first, expected.x, 400);
    EXPECT_NEAR(picture->Props.WrapPolygon[0].second, expected.y, 400);
    EXPECT_EQ(Rect(), r);
    EXPECT_EQ(PointEditedShape(*doc), picture);

    // The bottom edge runs from the second point (bottom right) to the third (bottom left).
    const QPoint bottom(r.center().x(), r.top() + r.height());
    Drag(bottom, QPoint(0, -20));
    ASSERT_EQ(picture->Props.WrapPolygon.size(), 5u);
    EXPECT_NEAR(picture->Props.WrapPolygon[2].first, 10800, 400);
    EXPECT_NEAR(picture->Props.WrapPolygon[2].second, ShapePoint(bottom + QPoint(0, -20)).y, 400);

    for (const auto& [name, format] : { std::pair { "saved.rtf", 0 }, std::pair { "saved.docx", 2 } }) {
        SCOPED_TRACE(name);
        TDocSavingOptions saving;
        saving.Format = format;
        saving.Flags = sfCopy;
        saving.Range = MainTextRange(*doc);
        saving.FileName = temp / name;
        ASSERT_EQ(SaveDocument(*doc, saving), srOk);
        auto read = NewDocWithForm();
        TDocOpeningOptions opening;
        opening.Format = 7;
        opening.FileName = temp / name;
        ASSERT_TRUE(LoadDocument(*read, opening));
        const TShape* shape = nullptr;
        for (const auto& s : read->Shapes)
            if (s && s->Props.WrapKind == wkTight)
                shape = s.get();
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->Props.WrapPolygon.size(), 5u);
        EXPECT_NEAR(shape->Props.WrapPolygon[2].second, picture->Props.WrapPolygon[2].second, 50);
    }

    // Ctrl+click on the new point removes it; undo brings it back; then undo the insertion and the
    // move, step by step.
    const QPoint inserted = bottom + QPoint(0, -20);
    QTest::mouseMove(&form->View(), inserted);
    QTest::mouseClick(&form->View(), Qt::LeftButton, Qt::ControlModifier, inserted);
    Settle();
    EXPECT_EQ(picture->Props.WrapPolygon.size(), 4u);
    Undo(*doc);
    EXPECT_EQ(picture->Props.WrapPolygon.size(), 5u);
    Undo(*doc);
    EXPECT_EQ(picture->Props.WrapPolygon.size(), 4u);
    Undo(*doc);
    EXPECT_FALSE(picture->Props.HasWrapPolygon());
}

TEST_F(WrapPointsTest, ATriangleKeepsItsThreePoints)
{
    const QRect r = Rect();
    // Ctrl+click on the top-right corner: the square becomes a triangle; again on a corner: refused.
    const QPoint corner(r.left() + r.width(), r.top());
    QTest::mouseClick(&form->View(), Qt::LeftButton, Qt::ControlModifier, corner);
    Settle();
    ASSERT_EQ(picture->Props.WrapPolygon.size(), 3u);
    QTest::mouseClick(&form->View(), Qt::LeftButton, Qt::ControlModifier, r.bottomLeft() + QPoint(0, 1));
    Settle();
    EXPECT_EQ(picture->Props.WrapPolygon.size(), 3u);
    // The menu item shows its check mark while the points are edited; chosen again it ends that.
    EXPECT_EQ(GetCommandManager()->GetCommandState(cmPictureEditWrapPoints), 1);
    RunCommand(cmPictureEditWrapPoints);
    EXPECT_EQ(PointEditedShape(*doc), nullptr);
    EXPECT_EQ(GetCommandManager()->GetCommandState(cmPictureEditWrapPoints), 0);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

class AnchorDragTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        OpenText("anchored.rtf", TightPictureRtf(3));
        for (const auto& shape : doc->Shapes)
            if (shape && shape->Props.WrapKind == wkTight)
                picture = shape.get();
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->AnchorPar->GetIndex(), 0);
    }
    // The picture's rectangle on the page (document pixels, whatever the scrolling).
    QRect Rect() const
    {
        const TRect pageRect = GetPageViewRect(*doc, 0);
        for (const TPageShape& s : ShapesOfPage(*PageAt(*doc, 0)))
            if (s.Shape == picture) {
                const TRect r = s.PixelRect.Offset(pageRect.left, pageRect.top);
                return QRect(r.left, r.top, r.Width(), r.Height());
            }
        return {};
    }
    TShape* picture = nullptr;
};

// The anchor mark of the selected picture dragged onto a later paragraph anchors the picture there:
// it keeps its offsets and so goes with that paragraph; one undo step; the saved file keeps the new
// anchor.
TEST_F(AnchorDragTest, TheAnchorMarkDraggedToAnotherParagraphAnchorsThePictureThere)
{
    const QRect before = Rect();
    const QPoint scroll(doc->ScrollPos[0], doc->ScrollPos[1]);
    QTest::mouseClick(&form->View(), Qt::LeftButton, {}, before.center() - scroll);
    Settle();
    form->View().repaint();
    const TDocLayoutState& layout = DocLayout(*doc);
    ASSERT_TRUE(layout.AnchorIconShown);
    const QPoint mark(layout.AnchorIconRect.left + layout.AnchorIconRect.Width() / 2 - doc->ScrollPos[0],
        layout.AnchorIconRect.top + layout.AnchorIconRect.Height() / 2 - doc->ScrollPos[1]);
    QTest::mouseMove(&form->View(), mark);
    EXPECT_EQ(form->View().cursor().shape(), Qt::SizeAllCursor);
    const QPoint target = ViewPointOf(2, 3);
    const TRect offsets = picture->Props.PositionRect;
    QTest::mousePress(&form->View(), Qt::LeftButton, {}, mark);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(&form->View(), mark + (target - mark) * step / 4);
    QTest::mouseRelease(&form->View(), Qt::LeftButton, {}, target);
    Settle();
    ASSERT_NE(picture->AnchorPar, nullptr);
    EXPECT_EQ(picture->AnchorPar->GetIndex(), 2);
    // The picture keeps its offsets: it stands at the top of its new paragraph now.
    EXPECT_EQ(picture->Props.PositionRect, offsets);
    const QRect after = Rect();
    TLine* line = doc->ParAt(2)->Lines.front();
    EXPECT_NEAR(after.top(), LineBoxOrigin(*doc, *line).y + TwipsToPixels(*doc, line->Top), 2);
    EXPECT_NEAR(after.left(), before.left(), 2);
    EXPECT_EQ(after.size(), before.size());

    TDocSavingOptions saving;
    saving.Format = 0;
    saving.Flags = sfCopy;
    saving.Range = MainTextRange(*doc);
    saving.FileName = temp / "saved.rtf";
    ASSERT_EQ(SaveDocument(*doc, saving), srOk);
    auto read = NewDocWithForm();
    TDocOpeningOptions opening;
    opening.Format = 7;
    opening.FileName = temp / "saved.rtf";
    ASSERT_TRUE(LoadDocument(*read, opening));
    const TShape* shape = nullptr;
    for (const auto& s : read->Shapes)
        if (s && s->Props.WrapKind == wkTight)
            shape = s.get();
    ASSERT_NE(shape, nullptr);
    const TField* anchor = nullptr;
    for (const auto& m : read->Marks)
        if (m && m->Kind == mkShapeAnchor && m->DataValue == shape->Handle())
            anchor = m.get();
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->Range.Start.Par, 2);

    Undo(*doc);
    EXPECT_EQ(picture->AnchorPar->GetIndex(), 0);
    EXPECT_EQ(Rect(), before);
}

} // namespace
} // namespace vel
