// The Options dialog's commands (Change settings, Spelling more options, Customize colours): the
// dialog is asked through IOptionsDialog with the settings in use, answers the user's choices as a
// record, and what the choices change is done here: the live settings, the spellchecker, the
// documents laid out again, the settings saved, the changes that wait for the next start, the
// default templates the dialog edited, and the settings files it asks to write.
#pragma once

#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class TCommandManager;
class TDoc;

// What takes effect only at the next start: the user files folder (empty: the default one), the
// interface size in percent and the interface language ("" English).
struct TNextStart {
    std::filesystem::path folder;
    int zoom = 100;
    std::string language;
};

// The settings the dialog opens with, and (as TOptionsChoice) what the user confirms.
struct TOptionsChoice {
    TGlobalDynamicOptions options;
    std::array<uint8_t, kOptionalMessageCount> optionalAnswers {};
    TNextStart nextStart;
};

// What the dialog has the command do for it while it is open: the files its buttons write. The
// command holds the template documents the default-format buttons edit and writes the changed ones
// only once the dialog ends with OK.
class IOptionsFiles {
public:
    virtual ~IOptionsFiles() = default;
    // Save to File: settings as the dialog holds them, written to a file the user named. A failure
    // is shown to the user; true when the file was written.
    virtual bool SaveSettingsTo(const TGlobalDynamicOptions& options, const std::filesystem::path& file) = 0;
    // Load from File, after the user confirmed it: the settings file is replaced by `file` (only when
    // it reads as settings) and a restart is scheduled. A failure is shown; true when loaded.
    virtual bool LoadSettingsFrom(const std::filesystem::path& file) = 0;
    // The template document the default-format buttons edit: kind 0 that of new formatted documents
    // of `format`, kind 1 the plain-text one; loaded on first use, null when it cannot be had.
    virtual TDoc* TemplateDoc(int kind, int32_t format) = 0;
};

struct TOptionsOpening {
    int page = 0;
    TOptionsChoice current; // a copy of the settings in use; the dialog edits it freely
    IOptionsFiles* files = nullptr; // given by the command for as long as the dialog is open
};

struct TOptionsAnswer {
    int page = 0; // the page shown last, where the dialog opens next time
    std::optional<TOptionsChoice> chosen; // nullopt: Cancel
    // The settings file was replaced by one the user loaded: the program ends to start again.
    bool settingsLoaded = false;
};

class IOptionsDialog {
public:
    virtual ~IOptionsDialog() = default;
    // The dialog on a page of TOptionsPage. While it is open it may preview colours, the text
    // rendering and the spelling underline on the program; the command puts them back on Cancel.
    virtual TOptionsAnswer Options(const TOptionsOpening& opening) = 0;
    // Asks whether to restart for the changes that wait for the next start; true schedules it.
    virtual bool ConfirmRestart() = 0;
    // Closes the main window, which ends the program, once the command has returned.
    virtual void CloseProgramLater() = 0;
    // Paints the program's windows again (after the settings changed or were put back).
    virtual void RepaintWindows() = 0;
};

// The settings in use, as the dialog opens with them.
TOptionsChoice CurrentOptionsChoice();
// Makes the confirmed choices the live settings and applies them to the running program.
void ApplyOptionsChoice(const TOptionsChoice& chosen);
// The choices differ from the running ones in what only a restart changes.
bool NeedsRestart(const TNextStart& running, const TNextStart& chosen);
// Gives the spelling marks the underline of a stored SCUL value: colour in the low three bytes,
// boldness 0-4 in the high byte.
void ApplySpellingUnderline(int32_t scul);

// Writes settings as the dialog holds them to a settings file the user names (Save to File).
bool SaveSettingsFile(const TGlobalDynamicOptions& options, const std::filesystem::path& file);

// What became of a settings file the user loads in place of the settings file.
enum class TSettingsFileLoad {
    Loaded, // the program should start again (this run saves nothing more)
    NotSettings, // the file does not read as settings; nothing changed
    KeepFailed, // the copy of the settings in use could not be made; nothing changed
    WriteFailed, // the settings file could not be written; the old one is intact
};
// Replaces the settings file by `source` (after checking it reads as settings), keeping the old one
// beside it stamped with its time. `failedFile` names the file that failed.
TSettingsFileLoad LoadSettingsFile(const std::filesystem::path& source, std::filesystem::path* failedFile);

// Runs the dialog as the commands do, on a page of TOptionsPage or kLastOptionsPage: applies what
// the user confirms and writes the templates it changed, puts back what the dialog previewed on
// Cancel. True on OK.
bool RunOptions(IOptionsDialog& dialog, int page);

// Registers Change settings, Spelling more options and Customize colours. The dialog must outlive
// the manager's handlers.
void RegisterOptionsHandlers(TCommandManager& commands, IOptionsDialog& dialog);

} // namespace vel
