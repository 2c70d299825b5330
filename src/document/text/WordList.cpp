#include "document/text/WordList.h"

#include "document/doc/Doc.h"
#include "document/model/CharClasses.h"
#include "document/model/ModelFontServices.h"
#include "document/model/ParContent.h"
#include "document/text/TextExtraction.h"
#include "services/languages/LanguageIds.h"
#include "services/numbers/NumberText.h"

#include <algorithm>
#include <cstring>
#include <unicode/uchar.h>

namespace vel {

namespace {

bool IsApostrophe(char16_t c)
{
    return c == u'\'' || c == 0x2019 || c == 0x2018 || c == u'`' || c == 0xB4;
}
bool IsDoubleQuote(char16_t c)
{
    return c == u'"' || c == 0x201C || c == 0x201D || c == 0x201E || c == 0xAB || c == 0xBB;
}
bool IsFrenchOrItalian(int32_t language)
{
    return PrimaryLanguage(language) == plFrench || PrimaryLanguage(language) == plItalian;
}
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
// Punctuation that ends the joining of a phrase.
bool IsPhraseStop(char16_t c)
{
    return std::u16string_view(u"!\"(),.:;?[]{}").find(c) != std::u16string_view::npos;
}

struct TPendingWord {
    std::u16string key;
    uint64_t hash = 0;
    int32_t start = 0, end = 0;
    bool number = false;
    std::u16string separatorBefore;
};

bool IsNumberWord(const std::u16string& w)
{
    bool digits = !w.empty() && std::all_of(w.begin(), w.end(), [](char16_t c) {
        return IsDigit(c) || c == u',' || c == u'.' || c == u'/' || c == u':';
    });
    if (digits && IsDigit(w.front()))
        return true;
    std::string upper;
    for (char16_t c : w)
        upper += c < 128 ? char(std::toupper(int(c))) : '?';
    return RomanToInt(upper, 0) != 0;
}

std::u16string DefaultKey(std::u16string_view word)
{
    std::u16string k(word);
    for (char16_t& c : k)
        c = char16_t(u_tolower(c));
    return k;
}

class TBuilder {
public:
    TBuilder(TDoc& doc, TPar& par, int32_t index, TWordList& list)
        : doc_(doc)
        , par_(par)
        , index_(index)
        , list_(list)
    {
    }

    void Run()
    {
        if (par_.CharCount <= 1)
            return;
        int32_t sentenceEnd = NextSentenceEnd(0);
        language_ = DefaultCharFormat()[csLanguage];
        TContentReader reader(par_.Content);
        TContentItem item;
        int32_t pos = 0;
        while (reader.Next(item)) {
            if (item.IsCode && IsAttributeCode(item.Entry.Code)) {
                if (item.Entry.Code == csFont)
                    symbol_ = ModelFontServices().IsSymbolFont(TFontHandle(item.Entry.Value));
                else if (item.Entry.Code == csLanguage)
                    language_ = int32_t(item.Entry.Value);
                continue;
            }
            if (item.IsCode && !IsCharacterCode(item.Entry.Code))
                continue;
            if (item.IsCode) {
                EndWord();
                const char16_t c = CharOfCode(item.Entry.Code, item.Entry.Value);
                separator_ += (c == scOptionalHyphen || c == scNoBreakHyphen) ? u"-" : u" ";
            } else if (symbol_) {
                EndWord();
                separator_ += u' ';
            } else {
                Unit(item.Unit, pos);
            }
            ++pos;
            if (pos == sentenceEnd) {
                CloseSentence();
                sentenceEnd = pos < par_.CharCount ? NextSentenceEnd(pos) : -1;
            }
        }
        CloseSentence();
    }

private:
    TDoc& doc_;
    TPar& par_;
    int32_t index_;
    TWordList& list_;
    int32_t language_ = 0;
    bool symbol_ = false;
    std::u16string word_, separator_;
    int32_t wordStart_ = 0;
    std::vector<TPendingWord> sentence_;
    int32_t sentenceNumber_ = 0;

    int32_t NextSentenceEnd(int32_t from)
    {
        TTextRange r;
        GetSentenceAt(doc_, { index_, from, 0, 0 }, r);
        return std::max(r.End.Offset, from + 1);
    }

    void Unit(char16_t c, int32_t pos)
    {
        if (IsApostrophe(c))
            c = u'\'';
        else if (IsDoubleQuote(c))
            c = u'"';
        bool delimiter = c == u'\'' ? IsFrenchOrItalian(language_) : IsDelimiterChar(c) != 0;
        // Numbers such as 1,000.5, 1/2 and 12:30 stay one word.
        if (delimiter && (c == u',' || c == u'.' || c == u'/' || c == u':') && !word_.empty()
            && IsDigit(word_.back()) && IsDigit(par_.GetChar(pos + 1)))
            delimiter = false;
        if (delimiter) {
            EndWord();
            if (c != u'#' && c != u'$' && c != 0x20AC)
                separator_ += c;
            return;
        }
        if (word_.empty())
            wordStart_ = pos;
        word_ += c;
    }

