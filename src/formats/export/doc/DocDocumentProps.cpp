// The document-wide settings and the descriptive properties of the Word binary writer: the DOP, the
// associated strings, and the two property-set streams, serialised here.
#include "document/doc/Doc.h"
#include "document/pages/Section.h"
#include "formats/export/doc/DocRecords.h"
#include "formats/export/doc/DocWriterCore.h"
#include "formats/export/save/DocSaveState.h"
#include "platform/TextConv.h"

#include <algorithm>

namespace vel::docwrite {

namespace {

constexpr size_t kFibDop = 402;
constexpr size_t kFibSttbfAssoc = 410;
constexpr size_t kDopSize = 500;
constexpr uint16_t kDopLevelFlags = 0x0012;

constexpr size_t kAssociatedStrings = 18;
// Longest associated string, in UTF-16 units; WriteAssociatedStrings cuts the rest off.
constexpr size_t kMaxAssociatedUnits = 256;

// Variant type codes of the OLE property format: 16-bit integer, 32-bit integer and 8-bit string.
constexpr uint16_t kVtI2 = 2;
constexpr uint16_t kVtI4 = 3;
constexpr uint16_t kVtLpstr = 30;
constexpr int32_t kUtf8CodePage = 65001;
constexpr std::string_view kApplicationName = "Velmoria Word Processor 5.0.0.10";

// The two property sets: their format ids (GUIDs as their bytes are stored).
constexpr std::array<uint8_t, 16> kSummaryInformation
    = { 0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9 };
constexpr std::array<uint8_t, 16> kDocSummaryInformation
    = { 0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10, 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE };

// Overwrites one byte of a buffer that already reaches past `at`; it does not grow the buffer, and
// only the low 8 bits of the value are kept.
void Put8At(TByteBuffer& b, size_t at, uint32_t value)
{
    b.Bytes()[at] = uint8_t(value);
}

// One property of a set: its id and its typed value as the stream holds it.
struct TProperty {
    uint32_t Id;
    // Holds the type word, the data and the padding, so its size is also the distance to the next
    // value in the section.
    TByteBuffer Value;
};

TProperty StringProperty(uint32_t id, std::u16string_view text)
{
    TProperty p { id, {} };
    const std::string utf8 = Utf16ToUtf8(text);
    p.Value.Put16(kVtLpstr);
    p.Value.Put16(0);
    // The length counts the closing zero but not the padding. "Title" gives 6, and the value takes
    // 4 + 4 + 5 + 1 = 14 bytes, padded to 16 so that the next one starts on a multiple of four.
    p.Value.Put32(uint32_t(utf8.size() + 1));
    p.Value.PutBytes({ reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size() });
    p.Value.Put8(0);
    p.Value.Align(4);
    return p;
}

TProperty IntegerProperty(uint32_t id, int32_t value)
{
    TProperty p { id, {} };
    p.Value.Put16(kVtI4);
    p.Value.Put16(0);
    p.Value.Put32(uint32_t(value));
    return p;
}

// Declares the strings of the set as UTF-8, which is what StringProperty writes; the two have to
// change together.
TProperty CodePageProperty()
{
    TProperty p { 1, {} };
    p.Value.Put16(kVtI2);
    p.Value.Put16(0);
    // 65001 does not fit a signed 16-bit integer, so its bit pattern 0xFDE9 is stored. The zero
    // after it fills the value up to four bytes.
    p.Value.Put16(uint16_t(kUtf8CodePage));
    p.Value.Put16(0);
    return p;
}

// A property-set stream with one section: the header, the format id and offset of the section,
// then the section's size, its property count, the (id, offset) pairs and the values.
void SerializePropertySet(
    const std::array<uint8_t, 16>& formatId, const std::vector<TProperty>& properties, TByteBuffer& out)
{
    out.Clear();
    out.Put16(0xFFFE); // byte order
    out.Put16(0); // version
    out.Put32(0x00020006); // the system that wrote it: a 32-bit Windows, version 6.2 of the format
    out.PutBytes(formatId); // class id
    out.Put32(1); // one section
    out.PutBytes(formatId);
    // The section starts right after this header: 2 + 2 + 4 + 16 + 4 + 16 + 4 = 48 bytes.
    out.Put32(48);
    const size_t section = out.Size();
    out.Put32(0); // size, set below
    out.Put32(uint32_t(properties.size()));
    // Offsets count from the section's start, past the size, the count and the pairs. With 5
    // properties the first value is at 8 + 8 * 5 = 48, and after an 8-byte code page the second is
    // at 56.
    size_t offset = 8 + 8 * properties.size();
    for (const TProperty& p : properties) {
        out.Put32(p.Id);
        out.Put32(uint32_t(offset));
        offset += p.Value.Size();
    }
    // Same order as the pairs above, since the offsets were summed in it.
    for (const TProperty& p : properties)
        out.PutBytes(p.Value.Span());
    // The size includes its own four bytes.
    out.Set32(section, uint32_t(out.Size() - section));
}

} // namespace

// Fills a zeroed block by fixed offsets, so a field not set here stays zero. Each setting is
// masked or clamped to its width, because a larger value would spill into the bits of its
// neighbours.
void TDocWriter::WriteDop()
{
    TByteBuffer dop;
    dop.PutZeros(kDopSize);
    // The DOP has one set of note and page settings for the whole document, so the first section's
    // stand for all. Without sections they stay zero.
    const TSection* first = doc_.Sections.empty() ? nullptr : doc_.Sections.front().get();
    if (first) {
        const TNoteOptions& footnotes = first->FootnoteOptions;
        const TNoteOptions& endnotes = first->EndnoteOptions;
        Put8At(dop, 0, (first->PageSetup.FacingPages & 1) | (footnotes.Position & 3) << 5);
        // Restart rule in the low 2 bits, first number in the 14 above, hence the limit 0x3FFF.
        // Restart 1 with start 5 gives 1 | 5 << 2 = 21.
        dop.Set16(2, uint32_t((footnotes.Restart & 3) | std::clamp(footnotes.StartNumber, 0, 0x3FFF) << 2));
        Put8At(dop, 6, (first->PageSetup.MirrorMargins & 1) << 5);
        dop.Set16(52, uint32_t((endnotes.Restart & 3) | std::clamp(endnotes.StartNumber, 0, 0x3FFF) << 2));
        dop.Set16(54, uint32_t(endnotes.Position & 3));
        dop.Set16(492, uint32_t(footnotes.NumberFormat));
        dop.Set16(494, uint32_t(endnotes.NumberFormat));
    }
    Put8At(dop, 5, (doc_.HyphenateCapitals & 1) << 3 | (doc_.AutoHyphenation & 1) << 4);
    dop.Set16(10, uint32_t(ClampToInt16(doc_.DefaultTabWidth)));
    dop.Set16(14, uint32_t(ClampToInt16(doc_.HyphenationZone)));
    dop.Set16(16, uint32_t(ClampToInt16(doc_.ConsecutiveHyphenLimit)));
    dop.Set16(18, uint32_t(doc_.DefaultLanguage) & 0xFFFF);
    const TDocProperties& props = doc_.Properties;
    dop.Set32(20, DateTimeToDttm(props.CreationTime));
    dop.Set32(24, DateTimeToDttm(props.RevisionTime));
    dop.Set32(28, DateTimeToDttm(props.PrintTime));
    dop.Set32(38, uint32_t(props.Words));
    dop.Set32(42, uint32_t(props.Characters));
    dop.Set16(46, uint32_t(ClampToInt16(props.Pages)));
    static constexpr uint8_t kZoomKinds[] = { 0, 2, 3 };
    const uint32_t zoomKind = doc_.ZoomMode < 3 ? kZoomKinds[doc_.ZoomMode] : 1;
    // Zoom takes 9 bits from bit 3 and its kind starts at bit 12. Zoom 100 in mode 1 gives 800 | 2
    // << 12 = 0x2320; modes from 3 up get kind 1.
    dop.Set16(82, uint32_t(std::clamp(doc_.Zoom, 0, 0x1FF)) << 3 | zoomKind << 12);
    dop.Set16(410, kDopLevelFlags);
    dop.Set32(426, uint32_t(props.CharactersWithSpaces));
    PutTableBlock(kFibDop, dop.Span());
}

void TDocWriter::WriteAssociatedStrings()
{
    const TDocProperties& props = doc_.Properties;
    // An entry is known by its index alone, so the unused ones are written too, as empty strings
    // of length 0.
    std::array<std::u16string_view, kAssociatedStrings> strings {};
    strings[2] = props.Title;
    strings[3] = props.Subject;
    strings[4] = props.Keywords;
    strings[5] = props.Comments;
    strings[6] = props.Author;
    strings[7] = props.LastSavedBy.empty() ? props.Author : props.LastSavedBy;
    TByteBuffer table;
    table.Put16(0xFFFF); // strings of 16-bit characters
    table.Put16(uint32_t(kAssociatedStrings));
    table.Put16(0);
    for (const std::u16string_view text : strings) {
        const std::u16string_view cut = text.substr(0, kMaxAssociatedUnits);
        table.Put16(uint32_t(cut.size()));
        for (const char16_t c : cut)
            table.Put16(c);
    }
    PutTableBlock(kFibSttbfAssoc, table.Span());
}

// Fills summary_ and docSummary_ with complete streams. Readers find a property by its id, so the
// order of the calls is free, as with 18 before 8.
void TDocWriter::BuildPropertySets()
{
    const TDocProperties& props = doc_.Properties;
    const std::u16string& lastAuthor = props.LastSavedBy.empty() ? props.Author : props.LastSavedBy;
    std::vector<TProperty> summary;
    summary.push_back(CodePageProperty());
    summary.push_back(StringProperty(2, props.Title));
    summary.push_back(StringProperty(3, props.Subject));
    summary.push_back(StringProperty(4, props.Author));
    summary.push_back(StringProperty(5, props.Keywords));
    summary.push_back(StringProperty(6, props.Comments));
    summary.push_back(StringProperty(18, Utf8ToUtf16(kApplicationName)));
    summary.push_back(StringProperty(8, lastAuthor));
    // Leaving the revision out needs no other change: the count and the offsets follow from the
    // list's size, 11 properties instead of 12.
    if (!out_.Settings.PartialSave)
        summary.push_back(StringProperty(9, Utf8ToUtf16(std::to_string(props.Revision))));
    summary.push_back(IntegerProperty(14, props.Pages));
    summary.push_back(IntegerProperty(15, props.Words));
    summary.push_back(IntegerProperty(16, props.Characters));
    SerializePropertySet(kSummaryInformation, summary, summary_);

    const int32_t paragraphs = doc_.StoryCounts[stMain];
    // Ids have their own meaning in each set: 14 is the page count above and the manager here.
    std::vector<TProperty> documentSummary;
    documentSummary.push_back(CodePageProperty());
    documentSummary.push_back(StringProperty(2, props.Category));
    documentSummary.push_back(IntegerProperty(6, paragraphs));
    documentSummary.push_back(StringProperty(14, props.Manager));
    documentSummary.push_back(StringProperty(15, props.Company));
    SerializePropertySet(kDocSummaryInformation, documentSummary, docSummary_);
}

} // namespace vel::docwrite
