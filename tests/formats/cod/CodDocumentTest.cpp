// Password-protected documents through the program's own road: a document read from an RTF file is
// saved with a password through Save As, the file holds nothing readable, and opening it goes through
// the load method with the password prompt, the trailer check before reading, and the questions of a
// wrong password or a damaged file.
#include "formats/cod/CodCipher.h"
#include "formats/cod/CodFormat.h"
#include "formats/cod/EncryptionManager.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommands.h"

#include "../filecommands/FileCommandFixture.h"
#include "services/Progress.h"
#include "services/settings/ConfigMan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace vel {
namespace {

constexpr const char* kIncorrectPassword
    = "Incorrect password. Would you like to try opening this encrypted document with another password?";

class CodDocumentTest : public test::FileCommandTest {
protected:
    // A document of `count` paragraphs saved as `name` with the password.
    std::filesystem::path SaveProtected(const std::string& name, int count, const std::u16string& password)
    {
        std::vector<std::string> paragraphs;
        for (int i = 0; i < count; ++i)
            paragraphs.push_back("Paragraph " + std::to_string(i) + " of the secret minutes");
        auto doc = Open(name + ".rtf", test::SmallRtf(paragraphs));
        EXPECT_TRUE(doc);
        ui.dialogAnswers = { { true, Path(name + ".cod"), 4 } };
        prompts.typed = { { password } };
        EXPECT_EQ(FileSaveAs(*doc, doc->FileName, true), scSaved);
        EXPECT_EQ(doc->FormatCode, 4);
        expectedText = test::MainText(*doc);
        return Path(name + ".cod");
    }

    std::string expectedText;
};

TEST_F(CodDocumentTest, ADocumentSavedWithAPasswordOpensWithItAndHoldsNothingReadable)
{
    // Large enough for several blocks of the save's output, the load's input and the password check.
    const auto file = SaveProtected("minutes", 3000, u"open sesame");
    const std::string bytes = test::ReadBytes(file);
    ASSERT_GT(bytes.size(), 100000u);
    EXPECT_EQ(bytes.substr(0, kCodTagSize), kCodFileTag);
    // Needles long enough that ciphertext cannot hold them by chance.
    EXPECT_EQ(bytes.find("secret minutes"), std::string::npos);
    EXPECT_EQ(bytes.find("{\\rtf1"), std::string::npos);
    EXPECT_EQ(bytes.find("open sesame"), std::string::npos);

    prompts.typed = { { u"open sesame" } };
    auto reopened = OpenFile(file);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(prompts.openShown, 1);
    EXPECT_EQ(reopened->FormatCode, 4);
    EXPECT_EQ(test::MainText(*reopened), expectedText);
    EXPECT_TRUE(HasDocPassword(*reopened));
    EXPECT_TRUE(messages.shown.empty());

    // Saving it again keeps its password without asking.
    Edit(*reopened, u"Amended: ");
    ASSERT_EQ(FileSave(*reopened), scSaved);
    EXPECT_EQ(prompts.saveShown, 1);
    reopened.reset(); // it holds its file locked
    prompts.typed = { { u"open sesame" } };
    auto again = OpenFile(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(test::MainText(*again).substr(0, 21), "Amended: Paragraph 0 ");
}

// What the status bar shows, as a window's progress shows it: each caption with its total and the last
// step it reached, in the order shown; work that ends shows the work it interrupted again.
class TRecordingProgress final : public IProgress {
public:
    struct TRun {
        std::string caption;
        int64_t total = 0;
        int64_t last = 0;
    };
    void Begin(std::string_view text, int64_t total) override
    {
        open.push_back({ std::string(text), total });
        runs.push_back(open.back());
    }
    void Step(int64_t done) override
    {
        if (!open.empty()) {
            open.back().last = done;
            runs.back().last = done;
        }
    }
    void End() override
    {
        ASSERT_FALSE(open.empty()) << "an End without its Begin";
        open.pop_back();
        if (!open.empty())
            runs.push_back(open.back());
    }
    bool Cancelled() const override { return false; }
    std::vector<TRun> runs;
    std::vector<TRun> open;
};

TEST_F(CodDocumentTest, DerivingTheKeyAndCheckingTheFileShowTheirProgress)
{
    TRecordingProgress progress;
    SetProgress(&progress);
    const auto file = SaveProtected("progress", 50, u"watch it go");
    prompts.typed = { { u"watch it go" } };
    auto reopened = OpenFile(file);
    SetProgress(nullptr);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(progress.open.empty()) << "every piece of work that began has ended";
    // Each phase shows its caption and steps, then the save or the load it interrupted goes on under
    // its own caption.
    std::vector<std::string> captions;
    for (const auto& run : progress.runs)
        captions.push_back(run.caption);
    const auto key = std::find(captions.begin(), captions.end(), "Initializing encryption ...");
    ASSERT_NE(key, captions.end());
    ASSERT_NE(key, captions.begin());
    const size_t k = size_t(key - captions.begin());
    EXPECT_EQ(progress.runs[k].total, 2048);
    EXPECT_EQ(progress.runs[k].last, 2048);
    EXPECT_EQ(captions[k - 1].rfind("Saving document", 0), 0u) << captions[k - 1];
    ASSERT_LT(k + 1, captions.size());
    EXPECT_EQ(captions[k + 1], captions[k - 1]);

    const auto check = std::find(captions.begin(), captions.end(), "CRC check ...");
    ASSERT_NE(check, captions.end());
    const size_t c = size_t(check - captions.begin());
    EXPECT_EQ(progress.runs[c].total, int64_t(std::filesystem::file_size(file)));
    EXPECT_EQ(progress.runs[c].last, progress.runs[c].total - 16) << "every byte before the trailer was read";
    ASSERT_LT(c + 1, captions.size());
    EXPECT_EQ(captions[c + 1].rfind("Loading document", 0), 0u) << captions[c + 1];
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Initializing encryption ..."), 1);
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "CRC check ..."), 1);
}

