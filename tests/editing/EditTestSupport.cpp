#include "editing/EditTestSupport.h"

#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "document/sections/Section.h"
#include "document/tables/TableRow.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"

#include <sstream>

namespace vel::test {

TMarks BuildMarked(TDoc& doc, std::u16string_view text)
{
    TMarks marks;
    doc.Pars.clear();
    doc.StoryCounts = { 0, 0, 0, 0 };
    int32_t par = 0;
    int32_t offset = 0;
    std::u16string run;
    auto flush = [&](bool end) {
        if (!end)
            return;
        auto p = doc.NewPar();
        p->AppendText(run);
        p->AppendCode(pcSpecialChar, scParEnd);
        doc.AppendPar(stMain, std::move(p));
        run.clear();
        ++par;
        offset = 0;
    };
    for (const char16_t c : text) {
        switch (c) {
        case u'|':
            marks.Caret = { par, offset, 0, 0 };
            break;
        case u'{':
            marks.Range.Start = { par, offset, 0, 0 };
            break;
        case u'}':
            marks.Range.End = { par, offset, 0, 0 };
            break;
        case u'\n':
            flush(true);
            break;
        default:
            run += c;
            ++offset;
            break;
        }
    }
    if (!run.empty() || par == 0)
        flush(true);
    doc.ResetTableCaches();
    doc.Caret = marks.Caret;
    return marks;
}

std::string DumpDoc(TDoc& doc)
{
    std::ostringstream out;
    out << "stories " << doc.StoryCounts[0] << ' ' << doc.StoryCounts[1] << ' ' << doc.StoryCounts[2] << ' '
        << doc.StoryCounts[3] << '\n';
    for (int32_t i = 0; i < doc.ParCount(); ++i) {
        TPar& par = *doc.ParAt(i);
        par.Analyze();
        out << i << " s" << doc.StoryOfPar(i) << " f";
        for (const uint8_t b : par.Format.Bytes)
            out << std::hex << int(b) << std::dec << '.';
        out << " n" << par.CharCount << " |";
        TContentReader reader(par.Content);
        TContentItem item;
        std::u16string text;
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
            if (IsAttributeCode(e.Code))
                out << '{' << int(e.Code) << '=' << int32_t(e.Value) << '}';
            else if (e.Code == pcSpecialChar)
                out << '<' << (e.Value & 0xFF) << '>';
            else if (e.Code == pcMarkStart || e.Code == pcMarkEnd) {
                const TField* mark = MarkOfHandle(e.Value);
                out << (e.Code == pcMarkStart ? '[' : ']') << (mark ? int(mark->Kind) : -1) << ':'
                    << (mark ? Utf16ToUtf8(mark->Text) : "?");
            } else
                out << "<c" << int(e.Code) << '>';
        }
        flush();
        out << "|\n";
    }
    out << "marks";
    for (const auto& mark : doc.Marks)
        out << ' ' << int(mark->Kind) << ':' << Utf16ToUtf8(mark->Text) << '@' << mark->Range.Start.Par << ','
            << mark->Range.Start.Offset << '-' << mark->Range.End.Par << ',' << mark->Range.End.Offset;
    out << "\nsections";
    for (const auto& s : doc.Sections)
        out << ' ' << s->Handle() << '/' << int(s->SectionFormat.BreakKind) << '/' << s->PageSetup.PageWidth;
    out << "\nrows";
    for (const auto& r : doc.Rows)
        out << ' ' << r->Handle() << '/' << r->Format.CellCount;
    out << "\nshapes";
    for (const auto& s : doc.Shapes)
        out << ' ' << s->Handle() << '/' << int(s->WorkFlags) << '/' << s->Props.ZOrder;
    out << "\nlanguage " << doc.DefaultLanguage << " separators " << int(doc.NoteSeparators) << '\n';
    return out.str();
}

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
    if (doc)
        services->openDocs.erase(doc.get());
    doc.reset();
    services.reset();
    EngineTest::TearDown();
}

THeadlessDocWindow& EditTest::Window() const
{
    return *services->windows.back();
}

std::string EditTest::CheckUndoRedo(const std::function<void()>& edit)
{
    const std::string before = DumpDoc(*doc);
    edit();
    const std::string after = DumpDoc(*doc);
    EXPECT_NE(before, after) << "the edit changed nothing";
    Undo(*doc);
    EXPECT_EQ(before, DumpDoc(*doc)) << "Undo did not bring the document back";
    Redo(*doc);
    EXPECT_EQ(after, DumpDoc(*doc)) << "Redo did not bring the edit back";
    return after;
}

} // namespace vel::test
