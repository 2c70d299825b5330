// Editing the installed spellcheckers and their dictionaries as one undoable session: every file a
// checker uses in the spelling folder is copied into a private folder first (the backup set), so
// that Cancel can put back each of them, lexicons edited or files removed meanwhile included; and
// the uninstalling of a checker, which moves its files to the trash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vel {

void BeginDictionaryEdit();
// Frees the checkers, copies every backup back to its place and scans the spelling folder again.
void RestoreDictionaryBackups();
// Forgets the backups and removes their folder.
void EndDictionaryEdit();
bool DictionaryEditOpen();

// A backup set for a scope: restored unless Commit was called, and ended on every way out (an
// exception included). An open set of an outer session is set aside meanwhile and reopened after.
class TDictionaryEditScope {
public:
    TDictionaryEditScope();
    ~TDictionaryEditScope();
    TDictionaryEditScope(const TDictionaryEditScope&) = delete;
    TDictionaryEditScope& operator=(const TDictionaryEditScope&) = delete;
    void Commit() { committed_ = true; }

private:
    bool committed_ = false;
    struct TSaved;
    std::unique_ptr<TSaved> saved_;
};

// Uninstalls checker `index` of the manager: its settings file, the main lexicons, hyphenation and
// thesaurus files that no other checker uses go to the trash; its user dictionaries only when
// `askUserDictionaries` (given their names) agrees. Files the trash refuses stay; they are returned.
std::vector<std::filesystem::path> UninstallSpellchecker(
    size_t index, const std::function<bool(const std::vector<std::filesystem::path>&)>& askUserDictionaries);

} // namespace vel
