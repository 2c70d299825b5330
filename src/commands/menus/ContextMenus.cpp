#include "commands/menus/ContextMenus.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/lists/AutoList.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/pictures/Shape.h"
#include "editing/input/ShapeMouse.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>

namespace vel {

namespace {

constexpr const char* kContextMenuNames[kContextMenuCount] = { "CLIPBRD", "TXTFMT", "PIC", "HR", "FIELD",
    "HLINK", "TOC", "FOOTNOTE", "ENDNOTE", "FOOTENDNOTE", "BLIST", "NLIST", "TABLE", "INDEX", "HEADING",
    "DROPCAP" };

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
    return a.Par == b.Par && a.Offset == b.Offset;
}

// The caret's paragraph ends at the caret (only its end mark lies after it).
bool CaretAtParEnd(const TDoc& doc)
{
    const TPar* par = doc.ParAt(doc.Caret.Par);
    return par && doc.Caret.Offset >= par->CharCount - 1;
}

} // namespace

const char* ContextMenuName(int bit)
{
    return bit >= 0 && bit < kContextMenuCount ? kContextMenuNames[bit] : "";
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
    if (const TPar* par = doc.ParAt(FirstSelectedPar(doc))) {
        const TListHandle handle = par->Format.List();
        if (int32_t(handle) != kUnset32 && handle != 0)
            if (const TAutoList* list = ListOfHandle(handle)) {
                const int level = std::clamp(int(par->Format.Get(ppListLevel)), 0, 8);
                mask |= list->IsBulletLevel(level) ? cxBulletList : cxNumberList;
            }
    }
    if (doc.IsSelectionInOneTable())
        mask |= cxTable;
    return mask;
}

TContextChoice ChooseContextMenu(TDoc& doc, const TContextSpot& spot, const std::function<bool(TDoc&)>& misspelled)
{
    TContextChoice choice;
    if (spot.Position.Par < 0 && !spot.FloatingShape)
        return choice;
    const TTextPos character = spot.Character.Par >= 0 ? spot.Character : spot.Position;

    // On a field (a symbol is plain text here) the caret goes to it unless the selection holds it.
    uint8_t fieldCode = kAnyFieldCode;
    if (!spot.FloatingShape && !spot.FromKeyboard)
        if (TField* field = FindFieldAt(doc, character, kAnyFieldCode); field && field->FieldType != ftSymbol) {
            fieldCode = field->FieldType;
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
            const TTextRange range = (*doc.Selection)[0];
            const TShape* shape = ShapeAtPos(doc, range.Start.Par, range.Start.Offset);
            mask |= shape && shape->IsHorizontalRule() ? cxRule : cxPicture;
        } else if (misspelled && HasSingleRangeSelection(doc) && misspelled(doc)) {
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
        const bool joined = previous >= 0
            && ((value == cxHyperlink && previous == 4) || (value == cxToc && (previous == 4 || previous == 5)));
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
    menu.root.Clear();
    for (const std::string& entry : ContextMenuEntries(mask)) {
        if (entry == "-")
            menu.root.Add("-", 0);
        else
            AppendMenuItems(menu.root, entry);
    }
}

} // namespace vel
