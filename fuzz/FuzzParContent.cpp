// Paragraph content arrives from transport buffers (clipboard, undo data, readers): any bytes given as
// a paragraph's content must be walked, analysed and read back without reading outside the buffer.
// Analysis must leave well-formed content, keep every character of content that was well formed, and
// change nothing when run a second time.
#include "FuzzEngine.h"
#include "document/model/Par.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace vel;

// Mark kinds and field types drawn from the handle, so markers of every kind meet each other.
class TFuzzDoc final : public IParDocument {
public:
    int32_t ParCount() const override { return 0; }
    TPar* ParAt(int32_t) const override { return nullptr; }
    TMarkInfo GetMarkInfo(THandle mark) const override
    {
        static const int32_t kTypes[] = { 0, kFieldIndexEntry, kFieldSymbol, kFieldHyperlink };
        return TMarkInfo { int32_t(mark % 10) - 1, kTypes[(mark / 10) % 4], mark + 1 };
    }
    bool IsHorizontalRule(THandle shape) const override { return shape & 1; }
};

} // namespace

// The engine as the program starts it: the model asks its services (fonts, layout) as it works.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    TFuzzDoc doc;
    TPar par(&doc);
    par.Content.Append(data, size);
    par.RecountChars();
    const bool wellFormed = IsWellFormedContent(data, size);
    std::vector<char16_t> before;
    for (int32_t i = 0; i < par.CharCount; ++i)
        before.push_back(par.GetChar(i));
    (void)par.GetLastChar();
    (void)par.GetSectionBreak();
    (void)par.OnlyBreaksBefore(par.CharCount);
    (void)par.CharEndByteOffset(par.CharCount / 2);

    par.Analyze();
    if (!IsWellFormedContent(par.Content.Data(), par.Content.Size()))
        __builtin_trap();
    const int32_t counted = par.CharCount;
    par.RecountChars();
    if (par.CharCount != counted)
        __builtin_trap(); // the count no longer matches the content
    {
        TParText text(par);
        for (int32_t i = 0; i < par.CharCount; ++i) {
            if (text[size_t(i)] != par.GetChar(i))
                __builtin_trap();
            if (wellFormed
                && (size_t(par.CharCount) != before.size() || text[size_t(i)] != before[size_t(i)]))
                __builtin_trap(); // analysis changed a character of sound content
        }
    }
    const TMemory once = par.Content;
    par.ContentChanged();
    par.Analyze();
    if (!(par.Content == once))
        __builtin_trap(); // a second analysis changed the content again

    par.Flags |= pfHasSymbols;
    (void)par.GetSymbolCharOffsets();
    for (int32_t i = 0; i < par.CharCount; i += 7)
        (void)par.CharFormatAt(i);
    return 0;
}
