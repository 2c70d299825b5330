// The reference commands driven as a user drives them in the real program, on a virtual display: a
// copy of a corpus document with headings opened, a bookmark made with its key and named in its
// prompt, a table of contents made from the Insert menu through its dialog, the document saved with
// Ctrl+S. The saved file is read back with our reader and with LibreOffice.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/fields/Field.h"
#include "editing/marks/MarkList.h"
#include "interop/LibreOffice.h"
#include "platform/Files.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCorpusFile = "heading.rtf";

class ReferenceRoadTest : public test::ProgramOnDisplayTest {
protected:
    // Waits for a window whose name holds the text; its id.
    std::optional<QString> WindowNamed(const QString& name, int timeoutMs = 30000)
    {
        const std::optional<std::string> found
            = Xdo({ "search", "--sync", "--onlyvisible", "--name", name }, timeoutMs);
        if (!found)
            return std::nullopt;
        return QString::fromStdString(found->substr(0, found->find('\n')));
    }
    // Waits until no visible window has the name; false when one is still there after the time.
    bool WindowGone(const QString& name, std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::optional<std::string> found = Xdo({ "search", "--onlyvisible", "--name", name }, 5000);
            if (!found || found->empty())
                return true;
            std::this_thread::sleep_for(200ms);
        }
        return false;
    }
};

TEST_F(ReferenceRoadTest, BookmarkAndTableOfContentsFromKeyMenuAndDialogs)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("reference-road");
    const fs::path file = folder / kCorpusFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / kCorpusFile), file,
        fs::copy_options::overwrite_existing);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);

    program_.setProcessEnvironment(Environment());
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start(VELMORIA_PROGRAM, { QString::fromStdString(file.string()) });
    ASSERT_TRUE(program_.waitForStarted(10000));
    const std::optional<QString> window = WindowNamed(kCorpusFile);
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(SettledViewPlace()) << "the program did not say where its document view lies";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *window }));

    // A bookmark at the start, named in its prompt.
    // Keys go through the display's keyboard (not sent to the window), so that each press has its
    // release and nothing repeats into the prompt.
    ASSERT_TRUE(Xdo({ "key", "ctrl+Home", "shift+alt+b" }));
    const std::optional<QString> prompt = WindowNamed(QStringLiteral("New bookmark"));
    ASSERT_TRUE(prompt) << "the New bookmark prompt did not show";
    // On a loaded machine keys may come before the prompt takes the focus: the name is typed again
    // until the prompt has gone. The name needs no Shift, which a loaded display may drop from a key.
    for (int attempt = 0; attempt < 4 && !WindowGone(QStringLiteral("New bookmark"), 3s); ++attempt) {
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *prompt }));
        ASSERT_TRUE(Xdo({ "key", "ctrl+a" }));
        ASSERT_TRUE(Xdo({ "type", "--delay", "25", "starthere" }));
        ASSERT_TRUE(Xdo({ "key", "Return" }));
    }
    ASSERT_TRUE(WindowGone(QStringLiteral("New bookmark"), 1s)) << "the New bookmark prompt stayed open";

    // A table of contents from Insert > Table Of Contents..., confirmed with Enter. On a loaded machine
    // the menu may miss its key while the prompt's window goes away: the menu is opened again.
    std::optional<QString> dialog;
    for (int attempt = 0; attempt < 4 && !dialog; ++attempt) {
        ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *window }));
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(Xdo({ "key", "Escape", "alt+i" }));
        std::this_thread::sleep_for(700ms);
        ASSERT_TRUE(Xdo({ "key", "c" }));
        dialog = WindowNamed(QStringLiteral("Table Of Contents"), 8000);
    }
    ASSERT_TRUE(dialog) << "the Table Of Contents dialog did not show";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *dialog }));
    ASSERT_TRUE(Xdo({ "key", "Return" }));
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *window }));
    ASSERT_TRUE(Xdo({ "key", "--window", *window, "ctrl+s" }));

    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::string saved = original;
    while (saved == original && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        ReadFileBytes(file, saved, ec);
    }
    ASSERT_NE(saved, original) << "the document was not saved";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(20000));

    // Our reader: the bookmark and the table of contents with one link per heading.
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = file;
    ASSERT_TRUE(LoadDocument(*doc, options, DefaultLoadFlags(*doc)));
    EXPECT_TRUE(BookmarkExists(*doc, u"starthere"));
    int tocs = 0;
    int pageRefs = 0;
    for (TField* mark : MarkList(*doc)) {
        tocs += mark->Kind == mkField && mark->FieldType == ftToc;
        pageRefs += mark->Kind == mkField && mark->FieldType == ftPageRef;
    }
    EXPECT_EQ(tocs, 1);
    EXPECT_GE(pageRefs, 1);
    doc.reset();

    // LibreOffice reads the table: the first heading shows in it before the text's own heading.
    const fs::path out = temp / "lo-out";
    fs::create_directories(out);
    const test::TConversion conversion
        = test::ConvertWithLibreOffice({ file }, "txt:Text (encoded):UTF8", out, temp / "lo-profile", 180s);
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
    std::string text;
    ReadFileBytes(out / "heading.txt", text, ec);
    size_t headings = 0;
    for (size_t at = text.find("Heading"); at != std::string::npos; at = text.find("Heading", at + 1))
        ++headings;
    EXPECT_GE(headings, 2u) << text;
}

} // namespace
} // namespace vel
