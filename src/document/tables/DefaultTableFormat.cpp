/*
 * Reads the first table of the user's default table document and returns copies of its row
 * formats, optionally with the starting formats of each cell. The document is borrowed if already
 * open, otherwise loaded into a working document; failure on the way gives an empty result.
 */
#include "document/tables/DefaultTableFormat.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ShellServices.h"
#include "services/EngineServices.h"

#include <filesystem>

namespace vel {

namespace {

TWorkDoc OpenDefaultTableDoc()
{
    const std::filesystem::path file = EngineService<IDocSettings>().DefaultTableFileName();
    if (file.empty())
        return {};
    // An open document comes before the file on disk, so its current state is used, unsaved edits
    // included.
    if (TDoc* open = EngineService<IDocShell>().FindOpenDoc(file))
        return TWorkDoc::Borrow(open);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return {};
    TWorkDoc doc(NewDocWithoutForm());
    doc->SetFlag(TModeFlag::LoadingDefaultTableFormat, true);
    TDocOpeningOptions options;
    options.Format = dfRtf;
    options.FileName = file;
    if (!EngineService<IDocLoader>().Load(*doc.Get(), options))
        return {};
    return doc;
}

} // namespace

std::vector<TRowFormat> LoadDefaultTableFormat(std::vector<TCellStartFormats>* cells)
{
    std::vector<TRowFormat> result;
    TWorkDoc doc = OpenDefaultTableDoc();
    if (!doc)
        return result;
    // Only the first in-table paragraph matters; later tables are ignored.
    int32_t first = -1;
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        if (doc->IsParInTable(p)) {
            first = p;
            break;
        }
    }
    if (first < 0)
        return result;
    std::vector<TTableRow*> rows;
    TTextRange table;
    doc->GetTableRows(first, rows, table);
    int32_t rowFirst = table.Start.Par;
    for (const TTableRow* row : rows) {
        result.push_back(row->Format);
        TRowFormat& copy = result.back();
        const int32_t rowEnd = doc->LastParOfRow(rowFirst);
        if (cells) {
            const int32_t count = UsableCellCount(copy);
            int32_t cellFirst = rowFirst;
            // The row may hold fewer cells than its format states. Stopping before the row-end
            // paragraph keeps that paragraph from being taken for a cell.
            for (int32_t k = 0; k < count && cellFirst < rowEnd; ++k) {
                const TPar& par = *doc->Pars[size_t(cellFirst)];
                // Offsets are stored rather than pointers because the vector may move as it grows.
                // With an empty vector the first cell gets 0 and 40, the second 132 and 172.
                const size_t offset = cells->size() * sizeof(TCellStartFormats);
                cells->push_back(TCellStartFormats { par.Format, par.CharFormatAt(0) });
                copy.Cells[k].Aux[0] = uint32_t(offset);
                copy.Cells[k].Aux[1] = uint32_t(offset + offsetof(TCellStartFormats, CharFormat));
                cellFirst = doc->LastParOfCell(cellFirst) + 1;
            }
        }
        rowFirst = rowEnd + 1;
    }
    return result;
}

} // namespace vel
