/*
 * Converts between language tags and numeric ids by two constant tables. Text to id tries a
 * decimal number, then an exact binary search in the full tag table, then the two-letter code
 * alone; id to text scans the tag table and otherwise writes the number. Ids from 0 to 65535 that
 * have no tag therefore survive a round trip as decimal text. Matching is by bytes and
 * case-sensitive, and a failed lookup gives 0.
 */
#include "editing/language/LanguageTags.h"

#include "services/languages/LanguageIds.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace vel {

namespace {

// A tag paired with a number whose meaning depends on the table: a full language id in kTags, such
// as 1031 for "de-DE", but only the primary language in kTwoLetters, such as 7 for "de". Here 1031
// is 1024 + 7.
struct TTagEntry {
    const char* Tag;
    int32_t Id;
};

// Sorted by tag in byte order. The tags are BCP 47 tags as CLDR writes them (script before region).
constexpr TTagEntry kTags[] = {
    { "af-ZA", 1078 },
    { "am-ET", 1118 },
    { "ar-AE", 14337 },
    { "ar-BH", 15361 },
    { "ar-DZ", 5121 },
    { "ar-EG", 3073 },
    { "ar-IQ", 2049 },
    { "ar-JO", 11265 },
    { "ar-KW", 13313 },
    { "ar-LB", 12289 },
    { "ar-LY", 4097 },
    { "ar-MA", 6145 },
    { "ar-OM", 8193 },
    { "ar-QA", 16385 },
    { "ar-SA", 1025 },
    { "ar-SY", 10241 },
    { "ar-TN", 7169 },
    { "ar-YE", 9217 },
    { "as-IN", 1101 },
    { "az-Cyrl-AZ", 2092 },
    { "az-Latn-AZ", 1068 },
    { "be-BY", 1059 },
    { "bg-BG", 1026 },
    { "bn-IN", 1093 },
    { "bo-BT", 2129 },
    { "bo-CN", 1105 },
    { "ca-ES", 1027 },
    { "cs-CZ", 1029 },
    { "cy-GB", 1106 },
    { "da-DK", 1030 },
    { "de-AT", 3079 },
    { "de-CH", 2055 },
    { "de-DE", 1031 },
    { "de-LI", 5127 },
    { "de-LU", 4103 },
    { "dv-MV", 1125 },
    { "el-GR", 1032 },
    { "en-029", 9225 },
    { "en-AU", 3081 },
    { "en-BZ", 10249 },
    { "en-CA", 4105 },
    { "en-GB", 2057 },
    { "en-IE", 6153 },
    { "en-IN", 16393 },
    { "en-JM", 8201 },
    { "en-MY", 17417 },
    { "en-NZ", 5129 },
    { "en-PH", 13321 },
    { "en-SG", 18441 },
    { "en-TT", 11273 },
    { "en-US", 1033 },
    { "en-ZA", 7177 },
    { "en-ZW", 12297 },
    { "es-AR", 11274 },
    { "es-BO", 16394 },
    { "es-CL", 13322 },
    { "es-CO", 9226 },
    { "es-CR", 5130 },
    { "es-DO", 7178 },
    { "es-EC", 12298 },
    { "es-ES", 3082 },
    { "es-ES-u-co-trad", 1034 },
    { "es-GT", 4106 },
    { "es-HN", 18442 },
    { "es-MX", 2058 },
    { "es-NI", 19466 },
    { "es-PA", 6154 },
    { "es-PE", 10250 },
    { "es-PR", 20490 },
    { "es-PY", 15370 },
    { "es-SV", 17418 },
    { "es-US", 21514 },
    { "es-UY", 14346 },
    { "es-VE", 8202 },
    { "et-EE", 1061 },
    { "eu-ES", 1069 },
    { "fa-IR", 1065 },
    { "fi-FI", 1035 },
    { "fil-PH", 1124 },
    { "fo-FO", 1080 },
    { "fr-BE", 2060 },
    { "fr-CA", 3084 },
    { "fr-CH", 4108 },
    { "fr-FR", 1036 },
    { "fr-LU", 5132 },
    { "fr-MC", 6156 },
    { "fy-NL", 1122 },
    { "ga-IE", 2108 },
    { "gl-ES", 1110 },
    { "gu-IN", 1095 },
    { "ha-Latn-NG", 1128 },
    { "he-IL", 1037 },
    { "hi-IN", 1081 },
    { "hr-BA", 4122 },
    { "hr-HR", 1050 },
    { "hu-HU", 1038 },
    { "hy-AM", 1067 },
    { "id-ID", 1057 },
    { "ii-CN", 1144 },
    { "is-IS", 1039 },
    { "it-CH", 2064 },
    { "it-IT", 1040 },
    { "iu-Cans-CA", 1117 },
    { "ja-JP", 1041 },
    { "ka-GE", 1079 },
    { "kk-KZ", 1087 },
    { "km-KH", 1107 },
    { "kn-IN", 1099 },
    { "ko-KR", 1042 },
    { "kok-IN", 1111 },
    { "ky-KG", 1088 },
    { "la-Latn", 1142 },
    { "lo-LA", 1108 },
    { "lt-LT", 1063 },
    { "lv-LV", 1062 },
    { "mi-NZ", 1153 },
    { "mk-MK", 1071 },
    { "ml-IN", 1100 },
    { "mn-MN", 1104 },
    { "mr-IN", 1102 },
    { "ms-BN", 2110 },
    { "ms-MY", 1086 },
    { "mt-MT", 1082 },
    { "nb-NO", 1044 },
    { "ne-NP", 1121 },
    { "nl-BE", 2067 },
    { "nl-NL", 1043 },
    { "nn-NO", 2068 },
    { "or-IN", 1096 },
    { "pa-IN", 1094 },
    { "pl-PL", 1045 },
    { "ps-AF", 1123 },
    { "pt-BR", 1046 },
    { "pt-PT", 2070 },
    { "quz-BO", 1131 },
    { "quz-EC", 2155 },
    { "quz-PE", 3179 },
    { "ro-RO", 1048 },
    { "ru-RU", 1049 },
    { "sa-IN", 1103 },
    { "se-NO", 1083 },
    { "si-LK", 1115 },
    { "sk-SK", 1051 },
    { "sl-SI", 1060 },
    { "sq-AL", 1052 },
    { "sr-Cyrl-CS", 3098 },
    { "sr-Latn-CS", 2074 },
    { "sv-FI", 2077 },
    { "sv-SE", 1053 },
    { "sw-KE", 1089 },
    { "syr-SY", 1114 },
    { "ta-IN", 1097 },
    { "te-IN", 1098 },
    { "tg-Cyrl-TJ", 1064 },
    { "th-TH", 1054 },
    { "tk-TM", 1090 },
    { "tn-ZA", 1074 },
    { "tr-TR", 1055 },
    { "tt-RU", 1092 },
    { "tzm-Latn-DZ", 2143 },
    { "ug-CN", 1152 },
    { "uk-UA", 1058 },
    { "ur-IN", 2080 },
    { "ur-PK", 1056 },
    { "uz-Cyrl-UZ", 2115 },
    { "uz-Latn-UZ", 1091 },
    { "vi-VN", 1066 },
    { "xh-ZA", 1076 },
    { "yo-NG", 1130 },
    { "zh-CN", 2052 },
    { "zh-HK", 3076 },
    { "zh-MO", 5124 },
    { "zh-SG", 4100 },
    { "zh-TW", 1028 },
    { "zu-ZA", 1077 },
};
// Catches an entry lost or added by accident, but not one out of order. A new tag has to go in at
// its byte-order place and this number has to grow with it, since LanguageIdFromTag searches the
// table by halves.
static_assert(std::size(kTags) == 175);

// Two-letter language codes with their primary language ids.
constexpr TTagEntry kTwoLetters[] = {
    { "ca", 3 },
    { "da", 6 },
    { "fa", 41 },
    { "ja", 17 },
    { "ka", 55 },
    { "la", 118 },
    { "sa", 79 },
    { "ta", 73 },
    { "id", 33 },
    { "sd", 89 },
    { "be", 35 },
    { "de", 7 },
    { "he", 13 },
    { "ne", 97 },
    { "te", 74 },
    { "af", 54 },
    { "bg", 2 },
    { "sh", 26 },
    { "th", 30 },
    { "zh", 4 },
    { "fi", 11 },
    { "hi", 57 },
    { "vi", 42 },
    { "kk", 63 },
    { "mk", 47 },
    { "sk", 27 },
    { "uk", 34 },
    { "el", 8 },
    { "gl", 86 },
    { "ml", 76 },
    { "nl", 19 },
    { "pl", 21 },
    { "sl", 36 },
    { "bn", 69 },
    { "en", 9 },
    { "kn", 75 },
    { "mn", 80 },
    { "fo", 56 },
    { "ko", 18 },
    { "no", 20 },
    { "ro", 24 },
    { "sq", 28 },
    { "ar", 1 },
    { "fr", 12 },
    { "hr", 26 },
    { "mr", 78 },
    { "or", 72 },
    { "tr", 31 },
    { "ur", 32 },
    { "as", 77 },
    { "cs", 5 },
    { "es", 10 },
    { "is", 15 },
    { "ks", 96 },
    { "ms", 62 },
    { "et", 37 },
    { "it", 16 },
    { "lt", 39 },
    { "pt", 22 },
    { "tt", 68 },
    { "eu", 45 },
    { "gu", 71 },
    { "hu", 14 },
    { "ru", 25 },
    { "lv", 38 },
    { "sv", 29 },
    { "sw", 65 },
    { "hy", 43 },
    { "ky", 64 },
    { "az", 44 },
    { "uz", 67 },
};

} // namespace

