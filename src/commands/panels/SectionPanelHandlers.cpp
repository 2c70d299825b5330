/*
 * Carries out section commands on a document: showing the panel, moving the caret, selecting,
 * deleting and merging. Most handlers pass through one gate, ForHighlightedSection, which yields
 * the document and section or makes the handler return early. Section ranges are brought up to
 * date before paragraphs are matched to sections, and again after a delete or merge. The highlight
 * is shared state: SectionPanelSection reads it back on its next call, so the handlers that remove
 * a section set it anew before refreshing the panel.
 */
#include "commands/panels/SectionPanelHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "editing/EditServices.h"
#include "editing/executor/TypedCommands.h"
#include "editing/properties/PropertySteps.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/sections/SectionHighlight.h"
#include "editing/sections/SectionState.h"
#include "editing/sections/SectionSteps.h"
#include "editing/selection/Selection.h"
#include "services/CommandIds.h"

#include <algorithm>

namespace vel {

TSection* SectionPanelSection(TDoc& doc)
{
    UpdateSectionRanges(doc);
    // A remembered highlight wins even if the caret has since moved to another section; the cases
    // below count only when there is none.
    if (TSection* highlighted = HighlightedSection(doc))
        return highlighted;
    TSection* highlighted = nullptr;
    const int32_t par = doc.Caret.Par;
    if (doc.EditedHeaderFooter) {
        const TPage* page = PageAt(doc, doc.EditedHeaderFooterPage);
        highlighted = page ? page->Section : nullptr;
    } else if (doc.Selection && doc.Selection->Count() > 0) {
        // Only the start of the first range and the end of the last are compared: both in one
        // section gives that section, ends in two different sections give null.
        TSection* a = SectionOfPar(doc, (*doc.Selection)[0].Start.Par);
        TSection* b = SectionOfPar(doc, doc.Selection->Last().End.Par);
        highlighted = a == b ? a : nullptr;
    } else if (doc.StoryOfPar(par) == stMain) {
        highlighted = SectionOfPar(doc, par);
    }
    // Null is not remembered, so the next call works the section out again.
    if (highlighted)
        SetHighlightedSection(doc, highlighted);
    return highlighted;
}

void CaretIntoSection(TDoc& doc, TSection& section)
{
    if (doc.EditedHeaderFooter)
        LeaveHeaderFooter(doc);
    UpdateSectionRanges(doc);
    // Both bounds are inclusive: in a section of paragraphs 10 to 19, a caret at 19 stays put and
    // one at 20 goes to the start of 10. A caret outside the main story is moved whatever its
    // number.
    if (doc.StoryOfPar(doc.Caret.Par) == stMain && doc.Caret.Par >= section.FirstPar
        && doc.Caret.Par <= section.LastPar)
        return;
    MoveCaret(doc, { section.FirstPar, 0 }, mcDropSelection);
}

void ToggleNoteSeparator(TDoc& doc, bool footnote)
{
    // Bit 1 stands for the footnote separator and bit 2 for the endnote one; the exclusive or
    // flips one and keeps the other. With 3 set, switching the footnote gives 2, and switching it
    // again gives 3.
    ExecuteCommand<dcSetNoteSeparator>(
        doc, { .Separators = uint8_t(doc.NoteSeparators ^ (footnote ? 1 : 2)) });
}

namespace {

// The active document and the panel's highlighted section, a header or footer being edited left
// first; false without them, or when the command `edits` a read-only document.
bool ForHighlightedSection(
    TCommandManager& commands, ISectionPanel& panel, bool edits, TDoc*& doc, TSection*& section)
{
    doc = commands.GetTargetDoc();
    section = panel.Highlighted();
    // The read-only check runs only for editing commands, and only once a document and a section
    // are there. The out parameters may be set even when the result is false, so callers must test
    // it first.
    if (!doc || !section || (edits && doc->CheckReadOnly()))
        return false;
    if (doc->EditedHeaderFooter)
        LeaveHeaderFooter(*doc);
    return true;
}

} // namespace

void RegisterSectionPanelHandlers(TCommandManager& commands, ISectionPanel& sections, IBoardPanels& boards)
{
    const TRegistrarScope scope(commands, TRegistrar::SectionPanel);
    // The handlers copy these pointers because they run after this function has returned, when its
    // locals are gone.
    TCommandManager* manager = &commands;
    ISectionPanel* panel = &sections;
    IBoardPanels* board = &boards;
    commands.RegisterHandler(cmSectionProperties, [manager, board](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (!doc)
            return;
        UpdateSectionRanges(*doc);
        // The caret's section replaces any remembered highlight. Without one the highlight stays
        // as it was, and the panel is still shown.
        if (TSection* section = SectionOfPar(*doc, doc->Caret.Par))
            SetHighlightedSection(*doc, section);
        board->Show(bpSections);
        board->Refresh(bpSections);
    });
    commands.RegisterHandler(cmGoToHighlightedSection, [manager, panel](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (TSection* section = panel->Highlighted(); doc && section)
            CaretIntoSection(*doc, *section);
    });
    commands.RegisterHandler(cmGoToHighlightedSectionStart, [manager, panel](int) {
        TDoc* doc = nullptr;
        TSection* section = nullptr;
        if (!ForHighlightedSection(*manager, *panel, false, doc, section))
            return;
        MoveCaret(*doc, { section->FirstPar, 0 }, mcDropSelection);
        if (doc->Form)
            doc->Form->Activate();
    });
    commands.RegisterHandler(cmInsertSectionBreak, [panel](int) { panel->PopInsertBreakMenu(); });
    commands.RegisterHandler(cmDeleteSection, [manager, panel](int) {
        TDoc* doc = nullptr;
        TSection* section = nullptr;
        if (!ForHighlightedSection(*manager, *panel, true, doc, section))
            return;
        // Read before the delete, since the section must not be used after it. With four sections,
        // deleting index 3 leaves a count of 3 and highlights min(3, 2) = 2.
        const int index = section->Index;
        if (DeleteSection(*doc, *section)) {
            // The section now in its place (or the new last one) takes the highlight.
            UpdateSectionRanges(*doc);
            const int count = int(doc->SectionsByIndex.size());
            if (count > 0)
                SetHighlightedSection(*doc, doc->SectionsByIndex[size_t(std::min(index, count - 1))]);
        }
        panel->Refresh();
        RequestBarRefresh();
        if (doc->Form)
            doc->Form->Activate();
    });
    commands.RegisterHandler(
        cmMergeHighlightedAndPreviousSection, cmMergeHighlightedAndNextSection, [manager, panel](int id) {
            TDoc* doc = nullptr;
            TSection* section = nullptr;
            if (!ForHighlightedSection(*manager, *panel, true, doc, section))
                return;
            UpdateSectionRanges(*doc);
            // Index 0 with the previous command gives -1, and the last index with the next command
            // gives the section count; both fall outside the list and end the command with nothing
            // changed.
            const int neighbourIndex = section->Index + (id == cmMergeHighlightedAndPreviousSection ? -1 : 1);
            if (neighbourIndex < 0 || size_t(neighbourIndex) >= doc->SectionsByIndex.size())
                return;
            TSection* neighbour = doc->SectionsByIndex[size_t(neighbourIndex)];
            // The later of the two carries on as the merged section.
            TSection* later = neighbourIndex > section->Index ? neighbour : section;
            // A handle is kept instead of the pointer because the merge may remove a section; it
            // is looked up again afterwards and used only if it still names a section of this
            // document.
            const TSectionHandle kept = later->Handle();
            ExecuteCommand<dcMergeSections>(*doc, { .Target = section, .Source = neighbour });
            UpdateSectionRanges(*doc);
            if (TSection* merged = SectionOfHandle(kept); merged && merged->Doc == doc)
                SetHighlightedSection(*doc, merged);
            panel->Refresh();
            RequestBarRefresh();
            if (doc->Form)
                doc->Form->Activate();
        });
    commands.RegisterHandler(cmSelectSectionInDocumentWindow, [manager, panel](int) {
        TDoc* doc = nullptr;
        TSection* section = nullptr;
        if (!ForHighlightedSection(*manager, *panel, false, doc, section))
            return;
        UpdateSectionRanges(*doc);
        // The selection ends after the last paragraph's CharCount characters, or at its start if
        // that paragraph can't be found.
        const TPar* last = doc->ParAt(section->LastPar);
        SelectRange(*doc, { { section->FirstPar, 0 }, { section->LastPar, last ? last->CharCount : 0 } },
            uint32_t(ssReplace));
        SaveSelectionAsBase(*doc);
        if (doc->Form)
            doc->Form->Activate();
    });
}

} // namespace vel
