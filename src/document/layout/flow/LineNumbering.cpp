#include "document/layout/flow/LineNumbering.h"

#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/flow/HiddenPars.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/pages/Section.h"

#include <algorithm>

namespace vel {

namespace {

// The line that stands for its row in counting: the first piece of the row.
const TLine* FirstPieceOfRow(const TPar& par, size_t index)
{
    const TLine* line = par.Lines[index];
    while (index > 0 && par.Lines[index - 1]->Row == line->Row && par.Lines[index - 1]->Box == line->Box) {
        --index;
        line = par.Lines[index];
    }
    return line;
}

// A placed line carrying a number, or null.
const TLine* Numbered(const TLine* line)
{
    return line && line->Box && line->LineNumber > 0 ? line : nullptr;
}

// The numbered line before the line: the first piece of an earlier row of its paragraph, else the
// last row of an earlier paragraph that carries a number. Tables and hidden runs are passed over;
// the walk stops where the answer can no longer matter (before the section's first paragraph when
// numbering restarts per section, at a paragraph placed on another page when it restarts per page).
const TLine* PreviousNumberedLine(TDoc& doc, const TLine& line, const TSection& section, const TPage* page)
{
    const TPar& par = *line.Par;
    for (size_t i = size_t(line.Index); i-- > 0;) {
        if (par.Lines[i]->Row == line.Row)
            continue;
        if (const TLine* found = Numbered(FirstPieceOfRow(par, i)))
            return found;
    }
    const uint8_t restart = section.PageSetup.LineNumberRestart;
    const int32_t firstMain = doc.FirstParOfStory(stMain);
    for (int32_t p = par.GetIndex() - 1; p >= firstMain; --p) {
        if (restart == lnrEachSection && p < section.FirstPar)
            return nullptr;
        if (doc.IsParInTable(p)) {
            p = doc.FirstParOfTable(p);
            continue;
        }
        if (CollapsedBlockEnd(doc, p) >= 0) {
            p = VisibleParOf(doc, p) + 1; // the loop steps to the heading
            continue;
        }
        const TPar* prev = doc.ParAt(p);
        if (!prev || prev->Lines.empty())
            continue;
        const TLine* last = prev->Lines.back();
        if (restart == lnrEachPage && page && last->Box && last->Box->Page() != page)
            return last->LineNumber > 0 ? last : nullptr;
        if (const TLine* found = Numbered(FirstPieceOfRow(*prev, prev->Lines.size() - 1)))
            return found;
    }
    return nullptr;
}

} // namespace

bool SectionNumbersLines(const TSection* section)
{
    if (!section)
        return false;
    const int32_t countBy = section->PageSetup.LineNumberCountBy;
    return countBy > 0 && countBy != kUnset32;
}

void NumberPlacedLine(TDoc& doc, TLine& line, bool counted)
{
    line.LineNumber = 0;
    if (!counted || !line.Par)
        return;
    const TSection* section = SectionOfPar(doc, line.Par->GetIndex());
    if (!SectionNumbersLines(section))
        return;
    const int32_t stored = section->PageSetup.LineNumberStart;
    const int32_t start = stored == kUnset32 ? 1 : std::max(1, stored);
    const TPage* page = line.Box ? line.Box->Page() : nullptr;
    const TLine* prev = PreviousNumberedLine(doc, line, *section, page);
    bool restart = !prev;
    if (prev) {
        const TPage* prevPage = prev->Box ? prev->Box->Page() : nullptr;
        switch (section->PageSetup.LineNumberRestart) {
        case lnrEachPage:
            restart = prevPage != page;
            break;
        case lnrEachSection:
            restart = prev->Par && prev->Par->GetIndex() < section->FirstPar;
            break;
        default:
            break;
        }
    }
    line.LineNumber = restart ? start : prev->LineNumber + 1;
}

} // namespace vel
