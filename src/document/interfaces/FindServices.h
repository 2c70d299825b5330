// What the model needs of the find subsystem and the side panels.
#pragma once

#include <string>

namespace vel {

class TDoc;

class IFindService {
public:
    virtual ~IFindService() = default;
    // Stops highlighting the other occurrences of the selected word.
    virtual void CancelSameWordHighlight(TDoc& doc) = 0;
    // Makes a text usable as a bookmark name in place; true when anything changed.
    virtual bool MakeValidBookmarkName(std::u16string& text) = 0;
};

} // namespace vel
