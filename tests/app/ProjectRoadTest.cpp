// Document projects driven as a user drives them, on a virtual display: two corpus documents opened
// in the real program, File > Document Project > New with a name typed into its dialog (the caption
// names the project), a word typed, Save project, Close (its question answered), Open project through
// its dialog (both documents come back, each painted with its text in a window that fits the main
// window), File > Exit. The project file is read back with the
// program's own project reader (CR LF lines, the active document marked, both paths) and the edited
// document with our reader.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "app/ScreenGrab.h"
#include "document/model/Par.h"
#include "document/text/TextExtraction.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/TextConv.h"
#include "shell/dispatcher/DocProject.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

#include <QRegularExpression>
#include <functional>
#include <map>

namespace vel {
namespace {

class ProjectRoadTest : public test::ProgramOnDisplayTest {
protected:
    std::string Tail() const { return TraceTail(); }

    // A window's place on the screen.
    std::optional<QRect> ScreenRect(const QString& window) const
    {
        static const QRegularExpression number(R"((X|Y|WIDTH|HEIGHT)=(-?\d+))");
        const std::optional<std::string> shell = Xdo({ "getwindowgeometry", "--shell", window });
        if (!shell)
            return std::nullopt;
        std::map<QString, int> values;
        for (auto it = number.globalMatch(QString::fromStdString(*shell)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            values[m.captured(1)] = m.captured(2).toInt();
        }
        if (values.size() != 4)
            return std::nullopt;
        return QRect(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
    }

    // Where the view of the document lies on the screen, as the program traced it last after
    // trace line `after`.
    std::optional<QRect> ViewOf(const fs::path& file, size_t after) const
    {
        static const QRegularExpression place(R"( at (-?\d+),(-?\d+) size (\d+)x(\d+) )");
        const std::string start = "document view of " + file.filename().string() + " at ";
        const std::vector<std::string> lines = TraceLines();
        for (size_t i = lines.size(); i-- > after;)
            if (lines[i].find(start) != std::string::npos) {
                const QRegularExpressionMatch m = place.match(QString::fromStdString(lines[i]));
                if (m.hasMatch())
                    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                        m.captured(4).toInt());
            }
        return std::nullopt;
    }

    // The dark pixels (text) a grab of the screen shows in the rectangle.
    int DarkPixels(const QRect& onScreen)
    {
        const fs::path file = temp / "grab.xwd";
        QProcess xwd;
        xwd.setProcessEnvironment(Environment());
        xwd.start("xwd", { "-root", "-silent", "-out", QString::fromStdString(file.string()) });
        std::string why;
        std::optional<test::TGrab> grab;
        if (xwd.waitForFinished(kHangLimitMs) && xwd.exitCode() == 0)
            grab = test::ReadXwd(file, why);
        if (!grab)
            return -1;
        int dark = 0;
        for (int y = std::max(0, onScreen.top()); y <= onScreen.bottom() && y < grab->height; ++y)
            for (int x = std::max(0, onScreen.left()); x <= onScreen.right() && x < grab->width; ++x) {
                const auto [r, g, b] = grab->At(x, y);
                dark += r < 90 && g < 90 && b < 90;
            }
        return dark;
    }

    // The document's view lies inside the main window and shows its text, once the program has
    // painted it: the view of a reopened document was left blank, or larger than the area.
    ::testing::AssertionResult ShowsText(const QString& main, const fs::path& file, size_t after)
    {
        std::optional<QRect> frame;
        std::optional<QRect> view;
        int dark = 0;
        WaitFor([&] {
            frame = ScreenRect(main);
            view = ViewOf(file, after);
            if (!frame || !view || !frame->contains(*view))
                return false;
            dark = DarkPixels(*view);
            return dark > 200;
        });
        if (!frame || !view)
            return ::testing::AssertionFailure() << "no view of " << file.filename() << " traced\n" << Tail();
        if (!frame->contains(*view))
            return ::testing::AssertionFailure()
                << "the view of " << file.filename() << " at " << view->x() << "," << view->y() << " size "
                << view->width() << "x" << view->height() << " leaves the main window of " << frame->width()
                << "x" << frame->height();
        if (dark <= 200)
            return ::testing::AssertionFailure() << "the view of " << file.filename() << " is blank (" << dark
                                                 << " dark pixels; -1: xwd is missing, package x11-apps)";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(ProjectRoadTest, NewProjectSaveCloseReopenAndExit)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = fs::canonical(test::NewDocumentFolder("project-road"));
    const fs::path alpha = folder / "Alpha.rtf";
    const fs::path beta = folder / "Beta.rtf";
    fs::copy_file(test::PrivateCopy(test::CorpusDir() / "pandoc/rtf/heading.rtf"), alpha);
    fs::copy_file(test::PrivateCopy(test::CorpusDir() / "pandoc/rtf/formatting.rtf"), beta);
    const fs::path project = folder / "Notes.vdpr";

    ASSERT_TRUE(StartProgram({ alpha, beta }));
    const std::optional<QString> main = Window("Velmoria");
    ASSERT_TRUE(main) << "the main window did not show";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *main }));
    ASSERT_TRUE(SettledViewPlace()) << "no document view";
    ASSERT_TRUE(WaitFor([&] { return TraceCount("opened", beta) >= 1; })) << Tail();

