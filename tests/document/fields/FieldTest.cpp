/*
 * Checks marks and fields on their own and inside a document: their lifetime, the text they
 * produce and the notes they refer to. Most result tests set the field's type and instruction
 * text, then ask for a result, so switches are read from the current Text at each call. Date
 * results run once with fake services, which echo the chosen picture, and once with the engine's
 * own formatting. Note numbers also depend on a section and on the mark's partner, and note
 * references are resolved through bookmarks in a document.
 */
#include "document/fields/Field.h"
#include "document/doc/Doc.h"
#include "document/pages/Section.h"
#include "support/FakeDocServices.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class FieldTest : public test::EngineTest { };

TEST_F(FieldTest, FactoriesAndHandles)
{
    auto field = NewField(ftPage);
    EXPECT_EQ(field->Kind, mkField);
    EXPECT_EQ(field->FieldType, ftPage);
    auto bookmark = NewBookmark(u"Intro");
    EXPECT_EQ(bookmark->Kind, mkBookmark);
    EXPECT_EQ(bookmark->Text, u"Intro");
    auto anchor = NewMark(uint8_t(mkShapeAnchor));
    EXPECT_EQ(anchor->Kind, mkShapeAnchor);
    // The handle outlives the mark: after the reset it looks up to null, where a kept raw pointer
    // would dangle.
    const TMarkHandle h = bookmark->Handle();
    EXPECT_EQ(MarkOfHandle(h), bookmark.get());
    bookmark.reset();
    EXPECT_EQ(MarkOfHandle(h), nullptr);
}

TEST_F(FieldTest, DropCapDataIsFreedWithTheMark)
{
    struct TProbe : TMarkData {
        explicit TProbe(bool& freed)
            : freed_(freed)
        {
        }
        // Runs through a pointer to the base class, so the flag is set only if the mark deletes
        // its data through a virtual destructor. The flag is declared before the mark and is still
        // alive at that point.
        ~TProbe() override { freed_ = true; }
        bool& freed_;
    };
    bool freed = false;
    auto mark = NewMark(uint8_t(mkDropCap));
    mark->OwnedData = std::make_unique<TProbe>(freed);
    mark.reset();
    EXPECT_TRUE(freed);
}

struct TTypeNameCase {
    const char* name;
    uint8_t type;
    std::u16string instruction;
    std::string want;
};

// The engine fixture already derives from the test base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class FieldTypeNameTest : public test::EngineTest, public ::testing::WithParamInterface<TTypeNameCase> { };

TEST_P(FieldTypeNameTest, NamesTheField)
{
    auto field = NewField(GetParam().type);
    field->Text = GetParam().instruction;
    EXPECT_EQ(field->GetTypeName(), GetParam().want);
}

// Types with a name of their own ignore the instruction, so ListNum works with empty text. Other
// types show the instruction's first word. A leading blank would make that word empty, and the
// whole text is returned instead, blank included.
INSTANTIATE_TEST_SUITE_P(Cases, FieldTypeNameTest,
    ::testing::Values(TTypeNameCase { "Page", ftPage, u"PAGE", "Current Page Number" },
        TTypeNameCase { "Hyperlink", ftHyperlink, u"HYPERLINK \"x\"", "Hyperlink" },
        TTypeNameCase { "ListNum", ftListNum, u"", "List Element" },
        TTypeNameCase { "SeqByFirstWord", 12, u"SEQ Figure \\* ARABIC", "SEQ" },
        TTypeNameCase { "IndexEntryHasNoName", ftIndexEntry, u"XE \"term\"", "XE" },
        TTypeNameCase { "LeadingBlankGivesWholeText", 12, u" odd", " odd" }),
    [](const auto& info) { return std::string(info.param.name); });

struct TNumberCase {
    const char* name;
    std::u16string instruction;
    int64_t number;
    int defaultStyle;
    std::u16string want;
};

class FieldNumberResultTest : public test::EngineTest, public ::testing::WithParamInterface<TNumberCase> { };

