/*
 * Gives dictionary editing an undo by copying files, and uninstalls checkers. FilesOf lists what a
 * checker uses, and both halves build on it: BeginDictionaryEdit copies those files into a
 * temporary folder, and UninstallSpellchecker decides from them what goes to the trash. The backup
 * set is a single global, gSet, opened by Begin, copied back by Restore and dropped by End;
 * Restore leaves it open, so End must still follow. TDictionaryEditScope runs this sequence for a
 * block of code and lets one session nest in another.
 */
#include "proofing/spelling/DictionaryEdit.h"

#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/thesaurus/Thesaurus.h"
#include "services/files/TempFiles.h"
#include "services/folders/FolderTree.h"

#include <algorithm>
#include <set>

namespace vel {

namespace {

// The folder and pairs are meaningful while `open` is true; a fresh value stands for no session.
struct TBackupSet {
    bool open = false;
    std::filesystem::path folder;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pairs; // file, backup
};

TBackupSet gSet;

// Compares the paths as text, without reading the disk: "/s/../x" becomes "/x", which is "../x"
// seen from "/s" and so outside. An empty relative path means that none can be formed, as between
// an absolute and a relative path.
bool InFolder(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    const std::filesystem::path relative
        = file.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

// The files of a checker in the spelling folder: settings, main lexicons (with the affix file of the
// engine's), user lexicons, hyphenation and thesaurus.
struct TCheckerFiles {
    std::filesystem::path settings;
    std::vector<std::filesystem::path> main;
    std::vector<std::filesystem::path> user;
    std::filesystem::path hyphenation;
    std::filesystem::path thesaurus;
};

TCheckerFiles FilesOf(const TSpellchecker& checker, const std::filesystem::path& folder)
{
    TCheckerFiles out;
    std::error_code ec;
    out.settings = checker.SettingsFile();
    for (const std::string& name : checker.Settings().MainLexicons) {
        const std::filesystem::path file = folder / name;
        if (!std::filesystem::exists(file, ec))
            continue;
        out.main.push_back(file);
        // An engine lexicon needs its affix file, which has the same name with ".aff". It is
        // listed without checking that it exists; BackUp passes over a missing file.
        if (checker.Settings().Engine) {
            std::filesystem::path aff = file;
            out.main.push_back(aff.replace_extension(".aff"));
        }
    }
    for (const auto& lexicon : checker.UserLexicons())
        out.user.push_back(lexicon->FileName());
    // With no user lexicon loaded, the names in the settings are used instead; a relative one is
    // taken from the spelling folder.
    if (checker.UserLexicons().empty())
        for (const std::string& name : checker.Settings().UserLexicons)
            out.user.push_back(
                std::filesystem::path(name).is_absolute() ? std::filesystem::path(name) : folder / name);
    // The hyphenation file is the settings file with another extension: "x.asc" gives "x.hyph".
    out.hyphenation = checker.SettingsFile();
    out.hyphenation.replace_extension(".hyph");
    // A thesaurus outside the spelling folder is left out, so it is neither backed up nor
    // uninstalled.
    const std::filesystem::path thes = ThesaurusFileName(checker.Language());
    if (!thes.empty() && InFolder(thes, folder))
        out.thesaurus = thes;
    return out;
}

void BackUp(const std::filesystem::path& file)
{
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return;
    // A file shared by two checkers is copied once.
    if (std::any_of(gSet.pairs.begin(), gSet.pairs.end(), [&file](const auto& p) { return p.first == file; }))
        return;
    // Backups are numbered "1", "2" and so on, so files of the same name from different folders
    // cannot collide. A failed copy adds no pair and its number is used again, hence
    // overwrite_existing.
    const std::filesystem::path backup = gSet.folder / std::to_string(gSet.pairs.size() + 1);
    if (std::filesystem::copy_file(file, backup, std::filesystem::copy_options::overwrite_existing, ec))
        gSet.pairs.emplace_back(file, backup);
}

} // namespace

bool DictionaryEditOpen()
{
    return gSet.open;
}

void BeginDictionaryEdit()
{
    // A second call keeps the first backups; copying again would replace them with files already
    // edited.
    if (gSet.open)
        return;
    gSet = {};
    gSet.folder = NewTempFolder();
    TSpellcheckManager& manager = SpellcheckManager();
    const std::filesystem::path& folder = manager.SpellingFolder();
    for (const auto& checker : manager.Checkers()) {
        const TCheckerFiles files = FilesOf(*checker, folder);
        BackUp(files.settings);
        for (const auto& f : files.main)
            BackUp(f);
        for (const auto& f : files.user)
            BackUp(f);
        BackUp(files.hyphenation);
        BackUp(files.thesaurus);
    }
    gSet.open = true;
}

void RestoreDictionaryBackups()
{
    if (!gSet.open)
        return;
    TSpellcheckManager& manager = SpellcheckManager();
    std::error_code ec;
    for (const auto& [file, backup] : gSet.pairs) {
        // The folder may have been removed during the session, and copy_file does not create it.
        std::filesystem::create_directories(file.parent_path(), ec);
        std::filesystem::copy_file(backup, file, std::filesystem::copy_options::overwrite_existing, ec);
    }
    manager.ScanSpellcheckers();
    manager.InvalidateResults();
}

void EndDictionaryEdit()
{
    // With no open set the folder path is empty, so remove_all must not be reached.
    if (!gSet.open)
        return;
    std::error_code ec;
    std::filesystem::remove_all(gSet.folder, ec);
    gSet = {};
    SpellcheckManager().InvalidateResults();
}

struct TDictionaryEditScope::TSaved {
    TBackupSet outer;
};

TDictionaryEditScope::TDictionaryEditScope()
{
    if (gSet.open) {
        saved_ = std::make_unique<TSaved>();
        saved_->outer = std::move(gSet);
        // Moving leaves the bool as it was, so `open` would still be true and BeginDictionaryEdit
        // would return without making a set for this scope.
        gSet = {};
    }
    BeginDictionaryEdit();
}

TDictionaryEditScope::~TDictionaryEditScope()
{
    // The order matters: Restore needs the backup files that End deletes, and End clears gSet, so
    // the outer set can come back only afterwards.
    if (!committed_)
        RestoreDictionaryBackups();
    EndDictionaryEdit();
    if (saved_)
        gSet = std::move(saved_->outer);
}

std::vector<std::filesystem::path> UninstallSpellchecker(
    size_t index, const std::function<bool(const std::vector<std::filesystem::path>&)>& askUserDictionaries)
{
    TSpellcheckManager& manager = SpellcheckManager();
    std::vector<std::filesystem::path> kept;
    if (index >= manager.Checkers().size())
        return kept;
    const std::filesystem::path& folder = manager.SpellingFolder();
    const TSpellchecker& checker = *manager.Checkers()[index];
    const TCheckerFiles files = FilesOf(checker, folder);
    // What the other checkers use stays.
    std::set<std::filesystem::path> shared;
    for (size_t i = 0; i < manager.Checkers().size(); ++i) {
        if (i == index)
            continue;
        const TCheckerFiles other = FilesOf(*manager.Checkers()[i], folder);
        shared.insert(other.main.begin(), other.main.end());
        shared.insert(other.user.begin(), other.user.end());
        // May insert an empty path; the test for an empty thesaurus below keeps that from
        // mattering.
        shared.insert(other.thesaurus);
    }
    // These two are not checked against `shared`, since both are named after this checker's own
    // settings file.
    std::vector<std::filesystem::path> trash { files.settings, files.hyphenation };
    // `folder / name` is the name itself when that is absolute, so a main lexicon can lie outside
    // the folder; such a file stays.
    for (const auto& f : files.main)
        if (!shared.count(f) && InFolder(f, folder))
            trash.push_back(f);
    if (!files.thesaurus.empty() && !shared.count(files.thesaurus))
        trash.push_back(files.thesaurus);
    std::vector<std::filesystem::path> user;
    std::error_code ec;
    for (const auto& f : files.user)
        if (!shared.count(f) && std::filesystem::exists(f, ec))
            user.push_back(f);
    // A user's own words go only when the user says so.
    if (!user.empty() && askUserDictionaries && askUserDictionaries(user))
        trash.insert(trash.end(), user.begin(), user.end());
    // `files` and `trash` hold copies of the paths, so nothing below needs `checker` any more.
    // User dictionaries the user chose to keep are not in the returned list, which names what the
    // trash refused.
    manager.RemoveSpellchecker(index);
    for (const auto& f : trash)
        if (!MoveFileToTrash(f))
            kept.push_back(f);
    manager.InvalidateResults();
    return kept;
}

} // namespace vel
