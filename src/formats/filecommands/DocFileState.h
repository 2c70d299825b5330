// TDocFileState: what the file commands keep for one document beyond its content: the password of a
// password-protected document (scrambled), its safeguard copy, the warnings already given, and the
// time of its last backup copy. One of the document's extensions; freeing the document deletes the
// safeguard copy with it.
#pragma once

#include "document/doc/Doc.h"
#include "formats/cod/EncryptionManager.h"
#include "services/DateTime.h"

#include <filesystem>

namespace vel {

class TDocFileState final {
public:
    TDocFileState() = default;
    ~TDocFileState();
    TDocFileState(const TDocFileState&) = delete;
    TDocFileState& operator=(const TDocFileState&) = delete;

    // The password of a password-protected document, scrambled; empty when it has none.
    TScrambledPassword Password;

    // The format-loss warning was shown once for this document.
    bool FormatLossWarned = false;
    // Save fell back to Save As because the document's format cannot be written.
    bool FormatChange = false;
    // The document properties were edited (or offered) on saving.
    bool PropertiesEdited = false;
    // Raised while a Save or Save As command runs; the properties offered once in it are not offered
    // again when the command goes on to the Save As dialog.
    bool InSaveCommand = false;
    bool PropertiesOfferedInCommand = false;
    // The document is a default template the Options dialog edits: the format dialogs opened on it
    // offer no "Default..." (their OK already sets the template's format, written once with Options).
    bool EditedAsDefaultTemplate = false;

    // The safeguard copy (autosave): a file in the private temp folder with an unpredictable name.
    std::filesystem::path RecoveryName;
    bool HasRecoveryCopy = false;
    // The document was restored from a safeguard copy (Save then asks for a name).
    bool IsRecoveryCopy = false;
    // Set by the main window's timer when the next safeguard copy is due.
    bool AutosaveDue = false;
    // Raised while the safeguard copy is being written (a timer inside a save must not start one).
    bool Autosaving = false;

    // When the last backup copy of the document's file was made, and the document's modified state then.
    TDateTime LastBackupTime = 0;
    bool LastBackupModified = false;

    // Deletes the safeguard copy and forgets it.
    void DeleteRecoveryCopy();
};

// The state of a document, made on first use.
TDocFileState& DocFileState(TDoc& doc);
const TDocFileState* FindDocFileState(const TDoc& doc);

// Whether the document has a password (for the password-protected format).
bool HasDocPassword(const TDoc& doc);

} // namespace vel