// The header, one body byte and the trailer make the smallest file taken as password-protected; one
// byte less and the load method does not ask for a password at all.
TEST_F(CodDocumentTest, TheSmallestProtectedFileHasFiftyNineBytes)
{
    const std::string password = "tiny one";
    const auto passwordBytes
        = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(password.data()), password.size());
    TCodCipher cipher;
    std::array<uint8_t, kCodHeaderSize> header;
    cipher.BeginEncryption(header, passwordBytes);
    std::array<uint8_t, 1> body { '{' };
    cipher.Encipher(body);
    TCodKey trailer = cipher.Trailer();
    cipher.Encipher(trailer);
    std::string bytes(header.begin(), header.end());
    bytes.append(body.begin(), body.end());
    bytes.append(trailer.begin(), trailer.end());
    ASSERT_EQ(bytes.size(), 59u);

    std::ofstream(Path("tiny.cod"), std::ios::binary) << bytes;
    prompts.typed = { { u"tiny one" } };
    OpenFile(Path("tiny.cod"));
    EXPECT_EQ(prompts.openShown, 1);
    EXPECT_FALSE(Shown(kIncorrectPassword)) << "the trailer of one byte checks";

    std::ofstream(Path("cut.cod"), std::ios::binary) << bytes.substr(0, 58);
    prompts.typed = { { u"tiny one" } };
    OpenFile(Path("cut.cod"));
    EXPECT_EQ(prompts.openShown, 1) << "58 bytes are not taken as a protected document";
}

