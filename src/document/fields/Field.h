// TField: a mark, any object that covers a range of text: fields, bookmarks, notes and their
// references, header and footer stories, locked ranges, shape anchors and drop caps. Its start and
// end are zero-width codes in paragraph text whose value is the mark's handle.
#pragma once

#include "document/model/HandleRegistry.h"
#include "document/model/ParDocument.h"
#include "document/model/TextPos.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vel {

class TDoc;
class TSection;

// Kinds of marks: TMarkKind (mkField, mkBookmark, ... mkDropCap).

// Field-type numbers (those of the Word binary format) that the program treats by name.
enum : uint8_t {
    ftIndexEntry = 4,
    ftIf = 7,
    ftIndex = 8,
    ftStyleRef = 10,
    ftToc = 13,
    ftTitle = 15,
    ftSubject = 16,
    ftAuthor = 17,
    ftKeywords = 18,
    ftComments = 19,
    ftLastSavedBy = 20,
    ftCreateDate = 21,
    ftSaveDate = 22,
    ftPrintDate = 23,
    ftNumPages = 26,
    ftNumWords = 27,
    ftNumChars = 28,
    ftFileName = 29,
    ftDate = 31,
    ftTime = 32,
    ftPage = 33,
    ftPageRef = 37,
    ftSymbol = 57,
    ftSection = 65,
    ftSectionPages = 66,
    ftFileSize = 69,
    ftNoteRef = 72,
    ftHyperlink = 88,
    ftListNum = 90,
};

// Whether the Field dialog composes fields of the type (document properties, dates, counts, page
// and section numbers, page, style and note references): the fields Modify Properties edits. Others,
// an IF with fields nested in its instruction among them, it cannot show and would only replace.
bool FieldDialogComposes(int fieldType);

// The bits of a mark's MarkFlags (not mode flags of the document).
enum TMarkFlag : uint8_t {
    mfAutoNumbered = 1, // note reference numbered automatically
    mfHiddenBookmark = 2, // left out of bookmark lists and never written
    mfOvertypeHolder = 4, // placeholder bookmark of multi-range overtyping
    mfFastNavigation = 8, // fast-navigation bookmark
};

// Data a mark owns (the settings of a drop cap); freed with the mark.
class TMarkData {
public:
    virtual ~TMarkData() = default;
};

class TField {
public:
    explicit TField(uint8_t kind = uint8_t(mkField));
    ~TField();
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    TMarkHandle Handle() const { return handle_; }

    // The display name of the field type; for a type without one, the first word of the instruction
    // (the whole instruction when that word is empty).
    std::string GetTypeName() const;

    // The number formatted as the instruction's \* switch asks (defaultStyle when it names none), then
    // the case switch applied.
    std::u16string FormatNumberResult(int64_t number, int defaultStyle) const;
    // The date (days since 1899-12-30, with the time as the fraction; 0 = no date) formatted with the
    // instruction's \@ pattern, else the first date (or, for TIME, time) pattern of the language;
    // then the case switch applied. Empty for the date 0.
    std::u16string FormatDateResult(int32_t language, double date) const;
    // Applies the first of the case words "Upper", "Lower", "FirstCap", "Caps" the instruction holds.
    std::u16string ApplyCaseSwitch(const std::u16string& text) const;
    // PAGEREF and NOTEREF fields: whether the instruction carries \h.
    bool HasHyperlinkSwitch() const;
    // A NOTEREF field: the note reference mark its bookmark names: the reference covering exactly the
    // bookmark's range, else the one covering the character before the range's end; null when none.
    TField* FindReferencedNote(TDoc& doc) const;
    // Stores the note number and its text in the section's note number format (the endnote format
    // when the partner is an endnote); true when the text changed.
    bool SetNoteNumber(const TSection& section, int32_t number);

    uint8_t Kind = uint8_t(mkField);
    uint8_t FieldType = 0;
    uint8_t NoteFlags = 0; // note text: 1 endnote, 0 footnote
    uint8_t MarkFlags = 0;
    TTextRange Range {};
    TField* StartParent = nullptr;
    TField* EndParent = nullptr;
    int32_t WorkNumber = 0;
    std::u16string Text; // the instruction of a field, the name of a bookmark
    uint32_t DataValue = 0; // shape anchor: the shape's handle; index entry: the page while indexing
    std::unique_ptr<TMarkData> OwnedData; // drop cap: its settings
    TField* Partner = nullptr; // a note reference and its note text point to each other
    int32_t NoteNumber = 0;
    std::u16string NoteNumberText;

private:
    TMarkHandle handle_ = kNilHandle;
};

// The mark of a handle; nullptr for nil, stale or unknown handles.
TField* MarkOfHandle(TMarkHandle handle);

// The display name of a field type, empty for a type without one.
std::string FieldTypeDisplayName(uint8_t fieldType);

// Factories.
std::unique_ptr<TField> NewMark(uint8_t kind);
std::unique_ptr<TField> NewField(uint8_t fieldType);
std::unique_ptr<TField> NewBookmark(const std::u16string& name);

} // namespace vel
