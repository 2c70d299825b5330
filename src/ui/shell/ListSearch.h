// Lists and trees find an entry as a user types its first letters: letters typed in a quick run go
// on with one search ("Insert e" finds "Insert ellipsis"), a pause starts a new one. The toolkit
// judges the pause on its own clock as it gets round to each key, so a busy moment between two keys
// of one quick run starts a new search from the middle of a word and lands on the wrong entry. The
// window system stamps every key with the time it was typed; where it does, the pause is judged by
// those times instead, and the toolkit searches as usual.
#pragma once

class QEvent;
class QObject;

namespace vel {

// Set up around the delivery of one event: for a key typed into a list or tree, with the time it
// was typed, the toolkit's search goes on or starts anew as those times say; for any other event
// it does nothing.
class TListSearchTiming {
public:
    TListSearchTiming(QObject* receiver, QEvent* event);
    ~TListSearchTiming();
    TListSearchTiming(const TListSearchTiming&) = delete;
    TListSearchTiming& operator=(const TListSearchTiming&) = delete;

private:
    int usual_ = -1; // the interval to put back, -1 when nothing was changed
};

} // namespace vel
