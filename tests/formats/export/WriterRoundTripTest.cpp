// Documents written as RTF and as DOCX and read back through the load method: the text, the
// character and paragraph formats, tables, fields, bookmarks, notes, headers and footers come back
// as they were.
#include "ExportTestSupport.h"
#include "SavedPackage.h"

#include "document/fields/Field.h"
#include "document/fields/MarkRanges.h"
#include "document/model/ModelFontServices.h"
#include "document/pages/Section.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/TextConv.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::Format;
using test::TDocBuilder;
using test::TParEnd;

// The slots the reader reads so far, with the font resolved (nil is the default font).
std::vector<int32_t> ReadableSlots(const TPar& par, int32_t position)
{
    const TCharFormat f = par.CharFormatAt(position);
    // The unset marker and 0 both stand for no font of its own. They are replaced by the default
    // font's handle because a loaded document may name that font explicitly.
    int32_t font = f[csFont];
    if (font == 0 || font == kUnset32)
        font = int32_t(ModelFontServices().DefaultFont());
    return { font, f[csSize], f[csBold] != 0, f[csItalic] != 0, f[csUnderline] != 0 };
}

// The writers by format code: 0 RTF, 2 DOCX.
class WriterRoundTrip : public test::EngineTest, public ::testing::WithParamInterface<int32_t> {
protected:
    // Saves the document in the format and loads what was written.
    test::TLoaded SaveAndLoad(TDoc& doc)
    {
        // The bytes are kept in the fixture so that Written can show them after a failure. The
        // parameter serves both as the format to write and as the format to read.
        saved = test::SaveToMemory(doc, GetParam());
        return test::LoadMemory(saved, GetParam(), true);
    }
    // What a failure shows: the RTF, or the main part of the DOCX.
    std::string Written() const
    {
        // A DOCX file is a zip archive and unreadable in a message, so its document part is
        // unpacked first. Call this after SaveAndLoad, because before that there is nothing stored
        // to show.
        return GetParam() == 2 ? test::TSavedPackage(saved).Part("word/document.xml") : saved;
    }
    std::string saved;
};

// For checks on RTF details that have no counterpart in the other formats, so it takes no
// parameter.
class RtfRoundTrip : public test::EngineTest { };

// The empty field (Ctrl+F9: no instruction yet, a blank result) read from a file and saved as RTF,
// DOC and DOCX comes back as the empty field, between the same words.
class EmptyFieldRoundTrip : public test::EngineTest, public ::testing::WithParamInterface<int32_t> { };

TEST_P(EmptyFieldRoundTrip, StaysAnEmptyField)
{
    // Lists the field marks of a document. A field of type 0 gives its instruction text and one of
    // another type gives "type" and the number, so a field that turned into a known kind is named
    // in the failure message.
    auto emptyFields = [](const TDoc& doc) {
        std::vector<std::u16string> found;
        for (const auto& mark : doc.Marks)
            if (mark && mark->Kind == mkField)
                found.push_back(mark->FieldType == 0
                        ? mark->Text
                        : u"type " + Utf8ToUtf16(std::to_string(mark->FieldType)));
        return found;
    };
    const auto source = temp / "empty-field.rtf";
    test::WriteBytes(source, "{\\rtf1\\ansi Before {\\field{\\*\\fldinst }{\\fldrslt }}after\\par}");
    test::TLoaded read = test::LoadFile(source);
    ASSERT_TRUE(read.ok);
    // One field of type 0 with no instruction. Fatal, because the save below proves nothing if the
    // reader did not produce the empty field in the first place.
    ASSERT_EQ(emptyFields(*read.doc), std::vector<std::u16string>({ u"" }));
    const std::vector<std::string> text = test::ParTexts(*read.doc);
    // The first blank belongs to "Before" and the second is the field's result; <2> stands for the
    // paragraph end.
    EXPECT_EQ(text, std::vector<std::string>({ "Before  after<2>" }));

    // The file is loaded again without naming a format, and the format the loader settles on is
    // compared with the one saved, so the extension has to agree with the parameter.
    const auto saved = temp
        / (std::string("saved.")
            + (GetParam() == 0        ? "rtf"
                    : GetParam() == 1 ? "doc"
                                      : "docx"));
    ASSERT_EQ(test::SaveToFile(*read.doc, saved, GetParam()), srOk);
    test::TLoaded back = test::LoadFile(saved);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.options.Format, GetParam());
    EXPECT_EQ(emptyFields(*back.doc), std::vector<std::u16string>({ u"" }));
    EXPECT_EQ(test::ParTexts(*back.doc), text);
    // The text comparison above does not place the marks, so the story is compared with its codes
    // as well.
    EXPECT_EQ(test::DescribeStory(*back.doc, stMain), test::DescribeStory(*read.doc, stMain));
}

