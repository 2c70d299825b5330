// Address books: plain text files of addresses (a title line, then the address lines, blocks
// separated by empty lines) from which envelopes take their delivery and return addresses, and the
// import of addresses from a CSV file exported by an address-book program, by a template that puts
// each chosen column on an address line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vel {

inline constexpr size_t kMaxAddressTitle = 128;
inline constexpr size_t kMaxAddressText = 512;

struct TEnvAddress {
    std::u16string Title;
    std::u16string Address; // lines separated by CR LF
    friend bool operator==(const TEnvAddress&, const TEnvAddress&) = default;
};

// The addresses of a book's bytes (UTF-8 with a byte-order mark, else Windows-1252): empty lines
// separate blocks, a block's first line is its title and the rest its address; a block without
// address lines is dropped. Not yet normalised.
std::vector<TEnvAddress> ParseAddressBook(std::string_view bytes);
// The bytes of a book: UTF-8, with the byte-order mark only when a character is beyond ASCII.
std::string FormatAddressBook(const std::vector<TEnvAddress>& list);

// Sorted by title; an address equal to an earlier one (title and text) is dropped; one whose title
// equals an earlier one's but whose text differs gets the suffix " (2)", " (3)" ... after losing a
// suffix of that form it had.
void NormalizeAddressList(std::vector<TEnvAddress>& list);

// Appends the book's addresses and normalises the list; false (the list unchanged) when the file
// cannot be read.
bool LoadAddressBook(const std::filesystem::path& file, std::vector<TEnvAddress>& list);
// Writes the book through a temporary file, so a failure leaves the old book as it was; false with
// the reason when it cannot be written.
bool SaveAddressBook(
    const std::filesystem::path& file, const std::vector<TEnvAddress>& list, std::error_code& error);

// An address typed with empty lines keeps them as lines holding one blank, so that the book does
// not read them as the end of the block.
std::u16string KeepEmptyAddressLines(std::u16string_view address);

// ---- CSV import

struct TCsvFile {
    std::vector<std::u16string> Columns; // the first line's fields
    std::vector<std::vector<std::u16string>> Records; // the further lines
};

// The fields of one line: ",", ";" and `listSeparator` separate them; a field in quotation marks
// (RFC 4180) may hold separators, and "" inside it stands for one quotation mark.
std::vector<std::u16string> SplitCsvLine(std::u16string_view line, char16_t listSeparator = u',');
// The file's columns and records; nullopt when it has fewer than two non-empty lines or its first
// line holds no separator (not a CSV file, or nothing to import).
std::optional<TCsvFile> ParseCsv(std::u16string_view text, char16_t listSeparator = u',');

// The chosen columns (indexes into the file's columns, in the file's order for a stored choice)
// and their template: one digit "0".."5" per chosen column, the address line of its value.
struct TCsvChoice {
    std::vector<int32_t> Columns;
    std::string Template;
};
// The stored names with a usable stored template, else the usual English or French export
// columns, else nothing.
TCsvChoice ChooseCsvColumns(
    const TCsvFile& file, const std::vector<std::u16string>& storedNames, std::string_view storedTemplate);
// The template rebuilt for `count` columns after the user checked or unchecked one.
std::string DefaultCsvTemplate(size_t count);
// Moves chosen column `from` (an index into the choice) to address line `row` (0..5), `position`
// columns into that line; the template stays a non-decreasing run of digits starting at "0".
void MoveCsvColumn(TCsvChoice& choice, int32_t from, int32_t row, int32_t position);
// The address text of a record under a choice: lines by the template's digits, values on one line
// separated by blanks, empty lines dropped, CR LF between lines.
std::u16string BuildAddressText(const std::vector<std::u16string>& record, const TCsvChoice& choice);
// The addresses of every usable record: titled by their first line, or "Address N" (the record's
// number) when that is all they hold.
std::vector<TEnvAddress> ImportCsvRecords(const TCsvFile& file, const TCsvChoice& choice);

} // namespace vel
