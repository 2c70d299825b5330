// The one road by which a document leaves the program: files of every writable format and memory
// blocks (the clipboard, internal copies). The save method prepares the state all writers share,
// collects the fonts, colours and lists a writer must declare, runs the writer of the format and,
// after a successful save of the document's own file, brings the document's saved state up to date.
#pragma once

#include "document/interfaces/ExportServices.h"

#include <cstdint>
#include <filesystem>

namespace vel {

class TDoc;

// Bits of TDocSavingOptions::Flags.
enum TSaveFlag : uint8_t {
    sfCopy = 1 << 0, // the output does not become the document's saved state
    sfWebPage = 1 << 1, // write HTML whatever the format
    sfRtfNoParAfterCell = 1 << 2, // a range ending with a cell end gets no paragraph end after it
    sfRtfKeepRowOpen = 1 << 3, // a range ending with a cell end does not close the row
    sfRtfNoMarks = 1 << 4, // no fields, bookmarks, notes or shape anchors
    sfSelectedShapes = 1 << 5, // only the selected shapes
    sfNoDocInfo = 1 << 6, // no document information, settings, section properties
};

// Results of SaveDocument and of the writers.
enum TSaveResult : int {
    srOk = 0,
    srUnsupported = 1, // no writer of that format in this build; nothing was written
    srFailed = 2, // stopped by an error, a cancel or an exception
    srCannotCreate = 3, // the file could not be created and the user cancelled; nothing was written
};

// Whether this build has a writer for the document format (RTF, DOCX, the password-protected format
// DOC and plain text).
bool CanSaveFormat(int32_t format);

// What a save takes from the user's options and the document beyond the options record.
struct TSaveSettings {
    int32_t LineBreakStyle = -1; // plain text: 0 CR LF, 1 CR, 2 LF, 3 LF CR; -1 the document's
    bool CompactRtf = false; // "Save compact RTF documents"
    bool BinaryRtfPictures = false; // "Save binary graphic data to RTF documents"
    bool SaveCaretPosition = false; // "Save cursor position to document files"
    bool SafeguardCopy = false; // the safeguard copy is being written
    bool BackupCopy = false; // a backup copy is being written
    bool CompactDocument = false; // the document is program data kept as compact RTF
    bool PartialSave = false; // only a part of the document is being saved (a selection)
    // The document's own file while a copy of it is written elsewhere (a safeguard copy records it,
    // so that restoring the copy gives the document its name back; the progress of a safeguard or
    // backup copy shows it); empty: the output's own name.
    std::filesystem::path OriginalFileName;
};

// Writes the document as the options say. Destination 0 writes the file named by the options'
// FileName (the document's own FileName when that is empty) through a temporary file in the same
// folder, which replaces the old file only once it is complete: a failed or cancelled save leaves the
// old file byte-identical. Destination 1 appends to options.Output. Returns a TSaveResult.
int SaveDocument(TDoc& doc, TDocSavingOptions& options, const TSaveSettings& settings = {});

// The whole main text as the range of a normal save.
TTextRange MainTextRange(const TDoc& doc);

// The save method as the model's saver service.
class TDocSaver final : public IDocSaver {
public:
    int Save(TDoc& doc, TDocSavingOptions& options) override { return SaveDocument(doc, options); }
    // The open file (and its lock) of a loaded document is kept by the load method's record.
    void CloseFileHandle(TDoc& doc) override;
    void ActivateWindow(TDoc&) override { }
};

} // namespace vel
