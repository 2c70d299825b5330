#include "../ImportTestSupport.h"

#include "document/fonts/FontManager.h"
#include "document/model/ParContent.h"
#include "formats/import/rtf/RtfReader.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::LoadMemory;
using test::ParTexts;

// An RTF input and the paragraph texts it gives (special characters as <n>); a damaged input is
// reported once.
struct RtfCase {
    const char* name;
    std::string rtf;
    std::vector<std::string> pars;
    bool damaged = false;
};

class RtfText : public test::ImportTest, public ::testing::WithParamInterface<RtfCase> { };
class ImportFile : public test::ImportTest { };

TEST_P(RtfText, GivesParagraphs)
{
    const RtfCase& c = GetParam();
    auto loaded = LoadMemory(c.rtf, 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(ParTexts(*loaded.doc), c.pars);
    ASSERT_EQ(messages.shown.size(), c.damaged ? 1u : 0u);
    if (c.damaged) {
        EXPECT_NE(messages.shown[0].text.find("is damaged"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Groups, RtfText,
    ::testing::Values(RtfCase { "OuterGroupOnly", "{\\rtf1 Word}", { "Word" } },
        RtfCase { "StarredUnknownGroupIsSkipped", "{\\rtf1 a{\\*\\nosuchword hidden}b}", { "ab" } },
        RtfCase { "UnstarredUnknownGroupIsText", "{\\rtf1 a{\\nosuchword shown}b}", { "ashownb" } },
        RtfCase { "KnownDestinationIsSkipped", "{\\rtf1 a{\\annotation note}{\\pict 0102}b}", { "ab" } },
        RtfCase { "FieldResultIsRead", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} end}",
            { "link end" } },
        RtfCase { "UnicodeFormOfUprOnly", "{\\rtf1 {\\upr{ansi}{\\*\\ud{\\u1046 ?}}}}", { "Ж" } },
        RtfCase { "TextAfterOutermostGroupIsNotRead", "{\\rtf1 in}out", { "in" } },
        // Blanks at the end of text are text, also when no paragraph mark follows them.
        RtfCase { "FinalBlankWithoutParagraphMark", "{\\rtf1 Hello }", { "Hello " } },
        RtfCase { "FinalBlanksAfterAParagraph", "{\\rtf1 a\\par b  }", { "a<2>", "b  " } },
        RtfCase { "MissingClosingBrace", "{\\rtf1 a\\par b", { "a<2>", "b" }, true },
        RtfCase { "BinaryDataInSkippedGroupMayHoldBraces", "{\\rtf1 a{\\*\\blob \\bin3 }}{x}b}", { "ab" } },
        // A count beyond the end followed by RTF text is a wrong count: the text still loads. Followed
        // by binary bytes, the file was cut off inside the data.
        RtfCase { "BinaryLengthBeyondTheInputBeforeText", "{\\rtf1 a{\\*\\blob\\bin999999 }xyz}", { "axyz" },
            true },
        // Twelve digits: 24 * 2^32 + 3, which 32 bits would wrap round to a count of 3.
        RtfCase { "TwelveDigitBinaryLengthIsDamage", "{\\rtf1 a{\\*\\blob\\bin103079215107 }xyz}", { "axyz" },
            true },
        // Twenty-one digits: past what 64 bits hold; multiplied on they had wrapped round below zero.
        RtfCase { "TwentyOneDigitBinaryLengthIsDamage", "{\\rtf1 a{\\*\\blob\\bin200000000000000000000 }xyz}",
            { "axyz" }, true },
        RtfCase { "BinaryLengthBeyondTheInputInsideData",
            "{\\rtf1 a{\\*\\blob\\bin999999 \x89PNG\r\n\x1a\n}xyz}", { "a" }, true }),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Characters, RtfText,
    ::testing::Values(RtfCase { "BackslashLineBreakIsPar", "{\\rtf1 a\\\nb}", { "a<2>", "b" } },
        RtfCase { "TabByteAndLineBytes", "{\\rtf1 a\tb\r\nc}", { "a<9>bc" } },
        RtfCase { "ControlSymbols", "{\\rtf1 a\\-b\\_c\\~d\\\\\\{\\}}", { "a<15>b<12>c<11>d\\{}" } },
        RtfCase { "SpecialWords", "{\\rtf1 a\\tab b\\line c\\page d\\column e}", { "a<9>b<7>c<8>d<6>e" } },
        RtfCase { "Typographic", "{\\rtf1 \\bullet\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote}",
            { "•—–‘’“”" } },
        RtfCase { "HexInAnsiFont", "{\\rtf1 caf\\'e9}", { "café" } },
        RtfCase { "NoBreakSpaceByte",
            "{\\rtf1 a\xA0"
            "b}",
            { "a<11>b" } },
        RtfCase { "UnicodeWithOneFallback", "{\\rtf1 \\u8364?x}", { "€x" } },
        RtfCase { "UnicodeWithoutFallback", "{\\rtf1 \\uc0\\u8364?}", { "€?" } },
        RtfCase { "FallbackHexEscapeCountsOnce", "{\\rtf1 \\uc2\\u8364\\'80\\'81x}", { "€x" } },
        RtfCase { "UcIsRestoredWithTheGroup", "{\\rtf1 {\\uc0 a}\\u8364?}", { "a€" } },
        // Each fallback shape counts as one character; a group boundary ends the fallback early.
        RtfCase { "FallbackControlWordCountsOnce", "{\\rtf1 \\u8220\\ldblquote Hi}", { "“Hi" } },
        RtfCase { "FallbackParagraphMarkCountsOnce", "{\\rtf1 \\u8364\\par next}", { "€next" } },
        RtfCase { "FallbackBinaryDataCountsOnce", "{\\rtf1 \\uc1\\u8364\\bin1 Zq}", { "€q" } },
        RtfCase { "FallbackControlSymbolCountsOnce", "{\\rtf1 \\uc2\\u8364\\~?x}", { "€x" } },
        RtfCase { "FallbackMixedShapes", "{\\rtf1 \\uc3\\u8364\\'80\\loch ?x}", { "€x" } },
        RtfCase { "FallbackEndsAtAGroupStart", "{\\rtf1 \\uc2\\u8364{\\b bold}x}", { "€boldx" } },
        RtfCase { "FallbackEndsAtTheGroupEnd", "{\\rtf1 {\\uc3\\u8364?}ab}", { "€ab" } },
        RtfCase { "FallbackBeforeABookmarkGroup", "{\\rtf1 \\u61480\\'28{\\*\\bkmkstart m}{\\*\\bkmkend m}x}",
            { "\uF028x" } },
        RtfCase {
            "SymbolFontUnicode", "{\\rtf1{\\fonttbl{\\f1\\fcharset2 Symbol;}}\\f1\\u-3913 ?}", { "·" } },
        RtfCase { "DeletedTextIsDropped", "{\\rtf1 a{\\deleted gone}b}", { "ab" } }),
    [](const auto& info) { return std::string(info.param.name); });

// Text in fonts of the Far-East and Thai character sets decodes with its own (multi-byte) code page.
INSTANTIATE_TEST_SUITE_P(CodePages, RtfText,
    ::testing::Values(
        RtfCase { "ShiftJis", "{\\rtf1{\\fonttbl{\\f1\\fcharset128 MS Mincho;}}\\f1 \\'82\\'a0\\'83\\'41}",
            { "あア" } },
        RtfCase { "ShiftJisTrailBytePlain", "{\\rtf1{\\fonttbl{\\f1\\fcharset128 MS Mincho;}}\\f1 \\'83A}",
            { "ア" } },
        RtfCase { "Gbk", "{\\rtf1{\\fonttbl{\\f1\\fcharset134 SimSun;}}\\f1 \\'c4\\'e3}", { "你" } },
        RtfCase { "Korean", "{\\rtf1{\\fonttbl{\\f1\\fcharset129 Batang;}}\\f1 \\'b0\\'a1}", { "가" } },
        RtfCase { "Big5", "{\\rtf1{\\fonttbl{\\f1\\fcharset136 MingLiU;}}\\f1 \\'a7\\'41}", { "你" } },
        RtfCase { "Thai", "{\\rtf1{\\fonttbl{\\f1\\fcharset222 Tahoma;}}\\f1 \\'a1}", { "ก" } },
        RtfCase { "Cyrillic", "{\\rtf1{\\fonttbl{\\f1\\fcharset204 Arial;}}\\f1 \\'c0}", { "А" } },
        // A Mac Roman font in a Windows document.
        RtfCase { "MacRomanFontInAnsiDocument",
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset77 Times;}{\\f1\\fcharset0 Arial;}}\\f0 caf\\'8e\\f1 "
            "caf\\'e9}",
            { "cafécafé" } },
        RtfCase { "FontRestoredAfterGroup",
            "{\\rtf1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}\\f0{\\f1 \\'c0}\\'c0}", { "АÀ" } }),
    [](const auto& info) { return std::string(info.param.name); });

