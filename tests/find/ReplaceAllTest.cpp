// Find Next, Replace, Find All and Replace All on documents read from RTF into a document with a
// window, as the find window runs them: counts, messages, the wrap-around question, formats kept or
// applied, one Undo for a whole Replace All, and no undo step when nothing was replaced.
#include "FindTestSupport.h"

#include "document/fields/Field.h"
#include "document/model/Par.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/UndoStack.h"

#include <gtest/gtest.h>

#include <string>

namespace vel {
namespace {

// Runs the find session's replacements and searches on small loaded documents and compares text,
// formats, counts, messages and undo history with what is expected. A test loads its paragraphs,
// places the caret where the search is to begin, scripts the answers in the ui and then calls the
// session, mostly through the ReplaceAll helper. The session and the ui live as long as the test,
// so format settings, questions and messages carry over from one call to the next. With no answer
// scripted, a question is answered No.
const std::string kReplaceAllPar = "\\pard\\plain\\f0\\fs24 ";

class ReplaceAllTest : public test::FindFileTest {
protected:
    // Overwrites both texts and the options on each call but leaves the session's format settings
    // alone, so a test sets or clears those itself. The count starts at -1, so an expected 0 also
    // shows that the session wrote a result.
    int32_t ReplaceAll(
        TDoc& doc, const std::u16string& find, const std::u16string& replace, uint8_t options = 0)
    {
        session.FindText = find;
        session.ReplaceText = replace;
        session.Options = options;
        int32_t count = -1;
        session.FindOrReplaceAll(doc, true, false, count);
        return count;
    }
    // The returned format is indexed by slot, as in FormatAt(doc, 0, 6)[csItalic]; the offset
    // counts characters from the start of the paragraph.
    static TCharFormat FormatAt(TDoc& doc, int32_t par, int32_t offset)
    {
        return doc.ParAt(par)->CharFormatAt(offset);
    }
};

TEST_F(ReplaceAllTest, ReplacesEverywhereInOneUndoStep)
{
    auto doc
        = LoadRtfBody(kReplaceAllPar + "The cat sat.\\par\n" + kReplaceAllPar + "A cat and a cat.\\par\n");
    const std::string before = MainText(*doc);
    // The history is compared with its length after loading, so the test does not depend on
    // loading leaving it empty.
    const int32_t history = UndoHistoryCount(*doc);
    EXPECT_EQ(ReplaceAll(*doc, u"cat", u"dog"), 3);
    EXPECT_EQ(MainText(*doc), "The dog sat./A dog and a dog./");
    // Stops the test here when there is no message, since back() on an empty vector is undefined.
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back(), "Search complete. Replaced 3 occurrence(s).");
    EXPECT_EQ(UndoHistoryCount(*doc), history + 1);
    Undo(*doc);
    EXPECT_EQ(MainText(*doc), before);
}

TEST_F(ReplaceAllTest, NothingReplacedLeavesNoUndoStep)
{
    auto doc = LoadRtfBody(kReplaceAllPar + "The cat sat.\\par\n");
    const int32_t history = UndoHistoryCount(*doc);
    EXPECT_EQ(ReplaceAll(*doc, u"horse", u"dog"), 0);
    EXPECT_EQ(UndoHistoryCount(*doc), history);
    EXPECT_EQ(ui.messages.back(), "No (other) instance of the search item could be found.");
}

TEST_F(ReplaceAllTest, WrapAroundCountsBothPassesAndUndoesTogether)
{
    auto doc = LoadRtfBody(kReplaceAllPar + "cat one\\par\n" + kReplaceAllPar + "two cat\\par\n"
        + kReplaceAllPar + "three cat\\par\n");
    const std::string before = MainText(*doc);
    // From here the first pass replaces the words in paragraphs 1 and 2, and the pass after the
    // wrap adds the one in paragraph 0, which makes 3.
    doc->Caret = TTextPos { 1, 3, 0, 0 }; // after "two"
    // One answer only: a second question would get No and show up in the count of questions below.
    ui.answers = { true };
    EXPECT_EQ(ReplaceAll(*doc, u"cat", u"lion"), 3);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find("reached one end of the document"), std::string::npos);
    EXPECT_EQ(MainText(*doc), "lion one/two lion/three lion/");
    Undo(*doc);
    EXPECT_EQ(MainText(*doc), before);
    // The caret went back to where the searches began.
    EXPECT_EQ(doc->Caret.Par, 1);
}