    void EndWord()
    {
        if (word_.empty())
            return;
        std::u16string w = std::move(word_);
        word_.clear();
        int32_t start = wordStart_, end = wordStart_ + int32_t(w.size());
        TTextSpan link, path;
        GetLinkAt(doc_, { index_, start, 0, 0 }, link);
        GetFilePathAt(doc_, { index_, start, 0, 0 }, path);
        if (link.Count > 0 || path.Count > 0)
            return;
        const TWordListServices& s = WordListServices();
        if (language_ != kLanguageNone) {
            while (!w.empty() && w.front() == u'\'' && !(s.AcceptsWord && s.AcceptsWord(w, language_))) {
                w.erase(0, 1);
                ++start;
            }
            if (w.find(u'\'') != std::u16string::npos && !w.empty() && w.back() == u'\'') {
                w.pop_back();
                --end;
            } else if (s.NormalizeWord) {
                const std::u16string n = s.NormalizeWord(w, language_);
                end += int32_t(n.size()) - int32_t(w.size());
                w = n;
            }
        }
        if (w.empty() || w == u"&")
            return;
        TPendingWord pw;
        pw.key = s.WordKey ? s.WordKey(w, language_) : DefaultKey(w);
        pw.hash = KeyHash(pw.key);
        pw.start = start;
        pw.end = end;
        pw.number = IsNumberWord(w);
        pw.separatorBefore = std::move(separator_);
        separator_.clear();
        sentence_.push_back(std::move(pw));
    }

    void Add(const std::u16string& key, uint64_t hash, int32_t start, int32_t end, bool number, bool phrase)
    {
        list_.Words.emplace_back(key, sentenceNumber_);
        list_.KeyHashes.push_back(hash);
        TWordEntry e;
        e.Par = index_;
        e.Start = start;
        e.End = end;
        e.Number = number ? 1 : 0;
        e.Phrase = phrase ? 1 : 0;
        list_.WordEntries.push_back(e);
    }

    void CloseSentence()
    {
        EndWord();
        // By start: each word, then the phrases it begins.
        auto followsHyphen = [&](size_t i) { return sentence_[i].separatorBefore == u"-"; };
        for (size_t i = 0; i < sentence_.size(); ++i) {
            Add(sentence_[i].key, sentence_[i].hash, sentence_[i].start, sentence_[i].end,
                sentence_[i].number, false);
            if (followsHyphen(i))
                continue;
            std::u16string phrase = sentence_[i].key;
            uint64_t hash = sentence_[i].hash;
            bool number = sentence_[i].number;
            for (size_t j = i + 1; j < sentence_.size() && j <= i + 32; ++j) {
                const std::u16string& sep = sentence_[j].separatorBefore;
                if (std::any_of(sep.begin(), sep.end(), IsPhraseStop))
                    break;
                const std::u16string_view joint = sep.empty() ? std::u16string_view(u" ") : sep;
                phrase += joint;
                phrase += sentence_[j].key;
                hash = KeyHash(sentence_[j].key, KeyHash(joint, hash));
                number = number || sentence_[j].number;
                const bool hyphenNext = j + 1 < sentence_.size() && followsHyphen(j + 1);
                if (!hyphenNext)
                    Add(phrase, hash, sentence_[i].start, sentence_[j].end, number, true);
            }
        }
        sentence_.clear();
        separator_.clear();
        ++sentenceNumber_;
    }
};

// A hash of the stored content, eight bytes at a time.
uint64_t ContentHash(const TMemory& content)
{
    const uint8_t* data = content.Data();
    const size_t size = content.Size();
    uint64_t h = 0x243F6A8885A308D3ull ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t x;
        std::memcpy(&x, data + i, sizeof x);
        h = (h ^ x) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    for (; i < size; ++i)
        h = (h ^ data[i]) * 0x100000001B3ull;
    return h;
}

} // namespace

uint64_t KeyHash(std::u16string_view key, uint64_t seed)
{
    uint64_t h = seed;
    for (char16_t c : key) {
        const char16_t folded = c < 0x80 ? (c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c)
                                         : char16_t(u_foldCase(c, U_FOLD_CASE_DEFAULT));
        h = (h ^ uint64_t(folded)) * 1099511628211ull;
    }
    return h;
}

TWordListServices& WordListServices()
{
    static TWordListServices services;
    return services;
}

TWordList* BuildWordList(TDoc& doc, int32_t index)
{
    TPar* par = doc.ParAt(index);
    if (!par)
        return nullptr;
    par->Analyze();
    std::unique_ptr<TParExtension>& stored = par->MutableExtras().WordList;
    auto* list = dynamic_cast<TWordList*>(stored.get());
    const uint64_t contentHash = ContentHash(par->Content);
    if (!list || !(par->Flags & pfWordListCurrent) || list->ContentSize != par->Content.Size()
        || list->ContentHash != contentHash) {
        if (!list) {
            stored = std::make_unique<TWordList>();
            list = static_cast<TWordList*>(stored.get());
        }
        list->WordIndex.clear();
        list->Words.clear();
        list->WordEntries.clear();
        list->KeyHashes.clear();
        TBuilder(doc, *par, index, *list).Run();
        // The builder adds the keys by sentence, then start.
        // The index views the keys where they now stay (Words is not changed until the next build).
        list->WordIndex.reserve(list->Words.size());
        for (size_t i = 0; i < list->Words.size(); ++i)
            list->WordIndex.emplace_back(list->Words[i].first, int32_t(i));
        std::sort(list->WordIndex.begin(), list->WordIndex.end());
        list->ContentHash = contentHash;
        list->ContentSize = par->Content.Size();
        par->Flags |= pfWordListCurrent;
    }
    for (TWordEntry& e : list->WordEntries)
        e.Par = index;
    return list;
}

bool IsWordBreakAt(const TPar& par, char16_t c, int32_t position)
{
    if (IsDelimiterChar(c))
        return true;
    if (IsApostrophe(c))
        return IsFrenchOrItalian(par.CharFormatAt(position)[csLanguage]);
    return false;
}

} // namespace vel
