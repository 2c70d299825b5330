// The program driven as a user drives it, on a virtual display: a corpus document opened in the real
// program, Ctrl+H, a word to find and a bold replacement typed into the Find/Replace window, Replace
// All, the count the program shows, Ctrl+S. The saved file read back has every occurrence replaced and
// bold; one Ctrl+Z and another save give back the original text.
#include "TestPaths.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <QProcess>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace vel {
namespace {

using namespace std::chrono_literals;

// Two paragraphs of running text in which "the" occurs four times.
constexpr const char* kCorpusFile = "hanging_indent.rtf";

class FindReplaceRoadTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        for (const char* folder : { "config/velmoria", "data", "run", "tmp" })
            fs::create_directories(temp / folder);
        fs::permissions(temp / "run", fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini") << "[General]\nRunCount=1\n";
    }

    void TearDown() override
    {
        for (QProcess* process : { &program_, &display_ }) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        EngineTest::TearDown();
    }

    bool StartDisplay()
    {
        display_.start("Xvfb", { "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" });
        if (!display_.waitForStarted(10000))
            return false;
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        QByteArray out;
        while (std::chrono::steady_clock::now() < deadline && !out.contains('\n')) {
            display_.waitForReadyRead(200);
            out += display_.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        displayName_ = ":" + QString::number(number);
        return ok;
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", displayName_);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((temp / "config").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((temp / "data").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((temp / "run").string()));
        environment.insert("TMPDIR", QString::fromStdString((temp / "tmp").string()));
        environment.insert("VELMORIA_TRACE", QString::fromStdString((temp / "trace.txt").string()));
        return environment;
    }

    std::optional<std::string> Xdo(const QStringList& arguments, int timeoutMs = 10000)
    {
        QProcess xdo;
        xdo.setProcessEnvironment(Environment());
        xdo.start("xdotool", arguments);
        if (!xdo.waitForFinished(timeoutMs) || xdo.exitStatus() != QProcess::NormalExit
            || xdo.exitCode() != 0) {
            xdo.kill();
            xdo.waitForFinished(2000);
            return std::nullopt;
        }
        return xdo.readAllStandardOutput().toStdString();
    }

    std::optional<QString> WindowNamed(const char* name)
    {
        const std::optional<std::string> found
            = Xdo({ "search", "--sync", "--onlyvisible", "--name", name }, 30000);
        if (!found)
            return std::nullopt;
        return QString::fromStdString(found->substr(0, found->find('\n')));
    }

    // Polls the condition for up to 30 s.
    static bool WaitUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    QString FocusedWindow()
    {
        const std::optional<std::string> out = Xdo({ "getwindowfocus" });
        return out ? QString::fromStdString(*out).trimmed() : QString();
    }

    bool Visible(const char* name) { return Xdo({ "search", "--onlyvisible", "--name", name }).has_value(); }

    // The window's width and height as xdotool prints them.
    std::string Size(const QString& window)
    {
        const std::optional<std::string> out = Xdo({ "getwindowgeometry", "--shell", window });
        const size_t at = out ? out->find("WIDTH=") : std::string::npos;
        return at == std::string::npos ? std::string() : out->substr(at, out->find("SCREEN=") - at);
    }

    // Waits until the trace holds a line containing the text; answers that line.
    std::optional<std::string> TraceLine(const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::string trace;
            std::error_code ec;
            ReadFileBytes(temp / "trace.txt", trace, ec);
            const size_t at = trace.find(text);
            if (at != std::string::npos)
                return trace.substr(at, trace.find('\n', at) - at);
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }

    // Waits until the file's bytes differ from `before`.
    std::string Changed(const fs::path& file, const std::string& before, std::chrono::seconds wait = 30s)
    {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        std::string now = before;
        std::error_code ec;
        while (now == before && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
            ReadFileBytes(file, now, ec);
        }
        return now;
    }

    // Focuses the document window, presses the keys and Ctrl+S, and waits for the file to change;
    // Ctrl+S is pressed again when a busy display let the first one go astray.
    std::string SaveWithKeys(
        const QString& window, const QStringList& keys, const fs::path& file, const std::string& before)
    {
        if (!keys.isEmpty()) {
            Xdo({ "windowfocus", "--sync", window });
            Xdo(QStringList { "key", "--delay", "150" } + keys);
            std::this_thread::sleep_for(500ms);
        }
        for (int attempt = 0; attempt < 3; ++attempt) {
            Xdo({ "windowfocus", "--sync", window });
            Xdo({ "key", "ctrl+s" });
            const std::string now = Changed(file, before, 10s);
            if (now != before)
                return now;
        }
        return before;
    }

    std::unique_ptr<TDoc> Load(const fs::path& file)
    {
        auto doc = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        EXPECT_TRUE(LoadDocument(*doc, options, DefaultLoadFlags(*doc)));
        return doc;
    }

    static std::u16string MainText(TDoc& doc)
    {
        std::u16string text;
        for (int32_t p = 0; p < doc.StoryCounts[stMain]; ++p) {
            TParText chars(*doc.ParAt(p));
            text.append(chars.Data(), size_t(doc.ParAt(p)->CharCount));
        }
        return text;
    }

    QProcess display_;
    QProcess program_;
    QString displayName_;
};

TEST_F(FindReplaceRoadTest, ReplaceAllWithABoldWordSaveAndUndo)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("find-road");
    const fs::path file = folder / kCorpusFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "libreoffice" / "rtf" / kCorpusFile), file,
        fs::copy_options::overwrite_existing);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);
    const fs::path originalCopy = temp / "original.rtf";
    fs::copy_file(file, originalCopy);
    const std::u16string originalText = MainText(*Load(originalCopy));
    ASSERT_NE(originalText.find(u"the"), std::u16string::npos);

    program_.setProcessEnvironment(Environment());
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(VELMORIA_PROGRAM, { QString::fromStdString(file.string()) });
    ASSERT_TRUE(program_.waitForStarted(10000));
    const std::optional<QString> docWindow = WindowNamed(kCorpusFile);
    ASSERT_TRUE(docWindow) << "the document window did not show";
    ASSERT_TRUE(TraceLine("document view of "));

    // Ctrl+H opens the window on its Replace page with the focus in "Find what". The keys go to the
    // focused window as typed keys: xdotool's "--window" sends the release as a synthetic event once
    // the focus has moved to the new window, which leaves Ctrl and H held down on the display.
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *docWindow }));
    ASSERT_TRUE(Xdo({ "key", "ctrl+h" }));
    const std::optional<QString> findWindow = WindowNamed("Find/Replace");
    ASSERT_TRUE(findWindow) << "Ctrl+H did not open the Find/Replace window";
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == *findWindow; })) << "the window took no focus";
    ASSERT_TRUE(Xdo({ "type", "--delay", "25", "the" }));
    // The replacement, then More, the replacement's Format box and its font criteria: bold. A button
    // pressed by its access key acts a moment later, so each step waits for the window to change.
    ASSERT_TRUE(Xdo({ "key", "alt+r" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "25", "a" }));
    const std::string lessSize = Size(*findWindow);
    ASSERT_TRUE(Xdo({ "key", "alt+o" }));
    ASSERT_TRUE(WaitUntil([&] { return Size(*findWindow) != lessSize; })) << "More did not open";
    const std::string moreSize = Size(*findWindow);
    ASSERT_TRUE(Xdo({ "key", "alt+t" }));
    ASSERT_TRUE(WaitUntil([&] { return Size(*findWindow) != moreSize; })) << "Format was not checked";
    ASSERT_TRUE(Xdo({ "key", "alt+o" }));
    const std::optional<QString> fontWindow = WindowNamed("Replacement Font");
    ASSERT_TRUE(fontWindow) << "the replacement's Font button did not open its dialog";
    ASSERT_TRUE(Xdo({ "key", "alt+b" }));
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(Xdo({ "key", "Return" }));
    ASSERT_TRUE(WaitUntil([&] { return !Visible("Replacement Font"); })) << "the font dialog stayed open";
    // The Find/Replace window takes the focus back from its dialog.
    ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == *findWindow; })) << "the focus was not given back";
    ASSERT_TRUE(Xdo({ "key", "alt+a" }));
    const std::optional<std::string> shown = TraceLine("find and replace: Search complete.");
    ASSERT_TRUE(shown) << "Replace All showed no result";
    EXPECT_NE(shown->find("Replaced 4 occurrence(s)."), std::string::npos) << *shown;
    const std::optional<QString> message = WindowNamed("Information");
    ASSERT_TRUE(message) << "the count was not shown";
    // Escape closes the message: the search no longer holds the key once it has ended.
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *message }));
    ASSERT_TRUE(Xdo({ "key", "Escape" }));
    ASSERT_TRUE(WaitUntil([&] { return !Visible("Information"); })) << "Escape did not close the message";
    // The find window takes the focus back once the message is gone; then the document gets it.
    std::this_thread::sleep_for(1500ms);

    // Save: every "the" became a bold "a".
    const std::string saved = SaveWithKeys(*docWindow, {}, file, original);
    ASSERT_NE(saved, original) << "the document was not saved";
    {
        const fs::path copy = temp / "saved.rtf";
        fs::copy_file(file, copy);
        auto doc = Load(copy);
        const std::u16string text = MainText(*doc);
        EXPECT_EQ(text.find(u"the"), std::u16string::npos) << Utf16ToUtf8(text);
        std::u16string expected = originalText;
        int replaced = 0;
        for (size_t at = expected.find(u"the"); at != std::u16string::npos;
             at = expected.find(u"the", at + 1))
            expected.replace(at, 3, u"a"), ++replaced;
        EXPECT_EQ(replaced, 4);
        EXPECT_EQ(Utf16ToUtf8(text), Utf16ToUtf8(expected));
        // Each replacement is bold, the text around it is not.
        int bold = 0;
        for (int32_t p = 0; p < doc->StoryCounts[stMain]; ++p) {
            const TPar& par = *doc->ParAt(p);
            TParText chars(par);
            for (int32_t i = 0; i < par.CharCount; ++i)
                bold += par.CharFormatAt(i)[csBold] == 1;
        }
        EXPECT_EQ(bold, 4);
    }

    // One Ctrl+Z takes the whole Replace All back. The save just made left the document unmodified at
    // the state the Undo goes past, so a letter typed and deleted again gives Ctrl+S something to save.
    const std::string undone
        = SaveWithKeys(*docWindow, { "ctrl+z", "ctrl+End", "q", "BackSpace" }, file, saved);
    ASSERT_NE(undone, saved) << "the undone document was not saved";
    const fs::path copy = temp / "undone.rtf";
    fs::copy_file(file, copy);
    EXPECT_EQ(Utf16ToUtf8(MainText(*Load(copy))), Utf16ToUtf8(originalText));

    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(20000));
}

} // namespace
} // namespace vel
