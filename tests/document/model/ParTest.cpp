/*
 * Tests a paragraph whose content is a byte buffer mixing UTF-16 text units with code entries.
 * Build turns a short script into such content, Analyze tidies it and derives flags, fallback
 * fonts and shape anchors, and Dump prints the content as a script again. What the paragraph asks
 * of its surroundings is answered by TFakeDoc and TFakeFonts, the latter installed by ParFixture
 * for the length of each test. Text from GetText lies in a stack of shared buffers, so each call
 * needs one ReleaseParText, or a TParText that does it at the end of its scope.
 */
#include "document/model/Par.h"
#include "document/model/ModelFontServices.h"
#include "services/EngineServices.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace vel {
namespace {

// A document with a paragraph list and marks, shapes and lists by handle.
class TFakeDoc final : public IParDocument {
public:
    int32_t ParCount() const override { return int32_t(pars.size()); }
    // The index is not checked and must lie between 0 and ParCount() - 1.
    TPar* ParAt(int32_t index) const override { return pars[size_t(index)]; }
    int32_t SerialNumber() const override { return 42; }
    TMarkInfo GetMarkInfo(THandle mark) const override
    {
        const auto it = marks.find(mark);
        // An unregistered mark answers with a default TMarkInfo, so a script may name handles that
        // a test never set up.
        return it == marks.end() ? TMarkInfo {} : it->second;
    }
    bool IsHorizontalRule(THandle shape) const override { return shape == kRule; }
    void SetShapeAnchor(THandle shape, TPar*, int32_t position, THandle mark) override
    {
        // Keeps the last report for each shape; a later one replaces it.
        anchors[shape] = { position, mark };
    }
    bool IsNumberedListLevel(THandle list, int32_t) const override { return list == kNumberedList; }
    int32_t ListLevelFollow(THandle, int32_t) const override { return follow; }
    void RenumberListsIfStale() override { ++renumbered; }
    THandle FindFontForChar(char32_t ch, THandle font) override
    {
        // Kana from U+3040 to U+30FF go to font 900. Any other character gets back the font it was
        // asked with, meaning that no fallback is needed.
        return ch >= 0x3040 && ch < 0x3100 ? kKanaFont : font;
    }

    static constexpr THandle kRule = 77;
    static constexpr THandle kNumberedList = 5;
    static constexpr THandle kKanaFont = 900;
    std::vector<TPar*> pars;
    std::map<THandle, TMarkInfo> marks;
    std::map<THandle, std::pair<int32_t, THandle>> anchors;
    int32_t follow = 0;
    int renumbered = 0;
};

// Fonts: 3 is a symbol font, 4 is not installed.
class TFakeFonts final : public IModelFontServices {
public:
    TFontHandle DefaultFont() const override { return 1; }
    bool IsSymbolFont(TFontHandle font) const override { return font == 3; }
    bool IsInstalledFont(TFontHandle font) const override { return font != 4; }
    // Logs repeated calls too, so a test can tell one report from two.
    void AddFontUser(TFontHandle font, int32_t doc) override { users.emplace_back(font, doc); }
    TFontHandle FindFontForChar(char32_t, TFontHandle font) override { return font; }
    std::vector<std::pair<TFontHandle, int32_t>> users;
};

// Builds content from a small script and reads it back as one: text as itself, "{c:v}" for a code
// entry with code c and value v.
class ParFixture : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Copies the services the base fixture has installed and swaps only the font entry, which
        // is why the base runs first. The pointer stays valid while the scope lives, because fonts
        // is a member of the fixture.
        TEngineServices services = InstalledEngineServices();
        services.ModelFonts = &fonts;
        scope_ = std::make_unique<TEngineServicesScope>(services);
    }
    void TearDown() override
    {
        // Undone in reverse order: the scope goes while the base fixture's services are still
        // there.
        scope_.reset();
        EngineTest::TearDown();
    }
    std::unique_ptr<TEngineServicesScope> scope_;

    // Appends to what par already holds, so a test can call it again and add other text or raw
    // bytes in between. An entry needs its colon and its closing brace, as neither search result
    // is checked.
    static void Build(TPar& par, const std::string& script)
    {
        for (size_t i = 0; i < script.size();) {
            if (script[i] == '{') {
                const size_t colon = script.find(':', i);
                const size_t close = script.find('}', i);
                const int code = std::stoi(script.substr(i + 1, colon - i - 1));
                const long value = std::stol(script.substr(colon + 1, close - colon - 1));
                par.AppendCode(uint8_t(code), uint32_t(value));
                i = close + 1;
            } else {
                size_t end = script.find('{', i);
                if (end == std::string::npos)
                    end = script.size();
                std::u16string text;
                // One byte becomes one unit, and the cast through uint8_t keeps bytes above 127
                // from being sign-extended. Characters beyond that range have to be added with
                // AppendText.
                for (size_t k = i; k < end; ++k)
                    text.push_back(char16_t(uint8_t(script[k])));
                par.AppendText(text);
                i = end;
            }
        }
    }

    // Entry values print as signed 32-bit numbers. Text units are narrowed to char, so only text
    // that fits one byte reads back as it was written.
    static std::string Dump(const TPar& par)
    {
        std::string s;
        TContentReader reader(par.Content);
        TContentItem item;
        while (reader.Next(item)) {
            if (item.IsCode)
                s += "{" + std::to_string(item.Entry.Code) + ":" + std::to_string(int32_t(item.Entry.Value))
                    + "}";
            else
                s += char(item.Unit);
        }
        return s;
    }

    std::string Analyzed(const std::string& script)
    {
        TPar par(&doc);
        Build(par, script);
        par.Analyze();
        return Dump(par);
    }

    TFakeDoc doc;
    TFakeFonts fonts;
};

