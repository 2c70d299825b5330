// The writing target as a saved file keeps it (each writer stores it in its own way).
#pragma once

#include <cstdint>
#include <optional>

namespace vel {

class TDoc;

// Amount (above 0), unit (0 characters without spaces, 1 with spaces, 2 words) and the count the
// target was set against.
struct TSavedWritingTarget {
    int32_t Amount = 0;
    int32_t Unit = 0;
    int32_t Base = 0;
};

// The document's writing target when the output keeps it: a copy saved elsewhere does not carry it
// (the safeguard and backup copies do, so that a restored document gets it back), nor does a reached
// target. `keepingCopy`: the output is a safeguard or backup copy.
std::optional<TSavedWritingTarget> WritingTargetToSave(const TDoc& doc, bool copy, bool keepingCopy);

} // namespace vel
