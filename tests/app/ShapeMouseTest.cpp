// A floating picture of a corpus document under the mouse in the program's window (offscreen): a
// press selects it, a drag moves it, a drag of a handle resizes it (with Shift in proportion), each
// one undo step; the cursor tells what a press would do.
#include "app/DocWindowFixture.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pageview/PageView.h"
#include "document/paint/pages/PageMarks.h"
#include "document/pictures/Shape.h"
#include "editing/undo/UndoStack.h"
#include "support/CorpusCopy.h"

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
    void Drag(QPoint from, QPoint by, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(&form->View(), Qt::LeftButton, modifiers, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(&form->View(), from + by * step / 4);
        QTest::mouseRelease(&form->View(), Qt::LeftButton, modifiers, from + by);
        Settle();
    }

    TShape* picture = nullptr;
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
