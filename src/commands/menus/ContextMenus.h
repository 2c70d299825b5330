// The context menu of the document window: which of the sixteen named menus a right click (or the
// menu key) shows, from what lies under the pointer and in the selection, and the one menu they are
// merged into. The window layer hit-tests the point and shows the result; everything deciding what
// is shown lives here, without any window.
#pragma once

#include "commands/menus/Menu.h"
#include "document/model/TextPos.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TShape;

// The bits of the context mask, in the order the menus are shown.
enum TContextMenuBit : uint32_t {
    cxClipboard = 0x1, // CLIPBRD: always
    cxTextFormat = 0x2, // TXTFMT: text
    cxPicture = 0x4, // PIC: a picture or floating shape
    cxRule = 0x8, // HR: a horizontal rule
    cxField = 0x10, // FIELD
    cxHyperlink = 0x20, // HLINK
    cxToc = 0x40, // TOC
    cxFootnote = 0x80, // FOOTNOTE: footnotes only
    cxEndnote = 0x100, // ENDNOTE: endnotes only
    cxFootEndnote = 0x200, // FOOTENDNOTE: both
    cxBulletList = 0x400, // BLIST
    cxNumberList = 0x800, // NLIST
    cxTable = 0x1000, // TABLE
    cxIndex = 0x2000, // INDEX
    cxHeading = 0x4000, // HEADING: collapsible headings
    cxDropCap = 0x8000, // DROPCAP
};
inline constexpr int kContextMenuCount = 16;

// The marks part of the mask: CLIPBRD, plus FIELD (fields of `fieldCode` at the selection; 255 for
// none), HLINK, TOC, INDEX, the notes menus, HEADING (unless collapsible headings are switched off)
// and DROPCAP.
uint32_t ContextMarksMask(TDoc& doc, uint8_t fieldCode);
// BLIST or NLIST by the first selected paragraph's list level, TABLE when the selection lies in one
// table.
uint32_t ContextListTableMask(TDoc& doc);

// What a right click found under the pointer, once the caret or the selection followed it.
struct TContextSpot {
    // A text position under the pointer (Par < 0: none, nothing is shown).
    TTextPos Position { -1, 0, 0, 0 };
    // The character under the pointer (for fields and inline pictures).
    TTextPos Character { -1, 0, 0, 0 };
    // A floating shape under the pointer, or null.
    TShape* FloatingShape = nullptr;
    // The menu comes from the menu key: the position is the caret.
    bool FromKeyboard = false;
};

// What the click leads to.
struct TContextChoice {
    uint32_t Mask = 0; // 0: nothing is shown
    bool Spelling = false; // the spelling menu instead of the context menu
};

// Decides the menu of a right click at the spot: drops or moves the selection as the click asks (a
// click outside the selection puts the caret there; on an inline picture its character is selected;
// on a floating shape it becomes the selected shape) and builds the mask. `misspelled` tells whether
// the caret's word (or the selection) is a misspelled or doubled word the spelling menu serves.
TContextChoice ChooseContextMenu(
    TDoc& doc, const TContextSpot& spot, const std::function<bool(TDoc&)>& misspelled);

// The menus of the mask in display order, "-" where a separator goes: before every menu after the
// first, except HLINK right after FIELD and TOC right after FIELD or HLINK.
std::vector<std::string> ContextMenuEntries(uint32_t mask);
// The merged menu of the mask (its model's name is "CONTEXT").
void BuildContextMenu(TMenu& menu, uint32_t mask);

// The hint over a point of the text: a hyperlink's screen tip or address, a note reference's note
// text (cut at 1024 characters with "..."), or in the gap between pages how a double click shows or
// hides the white space; empty for none. `delayMs` gets the hint's timing value (50 or 200).
std::u16string DocHintText(TDoc& doc, const TTextPos& character, bool inPageGap, int& delayMs);

} // namespace vel
