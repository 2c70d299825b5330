/*
 * Binds the check boxes of the options dialog to single bits of the flag words in a
 * TGlobalDynamicOptions record. A constant table gives a box its page, word, bit and polarity;
 * IsBoxChecked and SetBoxBit take a row of it and reach the word through FlagWordOf, so reading
 * and writing a box share one mapping. OwnedBits builds the mask of a word from the same table
 * plus the combo box bits, so a new row extends the mask by itself. The last two functions
 * translate clipboard and view mode values and touch no record.
 */
#include "services/settings/OptionBits.h"

#include <array>

namespace vel {

namespace {

using W = TFlagWord;

// Rows are grouped in the order of TOptionsPage; the spelling page has none. A pair of word and
// bit must stand in one row only and must not overlap ComboBits, or two controls would overwrite
// each other's setting. The last column is true for the full-screen boxes, SelInstancesChkBx and
// FastNavChkBx, whose check mark means a clear bit.
constexpr TOptionBox kBoxes[] = {
    // General
    { "NewDocAtStartUpChkBx", "Create a &new document at startup", opGeneral, W::GeneralFlags, 24, false },
    { "ShowTemplChkBx", "Always show tem&plates window when creating new documents", opGeneral,
        W::GeneralFlags, 25, false },
    { "ContNumChkBx", "&Continuous numeration for new documents after restart", opGeneral, W::GeneralFlags,
        26, false },
    { "HistAutoCleanChkBx", "Automatically remo&ve obsolete files and folders from histories", opGeneral,
        W::FlagsDOff, 8, false },
    { "ClrFileChkBx", "f&iles", opGeneral, W::FlagsDOff, 9, false },
    { "ClrFldrChkBx", "fo&lders", opGeneral, W::FlagsDOff, 10, false },
    { "ClrSrchChkBx", "s&earch", opGeneral, W::FlagsDOff, 11, false },
    { "ClrEbookChkBx", "eBoo&k metadata", opGeneral, W::FlagsDOff, 16, false },
    { "FullPathsChkBx", "Show &full filenames including paths", opGeneral, W::GeneralFlags, 27, false },
    { "RecBinChkBx", "Never move files to the Tras&h", opGeneral, W::FlagsDOff, 15, false },
    { "UpdateFldsChkBx", "&Update fields on print", opGeneral, W::GeneralFlags, 29, false },
    { "MulCopiesChkBx", "Allo&w multiple instances of Velmoria", opGeneral, W::FlagsDOff, 14, false },
    { "CheckUpdChkBx", "Automatically check for updates and news at startup", opGeneral, W::GeneralFlags, 4,
        false },
    // View
    { "SpaceDotChkBx", "Display space characters as dots when the \"View | Special S&ymbols\" mode is on",
        opView, W::FlagsDOn, 2, false },
    { "ParMarkChkBx",
        "Show paragraph formatting marks (keep with next, keep lines to&gether, page break before, no line "
        "numbers)",
        opView, W::FlagsDOn, 3, false },
    { "PicPlchldChkBx", "Show placehol&ders instead of pictures for faster display", opView, W::View, 0,
        false },
    { "CentDraftChkBx", "Centered Draft &view", opView, W::View, 1, false },
    { "CentPLChkBx", "Cen&tered Print Layout view", opView, W::FlagsDOn, 6, false },
    { "OneColChkBx", "One column of pages under the &Print Layout view", opView, W::FlagsDOff, 1, false },
    { "HideSpaceChkBx", "H&ide space between pages under the Print Layout view", opView, W::View, 3, false },
    { "DimHeadChkBx", "Di&m inactive headers/footers", opView, W::FlagsDOn, 7, false },
    { "ThickPgMargChkBx", "He&avier page margin borders", opView, W::FlagsDOff, 2, false },
    { "TitlePgChkBx", "&Show title page on its own under the \"Two pages\" zoom", opView, W::FlagsDOn, 8,
        false },
    { "NavToolChkBx", "Navigation tool in the vertical scrollbar of document &window", opView, W::FlagsDOn, 9,
        false },
    { "HideDocBarChkBx", "&Hide Document Bar for single document", opView, W::View, 8, false },
    { "FSMainMenuChkBx", "main m&enu", opView, W::FullScreen, 0, true },
    { "FSToolbarsChkBx", "too&lbars", opView, W::FullScreen, 1, true },
    { "FSRulersChkBx", "&rulers", opView, W::FullScreen, 2, true },
    { "FSScrollbarsChkBx", "scroll&bars", opView, W::FullScreen, 3, true },
    { "FSControlBoardChkBx", "&Control Board", opView, W::FullScreen, 4, true },
    { "FSDocBarChkBx", "Docume&nt Bar", opView, W::FullScreen, 5, true },
    { "FSStatusBarChkBx", "stat&us bar", opView, W::FullScreen, 6, true },
    // Edit
    { "SelWholeWordsChkBx", "Select &whole words automatically", opEdit, W::Edit, 4, false },
    { "DragDropChkBx", "&Drag && Drop", opEdit, W::Edit, 0, false },
    { "DiscreteScrollChkBx", "Dis&crete scrolling", opEdit, W::Edit, 6, false },
    { "GrpUndoChkBx", "&Group undo", opEdit, W::Edit, 1, false },
    { "FrmtWithoutSelChkBx", "F&ormat without selection", opEdit, W::Edit, 7, false },
    { "UndoAfterSaveChkBx", "Undo &after save", opEdit, W::Edit, 2, false },
    { "URLsAsWordsChkBx", "&Treat Internet addresses as words", opEdit, W::Edit, 8, false },
    { "FindWordAtCursorChkBx", "&Find word at cursor", opEdit, W::Edit, 3, false },
    { "TabLstLvlChkBx", "Tab and &Backspace change list levels", opEdit, W::Edit, 10, false },
    { "SmartCutChkBx", "&Smart Cut && Paste", opEdit, W::Edit, 5, false },
    { "CtrlClkHLinkChkBx", "Us&e Ctrl+Click to follow hyperlink", opEdit, W::Edit, 15, false },
    { "ClprdHstrChkBx", "Clipboard &History", opEdit, W::Edit, 11, false },
    { "SelInstancesChkBx", "H&ighlight instances of selected text", opEdit, W::Edit, 16, true },
    { "FastNavChkBx", "Fast na&vigation", opEdit, W::Edit, 20, true },
    { "FavFntChkBx", "Use M&y Favorite Fonts only", opEdit, W::GeneralFlags, 28, false },
    { "AposChkbx", "Always treat apostrophes as punctuation mar&ks", opEdit, W::FlagsDOff, 0, false },
    { "WrapChkBx", "Show wrap points of pictures with \"tight\" or \"through\"\ntext wrapping", opEdit,
        W::FlagsDOff, 3, false },
    { "PicAutoSizeChkBx", "Automatically ad&just size of inserted pictures", opEdit, W::FlagsDOn, 16, false },
    { "BulChkBx", "Clickable automatic bullets/&numbers", opEdit, W::FlagsDOn, 10, false },
    { "CtrlHomeChkBx", "Ctrl+Home/Ctrl+End navigate within active subdocument only", opEdit, W::FlagsDOn, 11,
        false },
    { "EditROnlyChkBx", "Allow editing read-only documents", opEdit, W::FlagsDOff, 18, false },
    { "ClearClipChkBx", "on e&xit", opEdit, W::FlagsDOff, 12, false },
    // Load/Save
    { "ReloadDocsChkBx", "Re&load open documents at startup", opLoadSave, W::LoadSave, 6, false },
    { "HLinkChkBx", "Open hyperlinks to documents of formats Velmoria reads in Velm&oria", opLoadSave,
        W::LoadSave, 8, false },
    { "LoadImgChkBx", "Download i&mages from the Web", opLoadSave, W::LoadSave, 9, false },
    { "FileConvChkBx", "Always show the \"File &conversion\" dialog when opening plain text files",
        opLoadSave, W::FlagsDOff, 5, false },
    { "FileNameFromDocChkBx", "When saving new documents, su&ggest filename from document text", opLoadSave,
        W::LoadSave, 1, false },
    { "OfferDocPropChkBx", "Offer document prop&erties on saving", opLoadSave, W::LoadSave, 2, false },
    { "SaveAsToCurChkBx", "\"Save &As\" offers the folder of the document being saved", opLoadSave,
        W::FlagsDOn, 15, false },
    { "SaveCaretPosChkBx", "Save cursor &position to document files", opLoadSave, W::LoadSave, 3, false },
    { "CompactRTFChkBx", "Save compact &RTF documents", opLoadSave, W::LoadSave, 0, false },
    { "BinImgChkBx", "Save b&inary graphic data to RTF documents", opLoadSave, W::FlagsDOff, 6, false },
    { "DocBarSaveChkBx", "Do&uble-click buttons of the Document Bar to save documents", opLoadSave,
        W::FlagsDOn, 12, false },
    // Colors
    { "AdjContrChkBx", "Ad&just onscreen text colors to make text visible on current background", opColors,
        W::FlagsDOn, 20, false },
    { "AdjContrWBChkBx", "Replace text colors with only &black or white", opColors, W::FlagsDOff, 19, false },
    // Text Layout
    { "JustifySpaceChkBx", "Justify spaces on line with manual line &break (Shift+Enter)", opTextLayout,
        W::FlagsDOn, 1, false },
    { "JustifyNonbrSpaceChkBx", "Justify &nonbreaking spaces (Ctrl+Shift+Space)", opTextLayout, W::FlagsDOn,
        0, false },
    // Accessibility
    { "ItCursorChkBx", "&Italic cursors and mouse pointers", opAccessibility, W::FlagsDOn, 13, false },
    { "InsCharAnimChkBx", "Text typing &animation", opAccessibility, W::FlagsDOff, 13, false },
};

// The bits set through combo boxes rather than boxes.
constexpr int32_t ComboBits(TFlagWord word)
{
    // For the words not listed here the mask comes from the table alone. A bit newly driven by a
    // combo box must be added here too, or OwnedBits leaves it out and a caller clearing by that
    // mask keeps the old value.
    switch (word) {
    case W::FlagsDOn:
        return kDOnLastViewModeFormatted | kDOnLastViewModeText;
    case W::FlagsDOff:
        return kDOffCalcReplaces;
    case W::Edit:
        return kEfSearchWithPanel;
    default:
        return 0;
    }
}

} // namespace

// The span points at the constant table, which lives as long as the program, so callers may keep
// it.
std::span<const TOptionBox> OptionBoxes()
{
    return kBoxes;
}

// Starts from the combo box bits and adds the bit of each row whose word matches. FullScreen has
// no combo box bits and rows for bits 0 to 6, so its mask is 0x7F and bit 7 of that word stays
// outside it.
int32_t OwnedBits(TFlagWord word)
{
    int32_t bits = ComboBits(word);
    for (const TOptionBox& box : kBoxes)
        if (box.word == word)
            bits |= int32_t(1u << box.bit);
    return bits;
}

// The reference leads into the record itself, so assigning through it changes the record, and it
// must not outlive it. The part holding the word is dereferenced without a check and has to exist.
int32_t& FlagWordOf(TGlobalDynamicOptions& o, TFlagWord word)
{
    switch (word) {
    case W::GeneralFlags:
        return o.general->flags;
    case W::FlagsDOn:
        return o.general->flagsDOn;
    case W::FlagsDOff:
        return o.general->flagsDOff;
    case W::View:
        return o.view->flags;
    case W::Edit:
        return o.edit->flags;
    case W::LoadSave:
        return o.loadSave->flags;
    // FullScreen shares the final return, and Count, which is no real word, ends there too, so
    // each path returns something. With both listed and no default, a compiler can warn when a new
    // enumerator is not handled.
    case W::FullScreen:
    case W::Count:
        break;
    }
    return o.view->fsGui;
}

int32_t FlagWordOf(const TGlobalDynamicOptions& o, TFlagWord word)
{
    // The cast selects the non-const overload, so the switch exists once; without it this function
    // would call itself forever. The record is not modified, as the value is copied out.
    return FlagWordOf(const_cast<TGlobalDynamicOptions&>(o), word);
}

bool IsBoxChecked(const TGlobalDynamicOptions& options, const TOptionBox& box)
{
    const bool set = (FlagWordOf(options, box.word) & int32_t(1u << box.bit)) != 0;
    // Inequality flips the bit for boxes of reversed polarity. For FastNavChkBx, bit 20 set gives
    // true != true, so the box is unchecked; bit 20 clear gives false != true, so it is checked.
    return set != box.checkedWhenClear;
}

// The inverse of IsBoxChecked, using the same comparison, so a box reads back as it was set.
// Checking FastNavChkBx gives true != true and therefore clears bit 20. The other bits of the word
// keep their values.
void SetBoxBit(TGlobalDynamicOptions& options, const TOptionBox& box, bool checked)
{
    int32_t& word = FlagWordOf(options, box.word);
    const int32_t bit = int32_t(1u << box.bit);
    if (checked != box.checkedWhenClear)
        word |= bit;
    else
        word &= ~bit;
}

int32_t NormalizeClipFormats(int32_t clipFmts)
{
    // Only the full set of four is special: 0xF becomes 0, and so does 0x1F, because the test
    // ignores higher bits and the result drops them. 0x7 comes back unchanged. LoadEdit applies
    // the same rule to the stored value.
    return (clipFmts & kAllClipFormats) == kAllClipFormats ? 0 : clipFmts;
}

int DefViewModeIndex(int32_t viewMode, bool followLast)
{
    // This has to come before the search, because index 3 has no entry in kDefViewModeItems and
    // the stored mode does not matter then.
    if (followLast)
        return 3;
    for (int i = 0; i < 3; ++i)
        if (kDefViewModeItems[i] == viewMode)
            return i;
    // The loop already finds mode 0 at index 2, so an unknown mode ends up on the same item as
    // mode 0. Mode 1 gives index 0 and mode 2 gives index 1.
    return 2;
}

} // namespace vel
