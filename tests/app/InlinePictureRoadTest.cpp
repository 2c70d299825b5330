// Pictures in the text under the mouse, in the real program on a virtual display: a document of two
// inline pictures opened, a click on the first one selects it, its bottom-right handle dragged 20
// pixels makes it larger; a press on the picture's body and a drag carries it elsewhere as text.
// Saved as DOCX and read back through the load method, the document still has both pictures, the
// dragged one at its new size or in its new place. A handle drag used to start a text drag instead,
// which could leave the document a picture short.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/layout/lines/Line.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/Par.h"
#include "document/paint/hit/HitTest.h"
#include "document/paint/lines/LinePainter.h"
#include "document/pictures/Shape.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/Rounding.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

#include <algorithm>

namespace vel {
namespace {

// An inline picture as the program lays it out: its paragraph, offset, rectangle (document pixels)
// and shape.
struct TPictureSpot {
    int32_t par = 0;
    int32_t offset = 0;
    TRect rect {};
    TShape* shape = nullptr;
};

std::vector<TPictureSpot> PicturesOf(TDoc& doc)
{
    std::vector<TPictureSpot> spots;
    for (int32_t p = 0; p <= doc.LastParOfStory(stMain); ++p)
        for (TLine* line : doc.ParAt(p)->Lines) {
            if (!line)
                continue;
            for (int32_t offset = line->FirstChar; offset < line->EndChar(); ++offset) {
                TRect rect;
                if (TShape* shape = InlinePictureAt(doc, *line, offset, rect))
                    spots.push_back({ p, offset, rect, shape });
            }
        }
    return spots;
}

int PictureCount(const std::string& described)
{
    int count = 0;
    for (size_t at = described.find("<pic>"); at != std::string::npos; at = described.find("<pic>", at + 1))
        ++count;
    return count;
}

class InlinePictureRoadTest : public test::ProgramOnDisplayTest {
protected:
    void SetUp() override
    {
        ProgramOnDisplayTest::SetUp();
        folder_ = test::NewDocumentFolder("inline-picture-road");
        file_ = folder_ / "Pictures.docx";
        fs::copy_file(
            test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "docx" / "inline_images.docx"), file_,
            fs::copy_options::overwrite_existing);
        fs::permissions(file_, fs::perms::owner_write, fs::perm_options::add);
        layoutCopy_ = temp / "layout.docx";
        fs::copy_file(file_, layoutCopy_, fs::copy_options::overwrite_existing);
        saved_ = folder_ / "Saved.docx";
        fs::remove(saved_);
    }

    // Starts the program with the document; fills the screen origin of the document view and the
    // document laid out as the program shows it.
    void Open()
    {
        ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
        ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
        ASSERT_TRUE(StartProgram({ file_ }));
        window_ = Window("Pictures.docx");
        ASSERT_TRUE(window_) << "the document window did not show";
        const std::optional<QRegularExpressionMatch> place = SettledViewPlace();
        ASSERT_TRUE(place) << "the program did not show its document view";
        laidOut_ = test::LaidOutAsInView(layoutCopy_, place->captured(3).toInt(), place->captured(4).toInt(),
            place->captured(5).toInt(), place->captured(6).toInt());
        ASSERT_TRUE(laidOut_);
        view_ = QPoint(place->captured(1).toInt(), place->captured(2).toInt())
            - QPoint(laidOut_->ScrollPos[0], laidOut_->ScrollPos[1]);
        ASSERT_TRUE(Focus(*window_));
    }

    // A document point on the screen.
    QPoint Screen(TPoint p) const { return view_ + QPoint(p.x, p.y); }

    // Presses the left button at `from`, moves in steps to `to` and lets go there.
    bool Drag(QPoint from, QPoint to)
    {
        const auto n = [](int v) { return QString::number(v); };
        const QPoint mid = from + (to - from) / 2;
        return Xdo({ "mousemove", "--sync", n(from.x()), n(from.y()), "mousedown", "1", "mousemove", "--sync",
                       n(from.x() + (to.x() > from.x() ? 6 : -6)), n(from.y()), "mousemove", "--sync",
                       n(mid.x()), n(mid.y()), "mousemove", "--sync", n(to.x()), n(to.y()), "mouseup", "1" })
            .has_value();
    }
    bool Click(QPoint at)
    {
        return Xdo({ "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1" })
            .has_value();
    }

    // Save As under the new name; the program ends once the file is there. The document read back.
    std::unique_ptr<TDoc> SaveAndReadBack()
    {
        std::unique_ptr<TDoc> none;
        if (!Focus(*window_) || !Keys({ "F12" }))
            return none;
        const std::optional<QString> dialog = Window("Save Document As");
        if (!dialog || !Focus(*dialog) || !Keys({ "ctrl+a" }) || !Type(saved_.string())
            || !Keys({ "Return" }))
            return none;
        const bool written = WaitFor([&] {
            std::error_code ec;
            return fs::exists(saved_, ec) && fs::file_size(saved_, ec) > 0;
        });
        EXPECT_TRUE(written) << "the document was not saved\n" << TraceTail();
        program_.terminate();
        program_.waitForFinished(kHangLimitMs);
        if (!written)
            return none;
        return test::LaidOutAsInView(saved_, 800, 600, 100, 0);
    }

