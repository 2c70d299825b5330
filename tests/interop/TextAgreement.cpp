// The rules that make LibreOffice's text export and our paragraphs comparable, chosen from reading
// pairs of them side by side. Each rule is applied to both sides alike.
//
//  1. The byte-order mark LibreOffice writes first is dropped.
//  2. Empty lines are dropped: an empty paragraph says nothing about the text, and the two programs
//     disagree on empty paragraphs around tables and at the end of a cell.
//  3. Tabs, no-break spaces and every other blank become one space; runs of blanks collapse and
//     lines are trimmed. Column alignment and indentation are not text.
//  4. A list label is dropped: LibreOffice writes the label of a numbered or bulleted paragraph in
//     front of its text, indented by four spaces per level ("    1. one", "        ◦ three"). A
//     label is a short token of digits and letters ending in '.' or ')' (also "1.2"), or a token
//     of one or two symbols, and it counts only on a line that begins with blanks or when a tab
//     follows it, as labels do; so "I." at the start of an ordinary sentence stays.
//  5. Notes: LibreOffice writes a note's number where it is referenced and leaves the note's text
//     out. Our side compares only the main text, and a note's number (which the document does not
//     hold; it is counted when shown) matches any short label of theirs, or none.
//  6. Pictures and other objects are left out (LibreOffice's text has nothing for them); an optional
//     hyphen is left out (it shows only at a line end); a no-break hyphen is a hyphen; spaces of
//     other widths are spaces.
//  7. A line break inside a paragraph ends a line, as it does in LibreOffice's text.
//  8. A character of a symbol font is compared by its byte: such fonts place their glyphs at
//     U+F020 to U+F0FF, and one program may keep the private-use character where the other keeps
//     the byte with the font ("\u61658" in a Symbol run is U+F0DA to one and U+00DA to the other).
//
// Not normalised, so they count as differences: labels of numbered paragraphs that are not indented
// (outline-numbered headings, "1.1 H2"), the text of deleted revisions (LibreOffice keeps it),
// and notes' own text (LibreOffice's text export leaves it out, so ours is not compared).
//
// Lines are then matched in order (longest common subsequence): a line of ours agrees with a line of
// theirs when they are equal after these rules.
#include "interop/TextAgreement.h"

#include "document/model/ParContent.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <ostream>

