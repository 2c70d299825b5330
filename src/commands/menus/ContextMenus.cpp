/*
 * Chooses the sections of the document's context menu and writes the hint text for a place in the
 * document. A click passes through ChooseContextMenu, which first settles the caret or the
 * selection and only then gathers a bit mask from the marks, lists and tables found there. That
 * order matters, because the helpers that build the mask read the state of the document and not
 * the click. BuildContextMenu later turns the mask into menu items. The hints take a separate path
 * that reads the document and settings and leaves the caret alone.
 */
#include "commands/menus/ContextMenus.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/lists/AutoList.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/pictures/Shape.h"
#include "document/text/TextExtraction.h"
#include "editing/input/ShapeMouse.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

namespace vel {

namespace {

// The index of a name is its bit number in the mask, so the order must agree with the cx bits.
// ContextMenuEntries also tests positions 4 (FIELD) and 5 (HLINK) by number.
constexpr const char* kContextMenuNames[kContextMenuCount]
    = { "CLIPBRD", "TXTFMT", "PIC", "HR", "FIELD", "HLINK", "TOC", "FOOTNOTE", "ENDNOTE", "FOOTENDNOTE",
          "BLIST", "NLIST", "TABLE", "INDEX", "HEADING", "DROPCAP" };

// "Disabled" in the Edit options' collapsible-headings choice.
constexpr int32_t kCollapsibleHeadingsOff = 2;

// The place the caret goes for a click on a character: before it.
void CaretTo(TDoc& doc, const TTextPos& pos)
{
    SetCaret(doc, pos.Par, pos.Offset, mcDropSelection, 0);
    CaretFormatsChanged(doc);
}

bool SameCaretPlace(const TTextPos& a, const TTextPos& b)
{
    // The other members of a position are not compared: two positions with the same paragraph and
    // offset count as one place.
    return a.Par == b.Par && a.Offset == b.Offset;
}

// The caret's paragraph ends at the caret (only its end mark lies after it).
bool CaretAtParEnd(const TDoc& doc)
{
    const TPar* par = doc.ParAt(doc.Caret.Par);
    // CharCount includes the end mark: for "abc" it is 4, so the caret is at the end from offset
    // 3.
    return par && doc.Caret.Offset >= par->CharCount - 1;
}

// The View flag that hides the white space between pages; the Edit flag "Ctrl+Click follows
// hyperlinks".
constexpr int32_t kViewHideWhiteSpace = 0x8;
constexpr int32_t kEditCtrlClickFollows = 0x8000;
constexpr size_t kLinkHintLimit = 128;
constexpr size_t kNoteHintLimit = 1024;
// A note's hint shows its first paragraph and at most this many after it.
constexpr int32_t kNoteHintPars = 16;

std::u16string Trimmed(std::u16string text)
{
    // Control characters count as blanks too, so paragraph separators and tabs at either end go
    // along with the spaces.
    auto space = [](char16_t c) { return c <= u' '; };
    while (!text.empty() && space(text.back()))
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && space(text[start]))
        ++start;
    return text.substr(start);
}

// The text of a paragraph range (without its end mark).
std::u16string ParText(TDoc& doc, int32_t par, int32_t from, int32_t to)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return {};
    // Stops before the end mark, which lets callers pass INT32_MAX for "to the end": with a
    // CharCount of 6 the range ends at 5.
    to = std::min(to, p->CharCount - 1);
    if (to <= from)
        return {};
    return GetRangeTextInPar(doc, { { par, from, 0, 0 }, { par, to, 0, 0 } }, 0);
}

// The hint of a place in the document: the text where its bookmark starts, else "#" and the name.
std::u16string LocationHint(TDoc& doc, const std::u16string& location)
{
    if (location.empty())
        return {};
    std::u16string text;
    if (TField* bookmark = BookmarkByName(doc, location)) {
        const TTextRange range = MarkRange(doc, *bookmark);
        // A bookmark that runs into a later paragraph is read only to the end of its first one.
        int32_t end = range.End.Par == range.Start.Par ? range.End.Offset : INT32_MAX;
        // A bookmark that covers something shows the rest of its paragraph when that is short
        // enough. One over offsets 5 to 10 in a paragraph with a CharCount of 41 has 35 characters
        // left, so the hint runs on to 40. An empty bookmark keeps its empty range and so falls
        // back to its name.
        if (const TPar* p = doc.ParAt(range.Start.Par); p && ComparePositions(range.Start, range.End) != 0
            && p->CharCount - 1 - range.Start.Offset <= 128)
            end = p->CharCount - 1;
        text = Trimmed(ParText(doc, range.Start.Par, range.Start.Offset, end));
        if (text.size() > kLinkHintLimit)
            text.resize(kLinkHintLimit);
    }
    return text.empty() ? u"#" + location : text;
}

std::u16string LinkHint(TDoc& doc, const TField& link)
{
    std::u16string address, location, tip;
    ParseHyperlinkInstruction(link.Text, address, location, &tip);
    // The link's own tip wins over its address; the place inside this document is looked up only
    // when there is no address.
    if (!tip.empty())
        return tip;
    if (!address.empty()) {
        AppendLinkLocation(address, location);
        return address;
    }
    return LocationHint(doc, location);
}

