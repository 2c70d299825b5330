// Text written into markup (HTML pages, SVG drawings, XML parts) with the characters that would be
// read as markup written as references. The one place that knows the references: each writer picks
// which characters its place in the markup needs escaped.
#pragma once

#include <string>
#include <string_view>

namespace vel {

// The characters escaped besides "&", which is always written as "&amp;".
enum TMarkupEscape : unsigned {
    meAngles = 1u << 0, // "<" and ">" as "&lt;" and "&gt;"
    meQuotes = 1u << 1, // '"' as "&quot;"
    meApostrophes = 1u << 2, // "'" as "&apos;"
    meBreaksAsBr = 1u << 3, // CR and LF each as "<br>"
    meCrAsReference = 1u << 4, // CR as "&#13;"
    meLfAsReference = 1u << 5, // LF as "&#xA;"
    meDropControls = 1u << 6, // other control characters than TAB left out
};

// Appends one character (a byte of UTF-8 text) as `escapes` write it: its reference, nothing for a
// dropped control character, else the character itself.
void AppendMarkupChar(std::string& out, char c, unsigned escapes);
// UTF-8 text with every character as AppendMarkupChar writes it.
std::string MarkupEscaped(std::string_view utf8, unsigned escapes);
// "&", "<", ">" and '"' as references: HTML text and attribute values.
std::string HtmlEscaped(std::string_view utf8);

} // namespace vel
