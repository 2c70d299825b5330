// A small pull reader over RTF input for the header tables: it hands out group openings and closings,
// control words, runs of text bytes, hexadecimal escapes and control symbols one at a time, so that a
// table reader can be written as a loop over its own group. Nesting is bounded: groups deeper than
// the reader's limit are skipped whole.
#pragma once

#include "formats/import/rtf/RtfScanner.h"

#include <cstdint>
#include <string>

namespace vel {

class TLoadInput;

class TRtfGroupWalker {
public:
    enum TEvent : uint8_t { End, Open, Close, Word, Text, Symbol };

    explicit TRtfGroupWalker(TLoadInput& in)
        : in_(in)
    {
    }

    // The next event. Open: `Starred` tells whether "\*" followed the brace (it is consumed).
    // Word: `token` and `keyword`. Text: the raw bytes of a run of text or of hexadecimal escapes
    // (`Hex` set) in `bytes`. Symbol: the byte after a backslash in `symbol`.
    TEvent Next();
    // Skips the rest of the group just opened (or the one being read), its closing brace included.
    void SkipGroup();
    // Passes the fallback characters of a "u" escape.
    void SkipUnicodeFallback(int32_t count);
    // Another reader consumed the closing brace of the group this walker opened.
    void ClosedElsewhere() { --depth_; }
    // The group depth below the walker's start (Open raises it, Close lowers it).
    int Depth() const { return depth_; }

    TRtfToken token;
    int keyword = -1;
    std::string bytes;
    bool Hex = false;
    bool Starred = false;
    char symbol = 0;

    static constexpr int kMaxDepth = 64;

private:
    TLoadInput& in_;
    int depth_ = 0;
};

} // namespace vel
