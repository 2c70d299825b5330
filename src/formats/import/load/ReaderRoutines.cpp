#include "formats/import/load/ReaderRoutines.h"

#include "document/doc/Doc.h"
#include "document/fields/DropCapSettings.h"
#include "document/fields/FieldInstructions.h"
#include "document/fields/FieldKeywords.h"
#include "document/layout/lines/ParLayout.h"
#include "document/model/CharClasses.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "formats/import/afterload/AfterLoadText.h"
#include "formats/import/load/DocLoadState.h"
#include "services/languages/LanguageIds.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vel {

namespace {
constexpr int kShapeFieldType = 95; // SHAPE: only its result is kept
}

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

namespace {

// Text other than control characters, the no-break space, the soft hyphen and the no-break hyphen,
// which become special characters. Printable ASCII, most of any text, is decided by the first test.
bool IsPlainTextUnit(char16_t c)
{
    return (c >= 0x20 && c < 0xA0) || (c > 0xA0 && c != 0xAD && c != 0x2011);
}

// The first room of a paragraph's content, as the paragraph's own appending gives it.
constexpr size_t kFirstContentRoom = 128;

// The end of the run of units from 0x20 to 0x9F starting at `i`, eight units at a time where the
// machine can: a unit is in that range when it is below 0x80 after 0x20 is taken off (as an unsigned
// 16-bit number).
size_t AsciiRunEnd(const char16_t* text, size_t i, size_t size)
{
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi16(0x20);
    const __m128i high = _mm_set1_epi16(int16_t(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (i + 8 <= size) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i outside = _mm_and_si128(_mm_sub_epi16(x, bias), high);
        const unsigned inRange = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(outside, zero)));
        if (inRange != 0xFFFF) {
            i += size_t(std::countr_one(inRange)) / 2;
            return i;
        }
        i += 8;
    }
#endif
    while (i < size && text[i] >= 0x20 && text[i] < 0xA0)
        ++i;
    return i;
}

} // namespace

void LoadAppendMappedText(TDocLoadState& state, std::u16string_view text)
{
    const size_t size = text.size();
    size_t runStart = 0;
    size_t i = 0;
    for (;;) {
        for (;;) {
            i = AsciiRunEnd(text.data(), i, size);
            if (i == size || !IsPlainTextUnit(text[i]))
                break;
            ++i;
        }
        LoadAppendText(state, text.substr(runStart, i - runStart));
        if (i == size)
            return;
        const char16_t c = text[i++];
        runStart = i;
        if (const char16_t special = MapSpecialChar(c))
            LoadAppendSpecialChar(state, uint8_t(special));
    }
}

void LoadAppendCodePageText(TDocLoadState& state, const uint8_t* bytes, size_t count,
    const std::array<char16_t, 256>& table, bool asciiKept)
{
    if (count == 0)
        return;
    TPar& par = *state.CurPar;
    TMemory& content = par.Content;
    const size_t at = content.Size();
    const size_t end = at + count * sizeof(char16_t);
    // The room grows as appending grows it, so the paragraph ends up with the same room.
    if (at == 0)
        content.Reserve(kFirstContentRoom);
    if (end > content.Capacity())
        content.Reserve(std::max(end, content.Capacity() * 2));
    content.SetSize(end);
    uint8_t* out = content.Data() + at;
    // Units that need mapping are rare: the bytes are converted in place first, and only when one of
    // them turns out to need it is that undone and the text taken the mapping way.
    bool plain = true;
    auto convert = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            const char16_t unit = table[bytes[i]];
            std::memcpy(out + i * sizeof(char16_t), &unit, sizeof unit);
            if (uint16_t(unit - 0x20) >= 0x80)
                plain = plain && IsPlainTextUnit(unit);
        }
    };
    size_t done = 0;
