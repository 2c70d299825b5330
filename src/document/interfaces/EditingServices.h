// What the document asks of the editing engine above it: an engine service
// (services/EngineServices.h) that the editing layer implements.
#pragma once

#include <cstdint>

namespace vel {

class TDoc;
struct TTextRange;

class IListNumbering {
public:
    virtual ~IListNumbering() = default;
    // Gives every listed paragraph of the document its number and label again.
    virtual void RenumberLists(TDoc& doc) = 0;
};

// The command executor as the document tells it of its end. Commands themselves run through
// ExecuteCommand<code>(doc, record) of the editing engine, which the document does not call.
class ICommandExecutor {
public:
    virtual ~ICommandExecutor() = default;
    // The document is being freed: the editing engine drops what it keeps about it.
    virtual void DocumentFreed(const TDoc& doc) = 0;
};

// The fields of a header or footer as the layout and the painters need them for one page.
class IPageFieldService {
public:
    virtual ~IPageFieldService() = default;
    // Evaluates the fields of a header or footer range for the page of that index (its page number,
    // the page count, its chapter), recording no undo step.
    virtual void UpdatePageFields(TDoc& doc, int32_t pageIndex, const TTextRange& range) = 0;
};

} // namespace vel
