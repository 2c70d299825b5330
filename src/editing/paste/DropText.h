// A selection dragged inside its window and dropped: the text is copied there, or moved (the
// source deleted), as one command through the rich-text copy the clipboard uses, so that the
// dropped text keeps its formats, fields and pictures.
#pragma once

#include "document/model/TextPos.h"
#include "editing/executor/TypedCommands.h"

namespace vel {

class TDoc;

struct TDropTextRequest {
    TTextRange Source {};
    TTextPos Target {};
    bool Move = true;
};

// The worker of dcDropText. A move onto the source itself does nothing.
void DropText(TDoc& doc, const TDropTextRequest& request);

// The record of dcDropText.
struct TDropTextArgs {
    const TDropTextRequest* Request = nullptr;
};
template <> struct TCommandArgsOf<dcDropText> {
    using Type = TDropTextArgs;
};

void RegisterDropTextCommand();

} // namespace vel
