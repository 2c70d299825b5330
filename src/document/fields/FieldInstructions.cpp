/*
 * Translates between field instructions, written as a keyword with arguments and backslash
 * switches, and the values the program works with. Apart from the one for symbols, the Parse
 * functions have SplitFieldInstruction cut the text into plain arguments and walk them through
 * TArgs, where a switch takes the argument behind it as its value. The Build functions write such
 * text, for the most part through Quoted, whose escapes the splitter undoes. Number styles and
 * symbols are searched for directly in the raw text. ReadNestedField and FlattenNestedFields deal
 * with fields nested inside an instruction, which are delimited by begin, separator and end
 * characters.
 */
#include "document/fields/FieldInstructions.h"

#include "document/descriptions/FormatServices.h"
#include "document/model/CharFormat.h"
#include "platform/TextConv.h"

#include <algorithm>

namespace vel {

namespace {

// Straight and curly quotes count as the same character, so an argument opened by one kind may be
// closed by another.
bool IsQuote(char16_t c)
{
    return c == u'"' || c == u'\u201C' || c == u'\u201D';
}

// Only the space separates arguments; a tab stays part of the argument it stands in.
bool IsBlank(char16_t c)
{
    return c == u' ';
}

// Blanks and control characters at both ends are removed, as users type them around names.
std::u16string Trim(std::u16string_view text)
{
    size_t b = 0;
    size_t e = text.size();
    while (b < e && text[b] <= u' ')
        ++b;
    while (e > b && text[e - 1] <= u' ')
        --e;
    return std::u16string(text.substr(b, e - b));
}

// Quoting keeps a value with blanks in one argument, and escaping keeps its own quotes and
// backslashes from ending or changing it: C:\my files becomes "C:\\my files".
std::u16string Quoted(std::u16string_view value)
{
    return u"\"" + EscapeFieldArgument(value) + u"\"";
}

// A decimal number at the start of the text, or `fallback` when it has no digit; huge values stop
// growing rather than overflow.
int32_t LeadingNumber(std::u16string_view text, int32_t fallback)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == u'-';
    if (negative)
        i = 1;
    // A minus sign with no digit behind it also gives the fallback.
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9')
        return fallback;
    // The cap is applied after every digit, so the next multiplication fits in 64 bits and the
    // negated value fits in 32. "-7x" gives -7, and "99999999999" gives 2147483647.
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - u'0'), INT32_MAX);
    return int32_t(negative ? -value : value);
}

// A walk over the arguments that hands out the argument after a switch.
class TArgs {
public:
    explicit TArgs(std::u16string_view instruction)
        : args_(SplitFieldInstruction(instruction))
    {
    }
    bool More() const { return i_ < args_.size(); }
    // Call More first, as the index is not checked here. The returned reference stays valid as
    // long as the walker lives, because args_ does not change after construction.
    const std::u16string& Next() { return args_[i_++]; }
    // The argument following the current switch (consumed), or empty when the text ends.
    std::u16string TakeValue() { return More() ? Next() : std::u16string(); }
    void Skip()
    {
        if (More())
            ++i_;
    }

private:
    std::vector<std::u16string> args_;
    size_t i_ = 0;
};

} // namespace

// The keyword is passed over and not returned, so PAGEREF Intro \h gives the two arguments Intro
// and \h. Quotes are removed and escapes resolved on the way, and callers get the plain values.
std::vector<std::u16string> SplitFieldInstruction(std::u16string_view text)
{
    std::vector<std::u16string> args;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    while (i < n && !IsBlank(text[i])) // the field keyword
        ++i;
    while (i < n) {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i >= n)
            break;
        std::u16string arg;
        bool quoted = false;
        bool started = false; // something collected, or the opening quote seen
        while (i < n) {
            const char16_t c = text[i];
            if (IsQuote(c)) {
                if (quoted) {
                    ++i; // the closing quote belongs to this argument
                    break;
                }
                // A quote opens a quoted argument only as its first character. From then on blanks
                // are ordinary text until the closing quote or the end of the instruction.
                if (!started) {
                    quoted = true;
                    started = true;
                    ++i;
                    continue;
                }
                break; // a quote right after unquoted text opens the next argument
            }
            if (IsBlank(c) && !quoted)
                break;
            // Only a quote or a second backslash can be escaped; before other characters the
            // backslash is kept, which leaves switches such as \h whole. Both characters are
            // consumed together, so an escaped quote does not reach the quote test above.
            if (c == u'\\' && i + 1 < n && (IsQuote(text[i + 1]) || text[i + 1] == u'\\')) {
                arg += text[i + 1];
                i += 2;
                started = true;
                continue;
            }
            arg += c;
            started = true;
            ++i;
        }
        if (!arg.empty() || (quoted && i >= n))
            args.push_back(std::move(arg));
    }
    return args;
}