struct TAnalyzeCase {
    const char* name;
    const char* in;
    const char* out;
};

class ParAnalyzeContent : public ParFixture, public ::testing::WithParamInterface<TAnalyzeCase> {
protected:
    void SetUp() override
    {
        ParFixture::SetUp();
        // In the scripts, code 28 starts a mark and code 29 ends it, with one of these handles as
        // the value. The kind of mark decides the order of markers that have no text between them.
        // 52 and 55 share a kind, so that a tie between equals can be tested.
        doc.marks[50] = TMarkInfo { mkBookmark, 0, 0 };
        doc.marks[51] = TMarkInfo { mkNoteReference, 0, 0 };
        doc.marks[52] = TMarkInfo { mkField, kFieldIndexEntry, 0 };
        doc.marks[53] = TMarkInfo { mkNoteText, 0, 0 };
        doc.marks[54] = TMarkInfo { mkNoteNumber, 0, 0 };
        doc.marks[55] = TMarkInfo { mkField, kFieldIndexEntry, 0 };
    }
};

TEST_P(ParAnalyzeContent, NormalisesTheContent)
{
    TPar par(&doc);
    Build(par, GetParam().in);
    par.Analyze();
    EXPECT_EQ(Dump(par), GetParam().out);
    // A second analysis finds nothing more to change.
    par.ContentChanged();
    par.Analyze();
    EXPECT_EQ(Dump(par), GetParam().out);
}

