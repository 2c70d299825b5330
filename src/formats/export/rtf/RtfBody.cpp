// The body of an RTF write: section properties, paragraphs with their table rows, list labels and
// formats, runs of text in the code page of their font, objects and marks, notes, headers and footers.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "formats/export/rtf/RtfWriterState.h"
#include "formats/export/save/SectionMap.h"
#include "platform/TextConv.h"
#include "services/languages/CodePageClass.h"

#include <algorithm>
#include <map>
#include <memory>

namespace vel {

namespace {

// Byte of a character in the code page of a character-set index (1..8), or 0 when it has none.
class TCodePageTables {
public:
    // A table of 65536 entries is built the first time a code page is asked for, so a later lookup
    // is one array read and a 16-bit character needs no bounds check. Bytes 128 to 255 alone are
    // entered, so ASCII also gives 0; WriteChar deals with characters below 128 before it asks
    // here.
    uint8_t ByteOf(int charsetIndex, char16_t c)
    {
        if (charsetIndex < 1 || charsetIndex >= kRtfCharsetCount)
            return 0;
        auto& table = tables_[size_t(charsetIndex)];
        if (!table) {
            table = std::make_unique<uint8_t[]>(65536);
            std::fill_n(table.get(), 65536, uint8_t(0));
            // The index maps straight onto the Windows code pages: 1 gives 1250, 2 gives 1251, and
            // so on to 8, which gives 1257.
            const int codePage = 1249 + charsetIndex;
            for (int b = 128; b < 256; ++b) {
                const uint8_t byte = uint8_t(b);
                const std::u16string text = CodePageToUtf16(std::span<const uint8_t>(&byte, 1), codePage);
                // A byte without a character of its own leaves no entry, so 0 keeps meaning "no
                // byte". If two bytes decoded to the same character, the higher one would stay.
                if (text.size() == 1 && text[0] != 0xFFFD)
                    table[text[0]] = byte;
            }
        }
        return table[c];
    }

private:
    std::array<std::unique_ptr<uint8_t[]>, kRtfCharsetCount> tables_;
};

// One set of tables is shared by the writes of the process, so a code page is decoded once and not
// once per document.
TCodePageTables& CodePageTables()
{
    static TCodePageTables tables;
    return tables;
}

// RunIsTemporary asks this, because a format group must not reach across the end of a paragraph,
// cell, row or section. The automatic note number counts as such an end too.
bool EndsLine(const TContentItem& item)
{
    if (!item.IsCode)
        return false;
    const uint8_t code = item.Entry.Code;
    if (code == pcSpecialChar) {
        const uint32_t v = item.Entry.Value & 0xFF;
        return v == scParEnd || v == scAutoNoteNumber;
    }
    return code == pcSectionBreak || code == pcCellEnd || code == pcRowEnd;
}

// The item at a byte offset of a paragraph's content; false at its end (or at a damaged tail).
bool ItemAt(const TMemory& content, size_t offset, TContentItem& item)
{
    // The reader is set up afresh at the offset and keeps nothing between calls, so the offset
    // must fall on the start of an item. Callers get there by adding item.Size() to an earlier
    // offset.
    TContentReader reader(content.Data(), content.Size(), offset);
    return reader.Next(item);
}

} // namespace

// The body walker: a TRtfWriter's body state for one write.
class TRtfBody {
public:
    explicit TRtfBody(TRtfWriter& w)
        : w_(w)
        , doc_(w.doc_)
        , range_(w.out_.Options.Range)
    {
    }

    void Run();
    void WritePar(int32_t parIndex, int32_t start, int32_t end, bool noParEnd);
    void WriteSectionProps(const TSection& section, bool first);

private:
    const TSection* SectionOfPar(int32_t par) const;
    bool SectionEndsInRange(const TSection& section) const;
    void WriteRowDef(int32_t parIndex);
    void WriteListText(const TPar& par);
    void WriteChar(char16_t c);
    void WriteSpecial(uint32_t value, bool noParEnd);
    void WriteMark(uint8_t code, TMarkHandle handle, int32_t parIndex, bool partial);
    void CloseMark(TField& mark);
    void WriteFootnote(TField& noteText);
    void WriteHeaderFooter(TField* mark, int keyword, const TSection& section);
    bool LeavesOutEmpty(const TField& mark, const TSection& section);
    void WriteInstruction(std::u16string_view instruction);
    bool RunIsTemporary(const TMemory& content, size_t from, size_t to, size_t& closing) const;

