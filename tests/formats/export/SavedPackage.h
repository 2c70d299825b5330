// Reading back a package the DOCX writer made: the package's entries with the program's own zip reader,
// each part as its XML text.
#pragma once

#include "containers/zip/ZipReader.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vel::test {

class TSavedPackage {
public:
    // The bytes of a saved package (kept for the reader's lifetime).
    explicit TSavedPackage(std::string bytes)
        : bytes_(std::make_unique<std::string>(std::move(bytes)))
        , zip_(std::make_unique<TUnpackedZip>(
              std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes_->data()), bytes_->size()), ""))
    {
    }

    // Entry names in archive order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < zip_->Count(); ++i)
            names.push_back(zip_->Entry(i).name);
        return names;
    }
    bool Has(std::string_view name) const
    {
        for (int i = 0; i < zip_->Count(); ++i)
            if (zip_->Entry(i).name == name)
                return true;
        return false;
    }
    // The bytes of an entry ("" when there is none).
    std::string Part(std::string_view name) const
    {
        for (int i = 0; i < zip_->Count(); ++i) {
            if (zip_->Entry(i).name != name)
                continue;
            std::vector<uint8_t> out;
            if (!zip_->ReadEntry(zip_->Entry(i), out))
                return {};
            return std::string(out.begin(), out.end());
        }
        return {};
    }
    bool Empty() const { return zip_->Count() == 0; }

private:
    std::unique_ptr<std::string> bytes_;
    std::unique_ptr<TUnpackedZip> zip_;
};

// How often a text occurs in another.
inline size_t CountOf(std::string_view text, std::string_view what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

} // namespace vel::test
