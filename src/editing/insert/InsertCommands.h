// The insert commands that are not typing: page-number settings for the selected sections and a file
// inserted at the caret.
#pragma once

#include "document/interfaces/ImportServices.h"
#include "editing/executor/TypedCommands.h"

#include <cstdint>
#include <filesystem>

namespace vel {

class TDoc;

// The page-number record of the page-number command: the number format and the first number (-1
// continues the previous section's numbering).
struct TPageNumbers {
    uint8_t Format = 0;
    uint8_t Reserved[3] {};
    int32_t Start = -1;
};
static_assert(sizeof(TPageNumbers) == 8);

// The worker of dcSetPageNumbers: the sections of the selection (or the caret's) take the record.
void SetPageNumbers(TDoc& doc, const TPageNumbers& numbers);
// Pastes a file at the caret (a picture file as a picture) as one command.
void InsertFile(TDoc& doc, const std::filesystem::path& file, int32_t format = dfDetect);

// The record of dcSetPageNumbers.
struct TSetPageNumbersArgs {
    const TPageNumbers* Numbers = nullptr;
};
template <> struct TCommandArgsOf<dcSetPageNumbers> {
    using Type = TSetPageNumbersArgs;
};

void RegisterInsertCommands();

} // namespace vel
