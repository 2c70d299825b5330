/*
 * Inserts new tables and sorts the rows of existing ones. InsertTable first sees to it that an
 * ordinary paragraph follows the place, then builds all cells and row ends in one block and
 * inserts it together with the row objects. SortTableRows reads up to three keys per row, uses the
 * locale's number and date conventions to decide whether a column holds dates, numbers or text,
 * and orders a list in memory before it moves any paragraphs. Marks that cross row borders are
 * taken out before the moves and put back after them.
 */
#include "editing/tables/InsertTableSort.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/model/ParContent.h"
#include "document/tables/DefaultTableFormat.h"
#include "document/text/TextExtraction.h"
#include "editing/content/InsertContent.h"
#include "editing/content/NoteStories.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/tables/TableEditing.h"
#include "editing/undo/PostEdit.h"
#include "services/languages/LanguageNames.h"

#include <unicode/coll.h>
#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace vel {

namespace {

TTextPos InsertTableSortPos(int32_t par, int32_t offset)
{
    return TTextPos { par, offset, 0, 0 };
}

int32_t InsertTableSortParLength(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? p->CharCount : 0;
}

// Inserts a paragraph end at a place; the new paragraph before it keeps `format`.
void InsertParagraphBreak(TDoc& doc, const TTextPos& at, const TParFormat& format)
{
    TMemory block;
    // A break at offset 0 leaves no text ahead of the new paragraph end, so the character format
    // found there is written out first. At other offsets the block holds just the paragraph end.
    if (at.Offset == 0) {
        TCharFormat start;
        GetCharFormatAt(doc, at, start);
        AppendCharFormatCodes(block, start, &DefaultCharFormat());
    }
    AppendContentCode(block, pcSpecialChar, scParEnd);
    AppendParagraphEnd(block, format);
    const int story = std::min(doc.StoryOfPar(at.Par), kStoryCount - 1);
    InsertContent(doc, std::move(block), at, 0, uint8_t(story), 1);
    // The split shifts the numbers of the paragraphs after it, and InsertTable goes on to work
    // with paragraph numbers.
    doc.ResetTableCaches();
}

// The index of the default table's row (or cell) that new row (or cell) i of n takes its look from.
size_t ModelIndex(int32_t i, int32_t n, size_t count)
{
    if (count == 0)
        return 0;
    if (i == 0)
        return 0;
    if (i == n - 1)
        return count - 1;
    // First and last map to first and last; those between follow the model's middle and then
    // repeat its last but one. Five rows from a model of three take 0, 1, 1, 1, 2. With a model of
    // one the upper bound is -1, which the max turns into 0.
    return size_t(std::max<int32_t>(0, std::min<int32_t>(i, int32_t(count) - 2)));
}

std::u16string FromIcu(const icu::UnicodeString& text)
{
    // The length is passed along because ICU's buffer need not end with a zero.
    return std::u16string(reinterpret_cast<const char16_t*>(text.getBuffer()), size_t(text.length()));
}

icu::UnicodeString ToIcu(const std::u16string& text)
{
    return icu::UnicodeString(text.data(), int32_t(text.size()));
}

void RemoveAll(std::u16string& text, const std::u16string& what)
{
    // An empty string is found at every position and erasing it removes nothing, so the loop would
    // not end.
    if (what.empty())
        return;
    for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

// Includes the no-break spaces U+00A0 and U+202F, which some locales put between groups of digits.
bool IsSpaceChar(char16_t c)
{
    return c == 0x000B || c == 0x0020 || c == 0x00A0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B)
        || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Strips only the plain blank U+0020 at both ends; tabs and no-break spaces stay.
std::u16string Trim(std::u16string text)
{
    while (!text.empty() && text.back() == u' ')
        text.pop_back();
    size_t start = 0;
    while (start < text.size() && text[start] == u' ')
        ++start;
    return text.substr(start);
}

// Accepts one to nine ASCII digits, without sign or blanks. Nine digits reach 999999999 at most,
// so the sum cannot overflow int32_t.
bool ReadWholeNumber(const std::u16string& text, int32_t& value)
{
    if (text.empty() || text.size() > 9)
        return false;
    value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

// The month must be 1 to 12, as it indexes the table; ParseDateKey tests that earlier in the same
// condition. February has 29 days in 2000 but 28 in 1900.
int32_t DaysInMonth(int32_t year, int32_t month)
{
    static const int32_t days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Inserting a table

void InsertTable(TDoc& doc, int32_t rows, int32_t columns, const std::vector<TRowFormat>* formats, bool join)
{
    rows = std::clamp(rows, 1, 32767);
    columns = std::clamp(columns, 1, kMaxCellsPerRow);
    TTextPos at = doc.Caret;
    if (HasSelection(doc))
        at = doc.Selection->Last().End;
    // At the end of a paragraph the table goes before the next one, which saves a split that would
    // leave an empty paragraph behind.
    if (at.Par < doc.ParCount() && at.Offset >= InsertTableSortParLength(doc, at.Par))
        at = InsertTableSortPos(at.Par + 1, 0);
    at.Page = at.Line = 0;
    const int story = std::min(doc.StoryOfPar(std::min(at.Par, doc.ParCount() - 1)), kStoryCount - 1);
    const int32_t storyLast = doc.LastParOfStory(story);
    // Tables do not nest.
    if (at.Par <= storyLast && doc.IsParInTable(at.Par))
        return;
    // A split is needed in the middle of a paragraph. It is also needed at the start of one that
    // follows a table, unless join is set: the extra paragraph keeps the two tables apart.
    if (at.Par <= storyLast
        && (at.Offset > 0
            || (!join && at.Par > doc.FirstParOfStory(story) && doc.IsParInTable(at.Par - 1)))) {
        InsertParagraphBreak(doc, at, doc.ParAt(at.Par)->Format);
        at = InsertTableSortPos(at.Par + 1, 0);
    }
    // The last paragraph is asked for again, since the split above may have moved it.
    if (at.Par > doc.LastParOfStory(story)) {
        // A story never ends with a table: its last paragraph is split and the table goes between.
        const int32_t last = doc.LastParOfStory(story);
        InsertParagraphBreak(doc,
            InsertTableSortPos(last, std::max(InsertTableSortParLength(doc, last) - 1, 0)),
            doc.ParAt(last)->Format);
        at = InsertTableSortPos(last + 1, 0);
    }
    // The formatting found at the insertion place is the starting look of every cell; the default
    // table's cells may change parts of it below.
    TCellLook look;
    GetCharFormatAt(doc, at, look.Char);
    look.Par = CellParFormat(doc.ParAt(at.Par)->Format);

    std::vector<TCellStartFormats> cellFormats;
    std::vector<TRowFormat> model;
    // The default table serves only when the caller gives no formats. If the caller gives fewer
    // formats than rows, the remaining rows get the plain format of InitNewRowFormat.
    if (!formats)
        model = LoadDefaultTableFormat(&cellFormats);
    TMemory block;
    std::vector<std::unique_ptr<TTableRow>> made;
    for (int32_t r = 0; r < rows; ++r) {
        auto row = std::make_unique<TTableRow>();
        TRowFormat& f = row->Format;
        // Made afresh for each row, so that what one model row changes does not carry over to the
        // next.
        std::vector<TCellLook> looks(size_t(columns), look);
        if (formats && size_t(r) < formats->size()) {
            f = (*formats)[size_t(r)];
        } else {
            InitNewRowFormat(f, columns);
            if (!model.empty()) {
                const TRowFormat& first = model.front();
                const TRowFormat& d = model[ModelIndex(r, rows, model.size())];
                // Alignment, left edge and width come from the model's first row for all rows, so
                // that they line up; the values after them come from the matching model row.
                f.Align = first.Align;
                f.Left = first.Left;
                f.WidthPct = first.WidthPct;
                f.CantSplit = d.CantSplit;
                f.HeaderRow = d.HeaderRow;
                f.Height = d.Height;
                std::copy(std::begin(d.Margins), std::end(d.Margins), f.Margins);
                const int32_t modelCells = UsableCellCount(d);
                for (int32_t c = 0; c < columns && modelCells > 0; ++c) {
                    const TCellFormat& e = d.Cells[ModelIndex(c, columns, size_t(modelCells))];
                    TCellFormat& cell = f.Cells[c];
                    std::copy(std::begin(e.Padding), std::end(e.Padding), cell.Padding);
                    cell.VAlign = e.VAlign;
                    CopyCellBorders(e, cell);
                    cell.BackColor = e.BackColor;
                    cell.PatternColor = e.PatternColor;
                    cell.ShadingPct = e.ShadingPct;
                    // The model's cells are spread over a different grid, where its merges would
                    // no longer cover matching cells.
                    cell.Merged = cell.MergeFirst = 0;
                    // The default cell's first paragraph gives the look, except the font, size,
                    // character style and language, and the paragraph's style, outline and list.
                    const size_t parAt = e.Aux[0];
                    // The two Aux values are byte offsets into cellFormats. Both formats must lie
                    // wholly inside it, else the cell keeps the look of the place. They are copied
                    // with memcpy because an offset need not suit the type's alignment.
                    const size_t charAt = e.Aux[1];
                    const auto* bytes = reinterpret_cast<const uint8_t*>(cellFormats.data());
                    const size_t total = cellFormats.size() * sizeof(TCellStartFormats);
                    if (parAt + sizeof(TParFormat) <= total && charAt + sizeof(TCharFormat) <= total) {
                        TParFormat parFormat;
                        std::memcpy(&parFormat, bytes + parAt, sizeof(TParFormat));
                        TCharFormat charFormat;
                        std::memcpy(&charFormat, bytes + charAt, sizeof(TCharFormat));
                        TCellLook& target = looks[size_t(c)];
                        for (int slot = 0; slot < kCharSlotCount; ++slot)
                            if (slot != csFont && slot != csSize && slot != 8 && slot != 22)
                                target.Char[slot] = charFormat[slot];
                        // A property that the model leaves unset keeps the value from the
                        // insertion place.
                        for (int prop = 0; prop < kParPropCount; ++prop)
                            if (prop != ppPageBreakBefore && prop != ppStyle && prop != ppOutlineLevel
                                && prop != ppList && prop != ppListLevel && !parFormat.IsUnset(prop))
                                target.Par.Set(prop, parFormat.Get(prop));
                        target.Par = CellParFormat(target.Par);
                    }
                    // The offsets have a meaning only within cellFormats, which does not outlive
                    // this function.
                    cell.Aux[0] = cell.Aux[1] = 0;
                }
            }
        }
        // A given format may have more cells than the requested columns; the extra ones take the
        // last column's look.
        for (int32_t c = 0; c < UsableCellCount(f); ++c)
            AppendEmptyCell(block, looks[std::min(size_t(c), looks.size() - 1)]);
        AppendRowEnd(block, *row);
        made.push_back(std::move(row));
    }
    // Each cell is one paragraph and each row end another: 2 rows of 3 cells make 8. The count
    // must match what the loop above appended to the block.
    int32_t parCount = 0;
    for (const auto& row : made)
        parCount += UsableCellCount(row->Format) + 1;
    InsertParagraphs(doc, std::move(block), at.Par, parCount, std::move(made));
    // The place is now the first inserted paragraph, so the caret lands in the first cell.
    SetPostCaret(doc, at);
}

// ---------------------------------------------------------------------------------------------------
// Keys

TKeyLocale KeyLocaleOf(int32_t language)
{
    // An unset language uses the default locale. The result is filled step by step, and a failure
    // on the way returns what has been collected so far.
    TKeyLocale result;
    std::string name = language == kUnset32 ? std::string() : LanguageIdToLocaleName(language);
    const icu::Locale locale = name.empty() ? icu::Locale::getDefault() : icu::Locale(name.c_str());
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(locale, status);
    if (U_SUCCESS(status)) {
        result.Decimal = FromIcu(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
        result.Thousands = FromIcu(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
        result.Currency = FromIcu(symbols.getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol));
    }
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    // Without a picture no date parts are collected, and ParseDateKey then refuses every key.
    if (!simple)
        return result;
    icu::UnicodeString patternIcu;
    simple->toPattern(patternIcu);
    const std::u16string pattern = FromIcu(patternIcu);
    // The separator is the first character of the picture that is no letter and no quote.
    for (const char16_t c : pattern)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) && c != u'\'' && c != u' ') {
            result.DateSeparator = c;
            break;
        }
    // Cuts the short date picture at the separator and keeps the first letter of each part in
    // capitals: "M/d/yy" gives M, D, Y and "dd.MM.yy" gives D, M, Y. A blank or empty part is
    // dropped.
    size_t start = 0;
    while (start <= pattern.size()) {
        size_t end = pattern.find(result.DateSeparator, start);
        if (end == std::u16string::npos)
            end = pattern.size();
        std::u16string part = Trim(pattern.substr(start, end - start));
        if (!part.empty()) {
            char16_t letter = part[0];
            if (letter >= u'a' && letter <= u'z')
                letter = char16_t(letter - u'a' + u'A');
            result.DateParts.push_back(letter);
            if (letter == u'M') {
                // The month part's texts: the 1st of each month of 2000 in the part's picture.
                UErrorCode s2 = U_ZERO_ERROR;
                icu::SimpleDateFormat month(ToIcu(part), locale, s2);
                icu::GregorianCalendar calendar(locale, s2);
                // Formatting real dates gives the texts in the locale's own form, "1" or "01" for
                // a numeric picture and names for a textual one. A failing status ends the loop.
                for (int m = 0; m < 12 && U_SUCCESS(s2); ++m) {
                    calendar.clear();
                    calendar.set(2000, m, 1);
                    icu::UnicodeString text;
                    month.format(calendar.getTime(s2), text);
                    result.MonthTexts.push_back(FromIcu(text));
                }
            }
        }
        start = end + 1;
    }
    return result;
}

std::u16string NormalizeNumberKey(const TKeyLocale& locale, std::u16string key)
{
    RemoveAll(key, locale.Currency);
    // A longer word goes before a shorter one that begins it.
    for (const char16_t* word :
        { u"\u00A5", u"\u00A3", u"\u20AC", u"$", u"euros", u"euro", u"eur", u"usd", u"dollars", u"dollar" })
        RemoveAll(key, word);
    const std::u16string& thousands = locale.Thousands;
    // Runs backwards so that erasing a character does not shift those still to be looked at. A
    // percent sign is dropped without dividing, so "12%" sorts as 12.
    for (size_t i = key.size(); i-- > 0;) {
        const char16_t c = key[i];
        if (IsSpaceChar(c) || c == u'%' || (thousands.size() == 1 && c == thousands[0]))
            key.erase(i, 1);
    }
    if (thousands.size() > 1)
        RemoveAll(key, thousands);
    return key;
}

// Reduces a key to plain ASCII with "." as the decimal sign and lets strtod read it. With "." for
// thousands and "," as the decimal sign, "1.234,50 €" becomes "1234,50" and then "1234.50".
bool ParseNumberKey(const TKeyLocale& locale, const std::u16string& key, double& value)
{
    std::u16string text = NormalizeNumberKey(locale, key);
    if (text.empty())
        return false;
    std::string narrow;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, locale.Decimal.size(), locale.Decimal) == 0 && !locale.Decimal.empty()) {
            narrow += '.';
            i += locale.Decimal.size() - 1;
            continue;
        }
        const char16_t c = text[i];
        if (c > 0x7F)
            return false;
        narrow += char(c);
    }
    // strtod would also take words such as "inf" and "nan" or hexadecimal numbers, so other
    // characters are refused first.
    if (narrow.find_first_not_of("0123456789.+-eE") != std::string::npos)
        return false;
    char* end = nullptr;
    value = std::strtod(narrow.c_str(), &end);
    // The whole text must have been used up, and a number too large for a double, such as "1e999",
    // is refused.
    return end && *end == 0 && std::isfinite(value);
}

