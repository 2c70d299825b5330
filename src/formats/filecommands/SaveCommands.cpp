// Save, Save As, Save Copy As, Save As Template and writing a copy to a file.
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/interfaces/UiPresenters.h"
#include "editing/typing/WritingTime.h"
#include "formats/clips/ClipBank.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/cod/PasswordPrompts.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommandSupport.h"
#include "formats/filecommands/FileCommandTexts.h"
#include "formats/filecommands/FileCommands.h"
#include "formats/import/load/DocLoadInfo.h"
#include "formats/import/load/ImportTexts.h"
#include "formats/import/load/SourceFile.h"
#include "platform/Files.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/files/BackupCopies.h"
#include "services/files/FileRoutines.h"
#include "services/settings/ConfigMan.h"

#include <cctype>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace vel {

namespace {

constexpr int kEditedElsewhereQuestion = 3; // optional message 3
constexpr int32_t kFlagNameFromText = 1 << 1;
// The document formats with a file extension of their own (RTF to plain text).
constexpr int32_t kDocFormatCodes = 7;

namespace fs = std::filesystem;

fs::path WithExtensionOf(fs::path name, int32_t format)
{
    name.replace_extension(DefaultExtensionOfFormat(format));
    return name;
}

// The folder new documents are proposed in (the settings' documents folder).
fs::path DocumentsFolder()
{
    const IDocSettings* settings = (&EngineService<IDocSettings>());
    return settings ? settings->NewDocumentsFolder() : fs::path();
}

fs::path InDocumentsFolder(const fs::path& name)
{
    const fs::path folder = DocumentsFolder();
    return folder.empty() ? name : folder / name.filename();
}

// A name that belongs to another open document: it cannot be overwritten.
bool IsOtherOpenDocument(const TDoc& doc, const fs::path& name)
{
    const IDocShell* shell = (&EngineService<IDocShell>());
    const TDoc* open = shell ? shell->FindOpenDoc(name) : nullptr;
    return open && open != &doc;
}

void WarnOpenDocument(const fs::path& name)
{
    ShowFileMessage(ftCannotOverwriteOpenDocument, name.filename(), TMessageKind::Warning);
}

void ForgetSafeguardCopy(TDoc& doc)
{
    TDocFileState& state = DocFileState(doc);
    state.DeleteRecoveryCopy();
    state.IsRecoveryCopy = false;
}

// Moves the document's unchanged file to a new name (a copy and a removal across file systems).
int MoveDocumentFile(TDoc& doc, const fs::path& target)
{
    const fs::path old = doc.FileName;
    CloseDocFileHandle(doc);
    std::error_code ec;
    fs::rename(old, target, ec);
    if (ec == std::errc::cross_device_link) {
        std::string bytes;
        ec.clear();
        if (ReadFileBytes(old, bytes, ec) && WriteFileAtomic(target, bytes, ec))
            fs::remove(old, ec);
    }
    if (ec) {
        ShowFileErrorBox(old, fekMoveFile);
        RelockDocumentFile(doc);
        return scCancelled;
    }
    doc.FileName = target;
    if (IFileCommandUi* ui = UiPresenters().FileUi) {
        ui->RenameRecentDocument(old, target);
        ui->UpdateDocCaptions(doc);
    }
    RelockDocumentFile(doc);
    return scSaved;
}

// The format of a name chosen in the save dialog: a name typed with the extension of a document
// format ("x.docx" while the type box says RTF) is saved in the format its extension names, never as
// the box's type under a misleading name; other names take the box's type. False, after telling the
// user, when that format cannot be written: the dialog asks again.
bool TakeFormatOfChosenName(TSaveDialogRequest& request)
{
    std::string extension = request.FileName.extension().string();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (int32_t format = dfRtf; format < kDocFormatCodes; ++format) {
        if (extension == DefaultExtensionOfFormat(format)) {
            request.Format = format;
            break;
        }
    }
    if (IsSaveableFormat(request.Format))
        return true;
    ShowMessageBox(FormatText(FileCommandText(ftFormatNotSaveable), FormatDisplayName(request.Format)),
        TMessageKind::Information, mbOK);
    return false;
}

int SaveAsWithDialog(TDoc& doc, const fs::path& name, int32_t dialogFormat);

// Step 3 of Save As: the document is written under `name` in `format` and takes the name.
int SaveUnderName(TDoc& doc, const fs::path& name, int32_t format, bool withDialog, bool moveRequest)
{
    TDocFileState& state = DocFileState(doc);
    if (moveRequest && !doc.Modified && format == doc.FormatCode)
        return MoveDocumentFile(doc, name);
    if (format == dfText && !ChooseTextEncoding(doc, nullptr))
        return scCancelled;
    if (!RunningQuietly() && FormatLossWarning(doc, nullptr, format)) {
        const int32_t fallback = DefaultSaveFormat();
        state.FormatChange = true;
        const int result = SaveAsWithDialog(doc, WithExtensionOf(name, fallback), fallback);
        if (result == scCancelled)
            state.FormatLossWarned = false;
        return result;
    }
    std::error_code ec;
    if (fs::exists(name, ec) && !RunningQuietly() && !MakeDocBackupCopy(doc, name, bkOwnName))
        return scCancelled;
    // A new document made as a password-protected one got its password when it was made; any other
    // save into this format asks for one (a save without the dialog only when the document has none).
    const bool newProtected
        = doc.Flag(TModeFlag::NoFileYet) && doc.FormatCode == dfProtected && HasDocPassword(doc);
    if (format == dfProtected && !newProtected && (withDialog || !HasDocPassword(doc))) {
        TSecret password;
        if (!AskSavePassword(password))
            return scCancelled;
        state.Password = EncryptionManager().ScramblePassword(password);
    }

    const fs::path oldName = doc.FileName;
    const bool wasUntitled = doc.Flag(TModeFlag::NoFileYet);
    const int result = WriteDocumentFile(doc, name, format, 0, UserSaveSettings());
    if (result != scSaved)
        return result; // the document keeps its name, its lock and its modified state
    StoreEditingTime(doc);
    CloseDocFileHandle(doc);
    if (moveRequest && !wasUntitled && !SameFileName(oldName, name))
        fs::remove(oldName, ec);
    doc.SetFlag(TModeFlag::OpenedFromCopy, false);
    doc.SetFlag(TModeFlag::ReadOnly, false);
    doc.SetFlag(TModeFlag::ReadOnlyByRequest, false);
    if (withDialog && !SameFileName(oldName, name))
        doc.Properties.CreationTime = doc.Properties.RevisionTime;
    ForgetSafeguardCopy(doc);
    if (!RunningQuietly()) {
        RelockDocumentFile(doc);
        if (IFileCommandUi* ui = UiPresenters().FileUi) {
            // A name the user chose is one the File menu should offer again.
            if (withDialog)
                ui->AddRecentDocument(name);
            ui->UpdateDocCaptions(doc);
        }
    }
    return scSaved;
}

// Step 2 of Save As: the dialog, until the user picks a name that may be written or cancels.
int SaveAsWithDialog(TDoc& doc, const fs::path& name, int32_t dialogFormat)
{
    if (!EditPropertiesOnSave(doc, true))
        return scCancelled;
    IFileCommandUi* ui = UiPresenters().FileUi;
    if (!ui)
        return scCancelled;
    TDocFileState& state = DocFileState(doc);
    TSaveDialogRequest request;
    request.Title = FileCommandText(ftSaveDocumentAs);
    request.Mode = sdmDocument;
    request.Format = dialogFormat;
    fs::path proposed = name;
    if (!state.FormatChange) {
        if (IsSaveableFormat(doc.FormatCode))
            request.Format = doc.FormatCode;
        else
            proposed = WithExtensionOf(proposed, request.Format);
    }
    state.FormatChange = false;
    if (doc.Flag(TModeFlag::NoFileYet)) {
        proposed = InDocumentsFolder(proposed);
        if (GetConfigMan().LoadSave().flags & kFlagNameFromText)
            proposed = doc.SuggestFileName(proposed, false);
    }
    request.FileName = proposed;
    std::error_code ec;
    request.MoveOffered = !doc.Flag(TModeFlag::NoFileYet) && fs::exists(doc.FileName, ec)
        && !doc.Flag(TModeFlag::ReadOnly) && !doc.Flag(TModeFlag::OpenedFromCopy) && !state.IsRecoveryCopy
        && !doc.Flag(TModeFlag::ClipBankDocument);
    // While the dialog is open its preview may open the document's own encrypted file without asking.
    TEncryptionManager& manager = EncryptionManager();
    manager.PairFile = doc.FileName;
    manager.PairPassword = state.Password;
    for (;;) {
        request.MoveTicked = false;
        if (!ui->RunSaveDialog(request))
            return scCancelled;
        if (!TakeFormatOfChosenName(request))
            continue;
        if (!doc.Flag(TModeFlag::NoFileYet) && SameFileName(request.FileName, doc.FileName)) {
            if (doc.Flag(TModeFlag::OpenedFromCopy)) {
                ShowFileMessage(ftFileUsedByAnotherProgram, doc.FileName, TMessageKind::Warning);
                continue;
            }
            if (doc.Flag(TModeFlag::ReadOnly)) {
                ShowFileMessage(ftOpenedReadOnly, doc.FileName, TMessageKind::Information);
                continue;
            }
        }
        if (IsOtherOpenDocument(doc, request.FileName)) {
            WarnOpenDocument(request.FileName);
            continue;
        }
        if (RefuseReadOnlyFile(request.FileName))
            continue; // the user picks another name
        break;
    }
    const bool move
        = request.MoveOffered && request.MoveTicked && !SameFileName(request.FileName, doc.FileName);
    return SaveUnderName(doc, request.FileName, request.Format, true, move);
}

// Marks one Save or Save As command on the document, however many steps it goes through.
class TSaveCommandScope final {
public:
    explicit TSaveCommandScope(TDoc& doc)
        : state_(DocFileState(doc))
        , outer_(!state_.InSaveCommand)
    {
        state_.InSaveCommand = true;
    }
    ~TSaveCommandScope()
    {
        if (!outer_)
            return;
        state_.InSaveCommand = false;
        state_.PropertiesOfferedInCommand = false;
    }
    TSaveCommandScope(const TSaveCommandScope&) = delete;
    TSaveCommandScope& operator=(const TSaveCommandScope&) = delete;

private:
    TDocFileState& state_;
    bool outer_;
};

int SaveAs(TDoc& doc, const fs::path& name, bool showDialog, int32_t dialogFormat)
{
    if (RefuseDocBeingRead(doc))
        return scCancelled;
    const TSaveCommandScope command(doc);
    const int result = showDialog ? SaveAsWithDialog(doc, name, dialogFormat)
                                  : SaveUnderName(doc, name, doc.FormatCode, false, false);
    EncryptionManager().ForgetPair();
    if (IDocShell* shell = (&EngineService<IDocShell>()))
        shell->RequestUpdateBars();
    return result;
}

// Save over the document's own file, which it holds locked.
int SaveInPlace(TDoc& doc)
{
    TDocLoadInfo& info = DocLoadInfo(doc);
    if (info.FileHandle < 0 || !RewindFile(info.FileHandle)) {
        CloseDocFileHandle(doc);
        return FileSaveAs(doc, doc.FileName, false);
    }
    if (!MakeDocBackupCopy(doc, doc.FileName, 0))
        return scCancelled;
    const int result = WriteDocumentFile(doc, doc.FileName, doc.FormatCode, 0, UserSaveSettings());
    if (result == scSaved) {
        StoreEditingTime(doc);
        RelockDocumentFile(doc);
        ForgetSafeguardCopy(doc);
    }
    return result;
}

// The copy commands' common end: the password and the format for the time of the save.
int SaveCopyInFormat(TDoc& doc, const fs::path& name, int32_t format)
{
    TDocFileState& state = DocFileState(doc);
    const TScrambledPassword ownPassword = state.Password;
    if (format == dfProtected) {
        TSecret password;
        if (!AskSavePassword(password))
            return scCancelled;
        state.Password = EncryptionManager().ScramblePassword(password);
    }
    TDocLoadInfo& info = DocLoadInfo(doc);
    const int32_t ownFormat = doc.FormatCode;
    const int32_t ownEncoding = doc.TextEncoding;
    const int32_t ownLineBreaks = info.LineBreakStyle;
    doc.FormatCode = format;
    int result = scCancelled;
    if (format != dfText || ChooseTextEncoding(doc, nullptr))
        result = SaveCopyToFile(doc, name);
    doc.FormatCode = ownFormat;
    doc.TextEncoding = ownEncoding;
    DocLoadInfo(doc).LineBreakStyle = ownLineBreaks;
    state.Password = ownPassword;
    if (result == scSaved)
        if (IFileCommandUi* ui = UiPresenters().FileUi)
            ui->AddRecentDocument(name);
    return result;
}

} // namespace