// Attributes without text between them act together: in a{2:1}{2:0}{3:1}b the 0 overrides the 1,
// and as 0 was in effect already, only {3:1} stays. An entry that repeats the value in effect goes
// as well, such as the second {2:1} in RepeatOfValueInEffect. Attributes behind the last character
// format nothing and are trimmed, but content made of attributes alone keeps its first. Markers
// change places with attributes and with each other, not with text.
INSTANTIATE_TEST_SUITE_P(Par, ParAnalyzeContent,
    ::testing::Values(TAnalyzeCase { "SecondEntryForSlotWins", "a{2:1}{2:0}{3:1}b{23:2}", "a{3:1}b{23:2}" },
        TAnalyzeCase { "SecondEntryRestoresPrevious", "a{2:1}{2:0}b{23:2}", "ab{23:2}" },
        TAnalyzeCase { "RepeatOfValueInEffect", "{1:24}a{2:1}b{2:1}c{23:2}", "a{2:1}bc{23:2}" },
        TAnalyzeCase { "TrailingAttributesTrimmed", "a{23:2}{2:1}{3:1}", "a{23:2}" },
        TAnalyzeCase { "EntriesOnlyKeepOne", "{2:1}{3:1}{4:1}", "{2:1}" },
        TAnalyzeCase { "BookmarkMovesBeforeFormat", "a{2:1}{28:50}b{29:50}{2:0}{23:2}",
            "a{28:50}{2:1}b{29:50}{2:0}{23:2}" },
        TAnalyzeCase { "NoteMarkEnclosesOtherStarts", "a{28:50}{28:51}b{29:51}{29:50}{23:2}",
            "a{28:51}{28:50}b{29:50}{29:51}{23:2}" },
        TAnalyzeCase { "IndexEntryEndComesFirst", "a{29:50}{29:52}{23:2}", "a{29:52}{29:50}{23:2}" },
        TAnalyzeCase { "NoteTextStartBeforeBookmarkEnd", "a{29:50}{28:53}b{29:53}{23:2}",
            "a{28:53}{29:50}b{29:53}{23:2}" },
        TAnalyzeCase { "MarkersNeverCrossText", "a{28:51}b{23:2}", "a{28:51}b{23:2}" },
        TAnalyzeCase { "NoteTextStartStaysBeforeIndexEntryEnd", "a{29:52}{28:53}b{29:53}{23:2}",
            "a{28:53}{29:52}b{29:53}{23:2}" },
        TAnalyzeCase { "TwoNoteMarksKeepTheirOrder", "a{28:53}{28:54}b{29:54}{29:53}{23:2}",
            "a{28:53}{28:54}b{29:54}{29:53}{23:2}" },
        TAnalyzeCase { "TwoIndexEntryEndsKeepTheirOrder", "a{29:52}{29:55}{23:2}", "a{29:52}{29:55}{23:2}" }),
    [](const auto& info) { return std::string(info.param.name); });

using ParAnalyze = ParFixture;

TEST_F(ParAnalyze, DerivesFlags)
{
    doc.marks[60] = TMarkInfo { mkField, kFieldHyperlink, 0 };
    doc.marks[61] = TMarkInfo { mkShapeAnchor, 0, 700 };
    doc.marks[62] = TMarkInfo { mkDropCap, 0, 0 };
    TPar par(&doc);
    Build(par, "{28:62}{29:62}{20:6}x{23:8}{27:77}{27:78}{28:60}y{29:60}{28:61}{29:61}{24:9}");
    // Analysis keeps the first three flags, which the content does not determine, and works out
    // the rest anew. pfHasSymbols must therefore disappear, as this content uses no symbol font.
    par.Flags = pfFormatted | pfGenerated | pfWrapsAround | pfHasSymbols;
    par.Analyze();
    const uint16_t expected = pfFormatted | pfGenerated | pfWrapsAround | pfAnalyzed | pfHasBreaks
        | pfAdjustAtMarks | pfHasVertOffset | pfHasInlineShapes | pfHasShapeAnchors | pfHasHorizontalRule
        | pfHasMarkers | pfHasDropCap;
    EXPECT_EQ(par.Flags, expected);
    EXPECT_EQ(par.Extras().ShapeAnchors, std::vector<THandle> { 700 });
    // Anchor positions count characters, not entries or markers: x is 0, the break 1, the shapes
    // 77 and 78 are 2 and 3, y is 4, and mark 61 stands before character 5.
    EXPECT_EQ(doc.anchors[700], std::make_pair(5, THandle(61)));
    EXPECT_EQ(doc.anchors[78].first, 3);
    EXPECT_EQ(par.GetSectionBreak(), 9u);
}

