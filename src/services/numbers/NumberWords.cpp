/*
 * Spells integers in words for four languages. The two public functions take the absolute value,
 * pick the language by its primary id and capitalize the first letter of the lower-case text built
 * by the helpers. Each language splits the number into groups below 1000 and passes flags down
 * that tell a group what stands around it, since that changes forms such as "eins" and "ein". The
 * English, German and French ordinals are made by changing the end of the finished cardinal, so
 * they depend on its exact spelling.
 */
#include "services/numbers/NumberWords.h"

#include "services/numbers/NumberText.h"

#include <array>
#include <string_view>

namespace vel {

namespace {

using Words20 = std::array<const char*, 20>;

// ---- English ----

constexpr Words20 kEnglishOnes
    = { "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven",
          "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen" };
constexpr std::array<const char*, 10> kEnglishTens
    = { "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety" };

// The separator is written only between words, so callers can skip empty leading parts without
// leaving a blank at the front.
void AppendWord(std::string& out, std::string_view word, char separator = ' ')
{
    if (!out.empty())
        out += separator;
    out += word;
}

// 1-999.
std::string EnglishGroup(uint64_t n)
{
    // The tables start at 0, so a digit is its own index; the first two entries of the tens are
    // never read, as numbers below 20 have words of their own. 342 gives "three hundred
    // forty-two", and 0 would give an empty text.
    std::string out;
    const uint64_t hundreds = n / 100;
    const uint64_t rest = n % 100;
    if (hundreds > 0)
        out = std::string(kEnglishOnes[hundreds]) + " hundred";
    if (rest == 0)
        return out;
    std::string tail;
    if (rest < 20) {
        tail = kEnglishOnes[rest];
    } else {
        tail = kEnglishTens[rest / 10];
        if (rest % 10 != 0)
            tail = tail + "-" + kEnglishOnes[rest % 10];
    }
    AppendWord(out, tail);
    return out;
}

std::string EnglishWords(uint64_t n)
{
    if (n == 0)
        return "zero";
    std::string out;
    // Billions may exceed 999 for very large numbers: they are written in words themselves.
    if (const uint64_t billions = n / 1000000000; billions > 0)
        AppendWord(out, EnglishWords(billions) + " billion");
    // The remainder keeps each group below 1000, as EnglishGroup needs, and a zero group is left
    // out with its name: 1000005 is "one million five". The billions above have no remainder, so 2
    // x 10^18 reads "two billion billion".
    if (const uint64_t millions = n / 1000000 % 1000; millions > 0)
        AppendWord(out, EnglishGroup(millions) + " million");
    if (const uint64_t thousands = n / 1000 % 1000; thousands > 0)
        AppendWord(out, EnglishGroup(thousands) + " thousand");
    if (const uint64_t rest = n % 1000; rest > 0)
        AppendWord(out, EnglishGroup(rest));
    return out;
}

std::string EnglishOrdinal(uint64_t n)
{
    std::string cardinal = EnglishWords(n);
    // Only the last word takes the ordinal form, and it may follow a hyphen: "twenty-one" is cut
    // after the hyphen and becomes "twenty-first". A single word has no cut and starts at 0.
    const size_t cut = cardinal.find_last_of(" -");
    const size_t start = cut == std::string::npos ? 0 : cut + 1;
    // This view points into `cardinal`, which must stay unchanged while the table is searched.
    const std::string_view last = std::string_view(cardinal).substr(start);
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kIrregular = { {
        { "one", "first" },
        { "two", "second" },
        { "three", "third" },
        { "five", "fifth" },
        { "eight", "eighth" },
        { "nine", "ninth" },
        { "twelve", "twelfth" },
        { "twenty", "twentieth" },
        { "thirty", "thirtieth" },
        { "forty", "fortieth" },
        { "fifty", "fiftieth" },
        { "sixty", "sixtieth" },
        { "seventy", "seventieth" },
        { "eighty", "eightieth" },
        { "ninety", "ninetieth" },
    } };
    for (const auto& [word, ordinal] : kIrregular) {
        if (last == word)
            return cardinal.substr(0, start) + std::string(ordinal);
    }
    // Words outside the table take the plain ending, as in "fourteenth" and "one hundredth".
    return cardinal + "th";
}

// ---- German ----

constexpr Words20 kGermanOnes
    = { "null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn", "elf",
          "zwölf", "dreizehn", "vierzehn", "fünfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn" };
constexpr std::array<const char*, 10> kGermanTens
    = { "", "", "zwanzig", "dreißig", "vierzig", "fünfzig", "sechzig", "siebzig", "achtzig", "neunzig" };

// 1-99. A one that is counted by something after it ("einundzwanzig", "eintausend") is "ein";
// only a number that ends in one says "eins".
std::string GermanBelow100(uint64_t n, bool endsNumber)
{
    if (n == 1)
        return endsNumber ? "eins" : "ein";
    if (n < 20)
        return kGermanOnes[n];
    // The unit is spoken before the ten and all is one word: 21 is "ein" + "und" + "zwanzig".
    const uint64_t unit = n % 10;
    if (unit == 0)
        return kGermanTens[n / 10];
    return std::string(unit == 1 ? "ein" : kGermanOnes[unit]) + "und" + kGermanTens[n / 10];
}

// 1-999; `multiplied` when the group counts thousands, `afterThousands` when thousands precede it.
std::string GermanGroup(uint64_t n, bool multiplied, bool afterThousands)
{
    std::string out;
    const uint64_t hundreds = n / 100;
    if (hundreds > 0) {
        // A lone hundred is "hundert"; with thousands before it, or more than one, it is counted.
        if (hundreds > 1 || afterThousands)
            out = GermanBelow100(hundreds, false);
        out += "hundert";
    }
    // A group that counts thousands is followed by "tausend", so its one does not end the number:
    // 101 is "hunderteins", but 101000 is "hunderteintausend".
    if (const uint64_t rest = n % 100; rest > 0)
        out += GermanBelow100(rest, !multiplied);
    return out;
}

std::string GermanWords(uint64_t n)
{
    if (n == 0)
        return "null";
    std::string out;
    const uint64_t thousands = n / 1000;
    if (thousands > 0)
        out = GermanGroup(thousands, true, false) + "tausend";
    // The last flag makes 1100 "eintausendeinhundert", while 100 alone stays "hundert".
    if (const uint64_t rest = n % 1000; rest > 0)
        out += GermanGroup(rest, false, thousands > 0);
    return out;
}

bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string GermanOrdinal(uint64_t n)
{
    std::string cardinal = GermanWords(n);
    // German numbers are written as one word, so the text is matched by its ending, not by its
    // last word: "hunderteins" becomes "hunderterste". None of the endings is the end of another,
    // so their order doesn't matter. The entry "ig" covers all the tens from 20 to 90.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kEndings = { {
        { "null", "nullte" },
        { "eins", "erste" },
        { "drei", "dritte" },
        { "acht", "achte" },
        { "ig", "igste" },
        { "hundert", "hundertste" },
        { "tausend", "tausendste" },
    } };
    for (const auto& [end, replacement] : kEndings) {
        if (EndsWith(cardinal, end))
            return cardinal.substr(0, cardinal.size() - end.size()) + std::string(replacement);
    }
    // What is left takes a plain "te", as in "vierte" and "neunzehnte".
    return cardinal + "te";
}

