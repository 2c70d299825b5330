// The numbered interface texts (ids 100-2505), UTF-8. Code reads a text through UiText each time it
// needs it and never keeps a copy, so a text replaced by a language pack takes effect everywhere.
// The English texts are compiled in; a language pack replaces them at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

inline constexpr int kFirstTextId = 100;
inline constexpr int kLastTextId = 2505;
// The number of ids in the text-id table (the translatable ids).
inline constexpr int kTextIdCount = 2346;

// Texts the settings and texts code use by name. The numbers are the keys of the texts in language
// packs and never change.
inline constexpr int kTextTableOfContents = 1798;
inline constexpr int kTextCannotOpenFile = 2501;
inline constexpr int kTextCannotCreateFile = 2502;
inline constexpr int kTextCannotWriteSettings = 2503;
inline constexpr int kTextFavoritesFolder = 2490;
inline constexpr int kTextAddressBooksFolder = 2491;
inline constexpr int kTextClipLibraryFolder = 2492;
inline constexpr int kTextBackupFolder = 2493;
inline constexpr int kTextDocumentsFolder = 2494;
inline constexpr int kTextSavePictureTemplate = 283;
inline constexpr int kTextDefaultTableFile = 2495;
inline constexpr int kTextFavoriteFonts = 2497;
inline constexpr int kTextImagesFolder = 2498;
// The checks of password dialogs.
inline constexpr int kTextLatin1Password = 2273;
inline constexpr int kTextPasswordTooShort = 2274;
inline constexpr int kTextReenterPassword = 2275;
inline constexpr int kTextPasswordsDiffer = 2276;
inline constexpr int kTextBlankValue = 2277;
inline constexpr int kTextClipBankName = 1565;
inline constexpr int kTextPageNumbersNeedEmptyHeaders = 315;

// True when the id is in the text-id table (only those can be translated).
bool IsTextId(int id);
// The current text of an id; "" for an id without a text or outside the table. The pointer stays valid
// until the texts are replaced or reset.
const char* UiText(int id);

// How many ids of the table have an English text.
int EnglishTextCount();

// Replaces the texts of the given ids with texts kept in `block` (which the text store takes over);
// each entry is (id, offset of a zero-terminated text in the block). Ids outside the table are ignored.
void ReplaceUiTexts(std::string block, const std::vector<std::pair<int, size_t>>& entries);
// Back to the English texts (the pack's text block is freed).
void ResetUiTexts();

// All ids of the text-id table in ascending order.
const std::vector<uint16_t>& TextIds();

} // namespace vel
