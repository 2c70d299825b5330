// The paste: the one road by which outside content enters a document. The clipboard (or an object
// dragged onto the window, or a clipboard history entry), a file, an RTF block the program built, or
// one symbol character is read into a private clipboard document, a paste mode is chosen (ordinary,
// as plain text, into tables, over several ranges, a block copy), the mode's worker puts the content
// in, and lists, tables and fields are repaired afterwards. It runs as the executor's dcPaste command.
#pragma once

#include "document/interfaces/ImportServices.h"
#include "document/model/CharFormat.h"
#include "editing/executor/TypedCommands.h"
#include "services/CommandIds.h"
#include "services/clipboard/Clipboard.h"

#include <cstdint>
#include <string>

namespace vel {

class TDoc;
class TMemory;

// Where the content comes from (TPasteData::Source).
enum TPasteSource : uint8_t {
    psClipboard = 0, // the clipboard, a dragged object or a clipboard history entry (Offer)
    psFile = 1, // the file named in Name
    psRtf = 2, // the RTF text in Data
    psSymbol = 3, // the character CharCode in the font Name
};

// TPasteData::Flags.
enum : uint8_t {
    pfAtCaret = 1, // insert at the caret and leave the selected text in place
    pfNoSmartSpacing = 2, // an RTF block pasted without smart spacing
};

// The paste commands and the modes the paste chooses (their numbers are the command ids).
enum TPasteMode : int32_t {
    pmPaste = cmPaste,
    // Unformatted, in the formatting of the target.
    pmPasteAsText = cmPasteAsEnvironment,
    pmNewRows = cmPasteAsNewRows,
    pmNewColumns = cmPasteAsNewColumns,
    pmCells = cmPasteCells,
    pmCellContents = cmPasteAsCellContents,
    pmTableOverCells = 3390,
    pmTextOverCells = 3391,
    pmOverRanges = 3392,
    pmBlock = 3399,
};

// What to paste. Callers own Data and Offer; the paste copies the record.
struct TPasteData {
    uint8_t Source = psClipboard;
    uint8_t Flags = 0;
    int32_t CommandId = pmPaste;
    // The clipboard format wanted (a MIME type); empty: the best one offered.
    std::string ClipFormat;
    // Document format for a file (dfDetect: find out from the file).
    int32_t FileFormat = dfDetect;
    const TMemory* Data = nullptr;
    char32_t CharCode = 0;
    // The file of psFile; the font of psSymbol (empty: the caret's font).
    std::u16string Name;
    // For psClipboard: a dragged object or a history entry to read instead of the clipboard.
    IClipOffer* Offer = nullptr;
};

// Program-wide state callers set around a paste.
struct TPasteState {
    bool ClipFitting = false; // the content is a clip that adopts its destination's formatting
    bool KeepClipFormatting = false; // the user held Ctrl while inserting a clip
    bool KeepClipFont = false; // the clip comes from the symbols folder of the clip library
    bool SelectInserted = false; // the inserted content stays selected
    bool LoadingInsertedFile = false; // a file is being loaded to be pasted
    int32_t Depth = 0; // pastes running
};
TPasteState& PasteState();

// The whole paste (the worker of dcPaste); failures end it quietly or with a message.
void Paste(TDoc& doc, const TPasteData& data);

// The record of dcPaste.
struct TPasteArgs {
    const TPasteData* Data = nullptr;
};
template <> struct TCommandArgsOf<dcPaste> {
    using Type = TPasteArgs;
};

// The record of dcInsertSymbol: the character and its font (null: the caret's font). The executor
// keeps the character format shown for the caret before the insertion, which the symbol then takes.
struct TInsertSymbolArgs {
    char32_t CharCode = 0;
    const std::u16string* Font = nullptr;
};
template <> struct TCommandArgsOf<dcInsertSymbol> {
    using Type = TInsertSymbolArgs;
    using Saved = TCharFormat;
};

// dcInsertFromClipBank: the clip bank's content at the caret.
template <> struct TCommandArgsOf<dcInsertFromClipBank> : TTakesNoArgs {
};

// Registers dcPaste and the insert commands' workers.
void RegisterPasteCommands();

} // namespace vel