int FileSave(TDoc& doc)
{
    if (RefuseDocBeingRead(doc))
        return scCancelled;
    // The clip bank is written to its own file, as RTF, without a question.
    if (doc.Flag(TModeFlag::ClipBankDocument))
        if (TClipboardManager* manager = GetClipboardManager();
            manager && manager->HasClipBank() && &manager->ClipBank().Doc() == &doc)
            return manager->ClipBank().Save() ? scSaved : scCancelled;
    const TSaveCommandScope command(doc);
    if (!doc.Flag(TModeFlag::NoFileYet) && !EditPropertiesOnSave(doc, false))
        return scCancelled;
    TDocFileState& state = DocFileState(doc);
    if (doc.Flag(TModeFlag::OpenedFromCopy)) {
        // The document was opened from a copy because another program held its file. When that
        // program still holds it the user picks another name; otherwise saving overwrites whatever
        // the other program changed, so the user is asked.
        int fd = -1;
        const TOpenResult opened = OpenLockedFile(doc.FileName, true, fd);
        if (opened != TOpenResult::Opened) {
            ShowFileMessage(opened == TOpenResult::InUse ? ftFileUsedByAnotherProgram : ftCannotOpenFile,
                doc.FileName, TMessageKind::Warning);
            return FileSaveAs(doc, doc.FileName, true);
        }
        ::close(fd);
        const std::string question
            = FormatText(FileCommandText(ftEditedByAnotherProgram), doc.FileName.string());
        switch (ShowOptionalMessageBox(question, TMessageKind::Confirm, kEditedElsewhereQuestion)) {
        case mrYes:
            return FileSaveAs(doc, doc.FileName, false);
        case mrNo:
            return FileSaveAs(doc, doc.FileName, true);
        default:
            return scCancelled;
        }
    }
    if (doc.Flag(TModeFlag::ReadOnly)) {
        ShowFileMessage(ftOpenedReadOnly, doc.FileName, TMessageKind::Information);
        return FileSaveAs(doc, doc.FileName, true);
    }
    const bool inTempFolder = IsInTempFolder(doc);
    if (doc.Flag(TModeFlag::NoFileYet) || state.IsRecoveryCopy || inTempFolder) {
        const int result
            = FileSaveAs(doc, inTempFolder ? InDocumentsFolder(doc.FileName) : doc.FileName, true);
        if (result == scCancelled)
            state.FormatLossWarned = false;
        return result;
    }
    if (FormatLossWarning(doc, nullptr, doc.FormatCode)) {
        const int32_t fallback = DefaultSaveFormat();
        state.FormatChange = true;
        const int result = SaveAs(doc, WithExtensionOf(doc.FileName, fallback), true, fallback);
        if (result == scCancelled)
            state.FormatLossWarned = false;
        return result;
    }
    return SaveInPlace(doc);
}

