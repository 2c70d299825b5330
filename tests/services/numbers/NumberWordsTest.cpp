/*
 * Checks numbers written out as words, as cardinals and as ordinals, in English, German, Spanish
 * and French. One parameterised body runs each case through both conversions, and every language
 * supplies its own table. The tables concentrate on the places where a language's spelling is
 * irregular, and on the numbers where the conversion falls back to digits or to another language.
 * The cases are independent of each other.
 */
#include "services/numbers/NumberWords.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

struct TWordsCase {
    // Sixty-four bits are needed, since the English table goes beyond the 32-bit range with
    // 2000000003.
    int64_t n;
    int language;
    const char* cardinal;
    const char* ordinal;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside
// TWordsCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const TWordsCase& c, std::ostream* os)
{
    *os << c.n << " in language " << c.language;
}

class NumberWordsTest : public ::testing::TestWithParam<TWordsCase> { };

TEST_P(NumberWordsTest, CardinalAndOrdinal)
{
    EXPECT_EQ(NumberToWords(GetParam().n, GetParam().language), GetParam().cardinal);
    // Both forms are checked with EXPECT, so a wrong cardinal does not hide a wrong ordinal.
    EXPECT_EQ(NumberToOrdinalWords(GetParam().n, GetParam().language), GetParam().ordinal);
}

// Only the last word takes the ordinal form, also after a hyphen: Twenty-one becomes Twenty-first.
// The sign is dropped, so -42 reads like 42, and language 16 gets the English words. The case 1033
// shows that a full language code works like its low ten bits, 9.
INSTANTIATE_TEST_SUITE_P(English, NumberWordsTest,
    ::testing::Values(TWordsCase { 0, 9, "Zero", "Zeroth" }, TWordsCase { 1, 9, "One", "First" },
        TWordsCase { 2, 9, "Two", "Second" }, TWordsCase { 3, 9, "Three", "Third" },
        TWordsCase { 4, 9, "Four", "Fourth" }, TWordsCase { 5, 9, "Five", "Fifth" },
        TWordsCase { 8, 9, "Eight", "Eighth" }, TWordsCase { 9, 9, "Nine", "Ninth" },
        TWordsCase { 12, 9, "Twelve", "Twelfth" }, TWordsCase { 14, 9, "Fourteen", "Fourteenth" },
        TWordsCase { 20, 9, "Twenty", "Twentieth" }, TWordsCase { 21, 1033, "Twenty-one", "Twenty-first" },
        TWordsCase { 40, 9, "Forty", "Fortieth" }, TWordsCase { 44, 9, "Forty-four", "Forty-fourth" },
        TWordsCase { 90, 9, "Ninety", "Ninetieth" }, TWordsCase { 100, 9, "One hundred", "One hundredth" },
        TWordsCase { 105, 9, "One hundred five", "One hundred fifth" },
        TWordsCase { 1000000, 9, "One million", "One millionth" },
        TWordsCase { 1234567, 9, "One million two hundred thirty-four thousand five hundred sixty-seven",
            "One million two hundred thirty-four thousand five hundred sixty-seventh" },
        TWordsCase { 2000000003, 9, "Two billion three", "Two billion third" },
        TWordsCase { -42, 9, "Forty-two", "Forty-second" }, TWordsCase { 7, 16, "Seven", "Seventh" }));

// Units come before tens, and the number is one word with a single capital. The ordinal ending
// follows the last part: 101 ends like 1 and gives Hunderterste, while 100 and 21 take the ending
// ste. A plain hundred has no ein in front, but the one inside 1100 has. At 1000000 the words
// stop: the cardinal is digits, and the ordinal is the same digits with a full stop.
INSTANTIATE_TEST_SUITE_P(German, NumberWordsTest,
    ::testing::Values(TWordsCase { 0, 7, "Null", "Nullte" }, TWordsCase { 1, 7, "Eins", "Erste" },
        TWordsCase { 3, 7, "Drei", "Dritte" }, TWordsCase { 7, 7, "Sieben", "Siebente" },
        TWordsCase { 8, 7, "Acht", "Achte" }, TWordsCase { 17, 7, "Siebzehn", "Siebzehnte" },
        TWordsCase { 20, 7, "Zwanzig", "Zwanzigste" },
        TWordsCase { 21, 7, "Einundzwanzig", "Einundzwanzigste" },
        TWordsCase { 30, 1031, "Dreißig", "Dreißigste" }, TWordsCase { 100, 7, "Hundert", "Hundertste" },
        TWordsCase { 101, 7, "Hunderteins", "Hunderterste" },
        TWordsCase { 200, 7, "Zweihundert", "Zweihundertste" },
        TWordsCase { 1000, 7, "Eintausend", "Eintausendste" },
        TWordsCase { 1100, 7, "Eintausendeinhundert", "Eintausendeinhundertste" },
        TWordsCase { 1221, 7, "Eintausendzweihunderteinundzwanzig", "Eintausendzweihunderteinundzwanzigste" },
        TWordsCase { 21000, 7, "Einundzwanzigtausend", "Einundzwanzigtausendste" },
        TWordsCase { 99999, 7, "Neunundneunzigtausendneunhundertneunundneunzig",
            "Neunundneunzigtausendneunhundertneunundneunzigste" },
        TWordsCase { 101001, 7, "Hunderteintausendeins", "Hunderteintausenderste" },
        TWordsCase { 1000000, 7, "1000000", "1000000." }));

// The ordinal column repeats the cardinal, as no separate ordinal words are produced. One hundred
// is Cien when it stands alone or directly before mil, and Ciento before a smaller number. Uno is
// shortened before mil but not at the end, so 31001 shows both forms. One thousand is just Mil,
// without a leading one.
INSTANTIATE_TEST_SUITE_P(Spanish, NumberWordsTest,
    ::testing::Values(TWordsCase { 0, 10, "Cero", "Cero" }, TWordsCase { 16, 10, "Dieciséis", "Dieciséis" },
        TWordsCase { 22, 10, "Veintidós", "Veintidós" }, TWordsCase { 30, 10, "Treinta", "Treinta" },
        TWordsCase { 31, 10, "Treinta y uno", "Treinta y uno" }, TWordsCase { 100, 10, "Cien", "Cien" },
        TWordsCase { 101, 10, "Ciento uno", "Ciento uno" },
        TWordsCase { 500, 10, "Quinientos", "Quinientos" },
        TWordsCase { 700, 10, "Setecientos", "Setecientos" },
        TWordsCase { 999, 10, "Novecientos noventa y nueve", "Novecientos noventa y nueve" },
        TWordsCase { 1000, 10, "Mil", "Mil" },
        TWordsCase { 2500, 10, "Dos mil quinientos", "Dos mil quinientos" },
        TWordsCase { 21000, 3082, "Veintiún mil", "Veintiún mil" },
        TWordsCase { 31001, 10, "Treinta y un mil uno", "Treinta y un mil uno" },
        TWordsCase { 100000, 10, "Cien mil", "Cien mil" }));

// Vingts and cents keep their plural s only at the very end of a cardinal: 80 and 200 have it,
// while 81, 201, 80000 and 200000 do not, nor do the ordinals. The joining et appears in 21 and 71
// but not in 81 and 91. Premier is used for 1 alone, so 21 ends in unième. Some stems change
// before the ordinal ending: cinq gains a u, neuf turns its f into v, and mille loses its e.
INSTANTIATE_TEST_SUITE_P(French, NumberWordsTest,
    ::testing::Values(TWordsCase { 0, 12, "Zéro", "Zéro" }, TWordsCase { 1, 12, "Un", "Premier" },
        TWordsCase { 2, 12, "Deux", "Deuxième" }, TWordsCase { 5, 12, "Cinq", "Cinquième" },
        TWordsCase { 9, 12, "Neuf", "Neuvième" }, TWordsCase { 11, 12, "Onze", "Onzième" },
        TWordsCase { 17, 12, "Dix-sept", "Dix-septième" },
        TWordsCase { 21, 12, "Vingt et un", "Vingt et unième" },
        TWordsCase { 22, 12, "Vingt-deux", "Vingt-deuxième" },
        TWordsCase { 70, 12, "Soixante-dix", "Soixante-dixième" },
        TWordsCase { 71, 12, "Soixante et onze", "Soixante et onzième" },
        TWordsCase { 80, 12, "Quatre-vingts", "Quatre-vingtième" },
        TWordsCase { 81, 12, "Quatre-vingt-un", "Quatre-vingt-unième" },
        TWordsCase { 91, 1036, "Quatre-vingt-onze", "Quatre-vingt-onzième" },
        TWordsCase { 100, 12, "Cent", "Centième" }, TWordsCase { 200, 12, "Deux cents", "Deux centième" },
        TWordsCase { 201, 12, "Deux cent un", "Deux cent unième" },
        TWordsCase { 1000, 12, "Mille", "Millième" }, TWordsCase { 2000, 12, "Deux mille", "Deux millième" },
        TWordsCase { 80000, 12, "Quatre-vingt mille", "Quatre-vingt millième" },
        TWordsCase { 200000, 12, "Deux cent mille", "Deux cent millième" },
        TWordsCase { 999999, 12, "Neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf",
            "Neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuvième" }));

} // namespace
} // namespace vel
