/*
 * Converts between "||" and line breaks in both directions. One template per direction holds the
 * logic, and the public functions apply it to 8-bit and 16-bit texts, so both widths follow the
 * same rules.
 */
#include "services/numbers/PipeLists.h"

namespace vel {

namespace {

template <typename Char> std::basic_string<Char> PipesToLinesT(std::basic_string_view<Char> text)
{
    std::basic_string<Char> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Pairs are taken from the left and a single "|" is kept: "a|||b" becomes "a", CR LF,
        // "|b".
        if (text[i] == Char('|') && i + 1 < text.size() && text[i + 1] == Char('|')) {
            out += Char('\r');
            out += Char('\n');
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

template <typename Char> std::basic_string<Char> LinesToPipesT(std::basic_string_view<Char> text)
{
    std::basic_string<Char> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == Char('\r') || text[i] == Char('\n')) {
            // Skipping the LF makes CR LF one break. In the order LF CR each counts by itself,
            // giving "||||".
            if (text[i] == Char('\r') && i + 1 < text.size() && text[i + 1] == Char('\n'))
                ++i;
            out += Char('|');
            out += Char('|');
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string PipesToLines(std::string_view text)
{
    return PipesToLinesT(text);
}
std::u16string PipesToLinesW(std::u16string_view text)
{
    return PipesToLinesT(text);
}
std::string LinesToPipes(std::string_view text)
{
    return LinesToPipesT(text);
}
std::u16string LinesToPipesW(std::u16string_view text)
{
    return LinesToPipesT(text);
}

} // namespace vel
