// Stand-ins for the neighbouring subsystems, for tests: every service records what it was asked and
// answers from plain fields. Constructing one installs it (with headless windows); destroying it puts
// back the services that were installed before.
#pragma once

#include "document/interfaces/CommandServices.h"
#include "document/interfaces/DateFormats.h"
#include "document/interfaces/DialogServices.h"
#include "document/interfaces/DocWindow.h"
#include "document/interfaces/ExportServices.h"
#include "document/interfaces/FindServices.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ProofingServices.h"
#include "document/interfaces/ShellServices.h"
#include "services/EngineServices.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vel {

// One object stands behind ten interfaces, so a test sets answers and reads records in a single
// place. Answers are read at the moment of the call, so changing a field affects the next call
// without reinstalling anything. The records grow for as long as the object lives; a test
// interested in one step clears them or compares before and after.
class TFakeDocServices final : public IDocLoader,
                               public IDocSaver,
                               public IDocShell,
                               public IDocSettings,
                               public IDocWindowFactory,
                               public ICommandService,
                               public IProofingService,
                               public IFindService,
                               public IDialogService,
                               public IDateFormatService {
public:
    // The services are in force as soon as this returns, with the default answers below, so a test
    // sets its fields before running the code that asks for them.
    TFakeDocServices();
    ~TFakeDocServices() override;
    // The installed table points at this very object; a copy would hold records that no service
    // call reaches.
    TFakeDocServices(const TFakeDocServices&) = delete;
    TFakeDocServices& operator=(const TFakeDocServices&) = delete;

    // Import and export.
    bool Load(TDoc& doc, TDocOpeningOptions& options) override;
    int Save(TDoc& doc, TDocSavingOptions& options) override;
    void CloseFileHandle(TDoc& doc) override;
    void ActivateWindow(TDoc& doc) override;
    // Shell.
    bool IsDocOpen(const TDoc& doc) const override { return openDocs.count(&doc) != 0; }
    // Independent of openDocs: a test that wants an active document to count as open as well must
    // set both.
    TDoc* ActiveDoc() const override { return activeDoc; }
    void ForgetActiveDoc(const TDoc& doc) override;
    TDoc* FindOpenDoc(const std::filesystem::path& fileName) const override;
    TDoc* FindDocBySerial(int32_t serial) const override;
    // Hands out the field itself, so what the program writes there persists between calls and the
    // test can read it.
    TFastNavReturn* FastNavigationReturn() override { return &fastNavReturn; }
    bool IsInTemplatesFolder(const std::filesystem::path& path) const override;
    void RequestUpdateBars() override { ++barUpdates; }
    // Kept as a list, not just the latest value, so a test can check the order in which markers
    // were set and restored.
    void SetStateMarker(int marker) override { stateMarkers.push_back(marker); }
    bool ProgramEnding() const override { return programEnding; }
    // Settings.
    int32_t NewTextEncoding() const override { return newTextEncoding; }
    std::u16string UserName() const override { return userName; }
    std::filesystem::path NewDocumentsFolder() const override { return newDocumentsFolder; }
    bool ReadOnlyRefusalOff() const override { return readOnlyRefusalOff; }
    std::filesystem::path DefaultTableFileName() const override { return defaultTableFileName; }
    // Windows: headless windows that this object keeps.
    std::unique_ptr<IDocWindow> CreateDocWindow(TDoc& doc) override;
    // Commands.
    void MarkStatesForRefresh() override { ++commandStateRefreshes; }
    int GetCommandState(int commandId) override;
    // The command is only noted, not carried out, so effects a test expects from it have to be
    // produced by the test.
    void RunCommand(int commandId) override { commandsRun.push_back(commandId); }
    void RecordUnavailableReason(int reason) override { reasons.push_back(reason); }
    // Proofing.
    bool HasSpellchecker() const override { return true; }
    // Counts the calls without noting which paragraph was reset.
    void SpellStateReset(TPar&) override { ++spellStateResets; }
    void RestartSpellcheck(TDoc& doc) override { spellRestarts.push_back(&doc); }
    // Shares its record with RestartSpellcheck and SpellcheckParEdited, so an entry in
    // spellRestarts tells which document was concerned but not which of the three calls was made.
    void RestartSpellcheckIfStarted(TDoc& doc) override { spellRestarts.push_back(&doc); }
    void SpellcheckParEdited(TDoc& doc, int32_t, int32_t, int32_t, int32_t) override
    {
        spellRestarts.push_back(&doc);
    }
    // Has a record of its own, so checks of a pending word do not mix with the restarts. The flag
    // is ignored.
    void SpellcheckPendingWord(TDoc& doc, bool) override { pendingWordChecks.push_back(&doc); }
    void CheckDocument(TDoc& doc, int mode, const TTextRange& range) override;
    // Answers the field alone; CheckDocument does not set it, so a test that needs a running check
    // sets checkRunning itself.
    bool IsCheckRunning() const override { return checkRunning; }
    // Find.
    void CancelSameWordHighlight(TDoc& doc) override { sameWordCancels.push_back(&doc); }
    bool MakeValidBookmarkName(std::u16string& text) override;
    // Dialogs.
    bool ShowListForm(
        TAutoList*& list, int32_t& level, TDoc& doc, const std::string& caption, int32_t style) override;
    // Does real work besides counting, because callers go on to use the widths it writes.
    void FillColumnWidths(TSectionFormat& format, const TPageParams& page) override;
    TPageNumberChoice PageNumberChoice() override { return pageNumberChoice; }
    // Dates: one pattern per kind; FormatDate answers "<pattern>|<date>".
    std::vector<std::u16string> DateFormats(int32_t) override { return dateFormats; }
    // The language is ignored here and in the two other date calls, so every language gets the
    // same patterns.
    std::vector<std::u16string> TimeFormats(int32_t) override { return timeFormats; }
    std::u16string FormatDate(const std::u16string& pattern, int32_t language, double date) override;

    // Answers.
    std::set<const TDoc*> openDocs;
    TFastNavReturn fastNavReturn;
    TDoc* activeDoc = nullptr;
    bool programEnding = false;
    int32_t newTextEncoding = -1;
    std::u16string userName = u"Test User";
    std::filesystem::path newDocumentsFolder;
    // While this is empty, no path counts as a template.
    std::filesystem::path templatesFolder;
    bool readOnlyRefusalOff = false;
    std::filesystem::path defaultTableFileName;
    // Fills a document being loaded (after the call is recorded); null leaves it as it is.
    std::function<bool(TDoc&, TDocOpeningOptions&)> loadContent;
    std::vector<std::pair<int, int>> commandStates; // (command id, state)
    // When false, Load fails before loadContent is consulted.
    bool loadSucceeds = true;
    // Returned by every Save as it stands; the document and its options are not touched.
    int saveResult = 0;
    // What ShowListForm answers, as if the user had accepted or cancelled the form.
    bool listFormAnswer = false;
    TPageNumberChoice pageNumberChoice;
    std::vector<std::u16string> dateFormats { u"dd.MM.yyyy" };
    std::vector<std::u16string> timeFormats { u"HH:mm" };

    // Records.
    std::vector<TDoc*> loads;
    // The document pointers in these records are not owned and are not removed when a document is
    // freed, so afterwards they serve for counting, not for access.
    std::vector<TDoc*> saves;
    std::vector<TDoc*> closedFileHandles;
    std::vector<TDoc*> activatedWindows;
    std::vector<const TDoc*> forgottenActiveDocs;
    int barUpdates = 0;
    std::vector<int> stateMarkers;
    int commandStateRefreshes = 0;
    std::vector<int> commandsRun;
    std::vector<int> reasons;
    std::vector<TDoc*> spellRestarts;
    std::vector<TDoc*> pendingWordChecks;
    // Checks asked for (mode and range); `checkDocument`, when set, does the check.
    std::vector<std::pair<int, TTextRange>> spellChecks;
    // Runs after the check has been recorded, so the callback already finds its own entry last in
    // spellChecks.
    std::function<void(TDoc&, int, const TTextRange&)> checkDocument;
    bool checkRunning = false;
    int spellStateResets = 0;
    std::vector<TDoc*> sameWordCancels;
    std::vector<THeadlessDocWindow*> windows; // owned by their documents
    int listFormsShown = 0;
    // Also counts calls for formats with fewer than two columns, whose widths are left alone.
    int columnFills = 0;

private:
    // Called while scope_ is being initialised, so it may rely on the members declared above it
    // but not on scope_.
    TEngineServices WithThisObject();
    // Must stay the last member. The answers and records are then built before the services are
    // installed, and the old services are back before those fields are destroyed; declared
    // earlier, the table could lead to fields that do not exist.
    TEngineServicesScope scope_;
};

} // namespace vel
