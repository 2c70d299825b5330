// The document commands of the File menu that the dispatcher carries out: new documents, opening,
// closing one, several or all, close and delete, Save All, zip archives, e-mail, backups, the
// containing folder and the recent lists' clean-up, and Exit. The handlers live here, on top of the
// dispatcher; what only the main window can do (its file dialogs, the desktop's trash and file
// manager, ending the program) it answers through IDocCommandWindow.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vel {

namespace fs = std::filesystem;

class TCommandManager;
class TDoc;
class TDocDispatcher;

class IDocCommandWindow {
public:
    virtual ~IDocCommandWindow() = default;
    // The Open dialog: the chosen files (empty when cancelled) and whether to open them read-only.
    virtual std::vector<fs::path> ChooseDocumentsToOpen(bool& readOnly) = 0;
    // A template file from the templates folder; empty when cancelled.
    virtual fs::path ChooseTemplate(const fs::path& folder) = 0;
    // The Save As Zip dialog, proposing `proposed`; empty when cancelled.
    virtual fs::path ChooseZipFile(const fs::path& proposed) = 0;
    // The Open Project dialog (save false) or the Save Project dialog proposing `proposed`; empty
    // when cancelled.
    virtual fs::path ChooseProjectFile(bool save, const fs::path& proposed) = 0;
    // Moves a file to the desktop's trash; false when it stayed where it was.
    virtual bool MoveToTrash(const fs::path& file) = 0;
    // Shows the file selected in the desktop's file manager (its folder when the file is missing).
    virtual void ShowInFolder(const fs::path& file) = 0;
    // Opens a folder in the desktop's file manager.
    virtual void OpenFolder(const fs::path& folder) = 0;
    // Ends the program the ordered way (every modified document is asked about first).
    virtual void CloseProgram() = 0;
    // Ctrl is held down while a menu item is chosen (Close All then keeps the active document).
    virtual bool ControlHeld() = 0;
    // Arranges the document windows: cascaded, tiled one above the other, or side by side.
    enum TArrangement : int { waCascade, waTileHorizontal, waTileVertical };
    virtual void ArrangeWindows(TArrangement arrangement) = 0;
    // The list dialog of the open documents' captions (`excluded` left out, the active one chosen);
    // the chosen document or null.
    virtual TDoc* ChooseDocument(const std::string& caption, const TDoc* excluded) = 0;
    // The main window covers the whole screen without its frame, or comes back to its placement.
    virtual void SetFullScreen(bool on) = 0;
    // Opens a local HTML page in the desktop's browser.
    virtual void OpenLocalPage(const fs::path& page) = 0;
    // The About box with its text, modal, closed with its OK button.
    virtual void ShowAbout(const std::string& text) = 0;
};

// The file commands' event sounds.
inline constexpr int kNewDocEvent = 2000;
inline constexpr int kOpenDocEvent = 2020;
inline constexpr int kCloseDocEvent = 2040;
inline constexpr int kSaveDocEvent = 2060;
inline constexpr int kEmailDocEvent = 2120;

// Registers the handlers on the manager; they act on the program's dispatcher of the moment. The
// window must outlive the handlers' use (the shell that owns it registers them again when it makes
// a new dispatcher).
void RegisterDocCommands(TCommandManager& commands, IDocCommandWindow& window);
// The Window menu's commands: arranging, minimising and activating the document windows and the
// side-by-side comparison.
void RegisterWindowCommands(TCommandManager& commands, IDocCommandWindow& window);

// Saves every open document that needs it, stopping at the first that is not saved; false then.
bool SaveAllDocuments(TDocDispatcher& dispatcher);
// Closes the documents when every one of their windows agrees; false (and nothing closed) otherwise.
bool CloseDocuments(TDocDispatcher& dispatcher, const std::vector<TDoc*>& docs);
// The documents of `docs` that Close and Delete may remove: their file exists and is theirs alone.
std::vector<TDoc*> DeletableDocuments(TDocDispatcher& dispatcher, const std::vector<TDoc*>& docs);
// The name proposed for a zip of the documents: "NAME.zip" for one, "N_files.zip" for several.
fs::path ProposedZipName(const std::vector<TDoc*>& docs);
// A new document of the default format holding the main text of each document in turn; links
// between them are made to point into it; its undo history starts empty. Null when none was made.
TDoc* CombineDocuments(TDocDispatcher& dispatcher, const std::vector<TDoc*>& docs);
// The Word Count report over the documents, added up.
void ShowChosenDocsStatistics(TDocDispatcher& dispatcher, const std::vector<TDoc*>& docs);
// Writes a project file listing the documents (the active one marked), saving never-saved ones
// first; false when one of them was not saved or the file was not written.
bool SaveDocsAsProject(TDocDispatcher& dispatcher, const std::vector<TDoc*>& docs, const fs::path& file);

} // namespace vel
