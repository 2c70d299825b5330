/*
 * Splits a paragraph into searchable keys, one for each kept word and for the phrases that words
 * form within a sentence, each with its hash and its character span. BuildWordList hands out the
 * list stored with the paragraph and has TBuilder refill it once the content has changed. TBuilder
 * first gathers the words of all sentences into one shared key text, joints included, and only
 * then derives the keys, so a phrase is just a longer stretch of that text. The hooks in
 * WordListServices can take part in accepting, normalizing and keying words.
 */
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
// In these languages an apostrophe separates words, so "l'eau" gives "l" and "eau", while
// elsewhere "don't" stays whole. Unit and IsWordBreakAt both rely on this test.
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

// A word of the sentence being read: its key stands in the list's KeyText, after the joint that
// links it to the word before (none for a sentence's first word).
struct TPendingWord {
    // Offsets rather than views, because KeyText may reallocate while words are still being added.
    // For a sentence's first word jointStart equals keyStart.
    uint32_t jointStart = 0, keyStart = 0, keyEnd = 0;
    uint64_t hash = 0;
    int32_t start = 0, end = 0;
    bool number = false;
    bool followsHyphen = false; // only a hyphen stands before it
    bool stopBefore = false; // punctuation before it ends the phrases reaching it
};

// Whether the word is a number: digits first, then digits and their separators, or a Roman numeral.
bool IsNumberWord(std::u16string_view w)
{
    bool digits = !w.empty() && std::all_of(w.begin(), w.end(), [](char16_t c) {
        return IsDigit(c) || c == u',' || c == u'.' || c == u'/' || c == u':';
    });
    // "1,000.5" passes here; ",5" fails because a separator comes first, and then fails the Roman
    // test too.
    if (digits && IsDigit(w.front()))
        return true;
    // Only plain letters can spell a Roman numeral: other words need no copy to find that out.
    constexpr std::u16string_view kRoman = u"IVXLCDMivxlcdm";
    if (w.empty() || w.find_first_not_of(kRoman) != std::u16string_view::npos)
        return false;
    std::string upper;
    upper.reserve(w.size());
    for (char16_t c : w)
        upper += char(std::toupper(int(c)));
    return RomanToInt(upper, 0) != 0;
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
            // Attribute codes change the font or language but take no character position, so they
            // neither advance pos nor end a word.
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
                // Both hyphen codes become a plain "-" joint, which later marks the next word as
                // followsHyphen.
                separator_ += (c == scOptionalHyphen || c == scNoBreakHyphen) ? u"-" : u" ";
            } else if (symbol_) {
                // Characters in a symbol font count as blanks: they end the word and never enter a
                // key.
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
        // Harmless when the last sentence was already closed in the loop: with no new words,
        // nothing is recorded.
        CloseSentence();
        Emit();
    }

