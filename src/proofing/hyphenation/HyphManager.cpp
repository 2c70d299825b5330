/*
 * Keeps one set of hyphenation data per spelling variant and answers break-point queries from it.
 * A query maps its language to the variant and looks that up in the record map; on a miss it loads
 * the patterns from disk and then the user's exceptions from the settings. From then on the loaded
 * record, not the settings, decides which exceptions a save writes for that variant.
 */
#include "proofing/hyphenation/HyphManager.h"

#include "proofing/spelling/DictionaryDownload.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/spelling/Spellchecker.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "services/settings/SettingsStorage.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#ifndef VEL_HYPHENATION_BUILD_DIR
#define VEL_HYPHENATION_BUILD_DIR ""
#endif

namespace vel {

namespace {

constexpr const char* kSection = "Hyphenation";
// Pattern files are plain text of a few megabytes at most; anything far larger is not one.
constexpr std::uintmax_t kMaxPatternFileSize = 64u << 20;

// Every language id whose exceptions a settings file may hold: the sublanguages that matter for the
// primary languages with several spelling variants, the first for all others.
std::vector<int32_t> StoredLanguageIds()
{
    // The sublanguage sits above the ten bits of the primary language: primary 9 gives 1 << 10 | 9
    // = 1033 and 2 << 10 | 9 = 2057.
    std::vector<int32_t> out;
    for (int32_t primary = 0; primary <= 146; ++primary) {
        int32_t last = 1;
        int32_t first = 1;
        if (primary == 9 || primary == 20 || primary == 22 || primary == 60)
            last = 2;
        else if (primary == 26)
            last = 3;
        for (int32_t sub = first; sub <= last; ++sub)
            out.push_back(sub << 10 | primary);
    }
    return out;
}

std::u16string StoredExceptions(TSettingsStorage& store, int32_t language)
{
    store.OpenSection(kSection);
    return store.ReadWideStr(std::to_string(language));
}

} // namespace

std::filesystem::path ShippedHyphenationFolder()
{
    std::error_code ec;
    const std::filesystem::path installed = GetAppFolder(afCommonData) / "Hyphenation";
    if (std::filesystem::is_directory(installed, ec))
        return installed;
    return VEL_HYPHENATION_BUILD_DIR;
}

std::filesystem::path HyphenationFileName(int32_t language)
{
    TSpellcheckManager& manager = SpellcheckManager();
    std::vector<std::string> names;
    for (const auto& checker : manager.Checkers())
        if (checker->Ready() && SpellingVariant(checker->Language()) == SpellingVariant(language))
            names.push_back(checker->SettingsFile().stem().string() + ".hyph");
    // Every English variant without patterns of its own uses the American ones.
    if ((language & 0x3FF) == 9)
        names.push_back("English (American).hyph");
    std::error_code ec;
    // With the name as the outer loop, a variant's own file in either folder wins over the
    // American fallback. An empty folder is skipped because joining a name to it would give a path
    // relative to the working directory.
    for (const std::string& name : names)
        for (const std::filesystem::path& folder : { manager.SpellingFolder(), ShippedHyphenationFolder() })
            if (!folder.empty() && std::filesystem::is_regular_file(folder / name, ec))
                return folder / name;
    return {};
}

std::unique_ptr<TLangHyphData> THyphManager::Load(int32_t variant)
{
    auto data = std::make_unique<TLangHyphData>(variant);
    const std::filesystem::path file = HyphenationFileName(variant);
    std::error_code ec;
    // A file that is not found, cannot be sized or is too large leaves the record without
    // patterns; its exceptions are still loaded below.
    const std::uintmax_t size = file.empty() ? 0 : std::filesystem::file_size(file, ec);
    if (!file.empty() && !ec && size <= kMaxPatternFileSize) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        data->LoadPatterns(bytes.str());
    }
    // A language a dictionary can be had for, but without patterns here, is remembered for the
    // dictionary offers.
    if (!data->HasPatterns() && DictionaryDownloadIndex(variant) >= 0
        && std::find(withoutData_.begin(), withoutData_.end(), variant) == withoutData_.end())
        withoutData_.push_back(variant);
    data->SetExceptionForms(SplitExceptionForms(StoredExceptions(SettingsStorage(), variant)));
    return data;
}

TLangHyphData& THyphManager::GetLangData(int32_t language)
{
    const int32_t variant = SpellingVariant(language);
    // Records are held by pointer in the map, so a returned reference stays valid while other
    // languages load, until Clear.
    std::unique_ptr<TLangHyphData>& slot = records_[variant];
    if (!slot)
        slot = Load(variant);
    return *slot;
}

std::vector<int32_t> THyphManager::Hyphenate(std::u16string_view word, int32_t language)
{
    // A word over 48 UTF-16 units gets no break points, and its language is not loaded for it.
    if (word.empty() || word.size() > 48)
        return {};
    return GetLangData(language).GetHyphenationPoints(word);
}

void THyphManager::SaveExceptions(TSettingsStorage& store)
{
    auto* out = dynamic_cast<TIniFile*>(&store);
    if (out && !out->Writing())
        return;
    // Languages not used in this run keep what the settings file held for them.
    TSettingsStorage& read = SettingsStorage();
    // All values are gathered before the section is opened for writing. A variant with a record is
    // skipped here even if its exceptions are now empty, so that exceptions the user removed are
    // not copied back from the old settings.
    std::map<int32_t, std::u16string> values;
    if (&read != &store)
        for (int32_t id : StoredLanguageIds())
            if (!records_.count(SpellingVariant(id)))
                if (std::u16string stored = StoredExceptions(read, id); !stored.empty())
                    values[id] = std::move(stored);
    for (const auto& [id, data] : records_)
        if (!data->ExceptionForms.empty())
            values[id] = JoinExceptionForms(data->ExceptionForms);
    store.OpenSection(kSection);
    for (const auto& [id, value] : values)
        store.WriteWideStr(std::to_string(id), value);
}

void THyphManager::Clear()
{
    // This also drops exceptions changed in memory but not yet saved, and ends the life of every
    // reference GetLangData has returned.
    records_.clear();
    withoutData_.clear();
}

THyphManager& HyphManager()
{
    static THyphManager manager;
    return manager;
}

} // namespace vel