namespace vel::test {

namespace {

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The spaces of other widths (U+2000 to U+200A, U+202F, U+205F, U+3000), three bytes in UTF-8.
bool IsUnicodeSpace(std::string_view rest)
{
    if (rest.size() < 3)
        return false;
    const auto b1 = static_cast<unsigned char>(rest[1]), b2 = static_cast<unsigned char>(rest[2]);
    if (rest[0] == '\xE2' && b1 == 0x80)
        return b2 <= 0x8A || b2 == 0xAF;
    if (rest[0] == '\xE2' && b1 == 0x81)
        return b2 == 0x9F;
    return rest[0] == '\xE3' && b1 == 0x80 && b2 == 0x80;
}

// The byte of a symbol font's private-use character U+F000 to U+F0FF (three bytes in UTF-8,
// EF 80..83 xx), or -1.
int SymbolByte(std::string_view rest)
{
    const auto b1 = static_cast<unsigned char>(rest[1]), b2 = static_cast<unsigned char>(rest[2]);
    if (b1 < 0x80 || b1 > 0x83 || (b2 & 0xC0) != 0x80)
        return -1;
    return int((b1 & 0x03) << 6 | (b2 & 0x3F));
}

// Folds the characters rules 3 and 6 name, in UTF-8.
std::string FoldCharacters(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        const std::string_view rest = line.substr(i);
        if (rest.starts_with("\xC2\xA0")) { // no-break space
            out += ' ';
            ++i;
        } else if (rest.starts_with("\xC2\xAD")) { // optional hyphen
            ++i;
        } else if (rest.starts_with("\xE2\x80\x91")) { // no-break hyphen
            out += '-';
            i += 2;
        } else if (rest.starts_with("\xEF\xBF\xBC")) { // object replacement character
            i += 2;
        } else if (rest.starts_with("\xE2\x80\x8B")) { // zero-width space
            i += 2;
        } else if (IsUnicodeSpace(rest)) {
            out += ' ';
            i += 2;
        } else if (c == 0xEF && rest.size() >= 3 && SymbolByte(rest) >= 0x20) {
            out += Utf16ToUtf8(std::u16string(1, char16_t(SymbolByte(rest))));
            i += 2;
        } else if (c < 0x20 && c != kNoteNumber && c != '\t') {
            out += ' ';
        } else {
            out += char(c);
        }
    }
    return out;
}

bool IsLabelSegmentChar(unsigned char c)
{
    return std::isalnum(c);
}

// A numbering label: "1." "a)" "iv." "1.2" "1.2." "(a)" "A.": segments of digits or at most four
// letters joined by dots, ending in '.' or ')' unless a dot joins two segments.
bool IsNumberLabel(std::string_view token)
{
    size_t i = 0;
    const bool paren = !token.empty() && token[0] == '(';
    i += paren;
    int segments = 0;
    bool endsInPunct = false;
    while (i < token.size()) {
        const size_t start = i;
        bool letters = false, digits = false;
        while (i < token.size() && IsLabelSegmentChar(static_cast<unsigned char>(token[i]))) {
            (std::isdigit(static_cast<unsigned char>(token[i])) ? digits : letters) = true;
            ++i;
        }
        const size_t length = i - start;
        if (length == 0 || (letters && digits) || (letters && length > 4))
            return false;
        ++segments;
        if (i == token.size())
            return !paren && segments > 1 && !endsInPunct;
        if (token[i] == ')' && i + 1 == token.size())
            return true;
        if (token[i] != '.')
            return false;
        ++i;
        endsInPunct = i == token.size();
        if (endsInPunct)
            return !paren;
    }
    return false;
}

// Whether a character is a symbol a list might use as its bullet: Latin-1 punctuation (· »),
// general punctuation, arrows, shapes and dingbats (• ◦ ▪ ➢), and the private-use area where
// symbol fonts keep their glyphs.
bool IsBulletSymbol(char16_t c)
{
    return (c >= 0xA1 && c <= 0xBF) || (c >= 0x2010 && c <= 0x2BFF) || (c >= 0xE000 && c <= 0xF8FF);
}

// A bullet: one or two such symbols, or one of the ASCII characters plain-text lists use.
bool IsBulletLabel(std::string_view token)
{
    if (token.size() == 1)
        return std::string_view("-*+~o>").find(token[0]) != std::string_view::npos;
    // Bullets lie in the basic plane, so UTF-16 units are characters here (a surrogate is no symbol).
    const std::u16string chars = Utf8ToUtf16(token);
    return !chars.empty() && chars.size() <= 2 && std::all_of(chars.begin(), chars.end(), IsBulletSymbol);
}

bool IsListLabel(std::string_view token)
{
    return !token.empty() && token.size() <= 12 && (IsNumberLabel(token) || IsBulletLabel(token));
}

} // namespace

