/*
 * Decides whether hidden text takes room, and switches a document between its screen layout and
 * its output layout. The switch is a depth counter in the document's layout state: while it is
 * above 0, hidden text counts as not shown. A scope object raises the counter for its lifetime and
 * discards the lines on both edges when the two layouts would differ.
 */
#include "document/layout/lines/HiddenTextLayout.h"

#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/model/HiddenText.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "services/settings/ConfigMan.h"

namespace vel {

namespace {

// The view flag of Special symbols (formatting marks).
constexpr int32_t kViewFormattingMarks = 0x40;

void Relayout(TDoc& doc)
{
    DropAllLines(doc);
    ResetPageLayout(doc);
}

} // namespace

bool HiddenTextShown(const TDoc& doc)
{
    return DocLayout(doc).OutputLayoutDepth == 0 && !doc.PrintPreview
        && (GetConfigMan().View().flags & kViewFormattingMarks) != 0;
}

bool DocHasHiddenText(const TDoc& doc)
{
    for (int32_t i = 0; i < doc.ParCount(); ++i) {
        const TPar* par = doc.ParAt(i);
        if (!par)
            continue;
        TContentReader reader(par->Content);
        TContentItem item;
        while (reader.Next(item))
            if (item.IsCode && item.Entry.Code == csKerning
                && IsHiddenKerningValue(int32_t(item.Entry.Value)))
                return true;
    }
    return false;
}

// The screen state must be read before the depth goes up, because afterwards HiddenTextShown
// answers false. For the same reason a nested scope finds nothing to lay out again, and the
// outermost one does the work.
TOutputLayoutScope::TOutputLayoutScope(TDoc& doc)
    : doc_(doc)
{
    const bool shown = HiddenTextShown(doc_);
    ++DocLayout(doc_).OutputLayoutDepth;
    relaid_ = shown && DocHasHiddenText(doc_);
    if (relaid_)
        Relayout(doc_);
}

// The depth drops first, so that lines built after the relayout follow the screen's setting again.
TOutputLayoutScope::~TOutputLayoutScope()
{
    --DocLayout(doc_).OutputLayoutDepth;
    if (relaid_)
        Relayout(doc_);
}

} // namespace vel