std::u16string NoteHint(TDoc& doc, const TField& noteText)
{
    const TTextRange range = MarkRange(doc, noteText);
    std::u16string text;
    for (int32_t par = range.Start.Par; par <= range.End.Par && par <= range.Start.Par + kNoteHintPars;
         ++par) {
        if (par > range.Start.Par)
            text += u'\r';
        // Only the first and the last paragraph of the note are cut to the range; those between
        // are taken whole.
        const int32_t from = par == range.Start.Par ? range.Start.Offset : 0;
        const int32_t to = par == range.End.Par ? range.End.Offset : INT32_MAX;
        text += ParText(doc, par, from, to);
        if (text.size() > kNoteHintLimit)
            break;
    }
    // Trimmed before the length is tested, so that blanks at the ends alone do not bring on the
    // "...".
    text = Trimmed(text);
    if (text.size() > kNoteHintLimit) {
        text.resize(kNoteHintLimit);
        text += u"...";
    }
    return text;
}

} // namespace

std::u16string DocHintText(TDoc& doc, const TTextPos& character, bool inPageGap, int& delayMs)
{
    // Set before the first return, so the caller gets a delay even when the hint is empty.
    delayMs = 50;
    if (inPageGap) {
        delayMs = 200;
        // The text names what a double-click will do, so it is the opposite of the present state.
        return (GetConfigMan().View().flags & kViewHideWhiteSpace) ? u"Double-click to show white space"
                                                                   : u"Double-click to hide white space";
    }
    if (character.Par < 0 || !doc.ParAt(character.Par))
        return {};
    // Asked before the selection is tested: a note reference shows its note even while something
    // is selected, the hints below do not.
    if (TField* ref = FindMarkOfKindAt(doc, character, mkNoteReference); ref && ref->Partner)
        return NoteHint(doc, *ref->Partner);
    if (HasSelection(doc))
        return {};
    // A note reference field that links to its note shows the note, as the note's own reference does.
    if (TField* ref = FindFieldAt(doc, character, ftNoteRef); ref && ref->HasHyperlinkSwitch())
        if (TField* note = ref->FindReferencedNote(doc); note && note->Partner)
            return NoteHint(doc, *note->Partner);
    std::u16string hint;
    if (TField* link = FindFieldAt(doc, character, ftHyperlink)) {
        hint = LinkHint(doc, *link);
    } else if (TField* ref = FindFieldAt(doc, character, ftPageRef); ref && ref->HasHyperlinkSwitch()) {
        // A page reference that links to its bookmark names the place it leads to.
        bool hyperlink = false;
        bool relative = false;
        std::u16string bookmark;
        ParsePageRefInstruction(ref->Text, hyperlink, relative, bookmark);
        hint = LocationHint(doc, bookmark);
    }
    // An empty hint stays empty, for the Ctrl+Click line alone would make a hint appear where
    // there is nothing to show.
    if (!hint.empty() && (GetConfigMan().Edit().flags & kEditCtrlClickFollows))
        hint += u"\r\rUse Ctrl+Click to follow hyperlink";
    return hint;
}

uint32_t ContextMarksMask(TDoc& doc, uint8_t fieldCode)
{
    uint32_t mask = cxClipboard;
    const TSelectionMarks& marks = CollectSelectionMarks(doc, fieldCode);
    if (!marks.Requested.empty())
        mask |= cxField;
    if (!marks.Hyperlinks.empty())
        mask |= cxHyperlink;
    if (!marks.Tocs.empty())
        mask |= cxToc;
    if (!marks.Indexes.empty())
        mask |= cxIndex;
    // Footnotes and endnotes together give the one combined section instead of both single ones.
    if (!marks.Footnotes.empty() && !marks.Endnotes.empty())
        mask |= cxFootEndnote;
    else if (!marks.Footnotes.empty())
        mask |= cxFootnote;
    else if (!marks.Endnotes.empty())
        mask |= cxEndnote;
    if (!marks.HeadingPars.empty() && GetConfigMan().Edit().colH != kCollapsibleHeadingsOff)
        mask |= cxHeading;
    if (!marks.DropCaps.empty())
        mask |= cxDropCap;
    return mask;
}

uint32_t ContextListTableMask(TDoc& doc)
{
    uint32_t mask = 0;
    // The first selected paragraph alone decides between bullets and numbers, even if later ones
    // belong to another list.
    if (const TPar* par = doc.ParAt(FirstSelectedPar(doc))) {
        const TListHandle handle = par->Format.List();
        if (int32_t(handle) != kUnset32 && handle != 0)
            if (const TAutoList* list = ListOfHandle(handle)) {
                // Keeps the level within 0 to 8: a stored 12 is read as 8.
                const int level = std::clamp(int(par->Format.Get(ppListLevel)), 0, 8);
                mask |= list->IsBulletLevel(level) ? cxBulletList : cxNumberList;
            }
    }
    if (doc.IsSelectionInOneTable())
        mask |= cxTable;
    return mask;
}