TEST_F(ParAnalyze, RunsOnceUntilTheContentChanges)
{
    TPar par(&doc);
    Build(par, "a{2:1}{2:0}b{23:2}");
    par.Analyze();
    Build(par, "a{2:1}{2:0}"); // AppendText and AppendCode clear the analysed bit
    // Set by hand, so Analyze takes the changed content as done and leaves the new {2:1}{2:0}
    // alone. After ContentChanged it trims them.
    par.Flags |= pfAnalyzed;
    par.Analyze();
    EXPECT_EQ(Dump(par), "ab{23:2}a{2:1}{2:0}");
    par.ContentChanged();
    par.Analyze();
    EXPECT_EQ(Dump(par), "ab{23:2}a");
}

TEST_F(ParAnalyze, FallbackFontsOnlyWhenNeeded)
{
    TPar plain(&doc);
    Build(plain, "{0:7}abc{23:2}");
    plain.Analyze();
    // No table is built while the characters can all be drawn in their own font.
    EXPECT_TRUE(plain.Extras().CharFonts.empty());

    TPar mixed(&doc);
    Build(mixed, "{0:7}a");
    mixed.AppendText(u"\u3042"); // a kana the document's fallback finds in font 900
    Build(mixed, "b{23:2}");
    mixed.Analyze();
    ASSERT_FALSE(mixed.Extras().CharFonts.empty());
    // Element 0 holds the length of the whole table, which is rounded up to a multiple of 16
    // entries.
    EXPECT_EQ(mixed.Extras().CharFonts[0], mixed.Extras().CharFonts.size());
    EXPECT_EQ(mixed.Extras().CharFonts.size() % 16, 0u); // 64-byte multiples
    EXPECT_EQ(mixed.CharFont(0), 7u);
    EXPECT_EQ(mixed.CharFont(1), TFakeDoc::kKanaFont);
    EXPECT_EQ(mixed.CharFont(2), 7u);
    EXPECT_EQ(mixed.CharFont(3), 7u); // the paragraph end
}

TEST_F(ParAnalyze, UninstalledFontUsersAndSymbolFonts)
{
    TPar par(&doc);
    Build(par, "{0:4}{0:5}a{0:4}b{0:3}c{23:2}");
    par.Analyze();
    // The first entry for font 4 is overridden before any character, the second one draws "b".
    ASSERT_EQ(fonts.users.size(), 1u);
    EXPECT_EQ(fonts.users[0], std::make_pair(TFontHandle(4), 42));
    EXPECT_TRUE(par.Flags & pfHasSymbols);
    // These are character positions: a is 0, b is 1, and c, the only one in font 3, is 2.
    EXPECT_EQ(par.GetSymbolCharOffsets(), std::vector<int32_t> { 2 });
}

TEST_F(ParAnalyze, SymbolFieldForcesSymbolState)
{
    doc.marks[70] = TMarkInfo { mkField, kFieldSymbol, 0 };
    TPar par(&doc);
    // b, c and d lie between the start and the end of the field and are positions 1 to 3. The
    // entry {0:8} has no effect on the listing inside the field, but it is remembered, so the
    // special character at 4 and f at 5 are left out.
    Build(par, "a{28:70}b{0:3}c{0:8}d{29:70}e{23:9}f{23:2}");
    par.Analyze();
    // Inside the field every unit is listed; after it the state is the last font entry's (8: plain).
    EXPECT_EQ(par.GetSymbolCharOffsets(), (std::vector<int32_t> { 1, 2, 3 }));
}

using ParText = ParFixture;

