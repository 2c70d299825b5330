// Text wrapped to the window in the real program on a virtual display: a document opened in the
// Draft (wrap to window) view, whether named at the start or handed to the running program in a
// window of its own, fills the width of its view with whole lines of words, and follows that width
// when the program's window is made wider and narrower. What the screen shows is read from grabs.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "app/ScreenGrab.h"
#include "support/TestFolders.h"

#include <QRect>
#include <QRegularExpression>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace vel {
namespace {

using test::TGrab;

// One long paragraph of short words: wrapped to a view of any width, every line but the last
// reaches to within about a word of the right edge of the text.
std::string LongParagraph()
{
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += "The quick brown fox jumps over the lazy dog near the riverbank today. ";
    return text;
}

// Where the text in the view reaches: the right-most dark pixel of the view's rectangle (relative
// to the view's left edge) and how many pixel rows hold dark pixels.
struct TTextExtent {
    int right = -1;
    int rows = 0;
};

TTextExtent TextExtent(const TGrab& grab, const QRect& view)
{
    TTextExtent extent;
    for (int y = std::max(0, view.top()); y <= view.bottom() && y < grab.height; ++y) {
        bool dark = false;
        for (int x = std::max(0, view.left()); x <= view.right() && x < grab.width; ++x) {
            const auto [r, g, b] = grab.At(x, y);
            if (r < 90 && g < 90 && b < 90) {
                dark = true;
                extent.right = std::max(extent.right, x - view.left());
            }
        }
        extent.rows += dark;
    }
    return extent;
}

struct TDraftCase {
    const char* name;
    const char* file;
    // Settings of this run besides the run count (the default view mode of formatted documents).
    const char* settings;
    // The document windows are maximized: they take every new size of the program's window.
    bool maximized = true;
};

class DraftWrapRoadTest : public test::ProgramOnDisplayTest,
                          public ::testing::WithParamInterface<TDraftCase> {
protected:
    // Waits until the view of `title`, as the program last traced it after trace line `after` (and
    // of a width `width` accepts), shows wrapped text whose lines end within the last words of the
    // view's width: a line ends at most a long word and the draft margins short of the view's right
    // edge, and no line runs past it. The traced view places are places on the screen.
    void ExpectWrappedToView(
        const std::string& title, size_t after, const std::function<bool(int)>& width, const char* step)
    {
        const QRegularExpression pattern(QString::fromStdString("document view of ")
            + QRegularExpression::escape(QString::fromStdString(title))
            + R"( at (-?\d+),(-?\d+) size (\d+)x(\d+) zoom \d+ mode 2$)");
        std::optional<QRect> view;
        TTextExtent seen;
        std::string why;
        const bool wrapped = WaitFor([&] {
            view.reset();
            const std::vector<std::string> lines = TraceLines();
            for (size_t i = lines.size(); i-- > after && !view;) {
                const QRegularExpressionMatch m = pattern.match(QString::fromStdString(lines[i]));
                if (m.hasMatch())
                    view = QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                        m.captured(4).toInt());
            }
            if (!view || !width(view->width()))
                return false;
            const std::optional<TGrab> grab = test::GrabScreen(Environment(), temp / "grab.xwd", why);
            if (!grab)
                return false;
            seen = TextExtent(*grab, *view);
            return seen.rows > 0 && seen.right >= view->width() - 170 && seen.right < view->width() - 8;
        });
        EXPECT_TRUE(wrapped) << step << ": view " << (view ? view->width() : -1) << " px wide, text reaches "
                             << seen.right << " px in " << seen.rows << " pixel rows " << why << "\n"
                             << TraceTail();
    }
};

TEST_P(DraftWrapRoadTest, LinesFollowTheWidthOfTheViewAtEveryResize)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const TDraftCase& c = GetParam();
    const fs::path folder = test::NewDocumentFolder("draft-wrap-road");
    const fs::path file = folder / c.file;
    {
        std::ofstream out(file, std::ios::binary);
        if (fs::path(c.file).extension() == ".rtf")
            out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\pard\\f0\\fs24 "
                << LongParagraph() << "\\par}";
        else
            out << LongParagraph() << "\n";
    }
    std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini", std::ios::app) << c.settings;
    ASSERT_TRUE(StartProgram({ file }));
    // The program's window (named after the document only while that is maximized).
    const std::optional<QString> window = Window("Velmoria");
    ASSERT_TRUE(window) << "the program's window did not show";
    ASSERT_TRUE(WaitForTrace("first document paint")) << TraceTail();

    ExpectWrappedToView(
        c.file, 0, [](int) { return true; }, "opened");

    // Wider, then narrower: the lines follow each new width. The window goes to the screen's corner
    // first, so that the wide view lies on the screen whole.
    if (c.maximized) {
        ASSERT_TRUE(Xdo({ "windowmove", "--sync", *window, "0", "0" }));
        const size_t before = TraceLines().size();
        ASSERT_TRUE(Xdo({ "windowsize", "--sync", *window, "1250", "950" }));
        ExpectWrappedToView(
            c.file, before, [](int w) { return w > 900; }, "made wider");
        const size_t wider = TraceLines().size();
        ASSERT_TRUE(Xdo({ "windowsize", "--sync", *window, "760", "700" }));
        ExpectWrappedToView(
            c.file, wider, [](int w) { return w < 700; }, "made narrower");
    }

    // A second document handed to the running program opens in a window of its own, wrapped to that
    // window's width from its first paint.
    const fs::path second = folder / (std::string("second-") + c.file);
    fs::copy_file(file, second);
    const size_t mark = TraceLines().size();
    QProcess another;
    another.setProcessEnvironment(Environment());
    another.start(VELMORIA_PROGRAM, { QString::fromStdString(second.string()) });
    ASSERT_TRUE(another.waitForFinished(kHangLimitMs)) << "the second start did not hand the file over";
    ASSERT_TRUE(WaitForTrace("opened " + second.string(), mark)) << TraceTail();
    ExpectWrappedToView(
        second.filename().string(), mark, [](int w) { return w > 300; }, "second window");
}

INSTANTIATE_TEST_SUITE_P(Documents, DraftWrapRoadTest,
    ::testing::Values(TDraftCase { "PlainText", "long.txt", "" },
        TDraftCase { "FormattedWithDraftWrapAsDefault", "long.rtf", "[NewDocParams]\nViewMode=2\n" },
        TDraftCase { "InWindowsNotMaximized", "long.txt", "[NewDocParams]\nMaximize=0\n", false }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel
