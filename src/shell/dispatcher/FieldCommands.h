// The field commands with dialogs: Date & Time (3520), Insert field (3630), Modify field (4930), Index
// (5295) and Modify index (5330), New index entry (5300, 5301), Index AutoMark (5303), Insert Page
// Numbers (15750), and the link commands that open addresses (Open hyperlink 4545, Forward 4547).
// The dialogs are asked through IFieldDialogs, which the program's windows install; what they answer
// is applied here to the target document, each command one undo step.
#pragma once

#include "document/fields/FieldInstructions.h"
#include "services/settings/SettingsRecords.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TDoc;

// The Date & Time choices kept between runs of the dialog: the letter case, whether a field is
// inserted, and the last format chosen for each language.
struct TDateTimeMemory {
    int LetterCase = 0;
    bool AsField = false;
    std::map<int32_t, int> LastFormats;
    int LastFormat(int32_t language) const
    {
        const auto it = LastFormats.find(language);
        return it == LastFormats.end() ? 2 : it->second;
    }
};
TDateTimeMemory& DateTimeMemory();

// The Date & Time dialog's answer.
struct TDateTimeAnswer {
    TDateTimeOptions Options; // the dialog's own settings (formats edited, default language)
    int32_t Language = 0;
    int FormatIndex = -1;
    int LetterCase = 0;
    bool AsField = false;
};

// The Field dialog's answer: the kind of field and, for each field's old arguments given to the
// dialog (one empty entry for a new field), the new arguments after the keyword.
struct TFieldAnswer {
    uint8_t Code = 0;
    std::vector<std::u16string> Arguments;
};

// The Mark Index Entry dialog's answer: the XE instruction, for this place only or for every
// occurrence of the entry text.
struct TIndexEntryAnswer {
    bool MarkAll = false;
    std::u16string Instruction;
    std::u16string EntryText;
};

class IFieldDialogs {
public:
    virtual ~IFieldDialogs() = default;
    virtual std::optional<TDateTimeAnswer> DateTime(TDoc& doc, double moment) = 0;
    // `code` 255 inserts a new field; otherwise the fields of `texts` (their arguments) are edited.
    virtual std::optional<TFieldAnswer> Field(
        TDoc& doc, uint8_t code, const std::vector<std::u16string>& texts)
        = 0;
    // The Index dialog; `doc` gives the preview its columns.
    virtual std::optional<TIndexOptions> Index(const TIndexOptions& options, TDoc& doc) = 0;
    virtual std::optional<TIndexEntryAnswer> IndexEntry(const std::u16string& entry, TDoc& doc) = 0;
    // The concordance file of Index AutoMark; empty on Cancel.
    virtual std::filesystem::path ConcordanceFile() = 0;
    // Insert Page Numbers: position (0 top, 1 bottom), alignment (0-4), first page (0 or 1).
    virtual std::optional<std::array<uint8_t, 3>> PageNumbers(const std::array<uint8_t, 3>& settings) = 0;
};

// Inserts the date and time of the format (text, or a DATE / TIME field when asked) at the caret.
void InsertDateTimeOfFormat(TDoc& doc, int32_t language, int formatIndex, int letterCase, bool asField);

// The dialogs must outlive the manager's handlers.
void RegisterFieldDialogHandlers(TCommandManager& commands, IFieldDialogs& dialogs);

} // namespace vel