// ---- Spanish ----

constexpr std::array<const char*, 30> kSpanishOnes = { "cero", "uno", "dos", "tres", "cuatro", "cinco",
    "seis", "siete", "ocho", "nueve", "diez", "once", "doce", "trece", "catorce", "quince", "dieciséis",
    "diecisiete", "dieciocho", "diecinueve", "veinte", "veintiuno", "veintidós", "veintitrés", "veinticuatro",
    "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve" };
constexpr std::array<const char*, 10> kSpanishTens
    = { "", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa" };
constexpr std::array<const char*, 10> kSpanishHundreds = { "", "ciento", "doscientos", "trescientos",
    "cuatrocientos", "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos" };

// 1-99; before "mil" the one is shortened ("un mil" is never said, but "veintiún mil" is).
std::string SpanishBelow100(uint64_t n, bool beforeThousand)
{
    // Numbers up to 29 are single words and come straight from the table; from 30 on they are put
    // together with "y".
    if (n < 30) {
        if (beforeThousand && n == 1)
            return "un";
        if (beforeThousand && n == 21)
            return "veintiún";
        return kSpanishOnes[n];
    }
    const uint64_t unit = n % 10;
    std::string out = kSpanishTens[n / 10];
    // 31 is "treinta y uno", but 31000 is "treinta y un mil".
    if (unit != 0)
        out = out + " y " + (beforeThousand && unit == 1 ? "un" : kSpanishOnes[unit]);
    return out;
}

std::string SpanishGroup(uint64_t n, bool beforeThousand)
{
    std::string out;
    const uint64_t hundreds = n / 100;
    const uint64_t rest = n % 100;
    // "cien" is used for exactly one hundred, also before "mil" as in "cien mil"; with a rest it
    // is "ciento", so 101 is "ciento uno".
    if (hundreds > 0)
        out = hundreds == 1 && rest == 0 ? "cien" : kSpanishHundreds[hundreds];
    if (rest > 0)
        AppendWord(out, SpanishBelow100(rest, beforeThousand));
    return out;
}

std::string SpanishWords(uint64_t n)
{
    if (n == 0)
        return "cero";
    std::string out;
    // One thousand is "mil" without a count, which is why 1 never reaches SpanishGroup here.
    if (const uint64_t thousands = n / 1000; thousands > 0)
        out = thousands == 1 ? "mil" : SpanishGroup(thousands, true) + " mil";
    if (const uint64_t rest = n % 1000; rest > 0)
        AppendWord(out, SpanishGroup(rest, false));
    return out;
}

// ---- French ----

constexpr Words20 kFrenchOnes
    = { "zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix", "onze",
          "douze", "treize", "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf" };
constexpr std::array<const char*, 6> kFrenchTens = { "", "", "vingt", "trente", "quarante", "cinquante" };

// 1-99. `endsNumber` is false before "mille", where "quatre-vingts" loses its plural s.
std::string FrenchBelow100(uint64_t n, bool endsNumber)
{
    if (n < 20)
        return kFrenchOnes[n];
    if (n < 60) {
        const uint64_t unit = n % 10;
        std::string out = kFrenchTens[n / 10];
        // 21, 31, 41 and 51 are joined with "et" and blanks, the other units with a hyphen: "vingt
        // et un", "vingt-deux".
        if (unit == 1)
            out += " et un";
        else if (unit != 0)
            out = out + "-" + kFrenchOnes[unit];
        return out;
    }
    if (n < 80) {
        // The seventies count on from sixty, so the rest runs from 0 to 19: 75 is 60 + 15,
        // "soixante-quinze". 61 and 71 take "et", as in "soixante et onze".
        const uint64_t rest = n - 60;
        if (rest == 0)
            return "soixante";
        if (rest == 1 || rest == 11)
            return std::string("soixante et ") + kFrenchOnes[rest];
        return std::string("soixante-") + kFrenchOnes[rest];
    }
    if (n == 80)
        return endsNumber ? "quatre-vingts" : "quatre-vingt";
    // The rest again runs up to 19, but without "et": 81 is "quatre-vingt-un" and 91 is
    // "quatre-vingt-onze".
    return std::string("quatre-vingt-") + kFrenchOnes[n - 80];
}

// 1-999; several whole hundreds take the plural s unless "mille" follows.
std::string FrenchGroup(uint64_t n, bool endsNumber)
{
    std::string out;
    const uint64_t hundreds = n / 100;
    const uint64_t rest = n % 100;
    // One hundred is "cent" without a count. The plural s needs both a round hundred and the end
    // of the number: 200 is "deux cents", 201 "deux cent un" and 200000 "deux cent mille".
    if (hundreds == 1)
        out = "cent";
    else if (hundreds > 1)
        out = std::string(kFrenchOnes[hundreds]) + (rest == 0 && endsNumber ? " cents" : " cent");
    if (rest > 0)
        AppendWord(out, FrenchBelow100(rest, endsNumber));
    return out;
}

std::string FrenchWords(uint64_t n)
{
    if (n == 0)
        return "zéro";
    std::string out;
    if (const uint64_t thousands = n / 1000; thousands > 0) {
        // One thousand is "mille" alone. `out` is then still empty, so AppendWord puts no blank
        // before it.
        if (thousands > 1)
            out = FrenchGroup(thousands, false);
        AppendWord(out, "mille");
    }
    if (const uint64_t rest = n % 1000; rest > 0)
        AppendWord(out, FrenchGroup(rest, true));
    return out;
}

std::string FrenchOrdinal(uint64_t n)
{
    if (n == 0)
        return "zéro";
    // Only 1 itself is "premier"; in a compound the one is regular, as in "vingt et unième".
    if (n == 1)
        return "premier";
    std::string word = FrenchWords(n);
    // "quatre-vingts" and "deux cents" drop their plural s before the suffix.
    if (EndsWith(word, "vingts") || EndsWith(word, "cents"))
        word.pop_back();
    // The plural s has to be gone by now, since the last letter decides the spelling: "quatre"
    // gives "quatrième", "neuf" gives "neuvième" and "cinq" gives "cinquième".
    switch (word.back()) {
    case 'e':
        word.pop_back();
        break;
    case 'f':
        word.back() = 'v';
        break;
    case 'q':
        word += 'u';
        break;
    default:
        break;
    }
    return word + "ième";
}

std::string CapitalizeFirst(std::string text)
{
    // Changes one byte of a UTF-8 text, which suffices because each word that can open a number
    // here starts with an ASCII letter, even "fünf" and "zéro". Digits are left as they are.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    return text;
}

uint64_t Magnitude(int64_t n)
{
    // Negating as unsigned is defined for every input, including the smallest int64_t, whose
    // magnitude of 2^63 does not fit in int64_t.
    return n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
}

} // namespace