// A Macintosh RTF file ("mac") whose fonts name the Mac character sets: Japanese (78), Roman (77),
// Cyrillic (89) and Hebrew (83) text each decode with their own Mac code page, or the nearest one the
// converter library has, never all as Mac Roman.
TEST_F(ImportFile, MacCharacterSetsDecodeWithTheirOwnCodePages)
{
    auto loaded = test::LoadFile(
        std::filesystem::path(VEL_SOURCE_DIR) / "tests/formats/import/rtf/data/mac-charsets.rtf", 7);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.options.Format, 0);
    EXPECT_EQ(ParTexts(*loaded.doc),
        std::vector<std::string>({ "こんにちは<2>", "café crème<2>", "Привет<2>", "שלום<2>" }));
}

std::string Repeat(const std::string& piece, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += piece;
    return out;
}

// Text in a single-byte code page goes straight into the paragraph: the bytes that stand for special
// characters or control characters still become special characters or are left out, wherever they
// fall in a run, and the text before them is kept; runs longer than a paragraph's first room grow it.
INSTANTIATE_TEST_SUITE_P(SingleByteText, RtfText,
    ::testing::Values(RtfCase { "SpecialAndControlBytesAmongText", "{\\rtf1 caf\\'e9\\'a0x\\'ady\\'01z}",
                          { "caf\u00e9<11>x<15>yz" } },
        RtfCase { "ControlBytesAndHighBytes", "{\\rtf1 a\\'01\\'1f\\'7fb\\'80\\'81\\'09c}",
            { "a<15>\x7f"
              "b\u20ac\u0081<9>c" } },
        RtfCase { "CentralEuropeanPage", "{\\rtf1\\ansi\\ansicpg1250 \\'8a\\'9e\\'a0end}",
            { "\u0160\u017e<11>end" } },
        RtfCase { "LongRunsGrowTheParagraph",
            "{\\rtf1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}}\\f1 " + Repeat("\\'c0", 200)
                + "\\par " + Repeat("\\'e0", 70) + "\\'a0" + Repeat("\\'e0", 70) + "}",
            { Repeat("\u0410", 200) + "<2>", Repeat("\u0430", 70) + "<11>" + Repeat("\u0430", 70) } },
        RtfCase { "SpecialByteAfterFormattedTextKeepsTheTextBefore",
            "{\\rtf1 {\\b x}" + std::string(150, 'w') + "\\'a0v\\'ad}",
            { "x" + std::string(150, 'w') + "<11>v<15>" } }),
    [](const auto& info) { return std::string(info.param.name); });

