// The program-wide managers of the shell, reached through ShellManagers(). The start-up creates
// them in their fixed order and the shut-down frees them in its own; a slot whose work the program
// does elsewhere holds its empty TPending... class, which says so wherever it is asked to work. The command
// manager and the hot-key manager are made by their own engine units (GetCommandManager,
// GetHotKeyManager).
#pragma once

#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "services/events/ProgramEvents.h"
#include "services/startup/CommandLine.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

// Every manager can tell what it is (the start-up trace names it).
class IShellManager {
public:
    virtual ~IShellManager() = default;
    virtual std::string_view ClassName() const = 0;
};

// Plays the sounds of the program events.
class ISoundManager : public IShellManager, public IProgramEventListener { };

// The program's clipboard: texts, formats and the clipboard history.
class IClipboardManager : public IShellManager {
public:
    // False when the text could not be put on the clipboard.
    virtual bool CopyText(const std::string& text) = 0;
};

// AutoCorrect: its rules, exceptions and per-language options.
class IAutocorrectManager : public IShellManager { };

// Toolbars, command bars and their layout.
class IToolbarManager : public IShellManager {
public:
    virtual void ApplyLayout() = 0;
    // The value of a toolbar option (1500-1506) in the settings of the toolbar style in use: 0 or 1,
    // the tooltip mode for 1502-1504; -1 for another id.
    virtual int ToolbarOption(int id) { return (void)id, -1; }
};

// The find and replace window, owned by the main window.
class IFindReplaceWindow : public IShellManager { };

// Owns the open documents and their windows.
class IDocDispatcher : public IShellManager {
public:
    // The Safe Copies a previous run left in the temp folder.
    virtual std::vector<fs::path> FindSafeCopies() = 0;
    // The documents the previous run had open (the reload list of the settings).
    virtual bool HasDocumentsToReopen() = 0;
    // Opens the command line's documents, or reopens the previous run's.
    virtual void OpenStartupDocuments(const TCommandLine& line) = 0;
    // Opens a file another start handed over; `print` prints and closes it afterwards.
    virtual void OpenHandedOverFile(const fs::path& path, bool print) = 0;
    virtual bool ActivateOpenDocument(const fs::path& path) = 0;
    // Writes the open documents into the settings for the next start (when reloading is on).
    virtual void RememberOpenDocuments() { }
    // Closes every document (the user is asked about unsaved changes); false when the user refused.
    virtual bool CloseAllDocuments() = 0;
    // The documents' share of the idle time (background layout, repaint requests); true while more
    // waits.
    virtual bool IdleWork() { return false; }
};

// Opens help topics.
class IHelpManager : public IShellManager {
public:
    virtual void ShowTopic(uint32_t topic) = 0;
    // The start page of the help.
    virtual void ShowContents() = 0;
};

// The managers, in the order the start-up creates them.
struct TShellManagers {
    std::unique_ptr<ISoundManager> sound;
    std::unique_ptr<IClipboardManager> clipboard;
    std::unique_ptr<IAutocorrectManager> autocorrect;
    std::unique_ptr<IHelpManager> help;
    std::unique_ptr<IToolbarManager> toolbars;
    std::unique_ptr<IFindReplaceWindow> findReplace;
    std::unique_ptr<IDocDispatcher> dispatcher;
};

TShellManagers& ShellManagers();
// The toolbar manager that exists now (the window layer's, also when a window of its own made it),
// or null.
IToolbarManager*& ToolbarManagerInUse();

} // namespace vel
