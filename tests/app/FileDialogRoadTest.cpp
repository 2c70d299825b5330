// File > Open and Save As driven as a user drives them, on a virtual display: a corpus file picked
// in the Open dialog, the preview switched to page layout, read-only ticked, opened; the next Open
// dialog offers the file's folder first; Save As plain text in Windows-1251 with LF line ends, and
// iconv reads the text back from the saved bytes.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "support/TestFolders.h"

namespace vel {
namespace {

class FileDialogRoadTest : public test::ProgramOnDisplayTest {
protected:
    bool FocusWindow(const QString& title)
    {
        const std::optional<QString> window = Window(title);
        return window && Focus(*window);
    }
    bool WaitForTraced(const std::string& part, size_t after = 0)
    {
        return WaitForTrace(part, after).has_value();
    }
};

TEST_F(FileDialogRoadTest, OpenWithPreviewReadOnlyThenSaveAsCyrillicText)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    // The folder is typed into the dialog and lies inside a hidden one, as the test folders of a
    // clone under /tmp do (~/.cache): the dialog must open it and accept the file picked there.
    const fs::path base = test::NewDocumentFolder("file-dialog-road") / ".hidden";
    fs::create_directories(base);
    const fs::path folder = fs::canonical(base);
    const fs::path source = folder / "Letter.rtf";
    // A letter in Russian: the Cyrillic code page holds all of it.
    std::ofstream(source, std::ios::binary)
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\u1055?\\u1088?\\u1080?\\u1074?\\u1077?\\u1090? "
           "\\u1084?\\u1080?\\u1088?\\par Second line\\par}";
    const fs::path target = folder / "Letter.txt";

    ASSERT_TRUE(StartProgram());
    const std::optional<QString> main = Window("Velmoria");
    ASSERT_TRUE(main) << "the main window did not show";
    ASSERT_TRUE(Focus(*main));
    ASSERT_TRUE(SettledViewPlace()) << "no document view";

    // File > Open: the file's path typed, the preview switched to page layout, read-only ticked.
    ASSERT_TRUE(Keys({ "ctrl+o" }));
    ASSERT_TRUE(FocusWindow("Open Document")) << "no open dialog";
    ASSERT_TRUE(WaitForTraced("file dialog \"Open Document\": 0 folders"));
    // The folder typed into the name field and entered; then, once the dialog lists it, the file
    // picked in the list by its first letter, which previews it.
    size_t step = TraceLines().size();
    ASSERT_TRUE(Keys({ "ctrl+a" }));
    ASSERT_TRUE(Type(folder.string() + "/"));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WaitForTraced("file dialog: folder " + folder.string() + " listed", step))
        << "the dialog did not list the typed folder";
    ASSERT_TRUE(Keys({ "shift+Tab", "L" }));
    ASSERT_TRUE(WaitForTraced("file preview: showing " + source.string())) << "the file was not previewed";
    ASSERT_TRUE(Keys({ "alt+v", "Down" }));
    ASSERT_TRUE(WaitForTraced("file preview: mode 2")) << "the preview mode did not change";
    ASSERT_TRUE(Keys({ "alt+r", "alt+o" }));
    ASSERT_TRUE(WaitForTraced("file dialog: chose " + source.string() + " (ticked)")) << [&] {
        std::string lines;
        for (const std::string& line : TraceLines())
            if (line.find("file ") != std::string::npos || line.find("open") != std::string::npos)
                lines += line + "\n";
        return lines;
    }();
    ASSERT_TRUE(WaitForTraced("opened " + source.string())) << "the document did not open";

    // The next Open dialog offers the folder first; it is closed again.
    ASSERT_TRUE(WindowGone("Open Document"));
    ASSERT_TRUE(Focus(*main));
    ASSERT_TRUE(Keys({ "ctrl+o" }));
    ASSERT_TRUE(FocusWindow("Open Document"));
    ASSERT_TRUE(WaitForTraced("file dialog \"Open Document\": 1 folders, first " + folder.string()));
    ASSERT_TRUE(Keys({ "Escape" }));
    ASSERT_TRUE(WindowGone("Open Document"));

    // Save As: the name typed, Tab to the file types, Plain Text, then File Conversion answered with
    // Windows-1251 and LF only.
    ASSERT_TRUE(Focus(*main));
    ASSERT_TRUE(Keys({ "F12" }));
    ASSERT_TRUE(FocusWindow("Save Document As")) << "no save dialog";
    ASSERT_TRUE(Keys({ "ctrl+a" }));
    ASSERT_TRUE(Type(target.string()));
    ASSERT_TRUE(Keys({ "Tab", "End", "Return" }));
    ASSERT_TRUE(FocusWindow("File Conversion")) << "no File Conversion dialog";
    // The list has the focus: Home, then five down to Windows-1251.
    ASSERT_TRUE(Keys({ "Home", "Down", "Down", "Down", "Down", "Down" }));
    ASSERT_TRUE(Keys({ "Tab", "End", "Up" }));
    ASSERT_TRUE(Keys({ "Return" }));
    const bool chosen = WaitForTraced("text save: encoding 5, line ends 2");
    std::string tail;
    for (const std::string& line : TraceLines())
        tail += line + "\n";
    ASSERT_TRUE(chosen) << tail.substr(tail.size() > 1500 ? tail.size() - 1500 : 0);
    // The save writes a temporary file and renames it: the name appears complete.
    const std::string bytes = WaitForChange(target, "");
    ASSERT_FALSE(bytes.empty()) << "nothing was saved";
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << "LF only";

    QProcess iconv;
    iconv.start(
        QStringLiteral("iconv"), { "-f", "CP1251", "-t", "UTF-8", QString::fromStdString(target.string()) });
    ASSERT_TRUE(iconv.waitForFinished(kHangLimitMs)) << "iconv is missing";
    EXPECT_EQ(iconv.readAllStandardOutput().toStdString(), "Привет мир\nSecond line");
    program_.kill();
    program_.waitForFinished(kHangLimitMs);
    std::error_code removeError;
    fs::remove_all(folder, removeError);
}

} // namespace
} // namespace vel