private:
    TDoc& doc_;
    TPar& par_;
    int32_t index_;
    TWordList& list_;
    int32_t language_ = 0;
    bool symbol_ = false;
    // Reused from word to word.
    std::u16string word_, separator_;
    int32_t wordStart_ = 0;
    // The words of the whole paragraph, and where each sentence's words end with its number.
    std::vector<TPendingWord> words_;
    std::vector<std::pair<size_t, int32_t>> sentenceEnds_;
    size_t sentenceStart_ = 0;
    int32_t sentenceNumber_ = 0;

    int32_t NextSentenceEnd(int32_t from)
    {
        TTextRange r;
        GetSentenceAt(doc_, { index_, from, 0, 0 }, r);
        // The end must lie beyond from, because Run compares it with pos for equality and would
        // never meet a boundary it has already passed.
        return std::max(r.End.Offset, from + 1);
    }

    void Unit(char16_t c, int32_t pos)
    {
        // Folding the quote variants first gives curly and straight spellings the same key text.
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
            // Currency and number signs separate words but leave no trace in the joint, so "costs
            // $5" and "costs 5" share a phrase key.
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
        std::u16string_view w(word_);
        int32_t start = wordStart_, end = wordStart_ + int32_t(w.size());
        // Clears word_ on every way out, and only then, since w may view it until the end.
        struct TClear {
            std::u16string& word;
            ~TClear() { word.clear(); }
        } clear { word_ };
        TTextSpan link, path;
        GetLinkAt(doc_, { index_, start, 0, 0 }, link);
        GetFilePathAt(doc_, { index_, start, 0, 0 }, path);
        // Words inside a web address or path get no key. separator_ is kept, so the marks on both
        // sides of a dropped word merge into the next joint.
        if (link.Count > 0 || path.Count > 0)
            return;
        const TWordListServices& s = WordListServices();
        std::u16string normalized;
        if (language_ != kLanguageNone) {
            // Leading apostrophes go one at a time until the hook accepts the rest, so an accepted
            // "'tis" stays whole. Without the hook all of them go.
            while (!w.empty() && w.front() == u'\'' && !(s.AcceptsWord && s.AcceptsWord(w, language_))) {
                w.remove_prefix(1);
                ++start;
            }
            if (w.find(u'\'') != std::u16string_view::npos && !w.empty() && w.back() == u'\'') {
                w.remove_suffix(1);
                --end;
            } else if (s.NormalizeWord) {
                normalized = s.NormalizeWord(w, language_);
                // Keeps end - start equal to the length of w after normalization.
                end += int32_t(normalized.size()) - int32_t(w.size());
                w = normalized;
            }
        }
        if (w.empty() || w == u"&")
            return;
        std::u16string& text = list_.KeyText;
        TPendingWord pw;
        pw.followsHyphen = separator_ == u"-";
        pw.stopBefore = std::any_of(separator_.begin(), separator_.end(), IsPhraseStop);
        pw.jointStart = uint32_t(text.size());
        // The joint goes directly before its key so a phrase is one unbroken stretch: "New York"
        // is stored as "new york", with keys at 0-3 and 4-8 and the phrase at 0-8. An empty
        // separator, as a lone "$" between words leaves, becomes a blank.
        if (words_.size() > sentenceStart_)
            text += separator_.empty() ? std::u16string_view(u" ") : std::u16string_view(separator_);
        pw.keyStart = uint32_t(text.size());
        if (s.WordKey) {
            text += s.WordKey(w, language_);
        } else {
            for (char16_t c : w)
                text += c < 0x80 ? (c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c) : char16_t(u_tolower(c));
        }
        pw.keyEnd = uint32_t(text.size());
        // The joint is left out, so a word hashes the same wherever it stands in a sentence.
        pw.hash = KeyHash(std::u16string_view(text).substr(pw.keyStart, pw.keyEnd - pw.keyStart));
        pw.start = start;
        pw.end = end;
        pw.number = IsNumberWord(w);
        separator_.clear();
        words_.push_back(pw);
    }

    void Add(uint32_t keyStart, uint32_t keyEnd, uint64_t hash, int32_t start, int32_t end, bool number,
        bool phrase, int32_t sentence)
    {
        // The three lists run in parallel: one index describes the same key in each.
        list_.Keys.push_back({ keyStart, keyEnd - keyStart, sentence });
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
        // The pending word must be finished first, or it would fall into the next sentence.
        EndWord();
        if (words_.size() > sentenceStart_)
            sentenceEnds_.emplace_back(words_.size(), sentenceNumber_);
        sentenceStart_ = words_.size();
        separator_.clear();
        // Advances even for a sentence without words, so the numbers follow the sentences, not the
        // recorded groups.
        ++sentenceNumber_;
    }

    // Each word, then the phrases it begins (at most 33 words long), sentence by sentence. With
    // `count` only counts the keys (the lists are sized once rather than grown key by key).
    size_t Keys(bool count)
    {
        const std::u16string_view text(list_.KeyText);
        size_t keys = 0;
        size_t begin = 0;
        for (const auto& [end, sentence] : sentenceEnds_) {
            for (size_t i = begin; i < end; ++i) {
                const TPendingWord& first = words_[i];
                ++keys;
                if (!count)
                    Add(first.keyStart, first.keyEnd, first.hash, first.start, first.end, first.number, false,
                        sentence);
                // The later part of a hyphenated word begins no phrase.
                if (first.followsHyphen)
                    continue;
                uint64_t hash = first.hash;
                bool number = first.number;
                for (size_t j = i + 1; j < end && j <= i + 32; ++j) {
                    const TPendingWord& next = words_[j];
                    if (next.stopBefore)
                        break;
                    // A phrase may not end inside a hyphenated word. "a well-known fact" gives
                    // four words plus "a well-known", "a well-known fact", "well-known" and
                    // "well-known fact", eight keys in all; "a well" is skipped, though its hash
                    // is carried on.
                    const bool hyphenNext = j + 1 < end && words_[j + 1].followsHyphen;
                    // Counting must follow the same conditions as adding, or the reserved sizes
                    // would not match.
                    if (count) {
                        keys += hyphenNext ? 0 : 1;
                        continue;
                    }
                    // The joint and the key continue the phrase's text and its hash.
                    hash = KeyHash(text.substr(next.jointStart, next.keyEnd - next.jointStart), hash);
                    number = number || next.number;
                    if (!hyphenNext)
                        Add(first.keyStart, next.keyEnd, hash, first.start, next.end, number, true, sentence);
                }
            }
            begin = end;
        }
        return keys;
    }

    void Emit()
    {
        const size_t keys = Keys(true);
        list_.Keys.reserve(keys);
        list_.KeyHashes.reserve(keys);
        list_.WordEntries.reserve(keys);
        Keys(false);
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
        // Copied because the bytes need not be aligned for a 64-bit read.
        std::memcpy(&x, data + i, sizeof x);
        h = (h ^ x) * 0x9E3779B97F4A7C15ull;
        // Multiplication carries changes only upwards; the shift brings the high bits back down.
        h ^= h >> 29;
    }
    for (; i < size; ++i)
        h = (h ^ data[i]) * 0x100000001B3ull;
    return h;
}

} // namespace

