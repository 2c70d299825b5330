/*
 * Gives marks their handles and turns the instruction text of fields into displayed results. Each
 * TField enters itself in one shared registry when built and leaves it when destroyed, and
 * MarkOfHandle looks handles up there. The formatting methods read their switches from Text,
 * format the value first and apply the case switch last. For a NOTEREF field the lookup goes from
 * the name in the instruction to a bookmark of the document, and from that bookmark's range to a
 * note reference.
 */
#include "document/fields/Field.h"

#include "document/doc/Doc.h"
#include "document/fields/FieldInstructions.h"
#include "document/fields/MarkRanges.h"
#include "document/fields/NumberFormats.h"
#include "document/interfaces/DateFormats.h"
#include "document/pages/Section.h"
#include "platform/TextConv.h"
#include "services/Engine.h"
#include "services/EngineServices.h"

#include "services/texts/UiTexts.h"
#include <algorithm>

namespace vel {

bool FieldDialogComposes(int fieldType)
{
    // Table of contents, symbol, hyperlink and list number fields are left out here although
    // kFieldTypeNames names them, so having a display name does not mean that the dialog can
    // compose the field.
    static constexpr int kTypes[] = { ftStyleRef, ftTitle, ftSubject, ftAuthor, ftKeywords, ftComments,
        ftLastSavedBy, ftCreateDate, ftSaveDate, ftPrintDate, ftNumPages, ftNumWords, ftNumChars, ftFileName,
        ftDate, ftTime, ftPage, ftPageRef, ftSection, ftSectionPages, ftFileSize, ftNoteRef };
    return std::find(std::begin(kTypes), std::end(kTypes), fieldType) != std::end(kTypes);
}

namespace {

THandleRegistry<TField>& Registry()
{
    // Built at the first call, so the registry exists before the first mark registers, whatever
    // the order in which static objects are initialised.
    static THandleRegistry<TField> registry;
    return registry;
}

void ClearRegistry()
{
    Registry().Clear();
}

struct TFieldTypeName {
    uint8_t type;
    int textId; // the numbered interface text that names the type
};

// Field types with a display name, and the interface texts (1088-1113) that name them.
const TFieldTypeName kFieldTypeNames[] = {
    { ftStyleRef, 1088 },
    { ftToc, 1089 },
    { ftTitle, 1090 },
    { ftSubject, 1091 },
    { ftAuthor, 1092 },
    { ftKeywords, 1093 },
    { ftComments, 1094 },
    { ftLastSavedBy, 1095 },
    { ftCreateDate, 1096 },
    { ftSaveDate, 1097 },
    { ftPrintDate, 1098 },
    { ftNumPages, 1099 },
    { ftNumWords, 1100 },
    { ftNumChars, 1101 },
    { ftFileName, 1102 },
    { ftDate, 1103 },
    { ftTime, 1104 },
    { ftPage, 1105 },
    { ftPageRef, 1106 },
    { ftSymbol, 1107 },
    { ftSection, 1108 },
    { ftSectionPages, 1109 },
    { ftFileSize, 1110 },
    { ftNoteRef, 1111 },
    { ftHyperlink, 1112 },
    { ftListNum, 1113 },
};

} // namespace

// handle_ is declared last in the class, so the other members already hold their initial values
// when this object is entered in the registry.
TField::TField(uint8_t kind)
    : Kind(kind)
    , handle_(Registry().Register(this))
{
}

TField::~TField()
{
    Registry().Unregister(handle_);
}

std::string FieldTypeDisplayName(uint8_t fieldType)
{
    for (const TFieldTypeName& entry : kFieldTypeNames) {
        if (entry.type == fieldType)
            return UiText(entry.textId);
    }
    return {};
}

std::string TField::GetTypeName() const
{
    std::string name = FieldTypeDisplayName(FieldType);
    if (!name.empty())
        return name;
    // Without a blank, find gives npos and substr takes the whole text. A text that starts with a
    // blank gives an empty word, and then the whole instruction is returned.
    const size_t blank = Text.find(u' ');
    const std::u16string word = Text.substr(0, blank);
    return Utf16ToUtf8(word.empty() ? Text : word);
}

std::u16string TField::ApplyCaseSwitch(const std::u16string& text) const
{
    // The order matters twice: the first word found wins when the instruction holds several, and
    // its place plus one is the format number, so "FirstCap" is passed on as 3.
    static const char16_t* const words[4] = { u"Upper", u"Lower", u"FirstCap", u"Caps" };
    for (int i = 0; i < 4; ++i) {
        if (Text.find(words[i]) != std::u16string::npos)
            return ApplyCaseFormat(text, i + 1);
    }
    return text;
}

std::u16string TField::FormatNumberResult(int64_t number, int defaultStyle) const
{
    return ApplyCaseSwitch(FormatNumberAs(number, GetNumberSwitch(Text, defaultStyle)));
}

std::u16string TField::FormatDateResult(int32_t language, double date) const
{
    // Zero stands for "no date"; without this test it would be formatted as a real day at the
    // start of the date count.
    if (date == 0)
        return {};
    IDateFormatService& service = EngineService<IDateFormatService>();
    std::u16string pattern = GetDateFormatSwitch(Text);
    if (pattern.empty()) {
        // Only TIME falls back to a time pattern; the other types, creation and save dates
        // included, get a date pattern. If the service lists no pattern, an empty one is passed
        // on.
        const auto patterns
            = FieldType == ftTime ? service.TimeFormats(language) : service.DateFormats(language);
        if (!patterns.empty())
            pattern = patterns.front();
    }
    return ApplyCaseSwitch(service.FormatDate(pattern, language, date));
}

bool TField::HasHyperlinkSwitch() const
{
    bool hyperlink = false;
    bool other = false;
    std::u16string name;
    if (FieldType == ftPageRef)
        ParsePageRefInstruction(Text, hyperlink, other, name);
    else if (FieldType == ftNoteRef)
        ParseNoteRefInstruction(Text, hyperlink, other, name);
    return hyperlink;
}

TField* TField::FindReferencedNote(TDoc& doc) const
{
    // The searches below compare stored ranges, so these must be brought up to date first.
    RefreshMarkRanges(doc);
    bool hyperlink = false;
    bool noteFormat = false;
    std::u16string name;
    ParseNoteRefInstruction(Text, hyperlink, noteFormat, name);
    if (name.empty())
        return nullptr;
    const TField* bookmark = nullptr;
    // The search runs from the back, so of two bookmarks with the same name the later one in the
    // list is used.
    for (auto it = doc.Marks.rbegin(); it != doc.Marks.rend() && !bookmark; ++it) {
        if ((*it)->Kind == mkBookmark && (*it)->Text == name)
            bookmark = it->get();
    }
    if (!bookmark)
        return nullptr;
    const TTextRange range = bookmark->Range;
    for (auto it = doc.Marks.rbegin(); it != doc.Marks.rend(); ++it) {
        if ((*it)->Kind == mkNoteReference && RangesEqual((*it)->Range, range))
            return it->get();
    }
    // An empty bookmark covers no character, and one that ends at offset 0 has none before its end
    // in that paragraph. The test also keeps the offset below from becoming -1.
    if (IsRangeEmpty(range) || range.End.Offset == 0)
        return nullptr;
    // For a bookmark over offsets 4 to 9 this is the range 8 to 9; a note reference that covers at
    // least that character is accepted.
    TTextRange lastChar;
    MakeRange(range.End.Par, range.End.Offset - 1, range.End.Par, range.End.Offset, lastChar);
    for (auto it = doc.Marks.rbegin(); it != doc.Marks.rend(); ++it) {
        const TTextRange& r = (*it)->Range;
        if ((*it)->Kind == mkNoteReference && ComparePositions(r.Start, lastChar.Start) <= 0
            && ComparePositions(r.End, lastChar.End) >= 0)
            return it->get();
    }
    return nullptr;
}

bool TField::SetNoteNumber(const TSection& section, int32_t number)
{
    // The number is stored even when false is returned: a new number can give the same text, and
    // only the text decides the result.
    NoteNumber = number;
    // The endnote flag is read from the partner, as the note text carries it; a mark without a
    // partner is numbered in the footnote format.
    const bool endnote = Partner && Partner->NoteFlags == 1;
    const int32_t code = endnote ? section.EndnoteOptions.NumberFormat : section.FootnoteOptions.NumberFormat;
    std::u16string text = FormatNumberInStyle(number, code);
    if (text == NoteNumberText)
        return false;
    NoteNumberText = std::move(text);
    return true;
}

TField* MarkOfHandle(TMarkHandle handle)
{
    return Registry().Get(handle);
}

std::unique_ptr<TField> NewMark(uint8_t kind)
{
    return std::make_unique<TField>(kind);
}

std::unique_ptr<TField> NewField(uint8_t fieldType)
{
    auto field = std::make_unique<TField>(uint8_t(mkField));
    field->FieldType = fieldType;
    return field;
}

std::unique_ptr<TField> NewBookmark(const std::u16string& name)
{
    auto mark = std::make_unique<TField>(uint8_t(mkBookmark));
    mark->Text = name;
    return mark;
}

VEL_ENGINE_UNIT(TEngineUnitOrder::DocumentRegistries, "mark registry", nullptr, ClearRegistry);

} // namespace vel
