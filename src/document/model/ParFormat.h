// TParFormat: the 24 paragraph properties packed into 40 bytes, their unset markers and the accessors
// that read and write a property by its index.
//
// The record is copied, compared and stored as a 40-byte block (also inside paragraph transport
// buffers), so its properties sit at fixed, unaligned offsets and are reached only through the
// accessors, which copy bytes instead of dereferencing misaligned pointers.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/HandleRegistry.h"

#include <cstdint>
#include <cstring>

namespace vel {

// Property indexes of TParFormat.
enum TParProp : int {
    ppFirstIndent = 0, // 2 bytes at 0: twips relative to the left indent, negative = hanging
    ppLeftIndent = 1, // 2 bytes at 2: twips
    ppLineSpacing = 2, // 2 bytes at 4: the value of the line-spacing rule
    ppLineRule = 3, // 2 bytes at 6: 1 multiple (240ths), 0 absolute (negative = exact)
    ppRightIndent = 4, // 2 bytes at 8
    ppAlignment = 5, // 1 byte at 10: 0 left, 1 centred, 2 right, 3 justified
    ppKeepWithNext = 6, // 1 byte at 11
    ppKeepTogether = 7, // 1 byte at 12
    ppPageBreakBefore = 8, // 1 byte at 13
    ppWidowControl = 9, // 1 byte at 14
    ppNoHyphenation = 10, // 1 byte at 15
    ppSpaceBefore = 11, // 2 bytes at 16: twips, kAutoSpace automatic
    ppSpaceAfter = 12, // 2 bytes at 18
    ppContextualSpacing = 13, // 1 byte at 20: no space between paragraphs of one style
    ppNoLineNumbers = 14, // 1 byte at 21
    ppStyle = 15, // 2 bytes at 22: index in the document's style list
    ppOutlineLevel = 16, // 1 byte at 24: 0-8 levels 1-9, 9 body text
    ppTabs = 17, // 2 bytes at 25: tab table index in the tab-table pool, 0 none
    ppList = 18, // 4 bytes at 27: TListHandle of a TAutoList, 0 none
    ppListLevel = 19, // 1 byte at 31
    ppInTable = 20, // 1 byte at 32
    ppCollapsed = 21, // 1 byte at 33: collapsed heading
    ppBorders = 22, // 2 bytes at 34: border set index, 0 none
    ppShading = 23, // 4 bytes at 36: colour, negative = no shading
};
inline constexpr int kParPropCount = 24;

// Space before or after that the box flow lays out as automatic spacing.
inline constexpr int32_t kAutoSpace = -20;

// Width and byte offset of each property.
struct TParPropLayout {
    uint8_t width;
    uint8_t offset;
};
inline constexpr TParPropLayout kParPropLayout[kParPropCount] = {
    { 2, 0 },
    { 2, 2 },
    { 2, 4 },
    { 2, 6 },
    { 2, 8 },
    { 1, 10 },
    { 1, 11 },
    { 1, 12 },
    { 1, 13 },
    { 1, 14 },
    { 1, 15 },
    { 2, 16 },
    { 2, 18 },
    { 1, 20 },
    { 1, 21 },
    { 2, 22 },
    { 1, 24 },
    { 2, 25 },
    { 4, 27 },
    { 1, 31 },
    { 1, 32 },
    { 1, 33 },
    { 2, 34 },
    { 4, 36 },
};

// The layout is fixed: every property follows the previous one without a gap and the last ends at 40.
constexpr bool ParPropLayoutIsPacked()
{
    for (int i = 1; i < kParPropCount; ++i)
        if (kParPropLayout[i].offset != kParPropLayout[i - 1].offset + kParPropLayout[i - 1].width)
            return false;
    return kParPropLayout[kParPropCount - 1].offset + kParPropLayout[kParPropCount - 1].width == 40;
}
static_assert(ParPropLayoutIsPacked());

struct TParFormat {
    uint8_t Bytes[40];

    // Property N sign-extended to 32 bits; an unset property reads as kUnset32.
    int32_t Get(int prop) const;
    // Stores the value truncated to the property's width; kUnset32 stores the width's marker.
    void Set(int prop, int32_t value);
    bool IsUnset(int prop) const;

    // The list slot holds a handle, not a pointer, so the record keeps its 40 bytes on every machine.
    TListHandle List() const { return TListHandle(Get(ppList)); }
    void SetList(TListHandle list) { Set(ppList, int32_t(list)); }
};
static_assert(sizeof(TParFormat) == 40);
static_assert(alignof(TParFormat) == 1);

// The program-wide records, built once and never changed.
const TParFormat& DefaultParFormat();
const TParFormat& UnsetParFormat();
const TParFormat& DocWriterBaseParFormat();
const TParFormat& RtfWriterBaseParFormat();
const TParFormat& TableParFormat();

// Property-index accessors.
int32_t GetParAttr(const TParFormat& record, int prop);
bool IsParAttrUnset(const TParFormat& record, int prop);
void SetParAttr(TParFormat& record, int prop, int32_t value);
void CopyParAttr(TParFormat& target, int prop, const TParFormat& source);
void ClearParAttr(TParFormat& record, int prop);

inline bool ParFormatsEqual(const TParFormat& a, const TParFormat& b)
{
    return std::memcmp(&a, &b, sizeof(TParFormat)) == 0;
}
inline bool operator==(const TParFormat& a, const TParFormat& b)
{
    return ParFormatsEqual(a, b);
}

void ClearParFormat(TParFormat& record);
void GetDefaultParFormat(TParFormat& record);
bool IsParFormatEmpty(const TParFormat& record);
void FillUnsetParProps(TParFormat& target, const TParFormat& source);
void OverlayParFormat(TParFormat& target, const TParFormat& source);
void IntersectParFormats(TParFormat& target, const TParFormat& other);
// As the character version, except that the two indents (0 and 1) and the two line-spacing
// properties (2 and 3) are compared as pairs, because each half means nothing without the other.
void RemoveEqualParProps(TParFormat& target, const TParFormat& other);

} // namespace vel