std::string NormalizeLine(std::string_view raw)
{
    // Tabs stay through the folding: rule 4 needs to see them.
    const std::string folded = FoldCharacters(raw);
    size_t start = 0;
    while (start < folded.size() && IsBlank(static_cast<unsigned char>(folded[start])))
        ++start;
    const bool indented = start > 0;
    size_t tokenEnd = start;
    while (tokenEnd < folded.size() && !IsBlank(static_cast<unsigned char>(folded[tokenEnd])))
        ++tokenEnd;
    const bool tabFollows = tokenEnd < folded.size() && folded[tokenEnd] == '\t';
    if (tokenEnd < folded.size() && (indented || tabFollows)
        && IsListLabel(std::string_view(folded).substr(start, tokenEnd - start)))
        start = tokenEnd;

    std::string out;
    for (size_t i = start; i < folded.size(); ++i) {
        const char c = folded[i];
        if (IsBlank(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::vector<std::string> LibreOfficeLines(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string> lines;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string line = NormalizeLine(text.substr(0, end));
        if (!line.empty())
            lines.push_back(std::move(line));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

std::string OurParagraphLine(const TPar& par)
{
    std::u16string text;
    TParText chars(par);
    for (int32_t i = 0; i < par.CharCount; ++i) {
        const char16_t c = chars[size_t(i)];
        switch (c) {
        case scTab:
            text += u'\t';
            break;
        case scLineBreak:
            text += u'\n';
            break;
        case scColumnBreak:
        case scPageBreak:
            text += u' ';
            break;
        case scNoBreakSpace:
            text += u'\u00A0';
            break;
        case scNoBreakHyphen:
            text += u'\u2011';
            break;
        case scAutoNoteNumber:
            text += char16_t(kNoteNumber);
            break;
        default:
            if (c >= 0x20)
                text += c;
            break;
        }
    }
    return Utf16ToUtf8(text);
}

std::vector<std::string> OurLines(const TDoc& doc)
{
    std::vector<std::string> lines;
    const int32_t first = doc.FirstParOfStory(stMain);
    const int32_t last = doc.LastParOfStory(stMain);
    for (int32_t p = std::max(first, 0); p <= last && p < doc.ParCount(); ++p) {
        const std::string text = OurParagraphLine(*doc.Pars[size_t(p)]);
        for (size_t start = 0; start <= text.size();) {
            const size_t end = std::min(text.find('\n', start), text.size());
            std::string line = NormalizeLine(std::string_view(text).substr(start, end - start));
            if (!line.empty())
                lines.push_back(std::move(line));
            start = end + 1;
        }
    }
    return lines;
}

bool LinesAgree(std::string_view ours, std::string_view theirs)
{
    size_t marker = ours.find(kNoteNumber);
    if (marker == std::string_view::npos)
        return ours == theirs;
    // Each piece of ours between note numbers must follow in theirs, after a label of at most a
    // few characters (no blanks) where a note number stood.
    if (!theirs.starts_with(ours.substr(0, marker)))
        return false;
    size_t at = marker;
    ours.remove_prefix(marker + 1);
    for (;;) {
        marker = ours.find(kNoteNumber);
        const std::string_view piece = ours.substr(0, std::min(marker, ours.size()));
        bool found = false;
        for (size_t skip = 0; skip <= 8 && at + skip <= theirs.size(); ++skip) {
            if (skip > 0 && IsBlank(static_cast<unsigned char>(theirs[at + skip - 1])))
                break;
            const std::string_view rest = theirs.substr(at + skip);
            if (marker == std::string_view::npos ? rest == piece : rest.starts_with(piece)) {
                at += skip + piece.size();
                found = true;
                break;
            }
        }
        if (!found)
            return false;
        if (marker == std::string_view::npos)
            return true;
        ours.remove_prefix(marker + 1);
    }
}

TAgreement CompareLines(const std::vector<std::string>& ours, const std::vector<std::string>& theirs)
{
    TAgreement a;
    a.ours = ours.size();
    a.theirs = theirs.size();
    // Longest common subsequence, one row at a time.
    const size_t n = ours.size(), m = theirs.size();
    std::vector<std::vector<uint16_t>> table(n + 1, std::vector<uint16_t>(m + 1, 0));
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;) {
            table[i][j] = LinesAgree(ours[i], theirs[j]) ? uint16_t(table[i + 1][j + 1] + 1)
                                                         : std::max(table[i + 1][j], table[i][j + 1]);
        }
    }
    a.agreeing = n && m ? table[0][0] : 0;
    a.whole = n == m && a.agreeing == n;
    // The first place where the best alignment skips a line, on either side.
    size_t i = 0, j = 0;
    while (!a.whole && (i < n || j < m)) {
        if (i < n && j < m && LinesAgree(ours[i], theirs[j]) && table[i][j] == table[i + 1][j + 1] + 1) {
            ++i;
            ++j;
            continue;
        }
        a.firstDifference = "ours " + std::to_string(i + 1) + " \"" + (i < n ? ours[i] : "<end>")
            + "\" | LibreOffice's " + std::to_string(j + 1) + " \"" + (j < m ? theirs[j] : "<end>") + "\"";
        std::replace(a.firstDifference.begin(), a.firstDifference.end(), kNoteNumber, '#');
        break;
    }
    return a;
}

void TAgreementTally::Add(const std::string& name, const TAgreement& agreement)
{
    ++files;
    wholeFiles += agreement.whole;
    agreeingLines += agreement.agreeing;
    lines += agreement.theirs;
    if (!agreement.whole) {
        notes.push_back(name + ": " + std::to_string(agreement.agreeing) + " of "
            + std::to_string(agreement.theirs) + " lines (ours " + std::to_string(agreement.ours) + "); "
            + agreement.firstDifference);
    }
}

void TAgreementTally::Print(std::ostream& out, const std::string& check) const
{
    // Enough of the differences to start from; the rest would drown the figures.
    constexpr size_t kNotesShown = 30;
    for (size_t i = 0; i < notes.size() && i < kNotesShown; ++i)
        out << "[ interop ]   " << check << ": " << notes[i].substr(0, 400) << "\n";
    if (notes.size() > kNotesShown)
        out << "[ interop ]   " << check << ": ... and " << notes.size() - kNotesShown << " more files\n";
    out << "[ interop ] " << check << ": " << wholeFiles << " of " << files << " files agree whole, "
        << agreeingLines << " of " << lines << " lines agree\n";
}

} // namespace vel::test
