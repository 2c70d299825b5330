// The program driven as a user drives it, on a virtual display: a corpus document whose hyperlink
// points at a bookmark, the bookmark renamed from the Bookmarks panel of the control board (a click
// on its row, F2, the new name, Yes to letting the links follow), Ctrl+S. The saved file read back
// holds the bookmark under its new name and the link pointing at it.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "app/ScreenGrab.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "editing/marks/MarkList.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/TextConv.h"
#include "support/TestFolders.h"

#include <QRect>
#include <QRegularExpression>

namespace vel {
namespace {

class BookmarkRoadTest : public test::ProgramOnDisplayTest {
protected:
    // Where the bookmarks panel shows a row, once it has traced it (the last place traced).
    std::optional<QRect> Row(int row, const std::string& name)
    {
        return WaitForTracedRect(QRegularExpression(
            QStringLiteral(R"(bookmarks panel row %1 %2 at (-?\d+),(-?\d+) size (\d+)x(\d+)$)")
                .arg(row)
                .arg(QString::fromStdString(name))));
    }
};

TEST_F(BookmarkRoadTest, RenamingABookmarkInThePanelSavesTheLinkPointingAtTheNewName)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("bookmark-road");
    const fs::path file = folder / "Linked.rtf";
    fs::copy_file(test::SharedDir() / "corpus" / "pandoc" / "rtf" / "bookmark.rtf", file,
        fs::copy_options::overwrite_existing);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    // The control board on the left showing the Bookmarks panel.
    std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini", std::ios::app)
        << "[View]\nControlBoard=1\nCBTab=1\nDisCBTabs=0\n";
    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> window = Window("Linked.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    const std::optional<QRect> row = Row(0, "bookmark_1");
    ASSERT_TRUE(row) << "the bookmarks panel shows no row";
    const QPoint at = row->center();
    ASSERT_TRUE(Focus(*window));
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);

    ASSERT_TRUE(Xdo({ "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()) }));
    ASSERT_TRUE(Xdo({ "click", "1" }));
    ASSERT_TRUE(Keys({ "F2" }));
    const std::optional<QString> prompt = Window("^Rename bookmark$");
    ASSERT_TRUE(prompt) << "the rename prompt did not show";
    ASSERT_TRUE(Focus(*prompt));
    ASSERT_TRUE(Keys({ "ctrl+a" }));
    ASSERT_TRUE(Type("chapter_one"));
    ASSERT_TRUE(Keys({ "Return" }));
    // The question whether the links should follow: Yes is its default button.
    ASSERT_TRUE(WaitForTrace("message box: The bookmark that you just renamed"))
        << "no question about the links";
    const std::optional<QString> box = Window("^Confirm");
    ASSERT_TRUE(box) << "the question did not show";
    ASSERT_TRUE(Focus(*box));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WindowGone("^Confirm"));
    ASSERT_TRUE(Focus(*window));
    ASSERT_TRUE(Keys({ "ctrl+s" }));
    ASSERT_NE(WaitForChange(file, original), original) << "the document was not saved";
    program_.terminate();
    program_.waitForFinished(kHangLimitMs);

    // The saved file read back through the load method.
    auto doc = test::ReadFixture(file);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(BookmarkExists(*doc, u"chapter_one"));
    EXPECT_FALSE(BookmarkExists(*doc, u"bookmark_1"));
    std::vector<std::string> locations;
    for (TField* mark : MarkList(*doc))
        if (mark->Kind == mkField && mark->FieldType == ftHyperlink) {
            std::u16string address, location;
            ParseHyperlinkInstruction(mark->Text, address, location, nullptr);
            locations.push_back(Utf16ToUtf8(location));
        }
    EXPECT_EQ(locations, std::vector<std::string> { "chapter_one" });
}

// A bookmark added at the start of a typed line (Home, Shift+Alt+B, a name, Enter): the line still
// shows its whole text. A grab of the screen must show the line's ink reaching the end of its last
// word, where the saved file's layout puts it (the file itself keeps the text and the bookmark).
TEST_F(BookmarkRoadTest, AddingABookmarkKeepsTheWholeLineShown)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("bookmark-line-road");
    const fs::path file = folder / "Marked.rtf";
    const std::string empty
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\f0\\fs24\\lang1033 \\par}";
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(file, empty, ec)) << ec.message();
    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> window = Window("Marked.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(SettledViewPlace()) << "the program did not say where its document view lies";
    ASSERT_TRUE(Focus(*window));
    ASSERT_TRUE(Type("seven eight nine ten eleven"));
    ASSERT_TRUE(Keys({ "Home", "shift+alt+b" }));
    const std::optional<QString> prompt = Window("^New bookmark");
    ASSERT_TRUE(prompt) << "the bookmark dialog did not show";
    ASSERT_TRUE(Focus(*prompt));
    ASSERT_TRUE(Keys({ "ctrl+a" }));
    ASSERT_TRUE(Type("mark1"));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WindowGone("^New bookmark"));
    ASSERT_TRUE(Focus(*window));
    ASSERT_TRUE(Keys({ "ctrl+s" }));
    const std::string saved = WaitForChange(file, empty);
    ASSERT_NE(saved, empty) << "the document was not saved";
    const fs::path copy = temp / "saved.rtf";
    ASSERT_TRUE(WriteFileAtomic(copy, saved, ec));
    {
        auto doc = test::ReadFixture(copy);
        ASSERT_TRUE(doc);
        EXPECT_TRUE(BookmarkExists(*doc, u"mark1"));
    }

    const std::optional<QRegularExpressionMatch> place = SettledViewPlace();
    ASSERT_TRUE(place);
    const QPoint viewOrigin(place->captured(1).toInt(), place->captured(2).toInt());
    // AutoCorrect may have capitalised the first word; the rest stands as typed.
    const std::optional<QRect> text = test::TextInView(copy, u"eight nine ten eleven", *place);
    ASSERT_TRUE(text) << "the typed text is not in the saved file";
    const QRect line = text->translated(viewOrigin);
    // The rightmost inked column of the line; its last letter ends at the text's end.
    int right = -1;
    std::string why;
    WaitFor([&] {
        const std::optional<test::TGrab> grab = test::GrabScreen(Environment(), temp / "grab.xwd", why);
        if (!grab)
            return true; // said below
        right = -1;
        for (int y = std::max(0, line.top()); y < line.top() + line.height() && y < grab->height; ++y)
            for (int x = std::max(0, line.left()); x < line.right() + 20 && x < grab->width; ++x) {
                const auto [r, g, b] = grab->At(x, y);
                if (r < 128 && g < 128 && b < 128)
                    right = std::max(right, x);
            }
        return right >= line.right() - 4;
    });
    ASSERT_TRUE(test::ReadXwd(temp / "grab.xwd", why)) << why;
    EXPECT_GE(right, line.right() - 4)
        << "the line's ink ends at " << right << ", its text at " << line.right();
    EXPECT_LE(right, line.right() + 2);
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));
}

} // namespace
} // namespace vel
