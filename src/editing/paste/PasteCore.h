// The state one paste shares between its steps: the copied request, the clipboard offer being read,
// the private clipboard document and what its load gave, the plain-text decision, the chosen mode
// and the saved selection. The ordinary paste and the table and block workers run on it.
#pragma once

#include "document/doc/Doc.h"
#include "editing/executor/CommandTable.h"
#include "editing/paste/Paste.h"
#include "platform/Memory.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace vel {

// What one load of the source gave.
struct TPasteLoadResult {
    bool Failed = false;
    bool KeepTargetFormat = false; // a picture: it takes the caret's character format
    bool HasTableRows = false;
    bool WholeTable = false; // the main text is exactly one table
    int32_t ParCount = 0;
    std::string FormatUsed; // the MIME type read; "file" or "symbol" for those sources
};

class TPaste {
public:
    TPaste(TDoc& doc, const TPasteData& data);
    ~TPaste();
    void Run();

    // --- Shared steps ---
    // Loads the source into a fresh clipboard document for the target paragraph; `fullLoad` is off
    // for the reloads that paste into cells (the clipboard document's tables are then flattened).
    void LoadSource(int32_t targetPar, bool fullLoad);
    void PasteAtCaret();
    // A range of the clipboard document into the target at a position.
    void TransferRange(TTextRange range, TTextPos at);
    void FitFormatting(TTextRange range, const TParFormat& parFormat, const TCharFormat& charFormat);
    // The clipboard document's main text as a content block (InsertDocument) and its paragraph ends.
    TMemory ClipContent(int32_t& parEnds);

    // --- Table and block workers (PasteTables.cpp) ---
    void PasteAsNewRows();
    void PasteAsNewColumns();
    void PasteCells();
    void PasteAsCellContents();
    void PasteTableOverCells();
    void PasteTextOverCells();
    void PasteOverRanges();
    void PasteBlock();
    void PasteAppendRows(int32_t count);

    TDoc& doc_;
    TPasteData data_;
    std::unique_ptr<IClipOffer> ownedOffer_;
    IClipOffer* offer_ = nullptr;
    std::unique_ptr<TDoc> clip_;
    TPasteLoadResult load_;
    bool plainText_ = false;
    int32_t mode_ = pmPaste;
    uint16_t privateWord_ = 0;
    uint8_t kind_ = 0; // the offer's TClipKind
    int32_t clipTableSelection_ = 255;
    TFragmentPtr savedSelection_;
    int32_t availableWidth_ = 0;
    int32_t availableHeight_ = 0;
    int32_t shrinkCount_ = kUnset32;
    TFieldTypeSet fieldsToUpdate_;
    std::u16string linkAddress_;
    int32_t tableFirstPar_ = -1;
    std::chrono::steady_clock::time_point deadline_;

private:
    std::chrono::milliseconds RemainingWait() const;
    std::optional<TClipBytes> ReadClip(std::string_view mime, size_t maxBytes = kClipboardMaxBytes);
    bool PasteDroppedFiles(bool& pictureToo);
    void DecidePlainText();
    void ChooseFormat();
    void ReadFormatted(std::string format);
    bool LoadBlock(const TMemory& block, int32_t format);
    void ReadPicture(const std::string& format);
    void LoadFile();
    void LoadSymbol();
    void ChooseMode();
    void RunMode();
    void OffsetClipShapes();
    void FlattenClipTables();
    std::u16string ClipPlainText();
};

// The character format a paste notes at a position to fit a clip to: the typing format there.
TCharFormat NotedCharFormat(TDoc& doc, const TTextPos& pos);

// The size available at the caret for an inserted object (twips): the text width and height of the
// caret's page, or the width of the caret's table cell.
void GetAvailableSize(TDoc& doc, int32_t& width, int32_t& height);

} // namespace vel
