// A count of the paragraph analyses made since the program started. A paragraph is analysed again
// only after its content changed, so a reader that keeps something derived from a paragraph's
// content may trust it while the paragraph is analysed and the count has not moved.
#pragma once

#include <cstdint>

namespace vel {

uint64_t ParAnalysisCount();

} // namespace vel
