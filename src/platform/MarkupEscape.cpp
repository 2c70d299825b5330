/*
 * Escapes text for markup byte by byte, as the flags in escapes choose; an ampersand is escaped
 * whatever the flags. Multi-byte UTF-8 characters pass unchanged, as they contain no ASCII bytes.
 */
#include "platform/MarkupEscape.h"

namespace vel {

void AppendMarkupChar(std::string& out, char c, unsigned escapes)
{
    switch (c) {
    case '&':
        out += "&amp;";
        return;
    case '<':
    case '>':
        if (escapes & meAngles) {
            out += c == '<' ? "&lt;" : "&gt;";
            return;
        }
        break;
    case '"':
        if (escapes & meQuotes) {
            out += "&quot;";
            return;
        }
        break;
    case '\'':
        if (escapes & meApostrophes) {
            out += "&apos;";
            return;
        }
        break;
    case '\r':
    case '\n':
        // Tested before the reference flags, so it wins when both are set.
        if (escapes & meBreaksAsBr) {
            out += "<br>";
            return;
        }
        if (c == '\r' && (escapes & meCrAsReference)) {
            out += "&#13;";
            return;
        }
        if (c == '\n' && (escapes & meLfAsReference)) {
            out += "&#xA;";
            return;
        }
        break;
    default:
        break;
    }
    // Line breaks left unescaped above are dropped here too. Without the cast, bytes from 0x80 up
    // would be negative where char is signed and be dropped as controls.
    if ((escapes & meDropControls) && static_cast<unsigned char>(c) < 0x20 && c != '\t')
        return;
    out.push_back(c);
}

std::string MarkupEscaped(std::string_view utf8, unsigned escapes)
{
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8)
        AppendMarkupChar(out, c, escapes);
    return out;
}

std::string HtmlEscaped(std::string_view utf8)
{
    return MarkupEscaped(utf8, meAngles | meQuotes);
}

} // namespace vel