TEST_P(FieldNumberResultTest, FormatsTheNumber)
{
    auto field = NewField(ftPage);
    field->Text = GetParam().instruction;
    EXPECT_EQ(field->FormatNumberResult(GetParam().number, GetParam().defaultStyle), GetParam().want);
}

// Style 4 is upper Roman and 255 means no default. Letters repeat after Z: 28 is 26 + 2, so the
// second letter is written twice, as BB. Case switches work on the formatted number, turning c
// into C for 3, and Upper beats Lower even when it comes second.
INSTANTIATE_TEST_SUITE_P(Cases, FieldNumberResultTest,
    ::testing::Values(TNumberCase { "Plain", u"PAGE", 12, 0, u"12" },
        TNumberCase { "DefaultStyleApplies", u"PAGE", 4, 4, u"IV" },
        TNumberCase { "UnsetDefaultIsArabic", u"PAGE", 4, 255, u"4" },
        TNumberCase { "LowerRoman", u"PAGE \\* roman", 14, 0, u"xiv" },
        TNumberCase { "UpperLetters", u"PAGE \\* ALPHABETIC", 28, 0, u"BB" },
        TNumberCase { "LowerLettersWithUpperCase", u"PAGE \\* alphabetic \\* Upper", 3, 0, u"C" },
        TNumberCase { "UpperWinsOverLower", u"PAGE \\* roman \\* Lower \\* Upper", 6, 0, u"VI" },
        TNumberCase { "ArabicBeforeRoman", u"PAGE \\* Arabic \\* ROMAN", 6, 0, u"6" }),
    [](const auto& info) { return std::string(info.param.name); });

// FirstCap and Caps also lower the remaining letters, so wORLD becomes world or World. For Caps a
// hyphen starts a new word, giving World-War, but a digit counts as part of its word, so 2nd keeps
// its small n.
TEST_F(FieldTest, CaseWords)
{
    auto field = NewField(ftTitle);
    const std::u16string text = u"the 2nd wORLD-war";
    field->Text = u"TITLE \\* FirstCap";
    EXPECT_EQ(field->ApplyCaseSwitch(text), u"The 2nd world-war");
    field->Text = u"TITLE \\* Caps";
    EXPECT_EQ(field->ApplyCaseSwitch(text), u"The 2nd World-War");
    field->Text = u"TITLE \\* Lower";
    EXPECT_EQ(field->ApplyCaseSwitch(text), u"the 2nd world-war");
    field->Text = u"TITLE";
    EXPECT_EQ(field->ApplyCaseSwitch(text), text);
}

TEST_F(FieldTest, DateResults)
{
    // The fake returns the picture, a bar and the whole day number, so the expected strings show
    // which picture was chosen: dd.MM.yyyy for a date and HH:mm for a time when the instruction
    // has none.
    TFakeDocServices services;
    auto date = NewField(ftDate);
    EXPECT_EQ(date->FormatDateResult(1033, 0), u"") << "no date, no text";
    EXPECT_EQ(date->FormatDateResult(1033, 45000.5), u"dd.MM.yyyy|45000");
    date->Text = u"DATE \\@ \"d MMMM yyyy\" \\* Upper";
    EXPECT_EQ(date->FormatDateResult(1033, 45000), u"D MMMM YYYY|45000") << "the case switch applies last";
    date->Text = u"DATE \\@ \"x\" \\@ yy.MM";
    EXPECT_EQ(date->FormatDateResult(1033, 45000), u"yy.MM|45000") << "the last picture counts";
    auto time = NewField(ftTime);
    EXPECT_EQ(time->FormatDateResult(1033, 45000), u"HH:mm|45000");
}

TEST_F(FieldTest, DateResultsOfTheEngineTakeTheLanguagesShortDate)
{
    // No fake is set up here. Day 45000 is 15 March 2023, written month first for 1033 and day
    // first for 1031.
    auto date = NewField(ftDate);
    EXPECT_EQ(date->FormatDateResult(1033, 45000), u"3/15/23");
    EXPECT_EQ(date->FormatDateResult(1031, 45000), u"15.03.23");
    EXPECT_EQ(date->FormatDateResult(1033, 0), u"") << "no date";
}

