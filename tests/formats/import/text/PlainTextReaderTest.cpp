/*
 * Loads small texts through the import code and checks the paragraphs, encoding and line break
 * style that come out. The table cases write their bytes to a temporary file, load it and compare
 * all three. The question cases share a fixture that puts a scripted dialog into the load
 * environment, so a test sees what was proposed and steers the answer. The last case loads a
 * UTF-16 block from memory instead.
 */
#include "../ImportTestSupport.h"

#include "formats/import/load/DocLoadInfo.h"
#include "formats/import/load/LoadEnvironment.h"
#include "formats/import/text/TextDecoding.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::ParTexts;

// Bytes of a text file and what reading them gives.
struct TextCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> pars;
    int encoding;
    int lineBreaks;
};

class PlainText : public test::ImportTest, public ::testing::WithParamInterface<TextCase> { };

TEST_P(PlainText, ReadsLinesEncodingAndBreaks)
{
    const TextCase& c = GetParam();
    const auto file = temp.Path() / "in.txt";
    test::WriteBytes(file, c.bytes);
    auto loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(ParTexts(*loaded.doc), c.pars);
    EXPECT_EQ(loaded.doc->TextEncoding, c.encoding);
    EXPECT_EQ(DocLoadInfo(*loaded.doc).LineBreakStyle, c.lineBreaks);
}

std::string Utf16(std::u16string_view text, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        const char lo = char(c & 0xFF), hi = char(c >> 8);
        // The braces build a two-character string, so a zero byte is kept: u'h' becomes 68 00 in
        // little-endian order and 00 68 in big-endian.
        out += bigEndian ? std::string { hi, lo } : std::string { lo, hi };
    }
    return out;
}

// A final line feed adds no empty paragraph: "A\nB\n" gives two. OddUtf16IsGuessed has 2 + 4 + 1 =
// 7 bytes, which cannot be whole UTF-16 units, so the byte order mark is read as the letters ÿş
// and the zero bytes are dropped. The literals of SpecialCharacters are split because a hex escape
// would swallow the letter c, d, e or f after it.
INSTANTIATE_TEST_SUITE_P(Cases, PlainText,
    ::testing::Values(TextCase { "Empty", "", { "<2>" }, teUtf8, lbCrLf },
        TextCase { "CrLf", "A\r\nB", { "A<2>", "B<2>" }, teUtf8, lbCrLf },
        TextCase { "DoubledCr", "A\r\rB", { "A<2>", "<2>", "B<2>" }, teUtf8, lbCr },
        TextCase { "LfOnly", "A\nB\n", { "A<2>", "B<2>" }, teUtf8, lbLf },
        TextCase { "LfCr", "A\n\rB", { "A<2>", "B<2>" }, teUtf8, lbLfCr },
        TextCase { "MixedPairs", "A\n\rB\r\nC", { "A<2>", "B<2>", "C<2>" }, teUtf8, lbCrLf },
        TextCase { "Utf8Bom", "\xEF\xBB\xBFz\xC3\xA9", { "zé<2>" }, teUtf8Bom, lbCrLf },
        TextCase { "Utf16LE", Utf16(u"h\u00e9\r\nx", false), { "hé<2>", "x<2>" }, teUtf16LE, lbCrLf },
        TextCase { "Utf16BE", Utf16(u"\u0416", true), { "Ж<2>" }, teUtf16BE, lbCrLf },
        TextCase { "OddUtf16IsGuessed", Utf16(u"ab", false) + "c", { "ÿşabc<2>" }, teCp1254, lbCrLf },
        TextCase { "NulDoesNotEndTheText", std::string("A\0B\r\nC", 6), { "AB<2>", "C<2>" }, teUtf8, lbCrLf },
        TextCase { "SpecialCharacters",
            "a\tb\x0C"
            "c\xC2\xAD"
            "d\xC2\xA0"
            "e\x0B"
            "f\x01g",
            { "a<9>b<8>c<15>d<11>e<7>fg<2>" }, teUtf8, lbCrLf },
        TextCase {
            "Cyrillic1251", "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", { "Привет мир<2>" }, teCp1251, lbCrLf }),
    [](const auto& info) { return std::string(info.param.name); });

