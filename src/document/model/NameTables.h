// Name tables of document text shared across the program: currency words, URL schemes, picture file
// extensions, preferred fonts, and the date and time patterns offered for each language group.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vel {

// The currency words read by index ("dollars", "dollar", "euros", "euro", "usd", "eur", "$" and the
// euro, pound and yen signs); empty out of range.
std::u16string GetCurrencyWord(int index);
int CurrencyWordCount();

// 2 for French, 1 for US English, 0 for every other language.
int DateTimeFormatGroup(int32_t languageId);
std::span<const std::string_view> DateTimePatterns(int group);

} // namespace vel
