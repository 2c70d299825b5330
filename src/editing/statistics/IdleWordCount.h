// The counts the status bar shows (words, characters with and without blanks) and the writing
// target's progress, worked out while the user pauses: the paragraphs are counted from the last one
// upward in short slices, each paragraph's counts kept with a fingerprint of its content so that the
// next pass recounts only what changed. When a pass has been through every paragraph, the totals are
// formed over the selection (its partly selected paragraphs counted exactly) or the whole text.
// An edit or a change of the selection starts a new pass (the editing engine puts the count cursor
// back); until it ends, the last totals stay on show.
#pragma once

#include <cstdint>
#include <vector>

namespace vel {

class TDoc;

struct TTextCounts {
    int32_t Words = 0;
    int32_t CharsNoSpaces = 0;
    int32_t CharsWithSpaces = 0;
    bool operator==(const TTextCounts&) const = default;
};

struct TWordCountTotals {
    // A pass has ended since the document was opened.
    bool Ready = false;
    // The shown counts are the selection's.
    bool OfSelection = false;
    // The selection's counts with a selection, else the whole text's.
    TTextCounts Shown;
    TTextCounts Whole;
};

// At most this long a slice, and at least this long between two slices.
inline constexpr uint64_t kWordCountSliceMs = 10;
inline constexpr uint64_t kWordCountPauseMs = 50;

// The totals of the last pass that ended.
const TWordCountTotals& WordCountTotals(TDoc& doc);
// Whether a pass is due or running (the totals may be out of date).
bool WordCountPending(TDoc& doc);
// Counts paragraphs from the count cursor upward until `budgetMs` have passed on the program's clock
// (at least one paragraph a call); when the cursor passes the first paragraph the totals are formed.
// True when this call formed them.
bool WordCountSlice(TDoc& doc, uint64_t budgetMs);
// Finishes the pass at once, however long it takes (for callers that need the counts now).
void FinishWordCount(TDoc& doc);
// A count in the unit of the writing target (0 characters without blanks, 1 with, 2 words).
int32_t WordCountInUnit(const TTextCounts& counts, int32_t unit);

// The idle step over the open documents: `docs` in the order they are served (the active document
// first); one slice of the first one that needs counting, when the pause since the last slice is
// over. Once the active document's totals are formed, a writing target they meet is marked reached
// and its event fires.
class TIdleWordCounter {
public:
    struct TResult {
        // A slice ran (the bars should show its outcome when it formed totals).
        bool Counted = false;
        bool TotalsFormed = false;
        // Counting remains; `WakeInMs` is how long until the next slice may run.
        bool More = false;
        uint64_t WakeInMs = 0;
    };
    TResult Step(const std::vector<TDoc*>& docs, uint64_t now);

private:
    uint64_t lastSlice_ = 0;
    bool sliced_ = false;
};

} // namespace vel
