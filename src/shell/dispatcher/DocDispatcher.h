// TDocDispatcher owns the open documents and their windows. Every road by which a file reaches the
// program (file dialogs, recent lists, dropped files, the command line, another start's hand-over)
// ends in its open operation; new documents come from templates through it and closing a document
// goes through it. It also keeps the windows' captions, the fast-navigation slots and the
// side-by-side comparison, and sends documents by e-mail or into a zip archive.
//
// Open documents are told apart by their canonical path, compared case-sensitively: "A.rtf" and
// "a.rtf" are two files on this system, and a path through a symbolic link names the file it leads to.
#pragma once

#include "document/doc/Doc.h"
#include "document/interfaces/ShellServices.h"
#include "shell/ShellManagers.h"
#include "shell/dispatcher/DocHost.h"
#include "shell/dispatcher/DocProject.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TDocGraphic;
class TShape;

// The dispatcher's state word.
enum TDispatcherStateBit : uint16_t {
    dsOpeningStartupDocs = 0x0001,
    dsLoadingFile = 0x0002,
    dsReopeningLastRun = 0x0004, // nothing goes to the recent lists; the status message stays
    dsOpenReadOnly = 0x0008,
    dsAddingDocument = 0x0010, // the rulers do not update meanwhile
    dsLoadingTemplate = 0x0020,
    dsPasteOption1 = 0x0080,
    dsPasteOption2 = 0x0100,
    dsPasteOption3 = 0x0200,
    dsOpeningProject = 0x0400,
    dsSideBySide = 0x0800,
    dsNoDocLimit = 0x8000,
};
uint16_t& DispatcherState();

// Flags of TDocDispatcher::OpenDoc.
enum TOpenDocFlag : uint32_t {
    odNormal = 1,
    odRestored = 2, // from a Safe Copy: marked restored, not counted against the limit
    odNoRecent = 4, // nothing goes to the recent lists
    odClipBank = 8, // into the clip bank's document
};

// Where a new document's template comes from.
enum TNewDocSource : int { nsFormatTemplate = 0, nsTemplateFile = 1, nsTemplateAsIs = 2 };

inline constexpr int kMaxOpenDocs = 100;
inline constexpr int kFastNavSlots = 10;
inline constexpr int kReturnSlot = 10;

// The built-in templates ("Normal.rtf", "Plain.rtf") and the file names of the templates folder.
inline constexpr std::string_view kNormalTemplate = "Normal.rtf";
inline constexpr std::string_view kPlainTemplate = "Plain.rtf";
inline constexpr std::string_view kClipBankTemplate = "Doziza Vode.rtf";

// What the dispatcher knows of an open document beyond the document itself.
struct TOpenDocInfo {
    bool restored = false; // opened from a Safe Copy
    bool readOnlyRequested = false; // opened read-only because a list entry asked for it ("!r")
    bool copy = false; // a copy of another document
    // Minimize All minimised the window, which had this state before; Undo Minimize All restores it
    // unless the user has restored the window already.
    bool minimizedByAll = false;
    TDocWindowState stateBeforeMinimizeAll = TDocWindowState::Normal;
    // The window's placement when Full Screen was entered, given back when it is left.
    TDocWindowState stateBeforeFullScreen = TDocWindowState::Normal;
    TRect rectBeforeFullScreen {};
    // The automatic backup copy: when the last was made (the clock's tick; 0: none yet) and whether
    // a failure to write one was told already (it is told once and retried after the interval).
    uint64_t lastBackupTick = 0;
    bool backupFailureTold = false;
    // The window shows the opening stretch of a long file opened at the start, read ahead of the
    // rest; the whole file replaces it once the window has painted it (ReadOpenedDocsToTheEnd).
    bool beingRead = false;
    int32_t kindAsked = 7; // the format the opening asked for
};

// Saves a document to its own file, asking for a name when it has none; the file commands give the
// program its full Save. False when the document was not saved (cancelled or failed).
class IDocFileSaver {
public:
    virtual ~IDocFileSaver() = default;
    virtual bool FileSave(TDoc& doc) = 0;
};

class TDocDispatcher final : public IDocDispatcher, public IDocShell {
public:
    TDocDispatcher(IDocHost& host, IRecentFiles& recent);
    // Closes every open document, last first.
    ~TDocDispatcher() override;
    TDocDispatcher(const TDocDispatcher&) = delete;
    TDocDispatcher& operator=(const TDocDispatcher&) = delete;