// Manager, company and category of an RTF file's information group reach the document and come back
// from each format it is saved in.
class SummaryRoundTrip : public test::EngineTest, public ::testing::WithParamInterface<int32_t> { };

TEST_P(SummaryRoundTrip, ManagerCompanyAndCategoryComeBack)
{
    // Joins the three properties with bars, so that one swapped with another or lost shows at a
    // glance in the message.
    auto summary = [](const TDoc& doc) {
        const TDocProperties& p = doc.Properties;
        return Utf16ToUtf8(p.Manager) + "|" + Utf16ToUtf8(p.Company) + "|" + Utf16ToUtf8(p.Category);
    };
    const auto source = temp / "summary.rtf";
    test::WriteBytes(source,
        "{\\rtf1\\ansi{\\info{\\title Plan}{\\*\\manager Ann Boss}{\\*\\company Velmoria "
        "Works}{\\*\\category Reports}}\\pard text\\par}");
    test::TLoaded read = test::LoadFile(source);
    ASSERT_TRUE(read.ok);
    // Checks the reading of the hand-written file on its own, so that a later failure points to
    // the save or to the second load.
    ASSERT_EQ(summary(*read.doc), "Ann Boss|Velmoria Works|Reports");
    // The extension follows the format code, since the loader below is not told which format to
    // expect.
    const auto saved = temp
        / (std::string("saved.")
            + (GetParam() == 0        ? "rtf"
                    : GetParam() == 1 ? "doc"
                                      : "docx"));
    ASSERT_EQ(test::SaveToFile(*read.doc, saved, GetParam()), srOk);
    test::TLoaded back = test::LoadFile(saved);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(summary(*back.doc), "Ann Boss|Velmoria Works|Reports");
}

// These two suites also cover code 1, DOC, which the larger round trips further down leave out.
INSTANTIATE_TEST_SUITE_P(Formats, EmptyFieldRoundTrip, ::testing::Values(0, 1, 2), [](const auto& info) {
    return info.param == 0 ? "Rtf" : info.param == 1 ? "Doc" : "Docx";
});
INSTANTIATE_TEST_SUITE_P(Formats, SummaryRoundTrip, ::testing::Values(0, 1, 2), [](const auto& info) {
    return info.param == 0 ? "Rtf" : info.param == 1 ? "Doc" : "Docx";
});

