// Document properties of the Word binary reader: the DOP, the associated strings and the two
// property-set streams (read by our own bounded parser), and Word's packed dates.
#include "document/doc/Doc.h"
#include "document/pages/Section.h"
#include "formats/import/doc/DocReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <chrono>
#include <map>

namespace vel {

// Unpacks minute, hour, day, month and years since 1900 from the low 29 bits; the top three are
// ignored. The result counts days from 30 December 1899 with the time as a fraction: 0x06410B1E is
// 1 January 2000, 12:30, and gives 36526 + 750 / 1440, about 36526.52.
double DttmToDateTime(uint32_t dttm)
{
    if (dttm == 0)
        return 0;
    const int minute = int(dttm & 0x3F);
    const int hour = int((dttm >> 6) & 0x1F);
    const unsigned day = (dttm >> 11) & 0x1F;
    const unsigned month = (dttm >> 16) & 0xF;
    const int year = int((dttm >> 20) & 0x1FF) + 1900;
    const std::chrono::year_month_day date { std::chrono::year(year), std::chrono::month(month),
        std::chrono::day(day) };
    // Month 0, day 0 or a date such as 30 February gives 0, the same result as no date. The check
    // has to come before the conversion to days, which needs a valid date.
    if (!date.ok())
        return 0;
    constexpr std::chrono::sys_days kEpoch = std::chrono::year(1899) / 12 / 30;
    const auto days = (std::chrono::sys_days(date) - kEpoch).count();
    return double(days) + (hour * 60 + minute) / 1440.0;
}

namespace docread {

namespace {

// The values of one property set, by property id: strings and 32-bit integers.
struct TPropertySet {
    // An id is present if its value was stored in a type the parser reads. If an id occurs twice,
    // the later value replaces the earlier one.
    std::map<uint32_t, std::u16string> Strings;
    std::map<uint32_t, int32_t> Integers;
};

constexpr uint16_t kVtI2 = 2;
constexpr uint16_t kVtI4 = 3;
constexpr uint16_t kVtLpstr = 30;
constexpr uint16_t kVtLpwstr = 31;
constexpr uint32_t kCodePageProperty = 1;
constexpr size_t kMaxProperties = 4096;

// The property sets' own code page: any the converter library has (Windows, Mac Roman, the Far-East
// code pages; UTF-8 is stored as the signed 16-bit value -535).
bool UsableCodePage(int32_t page)
{
    // Pages 1200 and 1201 are UTF-16, which does not fit strings stored as bytes. The 0 that
    // stands for a missing code page fails here too, so such a set comes back empty.
    return page == 65001 || (page > 0 && page != 1200 && page != 1201 && IsCodePageSupported(page));
}

// The first section of a property-set stream, each value checked against the section's bounds.
// Nothing is taken from a set whose code page the reader does not convert.
TPropertySet ParsePropertySet(TBytes stream)
{
    TPropertySet set;
    // 48 bytes reach just past the section offset at 44. They also keep the subtraction below from
    // wrapping.
    if (stream.size() < 48 || Word16(stream.data()) != 0xFFFE || Word32At(stream, 24) == 0)
        return set;
    const uint32_t sectionOffset = Word32At(stream, 44);
    if (sectionOffset > stream.size() - 8)
        return set;
    TBytes section = stream.subspan(sectionOffset);
    // The section is cut to the size it declares, or to the end of the stream if that is nearer,
    // so the checks below against section.size() cover both limits.
    section = section.first(std::min<size_t>(section.size(), Word32At(section, 0)));
    const size_t count = std::min<size_t>(Word32At(section, 4), kMaxProperties);
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    for (size_t i = 0; i < count && 8 + 8 * i + 8 <= section.size(); ++i)
        entries.emplace_back(Word32At(section, 8 + 8 * i), Word32At(section, 12 + 8 * i));
    int32_t codePage = 0;
    // A pass of its own, because the code page entry may come after strings that need it.
    for (const auto& [id, offset] : entries)
        if (id == kCodePageProperty && Word16At(section, offset) == kVtI2)
            codePage = int32_t(Word16At(section, size_t(offset) + 4));
    if (!UsableCodePage(codePage))
        return set;
    for (const auto& [id, offset] : entries) {
        // Eight bytes hold the type and the 32-bit value or length. With them present,
        // section.size() - value - 4 cannot go below zero; at the very end of the section it is 0
        // and the string is empty.
        if (offset > section.size() || section.size() - offset < 8)
            continue;
        const uint16_t type = Word16At(section, offset);
        const size_t value = size_t(offset) + 4;
        if (type == kVtI4) {
            set.Integers[id] = int32_t(Word32At(section, value));
        } else if (type == kVtLpstr) {
            const size_t length = std::min<size_t>(Word32At(section, value), section.size() - value - 4);
            std::u16string text = codePage == 65001
                ? Utf8ToUtf16(
                    std::string_view(reinterpret_cast<const char*>(section.data() + value + 4), length))
                : CodePageToUtf16(section.subspan(value + 4, length), codePage);
            set.Strings[id] = text.substr(0, text.find(u'\0'));
        } else if (type == kVtLpwstr) {
            // The length counts 16-bit units here, not bytes, so the room left is halved before
            // comparing.
            const size_t units = std::min<size_t>(Word32At(section, value), (section.size() - value - 4) / 2);
            std::u16string text;
            for (size_t i = 0; i < units; ++i)
                text.push_back(char16_t(Word16(section.data() + value + 4 + 2 * i)));
            set.Strings[id] = text.substr(0, text.find(u'\0'));
        }
    }
    return set;
}

} // namespace

void TDocReader::ReadDop()
{
    // A DOP shorter than 500 bytes leaves zeros at the end, so the fields below can be read at
    // fixed offsets whatever its length.
    std::array<uint8_t, 500> dop {};
    const TBytes block = TableBlock(fbDop, dop.size());
    std::copy(block.begin(), block.end(), dop.begin());
    const TBytes d(dop.data(), dop.size());

    if (!doc_.Sections.empty()) {
        TSection& first = *doc_.Sections.front();
        first.PageSetup.FacingPages = d[0] & 1;
        first.FootnoteOptions.Position = (d[0] >> 5) & 3;
        const uint16_t footnotes = Word16At(d, 2);
        first.FootnoteOptions.Restart = footnotes & 3;
        // The low two bits are the restart rule and the rest is the number: 21 gives restart 1 and
        // start 5. A stored start of 0 becomes 1.
        first.FootnoteOptions.StartNumber = std::clamp<int32_t>(footnotes >> 2, 1, 0x3FFF);
        first.PageSetup.MirrorMargins = (d[6] >> 5) & 1;
        const uint16_t endnotes = Word16At(d, 52);
        first.EndnoteOptions.Restart = endnotes & 3;
        first.EndnoteOptions.StartNumber = std::clamp<int32_t>(endnotes >> 2, 1, 0x3FFF);
        const uint16_t flags54 = Word16At(d, 54);
        first.EndnoteOptions.Position = flags54 & 3;
        if (word97_) {
            first.FootnoteOptions.NumberFormat = Word16At(d, 492);
            first.EndnoteOptions.NumberFormat = Word16At(d, 494);
        } else {
            // Before Word 97 both formats share one word with the endnote position: 0x48 gives
            // position 0, footnote format 2 and endnote format 1.
            first.FootnoteOptions.NumberFormat = (flags54 >> 2) & 0xF;
            first.EndnoteOptions.NumberFormat = (flags54 >> 6) & 0xF;
        }
    }
    doc_.AutoHyphenation = (d[5] >> 4) & 1;
    doc_.HyphenateCapitals = (d[5] >> 3) & 1;
    if (const int16_t tab = int16_t(Word16At(d, 10)); tab != 0)
        doc_.DefaultTabWidth = tab;
    doc_.HyphenationZone = Word16At(d, 14);
    doc_.ConsecutiveHyphenLimit = Word16At(d, 16);
    doc_.DefaultLanguage = Word16At(d, 18);
    doc_.Properties.CreationTime = DttmToDateTime(Word32At(d, 20));
    doc_.Properties.RevisionTime = DttmToDateTime(Word32At(d, 24));
    doc_.Properties.PrintTime = DttmToDateTime(Word32At(d, 28));
    // The statistics the file recorded (the property sets, read later, may name them too).
    if (word97_) {
        // Zero and values too large for a signed integer leave the field as it was.
        auto count = [](uint32_t value, int32_t& field) {
            if (value > 0 && value <= 0x7FFFFFFF)
                field = int32_t(value);
        };
        count(Word32At(d, 38), doc_.Properties.Words);
        count(Word32At(d, 42), doc_.Properties.Characters);
        count(Word16At(d, 46), doc_.Properties.Pages);
        count(Word32At(d, 426), doc_.Properties.CharactersWithSpaces);
    }
    const uint16_t view = Word16At(d, 82);
    const int32_t zoom = (view >> 3) & 0x1FF;
    // A view word of 0x1320 gives zoom 100, and its bits 12 and 13 give 1, which the table below
    // turns into mode 3. A zoom outside 10 to 500 becomes 100.
    doc_.Zoom = zoom >= 10 && zoom <= 500 ? zoom : 100;
    static constexpr uint8_t kZoomModes[4] = { 0, 3, 1, 2 };
    doc_.ZoomMode = kZoomModes[(view >> 12) & 3];
}

// Reads a string table whose entries have 16-bit characters if it starts with 0xFFFF in a Word 97
// document, and otherwise one byte per character in code page 1252. A string that overruns the
// table ends the reading, and those before it are still used.
void TDocReader::ReadAssociatedStrings()
{
    const TBytes table = TableBlock(fbSttbfAssoc);
    if (table.size() < 2)
        return;
    std::vector<std::u16string> strings;
    const bool extended = word97_ && Word16(table.data()) == 0xFFFF;
    size_t extra = 0;
    size_t at = 2;
    if (word97_) {
        // Each string may be followed by this many extra bytes, which are skipped after it;
        // missing them would shift all later strings.
        extra = Word16At(table, extended ? 4 : 2);
        at = extended ? 6 : 4;
    }
    // The limit of 8 matches the fields array below, which is indexed by string number.
    while (at < table.size() && strings.size() < 8) {
        if (extended) {
            const size_t units = Word16At(table, at);
            at += 2;
            if (units * 2 > table.size() - std::min(at, table.size()))
                break;
            std::u16string text;
            for (size_t i = 0; i < units; ++i)
                text.push_back(char16_t(Word16(table.data() + at + 2 * i)));
            strings.push_back(std::move(text));
            at += 2 * units;
        } else {
            const size_t length = table[at++];
            if (length > table.size() - at)
                break;
            strings.push_back(CodePageToUtf16(table.subspan(at, length), 1252));
            at += length;
        }
        at += extra;
    }
    std::u16string* fields[8]
        = { nullptr, nullptr, &doc_.Properties.Title, &doc_.Properties.Subject, &doc_.Properties.Keywords,
              &doc_.Properties.Comments, &doc_.Properties.Author, &doc_.Properties.LastSavedBy };
    for (size_t i = 2; i < strings.size(); ++i)
        if (!strings[i].empty())
            *fields[i] = strings[i];
}

// Copies the two property sets over what the document already has. Empty texts and counts that are
// not positive are skipped, so values found earlier, as by ReadDop, survive a set that lacks them.
void TDocReader::ReadPropertySets()
{
    const TPropertySet summary = ParsePropertySet(streams_.SummaryInfo);
    auto take = [&](uint32_t id, std::u16string& field) {
        const auto it = summary.Strings.find(id);
        if (it != summary.Strings.end() && !it->second.empty())
            field = it->second;
    };
    take(2, doc_.Properties.Title);
    take(3, doc_.Properties.Subject);
    take(4, doc_.Properties.Author);
    take(5, doc_.Properties.Keywords);
    take(6, doc_.Properties.Comments);
    take(8, doc_.Properties.LastSavedBy);
    // The version (revision number, a text) and the statistics recorded when the file was written.
    TDocProperties& props = doc_.Properties;
    if (const auto it = summary.Strings.find(9); it != summary.Strings.end()) {
        int32_t revision = 0;
        for (const char16_t c : it->second) {
            // Reading stops at the first character that is not a digit, so "12a" gives 12. The
            // limit stops before a tenth digit, which keeps the number at 999999999 or less and
            // the multiplication within 32 bits.
            if (c < u'0' || c > u'9' || revision > 99999999)
                break;
            revision = revision * 10 + (c - u'0');
        }
        props.Revision = revision;
    }
    auto count = [](const TPropertySet& set, uint32_t id, int32_t& field) {
        const auto it = set.Integers.find(id);
        if (it != set.Integers.end() && it->second > 0)
            field = it->second;
    };
    count(summary, 14, props.Pages);
    count(summary, 15, props.Words);
    count(summary, 16, props.Characters);
    // The document summary: category, manager, company and the characters counted with spaces.
    const TPropertySet documentSummary = ParsePropertySet(streams_.DocSummaryInfo);
    auto text = [&](uint32_t id, std::u16string& field) {
        const auto it = documentSummary.Strings.find(id);
        if (it != documentSummary.Strings.end() && !it->second.empty())
            field = it->second;
    };
    text(2, props.Category);
    text(14, props.Manager);
    text(15, props.Company);
    count(documentSummary, 17, props.CharactersWithSpaces);
}

} // namespace docread
} // namespace vel
