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

} // namespace vel