// Splits the key at the locale's separator, reads each piece as the picture's matching part and
// makes one number whose order is the order of the dates.
bool ParseDateKey(const TKeyLocale& locale, const std::u16string& key, double& value)
{
    if (key.empty() || locale.DateParts.empty())
        return false;
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = key.find(locale.DateSeparator, start);
        parts.push_back(
            Trim(key.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start)));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    // A key with more or fewer pieces than the picture is no date: "3/5" fails against M, D, Y.
    if (parts.size() != locale.DateParts.size())
        return false;
    const std::time_t now = std::time(nullptr);
    std::tm today {};
    localtime_r(&now, &today);
    // Today's values remain only for parts that the picture itself lacks; a part that is present
    // but unreadable is set to 0 and fails the range test.
    int32_t year = today.tm_year + 1900;
    int32_t month = today.tm_mon + 1;
    int32_t day = today.tm_mday;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::u16string& part = parts[i];
        switch (locale.DateParts[i]) {
        case u'D':
            if (!ReadWholeNumber(part, day))
                day = 0;
            break;
        case u'Y':
            if (!ReadWholeNumber(part, year))
                year = 0;
            // Years of one or two digits belong to this century: 24 becomes 2024 and 99 becomes
            // 2099.
            if (year >= 1 && year <= 99)
                year += 2000;
            break;
        case u'M': {
            month = 0;
            if (locale.MonthTexts.empty()) {
                ReadWholeNumber(part, month);
                break;
            }
            // Month texts are compared with case folded, so "MAR" matches "Mar".
            icu::UnicodeString wanted = ToIcu(part);
            wanted.foldCase();
            for (size_t m = 0; m < locale.MonthTexts.size(); ++m) {
                icu::UnicodeString text = ToIcu(locale.MonthTexts[m]);
                text.foldCase();
                if (text == wanted) {
                    month = int32_t(m) + 1;
                    break;
                }
            }
            // A month written as a number reads too when the picture is a number.
            int32_t number = 0;
            // The first month's text tells whether the picture is numeric. If the texts are "01"
            // to "12", the key "3" matches none of them but is read here as 3.
            if (month == 0 && ReadWholeNumber(part, number) && !locale.MonthTexts.empty()
                && ReadWholeNumber(locale.MonthTexts[0], number))
                ReadWholeNumber(part, month);
            break;
        }
        default:
            return false;
        }
    }
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // 5 March 2024 becomes 20240305: the year weighs more than the month and the month more than
    // the day. A double holds such whole numbers exactly.
    value = double(year) * 10000.0 + double(month) * 100.0 + double(day);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Sorting

