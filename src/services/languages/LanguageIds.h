// Language ids: the 16-bit language identifiers documents store with their text. The low ten bits
// are the primary language (English, French ...), the bits above the sublanguage (the country or
// script: US, Canada ...). Documents, settings and keyboard layouts all store these numbers, so the
// program keeps them as they are and names the ones it treats specially.
#pragma once

#include <cstdint>

namespace vel {

inline constexpr int32_t kSublanguageShift = 10;
// The sublanguage of a primary language's main form ("English (United States)", "French (France)").
inline constexpr int32_t kSublanguageDefault = 1;

// Primary languages (the low ten bits of a language id) that some rule of the program depends on.
enum TPrimaryLanguage : int {
    plCatalan = 3,
    plCzech = 5,
    plDanish = 6,
    plGerman = 7,
    plEnglish = 9,
    plSpanish = 10,
    plFinnish = 11,
    plFrench = 12,
    plItalian = 16,
    plDutch = 19,
    plNorwegian = 20,
    plPortuguese = 22,
    plSwedish = 29,
};

constexpr int32_t MakeLanguageId(int32_t primary, int32_t sublanguage)
{
    return (sublanguage << kSublanguageShift) | primary;
}

constexpr int32_t PrimaryLanguage(int32_t language)
{
    return language & ((1 << kSublanguageShift) - 1);
}

// Whether the id names a sublanguage as well as a primary language. Ids below that (a bare primary
// language, or the invariant locale) name no language a document can carry.
constexpr bool HasSublanguage(int32_t language)
{
    return language >= (1 << kSublanguageShift);
}

// Text that is neither checked for spelling nor hyphenated: "<none>" in the language lists.
inline constexpr int32_t kLanguageNone = MakeLanguageId(0, kSublanguageDefault);
// English (United States): the language of documents that name none, and of the "C" locale.
inline constexpr int32_t kLanguageEnglishUs = MakeLanguageId(plEnglish, kSublanguageDefault);
// French (Canada), whose typography puts no space before the closing punctuation.
inline constexpr int32_t kLanguageFrenchCanada = MakeLanguageId(plFrench, 3);

static_assert(kLanguageNone == 0x0400 && kLanguageEnglishUs == 0x0409 && kLanguageFrenchCanada == 0x0C0C);

} // namespace vel
