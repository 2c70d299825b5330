// Document projects driven as a user drives them, on a virtual display: two corpus documents opened
// in the real program, File > Document Project > New with a name typed into its dialog (the caption
// names the project), a word typed, Save project, Close (its question answered), Open project through
// its dialog (both documents come back), File > Exit. The project file is read back with the
// program's own project reader (CR LF lines, the active document marked, both paths) and the edited
// document with our reader.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/model/Par.h"
#include "document/text/TextExtraction.h"
#include "platform/TextConv.h"
#include "shell/dispatcher/DocProject.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

#include <functional>

namespace vel {
namespace {

class ProjectRoadTest : public test::ProgramOnDisplayTest {
protected:
    std::string Tail() const { return TraceTail(); }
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

    program_.setProcessEnvironment(Environment());
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(
        VELMORIA_PROGRAM, { QString::fromStdString(alpha.string()), QString::fromStdString(beta.string()) });
    ASSERT_TRUE(program_.waitForStarted(kHangLimitMs));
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

    // Open the project through its dialog: both documents come back.
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *main }));
    ASSERT_TRUE(Keys({ "alt+f", "j", "o" }));
    ASSERT_TRUE(AnswerFileDialog("Open Document Project", project)) << "no open dialog";
    ASSERT_TRUE(WaitFor([&] { return TraceCount("opened", alpha) >= 2 && TraceCount("opened", beta) >= 2; }))
        << "the project did not open its documents\n"
        << Tail();
    ASSERT_TRUE(Window("Project \"Notes\""));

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
    EXPECT_FALSE(members[0].active);
    EXPECT_EQ(members[1].path, beta);
    EXPECT_TRUE(members[1].active);

    // The typed word is in the saved document.
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = beta;
    ASSERT_TRUE(LoadDocument(*doc, options, DefaultLoadFlags(*doc)));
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
