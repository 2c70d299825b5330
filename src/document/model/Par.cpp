#include "document/model/Par.h"

#include "document/model/LayoutService.h"
#include "document/model/ModelFontServices.h"
#include "document/model/ParTextCache.h"
#include "services/Engine.h"
#include "services/EngineServices.h"

#include <algorithm>

namespace vel {

// A long document holds a million paragraph records: one grows only on purpose (the rarely used
// members belong in TParExtras).
static_assert(sizeof(TPar) <= 104);

namespace {

// The program-wide stack of text buffers and the one cached paragraph text. Text is requested for
// every line measured and painted, so the buffers are reused instead of allocated per request.
struct TTextBuffers {
    std::vector<std::unique_ptr<std::u16string>> stack;
    int32_t depth = 0;
    const TPar* cachedPar = nullptr;
    std::u16string cache;
    // The text of a paragraph whose flow goes on on the next page, kept for it during a pagination pass,
    // and the paragraph and content buffer it was built from.
    int32_t keepDepth = 0;
    std::u16string kept;
    const TPar* keptPar = nullptr;
    const uint8_t* keptData = nullptr;
    size_t keptSize = 0;
    int32_t keptChars = 0;
};

TTextBuffers& Buffers()
{
    static TTextBuffers buffers;
    return buffers;
}

// The initial room of the cache buffer and of each stack buffer: 512 bytes, enough for most paragraphs
// without growing.
constexpr size_t kInitialCacheUnits = 256;
constexpr size_t kInitialBufferUnits = 256;

void SetUpTextBuffers()
{
    TTextBuffers& b = Buffers();
    b.cache.reserve(kInitialCacheUnits);
}

void TearDownTextBuffers()
{
    TTextBuffers& b = Buffers();
    b.stack.clear();
    b.depth = 0;
    b.cachedPar = nullptr;
    b.keptPar = nullptr;
    std::u16string().swap(b.cache);
    std::u16string().swap(b.kept);
}

// Writes the paragraph's positions as characters and a closing 0 into `out`.
void FillParText(const TPar& par, std::u16string& out)
{
    out.resize(size_t(std::max(par.CharCount, 0)) + 1);
    const uint8_t* data = par.Content.Data();
    const size_t size = par.Content.Size();
    size_t n = 0;
    size_t offset = 0;
    auto put = [&](const char16_t* src, size_t count) {
        if (n + count + 1 > out.size()) // a content with more positions than counted
            out.resize(n + count + 1);
        std::copy(src, src + count, out.data() + n);
        n += count;
    };
    while (offset + 2 <= size) {
        if (ReadUnit(data + offset) != 0) {
            const size_t end = TextRunEnd(data, size, offset);
            const size_t count = (end - offset) / 2;
            if (n + count + 1 > out.size())
                out.resize(n + count + 1);
            std::memcpy(out.data() + n, data + offset, count * 2);
            n += count;
            offset = end;
            continue;
        }
        if (offset + kCodeEntrySize > size)
            break;
        const TCodeEntry e = ReadCodeEntry(data + offset);
        if (IsCharacterCode(e.Code)) {
            const char16_t c = CharOfCode(e.Code, e.Value);
            put(&c, 1);
        }
        offset += kCodeEntrySize;
    }
    out.resize(n + 1);
    out[n] = 0;
}

} // namespace

VEL_ENGINE_UNIT(
    TEngineUnitOrder::ModelPools, "paragraph text buffers", SetUpTextBuffers, TearDownTextBuffers);

TPar::TPar(IParDocument* doc)
    : Doc(doc)
{
    std::memset(Format.Bytes, 0, sizeof Format.Bytes);
    // The buffers are created before the first paragraph, so they outlive paragraphs freed at exit.
    Buffers();
}

TPar::~TPar()
{
    // A paragraph freed while it is the cached one must not leave its address in the cache, or a new
    // paragraph allocated at the same place would read the old text.
    if (Buffers().cachedPar == this)
        ClearParTextCache();
    if (Buffers().keptPar == this)
        Buffers().keptPar = nullptr;
    // Lines are the layout's records: only a paragraph that was laid out needs the layout here.
    if (!Lines.empty()) {
        ILayoutService& layout = EngineService<ILayoutService>();
        for (TLine* line : Lines)
            layout.ReleaseLine(line);
    }
}

TParExtras::TParExtras() = default;
TParExtras::~TParExtras() = default;

const TParExtras& TPar::NoExtras()
{
    static const TParExtras none;
    return none;
}

TParExtras& TPar::MutableExtras()
{
    if (!extras_)
        extras_ = std::make_unique<TParExtras>();
    return *extras_;
}

TPar* TPar::LabelPar() const
{
    if (const TAutoListPar* label = AsLabelPar(*this))
        return label->Owner;
    return extras_ ? extras_->Label.get() : nullptr;
}

void TPar::SetLabelPar(std::unique_ptr<TAutoListPar> label)
{
    if (label || extras_)
        MutableExtras().Label = std::move(label);
}

int32_t TPar::GetIndex() const
{
    // A list label belongs to its paragraph, not to the document's list: no need to look for it.
    if (!Doc || (Flags & pfGenerated))
        return -1;
    const int32_t count = Doc->ParCount();
    if (Index >= 0 && Index < count && Doc->ParAt(Index) == this)
        return Index;
    for (int32_t i = 0; i < count; ++i)
        if (Doc->ParAt(i) == this)
            return i;
    return -1;
}

namespace {

// The first room a paragraph's content gets: a heading, a list item or a table cell fits, and a long
// paragraph reaches its size in a few doublings instead of growing from a single entry.
constexpr size_t kInitialContentBytes = 128;

void MakeRoomForAppend(TMemory& content)
{
    if (content.Empty())
        content.Reserve(kInitialContentBytes);
}

} // namespace

void TPar::AppendCode(uint8_t code, uint32_t value)
{
    MakeRoomForAppend(Content);
    AppendContentCode(Content, code, value);
    if (IsCharacterCode(code))
        ++CharCount;
    ContentChanged();
}

void TPar::AppendText(std::u16string_view text)
{
    MakeRoomForAppend(Content);
    AppendContentText(Content, text);
    CharCount += int32_t(text.size());
    ContentChanged();
}

void TPar::RecountChars()
{
    // Runs of text count unit by unit without being walked unit by unit; a lone last byte or an
    // incomplete entry ends the count, as it ends every walk of the content.
    const uint8_t* data = Content.Data();
    const size_t size = Content.Size();
    int32_t count = 0;
    size_t offset = 0;
    while (offset + 2 <= size) {
        if (ReadUnit(data + offset) != 0) {
            const size_t end = TextRunEnd(data, size, offset);
            count += int32_t((end - offset) / 2);
            offset = end;
            continue;
        }
        if (offset + kCodeEntrySize > size)
            break;
        if (IsCharacterCode(ReadCodeEntry(data + offset).Code))
            ++count;
        offset += kCodeEntrySize;
    }
    CharCount = count;
}

bool TPar::IsCached() const
{
    return Buffers().cachedPar == this;
}

const char16_t* TPar::GetText() const
{
    TTextBuffers& b = Buffers();
    if (IsCached()) {
        ++b.depth;
        return b.cache.c_str();
    }
    if (size_t(b.depth) >= b.stack.size()) {
        b.stack.push_back(std::make_unique<std::u16string>());
        b.stack.back()->reserve(kInitialBufferUnits);
    }
    std::u16string& buffer = *b.stack[size_t(b.depth)];
    FillParText(*this, buffer);
    ++b.depth;
    return buffer.c_str();
}

void ReleaseParText()
{
    TTextBuffers& b = Buffers();
    if (b.depth > 0)
        --b.depth;
}

void CacheParText(const TPar& par)
{
    TTextBuffers& b = Buffers();
    FillParText(par, b.cache);
    b.cachedPar = &par;
}

void KeepCachedParText(const TPar& par)
{
    TTextBuffers& b = Buffers();
    if (b.keepDepth == 0 || b.cachedPar != &par)
        return;
    b.cache.swap(b.kept);
    b.cachedPar = nullptr;
    b.keptPar = &par;
    b.keptData = par.Content.Data();
    b.keptSize = par.Content.Size();
    b.keptChars = par.CharCount;
}

void CacheContinuedParText(const TPar& par)
{
    TTextBuffers& b = Buffers();
    if (b.keptPar == &par && b.keptData == par.Content.Data() && b.keptSize == par.Content.Size()
        && b.keptChars == par.CharCount) {
        b.cache.swap(b.kept);
        b.cachedPar = &par;
        b.keptPar = nullptr;
        return;
    }
    CacheParText(par);
}

TKeepParTextCache::TKeepParTextCache()
{
    ++Buffers().keepDepth;
}

TKeepParTextCache::~TKeepParTextCache()
{
    TTextBuffers& b = Buffers();
    if (--b.keepDepth == 0) {
        b.keptPar = nullptr;
        std::u16string().swap(b.kept);
    }
}

void ClearParTextCache()
{
    Buffers().cachedPar = nullptr;
}

int32_t ParTextDepth()
{
    return Buffers().depth;
}

namespace {

// How far a text run starting at `offset` needs looking at to find the unit `ahead` units on: the run
// holds it when its end reaches that far.
size_t RunLimit(size_t offset, size_t size, int32_t ahead)
{
    const size_t want = (size_t(std::max(ahead, 0)) + 1) * 2;
    return size - offset > want ? offset + want : size;
}

} // namespace

char16_t TPar::GetChar(int32_t n) const
{
    if (n < 0)
        return 0;
    if (IsCached()) {
        const std::u16string& cache = Buffers().cache;
        return size_t(n) + 1 < cache.size() ? cache[size_t(n)] : 0;
    }
    const uint8_t* data = Content.Data();
    const size_t size = Content.Size();
    size_t offset = 0;
    int32_t pos = 0;
    while (offset + 2 <= size) {
        if (ReadUnit(data + offset) != 0) {
            // A run is looked at only as far as the character asked for: a paragraph of one long run
            // costs what the position costs, not what the paragraph does.
            const size_t end = TextRunEnd(data, RunLimit(offset, size, n - pos), offset);
            const int32_t units = int32_t((end - offset) / 2);
            if (n < pos + units)
                return char16_t(ReadUnit(data + offset + size_t(n - pos) * 2));
            pos += units;
            offset = end;
            continue;
        }
        if (offset + kCodeEntrySize > size)
            break;
        const TCodeEntry e = ReadCodeEntry(data + offset);
        if (IsCharacterCode(e.Code)) {
            if (pos == n)
                return CharOfCode(e.Code, e.Value);
            ++pos;
        }
        offset += kCodeEntrySize;
    }
    return 0;
}

char16_t TPar::GetLastChar() const
{
    const uint8_t* data = Content.Data();
    size_t end = Content.Size();
    while (end >= 2) {
        if (CodeEntryEndsAt(data, end)) {
            const TCodeEntry e = ReadCodeEntry(data + end - kCodeEntrySize);
            if (IsCharacterCode(e.Code))
                return CharOfCode(e.Code, e.Value);
            end -= kCodeEntrySize;
            continue;
        }
        return char16_t(ReadUnit(data + end - 2));
    }
    return 0;
}

size_t TPar::CharByteOffset(int32_t n) const
{
    n = std::clamp(n, 0, std::max(CharCount - 1, 0));
    const uint8_t* data = Content.Data();
    const size_t size = Content.Size();
    size_t offset = 0;
    int32_t pos = 0;
    while (offset + 2 <= size) {
        if (ReadUnit(data + offset) != 0) {
            const size_t end = TextRunEnd(data, RunLimit(offset, size, n - pos), offset);
            const int32_t units = int32_t((end - offset) / 2);
            if (n < pos + units)
                return offset + size_t(n - pos) * 2;
            pos += units;
            offset = end;
            continue;
        }
        if (offset + kCodeEntrySize > size)
            break;
        if (IsCharacterCode(data[offset + 2])) {
            if (pos == n)
                return offset;
            ++pos;
        }
        offset += kCodeEntrySize;
    }
    return size;
}

size_t TPar::CharEndByteOffset(int32_t n) const
{
    const size_t offset = CharByteOffset(n);
    if (offset >= Content.Size())
        return offset;
    return IsCodeEntryAt(Content.Data(), Content.Size(), offset) ? offset + kCodeEntrySize : offset + 2;
}

TCharFormat TPar::CharFormatAt(int32_t n) const
{
    TCharFormat format = DefaultCharFormat();
    TContentReader reader(Content);
    TContentItem item;
    int32_t pos = 0;
    while (reader.Next(item)) {
        if (!item.IsCode || IsCharacterCode(item.Entry.Code)) {
            if (pos == n)
                break;
            ++pos;
        } else if (IsAttributeCode(item.Entry.Code)) {
            format[item.Entry.Code] = int32_t(item.Entry.Value);
        }
    }
    return format;
}

THandle TPar::GetSectionBreak() const
{
    const uint8_t* data = Content.Data();
    size_t end = Content.Size();
    while (CodeEntryEndsAt(data, end)) {
        const TCodeEntry e = ReadCodeEntry(data + end - kCodeEntrySize);
        if (e.Code == pcSectionBreak)
            return e.Value;
        if (!IsMarkerCode(e.Code) && !IsAttributeCode(e.Code))
            break;
        end -= kCodeEntrySize;
    }
    return kNilHandle;
}

bool TPar::OnlyBreaksBefore(int32_t n) const
{
    if (n <= 0)
        return true;
    TContentReader reader(Content);
    TContentItem item;
    int32_t pos = 0;
    while (pos < n && reader.Next(item)) {
        if (!item.IsCode)
            return false;
        if (!IsCharacterCode(item.Entry.Code))
            continue;
        const char16_t c = CharOfCode(item.Entry.Code, item.Entry.Value);
        if (item.Entry.Code != pcSpecialChar || (c != scPageBreak && c != scColumnBreak))
            return false;
        ++pos;
    }
    return true;
}

bool TPar::HasBreakChar(bool includeSectionBreak) const
{
    TContentReader reader(Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (item.IsCode && item.Entry.Code == pcSpecialChar) {
            const char16_t c = CharOfCode(item.Entry.Code, item.Entry.Value);
            if (c == scPageBreak || c == scColumnBreak)
                return true;
        }
    }
    return includeSectionBreak && GetSectionBreak() != kNilHandle;
}

bool TPar::HasAutoNoteNumber() const
{
    TContentReader reader(Content);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && item.Entry.Code == pcSpecialChar
            && CharOfCode(item.Entry.Code, item.Entry.Value) == scAutoNoteNumber)
            return true;
    return false;
}

