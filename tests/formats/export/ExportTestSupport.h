// Helpers of the export tests: small documents built in code and saving them to memory or a file.
#pragma once

#include "document/doc/Doc.h"
#include "document/doc/TestDocBuilder.h"
#include "formats/export/save/DocSave.h"
#include "platform/Memory.h"

#include <filesystem>
#include <string>

namespace vel::test {

// A working document whose paragraph list is empty (fill it with TDocBuilder).
std::unique_ptr<TDoc> EmptyDoc();

// Saves the whole main text (or `range`) to memory and returns the bytes.
std::string SaveToMemory(TDoc& doc, int32_t format, int32_t encoding = 0, uint8_t flags = 0,
    const TSaveSettings& settings = {}, const TTextRange* range = nullptr);
// Saves the whole main text to a file; returns the save result.
int SaveToFile(TDoc& doc, const std::filesystem::path& file, int32_t format, int32_t encoding = 0,
    uint8_t flags = 0, const TSaveSettings& settings = {});
std::string ReadAll(const std::filesystem::path& file);

// A paragraph of text runs: appends the codes of `format` (differences from the default) and text.
void AppendRun(TPar& par, const TCharFormat& format, std::u16string_view text);

// The pooled tab table of one stop.
int32_t InternTabStop(int32_t position, uint8_t alignment, uint8_t leader);

} // namespace vel::test