TEST_P(WriterRoundTrip, TextAndCharacterFormatsComeBack)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    TPar* first = &build.Par(u"", { .end = TParEnd::None });
    test::AppendRun(*first, Format({ { csBold, 1 } }), u"Bold ");
    // Only italic is named, so bold stays on from the run before and the text is both.
    test::AppendRun(*first, Format({ { csItalic, 1 } }), u"bold italic");
    // Holds the characters that are syntax in RTF; in the DOCX they are ordinary text.
    test::AppendRun(*first, Format({ { csBold, 0 }, { csItalic, 0 } }), u" plain {braces} \\ back");
    test::AppendRun(*first, Format({ { csUnderline, 1 }, { csSize, 36 } }), u" big underlined");
    first->AppendCode(pcSpecialChar, scParEnd);

    // Scripts that need different font entries and code pages, and characters beyond them.
    TPar* scripts = &build.Par(u"", { .end = TParEnd::None });
    // Mixes Western, Cyrillic, Greek, Central European and Chinese text. The last character lies
    // beyond the 16-bit range and takes two UTF-16 units, which must stay together.
    test::AppendRun(*scripts, Format({ { csSize, 20 } }),
        u"caf\u00e9 \u0416\u0438\u0437\u043d\u044c \u03b1\u03b2\u03b3 \u0141\u00f3d\u017a \u4E2D\u6587 "
        u"\U0001F600");
    scripts->AppendCode(pcSpecialChar, scParEnd);

    TPar* specials = &build.Par(u"a", { .end = TParEnd::None });
    for (char16_t special : { char16_t(scTab), char16_t(scLineBreak), char16_t(scPageBreak) }) {
        // The codes go in one at a time between letters, so a swapped or dropped one changes the
        // paragraph's text.
        specials->AppendCode(pcSpecialChar, special);
        specials->AppendText(u"b");
    }
    specials->AppendCode(pcSpecialChar, scParEnd);

    TField* field = doc->AddMark(NewField(ftPage));
    field->Text = u"PAGE";
    TPar* withField = &build.Par(u"page ", { .end = TParEnd::None });
    // The codes on both sides of the result hold the handle that the document gave the mark when
    // it was added.
    withField->AppendCode(pcMarkStart, field->Handle());
    test::AppendRun(*withField, Format({ { csBold, 1 } }), u"3");
    withField->AppendCode(pcMarkEnd, field->Handle());
    test::AppendRun(*withField, Format({ { csBold, 0 } }), u" of");
    withField->AppendCode(pcSpecialChar, scParEnd);
    build.Par(u"last");

    // Written shows what this call stored, so the order of these two lines matters.
    auto loaded = SaveAndLoad(*doc);
    const std::string written = Written();
    ASSERT_TRUE(loaded.ok) << written;
    const TDoc& back = *loaded.doc;
    // Stops the test on a difference, because the positions used in the loop below would no longer
    // point to the same characters.
    ASSERT_EQ(test::ParTexts(back), test::ParTexts(*doc)) << written;
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        const TPar& original = *doc->ParAt(p);
        // The last character, the paragraph end, is left out of the comparison.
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
    // Starts after the slots that ReadableSlots has already delivered. Underline is skipped
    // because it is already there as a flag.
    for (int slot = csStrike; slot < kCharSlotCount; ++slot)
        if (slot != csCharStyle && slot != csUnderline)
            slots.push_back(f[slot]);
    return slots;
}

// Paragraph properties that do not name document objects (lists, styles) by handle or index.
std::vector<int32_t> ParProps(const TParFormat& f)
{
    std::vector<int32_t> props;
    // Goes by property number, so a property added to the model later is compared without a change
    // here.
    for (int prop = 0; prop < kParPropCount; ++prop)
        if (prop != ppList && prop != ppStyle)
            props.push_back(f.Get(prop));
    return props;
}

TEST_P(WriterRoundTrip, ParagraphAndCharacterFormatsComeBack)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    TPar* a = &build.Par(u"", { .end = TParEnd::None });
    test::AppendRun(
        *a, Format({ { csStrike, 1 }, { csColor, 0x0000FF }, { csHighlight, 0x00FFFF } }), u"red");
    // Colour and highlight go back to the automatic value, which has to return as that value and
    // not as an actual colour.
    test::AppendRun(*a,
        Format({ { csStrike, 0 }, { csColor, kAutoColor }, { csHighlight, kAutoColor }, { csVertPos, 1 } }),
        u"sup");
    test::AppendRun(
        *a, Format({ { csVertPos, 0 }, { csSmallCaps, 1 }, { csSpacing, 40 }, { csScale, 80 } }), u"caps");
    // 1031 is the Windows language number for German. Spacing and scale go back to 0 and 100,
    // their neutral values, in the same run.
    test::AppendRun(
        *a, Format({ { csSmallCaps, 0 }, { csSpacing, 0 }, { csScale, 100 }, { csLanguage, 1031 } }), u"de");
    a->AppendCode(pcSpecialChar, scParEnd);
    // Paragraph properties can be set after the text and its end code; they belong to the
    // paragraph and not to a position in it.
    a->Format.Set(ppAlignment, 3);
    a->Format.Set(ppLeftIndent, 720);
    a->Format.Set(ppFirstIndent, -360);
    a->Format.Set(ppSpaceAfter, 120);
    TPar* b = &build.Par(u"second");
    b->Format.Set(ppAlignment, 2);
    b->Format.Set(ppKeepWithNext, 1);
    b->Format.Set(ppLineSpacing, 360);
    // The automatic marker has to return as such: a file may hold a distance next to it, and
    // reading that number instead would fail here.
    b->Format.Set(ppSpaceBefore, kAutoSpace);
    // Tab stops are stored as one integer for the set, so this is compared like the other
    // properties, by value.
    b->Format.Set(ppTabs, test::InternTabStop(2880, 2, 1));
    // A paragraph without settings after one with many: properties that the reader carries over by
    // mistake show up here.
    build.Par(u"third");

    auto loaded = SaveAndLoad(*doc);
    const std::string written = Written();
    ASSERT_TRUE(loaded.ok) << written;
    const TDoc& back = *loaded.doc;
    ASSERT_EQ(test::ParTexts(back), test::ParTexts(*doc)) << written;
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        const TPar& original = *doc->ParAt(p);
        // The whole output goes into the message, because a list of bare numbers does not tell
        // which words were written.
        EXPECT_EQ(ParProps(back.ParAt(p)->Format), ParProps(original.Format)) << "paragraph " << p << "\n"
                                                                              << written;
        for (int32_t i = 0; i + 1 < original.CharCount; ++i)
            EXPECT_EQ(CharSlots(*back.ParAt(p), i), CharSlots(original, i))
                << "paragraph " << p << " at " << i;
    }
}

