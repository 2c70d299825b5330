/*
 * Reads and writes a section handle among the window's extensions, reached through doc.Form;
 * without a window, setting does nothing and reading gives null.
 */
#include "editing/sections/SectionHighlight.h"

#include "document/doc/Doc.h"
#include "document/pages/Section.h"

namespace vel {

namespace {

// One of the window's extensions.
struct TSectionHighlight {
    TSectionHandle Section = kNilHandle;
};

} // namespace

TSection* HighlightedSection(const TDoc& doc)
{
    const TSectionHighlight* kept = doc.Form ? doc.Form->Extensions().Find<TSectionHighlight>() : nullptr;
    TSection* section = kept ? SectionOfHandle(kept->Section) : nullptr;
    // A handle that leads to another document's section counts as no highlight.
    return section && section->Doc == &doc ? section : nullptr;
}

void SetHighlightedSection(const TDoc& doc, const TSection* section)
{
    if (doc.Form)
        doc.Form->Extensions().Get<TSectionHighlight>().Section = section ? section->Handle() : kNilHandle;
}

} // namespace vel
