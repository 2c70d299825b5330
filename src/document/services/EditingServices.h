// What the document asks of the editing engine above it: an engine service
// (services/EngineServices.h) that the editing layer implements.
#pragma once

namespace vel {

class TDoc;

class IListNumbering {
public:
    virtual ~IListNumbering() = default;
    // Gives every listed paragraph of the document its number and label again.
    virtual void RenumberLists(TDoc& doc) = 0;
};

} // namespace vel
