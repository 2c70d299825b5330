/*
 * Applies RTF control words one run at a time and checks what they leave in a character format, a
 * paragraph format or the document. The parameterised suites compare one value after a run of
 * words, while the header tests hand a destination's bytes to its reader through an in-memory
 * input. The property state carries selections and half-finished results from word to word. Tab
 * stops and borders reach the paragraph format through RtfStorePendingParProps, and list overrides
 * find their lists only once the list table has been read.
 */
#include "../ImportTestSupport.h"

#include "document/model/ParContent.h"
#include "formats/import/load/LoadInput.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfScanner.h"
#include "platform/Charsets.h"
#include "platform/TextConv.h"
#include "services/DateTime.h"
#include "services/languages/LanguageIds.h"

#include <functional>

#include <gtest/gtest.h>

namespace vel {
namespace {

// Colours are packed as 0x00BBGGRR, so full red sits in the lowest byte.
constexpr int32_t kRed = 0x0000FF;

// Drives the property words alone: a document, the reader's property state with a colour table of
// automatic and red, and formats that start from the program's defaults.
class RtfPropsTest : public test::ImportTest {
protected:
    void SetUp() override
    {
        test::ImportTest::SetUp();
        doc = NewDocWithoutForm();
        props = std::make_unique<TRtfProps>(*doc, nullptr);
        // Index 0 is automatic and index 1 is red: "cf1" and "chcbpat1" give kRed, while "cf9"
        // lies outside the table.
        props->Colors = { kAutoColor, kRed };
        chr = DefaultCharFormat();
        par = DefaultParFormat();
    }

    // Applies a run of control words such as "\\fs24\\b".
    void Apply(std::string_view words, TRtfPropTarget::TKind kind = TRtfPropTarget::Paragraph)
    {
        // The target is built anew for each call but writes to the fixture's formats, so a second
        // Apply continues from what the first one left. Paragraph words see the document's first
        // paragraph, also after a section break.
        TRtfPropTarget target { chr, par, sink, kind, doc->Pars.front().get() };
        // Looks for backslashes alone, so letters and parameters between them are passed over. The
        // run must hold nothing but control words: in an escaped backslash the second one would be
        // scanned as the start of another word.
        for (size_t at = words.find('\\'); at != std::string_view::npos; at = words.find('\\', at + 1)) {
            TRtfToken token;
            // The end passed is that of the whole run, not of this word, so the scanner itself has
            // to stop at the next backslash.
            ScanControlWord(words.data() + at + 1, words.data() + words.size(), token);
            RtfApplyPropertyWord(*props, target, LookupRtfKeyword(token), token);
        }
    }

    // Reads a header destination from the bytes after its control word.
    template <typename Reader> void Read(std::string_view bytes, Reader reader)
    {
        // The strings given here close one group more than they open. That last brace ends the
        // destination, whose own opening brace and control word are not among the bytes.
        TLoadInput in;
        in.InitMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        reader(in);
    }