// Puts a mark around new text at the end of a paragraph. The document takes the mark first, since
// the codes need its handle, and owns it afterwards. The returned pointer lets the caller fill in
// the instruction later: the paragraph holds only the handle.
TField* AddMarkAround(TDoc& doc, TPar& par, std::unique_ptr<TField> mark, std::u16string_view text)
{
    TField* added = doc.AddMark(std::move(mark));
    par.AppendCode(pcMarkStart, added->Handle());
    par.AppendText(text);
    par.AppendCode(pcMarkEnd, added->Handle());
    return added;
}

TBorderSide Single(int32_t width, int32_t colour)
{
    // The empty braces clear the fields that are not set below, so two sides made with the same
    // values compare equal.
    TBorderSide side {};
    side.Style = 1;
    side.Width = width;
    side.Colour = colour;
    return side;
}

// The row values that a read-write-read keeps: edges, margins, widths, merging and borders.
std::vector<int32_t> RowValues(const TRowFormat& f)
{
    // Flattens a row into numbers: twelve for the row, then for each cell five of its own followed
    // by three for each border side. With that layout an index in a failure message can be traced
    // back to its value.
    std::vector<int32_t> values { f.Align, f.Left, f.Height, f.WidthPct, f.Margins[0], f.Margins[1],
        f.Margins[2], f.Margins[3], f.BackColor, f.CellCount, f.HeaderRow, f.CantSplit };
    for (int32_t c = 0; c < UsableCellCount(f); ++c) {
        const TCellFormat& cell = f.Cells[c];
        values.insert(
            values.end(), { cell.Right, cell.MergeFirst, cell.Merged, cell.VAlign, cell.BackColor });
        // The width of a side without a border has no meaning and may differ after loading, so it
        // counts as 0.
        for (const TBorderSide& side : cell.Borders)
            values.insert(
                values.end(), { side.Style, side.Style == kNoBorderStyle ? 0 : side.Width, side.Colour });
    }
    return values;
}

std::vector<std::vector<int32_t>> AllRows(TDoc& doc)
{
    std::vector<std::vector<int32_t>> rows;
    // A row is recognised by the paragraph whose last character is the row end. There is one for
    // each row, so each row is taken once and in document order.
    for (int32_t p = 0; p < doc.ParCount(); ++p)
        if (doc.ParAt(p)->GetLastChar() == scRowEnd)
            rows.push_back(RowValues(doc.GetRowOfPar(p)->Format));
    return rows;
}

std::vector<std::u16string> MarkTexts(const TDoc& doc, int kind)
{
    std::vector<std::u16string> texts;
    // Keeps the order of the document's mark list, so the comparison also fails when marks come
    // back in a different order. Null entries are skipped.
    for (const auto& mark : doc.Marks)
        if (mark && mark->Kind == kind)
            texts.push_back(mark->Text);
    return texts;
}