// Case is folded, so keys differing only in case hash alike. Passing an earlier result as seed
// continues it: hashing " york" from the hash of "new" equals hashing "new york" at once, which is
// how Keys extends phrases.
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

// Returns null for an index without a paragraph. The list belongs to the paragraph's extras, and a
// later rebuild refills the same object.
TWordList* BuildWordList(TDoc& doc, int32_t index)
{
    TPar* par = doc.ParAt(index);
    if (!par)
        return nullptr;
    par->Analyze();
    std::unique_ptr<TParExtension>& stored = par->MutableExtras().WordList;
    auto* list = dynamic_cast<TWordList*>(stored.get());
    const uint64_t contentHash = ContentHash(par->Content);
    // The flag alone is not enough: size and hash also catch content that changed while it stayed
    // set.
    if (!list || !(par->Flags & pfWordListCurrent) || list->ContentSize != par->Content.Size()
        || list->ContentHash != contentHash) {
        if (!list) {
            stored = std::make_unique<TWordList>();
            list = static_cast<TWordList*>(stored.get());
        }
        // TBuilder only appends, and the key offsets refer to KeyText, so all four are emptied
        // together.
        list->KeyText.clear();
        list->Keys.clear();
        list->WordEntries.clear();
        list->KeyHashes.clear();
        TBuilder(doc, *par, index, *list).Run();
        list->ContentHash = contentHash;
        list->ContentSize = par->Content.Size();
        par->Flags |= pfWordListCurrent;
    }
    // The paragraph's index can change without its content changing, so even a reused list gets
    // the current one.
    for (TWordEntry& e : list->WordEntries)
        e.Par = index;
    return list;
}

// The position matters only for apostrophes, whose effect depends on the language there.
// Neighbouring digits are not considered, unlike in TBuilder.
bool IsWordBreakAt(const TPar& par, char16_t c, int32_t position)
{
    if (IsDelimiterChar(c))
        return true;
    if (IsApostrophe(c))
        return IsFrenchOrItalian(par.CharFormatAt(position)[csLanguage]);
    return false;
}

} // namespace vel
