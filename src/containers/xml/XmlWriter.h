// The XML writer behind TXML::SaveDocument: UTF-8 output with the usual escapes. Characters that XML
// does not allow (control characters other than TAB, LF and CR, U+FFFE, U+FFFF, unpaired surrogates)
// are never written.
#pragma once

#include <string>
#include <string_view>

namespace vel {

class TXML;

enum class TXmlEscapeMode { Text, Attribute, Comment, Raw };

// Appends the text as UTF-8, escaped for the mode: Text escapes & < >; Attribute also LF, " and ';
// Comment escapes & and the first "-" of every "--" so the comment cannot be closed early; Raw
// escapes nothing. In every mode characters XML forbids are dropped.
void AppendXmlEscaped(std::string& out, std::u16string_view text, TXmlEscapeMode mode);

// Appends the node's children as TXML::SaveDocument writes them inside the node (with `markSpace`,
// as under a root that adds xml:space), without the node's own tags: a writer that streams a long
// part serialises it a batch of elements at a time into one buffer it keeps.
void AppendXmlChildren(std::string& out, const TXML& node, bool markSpace);

} // namespace vel
