// Helpers of the export tests: small documents built in code and saving them to memory or a file.
#pragma once

#include "document/doc/Doc.h"
#include "document/pictures/Shape.h"
#include "formats/export/save/DocSave.h"
#include "platform/Memory.h"
#include "support/DocBuilder.h"

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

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

// A character format with only the given slots set.
TCharFormat Format(std::initializer_list<std::pair<int, int32_t>> slots);

// A document built in code and fragments its output must (or must not) hold.
struct TBodyCase {
    const char* name;
    std::function<void(TDoc&)> build;
    std::vector<std::string> present;
    std::vector<std::string> absent;
};

// "a", a footnote reference (automatic number, no format codes of its own), "b"; the note text
// "note" in the footnote story. Answers the reference mark.
TField* AddFootnote(TDoc& doc);
// "body" in the main text, "head" as the header of the first section.
void AddSectionHeader(TDoc& doc);

// A picture shape of the document with the given bytes, shown at the given size in twips.
TShape* NewPicture(
    TDoc& doc, const std::vector<uint8_t>& bytes, TPictureKind kind, int32_t width, int32_t height);
// A floating shape anchored in the paragraph (a shape-anchor mark around nothing).
void AppendAnchor(TDoc& doc, TPar& par, const TShape& shape);

} // namespace vel::test
