// The style sheet as a step (command dcApplyStyleList): a snapshot of the style list that a style
// command or dialog edited is exchanged with the document's, and the paragraphs whose styles moved
// or changed follow it through a nested operation that later applications redo.
#pragma once

#include "document/lists/AutoList.h"
#include "document/styles/StyleList.h"
#include "editing/executor/TypedCommands.h"
#include "editing/undo/SubOperation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TAutoList;
class TDoc;
class TOperation;

// TFormatStyleListInfo::Options.
enum : uint8_t {
    sloTypingStyle = 1, // the typing style becomes TypingStyle
    sloChangedIndexesOnly = 2, // only paragraphs whose style index changes follow
    sloDropDirectFormatting = 4,
};

// A snapshot of a document's style sheet for the style commands and dialogs: the working copy (each
// style remembers the index it had in the document, -1 for a new one) and the names of the styles
// changed in it.
class TFormatStyleListInfo : public IStyleChangeSink {
public:
    // A copy of the document's styles (an empty list without a document).
    explicit TFormatStyleListInfo(TDoc* doc);
    ~TFormatStyleListInfo() override;

    // Records style N and every style based on it, directly or not, as changed.
    void MarkStyleChanged(int32_t index) override;

    std::unique_ptr<TStyleList> Styles;
    std::vector<std::u16string> ChangedNames;
    int32_t TypingStyle = -1;
    uint8_t Options = 0;
    // The style (an index of the snapshot) that the step applies to the selection afterwards, -1 none.
    // A snapshot with no styles changes no sheet and only applies this style.
    int32_t StyleToApply = -1;
    // List definitions that the edited styles refer to and the document does not have yet: the step
    // adds them to the document and its undo takes them out again.
    std::vector<std::unique_ptr<TAutoList>> NewLists;
};

class TFormatStyleListOperation final : public TSubOperation {
public:
    TFormatStyleListOperation(TDoc& doc, std::unique_ptr<TFormatStyleListInfo> info);
    ~TFormatStyleListOperation() override;
    void Undo() override;
    void Redo() override;
    size_t MemoryUse() const override;

    std::unique_ptr<TOperation> Nested;
    int32_t RedoCount = 0;
    std::unique_ptr<TFormatStyleListInfo> Info;
    std::vector<TListHandle> AddedLists;

private:
    void ExchangeStyleLists();
    void ExchangeNewLists(bool add);
    void FollowStyles();
};

// The worker of dcApplyStyleList: the snapshot becomes the document's style sheet.
void ApplyStyleList(TDoc& doc, std::unique_ptr<TFormatStyleListInfo> info);

// The record of dcApplyStyleList: the snapshot, which the command takes over.
struct TApplyStyleListArgs {
    std::unique_ptr<TFormatStyleListInfo> Info;
};
template <> struct TCommandArgsOf<dcApplyStyleList> {
    using Type = TApplyStyleListArgs;
};

void RegisterStyleCommands();

} // namespace vel