std::string NumberToWords(int64_t n, int language)
{
    const uint64_t value = Magnitude(n);
    const int primary = PrimaryLanguage(language);
    // English is settled before the limit is checked, because EnglishWords can spell the full
    // range of uint64_t.
    if (primary != plGerman && primary != plSpanish && primary != plFrench)
        return CapitalizeFirst(EnglishWords(value));
    // The limit is also what keeps the table indexes valid: up to 999999 the thousands are at most
    // 999 and their hundreds at most 9. Raising it needs words for millions in all three languages
    // first.
    if (value > uint64_t(kMaxWordsNumber))
        return std::to_string(value);
    switch (primary) {
    case plGerman:
        return CapitalizeFirst(GermanWords(value));
    case plSpanish:
        return CapitalizeFirst(SpanishWords(value));
    // Only French can arrive here, as the test above let just three languages through.
    default:
        return CapitalizeFirst(FrenchWords(value));
    }
}

std::string NumberToOrdinalWords(int64_t n, int language)
{
    const uint64_t value = Magnitude(n);
    const int primary = PrimaryLanguage(language);
    if (primary != plGerman && primary != plSpanish && primary != plFrench)
        return CapitalizeFirst(EnglishOrdinal(value));
    // Above the limit the digits carry the language's suffix, so 1000000 in German is "1000000.".
    if (value > uint64_t(kMaxWordsNumber))
        return FormatOrdinal(int64_t(value), language);
    switch (primary) {
    case plGerman:
        return CapitalizeFirst(GermanOrdinal(value));
    case plSpanish:
        return CapitalizeFirst(SpanishWords(value));
    default:
        return CapitalizeFirst(FrenchOrdinal(value));
    }
}

} // namespace vel
