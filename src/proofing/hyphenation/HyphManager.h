// THyphManager: the program's one holder of the hyphenation data of every language asked for. A
// language's patterns come from the ".hyph" file named like its spellchecker's settings file (the
// user's own in the spelling folder, else the shipped one); its exceptions from the settings section
// "Hyphenation", one key per language id whose value is the hyphenated forms joined by "||".
#pragma once

#include "proofing/hyphenation/HyphPatterns.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TSettingsStorage;

class THyphManager {
public:
    // The data of the language's spelling variant, loaded on first use; never null.
    TLangHyphData& GetLangData(int32_t language);
    // Whether the language has patterns or exceptions (loading it).
    bool HasData(int32_t language) { return GetLangData(language).HasData(); }
    std::vector<int32_t> Hyphenate(std::u16string_view word, int32_t language);

    // Writes the section "Hyphenation" into `store` (a save of all settings): every language with
    // exceptions, those not used in this run as the settings file held them.
    void SaveExceptions(TSettingsStorage& store);
    // Forgets every loaded language (tests; a changed spelling folder).
    void Clear();

private:
    std::unique_ptr<TLangHyphData> Load(int32_t variant);

    std::map<int32_t, std::unique_ptr<TLangHyphData>> records_;
    std::vector<int32_t> withoutData_;
};

THyphManager& HyphManager();

// The ".hyph" file of a language, empty when it has none.
std::filesystem::path HyphenationFileName(int32_t language);
// The folder of the shipped pattern files.
std::filesystem::path ShippedHyphenationFolder();

} // namespace vel
