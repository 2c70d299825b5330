// When hidden text takes room in a document's layout. On the screen it does while formatting marks
// are shown (so that the user can see and edit it); print preview and a layout made for printing or
// export never show it, whatever the screen shows.
#pragma once

namespace vel {

class TDoc;

// Hidden characters are measured and drawn like any others; otherwise they take no room and are not
// drawn.
bool HiddenTextShown(const TDoc& doc);

// True when a paragraph of the document holds hidden text.
bool DocHasHiddenText(const TDoc& doc);

// Lays the document out as printed for the life of the scope: when the screen shows hidden text, the
// lines are dropped on entry and again on leaving, so that the output and then the window lay them
// out anew.
class TOutputLayoutScope {
public:
    explicit TOutputLayoutScope(TDoc& doc);
    ~TOutputLayoutScope();
    TOutputLayoutScope(const TOutputLayoutScope&) = delete;
    TOutputLayoutScope& operator=(const TOutputLayoutScope&) = delete;

private:
    TDoc& doc_;
    bool relaid_ = false;
};

} // namespace vel
