/*
 * Reads and writes a list of titled addresses as plain text, and builds further addresses from CSV
 * text. A loaded file is decoded, cut into entries at blank lines, merged into the caller's list,
 * then deduplicated and sorted. For CSV, ParseCsv yields columns and records, ChooseCsvColumns
 * proposes a choice, MoveCsvColumn rearranges it, and ImportCsvRecords turns records into
 * addresses. That choice is two parallel lists: Columns holds indexes into the file's columns,
 * Template one digit per entry for the address line it goes on.
 */
#include "formats/addressbook/AddressBook.h"

#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

namespace vel {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr int kAnsiCodePage = 1252;
constexpr int kTextAddressNumber = 1000;

// Accepts both LF and CRLF endings. Text ending in a line feed yields a last empty line, and empty
// text yields one empty line, so the result has at least one element.
std::vector<std::u16string> SplitLines(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        std::u16string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        lines.push_back(std::move(line));
        if (end == text.size())
            break;
        start = end + 1;
    }
    return lines;
}

bool IsBlankLine(const std::u16string& line)
{
    return line.empty();
}

// Folds A to Z and nothing else, so accented letters keep their case and sort by code unit.
char16_t Fold(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool TitleLess(const std::u16string& a, const std::u16string& b)
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
}

// " (N)" at the end of a title longer than four characters.
std::u16string WithoutNumberSuffix(const std::u16string& title)
{
    if (title.size() <= 4 || title.back() != u')')
        return title;
    const size_t open = title.rfind(u" (");
    // At least one digit must stand between the brackets: "Bob ()" has size 6 and open 3, and 6 >
    // 5 returns it unchanged, while "Bob (12)" passes and becomes "Bob".
    if (open == std::u16string::npos || open + 3 > title.size() - 1)
        return title;
    for (size_t i = open + 2; i + 1 < title.size(); ++i)
        if (title[i] < u'0' || title[i] > u'9')
            return title;
    return title.substr(0, open);
}

// Widens byte by byte, so the input must be ASCII.
std::u16string U16(std::string_view ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

bool IsSeparator(char16_t c, char16_t listSeparator)
{
    return c == u',' || c == u';' || c == listSeparator;
}

// The CSV text cut into records: line breaks end a record except inside quotation marks.
std::vector<std::u16string> SplitCsvRecords(std::u16string_view text)
{
    std::vector<std::u16string> records;
    std::u16string current;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A doubled quotation mark inside a quoted field flips the state twice and leaves it as it
        // was, so no special case is needed here. The marks stay in the record for SplitCsvLine to
        // interpret.
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && (c == u'\n' || c == u'\r')) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            records.push_back(std::move(current));
            current.clear();
            continue;
        }
        current += c;
    }
    // The text after the last break is a record too, so a final line break produces an empty one,
    // which ParseCsv removes.
    records.push_back(std::move(current));
    return records;
}

} // namespace

// An entry is a title line followed by address lines up to the next blank line. In memory the
// address lines are joined with CRLF, whatever the file used. A title with no lines under it is
// dropped.
std::vector<TEnvAddress> ParseAddressBook(std::string_view bytes)
{
    // Without the UTF-8 mark the bytes are read as code page 1252. FormatAddressBook relies on
    // this: it leaves the mark out for pure ASCII, which decodes the same either way.
    std::u16string text = bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom
        ? Utf8ToUtf16(bytes.substr(kUtf8Bom.size()))
        : CodePageToUtf16(bytes, kAnsiCodePage);
    std::vector<TEnvAddress> list;
    const std::vector<std::u16string> lines = SplitLines(text);
    size_t i = 0;
    while (i < lines.size()) {
        while (i < lines.size() && IsBlankLine(lines[i]))
            ++i;
        if (i >= lines.size())
            break;
        TEnvAddress address;
        address.Title = lines[i++].substr(0, kMaxAddressTitle);
        while (i < lines.size() && !IsBlankLine(lines[i])) {
            if (!address.Address.empty())
                address.Address += u"\r\n";
            address.Address += lines[i++];
        }
        while (
            !address.Address.empty() && (address.Address.back() == u'\r' || address.Address.back() == u'\n'))
            address.Address.pop_back();
        address.Address.resize(std::min(address.Address.size(), kMaxAddressText));
        if (!address.Address.empty())
            list.push_back(std::move(address));
    }
    return list;
}

