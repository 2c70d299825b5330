// The built-in AutoCorrect word lists (generated from resources/autocorrect by velacgen): each list's
// name ("RplcTxt_9", "OtherEx_Def"...), its stored bytes and whether they are zlib-compressed.
#pragma once

#include <cstddef>

namespace vel::res {

struct TAutocorrectListResource {
    const char* Name;
    const unsigned char* Data;
    size_t Size;
    bool Compressed;
};

extern const TAutocorrectListResource kAutocorrectLists[];
extern const size_t kAutocorrectListCount;

} // namespace vel::res