TEST_F(FieldTest, HyperlinkSwitchOnlyForReferences)
{
    auto pageRef = NewField(ftPageRef);
    pageRef->Text = u"PAGEREF _Toc1 \\h";
    EXPECT_TRUE(pageRef->HasHyperlinkSwitch());
    // The switch is compared as a whole argument, so \hx is not taken for \h.
    pageRef->Text = u"PAGEREF _Toc1 \\hx";
    EXPECT_FALSE(pageRef->HasHyperlinkSwitch());
    auto noteRef = NewField(ftNoteRef);
    noteRef->Text = u"NOTEREF n1 \\h \\f";
    EXPECT_TRUE(noteRef->HasHyperlinkSwitch());
    auto link = NewField(ftHyperlink);
    link->Text = u"HYPERLINK \\h";
    EXPECT_FALSE(link->HasHyperlinkSwitch());
}

TEST_F(FieldTest, NoteNumbersFollowTheSectionFormat)
{
    TSection section(nullptr);
    section.SetDefaults();
    auto reference = NewMark(uint8_t(mkNoteReference));
    auto text = NewMark(uint8_t(mkNoteText));
    // The partner decides the kind of note: the endnote flag is set on the text mark below, yet it
    // changes the number of the reference.
    reference->Partner = text.get();
    EXPECT_TRUE(reference->SetNoteNumber(section, 3));
    EXPECT_EQ(reference->NoteNumberText, u"3");
    // The result reports whether the displayed text changed, not whether the number was set.
    EXPECT_FALSE(reference->SetNoteNumber(section, 3)) << "same text, no change";
    text->NoteFlags = 1; // endnote: lower Roman by default
    EXPECT_TRUE(reference->SetNoteNumber(section, 3));
    EXPECT_EQ(reference->NoteNumberText, u"iii");
    section.EndnoteOptions.NumberFormat = 9;
    reference->SetNoteNumber(section, 6);
    // Symbols are repeated once the series is used up, so 6 gives a doubled dagger while
    // NoteNumber keeps the plain value.
    EXPECT_EQ(reference->NoteNumberText, u"\u2020\u2020");
    EXPECT_EQ(reference->NoteNumber, 6);
}

TEST_F(FieldTest, NoteReferencesFindTheirNote)
{
    TDoc doc(false);
    // The document owns the marks; the pointers returned stay usable while it holds them.
    TField* note = doc.AddMark(NewMark(uint8_t(mkNoteReference)));
    MakeRange(3, 4, 3, 5, note->Range);
    TField* other = doc.AddMark(NewMark(uint8_t(mkNoteReference)));
    MakeRange(3, 8, 3, 9, other->Range);
    TField* exact = doc.AddMark(NewBookmark(u"n1"));
    exact->Range = note->Range;
    TField* wider = doc.AddMark(NewBookmark(u"n2"));
    // Covers offsets 6 to 9 of paragraph 3. The character before its end is at 8, where the second
    // note reference stands.
    MakeRange(3, 6, 3, 9, wider->Range);
    TField* atStart = doc.AddMark(NewBookmark(u"n3"));
    // Spans both references but ends at offset 0 of paragraph 4, so there is no character before
    // its end in that paragraph and the lookup gives null.
    MakeRange(3, 0, 4, 0, atStart->Range);

    auto ref = NewField(ftNoteRef);
    ref->Text = u"NOTEREF n1 \\h";
    EXPECT_EQ(ref->FindReferencedNote(doc), note);
    ref->Text = u"NOTEREF \\f \"n2\"";
    EXPECT_EQ(ref->FindReferencedNote(doc), other) << "the reference before the bookmark's end";
    ref->Text = u"NOTEREF n3";
    EXPECT_EQ(ref->FindReferencedNote(doc), nullptr) << "a bookmark ending at offset 0 names no character";
    ref->Text = u"NOTEREF missing";
    EXPECT_EQ(ref->FindReferencedNote(doc), nullptr);
    ref->Text = u"NOTEREF";
    EXPECT_EQ(ref->FindReferencedNote(doc), nullptr);
}

} // namespace
} // namespace vel
