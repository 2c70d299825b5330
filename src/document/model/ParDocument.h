// IParDocument: what a paragraph needs of the document that owns it.
//
// Paragraphs live below the document in the layering, so they reach their document (its paragraph
// list, its marks, shapes and lists) only through this interface, which the document implements. The
// objects that code entries and format records refer to are named by 32-bit handles (HandleRegistry.h);
// the document resolves them here.
#pragma once

#include "document/model/HandleRegistry.h"

#include <cstdint>

namespace vel {

class TPar;
class TStyle;

// Mark kinds (the kind of the TField a marker entry refers to).
enum TMarkKind : int32_t {
    mkNone = -1, // not a known mark
    mkField = 0,
    mkBookmark = 1,
    mkNoteText = 2,
    mkNoteReference = 3,
    mkNoteNumber = 4, // the note's own number at the start of its text
    mkHeaderFooter = 5,
    mkLocked = 6,
    mkShapeAnchor = 7,
    mkDropCap = 8,
};

// Field types of the fields the paragraph looks at (the Word binary format's numbers).
inline constexpr int32_t kFieldIndexEntry = 4;
inline constexpr int32_t kFieldSymbol = 57;
inline constexpr int32_t kFieldHyperlink = 88;

// What the paragraph reads of a mark.
struct TMarkInfo {
    int32_t Kind = mkNone;
    int32_t FieldType = 0; // for kind mkField
    THandle AnchoredShape = 0; // for kind mkShapeAnchor: the floating shape it anchors
};

inline bool IsNoteMarkKind(int32_t kind)
{
    return kind == mkNoteText || kind == mkNoteReference || kind == mkNoteNumber;
}

// Only the paragraph list is required; the other answers default to "nothing known" (no marks, no
// shapes, no lists, fonts through the installed font services).
class IParDocument {
public:
    virtual ~IParDocument() = default;

    // The document's single paragraph list.
    virtual int32_t ParCount() const = 0;
    virtual TPar* ParAt(int32_t index) const = 0;
    // The document's serial number (recorded with the fonts it uses that are not installed).
    virtual int32_t SerialNumber() const { return 0; }

    // Marks and shapes named by code entries.
    virtual TMarkInfo GetMarkInfo(THandle mark) const;
    virtual bool IsHorizontalRule(THandle shape) const;
    // Records where a shape is anchored: an inline shape at its character (mark kNilHandle), a floating
    // shape at its anchor mark.
    virtual void SetShapeAnchor(THandle shape, TPar* par, int32_t position, THandle mark);

    // Lists: whether a level of the list is numbered, its follow setting (0 tab, 1 space, 2 nothing),
    // and renumbering the document's lists when they are marked stale.
    virtual bool IsNumberedListLevel(THandle list, int32_t level) const;
    virtual int32_t ListLevelFollow(THandle list, int32_t level) const;
    virtual void RenumberListsIfStale();

    // The font that draws a character that `font` lacks, without searching the fonts in use; nil when
    // none has it. By default the installed font services answer.
    virtual THandle FindFontForChar(char32_t ch, THandle font);

    // The entry of the document's style list at the index; nil when the index names none.
    virtual const TStyle* StyleAt(int32_t index) const;
};

} // namespace vel
