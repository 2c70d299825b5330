/*
 * Carries out the commands that create, open, save, close, delete, zip, mail, back up and combine
 * whole documents, and those of document projects. RegisterDocCommands ties each id to a small
 * function that gets the dispatcher, which holds the open documents, and often IDocCommandWindow,
 * which asks the user for files. Commands for one document, the chosen ones or all of them share
 * the same functions and differ only in the list from ActiveOnly, ChosenDocs or AllDocs. These
 * lists hold plain pointers, so code that closes documents checks that a document is still open or
 * finds it again by its path.
 */
#include "shell/dispatcher/FileMenuCommands.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/interfaces/ImportServices.h"
#include "editing/executor/DocCommands.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/paste/Paste.h"
#include "editing/statistics/Statistics.h"
#include "editing/typing/WritingTime.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/filecommands/FileCommands.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/events/ProgramEvents.h"
#include "services/files/BackupCopies.h"
#include "services/files/TempFiles.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/FileLists.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/DocFormats.h"
#include "shell/dispatcher/DocProject.h"

#include <algorithm>

namespace vel {

namespace {

// The new-document commands of each format: 1000 RTF, 1001 DOC, 1002 DOCX, 1004 protected, 1006 text.
constexpr int kLastNewOfFormat = 1006;

// General Flags bit 25: New Document asks for a template.
constexpr int32_t kGfNewFromTemplate = 1 << 25;

constexpr const char* kDeleteQuestion
    = "Are you sure that you want to close and delete the following document(s)?\r\r%s";
constexpr const char* kNotDeletedText = "Cannot delete the following document(s):\r\r%s";
constexpr const char* kZipNotWrittenText = "The documents could not be saved into \"%s\".";

// Returns a copy of the list, so callers can close documents while they walk it without disturbing
// the dispatcher's own container. The dispatcher still owns the documents.
std::vector<TDoc*> AllDocs(TDocDispatcher& dispatcher)
{
    std::vector<TDoc*> docs;
    for (const auto& doc : dispatcher.OpenDocs())
        docs.push_back(doc.get());
    return docs;
}

// With no active document the list is empty, which the functions that take it treat as nothing to
// do.
std::vector<TDoc*> ActiveOnly(TDocDispatcher& dispatcher)
{
    TDoc* doc = dispatcher.GetActiveDoc();
    return doc ? std::vector<TDoc*> { doc } : std::vector<TDoc*> {};
}

void NewDocument(TDocDispatcher& dispatcher, IDocCommandWindow& window, int id)
{
    bool created = false;
    // The plain New command makes a default document unless the settings ask for a template; then
    // it behaves like New from Template. The remaining ids each stand for a format.
    if (id == cmCreateNewDocument && !(GetConfigMan().General().flags & kGfNewFromTemplate)) {
        created = dispatcher.NewDefaultDoc() != nullptr;
    } else if (id == cmCreateNewDocument || id == cmCreateNewDocumentFromTemplate) {
        const fs::path templ = window.ChooseTemplate(TDocDispatcher::GetTemplatesFolder());
        // An empty path means that no template was chosen. NewDoc is then not called, and no sound
        // is played.
        created = !templ.empty() && dispatcher.NewDoc(templ, 7, nsTemplateFile);
    } else {
        // The distance from the first id is the format number, so the third command of the range
        // passes 2. The ids must therefore stay in the order of the formats.
        created = dispatcher.NewDoc({}, id - cmFirstNewOfFormat, nsFormatTemplate);
    }
    if (created)
        PlayEventSound(kNewDocEvent);
}

void OpenDocuments(TDocDispatcher& dispatcher, IDocCommandWindow& window)
{
    // The limit is tested before the dialog, so that the user does not choose files in vain, and
    // again before each file. Files opened before the limit is reached stay open.
    if (!dispatcher.CheckDocLimit())
        return;
    bool readOnly = false;
    const std::vector<fs::path> files = window.ChooseDocumentsToOpen(readOnly);
    // The read-only choice travels to the opening code as a bit of the dispatcher's shared state.
    // It has to be cleared after the loop, also when the limit breaks it off, or later openings
    // would inherit it.
    if (readOnly)
        DispatcherState() |= dsOpenReadOnly;
    for (const fs::path& file : files) {
        if (!dispatcher.CheckDocLimit())
            break;
        if (dispatcher.OpenFile(file))
            PlayEventSound(kOpenDocEvent);
    }
    DispatcherState() &= uint16_t(~dsOpenReadOnly);
}

void OpenTemplate(TDocDispatcher& dispatcher, IDocCommandWindow& window)
{
    const fs::path templ = window.ChooseTemplate(TDocDispatcher::GetTemplatesFolder());
    // A template is edited as itself; it does not belong among the recent documents.
    if (!templ.empty() && dispatcher.OpenDoc(templ, dfDetect, odNormal | odNoRecent))
        PlayEventSound(kOpenDocEvent);
}

void CloseAll(TDocDispatcher& dispatcher, IDocCommandWindow& window)
{
    std::vector<TDoc*> docs = AllDocs(dispatcher);
    // With Ctrl held the document being worked on stays: "close all the others".
    if (window.ControlHeld())
        std::erase(docs, dispatcher.GetActiveDoc());
    CloseDocuments(dispatcher, docs);
}

std::string NamesOneALine(const std::vector<fs::path>& files)
{
    // The names are separated by a carriage return, the line break the message texts here use: two
    // files give "a.doc\rb.doc", with none at the end.
    std::string text;
    for (const fs::path& file : files)
        text += (text.empty() ? "" : "\r") + file.string();
    return text;
}

// The documents chosen on the Document Bar, in window order.
std::vector<TDoc*> ChosenDocs(TDocDispatcher& dispatcher)
{
    // Walking the open documents rather than the chosen ones gives window order, and a chosen
    // pointer that is no longer among the open documents drops out without being followed.
    std::vector<TDoc*> docs;
    const std::vector<TDoc*>& chosen = dispatcher.SelectedDocs();
    for (TDoc* doc : AllDocs(dispatcher))
        if (std::find(chosen.begin(), chosen.end(), doc) != chosen.end())
            docs.push_back(doc);
    return docs;
}

// Read-only (Document Bar): the chosen documents all become read-only, or all editable when they all
// are already; the clip bank keeps its state.
void ToggleChosenReadOnly(TDocDispatcher& dispatcher)
{
    std::vector<TDoc*> docs = ChosenDocs(dispatcher);
    std::erase_if(docs, [](TDoc* doc) { return doc->Flag(TModeFlag::ClipBankDocument); });
    // The clip bank is taken out first, since an editable one would keep this false for good. The
    // test for an empty list is needed because all_of is true for no elements.
    const bool allReadOnly = !docs.empty()
        && std::all_of(docs.begin(), docs.end(), [](TDoc* doc) { return doc->Flag(TModeFlag::ReadOnly); });
    for (TDoc* doc : docs) {
        // Documents already in the wanted state are passed over. With two read-only and one
        // editable document, only the editable one changes; the next run finds all three read-only
        // and makes them all editable.
        if (doc->Flag(TModeFlag::ReadOnly) == !allReadOnly)
            continue;
        doc->SetFlag(TModeFlag::ReadOnly, !allReadOnly);
        ApplyReadOnlyChange(*doc);
    }
    dispatcher.RequestUpdateBars();
}

void CloseAndDelete(TDocDispatcher& dispatcher, IDocCommandWindow& window, const std::vector<TDoc*>& from)
{
    std::vector<TDoc*> docs = DeletableDocuments(dispatcher, from);
    if (docs.empty())
        return;
    // Paths are collected rather than pointers, because the loop below closes the documents and
    // still needs their file names afterwards.
    std::vector<fs::path> files;
    for (TDoc* doc : docs)
        files.push_back(doc->FileName);
    std::sort(files.begin(), files.end());
    if (ShowMessageBoxFmt(kDeleteQuestion, NamesOneALine(files), TMessageKind::Confirm, mbYesNo) != mrYes)
        return;
    std::vector<fs::path> kept;
    for (const fs::path& file : files) {
        // The document is looked up again by its path, as it may have gone since the question. It
        // is closed before its file is moved.
        if (TDoc* doc = dispatcher.FindOpenDoc(file, false)) {
            dispatcher.CloseDoc(doc, true);
            PlayEventSound(kCloseDocEvent);
        }
        std::error_code ec;
        // A failed move still counts as done if the file no longer exists. Only then do both
        // history lists drop it; a file that remains is reported at the end and keeps its entries.
        if (window.MoveToTrash(file) || !fs::exists(file, ec)) {
            FileLists().recentDocs.Remove(file);
            FileLists().recentlyClosed.Remove(file);
        } else {
            kept.push_back(file);
        }
    }
    if (!kept.empty())
        ShowWarningBoxFmt(kNotDeletedText, NamesOneALine(kept));
}

void SaveAsZip(TDocDispatcher& dispatcher, IDocCommandWindow& window, const std::vector<TDoc*>& docs)
{
    if (docs.empty())
        return;
    // The proposal is a bare file name, except for a single document that has a file: there the
    // archive is proposed in that document's folder.
    fs::path proposed = ProposedZipName(docs);
    if (docs.size() == 1 && docs.front()->FileName.has_parent_path()
        && !docs.front()->Flag(TModeFlag::NoFileYet))
        proposed = docs.front()->FileName.parent_path() / proposed;
    const fs::path zip = window.ChooseZipFile(proposed);
    if (zip.empty())
        return;
    if (!dispatcher.SaveDocsToZip(docs, zip))
        ShowErrorBox(FormatText(kZipNotWrittenText, zip.string()));
}

void SaveToBackups(TDoc& doc)
{
    std::error_code ec;
    // The error code overload returns false instead of throwing when the file cannot be examined,
    // so such a document takes the longer way through a temporary copy.
    const bool backedByFile = !doc.Flag(TModeFlag::NoFileYet) && fs::is_regular_file(doc.FileName, ec);
    // An unchanged document equals its file, so the file itself can be copied. Both calls pass the
    // flags that skip the interval test and work even when backups are switched off, because the
    // user asked for this copy.
    if (!doc.Modified && backedByFile) {
        MakeBackupCopy(doc.FileName, doc.FileName, bkNoIntervalTest | bkEvenWhenOff);
        return;
    }
    // What the user sees is backed up, not the file as it was last saved: a copy of the document
    // goes to a temporary file that becomes the backup.
    const fs::path temp = NewTempFileName(0);
    if (temp.empty() || SaveBackupCopyToFile(doc, temp) != scSaved) {
        fs::remove(temp, ec);
        return;
    }
    // The temporary file is the source, but the document's own path goes along as the second
    // argument, so the backup is tied to the document. The removal afterwards clears the temporary
    // file if it is still there; if it has been moved, remove finds nothing and raises no error.
    MakeBackupCopy(temp, doc.FileName, bkNoIntervalTest | bkMoveSource | bkEvenWhenOff);
    fs::remove(temp, ec);
}

void ViewBackups(IDocCommandWindow& window)
{
    const fs::path folder = TBackupSettings::Current().Folder;
    std::error_code ec;
    // Made first so that there is a folder to show even before any backup exists. If it already
    // exists, the call changes nothing.
    fs::create_directories(folder, ec);
    window.OpenFolder(folder);
}

void Email(TDocDispatcher& dispatcher, const std::vector<TDoc*>& docs, bool zipped)
{
    if (docs.empty())
        return;
    PlayEventSound(kEmailDocEvent);
    if (zipped)
        dispatcher.EmailDocsAsZip(docs, ProposedZipName(docs));
    else
        dispatcher.EmailDocs(docs);
}

void CleanList(TFileList& list, bool all)
{
    // A locked list is left alone by both commands, Remove Obsolete as well as Remove All.
    if (list.locked)
        return;
    if (all)
        list.entries.clear();
    else
        list.RemoveMissing();
}

} // namespace

// Stops at the first document that is not saved, whether by the user's choice or by an error, and
// returns false; those saved before it stay saved. True also covers the case where nothing needed
// saving. The sound is played once for the whole run, not for each document.
bool SaveAllDocuments(TDocDispatcher& dispatcher)
{
    bool anySaved = false;
    for (TDoc* doc : AllDocs(dispatcher)) {
        if (!doc->NeedsSaving())
            continue;
        if (FileSave(*doc) != scSaved)
            return false;
        anySaved = true;
    }
    if (anySaved)
        PlayEventSound(kSaveDocEvent);
    return true;
}

// Works in two passes, asking and then closing, so that a refusal on the last document does not
// come after the first is already gone. Returns false only on a refusal; an empty list returns
// true.
bool CloseDocuments(TDocDispatcher& dispatcher, const std::vector<TDoc*>& docs)
{
    // Every window is asked first: one "Cancel" keeps them all open.
    for (TDoc* doc : docs)
        if (dispatcher.IsDocOpen(*doc) && !dispatcher.QueryCloseDoc(*doc))
            return false;
    for (TDoc* doc : docs) {
        // Tested again because closing one document, or the questions before it, may have closed
        // another in the list.
        if (!dispatcher.IsDocOpen(*doc))
            continue;
        dispatcher.CloseDoc(doc, true);
        PlayEventSound(kCloseDocEvent);
    }
    return true;
}

// Keeps the documents whose file may be moved to the trash. Left out are those the dispatcher has
// no record of, restored ones, those without a file yet, read-only ones, the clip bank, and those
// whose path is not an existing regular file. The order of the list is kept.
std::vector<TDoc*> DeletableDocuments(TDocDispatcher& dispatcher, const std::vector<TDoc*>& docs)
{
    std::vector<TDoc*> deletable;
    for (TDoc* doc : docs) {
        const TOpenDocInfo* info = dispatcher.InfoOf(*doc);
        std::error_code ec;
        if (!info || info->restored || doc->Flag(TModeFlag::NoFileYet) || doc->IsReadOnly()
            || doc->Flag(TModeFlag::ClipBankDocument) || !fs::is_regular_file(doc->FileName, ec))
            continue;
        deletable.push_back(doc);
    }
    return deletable;
}

// Document projects: 1311 New, 1312 Open, 1313 Save, 1314 Save As, 1315 Close, 1316 Close but leave
// the documents open.
constexpr const char* kSaveProjectQuestion
    = "Would you like to save the active document project \"%s\" before closing?";
constexpr std::string_view kNewProjectName = "New project.vdpr";

// The documents come first: if one of them is not saved, the && stops there and the project is not
// written.
bool SaveProjectAndDocuments(TDocDispatcher& dispatcher)
{
    return SaveAllDocuments(dispatcher) && dispatcher.SaveProject();
}

// Returns true when the caller may go on, which includes having no project at all. Cancel returns
// false, and so does Yes when the saving fails, so the project stays open with its documents. No
// drops it without saving. With closeDocs false the documents are meant to stay open.
bool CloseProject(TDocDispatcher& dispatcher, bool closeDocs)
{
    const TDocProject* project = dispatcher.Project();
    if (!project)
        return true;
    const int answer = ShowMessageBox(
        FormatText(kSaveProjectQuestion, project->Name()), TMessageKind::Confirm, mbYesNoCancel);
    if (answer == mrCancel || (answer == mrYes && !SaveProjectAndDocuments(dispatcher)))
        return false;
    dispatcher.DropProject(closeDocs);
    return true;
}

void NewProject(TDocDispatcher& dispatcher, IDocCommandWindow& window)
{
    const fs::path chosen = window.ChooseProjectFile(true, GetAppFolder(afUserData) / kNewProjectName);
    // The file is chosen first, so backing out of that dialog leaves the current project
    // untouched. DropProject returns nothing, so the project is looked for once more: if it is
    // still there, the new path must not be given to it.
    if (chosen.empty() || !CloseProject(dispatcher, true) || dispatcher.Project())
        return;
    dispatcher.SetProjectPath(chosen);
}

void SaveProjectAs(TDocDispatcher& dispatcher, IDocCommandWindow& window)
{
    const TDocProject* project = dispatcher.Project();
    if (!project)
        return;
    const fs::path chosen = window.ChooseProjectFile(true, project->Path());
    if (chosen.empty())
        return;
    // The chosen path is normalised before comparing, since another spelling of the same file
    // would look like a different one. Choosing the current file amounts to a plain Save.
    if (TDocDispatcher::NormalisedPath(chosen) != project->Path())
        dispatcher.SetProjectPath(chosen);
    SaveProjectAndDocuments(dispatcher);
}

namespace {

// The file a hyperlink's address names, as a full path (a relative one taken from `folder`).
fs::path LinkedFile(const std::u16string& address, const fs::path& folder)
{
    std::string text = Utf16ToUtf8(address);
    if (text.rfind("file://", 0) == 0)
        text.erase(0, 7);
    if (text.empty() || text.find("://") != std::string::npos)
        return {};
    fs::path file(text);
    // With the folder "/docs", the address "b.doc" becomes "/docs/b.doc". The result must be
    // normalised like the list of combined files, because the two are compared as whole paths.
    if (file.is_relative())
        file = folder / file;
    return TDocDispatcher::NormalisedPath(file);
}

// Links of the combined document that pointed into one of the combined files now point into the
// combined document itself: the file is dropped, the place and the screen tip stay.
void RetargetCombinedLinks(TDoc& combined, const std::vector<TDoc*>& sources)
{
    // Documents without a file are left out, as no link can name them by path.
    std::vector<fs::path> files;
    for (const TDoc* doc : sources)
        if (!doc->Flag(TModeFlag::NoFileYet) && !doc->FileName.empty())
            files.push_back(TDocDispatcher::NormalisedPath(doc->FileName));
    // Taking the front needs at least one source; CombineDocuments returns early on an empty list.
    const fs::path folder = sources.front()->FileName.parent_path();
    // A copy of the marks, so that editing an instruction does not disturb the list being walked.
    const std::vector<TField*> marks = MarkList(combined);
    for (TField* link : marks) {
        if (!link || link->Kind != mkField || link->FieldType != ftHyperlink)
            continue;
        std::u16string address, location, tip;
        ParseHyperlinkInstruction(link->Text, address, location, &tip);
        // A link without an address already points into its own document. One without a location
        // names a whole file and would lead nowhere once the file is dropped, so it stays as it
        // is.
        if (address.empty() || location.empty())
            continue;
        const fs::path target = LinkedFile(address, folder);
        if (target.empty() || std::find(files.begin(), files.end(), target) == files.end())
            continue;
        // A link to "b.doc" at "Part2" becomes a link to "Part2" alone, with the same screen tip.
        const std::u16string instruction = BuildHyperlinkInstruction(u"", location, tip);
        ExecuteCommand<dcEditFieldInstruction>(combined, { .Field = link, .Text = &instruction });
    }
}

} // namespace

// Joins documents by writing each to RTF in memory and pasting it at the end of a new default
// document, in list order. The sources are only read. Returns null for an empty list or when there
// is no new document to fill.
TDoc* CombineDocuments(TDocDispatcher& dispatcher, const std::vector<TDoc*>& docs)
{
    if (docs.empty())
        return nullptr;
    TDoc* combined = dispatcher.NewDefaultDoc();
    // If the document handed back is itself one of the sources, it would be pasted into itself, so
    // the command gives up.
    if (!combined || std::find(docs.begin(), docs.end(), combined) != docs.end())
        return nullptr;
    for (size_t i = 0; i < docs.size(); ++i) {
        TDoc& source = *docs[i];
        // The range is the whole main text; for the last source the end moves back by one, from 25
        // to 24 for example, and never below 0. Without this the result would end in an extra
        // empty paragraph.
        TTextRange range = MainTextRange(source);
        // The last document's closing paragraph mark meets the new document's own.
        if (i + 1 == docs.size())
            range.End.Offset = std::max(range.End.Offset - 1, 0);
        TMemory rtf;
        TDocSavingOptions options;
        options.Destination = 1;
        options.Flags = sfCopy;
        options.Range = range;
        options.Format = dfRtf;
        options.Output = &rtf;
        TSaveSettings settings;
        settings.PartialSave = true;
        // A source that cannot be written is passed over and the others are still combined.
        if (SaveDocument(source, options, settings) != srOk)
            continue;
        // Worked out anew for each source, since every paste moves the end. The caret goes just
        // before the closing paragraph mark, so the next text follows the previous one; in an
        // empty last paragraph the offset stays 0.
        const TTextRange all = MainTextRange(*combined);
        combined->Caret = TTextPos { all.End.Par, std::max(all.End.Offset - 1, 0) };
        TPasteData paste;
        paste.Source = psRtf;
        paste.CommandId = pmPaste;
        paste.Flags = pfNoSmartSpacing;
        paste.Data = &rtf;
        ExecuteCommand<dcPaste>(*combined, { .Data = &paste });
    }
    RetargetCombinedLinks(*combined, docs);
    // Must come after the links are changed, because those edits are commands too. With the
    // history empty, Undo cannot take the combined document apart again.
    ClearUndoHistory(*combined);
    combined->Caret = TTextPos {};
    dispatcher.RequestUpdateBars();
    return combined;
}

// Pairs each document with the size of its file on disk. The size is 0 for a document without a
// file, for a restored one and when the file cannot be read; the document is counted all the same.
void ShowChosenDocsStatistics(TDocDispatcher& dispatcher, const std::vector<TDoc*>& docs)
{
    std::vector<TCountedDoc> counted;
    for (TDoc* doc : docs) {
        const TOpenDocInfo* info = dispatcher.InfoOf(*doc);
        int64_t size = 0;
        std::error_code ec;
        if (!doc->Flag(TModeFlag::NoFileYet) && !(info && info->restored) && !doc->FileName.empty()) {
            const auto bytes = fs::file_size(doc->FileName, ec);
            // On failure file_size returns the largest unsigned value, which would turn into -1
            // here, so the error code decides.
            size = ec ? 0 : int64_t(bytes);
        }
        counted.push_back({ doc, size });
    }
    if (!counted.empty())
        ShowDocumentsStatistics(counted);
}

// Works in two passes. The first gives a file to each document that lacks one and returns false at
// the first that is not saved, before the project file is touched. The second collects one line
// for each document that has a file to name.
bool SaveDocsAsProject(TDocDispatcher& dispatcher, const std::vector<TDoc*>& docs, const fs::path& file)
{
    // A document never saved gets its file first; the project cannot name it otherwise.
    for (TDoc* doc : docs)
        if (doc->Flag(TModeFlag::NoFileYet) && !doc->Flag(TModeFlag::ClipBankDocument)
            && FileSave(*doc) != scSaved)
            return false;
    std::vector<std::string> lines;
    for (TDoc* doc : docs) {
        // The clip bank never becomes a member, and a restored document does so only if its file
        // still exists.
        const TOpenDocInfo* info = dispatcher.InfoOf(*doc);
        std::error_code ec;
        if (doc->Flag(TModeFlag::ClipBankDocument) || doc->Flag(TModeFlag::NoFileYet) || doc->FileName.empty()
            || (info && info->restored && !fs::exists(doc->FileName, ec)))
            continue;
        // Besides the path, a line records whether the document is the active one and whether it
        // is to be read-only. The latter needs both the request made for that document and its
        // present state, so a document made editable since is not marked.
        lines.push_back(ProjectLine(doc->FileName, doc == dispatcher.GetActiveDoc(),
            info && info->readOnlyRequested && doc->IsReadOnly()));
    }
    return TDocProject::WriteMembers(file, lines);
}

// One document keeps its full name, extension included: "report.doc" gives "report.doc.zip".
// Otherwise the number of documents makes the name, so three give "3_files.zip".
fs::path ProposedZipName(const std::vector<TDoc*>& docs)
{
    if (docs.size() == 1)
        return fs::path(docs.front()->FileName.filename().string() + ".zip");
    return fs::path(std::to_string(docs.size()) + "_files.zip");
}

// The handlers keep a pointer to the window and use it whenever a command runs, so the window must
// outlive them.
void RegisterDocCommands(TCommandManager& commands, IDocCommandWindow& window)
{
    const TRegistrarScope scope(commands, TRegistrar::DocCommands);
    IDocCommandWindow* w = &window;
    // The dispatcher is looked up when a command runs: it comes and goes with the main window.
    auto on = [](auto work) {
        // Wraps a function that takes a dispatcher and an id into a handler that takes the id
        // alone. When there is no dispatcher, the command does nothing.
        return [work](int id) {
            if (TDocDispatcher* d = GetDocDispatcher())
                work(*d, id);
        };
    };
    auto newDoc = on([w](TDocDispatcher& d, int id) { NewDocument(d, *w, id); });
    commands.RegisterHandler(cmCreateNewDocument, newDoc);
    commands.RegisterHandler(cmCreateNewDocumentFromTemplate, newDoc);
    // This form registers one handler for every id from the first to the last, and NewDocument
    // tells the formats apart by the id it is given.
    commands.RegisterHandler(cmFirstNewOfFormat, kLastNewOfFormat, newDoc);
    commands.RegisterHandler(cmOpenDocument, on([w](TDocDispatcher& d, int) { OpenDocuments(d, *w); }));
    commands.RegisterHandler(cmDocumentTemplates, on([w](TDocDispatcher& d, int) { OpenTemplate(d, *w); }));
    // Registered without the wrapper, as it needs no dispatcher; the clean-up of the file lists
    // and Exit are registered the same way.
    commands.RegisterHandler(cmViewBackups, [w](int) { ViewBackups(*w); });
    commands.RegisterHandler(cmOpenContainingFolder, on([w](TDocDispatcher& d, int) {
        if (TDoc* doc = d.GetActiveDoc(); doc && !doc->Flag(TModeFlag::NoFileYet))
            w->ShowInFolder(doc->FileName);
    }));
    // The writing statistics of the status bar's menu: one document, or every document and the record
    // of every file.
    commands.RegisterHandler(
        cmWritingDataResetWritingTimeSpeedForActiveDocument, on([](TDocDispatcher& d, int) {
            if (TDoc* doc = d.GetActiveDoc())
                ResetEditingTime(*doc);
            d.RequestUpdateBars();
        }));
    commands.RegisterHandler(
        cmWritingDataResetWritingTimeSpeedForALLDocuments, on([](TDocDispatcher& d, int) {
            for (TDoc* doc : AllDocs(d))
                ResetEditingTime(*doc);
            ForgetAllEditingTimes();
            d.RequestUpdateBars();
        }));
    commands.RegisterHandler(cmCloseAllDocuments, on([w](TDocDispatcher& d, int) { CloseAll(d, *w); }));
    commands.RegisterHandler(cmCloseAndDeleteActiveDocument,
        on([w](TDocDispatcher& d, int) { CloseAndDelete(d, *w, ActiveOnly(d)); }));
    // The Document Bar's menu: choosing documents, and what it does to the chosen ones.
    commands.RegisterHandler(cmDocBarSelectAllDocuments, on([](TDocDispatcher& d, int) {
        // SelectedDocs returns a reference to the dispatcher's own choice, so assigning to it
        // changes what the Document Bar shows as chosen, once the bars are updated.
        d.SelectedDocs() = AllDocs(d);
        d.RequestUpdateBars();
    }));
    commands.RegisterHandler(cmDocBarDeselectAllDocuments, on([](TDocDispatcher& d, int) {
        d.SelectedDocs().clear();
        d.RequestUpdateBars();
    }));
    commands.RegisterHandler(
        cmDocBarSaveAsZip, on([w](TDocDispatcher& d, int) { SaveAsZip(d, *w, ChosenDocs(d)); }));
    commands.RegisterHandler(
        cmDocBarSendByEmail, on([](TDocDispatcher& d, int) { Email(d, ChosenDocs(d), false); }));
    commands.RegisterHandler(
        cmDocBarSendByEmailZipped, on([](TDocDispatcher& d, int) { Email(d, ChosenDocs(d), true); }));
    commands.RegisterHandler(cmDocBarClose, on([](TDocDispatcher& d, int) {
        CloseDocuments(d, ChosenDocs(d));
        // The bars are refreshed even if the user refused to close a document.
        d.RequestUpdateBars();
    }));
    commands.RegisterHandler(
        cmDocBarCloseAndDelete, on([w](TDocDispatcher& d, int) { CloseAndDelete(d, *w, ChosenDocs(d)); }));
    commands.RegisterHandler(cmDocBarReadOnly, on([](TDocDispatcher& d, int) { ToggleChosenReadOnly(d); }));
    commands.RegisterHandler(cmDocBarCombineIntoOneDocument,
        on([](TDocDispatcher& d, int) { CombineDocuments(d, ChosenDocs(d)); }));
    commands.RegisterHandler(
        cmDocBarWordCount, on([](TDocDispatcher& d, int) { ShowChosenDocsStatistics(d, ChosenDocs(d)); }));
    commands.RegisterHandler(cmDocBarSaveAsDocumentProject, on([w](TDocDispatcher& d, int) {
        const std::vector<TDoc*> docs = ChosenDocs(d);
        // With nothing chosen the command ends before the file dialog appears.
        if (docs.empty())
            return;
        const fs::path chosen = w->ChooseProjectFile(true, GetAppFolder(afUserData) / kNewProjectName);
        if (!chosen.empty())
            SaveDocsAsProject(d, docs, chosen);
    }));
    commands.RegisterHandler(cmSaveAllDocuments, on([](TDocDispatcher& d, int) { SaveAllDocuments(d); }));
    commands.RegisterHandler(
        cmSaveDocumentAsZip, on([w](TDocDispatcher& d, int) { SaveAsZip(d, *w, ActiveOnly(d)); }));
    commands.RegisterHandler(
        cmSaveAllDocumentsAsZip, on([w](TDocDispatcher& d, int) { SaveAsZip(d, *w, AllDocs(d)); }));
    commands.RegisterHandler(cmSaveToBackups, on([](TDocDispatcher& d, int) {
        if (TDoc* doc = d.GetActiveDoc())
            SaveToBackups(*doc);
    }));
    commands.RegisterHandler(
        cmSendDocumentByEmail, on([](TDocDispatcher& d, int) { Email(d, ActiveOnly(d), false); }));
    commands.RegisterHandler(
        cmSendDocumentByEmailZipped, on([](TDocDispatcher& d, int) { Email(d, ActiveOnly(d), true); }));
    commands.RegisterHandler(
        cmSendAllDocumentsByEmail, on([](TDocDispatcher& d, int) { Email(d, AllDocs(d), false); }));
    commands.RegisterHandler(
        cmSendAllDocumentsByEmailZipped, on([](TDocDispatcher& d, int) { Email(d, AllDocs(d), true); }));
    // Pairs the Remove Obsolete command of each list with a pointer to the member that holds it,
    // so one loop can register all of them.
    const std::pair<int, TFileList TFileLists::*> lists[] = {
        { cmRemoveObsoleteRecent, &TFileLists::recentDocs },
        { cmRemoveObsoleteInserted, &TFileLists::insertDocs },
        { cmRemoveObsoletePictures, &TFileLists::insertPics },
        { cmRemoveObsoleteDocPaths, &TFileLists::docPaths },
    };
    for (const auto& entry : lists) {
        const int obsoleteId = entry.first;
        const auto list = entry.second;
        // Each list's "Remove All" follows its "Remove Obsolete" (343 after 340: three ids apart).
        const int allId = obsoleteId == cmRemoveObsoleteRecent ? cmRemoveAllRecent : obsoleteId + 1;
        // Only the pointer to the member is captured. FileLists is called when the command runs,
        // so the handler works on the lists as they are then.
        commands.RegisterHandler(obsoleteId, [list](int) { CleanList(FileLists().*list, false); });
        commands.RegisterHandler(allId, [list](int) { CleanList(FileLists().*list, true); });
    }
    commands.RegisterHandler(cmNewDocumentProject, on([w](TDocDispatcher& d, int) { NewProject(d, *w); }));
    commands.RegisterHandler(cmOpenDocumentProject, on([w](TDocDispatcher& d, int) {
        // A project is opened through the same OpenFile call as a document. An empty path, when no
        // file was chosen, opens nothing.
        if (const fs::path chosen = w->ChooseProjectFile(false, {}); !chosen.empty())
            d.OpenFile(chosen);
    }));
    commands.RegisterHandler(
        cmSaveDocumentProject, on([](TDocDispatcher& d, int) { SaveProjectAndDocuments(d); }));
    commands.RegisterHandler(
        cmSaveDocumentProjectAs, on([w](TDocDispatcher& d, int) { SaveProjectAs(d, *w); }));
    commands.RegisterHandler(
        cmCloseDocumentProject, on([](TDocDispatcher& d, int) { CloseProject(d, true); }));
    commands.RegisterHandler(
        cmCloseDocumentProjectKeepDocuments, on([](TDocDispatcher& d, int) { CloseProject(d, false); }));
    commands.RegisterHandler(cmExit, [w](int) { w->CloseProgram(); });
}

} // namespace vel
