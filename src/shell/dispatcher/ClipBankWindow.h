// The clip bank in a window of the document area. The bank is not one of the open documents: it
// stays off the lists of documents (the Document Bar gives its window a last tab of its own), and
// closing its window only hides it (the bank keeps its content and its window for the next showing).
#pragma once

namespace vel {

class TDoc;
class TDocDispatcher;

// The clip bank's document while its window is shown, else null.
TDoc* ShownClipBank();
// Shows the clip bank (loaded on first use) in its window and makes it the active document; false
// when the program has no clipboard manager. TDocDispatcher::OpenDoc with odClipBank runs it.
bool ShowClipBank(TDocDispatcher& dispatcher);

} // namespace vel
