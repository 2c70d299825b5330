// Language packs and other bundles of named files read straight from a zip archive.
#pragma once

#include "containers/zip/ZipReader.h"
#include "services/texts/LanguagePack.h"

namespace vel {

class TZipPackSource final : public ILanguagePackSource {
public:
    explicit TZipPackSource(std::unique_ptr<TUnpackedZip> zip)
        : zip_(std::move(zip))
    {
    }
    // Names are compared exactly first, then without regard to ASCII case, as packs made on other
    // systems may differ in case.
    bool ReadEntry(std::string_view name, std::string& bytes) override;
    std::vector<std::string> ListEntries() override;

private:
    std::unique_ptr<TUnpackedZip> zip_;
};

// Null when the file is not a zip with at least one readable entry.
std::unique_ptr<ILanguagePackSource> OpenZipLanguagePack(const fs::path& packFile);

// The language-pack opener of the program: packs are zip files.
class TZipLanguagePackOpener final : public ILanguagePackOpener {
public:
    std::unique_ptr<ILanguagePackSource> OpenPack(const fs::path& packFile) override
    {
        return OpenZipLanguagePack(packFile);
    }
};

} // namespace vel