namespace {

// One row with its keys. Keys holds the trimmed cell texts; Values is filled only for columns that
// turn out to be dates or numbers.
struct TSortRow {
    TTableRow* Row = nullptr;
    std::array<std::u16string, 3> Keys;
    std::array<double, 3> Values {};
};

// Marks that touch the sorted rows but do not lie within one of them: their codes stay at the edges of
// the sorted block instead of travelling with one row.
struct TCrossingMark {
    TField* Mark = nullptr;
    TTextRange Range {};
    bool StartInside = false;
    bool EndInside = false;
};

bool WithinOneRow(const TTextRange& mark, const std::vector<TRowPlace>& rows)
{
    // Rows are compared by paragraph only, so a mark may lie in several cells of one row and still
    // count as within it.
    for (const TRowPlace& row : rows)
        if (mark.Start.Par >= row.First && mark.End.Par <= row.Last)
            return true;
    return false;
}

// Takes out one end of a mark, at an empty range where that end lies, as a step of its own; Parts
// is 1 for the start and 2 for the end. PutBackCode is its counterpart.
void TakeOutCode(TDoc& doc, const TCrossingMark& entry, bool start)
{
    auto step = TInsDelFieldOperation::CreateFor(doc, entry.Mark, 1);
    step->Parts = start ? 1 : 2;
    step->Options |= 1;
    const TTextPos& at = start ? entry.Range.Start : entry.Range.End;
    step->StartPar = step->EndPar = at.Par;
    step->StartOffset = step->EndOffset = at.Offset;
    ExecuteStep(std::move(step));
}

void PutBackCode(TDoc& doc, TField& mark, bool start, const TTextPos& at)
{
    auto step = TInsDelFieldOperation::CreateFor(doc, &mark, 0);
    step->Parts = start ? 1 : 2;
    step->Options |= 1;
    step->StartPar = step->EndPar = at.Par;
    step->StartOffset = step->EndOffset = at.Offset;
    ExecuteStep(std::move(step));
}

} // namespace

