// What the layout, painting and export targets share: a document read from outside bytes as a file of
// any format is read (its format detected), and the page count of its whole layout, the road every
// other road's pages must agree with.
#pragma once

#include "FuzzEngine.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace vel::fuzz {

// Documents of more pages than this are laid out whole only: painting or writing each of their pages
// would spend the run on one input.
inline constexpr int32_t kMaxPagesPainted = 40;

// The bytes read as a file is opened (its format detected, which reading a memory block does not do):
// they are written to a file of this process first, named as a web page when they begin with a tag
// (web pages are known by their names). Null when the file is refused.
inline std::unique_ptr<TDoc> LoadForLayout(const uint8_t* data, size_t size)
{
    size_t first = 0;
    while (first < size
        && (data[first] == ' ' || data[first] == '\n' || data[first] == '\r' || data[first] == '\t'))
        ++first;
    const bool page = first < size && data[first] == '<';
    const std::filesystem::path file = std::filesystem::temp_directory_path()
        / ("velmoria-fuzz-" + std::to_string(::getpid()) + (page ? ".html" : ".input"));
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!out)
            return nullptr;
    }
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7; // detected
    options.FileName = file;
    const bool loaded = LoadDocument(*doc, options, DefaultLoadFlags(*doc));
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return loaded ? std::move(doc) : nullptr;
}

} // namespace vel::fuzz
