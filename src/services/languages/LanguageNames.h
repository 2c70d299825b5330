// Display names of language ids (the 16-bit language ids that documents store with their text) and
// the 8-bit code page that goes with a language.
#pragma once

#include "services/languages/LanguageIds.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// "<none>" for 0x80000000 (not set) and kLanguageNone; the language's display name ("German (Germany)") in
// the interface's language (a locale name such as "en" or "de"); "<Unknown language (%d)>" with
// the id when the id names no language.
std::string GetLanguageName(int32_t id, std::string_view displayLocale = "en");

// The language ids that name a locale the system knows (one per id), in no particular order.
std::vector<int32_t> KnownLanguageIds();
// The language of the user's locale (LANG and its kin), English (United States) when it has none.
int32_t SystemLanguageId();

// The language id of a locale name such as "pt_BR" or "fr" (as dictionary files are named); 0 when the
// name is no locale ICU knows.
int32_t LanguageOfLocaleName(const std::string& name);
// The locale name of a language id ("de_DE" for 1031), empty when the id names no language.
std::string LanguageIdToLocaleName(int32_t id);

// The BCP 47 tag of a language id ("de-DE" for 1031), empty when the id names no language.
std::string LanguageIdToTag(int32_t id);

// The default 8-bit (ANSI) code page of a language's script: 1250 Central European, 1251 Cyrillic,
// 1253 Greek, 1254 Turkish, 1255 Hebrew, 1256 Arabic, 1257 Baltic, 1258 Vietnamese, 874 Thai,
// 932/936/949/950 East Asian; 1252 for every other language, including unknown ones.
int GetLanguageCodePage(int32_t id);
} // namespace vel
