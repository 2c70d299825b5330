/*
 * Recognises a triple tap by timing each release against the previous one: with a 400 ms limit,
 * releases at 0, 300 and 600 complete it.
 */
#include "editing/input/CtrlTapGesture.h"

namespace vel {

bool TCtrlTapGesture::CtrlReleased(int64_t now, int64_t doubleClickMs)
{
    if (lastRelease_ < 0 || now - lastRelease_ > doubleClickMs) {
        lastRelease_ = now;
        count_ = 1;
        return false;
    }
    if (count_ < 2) {
        lastRelease_ = now;
        ++count_;
        return false;
    }
    Reset();
    return true;
}

void TCtrlTapGesture::Reset()
{
    lastRelease_ = -1;
    count_ = 0;
}

} // namespace vel
