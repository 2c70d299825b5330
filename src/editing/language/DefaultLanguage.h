// The document's default language: the language of all inserted text when it is set, changed as an
// undoable step (command dcChangeDefaultLanguage).
#pragma once

#include "editing/executor/TypedCommands.h"
#include "editing/undo/SubOperation.h"

#include <cstdint>

namespace vel {

class TDoc;

// Exchanges the document's default language with the stored one.
class TChangeDefLangOperation final : public TSubOperation {
public:
    TChangeDefLangOperation(TDoc& doc, int32_t language)
        : TSubOperation(doc)
        , Language(language)
    {
    }
    void Undo() override;

    int32_t Language;
};

// The worker of dcChangeDefaultLanguage: nothing when the language is already the default or no
// operation is open; otherwise the change is recorded and the selection stays as it is.
void ChangeDefaultLanguage(TDoc& doc, int32_t language);
// The language inserted text takes: the default language when set, else `fallback`.
int32_t GetInsertLanguage(const TDoc& doc, int32_t fallback);

// The record of dcChangeDefaultLanguage: the new language id.
struct TChangeDefaultLanguageArgs {
    int32_t Language = 0;
};
template <> struct TCommandArgsOf<dcChangeDefaultLanguage> {
    using Type = TChangeDefaultLanguageArgs;
};

void RegisterLanguageCommands();

} // namespace vel