#if defined(__SSE2__)
    // Sixteen printable ASCII bytes at a time are widened to their units (the table keeps them).
    if (asciiKept) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i belowPrintable = _mm_set1_epi8(0x1F);
        for (; done + 16 <= count; done += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + done));
            // Signed: bytes from 0x80 up are negative, so only 0x20-0x7F compare greater.
            if (_mm_movemask_epi8(_mm_cmpgt_epi8(x, belowPrintable)) != 0xFFFF) {
                convert(done, done + 16);
                continue;
            }
            uint8_t* to = out + done * sizeof(char16_t);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(x, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), _mm_unpackhi_epi8(x, zero));
        }
    }
#endif
    convert(done, count);
    if (plain) {
        content.Seek(end);
        par.CharCount += int32_t(count);
        par.ContentChanged();
        return;
    }
    content.SetSize(at);
    std::u16string text(count, u'\0');
    for (size_t i = 0; i < count; ++i)
        text[i] = table[bytes[i]];
    LoadAppendMappedText(state, text);
}

namespace {

// A paragraph's content starts with room for a heading or a list item and doubles as it grows. A
// finished paragraph that took less than that first room, or a short one that left more than a
// quarter of its room unused, keeps only what it holds, so that a document of many short paragraphs
// does not hold mostly empty room (128 bytes for each of a million one-word paragraphs, 120 for
// each of a million table cells that just passed the first room). Long paragraphs keep their room:
// a copy would hold a paragraph of hundreds of megabytes twice for a while.
constexpr size_t kFitContentBelow = 128;
constexpr size_t kFitShortContentBelow = 4096;

// Fits a finished paragraph's content to its size when it should be; answers the block it gave up,
// emptied, so that the next paragraph can fill it instead of growing its own from the first room
// (a few allocations and copies for every paragraph of ordinary length). The block is at most twice
// the short-content limit, since longer content is never fitted.
TMemory FitFinishedContent(TPar& par)
{
    const size_t size = par.Content.Size();
    if (size >= kFitContentBelow
        && (size >= kFitShortContentBelow || par.Content.Capacity() - size <= size / 4))
        return {};
    TMemory fitted(par.Content.Bytes());
    fitted.Seek(par.Content.Position());
    TMemory room = std::move(par.Content);
    par.Content = std::move(fitted);
    room.Clear();
    return room;
}

} // namespace

TPar* LoadStartParagraph(TDocLoadState& state)
{
    TMemory room;
    if (state.CurPar)
        room = FitFinishedContent(*state.CurPar);
    std::unique_ptr<TPar> par = state.Doc.NewPar();
    par->Format = state.CurPar ? state.CurPar->Format : state.DefaultPar;
    if (state.ReadingStory) {
        state.CurPar = par.get();
        state.ReadingStory->push_back(std::move(par));
        return state.CurPar;
    }
    // Only the main story passes the room on: its paragraphs are all finished here, while the last
    // paragraph of a note or a header is finished elsewhere and would keep the room unused.
    if (room.Capacity() > TMemory::kLocalBytes)
        par->Content = std::move(room);
    state.CurPar = state.Doc.AppendPar(stMain, std::move(par));
    return state.CurPar;
}

int32_t LoadStoryParCount(const TDocLoadState& state)
{
    if (state.ReadingStory)
        return int32_t(state.ReadingStory->size());
    return state.Doc.StoryCounts[stMain];
}

TPar* LoadStoryPar(TDocLoadState& state, int32_t index)
{
    if (state.ReadingStory) {
        auto& pars = *state.ReadingStory;
        return index >= 0 && size_t(index) < pars.size() ? pars[size_t(index)].get() : nullptr;
    }
    return index >= 0 && index < state.Doc.StoryCounts[stMain] ? state.Doc.Pars[size_t(index)].get()
                                                               : nullptr;
}

TPar* LoadPreviousPar(TDocLoadState& state)
{
    if (state.ReadingStory) {
        auto& pars = *state.ReadingStory;
        for (size_t i = pars.size(); i-- > 1;)
            if (pars[i].get() == state.CurPar)
                return pars[i - 1].get();
        return nullptr;
    }
    const int32_t index = state.CurPar->GetIndex();
    if (index <= 0 || index >= state.Doc.StoryCounts[stMain])
        return nullptr;
    return state.Doc.Pars[size_t(index - 1)].get();
}