// Tables with merged cells, borders and widths, notes, fields, bookmarks and headers and footers
// read back as they were.
TEST_P(WriterRoundTrip, TablesAndMarksComeBack)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    TPar* first = &build.Par(u"", { .end = TParEnd::None });
    AddMarkAround(*doc, *first, NewBookmark(u"place"), u"before");
    first->AppendCode(pcSpecialChar, scParEnd);

    build.Cell(u"x");
    build.Cell(u"y");
    // The pointers to both rows are kept and the formats filled in afterwards, so one loop can
    // give them the same edges and borders.
    TTableRow* row1 = build.RowEnd(2, 1500);
    build.Cell(u"");
    build.Cell(u"z");
    TTableRow* row2 = build.RowEnd(2, 1500);
    for (TTableRow* row : { row1, row2 }) {
        TRowFormat& f = row->Format;
        f.Left = -108;
        f.WidthPct = 0;
        // RowEnd made two equal cells; moving the second edge to 4000 leaves them with different
        // widths, so swapped or evened-out widths are noticed.
        f.Cells[1].Right = 4000;
        for (int c = 0; c < 2; ++c) {
            // The top and bottom borders differ in width and colour, so the line between the two
            // rows has two descriptions, and each must stay with its own row.
            f.Cells[c].Borders[bsTop] = Single(10, 0x0000FF);
            f.Cells[c].Borders[bsBottom] = Single(30, kAutoColor);
            // Only the style is set, since RowValues ignores the width of a side without a border.
            f.Cells[c].Borders[bsLeft].Style = kNoBorderStyle;
            f.Cells[c].Borders[bsRight] = Single(10, kAutoColor);
        }
    }
    // The first column is merged down both rows. The upper cell is marked as the first and as
    // merged, the lower one only as merged, and it was built empty.
    row1->Format.Cells[0].MergeFirst = 1;
    row1->Format.Cells[0].Merged = 1;
    row2->Format.Cells[0].Merged = 1;
    row2->Format.Cells[1].VAlign = 2;

    TPar* links = &build.Par(u"see ", { .end = TParEnd::None });
    TField* link = AddMarkAround(*doc, *links, NewField(ftHyperlink), u"link");
    // The instruction has quotes, a blank inside an argument and a backslash switch, so it tests
    // the escaping of both formats.
    link->Text = u"HYPERLINK \"http://example.com/a b\" \\l \"part\"";
    links->AppendText(u" page ");
    TField* page = AddMarkAround(*doc, *links, NewField(ftPage), u"7");
    // The switch is part of the text that must come back unchanged, because MarkTexts compares
    // whole instructions.
    page->Text = u"PAGE \\* MERGEFORMAT";
    links->AppendCode(pcSpecialChar, scParEnd);

    // A footnote and an endnote with their texts in stories 1 and 2.
    TPar* notes = &build.Par(u"noted", { .end = TParEnd::None });
    // Remembers the two references, footnote first, so that the second loop can pair each with its
    // note text.
    std::vector<TField*> references;
    for (bool endnote : { false, true }) {
        TField* reference = doc->AddMark(NewMark(uint8_t(mkNoteReference)));
        // The flag goes with the automatic number code between the marks: the text holds a
        // placeholder and no digits.
        reference->MarkFlags = mfAutoNumbered;
        notes->AppendCode(pcMarkStart, reference->Handle());
        notes->AppendCode(pcSpecialChar, scAutoNoteNumber);
        notes->AppendCode(pcMarkEnd, reference->Handle());
        notes->AppendText(endnote ? u" two" : u" one");
        references.push_back(reference);
    }
    notes->AppendCode(pcSpecialChar, scParEnd);
    build.Par(u"after");
    for (bool endnote : { false, true }) {
        TField* reference = references[endnote ? 1 : 0];
        TField* text = doc->AddMark(NewMark(uint8_t(mkNoteText)));
        text->NoteFlags = endnote ? 1 : 0;
        // The link is made in both directions; the check at the end counts a reference only if its
        // partner points back to it.
        text->Partner = reference;
        reference->Partner = text;
        TPar* par = &build.Par(u"", { .story = endnote ? stEndnotes : stFootnotes, .end = TParEnd::None });
        // The note text mark encloses the whole paragraph, its end code included, and the mark for
        // the number sits inside it at the front. The nesting matters because the stories are
        // compared with their codes.
        par->AppendCode(pcMarkStart, text->Handle());
        TField* number = doc->AddMark(NewMark(uint8_t(mkNoteNumber)));
        par->AppendCode(pcMarkStart, number->Handle());
        par->AppendCode(pcSpecialChar, scAutoNoteNumber);
        par->AppendCode(pcMarkEnd, number->Handle());
        par->AppendText(endnote ? u" endnote text" : u" footnote text");
        par->AppendCode(pcSpecialChar, scParEnd);
        par->AppendCode(pcMarkEnd, text->Handle());
    }
    // A header and a footer of the only section.
    TSection& section = *doc->Sections.front();
    // Goes through two members of the section by pointer to member, so the header and the footer
    // are built by the same lines.
    for (TField* TSection::*slot : { &TSection::Header, &TSection::Footer }) {
        TField* mark = doc->AddMark(NewMark(uint8_t(mkHeaderFooter)));
        TPar* par = &build.Par(u"", { .story = stHeadersFooters, .end = TParEnd::None });
        par->AppendCode(pcMarkStart, mark->Handle());
        par->AppendText(slot == &TSection::Header ? u"Head" : u"Foot");
        // The paragraph end comes before the end of the mark, so the mark covers a complete
        // paragraph.
        par->AppendCode(pcSpecialChar, scParEnd);
        par->AppendCode(pcMarkEnd, mark->Handle());
        section.*slot = mark;
    }
    // Called once all the mark codes are in place, because codes added later would not be
    // reflected in the ranges.
    RefreshMarkRanges(*doc);

    auto loaded = SaveAndLoad(*doc);
    const std::string written = Written();
    ASSERT_TRUE(loaded.ok) << written;
    TDoc& back = *loaded.doc;
    // Goes through each story in turn, so notes, headers and footers are compared as strictly as
    // the main text, and the message tells which one differs.
    for (int story = stMain; story < kStoryCount; ++story) {
        EXPECT_EQ(test::DescribeStory(back, story), test::DescribeStory(*doc, story))
            << "story " << story << "\n"
            << written;
    }
    EXPECT_EQ(AllRows(back), AllRows(*doc)) << written;
    // The casts give the two mark kinds one type, which the braced list needs.
    for (int kind : { int(mkBookmark), int(mkField) })
        EXPECT_EQ(MarkTexts(back, kind), MarkTexts(*doc, kind)) << written;
    const TSection& backSection = *back.Sections.front();
    // Fatal for both slots, because the next checks read through the pointers.
    ASSERT_NE(backSection.Header, nullptr) << written;
    ASSERT_NE(backSection.Footer, nullptr) << written;
    // The brackets are the start and end of the mark with its kind letter H, and <2> is the
    // paragraph end inside it.
    EXPECT_EQ(test::Describe(*back.ParAt(backSection.Header->Range.Start.Par)), "[HHead<2>]H");
    EXPECT_EQ(test::Describe(*back.ParAt(backSection.Footer->Range.Start.Par)), "[HFoot<2>]H");
    std::vector<uint8_t> partners;
    // Collects the note kind only from references whose partner points back, so a broken link
    // shortens the list instead of going unnoticed.
    for (const auto& mark : back.Marks)
        if (mark->Kind == mkNoteReference && mark->Partner && mark->Partner->Partner == mark.get())
            partners.push_back(mark->Partner->NoteFlags);
    // 0 is the footnote and 1 the endnote, in the order in which they were referred to.
    EXPECT_EQ(partners, (std::vector<uint8_t> { 0, 1 }));
}