    std::string_view ClassName() const override { return "TDocDispatcher"; }
    void SetFileSaver(IDocFileSaver* saver) { saver_ = saver; }

    // --- The open documents ---
    const std::vector<std::unique_ptr<TDoc>>& OpenDocs() const { return docs_; }
    int OpenDocCount() const { return int(docs_.size()); }
    // Documents selected together on the document bar: empty or at least two.
    std::vector<TDoc*>& SelectedDocs() { return selected_; }
    TDoc* GetActiveDoc() const { return active_; }
    TOpenDocInfo* InfoOf(const TDoc& doc);
    // The open document of a file (compared after making both paths canonical), searched from the
    // last opened; with normalise the path is made canonical first.
    TDoc* FindOpenDoc(const fs::path& path, bool normalise) const;
    TDoc* FindDocByKey(int32_t key) const;

    // True when another document may be opened; otherwise tells the user about the limit.
    bool CheckDocLimit();

    // --- Opening, creating, closing ---
    // Any file the user names: a picture becomes a new document, anything else is opened.
    bool OpenFile(const fs::path& path);
    // A document file (kind 7 detects the format); flags TOpenDocFlag.
    bool OpenDoc(const fs::path& path, int32_t kind, uint32_t flags);
    bool NewDoc(const fs::path& templatePath, int32_t format, int source);
    // A new document of the default format from its template; the new document or null.
    TDoc* NewDefaultDoc();
    void CloseDoc(TDoc* doc, bool final);
    // True while a document opened at the start shows only the opening stretch of its file.
    bool HasDocsBeingRead() const;
    // Reads the whole file of each such document and puts it in that document's place (its window
    // state and position in the list kept); a document whose file cannot be read whole any more is
    // closed, with the reader's message.
    void ReadOpenedDocsToTheEnd();
    // Files dropped on the program: mode 0 opens each (stopping at the limit); modes 1 and 2 insert
    // the files or links to them into the active document (not available yet).
    void DropFiles(const std::vector<fs::path>& files, int mode);

    // The window close query: true when the window may close. A modified document is always asked
    // about (save, don't save, cancel); Yes closes only when the save succeeded.
    bool QueryCloseDoc(TDoc& doc);
    // Makes the document the active one (its window comes to the front).
    void ActivateDoc(TDoc& doc);
    // Moves a document to another place in the list of open documents (the Document Bar's order).
    void MoveDoc(int from, int to);
    // The window of a document was activated by the user or the window system.
    void DocWindowActivated(TDoc* doc);
    // Every window's caption (or only the given document's).
    void UpdateDocCaptions(TDoc* doc);
    std::u16string CaptionOf(const TDoc& doc);

    // --- Documents as files ---
    bool SaveDocsToZip(const std::vector<TDoc*>& docs, const fs::path& zipPath);
    // Copies the documents into a fresh folder under their own names and hands them to the mail
    // program; "Error launching mail client." when that fails.
    void EmailDocs(const std::vector<TDoc*>& docs);
    // Zips the documents as `zipName` in a fresh private folder and hands the archive to the mail
    // program. The archive stays there until the program ends: the mail program reads it after
    // its starter has returned.
    void EmailDocsAsZip(const std::vector<TDoc*>& docs, const fs::path& zipName);

    // --- Fast navigation ---
    // Slot 0-9: the document and its selection, kept as paragraph references; slot 10 is the place
    // the jumps began (the engine's go-back command uses it too).
    void SetSlot(int slot, TDoc& doc);
    // Frees a slot 0-9.
    void ClearSlot(int slot);
    // The caret a used slot 0-9 keeps; false for a free slot.
    bool SlotCaret(int slot, TTextPos& caret) const;
    bool GoToSlot(int slot);
    void ValidateSlots();
    TDoc* SlotDoc(int slot) const;
    // The setting that empties every slot at validation.
    bool forgetSlots = false;

