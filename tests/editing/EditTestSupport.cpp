/*
 * Builds test documents directly in the model, writes a document out as text, and compares such
 * texts to judge undo and redo. The builders go round the editing commands, so they finish by
 * resetting or refreshing derived data themselves. The undo check sees no more than the dump
 * prints: a property missing there can be lost by an undo without a test failing. The fixture
 * keeps the document registered with the fake services while a test runs.
 */
#include "editing/EditTestSupport.h"

#include "document/fields/Field.h"
#include "document/fields/MarkRanges.h"
#include "document/layout/pageview/PageView.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/paint/view/PaintState.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "editing/lists/ListNumbering.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "support/DocBuilder.h"

#include <sstream>

namespace vel::test {

// A marker that is absent from the markup leaves its position at the default, and the two ends of
// the range are looked up independently of each other.
TMarks BuildMarked(TDoc& doc, std::u16string_view markup)
{
    TDocBuilder build(doc);
    build.Pars(markup);
    TMarks marks;
    if (build.Marked("|"))
        marks.Caret = build.Caret();
    if (build.Marked("{"))
        marks.Range.Start = build.Pos("{");
    if (build.Marked("}"))
        marks.Range.End = build.Pos("}");
    // The paragraphs have just been replaced, so table data cached for the old ones must go.
    doc.ResetTableCaches();
    doc.Caret = marks.Caret;
    return marks;
}

// The pointers handed back are not owning: the document holds the objects, so they are valid only
// while it lives and keeps them.
TRichDoc BuildRichDocument(TDoc& doc)
{
    TRichDoc rich;
    doc.Styles->EnsureBuiltInStyles();
    doc.Pars.clear();
    // Cleared along with the paragraphs, so that the counts per story match the empty list before
    // paragraphs are appended.
    doc.StoryCounts = { 0, 0, 0, 0 };
    // Needs a document that already has a section; the first one is reused and a second added
    // behind it.
    rich.First = doc.Sections.front().get();
    auto second = std::make_unique<TSection>(&doc);
    second->SetDefaults();
    second->PageSetup.LeftMargin = 2000;
    // Taken before the move below, which leaves the unique_ptr empty.
    rich.Second = second.get();
    doc.Sections.push_back(std::move(second));
    rich.Bookmark = doc.AddMark(NewBookmark(u"Marked"));
    rich.PageField = doc.AddMark(NewField(ftPage));
    rich.NoteReference = doc.AddMark(NewMark(uint8_t(mkNoteReference)));
    rich.NoteText = doc.AddMark(NewMark(uint8_t(mkNoteText)));
    // Reference and text are linked both ways, so either mark leads to the other.
    rich.NoteReference->Partner = rich.NoteText;
    rich.NoteText->Partner = rich.NoteReference;
    rich.List = doc.AddList(NewAutoList());
    // The text is a zero character followed by a full stop. It is built by count because a plain
    // literal would end at the zero.
    rich.List->Levels[0].NumberText = std::u16string(1, char16_t(0)) + u".";
    for (int i = 0; i < 3; ++i) {
        auto shape = std::make_unique<TShape>(&doc);
        shape->Props.NaturalWidth = 1440;
        shape->Props.NaturalHeight = 720;
        TShape* raw = doc.AddShape(std::move(shape));
        // Shape 0 stays inline with its default wrapping; shapes 1 and 2 get square wrapping and
        // their index as z-order.
        if (i == 0)
            rich.Inline = raw;
        else {
            raw->Props.WrapKind = wkSquare;
            raw->Props.ZOrder = i;
            (i == 1 ? rich.Floating : rich.Floating2) = raw;
        }
    }
    // A floating shape has no code of its own in the text: a mark carries its handle in DataValue.
    // The inline shape is placed by a pcShape code instead.
    TField* anchor = doc.AddMark(NewMark(uint8_t(mkShapeAnchor)));
    anchor->DataValue = rich.Floating->Handle();
    TField* anchor2 = doc.AddMark(NewMark(uint8_t(mkShapeAnchor)));
    anchor2->DataValue = rich.Floating2->Handle();

    // Fills a paragraph, then appends its closing code, so that code comes last whatever the
    // filler wrote. The defaults give an ordinary paragraph end; section breaks, cells and rows
    // pass their own code and value.
    auto add = [&](int story, auto&& fill, uint8_t code = pcSpecialChar, uint32_t value = scParEnd) {
        auto par = doc.NewPar();
        fill(*par);
        par->AppendCode(code, value);
        return doc.AppendPar(story, std::move(par));
    };
    add(stMain, [](TPar& p) {
        p.Format.Set(ppOutlineLevel, 0);
        p.AppendCode(csBold, 1);
        p.AppendText(u"Title of the document");
    });
    add(stMain, [&](TPar& p) {
        p.AppendText(u"A paragraph with a ");
        p.AppendCode(pcMarkStart, rich.Bookmark->Handle());
        p.AppendCode(csItalic, 1);
        p.AppendText(u"marked");
        p.AppendCode(csItalic, 0);
        p.AppendCode(pcMarkEnd, rich.Bookmark->Handle());
        p.AppendText(u" word, page ");
        p.AppendCode(pcMarkStart, rich.PageField->Handle());
        p.AppendText(u"1");
        p.AppendCode(pcMarkEnd, rich.PageField->Handle());
        p.AppendText(u" and a note");
        p.AppendCode(pcMarkStart, rich.NoteReference->Handle());
        // Switched on and off again within the mark, so the full stop after the reference keeps
        // the normal position.
        p.AppendCode(csVertPos, 1);
        p.AppendText(u"1");
        p.AppendCode(csVertPos, 0);
        p.AppendCode(pcMarkEnd, rich.NoteReference->Handle());
        p.AppendText(u".");
    });
    // The break carries the handle of the section it closes, here the first; what follows belongs
    // to the second.
    add(
        stMain, [](TPar& p) { p.AppendText(u"Closing the first section"); }, pcSectionBreak,
        rich.First->Handle());
    // Each cell is a single paragraph that closes with a cell end in place of a paragraph end.
    for (const char16_t* cell : { u"alpha", u"beta" })
        add(
            stMain,
            [&](TPar& p) {
                p.Format.Set(ppInTable, 1);
                p.AppendText(cell);
            },
            pcCellEnd, 0);
    // The row must be in the document before the next paragraph is added, since the row end refers
    // to it by handle. The Right values are edges, not widths: 2000 and 4000 make the second cell
    // 2000 wide.
    auto row = std::make_unique<TTableRow>();
    InitNewRowFormat(row->Format, 2);
    row->Format.Cells[0].Right = 2000;
    row->Format.Cells[1].Right = 4000;
    rich.Row = doc.AddRow(std::move(row));
    add(
        stMain, [](TPar& p) { p.Format.Set(ppInTable, 1); }, pcRowEnd, rich.Row->Handle());
    add(stMain, [&](TPar& p) {
        p.AppendText(u"Picture ");
        p.AppendCode(pcShape, rich.Inline->Handle());
        p.AppendText(u" here");
    });
    add(stMain, [&](TPar& p) {
        p.Format.SetList(rich.List->Handle());
        p.Format.Set(ppListLevel, 0);
        p.AppendText(u"Listed item");
    });
    // Start and end of each anchor stand side by side, so the marks enclose no text.
    add(stMain, [&](TPar& p) {
        p.AppendCode(pcMarkStart, anchor->Handle());
        p.AppendCode(pcMarkEnd, anchor->Handle());
        p.AppendCode(pcMarkStart, anchor2->Handle());
        p.AppendCode(pcMarkEnd, anchor2->Handle());
        p.AppendText(u"Floating shapes are anchored here");
    });
    add(stMain, [](TPar& p) { p.AppendText(u"Last paragraph of the text"); });
    add(stFootnotes, [&](TPar& p) {
        p.AppendCode(pcMarkStart, rich.NoteText->Handle());
        p.AppendText(u"The note.");
        p.AppendCode(pcMarkEnd, rich.NoteText->Handle());
    });
    // Paragraphs were appended without an editing command, so the section ranges are flagged for
    // recalculation.
    doc.SetFlag(TModeFlag::SectionRangesStale, true);
    doc.ResetTableCaches();
    // Analysis normalises the paragraphs' content, so it precedes the refresh of the mark ranges,
    // which are positions in that content.
    for (auto& par : doc.Pars)
        par->Analyze();
    RefreshMarkRanges(doc);
    // Cleared by hand, as the ranges have just been brought up to date.
    doc.SetFlag(TModeFlag::MarksStale, false);
    RenumberLists(doc);
    return rich;
}

// Not a pure read: each paragraph is analysed first, so that contents differing only in how their
// codes were arranged before normalising give the same text.
std::string DumpDoc(TDoc& doc)
{
    std::ostringstream out;
    out << "stories " << doc.StoryCounts[0] << ' ' << doc.StoryCounts[1] << ' ' << doc.StoryCounts[2] << ' '
        << doc.StoryCounts[3] << '\n';
    for (int32_t i = 0; i < doc.ParCount(); ++i) {
        TPar& par = *doc.ParAt(i);
        par.Analyze();
        out << i << " s" << doc.StoryOfPar(i) << " f";
        // Format bytes are printed in hex, each followed by a dot; the stream goes back to decimal
        // at once because the counts after them are decimal.
        for (const uint8_t b : par.Format.Bytes)
            out << std::hex << int(b) << std::dec << '.';
        out << " n" << par.CharCount << " |";
        TContentReader reader(par.Content);
        TContentItem item;
        std::u16string text;
        // Text is collected and converted in one run, since converting unit by unit would tear
        // surrogate pairs apart. It has to be flushed before a code is written, or text and codes
        // would change order.
        auto flush = [&] {
            out << Utf16ToUtf8(text);
            text.clear();
        };
        while (reader.Next(item)) {
            if (!item.IsCode) {
                text += item.Unit;
                continue;
            }
            flush();
            const TCodeEntry& e = item.Entry;
            // Attributes show code and value, and special characters the low byte of their value.
            // Codes that reach the last branch show just their number, so a change of the handle
            // they carry goes unnoticed here.
            if (IsAttributeCode(e.Code))
                out << '{' << int(e.Code) << '=' << int32_t(e.Value) << '}';
            else if (e.Code == pcSpecialChar)
                out << '<' << (e.Value & 0xFF) << '>';
            else if (e.Code == pcMarkStart || e.Code == pcMarkEnd) {
                // Marks appear by kind and text instead of handle; a handle that finds no mark
                // prints as -1:?.
                const TField* mark = MarkOfHandle(e.Value);
                out << (e.Code == pcMarkStart ? '[' : ']') << (mark ? int(mark->Kind) : -1) << ':'
                    << (mark ? Utf16ToUtf8(mark->Text) : "?");
            } else
                out << "<c" << int(e.Code) << '>';
        }
        flush();
        out << "|\n";
    }
    // Ranges are printed as stored, with no refresh here, so a range left outdated by an undo
    // shows up as a difference.
    out << "marks";
    for (const auto& mark : doc.Marks)
        out << ' ' << int(mark->Kind) << ':' << Utf16ToUtf8(mark->Text) << '@' << mark->Range.Start.Par << ','
            << mark->Range.Start.Offset << '-' << mark->Range.End.Par << ',' << mark->Range.End.Offset;
    // Handles are part of the output for sections, rows and shapes, so an undo must restore the
    // same handle, not merely an equal object.
    out << "\nsections";
    for (const auto& s : doc.Sections)
        out << ' ' << s->Handle() << '/' << int(s->SectionFormat.BreakKind) << '/' << s->PageSetup.PageWidth;
    out << "\nrows";
    for (const auto& r : doc.Rows)
        out << ' ' << r->Handle() << '/' << r->Format.CellCount;
    out << "\nshapes";
    for (const auto& s : doc.Shapes)
        out << ' ' << s->Handle() << '/' << int(s->WorkFlags) << '/' << s->Props.ZOrder;
    out << "\nlanguage " << doc.DefaultLanguage << " separators " << int(doc.NoteSeparators) << " hyphens "
        << int(doc.AutoHyphenation) << '/' << doc.HyphenationZone << " tab " << doc.DefaultTabWidth
        << " title " << Utf16ToUtf8(doc.Properties.Title) << " styles";
    // A document without a style list prints no names; for the others a change inside a style is
    // not seen, only its name.
    for (int32_t i = 0; doc.Styles && i < doc.Styles->Count(); ++i)
        out << ' ' << Utf16ToUtf8((*doc.Styles)[i].Name);
    out << "\nlists";
    // Only the first level of each list is represented.
    for (const auto& list : doc.Lists)
        out << ' ' << list->Levels[0].NumberFormat << '/' << list->Levels[0].CharFormat[csBold];
    out << "\nsection details";
    // For the header only its presence is recorded, not its content.
    for (const auto& s : doc.Sections)
        out << ' ' << s->PageSetup.LeftMargin << '/' << s->SectionFormat.ColumnCount << '/'
            << int(s->PageNumberFormat) << '/' << s->FootnoteOptions.NumberFormat << '/'
            << (s->Header ? 1 : 0);
    out << "\nrow details";
    for (const auto& r : doc.Rows)
        out << ' ' << r->Format.Cells[0].Right << '/' << r->Format.Height;
    out << "\nnotes " << doc.FootnoteRefFormat[csVertPos];
    for (const auto& mark : doc.Marks)
        if (mark->Kind == mkNoteText || mark->Kind == mkNoteReference)
            out << ' ' << int(mark->NoteFlags);
    out << '\n';
    return out.str();
}

// The services are created before the document and destroyed after it, so the document lives
// entirely within their lifetime.
void EditTest::SetUp()
{
    EngineTest::SetUp();
    services = std::make_unique<TFakeDocServices>();
    doc = NewDocWithForm();
    services->openDocs.insert(doc.get());
    services->activeDoc = doc.get();
}

void EditTest::TearDown()
{
    // Taken out of the set of open documents before it is destroyed, so the set never holds a
    // dangling pointer. The test may have released the document already.
    if (doc)
        services->openDocs.erase(doc.get());
    doc.reset();
    services.reset();
    EngineTest::TearDown();
}

THeadlessDocWindow& EditTest::Window() const
{
    // Gives the window added last, so at least one must exist.
    return *services->windows.back();
}

// The edit has to form exactly one undo step: with two, the single Undo would take back only the
// later one and the comparison would fail. The document is left in the edited state, ready for
// further checks.
std::string EditTest::CheckUndoRedo(const std::function<void()>& edit)
{
    const std::string before = DumpDoc(*doc);
    edit();
    const std::string after = DumpDoc(*doc);
    // Without this, an edit that did nothing would pass both comparisons below.
    EXPECT_NE(before, after) << "the edit changed nothing";
    Undo(*doc);
    EXPECT_EQ(before, DumpDoc(*doc)) << "Undo did not bring the document back";
    Redo(*doc);
    EXPECT_EQ(after, DumpDoc(*doc)) << "Redo did not bring the edit back";
    return after;
}

} // namespace vel::test