    // Formats in force, open marks and the pending note live in the writer and not here, so that
    // PushState and PopState can follow the braces of the output.
    TRtfWriter& w_;
    TDoc& doc_;
    TTextRange range_;
    // Filled at the start of Run; the section lookups below depend on it.
    TSectionMap sections_;
    // The format of the paragraph being written (a field that began in an earlier paragraph takes
    // the reader's paragraph format back with its closing brace, so it is restated afterwards).
    const TParFormat* currentFormat_ = nullptr;
};

const TSection* TRtfBody::SectionOfPar(int32_t par) const
{
    return sections_.SectionOfPar(par);
}

// A section counts as ended when its last paragraph lies before the range's last one, or is that
// paragraph and is covered to its end. With last paragraph 7 of 12 characters, a range ending at
// offset 5 of it gives false and one ending at 12 gives true. A section that was not mapped gives
// false.
bool TRtfBody::SectionEndsInRange(const TSection& section) const
{
    const auto it = sections_.Span.find(&section);
    if (it == sections_.Span.end())
        return false;
    const int32_t last = it->second.second;
    if (last < range_.End.Par)
        return true;
    return last == range_.End.Par && range_.End.Offset >= doc_.ParAt(last)->CharCount;
}

bool TRtfBody::LeavesOutEmpty(const TField& mark, const TSection& section)
{
    // An empty header of the section a saved part starts in says nothing. A whole document keeps
    // it: the reader gives back the same empty header, so the document reads back as it was.
    const bool wholeDocument
        = !w_.out_.Settings.PartialSave && range_.Start.Par == 0 && range_.Start.Offset == 0;
    // The lookup compares section addresses, so an empty header of a later section in a saved part
    // is still written.
    return !wholeDocument && SectionOfPar(range_.Start.Par) == &section && IsWholeEmptyPar(doc_, mark);
}

void TRtfBody::WriteHeaderFooter(TField* mark, int keyword, const TSection& section)
{
    if (!mark || (w_.out_.Settings.PartialSave && doc_.EditedHeaderFooter) || !SectionEndsInRange(section))
        return;
    const int32_t firstPar = mark->Range.Start.Par;
    const int32_t lastPar = std::min(mark->Range.End.Par, doc_.ParCount() - 1);
    if (firstPar < 0 || firstPar > lastPar)
        return;
    if (LeavesOutEmpty(*mark, section))
        return;
    // A reader forgets the formats set inside a group at its closing brace. The writer's record of
    // them is therefore saved before the group opens and taken back after it closes, and Reset
    // makes the header start from the defaults and not from the body's formats.
    w_.PushState();
    w_.OpenKw(keyword);
    w_.Reset();
    for (int32_t p = firstPar; p <= lastPar; ++p)
        WritePar(p, 0, doc_.ParAt(p)->CharCount, false);
    w_.Close();
    w_.PopState();
}

// The first call writes the page size and margins as document-wide words, which later sections
// fall back on after \sectd. Later calls therefore compare with the section the range starts in
// and write the differences with the section words. If the start section has a left margin of
// 1800, a section with 1440 gets \marglsxn1440 and one with 1800 gets nothing.
void TRtfBody::WriteSectionProps(const TSection& section, bool first)
{
    TPageParams ref;
    const TSection* startSection = SectionOfPar(range_.Start.Par);
    if (first || !startSection)
        ClearPageParams(ref);
    else
        ref = startSection->PageSetup;
    const TPageParams& p = section.PageSetup;
    const std::tuple<int32_t, int32_t, int, int> sizes[] = {
        { p.PageWidth, ref.PageWidth, rk_paperw, rk_pgwsxn },
        { p.PageHeight, ref.PageHeight, rk_paperh, rk_pghsxn },
        { p.LeftMargin, ref.LeftMargin, rk_margl, rk_marglsxn },
        { p.RightMargin, ref.RightMargin, rk_margr, rk_margrsxn },
        { p.TopMargin, ref.TopMargin, rk_margt, rk_margtsxn },
        { p.BottomMargin, ref.BottomMargin, rk_margb, rk_margbsxn },
    };
    for (const auto& [value, reference, docWord, sectionWord] : sizes)
        if (value != reference)
            w_.KwN(first ? docWord : sectionWord, value);
    if (p.PageFlag == 1)
        w_.Kw(rk_lndscpsxn);
    if (first && p.MirrorMargins == 1)
        w_.Kw(rk_margmirror);
    // 720 twips is the distance a reader assumes when the word is absent, so it can be left out;
    // the same holds for the footer distance and for the column spacing below.
    if (p.HeaderDistance != 720)
        w_.KwN(rk_headery, p.HeaderDistance);
    if (p.FooterDistance != 720)
        w_.KwN(rk_footery, p.FooterDistance);
    if (first && p.FacingPages == 1)
        w_.Kw(rk_facingp);
    if (p.PageFlag2 == 1)
        w_.Kw(rk_titlepg);
    if (p.PageFlag3 == 0)
        w_.Kw(rk_endnhere);

    static constexpr int kPageFormats[] = { rk_pgndec, rk_pgnlcltr, rk_pgnucltr, rk_pgnlcrm, rk_pgnucrm };
    // A format number above 4 is written as upper-case Roman, the last entry, so the index cannot
    // run past the table.
    w_.Kw(kPageFormats[std::min<int>(section.PageNumberFormat, 4)]);
    // A negative start stands for "continue from the section before"; 0 and above restart the
    // numbering at that value.
    if (section.PageNumberStart < 0) {
        w_.Kw(rk_pgncont);
    } else {
        w_.Kw(rk_pgnrestart);
        w_.KwN(rk_pgnstarts, section.PageNumberStart);
    }
    const TSectionFormat& sf = section.SectionFormat;
    const int32_t columns = UsableColumnCount(sf);
    if (columns > 1) {
        w_.KwN(rk_cols, columns);
        if (sf.Spacing != 720)
            w_.KwN(rk_colsx, sf.Spacing);
        if (!sf.EvenlySpaced) {
            // RTF numbers columns from 1 and takes the width and gap after \colno as those of that
            // column. The last column has no gap after it: three columns give \colsr for columns 1
            // and 2.
            for (int32_t c = 0; c < columns; ++c) {
                w_.KwN(rk_colno, c + 1);
                w_.KwN(rk_colw, sf.Columns[c].Width);
                if (c + 1 < columns)
                    w_.KwN(rk_colsr, sf.Columns[c].SpaceAfter);
            }
        }
        if (sf.LineBetween)
            w_.Kw(rk_linebetcol);
    }

    // A missing header and one that is to be left out count alike here, because the choice of
    // words below depends on whether an even header will really appear in the output.
    auto isEmpty = [&](const TField* mark) { return !mark || LeavesOutEmpty(*mark, section); };
    const std::tuple<TField*, TField*, TField*, int, int, int, int> pairs[] = {
        { section.Header, section.EvenHeader, section.FirstHeader, rk_header, rk_headerr, rk_headerl,
            rk_headerf },
        { section.Footer, section.EvenFooter, section.FirstFooter, rk_footer, rk_footerr, rk_footerl,
            rk_footerf },
    };
    for (const auto& [odd, even, firstPage, plainWord, rightWord, leftWord, firstWord] : pairs) {
        // Without an even header the odd one is written with the plain word, which serves both
        // left and right pages. With one, the two need the right and left words. The first-page
        // header is independent of this choice.
        if (isEmpty(even)) {
            WriteHeaderFooter(odd, plainWord, section);
        } else {
            WriteHeaderFooter(odd, rightWord, section);
            WriteHeaderFooter(even, leftWord, section);
        }
        WriteHeaderFooter(firstPage, firstWord, section);
    }

    const TNoteOptions& fn = section.FootnoteOptions;
    if (fn.Position == 1)
        w_.Kw(rk_sftnbj);
    else if (fn.Position == 2)
        w_.Kw(rk_sftntj);
    w_.KwN(rk_sftnstart, fn.StartNumber);
    static constexpr int kFootRestart[] = { rk_sftnrstcont, rk_sftnrestart, rk_sftnrstpg };
    // The restart kind is in the low byte; a value above 2 is taken as 2, restart on each page.
    w_.Kw(kFootRestart[std::clamp(fn.Restart & 0xFF, 0, 2)]);
    static constexpr std::pair<int32_t, int> kFootFormats[] = { { 0, rk_sftnnar }, { 1, rk_sftnnruc },
        { 2, rk_sftnnrlc }, { 3, rk_sftnnauc }, { 4, rk_sftnnalc }, { 9, rk_sftnnchi } };
    for (const auto& [format, word] : kFootFormats)
        if (fn.NumberFormat == format)
            w_.Kw(word);
    const TNoteOptions& en = section.EndnoteOptions;
    w_.KwN(rk_saftnstart, en.StartNumber);
    // Endnotes have two restart words here, so a low byte other than 1, including the per-page
    // kind of footnotes, is written as continuous numbering.
    w_.Kw((en.Restart & 0xFF) == 1 ? rk_saftnrestart : rk_saftnrstcont);
    static constexpr std::pair<int32_t, int> kEndFormats[] = { { 0, rk_saftnnar }, { 1, rk_saftnnruc },
        { 2, rk_saftnnrlc }, { 3, rk_saftnnauc }, { 4, rk_saftnnalc }, { 9, rk_saftnnchi } };
    for (const auto& [format, word] : kEndFormats)
        if (en.NumberFormat == format)
            w_.Kw(word);

    // Line numbering: count-by, distance, start (stored plus one) and restart kind.
    if (p.LineNumberCountBy > 0 && p.LineNumberCountBy != kUnset32) {
        w_.KwN(rk_linemod, p.LineNumberCountBy);
        if (p.LineNumberDistance != 0)
            w_.KwN(rk_linex, p.LineNumberDistance);
        if (p.LineNumberStart > 1)
            w_.KwN(rk_linestarts, p.LineNumberStart);
        if (p.LineNumberRestart == 1)
            w_.Kw(rk_linerestart);
        else if (p.LineNumberRestart == 2)
            w_.Kw(rk_linecont);
    }
    if (SectionEndsInRange(section))
        w_.Kw(rk_sectfullsaved);
}

// Writes the definition a reader needs before the cells of a row. When the range covers part of
// the row, just the cells from firstCell to lastCell are defined, and they move left so that the
// first one starts at the row's own left edge.
void TRtfBody::WriteRowDef(int32_t parIndex)
{
    TTableRow* row = doc_.GetRowOfPar(parIndex);
    if (!row)
        return;
    const TRowFormat& f = row->Format;
    const int32_t cells = UsableCellCount(f);
    TTextRange rowRange;
    doc_.GetRowRange(parIndex, rowRange);
    int32_t firstCell = 0;
    int32_t lastCell = cells - 1;
    const bool wholeRow = ComparePositions(range_.Start, rowRange.Start) <= 0
        && ComparePositions(rowRange.End, range_.End) <= 0;
    if (!wholeRow) {
        // Each end of the range cuts the row only if it lies inside it: a range that starts above
        // the row and ends in its second cell gives cells 0 to 1. The lower limit of lastCell is
        // firstCell, so at least one cell remains.
        if (RangeContainsPos(range_.Start, rowRange))
            firstCell = std::clamp(doc_.CellIndexOfPar(range_.Start.Par), 0, cells - 1);
        if (RangeContainsPos(range_.End, rowRange))
            lastCell = std::clamp(doc_.CellIndexOfPar(range_.End.Par), firstCell, cells - 1);
    }
    // With Left 0 and right edges at 2000, 4000 and 6000, a range that starts in cell 1 gives a
    // shift of 2000, and the two remaining cells end at 2000 and 4000.
    const int32_t shift = firstCell > 0 ? CellLeftEdge(f, firstCell) - f.Left : 0;
    w_.Kw(rk_trowd);
    if (f.HeaderRow)
        w_.Kw(rk_trhdr);
    if (f.CantSplit)
        w_.Kw(rk_trkeep);
    if (f.Align == 1)
        w_.Kw(rk_trqc);
    else if (f.Align == 2)
        w_.Kw(rk_trqr);
    w_.KwN(rk_trgaph, f.Margins[0]);
    w_.KwN(rk_trleft, f.Left);
    if (f.Height != 0)
        w_.KwN(rk_trrh, f.Height);
    // \trftsWidth2 tells the reader to take the width in fiftieths of a percent, so 5000 is the
    // full width. A row that was cut to some of its cells no longer fills that share and goes
    // without it.
    if (wholeRow && f.WidthPct > 0)
        w_.RawWord("\\trftsWidth2\\trwWidth" + std::to_string(f.WidthPct));
    if (f.BackColor != kAutoColor)
        w_.KwN(rk_trcbpat, w_.out_.ColorIndex(f.BackColor));
    // Unit 3 declares the paddings to be twips; without a unit word a reader ignores the value.
    // The margins are stored in the order left, top, right, bottom.
    w_.KwN(rk_trpaddfb, 3);
    w_.KwN(rk_trpaddb, f.Margins[3]);
    w_.KwN(rk_trpaddfl, 3);
    w_.KwN(rk_trpaddl, f.Margins[0]);
    w_.KwN(rk_trpaddfr, 3);
    w_.KwN(rk_trpaddr, f.Margins[2]);
    w_.KwN(rk_trpaddft, 3);
    w_.KwN(rk_trpaddt, f.Margins[1]);
    for (int32_t c = firstCell; c <= lastCell; ++c) {
        const TCellFormat& cell = f.Cells[c];
        if (cell.MergeFirst)
            w_.Kw(rk_clvmgf);
        else if (cell.Merged)
            w_.Kw(rk_clvmrg);
        if (cell.RelWidth)
            w_.Kw(rk_clrltvwdth);
        // Borders, padding, alignment and colour have to come before \cellx, since that word ends
        // the definition of the cell and what follows belongs to the next one. The stored border
        // order is left, top, right, bottom.
        w_.WriteBorder(rk_clbrdrt, cell.Borders[1], false);
        w_.WriteBorder(rk_clbrdrl, cell.Borders[0], false);
        w_.WriteBorder(rk_clbrdrb, cell.Borders[3], false);
        w_.WriteBorder(rk_clbrdrr, cell.Borders[2], false);
        // The top padding decides whether the cell states paddings of its own. Once it does, the
        // four sides are written, and a side that is not set takes the row's margin.
        if (cell.Padding[1] != kUnset32) {
            // "clpadl" carries the top padding and "clpadt" the left one, as other programs read them.
            w_.KwN(rk_clpadl, cell.Padding[1]);
            w_.KwN(rk_clpadt, cell.Padding[0] == kUnset32 ? f.Margins[0] : cell.Padding[0]);
            w_.KwN(rk_clpadb, cell.Padding[3] == kUnset32 ? f.Margins[3] : cell.Padding[3]);
            w_.KwN(rk_clpadr, cell.Padding[2] == kUnset32 ? f.Margins[2] : cell.Padding[2]);
            for (int word : { rk_clpadfl, rk_clpadft, rk_clpadfb, rk_clpadfr })
                w_.KwN(word, 3);
        }
        if (cell.VAlign == 1)
            w_.Kw(rk_clvertalc);
        else if (cell.VAlign == 2)
            w_.Kw(rk_clvertalb);
        if (cell.BackColor != kAutoColor)
            w_.KwN(rk_clcbpat, w_.out_.ColorIndex(cell.BackColor));
        // \cellx gives the right edge of the cell. An unset edge falls back to cells of one inch:
        // with Left 0, cell 2 ends at 1440 * 3 = 4320 twips before the shift.
        w_.KwN(rk_cellx, (cell.Right == kUnset32 ? f.Left + 1440 * (c + 1) : cell.Right) - shift);
    }
}

// Writes the label as plain text for readers that do not build list numbers themselves; those that
// do skip the \listtext group.
void TRtfBody::WriteListText(const TPar& par)
{
    const TPar* label = par.LabelPar();
    if (!label || label == &par)
        return;
    w_.inListText_ = true;
    w_.PushState();
    w_.OpenKw(rk_listtext);
    w_.Reset();
    TCharFormat target = DefaultCharFormat();
    TContentReader reader(label->Content);
    TContentItem item;
    while (reader.Next(item)) {
        // Attributes are gathered in target and written in one go before the next character, so
        // changes that cancel each other out leave nothing in the output.
        if (item.IsCode && IsAttributeCode(item.Entry.Code)) {
            target[item.Entry.Code] = int32_t(item.Entry.Value);
            continue;
        }
        if (item.IsCode && !IsCharacterCode(item.Entry.Code))
            continue;
        w_.WriteCharDiff(target);
        if (item.IsCode) {
            const uint32_t v = item.Entry.Value & 0xFF;
            // The label paragraph's own end is dropped, as a \par in the group would split the
            // list paragraph in a reader that shows the label.
            if (item.Entry.Code == pcSpecialChar && v != scParEnd)
                WriteSpecial(v, true);
            else if (item.Entry.Code == pcShape) {
                // A picture bullet's label: the level's text character stands in for the picture.
                const TAutoList* list = ListOfHandle(par.Format.List());
                const int32_t level = std::clamp(par.Format.Get(ppListLevel), 0, kListLevelCount - 1);
                if (list && !list->LevelFor(level).NumberText.empty())
                    WriteChar(list->LevelFor(level).NumberText[0]);
            }
        } else {
            WriteChar(item.Unit);
        }
    }
    w_.Close();
    w_.PopState();
    w_.inListText_ = false;
}

void TRtfBody::WriteChar(char16_t c)
{
    // WriteMark sets this flag when a symbol field opens and CloseMark clears it. The reader draws
    // the symbol from the instruction, so the characters of its result are swallowed.
    if (w_.inSymbolResult_)
        return;
    // These three are RTF syntax and must be escaped. The backslash also ends a control word
    // before it, so a pending delimiter space is no longer needed.
    if (c == u'\\' || c == u'{' || c == u'}') {
        w_.out_.PutByte('\\');
        w_.out_.PutByte(uint8_t(c));
        w_.needsDelimiter_ = false;
        return;
    }
    if (c < 128) {
        // Control characters cannot go out raw, since a reader skips bare line breaks in the text;
        // the hex form keeps their value.
        if (c == u'\t')
            w_.Kw(rk_tab);
        else if (c < 0x20)
            w_.Hex(uint8_t(c));
        else
            w_.PlainChar(char(c));
        return;
    }
    const auto it = w_.out_.Fonts.find(w_.out_.ResolveFont(w_.cur_[csFont]));
    const bool symbol = it != w_.out_.Fonts.end() && it->second.Symbol;
    // Characters up to 255 in a symbol font are glyph numbers, not text, so they go out as bytes
    // without a code page lookup.
    if (symbol) {
        if (c <= 255)
            w_.Hex(uint8_t(c));
        else
            w_.Unicode(c);
        return;
    }
    TCodePageTables& tables = CodePageTables();
    const int index = CodePageClassOfChar(c);
    // A font has one font table entry per character set. If the character belongs to another set
    // than the entry in force and the font has an entry for it, \f switches there and the lookup
    // below uses the new set. A Western character that the current code page also holds stays: é
    // is byte E9 in code page 1250 too, so it need not switch back and forth amid Central European
    // text.
    if (index != 0 && index != w_.charsetIndex_ && it != w_.out_.Fonts.end()) {
        const bool stay = index == kWesternCharsetIndex && tables.ByteOf(w_.charsetIndex_, c) != 0;
        if (!stay && (it->second.CharsetMask & (1u << index))) {
            w_.charsetIndex_ = index;
            w_.KwN(rk_f, it->second.Entry[size_t(index)]);
        }
    }
    const uint8_t byte = tables.ByteOf(w_.charsetIndex_, c);
    if (byte == 0) {
        // Not in the code page of the font entry in force: the Unicode value is exact, where a byte
        // of the character's own value would read back as another character.
        w_.Unicode(c);
    } else if (w_.compact_) {
        if (w_.needsDelimiter_)
            w_.Space();
        w_.out_.PutByte(byte);
    } else {
        w_.Hex(byte);
    }
}

void TRtfBody::WriteSpecial(uint32_t value, bool noParEnd)
{
    switch (value) {
    case scParEnd:
        if (noParEnd)
            break;
        // A backslash followed by a carriage return means the same as \par to an RTF reader and is
        // shorter.
        if (w_.compact_)
            w_.RawText("\\\r");
        else
            w_.Kw(rk_par);
        break;
    case scColumnBreak:
        w_.Kw(rk_column);
        break;
    case scLineBreak:
        w_.Kw(rk_line);
        break;
    case scPageBreak:
        w_.Kw(rk_page);
        break;
    case scTab:
        w_.Kw(rk_tab);
        break;
    case scNoBreakSpace:
        w_.RawText("\\~");
        break;
    case scNoBreakHyphen:
        w_.RawText("\\_");
        break;
    case scOptionalHyphen:
        w_.RawText("\\-");
        break;
    case scAutoNoteNumber:
        w_.Kw(rk_chftn);
        break;
    default:
        WriteChar(char16_t(value));
        break;
    }
}

void TRtfBody::WriteFootnote(TField& noteText)
{
    // This has to be cleared before the note's text is written: WritePar calls back here after a
    // character while a note is pending, and would otherwise start the same note again without
    // end.
    w_.pendingNote_ = nullptr;
    if (w_.inSymbolResult_)
        return;
    w_.PushState();
    w_.OpenKw(rk_footnote);
    if (noteText.NoteFlags & 1)
        w_.Kw(rk_ftnalt);
    w_.Reset();
    const int32_t first = noteText.Range.Start.Par;
    const int32_t last = std::min(noteText.Range.End.Par, doc_.ParCount() - 1);
    // The last paragraph goes without its \par, because the closing brace already ends it and a
    // \par would add an empty paragraph to the note. A negative start paragraph writes an empty
    // note.
    for (int32_t p = first; p >= 0 && p <= last; ++p)
        WritePar(p, 0, doc_.ParAt(p)->CharCount, p == last);
    w_.Close();
    w_.PopState();
}

void TRtfBody::CloseMark(TField& mark)
{
    switch (mark.Kind) {
    case mkField:
        // The four braces match what WriteMark left open: the outer group, \field, \fldrslt and
        // the group inside the result. PopState pairs with its PushState.
        w_.RawText("}}}}");
        w_.PopState();
        if (mark.FieldType == ftSymbol)
            w_.inSymbolResult_ = false;
        break;
    case mkBookmark:
        w_.StarString(rk_bkmkend, mark.Text);
        break;
    case mkNoteReference:
        // Normally the note has followed its reference character already; it is still pending here
        // if no character came between the mark's start and its end.
        if (w_.pendingNote_)
            WriteFootnote(*w_.pendingNote_);
        w_.KwN(rk_cs, w_.charStyleBase_);
        break;
    case mkNoteNumber:
        w_.KwN(rk_cs, w_.charStyleBase_);
        break;
    default:
        break;
    }
}

void TRtfBody::WriteMark(uint8_t code, TMarkHandle handle, int32_t parIndex, bool partial)
{
    if (w_.out_.HasFlag(sfRtfNoMarks))
        return;
    TField* mark = MarkOfHandle(handle);
    if (!mark)
        return;
    if (code == pcMarkEnd) {
        // An end is written only if its start was: one whose start lies before the range, or was
        // skipped as a hidden bookmark, is not in the list. The search covers the whole list
        // because marks such as bookmarks may overlap and need not end in reverse order.
        const auto it = std::find(w_.openMarks_.begin(), w_.openMarks_.end(), mark);
        if (it == w_.openMarks_.end())
            return;
        w_.openMarks_.erase(it);
        CloseMark(*mark);
        // PopState has put lastPar_ back to the paragraph format at the field's start. When the
        // field ends in the paragraph it began in, the two agree and nothing is restated.
        if (mark->Kind == mkField && currentFormat_ && !ParFormatsEqual(*currentFormat_, w_.lastPar_))
            w_.WriteParFormat(*currentFormat_);
        return;
    }
    switch (mark->Kind) {
    case mkField:
        w_.PushState();
        w_.Open();
        w_.RawText("{\\field{\\*\\fldinst{");
        w_.KwN(rk_f, w_.FontEntry(w_.cur_[csFont]));
        w_.RawText("  ");
        WriteInstruction(mark->Text);
        w_.RawText(" }}{\\fldrslt{");
        if (mark->FieldType == ftSymbol)
            w_.inSymbolResult_ = true;
        break;
    case mkBookmark:
        if (mark->MarkFlags & mfHiddenBookmark)
            return;
        w_.StarString(rk_bkmkstart, mark->Text);
        break;
    case mkNoteReference: {
        TField* note = mark->Partner;
        // The note is not written yet: WritePar does so after the next character, which is the
        // reference itself, as RTF expects the \footnote group right behind it. Without a partner
        // the reference gets the footnote style and no note follows.
        w_.pendingNote_ = note;
        const bool endnote = note && (note->NoteFlags & 1);
        w_.KwN(rk_cs, w_.charStyleBase_ + (endnote ? 2 : 1));
        break;
    }
    case mkNoteNumber:
        w_.KwN(rk_cs, w_.charStyleBase_ + (doc_.StoryOfPar(parIndex) == stEndnotes ? 2 : 1));
        break;
    // A shape is written on the spot and has no end to wait for, so it does not join the open
    // marks. A paragraph that is written in part leaves its anchored shapes out.
    case mkShapeAnchor:
        if (!partial)
            if (TShape* shape = ShapeOfHandle(mark->DataValue))
                w_.WriteShape(*shape, parIndex);
        return;
    default:
        return;
    }
    w_.openMarks_.push_back(mark);
}

// An instruction, with the fields nested in it written as field groups of their own.
void TRtfBody::WriteInstruction(std::u16string_view instruction)
{
    size_t plain = 0;
    for (size_t i = 0; i < instruction.size(); ++i) {
        const char16_t c = instruction[i];
        if (c != kNestedFieldBegin)
            continue;
        w_.Text(instruction.substr(plain, i - plain));
        TNestedField nested;
        // ReadNestedField gives the index behind the nested field, and the step back cancels the
        // loop's own increment. For a field in units 3 to 9 it returns 10, plain becomes 10, i
        // goes to 9 and the loop goes on at 10.
        i = ReadNestedField(instruction, i, nested);
        plain = i;
        --i;
        w_.RawText("{\\field{\\*\\fldinst{ ");
        WriteInstruction(nested.Instruction);
        w_.RawText(" }}{\\fldrslt{");
        w_.Text(nested.Result);
        w_.RawText("}}}");
    }
    if (plain < instruction.size())
        w_.Text(instruction.substr(plain));
}

// Tells whether the attributes in [from, to) start a run that the next attributes undo completely,
// so that it can be written as a group. For bold on, "abc", bold off, `closing` becomes the offset
// of the bold-off item and the answer is true, giving {\b abc}. `closing` means something only
// when the answer is true.
bool TRtfBody::RunIsTemporary(const TMemory& content, size_t from, size_t to, size_t& closing) const
{
    TContentItem item;
    TCharFormat after = w_.cur_;
    for (size_t at = from; at < to && ItemAt(content, at, item); at += item.Size())
        after[item.Entry.Code] = int32_t(item.Entry.Value);
    bool changes = false;
    for (int s = 0; s < kCharSlotCount; ++s)
        changes |= after[s] != w_.cur_[s];
    if (!changes)
        return false;
    size_t at = to;
    size_t chars = 0;
    bool more = false;
    while ((more = ItemAt(content, at, item))) {
        if (item.IsCode && IsAttributeCode(item.Entry.Code))
            break;
        // A mark may open or close braces of its own, which would cross those of the group, and a
        // line end would carry the group into the next paragraph.
        if (item.IsCode && (IsMarkerCode(item.Entry.Code) || EndsLine(item)))
            return false;
        ++chars;
        at += item.Size();
    }
    if (!more || chars == 0)
        return false;
    closing = at;
    TCharFormat back = after;
    while (ItemAt(content, at, item) && item.IsCode && IsAttributeCode(item.Entry.Code)) {
        back[item.Entry.Code] = int32_t(item.Entry.Value);
        at += item.Size();
    }
    return CharFormatsEqual(back, w_.cur_);
}

void TRtfBody::WritePar(int32_t parIndex, int32_t start, int32_t end, bool noParEnd)
{
    TPar& par = *doc_.ParAt(parIndex);
    const bool whole = start == 0 && end >= par.CharCount;
    const bool inTable = par.Format.Get(ppInTable) == 1;

    // The row definition must come before the row's first paragraph. A range that starts in the
    // middle of a row needs it too, hence the test for the range's first paragraph.
    if (w_.tableFlag_ && !w_.inListText_ && inTable
        && (parIndex == range_.Start.Par || doc_.FirstParOfRow(parIndex) == parIndex))
        WriteRowDef(parIndex);

    // A paragraph cut by the range gets no label, nor does one whose list has no number in this
    // write.
    if (whole && par.Format.List() != kNilHandle && par.HasListLabel()
        && w_.out_.ListNumbers.count(ListOfHandle(par.Format.List())))
        WriteListText(par);

    TParFormat format = par.Format;
    if (!w_.tableFlag_)
        format.Set(ppInTable, 0);
    // In a hanging list paragraph the tab behind the label has to land where the text starts. With
    // a left indent of 720 and a first indent of -360 the label starts at 360 and the stop goes in
    // at 720, unless one is there. The change is made to the copy, so the document keeps its own
    // tabs.
    if (format.List() != kNilHandle && format.Get(ppFirstIndent) < 0 && format.Get(ppLeftIndent) > 0) {
        const TTabTable* tabs = TabManager().Table(format.Get(ppTabs));
        TTabTable withListTab = tabs ? *tabs : TTabTable {};
        if (!HasTabStop(withListTab, format.Get(ppLeftIndent))) {
            AddTabStop(withListTab, format.Get(ppLeftIndent), 6, 0);
            SortTabStops(withListTab);
            format.Set(ppTabs, TabManager().InternTable(withListTab));
        }
    }
    w_.WriteParFormat(format);
    // WritePar runs inside itself for footnotes, so the outer paragraph's format is put back at
    // the end. The pointer refers to the local `format` and must not outlive this call.
    const TParFormat* outerFormat = currentFormat_;
    currentFormat_ = &format;

    // The content is walked in place by byte offset: a copy of its items cost more memory than the
    // paragraph itself, which made writing one long paragraph slower than linear.
    const TMemory& content = par.Content;
    TContentItem item;
    TCharFormat target = DefaultCharFormat();
    size_t i = 0;
    int32_t pos = 0;
    // Formats in force before a partial start.
    while (pos < start && ItemAt(content, i, item)) {
        i += item.Size();
        if (!item.IsCode || IsCharacterCode(item.Entry.Code))
            ++pos;
        else if (IsAttributeCode(item.Entry.Code))
            target[item.Entry.Code] = int32_t(item.Entry.Value);
    }
    const bool partial = !whole;
    // Whether `target` may differ from the writer's format: only then is it compared slot by slot.
    bool dirty = true;
    bool prevWasChar = false;
    bool groupOpen = false;
    size_t groupClose = 0;
    while (ItemAt(content, i, item)) {
        const bool isChar = !item.IsCode || IsCharacterCode(item.Entry.Code);
        if (isChar) {
            if (pos >= end)
                break;
            if (dirty) {
                w_.WriteCharDiff(target);
                dirty = false;
            }
            if (!item.IsCode) {
                WriteChar(item.Unit);
            } else {
                const uint32_t value = item.Entry.Value;
                switch (item.Entry.Code) {
                case pcSpecialChar:
                    WriteSpecial(value & 0xFF, noParEnd);
                    break;
                case pcSectionBreak: {
                    w_.Kw(rk_sect);
                    // \sectd clears the properties of the section before, so the next one can be
                    // written as differences from the document defaults.
                    w_.Kw(rk_sectd);
                    const TSection* ending = SectionOfHandle(value);
                    const TSection* following = SectionOfPar(parIndex + 1);
                    if (following && !w_.out_.HasFlag(sfNoDocInfo))
                        WriteSectionProps(*following, false);
                    // The model keeps the break kind with the section that ends, while in RTF it
                    // belongs to the section that starts, so it is written after \sectd. Other
                    // kinds get no word and read as a new page.
                    if (ending) {
                        const uint8_t kind = ending->SectionFormat.BreakKind;
                        if (kind == sbContinuous)
                            w_.Kw(rk_sbknone);
                        else if (kind == sbEvenPage)
                            w_.Kw(rk_sbkeven);
                        else if (kind == sbOddPage)
                            w_.Kw(rk_sbkodd);
                    }
                    break;
                }
                case pcCellEnd:
                    w_.Kw(rk_cell);
                    // The range ends in this cell, so no row end will follow to close the row.
                    // \pard then leaves the table, and lastPar_ is set to match what the reader
                    // now has.
                    if (parIndex == range_.End.Par && !w_.out_.HasFlag(sfRtfKeepRowOpen)) {
                        w_.Kw(rk_row);
                        w_.Kw(rk_pard);
                        w_.lastPar_ = DefaultParFormat();
                        if (!w_.out_.HasFlag(sfRtfNoParAfterCell))
                            WriteSpecial(scParEnd, false);
                    }
                    break;
                case pcRowEnd:
                    w_.Kw(rk_row);
                    break;
                case pcShape:
                    if (TShape* shape = ShapeOfHandle(value))
                        w_.WritePicture(*shape);
                    break;
                default:
                    break;
                }
            }
            ++pos;
            i += item.Size();
            prevWasChar = true;
            if (w_.pendingNote_)
                WriteFootnote(*w_.pendingNote_);
            if (item.IsCode && item.Entry.Code != pcSpecialChar)
                dirty = true; // a cell or row end may reset the writer's formats
            continue;
        }
        if (IsAttributeCode(item.Entry.Code)) {
            size_t j = i;
            TContentItem next = item;
            do {
                target[next.Entry.Code] = int32_t(next.Entry.Value);
                j += next.Size();
            } while (ItemAt(content, j, next) && next.IsCode && IsAttributeCode(next.Entry.Code));
            // The closing brace undoes the run's formats in the reader and PopState does the same
            // in the writer, so the comparison before the next text finds nothing left to write.
            if (groupOpen && i == groupClose) {
                w_.Close();
                w_.PopState();
                groupOpen = false;
            } else if (prevWasChar && !groupOpen && RunIsTemporary(content, i, j, groupClose)) {
                w_.PushState();
                w_.Open();
                groupOpen = true;
            }
            dirty = true;
            if (groupOpen) {
                w_.WriteCharDiff(target);
                dirty = false;
            }
            i = j;
            prevWasChar = false;
            continue;
        }
        // A mark code: past the end only mark ends belong to the part.
        if (pos > end || (pos == end && item.Entry.Code == pcMarkStart))
            break;
        // The format is brought up to date first, since a mark that opens a group saves the
        // formats in force and takes them back at its end.
        w_.WriteCharDiff(target);
        WriteMark(item.Entry.Code, item.Entry.Value, parIndex, partial);
        dirty = true;
        i += item.Size();
    }
    // The range ended inside a temporary run, before the attributes that would have closed its
    // group.
    if (groupOpen) {
        w_.Close();
        w_.PopState();
    }
    currentFormat_ = outerFormat;
    if (!w_.compact_)
        w_.RawText("\r\n");
}

void TRtfBody::Run()
{
    sections_ = MapSections(doc_);
    const bool noInfo = w_.out_.HasFlag(sfNoDocInfo);
    // The table structure is written unless the range lies inside one cell.
    w_.tableFlag_ = !doc_.Rows.empty()
        && !(doc_.IsParInTable(range_.Start.Par) && doc_.InSameCell(range_.Start.Par, range_.End.Par)
            && doc_.ParAt(range_.End.Par)->GetLastChar() != scCellEnd);
    if (!noInfo) {
        if (doc_.StoryOfPar(range_.Start.Par) == stMain) {
            const TSection* section = SectionOfPar(range_.Start.Par);
            if (section && SectionEndsInRange(*section))
                WriteSectionProps(*section, true);
        }
        w_.KwN(rk_fet, w_.out_.HasEndnotes ? 1 : 0);
        if (w_.out_.HasFootnotes || w_.out_.HasEndnotes) {
            const std::pair<int, int> separators[] = { { rk_ftnsep, rk_chftnsep },
                { rk_ftnsepc, rk_chftnsepc }, { rk_aftnsep, rk_chftnsep }, { rk_aftnsepc, rk_chftnsepc } };
            for (const auto& [group, word] : separators) {
                w_.OpenStar(group);
                w_.Kw(rk_pard);
                w_.Kw(rk_plain);
                w_.Kw(word);
                w_.Kw(rk_par);
                w_.Close();
            }
        }
    }
    w_.Reset();
    // For a range from offset 5 of paragraph 2 to offset 3 of paragraph 4, this writes paragraph 2
    // from 5 on, paragraph 3 whole and the first 3 characters of paragraph 4.
    for (int32_t p = range_.Start.Par; p <= range_.End.Par; ++p) {
        const TPar& par = *doc_.ParAt(p);
        const int32_t start = p == range_.Start.Par ? range_.Start.Offset : 0;
        const int32_t end = p == range_.End.Par ? range_.End.Offset : par.CharCount;
        WritePar(p, start, end, false);
        w_.out_.EmitProgressStep();
    }
    // Marks that run on past the range are closed newest first, so nested fields give back their
    // braces and saved states in the reverse of the order they were opened.
    while (!w_.openMarks_.empty()) {
        TField* mark = w_.openMarks_.back();
        w_.openMarks_.pop_back();
        CloseMark(*mark);
    }
    if (w_.out_.ToFile() && range_.End.Offset < doc_.ParAt(range_.End.Par)->CharCount)
        w_.Kw(rk_par);
}

void TRtfWriter::WriteBody()
{
    const TTextRange& r = out_.Options.Range;
    // Run uses the range's paragraphs without testing them, so a range outside the document or
    // running backwards is turned away here and leaves the body empty.
    if (r.Start.Par < 0 || r.End.Par >= doc_.ParCount() || ComparePositions(r.Start, r.End) > 0)
        return;
    TRtfBody body(*this);
    body.Run();
}

} // namespace vel