    // --- Side by side ---
    // Two documents compared side by side; null and null ends the comparison.
    void CompareSideBySide(TDoc* first, TDoc* second);
    bool IsComparedSideBySide(const TDoc& doc) const;
    // The compared documents, 0 on the left (or top) and 1; null when no comparison runs.
    TDoc* ComparedDoc(int index) const
    {
        return (DispatcherState() & dsSideBySide) && (index == 0 || index == 1) ? compared_[size_t(index)].doc
                                                                                : nullptr;
    }
    // The panes one above the other instead of side by side.
    bool compareStacked = false;
    // View > Full Screen is on: the main window covers the screen, the document windows' parts
    // follow the full-screen options.
    bool fullScreen = false;

    // --- Picture memory ---
    // When picture memory is high, the least used other picture of all open documents gives up its
    // decoded data; false when none could.
    bool FreePictureMemory(TShape& shape) override;

    // --- Many documents at once ---
    void RelayoutDocWindows();
    void ReformatAllDocs();

    // --- Templates ---
    static fs::path GetTemplatesFolder();
    static bool EnsureTemplatesFolder();
    // Writes the default templates that are missing (only when the folder exists).
    static void EnsureDefaultTemplates();
    static bool IsDefaultTemplatePath(const fs::path& path);
    static fs::path GetNewDocTemplate(int32_t format);
    static std::vector<fs::path> ListTemplateFiles();
    // A document holding the template (an open document of that file is borrowed).
    TWorkDoc LoadTemplateDoc(const fs::path& path);

    // --- Errors inside document work ---
    // An exception reached the loop: outside document work its message is shown; inside, the
    // document is closed after offering an emergency copy next to it. True when it was handled.
    void HandleException(const std::string& message);
    bool InExceptionHandler() const { return inExceptionHandler_; }

    // --- Idle work: repaint requests ---
    bool IdleWork();
    // The main window's frequent timer lays out the document's pages in the background: after a
    // short pause of the user, a few pages at a time for one short slice, up to a page limit; once
    // all pages are there, the page fields follow the edits. True when pages were added.
    bool BackgroundLayoutStep(TDoc& doc);

    // --- Safe Copies (SafeCopies.cpp) ---
    // The main window's frequent timer: once the user pauses (5 s without input, or a minute after
    // the first such check) and the autosave interval (LoadSave AutoSave, minutes) has passed since
    // the last pass, every open document writes its Safe Copy, last opened first, and the settings
    // are due to be saved. `now` is the clock's tick in milliseconds.
    void SafeCopyTimer(uint64_t now);
    // The automatic backup copies of the same pause (LoadSave Flags bit 4): every modified document
    // whose last copy is older than the backup interval and that changed since then is written to a
    // temporary file that becomes its backup copy. False when a write failed and the pass stopped.
    bool BackupPass(uint64_t now);
    // Writes the Safe Copy of every modified document at once, whatever the interval: the program is
    // about to end without asking (its display went away).
    void WriteSafeCopiesNow();
    // A Safe Copy pass asked for the settings to be saved; cleared by the reading.
    bool TakeSettingsSaveRequest();
    // Asks whether to restore the Safe Copies found at start-up: Yes opens each as a restored
    // document, No deletes them.
    void RestoreSafeCopies();

    // --- The previous run's documents (ReloadList.cpp) ---
    // The open documents go into the settings for the next start: the reload list (stored paths,
    // "!r" for those opened read-only on request), the one that was active and the windows' places;
    // and whether the clip bank's window is shown (View flags bit 4).
    void RememberOpenDocuments() override;
    // Shows the clip bank's window when the start-up asked for it (it was shown at the last exit),
    // keeping the active document active.
    void ReopenClipBank();
    // Gives a document's window the place it had when the previous run ended.
    void RestorePlacement(TDoc& doc);

    // --- Document projects (Projects.cpp) ---
    TDocProject* Project() const { return project_.get(); }
    // Opens a project (OpenFile does this for a ".vdpr" file): the open documents close (each asked
    // about first) and the project's members open. False when nothing happened.
    bool OpenProject(const fs::path& path);
    // Writes the open documents as the project's members into `path`, or into the project's own
    // file when empty; true when written or unchanged (or when no project is open).
    bool SaveProject(const fs::path& path = {});
    // The project takes this file (a new project when none is open): New and Save As.
    void SetProjectPath(const fs::path& path);
    // Frees the open project; with closeDocs every document is closed too.
    void DropProject(bool closeDocs);
    // The main window's caption: the program's title, followed by the open project's name.
    std::string MainCaption() const;

