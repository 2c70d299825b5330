// The flag bits the Options dialog edits: which box of which page stands for which bit of which flag
// word, and which bits of each word the dialog owns. The dialog clears exactly its own bits and sets
// those whose boxes are checked, so bits kept by other parts of the program (window states, features
// switched elsewhere) survive a round through the dialog untouched.
#pragma once

#include "services/settings/ConfigMan.h"

#include <cstdint>
#include <span>

namespace vel {

// The flag words of the options records the dialog writes into.
enum class TFlagWord : uint8_t {
    GeneralFlags, // General Flags
    FlagsDOn, // General FlagsDOn
    FlagsDOff, // General FlagsDOff
    View, // View Flags
    Edit, // Edit Flags
    LoadSave, // LoadSave Flags
    FullScreen, // View FS_GUI
    Count,
};

// The pages of the dialog in the order of its category list.
enum TOptionsPage : uint8_t {
    opGeneral = 0,
    opView,
    opEdit,
    opLoadSave,
    opColors,
    opSpellcheck,
    opTextLayout,
    opAccessibility,
    opPageCount,
};

// One check box of the dialog bound to one bit.
struct TOptionBox {
    const char* name; // the control's object name
    const char* caption;
    TOptionsPage page;
    TFlagWord word;
    int bit;
    bool checkedWhenClear; // the box shows the bit's absence ("Fast navigation": bit set = off)
};

// Every check box of the dialog bound to a single bit, in page order.
std::span<const TOptionBox> OptionBoxes();

// The bits of a word that the dialog owns: its boxes' bits and those set through its combo boxes.
int32_t OwnedBits(TFlagWord word);

// The word in an options record.
int32_t& FlagWordOf(TGlobalDynamicOptions& options, TFlagWord word);
int32_t FlagWordOf(const TGlobalDynamicOptions& options, TFlagWord word);

// Whether a box shows checked for the record.
bool IsBoxChecked(const TGlobalDynamicOptions& options, const TOptionBox& box);
// Sets a box's bit in the record as a checked or unchecked box asks.
void SetBoxBit(TGlobalDynamicOptions& options, const TOptionBox& box, bool checked);

// The Edit flag bits of spelling as you type and the writing feature that depends on it.
inline constexpr int32_t kEfRazedAridOn = 1 << 12;
inline constexpr int32_t kEfRazedAridParked = 1 << 13;
// Edit flag bit 21: Ctrl+F opens the Find panel of the Control Board.
inline constexpr int32_t kEfSearchWithPanel = 1 << 21;
// FlagsDOff bit 4: the Calculate tool replaces the selection.
inline constexpr int32_t kDOffCalcReplaces = 1 << 4;
// FlagsDOn bits 4 and 5: new documents take the view mode of the last active document.
inline constexpr int32_t kDOnLastViewModeFormatted = 1 << 4;
inline constexpr int32_t kDOnLastViewModeText = 1 << 5;
// FlagsDOff bit 5: the File Conversion dialog asks the encoding of every plain-text file opened.
inline constexpr int32_t kDOffConfirmEveryTextEncoding = 1 << 5;
// FlagsDOff bit 13: a typed character shows large and shrinks to its size (the typing animation).
inline constexpr int32_t kDOffTypingAnimation = 1 << 13;
// FlagsDOff bit 15: files are deleted rather than moved to the Trash.
inline constexpr int32_t kDOffNoTrash = 1 << 15;

// The margin bell area's limits in twips.
inline constexpr int32_t kMarginBellMaxTwips = 15840;
// The history length's limits.
inline constexpr int32_t kHistoriesMax = 30;
// ClipFmts: bit i set leaves clipboard format i (RTF, HTML, plain text, bitmap) out; all four out
// means none is left out.
inline constexpr int32_t kAllClipFormats = 0xF;
int32_t NormalizeClipFormats(int32_t clipFmts);

// The view-mode choices of the default view mode boxes: stored mode of each item (the last item is
// "the view mode of the last active document").
inline constexpr int32_t kDefViewModeItems[] = { 1, 2, 0 };

// The combo index for a stored default view mode, and back (index 3: the last active document's).
int DefViewModeIndex(int32_t viewMode, bool followLast);

} // namespace vel
