// Documents written as RTF and read back through the load method: the text and the character
// formats the reader knows come back as they were.
#include "ExportTestSupport.h"

#include "document/fields/Field.h"
#include "document/model/ModelFontServices.h"
#include "formats/import/ImportTestSupport.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TDocBuilder;
using test::TParEnd;

// Builds a sparse character format: the slots not listed keep the unset marker, so a run made with
// it changes just what the test names. That is why the runs below turn bold or italic off with an
// explicit 0 instead of leaving the slot out. A slot listed twice ends up with its last value.
TCharFormat Format(std::initializer_list<std::pair<int, int32_t>> slots)
{
    TCharFormat f = UnsetCharFormat();
    for (auto [slot, value] : slots)
        f[slot] = value;
    return f;
}

// The slots the reader reads so far, with the font resolved (nil is the default font).
std::vector<int32_t> ReadableSlots(const TPar& par, int32_t position)
{
    const TCharFormat f = par.CharFormatAt(position);
    // A source document may name no font at all, as 0 or as the unset marker, while the loaded one
    // can name the default font outright. Both are mapped to the default font's handle, or equal
    // text would compare as different.
    int32_t font = f[csFont];
    if (font == 0 || font == kUnset32)
        font = int32_t(ModelFontServices().DefaultFont());
    // The three flags are reduced to 0 or 1, so two different nonzero values count as the same;
    // size is compared as stored.
    return { font, f[csSize], f[csBold] != 0, f[csItalic] != 0, f[csUnderline] != 0 };
}

class RtfRoundTrip : public test::EngineTest { };

TEST_F(RtfRoundTrip, TextAndCharacterFormatsComeBack)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    TPar* first = build.Add(u"", TParEnd::None);
    // The formats build on each other: this run turns bold on, the next adds italic without
    // repeating bold, and the third clears both.
    test::AppendRun(*first, Format({ { csBold, 1 } }), u"Bold ");
    test::AppendRun(*first, Format({ { csItalic, 1 } }), u"bold italic");
    // Braces and the backslash are RTF syntax, so this text survives only if the writer escapes
    // them and the reader undoes it.
    test::AppendRun(*first, Format({ { csBold, 0 }, { csItalic, 0 } }), u" plain {braces} \\ back");
    test::AppendRun(*first, Format({ { csUnderline, 1 }, { csSize, 36 } }), u" big underlined");
    // The paragraph was opened without an end, so the end code has to be appended by hand once the
    // last run is in.
    first->AppendCode(pcSpecialChar, scParEnd);

    // Scripts that need different font entries and code pages, and characters beyond them.
    TPar* scripts = build.Add(u"", TParEnd::None);
    test::AppendRun(*scripts, Format({ { csSize, 20 } }),
        u"caf\u00e9 \u0416\u0438\u0437\u043d\u044c \u03b1\u03b2\u03b3 \u0141\u00f3d\u017a \u4E2D\u6587 "
        u"\U0001F600");
    scripts->AppendCode(pcSpecialChar, scParEnd);

    TPar* specials = build.Add(u"a", TParEnd::None);
    // Each special character is followed by a "b", which gives a, tab, b, line break, b, page
    // break, b. A lost or moved character therefore shows in the text comparison.
    for (char16_t special : { char16_t(scTab), char16_t(scLineBreak), char16_t(scPageBreak) }) {
        specials->AppendCode(pcSpecialChar, special);
        specials->AppendText(u"b");
    }
    specials->AppendCode(pcSpecialChar, scParEnd);

    // The mark must be in the document before the paragraph is filled, because the start and end
    // codes store its handle.
    TField* field = doc->AddMark(NewField(ftPage));
    field->Text = u"PAGE";
    TPar* withField = build.Add(u"page ", TParEnd::None);
    withField->AppendCode(pcMarkStart, field->Handle());
    // Bold is switched on inside the field and off right after it, so the comparison also covers a
    // format change at both edges of the field.
    test::AppendRun(*withField, Format({ { csBold, 1 } }), u"3");
    withField->AppendCode(pcMarkEnd, field->Handle());
    test::AppendRun(*withField, Format({ { csBold, 0 } }), u" of");
    withField->AppendCode(pcSpecialChar, scParEnd);
    build.Add(u"last");

    const std::string rtf = test::SaveToMemory(*doc, 0);
    auto loaded = test::LoadMemory(rtf, 0, true);
    ASSERT_TRUE(loaded.ok) << rtf;
    const TDoc& back = *loaded.doc;
    // This has to be fatal: the loop below uses the original's paragraph and character numbers on
    // the loaded document, which is sound only when both hold the same text.
    ASSERT_EQ(test::ParTexts(back), test::ParTexts(*doc)) << rtf;
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        const TPar& original = *doc->ParAt(p);
        // Stops one short of the character count, so the format of the paragraph's last character,
        // its end code, is not compared.
        for (int32_t i = 0; i + 1 < original.CharCount; ++i)
            EXPECT_EQ(ReadableSlots(*back.ParAt(p), i), ReadableSlots(original, i))
                << "paragraph " << p << " at " << i;
    }
}

