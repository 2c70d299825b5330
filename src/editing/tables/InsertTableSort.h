// Building a new table at the caret, and sorting a table's rows by up to three columns whose keys
// read as text, numbers or dates of the text's language.
#pragma once

#include "document/tables/TableRow.h"
#include "editing/executor/TypedCommands.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TDoc;

// Inserts an R x C table at the end of the selection or the caret. With `formats` the rows take those
// formats; otherwise the default table format gives their look. A table never joins one above unless
// `join`, and never ends its story.
void InsertTable(TDoc& doc, int32_t rows, int32_t columns, const std::vector<TRowFormat>* formats, bool join);

// The settings of a sort: per key the 1-based column (negative: descending; 0: no more keys).
struct TSortRowsSettings {
    std::array<int8_t, 3> Keys { 1, 0, 0 };
    bool CaseSensitive = false;
};

// What the key texts of one sort read as.
enum class TSortKeyKind { Text = 0, Number = 1, Date = 2 };

// The conventions of the key locale: separators, currency symbol and the short date's parts.
struct TKeyLocale {
    std::u16string Decimal = u".";
    std::u16string Thousands = u",";
    std::u16string Currency = u"$";
    char16_t DateSeparator = u'/';
    std::vector<char16_t> DateParts; // 'D', 'M', 'Y' in the short date's order
    std::vector<std::u16string> MonthTexts; // the month part's 12 texts (empty: numbers)
};
// The conventions of a language id (a locale name such as "en_US" when the id is unknown).
TKeyLocale KeyLocaleOf(int32_t language);
// The key prepared for the number test: currency symbol and words, blanks, thousands separators
// and "%" removed.
std::u16string NormalizeNumberKey(const TKeyLocale& locale, std::u16string key);
// Reads a key as a number of the locale.
bool ParseNumberKey(const TKeyLocale& locale, const std::u16string& key, double& value);
// Reads a key as a short date of the locale; the value orders dates.
bool ParseDateKey(const TKeyLocale& locale, const std::u16string& key, double& value);

// Sorts the selected rows, or all rows of the caret's table, header rows staying in place.
void SortTableRows(TDoc& doc, const TSortRowsSettings& settings);

// The record of dcInsertTable, as InsertTable takes it.
struct TNewTableArgs {
    int32_t Rows = 0;
    int32_t Columns = 0;
    const std::vector<TRowFormat>* Formats = nullptr;
    bool Join = false;
};
template <> struct TCommandArgsOf<dcInsertTable> {
    using Type = TNewTableArgs;
};
// The record of dcSortTableRows (null: by the first column, ascending).
struct TSortTableRowsArgs {
    const TSortRowsSettings* Settings = nullptr;
};
template <> struct TCommandArgsOf<dcSortTableRows> {
    using Type = TSortTableRowsArgs;
};

} // namespace vel
