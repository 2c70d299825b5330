#include "formats/import/text/PlainTextReader.h"

#include "document/doc/Doc.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/LoadEnvironment.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/text/TextDecoding.h"

#include <span>

namespace vel {

namespace {

bool SameFileName(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // This system's file names are case-sensitive: "Notes.txt" and "notes.txt" are two files, and
    // the answer given for one must not be used for the other.
    return a == b;
}

int FindEncoding(TDocLoadState& state)
{
    if (state.Flags.Utf16Block)
        return teUtf16LE;
    const std::span<const uint8_t> first(state.In.pos, state.In.Available());
    const TEncodingGuess guess
        = GuessTextEncoding(first, !state.In.EndOfInput(), LoadEnvironment().Settings.DefaultTextEncoding);
    state.In.pos += guess.bomLength;
    return guess.encoding;
}

// The user confirms the guess (file sources only) unless the text is plainly UTF-8; the answer is
// remembered for the same file.
int ConfirmEncoding(TDocLoadState& state, int encoding)
{
    TLoadEnvironment& env = LoadEnvironment();
    if (!state.FromFile || !(env.Settings.ConfirmEveryTextEncoding || encoding >= teUtf16LE))
        return encoding;
    if (!env.Settings.ConfirmEveryTextEncoding && env.RememberedEncoding >= 0
        && SameFileName(env.RememberedEncodingFile, state.Options.FileName))
        return env.RememberedEncoding;
    if (!env.EncodingDialog || env.QuietWorkCounter > 0 || state.Flags.Preview)
        return encoding;
    int chosen = encoding;
    const std::span<const uint8_t> bytes(state.In.pos, state.In.Available());
    if (env.EncodingDialog->AskEncoding(bytes, encoding, u"", chosen)) {
        env.RememberedEncodingFile = state.Options.FileName;
        encoding = chosen;
    } else {
        encoding = teUndetermined;
    }
    env.RememberedEncoding = encoding;
    return encoding;
}

} // namespace

bool ReadPlainText(TDocLoadState& state, bool& errorReported)
{
    if (state.Flags.NoText)
        return true;
    int encoding = ConfirmEncoding(state, FindEncoding(state));
    if (encoding == teUndetermined) {
        errorReported = true;
        return false;
    }
    // Every new paragraph starts with the starting paragraph format (a template's, when one is used).
    const TParFormat startFormat = state.CurPar->Format;
    TTextLineDecoder decoder(encoding, [&](std::u16string& line, bool last) {
        LoadAppendMappedText(state, line);
        if (last)
            return;
        LoadAppendSpecialChar(state, uint8_t(scParEnd));
        LoadStartParagraph(state)->Format = startFormat;
    });
    for (;;) {
        decoder.Feed(std::span<const uint8_t>(state.In.pos, state.In.Available()));
        state.In.pos = state.In.end;
        if (state.In.EndOfInput())
            break;
        state.In.Refill();
    }
    decoder.Finish();
    state.LineBreakStyle = decoder.LineBreakStyle();
    state.Doc.TextEncoding = encoding;
    return true;
}

} // namespace vel
