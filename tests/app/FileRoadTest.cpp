// The File menu's road driven as a user drives it, on a virtual display: Ctrl+N, typing, Ctrl+S with
// a name typed into the save dialog, Ctrl+W; Ctrl+O opens the file again through the Open dialog,
// Ctrl+W, and File > Recent Documents opens it once more; Draft view and back, a word typed, Ctrl+S,
// File > Exit. The saved file is read
// back with our reader and with LibreOffice, and the settings file keeps the recent list.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/model/Par.h"
#include "document/text/TextExtraction.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/LibreOffice.h"
#include "platform/TextConv.h"
#include "support/TestFolders.h"

namespace vel {
namespace {

constexpr const char* kExpected = "Road notes kept";

std::string Trimmed(std::string s)
{
    if (s.rfind("\xEF\xBB\xBF", 0) == 0)
        s.erase(0, 3);
    const size_t first = s.find_first_not_of(" \t\r\n");
    const size_t last = s.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

class FileRoadTest : public test::ProgramOnDisplayTest {
protected:
    bool Closed(const fs::path& file, size_t times) const { return TraceCount("closed", file) >= times; }
};

TEST_F(FileRoadTest, NewSaveCloseReopenByDialogAndRecentListEditAndExit)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = fs::canonical(test::NewDocumentFolder("file-road"));
    const fs::path file = folder / "Road.rtf";

    ASSERT_TRUE(StartProgram());
    const std::optional<QString> main = Window("Velmoria");
    ASSERT_TRUE(main) << "the main window did not show";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *main }));
    ASSERT_TRUE(SettledViewPlace()) << "no document view";

    // Ctrl+N, type, Ctrl+S: the save dialog takes the typed name.
    ASSERT_TRUE(Keys({ "ctrl+n" }));
    ASSERT_TRUE(Type("Road notes"));
    ASSERT_TRUE(Keys({ "ctrl+s" }));
    ASSERT_TRUE(AnswerFileDialog("Save Document As", file)) << "no save dialog";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(file); })) << "the document was not saved";

    // Ctrl+W, then Ctrl+O with the name typed into the Open dialog.
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *main }));
    ASSERT_TRUE(Keys({ "ctrl+w" }));
    ASSERT_TRUE(WaitFor([&] { return Closed(file, 1); })) << "Ctrl+W did not close the document";
    ASSERT_TRUE(Keys({ "ctrl+o" }));
    ASSERT_TRUE(AnswerFileDialog("Open Document", file)) << "no open dialog";
    ASSERT_TRUE(WaitFor([&] { return TraceCount("opened", file) >= 1; })) << "Ctrl+O did not open the file";

    // Closed again, it comes back from File > Recent Documents, whose first entry it is.
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *main }));
    ASSERT_TRUE(Keys({ "ctrl+w" }));
    ASSERT_TRUE(WaitFor([&] { return Closed(file, 2); }));
    ASSERT_TRUE(Keys({ "alt+f", "d", "Return" }));
    ASSERT_TRUE(WaitFor([&] { return TraceCount("opened", file) >= 2; }))
        << "the recent list did not open the file";

    // Draft view and back by the View menu's keys (its items are reached by their access keys), a
    // word typed at the end, saved, and Exit.
    std::string saved;
    std::error_code ec;
    ReadFileBytes(file, saved, ec);
    ASSERT_TRUE(Keys({ "alt+v", "d" }));
    ASSERT_TRUE(Keys({ "alt+v", "l" }));
    ASSERT_TRUE(Keys({ "ctrl+End" }));
    ASSERT_TRUE(Type(" kept"));
    ASSERT_TRUE(Keys({ "ctrl+s" }));
    ASSERT_TRUE(WaitFor([&] {
        std::string now;
        std::error_code readError;
        return ReadFileBytes(file, now, readError) && now != saved;
    })) << "the second save did not reach the file";
    ASSERT_TRUE(Keys({ "alt+f", "x" }));
    const bool ended = program_.waitForFinished(kHangLimitMs);
    std::string tail;
    const std::vector<std::string> lines = TraceLines();
    for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i)
        tail += lines[i] + "\n";
    ASSERT_TRUE(ended) << "File > Exit did not end the program\n" << tail;
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);

    // The trace shows the view modes changing through the commands.
    bool draft = false, printLayout = false;
    for (const std::string& line : TraceLines()) {
        draft = draft || line.find("mode 1") != std::string::npos;
        printLayout = printLayout || (draft && line.find("mode 0") != std::string::npos);
    }
    EXPECT_TRUE(draft && printLayout) << "Draft view and back did not show in the document view";

    // Our reader.
    auto doc = test::ReadFixture(file);
    ASSERT_TRUE(doc);
    const TPar* par = doc->ParAt(0);
    EXPECT_EQ(
        Trimmed(Utf16ToUtf8(GetRangeTextInPar(*doc, { { 0, 0, 0, 0 }, { 0, par->CharCount - 1, 0, 0 } }, 0))),
        kExpected);
    doc.reset();

    // The settings file keeps the recent list.
    std::string ini;
    ReadFileBytes(temp / "config" / "velmoria" / "Velmoria.ini", ini, ec);
    const size_t section = ini.find("[RecentDocs]");
    ASSERT_NE(section, std::string::npos) << ini;
    EXPECT_NE(ini.find("Road.rtf", section), std::string::npos) << ini;

    // LibreOffice.
    const fs::path out = temp / "lo-out";
    fs::create_directories(out);
    const test::TConversion conversion
        = test::ConvertWithLibreOffice({ file }, "txt:Text (encoded):UTF8", out, temp / "lo-profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
    std::string text;
    ReadFileBytes(out / "Road.txt", text, ec);
    EXPECT_EQ(Trimmed(text), kExpected);
}

} // namespace
} // namespace vel