// The inverse of ParseAddressBook, with LF line ends and one blank line between entries. An empty
// line inside an address would be read back as the end of the entry, so such addresses need
// KeepEmptyAddressLines first.
std::string FormatAddressBook(const std::vector<TEnvAddress>& list)
{
    std::u16string text;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            text += u"\n";
        text += list[i].Title + u"\n";
        for (const std::u16string& line : SplitLines(list[i].Address))
            text += line + u"\n";
    }
    std::string utf8 = Utf16ToUtf8(text);
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uint8_t(c) < 0x80; });
    return ascii ? utf8 : std::string(kUtf8Bom) + utf8;
}

// The first address with a title keeps it. A later one with the same title and text is dropped;
// with a different text it is renumbered.
void NormalizeAddressList(std::vector<TEnvAddress>& list)
{
    std::vector<TEnvAddress> kept;
    std::map<std::u16string, std::u16string> texts; // title -> text of the kept addresses
    for (TEnvAddress& address : list) {
        const auto found = texts.find(address.Title);
        if (found != texts.end()) {
            if (found->second == address.Address)
                continue;
            // Removing an existing number avoids stacked suffixes: a second, different "Bob (2)"
            // is tried as "Bob (2)", found taken, and becomes "Bob (3)" rather than "Bob (2) (2)".
            const std::u16string base = WithoutNumberSuffix(address.Title);
            for (int n = 2;; ++n) {
                std::u16string title = base + u" (" + U16(std::to_string(n)) + u")";
                if (!texts.contains(title)) {
                    address.Title = std::move(title);
                    break;
                }
            }
        }
        // The title and text must be copied into the map before the address is moved from on the
        // next line.
        texts.emplace(address.Title, address.Address);
        kept.push_back(std::move(address));
    }
    // Titles that differ just in ASCII case compare equal here though they count as distinct
    // above; the stable sort keeps them in list order.
    std::stable_sort(kept.begin(), kept.end(),
        [](const TEnvAddress& a, const TEnvAddress& b) { return TitleLess(a.Title, b.Title); });
    list = std::move(kept);
}

// Appends to the list instead of replacing it, then normalizes old and new entries together, so
// several books can be merged by repeated calls. If the file can't be opened, the list is left
// untouched.
bool LoadAddressBook(const std::filesystem::path& file, std::vector<TEnvAddress>& list)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    for (TEnvAddress& address : ParseAddressBook(bytes.str()))
        list.push_back(std::move(address));
    NormalizeAddressList(list);
    return true;
}

bool SaveAddressBook(
    const std::filesystem::path& file, const std::vector<TEnvAddress>& list, std::error_code& error)
{
    return WriteFileAtomic(file, FormatAddressBook(list), error);
}

std::u16string KeepEmptyAddressLines(std::u16string_view address)
{
    std::u16string text(address);
    // A line holding one space isn't blank to ParseAddressBook, so the entry survives a round
    // trip. Resuming at the inserted space lets the second CRLF of this pair serve as the first of
    // the next, which handles runs of several empty lines.
    for (size_t at = text.find(u"\r\n\r\n"); at != std::u16string::npos; at = text.find(u"\r\n\r\n", at + 2))
        text.insert(at + 2, u" ");
    return text;
}

std::vector<std::u16string> SplitCsvLine(std::u16string_view line, char16_t listSeparator)
{
    std::vector<std::u16string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char16_t c = line[i];
        if (quoted) {
            // Inside quotation marks a doubled mark stands for one, and a single mark closes the
            // quoted part: "a ""b""",c gives the fields a "b" and c.
            if (c == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    fields.back() += u'"';
                    ++i;
                } else
                    quoted = false;
            } else
                fields.back() += c;
        } else if (c == u'"' && fields.back().empty())
            quoted = true;
        else if (IsSeparator(c, listSeparator))
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::optional<TCsvFile> ParseCsv(std::u16string_view text, char16_t listSeparator)
{
    std::vector<std::u16string> lines = SplitCsvRecords(text);
    std::erase_if(lines, [](const std::u16string& line) { return line.empty(); });
    // A header and at least one record are required, and below, at least two columns. Records
    // aren't padded to the header's width, so code that reads them must check the index.
    if (lines.size() < 2)
        return std::nullopt;
    const std::vector<std::u16string> columns = SplitCsvLine(lines.front(), listSeparator);
    if (columns.size() < 2)
        return std::nullopt;
    TCsvFile file;
    file.Columns = columns;
    for (size_t i = 1; i < lines.size(); ++i)
        file.Records.push_back(SplitCsvLine(lines[i], listSeparator));
    return file;
}