// Every character slot but the font (compared resolved) and the character style.
std::vector<int32_t> CharSlots(const TPar& par, int32_t position)
{
    std::vector<int32_t> slots = ReadableSlots(par, position);
    const TCharFormat f = par.CharFormatAt(position);
    // Underline is already in the list as 0 or 1 from ReadableSlots, so its raw value is passed
    // over here.
    for (int slot = csStrike; slot < kCharSlotCount; ++slot)
        if (slot != csCharStyle && slot != csUnderline)
            slots.push_back(f[slot]);
    return slots;
}

// Paragraph properties that do not name document objects (lists, styles) by handle or index.
std::vector<int32_t> ParProps(const TParFormat& f)
{
    std::vector<int32_t> props;
    // The two skipped properties leave no gap in the result, so past the first of them an index in
    // a failure message is lower than the property number.
    for (int prop = 0; prop < kParPropCount; ++prop)
        if (prop != ppList && prop != ppStyle)
            props.push_back(f.Get(prop));
    return props;
}

TEST_F(RtfRoundTrip, ParagraphAndCharacterFormatsComeBack)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    TPar* a = build.Add(u"", TParEnd::None);
    test::AppendRun(
        *a, Format({ { csStrike, 1 }, { csColor, 0x0000FF }, { csHighlight, 0x00FFFF } }), u"red");
    // Each run takes back what the one before it set and adds something new, so both switching on
    // and switching off have to survive.
    test::AppendRun(*a,
        Format({ { csStrike, 0 }, { csColor, kAutoColor }, { csHighlight, kAutoColor }, { csVertPos, 1 } }),
        u"sup");
    test::AppendRun(
        *a, Format({ { csVertPos, 0 }, { csSmallCaps, 1 }, { csSpacing, 40 }, { csScale, 80 } }), u"caps");
    test::AppendRun(
        *a, Format({ { csSmallCaps, 0 }, { csSpacing, 0 }, { csScale, 100 }, { csLanguage, 1031 } }), u"de");
    a->AppendCode(pcSpecialChar, scParEnd);
    a->Format.Set(ppAlignment, 3);
    a->Format.Set(ppLeftIndent, 720);
    // Negative against a left indent of 720: a hanging first line that starts at 360.
    a->Format.Set(ppFirstIndent, -360);
    a->Format.Set(ppSpaceAfter, 120);
    TPar* b = build.Add(u"second");
    b->Format.Set(ppAlignment, 2);
    b->Format.Set(ppKeepWithNext, 1);
    b->Format.Set(ppLineSpacing, 360);
    // A marker for automatic spacing, not a distance. It has to come back as the marker and not as
    // the number of twips written beside it.
    b->Format.Set(ppSpaceBefore, kAutoSpace);
    // The property holds one integer for a whole set of tab stops, so the comparison relies on
    // equal sets giving equal integers.
    b->Format.Set(ppTabs, test::InternTabStop(2880, 2, 1));
    // Sets nothing of its own, so it fails if the formats of the second paragraph leak into it.
    build.Add(u"third");

    const std::string rtf = test::SaveToMemory(*doc, 0);
    auto loaded = test::LoadMemory(rtf, 0, true);
    ASSERT_TRUE(loaded.ok) << rtf;
    const TDoc& back = *loaded.doc;
    ASSERT_EQ(test::ParTexts(back), test::ParTexts(*doc)) << rtf;
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        const TPar& original = *doc->ParAt(p);
        EXPECT_EQ(ParProps(back.ParAt(p)->Format), ParProps(original.Format)) << "paragraph " << p << "\n"
                                                                              << rtf;
        for (int32_t i = 0; i + 1 < original.CharCount; ++i)
            EXPECT_EQ(CharSlots(*back.ParAt(p), i), CharSlots(original, i))
                << "paragraph " << p << " at " << i;
    }
}

