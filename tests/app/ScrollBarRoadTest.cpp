// The program's own scroll bar driven as a user drives it, on a virtual display: the long generated
// document is opened in the real program, the vertical thumb is dragged down with the mouse until the
// end of the document shows, the last line is clicked, a word is typed there and the document is saved
// with Ctrl+S. Our reader and LibreOffice both find the word at the end of the saved file.
#include "BenchDocumentsRtf.h"
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "commands/controls/ScrollBarRules.h"
#include "document/layout/lines/Line.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "document/paint/lines/LinePainter.h"
#include "document/text/TextExtraction.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/LibreOffice.h"
#include "platform/TextConv.h"
#include "support/TestFolders.h"

#include <QSize>
#include <cctype>
#include <gtest/gtest.h>

namespace vel {
namespace {

constexpr int kPages = 40;
constexpr const char* kFileName = "long-scroll.rtf";
constexpr const char* kWord = "zebra";

struct TBarPlace {
    QPoint origin; // on the screen
    QSize size;
    int thumbTop = 0;
    TScrollRange range;
    uint8_t parts = 0;
};

std::string TrimmedEnd(std::string s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    return s;
}

class ScrollBarRoadTest : public test::ProgramOnDisplayTest {
protected:
    // The last place the program traced for its vertical bar.
    std::optional<TBarPlace> LastBarPlace()
    {
        static const QRegularExpression pattern(
            R"(vertical bar of .* at (-?\d+),(-?\d+) size (\d+)x(\d+) thumb (-?\d+) position (\d+) max (\d+) page (\d+) parts (\d+)$)");
        std::optional<TBarPlace> place;
        for (const std::string& line : TraceLines()) {
            const QRegularExpressionMatch m = pattern.match(QString::fromStdString(line));
            if (!m.hasMatch())
                continue;
            TBarPlace p;
            p.origin = QPoint(m.captured(1).toInt(), m.captured(2).toInt());
            p.size = QSize(m.captured(3).toInt(), m.captured(4).toInt());
            p.thumbTop = m.captured(5).toInt();
            p.range.position = m.captured(6).toInt();
            p.range.max = m.captured(7).toInt();
            p.range.page = m.captured(8).toInt();
            p.parts = uint8_t(m.captured(9).toInt());
            place = p;
        }
        return place;
    }

