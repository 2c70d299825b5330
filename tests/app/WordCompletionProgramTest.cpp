// Word completion in the real program on a virtual display: a word typed at the end of a corpus
// document is remembered, the start of it typed again opens the proposals and Return accepts the
// first; the saved file holds the completed word.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/text/TextExtraction.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

namespace vel {
namespace {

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

    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> window = Window(kCorpusFile);
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(SettledViewPlace()) << "the program did not say where its document view lies";

    // The word typed a second time is proposed as its first letters are typed; Enter takes it.
    ASSERT_TRUE(Focus(*window));
    ASSERT_TRUE(Keys({ "ctrl+End", "Return" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "40", "completion compl" }));
    ASSERT_TRUE(Keys({ "Return", "ctrl+s" }));
    ASSERT_NE(WaitForChange(file, original), original) << "the document was not saved";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));

    auto doc = test::ReadFixture(file);
    ASSERT_TRUE(doc);
    const int32_t last = int32_t(doc->Pars.size()) - 1;
    const std::string text = Utf16ToUtf8(GetRangeTextInPar(
        *doc, { { last, 0, 0, 0 }, { last, doc->Pars[size_t(last)]->CharCount - 1, 0, 0 } }, 0));
    // AutoCorrect capitalised the sentence's first word as it was typed; the word was remembered in
    // its common case, and so proposed inside the sentence.
    EXPECT_EQ(text, "Completion completion");
}

} // namespace
} // namespace vel
