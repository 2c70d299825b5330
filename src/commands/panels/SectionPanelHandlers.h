// The commands of the control board's Sections panel: show the panel on the caret's section, move the
// caret into the highlighted section or to its start, select it, delete it, merge it with a
// neighbour, insert a section break (through the break kinds menu); and the note separators the
// panel's text switches. The panel says which section is highlighted.
#pragma once

#include "commands/panels/BoardPanels.h"

namespace vel {

class TCommandManager;
class TDoc;
class TSection;

class ISectionPanel {
public:
    virtual ~ISectionPanel() = default;
    // The highlighted section of the active document (null when none, or before the panel was made).
    virtual TSection* Highlighted() const = 0;
    virtual void Refresh() = 0;
    // The break kinds menu of "Insert section break": the chosen break goes in at the caret.
    virtual void PopInsertBreakMenu() = 0;
};

// The section the panel highlights: the remembered one, else the caret's section (the section of the
// edited header's page while a header or footer is edited, the selection's when it lies in one
// section), which is then remembered. Null when there is none.
TSection* SectionPanelSection(TDoc& doc);
// Moves the caret into the section unless it already stands there (leaving a header or footer first).
void CaretIntoSection(TDoc& doc, TSection& section);
// Switches the document's footnote (or endnote) separator on or off, as one undo step.
void ToggleNoteSeparator(TDoc& doc, bool footnote);

// The panel and the board must outlive the manager's handlers.
void RegisterSectionPanelHandlers(TCommandManager& commands, ISectionPanel& panel, IBoardPanels& board);

} // namespace vel
