#include "proofing/autocorrect/LangOptions.h"

#include "document/model/CharFormat.h"
#include "services/Engine.h"
#include "services/languages/LanguageIds.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsStorage.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vel {

namespace {

constexpr uint8_t kDefaultFlags2 = 31;

// The blanks both built-in sets hold: the control characters 2-9, 11 and 12, the spaces and the
// zero-width and no-break spaces.
void AddBlanks(std::vector<char16_t>& set)
{
    for (char16_t c = 2; c <= 9; ++c)
        set.push_back(c);
    for (const char16_t c : { u'\x0B', u'\x0C', u' ', u'\u00A0', u'\u1680', u'\u2011', u'\u202F', u'\u205F',
             u'\u3000', u'\uFEFF' })
        set.push_back(c);
    for (char16_t c = 0x2000; c <= 0x200B; ++c)
        set.push_back(c);
}

// The characters whose spacing the user may change (the editable part of the punctuation set).
bool IsEditable(char16_t c)
{
    static const std::u16string punctuation
        = u"!#$%()*+,-./:;<=>?@[\\]^_{|}~\u00A1\u00A3\u00A9\u00AB\u00AE\u00B0"
          u"\u00BB\u00BF\u2011\u2013\u2014\u201C\u201D\u201E\u2026\u20AC\u2122";
    return c >= 0x20 && c != u' ' && c != u'"' && punctuation.find(c) != std::u16string::npos;
}

// The set with the membership of each editable character of the stored text turned over.
TCharSet ToggleStored(const TCharSet& builtIn, const std::u16string& stored)
{
    std::vector<char16_t> codes(builtIn.Codes().begin(), builtIn.Codes().end());
    for (const char16_t c : stored) {
        if (!IsEditable(c))
            continue;
        const auto it = std::find(codes.begin(), codes.end(), c);
        if (it != codes.end())
            codes.erase(it);
        else
            codes.push_back(c);
    }
    return TCharSet(std::move(codes));
}

std::map<int32_t, std::unique_ptr<TAutocorrectLangOptions>>& Records()
{
    static std::map<int32_t, std::unique_ptr<TAutocorrectLangOptions>> records;
    return records;
}

void ClearRecords()
{
    Records().clear();
}

} // namespace

VEL_ENGINE_UNIT(
    static_cast<TEngineUnitOrder>(1600), "AutoCorrect language options", ClearRecords, ClearRecords);

TCharSet BuiltInSpacingSet(bool right, int32_t primaryLanguage)
{
    const bool french = primaryLanguage == plFrench && DefaultLanguageId() != kLanguageFrenchCanada;
    std::vector<char16_t> set;
    AddBlanks(set);
    if (!right) {
        for (const char16_t c :
            std::u16string_view(u"#(*+-/@[^_{~\u00A1\u00A3\u00B0\u00BF\u201C\u201E\u20AC"))
            set.push_back(c);
        if (!french)
            for (const char16_t c : { u'$', u'\u00AB' })
                set.push_back(c);
    } else {
        set.push_back(16);
        for (const char16_t c : std::u16string_view(u")*+,-./@]^_}~\u201D"))
            set.push_back(c);
        if (!french)
            for (const char16_t c : std::u16string_view(u"!%:;?\u00B0\u00BB"))
                set.push_back(c);
        else
            set.push_back(u'\u2026');
    }
    return TCharSet(std::move(set));
}

TAutocorrectLangOptions::TAutocorrectLangOptions(int32_t primaryLanguage)
    : Language(primaryLanguage)
{
    TSettingsStorage& store = SettingsStorage();
    store.OpenSection("Autocorrect\\" + std::to_string(primaryLanguage));
    Flags2 = uint8_t(store.ReadInt("Flags2", 0, 255, kDefaultFlags2));
    const int32_t quotes = primaryLanguage == plGerman ? 2 : primaryLanguage == plFrench ? 1 : 0;
    QuoteStyle = uint8_t(store.ReadInt("Quotes", 0, 3, quotes));
    SL = ToggleStored(BuiltInSpacingSet(false, primaryLanguage), store.ReadWideStr("SL"));
    SR = ToggleStored(BuiltInSpacingSet(true, primaryLanguage), store.ReadWideStr("SR"));
}

TAutocorrectSpellLists ReadAutocorrectSpellLists(int32_t language)
{
    TAutocorrectSpellLists lists;
    const int32_t primary = language & 0x3FF;
    TSettingsStorage& store = SettingsStorage();
    store.OpenSection("Autocorrect\\" + std::to_string(primary));
    auto items = [&](std::string_view key) {
        std::vector<std::u16string> out;
        const std::u16string value = store.ReadWideStr(key);
        size_t start = 0;
        while (start < value.size()) {
            size_t end = value.find(u"||", start);
            if (end == std::u16string::npos)
                end = value.size();
            std::u16string item = value.substr(start, end - start);
            if (!item.empty() && item[0] != u'\t')
                out.push_back(std::move(item));
            start = end + 2;
        }
        return out;
    };
    for (const char* key : { "CapSentEx", "OtherEx" })
        for (std::u16string& item : items(key))
            lists.Exceptions.push_back(std::move(item));
    for (const std::u16string& item : items("RplcTxt")) {
        const size_t tab = item.find(u'\t');
        if (tab != std::u16string::npos)
            lists.Replacements.emplace_back(item.substr(0, tab), item.substr(tab + 1));
    }
    return lists;
}

bool TAutocorrectLangOptions::IsOpeningQuote(char16_t c) const
{
    switch (c) {
    case u'\u201E':
        return true;
    case u'\u201C':
        return QuoteStyle != 2;
    case u'\u00BB':
        return QuoteStyle == 3;
    case u'\u00AB':
        return QuoteStyle != 3;
    default:
        return false;
    }
}

const TAutocorrectLangOptions& AutocorrectLangOptions(int32_t language)
{
    const int32_t primary = PrimaryLanguage(language);
    auto& records = Records();
    auto it = records.find(primary);
    if (it == records.end())
        it = records.emplace(primary, std::make_unique<TAutocorrectLangOptions>(primary)).first;
    return *it->second;
}

} // namespace vel
