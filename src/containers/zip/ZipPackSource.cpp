/*
 * Serves a language pack from an open zip archive that the source owns. OpenZipLanguagePack opens
 * the archive and hands it to a TZipPackSource, which looks names up in the archive's listing and
 * inflates an entry when it is asked for.
 */
#include "containers/zip/ZipPackSource.h"

namespace vel {

namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

bool TZipPackSource::ReadEntry(std::string_view name, std::string& bytes)
{
    const std::string normal = NormalizePackEntryName(name);
    if (normal.empty())
        return false;
    const TZipEntry* entry = zip_->Find(zip_->KeyOf(normal));
    // Runs only when the exact lookup found nothing, and stops at the first match in listing
    // order.
    for (int i = 0; !entry && i < zip_->Count(); ++i)
        if (EqualsIgnoringAsciiCase(zip_->Entry(i).name, normal))
            entry = &zip_->Entry(i);
    if (!entry)
        return false;
    std::vector<uint8_t> data;
    if (!zip_->ReadEntry(*entry, data))
        return false;
    bytes.assign(data.begin(), data.end());
    return true;
}

std::vector<std::string> TZipPackSource::ListEntries()
{
    std::vector<std::string> names;
    for (int i = 0; i < zip_->Count(); ++i)
        names.push_back(zip_->Entry(i).name);
    return names;
}

std::unique_ptr<ILanguagePackSource> OpenZipLanguagePack(const fs::path& packFile)
{
    auto zip = TUnpackedZip::OpenFile(packFile, {});
    // A file that opens but is no zip still gives an object, with an empty listing, so the count
    // has to be checked too.
    if (!zip || zip->Count() == 0)
        return nullptr;
    return std::make_unique<TZipPackSource>(std::move(zip));
}

} // namespace vel