// Waits for the reader of table rows (the rows are written, but read back as plain paragraphs).
TEST_F(RtfRoundTrip, DISABLED_TablesAndMarksComeBack)
{
    // The DISABLED_ prefix makes GoogleTest compile this test but skip it in a normal run.
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    TField* bookmark = doc->AddMark(NewBookmark(u"place"));
    TPar* first = build.Add(u"", TParEnd::None);
    first->AppendCode(pcMarkStart, bookmark->Handle());
    first->AppendText(u"before");
    first->AppendCode(pcMarkEnd, bookmark->Handle());
    first->AppendCode(pcSpecialChar, scParEnd);
    build.Cell(u"x");
    build.Cell(u"y");
    // Two cells of 1500 each. The right edges are measured from the row's start and not per cell,
    // so they are 1500 and 3000.
    TTableRow* row = build.RowEnd(2, 1500);
    build.Add(u"after");

    const std::string rtf = test::SaveToMemory(*doc, 0);
    auto loaded = test::LoadMemory(rtf, 0, true);
    ASSERT_TRUE(loaded.ok) << rtf;
    TDoc& back = *loaded.doc;
    EXPECT_EQ(test::ParTexts(back), test::ParTexts(*doc)) << rtf;
    // Paragraph 0 holds the bookmark, so paragraph 1 is the first cell, "x".
    TTableRow* backRow = back.GetRowOfPar(1);
    ASSERT_NE(backRow, nullptr) << rtf;
    ASSERT_EQ(backRow->Format.CellCount, 2);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(backRow->Format.Cells[c].Right, row->Format.Cells[c].Right);
    std::vector<std::u16string> names;
    // Entries of the mark list can be null, so each is tested before its kind is read.
    for (const auto& mark : back.Marks)
        if (mark && mark->Kind == mkBookmark)
            names.push_back(mark->Text);
    EXPECT_EQ(names, std::vector<std::u16string> { u"place" });
}

TEST_F(RtfRoundTrip, CompactTextReadsTheSame)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    // In Windows-1252 the two German letters are the bytes FC and DF; the Cyrillic letter is C6 in
    // Windows-1251. That is why a switch of font entry is expected in front of it.
    build.Add(u"Gr\u00fc\u00dfe, \u0416 and \u00e9");
    build.Add(u"second");
    TSaveSettings compact;
    compact.CompactDocument = true;
    const std::string rtf = test::SaveToMemory(*doc, 0, 0, 0, compact);
    // Paragraph ends are a backslash and a return, and 8-bit text stands raw.
    EXPECT_NE(rtf.find("Gr\xFC\xDF"
                       "e, \\f0 \xC6"),
        std::string::npos)
        << rtf;
    // The closing brace right after the return shows that nothing follows the last paragraph end.
    EXPECT_NE(rtf.find("second\\\r}"), std::string::npos) << rtf;
    auto loaded = test::LoadMemory(rtf, 0, true);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(test::ParTexts(*loaded.doc), test::ParTexts(*doc)) << rtf;
}

} // namespace
} // namespace vel