// The encoding question of a text file that is not plainly UTF-8.
class FakeEncodingDialog final : public ITextEncodingDialog {
public:
    bool AskEncoding(std::span<const uint8_t>, int proposed, const std::u16string&, int& chosen) override
    {
        // Recorded before the answer, so the list's length counts the questions even when the
        // dialog is cancelled.
        asked.push_back(proposed);
        chosen = answer;
        return ok;
    }
    std::vector<int> asked;
    // Differs from the Cyrillic guess for the fixture's file, so a result of teCp1252 shows that
    // the answer was used.
    int answer = teCp1252;
    bool ok = true;
};

class EncodingQuestion : public test::ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        LoadEnvironment().EncodingDialog = &dialog;
        file = temp.Path() / "cyr.txt";
        // Not valid UTF-8: CF opens a two-byte character, but F0 is no continuation byte. The load
        // therefore has something to ask.
        test::WriteBytes(file, "\xCF\xF0\xE8\xE2\xE5\xF2");
    }
    FakeEncodingDialog dialog;
    std::filesystem::path file;
};

TEST_F(EncodingQuestion, ProposesTheGuessAndRemembersTheAnswerForTheSameFile)
{
    auto loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(dialog.asked, std::vector<int>({ teCp1251 }));
    EXPECT_EQ(loaded.doc->TextEncoding, teCp1252);
    EXPECT_EQ(ParTexts(*loaded.doc), std::vector<std::string>({ "Ïðèâåò<2>" }));

    loaded.doc.reset(); // lets go of the file
    loaded = test::LoadFile(file);
    EXPECT_EQ(dialog.asked.size(), 1u);
    EXPECT_EQ(loaded.doc->TextEncoding, teCp1252);

    // With this setting the question comes back even though the file's answer is remembered.
    LoadEnvironment().Settings.ConfirmEveryTextEncoding = true;
    loaded.doc.reset();
    test::LoadFile(file);
    EXPECT_EQ(dialog.asked.size(), 2u);
}

TEST_F(EncodingQuestion, CancelLoadsNothingAndSaysNothingMore)
{
    dialog.ok = false;
    auto loaded = test::LoadFile(file);
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EncodingQuestion, PlainUtf8IsNotAskedAbout)
{
    test::WriteBytes(file, "caf\xC3\xA9");
    ASSERT_TRUE(test::LoadFile(file).ok);
    EXPECT_TRUE(dialog.asked.empty());
}

TEST_F(EncodingQuestion, Utf8SequenceAcrossTheFirstBufferStaysUtf8)
{
    // The first 32 KB end inside a three-byte character.
    std::string text(32767, 'a');
    // 32767 letters put E2 at byte 32768, the last of the first 32 KB; 82 and AC come after it.
    text += "\xE2\x82\xAC tail";
    test::WriteBytes(file, text);
    auto loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    EXPECT_TRUE(dialog.asked.empty());
    EXPECT_EQ(loaded.doc->TextEncoding, teUtf8);
    EXPECT_EQ(ParTexts(*loaded.doc)[0], std::string(32767, 'a') + "€ tail<2>");
}

TEST_F(EncodingQuestion, UnicodePasteIsUtf16WithoutAsking)
{
    auto doc = NewDocWithoutForm();
    const std::u16string text = u"Ä\r\nB";
    // The size is in bytes: four UTF-16 units make 8. No byte order mark leads them; the flag
    // below says what they are.
    TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size() * 2));
    TDocOpeningOptions options;
    options.Source = 1;
    options.Format = 6;
    options.Block = &block;
    TLoadFlags flags;
    flags.Utf16Block = true;
    ASSERT_TRUE(LoadDocument(*doc, options, flags));
    // The pasted text's last line gets no closing code 2, unlike the last line of a file in the
    // table above.
    EXPECT_EQ(ParTexts(*doc), std::vector<std::string>({ "Ä<2>", "B" }));
    EXPECT_TRUE(dialog.asked.empty());
}

} // namespace
} // namespace vel