// Deleted revision text is left out; a deleted paragraph mark joins its paragraph to the next, and
// the deletion ends there: with the mark, or earlier at "plain", "pard" or the end of its group.
// Writers put "deleted" for a paragraph mark outside any group, just before "par".
INSTANTIATE_TEST_SUITE_P(TrackedDeletions, RtfText,
    ::testing::Values(RtfCase { "DeletedParagraphAsLibreOfficeWritesIt",
                          "{\\rtf1 \\pard\\plain One.\\par \\pard\\plain {\\deleted\\revauthdel1 Gone.}"
                          "\\deleted\\revauthdel1\\revdttmdel1736509440\\par \\pard\\plain Two.\\par "
                          "\\pard\\plain Three.\\par}",
                          { "One.<2>", "Two.<2>", "Three.<2>" } },
        RtfCase { "DeletedMarkEndsTheDeletion",
            "{\\rtf1 One.\\par \\deleted Gone.\\par Two.\\par Three.\\par}",
            { "One.<2>", "Two.<2>", "Three.<2>" } },
        RtfCase { "DeletedMarkJoinsThePartsItStandsBetween",
            "{\\rtf1 Kept {\\deleted cut}\\deleted\\par joined.\\par}", { "Kept joined.<2>" } },
        RtfCase { "DeletedMarkInAGroupOfItsOwn", "{\\rtf1 One{\\deleted\\par}Two\\par}", { "OneTwo<2>" } },
        // The groups open at the mark do not bring the deletion back when they close.
        RtfCase { "DeletedMarkInsideAGroup", "{\\rtf1 \\deleted{Gone\\par}Kept\\par}", { "Kept<2>" } },
        RtfCase { "PlainEndsTheDeletion", "{\\rtf1 a\\deleted b\\plain c\\par}", { "ac<2>" } },
        RtfCase { "PardEndsTheDeletion", "{\\rtf1 a\\deleted b\\pard c\\par}", { "ac<2>" } },
        RtfCase { "DeletionInAGroupEndsWithTheGroup", "{\\rtf1 a{\\deleted b\\line}c\\par}", { "ac<2>" } }),
    [](const auto& info) { return std::string(info.param.name); });

