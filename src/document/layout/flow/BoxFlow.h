// Box flow: placing the lines of a range of paragraphs into a box of a page (a column's story area, a
// table cell, a header or footer area): how much fits, paragraph spacing, keeping paragraphs and lines
// together, floating-object exclusions, drop caps and footnotes, and why the flow stopped.
#pragma once

#include "document/layout/boxes/Box.h"
#include "document/model/TextPos.h"

#include <cstdint>
#include <vector>

namespace vel {

class TMemory;
class TTableBox;

// Flow result flags.
enum TFlowResult : uint8_t {
    frNothing = 0x1,
    frRestart = 0x2,
    frFinished = 0x4,
    frPartial = 0x8,
    frPageBreak = 0x10,
    frColumnBreak = 0x20,
    frSectionBreak = 0x40,
};
inline constexpr uint8_t kBreakResults = frPageBreak | frColumnBreak | frSectionBreak;

// Restore-point tags.
enum : uint8_t { rpParagraph = 0, rpTable = 1, rpRow = 2, rpKeepChain = 3 };

// The restore points and the open keep chain of one RelayoutRange call.
class TRelayoutContext {
public:
    explicit TRelayoutContext(TBox& box);
    ~TRelayoutContext();
    TRelayoutContext(const TRelayoutContext&) = delete;
    TRelayoutContext& operator=(const TRelayoutContext&) = delete;

    void PushRestorePoint(uint8_t tag, uint8_t flags = 0);
    bool HasRestorePoint(uint8_t tag) const;
    // Restores and drops the page states down to and including the newest point with the tag; returns
    // that point's flags.
    uint8_t RollBackTo(uint8_t tag);
    void DropRestorePoint(uint8_t tag);

    // Opens a keep chain at a paragraph that keeps with the next (outside tables), or at a table's
    // first row (`tableBox` given).
    void StartKeepChain(TBox& box, const TTextRange& range, const TTableBox* tableBox = nullptr);
    bool ChainOpen() const { return chainOpen_; }
    bool ChainAtPageTop() const { return chainAtTop_; }
    int32_t ChainLastPar() const { return chainLast_; }
    int32_t ChainFirstPar() const { return chainFirst_; }
    // Drops the chain's restore point (the chain is satisfied or given up).
    void DropChain();
    // Restores the page to before the chain.
    void RollBackChain();

    TPage* Page = nullptr;
    TDoc* Doc = nullptr;
    bool ShapeRestart = false;

private:
    struct TPoint {
        TMemory* State;
        uint8_t Tag;
        uint8_t Flags;
    };
    std::vector<TPoint> points_;
    bool chainOpen_ = false;
    bool chainAtTop_ = false;
    int32_t chainFirst_ = -1;
    int32_t chainLast_ = -1;
};

uint8_t RelayoutRange(TBox& box, TTextRange& range);
uint8_t FlowIntoBoxes(TBox& lineBox, TTextRange& range);

// A child asks its parent for `amount` more twips at its bottom.
bool GrowChild(TBox& parent, TBox& child, int32_t amount, bool force, int32_t& granted);
bool IsAtPageTop(const TBox& box);
bool IsAtPageBottom(const TBox& box);
// Whether the paragraph keeps with the next one; `filling` is the table box being filled, if any.
bool KeepsWithNext(TDoc& doc, int32_t par, const TTableBox* filling = nullptr);
// A new line box (flag 8) at the end of `box` with its story, width and side insets.
TBox* AppendLineBox(TBox& box);

} // namespace vel
