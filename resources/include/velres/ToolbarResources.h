// The toolbar image table (command id -> icon) and the program's own toolbar drawings, compiled in.
#pragma once

#include <cstddef>
#include <string_view>

namespace vel::res {

extern const std::string_view kToolbarImagesTable;

struct TOwnIcon {
    const char* name;
    std::string_view svg;
};
extern const TOwnIcon kOwnIcons[];
extern const size_t kOwnIconCount;

} // namespace vel::res