int FileSaveAs(TDoc& doc, const fs::path& fileName, bool showDialog)
{
    return SaveAs(doc, fileName, showDialog, DefaultSaveFormat());
}

int SaveCopyToFile(TDoc& doc, const fs::path& fileName, bool asWebPage)
{
    const uint8_t flags = asWebPage ? uint8_t(sfCopy | sfWebPage) : uint8_t(sfCopy);
    return WriteDocumentFile(doc, fileName, asWebPage ? 6 : doc.FormatCode, flags, UserSaveSettings());
}

int SaveBackupCopyToFile(TDoc& doc, const fs::path& fileName)
{
    TSaveSettings settings = UserSaveSettings();
    settings.BackupCopy = true;
    settings.OriginalFileName = doc.FileName;
    doc.PushFlagSet(TModeFlag::BackupCopy);
    const int result = WriteDocumentFile(doc, fileName, doc.FormatCode, sfCopy, settings);
    doc.PopFlag();
    return result;
}

int SaveCopyAs(TDoc& doc)
{
    if (RefuseDocBeingRead(doc))
        return scCancelled;
    IFileCommandUi* ui = UiPresenters().FileUi;
    if (!ui)
        return scCancelled;
    TSaveDialogRequest request;
    request.Title = FileCommandText(ftSaveCopyAs);
    request.Mode = sdmCopy;
    request.FileName = InDocumentsFolder(doc.FileName);
    request.Format = IsSaveableFormat(doc.FormatCode) ? doc.FormatCode : DefaultSaveFormat();
    for (;;) {
        if (!ui->RunSaveDialog(request))
            return scCancelled;
        if (!TakeFormatOfChosenName(request))
            continue;
        // A copy never replaces a file that is open as a document, this one's own included.
        if (IsOtherOpenDocument(doc, request.FileName) || SameFileName(request.FileName, doc.FileName)) {
            WarnOpenDocument(request.FileName);
            continue;
        }
        break;
    }
    return SaveCopyInFormat(doc, request.FileName, request.Format);
}