// Moves entry `from` of the choice to address line `row`, at `position` among that line's entries.
// Both lists are changed in step; a bad index or lists of unequal length leave the choice as it
// was.
void MoveCsvColumn(TCsvChoice& choice, int32_t from, int32_t row, int32_t position)
{
    const int32_t count = int32_t(choice.Columns.size());
    if (from < 0 || from >= count || int32_t(choice.Template.size()) != count)
        return;
    row = std::clamp(row, 0, 5);
    position = std::max(0, position);
    const char digit = char('0' + row);
    // Within its own line the column's old place no longer counts.
    if (choice.Template[size_t(from)] == digit) {
        int32_t before = 0;
        for (int32_t i = 0; i < from; ++i)
            before += choice.Template[size_t(i)] == digit ? 1 : 0;
        if (before < position)
            --position;
    }
    const int32_t column = choice.Columns[size_t(from)];
    choice.Columns.erase(choice.Columns.begin() + from);
    choice.Template.erase(size_t(from), 1);
    // When the remaining entries all lie on earlier lines, the column goes to the end.
    int32_t at = int32_t(choice.Columns.size());
    if (!choice.Template.empty() && choice.Template.back() >= digit) {
        at = 0;
        while (at < int32_t(choice.Template.size()) && choice.Template[size_t(at)] < digit)
            ++at;
        at = std::min(at + position, int32_t(choice.Template.size()));
    }
    choice.Columns.insert(choice.Columns.begin() + at, column);
    choice.Template.insert(size_t(at), 1, digit);
    while (!choice.Template.empty() && choice.Template.front() != '0')
        for (char& d : choice.Template)
            --d;
}

std::string DefaultCsvTemplate(size_t count)
{
    std::string digits;
    for (size_t i = 0; i < count; ++i) {
        if (i == 0)
            digits += '0';
        else if (i + 1 == count)
            digits += char(std::min('5', char(digits.back() + 1)));
        else
            digits += char('0' + std::min<size_t>(5, (i + 1) / 2));
    }
    return digits;
}

TCsvChoice ChooseCsvColumns(
    const TCsvFile& file, const std::vector<std::u16string>& storedNames, std::string_view storedTemplate)
{
    // Finds each name by exact comparison and gives up if one is missing; a repeated column name
    // resolves to its first occurrence.
    auto indexes = [&](const std::vector<std::u16string>& names) -> std::optional<std::vector<int32_t>> {
        std::vector<int32_t> out;
        for (const std::u16string& name : names) {
            const auto it = std::find(file.Columns.begin(), file.Columns.end(), name);
            if (it == file.Columns.end())
                return std::nullopt;
            out.push_back(int32_t(it - file.Columns.begin()));
        }
        return out;
    };
    if (!storedNames.empty())
        if (auto chosen = indexes(storedNames)) {
            // A stored template is used when it has one digit from 0 to 5 per column and the
            // digits don't decrease. Otherwise the columns are placed two to a line: "001122" for
            // six.
            bool usable = storedTemplate.size() == chosen->size();
            for (size_t i = 0; usable && i < storedTemplate.size(); ++i)
                usable = storedTemplate[i] >= '0' && storedTemplate[i] <= '5'
                    && (i == 0 || storedTemplate[i] >= storedTemplate[i - 1]);
            std::string digits(storedTemplate);
            if (!usable) {
                digits.clear();
                for (size_t i = 0; i < chosen->size(); ++i)
                    digits += char('0' + std::min<size_t>(5, i / 2));
            }
            return { *chosen, digits };
        }
    static const std::vector<std::u16string> kEnglish { u"Name", u"Home Street", u"Home City",
        u"Home Postal Code", u"Home State", u"Home Country/Region" };
    if (auto chosen = indexes(kEnglish))
        return { *chosen, "011223" };
    static const std::vector<std::u16string> kFrench { u"Nom", u"Rue (domicile)", u"Ville (domicile)",
        u"Code postal (domicile)", u"D\u00e9partement (domicile)", u"Pays/r\u00e9gion (domicile)" };
    static const std::vector<std::u16string> kFrenchChosen { u"Nom", u"Rue (domicile)",
        u"Code postal (domicile)", u"Ville (domicile)", u"Pays/r\u00e9gion (domicile)" };
    // All six headings must be present for the layout to be recognized, but five are chosen, with
    // the postal code placed before the city.
    if (indexes(kFrench))
        return { *indexes(kFrenchChosen), "01223" };
    return {};
}