    // Declared before props, which works on this document: members are destroyed in reverse order,
    // so the property state goes first.
    std::unique_ptr<TDoc> doc;
    std::unique_ptr<TRtfProps> props;
    TCharFormat chr {};
    TParFormat par {};
    TStoringCharSink sink;
};

// --- character words

struct CharCase {
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char* name;
    const char* words;
    int slot;
    int32_t expected; // kUnset32: the slot keeps its default
};

// Google Test builds a new fixture for each case, so shading, fonts or formats set by one case
// cannot reach the next.
class RtfCharWords : public RtfPropsTest, public ::testing::WithParamInterface<CharCase> { };

TEST_P(RtfCharWords, SetTheirSlot)
{
    const CharCase& c = GetParam();
    Apply(c.words);
    // An ignored word is compared with the current default, so those cases survive a change of the
    // defaults. In return, no case can expect kUnset32 itself as the slot's value.
    EXPECT_EQ(chr[c.slot], c.expected == kUnset32 ? DefaultCharFormat()[c.slot] : c.expected);
}

// Sizes from 2 to 2000 are taken and those outside leave the slot alone. "expnd4" is in quarter
// points, 4 * 5 = 20 twips, while "expndtw" is stored as given. "up7" and "dn7" are halved toward
// zero, to 3 and -3, not -4. "lang7" is a bare primary language and gains the default sublanguage:
// 7 + 1024 = 1031. A shading pattern set by "chshdng" blocks the background colour that follows,
// until "plain" clears it.
INSTANTIATE_TEST_SUITE_P(Words, RtfCharWords,
    ::testing::Values(CharCase { "SizeTooSmall", "\\fs1", csSize, kUnset32 },
        CharCase { "SizeTooLarge", "\\fs2001", csSize, kUnset32 },
        CharCase { "SizeSmallest", "\\fs2", csSize, 2 }, CharCase { "SizeLargest", "\\fs2000", csSize, 2000 },
        CharCase { "BoldBare", "\\b", csBold, 1 }, CharCase { "BoldOff", "\\b\\b0", csBold, 0 },
        CharCase { "DoubleStrikeBareIsOff", "\\striked", csDoubleStrike, 0 },
        CharCase { "DoubleStrikeOn", "\\striked1", csDoubleStrike, 1 },
        CharCase { "UnderlineDouble", "\\uldb", csUnderline, 3 },
        CharCase { "UnderlineThickLongDash", "\\ulthldash", csUnderline, 55 },
        CharCase { "UnderlineNone", "\\ul\\ulnone", csUnderline, 0 },
        CharCase { "ExpandQuarterPoints", "\\expnd4", csSpacing, 20 },
        CharCase { "ExpandTwips", "\\expndtw-7", csSpacing, -7 },
        CharCase { "UpHalved", "\\up7", csVertOffset, 3 },
        CharCase { "DownHalved", "\\dn7", csVertOffset, -3 },
        CharCase { "ScaleZeroIgnored", "\\charscalex0", csScale, kUnset32 },
        CharCase { "Scale", "\\charscalex150", csScale, 150 },
        CharCase { "KerningOneIgnored", "\\kerning1", csKerning, kUnset32 },
        CharCase { "KerningOff", "\\kerning24\\kerning0", csKerning, 0 },
        CharCase { "LanguageShort", "\\lang7", csLanguage, 1031 },
        CharCase { "LanguageOdd", "\\lang500", csLanguage, kLanguageNone },
        CharCase { "LanguageKept", "\\lang1049", csLanguage, 1049 },
        CharCase { "Colour", "\\cf1", csColor, kRed },
        CharCase { "ColourOutsideTable", "\\cf9", csColor, kAutoColor },
        CharCase { "Highlight", "\\highlight1", csHighlight, kRed },
        CharCase { "ShadedBackgroundIgnored", "\\chshdng2000\\chcbpat1", csHighlight, kUnset32 },
        CharCase { "Background", "\\chcbpat1", csHighlight, kRed },
        CharCase { "PlainResetsShading", "\\chshdng2000\\plain\\chcbpat1", csHighlight, kRed },
        CharCase { "Superscript", "\\super", csVertPos, 1 }, CharCase { "Subscript", "\\sub", csVertPos, 2 },
        CharCase { "PlainClears", "\\b\\i\\fs40\\plain", csBold, 0 },
        CharCase { "CharStyle", "\\cs12", csCharStyle, 12 }),
    [](const auto& info) { return std::string(info.param.name); });

// --- paragraph words

struct ParCase {
    const char* name;
    const char* words;
    int prop;
    // Compared as it stands, without CharCase's kUnset32 convention: a case for an ignored word
    // can take its value from DefaultParFormat().
    int32_t expected;
};

class RtfParWords : public RtfPropsTest, public ::testing::WithParamInterface<ParCase> { };

TEST_P(RtfParWords, SetTheirProperty)
{
    const ParCase& c = GetParam();
    Apply(c.words);
    EXPECT_EQ(par.Get(c.prop), c.expected);
}

// Order matters for line spacing: "sl" resets the rule, so "slmult1" counts only after it, and a
// negative "sl" is an exact height that "slmult1" cannot turn into a multiple. Outline levels out
// of range become 9, but list levels are clamped to 8. "saauto0" removes only automatic spacing,
// so an explicit 120 stays. Indents keep their low 16 bits: 70000 - 65536 = 4464. "hyphpar" is
// stored inverted, as the property says no hyphenation.
INSTANTIATE_TEST_SUITE_P(Words, RtfParWords,
    ::testing::Values(ParCase { "LineSpacingZero", "\\sl0", ppLineSpacing, 240 },
        ParCase { "LineSpacingThousand", "\\sl1000\\slmult1", ppLineSpacing, 240 },
        ParCase { "ExactHeightNotMultiple", "\\sl-300\\slmult1", ppLineRule, 0 },
        ParCase { "Multiple", "\\sl360\\slmult1", ppLineRule, 1 },
        ParCase { "RuleOfSl", "\\slmult1\\sl360", ppLineRule, 0 },
        ParCase { "OutlineTooDeep", "\\outlinelevel12", ppOutlineLevel, 9 },
        ParCase { "OutlineNegative", "\\outlinelevel-1", ppOutlineLevel, 9 },
        ParCase { "Outline", "\\outlinelevel2", ppOutlineLevel, 2 },
        ParCase { "AutoSpaceBefore", "\\sbauto1", ppSpaceBefore, kAutoSpace },
        ParCase { "AutoSpaceCleared", "\\sbauto1\\sbauto0", ppSpaceBefore, 0 },
        ParCase { "SpaceKeptByAutoOff", "\\sa120\\saauto0", ppSpaceAfter, 120 },
        ParCase { "ShadedBackgroundIgnored", "\\shading2000\\cbpat1", ppShading,
            DefaultParFormat().Get(ppShading) },
        ParCase { "Background", "\\cbpat1", ppShading, kRed },
        ParCase { "AutomaticBackgroundIgnored", "\\cbpat0", ppShading, DefaultParFormat().Get(ppShading) },
        ParCase { "Justified", "\\qj", ppAlignment, 3 },
        ParCase { "HyphenationOn", "\\hyphpar", ppNoHyphenation, 0 },
        ParCase { "HyphenationOff", "\\hyphpar0", ppNoHyphenation, 1 },
        ParCase { "ListLevelClamped", "\\ilvl12", ppListLevel, 8 },
        ParCase { "Hanging", "\\fi-360", ppFirstIndent, -360 },
        ParCase { "Indent16Bit", "\\li70000", ppLeftIndent, int16_t(70000 & 0xFFFF) },
        ParCase { "KeepNext", "\\keepn", ppKeepWithNext, 1 }, ParCase { "InTable", "\\intbl", ppInTable, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtfPropsTest, StyleAndListWordsInTheStyleSheetKeepTheirNumbers)
{
    // With the style sheet as target the numbers are stored as written, without looking for a
    // style 5 or a list 3 in the document.
    Apply("\\s5\\ls3", TRtfPropTarget::StyleSheet);
    EXPECT_EQ(par.Get(ppStyle), 5);
    EXPECT_EQ(par.Get(ppList), 3);
    // Starts again from the defaults, so that the 5 and 3 of the first run cannot be mistaken for
    // results of the second.
    par = DefaultParFormat();
    Apply("\\s5\\ls3"); // no such style or list in the document
    EXPECT_EQ(par.Get(ppStyle), 0);
    EXPECT_EQ(par.List(), DefaultParFormat().List());
}

TEST_F(RtfPropsTest, PardKeepsPageBreakOfAStartedParagraph)
{
    Apply("\\pagebb\\qc");
    // With text in it the paragraph counts as started: "pard" then resets the alignment but must
    // not lose the page break that already belongs to it.
    doc->Pars.front()->AppendText(u"x");
    Apply("\\pard");
    EXPECT_EQ(par.Get(ppPageBreakBefore), 1);
    EXPECT_EQ(par.Get(ppAlignment), 0);
    // Content and CharCount describe the same text, so both are cleared to make the paragraph
    // empty again. The next "pard" then drops the page break too.
    doc->Pars.front()->Content.Clear();
    doc->Pars.front()->CharCount = 0;
    Apply("\\pard");
    EXPECT_EQ(par.Get(ppPageBreakBefore), 0);
}

// --- tab stops and borders

struct TabCase {
    const char* name;
    const char* words;
    // Listed by ascending position, since the test compares stop by stop with the stored table.
    std::vector<TTabStopInfo> stops;
};

class RtfTabs : public RtfPropsTest, public ::testing::WithParamInterface<TabCase> { };

TEST_P(RtfTabs, BecomeTheParagraphsTable)
{
    const TabCase& c = GetParam();
    Apply(c.words);
    // Tab words only gather stops in the property state; this call turns them into a table and
    // puts its handle into the paragraph format.
    RtfStorePendingParProps(*props, par);
    const TTabTable* table = TabManager().Table(par.Get(ppTabs));
    ASSERT_TRUE(table);
    // Has to stop the test on a mismatch, because the loop below indexes the table's stops by the
    // expected count.
    ASSERT_EQ(table->Count(), int32_t(c.stops.size()));
    for (size_t i = 0; i < c.stops.size(); ++i) {
        TTabStopInfo stop;
        UnpackTabStop(table->Stops[i], stop);
        EXPECT_EQ(stop.Position, c.stops[i].Position) << i;
        EXPECT_EQ(stop.Alignment, c.stops[i].Alignment) << i;
        EXPECT_EQ(stop.Leader, c.stops[i].Leader) << i;
    }
}

// After "jclisttab" the first "tx" belongs to the list number, so 720 adds nothing and 1440 is the
// first real stop. A bar stop does not use up the pending "tqc", which therefore centres the stop
// at 2000. An ordinary stop does use up alignment and leader: 5000 gets right and dots, and 100
// falls back to left without a leader, then sorts first.
INSTANTIATE_TEST_SUITE_P(Stops, RtfTabs,
    ::testing::Values(TabCase { "ListTabAddsNoStop", "\\jclisttab\\tx720\\tx1440", { { 1440, taLeft, 0 } } },
        TabCase { "BarKeepsPendingAlignment", "\\tqc\\tb1440\\tx2000",
            { { 1440, taBar, 0 }, { 2000, taCenter, 0 } } },
        TabCase { "LeaderAndSorted", "\\tqr\\tldot\\tx5000\\tx100",
            { { 100, taLeft, 0 }, { 5000, taRight, tlDots } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RtfPropsTest, BorderWordsWriteTheSelectedSideOnce)
{
    // No side has been selected yet, so style and width have nowhere to go and nothing is marked
    // as changed.
    Apply("\\brdrs\\brdrw30");
    EXPECT_FALSE(props->BordersChanged);
    // "brdrb" selects the bottom side, and each attribute is then taken once: the double style,
    // width 15 and red stay, while the later width 99 and "brdrdot" are ignored.
    Apply("\\brdrb\\brdrdb\\brdrw15\\brdrcf1\\brdrw99\\brdrdot");
    ASSERT_TRUE(props->BordersChanged);
    const TBorderSide& bottom = props->PendingBorders.Sides[bsBottom];
    EXPECT_EQ(bottom.Style, 3);
    EXPECT_EQ(bottom.Width, 15);
    EXPECT_EQ(bottom.Colour, kRed);
    Apply("\\brdrt");
    // Without a selected side the next "brdrdb" must have no effect; otherwise a cell's border
    // words would spill onto the paragraph's top side.
    RtfClearBorderTargets(*props); // as "cellx" does
    Apply("\\brdrdb");
    EXPECT_NE(props->PendingBorders.Sides[bsTop].Style, 3);
    RtfStorePendingParProps(*props, par);
    // Storing moves the pending borders into the set behind the format's handle and clears the
    // changed flag, so they are not stored twice.
    EXPECT_EQ(GetBorderSet(par.Get(ppBorders)).Sides[bsBottom].Style, 3);
    EXPECT_FALSE(props->BordersChanged);
}

// --- sections and document settings

TEST_F(RtfPropsTest, BreakKindDescribesTheSectionBefore)
{
    // The first section has none before it, so "sbkodd" finds nothing to describe and must leave
    // the break kind as it was.
    const uint8_t before = doc->Sections.front()->SectionFormat.BreakKind;
    Apply("\\sbkodd");
    EXPECT_EQ(doc->Sections.front()->SectionFormat.BreakKind, before);
    // Returns the section that ended, not the new one, which is appended as the last.
    TSection* ended = RtfBreakSection(*props, false);
    EXPECT_EQ(ended, doc->Sections.front().get());
    ASSERT_EQ(doc->Sections.size(), 2u);
    // The two words land in different sections: the break kind goes to section 0, which ended, and
    // the page width to section 1, which is current.
    Apply("\\sbkodd\\pgwsxn10000");
    EXPECT_EQ(doc->Sections[0]->SectionFormat.BreakKind, sbOddPage);
    EXPECT_EQ(doc->Sections[1]->PageSetup.PageWidth, 10000);
    EXPECT_NE(doc->Sections[0]->PageSetup.PageWidth, 10000);
    // While reading into a table no section may begin, and the refusal shows as a null result that
    // callers must expect.
    props->Limits.IntoTable = true;
    EXPECT_EQ(RtfBreakSection(*props, false), nullptr);
}

struct DocCase {
    const char* name;
    const char* words;
    // Fetches the checked value from wherever the document keeps it; flags and enumerations are
    // cast so that the cases share one comparison.
    std::function<int32_t(const TDoc&)> read;
    int32_t expected;
};

class RtfDocWords : public RtfPropsTest, public ::testing::WithParamInterface<DocCase> { };

TEST_P(RtfDocWords, Apply)
{
    const DocCase& c = GetParam();
    Apply(c.words);
    EXPECT_EQ(c.read(*doc), c.expected);
}

// A new document has a single section, so the first one is also the current one that the section
// words change.
const TPageParams& FirstPage(const TDoc& d)
{
    return d.Sections.front()->PageSetup;
}

// Invalid values end in different ways: "viewzk7" keeps the earlier mode, "deftab0" gives 720,
// "linemod200" and "linex40000" give 0, "linestarts0" and "ftnstart0" are raised to 1, and 80
// columns are cut to kMaxColumns. "colno2" counts from one, so its width lands in Columns[1].
// "pgncont" undoes an earlier "pgnstarts4" by storing -1, which stands for continued numbering.
INSTANTIATE_TEST_SUITE_P(Words, RtfDocWords,
    ::testing::Values(
        DocCase { "ZoomKindPageWidth", "\\viewzk2", [](const TDoc& d) { return int32_t(d.ZoomMode); }, 1 },
        DocCase { "ZoomKindWholePages", "\\viewzk1", [](const TDoc& d) { return int32_t(d.ZoomMode); }, 3 },
        DocCase {
            "ZoomKindUnknown", "\\viewzk2\\viewzk7", [](const TDoc& d) { return int32_t(d.ZoomMode); }, 1 },
        DocCase { "DefaultTabZero", "\\deftab0", [](const TDoc& d) { return d.DefaultTabWidth; }, 720 },
        DocCase { "LineNumbersTooSparse", "\\linemod200",
            [](const TDoc& d) { return FirstPage(d).LineNumberCountBy; }, 0 },
        DocCase { "LineNumberStartIsTheFirstNumber", "\\linestarts5",
            [](const TDoc& d) { return FirstPage(d).LineNumberStart; }, 5 },
        DocCase { "LineNumberStartInvalid", "\\linestarts0",
            [](const TDoc& d) { return FirstPage(d).LineNumberStart; }, 1 },
        DocCase { "LineDistanceTooFar", "\\linex40000",
            [](const TDoc& d) { return FirstPage(d).LineNumberDistance; }, 0 },
        DocCase { "ColumnsCapped", "\\cols80",
            [](const TDoc& d) { return d.Sections.front()->SectionFormat.ColumnCount; }, kMaxColumns },
        DocCase { "ColumnWidthUnevens", "\\cols2\\colno2\\colw3000",
            [](const TDoc& d) { return d.Sections.front()->SectionFormat.Columns[1].Width; }, 3000 },
        DocCase { "FootnoteStartClamped", "\\ftnstart0",
            [](const TDoc& d) { return d.Sections.front()->FootnoteOptions.StartNumber; }, 1 },
        DocCase { "EndnoteFormat", "\\saftnnruc",
            [](const TDoc& d) { return d.Sections.front()->EndnoteOptions.NumberFormat; }, 1 },
        DocCase {
            "Landscape", "\\landscape", [](const TDoc& d) { return int32_t(FirstPage(d).PageFlag); }, 1 },
        DocCase {
            "EndnotesHere", "\\endnhere", [](const TDoc& d) { return int32_t(FirstPage(d).PageFlag3); }, 0 },
        DocCase { "PageNumbersContinue", "\\pgnstarts4\\pgncont",
            [](const TDoc& d) { return d.Sections.front()->PageNumberStart; }, -1 }),
    [](const auto& info) { return std::string(info.param.name); });

// --- drop caps

TEST_F(RtfPropsTest, DropCapSpansTheParagraphReadSoFar)
{
    TPar& p = *doc->Pars.front();
    EXPECT_FALSE(RtfMakeDropCapAtPar(*props, p)); // none defined
    Apply("\\dropcapt1\\dropcapli3\\dxfrtext144");
    EXPECT_FALSE(RtfMakeDropCapAtPar(*props, p)); // nothing read yet
    p.AppendText(u"W");
    ASSERT_TRUE(RtfMakeDropCapAtPar(*props, p));
    ASSERT_EQ(doc->Marks.size(), 1u);
    EXPECT_EQ(doc->Marks[0]->Kind, mkDropCap);
    // The start of the mark must be the first item of the content, ahead of the W that was read
    // before the mark was made; otherwise the drop cap would not cover that letter.
    TContentReader reader(p.Content);
    TContentItem item;
    ASSERT_TRUE(reader.Next(item));
    EXPECT_EQ(item.Entry.Code, pcMarkStart);
    EXPECT_FALSE(RtfMakeDropCapAtPar(*props, p)); // made once
}

// --- header tables

TEST_F(RtfPropsTest, FontTablesFlatAndGrouped)
{
    // The same two fonts, first in one flat run and then with a group for each, must give the same
    // entries. The name of font 3 is in the bytes of its own character set, so it reads as
    // Cyrillic only if "fcharset204" is applied before the name is decoded.
    for (const char* table : { "\\f0\\fswiss Arial;\\f3\\froman\\fcharset204 \\'cf\\'f0\\'e8;}",
             "{\\f0\\fswiss Arial;}{\\f3\\froman\\fcharset204{\\*\\panose 0}\\'cf\\'f0\\'e8;}}" }) {
        // A fresh property state for each form, so that fonts from the first table cannot satisfy
        // the checks on the second.
        props = std::make_unique<TRtfProps>(*doc, nullptr);
        TRtfPropTarget target { chr, par, sink };
        Read(table, [&](TLoadInput& in) { RtfReadFontTable(*props, in, target); });
        // A Cyrillic font affects the decoding of its own name, not the code page of the document.
        EXPECT_EQ(props->DocCodePage, 1252) << table;
        EXPECT_EQ(Utf16ToUtf8(RtfFontEntry(*props, 0).Name), "Arial") << table;
        EXPECT_EQ(Utf16ToUtf8(RtfFontEntry(*props, 3).Name), "При") << table;
        EXPECT_EQ(RtfFontEntry(*props, 3).Charset, kRussianCharSet);
        EXPECT_EQ(Utf16ToUtf8(RtfFontEntry(*props, 5).Name), "Arial") << table; // unknown: the first font
        EXPECT_EQ(chr[csFont], int32_t(RtfFontEntry(*props, 0).Font));
    }
}

TEST_F(RtfPropsTest, ColourTableStartsWithAutomatic)
{
    // Drops the two colours from SetUp, so that the comparison sees just what the reader adds.
    props->Colors.clear();
    Read(";\\red255\\green0\\blue0;\\red0\\green128\\blue300;}",
        [&](TLoadInput& in) { RtfReadColorTable(*props, in); });
    // The empty first entry becomes automatic. In the last one blue 300 keeps its low byte, 300 -
    // 256 = 44 = 0x2C, and green 128 is 0x80, which gives 0x2C8000.
    EXPECT_EQ(props->Colors, (std::vector<int32_t> { kAutoColor, 0x0000FF, 0x2C8000 }));
}

TEST_F(RtfPropsTest, StyleSheetReplacesNormalAndResolvesBases)
{
    doc->Styles->Clear();
    Read("{\\s0\\fs20 Normal;}{\\s1\\sbasedon0\\snext1\\b heading 1;}{\\s2\\sbasedon222 Free;}"
         "{\\s3\\sbasedon77 Orphan;}{\\*\\cs10\\additive\\ul Hyperlink;}{\\s4\\sbasedon5 A;}{\\s5\\sbasedon4 "
         "B;}"
         "{\\*\\ds6 Section;}{\\fs30 Numberless;}}",
        [&](TLoadInput& in) { RtfReadStyleSheet(*props, in); });
    const TStyleList& styles = *doc->Styles;
    std::vector<std::string> names;
    for (int32_t i = 0; i < styles.Count(); ++i)
        names.push_back(Utf16ToUtf8(styles[i].Name));
    // The six are s0 to s5. The character style is kept apart in props, and neither the section
    // style nor the one without a number adds an entry; the latter does not replace style 0
    // either, whose size stays 20 and not 30.
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(styles[0].CharFormat[csSize], 20);
    EXPECT_EQ(styles[1].BasedOn, 0);
    EXPECT_EQ(styles[1].CharFormat[csBold], 1);
    EXPECT_EQ(styles[2].BasedOn, -1); // 222: no base
    EXPECT_EQ(styles[3].BasedOn, 0); // an undefined base: Normal
    // A and B name each other: the chain is cut so that it ends.
    EXPECT_TRUE(styles[4].BasedOn == -1 || styles[5].BasedOn == -1);
    ASSERT_EQ(props->CharStyles.size(), 1u);
    // CharStyles holds positions in ImportedStyles, not the styles themselves, hence the double
    // lookup.
    EXPECT_EQ(Utf16ToUtf8((*props->ImportedStyles)[props->CharStyles[0]].Name), "Hyperlink");
}

TEST_F(RtfPropsTest, ListTableAndOverrides)
{
    Read("{\\list\\listtemplateid1\\listsimple{\\listlevel\\levelnfc0\\levelstartat3\\leveljc7"
         "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720\\b}\\listid42}}",
        [&](TLoadInput& in) { RtfReadListTable(*props, in); });
    // One list was read but there are two entries: index 0 is not taken from the bytes, so the
    // first list stands at 1.
    ASSERT_EQ(props->ListDefs.size(), 2u);
    const TAutoList& def = *props->ListDefs[1];
    EXPECT_EQ(def.ListId, 42);
    // In "leveltext" the first byte, 2, is the length and is not kept; the zero after it is the
    // placeholder for the number of level 0. The explicit length is needed because that zero would
    // otherwise end the literal at once.
    EXPECT_EQ(def.Levels[0].NumberText, std::u16string(u"\0.", 2));
    EXPECT_EQ(def.Levels[0].StartAt, 3);
    EXPECT_EQ(def.Levels[0].Alignment, 2);
    EXPECT_EQ(def.Levels[0].ParFormat.Get(ppLeftIndent), 720);
    EXPECT_EQ(def.Levels[0].CharFormat[csBold], 1);
    Read("{\\listoverride\\listid42\\listoverridecount0\\ls1}{\\listoverride\\listid42\\ls2}"
         "{\\listoverride\\listid42\\listoverridestartat{\\lfolevel\\levelstartat9}\\ls3}"
         "{\\listoverride\\listid99\\ls4}}",
        [&](TLoadInput& in) { RtfReadListOverrideTable(*props, in); });
    // Four overrides make two lists: 1 and 2 change nothing and share one, 3 has its own start
    // number and needs a separate copy, and 4 names list 99, which is not defined, and gets none.
    ASSERT_EQ(doc->Lists.size(), 2u);
    EXPECT_EQ(RtfListOfOverride(*props, 1), RtfListOfOverride(*props, 2));
    ASSERT_NE(RtfListOfOverride(*props, 3), nullptr);
    EXPECT_NE(RtfListOfOverride(*props, 3), RtfListOfOverride(*props, 1));
    EXPECT_EQ(RtfListOfOverride(*props, 3)->Levels[0].StartAt, 9);
    EXPECT_EQ(RtfListOfOverride(*props, 4), nullptr);
    Apply("\\ls2");
    EXPECT_EQ(par.List(), RtfListOfOverride(*props, 1)->Handle());
}

TEST_F(RtfPropsTest, PictureBulletsTakeTheListPictures)
{
    // Called by the list table reader when it meets the picture group; it must leave the position
    // just behind that group's closing brace, or the lists after it would be misread.
    props->ReadListPicture = [&](TLoadInput& in) {
        // Stands in for the picture reader: two pictures, then the group's closing brace.
        props->ListPictures = { 21, 22 };
        // Inner groups are counted: the brace that opens "pict" raises depth to 1, its closing
        // brace lowers it to 0, and the next closing brace finds 0 and ends the group.
        for (int depth = 0; in.pos < in.end; ++in.pos) {
            if (*in.pos == '{')
                ++depth;
            else if (*in.pos == '}' && depth-- == 0) {
                // Leaving by break skips the loop's own increment, so the brace is stepped over
                // here.
                ++in.pos;
                break;
            }
        }
    };
    // Picture numbers count from zero, so 1 means the second picture, 22. The first list comes
    // before the pictures and has to be completed afterwards; the second can be resolved at once.
    Read("{\\list\\listid1{\\listlevel\\levelpicture1}{\\listlevel\\levelpicture7}}"
         "{\\*\\listpicture{\\pict}}{\\list\\listid2{\\listlevel\\levelpicture0}}}",
        [&](TLoadInput& in) { RtfReadListTable(*props, in); });
    ASSERT_EQ(props->ListDefs.size(), 3u);
    EXPECT_EQ(props->ListDefs[1]->Levels[0].PictureBullet, 22u); // pending until the pictures were read
    EXPECT_EQ(props->ListDefs[1]->Levels[1].PictureBullet, kNilHandle); // no picture 7
    EXPECT_EQ(props->ListDefs[2]->Levels[0].PictureBullet, 21u); // read after the pictures
}

TEST_F(RtfPropsTest, OldNumberingMakesASimpleList)
{
    Read("\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta )}{\\pntxtb (}}", [&](TLoadInput& in) {
        par.Set(ppListLevel, 0);
        RtfReadOldNumbering(*props, in, par);
    });
    const TAutoList* list = ListOfHandle(par.List());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsSingleLevel());
    // "pntxtb" is the text before the number and "pntxta" the text after it, whichever comes first
    // in the group.
    EXPECT_EQ(list->Levels[0].NumberPrefix, "(");
    EXPECT_EQ(list->Levels[0].NumberSuffix, ")");
}

TEST_F(RtfPropsTest, InformationGroup)
{
    // The title mixes a code page byte with a Unicode character, whose "?" fallback must be
    // swallowed. The page count and generator groups must be passed over without disturbing the
    // other properties.
    Read("{\\title Caf\\'e9 \\u8364?}{\\author Ann}{\\*\\company "
         "Acme}{\\creatim\\yr2020\\mo2\\dy29\\hr10\\min30}"
         "{\\revtim\\yr0}{\\nofpages3}{\\generator x}}",
        [&](TLoadInput& in) { RtfReadInfo(*props, in); });
    EXPECT_EQ(Utf16ToUtf8(doc->Properties.Title), "Café €");
    EXPECT_EQ(Utf16ToUtf8(doc->Properties.Author), "Ann");
    EXPECT_EQ(Utf16ToUtf8(doc->Properties.Company), "Acme");
    // 29 February 2020 exists because that is a leap year, so the date must come through unchanged
    // and not be treated as invalid.
    TDateTimeParts parts = DecodeDateTime(doc->Properties.CreationTime);
    EXPECT_EQ(parts.year, 2020);
    EXPECT_EQ(parts.month, 2);
    EXPECT_EQ(parts.day, 29);
    // The current time differs from run to run, so only a lower bound can be checked.
    EXPECT_GT(doc->Properties.RevisionTime, 40000); // no valid date: now
}

} // namespace
} // namespace vel