    // --- IDocDispatcher ---
    std::vector<fs::path> FindSafeCopies() override;
    bool HasDocumentsToReopen() override;
    void OpenStartupDocuments(const TCommandLine& line) override;
    void OpenHandedOverFile(const fs::path& path, bool print) override;
    bool ActivateOpenDocument(const fs::path& path) override;
    bool CloseAllDocuments() override;

    // --- IDocShell ---
    bool IsDocOpen(const TDoc& doc) const override;
    TDoc* ActiveDoc() const override { return active_; }
    void ForgetActiveDoc(const TDoc& doc) override;
    TDoc* FindOpenDoc(const std::filesystem::path& fileName) const override;
    TDoc* FindDocBySerial(int32_t serial) const override;
    TFastNavReturn* FastNavigationReturn() override { return &returnSlot_; }
    bool IsInTemplatesFolder(const std::filesystem::path& path) const override;
    void RequestUpdateBars() override;
    void SetStateMarker(int marker) override;
    bool ProgramEnding() const override;

    // The path an open document is known by (canonical, absolute).
    static fs::path NormalisedPath(const fs::path& path);

private:
    // The files named on the command line are being opened for the user: long ones are read ahead.
    bool readAhead_ = false;
    struct TSlotRange {
        const TPar* startPar = nullptr;
        int32_t startOffset = 0;
        const TPar* endPar = nullptr;
        int32_t endOffset = 0;
    };
    struct TSlot {
        TDoc* doc = nullptr;
        std::vector<TSlotRange> ranges;
        TTextPos caret {};
    };
    struct TComparedWindow {
        TDoc* doc = nullptr;
        TDocWindowState state = TDocWindowState::Normal;
        TRect rect {};
        int32_t zoom = 100;
        uint8_t zoomMode = 0;
    };

    bool AddLoadedDoc(std::unique_ptr<TDoc> doc, const TOpenDocInfo& info, bool activeBefore);
    bool LoadBuiltInTemplate(TDoc& doc, const fs::path& path);
    bool OpenPictureAsDocument(const fs::path& path);
    void ReplaceInitialEmptyDoc();
    void AddToRecentLists(const fs::path& path);
    bool WriteDocForSending(TDoc& doc, fs::path& file, std::vector<fs::path>& temporaries);
    bool HasParagraph(const TDoc& doc, const TPar* par) const;
    // Activates the document and shows the caret or the ranges in it.
    void ShowSelection(TDoc& doc, const TTextPos& caret, const std::vector<TTextRange>& ranges);
    bool EmergencySave(TDoc& doc);
    bool FileSave(TDoc& doc);
    int IndexOf(const TDoc& doc) const;
    // Whether a page of [first, end) shows in the document's window.
    bool NewPagesVisible(TDoc& doc, int32_t first, int32_t end) const;

    IDocHost& host_;
    IRecentFiles& recent_;
    IDocFileSaver* saver_ = nullptr;
    std::vector<std::unique_ptr<TDoc>> docs_; // opening order; info_ runs beside it
    std::vector<TOpenDocInfo> info_;
    std::vector<TDoc*> selected_;
    TDoc* active_ = nullptr;
    int32_t createdCount_ = 0;
    std::array<TSlot, kFastNavSlots> slots_ {};
    TFastNavReturn returnSlot_;
    std::array<TComparedWindow, 2> compared_ {};
    TDoc* activeBeforeComparison_ = nullptr;
    const TShape* lastKeptPicture_ = nullptr;
    bool inExceptionHandler_ = false;
    int lockDepth_ = 0;
    fs::path docToActivate_;
    std::vector<fs::path> safeCopies_; // found at start-up, until the user has answered
    uint64_t lastSafeCopyTick_ = 0; // the start of the current autosave interval
    uint64_t backupIdleStart_ = 0; // when the timer first found the user busy, 0 when not
    bool safeCopyPassRunning_ = false;
    bool backupPassRunning_ = false;
    std::unique_ptr<TDocProject> project_;
    bool settingsSaveRequested_ = false;
};

// The dispatcher of the running program (null outside it).
TDocDispatcher* GetDocDispatcher();
TDoc* GetActiveDoc();

} // namespace vel