// Joins values on the same line with a space and skips empty values. A column index outside the
// record counts as an empty value.
std::u16string BuildAddressText(const std::vector<std::u16string>& record, const TCsvChoice& choice)
{
    auto value = [&](size_t k) -> std::u16string {
        const int32_t column = choice.Columns[k];
        return column >= 0 && size_t(column) < record.size() ? record[size_t(column)] : std::u16string();
    };
    auto digit = [&](size_t k) { return k < choice.Template.size() ? choice.Template[k] - '0' : 0; };
    std::u16string text;
    if (choice.Columns.empty())
        return text;
    text.append(size_t(std::max(0, digit(0))), u'\n');
    text += value(0);
    for (size_t k = 1; k < choice.Columns.size(); ++k) {
        // A step of one line adds a line feed. A step of two adds a line feed, a space and a line
        // feed, so the deliberately skipped line isn't empty and survives the filter below.
        const int breaks = digit(k) - digit(k - 1);
        for (int b = 0; b < breaks; ++b) {
            if (b > 0)
                text += u' ';
            text += u'\n';
        }
        const std::u16string v = value(k);
        if (!v.empty()) {
            if (!text.empty() && text.back() != u'\n' && text.back() != u' ')
                text += u' ';
            text += v;
        }
    }
    std::u16string out;
    // Lines left empty because their values were missing are removed here, as are the leading ones
    // from a template that doesn't start at 0.
    for (const std::u16string& line : SplitLines(text)) {
        if (line.empty())
            continue;
        if (!out.empty())
            out += u"\r\n";
        out += line;
    }
    return out;
}

std::vector<TEnvAddress> ImportCsvRecords(const TCsvFile& file, const TCsvChoice& choice)
{
    std::vector<bool> usable(file.Records.size(), true);
    // With more than three columns chosen, a record that fills the first column and none of the
    // others is skipped. If that would skip every record, all are imported instead.
    if (choice.Columns.size() > 3) {
        bool any = false;
        for (size_t r = 0; r < file.Records.size(); ++r) {
            const auto& record = file.Records[r];
            auto valueOf = [&](size_t k) {
                const int32_t c = choice.Columns[k];
                return c >= 0 && size_t(c) < record.size() ? record[size_t(c)] : std::u16string();
            };
            bool other = false;
            for (size_t k = 1; k < choice.Columns.size() && !other; ++k)
                other = !valueOf(k).empty();
            usable[r] = valueOf(0).empty() || other;
            any = any || usable[r];
        }
        if (!any)
            usable.assign(file.Records.size(), true);
    }
    std::vector<TEnvAddress> out;
    for (size_t r = 0; r < file.Records.size(); ++r) {
        if (!usable[r])
            continue;
        TEnvAddress address;
        address.Address = BuildAddressText(file.Records[r], choice).substr(0, kMaxAddressText);
        // The first line becomes the title and also stays in the address. An address of a single
        // line gets a numbered title instead, counted by its place in the file, so skipped records
        // leave gaps in the numbers.
        const size_t lineEnd = address.Address.find(u"\r\n");
        if (lineEnd == std::u16string::npos || lineEnd == 0)
            address.Title = Utf8ToUtf16(FormatTextInt(UiText(kTextAddressNumber), int64_t(r + 1)));
        else
            address.Title = address.Address.substr(0, std::min(lineEnd, kMaxAddressTitle));
        out.push_back(std::move(address));
    }
    return out;
}

} // namespace vel
