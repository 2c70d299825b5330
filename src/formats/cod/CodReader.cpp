#include "formats/cod/CodReader.h"

#include "formats/cod/PasswordPrompts.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommandTexts.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ImportTexts.h"
#include "services/MessageBox.h"
#include "services/Progress.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vel {

namespace {

constexpr size_t kVerifyBlockSize = 16384;

bool ReadAt(int fd, uint8_t* data, size_t size, int64_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, off_t(offset + int64_t(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Deciphers the input's blocks as they are read.
class TCodInputFilter final : public ILoadInputFilter {
public:
    explicit TCodInputFilter(TDocLoadState& state)
        : state_(state)
    {
    }

    void Filter(uint8_t* data, size_t size, int64_t offset) override
    {
        if (offset != 0) {
            cipher_.Decipher({ data, size });
            return;
        }
        // The first block: its header stays plain (the RTF reader steps over it).
        if (size < kCodHeaderSize) {
            ShowMessageBoxFmtW(
                ImportText(txt::kErrorReadingFile), state_.OpenedName.u16string(), TMessageKind::Error, mbOK);
            throw ELoadAbort();
        }
        TCodKey key;
        if (!ObtainDocPassword(state_, key))
            throw ELoadAbort();
        cipher_.BeginDecryptionWithKey(std::span<const uint8_t, kCodHeaderSize>(data, kCodHeaderSize), key);
        key.fill(0);
        cipher_.Decipher({ data + kCodHeaderSize, size - kCodHeaderSize });
    }

private:
    TDocLoadState& state_;
    TCodCipher cipher_;
};

} // namespace

TPasswordCheck VerifyDocPassword(int fd, const std::filesystem::path& name, const TCodKey& passwordKey)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        ShowMessageBoxFmtW(ImportText(txt::kErrorReadingFile), name.u16string(), TMessageKind::Error, mbOK);
        return TPasswordCheck::ReadError;
    }
    const int64_t size = st.st_size;
    if (size < kCodMinFileSize)
        return TPasswordCheck::Mismatch;
    std::array<uint8_t, kCodTrailerSize> trailer;
    const int64_t bodyEnd = size - int64_t(kCodTrailerSize);
    std::vector<uint8_t> block(kVerifyBlockSize);
    TCodCipher cipher;
    std::optional<TProgressPhase> phase(std::in_place, FileCommandText(ftCheckingPassword), size);
    bool ok = ReadAt(fd, trailer.data(), trailer.size(), bodyEnd);
    for (int64_t offset = 0; ok && offset < bodyEnd;) {
        const size_t count = size_t(std::min<int64_t>(bodyEnd - offset, int64_t(block.size())));
        ok = ReadAt(fd, block.data(), count, offset);
        if (!ok)
            break;
        if (offset == 0) {
            cipher.BeginDecryptionWithKey(
                std::span<const uint8_t, kCodHeaderSize>(block.data(), kCodHeaderSize), passwordKey);
            cipher.Decipher({ block.data() + kCodHeaderSize, count - kCodHeaderSize });
        } else {
            cipher.Decipher({ block.data(), count });
        }
        offset += int64_t(count);
        phase->Step(offset);
    }
    phase.reset(); // the loading caption comes back before any message
    std::fill(block.begin(), block.end(), 0);
    if (!ok) {
        ShowMessageBoxFmtW(ImportText(txt::kErrorReadingFile), name.u16string(), TMessageKind::Error, mbOK);
        return TPasswordCheck::ReadError;
    }
    return cipher.CheckTrailer(trailer) ? TPasswordCheck::Match : TPasswordCheck::Mismatch;
}

bool ObtainDocPassword(TDocLoadState& state, TCodKey& passwordKey)
{
    TDocFileState& file = DocFileState(state.Doc);
    TEncryptionManager& manager = EncryptionManager();
    // A password the user did not type this time (the document's own, the one of the file whose
    // save dialog previewed it, or the one tried on every document) that fails is dropped without a
    // question: the user is simply asked.
    bool automatic = !file.Password.Empty();
    if (!automatic) {
        if (!manager.PairFile.empty() && manager.PairFile == state.Options.FileName
            && !manager.PairPassword.Empty()) {
            file.Password = manager.PairPassword;
            automatic = true;
        } else if ((ReuseEncPass() & rpTryForAllDocuments) && !manager.OpeningPassword.Empty()) {
            file.Password = manager.OpeningPassword;
            automatic = true;
        }
    }
    for (;;) {
        if (file.Password.Empty()) {
            TSecret typed;
            if (!AskOpenPassword(typed))
                return false;
            file.Password = manager.ScramblePassword(typed);
            automatic = false;
        }
        {
            const TSecret password = manager.UnscramblePassword(file.Password);
            passwordKey = DerivePasswordKey(password.Bytes());
        }
        const TPasswordCheck check = VerifyDocPassword(state.Fd, state.OpenedName, passwordKey);
        if (check == TPasswordCheck::Match)
            return true;
        passwordKey.fill(0);
        if (check == TPasswordCheck::ReadError
            || (!automatic
                && ShowMessageBox(FileCommandText(ftIncorrectPassword), TMessageKind::Confirm, mbYesNo)
                    != mrYes)) {
            file.Password.Clear();
            return false;
        }
        file.Password.Clear();
        automatic = false;
    }
}

bool BeginCodReading(TDocLoadState& state, int64_t fileSize)
{
    state.InputFilter = std::make_unique<TCodInputFilter>(state);
    state.In.LimitSourceSize(fileSize - int64_t(kCodTrailerSize));
    if (!state.In.Rewind()) {
        ShowMessageBoxFmtW(
            ImportText(txt::kErrorReadingFile), state.OpenedName.u16string(), TMessageKind::Error, mbOK);
        return false;
    }
    state.In.SetFilter(state.InputFilter.get());
    try {
        state.In.Refill();
    } catch (const ELoadAbort&) {
        return false;
    }
    return true;
}

} // namespace vel
