// Builds small documents paragraph by paragraph for the document and table tests.
#pragma once

#include "document/doc/Doc.h"
#include "document/model/ParContent.h"

#include <memory>
#include <string>

namespace vel::test {

// How a built paragraph ends.
enum class TParEnd { Paragraph, CellEnd, RowEnd, SectionBreak, None };

class TDocBuilder {
public:
    // Starts from an empty paragraph list.
    explicit TDocBuilder(TDoc& doc)
        : doc_(doc)
    {
        doc_.Pars.clear();
        doc_.StoryCounts = { 0, 0, 0, 0 };
        doc_.ResetTableCaches();
    }

    // A paragraph with the text and the ending; `value` is the row or section handle of those endings.
    TPar* Add(const std::u16string& text, TParEnd end = TParEnd::Paragraph, bool inTable = false,
        uint32_t value = 0, int story = stMain)
    {
        auto par = doc_.NewPar();
        if (inTable)
            par->Format.Set(ppInTable, 1);
        par->AppendText(text);
        switch (end) {
        case TParEnd::Paragraph:
            par->AppendCode(pcSpecialChar, scParEnd);
            break;
        case TParEnd::CellEnd:
            par->AppendCode(pcCellEnd, 0);
            break;
        case TParEnd::RowEnd:
            par->AppendCode(pcRowEnd, value);
            break;
        case TParEnd::SectionBreak:
            par->AppendCode(pcSectionBreak, value);
            break;
        case TParEnd::None:
            break;
        }
        return doc_.AppendPar(story, std::move(par));
    }

    // A cell of one paragraph.
    TPar* Cell(const std::u16string& text, int story = stMain)
    {
        return Add(text, TParEnd::CellEnd, true, 0, story);
    }
    // A cell of several paragraphs: `count` - 1 ordinary paragraphs and the cell-end paragraph.
    void LongCell(int count, int story = stMain)
    {
        for (int i = 1; i < count; ++i)
            Add(u"p", TParEnd::Paragraph, true, 0, story);
        Cell(u"end", story);
    }
    // The row-end paragraph of a new row with `cells` equal cells of `width` twips each; returns the row.
    TTableRow* RowEnd(int32_t cells, int32_t width = 1000, int story = stMain)
    {
        auto row = std::make_unique<TTableRow>();
        InitNewRowFormat(row->Format, cells);
        for (int32_t i = 0; i < cells; ++i)
            row->Format.Cells[i].Right = width * (i + 1);
        TTableRow* raw = doc_.AddRow(std::move(row));
        Add(u"", TParEnd::RowEnd, true, raw->Handle(), story);
        return raw;
    }

private:
    TDoc& doc_;
};

} // namespace vel::test