// The pass after the wrap ends where the first began: text the first pass replaced is not searched
// again, even when the replacement holds what is searched for or the second pass's replacements
// moved that place.
struct TWrapCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters, digits or underscores.
    const char* name;
    std::string body;
    // Where the first pass starts, and so also where the second must end.
    TTextPos caret;
    std::u16string find;
    std::u16string replace;
    uint8_t options;
    // The expected main text as MainText writes it, with "/" after each paragraph.
    std::string text;
    int32_t count;
    // GoogleTest finds this friend through the argument's type and prints a failing case by its
    // name instead of its bytes.
    friend void PrintTo(const TWrapCase& c, std::ostream* os) { *os << c.name; }
};

class ReplaceAllWrapTest : public ReplaceAllTest, public ::testing::WithParamInterface<TWrapCase> { };

TEST_P(ReplaceAllWrapTest, SecondPassEndsWhereTheFirstBegan)
{
    const TWrapCase& c = GetParam();
    auto doc = LoadRtfBody(c.body);
    doc->Caret = c.caret;
    ui.answers = { true };
    // The count catches a second pass that goes too far. In GrowingForward, searching "two cats"
    // again would find its "cat" once more, giving "two catss" and a count above 3.
    EXPECT_EQ(ReplaceAll(*doc, c.find, c.replace, c.options), c.count);
    EXPECT_EQ(MainText(*doc), c.text);
    EXPECT_EQ(ui.questions.size(), 1u);
}

// The shrinking cases move the place where the second pass must end. Forward from offset 8, "ccc"
// becomes "x" first; then "aaa" and "bbb" each lose two characters, so the start moves from 8 to
// 4. An end kept at 8 would let the new "x" be replaced again. Backward from offset 4, replacing
// "aaa" moves the start to 2, and an end kept at 4 would cut off "bbb", which now begins at 2.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllWrapTest,
    ::testing::Values(TWrapCase { "GrowingForward",
                          kReplaceAllPar + "cat one\\par\n" + kReplaceAllPar + "two cat\\par\n"
                              + kReplaceAllPar + "three cat\\par\n",
                          TTextPos { 1, 3, 0, 0 }, u"cat", u"cats", 0, "cats one/two cats/three cats/", 3 },
        TWrapCase { "GrowingBackward",
            kReplaceAllPar + "cat one\\par\n" + kReplaceAllPar + "two cat\\par\n" + kReplaceAllPar
                + "three cat\\par\n",
            TTextPos { 1, 3, 0, 0 }, u"cat", u"cats", foBackward, "cats one/two cats/three cats/", 3 },
        TWrapCase { "ShrinkingBeforeTheStartForward", kReplaceAllPar + "aaa bbb ccc\\par\n",
            TTextPos { 0, 8, 0, 0 }, u"<[a-z]@>", u"x", foWildcards, "x x x/", 3 },
        TWrapCase { "ShrinkingBeforeTheStartBackward", kReplaceAllPar + "aaa bbb ccc\\par\n",
            TTextPos { 0, 4, 0, 0 }, u"<[a-z]@>", u"x", foWildcards | foBackward, "x x x/", 3 }),
    [](const ::testing::TestParamInfo<TWrapCase>& info) { return std::string(info.param.name); });

// Forward, the replacements of a paragraph are made together; backward, one after the other through
// the full editing road. Both must leave the same text with the same formats, bookmarks where they
// were, and one Undo must bring back the document exactly.
struct TGatherCase {
    const char16_t* find;
    const char16_t* replace;
    // Given without foBackward, which the test adds itself for the second document.
    uint8_t options;
};

class ReplaceAllGatherTest : public ReplaceAllTest, public ::testing::WithParamInterface<TGatherCase> { };