void SortTableRows(TDoc& doc, const TSortRowsSettings& settings)
{
    std::vector<TTableRow*> selected = doc.GetSelectedRows();
    if (selected.size() < 2)
        return;
    const int32_t tablePar = HasSelection(doc) ? (*doc.Selection)[0].Start.Par : doc.Caret.Par;
    if (!doc.IsParInTable(tablePar))
        return;
    std::vector<TRowPlace> places = RowPlacesOfTable(doc, tablePar);
    std::vector<TRowPlace> chosen;
    // Walks the table's places, so chosen is in table order whatever order the selected rows came
    // in.
    for (const TRowPlace& place : places)
        if (std::find(selected.begin(), selected.end(), place.Row) != selected.end())
            chosen.push_back(place);
    if (chosen.size() < 2)
        return;
    const int32_t s = chosen.front().First;
    // A key's size is a column counted from 1 and its sign the direction: -3, 1, 0 sorts by the
    // third column descending, then by the first ascending. The first 0 ends the list.
    int keyCount = 0;
    while (keyCount < 3 && settings.Keys[size_t(keyCount)] != 0)
        ++keyCount;
    if (keyCount == 0)
        return;

    // The language of the first sorted row's first character decides how all keys are read, so one
    // column is not judged by mixed conventions.
    const TKeyLocale locale = KeyLocaleOf(doc.ParAt(s)->CharFormatAt(0)[csLanguage]);
    std::vector<TSortRow> rows;
    for (const TRowPlace& place : chosen) {
        TSortRow row;
        row.Row = place.Row;
        for (int k = 0; k < keyCount; ++k) {
            const int32_t column = std::abs(settings.Keys[size_t(k)]);
            // A row too short for the column keeps an empty key. An empty key reads as neither
            // date nor number, so a single one makes the whole column sort as text.
            if (UsableCellCount(place.Row->Format) < column)
                continue;
            TTextRange cell;
            doc.GetNthCellRange(place.First, column - 1, cell);
            if (cell.End.Offset > 0)
                --cell.End.Offset; // the cell end is no part of the key
            row.Keys[size_t(k)] = Trim(GetRangeTextFull(doc, cell, 1));
        }
        rows.push_back(std::move(row));
    }
    // A column sorts as dates when every key reads as one, else as numbers when every key does.
    std::array<TSortKeyKind, 3> kinds {};
    for (int k = 0; k < keyCount; ++k) {
        bool dates = true;
        bool numbers = true;
        for (TSortRow& row : rows) {
            double value = 0;
            dates = dates && ParseDateKey(locale, row.Keys[size_t(k)], value);
            numbers = numbers && ParseNumberKey(locale, row.Keys[size_t(k)], value);
        }
        kinds[size_t(k)] = dates ? TSortKeyKind::Date : numbers ? TSortKeyKind::Number : TSortKeyKind::Text;
        // A second pass is needed because the first stops parsing a kind once a key has failed,
        // and which kind applies is known only after the last row.
        for (TSortRow& row : rows) {
            if (kinds[size_t(k)] == TSortKeyKind::Date)
                ParseDateKey(locale, row.Keys[size_t(k)], row.Values[size_t(k)]);
            else if (kinds[size_t(k)] == TSortKeyKind::Number)
                ParseNumberKey(locale, row.Keys[size_t(k)], row.Values[size_t(k)]);
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    // The POSIX locale orders capitals before all small letters; its users get the root order.
    icu::Locale user = icu::Locale::getDefault();
    if (std::string(user.getVariant()) == "POSIX" || std::string(user.getLanguage()).empty())
        user = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(user, status));
    // At secondary strength ICU treats "a" and "A" as equal but still tells accented letters
    // apart; tertiary strength separates the cases too.
    if (collator)
        collator->setStrength(settings.CaseSensitive ? icu::Collator::TERTIARY : icu::Collator::SECONDARY);
    auto compare = [&](const TSortRow& a, const TSortRow& b) {
        for (int k = 0; k < keyCount; ++k) {
            int order = 0;
            if (kinds[size_t(k)] != TSortKeyKind::Text) {
                const double x = a.Values[size_t(k)];
                const double y = b.Values[size_t(k)];
                order = x < y ? -1 : x > y ? 1 : 0;
            } else if (collator) {
                UErrorCode s2 = U_ZERO_ERROR;
                order = collator->compare(ToIcu(a.Keys[size_t(k)]), ToIcu(b.Keys[size_t(k)]), s2);
            } else {
                // Without a collator the texts are compared by code units, so the sort still has a
                // fixed order.
                order = a.Keys[size_t(k)].compare(b.Keys[size_t(k)]);
                order = order < 0 ? -1 : order > 0 ? 1 : 0;
            }
            // Turning the sign round leaves 0 as it is, so equal rows go on to the next key in
            // either direction.
            if (settings.Keys[size_t(k)] < 0)
                order = -order;
            if (order != 0)
                return order < 0;
        }
        return false;
    };
    // Rows equal in all keys keep their present order.
    std::stable_sort(rows.begin(), rows.end(), compare);
    bool changed = false;
    for (size_t i = 0; i < rows.size(); ++i)
        changed = changed || rows[i].Row != chosen[i].Row;
    // Rows that are already in order leave no steps behind.
    if (!changed)
        return;

    // Marks that reach over a row's border stay around the block; marks within a row go with it.
    UpdateMarks(doc);
    const TTextRange block { InsertTableSortPos(s, 0), InsertTableSortPos(chosen.back().Last, 1) };
    std::vector<TCrossingMark> crossing;
    const std::vector<TField*> marks = MarkList(doc);
    for (TField* mark : marks) {
        TTextRange range = MarkRange(doc, *mark);
        // A start reported at the end of a paragraph has its code at the start of the next one.
        if (range.Start.Offset >= InsertTableSortParLength(doc, range.Start.Par)
            && range.Start.Par + 1 < doc.ParCount())
            range.Start = InsertTableSortPos(range.Start.Par + 1, 0);
        // A mark wholly before or after the block is not affected, and one within a single row
        // moves with its text.
        if (range.End.Par < block.Start.Par || range.Start.Par > block.End.Par || WithinOneRow(range, chosen))
            continue;
        TCrossingMark entry;
        entry.Mark = mark;
        entry.Range = range;
        entry.StartInside = range.Start.Par >= block.Start.Par && range.Start.Par <= block.End.Par;
        entry.EndInside = range.End.Par >= block.Start.Par && range.End.Par <= block.End.Par;
        // A mark that encloses the whole block has both ends outside, so it needs no handling.
        if (entry.StartInside || entry.EndInside)
            crossing.push_back(entry);
    }
    for (TCrossingMark& entry : crossing) {
        // The end goes first: taking out the start could shift an end in the same paragraph.
        if (entry.EndInside)
            TakeOutCode(doc, entry, false);
        if (entry.StartInside)
            TakeOutCode(doc, entry, true);
    }
    // The paragraphs from s up to target hold the rows already placed, in their new order.
    int32_t target = s;
    for (const TSortRow& row : rows) {
        // Each move renumbers paragraphs, so the places are read again for every row. With A, B, C
        // at 10, 13 and 16 and the order C, A, B, moving C to 10 puts A at 13 and B at 16, and no
        // further move is needed.
        const std::vector<TRowPlace> now = RowPlacesOfTable(doc, s);
        auto place
            = std::find_if(now.begin(), now.end(), [&](const TRowPlace& p) { return p.Row == row.Row; });
        if (place == now.end())
            break;
        const int32_t count = place->Last - place->First + 1;
        if (place->First != target)
            MoveParagraphs(doc, place->First, count, target);
        target += count;
    }
    const int32_t blockLast = target - 1;
    // Starts go to the beginning of the first row. Ends go into the last cell, in the paragraph
    // before the row end and just ahead of its closing character, so that the mark stays within
    // cell text.
    for (TCrossingMark& entry : crossing) {
        if (entry.StartInside)
            PutBackCode(doc, *entry.Mark, true, InsertTableSortPos(s, 0));
        if (entry.EndInside)
            PutBackCode(doc, *entry.Mark, false,
                InsertTableSortPos(
                    blockLast - 1, std::max(InsertTableSortParLength(doc, blockLast - 1) - 1, 0)));
    }
    // Moving rows can change the order of the note references in them, so this waits until the
    // rows are in their final places.
    ReorderNoteStories(doc);
    doc.SetFlag(TModeFlag::MarksStale, true);
    // With a selection, the sorted rows are selected up to and including the last row end;
    // otherwise the caret goes to the first of them.
    if (HasSelection(doc))
        SetPostRange(doc, InsertTableSortPos(s, 0), InsertTableSortPos(blockLast, 1));
    else
        SetPostCaret(doc, InsertTableSortPos(s, 0));
}

} // namespace vel