TEST_F(CodDocumentTest, AWrongPasswordAsksAndNoLoadsNothing)
{
    const auto file = SaveProtected("wrong", 5, u"the right one");
    prompts.typed = { { u"the wrong one" } };
    messages.script = { { mrNo, false } };
    EXPECT_FALSE(OpenFile(file));
    ASSERT_EQ(messages.shown.size(), 1u) << "the question was the message";
    EXPECT_EQ(messages.shown[0].text, kIncorrectPassword);
    EXPECT_EQ(messages.shown[0].buttons, mbYesNo);

    prompts.typed = { { u"the wrong one" }, { u"the right one" } };
    messages.script = { { mrYes, false } };
    auto doc = OpenFile(file);
    ASSERT_TRUE(doc);
    EXPECT_EQ(test::MainText(*doc), expectedText);
    EXPECT_EQ(prompts.openShown, 3);
}

TEST_F(CodDocumentTest, OneChangedByteIsRefusedLikeAWrongPassword)
{
    const auto file = SaveProtected("damaged", 40, u"good password");
    const std::string original = test::ReadBytes(file);
    for (const size_t where : { size_t(20), original.size() / 2, original.size() - 3 }) {
        std::string bytes = original;
        bytes[where] = char(bytes[where] ^ 0x10);
        std::ofstream(file, std::ios::binary) << bytes;
        messages.shown.clear();
        prompts.typed = { { u"good password" } };
        messages.script = { { mrNo, false } };
        EXPECT_FALSE(OpenFile(file)) << "byte " << where;
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, kIncorrectPassword);
    }
    // A file cut short is no better.
    std::ofstream(file, std::ios::binary) << original.substr(0, original.size() - 1);
    prompts.typed = { { u"good password" } };
    messages.script = { { mrNo, false } };
    EXPECT_FALSE(OpenFile(file));
}

TEST_F(CodDocumentTest, ThePasswordTriedForAllDocumentsOpensTheNextWithoutAPrompt)
{
    const auto first = SaveProtected("first", 3, u"shared password");
    const auto second = SaveProtected("second", 3, u"shared password");
    const auto third = SaveProtected("third", 3, u"another password");

    prompts.typed = { test::TFakePasswordPrompts::TTyped::Ticked(u"shared password") };
    ASSERT_TRUE(OpenFile(first));
    EXPECT_EQ(GetConfigMan().LoadSave().reuseEncPass & rpTryForAllDocuments, rpTryForAllDocuments);
    EXPECT_TRUE(OpenFile(second));
    EXPECT_EQ(prompts.openShown, 1);

    // Another password: the remembered one fails quietly and the user is simply asked.
    prompts.typed = { test::TFakePasswordPrompts::TTyped::Ticked(u"another password") };
    ASSERT_TRUE(OpenFile(third));
    EXPECT_EQ(prompts.openShown, 2);
    EXPECT_EQ(prompts.checkBoxShown.back(), true);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CodDocumentTest, TwoSavesOfOneDocumentDifferAndBothOpen)
{
    auto doc = Open("twice.rtf", test::SmallRtf({ "same words" }));
    ASSERT_TRUE(doc);
    ui.dialogAnswers = { { true, Path("a.cod"), 4 } };
    prompts.typed = { { u"password one" } };
    ASSERT_EQ(FileSaveAs(*doc, doc->FileName, true), scSaved);
    ASSERT_EQ(SaveCopyToFile(*doc, Path("b.cod")), scSaved);
    doc.reset(); // it holds a.cod locked
    const std::string a = test::ReadBytes(Path("a.cod"));
    const std::string b = test::ReadBytes(Path("b.cod"));
    EXPECT_NE(a.substr(kCodTagSize, 2 * kCodKeySize), b.substr(kCodTagSize, 2 * kCodKeySize))
        << "each save has body keys of its own";
    for (const char* name : { "a.cod", "b.cod" }) {
        prompts.typed = { { u"password one" } };
        auto reopened = OpenFile(Path(name));
        ASSERT_TRUE(reopened) << name;
        EXPECT_EQ(test::MainText(*reopened), "same words");
    }
}

} // namespace
} // namespace vel
