/*
 * Reads dialog layouts written as text and converts them to the binary template Windows takes.
 * LanguagePackDialogTemplate fetches the file from the open pack and passes it to
 * ParseDialogTemplateText, which splits the lines with SplitTemplateLine and checks quoting and
 * numbers; one malformed line rejects the whole layout. BuildDialogTemplate needs only the parsed
 * result. It appends to one byte string through the Put helpers, so the order of its calls is the
 * byte order of the template.
 */
#include "services/texts/DialogTemplates.h"

#include "platform/TextConv.h"
#include "services/texts/LanguagePack.h"

#include <charconv>

namespace vel {

namespace {

// The style of a dialog made from text: pop-up, visible, caption, system menu, context help, set
// font, modal frame, 3-D look.
constexpr uint32_t kDialogStyle = 0x90C820C4;
constexpr int kDefaultPointSize = 8;
constexpr std::u16string_view kFontPlaceholder = u"%F";

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The text of a quoted field ("" inside stands for one quote); nothing when it is not quoted.
std::optional<std::string> Unquote(std::string_view field)
{
    // A lone quote would count as both the opening and the closing one, hence the minimum of two
    // characters.
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return std::nullopt;
    std::string out;
    for (size_t i = 1; i + 1 < field.size(); ++i) {
        out += field[i];
        // The bound keeps the closing quote from being taken as the second half of a pair: "a""b"
        // gives a"b.
        if (field[i] == '"' && i + 2 < field.size() && field[i + 1] == '"')
            ++i;
    }
    return out;
}

// The whole field must be a number: trailing characters, a plus sign or an empty field fail. It is
// read as 64 bits so that an unsigned style such as 0x90000000 fits before the conversion to T.
template <typename T> bool ToNumber(std::string_view s, T& out)
{
    int64_t value = 0;
    const char* end = s.data() + s.size();
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const bool negative = !hex && !s.empty() && s[0] == '-';
    const auto [ptr, ec]
        = hex ? std::from_chars(s.data() + 2, end, value, 16) : std::from_chars(s.data(), end, value);
    if (ec != std::errc() || ptr != end || s.empty())
        return false;
    if (negative && value < INT32_MIN)
        return false;
    out = T(value);
    return true;
}

void PutWord(std::string& out, uint16_t w)
{
    out += char(w & 0xFF);
    out += char(w >> 8);
}

void PutDword(std::string& out, uint32_t d)
{
    PutWord(out, uint16_t(d & 0xFFFF));
    PutWord(out, uint16_t(d >> 16));
}

void PutText(std::string& out, std::u16string_view text)
{
    for (const char16_t c : text)
        PutWord(out, uint16_t(c));
    PutWord(out, 0);
}

// Everything is appended in words, so the size is even and at most one word of padding is needed.
void AlignDword(std::string& out)
{
    while (out.size() % 4 != 0)
        PutWord(out, 0);
}

} // namespace

// With duplicate ids the first control wins. The pointer leads into controls and lasts only until
// that vector changes.
const TDialogTemplateControl* TDialogTemplateText::Control(int32_t id) const
{
    for (const TDialogTemplateControl& c : controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

std::vector<std::string> SplitTemplateLine(std::string_view line)
{
    std::vector<std::string> fields;
    bool quoted = false;
    size_t start = 0;
    // Runs one step past the last character so that the final field is stored too; a trailing
    // comma therefore yields an empty last field. A doubled quote flips the state twice and so
    // leaves it unchanged.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (i == line.size() || (line[i] == ',' && !quoted)) {
            fields.emplace_back(Trim(line.substr(start, i - start)));
            start = i + 1;
        }
    }
    return fields;
}

std::optional<TDialogTemplateText> ParseDialogTemplateText(std::string_view text)
{
    std::vector<std::vector<std::string>> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';')
            continue;
        std::vector<std::string> fields = SplitTemplateLine(line);
        // A line whose first field is not a quoted text counts as having no fields.
        if (fields.empty() || !Unquote(fields[0]))
            fields.clear();
        // An emptied line is stored all the same: its field count then fails the checks below. A
        // line that passes them has a first field Unquote accepts, so its result can be
        // dereferenced there.
        lines.push_back(std::move(fields));
    }
    if (lines.size() < 3 || lines[0].size() != 3)
        return std::nullopt;
    TDialogTemplateText dialog;
    dialog.caption = Utf8ToUtf16(*Unquote(lines[0][0]));
    if (!ToNumber(lines[0][1], dialog.width) || !ToNumber(lines[0][2], dialog.height) || dialog.width == 0
        || dialog.height == 0)
        return std::nullopt;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string>& f = lines[i];
        if (f.size() != 9)
            return std::nullopt;
        TDialogTemplateControl c;
        c.text = Utf8ToUtf16(*Unquote(f[0]));
        if (!ToNumber(f[1], c.x) || !ToNumber(f[2], c.y) || !ToNumber(f[3], c.width)
            || !ToNumber(f[4], c.height) || !ToNumber(f[5], c.style) || !ToNumber(f[6], c.exStyle)
            || !ToNumber(f[7], c.id) || !ToNumber(f[8], c.classAtom))
            return std::nullopt;
        dialog.controls.push_back(std::move(c));
    }
    return dialog;
}

std::string BuildDialogTemplate(
    const TDialogTemplateText& dialog, std::u16string_view faceName, int pointSize)
{
    std::string out;
    PutDword(out, kDialogStyle);
    PutDword(out, 0);
    PutWord(out, uint16_t(dialog.controls.size()));
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, uint16_t(dialog.width));
    PutWord(out, uint16_t(dialog.height));
    PutWord(out, 0); // no menu
    PutWord(out, 0); // the standard class
    PutText(out, dialog.caption);
    // The font: its size, then the face where the placeholder stood.
    PutWord(out, uint16_t(pointSize > 0 ? pointSize : kDefaultPointSize));
    PutText(out, faceName.empty() ? kFontPlaceholder : faceName);
    for (const TDialogTemplateControl& c : dialog.controls) {
        // Each control record must start on a multiple of four. With caption "A" and face "%F" the
        // part before it takes 22 + 4 + 2 + 6 = 34 bytes, so one word of padding moves the first
        // control to 36.
        AlignDword(out);
        PutDword(out, c.style);
        PutDword(out, c.exStyle);
        PutWord(out, uint16_t(c.x));
        PutWord(out, uint16_t(c.y));
        PutWord(out, uint16_t(c.width));
        PutWord(out, uint16_t(c.height));
        PutWord(out, uint16_t(c.id));
        // 0xFFFF announces that the class follows as an atom number instead of a name.
        PutWord(out, 0xFFFF);
        PutWord(out, c.classAtom);
        PutText(out, c.text);
        PutWord(out, 0); // no creation data
    }
    return out;
}

std::optional<TDialogTemplateText> LanguagePackDialogTemplate(std::string_view name)
{
    std::string bytes;
    if (!ReadLanguagePackFile("Dialogs/_" + std::string(name) + ".txt", bytes))
        return std::nullopt;
    // Left in place, the byte order mark would stand before the opening quote and the first line
    // would lose its fields.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    return ParseDialogTemplateText(bytes);
}

} // namespace vel
