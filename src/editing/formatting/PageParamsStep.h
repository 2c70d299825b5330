// Page setup as an exchanging step (command dcChangePageSettings): each section's 112-byte page
// settings are exchanged with a stored record, and the page geometry and the zoom follow.
#pragma once

#include "document/model/TextPos.h"
#include "document/pages/PageParams.h"
#include "editing/executor/TypedCommands.h"
#include "editing/undo/SubOperation.h"

#include <vector>

namespace vel {

class TDoc;
class TSection;

class TChangePageParamsOperation final : public TSubOperation {
public:
    explicit TChangePageParamsOperation(TDoc& doc)
        : TSubOperation(doc)
    {
    }
    void Undo() override;
    size_t MemoryUse() const override { return kBaseMemoryUse + Records.size() * sizeof(TPageParams); }

    std::vector<TSection*> Sections;
    std::vector<TPageParams> Records; // one per section: the settings to put in
};

// The worker of dcChangePageSettings: the set fields of `settings` (0x80000000 and 0x80 keep a value)
// given to every section of the range (of the selection, else of the caret).
void ChangePageSettings(TDoc& doc, const TPageParams& settings, const TTextRange* range);
// A request that keeps every value: set the fields to change, then run dcChangePageSettings.
TPageParams UnsetPageParams();
// The change the Page Settings dialog makes: the fields it edits (an unset one keeps each section's
// own), the derived pixel fields left to the sections.
TPageParams PageSetupChange(const TPageParams& setup);

// The record of dcChangePageSettings: the settings to give (unset fields keep their values) and the
// range whose sections take them (null: the selection's, else the caret's).
struct TChangePageSettingsArgs {
    const TPageParams* Settings = nullptr;
    const TTextRange* Range = nullptr;
};
template <> struct TCommandArgsOf<dcChangePageSettings> {
    using Type = TChangePageSettingsArgs;
};

void RegisterPageCommands();

} // namespace vel
