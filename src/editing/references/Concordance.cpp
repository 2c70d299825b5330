#include "editing/references/Concordance.h"

#include "document/doc/Doc.h"
#include "document/fields/FieldInstructions.h"
#include "document/model/Par.h"
#include "document/text/TextExtraction.h"

#include <set>

namespace vel {

namespace {

// The text of a one-paragraph cell, without its cell mark.
std::u16string CellText(const TDoc& doc, int32_t par)
{
    const int32_t length = doc.ParAt(par)->CharCount - 1;
    return TrimBlanks(GetParTextSpan(doc, { par, 0, std::max(length, 0) }, 0));
}

// The rows of the table starting at `first` as paragraph index runs [start, rowEnd]; stops at the
// table's end.
template <class F> int32_t ForEachRow(const TDoc& doc, int32_t first, int32_t last, F&& f)
{
    int32_t start = first;
    int32_t p = first;
    for (; p <= last && doc.IsParInTable(p); ++p) {
        if (!doc.IsRowEndPar(p))
            continue;
        f(start, p);
        start = p + 1;
    }
    return p;
}

} // namespace

bool ReadConcordance(const TDoc& doc, TConcordance& out)
{
    out = {};
    const int32_t last = doc.LastParOfStory(stMain);
    for (int32_t p = 0; p <= last; ++p) {
        if (!doc.IsParInTable(p))
            continue;
        // The first row: two cells of any length, then its row mark.
        int32_t cells = 0;
        int32_t q = p;
        for (; q <= last && doc.IsParInTable(q) && !doc.IsRowEndPar(q); ++q)
            cells += doc.IsCellEndPar(q);
        if (cells != 2) {
            p = ForEachRow(doc, p, last, [](int32_t, int32_t) {});
            continue;
        }
        std::set<std::u16string> seen;
        ForEachRow(doc, p, last, [&](int32_t start, int32_t rowEnd) {
            // Two cells of one paragraph each: start and start + 1, then the row mark.
            if (rowEnd != start + 2 || !doc.IsCellEndPar(start) || !doc.IsCellEndPar(start + 1))
                return;
            std::u16string text = CellText(doc, start);
            std::u16string entry = CellText(doc, start + 1);
            if (text.empty() || entry.empty() || !seen.insert(text).second)
                return;
            out.Texts.push_back(std::move(text));
            out.Instructions.push_back(u"XE \"" + EscapeFieldArgument(entry) + u"\"");
        });
        return true;
    }
    return false;
}

} // namespace vel