std::vector<int32_t> TPar::GetSymbolCharOffsets() const
{
    std::vector<int32_t> offsets;
    if (!(Flags & pfHasSymbols))
        return offsets;
    IModelFontServices& fonts = ModelFontServices();
    bool symbol = fonts.IsSymbolFont(DefaultCharFormat().Font());
    // Inside a SYMBOL field the symbol state is forced on; font entries there only change the state
    // to go back to after the field.
    THandle symbolField = kNilHandle;
    bool restore = false;
    TContentReader reader(Content);
    TContentItem item;
    int32_t pos = 0;
    while (reader.Next(item)) {
        if (!item.IsCode) {
            if (symbol)
                offsets.push_back(pos);
            ++pos;
            continue;
        }
        const TCodeEntry& e = item.Entry;
        if (IsCharacterCode(e.Code)) {
            ++pos;
        } else if (e.Code == pcFont) {
            const bool isSymbol = fonts.IsSymbolFont(e.Value);
            if (symbolField != kNilHandle)
                restore = isSymbol;
            else
                symbol = isSymbol;
        } else if (Doc && symbolField == kNilHandle && e.Code == pcMarkStart) {
            const TMarkInfo info = Doc->GetMarkInfo(e.Value);
            if (info.Kind == mkField && info.FieldType == kFieldSymbol) {
                symbolField = e.Value;
                restore = symbol;
                symbol = true;
            }
        } else if (e.Code == pcMarkEnd && e.Value == symbolField && symbolField != kNilHandle) {
            symbolField = kNilHandle;
            symbol = restore;
        }
    }
    return offsets;
}

bool TPar::HasNumberedListLabel() const
{
    const THandle list = Format.List();
    return Doc && list != kNilHandle && Doc->IsNumberedListLevel(list, Format.Get(ppListLevel));
}

std::u16string TPar::GetListNumberText() const
{
    if (!HasNumberedListLabel())
        return {};
    Doc->RenumberListsIfStale();
    const TPar* label = LabelPar();
    if (!label || label == this)
        return {};
    constexpr int32_t kFollowNothing = 2;
    const bool follow = Doc->ListLevelFollow(Format.List(), Format.Get(ppListLevel)) != kFollowNothing;
    std::u16string text;
    {
        TParText chars(*label);
        text.assign(chars.Data(), size_t(std::max(label->CharCount, 0)));
    }
    if (follow && !text.empty())
        text.pop_back();
    if (follow && CharCount > 1)
        text.push_back(u' ');
    return text;
}

TAutoListPar::TAutoListPar(TPar& owner)
    : TPar(owner.Doc)
{
    Flags |= pfGenerated;
    Owner = &owner;
    Format = owner.Format;
    Format.Set(ppAlignment, 0);
}

} // namespace vel
