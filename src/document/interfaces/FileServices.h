// What saving and opening documents need of the window layer: the save dialog, the encoding question of
// a plain-text save, the document-properties dialog, the recent-documents list and window captions,
// and the two password dialogs. The program implements them with Qt; tests with fakes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vel {

class TDoc;
struct TDocProperties;
class TOpenPasswordModel;
class TSavePasswordModel;

// The save dialog's modes.
enum TSaveDialogMode : int {
    sdmDocument = 0, // Save As
    sdmCopy = 1, // Save Copy As
    sdmTemplate = 2, // Save As Template (its preview shows templates)
    sdmPdf = 3, // Save as PDF: the one file type is PDF
};

// One run of the save dialog: what it shows and, after OK, what the user chose.
struct TSaveDialogRequest {
    std::string Title;
    std::filesystem::path FileName; // in: the proposed name; out: the chosen one
    int32_t Format = 0; // in: the file type shown (a document format code); out: the chosen type
    int Mode = sdmDocument;
    bool MoveOffered = false; // in: offer to move the document's file instead of copying it
    bool MoveTicked = false; // out: the user ticked it
};

// The encoding question of a plain-text save: a sample of the text, the proposed encoding and line
// breaks (changed to the user's choice on OK) and the font the sample is shown in.
struct TTextSaveEncodingRequest {
    std::u16string Sample;
    int32_t Encoding = 0;
    int32_t LineBreakStyle = 0;
    std::u16string FontName;
};

class IFileCommandUi {
public:
    virtual ~IFileCommandUi() = default;
    // Shows the save dialog; false on Cancel.
    virtual bool RunSaveDialog(TSaveDialogRequest& request) = 0;
    // Shows the text-encoding dialog in its saving mode; false on Cancel.
    virtual bool AskTextSaveEncoding(TTextSaveEncodingRequest& request) = 0;
    // Shows the document-properties dialog on the properties (written back on OK); false on Cancel.
    virtual bool EditDocProperties(TDocProperties& properties) = 0;
    // The recent-documents list: a file saved as a copy joins it; a moved file changes its name.
    virtual void AddRecentDocument(const std::filesystem::path& file) = 0;
    virtual void RenameRecentDocument(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // The document's name or state changed: its window caption, tab and icon follow.
    virtual void UpdateDocCaptions(TDoc& doc) = 0;
    // The folder of document templates.
    virtual std::filesystem::path TemplatesFolder() const = 0;
    // Plays the sound of a program event (2065: a safeguard copy was written).
    virtual void PlayEventSound(int eventId) = 0;
};

// The two password dialogs. Each shows its model, hands the user's typing and clicks to it, and
// closes with OK only when the model's checks pass.
class IPasswordPrompts {
public:
    virtual ~IPasswordPrompts() = default;
    virtual bool ShowOpenPasswordDialog(TOpenPasswordModel& model) = 0;
    virtual bool ShowSavePasswordDialog(TSavePasswordModel& model) = 0;
};

} // namespace vel
