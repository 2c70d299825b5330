// The gesture that opens the fast-navigation window: three releases of Ctrl alone, each within the
// double-click time of the one before. Any other key, any click, or a release that does not qualify
// (another modifier held, a header or footer being edited) starts it over.
#pragma once

#include <cstdint>

namespace vel {

class TCtrlTapGesture {
public:
    // A release of Ctrl at `now` (milliseconds); true when it completes the gesture.
    bool CtrlReleased(int64_t now, int64_t doubleClickMs);
    void Reset();

private:
    int64_t lastRelease_ = -1;
    int count_ = 0;
};

} // namespace vel
