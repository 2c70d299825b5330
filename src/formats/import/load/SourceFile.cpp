/*
 * Opens the file a document loads from and leaves its descriptor, and with it the lock, in the
 * load state. The opening loop tries a locked open first, then falls back to a temporary copy when
 * the file is in use, or to read-only access when writing is denied; other failures lead to a
 * retry question. On success Fd holds the open descriptor and OpenedName the path it belongs to,
 * which after a copy is the copy's path and not the source's.
 */
#include "formats/import/load/SourceFile.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ImportTexts.h"
#include "formats/import/load/LoadEnvironment.h"
#include "services/MessageBox.h"
#include "services/files/TempFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vel {

namespace {

constexpr int kInUseQuestion = 0; // optional message 0: the copy question

// Asks about a lock over the whole file without taking one: length 0 reaches to the end of the
// file, however far it grows. F_GETLK sets the type to F_UNLCK when nothing conflicts. Locks of
// this process are not reported, and a failed probe counts as not locked.
bool LockedByOtherProcess(int fd, bool forWriting)
{
    struct flock probe { };
    probe.l_type = forWriting ? F_WRLCK : F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

} // namespace

TOpenResult OpenLockedFile(const std::filesystem::path& file, bool readOnly, int& fd)
{
    fd = -1;
    // Close-on-exec keeps a started program from inheriting the descriptor, which would hold the
    // flock lock after this one is closed.
    const int h = ::open(file.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY);
    if (h < 0) {
        if (errno == EACCES || errno == EPERM || errno == EROFS)
            return TOpenResult::AccessDenied;
        return TOpenResult::Failed;
    }
    // A directory can be opened for reading, so the kind is checked, on the descriptor itself.
    struct stat st { };
    if (::fstat(h, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(h);
        return TOpenResult::Failed;
    }
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting for it.
    if (::flock(h, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 || LockedByOtherProcess(h, !readOnly)) {
        ::close(h);
        return TOpenResult::InUse;
    }
    ::posix_fadvise(h, 0, 0, POSIX_FADV_SEQUENTIAL);
    fd = h;
    return TOpenResult::Opened;
}

bool MakeTempCopy(TDocLoadState& state)
{
    const std::filesystem::path& source = state.Options.FileName;
    for (;;) {
        std::error_code ec;
        std::filesystem::path copy;
        try {
            copy = NewTempFileName(tkTmp);
        } catch (const std::exception&) {
            ec = std::make_error_code(std::errc::io_error);
        }
        if (!ec)
            std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing, ec);
        if (!ec) {
            // Copying can carry over the source's permissions, and a copy without write permission
            // would refuse the later open for writing.
            std::filesystem::permissions(copy,
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                std::filesystem::perm_options::replace, ec);
            state.TempCopy = copy;
            state.DeleteTempCopy = true;
            return true;
        }
        // What was written of a failed copy goes before the question, since a retry takes a new
        // name.
        if (!copy.empty())
            std::filesystem::remove(copy, ec);
        if (ShowMessageBoxFmtW(
                ImportText(txt::kErrorMakingCopy), source.u16string(), TMessageKind::Error, mbCancelRetry)
            != mrRetry)
            return false;
    }
}

bool OpenSourceFile(TDocLoadState& state)
{
    TLoadEnvironment& env = LoadEnvironment();
    const std::filesystem::path& file = state.Options.FileName;
    const bool wantReadOnly = (env.OpenFlags & ofReadOnly) != 0;
    for (;;) {
        int fd = -1;
        TOpenResult result = OpenLockedFile(file, wantReadOnly, fd);
        if (result == TOpenResult::Opened) {
            if (wantReadOnly) {
                state.Doc.SetFlag(TModeFlag::ReadOnly, true);
                state.Doc.SetFlag(TModeFlag::ReadOnlyByRequest, true);
            }
            state.Fd = fd;
            state.OpenedName = file;
            return true;
        }
        if (result == TOpenResult::InUse) {
            // For a work document, or with ofNoCopyOffer set, the copy is made without asking.
            if (!state.Flags.WorkDocument && !(env.OpenFlags & ofNoCopyOffer)
                && ShowOptionalMessageBox(FormatText(ImportText(txt::kFileInUseMakeCopy), file.string()),
                       TMessageKind::Confirm, kInUseQuestion)
                    != mrYes)
                return false;
            if (!MakeTempCopy(state))
                return false;
            if (OpenLockedFile(state.TempCopy, false, fd) != TOpenResult::Opened)
                return false;
            state.Fd = fd;
            state.OpenedName = state.TempCopy;
            state.Doc.SetFlag(TModeFlag::OpenedFromCopy, true);
            return true;
        }
        // The second result replaces the first; if it fails too, the retry question follows, and a
        // retry starts again with writing.
        if (result == TOpenResult::AccessDenied && !wantReadOnly) {
            result = OpenLockedFile(file, true, fd);
            if (result == TOpenResult::Opened) {
                state.Doc.SetFlag(TModeFlag::ReadOnly, true);
                state.Fd = fd;
                state.OpenedName = file;
                // Only a file whose mode has some write bit is recorded, such as mode 0644 owned
                // by another user; one with mode 0444 or on a read-only file system is not.
                if (::access(file.c_str(), W_OK) != 0 && errno != EROFS) {
                    struct stat st { };
                    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
                        env.ReadOnlyForRights.push_back(file);
                }
                return true;
            }
        }
        if (ShowMessageBoxFmtW(
                ImportText(txt::kCannotOpenFile), file.u16string(), TMessageKind::Error, mbCancelRetry)
            != mrRetry)
            return false;
    }
}

} // namespace vel
