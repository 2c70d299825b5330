/*
 * Keeps the recent languages as one list that is filled on first use. The first read loads it from
 * the settings, later additions change only memory, and SaveLanguageHistory writes it into the
 * store it is given. An unset optional means not read yet, while an empty list is a real, cleared
 * history. SetSelectionLanguage formats the document and does not itself add to the list.
 */
#include "editing/language/LanguageHistory.h"

#include "document/doc/Doc.h"
#include "document/model/CharFormat.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/formatting/FormatFontStep.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/spelling/Spellchecker.h"
#include "services/languages/LanguageIds.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsStorage.h"

#include <algorithm>
#include <optional>
#include <string>

namespace vel {

namespace {

constexpr const char* kSection = "LangHistory";
constexpr int32_t kNotSet = int32_t(0x80000000u);

std::optional<std::vector<int32_t>>& History()
{
    static std::optional<std::vector<int32_t>> history;
    return history;
}

bool Offerable(int32_t language)
{
    return language != kLanguageNone && language != 0 && language != kNotSet;
}

void PutFirst(std::vector<int32_t>& list, int32_t language)
{
    // Erasing first means a repeated language moves instead of appearing twice, and one that is
    // not offerable ends up removed: with 1031, 1033, 1036 stored, putting 1036 first gives 1036,
    // 1031, 1033.
    std::erase(list, language);
    if (!Offerable(language))
        return;
    list.insert(list.begin(), language);
    if (list.size() > kMaxRecentLanguages)
        list.resize(kMaxRecentLanguages);
}

std::vector<int32_t> ReadHistory()
{
    std::vector<int32_t> list;
    TSettingsStorage& store = SettingsStorage();
    store.OpenSection(kSection);
    // The default of -1 lies below every stored count, so it tells a history never written from
    // one saved empty, which stays empty.
    const int32_t count = store.ReadInt("Count", 0, int32_t(kMaxRecentLanguages), -1);
    if (count < 0) {
        // Never kept: what the user is most likely to write in.
        list.push_back(SystemLanguageId());
        for (const auto& checker : SpellcheckManager().Checkers())
            if (Offerable(checker->Language()) && std::ranges::find(list, checker->Language()) == list.end()
                && list.size() < kMaxRecentLanguages)
                list.push_back(checker->Language());
        return list;
    }
    // From the oldest to the newest, so that "A" ends up first.
    for (int32_t i = count - 1; i >= 0; --i)
        PutFirst(list, store.ReadInt(std::string(1, char('A' + i)), 0, 0xFFFF, SystemLanguageId()));
    return list;
}

void WriteHistory(TSettingsStorage& store, const std::vector<int32_t>& list)
{
    store.OpenSection(kSection);
    store.WriteInt("Count", int32_t(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        store.WriteInt(std::string(1, char('A' + i)), list[i]);
}

} // namespace

const std::vector<int32_t>& RecentLanguages()
{
    if (!History())
        History() = ReadHistory();
    return *History();
}

void AddRecentLanguage(int32_t language)
{
    // Called for its loading: without it History() could still be unset, and PutFirst would have
    // no list to work on.
    RecentLanguages();
    PutFirst(*History(), language);
}

void ClearLanguageHistory()
{
    // An empty list rather than an unset one, so the next use does not read the old entries back.
    History() = std::vector<int32_t> {};
}

void SaveLanguageHistory(TSettingsStorage& store)
{
    WriteHistory(store, RecentLanguages());
}

void ResetLanguageHistory()
{
    History().reset();
}

void SetSelectionLanguage(TDoc& doc, int32_t language)
{
    if (language == kNotSet || language == 0)
        return;
    TCharFormat format = UnsetCharFormat();
    format[csLanguage] = language;
    ExecuteCommand<dcFormatCharacters>(doc, { .Format = &format });
}

} // namespace vel
