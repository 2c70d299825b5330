// TCharFormat: the 23 character attributes, and the slot-by-slot operations that combine formats.
//
// One record type serves four purposes: the complete format in force at a place, the attributes a style
// or command sets (the others unset), what a selection has in common (differing slots unset, shown as
// mixed), and the difference between two formats. Records are compared and copied as 92-byte blocks.
#pragma once

#include "document/model/HandleRegistry.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vel {

// The slots of TCharFormat. Slot N is also attribute code N of paragraph content.
enum TCharSlot : int {
    csFont = 0, // TFontHandle of a TRegFont; 0 (nil) in DefaultCharFormat
    csSize = 1, // half-points (24 = 12 pt)
    csBold = 2, // 0/1
    csItalic = 3, // 0/1
    csStrike = 4, // 1 on
    csDoubleStrike = 5, // 1 on
    csUnderline = 6, // underline style code, 0 none
    csUnderlineColor = 7, // colour, kAutoColor automatic
    csCharStyle = 8, // index in the document's style list, -1 none
    csSmallCaps = 9,
    csAllCaps = 10,
    csShadow = 11,
    csOutline = 12,
    csEmboss = 13,
    csEngrave = 14,
    csColor = 15, // font colour, kAutoColor automatic
    csHighlight = 16, // background colour, kAutoColor none, kAnyColor any (search criteria)
    csVertPos = 17, // 0 normal, 1 superscript, 2 subscript
    csScale = 18, // percent, 100 normal
    csSpacing = 19, // twips, positive expanded
    csVertOffset = 20, // points, positive raised
    csKerning = 21, // kerning from this size on (half-points), 0 off
    csLanguage = 22, // language identifier
};
inline constexpr int kCharSlotCount = 23;

// The unset (or mixed) marker of a 32-bit slot or property.
inline constexpr int32_t kUnset32 = int32_t(0x80000000u);
inline constexpr int16_t kUnset16 = int16_t(0x8000);
inline constexpr int8_t kUnset8 = int8_t(0x80);

// Colour values are 0x00BBGGRR; these two stand for "automatic" and, in search criteria, "any colour".
inline constexpr int32_t kAutoColor = int32_t(0xFF000000u);
inline constexpr int32_t kAnyColor = int32_t(0xFE000000u);

struct TCharFormat {
    int32_t Slot[kCharSlotCount];

    int32_t& operator[](int slot) { return Slot[slot]; }
    int32_t operator[](int slot) const { return Slot[slot]; }
    // Slot 0 holds a handle, not a pointer, so the record keeps its 92 bytes on every machine.
    TFontHandle Font() const { return TFontHandle(Slot[csFont]); }
    void SetFont(TFontHandle font) { Slot[csFont] = int32_t(font); }
};
static_assert(sizeof(TCharFormat) == 92);
static_assert(offsetof(TCharFormat, Slot) == 0);

// The program-wide records. They are built once (the language of DefaultCharFormat comes from the
// user's default locale at start-up) and never change afterwards.
const TCharFormat& DefaultCharFormat();
const TCharFormat& UnsetCharFormat();
const TCharFormat& WriterBaseCharFormat();

// The language identifier of the user's default locale, as the record above holds it.
int32_t DefaultLanguageId();

inline bool CharFormatsEqual(const TCharFormat& a, const TCharFormat& b)
{
    return std::memcmp(&a, &b, sizeof(TCharFormat)) == 0;
}
inline bool operator==(const TCharFormat& a, const TCharFormat& b)
{
    return CharFormatsEqual(a, b);
}

void ClearCharFormat(TCharFormat& record);
void GetDefaultCharFormat(TCharFormat& record);
// DefaultCharFormat with the program's default font entry (from the installed font services).
void GetDefaultCharFormatWithFont(TCharFormat& record);
// As GetDefaultCharFormatWithFont with bold raised by one.
void GetDefaultBoldCharFormat(TCharFormat& record);
bool IsCharFormatEmpty(const TCharFormat& record);
bool HasUnsetCharProps(const TCharFormat& record);
// Each unset slot of target takes the source's value (completes a partial format from a full one).
void FillUnsetCharProps(TCharFormat& target, const TCharFormat& source);
// Each set slot of source is copied into target (applies a partial format).
void OverlayCharFormat(TCharFormat& target, const TCharFormat& source);
// Each slot of target that differs from other's becomes unset (the common format of two places).
void IntersectCharFormats(TCharFormat& target, const TCharFormat& other);
// Each slot of target equal to other's becomes unset (what target changes relative to other).
void RemoveEqualCharProps(TCharFormat& target, const TCharFormat& other);

} // namespace vel