INSTANTIATE_TEST_SUITE_P(Formats, WriterRoundTrip, ::testing::Values(0, 2),
    [](const auto& info) { return std::string(info.param == 2 ? "Docx" : "Rtf"); });

TEST_F(RtfRoundTrip, CompactTextReadsTheSame)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    // The bytes searched for below are these letters in two code pages: FC and DF in the Western
    // one, C6 in the Cyrillic one. The switch to another font entry has to stand between them.
    build.Par(u"Gr\u00fc\u00dfe, \u0416 and \u00e9");
    build.Par(u"second");
    TSaveSettings compact;
    compact.CompactDocument = true;
    const std::string rtf = test::SaveToMemory(*doc, 0, 0, 0, compact);
    // Paragraph ends are a backslash and a return, and 8-bit text stands raw.
    EXPECT_NE(rtf.find("Gr\xFC\xDF"
                       "e, \\f0 \xC6"),
        std::string::npos)
        << rtf;
    // In compact form the last paragraph end is followed directly by the brace that closes the
    // file.
    EXPECT_NE(rtf.find("second\\\r}"), std::string::npos) << rtf;
    auto loaded = test::LoadMemory(rtf, 0, true);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(test::ParTexts(*loaded.doc), test::ParTexts(*doc)) << rtf;
}

