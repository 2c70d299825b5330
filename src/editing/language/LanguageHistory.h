// The languages the user chose last, most recent first: the language chooser lists them above all
// the others and the spelling menu offers them for the word under the caret. The list lives in the
// settings' "LangHistory" section ("Count" and the ids under "A", "B", ...; "A" the most recent).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vel {

class TDoc;
class TSettingsStorage;

inline constexpr std::size_t kMaxRecentLanguages = 8;

// The recent languages, most recent first. Read from the settings on first use; a program that has
// never kept a history starts with the system language and the languages its spellcheckers serve.
const std::vector<int32_t>& RecentLanguages();
// Moves the language to the front, keeping at most eight. The neutral entry (1024), "none" and "not
// set" are only removed: they name no language to offer again.
void AddRecentLanguage(int32_t language);
void ClearLanguageHistory();
// Forgets what was read, so the next use reads the settings again (a new settings file, tests).
void ResetLanguageHistory();
// Writes the list into the settings (save-all calls it at the language manager's place).
void SaveLanguageHistory(TSettingsStorage& store);

// Gives the selection (at a bare caret: the typing format) the language as one undoable step named
// "change language". Nothing happens for "not set".
void SetSelectionLanguage(TDoc& doc, int32_t language);

} // namespace vel
