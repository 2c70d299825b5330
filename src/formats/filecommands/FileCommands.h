// The document's file commands: Save, Save As, Save Copy As, Save As Template, writing a copy to a
// file, the safeguard copy, the checks around them (formats that cannot be written, formatting lost
// in plain text, the encoding of a text save, the properties prompt) and switching read-only mode.
//
// They decide which file is written, in which format and encoding and with which password, and what
// becomes of the document's own file, the lock the program keeps on it and its saved state; the
// writing itself is the save method's (SaveDocument), which always goes through a temporary file in
// the target's folder, so a failed or cancelled save leaves the previous file byte-identical.
//
// Everything the user decides comes through interfaces (UiPresenters().FileUi for the save dialog and
// its companions, UiPresenters().Passwords for the password prompts, the message boxes), so the
// commands run the same in the program and in tests. The document dispatcher and the command manager
// call them; without a save dialog installed, commands that need one answer Cancel.
#pragma once

#include "document/model/CompoundFragment.h"
#include "document/model/TextPos.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace vel {

class TDoc;

// Results of the save commands.
enum TSaveCommandResult : int {
    scSaved = 0,
    scCancelled = 1, // cancelled or failed; the document keeps its name and stays modified
    scCannotCreate = 2, // the target file cannot be created
};

// Save: the document's own file in its own format, or Save As where that cannot be (a new document,
// a read-only one, a format this program cannot write, a file opened from a copy).
int FileSave(TDoc& doc);
// Save As: with the dialog, or under `fileName` without it.
int FileSaveAs(TDoc& doc, const std::filesystem::path& fileName, bool showDialog);
// Save Copy As: a copy in any format; the document keeps its name, format and modified state.
int SaveCopyAs(TDoc& doc);
// Save As Template: a copy in the templates folder.
int SaveAsTemplate(TDoc& doc);
// Writes the document to a file without making it the document's file (plain text with the web-page
// choice: the web-page writer's text).
int SaveCopyToFile(TDoc& doc, const std::filesystem::path& fileName, bool asWebPage = false);
// Writes what the user sees to a file that is to become a backup copy of the document, in the
// document's format; the progress names the document's own file.
int SaveBackupCopyToFile(TDoc& doc, const std::filesystem::path& fileName);

// Writes the safeguard copy when it is due (DocFileState(doc).AutosaveDue, set by the main window's
// timer) and the document is modified or already has one: a file in the private temp folder with an
// unpredictable name, enciphered for a password-protected document with a password. A real save
// deletes it.
void Autosave(TDoc& doc);

// True when the caller must not save in that format: the format cannot be written (the user is told),
// or plain text would lose formatting and the user chose to pick another format. `range` null: the
// whole document (which is then warned only once).
bool FormatLossWarning(TDoc& doc, const TTextRange* range, int32_t format);
// Whether saving the range (null: the main text) as plain text loses formatting: paragraphs that
// differ in any property but widow control, characters that differ in a format slot 0-21, objects,
// marks, or special characters other than paragraph ends, page breaks, tabs, non-breaking spaces and
// hyphens and optional hyphens.
bool LosesFormattingAsText(const TDoc& doc, const TTextRange* range);
// What a Word 97 (.doc) file of the document would leave out, as words for the warning; empty when
// nothing is lost.
std::string LostInDocFormat(TDoc& doc);
// The encoding of a plain-text save: the settings' fixed choice, or the encoding dialog when the
// settings ask every time. False when the user cancelled.
bool ChooseTextEncoding(TDoc& doc, const TCompoundFragment* fragment);
// The document-properties prompt on saving (when the user's option asks for it). False on Cancel.
bool EditPropertiesOnSave(TDoc& doc, bool force);
// Whether the document's file lies in a temporary folder (the system's or the program's own).
bool IsInTempFolder(const TDoc& doc);
// Formats this build can write.
bool IsSaveableFormat(int32_t format);
// The settings' default format for saving (a writable one).
int32_t DefaultSaveFormat();

// Applies the read-only mode the read-only command has just switched (mode flag 1): the document's
// file is released, and a document made writable gets its file's write permission back.
void ApplyReadOnlyChange(TDoc& doc);

} // namespace vel
