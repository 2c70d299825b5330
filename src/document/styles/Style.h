// TStyle: one named style of a document's style sheet. A style stores only what it sets itself; the
// formats in force are computed by walking its based-on chain over the program's default records.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"

#include <cstdint>
#include <string>

namespace vel {

class TStyleList;

// Flags of TStyle::GetEffectiveFormat.
enum TEffectiveFormatFlags : unsigned {
    efStartUnset = 1, // start from all-unset records instead of the default ones
    efKeepLanguage = 2, // keep the language slot
    efListIndents = 4, // take the indents from the style's list level when it carries a list
};

class TStyle {
public:
    explicit TStyle(TStyleList* owner = nullptr);
    TStyle(const TStyle&) = delete;
    TStyle& operator=(const TStyle&) = delete;

    // Copies BuiltInId, BasedOn, NextStyle, Name, DisplayName, HotKey and the two formats; nothing else.
    void Assign(const TStyle& source);

    // The effective records (either may be null). The chain walk stops at a cycle or at an index
    // outside the owner, so a damaged sheet from a file still resolves.
    void GetEffectiveFormat(TCharFormat* charOut, TParFormat* parOut, unsigned flags = 0) const;

    // The description shown in style lists and dialogs, UTF-8.
    std::string Describe(bool withBasedOnName) const;

    bool IsHeading() const { return BuiltInId >= 1 && BuiltInId <= 9; }
    bool HasList() const;
    // Built-in styles whose names the RTF writer writes in lower case.
    bool IsLowerCaseBuiltIn() const;

    TStyleList* Owner = nullptr;
    int32_t SourceNumber = -1;
    int32_t BuiltInId = -1;
    std::u16string Name;
    std::u16string DisplayName;
    int32_t BasedOn = -1;
    int32_t NextStyle = -1;
    uint32_t HotKey = 0;
    int32_t NewIndex = -1;
    int32_t Changed = 0;
    std::string SourceKey;
    std::string SourceBasedOnKey;
    std::string SourceNextKey;
    std::u16string SourceMasterPage;
    int32_t AltSourceNumber = -1;
    uint8_t WriterAdded = 0;
    TCharFormat CharFormat;
    TParFormat ParFormat;
    TCharFormat OwnCharFormat;
    TParFormat OwnParFormat;
    int32_t CopiedFromIndex = -1;
};

// Applies one paragraph record over another. The two indents are merged so that the leftmost edge of
// the paragraph stays where the source puts it: a source that sets only the first-line indent moves
// the body indent, one that sets only the left indent keeps the hanging amount.
void MergeParFormat(TParFormat& target, const TParFormat& source);

} // namespace vel