TEST_F(ParText, PositionsAndCharacters)
{
    TPar par(&doc);
    Build(par, "{2:1}{3:1}{15:255}ab{23:9}{27:78}{28:50}c{29:50}{24:3}");
    // Attributes and markers take no position. The six are a, b, the special character, the shape,
    // c and the section break; in the text the shape reads as 0x000A and the section break as
    // 0x0003.
    EXPECT_EQ(par.CharCount, 6);
    TParText text(par);
    EXPECT_EQ(std::u16string(text.Data()), std::u16string(u"ab\u0009\u000ac\u0003"));
    EXPECT_EQ(par.GetChar(3), u'\u000a');
    EXPECT_EQ(par.GetChar(5), u'\u0003');
    // Positions outside 0 to CharCount - 1 answer 0.
    EXPECT_EQ(par.GetChar(6), 0);
    EXPECT_EQ(par.GetChar(-1), 0);
    EXPECT_EQ(par.GetLastChar(), u'\u0003');
    // Position 0 is preceded by three attribute entries: its item is the text unit after them.
    EXPECT_EQ(par.CharByteOffset(0), 27u);
    // An entry takes 9 bytes and a text unit 2. Three entries put a at 27 to 29, b ends at 31, and
    // the entry at position 2 runs from 31 to 40.
    EXPECT_EQ(par.CharEndByteOffset(0), 29u);
    EXPECT_EQ(par.CharByteOffset(2), 31u);
    EXPECT_EQ(par.CharEndByteOffset(2), 40u);
    // A position past the end is held to the last character, here position 5.
    EXPECT_EQ(par.CharByteOffset(99), par.CharByteOffset(5));
    EXPECT_EQ(par.CharFormatAt(1)[csBold], 1);
    EXPECT_EQ(par.CharFormatAt(1)[csColor], 255);
    // No entry sets the size, so it comes from the default record.
    EXPECT_EQ(par.CharFormatAt(1)[csSize], 24);
}

TEST_F(ParText, ParagraphEndOnly)
{
    TPar par(&doc);
    par.AppendCode(pcSpecialChar, scParEnd);
    EXPECT_EQ(par.CharCount, 1);
    const char16_t* text = par.GetText();
    EXPECT_EQ(text[0], 2);
    EXPECT_EQ(text[1], 0);
    ReleaseParText();
    // The recount walks the content and must reach the number that AppendCode kept up to date.
    par.RecountChars();
    EXPECT_EQ(par.CharCount, 1);
}

TEST_F(ParText, NestedBuffersAreDistinctAndReused)
{
    TPar a(&doc), b(&doc);
    Build(a, "first{23:2}");
    Build(b, "second{23:2}");
    // A GetText before the last release takes a further buffer, so both texts can be read side by
    // side. After two releases the first buffer is handed out again, even to another paragraph, so
    // an old pointer must not be read after its release.
    const char16_t* ta = a.GetText();
    const char16_t* tb = b.GetText();
    EXPECT_NE(ta, tb);
    EXPECT_EQ(std::u16string(ta), u"first\u0002");
    EXPECT_EQ(ParTextDepth(), 2);
    ReleaseParText();
    ReleaseParText();
    EXPECT_EQ(b.GetText(), ta);
    ReleaseParText();
    EXPECT_EQ(ParTextDepth(), 0);
}

TEST_F(ParText, CachedParagraphAndItsDestruction)
{
    // On the heap, so that it can be destroyed while its text is still cached.
    auto par = std::make_unique<TPar>(&doc);
    Build(*par, "cached{23:2}");
    CacheParText(*par);
    EXPECT_EQ(par->GetChar(1), u'a');
    {
        TParText t(*par);
        EXPECT_EQ(std::u16string(t.Data()), u"cached\u0002");
    }
    EXPECT_EQ(ParTextDepth(), 0);
    par.reset();
    // A new paragraph, possibly at the freed address, must read its own text.
    TPar other(&doc);
    Build(other, "other{23:2}");
    EXPECT_EQ(other.GetChar(0), u'o');
    // Leaves no cached text behind when the paragraph goes out of scope.
    ClearParTextCache();
}

TEST_F(ParText, BreakQueries)
{
    TPar par(&doc);
    Build(par, "{23:8}{23:6}{2:1}ab{23:16}{28:50}{24:12}{29:50}{29:51}");
    // Positions 0 and 1 are the breaks {23:8} and {23:6}, so position 2 still has only breaks
    // before it, while position 3 has the letter a. With nothing in front, position 0 answers
    // true.
    EXPECT_TRUE(par.OnlyBreaksBefore(0));
    EXPECT_TRUE(par.OnlyBreaksBefore(2));
    EXPECT_FALSE(par.OnlyBreaksBefore(3));
    EXPECT_TRUE(par.HasBreakChar(false));
    EXPECT_TRUE(par.HasAutoNoteNumber());
    EXPECT_EQ(par.GetSectionBreak(), 12u);

    TPar plain(&doc);
    Build(plain, "ab{23:2}");
    EXPECT_FALSE(plain.HasBreakChar(true));
    EXPECT_FALSE(plain.HasAutoNoteNumber());
    EXPECT_EQ(plain.GetSectionBreak(), kNilHandle);
}

