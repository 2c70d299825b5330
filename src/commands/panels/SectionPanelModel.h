// What the Sections panel shows and what its links do. The panel draws the list and the report and
// hands every click and every pointer rest here: the rows' names, the text of the highlighted section
// (or the word that none is), what resting on a row previews, and for a link what it acts on (a
// category, another section, the break menu, a section dialog, a page option, a header or footer
// slot); the header and footer links decide here which page option must be switched on first,
// whether a slot is created, copied from the section it inherits from, shown or deleted, and what the
// user is told when no page shows it.
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vel {

class INoteDialogs;
class TDoc;
class TField;
class TSection;

// The list's name of the section with this index ("Section 1" for the first).
std::u16string SectionRowName(int index);
// The report of the highlighted section with the categories of `expanded` open, or the grey
// "<No section selected>" when none is.
std::u16string SectionPanelText(TDoc& doc, TSection* highlighted, uint8_t expanded);
// What resting the pointer on a row of the list previews as a selection: the row's whole section,
// from its first paragraph to the end of its last (the ranges brought up to date first). Nothing off
// the rows and while a header or footer is edited: a preview that runs then ends.
std::optional<TTextRange> SectionRowPreview(TDoc& doc, int row);

// What a link does, read from its id.
enum class TSectionLinkKind : uint8_t {
    None,
    Category, // opens or closes a category of the report
    Highlight, // highlights another section
    BreakMenu, // the break kinds menu for the break before or after the section
    Columns,
    PageSettings, // the page settings dialog on one of its pages
    PageNumbering,
    PageFlag, // a check box of the section's page options
    NoteSeparator, // a check box of the document's note separators
    NoteOptions, // the notes dialog on the footnote or endnote page
    HeaderFooter, // a header or footer slot's Create, View, Create own or Delete
};

struct TSectionLinkAction {
    TSectionLinkKind Kind = TSectionLinkKind::None;
    // Category: its number; Highlight: the section's index; PageSettings: the dialog's page
    // (TPageSettingsPart); PageFlag: the link id; HeaderFooter: the slot.
    int Index = -1;
    // HeaderFooter: 0 create, 1 view, 2 create own, 3 delete (THeaderFooterAction and view).
    int SlotAction = -1;
    // BreakMenu: the break before the section (else the one after it); NoteSeparator and
    // NoteOptions: the footnotes' (else the endnotes').
    bool First = false;
    // Whether the link changes the document (nothing happens in a read-only one).
    bool Edits() const;
};
TSectionLinkAction SectionLinkAction(int id);
// The hint of a link (empty when it has none).
std::string SectionLinkHint(int id);

// What the links need of the window besides the message boxes.
class ISectionLinkUi {
public:
    virtual ~ISectionLinkUi() = default;
    // The break kinds menu at the link; the chosen kind becomes the break at the caret.
    virtual void PopBreakMenu() = 0;
    // A header or footer that no page shows (the section's slot), laid out and painted in a window of
    // its own; false when it cannot be shown.
    virtual bool PreviewHeaderFooter(TDoc& doc, TSection& section, int slot) = 0;
    virtual INoteDialogs& NoteDialogs() = 0;
    // The panel takes the document's highlighted section and text again.
    virtual void Refresh() = 0;
};

// How a header or footer link ended.
enum class TSlotLinkEnd : uint8_t {
    Declined, // the user would not switch on the page option the slot needs
    Unchanged, // nothing to create or delete
    Editing, // the slot's header or footer is edited on a page that shows it
    Left, // the editing of that very header or footer ended
    Deleted,
    NoPage, // created, but no page of the section shows it: taken back, and the user told why
    Previewed, // no page shows it: its text was shown in a window of its own
    Unviewable, // no page shows it: the user was told why
};

// One header or footer link of a section's slot (0 even-page header, 1 header, 2 even-page footer,
// 3 footer, 4 first-page header, 5 first-page footer), decided when it is made and run by Run.
class TSectionSlotLink {
public:
    TSectionSlotLink(TDoc& doc, TSection& section, int slot, int action);

    // Create on a slot the section holds already (the first section's blank one) views it.
    int Action() const { return action_; }
    // The page option that must be on before the slot can be created (srlFirstPage, srlOddEven),
    // 0 when none; the question asking the user to switch it on.
    int MissingFlag() const { return missingFlag_; }
    std::string Question() const;
    // The section whose header or footer this section shows in the slot (a "create own" copies it);
    // null when none.
    TSection* Provider() const;

    // Acts: asks, switches the page option on, creates, copies, deletes or views the slot's header
    // or footer (each change one undo step) and tells the user what stands in the way.
    TSlotLinkEnd Run(ISectionLinkUi& ui);

private:
    std::u16string NoPageReason() const;

    TDoc& doc_;
    TSection& section_;
    int slot_;
    int action_;
    int missingFlag_ = 0;
};

// Runs a link of the report on the highlighted section as a click does; the panel then shows the
// document again. False when the link did nothing (a changing link in a read-only document, an
// unknown id, a break after the last section).
bool RunSectionLink(TDoc& doc, TSection& section, int id, ISectionLinkUi& ui);

} // namespace vel
