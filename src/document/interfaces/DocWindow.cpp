/*
 * Logs view paints in memory: whole ones as a count, partial ones as lists of ranges.
 */
#include "document/interfaces/DocWindow.h"

#include "document/model/CompoundFragment.h"

namespace vel {

void THeadlessDocWindow::ViewPainted(const TCompoundFragment* changed)
{
    if (!changed) {
        ++wholeViewPaints;
        return;
    }
    std::vector<TTextRange> ranges;
    for (int32_t i = 0; i < changed->Count(); ++i)
        ranges.push_back((*changed)[i]);
    // An empty fragment still adds an entry.
    partialPaints.push_back(std::move(ranges));
}

} // namespace vel
