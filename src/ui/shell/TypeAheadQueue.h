// The order of keys typed ahead of a window that goes away (ui/shell/TypeAhead.h). Keys read from the
// display are handed to the toolkit one by one, each for the window that had the keyboard as it came;
// on a busy machine many wait in the toolkit's queue at once, and the keyboard may have moved between
// them (a completion list that grabs the keyboard as it shows and lets go as it hides sends the keys
// typed meanwhile to itself, the ones around them to the dialog under it). When a window among them
// closes or is blocked, its keys are taken back to be handed on again later; every key handed on after
// the first of them is taken back too, or it would reach its window before the keys typed ahead of it.
#pragma once

#include <cstdint>
#include <deque>

namespace vel {

// Takes back, from the keys handed to the toolkit, the first one for `window` whose delivery has not
// begun and every undelivered key after it, in the order they were typed. The toolkit drops the keys of
// a blocked window itself (`toolkitDropsThem`): those are forgotten here; every other key taken back
// stays to be swallowed at its delivery. `TPassed` has `key`, `target`, `take` and `delivering`.
template <class TPassed, class TWindow>
std::deque<decltype(TPassed::key)> TakeBackKeys(
    std::deque<TPassed>& passed, const TWindow* window, bool toolkitDropsThem)
{
    std::deque<decltype(TPassed::key)> taken;
    bool after = false;
    for (TPassed& key : passed) {
        if (key.take || key.delivering)
            continue;
        after = after || key.target == window;
        if (!after)
            continue;
        taken.push_back(key.key);
        key.take = true;
    }
    if (toolkitDropsThem)
        std::erase_if(
            passed, [window](const TPassed& key) { return key.target == window && !key.delivering; });
    return taken;
}

// A popup window as the display shows it: the maps asked for and not yet reported, and the display's
// time of the last input read before the last reported one. A popup that shows on its own while the
// user types (a completion list under a name field) takes the keys the toolkit delivers from then on,
// also the ones it had read before; those were typed before the list showed and belong to the field.
struct TPopupShowing {
    int pendingMaps = 0;
    uint32_t mappedAfter = 0;
};

// Whether a key with the display's time `keyTime` was typed before the popup showed: while its map is
// not reported yet, every key read was (the display reports in order); once it is, a key no later than
// the last input read before it (times wrap around after 49 days). A key typed in that same
// millisecond counts as typed before: nobody answers a list within a millisecond of its showing.
inline bool TypedBeforeShown(uint32_t keyTime, const TPopupShowing& popup)
{
    return popup.pendingMaps > 0 || int32_t(keyTime - popup.mappedAfter) <= 0;
}

} // namespace vel
