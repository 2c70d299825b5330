#include "document/text/TextExtraction.h"

#include "document/doc/Doc.h"
#include "document/model/CharClasses.h"
#include "document/model/ModelFontServices.h"
#include "document/model/Par.h"
#include "document/model/ParAnalysisCount.h"
#include "document/model/ParContent.h"
#include "document/text/EditingTextReuse.h"
#include "platform/TextConv.h"
#include "services/languages/LanguageIds.h"
#include "services/links/Links.h"
#include "services/numbers/NumberText.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>

namespace vel {

namespace {

TAbbreviationTest gAbbreviationTest = nullptr;

const TPar* ParOf(const TDoc& doc, int32_t index)
{
    return doc.ParAt(index);
}

bool IsWordChar(char16_t c)
{
    return c == 15 || (c >= 32 && !IsDelimiterChar(c));
}

bool IsQuoteOrInverted(char16_t c)
{
    return QuoteCharSet().Contains(c) || c == 0xA1 || c == 0xBF;
}
bool IsBreakOrSpace(char16_t c)
{
    return BreakOrSpaceCharSet().Contains(c);
}

// The classes of one character that the word and sentence walks ask about.
enum : uint8_t { kcWord = 1, kcBreakOrSpace = 2, kcQuote = 4 };

// The paragraph's characters (one per position), the positions that hold objects, and where the
// language changes (found in the same walk: asking the paragraph for the format at a position walks
// it from the start). Characters kept for a pass over a paragraph also carry their classes, so that
// the pass's walks over words and sentences look each character up once.
struct TParChars {
    std::u16string text;
    std::vector<bool> objects;
    // How many questions hold these characters while they are the kept ones (TCharsHold).
    mutable int32_t Holds = 0;
    // The paragraph analyses counted when these were read: kept characters are read again once the
    // paragraph changed (it is then unanalysed, or analysed again and the count moved).
    uint64_t Analyses = ParAnalysisCount();
    TParChars(const TPar& par, bool classes)
    {
        text.reserve(size_t(std::max(par.CharCount, 0)));
        objects.reserve(size_t(std::max(par.CharCount, 0)));
        // Runs of text units are taken whole; code entries one by one.
        const uint8_t* data = par.Content.Data();
        const size_t size = par.Content.Size();
        size_t offset = 0;
        while (offset + 2 <= size) {
            if (ReadUnit(data + offset) != 0) {
                const size_t end = TextRunEnd(data, size, offset);
                const size_t count = (end - offset) / 2;
                const size_t at = text.size();
                text.resize(at + count);
                std::memcpy(text.data() + at, data + offset, count * 2);
                objects.resize(objects.size() + count, false);
                offset = end;
                continue;
            }
            if (offset + kCodeEntrySize > size)
                break;
            const TCodeEntry entry = ReadCodeEntry(data + offset);
            if (IsCharacterCode(entry.Code)) {
                text += CharOfCode(entry.Code, entry.Value);
                objects.push_back(entry.Code != pcSpecialChar);
            } else if (entry.Code == csLanguage && IsAttributeCode(entry.Code))
                languages_.emplace_back(int32_t(text.size()), int32_t(entry.Value));
            offset += kCodeEntrySize;
        }
        if (!classes)
            return;
        // The word classes out of path mode (TWordTest looks characters up in path mode). The other
        // classes are fixed sets: those of the first 256 codes are looked up once.
        static const std::array<uint8_t, 256> kLatin = [] {
            std::array<uint8_t, 256> table {};
            for (size_t c = 0; c < table.size(); ++c)
                table[c] = uint8_t((IsBreakOrSpace(char16_t(c)) ? kcBreakOrSpace : 0)
                    | (IsQuoteOrInverted(char16_t(c)) ? kcQuote : 0));
            return table;
        }();
        const bool pathMode = PathMode();
        SetPathMode(false);
        classes_.resize(text.size());
        // The classes of the ASCII characters met, each looked up once (the word class may change
        // between walks, the apostrophe's for one, but not during this one).
        std::array<uint8_t, 128> ascii;
        ascii.fill(0xFF);
        const auto classOf = [&](char16_t c) {
            const uint8_t fixed = c < kLatin.size()
                ? kLatin[c]
                : uint8_t((IsBreakOrSpace(c) ? kcBreakOrSpace : 0) | (IsQuoteOrInverted(c) ? kcQuote : 0));
            return uint8_t(fixed | (IsWordChar(c) ? kcWord : 0));
        };
        for (size_t k = 0; k < text.size(); ++k) {
            const char16_t c = text[k];
            if (c < ascii.size()) {
                if (ascii[c] == 0xFF)
                    ascii[c] = classOf(c);
                classes_[k] = ascii[c];
            } else {
                classes_[k] = classOf(c);
            }
        }
        SetPathMode(pathMode);
    }
    int32_t Size() const { return int32_t(text.size()); }
    char16_t At(int32_t k) const { return k >= 0 && k < Size() ? text[size_t(k)] : 0; }
    bool HasClasses() const { return !classes_.empty(); }
    // Whether the character at k is a word character (as IsWordChar, out of path mode), a break or
    // blank, a quote or an inverted mark; false outside the paragraph.
    bool WordAt(int32_t k) const { return Is(k, kcWord, IsWordChar); }
    bool IsBreakOrSpaceAt(int32_t k) const { return Is(k, kcBreakOrSpace, IsBreakOrSpace); }
    bool IsQuoteAt(int32_t k) const { return Is(k, kcQuote, IsQuoteOrInverted); }
    // The language of the character at k, as the paragraph's format at k gives it.
    int32_t LanguageAt(int32_t k) const
    {
        const auto after = std::upper_bound(languages_.begin(), languages_.end(), k,
            [](int32_t at, const std::pair<int32_t, int32_t>& change) { return at < change.first; });
        return after == languages_.begin() ? DefaultCharFormat()[csLanguage] : std::prev(after)->second;
    }

private:
    bool Is(int32_t k, uint8_t cls, bool (*test)(char16_t)) const
    {
        if (k < 0 || k >= Size())
            return test(0);
        return classes_.empty() ? test(text[size_t(k)]) : (classes_[size_t(k)] & cls) != 0;
    }
    // (first position, language) where a language code stands, in order.
    std::vector<std::pair<int32_t, int32_t>> languages_;
    // The kcWord, kcBreakOrSpace and kcQuote bits of each character (characters kept for a pass).
    std::vector<uint8_t> classes_;
};

// Whether characters of a paragraph are word characters: by their kept classes, or looked up when
// there are none and in path mode (which changes the classes, and which the kept ones know nothing of).
class TWordTest {
public:
    explicit TWordTest(const TParChars& chars)
        : chars_(chars)
        , lookUp_(!chars.HasClasses() || PathMode())
    {
    }
    bool operator()(int32_t k) const { return lookUp_ ? IsWordChar(chars_.At(k)) : chars_.WordAt(k); }

private:
    const TParChars& chars_;
    bool lookUp_;
};

// While a TParTextReuse lives, the characters of the paragraph read last are kept for the next
// question about the same paragraph: a pass over every word and sentence of a paragraph would
// otherwise copy the whole paragraph for each of them. Kept characters that a question still holds
// when another paragraph is read are put aside until the scope ends.
thread_local int gReuseDepth = 0;
// Set while a TEditingParTextReuse lives: paragraphs may change, kept characters are checked.
thread_local bool gReuseWatchesChanges = false;
thread_local const TPar* gReusedPar = nullptr;
// The kept characters, and the same as a plain pointer for the common question (about the paragraph
// read last), which then needs none of the owning variables.
thread_local std::unique_ptr<const TParChars> gReusedChars;
thread_local const TParChars* gReused = nullptr;
thread_local std::vector<std::unique_ptr<const TParChars>> gHeldChars;

// A question's hold on a paragraph's characters: its own copy, or the kept ones (counted without
// atomic operations: the scope is one thread's).
class TCharsHold {
public:
    explicit TCharsHold(std::unique_ptr<const TParChars> own)
        : own_(std::move(own))
        , chars_(own_.get())
    {
    }
    explicit TCharsHold(const TParChars& kept)
        : chars_(&kept)
    {
        ++kept.Holds;
    }
    ~TCharsHold()
    {
        if (!own_)
            --chars_->Holds;
    }
    TCharsHold(const TCharsHold&) = delete;
    TCharsHold& operator=(const TCharsHold&) = delete;
    const TParChars& operator*() const { return *chars_; }

private:
    std::unique_ptr<const TParChars> own_;
    const TParChars* chars_;
};

// The paragraph's characters: the kept ones in a reuse scope, else a fresh copy.
TCharsHold CharsOf(const TPar& par)
{
    if (gReuseDepth == 0)
        return TCharsHold(std::make_unique<const TParChars>(par, false));
    const bool changed = gReuseWatchesChanges && gReused
        && (!(par.Flags & pfAnalyzed) || gReused->Analyses != ParAnalysisCount());
    if (gReusedPar != &par || !gReused || changed) {
        if (gReusedChars && gReusedChars->Holds > 0)
            gHeldChars.push_back(std::move(gReusedChars));
        gReusedChars = std::make_unique<const TParChars>(par, true);
        gReused = gReusedChars.get();
        gReusedPar = &par;
    }
    return TCharsHold(*gReused);
}

void AppendUi(std::u16string& out, int id)
{
    out += Utf8ToUtf16(UiText(id));
}

void Render(std::u16string& out, char16_t c, uint32_t f)
{
    const bool plain = f & tfPlain, pattern = f & tfSearchPattern, names = f & tfDescriptive;
    switch (c) {
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
    case 9: {
        static const char16_t kLetter[] = { 0, 0, u'p', u'b', 0, 0, u'n', u'l', u'm', u't' };
        static const int kName[] = { 0, 0, 1879, 1878, 0, 0, 1876, 1875, 1877, 1873 };
        if (pattern) {
            out += u'^';
            out += kLetter[c];
        } else if (names)
            AppendUi(out, kName[c]);
        else if (plain)
            out += u' ';
        else if (c == 8)
            out += char16_t(12);
        else if (c == 9)
            out += u'\t';
        else
            out += u"\r\n";
        return;
    }
    case 4:
    case 5:
        out += plain ? u"" : u"\r\n";
        if (plain)
            out += u' ';
        return;
    case 10:
        if (pattern)
            out += u"^g";
        else if (names)
            AppendUi(out, 1874);
        else
            out += u' ';
        return;
    case 11:
        out += (f & (tfNoBreakSpaces | tfSearchPattern)) ? char16_t(0xA0) : u' ';
        return;
    case 12:
        out += (f & (tfHyphens | tfSearchPattern)) ? char16_t(0x2011) : u'-';
        return;
    case 15:
        if (f & tfHyphens)
            out += char16_t(0xAD);
        else if (f & tfOptionalBlank)
            out += u' ';
        return;
    case u'^':
        out += pattern ? u"^^" : u"^";
        return;
    case 0x2002:
    case 0x2003:
    case 0x2005:
        out += plain ? u' ' : c;
        return;
    default:
        if (c < 32 && (f & (tfPlain | tfSearchPattern | tfDescriptive)))
            out += u' ';
        else
            out += c;
    }
}

bool IsSentenceEndMark(char16_t c)
{
    return c == u'!' || c == u'.' || c == u'?';
}

std::u16string Lower(std::u16string s)
{
    for (char16_t& c : s)
        if (c < 128)
            c = char16_t(std::tolower(int(c)));
    return s;
}

} // namespace

TParTextReuse::TParTextReuse()
{
    ++gReuseDepth;
}

TEditingParTextReuse::TEditingParTextReuse()
    : outer_(!gReuseWatchesChanges)
{
    // Characters kept by an enclosing scope that trusted the document not to change are not trusted.
    if (outer_) {
        gReuseWatchesChanges = true;
        if (gReusedChars && gReusedChars->Holds > 0)
            gHeldChars.push_back(std::move(gReusedChars));
        gReusedChars.reset();
        gReused = nullptr;
        gReusedPar = nullptr;
    }
}

TEditingParTextReuse::~TEditingParTextReuse()
{
    if (!outer_)
        return;
    gReuseWatchesChanges = false;
    // An enclosing scope must not be given characters read while the document changed.
    if (gReusedChars && gReusedChars->Holds > 0)
        gHeldChars.push_back(std::move(gReusedChars));
    gReusedChars.reset();
    gReused = nullptr;
    gReusedPar = nullptr;
}

TParTextReuse::~TParTextReuse()
{
    if (--gReuseDepth == 0) {
        gReusedChars.reset();
        gHeldChars.clear();
        gReused = nullptr;
        gReusedPar = nullptr;
    }
}

std::u16string GetParTextSpan(const TDoc& doc, const TTextSpan& span, uint32_t flags)
{
    std::u16string out;
    const TPar* par = ParOf(doc, span.Par);
    if (!par)
        return out;
    const auto held = CharsOf(*par);
    const TParChars& chars = *held;
    const int32_t start = std::clamp(span.Start, 0, chars.Size());
    const int32_t end = std::clamp(span.Start + span.Count, start, chars.Size());
    for (int32_t k = start; k < end; ++k) {
        const size_t before = out.size();
        Render(out, chars.At(k), flags);
        if ((flags & tfObjectStars) && chars.objects[size_t(k)] && out.size() == before + 1)
            out.back() = u'*';
    }
    return out;
}

void RangeToParSpan(const TDoc& doc, const TTextRange& range, TTextSpan& out)
{
    out.Par = range.Start.Par;
    out.Start = range.Start.Offset;
    if (range.End.Par == range.Start.Par)
        out.Count = std::max(range.End.Offset - range.Start.Offset, 0);
    else {
        const TPar* par = ParOf(doc, range.Start.Par);
        out.Count = par ? std::max(par->CharCount - 1 - range.Start.Offset, 0) : 0;
    }
}

std::u16string GetRangeTextInPar(const TDoc& doc, const TTextRange& range, uint32_t flags)
{
    TTextSpan span;
    RangeToParSpan(doc, range, span);
    return GetParTextSpan(doc, span, flags);
}

std::u16string GetRangeTextFull(const TDoc& doc, const TTextRange& range, uint32_t flags)
{
    std::u16string out;
    for (int32_t p = range.Start.Par; p <= range.End.Par; ++p) {
        const TPar* par = ParOf(doc, p);
        if (!par)
            break;
        const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
        const int32_t to = p == range.End.Par ? range.End.Offset : par->CharCount;
        out += GetParTextSpan(doc, { p, from, to - from }, flags);
    }
    return out;
}

TWordSpan GetWordAt(const TDoc& doc, const TTextPos& pos)
{
    TWordSpan w { pos.Par, pos.Offset, 0 };
    const TPar* par = ParOf(doc, pos.Par);
    if (!par)
        return w;
    const auto held = CharsOf(*par);
    const TParChars& chars = *held;
    const TWordTest word(chars);
    int32_t s = pos.Offset, e = pos.Offset;
    if (!word(s) && !word(s - 1))
        return w;
    while (s > 0 && word(s - 1))
        --s;
    while (e < chars.Size() && word(e))
        ++e;
    w.Start = s;
    w.Length = e - s;
    return w;
}

int32_t PrevWordStart(const TDoc& doc, int32_t index, int32_t offset)
{
    const TPar* par = ParOf(doc, index);
    if (!par)
        return offset;
    const auto held = CharsOf(*par);
    const TParChars& chars = *held;
    const TWordTest word(chars);
    int32_t k = std::min(offset, chars.Size());
    while (k > 0 && !word(k - 1))
        --k;
    while (k > 0 && word(k - 1))
        --k;
    return k;
}

int32_t NextWordStart(const TDoc& doc, int32_t index, int32_t offset)
{
    const TPar* par = ParOf(doc, index);
    if (!par)
        return offset;
    const auto held = CharsOf(*par);
    const TParChars& chars = *held;
    const int32_t last = std::max(chars.Size() - 1, 0);
    const TWordTest word(chars);
    int32_t k = offset;
    while (k < last && word(k))
        ++k;
    while (k < last && !word(k))
        ++k;
    return std::min(k, last);
}

bool IsListMarkerWord(const TDoc& doc, const TTextSpan& word)
{
    const TPar* par = ParOf(doc, word.Par);
    if (!par || word.Count <= 0)
        return false;
    const auto held = CharsOf(*par);
    const TParChars& chars = *held;
    if (word.Start > 0) {
        const char16_t before = chars.At(word.Start - 1);
        if (before < 2 || before > 8)
            return false;
    }
    const std::u16string text = chars.text.substr(size_t(word.Start), size_t(word.Count));
    const bool letter
        = text.size() == 1 && !IsDelimiterChar(text[0]) && !(text[0] >= u'0' && text[0] <= u'9');
    const bool number
        = std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    if (!letter && !number) {
        std::string upper;
        for (char16_t c : text)
            upper += c < 128 ? char(std::toupper(int(c))) : '?';
        if (RomanToInt(upper, 0) == 0)
            return false;
    }
    const char16_t after = chars.At(word.Start + word.Count);
    return after == u')' || after == u'.';
}

bool LooksLikeWebAddress(std::u16string_view text)
{
    // The one rule of the program, with the top-level domains of the configuration.
    return LooksLikeWebAddress(Utf16ToUtf8(text), GetConfigMan().TopLevelDomains());
}

void GetLinkAt(const TDoc& doc, const TTextPos& pos, TTextSpan& out)
{
    out = { pos.Par, pos.Offset, 0 };
    const TPar* par = ParOf(doc, pos.Par);
    if (!par)
        return;
    const auto held = CharsOf(*par);
    const TParChars& chars = *held;
    auto inAddress = [](char16_t c) { return c >= 32 && (!IsDelimiterChar(c) || UrlCharSet().Contains(c)); };
    int32_t s = pos.Offset, e = pos.Offset;
    while (s > 0 && inAddress(chars.At(s - 1)))
        --s;
    while (e < chars.Size() - 1 && inAddress(chars.At(e)))
        ++e;
    while (e > s && UrlTrimCharSet().Contains(chars.At(e - 1)))
        --e;
    while (s < e && UrlTrimCharSet().Contains(chars.At(s)) && chars.At(s) != u'+')
        ++s;
    if (pos.Offset < s || pos.Offset > e || s == e) {
        out.Start = s;
        return;
    }
    if (!LooksLikeWebAddress(std::u16string_view(chars.text).substr(size_t(s), size_t(e - s))))
        return;
    out.Start = s;
    out.Count = e - s;
}

std::vector<std::u16string>& KnownFileExtensions()
{
    static std::vector<std::u16string> exts = { u"doc", u"docx", u"rtf", u"txt", u"pdf", u"htm", u"html",
        u"odt", u"xls", u"xlsx", u"jpg", u"jpeg", u"png", u"gif", u"svg", u"exe", u"zip", u"epub" };
    return exts;
}

bool IsFilePathText(std::u16string_view text)
{
    if (text.size() >= 3 && ((text[0] | 0x20) >= u'a' && (text[0] | 0x20) <= u'z') && text[1] == u':'
        && (text[2] == u'\\' || text[2] == u'/'))
        return true;
    if (text.starts_with(u"\\\\"))
        return true;
    // Absolute and home-relative paths of this system ("/home/u/report", "~/notes"); a lone slash or a
    // double one (a comment mark, a protocol's tail) is no path.
    if ((text.size() >= 2 && text[0] == u'/' && text[1] != u'/' && text[1] != u' ')
        || (text.size() >= 3 && text.starts_with(u"~/")))
        return true;
    const size_t dot = text.rfind(u'.');
    if (dot == std::u16string_view::npos || text.size() - dot <= 2)
        return false;
    const std::u16string ext = Lower(std::u16string(text.substr(dot + 1)));
    const auto& known = KnownFileExtensions();
    return std::find(known.begin(), known.end(), ext) != known.end();
}

void GetFilePathAt(const TDoc& doc, const TTextPos& pos, TTextSpan& out)
{
    out = { pos.Par, pos.Offset, 0 };
    const TPar* par = ParOf(doc, pos.Par);
    if (!par)
        return;
    SetPathMode(true);
    const TWordSpan w = GetWordAt(doc, pos);
    SetPathMode(false);
    const auto held = CharsOf(*par);
    const TParChars& chars = *held;
    int32_t s = w.Start, e = w.Start + w.Length;
    auto trims = [](char16_t c) { return c == u' ' || c == 0xA0 || QuoteCharSet().Contains(c); };
    while (s < e && trims(chars.At(s)))
        ++s;
    // Punctuation of the sentence around a path is not part of it ("see C:\\x.docx, then").
    auto ends = [&](char16_t c) {
        return trims(c) || std::u16string_view(u".,;:!?)").find(c) != std::u16string_view::npos;
    };
    while (e > s && ends(chars.At(e - 1)))
        --e;
    if (s == e || pos.Offset < s || pos.Offset > e)
        return;
    if (!IsFilePathText(std::u16string_view(chars.text).substr(size_t(s), size_t(e - s))))
        return;
    out.Start = s;
    out.Count = e - s;
}

void SetAbbreviationTest(TAbbreviationTest test)
{
    gAbbreviationTest = test;
}

bool IsSentenceStart(const TDoc& doc, const TTextPos& pos)
{
    const TPar* par = ParOf(doc, pos.Par);
    if (!par)
        return false;
    const auto held = CharsOf(*par);
    const TParChars& chars = *held;
    int32_t o = std::min(pos.Offset, chars.Size());
    while (o > 0 && chars.IsQuoteAt(o - 1))
        --o;
    if (o == 0)
        return true;
    if (o == 2 && (chars.At(1) == u' ' || chars.At(1) == u'\t')) {
        const bool symbol = ModelFontServices().IsSymbolFont(TFontHandle(par->CharFormatAt(0)[csFont]));
        if (symbol || chars.At(0) == u'*')
            return true;
    }
    if (!chars.IsBreakOrSpaceAt(o - 1))
        return false;
    while (o > 0 && (chars.IsBreakOrSpaceAt(o - 1) || QuoteCharSet().Contains(chars.At(o - 1))))
        --o;
    if (o == 0)
        return true;
    int32_t ws = PrevWordStart(doc, pos.Par, o);
    if (ws >= o)
        return true;
    // The previous word with its dots and hyphens, then up to the next break or blank, then its
    // closing punctuation.
    const TWordTest wordChar(chars);
    auto inWord = [&](int32_t k) {
        const char16_t c = chars.At(k);
        return wordChar(k) || c == 12 || c == u'-' || c == u'.';
    };
    while (ws > 0 && inWord(ws - 1))
        --ws;
    int32_t we = ws;
    while (we < chars.Size() && inWord(we))
        ++we;
    while (we < chars.Size() && !chars.IsBreakOrSpaceAt(we) && !IsSentenceEndMark(chars.At(we)))
        ++we;
    while (we < chars.Size() && IsSentenceEndMark(chars.At(we)))
        ++we;
    if (we == ws)
        return true;
    int32_t core = we;
    while (core > ws && (IsSentenceEndMark(chars.At(core - 1)) || chars.At(core - 1) == u')'))
        --core;
    if (IsListMarkerWord(doc, { pos.Par, ws, core - ws }))
        return true;
    if (ws == 0 && chars.At(0) == scAutoNoteNumber)
        return true;
    const char16_t before = chars.At(o - 1);
    if (!IsSentenceEndMark(before))
        return false;
    if (QuoteCharSet().Contains(chars.At(we)) && before != u'.')
        return false;
    if (o >= 3 && chars.At(o - 1) == u'.' && chars.At(o - 2) == u'.' && chars.At(o - 3) == u'.')
        return false;
    const int32_t language = chars.LanguageAt(o - 1);
    if (PrimaryLanguage(language) == plEnglish && o >= 5
        && chars.text.compare(size_t(o - 5), 5, u". . .") == 0)
        return false;
    const std::u16string word = chars.text.substr(size_t(ws), size_t(we - ws));
    // Abbreviations: pairs of a character and a dot ("e.g."), or a word the exception list holds.
    bool pairs = word.size() >= 4 && word.size() % 2 == 0;
    for (size_t i = 0; pairs && i < word.size(); i += 2)
        pairs = word[i + 1] == u'.' && word[i] != u'.' && !(word[i] >= u'0' && word[i] <= u'9');
    if (pairs)
        return false;
    if ((ws == 0 || chars.IsBreakOrSpaceAt(ws - 1)) && gAbbreviationTest && gAbbreviationTest(word, language))
        return false;
    return true;
}

void GetSentenceAt(const TDoc& doc, const TTextPos& pos, TTextRange& out)
{
    const TPar* par = ParOf(doc, pos.Par);
    out.Start = out.End = pos;
    if (!par)
        return;
    const int32_t last = std::max(par->CharCount - 1, 0);
    TTextPos p = pos;
    TWordSpan w = GetWordAt(doc, p);
    if (w.Length > 0 && IsListMarkerWord(doc, { p.Par, w.Start, w.Length })) {
        p.Offset = w.Start + w.Length + 1;
        w = GetWordAt(doc, p);
    }
    int32_t start, end;
    if (w.Length == 0)
        start = end = p.Offset >= last ? last : NextWordStart(doc, p.Par, p.Offset);
    else {
        start = w.Start;
        end = w.Start + w.Length;
    }
    ++end;
    while (start > 0 && !IsSentenceStart(doc, { p.Par, start, 0, 0 })) {
        const int32_t prev = PrevWordStart(doc, p.Par, start);
        if (prev >= start)
            break;
        start = prev;
    }
    if (start > 0) {
        const int32_t prev = PrevWordStart(doc, p.Par, start);
        const TWordSpan pw = GetWordAt(doc, { p.Par, prev, 0, 0 });
        if (prev < start && IsListMarkerWord(doc, { p.Par, pw.Start, pw.Length }))
            start = pw.Start;
    }
    if (start >= end)
        end = start + 1;
    const auto held = CharsOf(*par);
    const TParChars& chars = *held;
    while (start > 0 && chars.IsQuoteAt(start - 1))
        --start;
    while (end < chars.Size() && chars.IsQuoteAt(end - 1))
        ++end;
    while (end < last && !IsSentenceStart(doc, { p.Par, end, 0, 0 })) {
        const int32_t next = NextWordStart(doc, p.Par, end);
        if (next <= end)
            break;
        end = next;
    }
    end = std::min(end, last);
    while (end > start && chars.IsBreakOrSpaceAt(end - 1))
        --end;
    out.Start.Offset = start;
    out.End.Offset = end;
}

std::u16string TrimBlanks(std::u16string_view text)
{
    constexpr std::u16string_view kBlanks = u" \t\u00A0";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::u16string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return std::u16string(text.substr(first, last - first + 1));
}

std::u16string GetParTextWithLabel(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    if (!p)
        return {};
    const int32_t count = std::max(p->CharCount - 1, 0); // without the paragraph end
    std::u16string text = GetParTextSpan(doc, { par, 0, count }, tfPlain | tfObjectStars);
    const auto on = [](int32_t v) { return v != 0 && v != kUnset32; };
    bool capitals = false;
    for (int32_t k = 0; k < count && !capitals; ++k) {
        const TCharFormat format = p->CharFormatAt(k);
        capitals = on(format[csSmallCaps]) || on(format[csAllCaps]);
    }
    if (capitals)
        for (char16_t& c : text)
            c = char16_t(u_toupper(c));
    text.insert(0, p->GetListNumberText());
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    size_t first = 0;
    while (first < text.size() && blank(text[first]))
        ++first;
    return text.substr(first);
}

} // namespace vel
