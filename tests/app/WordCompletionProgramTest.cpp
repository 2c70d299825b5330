// Word completion in the real program on a virtual display: a word typed at the end of a corpus
// document is remembered, the start of it typed again opens the proposals and Return accepts the
// first; the saved file holds the completed word.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/text/TextExtraction.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

namespace vel {
namespace {

using namespace std::chrono_literals;

constexpr const char* kCorpusFile = "heading.rtf";

class WordCompletionProgramTest : public test::ProgramOnDisplayTest { };

TEST_F(WordCompletionProgramTest, TypedPrefixIsCompletedWithReturnAndSaved)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("completion-road");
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
    const std::optional<std::string> found
        = Xdo({ "search", "--sync", "--onlyvisible", "--name", kCorpusFile }, 30000);
    ASSERT_TRUE(found) << "the document window did not show";
    const QString window = QString::fromStdString(found->substr(0, found->find('\n')));
    ASSERT_TRUE(SettledViewPlace()) << "the program did not say where its document view lies";

    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", window }));
    ASSERT_TRUE(Xdo({ "key", "--window", window, "ctrl+End", "Return" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "40", "completion compl" }));
    std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(Xdo({ "key", "Return" }));
    ASSERT_TRUE(Xdo({ "key", "ctrl+s" }));

    const auto deadline = std::chrono::steady_clock::now() + 30s;
    std::string saved = original;
    while (saved == original && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(100ms);
        ReadFileBytes(file, saved, ec);
    }
    ASSERT_NE(saved, original) << "the document was not saved";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(20000));

    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = file;
    ASSERT_TRUE(LoadDocument(*doc, options, DefaultLoadFlags(*doc)));
    const int32_t last = int32_t(doc->Pars.size()) - 1;
    const std::string text = Utf16ToUtf8(GetRangeTextInPar(
        *doc, { { last, 0, 0, 0 }, { last, doc->Pars[size_t(last)]->CharCount - 1, 0, 0 } }, 0));
    // AutoCorrect capitalised the sentence's first word as it was typed; the word was remembered in
    // its common case, and so proposed inside the sentence.
    EXPECT_EQ(text, "Completion completion");
}

} // namespace
} // namespace vel