// The codes a paragraph holds: "b1" for bold on, "t:abc" for text, and so on.
std::vector<std::string> Items(const TPar& par)
{
    std::vector<std::string> items;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode) {
            if (items.empty() || items.back().rfind("t:", 0) != 0)
                items.push_back("t:");
            items.back() += char(item.Unit);
        } else if (item.Entry.Code == pcSpecialChar) {
            items.push_back("c" + std::to_string(item.Entry.Value));
        } else {
            items.push_back(
                std::to_string(item.Entry.Code) + "=" + std::to_string(int32_t(item.Entry.Value)));
        }
    }
    return items;
}

class RtfFormatting : public test::ImportTest { };

TEST_F(RtfFormatting, GroupsSwitchFormattingOnAndBackOff)
{
    auto loaded = LoadMemory("{\\rtf1 a{\\b b}c}", 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(Items(*loaded.doc->Pars[0]), std::vector<std::string>({ "t:a", "2=1", "t:b", "2=0", "t:c" }));
}

// \plain goes back to the defaults and always states the language, which a document may have set.
TEST_F(RtfFormatting, CharacterWordsAndPlain)
{
    auto loaded = LoadMemory("{\\rtf1 \\b\\i\\ul\\fs32 x\\b0\\ulnone y\\plain z}", 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(Items(*loaded.doc->Pars[0]),
        std::vector<std::string>(
            { "2=1", "3=1", "6=1", "1=32", "t:x", "2=0", "6=0", "t:y", "22=1033", "3=0", "1=24", "t:z" }));
}

TEST_F(RtfFormatting, NewParagraphRestatesTheFormatInForce)
{
    auto loaded = LoadMemory("{\\rtf1 \\b a\\par b}", 0);
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Pars.size(), 2u);
    EXPECT_EQ(Items(*loaded.doc->Pars[1]), std::vector<std::string>({ "2=1", "t:b" }));
}

TEST_F(RtfFormatting, ParagraphFormatCarriesOverUntilPard)
{
    auto loaded = LoadMemory("{\\rtf1 {a\\par}b\\par\\pard c}", 0);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(ParTexts(*loaded.doc), std::vector<std::string>({ "a<2>", "b<2>", "c" }));
}

// Paragraphs of very different lengths one after another (a long one, an empty one, a heading, a
// table cell, a note): each holds exactly its own content, with no bytes of the paragraph before it,
// and every finished paragraph keeps at most a quarter of its room unused.
TEST_F(RtfFormatting, ParagraphsOfMixedLengthsHoldOnlyTheirOwnContent)
{
    const std::string longText(1500, 'x');
    std::string rtf = "{\\rtf1 ";
    std::vector<std::string> expected;
    for (int round = 0; round < 3; ++round) {
        rtf += longText + " {\\b bold}\\par\\par Title\\par ";
        expected.push_back(longText + " bold<2>");
        expected.push_back("<2>");
        expected.push_back("Title<2>");
        rtf += "\\trowd\\cellx2000\\intbl cell\\cell\\row\\pard ";
        expected.push_back("cell<4>");
        expected.push_back("<5>");
        rtf += "n{\\super\\chftn}{\\footnote\\pard\\plain {\\super\\chftn} " + std::string(300, 'y')
            + "\\par more}\\par ";
        expected.push_back("n<16><2>");
    }
    rtf += "end}";
    expected.push_back("end");
    auto loaded = LoadMemory(rtf, 0);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    std::vector<std::string> main;
    for (int32_t i = 0; i < doc.StoryCounts[stMain]; ++i)
        main.push_back(test::ParText(*doc.Pars[size_t(i)]));
    EXPECT_EQ(main, expected);
    for (int32_t i = 0; i + 1 < doc.StoryCounts[stMain]; ++i) {
        const TMemory& content = doc.Pars[size_t(i)]->Content;
        EXPECT_LE(content.Capacity(), std::max<size_t>(content.Size() * 5 / 4, 128))
            << "paragraph " << i << " of " << content.Size() << " bytes";
    }
}

TEST_F(RtfFormatting, FontWordSelectsTheRegisteredFont)
{
    auto loaded = LoadMemory("{\\rtf1{\\fonttbl{\\f3\\froman Liberation Serif{\\*\\falt X};}}\\f3 t}", 0);
    ASSERT_TRUE(loaded.ok);
    const TCharFormat format = loaded.doc->Pars[0]->CharFormatAt(0);
    EXPECT_NE(format[csFont], DefaultCharFormat()[csFont]);
}

TEST_F(RtfFormatting, DoubleByteCharacterAcrossTheReadBufferOfAFile)
{
    // The lead byte of a Shift-JIS character ends the first 32 KB of the file, its trail byte starts
    // the next piece.
    std::string rtf = "{\\rtf1{\\fonttbl{\\f1\\fcharset128 MS Mincho;}}\\f1 ";
    rtf += std::string(32767 - rtf.size(), 'a');
    rtf += "\x83"
           "A}";
    const auto file = temp.Path() / "sjis.rtf";
    test::WriteBytes(file, rtf);
    auto loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    const std::string text = ParTexts(*loaded.doc)[0];
    EXPECT_EQ(text.substr(text.size() - 7), "aア<2>");
}

// The document ends with three characters in symbol fonts: a letter code, a private-use code in a
// font of the symbol character set (kept as its glyph code) and one in a font of the Western set
// (kept as it is). Each has one fallback byte after it that must not show, and a bookmark follows.
TEST_F(RtfFormatting, SymbolCharactersWithFallbacksAtTheEndOfACorpusDocument)
{
    auto loaded = test::LoadFile(test::CorpusDir() / "libreoffice/rtf/unicode.rtf");
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(loaded.doc->Pars.size(), 1u);
    const TPar& par = *loaded.doc->Pars[0];
    EXPECT_EQ(test::ParText(par), "Hello, 世界. This costs €10.\u00DA\u00DA\uF028<2>");
    const std::u16string text = TParText(par).Data();
    const size_t first = text.find(u"10.") + 3;
    ASSERT_EQ(text.size(), first + 4);
    for (size_t i = first; i < first + 3; ++i) {
        SCOPED_TRACE(i - first);
        const TRegFont* font = FontManager()->Font(par.CharFormatAt(int32_t(i))[csFont]);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->Name, u"Symbol");
    }
}

