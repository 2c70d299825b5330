// The document's hyphenation options as an exchanging step (command dcChangeHyphOptions).
#pragma once

#include "editing/executor/TypedCommands.h"
#include "editing/undo/SubOperation.h"

#include <cstdint>

namespace vel {

class TDoc;

// Automatic hyphenation, hyphenation of capitals, the hyphenation zone (twips) and the limit of
// consecutive hyphenated lines (0: none): 12 bytes.
struct THyphenationOptions {
    uint8_t Automatic = 0;
    uint8_t Capitals = 1;
    uint8_t Reserved[2] {};
    int32_t Zone = 360;
    int32_t ConsecutiveLimit = 0;
};
static_assert(sizeof(THyphenationOptions) == 12);

THyphenationOptions HyphenationOptionsOf(const TDoc& doc);

class TChangeHyphOptionsOperation final : public TSubOperation {
public:
    TChangeHyphOptionsOperation(TDoc& doc, const THyphenationOptions& options)
        : TSubOperation(doc)
        , Options(options)
    {
    }
    void Undo() override;

    THyphenationOptions Options;
};

// The record of dcChangeHyphOptions.
struct TChangeHyphOptionsArgs {
    const THyphenationOptions* Options = nullptr;
};
template <> struct TCommandArgsOf<dcChangeHyphOptions> {
    using Type = TChangeHyphOptionsArgs;
};

void RegisterHyphenationCommands();

} // namespace vel
