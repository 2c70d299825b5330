// The program run as a user runs it, on a virtual display, for the moments where work can be lost:
// quitting after a copy, closing a modified plain-text document, quitting and starting again (the
// settings file and its backup copies), and a run that is killed after the autosave interval (the
// next start offers the document back).
#include "ProgramOnDisplay.h"
#include "TestPaths.h"
#include "platform/Files.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"

#include <QProcess>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

class NothingLostRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        run = std::make_unique<test::TProgramOnDisplay>(temp.Path());
        ASSERT_TRUE(run->StartDisplay()) << "Xvfb could not be started (package xvfb)";
        ASSERT_TRUE(run->Xdo({ "version" })) << "xdotool is missing (package xdotool)";
        // A program that has run before: no first-run greeting in the way.
        WriteSettings("[General]\nRunCount=1\n");
    }
    void TearDown() override
    {
        run.reset();
        std::error_code ec;
        if (!documents.empty())
            fs::remove_all(documents, ec);
    }

    void WriteSettings(const std::string& ini) { std::ofstream(run->ConfigFolder() / "Velmoria.ini") << ini; }

    // A corpus file copied under a name of the test's choice into a folder of documents (outside
    // the temporary folders, where Save would always ask for another name).
    fs::path CorpusCopy(const fs::path& corpusFile, const std::string& name)
    {
        if (documents.empty())
            documents = test::NewDocumentFolder("nothing-lost");
        const fs::path target = documents / name;
        fs::copy_file(
            test::SharedDir() / "corpus" / corpusFile, target, fs::copy_options::overwrite_existing);
        // The user's own file: the corpus is read-only, the copy can be saved over.
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        return target;
    }

    // Answers the message box that starts with `text` (waiting for it) with a key: Return for the
    // default button, Escape for No or Cancel.
    void Answer(const std::string& text, const char* key)
    {
        ASSERT_TRUE(run->WaitForTrace("message box: " + text)) << "no box: " << text;
        const std::optional<QString> box = run->WaitForWindow("^(Confirm|Warning|Information)( |$)");
        ASSERT_TRUE(box) << "the box did not show: " << text;
        ASSERT_TRUE(run->Focus(*box));
        ASSERT_TRUE(run->Xdo({ "key", key }));
    }

    test::TTempDir temp;
    fs::path documents;
    std::unique_ptr<test::TProgramOnDisplay> run;
};

TEST_F(NothingLostRoadTest, QuittingAfterACopyEndsNormally)
{
    const fs::path file = CorpusCopy("pandoc/rtf/accent.rtf", "accent.rtf");
    ASSERT_TRUE(run->Start({ QString::fromStdString(file.string()) }));
    const std::optional<QString> window = run->WaitForWindow("accent.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(run->Focus(*window));
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+Home", "shift+End" }));
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+c" }));
    // The copy is on the desktop's clipboard before the program quits.
    QProcess xclip;
    xclip.setProcessEnvironment(run->Environment());
    std::string pasted;
    ASSERT_TRUE(test::WaitUntil([&] {
        xclip.start("xclip", { "-o", "-selection", "clipboard" });
        xclip.waitForFinished(int(std::chrono::milliseconds(test::kHangLimit).count()));
        pasted = xclip.readAllStandardOutput().toStdString();
        return pasted.find("caf") != std::string::npos;
    })) << "nothing was copied: "
        << pasted;
    EXPECT_EQ(run->Terminate(), 0) << "the program did not end normally after a copy";
    EXPECT_TRUE(run->Traced("instance released"));
}

TEST_F(NothingLostRoadTest, ClosingAModifiedPlainTextDocumentAsksAboutItsFormatting)
{
    const fs::path file = CorpusCopy("libreoffice/txt/links.txt", "letter.txt");
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);
    ASSERT_TRUE(run->Start({ QString::fromStdString(file.string()) }));
    const std::optional<QString> window = run->WaitForWindow("letter.txt");
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(run->Focus(*window));
    // The first word made bold, then the window closed with Ctrl+W.
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+Home", "ctrl+shift+Right", "ctrl+b", "ctrl+w" }));
    Answer("Document \"letter.txt\" has been modified. Save changes?", "Return");
    // Yes runs Save itself: plain text would lose the bold, so the user is asked first; No picks
    // another format in the Save As dialog, which is cancelled here.
    Answer("\"letter.txt\" contains formatting which will be lost as a result of saving as", "Escape");
    const std::optional<QString> dialog = run->WaitForWindow("^Save Document As( |$)");
    ASSERT_TRUE(dialog) << "No did not lead to the Save As dialog";
    ASSERT_TRUE(run->Focus(*dialog));
    ASSERT_TRUE(run->Xdo({ "key", "Escape" }));
    // Once the program has opened a dialog asked for after the Escape, it has done everything the
    // cancelled save led to.
    ASSERT_TRUE(test::WaitUntil([&] {
        return !run->Xdo({ "search", "--onlyvisible", "--name", "^Save Document As( |$)" });
    }));
    ASSERT_TRUE(run->Focus(*window));
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+d" }));
    ASSERT_TRUE(run->WaitForWindow("^Font Format$"));
    std::string now;
    ReadFileBytes(file, now, ec);
    EXPECT_EQ(now, original) << "nothing was written behind the user's back";
    EXPECT_FALSE(run->Traced("closed ")) << "the cancelled save keeps the document open";
    run->Kill();
}

