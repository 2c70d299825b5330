/*
 * Saves the selection as clip files and inserts, renames and deletes clips. Adding goes either to
 * the picture or to the text path; both let ChooseClipFile keep the target inside the library, and
 * only after a successful save do they update the recent clip and the remembered folder and
 * request a library update. Renaming and deleting first close the clip if it is open as a
 * document, and stop if it stays open. The functions share the clipLib settings, and inserting
 * also sets the program-wide paste state for the length of one paste.
 */
#include "shell/cliplib/ClipCommands.h"

#include "commands/enabling/EnablingQueries.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/interfaces/FileServices.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/UiPresenters.h"
#include "document/pictures/Shape.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/paste/Paste.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/UndoStack.h"
#include "formats/cliplib/ClipLibrary.h"
#include "formats/cod/EncryptionManager.h"
#include "formats/cod/PasswordPrompts.h"
#include "formats/export/selection/SaveSelection.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommands.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/folders/FolderTree.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/DocDispatcher.h"

#include <system_error>

namespace vel {

namespace {

constexpr int kSavedEvent = 2060;
constexpr size_t kMaxClipName = 128;
constexpr std::string_view kClipsOutsideLibrary
    = "Clips must be saved to the \"%s\" folder, or any of its subfolders.";
constexpr std::string_view kAddTitle = "Add To Clip Library";
constexpr std::string_view kInvalidChars = "/\\:*?\"<>|";

// Restores the program-wide paste state however the paste ends.
class TClipPasteState {
public:
    // The copy is taken in the initialiser list, before the body overwrites anything; the
    // destructor depends on that order.
    TClipPasteState(bool keepFormatting, bool keepFont)
        : saved_(PasteState())
    {
        PasteState().ClipFitting = true;
        PasteState().KeepClipFormatting = keepFormatting;
        PasteState().KeepClipFont = keepFont;
    }
    ~TClipPasteState()
    {
        // Just the three fields set by the constructor are put back, so anything else that changed
        // in the paste state meanwhile is kept.
        PasteState().ClipFitting = saved_.ClipFitting;
        PasteState().KeepClipFormatting = saved_.KeepClipFormatting;
        PasteState().KeepClipFont = saved_.KeepClipFont;
    }
    TClipPasteState(const TClipPasteState&) = delete;
    TClipPasteState& operator=(const TClipPasteState&) = delete;

private:
    TPasteState saved_;
};

// Works on the text of the path alone: "a/b/../c" becomes "a/c" without a look at the disk, and
// symbolic links are not followed.
fs::path Normal(const fs::path& path)
{
    return path.lexically_normal();
}

// The folder the dialog opens in: the remembered subfolder when it still exists, else `fallback`.
fs::path StartFolder(const std::u16string& remembered, std::string_view fallback)
{
    const fs::path library = ClipLibrary().Folder();
    std::error_code error;
    if (!remembered.empty() && fs::is_directory(library / fs::path(remembered), error))
        return library / fs::path(remembered);
    // The fallback is not checked for existence. AddSelectionToClipLibrary creates the images
    // folder before the dialog can start there.
    return fallback.empty() ? library : library / std::string(fallback);
}

// Loops until the user picks a file inside the library or cancels; false means cancelled, or no
// file interface to ask with. The request is changed in place, so the caller reads the final name
// and format from it.
bool ChooseClipFile(TSaveDialogRequest& request)
{
    IFileCommandUi* ui = UiPresenters().FileUi;
    for (;;) {
        if (!ui || !ui->RunSaveDialog(request))
            return false;
        if (IsInClipLibrary(request.FileName.parent_path()))
            return true;
        ShowInfoBoxFmt(kClipsOutsideLibrary, ClipLibrary().Folder().string());
        // The dialog comes again in the library, with the name the user gave.
        request.FileName = ClipLibrary().Folder() / request.FileName.filename();
    }
}

// The shape must have a Graphic, which the caller has checked.
bool AddPictureClip(TShape& shape)
{
    TClipLibraryOptions& options = GetConfigMan().clipLib;
    TSaveDialogRequest request;
    request.Title = std::string(kAddTitle);
    request.Mode = sdmCopy;
    request.FileName
        = SuggestClipFileName(StartFolder(options.addGraphicClipRecentFolder, kClipImagesFolder), ".png");
    if (!ChooseClipFile(request))
        return false;
    std::string error;
    fs::path file = request.FileName;
    // The user may have typed a name without an extension: "Logo" becomes "Logo.png". The +=
    // appends to the name itself, where /= would add a path component.
    if (!file.has_extension())
        file += ".png";
    if (!shape.Graphic->SaveToFile(file, TPictureFileKind::Png, error))
        return false;
    SetRecentClip(file);
    options.addGraphicClipRecentFolder = Utf8ToUtf16(RelativeClipFolder(file));
    RequestClipLibraryUpdate();
    return true;
}

bool AddTextClip(TDoc& doc)
{
    TClipLibraryOptions& options = GetConfigMan().clipLib;
    TDocFileState& state = DocFileState(doc);
    // This is a copy, not a reference, because a protected clip puts its own password into the
    // document's state while it is being saved.
    const TScrambledPassword ownPassword = state.Password;
    TSaveDialogRequest request;
    request.Title = std::string(kAddTitle);
    request.Mode = sdmCopy;
    request.Format = dfRtf;
    const fs::path folder = StartFolder(options.addTextClipRecentFolder, {});
    const std::u16string name = ClipNameFromSelection(doc);
    // The suggestion comes from the selected text when that yields a name, otherwise it is the
    // first free "Clip n.rtf".
    request.FileName = name.empty() ? SuggestClipFileName(folder, ".rtf") : folder / fs::path(name + u".rtf");
    const TCompoundFragment* selection = doc.Selection.get();
    for (;;) {
        if (!ChooseClipFile(request))
            return false;
        // Only the first range of the selection is handed to the warning, or null when nothing is
        // selected.
        const TTextRange* first = selection && selection->Count() > 0 ? &(*selection)[0] : nullptr;
        // A true answer switches to the default format, gives the name the matching extension and
        // shows the dialog again, so the user confirms the new file before anything is written.
        if (FormatLossWarning(doc, first, request.Format)) {
            request.Format = DefaultSaveFormat();
            request.FileName.replace_extension(DefaultExtensionOfFormat(request.Format));
            continue;
        }
        break;
    }
    // The password is asked for after the loop, since the format can still change inside it.
    // Cancelling here leaves the document's state as it was.
    if (request.Format == dfProtected) {
        TSecret password;
        if (!AskSavePassword(password))
            return false;
        state.Password = EncryptionManager().ScramblePassword(password);
    }
    const bool saved = SaveSelectionToFile(doc, request.FileName, request.Format);
    // Restored before the result is looked at, so that a failed save does not leave the document
    // with the clip's password either.
    state.Password = ownPassword;
    if (!saved)
        return false;
    if (IFileCommandUi* ui = UiPresenters().FileUi)
        ui->PlayEventSound(kSavedEvent);
    SetRecentClip(request.FileName);
    // Stored relative to the library, because StartFolder joins it to the library folder again.
    options.addTextClipRecentFolder = Utf8ToUtf16(RelativeClipFolder(request.FileName));
    RequestClipLibraryUpdate();
    return true;
}

} // namespace

fs::path RecentClip()
{
    return GetConfigMan().clipLib.recentClip;
}

void SetRecentClip(const fs::path& clip)
{
    GetConfigMan().clipLib.recentClip = clip;
}

// Compares whole components, so "/data/clips2" is not inside "/data/clips", which a comparison of
// leading text would accept. The library folder itself counts as inside.
bool IsInClipLibrary(const fs::path& path)
{
    const fs::path library = Normal(ClipLibrary().Folder());
    const fs::path target = Normal(path);
    auto l = library.begin();
    auto t = target.begin();
    for (; l != library.end(); ++l, ++t) {
        if (l->empty())
            continue;
        if (t == target.end() || *l != *t)
            return false;
    }
    return true;
}

// For the library "/data/clips", the clip "/data/clips/Work/a.rtf" gives "Work". A clip directly
// in the library gives ".", which is turned into an empty text, and StartFolder then uses its
// fallback.
std::string RelativeClipFolder(const fs::path& clip)
{
    fs::path relative = Normal(clip.parent_path()).lexically_relative(Normal(ClipLibrary().Folder()));
    std::string text = relative.string();
    if (text == ".")
        text.clear();
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return text;
}

// Takes the lowest free number: with "Clip 1.rtf" and "Clip 3.rtf" present it returns "Clip
// 2.rtf". A failing existence test counts as free, so an unreadable folder cannot keep the loop
// running. The name is not reserved.
fs::path SuggestClipFileName(const fs::path& folder, const std::string& extension)
{
    std::error_code error;
    for (int n = 1;; ++n) {
        const fs::path candidate = folder / ("Clip " + std::to_string(n) + extension);
        if (!fs::exists(candidate, error))
            return candidate;
    }
}

bool InsertClip(TDoc& doc, const fs::path& clip, bool keepFormatting)
{
    std::error_code error;
    if (clip.empty() || !fs::is_regular_file(clip, error) || doc.IsReadOnly())
        return false;
    TClipLibFolder* folder = FindClipFolder(ClipLibrary().Root(), clip.parent_path());
    // The guard needs a name to live until the function returns; an unnamed temporary would
    // restore the paste state before the paste runs. The font is kept for clips from the symbols
    // folder.
    const TClipPasteState state(keepFormatting, IsInSymbolsFolder(folder));
    TPasteData data;
    data.Source = psFile;
    data.FileFormat = dfDetect;
    data.Name = clip.u16string();
    const int32_t before = UndoHistoryCount(doc);
    ExecuteCommand<dcPaste>(doc, { .Data = &data });
    // The paste is judged by its trace in the undo history: a count of 4 before and 5 after means
    // that something was inserted. For a document without a window this test is waived.
    return UndoHistoryCount(doc) != before || !doc.Form;
}

bool AddSelectionToClipLibrary(TDoc& doc)
{
    std::error_code ignored;
    const fs::path library = ClipLibrary().Folder();
    // Existing folders are left alone and errors are ignored; if a folder could not be made, the
    // save itself will fail.
    fs::create_directories(library / std::string(kClipImagesFolder), ignored);
    fs::create_directories(library / std::string(kClipTablesFolder), ignored);
    const std::vector<TShape*> pictures = cmdq::SelectedPictures(doc);
    // The picture path needs a picture with a graphic and no text selection beside it. With
    // several pictures selected, only the first is saved.
    if (!pictures.empty() && pictures.front()->Graphic && !HasSelection(doc))
        return AddPictureClip(*pictures.front());
    return AddTextClip(doc);
}

namespace {

// A clip open as a document is closed the way the user closes a window (a modified one is asked
// about). False when its window is still open afterwards; `wasOpen` tells whether there was one.
bool CloseOpenClip(const fs::path& clip, bool& wasOpen)
{
    wasOpen = false;
    TDocDispatcher* docs = GetDocDispatcher();
    TDoc* doc = docs ? docs->FindOpenDoc(clip, true) : nullptr;
    if (!doc)
        return true;
    wasOpen = true;
    // The close command works on the active document, so the clip must be made active first.
    docs->ActivateDoc(*doc);
    if (TCommandManager* commands = GetCommandManager())
        commands->Execute(cmCloseActiveDocument);
    // Searched for again by path, since the pointer found earlier may no longer be valid once the
    // document has closed.
    return docs->FindOpenDoc(clip, true) == nullptr;
}

} // namespace

// Returns the message to show, or an empty text when the name will do. The name comes without an
// extension.
std::string CheckClipName(const fs::path& clip, const std::u16string& name)
{
    if (name.empty())
        return "The clip name cannot be empty.";
    // The length is counted in UTF-16 units: 128 pass, 129 do not.
    if (name.size() > kMaxClipName)
        return "The clip name is too long.";
    const std::string text = Utf16ToUtf8(name);
    // Going byte by byte is enough, as the forbidden characters are ASCII and never occur inside a
    // longer UTF-8 sequence. The cast keeps bytes from 128 up from turning negative and passing
    // for control characters.
    for (const char c : text)
        if (kInvalidChars.find(c) != std::string_view::npos || uint8_t(c) < 32)
            return FormatText("The clip name contains invalid character: \"%s\"", std::string(1, c));
    const fs::path target = clip.parent_path() / fs::path(text + clip.extension().string());
    std::error_code error;
    // Keeping the present name is allowed; without the first test the clip would clash with
    // itself.
    if (target != clip && fs::exists(target, error))
        return FormatText("A clip with same name (\"%s\") is already present in the current clip folder. "
                          "Please choose a different name.",
            text);
    return {};
}

// Returns the clip's path after the rename, or an empty path when the name was refused, the clip
// stayed open or the file could not be renamed. An unchanged name returns early, without closing
// an open window.
fs::path RenameClip(const fs::path& clip, const std::u16string& name)
{
    if (!CheckClipName(clip, name).empty())
        return {};
    const fs::path target = clip.parent_path() / fs::path(Utf16ToUtf8(name) + clip.extension().string());
    if (target == clip)
        return clip;
    bool wasOpen = false;
    if (!CloseOpenClip(clip, wasOpen))
        return {};
    // The window comes back on the file as it is now, renamed or not.
    auto reopen = [wasOpen](const fs::path& file) {
        // wasOpen is captured by value, so this lambda must come after CloseOpenClip has set it. A
        // clip that was not open gets no window.
        if (TDocDispatcher* docs = GetDocDispatcher(); docs && wasOpen)
            docs->OpenFile(file);
    };
    std::error_code error;
    // Never over another file: the check above may be stale by now.
    if (fs::exists(target, error))
        error = std::make_error_code(std::errc::file_exists);
    else
        fs::rename(clip, target, error);
    if (error) {
        ShowInfoBoxFmt("Unable to rename clip \"%s\".", clip.filename().string());
        reopen(clip);
        return {};
    }
    // The recent clip is remembered by its full path, so it has to follow the file to its new
    // name.
    if (RecentClip() == clip)
        SetRecentClip(target);
    RequestClipLibraryUpdate();
    reopen(target);
    return target;
}

// The question comes before the closing, so answering no leaves an open clip untouched. False also
// means that the clip stayed open or that its file is still there.
bool DeleteClip(const fs::path& clip)
{
    const std::string question
        = FormatText("Are you sure that you want to delete the \"%s\" clip?", clip.stem().string());
    if (!AskYesNo(question))
        return false;
    bool wasOpen = false;
    if (!CloseOpenClip(clip, wasOpen))
        return false;
    RecycleFile(clip);
    std::error_code error;
    // Success is judged by whether the file is gone, not by a result of the recycling call.
    if (fs::exists(clip, error)) {
        ShowInfoBoxFmt("Unable to delete clip \"%s\".", clip.string());
        return false;
    }
    RequestClipLibraryUpdate();
    return true;
}

} // namespace vel