// Binary data ("\binN") inside a group of the header tables is stepped over whole, even when its
// bytes look like braces: the tables after it and the document's text are read.
struct TBinaryInTableCase {
    const char* name;
    std::string rtf;
    const char16_t* fontOfText; // the face of the text's font
    int32_t colorOfText; // 0x00BBGGRR
};

class RtfBinaryInTables : public test::ImportTest,
                          public ::testing::WithParamInterface<TBinaryInTableCase> { };

TEST_P(RtfBinaryInTables, LeaveTheTextAndTheLaterEntriesIntact)
{
    const TBinaryInTableCase& c = GetParam();
    auto loaded = LoadMemory(c.rtf, 0);
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(ParTexts(*loaded.doc), std::vector<std::string>({ "Text after the tables.<2>" }));
    const TCharFormat format = loaded.doc->Pars[0]->CharFormatAt(0);
    const TRegFont* font = FontManager()->Font(format[csFont]);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Name, c.fontOfText);
    EXPECT_EQ(format[csColor], c.colorOfText);
    EXPECT_TRUE(messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Tables, RtfBinaryInTables,
    ::testing::Values(
        TBinaryInTableCase { "InTheFontTable",
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;{\\*\\fontemb\\bin4 }}{}}}"
            "{\\f1\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\n"
            "\\pard\\f1\\cf1 Text after the tables.\\par\n}",
            u"Arial", 0x0000FF },
        TBinaryInTableCase { "InTheColourTable",
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
            "{\\colortbl;\\red255\\green0\\blue0;{\\*\\colordata\\bin3 }}{}\\red0\\green0\\blue255;}\n"
            "\\pard\\f1\\cf2 Text after the tables.\\par\n}",
            u"Arial", 0xFF0000 }),
    [](const auto& info) { return std::string(info.param.name); });

