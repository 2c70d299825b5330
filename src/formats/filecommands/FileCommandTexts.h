// The interface texts of saving, the password prompts and the password-protected format, read from the
// numbered text store so a language pack replaces them.
#pragma once

#include <string>

namespace vel {

enum TFileCommandText : int {
    ftIncorrectPassword = 2400,
    ftPasswordCaption = 2401, // "Specify Password"
    ftOpenPasswordLabel = 2402,
    ftTryForAllDocuments = 2403,
    ftOpenPasswordNote = 2404,
    ftSavePasswordLabel = 2405,
    ftEnterPassword = 2406,
    ftReenterPassword = 2407,
    ftSuggestPassword = 2408,
    ftSavePasswordNote = 2409,
    ftShowPassword = 2410,
    ftOpenedReadOnly = 2411,
    ftCannotOverwriteOpenDocument = 2412,
    ftFormatNotSaveable = 2413,
    ftFormattingLost = 2414,
    ftPressYesToSave = 2415,
    ftPressNoToChoose = 2416,
    ftInitializingEncryption = 2417, // progress caption while the password key is derived
    ftCheckingPassword = 2418, // progress caption while an encrypted file is checked
    ftTemplatesFolderOnly = 2419,
    ftEditedByAnotherProgram = 2420,
    ftFileUsedByAnotherProgram = 2421,
    ftSaveDocumentAs = 2422,
    ftSaveCopyAs = 2423,
    ftSaveDocumentAsTemplate = 2424,
    // Progress captions of the save method, each with the file name: a save, a safeguard copy and
    // a backup copy.
    ftSavingDocument = 2272,
    ftCreatingSafeCopy = 2425,
    ftCreatingBackup = 2426,
    ftCannotOpenFile = 2501,
};

// The text of a number ("" when the store has none).
std::string FileCommandText(TFileCommandText id);

} // namespace vel
