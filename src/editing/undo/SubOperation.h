// TSubOperation: one reversible step of a document change. A step records what it needs, performs the
// change, and can take it back and perform it again; most steps keep the state they replaced and
// exchange it with the document's, so that one routine serves as Undo and as Redo. Steps are
// collected by the open TOperation; each step class lives with the work that creates it.
#pragma once

#include <cstddef>
#include <memory>

namespace vel {

class TDoc;

class TSubOperation {
public:
    explicit TSubOperation(TDoc& doc)
        : Doc(doc)
    {
    }
    virtual ~TSubOperation() = default;
    TSubOperation(const TSubOperation&) = delete;
    TSubOperation& operator=(const TSubOperation&) = delete;

    // Takes the step back (an exchanging step exchanges its stored state with the document's).
    virtual void Undo() = 0;
    // Performs the step again; for exchanging steps the same as Undo.
    virtual void Redo() { Undo(); }
    // The memory the step keeps, for the bound on the undo history.
    virtual size_t MemoryUse() const { return kBaseMemoryUse; }

    TDoc& Doc;

protected:
    // What a step without stored data counts: the object and its place in the operation.
    static constexpr size_t kBaseMemoryUse = 64;
};

// Performs the step (its Redo) and hands it to the document's current operation, which then owns it;
// when nothing records (no operation open, or recording suspended) the step is freed at once.
void ExecuteStep(std::unique_ptr<TSubOperation> step);

} // namespace vel
