// The enabling rules of the command families: whether a command can run now, and why not. Each rule
// reads the target document, the program-wide command state and the shell's facts, and on a refusal
// writes its reason code into the reason slot of the question being asked.
#pragma once

#include "commands/manager/CommandManager.h"

#include <cstdint>
#include <optional>

namespace vel {

// Commands that a read-only document reverses: editing commands let through, others stopped (the
// command table's flags).
bool IsReadOnlyException(int id);
// Commands that act on the Format Brush while its mode is on.
bool IsFormatBrushCommand(int id);
// The editing ranges a read-only document refuses (3000-5999, 9000-17999 and their argument ranges).
bool IsEditingRangeId(int id);
// The commands that write or put out the content of documents (saving, exporting, printing,
// mailing, batch work): refused while an open document is still being read, since what shows of it
// is the start of its file only. Their refusal's reason code and its text (the whole message).
bool IsOutputCommand(int id);
inline constexpr int kReasonBeingRead = 200;
// Counts the bars updates begun: what one update worked out about the selection is kept for its
// length only.
uint64_t BarsUpdateGeneration();

class TEnabling {
public:
    explicit TEnabling(TCommandManager& manager);
    // The rules of the id (below or from 200000); the reason slot is set on a refusal.
    bool Rules(int id);
    // The check state of the id: 0 off, 1 on, 2 mixed.
    int State(int id);

private:
    bool Refuse(int reason);
    bool NeedDoc();
    // At least two open documents; the reason says whether there is none or only one.
    bool NeedTwoDocs();
    bool NeedNoObjects();
    bool NeedNoHeaderFooter();
    bool Prop(int prop);
    int Fact(THostFact fact, int arg = 0);
    bool HasSel() const;
    bool FormatBrushOn() const;
    // Whether some collapsible heading is collapsed (or expanded): among the selected paragraphs (the
    // caret's without a selection) or anywhere in the main text.
    bool HeadingsInState(bool collapsed, bool selectionOnly) const;

    bool FileRules(int id);
    bool EditRules(int id);
    std::optional<bool> ClipBankAndTextRules(int id);
    std::optional<bool> FindAndHyperlinkRules(int id);
    std::optional<bool> ReferenceRules(int id);
    bool ClipAndOutlineRules(int id);
    bool ViewRules(int id);
    bool ParagraphRules(int id);
    bool FontRules(int id);
    bool ObjectRules(int id);
    bool WindowRules(int id);
    bool ArgRules(int id);
    bool ListRules(int id);
    bool TableRules(int id);

    std::optional<int> ToggleState(int id);
    std::optional<int> ViewAndFormatState(int id, const TCharFormat& charFormat, const TParFormat& parFormat);
    int RangeState(int id, const TCharFormat& charFormat, const TParFormat& parFormat);

    TCommandManager& manager_;
    ICommandHost& host_;
    TDoc* doc_;
};

} // namespace vel
