// What the layout, painting and export targets share: a document read from outside bytes as a file of
// any format is read (its format detected), and the page count of its whole layout, the road every
// other road's pages must agree with.
#pragma once

#include "FuzzEngine.h"
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/Memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vel::fuzz {

// Documents of more pages than this are laid out whole only: painting or writing each of their pages
// would spend the run on one input.
inline constexpr int32_t kMaxPagesPainted = 40;

// The bytes read as a file is opened (format detected); null when they are refused.
inline std::unique_ptr<TDoc> LoadForLayout(const uint8_t* data, size_t size)
{
    TMemory block(std::span<const uint8_t>(data, size));
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Source = 1;
    options.Format = 7; // detected
    options.Block = &block;
    if (!LoadDocument(*doc, options, DefaultLoadFlags(*doc)))
        return nullptr;
    return doc;
}

} // namespace vel::fuzz
