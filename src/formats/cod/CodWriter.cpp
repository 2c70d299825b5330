#include "formats/cod/CodWriter.h"

#include "formats/cod/CodCipher.h"
#include "formats/export/rtf/RtfWriter.h"
#include "formats/export/save/DocSaveState.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommandTexts.h"
#include "services/Progress.h"

#include <array>

namespace vel {

namespace {

// Detaches the cipher from the output however the writer ends.
class TCipherAttachment {
public:
    TCipherAttachment(TDocSaveState& state, TCodCipher& cipher)
        : state_(state)
    {
        state_.SetOutputCipher(&cipher, kCodHeaderSize);
    }
    ~TCipherAttachment() { state_.SetOutputCipher(nullptr, 0); }
    TCipherAttachment(const TCipherAttachment&) = delete;
    TCipherAttachment& operator=(const TCipherAttachment&) = delete;

private:
    TDocSaveState& state_;
};

} // namespace

int WriteCod(TDocSaveState& state)
{
    const TDocFileState* file = FindDocFileState(state.Doc);
    if (!file || file->Password.Empty())
        return srFailed;
    TCodCipher cipher;
    std::array<uint8_t, kCodHeaderSize> header;
    {
        const TSecret password = EncryptionManager().UnscramblePassword(file->Password);
        // Deriving the key takes a moment on purpose (it slows down guessing); the status bar shows it.
        TProgressPhase phase(FileCommandText(ftInitializingEncryption), kPasswordKeyRounds);
        cipher.BeginEncryption(header, password.Bytes(), [&phase](int step) { phase.Step(step); });
    }
    state.WriteBytes(header.data(), header.size());
    TCipherAttachment attachment(state, cipher);
    CollectSaveTables(state);
    const int result = WriteRtf(state);
    if (result != srOk)
        return result;
    // The trailer sums the whole body, so the body is flushed (and enciphered) first; the trailer is
    // enciphered after it, continuing the same stream.
    state.FlushOutput();
    const TCodKey trailer = cipher.Trailer();
    state.WriteBytes(trailer.data(), trailer.size());
    state.FlushOutput();
    return srOk;
}

} // namespace vel
