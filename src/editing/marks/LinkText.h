// Hyperlinks whose displayed text is their address follow edits of that text: a link showing
// "www.example.org" whose text is changed to "www.example.net" now leads there. The links are noted
// before an edit and their instructions rebuilt after it.
#pragma once

#include "document/model/TextPos.h"

#include <string>
#include <vector>

namespace vel {

class TDoc;
class TField;

// The address of a link's instruction with "#" and its location appended when it has one.
std::u16string HyperlinkTarget(const TField& link);
// The displayed text of a mark within its first paragraph.
std::u16string MarkDisplayText(TDoc& doc, const TField& mark);
// The hyperlinks sharing text with the range that lie within one paragraph, are not exactly the range
// and show their target as their text.
std::vector<TField*> LinksShowingTarget(TDoc& doc, const TTextRange& range);
// After the edit: each of the links still in the document whose text now differs from its target
// takes its text as the new target (and as its screen tip when the tip was the old target).
void RetargetLinksToText(TDoc& doc, const std::vector<TField*>& links);

} // namespace vel
