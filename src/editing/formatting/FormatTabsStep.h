// Tab settings as a step (command dcFormatTabs): the document's default tab width is exchanged, and
// the first application gives the paragraphs their tab table through a nested operation that later
// applications redo (its paragraph steps exchange, so each application toggles).
#pragma once

#include "document/model/CompoundFragment.h"
#include "editing/executor/TypedCommands.h"
#include "editing/undo/SubOperation.h"

#include <cstdint>
#include <memory>

namespace vel {

class TDoc;
class TOperation;

class TFormatTabsOperation final : public TSubOperation {
public:
    TFormatTabsOperation(TDoc& doc, int32_t defaultTabWidth, int32_t tabIndex, TFragmentPtr pars);
    ~TFormatTabsOperation() override;
    void Undo() override;
    size_t MemoryUse() const override;

    int32_t Tabs; // the default tab width to exchange
    int32_t TabIndex; // the tab table the paragraphs get; kUnset32 keeps theirs
    TFragmentPtr Pars;
    std::unique_ptr<TOperation> Nested;
    int32_t Count = 0;
};

// The worker of dcFormatTabs: the default tab width (kUnset32 keeps it) and the tab table of the
// selected paragraphs (kUnset32 keeps theirs).
void FormatTabs(TDoc& doc, int32_t defaultTabWidth, int32_t tabIndex);

// The record of dcFormatTabs, as FormatTabs takes it.
struct TFormatTabsArgs {
    int32_t DefaultTabWidth = 0;
    int32_t TabIndex = 0;
};
template <> struct TCommandArgsOf<dcFormatTabs> {
    using Type = TFormatTabsArgs;
};

void RegisterTabCommands();

} // namespace vel
