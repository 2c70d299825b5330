// Language packs: one zip per interface language ("Lang/<name>.zip" in the user data folder) that
// replaces the numbered texts through its "General.txt" and can override command names, hints, event
// names, menus and dialog layouts through further files. A "Lang/Test" folder, when present, is read
// instead of any zip (for translators testing their files).
//
// The pack is read through ILanguagePackSource, so this layer does not depend on the zip reader: packs
// are opened and fetched through the engine services ILanguagePackOpener and ILanguagePackDownloader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

// Read access to the files of one pack, by entry name ("General.txt", "Menus/File.txt"; "\" and "/"
// both separate folders).
class ILanguagePackSource {
public:
    virtual ~ILanguagePackSource() = default;
    // False when the pack has no such entry or it cannot be read.
    virtual bool ReadEntry(std::string_view name, std::string& bytes) = 0;
    // The names of all entries, with "/" separators.
    virtual std::vector<std::string> ListEntries() = 0;
};

// The entry name in canonical form ("/" separators), or empty when the name would leave the pack's
// folder: absolute names, drive letters, "." or ".." parts, empty parts and control characters.
std::string NormalizePackEntryName(std::string_view name);

// A pack laid out as a folder. Entries are confined to the folder: names are normalised as above and
// a symbolic link that leads outside the folder is not followed.
class TFolderPackSource final : public ILanguagePackSource {
public:
    explicit TFolderPackSource(fs::path root);
    bool ReadEntry(std::string_view name, std::string& bytes) override;
    std::vector<std::string> ListEntries() override;
    // The file of an entry inside the folder, or empty when the name is refused or absent.
    fs::path EntryPath(std::string_view name) const;

private:
    fs::path root_;
};

// Opens a pack file (a zip): an engine service.
class ILanguagePackOpener {
public:
    virtual ~ILanguagePackOpener() = default;
    // Null when the file is not a readable pack.
    virtual std::unique_ptr<ILanguagePackSource> OpenPack(const fs::path& packFile) = 0;
};

// Fetches a pack that is not on this machine yet: an engine service.
class ILanguagePackDownloader {
public:
    virtual ~ILanguagePackDownloader() = default;
    // Fetches the URL into the file; true on success.
    virtual bool Download(const std::string& url, const fs::path& dest) = 0;
};

// No download support: a language pack that is not on this machine stays missing.
class TNoDownloads final : public ILanguagePackDownloader {
public:
    bool Download(const std::string& url, const fs::path& dest) override;
};

// What start-up knows when the pack is loaded.
struct TLanguagePackRequest {
    std::string settingLanguage; // UI_Lang from the settings
    std::optional<std::string> switchLanguage; // the "uilp" switch, when given
    bool fetchAgain = false; // FlagsDOff bit 17: fetch the pack again
    fs::path userDataFolder;
    std::string packUrlTemplate; // full URL with one "%s" for the language; empty = no download
};

struct TLanguagePackResult {
    std::string language; // the interface language in force ("" = built-in English)
    bool testMode = false;
    int version = 0; // from "Version.txt"
    bool french = false;
    int textsReplaced = 0;
    // The language that was asked for and could not be used (the program runs in English), and why.
    std::string unavailable;
    enum TWhy : uint8_t { Available, NoServer, DownloadFailed, Unreadable, Missing } why = Available;
};

// Fetches when asked, opens and applies the pack: texts from "General.txt" replace the built-in ones.
// Safe to call again (tests do); the previous pack is closed first.
TLanguagePackResult LoadLanguagePack(const TLanguagePackRequest& request);
// Closes the pack, deletes its extraction folder and goes back to the English texts and tables.
void CloseLanguagePack();

// The language name as it may be used in a file name: letters, digits, "-" and "_", at most 32.
bool IsValidLanguageName(std::string_view name);

// The current pack's file, read into memory; false when no pack is open or it lacks the file.
bool ReadLanguagePackFile(std::string_view name, std::string& bytes);
// The path of the current pack's file on disk: in test mode the file in the test folder, otherwise
// the entry extracted into the pack's private extraction folder. False when there is no such file.
bool FindLanguagePackFile(std::string_view name, fs::path& path);

const std::string& CurrentInterfaceLanguage();

// "General.txt": the parsed texts in one block (it starts with two zero bytes; every text is
// zero-terminated and starts at an even offset) and (id, offset) for each id of the text table.
struct TGeneralTexts {
    std::string block;
    std::vector<std::pair<int, size_t>> entries;
};
TGeneralTexts ParseGeneralTxt(std::string_view bytes);

} // namespace vel
