// Two documents compared side by side: synchronized scrolling (scrolling one scrolls the other by as
// much, the distance between them kept) and exchanging the two windows' places.
#pragma once

namespace vel {

class TDoc;
class TDocDispatcher;

// Whether scrolling one compared document scrolls the other; on at the start.
bool ComparedScrollingSynchronized();
// Turns it on or off; turning it on keeps the distance the two documents have now.
void SetComparedScrollingSynchronized(TDocDispatcher& dispatcher, bool on);
// After the document scrolled: with synchronized scrolling its compared partner follows.
void FollowComparedScroll(TDocDispatcher& dispatcher, const TDoc& doc);
// A new comparison starts with both documents at the same place.
void ResetComparedScrollDistance();
// The compared documents change places; each keeps its scroll position and what it gets back when
// the comparison ends.
void SwapComparedWindows(TDocDispatcher& dispatcher);

} // namespace vel
