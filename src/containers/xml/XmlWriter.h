// The XML writer behind TXML::SaveDocument: UTF-8 output with the usual escapes. Characters that XML
// does not allow (control characters other than TAB, LF and CR, U+FFFE, U+FFFF, unpaired surrogates)
// are never written.
#pragma once

#include <string>
#include <string_view>

namespace vel {

enum class TXmlEscapeMode { Text, Attribute, Comment, Raw };

// Appends the text as UTF-8, escaped for the mode: Text escapes & < >; Attribute also LF, " and ';
// Comment escapes & and the first "-" of every "--" so the comment cannot be closed early; Raw
// escapes nothing. In every mode characters XML forbids are dropped.
void AppendXmlEscaped(std::string& out, std::u16string_view text, TXmlEscapeMode mode);

} // namespace vel