// Runs of bold, italic, highlight and another font, occurrences at run edges, side by side, around
// and at the edges of bookmarks, a link, a heading, and an occurrence in a table cell.
const std::string kGatherRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}{\\f1 Courier New;}}"
      "{\\colortbl;\\red255\\green255\\blue0;}"
      "\\pard\\plain\\f0\\fs24 The fox, {\\b fox}fox {\\i a fox} foxfox x{\\highlight1 fox}"
      " {\\f1 fox} f\\par\n"
      "\\pard\\plain\\f0\\fs24 {\\*\\bkmkstart m}fox{\\*\\bkmkend m} and fox"
      "{\\*\\bkmkstart n} fox {\\*\\bkmkend n}fox. {\\*\\bkmkstart p}fox and"
      "{\\*\\bkmkend p} {\\*\\bkmkstart q}a fox{\\*\\bkmkend q}.\\par\n"
      "\\pard\\plain\\f0\\fs24 {\\field{\\*\\fldinst HYPERLINK \"http://fox.example/\"}"
      "{\\fldrslt a fox link}} fox\\par\n"
      "\\pard\\plain\\s1\\outlinelevel0\\f0\\fs32 Heading fox\\par\n"
      "\\trowd\\cellx3000\\pard\\plain\\intbl\\f0\\fs24 cell fox\\cell\\row\n"
      "\\pard\\plain\\f0\\fs24 oxford box fox\\par\n}";

// Every position's character and format, and the bookmarks' ranges.
std::string Snapshot(TDoc& doc)
{
    std::string out;
    for (int32_t p = 0; p < doc.ParCount(); ++p) {
        const TPar& par = *doc.ParAt(p);
        for (int32_t i = 0; i < par.CharCount; ++i) {
            // Characters from 128 up are all written as "?", so for them the snapshot compares
            // place and format only.
            out += char(par.GetChar(i) < 128 ? par.GetChar(i) : '?');
            const TCharFormat f = par.CharFormatAt(i);
            // Only these six slots take part in the comparison.
            for (const int slot : { csBold, csItalic, csHighlight, csFont, csSize, csLanguage })
                out += "." + std::to_string(f[slot]);
            out += ' ';
        }
        out += "\n";
    }
    // Entries of the mark list can be null and are skipped. Bookmarks are written in list order,
    // so two equal snapshots also agree on that order.
    for (const auto& mark : doc.Marks)
        if (mark && mark->Kind == mkBookmark)
            out += "mark " + std::to_string(mark->Range.Start.Par) + ":"
                + std::to_string(mark->Range.Start.Offset) + "-" + std::to_string(mark->Range.End.Par) + ":"
                + std::to_string(mark->Range.End.Offset) + "\n";
    return out;
}

TEST_P(ReplaceAllGatherTest, GatheredReplacementsEqualOneByOne)
{
    const TGatherCase& c = GetParam();
    // Two separate copies of the same text, so that neither run sees the other's changes.
    auto forward = LoadRtf(kGatherRtf);
    auto backward = LoadRtf(kGatherRtf);
    const std::string original = Snapshot(*forward);
    forward->Caret = TTextPos {};
    const int32_t history = UndoHistoryCount(*forward);
    const int32_t count = ReplaceAll(*forward, c.find, c.replace, c.options);
    // Without this, two documents left untouched would compare as equal and pass.
    EXPECT_GT(count, 0);
    EXPECT_EQ(UndoHistoryCount(*forward), history + 1);

    TTextRange editable;
    GetEditableTextRange(*backward, editable);
    // The backward run starts at the end of the editable text, as the forward run starts at its
    // beginning, so a single pass can reach every occurrence. No answer is scripted, so nothing
    // may depend on a wrap.
    backward->Caret = editable.End;
    EXPECT_EQ(ReplaceAll(*backward, c.find, c.replace, uint8_t(c.options | foBackward)), count);
    const std::string replaced = Snapshot(*backward);
    EXPECT_EQ(Snapshot(*forward), replaced);

    Undo(*forward);
    EXPECT_EQ(Snapshot(*forward), original);
    // Redo must bring back the formats and bookmarks too, not just the text, which is why the
    // whole snapshot is compared.
    Redo(*forward);
    EXPECT_EQ(Snapshot(*forward), replaced);
}

// The replacements cover longer, empty, doubled and regrouped text: "^&^&" turns "fox" into
// "foxfox", and "\2\1" turns it into "oxf". Whole words leave "foxfox" and "xfox" alone. Replacing
// "o" with "oo" would never end if the new text were searched again, and the last case puts
// letters outside ASCII in place of "ox".
INSTANTIATE_TEST_SUITE_P(Patterns, ReplaceAllGatherTest,
    ::testing::Values(TGatherCase { u"fox", u"wolf", 0 }, TGatherCase { u"fox", u"", 0 },
        TGatherCase { u"fox", u"^&^&", 0 }, TGatherCase { u"fox", u"cat", foWholeWords },
        TGatherCase { u"<(f)(ox)>", u"\\2\\1", foWildcards }, TGatherCase { u"o", u"oo", 0 },
        TGatherCase { u"ox", u"\u00e9\u0436", 0 }));

