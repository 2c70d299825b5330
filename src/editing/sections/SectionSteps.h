// Steps of the section, header and note formatting work: section formats or page numbering of
// several sections, the note options, the note separator lines, a section's header and footer marks.
#pragma once

#include "document/model/CharFormat.h"
#include "document/pages/Section.h"
#include "editing/executor/TypedCommands.h"
#include "editing/undo/SubOperation.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vel {

class TDoc;
class TField;

// Exchanges, per section, its section format (1,300 bytes) or, with `Numbering`, its page-number
// format and start.
class TFormatSectOperation final : public TSubOperation {
public:
    struct TRecord {
        TSectionFormat Format {};
        uint8_t PageNumberFormat = 0;
        int32_t PageNumberStart = 0;
    };
    TFormatSectOperation(TDoc& doc, bool numbering)
        : TSubOperation(doc)
        , Numbering(numbering)
    {
    }
    void Undo() override;
    size_t MemoryUse() const override { return kBaseMemoryUse + Records.size() * sizeof(TRecord); }

    std::vector<TSection*> Sections;
    std::vector<TRecord> Records;
    bool Numbering;
};

// Exchanges the note options of the sections of a paragraph range, and the document's two note
// reference formats, where they differ from the stored ones.
class TFormatNotesOperation final : public TSubOperation {
public:
    explicit TFormatNotesOperation(TDoc& doc)
        : TSubOperation(doc)
    {
    }
    void Undo() override;

    int32_t FirstPar = 0;
    int32_t LastPar = 0;
    std::vector<TNoteOptions> Footnotes; // per section of the range
    std::vector<TNoteOptions> Endnotes;
    TCharFormat FootnoteFormat {};
    TCharFormat EndnoteFormat {};
};

// Exchanges the document's note separator byte.
class TNoteSeparatorOperation final : public TSubOperation {
public:
    TNoteSeparatorOperation(TDoc& doc, uint8_t value)
        : TSubOperation(doc)
        , Value(value)
    {
    }
    void Undo() override;

    uint8_t Value;
};

// Exchanges a section's six header and footer marks.
class TChangeSectHeadersOperation final : public TSubOperation {
public:
    TChangeSectHeadersOperation(TDoc& doc, TSection* section, const std::array<TField*, 6>& marks)
        : TSubOperation(doc)
        , Section(section)
        , Marks(marks)
    {
    }
    void Undo() override;

    TSection* Section;
    std::array<TField*, 6> Marks;
};

// What the sections panel does with one header or footer slot of a section.
enum THeaderFooterAction : int { hfaCreate = 0, hfaCreateOwn = 2, hfaDelete = 3 };

// Creates or deletes a section's own header or footer in slot `slot` (0 even-page header, 1 header,
// 2 even-page footer, 3 footer, 4 first-page header, 5 first-page footer) as one undo step of kind
// "format sections": an empty one in the Header or Footer style, a copy of `source` (the one the
// section inherits), or none (its text goes too). A failure midway takes back what was done. Caret
// and selection stay. True when the document changed.
bool ChangeSectionHeaderFooter(TDoc& doc, TSection& section, int slot, int action, const TField* source);

// Deletes a section's text, its break included, as one undo step of kind "delete text". The last
// section takes the break before it along, and first takes over the whole formatting of the section
// before it (page setup, columns, headers and footers, notes), so that what remains looks as that
// section did. A failure midway takes back what was done. False when nothing changed (one section,
// a read-only document).
bool DeleteSection(TDoc& doc, TSection& section);

template <> struct TCommandArgsOf<dcToggleSameAsPrevious> : TTakesNoArgs {
};
// The record of dcSetNoteSeparator: the document's note-separator settings.
struct TSetNoteSeparatorArgs {
    uint8_t Separators = 0;
};
template <> struct TCommandArgsOf<dcSetNoteSeparator> {
    using Type = TSetNoteSeparatorArgs;
};

// dcToggleSameAsPrevious and dcSetNoteSeparator.
void RegisterSectionCommands();

} // namespace vel