// The counterpart of the escape step in SplitFieldInstruction: a"b\c is written as a\"b\\c and
// read back as it was. The surrounding quotes are added by Quoted.
std::u16string EscapeFieldArgument(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    // Curly quotes end a quoted argument as well, so they are escaped like the straight one.
    for (char16_t c : text) {
        if (IsQuote(c) || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out;
}

// Exactly two characters are required, so switches with a digit attached, such as \r1 or \y2, are
// not recognised here; the parsers that know them test for them separately.
bool IsFieldSwitch(std::u16string_view argument)
{
    return argument.size() == 2 && argument[0] == u'\\';
}

// The outputs are cleared before the instruction is read, so the instruction must not be a view
// into one of them. The first plain argument becomes the address and later ones are ignored. A
// null screenTip means the tip is not wanted, but its value is still skipped, or it could be taken
// for the address.
void ParseHyperlinkInstruction(std::u16string_view instruction, std::u16string& address,
    std::u16string& location, std::u16string* screenTip)
{
    address.clear();
    location.clear();
    if (screenTip)
        screenTip->clear();
    bool haveAddress = false;
    TArgs args(instruction);
    while (args.More()) {
        const std::u16string& a = args.Next();
        if (a == u"\\l") {
            location = args.TakeValue();
        } else if (a == u"\\o") {
            if (screenTip)
                *screenTip = args.TakeValue();
            else
                args.Skip();
        } else if (IsFieldSwitch(a)) {
            // Other switches (\m, \n, \h) are no address; \t names a target frame.
            if (a == u"\\t")
                args.Skip();
        } else if (!haveAddress) {
            address = a;
            haveAddress = true;
        }
    }
    // An address that is only a fragment means a place in the document: "#top" becomes the
    // location "top" with no address. A location given with \l takes precedence, and page.htm#top
    // stays an address because the # is not its first character.
    if (location.empty() && !address.empty() && address[0] == u'#') {
        location = address.substr(1);
        address.clear();
    }
}

std::u16string BuildHyperlinkInstruction(
    std::u16string_view address, std::u16string_view location, std::u16string_view screenTip)
{
    std::u16string target(address);
    // A target with @ but neither // nor mailto: is taken for a mail address and gets the prefix.
    // The // test leaves web addresses alone that merely contain an @.
    if (target.find(u'@') != std::u16string::npos && target.find(u"//") == std::u16string::npos
        && target.find(u"mailto:") == std::u16string::npos)
        target = u"mailto:" + target;
    std::u16string text = u"HYPERLINK ";
    // With a location, an empty address is left out and only \l is written; without one, the
    // address is written even when empty. Address page.htm with location top gives HYPERLINK
    // "page.htm" \l "top".
    if (!location.empty()) {
        if (!target.empty())
            text += Quoted(target) + u" ";
        text += u"\\l " + Quoted(location);
    } else {
        text += Quoted(target);
    }
    if (!screenTip.empty())
        text += u" \\o " + Quoted(screenTip);
    return text;
}

void AppendLinkLocation(std::u16string& address, std::u16string_view location)
{
    // An empty address with location top becomes "#top", the form ParseHyperlinkInstruction turns
    // back into a location.
    if (!location.empty()) {
        address += u'#';
        address += location;
    }
}

void ParseTocInstruction(std::u16string_view instruction, TTOC_Options& o)
{
    // Every option is set here, so nothing survives from an earlier use of the same object and
    // switches that are absent leave these defaults.
    o.Styles.clear();
    o.Levels = 3;
    o.UseOutline = 1;
    o.PageNumbers = 1;
    o.RightAlignGiven = 0;
    o.RightAlignKind = 0;
    o.ShowTitle = 0;
    o.Bookmark.clear();
    o.Title.clear();
    TArgs args(instruction);
    while (args.More()) {
        const std::u16string a = args.Next();
        if (a == u"\\t") {
            o.Styles = args.TakeValue();
        } else if (a == u"\\o") {
            // A range that does not begin with 1, such as "2-4", leaves the default of three
            // levels, and "1-0" is raised to one level.
            const std::u16string range = args.TakeValue();
            // Only the last digit counts: "1-12" gives 2 levels, as the files we read expect.
            if (!range.empty() && range[0] == u'1' && range.back() >= u'0' && range.back() <= u'9')
                o.Levels = uint8_t(std::clamp(range.back() - u'0', 1, 9));
        } else if (a == u"\\u") {
            o.UseOutline = 1;
        } else if (a == u"\\n") {
            o.PageNumbers = 0;
        } else if (a.size() == 3 && a[0] == u'\\' && a[1] == u'r' && a[2] >= u'0' && a[2] <= u'9') {
            // The digit counts from 1 in the text and from 0 in the option: \r1 gives 0 and \r4
            // gives 3. Digits outside 1 to 4 are brought to the nearer end.
            o.RightAlignGiven = 1;
            o.RightAlignKind = uint8_t(std::clamp(a[2] - u'0' - 1, 0, 3));
        } else if (a == u"\\b") {
            o.Bookmark = args.TakeValue();
        } else if (a == u"\\e") {
            o.ShowTitle = 1;
            o.Title = args.TakeValue();
        } else if (a == u"\\p") {
            // The value of \p is passed over so that it is not examined as a switch itself.
            args.Skip();
        }
    }
}

std::u16string BuildTocInstruction(const TTOC_Options& o)
{
    std::u16string text;
    if (!o.Styles.empty()) {
        text = u"TOC \\h \\t " + Quoted(o.Styles);
    } else {
        text = u"TOC \\h \\o \"1-" + Utf8ToUtf16(std::to_string(o.Levels)) + u"\"";
        if (o.UseOutline)
            text += u" \\u";
    }
    if (o.PageNumbers == 0)
        text += u" \\n";
    else if (o.RightAlignGiven)
        text += u" \\r" + Utf8ToUtf16(std::to_string(int(o.RightAlignKind) + 1));
    else
        text += u" \\p \" \"";
    if (!o.Bookmark.empty())
        text += u" \\b " + Quoted(o.Bookmark);
    if (o.ShowTitle && !o.Title.empty())
        text += u" \\e " + Quoted(o.Title);
    return text;
}

// Here the last plain argument becomes the entry, so a switch with a value must consume it even
// when the value is not used. In XE "Cat" \y "kat" the entry would otherwise become kat.
void ParseXEInstruction(std::u16string_view instruction, TXEOptions& o)
{
    o = TXEOptions {};
    TArgs args(instruction);
    while (args.More()) {
        const std::u16string a = args.Next();
        if (a == u"\\b")
            o.Bold = 1;
        else if (a == u"\\i")
            o.Italic = 1;
        else if (a == u"\\f")
            o.EntryType = args.TakeValue();
        else if (a == u"\\r")
            o.Bookmark = args.TakeValue();
        else if (a == u"\\t")
            o.SeeText = args.TakeValue();
        else if (a == u"\\y")
            args.Skip();
        else if (!IsFieldSwitch(a))
            o.Entry = a;
    }
    o.Entry = Trim(o.Entry);
    o.Bookmark = Trim(o.Bookmark);
}

void ParseIndexInstruction(std::u16string_view instruction, TIndexOptions& o)
{
    o = TIndexOptions {};
    TArgs args(instruction);
    while (args.More()) {
        const std::u16string a = args.Next();
        if (a == u"\\c") {
            // The result lies between 0 and 4: "7" gives 4, and a missing or unreadable number
            // gives 0.
            o.Columns = std::clamp(LeadingNumber(args.TakeValue(), 0), 0, 4);
        } else if (a == u"\\e") {
            // A tab or a missing value turns the tab separator on; another separator leaves the
            // option as it was.
            const std::u16string sep = args.TakeValue();
            if (sep.empty() || sep == u"\t")
                o.TabSeparator = 1;
        } else if (a == u"\\h") {
            // Only the presence of \h is kept. Its value is dropped, and BuildIndexInstruction
            // writes "A" for it.
            o.Headings = 1;
            args.Skip();
        } else if (a == u"\\r") {
            o.RunIn = 1;
        } else if (a == u"\\b") {
            o.Bookmark = args.TakeValue();
        } else if (a == u"\\f") {
            o.EntryType = args.TakeValue();
        } else if (a.size() == 3 && a[0] == u'\\' && a[1] == u'y' && a[2] >= u'0' && a[2] <= u'9') {
            // The text counts from 1 and the option from 0, so \y3 gives 2; \y0 and \y1 both give
            // 0.
            o.TabLeader = uint8_t(std::max(0, a[2] - u'0' - 1));
        } else if (a == u"\\z") {
            o.Language = LeadingNumber(args.TakeValue(), 0);
        }
    }
    // An instruction without a language, or with language 0, takes the program's default language.
    if (o.Language == 0)
        o.Language = DefaultLanguageId();
}

std::u16string BuildIndexInstruction(const TIndexOptions& o)
{
    std::u16string text = u"INDEX";
    if (o.RunIn)
        text += u" \\r";
    // One column or fewer is not written, and ParseIndexInstruction then keeps the default of
    // TIndexOptions.
    if (o.Columns > 1)
        text += u" \\c " + Quoted(Utf8ToUtf16(std::to_string(o.Columns)));
    if (o.Headings)
        text += u" \\h \"A\"";
    // The leader is written only together with the tab separator, counted from 1 again: TabLeader
    // 0 becomes \y1.
    if (o.TabSeparator) {
        text += u" \\e \"\t\"";
        text += u" \\y" + Utf8ToUtf16(std::to_string(int(o.TabLeader) + 1));
    }
    if (o.Language != 0)
        text += u" \\z " + Quoted(Utf8ToUtf16(std::to_string(o.Language)));
    if (!o.Bookmark.empty())
        text += u" \\b " + Quoted(o.Bookmark);
    if (!o.EntryType.empty())
        text += u" \\f " + Quoted(o.EntryType);
    return text;
}

int GetNumberSwitch(std::u16string_view instruction, int defaultStyle)
{
    // The index of a word is the style number, so the order must stay: "roman" gives 3 and "ROMAN"
    // gives 4. Case alone tells these two apart, so the search has to remain case-sensitive.
    static const char16_t* const kWords[] = { u"Arabic", u"alphabetic", u"ALPHABETIC", u"roman", u"ROMAN" };
    for (int style = 0; style < 5; ++style)
        if (instruction.find(kWords[style]) != std::u16string_view::npos)
            return style;
    // A default of 255 means that no style is set and is read as style 0, the Arabic one.
    return defaultStyle == 255 ? 0 : defaultStyle;
}

// Only one argument is taken after \@, so a pattern with blanks must be quoted: \@ "d MMMM yyyy".
// The last \@ wins, and an empty result tells FormatDateResult to choose a pattern by language.
std::u16string GetDateFormatSwitch(std::u16string_view instruction)
{
    std::u16string format;
    TArgs args(instruction);
    while (args.More())
        if (args.Next() == u"\\@")
            format = args.TakeValue();
    return format;
}

int32_t ParseSymbolInstruction(std::u16string_view instruction, std::u16string& fontName)
{
    fontName.clear();
    // Without a blank there is no argument at all, and the result is 63, the code of a question
    // mark. With a blank but no digits behind it the code is 0.
    const size_t blank = instruction.find(u' ');
    if (blank == std::u16string_view::npos)
        return 63;
    int64_t code = 0;
    for (size_t i = blank + 1; i < instruction.size() && instruction[i] >= u'0' && instruction[i] <= u'9';
         ++i)
        code = std::min<int64_t>(code * 10 + (instruction[i] - u'0'), INT32_MAX);
    // The name is read from the raw text, not through TArgs: blanks and quotes before it are
    // skipped, and it runs to the next quote, so a quoted name with blanks stays whole.
    const size_t f = instruction.find(u"\\f ");
    if (f != std::u16string_view::npos) {
        std::u16string_view rest = instruction.substr(f + 3);
        size_t b = 0;
        while (b < rest.size() && (rest[b] == u' ' || IsQuote(rest[b])))
            ++b;
        rest = rest.substr(b);
        size_t e = 0;
        while (e < rest.size() && !IsQuote(rest[e]))
            ++e;
        fontName = Trim(rest.substr(0, e));
    }
    // Symbol fonts have their characters in the private use area from 0xF000 on; taking that base
    // away gives the font's own code, so 61623 (0xF0B7) becomes 183. Codes for other fonts are
    // left as they are.
    if (code > 0xEFFF && !fontName.empty() && FormatServices().IsSymbolFontName(fontName))
        code -= 0xF000;
    return int32_t(code);
}

std::u16string BuildSymbolInstruction(int32_t code, std::u16string_view fontName)
{
    std::u16string text
        = u"SYMBOL " + Utf8ToUtf16(std::to_string(code)) + u" \\f \"" + std::u16string(fontName) + u"\"";
    if (code >= 128)
        text += u" \\u";
    return text;
}

namespace {

// Shared by PAGEREF and NOTEREF, which differ only in their second flag. The first plain argument
// is the name. The word after \* is skipped, or in NOTEREF \* Upper Intro the name would be Upper
// instead of Intro.
void ParseReference(std::u16string_view instruction, std::u16string_view flagA, bool& a,
    std::u16string_view flagB, bool& b, std::u16string& name)
{
    a = false;
    b = false;
    name.clear();
    bool haveName = false;
    TArgs args(instruction);
    while (args.More()) {
        const std::u16string& arg = args.Next();
        if (arg == flagA)
            a = true;
        else if (arg == flagB)
            b = true;
        else if (arg == u"\\*")
            args.Skip();
        else if (!IsFieldSwitch(arg) && !haveName) {
            name = arg;
            haveName = true;
        }
    }
}

} // namespace

void ParsePageRefInstruction(
    std::u16string_view instruction, bool& hyperlink, bool& relative, std::u16string& bookmark)
{
    ParseReference(instruction, u"\\h", hyperlink, u"\\p", relative, bookmark);
}

void ParseNoteRefInstruction(
    std::u16string_view instruction, bool& hyperlink, bool& noteFormat, std::u16string& markName)
{
    ParseReference(instruction, u"\\h", hyperlink, u"\\f", noteFormat, markName);
}

// The character at `at` must be the begin character; it is skipped without a check. The result is
// the position after the matching end character, or the length of the text when that is missing,
// in which case the parts hold what was read so far.
size_t ReadNestedField(std::u16string_view text, size_t at, TNestedField& field)
{
    field = {};
    int depth = 0;
    bool inResult = false;
    size_t i = at + 1;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Only separators and ends at depth 0 belong to this field. Those of deeper fields are
        // copied along with their text, so with { | } for the three characters, {IF {PAGE|2} =
        // 2|yes} gives the instruction IF {PAGE|2} = 2 and the result yes.
        if (c == kNestedFieldBegin)
            ++depth;
        else if (c == kNestedFieldEnd && depth == 0)
            return i + 1;
        else if (c == kNestedFieldEnd)
            --depth;
        else if (c == kNestedFieldSeparator && depth == 0) {
            inResult = true;
            continue;
        }
        (inResult ? field.Result : field.Instruction) += c;
    }
    return i;
}

// Each nested field is replaced by its result and its instruction is dropped, so IF {PAGE|2} = 2
// becomes IF 2 = 2, and a field without a result leaves nothing.
std::u16string FlattenNestedFields(std::u16string_view instruction)
{
    std::u16string flat;
    for (size_t i = 0; i < instruction.size();) {
        if (instruction[i] == kNestedFieldBegin) {
            TNestedField nested;
            i = ReadNestedField(instruction, i, nested);
            // A result may hold fields of its own, hence the recursion. It ends because the result
            // is always shorter than the text it came from, by at least the begin character.
            flat += FlattenNestedFields(nested.Result);
            continue;
        }
        // Separators and end characters with no begin before them are dropped, so none of the
        // three characters reaches the flat text.
        if (instruction[i] != kNestedFieldSeparator && instruction[i] != kNestedFieldEnd)
            flat += instruction[i];
        ++i;
    }
    return flat;
}

} // namespace vel