TEST_F(ReplaceAllTest, GroupsKeepTheirFormatsAndFoundTextDoubles)
{
    auto doc = LoadRtfBody(kReplaceAllPar + "{\\b a}{\\i b} xy\\par\n");
    // The two groups swap places and each takes its own format along: the italic "b" comes to
    // offset 0 and the bold "a" to offset 1.
    EXPECT_EQ(ReplaceAll(*doc, u"(a)(b)", u"\\2\\1", foWildcards), 1);
    EXPECT_EQ(MainText(*doc), "ba xy/");
    EXPECT_EQ(FormatAt(*doc, 0, 0)[csItalic], 1);
    EXPECT_EQ(FormatAt(*doc, 0, 0)[csBold], 0);
    EXPECT_EQ(FormatAt(*doc, 0, 1)[csBold], 1);
    EXPECT_EQ(FormatAt(*doc, 0, 1)[csItalic], 0);
    EXPECT_EQ(ReplaceAll(*doc, u"xy", u"^&^&"), 1);
    EXPECT_EQ(MainText(*doc), "ba xyxy/");
}

TEST_F(ReplaceAllTest, ContextStaysAndOnlyTheMarkedPartIsReplaced)
{
    auto doc = LoadRtfBody(kReplaceAllPar + "abcdefghi def\\par\n");
    // The parts around the bars are context: "def" is replaced only between "abc" and "ghi". The
    // second "def" lacks that context, so the count is 1.
    EXPECT_EQ(ReplaceAll(*doc, u"abc|def|ghi", u"X", foWildcards), 1);
    EXPECT_EQ(MainText(*doc), "abcXghi def/");
}

TEST_F(ReplaceAllTest, FormatReplacementAndFormatOnlySearch)
{
    auto doc = LoadRtfBody(kReplaceAllPar + "plain cat, {\\b bold} cat\\par\n");
    // The helper does not touch these two settings, so they hold for each later call until they
    // are changed below.
    session.ReplaceFormatChecked = true;
    session.ReplaceFormat.Char[csItalic] = 1;
    // An empty replacement with a format formats the found text and keeps it.
    EXPECT_EQ(ReplaceAll(*doc, u"cat", u""), 2);
    EXPECT_EQ(MainText(*doc), "plain cat, bold cat/");
    // Offset 6 is the "c" of "cat", behind the six characters of "plain ".
    EXPECT_EQ(FormatAt(*doc, 0, 6)[csItalic], 1);
    // A search for bold text alone finds the bold word.
    ClearFindFormat(session.ReplaceFormat);
    session.ReplaceFormatChecked = false;
    session.FindFormatChecked = true;
    session.FindFormat.Char[csBold] = 1;
    // With no text to find, the format alone decides, and the four bold letters come back as one
    // occurrence.
    EXPECT_EQ(FindAllTexts(*doc, u"", 0), std::vector<std::string> { "bold" });
    EXPECT_EQ(ReplaceAll(*doc, u"", u"strong"), 1);
    EXPECT_EQ(MainText(*doc), "plain cat, strong cat/");
}

TEST_F(ReplaceAllTest, BoldReplacementSurvivesSaving)
{
    auto doc = LoadRtfBody(kReplaceAllPar + "one word, two word\\par\n" + kReplaceAllPar + "word\\par\n");
    session.ReplaceFormatChecked = true;
    session.ReplaceFormat.Char[csBold] = 1;
    EXPECT_EQ(ReplaceAll(*doc, u"word", u"term"), 3);
    auto saved = SaveAndReload(*doc);
    EXPECT_EQ(MainText(*saved), "one term, two term/term/");
    // The places where "term" begins: offsets 4 and 14 in "one term, two term", and the start of
    // the second paragraph.
    for (const auto& [par, offset] : { std::pair { 0, 4 }, { 0, 14 }, { 1, 0 } }) {
        EXPECT_EQ(FormatAt(*saved, par, offset)[csBold], 1) << par << ":" << offset;
        // Three characters on is the last letter of "term", so the bold must reach across the
        // whole word.
        EXPECT_EQ(FormatAt(*saved, par, offset + 3)[csBold], 1);
    }
    // Text outside the replacements must not have become bold.
    EXPECT_EQ(FormatAt(*saved, 0, 0)[csBold], 0);
}

