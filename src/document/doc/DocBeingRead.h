#pragma once
// A document whose window shows what was read of its file so far, while the rest is still to be
// read: it refuses every edit and every save until the whole file is read into the window.

namespace vel {

class TDoc;

void SetDocBeingRead(const TDoc& doc, bool beingRead);
bool DocBeingRead(const TDoc& doc);
// True while any open document is still being read.
bool AnyDocBeingRead();
// The message a refused edit or save shows.
const char* DocBeingReadMessage();

} // namespace vel
