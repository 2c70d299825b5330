/*
 * Checks two parts of text decoding: splitting bytes into lines and guessing the encoding of a
 * buffer. A helper feeds TTextLineDecoder in pieces of a chosen size, collects its lines and reads
 * the line break style after Finish. The line table runs through it at three piece sizes, which
 * have to agree. The guessing tests hand GuessTextEncoding a buffer, a flag for more input to
 * follow and a default encoding.
 */
#include "formats/import/text/TextDecoding.h"

#include "platform/TextConv.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vel {
namespace {

// The span only views the string, which must outlive its use. A plain literal passed here becomes
// a string that stops at the first zero byte, so inputs with zeros are built with an explicit
// length.
std::span<const uint8_t> Bytes(const std::string& s)
{
    return { reinterpret_cast<const uint8_t*>(s.data()), s.size() };
}

struct Decoded {
    std::vector<std::u16string> lines;
    int style = -1;
};

// Decodes in pieces of `piece` bytes, so characters and break pairs straddle the pieces.
Decoded Decode(const std::string& bytes, int encoding, size_t piece = 1 << 20)
{
    Decoded out;
    TTextLineDecoder decoder(encoding, [&](std::u16string& line, bool) { out.lines.push_back(line); });
    // Empty input never enters the loop, so Finish alone yields its one empty line.
    for (size_t i = 0; i < bytes.size(); i += piece)
        decoder.Feed(Bytes(bytes.substr(i, piece)));
    decoder.Finish();
    out.style = decoder.LineBreakStyle();
    return out;
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::u16string> lines;
    int style;
};

class TextLinesTest : public ::testing::TestWithParam<LineCase> { };

TEST_P(TextLinesTest, SplitsLinesAndRecordsStyle)
{
    const LineCase& c = GetParam();
    // One-byte pieces cut every break pair and every multi-byte character; two-byte pieces cut
    // "A\r\nB" between CR and LF.
    for (size_t piece : { size_t(1), size_t(2), size_t(1 << 20) }) {
        const Decoded d = Decode(c.bytes, teUtf8, piece);
        EXPECT_EQ(d.lines, c.lines) << "piece " << piece;
        EXPECT_EQ(d.style, c.style) << "piece " << piece;
    }
}

// A break at the end leaves an empty last line: "A\nB\n" gives three lines here, where the loaded
// document has two paragraphs. Mixed holds LF CR and then CR LF, and reports lbCrLf.
INSTANTIATE_TEST_SUITE_P(Table, TextLinesTest,
    ::testing::Values(LineCase { "Empty", "", { u"" }, lbCrLf },
        LineCase { "CrLf", "A\r\nB", { u"A", u"B" }, lbCrLf },
        LineCase { "DoubledCr", "A\r\rB", { u"A", u"", u"B" }, lbCr },
        LineCase { "Mixed", "A\n\rB\r\nC", { u"A", u"B", u"C" }, lbCrLf },
        LineCase { "OnlyLfCr", "A\n\rB", { u"A", u"B" }, lbLfCr },
        LineCase { "UnixLines", "A\nB\n", { u"A", u"B", u"" }, lbLf },
        LineCase { "NulIsDroppedNotTheEnd", std::string("A\0B\nC", 5), { u"AB", u"C" }, lbLf },
        LineCase { "SplitUtf8", "\xE2\x82\xAC\r\n\xF0\x9F\x98\x80", { u"€", u"😀" }, lbCrLf }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextEncoding, ByteOrderMarksAndUtf8)
{
    EXPECT_EQ(GuessTextEncoding(Bytes(""), false, teCp1252).encoding, teUtf8);
    const TEncodingGuess bom = GuessTextEncoding(Bytes("\xEF\xBB\xBFx"), false, teCp1252);
    EXPECT_EQ(bom.encoding, teUtf8Bom);
    EXPECT_EQ(bom.bomLength, 3u);
    EXPECT_EQ(GuessTextEncoding(Bytes(std::string("\xFF\xFE"
                                                  "A\0",
                                    4)),
                  false, -1)
                  .encoding,
        teUtf16LE);
    EXPECT_EQ(GuessTextEncoding(Bytes(std::string("\xFE\xFF\0A", 4)), false, -1).encoding, teUtf16BE);
    // An odd byte count is no UTF-16 text, whatever its first two bytes say.
    EXPECT_TRUE(IsCodePageEncoding(GuessTextEncoding(Bytes(std::string("\xFF\xFE"
                                                                       "A",
                                                         3)),
        false, -1)
                                       .encoding));
}

TEST(TextEncoding, Utf8CutByTheBufferEndIsStillUtf8)
{
    std::string text(32 * 1024 - 1, 'a');
    text += "\xE2\x82"; // the first two bytes of a euro sign end the buffer
    // The flag says that more bytes follow, so the cut character is accepted; with false the same
    // bytes are not taken for UTF-8.
    EXPECT_EQ(GuessTextEncoding(Bytes(text), true, -1).encoding, teUtf8);
    EXPECT_NE(GuessTextEncoding(Bytes(text), false, -1).encoding, teUtf8)
        << "at the end of the file it is broken";
}

TEST(TextEncoding, GuessesCodePagesByLetterFrequency)
{
    struct {
        int codePage;
        std::u16string text;
    } cases[] = {
        { 1251, u"Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация." },
        { 1253, u"Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. Η γλώσσα είναι το σπίτι του ανθρώπου." },
        { 1252, u"Voilà où était le café, déjà très célèbre à l'époque; über die Straße." },
        { 1255, u"דג סקרן שט בים מאוכזב ולפתע מצא לו חברה איך הקליטה" },
        { 1256, u"نص حكيم له سر قاطع وذو شأن عظيم مكتوب على ثوب أخضر ومغلف بجلد أزرق" },
    };
    for (const auto& c : cases) {
        const std::string bytes = Utf16ToCodePage(c.text, c.codePage);
        const TEncodingGuess guess = GuessTextEncoding(Bytes(bytes), false, -1);
        EXPECT_EQ(CodePageOfEncoding(guess.encoding), c.codePage) << TextEncodingName(guess.encoding);
        const Decoded d = Decode(bytes, guess.encoding);
        EXPECT_EQ(d.lines.at(0), c.text);
    }
    EXPECT_STREQ(TextEncodingName(teCp1251), "Windows-1251 (Cyrillic)");
}

TEST(TextEncoding, TiesGoToTheDefaultThenToWestern)
{
    // The ellipsis byte is no letter in any of the code pages: every score is 0.
    const std::string tie = "1. \x85 2. \x85";
    EXPECT_EQ(GuessTextEncoding(Bytes(tie), false, teCp1250).encoding, teCp1250);
    // UTF-8 as the default is no code page and cannot settle a tie among them, so the Western one
    // is taken.
    EXPECT_EQ(GuessTextEncoding(Bytes(tie), false, teUtf8).encoding, teCp1252);
    EXPECT_EQ(ScoreCodePage(teCp1252, Bytes("123 !?")), 0);
}

TEST(TextEncoding, Utf16DecodingAcrossPieces)
{
    const std::string le("A\0\r\0\n\0=\xD8\0\xDE", 10); // A CR LF U+1F600
    // Three-byte pieces give 41 00 0D, 00 0A 00, 3D D8 00 and DE: the first cut falls inside the
    // CR unit, the last inside the low surrogate.
    const Decoded d = Decode(le, teUtf16LE, 3);
    ASSERT_EQ(d.lines.size(), 2u);
    EXPECT_EQ(d.lines[0], u"A");
    EXPECT_EQ(d.lines[1], u"😀");
}

} // namespace
} // namespace vel
