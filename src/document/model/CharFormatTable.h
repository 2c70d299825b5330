// The program-wide table of interned character formats, from which laid-out lines take the format at
// their start.
#pragma once

#include "document/model/CharFormat.h"

#include <cstddef>
#include <cstdint>

namespace vel {

// The handle of an interned record: its byte offset in the table (a multiple of 92).
//
// Lines keep this handle, so it is 32 bits wide. A 16-bit handle would reach only the first 713
// records, and a long session with many documents interns far more distinct formats than that; lines
// would then restore the wrong format (wrong font, wrong size). 32 bits reach some 46 million records.
using TCharFormatHandle = uint32_t;

// Records are never removed or changed, so a handle stays valid for the whole run. Interning the same
// bytes again answers the first handle; a new record is appended and answered with the table's previous
// size in bytes.
TCharFormatHandle InternPropRecord(const TCharFormat& record);

// The record at a handle (as interned, size and kerning in layout units). The handle must come from
// InternPropRecord.
const TCharFormat& InternedCharFormat(TCharFormatHandle handle);

// Copies the record at the handle into `record` and converts the size (slot 1), and the kerning size
// (slot 21) when above 0, from layout units back with the plain layout scale (LayoutToTwipsScale).
// Line building interns its format with both scaled up to layout units.
void RestoreCharFormat(TCharFormatHandle handle, TCharFormat& record);
// The same with the caller's conversion (layout at zoom uses the document's zoom).
void RestoreCharFormat(TCharFormatHandle handle, TCharFormat& record, int32_t (*layoutToTwips)(int32_t));

// The plain layout scale down: value / 16 with a remainder of 8 or more rounding up; a negative value
// v gives 1 - f(1 - v).
int32_t LayoutToTwipsScale(int32_t value);

// The table's size in bytes.
size_t InternedCharFormatBytes();

// Empties the table (unit teardown); every handle issued before becomes invalid.
void ClearInternedCharFormats();

} // namespace vel
