// The shapes a document owns: copying a shape into a document, freeing one, and choosing the picture
// that gives up its decoded data when picture memory runs high.
#pragma once

#include "document/pictures/Shape.h"

namespace vel {

class TDoc;

// A new shape of `doc` with the properties of `source` and a picture read from the same data,
// appended to the document's shapes. A picture of the user's own file uses that file in place; any
// other gets a data file of its own, so that freeing either shape leaves the other whole. The
// source's decoded picture is released first (the copy decodes its own when it is drawn).
TShape* DuplicateShape(TDoc& doc, TShape& source);

// Takes a shape out of the document's shapes and selected shapes and frees it; its decoded picture
// leaves the picture memory total with it. A shape of another document is left alone.
void FreeShape(TDoc& doc, TShape* shape);

// The document's shape, other than `skip`, whose decoded picture was used least (painted the fewest
// times; the earlier shape on a tie); nullptr when no other shape holds a decoded picture.
TShape* OldestPictureShape(const TDoc& doc, const TShape* skip);

} // namespace vel