    // Drags the thumb by `delta` pixels along the bar and waits for the program to trace the release.
    std::optional<TBarPlace> DragThumb(const TBarPlace& bar, int delta)
    {
        const size_t count = TraceLines().size();
        const QPoint grab = bar.origin + QPoint(bar.size.width() / 2, bar.thumbTop + 4);
        const auto move = [&](QPoint p) {
            return Xdo({ "mousemove", "--sync", QString::number(p.x()), QString::number(p.y()) });
        };
        if (!move(grab) || !Xdo({ "mousedown", "1" }))
            return std::nullopt;
        for (int step = 1; step <= 4; ++step)
            move(grab + QPoint(0, delta * step / 4));
        if (!Xdo({ "mouseup", "1" }))
            return std::nullopt;
        // The bar traces its place once the thumb is let go.
        if (!WaitForTrace("vertical bar of ", count))
            return std::nullopt;
        return LastBarPlace();
    }
};

TEST_F(ScrollBarRoadTest, DragTheThumbToTheEndClickTheLastLineTypeAndSave)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("scroll-bar-road");
    const fs::path file = folder / kFileName;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bench::MakeLongRtf(kPages);
    }
    const fs::path layoutCopy = temp / "layout.rtf";
    fs::copy_file(file, layoutCopy, fs::copy_options::overwrite_existing);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);

    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> found = Window(kFileName);
    ASSERT_TRUE(found) << "the document window did not show";
    const QString window = *found;
    const std::optional<QRegularExpressionMatch> view = SettledViewPlace();
    ASSERT_TRUE(view) << "the program did not say where its document view lies";
    const QPoint viewOrigin(view->captured(1).toInt(), view->captured(2).toInt());
    const int viewHeight = view->captured(4).toInt();
    // The document as the program lays it out, with the last line's place in the whole view.
    auto doc = test::LaidOutAsInView(layoutCopy, view->captured(3).toInt(), viewHeight,
        view->captured(5).toInt(), view->captured(6).toInt());
    ASSERT_TRUE(doc);
    const int32_t lastPar = doc->StoryCounts[stMain] - 1;
    TTextPos end { lastPar, doc->ParAt(lastPar)->CharCount - 1, 0, 0 };
    LocatePos(*doc, end);
    TLine* line = doc->ParAt(lastPar)->Lines[size_t(end.Line)];
    const int32_t lastLineY
        = LineBoxOrigin(*doc, *line).y + TwipsToPixels(*doc, line->Top) + LinePixelHeight(*line) / 2;
    const int32_t lastLineX = LineDocX(*doc, *line, end.Offset) + 4;

    ASSERT_TRUE(Focus(window));
    std::optional<TBarPlace> bar = LastBarPlace();
    ASSERT_TRUE(bar) << "the program did not say where its vertical bar lies";
    // Down to the bottom of the bar, as a user does while the program lays out more of the document
    // (the end of the bar moves on as it does): the thumb goes down again until the end stays put.
    for (int drag = 0; drag < 8; ++drag) {
        const int before = bar->range.max;
        bar = DragThumb(*bar, bar->size.height());
        ASSERT_TRUE(bar);
        if (bar->range.max == before && bar->range.position == LastScrollPosition(bar->range))
            break;
    }
    ASSERT_EQ(bar->range.position, LastScrollPosition(bar->range)) << "the thumb did not reach the end";
    // The last line in the middle of the window: the thumb goes back up by the pixels that make up
    // the difference, as the bar's own layout counts them.
    const int32_t wanted = std::clamp(lastLineY - viewHeight / 2, 0, LastScrollPosition(bar->range));
    if (lastLineY - bar->range.position >= viewHeight - 8) {
        TScrollRange range = bar->range;
        const TScrollLayout layout
            = LayoutScrollBar(range, bar->parts, bar->size.height(), bar->size.width());
        const int64_t span = int64_t(range.max) - range.page;
        const int delta
            = -int(std::llround(double(range.position - wanted) * layout.freeTrack / double(span)));
        bar = DragThumb(*bar, delta);
        ASSERT_TRUE(bar);
    }
    const int32_t y = lastLineY - bar->range.position;
    ASSERT_GE(y, 0);
    ASSERT_LT(y, viewHeight) << "the last line is not in the window";
    const QPoint click = viewOrigin + QPoint(lastLineX - doc->ScrollPos[0], y);
    ASSERT_TRUE(Xdo({ "mousemove", "--sync", QString::number(click.x()), QString::number(click.y()) }));
    ASSERT_TRUE(Xdo({ "click", "1" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "25", QStringLiteral(" ") + kWord }));
    ASSERT_TRUE(Xdo({ "key", "ctrl+s" }));
    doc.reset();

    const std::string saved = WaitForChange(file, original);
    ASSERT_NE(saved, original) << "the document was not saved";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));

    // Our reader: the last paragraph ends with the word.
    auto reread = test::ReadFixture(file);
    ASSERT_TRUE(reread);
    const int32_t last = reread->StoryCounts[stMain] - 1;
    const TPar* par = reread->ParAt(last);
    const std::string lastText = Utf16ToUtf8(
        GetRangeTextInPar(*reread, { { last, 0, 0, 0 }, { last, par->CharCount - 1, 0, 0 } }, 0));
    EXPECT_TRUE(TrimmedEnd(lastText).ends_with(kWord)) << lastText;
    reread.reset();

    // LibreOffice.
    const fs::path out = temp / "lo-out";
    fs::create_directories(out);
    const test::TConversion conversion
        = test::ConvertWithLibreOffice({ file }, "txt:Text (encoded):UTF8", out, temp / "lo-profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
    std::string text;
    ReadFileBytes(out / "long-scroll.txt", text, ec);
    EXPECT_TRUE(TrimmedEnd(text).ends_with(kWord))
        << TrimmedEnd(text).substr(std::max<size_t>(TrimmedEnd(text).size(), 200) - 200);
}

} // namespace
} // namespace vel
