// Steps of the list commands: the character format of one level of a list, and a whole list
// definition, each exchanged with a stored copy.
#pragma once

#include "document/lists/AutoList.h"
#include "document/model/CharFormat.h"
#include "editing/undo/SubOperation.h"

#include <memory>

namespace vel {

class TDoc;

class TFormatListLevelOperation final : public TSubOperation {
public:
    TFormatListLevelOperation(TDoc& doc, TAutoList* list, int32_t level, const TCharFormat& format)
        : TSubOperation(doc)
        , List(list)
        , Level(level)
        , Format(format)
    {
    }
    void Undo() override;

    TAutoList* List;
    int32_t Level;
    TCharFormat Format;
};

class TFormatAutoListOperation final : public TSubOperation {
public:
    TFormatAutoListOperation(TDoc& doc, TAutoList* list, std::unique_ptr<TAutoList> definition)
        : TSubOperation(doc)
        , List(list)
        , Definition(std::move(definition))
    {
    }
    void Undo() override;
    size_t MemoryUse() const override { return kBaseMemoryUse + sizeof(TAutoList); }

    TAutoList* List;
    std::unique_ptr<TAutoList> Definition;
};

// The list commands of the executor (editing/lists/ListCommands).
void RegisterListCommands();

} // namespace vel