TEST_F(ParText, DamagedContentIsReadSafelyAndRepairedByAnalysis)
{
    TPar par(&doc);
    Build(par, "ab");
    const uint8_t tail[] = { 0, 0, 23, 2 }; // an entry cut short
    // Writing to Content directly goes round AppendCode and leaves CharCount as it was, hence the
    // recount.
    par.Content.Append(tail, sizeof tail);
    par.RecountChars();
    EXPECT_EQ(par.CharCount, 2);
    EXPECT_EQ(par.GetChar(2), 0);
    {
        TParText t(par);
        EXPECT_EQ(std::u16string(t.Data()), u"ab");
    }
    // Analysis keeps what it cannot read as an entry as text rather than dropping it.
    par.ContentChanged();
    par.Analyze();
    EXPECT_TRUE(IsWellFormedContent(par.Content.Data(), par.Content.Size()));
    EXPECT_EQ(par.CharCount, 3);
    // The 0 unit is dropped and the bytes 23 and 2 are read low byte first as one unit, 0x17 and
    // 0x02 giving 0x0217. With a and b that makes three characters.
    EXPECT_EQ(par.GetChar(2), char16_t(0x0217));

    // An entry whose last unit is not 1 reads differently forward and backward; analysis drops its
    // 0 unit and keeps the rest as text, so both directions agree again.
    TPar bad(&doc);
    Build(bad, "a");
    // A 0 unit, the code byte, four value bytes and a closing unit, which is y here where a
    // complete entry has 1.
    const uint8_t entry[] = { 0, 0, 23, 'x', 0, 0, 0, 'y', 0 };
    bad.Content.Append(entry, sizeof entry);
    Build(bad, "{23:2}");
    bad.RecountChars();
    bad.ContentChanged();
    bad.Analyze();
    EXPECT_TRUE(IsWellFormedContent(bad.Content.Data(), bad.Content.Size()));
    // The count Analyze left behind is compared with a fresh recount, to show that both agree
    // after the repair.
    const int32_t count = bad.CharCount;
    bad.RecountChars();
    EXPECT_EQ(bad.CharCount, count);
    EXPECT_EQ(bad.GetLastChar(), scParEnd);
}

TEST_F(ParText, IndexAndListLabel)
{
    TPar a(&doc), b(&doc);
    doc.pars = { &a, &b };
    b.Index = 0; // a stale hint
    // GetIndex may use Index as a starting guess only: the answer is b's real place in the
    // document's list, and -1 for a paragraph that is not in it.
    EXPECT_EQ(b.GetIndex(), 1);
    TPar stray(&doc);
    EXPECT_EQ(stray.GetIndex(), -1);

    Build(b, "item{23:2}");
    b.Format.SetList(TFakeDoc::kNumberedList);
    auto label = std::make_unique<TAutoListPar>(b);
    Build(*label, "3.{23:9}");
    EXPECT_EQ(label->LabelPar(), &b);
    EXPECT_EQ(label->Format.Get(ppAlignment), 0);
    // Ownership passes to b here, so label is empty and must not be used below.
    b.SetLabelPar(std::move(label));
    EXPECT_TRUE(b.HasListLabel());
    // The {23:9} at the end of the label's content is not taken over. What follows the number
    // comes from ListLevelFollow instead: a space for 0, a tab for 2.
    EXPECT_EQ(b.GetListNumberText(), u"3. ");
    EXPECT_EQ(doc.renumbered, 1);
    doc.follow = 2;
    EXPECT_EQ(b.GetListNumberText(), std::u16string(u"3.\u0009"));
    b.Format.SetList(6); // not a numbered level
    // The label paragraph is still attached, but list 6 is not numbered, so there is no number
    // text.
    EXPECT_EQ(b.GetListNumberText(), u"");
}

} // namespace
} // namespace vel