// A font that names no character set, with the punctuation every Windows code page holds (dashes,
// bullet, daggers, per mille, trade mark, single guillemets): saved again it has the one Western
// entry, and the text reads back the same.
TEST_F(RtfRoundTrip, FontWithoutCharacterSetStaysWestern)
{
    const std::filesystem::path source = temp / "plain.rtf";
    // The font entry has no character set word. After \endash and its like the first blank only
    // ends the control word and the second is text; the hexadecimal bytes are Windows-1252
    // punctuation, from 86, the dagger, to 82, the low quotation mark.
    test::WriteBytes(source,
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 "
        "a \\endash  b \\emdash  c \\bullet  d\\'86\\'87\\'89\\'99\\'8b\\'9b\\'82 "
        "caf\\'e9\\par}");
    auto original = test::LoadFile(source);
    ASSERT_TRUE(original.ok);
    const std::filesystem::path saved = temp / "saved.rtf";
    ASSERT_EQ(test::SaveToFile(*original.doc, saved, 0), srOk);
    const std::string rtf = test::ReadAll(saved);
    const size_t table = rtf.find("{\\fonttbl");
    const size_t tableEnd = rtf.find("{\\colortbl", table);
    // Covers both searches: if the font table is not found, the second search starts at npos and
    // fails too.
    ASSERT_NE(tableEnd, std::string::npos) << rtf;
    const std::string fonts = rtf.substr(table, tableEnd - table);
    EXPECT_NE(fonts.find("{\\f0\\fcharset0 Liberation Serif;}"), std::string::npos) << fonts;
    // Searches again from just behind the first hit; finding nothing means that the font has a
    // single entry.
    EXPECT_EQ(fonts.find("Liberation Serif", fonts.find("Liberation Serif") + 1), std::string::npos) << fonts;
    auto reread = test::LoadFile(saved);
    ASSERT_TRUE(reread.ok);
    EXPECT_EQ(test::ParTexts(*reread.doc), test::ParTexts(*original.doc)) << rtf;
    // The comparison above would pass if both loads went wrong in the same way, so the first load
    // is also held against the expected characters.
    EXPECT_NE(test::ParTexts(*original.doc)
                  .front()
                  .find("a \u2013 b \u2014 c \u2022 d\u2020\u2021\u2030\u2122\u2039\u203a\u201a caf\u00e9"),
        std::string::npos);
}

