// Marks as steps: putting a mark's start and end codes into the text or taking them out (its text
// stays), and exchanging a field's instruction. The bookmark commands of the executor use them.
#pragma once

#include "document/model/TextPos.h"
#include "editing/executor/TypedCommands.h"
#include "editing/undo/SubOperation.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vel {

class TDoc;
class TField;

class TInsDelFieldOperation final : public TSubOperation {
public:
    // A step for the mark; `inDocument` 1 when its codes are in the text (the next application takes
    // them out), 0 when they are to be put in. The caller fills positions and parts.
    static std::unique_ptr<TInsDelFieldOperation> CreateFor(TDoc& doc, TField* mark, uint8_t inDocument);
    ~TInsDelFieldOperation() override;
    void Undo() override;

    // The step owns a mark that is out of the text (parts 3, options without 1).
    void TakeMark(std::unique_ptr<TField> mark);

    uint8_t InDocument = 0;
    uint8_t Parts = 3; // 1 the start code, 2 the end code, 3 both
    uint8_t Options = 0; // 1 the step does not own the mark, 2 the mark anchors a shape
    TField* Mark = nullptr;
    int32_t StartPar = 0;
    int32_t StartOffset = 0;
    int32_t StartCodeIndex = 0; // mark codes before the start code at its place
    int32_t EndPar = 0;
    int32_t EndOffset = 0;
    int32_t EndCodeIndex = 0;

private:
    explicit TInsDelFieldOperation(TDoc& doc)
        : TSubOperation(doc)
    {
    }
    void Insert();
    void Remove();

    std::unique_ptr<TField> owned_;
    int32_t listIndex_ = -1;
};

// Exchanges a field's instruction (a bookmark's name).
class TEditFieldOperation final : public TSubOperation {
public:
    TEditFieldOperation(TDoc& doc, TField* field, std::u16string text)
        : TSubOperation(doc)
        , Field(field)
        , Text(std::move(text))
    {
    }
    void Undo() override;

    TField* Field;
    std::u16string Text;
};

// Puts a new mark's codes around a range; the document takes the mark.
TField* InsertMark(TDoc& doc, std::unique_ptr<TField> mark, const TTextRange& range);
// Takes a mark's codes out of the text, keeping its text.
void DeleteMark(TDoc& doc, TField& mark);
// The bookmark of that name, or null.
TField* FindBookmark(TDoc& doc, const std::u16string& name);

// The bookmark commands (insert, delete by name, delete a list of marks) and the edit of a field's
// instruction.
// The record of dcDeleteBookmark: the bookmark's name (none of that name: nothing happens).
struct TDeleteBookmarkArgs {
    const std::u16string* Name = nullptr;
};
template <> struct TCommandArgsOf<dcDeleteBookmark> {
    using Type = TDeleteBookmarkArgs;
};
// The marks dcDeleteMarks deletes with their text kept, and the fields dcRemoveField turns into
// plain text (with the fields nested in their results).
struct TMarkListArgs {
    const std::vector<TField*>* Marks = nullptr;
};
template <> struct TCommandArgsOf<dcDeleteMarks> {
    using Type = TMarkListArgs;
};
template <> struct TCommandArgsOf<dcRemoveField> {
    using Type = TMarkListArgs;
};
// The record of dcEditFieldInstruction: the mark and its new instruction (a bookmark's: its name).
struct TEditFieldInstructionArgs {
    TField* Field = nullptr;
    const std::u16string* Text = nullptr;
};
template <> struct TCommandArgsOf<dcEditFieldInstruction> {
    using Type = TEditFieldInstructionArgs;
};

void RegisterMarkCommands();

} // namespace vel