// Text that names no font of its own takes style 0's character format, at the start of the
// document and after \plain; a direct font still wins, and older files name the style only by name.
struct TNormalStyleCase {
    const char* name;
    const char* styleSheet;
};

class RtfNormalStyle : public test::ImportTest, public ::testing::WithParamInterface<TNormalStyleCase> { };

TEST_P(RtfNormalStyle, GivesTheFormatOfTextWithoutADirectFont)
{
    const auto folder = test::NewDocumentFolder("rtf-normal-");
    const auto file = folder / "normal.rtf";
    test::WriteBytes(file,
        std::string(
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\fswiss Liberation Sans;}}")
            + GetParam().styleSheet
            + "\n\\pard Before any plain.\\par\n\\pard\\plain After plain.\\par\n"
              "\\pard\\plain\\f0 Direct font.\\par\n\\pard\\plain\\s1 {\\plain In a group.}\\par\n}");
    auto loaded = test::LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    struct TExpected {
        std::u16string font;
        int32_t size;
        int32_t bold;
    };
    const TExpected expected[] = { { u"Liberation Sans", 20, 0 }, { u"Liberation Sans", 20, 0 },
        { u"Liberation Serif", 20, 0 }, { u"Liberation Sans", 20, 0 } };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const TCharFormat format = loaded.doc->Pars[i]->CharFormatAt(1);
        const TRegFont* font = FontManager()->Font(format[csFont]);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->Name, expected[i].font);
        EXPECT_EQ(format[csSize], expected[i].size);
        EXPECT_EQ(format[csBold], expected[i].bold);
    }
    loaded.doc.reset();
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(StyleSheets, RtfNormalStyle,
    ::testing::Values(TNormalStyleCase { "ByNumber",
                          "{\\stylesheet{\\s0\\f1\\fs20 Normal;}{\\s1\\sbasedon0\\b\\fs32 heading 1;}}" },
        TNormalStyleCase { "ByNumberUnderAnotherName",
            "{\\stylesheet{\\s0\\f1\\fs20 Default Paragraph;}{\\s1\\sbasedon0\\b\\fs32 heading 1;}}" },
        TNormalStyleCase {
            "ByNameOnly", "{\\stylesheet{\\f1\\fs20 Normal;}{\\s1\\sbasedon0\\b\\fs32 heading 1;}}" }),
    [](const auto& info) { return std::string(info.param.name); });

class RtfHostile : public test::ImportTest { };

TEST_F(RtfHostile, DeepNestingIsLeftOutWithAMessage)
{
    std::string rtf = "{\\rtf1 a";
    for (int i = 0; i < 100000; ++i)
        rtf += "{x";
    rtf += "}b";
    auto loaded = LoadMemory(rtf, 0);
    ASSERT_TRUE(loaded.ok);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("nested too deeply"), std::string::npos);
    EXPECT_EQ(ParTexts(*loaded.doc)[0].substr(0, 2), "ax");
}

TEST_F(RtfHostile, TruncatedEscapesAndWordsAtTheEnd)
{
    for (const char* rtf : { "{\\rtf1 \\'", "{\\rtf1 \\'4", "{\\rtf1 \\u", "{\\rtf1 \\u65", "{\\rtf1 \\",
             "{\\rtf1 {\\*", "{\\rtf1 \\bin", "{\\rtf1 \\'zz", "{\\rtf1 {\\upr{" }) {
        auto loaded = LoadMemory(rtf, 0);
        EXPECT_TRUE(loaded.ok) << rtf;
    }
}

} // namespace
} // namespace vel