int SaveAsTemplate(TDoc& doc)
{
    if (RefuseDocBeingRead(doc))
        return scCancelled;
    IFileCommandUi* ui = UiPresenters().FileUi;
    if (!ui)
        return scCancelled;
    const fs::path folder = ui->TemplatesFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        ShowFileErrorBox(folder, fekCreateFolder);
        return scCannotCreate;
    }
    const int32_t format = DefaultSaveFormat();
    TSaveDialogRequest request;
    request.Title = FileCommandText(ftSaveDocumentAsTemplate);
    request.Mode = sdmTemplate;
    request.FileName = folder / WithExtensionOf(doc.FileName.filename(), format);
    request.Format = format;
    for (;;) {
        if (!ui->RunSaveDialog(request))
            return scCancelled;
        if (!TakeFormatOfChosenName(request))
            continue;
        if (!IsInsideFolder(request.FileName, folder)) {
            ShowMessageBox(FileCommandText(ftTemplatesFolderOnly) + "\r\r" + folder.string(),
                TMessageKind::Information, mbOK);
            continue;
        }
        if (SameFileName(request.FileName, doc.FileName))
            return FileSave(doc);
        if (IsOtherOpenDocument(doc, request.FileName)) {
            WarnOpenDocument(request.FileName);
            continue;
        }
        if (RefuseReadOnlyFile(request.FileName))
            continue; // the user picks another name
        break;
    }
    return SaveCopyInFormat(doc, request.FileName, request.Format);
}

void ApplyReadOnlyChange(TDoc& doc)
{
    doc.SetFlag(TModeFlag::ReadOnlyByRequest, true);
    CloseDocFileHandle(doc);
    std::error_code ec;
    if (!doc.Flag(TModeFlag::ReadOnly) && !doc.FileName.empty() && fs::exists(doc.FileName, ec))
        fs::permissions(doc.FileName, fs::perms::owner_write, fs::perm_options::add, ec);
    if (doc.Form)
        doc.Form->Invalidate();
}

} // namespace vel
