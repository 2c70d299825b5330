// Spelling dictionaries installed per language from zip archives on the dictionary server: the queue
// of languages that want one, the download of a queued language, and the safe unpacking of its
// archive into the spelling folder (plain file names with a dictionary extension only, never over an
// existing file, and only when the archive brings a checker for that language).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The archive code of a language ("en_us", "de_new"), empty when the server has none.
std::string DictionaryArchiveCode(int32_t language);
// The index of the language in the table of downloadable dictionaries, -1 when none.
int DictionaryDownloadIndex(int32_t language);
// The languages of that table, in its order; a primary language alone is given in its main form
// (Bulgarian as "Bulgarian (Bulgaria)").
std::vector<int32_t> DownloadableDictionaryLanguages();

void QueueDictionaryDownload(int32_t language);
void CancelDictionaryDownload(int32_t language);
// The queued languages and the next one to offer (for the idle handler and the tests).
const std::vector<int32_t>& DictionaryDownloadQueue();
size_t NextDictionaryDownload();
// Forgets the queue (a new run of the program; the tests).
void ResetDictionaryDownloads();
bool DictionaryDownloadBusy();

// The server the archives come from ("https://host" or, for a server on this machine only,
// "http://127.0.0.1:port"), from the setting "SpellServer".
std::string DictionaryServer();
// Whether an address may serve dictionaries: HTTPS, or HTTP from the loopback interface.
bool IsAllowedDictionaryServer(std::string_view address);

// Downloads the queued languages not yet offered, asking first (optional message 40) unless silent.
// True when a dictionary was installed.
bool DownloadQueuedDictionary(bool silent);

// Downloads one language now, without the question (the user asked for it, from its notification);
// the languages queued after it keep waiting for their offer. True when it was installed.
bool DownloadDictionaryNow(int32_t language);
// The queued languages not offered yet, which now count as offered (the idle work turns them into
// notifications while the question has no remembered answer). Empty while a download runs.
std::vector<int32_t> TakeDictionaryOffers();

// Unpacks a downloaded archive for a language into the folder. True when a settings file (".asc")
// of that language was installed; `installed` lists the files written.
bool InstallDictionaryArchive(const std::filesystem::path& archive, int32_t language,
    const std::filesystem::path& folder, std::vector<std::filesystem::path>& installed, std::string& why);

} // namespace vel