bool ParOpensMark(const TDocLoadState& state, const TField& mark)
{
    TContentReader reader(state.CurPar->Content);
    TContentItem item;
    while (reader.Next(item) && item.IsCode && !IsCharacterCode(item.Entry.Code)) {
        if (item.Entry.Code == pcMarkStart && item.Entry.Value == uint32_t(mark.Handle()))
            return true;
    }
    return false;
}

namespace {

bool IsSwitchWordChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || c >= u'a';
}

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Foreign switch words outside quotes, except the instruction's first word, become English.
void TranslateSwitchWords(std::u16string& instruction)
{
    size_t firstWordEnd = 0;
    while (firstWordEnd < instruction.size() && instruction[firstWordEnd] != u' ')
        ++firstWordEnd;
    bool inQuotes = false;
    size_t i = instruction.size();
    while (i > 0) {
        const char16_t c = instruction[i - 1];
        if (c == u'"') {
            inQuotes = !inQuotes;
            --i;
            continue;
        }
        if (!IsSwitchWordChar(c)) {
            --i;
            continue;
        }
        const size_t end = i;
        while (i > 0 && IsSwitchWordChar(instruction[i - 1]))
            --i;
        if (inQuotes || i < firstWordEnd)
            continue;
        const int group = ForeignSwitchWordIndex(std::u16string_view(instruction).substr(i, end - i));
        if (group >= 0) {
            const std::string_view english = EnglishSwitchWord(group);
            instruction.replace(i, end - i, std::u16string(english.begin(), english.end()));
        }
    }
}

} // namespace

TField* BeginField(TDocLoadState& state, std::u16string instruction, int fieldType, bool inHeaderFooter)
{
    std::u16string clean;
    for (char16_t c : instruction) {
        // The characters that frame nested fields stay: an IF field evaluates what they hold.
        if (c >= 32 || c == u'\t' || (c >= kNestedFieldBegin && c <= kNestedFieldEnd))
            clean += c;
    }
    const size_t first = clean.find_first_not_of(u' ');
    if (first == std::u16string::npos)
        return nullptr;
    clean = clean.substr(first, clean.find_last_not_of(u' ') - first + 1);

    if (fieldType == kFieldTypeFromKeyword) {
        std::string word;
        for (char16_t c : clean) {
            if (c == u' ')
                break;
            word += c < 0x80 ? char(c >= u'a' && c <= u'z' ? c - 32 : c) : '?';
        }
        fieldType = FieldTypeByKeyword(word);
        if (fieldType < 0)
            return nullptr;
    }
    if (inHeaderFooter && (fieldType == ftIndexEntry || fieldType == ftToc))
        return nullptr;
    const std::string_view keyword = FieldKeyword(fieldType);
    if (keyword != "?") {
        size_t letters = 0;
        while (letters < clean.size() && IsAsciiLetter(clean[letters]))
            ++letters;
        const std::u16string wide(keyword.begin(), keyword.end());
        if (letters > 0 || clean.compare(0, wide.size(), wide) != 0)
            clean.replace(0, letters, wide);
    }
    TranslateSwitchWords(clean);

    std::unique_ptr<TField> field = NewField(uint8_t(fieldType));
    field->Text = std::move(clean);
    field->Range.Start.Par = state.CurPar->GetIndex();
    field->Range.Start.Offset = state.CurPar->CharCount;
    TField* mark = state.Doc.AddMark(std::move(field));
    state.OpenMarks.push_back(mark);
    if (fieldType == kShapeFieldType)
        state.MarksToDelete.push_back(mark);
    state.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    return mark;
}

TField* BeginFieldOrEmpty(
    TDocLoadState& state, std::u16string instruction, int fieldType, bool inHeaderFooter)
{
    const bool blank
        = std::all_of(instruction.begin(), instruction.end(), [](char16_t c) { return c <= u' '; });
    if (!blank)
        return BeginField(state, std::move(instruction), fieldType, inHeaderFooter);
    std::unique_ptr<TField> field = NewField(0);
    field->Range.Start.Par = state.CurPar->GetIndex();
    field->Range.Start.Offset = state.CurPar->CharCount;
    TField* mark = state.Doc.AddMark(std::move(field));
    state.OpenMarks.push_back(mark);
    state.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    return mark;
}