// A file from another program whose first section has an empty footer: saved as RTF and opened
// again, every story and every section's header and footer slots are as they were.
TEST_F(RtfRoundTrip, EmptyFirstSectionFooterOfAFileStays)
{
    // Describes each section by six signs, x for a slot in use and - for an empty one. A section
    // with just an ordinary footer gives ---x--.
    const auto slots = [](const TDoc& doc) {
        std::vector<std::string> described;
        for (const auto& section : doc.Sections) {
            std::string used;
            for (const TField* slot : { section->EvenHeader, section->Header, section->EvenFooter,
                     section->Footer, section->FirstHeader, section->FirstFooter })
                used += slot ? 'x' : '-';
            described.push_back(used);
        }
        return described;
    };
    auto original = test::LoadFile(test::CorpusDir() / "libreoffice/rtf/0_level_headers.rtf");
    ASSERT_TRUE(original.ok);
    // Makes sure that the file still offers the case under test: the footer slot has to be filled
    // even though the footer is empty.
    ASSERT_NE(original.doc->Sections.front()->Footer, nullptr);
    const std::filesystem::path saved = temp / "saved.rtf";
    ASSERT_EQ(test::SaveToFile(*original.doc, saved, 0), srOk);
    auto reread = test::LoadFile(saved);
    ASSERT_TRUE(reread.ok);
    EXPECT_EQ(reread.doc->ParCount(), original.doc->ParCount());
    for (int story = 0; story < 4; ++story)
        EXPECT_EQ(test::DescribeStory(*reread.doc, story), test::DescribeStory(*original.doc, story))
            << "story " << story;
    // An empty footer adds little to the stories, so the slots are compared separately to see that
    // it is still attached to its section.
    EXPECT_EQ(slots(*reread.doc), slots(*original.doc));
}

// The document's hyphenation settings, read from an RTF file, written in each format and read back.
struct THyphSettingsCase {
    // Becomes the end of the test's name, so it has to be unique among the cases and made of
    // letters, digits or underscores.
    const char* name;
    const char* words; // the RTF document words
    // The values expected after loading, in the order in which the test's settings function lists
    // them.
    int32_t automatic, capitals, zone, consecutive;
};

std::string HyphSettingsCaseName(const ::testing::TestParamInfo<std::tuple<int32_t, THyphSettingsCase>>& info)
{
    // Puts the format in front of the case name, as in RtfDefaults or DocxNoZone, which keeps the
    // combined names unique.
    const int32_t format = std::get<0>(info.param);
    return std::string(format == 0 ? "Rtf" : format == 1 ? "Doc" : "Docx") + std::get<1>(info.param).name;
}

class HyphenationSettingsRoundTrip
    : public test::EngineTest,
      public ::testing::WithParamInterface<std::tuple<int32_t, THyphSettingsCase>> { };

TEST_P(HyphenationSettingsRoundTrip, ComeBackAsRead)
{
    const auto& [format, c] = GetParam();
    // The words under test go in front of the first paragraph, where document settings belong. An
    // empty string leaves a file that says nothing about hyphenation.
    const std::string rtf = std::string("{\\rtf1\\ansi") + c.words + "\\pard Hyphenated text.\\par}";
    test::TLoaded read = test::LoadMemory(rtf, 0, true);
    ASSERT_TRUE(read.ok);
    const std::vector<int32_t> expected { c.automatic, c.capitals, c.zone, c.consecutive };
    const auto settings = [](const TDoc& doc) {
        return std::vector<int32_t> { doc.AutoHyphenation, doc.HyphenateCapitals, doc.HyphenationZone,
            doc.ConsecutiveHyphenLimit };
    };
    // Checked before saving, so that a failure here is one of the RTF reader and not of the format
    // under test.
    ASSERT_EQ(settings(*read.doc), expected);
    const std::string saved = test::SaveToMemory(*read.doc, format);
    test::TLoaded back = test::LoadMemory(saved, format, true);
    ASSERT_TRUE(back.ok);
    // Compared with the fixed values and not with the first document, so both loads are held to
    // the same standard.
    EXPECT_EQ(settings(*back.doc), expected);
}

// Three formats with three cases each make nine tests. The first case shows that a file without
// these words has a zone of 360, so the last one, with an explicit 0, fails if a format drops the
// zero and the default takes its place.
INSTANTIATE_TEST_SUITE_P(Formats, HyphenationSettingsRoundTrip,
    ::testing::Combine(::testing::Values(0, 1, 2),
        ::testing::Values(THyphSettingsCase { "Defaults", "", 0, 1, 360, 0 },
            THyphSettingsCase { "AllSet", "\\hyphauto1\\hyphcaps0\\hyphhotz425\\hyphconsec2", 1, 0, 425, 2 },
            THyphSettingsCase { "NoZone", "\\hyphauto1\\hyphhotz0", 1, 1, 0, 0 })),
    HyphSettingsCaseName);

} // namespace
} // namespace vel