    // File > Document Project > New: the name typed without its extension gets ".vdpr", and the
    // caption names the project.
    ASSERT_TRUE(Keys({ "alt+f", "j", "n" }));
    ASSERT_TRUE(AnswerFileDialog("Save Document Project As", folder / "Notes")) << "no project dialog";
    ASSERT_TRUE(Window("Project \"Notes\"")) << "the caption does not name the project\n" << Tail();

    // A word typed at the end of the active document (the last one opened), then Save project: the
    // documents and the project file are written.
    std::string before;
    std::error_code ec;
    ReadFileBytes(beta, before, ec);
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *main }));
    ASSERT_TRUE(Keys({ "ctrl+End" }));
    ASSERT_TRUE(Type(" projected"));
    ASSERT_TRUE(Keys({ "alt+f", "j", "s" }));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(project); })) << "the project was not saved\n" << Tail();
    ASSERT_TRUE(WaitFor([&] {
        std::string now;
        std::error_code readError;
        return ReadFileBytes(beta, now, readError) && now != before;
    })) << "the document was not saved with its project";

    // Close: the question is answered with its default (Yes), and the documents close.
    const size_t beforeClose = TraceLines().size();
    ASSERT_TRUE(Keys({ "alt+f", "j", "c" }));
    ASSERT_TRUE(WaitForTrace("message box: ", beforeClose)) << "no question\n" << Tail();
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WaitFor([&] { return TraceCount("closed", alpha) >= 1 && TraceCount("closed", beta) >= 1; }))
        << "closing the project did not close its documents\n"
        << Tail();

    // Open the project through its dialog: both documents come back, each shown with its text in a
    // window that fits the main window (the active one first, then the other through its tab).
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *main }));
    const size_t beforeOpen = TraceLines().size();
    ASSERT_TRUE(Keys({ "alt+f", "j", "o" }));
    ASSERT_TRUE(AnswerFileDialog("Open Document Project", project)) << "no open dialog";
    ASSERT_TRUE(WaitFor([&] { return TraceCount("opened", alpha) >= 2 && TraceCount("opened", beta) >= 2; }))
        << "the project did not open its documents\n"
        << Tail();
    ASSERT_TRUE(Window("Project \"Notes\""));
    EXPECT_TRUE(ShowsText(*main, beta, beforeOpen));
    const size_t beforeTab = TraceLines().size();
    const std::optional<QRect> tab = WaitForTracedRect(
        QRegularExpression(R"(document tab "Alpha.rtf" at (-?\d+),(-?\d+) size (\d+)x(\d+))"));
    ASSERT_TRUE(tab) << "no tab for the other document\n" << Tail();
    ASSERT_TRUE(Xdo(
        { "mousemove", "--sync", QString::number(tab->center().x()), QString::number(tab->center().y()) }));
    ASSERT_TRUE(Xdo({ "click", "1" }));
    ASSERT_TRUE(WaitForTrace("status bar: \"Alpha.rtf\"", beforeTab)) << "the tab did not activate it\n"
                                                                      << Tail();
    EXPECT_TRUE(ShowsText(*main, alpha, beforeOpen));

    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *main }));
    ASSERT_TRUE(Keys({ "alt+f", "x" }));
    ASSERT_TRUE(program_.waitForFinished(kHangLimitMs)) << "File > Exit did not end the program\n" << Tail();

    // The project file, read by the program's own reader: CR LF between lines, both documents, the
    // active one marked.
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(project, bytes, ec));
    EXPECT_NE(bytes.find("\r\n"), std::string::npos) << bytes;
    const std::vector<std::u16string> lines = DecodeProjectLines(bytes);
    ASSERT_EQ(lines.size(), 2u) << bytes;
    std::vector<TProjectMember> members;
    for (const std::u16string& line : lines)
        members.push_back(ParseProjectLine(line, folder));
    EXPECT_EQ(members[0].path, alpha);
    EXPECT_TRUE(members[0].active) << "the document chosen through its tab was the active one at exit";
    EXPECT_EQ(members[1].path, beta);
    EXPECT_FALSE(members[1].active);

    // The typed word is in the saved document.
    auto doc = test::ReadFixture(beta);
    ASSERT_TRUE(doc);
    std::string text;
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        const TPar* par = doc->ParAt(p);
        text += Utf16ToUtf8(GetRangeTextInPar(*doc, { { p, 0, 0, 0 }, { p, par->CharCount - 1, 0, 0 } }, 0));
        text += '\n';
    }
    EXPECT_NE(text.find(" projected"), std::string::npos) << text;
}

} // namespace
} // namespace vel
