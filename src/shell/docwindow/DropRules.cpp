/*
 * Decides from plain flags, without any state, whether a drag is taken and what its drop does; the
 * answer of AcceptsDrop serves DropEffectFor as its first argument.
 */
#include "shell/docwindow/DropRules.h"

namespace vel {

bool AcceptsDrop(const TDropSituation& s)
{
    if (!s.dragDropEnabled)
        return false;
    return (s.pasteable || s.files || s.clipLibrary) && (s.sourceAllowsCopy || s.sourceAllowsMove)
        && !s.readOnly;
}

TDropEffect DropEffectFor(bool accepting, bool ctrl, bool shift, bool sourceAllowsMove)
{
    if (!accepting)
        return TDropEffect::None;
    if ((ctrl && !shift) || !sourceAllowsMove)
        return TDropEffect::Copy;
    return TDropEffect::Move;
}

} // namespace vel