TEST_F(ReplaceAllTest, FindAllSelectsAtMostTheCap)
{
    std::string body;
    // 40 paragraphs of 1000 words give 40000 occurrences, more than the 32767 named in the
    // message.
    for (int p = 0; p < 40; ++p)
        body += kReplaceAllPar + [] {
            std::string s;
            for (int i = 0; i < 1000; ++i)
                s += "a ";
            return s;
        }() + "\\par\n";
    auto doc = LoadRtfBody(body);
    session.FindText = u"a";
    int32_t count = 0;
    session.FindOrReplaceAll(*doc, false, false, count);
    EXPECT_EQ(doc->Selection->Count(), kFindAllCap);
    EXPECT_EQ(ui.messages.back(),
        "Velmoria found too many items. They cannot all be selected together.\n"
        "Only the first 32767 items were actually selected.");
}

TEST_F(ReplaceAllTest, FindNextAsksAtTheEndAndReturnsToTheStart)
{
    auto doc = LoadRtfBody(kReplaceAllPar + "cat one\\par\n" + kReplaceAllPar + "two\\par\n");
    doc->Caret = TTextPos { 1, 1, 0, 0 };
    session.FindText = u"cat";
    ui.answers = { false };
    // The caret stands behind the only "cat", so the search reaches the end and asks; the scripted
    // No ends it without a find.
    EXPECT_FALSE(session.FindNext(*doc));
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.messages.back(), "No (other) instance of the search item could be found.");
    EXPECT_TRUE(PositionsEqual(doc->Caret, TTextPos { 1, 1, 0, 0 }));
    // Answering Yes goes on from the start and selects the word.
    ui.answers = { true };
    EXPECT_TRUE(session.FindNext(*doc));
    ASSERT_TRUE(HasSelection(*doc));
    EXPECT_EQ(RangeText(*doc, (*doc->Selection)[0]), "cat");
}

TEST_F(ReplaceAllTest, ReplaceReplacesTheSelectedOccurrenceOnly)
{
    auto doc = LoadRtfBody(kReplaceAllPar + "cat dog cat\\par\n");
    session.FindText = u"cat";
    session.ReplaceText = u"owl";
    // A selection that is not an occurrence: Replace only finds the next one.
    doc->Caret = TTextPos { 0, 4, 0, 0 };
    // From offset 4 the next "cat" is the one at offset 8; the one at 0 lies behind the caret.
    session.Replace(*doc, false);
    EXPECT_EQ(MainText(*doc), "cat dog cat/");
    ASSERT_TRUE(HasSelection(*doc));
    EXPECT_EQ((*doc->Selection)[0].Start.Offset, 8);
    // Now the selection is an occurrence, so this same call replaces it, and the first "cat"
    // stays.
    session.Replace(*doc, false);
    EXPECT_EQ(MainText(*doc), "cat dog owl/");
}

TEST_F(ReplaceAllTest, ReadOnlyDocumentsAreNotChanged)
{
    auto doc = LoadRtfBody(kReplaceAllPar + "cat\\par\n");
    doc->SetFlag(TModeFlag::ReadOnly, true);
    // The session must report 0 here; a count it never wrote would still be -1.
    EXPECT_EQ(ReplaceAll(*doc, u"cat", u"dog"), 0);
    EXPECT_EQ(MainText(*doc), "cat/");
}

TEST_F(ReplaceAllTest, InvalidPatternsAreReportedWithTheirReason)
{
    auto doc = LoadRtfBody(kReplaceAllPar + "cat\\par\n");
    // The bracket opened in "ca[t" is never closed, so the pattern is refused before anything is
    // replaced.
    EXPECT_EQ(ReplaceAll(*doc, u"ca[t", u"dog", foWildcards), 0);
    EXPECT_EQ(ui.messages.back(), "The \"Find what\" pattern is invalid.\n\nMissing closing bracket \"]\".");
    // The find pattern is valid but has only one group, so "\2" in the replacement refers to
    // nothing.
    EXPECT_EQ(ReplaceAll(*doc, u"(c)at", u"\\2", foWildcards), 0);
    EXPECT_EQ(ui.messages.back(),
        "The \"Replace with\" pattern is invalid.\n\n\"\\2\" is not a valid group number.");
}

} // namespace
} // namespace vel
