// Small building blocks of the Word 97 binary format shared by its writer and reader: the tree of
// drawing records from which the writer assembles a document's drawing data, the packed date of the
// format (DTTM), the map between the model's page-number styles and the format's number codes, and
// the section defaults against which section properties are written and read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vel {

// One drawing record: an 8-byte header (version and instance, type, length), its own bytes and its
// children. A container's length comes from its children when the tree is written, so builders
// never keep sizes themselves.
class TEscherRecord {
public:
    TEscherRecord(uint16_t verInstance, uint16_t recordType);

    // A new child appended after the others; the record owns it.
    TEscherRecord& AddChild(uint16_t verInstance, uint16_t recordType);
    // One 6-byte property entry (16-bit id, 32-bit value) of a property table record; the header's
    // instance then counts the entries and its version becomes 3.
    void AddProperty(uint16_t propertyId, uint32_t value);
    // 8 plus the own bytes plus the children's total sizes.
    uint64_t TotalSize() const;
    // Appends the header, the own bytes and the children, lengths computed now.
    void WriteTo(std::vector<uint8_t>& out);

    uint16_t VerInstance;
    uint16_t RecordType;
    uint32_t Length = 0; // set by WriteTo
    std::vector<uint8_t> Data;
    std::vector<std::unique_ptr<TEscherRecord>> Children;
};

// A date value (days since 1899-12-30 with the time as the fraction) packed as minutes, hours, day,
// month and years since 1900; 0 for no date. Seconds are dropped.
uint32_t DateTimeToDttm(double dateTime);

// The model's page-number styles (1 lower-case letters, 2 upper-case letters, 3 lower-case Roman,
// 4 upper-case Roman) and the format's number codes; the same swap both ways, 0 (decimal) for any
// other value.
int32_t PageNumberFormatToNfc(int32_t code);
int32_t NfcToPageNumberFormat(int32_t code);

// The section defaults of the format: what a section without properties of its own has.
struct TDocSectionDefaults {
    int32_t PageWidth = 12240;
    int32_t PageHeight = 15840;
    int32_t LeftMargin = 1800;
    int32_t RightMargin = 1800;
    int32_t TopMargin = 1440;
    int32_t BottomMargin = 1440;
    int32_t HeaderDistance = 720;
    int32_t FooterDistance = 720;
    int32_t ColumnsMinusOne = 0;
    int32_t BreakCode = 2; // new page
    int32_t EvenlySpaced = 1;
    int32_t ColumnSpacing = 720;
    int32_t LineBetween = 0;
};
inline constexpr TDocSectionDefaults kDocSectionDefaults {};

} // namespace vel