int32_t LanguageIdFromTag(std::string_view text)
{
    // front() below needs at least one character.
    if (text.empty())
        return 0;
    if (text.front() >= '0' && text.front() <= '9') {
        int64_t value = 0;
        // Reads digits up to the first other character, so "1033x" gives 1033. The test on value
        // also ends the loop once it has passed 0xFFFF, so a long run of digits cannot overflow:
        // "7000000" stops at 70000 and gives 0.
        for (const char c : text) {
            if (c < '0' || c > '9' || value > 0xFFFF)
                break;
            value = value * 10 + (c - '0');
        }
        return value <= 0xFFFF ? int32_t(value) : 0;
    }
    const size_t dash = text.find('-');
    // A bare code such as "en" is not accepted, nor is a first part shorter than two characters;
    // both give 0.
    if (dash == std::string_view::npos || dash < 2)
        return 0;
    // lower_bound finds the first entry not below the text, which may be a neighbour, so the next
    // test compares for equality. "de-XX" lands on "dv-MV" and fails it.
    const auto found = std::lower_bound(std::begin(kTags), std::end(kTags), text,
        [](const TTagEntry& entry, std::string_view tag) { return std::string_view(entry.Tag) < tag; });
    if (found != std::end(kTags) && std::string_view(found->Tag) == text)
        return found->Id;
    // The fallback table holds two-letter codes only, so an unknown region after a longer code, as
    // in "kok-XX", gives 0.
    if (dash != 2)
        return 0;
    // A plain scan, since this table is not sorted. "de-XX" yields primary language 7 with the
    // default sublanguage, and "no-NO", which has no entry in the tag table, yields 20 the same
    // way.
    for (const TTagEntry& entry : kTwoLetters)
        if (text.substr(0, 2) == entry.Tag)
            return MakeLanguageId(entry.Id, kSublanguageDefault);
    return 0;
}

std::string LanguageTagFromId(int32_t id)
{
    // The table is sorted by tag, not by id, so the whole of it may be scanned. An id without an
    // entry, such as 1024, comes back as "1024", which LanguageIdFromTag reads as the same number.
    for (const TTagEntry& entry : kTags)
        if (entry.Id == id)
            return entry.Tag;
    return std::to_string(id);
}

bool HasLanguageTag(int32_t id)
{
    // True exactly when LanguageTagFromId would give a tag instead of a decimal number.
    return std::any_of(std::begin(kTags), std::end(kTags), [id](const TTagEntry& e) { return e.Id == id; });
}

} // namespace vel
