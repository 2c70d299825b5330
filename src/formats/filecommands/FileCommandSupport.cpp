/*
 * Shared groundwork of the file commands: the user's save settings, refusals before writing, the
 * write itself, relocking, backup copies and path comparison. WriteDocumentFile refuses a document
 * still being read or a read-only target, then builds the options and translates SaveDocument's
 * result into the commands' codes. RelockDocumentFile renews the recorded size and file handle,
 * while MakeDocBackupCopy notes the time of a copy in the document's file state.
 */
#include "formats/filecommands/FileCommandSupport.h"
#include "document/doc/ModeFlags.h"

#include "document/doc/Doc.h"
#include "document/doc/DocBeingRead.h"
#include "document/interfaces/ImportServices.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommands.h"
#include "formats/import/load/DocLoadInfo.h"
#include "formats/import/load/LoadEnvironment.h"
#include "formats/import/load/SourceFile.h"
#include "services/MessageBox.h"
#include "services/files/BackupCopies.h"
#include "services/files/FileRoutines.h"
#include "services/folders/Mounts.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace vel {

namespace {

constexpr int32_t kFlagCompactRtf = 1 << 0;
constexpr int32_t kFlagSaveCaretPosition = 1 << 3;

} // namespace

TSaveSettings UserSaveSettings()
{
    const int32_t flags = GetConfigMan().LoadSave().flags;
    TSaveSettings settings;
    settings.CompactRtf = (flags & kFlagCompactRtf) != 0;
    settings.SaveCaretPosition = (flags & kFlagSaveCaretPosition) != 0;
    return settings;
}

bool RunningQuietly()
{
    return LoadEnvironment().QuietWorkCounter > 0;
}

bool IsReadOnlyFile(const std::filesystem::path& file)
{
    // A missing file, or anything but a regular file, counts as not read-only, so a new target
    // name passes.
    struct stat st { };
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // A file without any write permission is read-only for everybody, whoever may bypass that.
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        return true;
    // Only a denied permission counts; access failing for another reason gives false. errno is
    // meaningful here because it is read only after the call has failed.
    return ::access(file.c_str(), W_OK) != 0 && errno == EACCES;
}

bool RefuseReadOnlyFile(const std::filesystem::path& file)
{
    if (!IsReadOnlyFile(file))
        return false;
    ShowMessageBox(FormatText(UiText(kTextCannotCreateFile), file.string()) + "\r\r"
            + FileErrorReason(std::make_error_code(std::errc::permission_denied)),
        TMessageKind::Error, mbOK);
    return true;
}

bool RefuseDocBeingRead(const TDoc& doc)
{
    if (!DocBeingRead(doc))
        return false;
    // Quiet work suppresses the message, not the refusal.
    if (!RunningQuietly())
        ShowInfoBox(DocBeingReadMessage());
    return true;
}

int WriteDocumentFile(TDoc& doc, const std::filesystem::path& target, int32_t format, uint8_t flags,
    const TSaveSettings& settings)
{
    if (RefuseDocBeingRead(doc))
        return scCancelled;
    // Saving replaces a file by a new one, which a read-only file must not undergo unnoticed.
    if (RefuseReadOnlyFile(target))
        return scCannotCreate;
    TDocSavingOptions options;
    options.Destination = 0;
    options.Flags = flags;
    options.Range = MainTextRange(doc);
    options.Format = format;
    options.TextEncoding = doc.TextEncoding;
    options.FileName = target;
    // The caller's settings are copied because the line-break style comes from the document,
    // whatever the caller set.
    TSaveSettings withLineBreaks = settings;
    withLineBreaks.LineBreakStyle = DocLoadInfo(doc).LineBreakStyle;
    switch (SaveDocument(doc, options, withLineBreaks)) {
    case srOk:
        return scSaved;
    case srCannotCreate:
        return scCannotCreate;
    // Every other result is passed on as cancelled, so callers cannot tell those cases apart.
    default:
        return scCancelled;
    }
}

void RelockDocumentFile(TDoc& doc)
{
    // The old handle is closed first, as it may still belong to a file that saving has replaced.
    CloseDocFileHandle(doc);
    TDocLoadInfo& info = DocLoadInfo(doc);
    std::error_code ec;
    const auto size = std::filesystem::file_size(doc.FileName, ec);
    info.FileSize = ec ? 0 : int64_t(size);
    // In these cases no new handle is opened; the size above has been refreshed all the same.
    if (doc.Flag(TModeFlag::ReadOnly) || doc.Flag(TModeFlag::OpenedFromCopy)
        || doc.Flag(TModeFlag::ClipBankDocument) || IsRemovableDrive(doc.FileName))
        return;
    int fd = -1;
    if (OpenLockedFile(doc.FileName, false, fd) == TOpenResult::Opened)
        info.FileHandle = fd;
}

bool MakeDocBackupCopy(TDoc& doc, const std::filesystem::path& file, unsigned flags)
{
    // Copies of documents read from formats this program cannot write are named as the RTF files
    // they are saved as.
    std::filesystem::path baseName = (flags & bkOwnName) ? file : doc.FileName;
    if (doc.FormatCode == dfOdt || doc.FormatCode == dfWri)
        baseName.replace_extension(".rtf");
    doc.PushFlagSet(TModeFlag::BackupCopy);
    // bkOwnName has done its work in choosing the base name and is masked out of the flags passed
    // on.
    const TBackupOutcome outcome = MakeBackupCopy(file, baseName, flags & ~unsigned(bkOwnName));
    doc.PopFlag();
    // The time is recorded whenever a copy came about, regardless of outcome.Ok.
    if (!outcome.Copy.empty()) {
        TDocFileState& state = DocFileState(doc);
        state.LastBackupTime = Now();
        state.LastBackupModified = doc.Modified != 0;
    }
    return outcome.Ok;
}

bool IsInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    if (folder.empty())
        return false;
    // Compared part by part, not as strings, so /a/bc is not inside /a/b. The paths are normalised
    // as text only; links are not followed.
    const std::filesystem::path f = file.lexically_normal();
    const std::filesystem::path d = folder.lexically_normal();
    auto fi = f.begin();
    for (auto di = d.begin(); di != d.end(); ++di, ++fi) {
        if (di->empty())
            continue; // the trailing "/" of a folder
        if (fi == f.end() || *fi != *di)
            return false;
    }
    return true;
}

bool SameFileName(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // Two empty names do not count as the same file, so documents without a name do not match each
    // other.
    return !a.empty() && a.lexically_normal() == b.lexically_normal();
}

void ShowFileMessage(int textId, const std::filesystem::path& file, TMessageKind kind)
{
    ShowMessageBoxFmtW(UiText(textId), file.u16string(), kind, mbOK);
}

} // namespace vel