void CloseOpenMarks(TDocLoadState& state)
{
    for (auto it = state.OpenMarks.rbegin(); it != state.OpenMarks.rend(); ++it) {
        if (*it)
            state.CurPar->AppendCode(pcMarkEnd, uint32_t((*it)->Handle()));
    }
    state.OpenMarks.clear();
}

void InitCellDefaults(TCellFormat& cell)
{
    std::memset(&cell, 0, sizeof cell);
    cell.Right = kUnset32;
    for (int32_t& padding : cell.Padding)
        padding = kUnset32;
    cell.BackColor = kAutoColor;
    cell.PatternColor = kUnset32;
    cell.ShadingPct = -1;
    for (TBorderSide& border : cell.Borders)
        border.Colour = kAutoColor;
    cell.Aux[1] = 1;
}

int32_t NormalizeLanguageId(int32_t n)
{
    if (n == 0)
        return DefaultLanguageId();
    if (n >= 1 && n <= 255)
        return MakeLanguageId(n, kSublanguageDefault);
    if (HasSublanguage(n))
        return n;
    return kLanguageNone;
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

TField*& HeaderFooterSlot(TSection& section, int slot)
{
    switch (slot) {
    case 0:
        return section.EvenHeader;
    case 1:
        return section.Header;
    case 2:
        return section.EvenFooter;
    case 3:
        return section.Footer;
    case 4:
        return section.FirstHeader;
    default:
        return section.FirstFooter;
    }
}

void EraseMarkFrom(std::vector<TField*>& list, const TField* mark)
{
    for (auto it = list.end(); it != list.begin();) {
        --it;
        if (*it == mark) {
            list.erase(it);
            return;
        }
    }
}

std::u16string FoldBookmarkName(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
    return folded;
}

size_t FormatCodesStart(const TPar& par, size_t end)
{
    const uint8_t* data = par.Content.Data();
    while (CodeEntryEndsAt(data, end) && IsAttributeCode(ReadCodeEntry(data + end - kCodeEntrySize).Code))
        end -= kCodeEntrySize;
    return end;
}

void KeepMarkCodes(const TPar& dropped, TPar& into)
{
    TContentReader reader(dropped.Content);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && IsMarkerCode(item.Entry.Code))
            into.AppendCode(item.Entry.Code, item.Entry.Value);
}

TField* MakeDropCapMark(TDoc& doc, TPar& par, int32_t kind, int32_t lines, int32_t distance)
{
    int32_t exactHeight = 0;
    if (par.Format.Get(ppLineRule) == 0 && par.Format.Get(ppLineSpacing) < 0)
        exactHeight = par.Format.Get(ppLineSpacing);
    auto settings = std::make_unique<TDropCapSettings>();
    settings->Values[0] = int32_t(
        uint32_t(uint8_t(kind)) | (uint32_t(uint8_t(lines)) << 8) | (uint32_t(uint16_t(distance)) << 16));
    settings->Values[1] = exactHeight;
    TField* mark = doc.AddMark(NewMark(uint8_t(mkDropCap)));
    mark->OwnedData = std::move(settings);
    InsertCodeAt(par, 0, pcMarkStart, uint32_t(mark->Handle()));
    par.AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
    return mark;
}

bool TakeNaturalPictureSize(TShape& shape, int32_t maxTwips)
{
    TDocGraphic& graphic = *shape.Graphic;
    graphic.SetUnloaded(false);
    if (graphic.IsUnloaded())
        return false;
    int32_t width = 0, height = 0;
    graphic.GetNaturalPixelSize(width, height);
    if (IsPictureMemoryHigh())
        graphic.SetUnloaded(true);
    if (width <= 0 || height <= 0)
        return false;
    shape.Props.NaturalWidth = int32_t(std::min<int64_t>(int64_t(width) * 15, maxTwips));
    shape.Props.NaturalHeight = int32_t(std::min<int64_t>(int64_t(height) * 15, maxTwips));
    return true;
}

} // namespace vel
