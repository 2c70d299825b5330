#include "formats/import/text/PlainTextReader.h"

#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "document/model/Par.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/LoadEnvironment.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/text/TextDecoding.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vel {

namespace {

bool SameFileName(const std::filesystem::path& a, const std::filesystem::path& b)
{
    // This system's file names are case-sensitive: "Notes.txt" and "notes.txt" are two files, and
    // the answer given for one must not be used for the other.
    return a == b;
}

// The character format the template's text starts with, or null without a template.
std::optional<TCharFormat> TemplateStartFormat(const TDocLoadState& state)
{
    if (!state.Template || state.Template->Pars.empty())
        return std::nullopt;
    return state.Template->Pars.front()->CharFormatAt(0);
}

// The font the encoding question previews the text in: the template's, else none (the dialog's own).
std::u16string PreviewFontName(const TDocLoadState& state)
{
    const std::optional<TCharFormat> start = TemplateStartFormat(state);
    if (!start || !FontManager())
        return {};
    const TRegFont* font = FontManager()->Font(start->Font());
    return font ? font->Name : std::u16string();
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
    if (env.EncodingDialog->AskEncoding(bytes, encoding, PreviewFontName(state), chosen)) {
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
    // Every paragraph starts in the starting formats: with a template, the paragraph format of its
    // first paragraph and a code for each character attribute its text starts with that differs from
    // the default (the language only when the template has one), and the template's language becomes
    // the document's; without one, the first paragraph's format and no codes.
    std::vector<std::pair<uint8_t, int32_t>> startCodes;
    if (const std::optional<TCharFormat> start = TemplateStartFormat(state)) {
        state.CurPar->Format = state.Template->Pars.front()->Format;
        const TCharFormat base = DefaultCharFormat();
        for (int slot = 0; slot < kCharSlotCount; ++slot) {
            if ((*start)[slot] == base[slot] || (*start)[slot] == kUnset32)
                continue;
            if (slot == csLanguage && (*start)[slot] == 0)
                continue;
            startCodes.emplace_back(uint8_t(slot), (*start)[slot]);
        }
        if (state.Template->DefaultLanguage != 0)
            state.Doc.DefaultLanguage = state.Template->DefaultLanguage;
    }
    const TParFormat startFormat = state.CurPar->Format;
    const auto startParagraph = [&](TPar& par) {
        for (const auto& [slot, value] : startCodes)
            par.AppendCode(slot, uint32_t(value));
    };
    startParagraph(*state.CurPar);
    TTextLineDecoder decoder(encoding, [&](std::u16string& line, bool last) {
        LoadAppendMappedText(state, line);
        if (last)
            return;
        LoadAppendSpecialChar(state, uint8_t(scParEnd));
        TPar* par = LoadStartParagraph(state);
        par->Format = startFormat;
        startParagraph(*par);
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