TEST_F(NothingLostRoadTest, SaveAsUnderANameOfAnotherFormatWritesThatFormatAndRetitlesTheWindow)
{
    const fs::path file = CorpusCopy("pandoc/rtf/accent.rtf", "accent.rtf");
    ASSERT_TRUE(run->Start({ QString::fromStdString(file.string()) }));
    const std::optional<QString> window = run->WaitForWindow("accent.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(run->Focus(*window));
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+End" }));
    ASSERT_TRUE(run->Xdo({ "type", "--delay", "25", " more" }));
    ASSERT_TRUE(run->Xdo({ "key", "F12" }));
    const std::optional<QString> dialog = run->WaitForWindow("^Save Document As( |$)");
    ASSERT_TRUE(dialog) << "F12 did not open the Save As dialog";
    ASSERT_TRUE(run->Focus(*dialog));
    // The type box stays at the document's own format (RTF); the name says DOCX.
    const fs::path renamed = file.parent_path() / "renamed.docx";
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+a" }));
    ASSERT_TRUE(run->Xdo({ "type", "--delay", "10", QString::fromStdString(renamed.string()) }));
    ASSERT_TRUE(run->Xdo({ "key", "Return" }));
    EXPECT_TRUE(run->WaitForWindow(R"(\[renamed\.docx\])"))
        << "the main window's title did not follow the new name";
    std::string bytes;
    std::error_code ec;
    ReadFileBytes(renamed, bytes, ec);
    EXPECT_EQ(bytes.substr(0, 2), "PK") << "a .docx name holds a DOCX package";
    run->Kill();
}

// Ctrl+A selects the whole text; after Ctrl+S the saved state is the unmodified one, so undoing the
// deletion modifies the document again and closing it asks to save what would otherwise be lost.
TEST_F(NothingLostRoadTest, SelectAllThenSaveThenUndoLeavesADocumentToSave)
{
    const fs::path file = CorpusCopy("pandoc/rtf/accent.rtf", "select-all.rtf");
    std::string bytes;
    std::error_code ec;
    const auto fileHolds = [&](bool text) {
        return test::WaitUntil([&] {
            ReadFileBytes(file, bytes, ec);
            return (bytes.find("caf") != std::string::npos) == text;
        });
    };
    ASSERT_TRUE(fileHolds(true));
    ASSERT_TRUE(run->Start({ QString::fromStdString(file.string()) }));
    const std::optional<QString> window = run->WaitForWindow("select-all.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(run->Focus(*window));
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+a", "Delete" }));
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+s" }));
    EXPECT_TRUE(fileHolds(false)) << "Ctrl+A did not select the text, or Ctrl+S did not save";
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+z", "ctrl+w" }));
    Answer("Document \"select-all.rtf\" has been modified. Save changes?", "Return");
    EXPECT_TRUE(fileHolds(true)) << "the text brought back by undo was saved at close";
    run->Kill();
}

// The first document of a start is laid out in the window it is shown in, not in the few pixels the
// document area has before the main window first appears.
TEST_F(NothingLostRoadTest, TheFirstDocumentOfAStartGetsAWindowOfItsArea)
{
    // A start without files makes a new document before the main window first shows; the last
    // document window was left restored, not maximised.
    WriteSettings("[General]\nRunCount=1\n[NewDocParams]\nMaximize=0\n");
    ASSERT_TRUE(run->Start({}));
    const std::optional<std::string> view = run->WaitForTrace("document view of ");
    ASSERT_TRUE(view);
    const size_t at = view->find(" size ");
    ASSERT_NE(at, std::string::npos) << *view;
    int width = 0;
    int height = 0;
    ASSERT_EQ(std::sscanf(view->c_str() + at, " size %dx%d", &width, &height), 2) << *view;
    EXPECT_GT(width, 400) << *view;
    EXPECT_GT(height, 300) << *view;
    run->Kill();
}

// The first run's greeting offers Quick Personalization: Yes opens it; cancelling it is asked about
// and followed by the hint where to find it again.
TEST_F(NothingLostRoadTest, TheFirstRunGreetingYesRunsQuickPersonalization)
{
    fs::remove(run->ConfigFolder() / "Velmoria.ini");
    ASSERT_TRUE(run->Start({}));
    Answer("Thanks for installing", "Return");
    const std::optional<QString> wizard = run->WaitForWindow("^Quick Personalization$");
    ASSERT_TRUE(wizard) << "Yes did not open Quick Personalization";
    ASSERT_TRUE(run->Focus(*wizard));
    ASSERT_TRUE(run->Xdo({ "key", "Escape" }));
    Answer("Are you sure that you want to cancel the personalization", "Return");
    Answer("To open the \"Quick Personalization\" dialog again", "Return");
    EXPECT_EQ(run->Terminate(), 0);
}

TEST_F(NothingLostRoadTest, QuittingTwiceKeepsATimeStampedSettingsBackupAndTrashesNothing)
{
    for (int start = 0; start < 2; ++start) {
        ASSERT_TRUE(run->Start({}));
        ASSERT_TRUE(run->WaitForTrace("main loop"));
        ASSERT_EQ(run->Terminate(), 0);
    }
    EXPECT_TRUE(test::FilesBelow(run->DataHome() / "Trash", "").empty()) << "something went to the trash";
    const std::vector<fs::path> copies = test::FilesBelow(run->DataHome() / "velmoria", ".ini");
    ASSERT_EQ(copies.size(), 1u) << "one backup copy (the second exit came within the backup interval)";
    const std::string name = copies[0].filename().string();
    EXPECT_TRUE(
        name.starts_with("Velmoria ") && name.size() == std::string("Velmoria YY-MM-DD HHMM.ini").size())
        << name;
}

TEST_F(NothingLostRoadTest, AKilledRunsWorkComesBackFromItsSafeCopy)
{
    // Safe Copies every minute (the shortest interval).
    WriteSettings("[General]\nRunCount=1\n[LoadSave]\nAutoSave=1\n");
    const fs::path file = CorpusCopy("pandoc/rtf/accent.rtf", "accent.rtf");
    ASSERT_TRUE(run->Start({ QString::fromStdString(file.string()) }));
    const std::optional<QString> window = run->WaitForWindow("accent.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(run->Focus(*window));
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+End" }));
    ASSERT_TRUE(run->Xdo({ "type", "--delay", "25", "kept safe" }));
    // The interval itself is the program clock's (checked with a clock the test drives among the
    // dispatcher's tests); here the pass comes a minute into the run.
    ASSERT_TRUE(run->WaitForTrace("Safe Copy pass")) << "no Safe Copy within the interval";
    const std::vector<fs::path> copies = test::FilesBelow(run->TempHome(), ".vad");
    ASSERT_EQ(copies.size(), 1u);
    std::string copy;
    std::error_code ec;
    ReadFileBytes(copies[0], copy, ec);
    EXPECT_NE(copy.find("kept safe"), std::string::npos) << "the copy holds what was typed";
    run->Kill();

    // The next start offers the copy; Yes opens it under the document's own name, marked restored.
    ASSERT_TRUE(run->Start({}));
    Answer("Velmoria has found Safe Copies (1). Restore documents?", "Return");
    EXPECT_TRUE(run->WaitForWindow(R"(accent\.rtf \(restored\))")) << "the restored document did not show";
    run->Kill();
}

// The display goes away under a modified document with a dialog open (the X server dies, the
// session ends): the program ends by itself without crashing, its work is in a Safe Copy, and the
// next start offers it back.
TEST_F(NothingLostRoadTest, LosingTheDisplayKeepsTheWorkAsASafeCopy)
{
    const fs::path file = CorpusCopy("pandoc/rtf/accent.rtf", "accent.rtf");
    ASSERT_TRUE(run->Start({ QString::fromStdString(file.string()) }));
    const std::optional<QString> window = run->WaitForWindow("accent.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(run->Focus(*window));
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+End" }));
    ASSERT_TRUE(run->Xdo({ "type", "--delay", "25", "kept when the display went" }));
    // A modal dialog open, as when the display goes during a question.
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+d" }));
    ASSERT_TRUE(run->WaitForWindow("^Font Format$"));
    run->KillDisplay();
    QProcess& program = run->Program();
    ASSERT_TRUE(test::WaitUntil([&program] { return program.state() == QProcess::NotRunning; }))
        << "the program kept running without its display";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the program crashed";
    EXPECT_EQ(program.exitCode(), 1);
    const std::vector<fs::path> copies = test::FilesBelow(run->TempHome(), ".vad");
    ASSERT_EQ(copies.size(), 1u);
    std::string copy;
    std::error_code ec;
    ReadFileBytes(copies[0], copy, ec);
    EXPECT_NE(copy.find("kept when the display went"), std::string::npos);

    ASSERT_TRUE(run->StartDisplay());
    ASSERT_TRUE(run->Start({}));
    Answer("Velmoria has found Safe Copies (1). Restore documents?", "Return");
    EXPECT_TRUE(run->WaitForWindow(R"(accent\.rtf \(restored\))")) << "the restored document did not show";
    run->Kill();
}

// Another instance of the same user, started while the first one runs with a Safe Copy, leaves that
// copy alone: it is the work of a program that still runs, not of one that ended without closing.
TEST_F(NothingLostRoadTest, AnotherInstanceDoesNotOfferTheRunningOnesSafeCopy)
{
    // Several instances allowed, and Safe Copies every minute (the shortest interval).
    WriteSettings("[General]\nRunCount=1\nFlagsDOff=16384\n[LoadSave]\nAutoSave=1\n");
    const fs::path file = CorpusCopy("pandoc/rtf/accent.rtf", "accent.rtf");
    ASSERT_TRUE(run->Start({ QString::fromStdString(file.string()) }));
    const std::optional<QString> window = run->WaitForWindow("accent.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(run->Focus(*window));
    ASSERT_TRUE(run->Xdo({ "key", "ctrl+End" }));
    ASSERT_TRUE(run->Xdo({ "type", "--delay", "25", "still mine" }));
    ASSERT_TRUE(run->WaitForTrace("Safe Copy pass")) << "no Safe Copy within the interval";
    ASSERT_EQ(test::FilesBelow(run->TempHome(), ".vad").size(), 1u);

    // The second start runs as its own instance (same user, same folders) and reports what it found.
    const fs::path otherTrace = run->Folder() / "other-trace.txt";
    QProcessEnvironment environment = run->Environment();
    environment.insert("VELMORIA_TRACE", QString::fromStdString(otherTrace.string()));
    QProcess other;
    other.setProcessEnvironment(environment);
    other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    other.start(VELMORIA_PROGRAM, {});
    ASSERT_TRUE(other.waitForStarted(test::kHangLimitMs));
    std::string found;
    const bool reported = test::WaitUntil([&] {
        std::string text;
        std::error_code ec;
        ReadFileBytes(otherTrace, text, ec);
        const size_t at = text.find("Safe Copies found: ");
        if (at == std::string::npos)
            return false;
        found = text.substr(at, text.find('\n', at) - at);
        return true;
    });
    other.kill();
    other.waitForFinished(test::kHangLimitMs);
    ASSERT_TRUE(reported) << "the second instance did not look for Safe Copies";
    EXPECT_EQ(found, "Safe Copies found: 0");
    EXPECT_EQ(test::FilesBelow(run->TempHome(), ".vad").size(), 1u) << "the running instance keeps its copy";
    run->Kill();
}

} // namespace
} // namespace vel