    fs::path folder_, file_, layoutCopy_, saved_;
    std::optional<QString> window_;
    std::unique_ptr<TDoc> laidOut_;
    QPoint view_;
};

TEST_F(InlinePictureRoadTest, CornerHandleDragResizesTheClickedPicture)
{
    Open();
    if (HasFatalFailure())
        return;
    const std::vector<TPictureSpot> before = PicturesOf(*laidOut_);
    ASSERT_EQ(before.size(), 2u);
    const TPictureSpot first = before[0];
    const TRect& r = first.rect;
    ASSERT_GT(r.Width(), 30);

    // A click selects the picture; then its bottom-right handle, 4 pixels inside the corner, goes
    // 20 pixels right and down.
    ASSERT_TRUE(Click(Screen({ (r.left + r.right) / 2, (r.top + r.bottom) / 2 })));
    const TPoint handle { r.right - kHandleSize / 2, r.bottom - kHandleSize / 2 };
    ASSERT_TRUE(Drag(Screen(handle), Screen({ handle.x + 20, handle.y + 20 })));
    // What the frame comes to: the corner follows the pointer by the distance it was grabbed at.
    const auto percent = [&](int32_t pixels, int32_t natural) {
        return std::clamp(MulDiv(PixelsToTwips(*laidOut_, pixels), 100, natural), 5, 1000);
    };
    const int32_t wantX = percent(r.Width() + 20, first.shape->Props.NaturalWidth);
    const int32_t wantY = percent(r.Height() + 20, first.shape->Props.NaturalHeight);

    std::unique_ptr<TDoc> back = SaveAndReadBack();
    ASSERT_TRUE(back);
    int pictures = 0;
    for (const std::string& par : test::DescribeStory(*back, stMain))
        pictures += PictureCount(par);
    EXPECT_EQ(pictures, 2) << "a picture went missing";
    const std::vector<TPictureSpot> after = PicturesOf(*back);
    ASSERT_EQ(after.size(), 2u);
    int32_t sx = 0, sy = 0;
    after[0].shape->GetScale(sx, sy);
    // The saved size is in whole EMUs of the picture's size: a percent either way.
    EXPECT_NEAR(sx, wantX, 1);
    EXPECT_NEAR(sy, wantY, 1);
    EXPECT_GT(sx, 100 * r.Width() / std::max(1, TwipsToPixels(*laidOut_, first.shape->Props.NaturalWidth)));
    // The other picture is as it was.
    int32_t ox = 0, oy = 0, bx = 0, by = 0;
    after[1].shape->GetScale(ox, oy);
    before[1].shape->GetScale(bx, by);
    EXPECT_NEAR(ox, bx, 1);
    EXPECT_NEAR(oy, by, 1);
}

TEST_F(InlinePictureRoadTest, DraggedPictureBodyMovesAsText)
{
    Open();
    if (HasFatalFailure())
        return;
    const std::vector<TPictureSpot> before = PicturesOf(*laidOut_);
    ASSERT_EQ(before.size(), 2u);
    const TPictureSpot first = before[0];
    ASSERT_NE(first.par, before[1].par);
    // Where it goes: after the last word of the second picture's paragraph, on its last line.
    TPar* target = laidOut_->ParAt(before[1].par);
    ASSERT_FALSE(target->Lines.empty());
    TLine& last = *target->Lines.back();
    const int32_t endX = LineDocX(*laidOut_, last, last.EndChar() - 1);
    const int32_t lineY = LineBoxOrigin(*laidOut_, last).y + TwipsToPixels(*laidOut_, last.Top)
        + LineBaselineOffset(last) - 4;
    const TRect& r = first.rect;
    // A click selects the picture; the drag starts on the selected picture, ten pixels off the click
    // (two presses in one spot would be a double click).
    const TPoint centre { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    ASSERT_TRUE(Click(Screen(centre)));
    ASSERT_TRUE(Drag(Screen({ centre.x + 10, centre.y }), Screen({ endX + 30, lineY })));

    std::unique_ptr<TDoc> back = SaveAndReadBack();
    ASSERT_TRUE(back);
    const std::vector<std::string> pars = test::DescribeStory(*back, stMain);
    int pictures = 0;
    for (const std::string& par : pars)
        pictures += PictureCount(par);
    EXPECT_EQ(pictures, 2) << "a picture went missing";
    ASSERT_GT(pars.size(), size_t(before[1].par));
    EXPECT_EQ(PictureCount(pars[size_t(first.par)]), 0) << pars[size_t(first.par)];
    EXPECT_EQ(PictureCount(pars[size_t(before[1].par)]), 2) << pars[size_t(before[1].par)];
}

} // namespace
} // namespace vel