TContextChoice ChooseContextMenu(
    TDoc& doc, const TContextSpot& spot, const std::function<bool(TDoc&)>& misspelled)
{
    TContextChoice choice;
    if (spot.Position.Par < 0 && !spot.FloatingShape)
        return choice;
    // Without a character under the point, the caret position stands in for it in the lookups
    // below.
    const TTextPos character = spot.Character.Par >= 0 ? spot.Character : spot.Position;

    // On a field (a symbol is plain text here) the caret goes to it unless the selection holds it.
    uint8_t fieldCode = kAnyFieldCode;
    if (!spot.FloatingShape && !spot.FromKeyboard)
        if (TField* field = FindFieldAt(doc, character, kAnyFieldCode);
            field && field->FieldType != ftSymbol) {
            fieldCode = field->FieldType;
            // A click inside the selection leaves it whole, so that the menu's commands can still
            // act on all of it.
            if (!HasSelection(doc) || !SelectionContainsPos(doc, character)) {
                if (!SameCaretPlace(doc.Caret, character))
                    CaretTo(doc, character);
            }
        }

    uint32_t mask = 0;
    bool picture = false;
    if (spot.FromKeyboard && !doc.SelectedShapes.empty() && !HasSelection(doc)) {
        picture = true;
    } else if (spot.FloatingShape) {
        // A floating shape: it becomes the only selected shape (unless it already is selected).
        if (std::find(doc.SelectedShapes.begin(), doc.SelectedShapes.end(), spot.FloatingShape->Handle())
            == doc.SelectedShapes.end())
            SelectShape(doc, *spot.FloatingShape);
        picture = true;
    } else if (spot.FromKeyboard || (HasSelection(doc) && SelectionContainsPos(doc, character))) {
        // Inside the selection: the selection stays.
        if (IsShapeCharSelected(doc)) {
            // The selection is the shape's own character, so the start of its first range finds
            // the shape; if none is found, the picture section is used.
            const TTextRange range = (*doc.Selection)[0];
            const TShape* shape = ShapeAtPos(doc, range.Start.Par, range.Start.Offset);
            mask |= shape && shape->IsHorizontalRule() ? cxRule : cxPicture;
        } else if (misspelled && HasSingleRangeSelection(doc) && misspelled(doc)) {
            // Returns before a mask is gathered: the caller must look at Spelling first.
            choice.Spelling = true;
            return choice;
        } else {
            mask |= cxTextFormat;
        }
    } else if (TShape* inlineShape = ShapeAtPos(doc, character.Par, character.Offset)) {
        // An inline picture or rule: its character is selected.
        SelectInPar(doc, character.Par, character.Offset, 1, 0);
        mask |= inlineShape->IsHorizontalRule() ? cxRule : cxPicture;
    } else {
        // Plain text: the caret goes to the point.
        if (HasSelection(doc) || !SameCaretPlace(doc.Caret, spot.Position))
            CaretTo(doc, spot.Position);
        // Reads the caret, so it must follow the move above. At the end of a paragraph where a
        // section break can be inserted, the text menu is preferred to the spelling one.
        const bool breakAtEnd = IsCommandEnabled(cmSectionBreakContinuous) && CaretAtParEnd(doc);
        if (misspelled && !breakAtEnd && misspelled(doc)) {
            choice.Spelling = true;
            return choice;
        }
        mask |= cxTextFormat;
    }
    mask |= ContextMarksMask(doc, fieldCode);
    if (picture)
        mask |= cxPicture;
    mask |= ContextListTableMask(doc);
    choice.Mask = mask;
    return choice;
}

std::vector<std::string> ContextMenuEntries(uint32_t mask)
{
    std::vector<std::string> entries;
    int previous = -1;
    for (int bit = 0; bit < kContextMenuCount; ++bit) {
        if (!(mask & (1u << bit)))
            continue;
        const uint32_t value = 1u << bit;
        // A hyperlink follows a field, and a table of contents follows either, without a
        // separator. CLIPBRD, FIELD and HLINK thus give CLIPBRD, "-", FIELD, HLINK.
        const bool joined = previous >= 0
            && ((value == cxHyperlink && previous == 4)
                || (value == cxToc && (previous == 4 || previous == 5)));
        if (previous >= 0 && !joined)
            entries.emplace_back("-");
        entries.emplace_back(kContextMenuNames[bit]);
        previous = bit;
    }
    return entries;
}

void BuildContextMenu(TMenu& menu, uint32_t mask)
{
    menu.name = "CONTEXT";
    menu.isMainMenu = false;
    // Emptied first, so the same menu object can be built again for another click without keeping
    // old items.
    menu.root.Clear();
    for (const std::string& entry : ContextMenuEntries(mask)) {
        if (entry == "-")
            menu.root.Add("-", 0);
        else
            AppendMenuItems(menu.root, entry);
    }
}

} // namespace vel
