#include "formats/import/load/ReaderRoutines.h"

#include "document/doc/Doc.h"
#include "document/model/CharClasses.h"
#include "formats/import/load/DocLoadState.h"

namespace vel {

void LoadAppendText(TDocLoadState& state, std::u16string_view text)
{
    if (!text.empty())
        state.CurPar->AppendText(text);
}

void LoadAppendChar(TDocLoadState& state, char16_t c)
{
    state.CurPar->AppendText(std::u16string_view(&c, 1));
}

void LoadAppendSpecialChar(TDocLoadState& state, uint8_t n)
{
    state.CurPar->AppendCode(pcSpecialChar, n);
}

void LoadAppendMappedText(TDocLoadState& state, std::u16string_view text)
{
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c != 0xA0 && c != 0xAD && c != 0x2011)
            continue;
        LoadAppendText(state, text.substr(runStart, i - runStart));
        runStart = i + 1;
        if (const char16_t special = MapSpecialChar(c))
            LoadAppendSpecialChar(state, uint8_t(special));
    }
    LoadAppendText(state, text.substr(runStart));
}

TPar* LoadStartParagraph(TDocLoadState& state)
{
    std::unique_ptr<TPar> par = state.Doc.NewPar();
    par->Format = state.CurPar ? state.CurPar->Format : state.DefaultPar;
    state.CurPar = state.Doc.AppendPar(stMain, std::move(par));
    return state.CurPar;
}

void CloseOpenMarks(TDocLoadState& state)
{
    for (auto it = state.OpenMarks.rbegin(); it != state.OpenMarks.rend(); ++it) {
        if (*it)
            state.CurPar->AppendCode(pcMarkEnd, uint32_t((*it)->Handle()));
    }
    state.OpenMarks.clear();
}

int32_t NormalizeLanguageId(int32_t n)
{
    if (n == 0)
        return DefaultLanguageId();
    if (n >= 1 && n <= 255)
        return 1024 + n;
    if (n >= 1024)
        return n;
    return 1024;
}

std::u16string NormalizeRelativePath(std::u16string path)
{
    for (char16_t& c : path) {
        if (c == u'/')
            c = u'\\';
    }
    std::u16string out;
    for (char16_t c : path) {
        if (c == u'\\' && !out.empty() && out.back() == u'\\')
            continue;
        out += c;
    }
    return out;
}

} // namespace vel
