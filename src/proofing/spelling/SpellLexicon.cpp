/*
 * Holds word lists in two shapes. Memory and plain lists are a sorted vector, words_, that can
 * grow; a compressed list is one read-only buffer, data_, with the start of each word in index_
 * and a range of words per first byte in first_ and last_. Load picks the parser by the file's
 * first bytes, and Lookup and MatchOneLetter hide the difference from callers. Binary search ties
 * it together: what is searched must be sorted by the comparison that searches it, which is
 * LexiconCompare except in case-sensitive lists. WriteCompressedLexicon produces the format that
 * ParseCompressed reads.
 */
#include "proofing/spelling/SpellLexicon.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <zlib.h>

namespace vel {

namespace {

// Compressed lexicons are read whole; past this size a file is taken as corrupt rather than
// allocated blindly from its header.
constexpr uint32_t kMaxStreamBytes = 256u << 20;
// The words a file expands to, against the file's own size: dictionaries of real words expand about
// 3.5 times (front-coded words packed by zlib), lists as regular as numbered codes a few hundred
// times; a header claiming more than this is not believed, so a small file never makes the reader
// set aside memory out of proportion to it.
constexpr uint64_t kMaxWordBytesPerFileByte = 256;

// Compressed files are stored in this collator's order and searched with it, so a change of
// locale, strength or attributes would make binary search miss words in existing files.
icu::Collator& LexiconCollator()
{
    static std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("en", "US"), status));
        // Case is ignored; accents and punctuation still order the words.
        c->setStrength(icu::Collator::SECONDARY);
        c->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
        return c;
    }();
    return *collator;
}

uint32_t ReadLe32(const char* p)
{
    // Read as unsigned bytes, since a signed char from 0x80 up would spread its sign over the
    // higher bits. The bytes 01 02 00 00 give 513.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The counterpart of ReadLe32: 513 is written as 01 02 00 00.
void PutLe32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// The first letter's other case, in the code page (the "case switch" of a record ending in 0).
char SwitchCase(char c, const char* codePage)
{
    std::u16string u = FromCodePage(std::string_view(&c, 1), codePage);
    // A byte that does not convert to exactly one UTF-16 unit is returned as it is, as is a letter
    // whose other case needs more than one byte. Callers take an unchanged byte to mean that it
    // has no other case.
    if (u.size() != 1)
        return c;
    const UChar32 ch = u[0];
    const UChar32 other = u_isupper(ch) ? u_tolower(ch) : u_toupper(ch);
    const std::string back = ToCodePage(std::u16string(1, char16_t(other)), codePage);
    return back.size() == 1 && back[0] != '?' ? back[0] : c;
}

bool IsUpperByte(unsigned char b, const char* codePage)
{
    const char c = char(b);
    const std::u16string u = FromCodePage(std::string_view(&c, 1), codePage);
    return u.size() == 1 && u_isupper(u[0]);
}

} // namespace

// Returns -1, 0 or 1. Words that differ only in case compare equal, so 0 does not mean identical:
// "Word" and "word" give 0, while "resume" and "résumé" do not.
int LexiconCompare(std::u16string_view a, std::u16string_view b)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = LexiconCollator().compare(reinterpret_cast<const UChar*>(a.data()),
        int32_t(a.size()), reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()), status);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// Returns an empty string both for empty text and when the converter cannot be opened or fails, so
// callers treat an empty result as nothing usable.
std::string ToCodePage(std::u16string_view text, const char* codePage)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(codePage, &status);
    if (U_FAILURE(status))
        return {};
    // Four bytes are allowed per UTF-16 unit, plus four: a word of 5 units gets 24. Text that
    // needed more would end in an ICU error and so in an empty result.
    std::string out(text.size() * 4 + 4, '\0');
    const int32_t n = ucnv_fromUChars(conv, out.data(), int32_t(out.size()),
        reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    ucnv_close(conv);
    out.resize(U_SUCCESS(status) ? size_t(n) : 0);
    return out;
}

// The reverse of ToCodePage, with the same empty result on failure. The buffer allows two units
// per byte, plus two.
std::u16string FromCodePage(std::string_view bytes, const char* codePage)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(codePage, &status);
    if (U_FAILURE(status))
        return {};
    std::u16string out(bytes.size() * 2 + 2, u'\0');
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
        bytes.data(), int32_t(bytes.size()), &status);
    ucnv_close(conv);
    out.resize(U_SUCCESS(status) ? size_t(n) : 0);
    return out;
}

// With `caseSensitive` the list is ordered by plain character values, and each word has a
// replacement at the same index in replacements_. Without it the order is LexiconCompare's and no
// replacements are kept.
TSpellcheckLexicon TSpellcheckLexicon::Memory(bool caseSensitive)
{
    TSpellcheckLexicon lex;
    lex.kind_ = TKind::Memory;
    lex.caseSensitive_ = caseSensitive;
    return lex;
}

std::optional<TSpellcheckLexicon> TSpellcheckLexicon::Load(
    const std::filesystem::path& file, const char* codePage, std::string& error)
{
    std::string bytes;
    std::error_code ec;
    if (!ReadFileBytes(file, bytes, ec)) {
        error = ec.message();
        return std::nullopt;
    }
    std::optional<TSpellcheckLexicon> lex;
    // The content decides, not the extension. Anything too short for the header or without the
    // magic number is read as plain text, which cannot fail.
    if (bytes.size() >= kZlxHeaderSize && ReadLe32(bytes.data()) == kZlxMagic)
        lex = ParseCompressed(bytes, codePage, error);
    else
        lex = ParsePlain(bytes, codePage);
    // Save writes back to this name; a list without one is not saved.
    if (lex)
        lex->fileName_ = file;
    return lex;
}

// Header fields are little-endian: the word count at offset 4, the length of the inflated stream
// at 8, the size of the expanded words at 12 and the extra-data flag at 20. The zlib stream
// follows the header. Any mismatch rejects the whole file with a reason in `error`.
std::optional<TSpellcheckLexicon> TSpellcheckLexicon::ParseCompressed(
    std::string_view bytes, const char* codePage, std::string& error)
{
    if (bytes.size() < kZlxHeaderSize || ReadLe32(bytes.data()) != kZlxMagic) {
        error = "not a compressed lexicon";
        return std::nullopt;
    }
    const uint32_t count = ReadLe32(bytes.data() + 4);
    const uint32_t length = ReadLe32(bytes.data() + 8);
    const uint32_t size = ReadLe32(bytes.data() + 12);
    const bool extraData = bytes[20] != 0;
    // Every word takes at least two stream bytes (a suffix byte and its end mark) and expands to at
    // most its prefix, its suffix and a terminating zero; it holds at least one letter and its zero,
    // and its record adds at most two bytes to those (a prefix count and the end mark). What the
    // header claims is what the reader sets aside, so the words it claims must fit the file.
    if (length == 0 || length > kMaxStreamBytes || count == 0 || count > length / 2
        || uint64_t(size) > uint64_t(length) + uint64_t(count) * (kZlxMaxPrefix + 1) || count > size / 2
        || uint64_t(length) > uint64_t(size) + 2 * uint64_t(count)) {
        error = "the header's counts do not fit together";
        return std::nullopt;
    }
    // A file of 1,000 bytes may claim at most 256,000 bytes of words.
    if (uint64_t(size) > kMaxWordBytesPerFileByte * bytes.size()) {
        error = "the header claims more words than the file can hold";
        return std::nullopt;
    }
    std::string stream(length, '\0');
    // On entry `got` is the room in the buffer, on return the bytes written. A stream that is too
    // long makes uncompress fail; one that is too short is caught by the comparison.
    uLongf got = length;
    const std::string_view packed = bytes.substr(kZlxHeaderSize);
    if (uncompress(reinterpret_cast<Bytef*>(stream.data()), &got,
            reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size()))
            != Z_OK
        || got != length) {
        error = "the word stream does not inflate to its stated length";
        return std::nullopt;
    }

    TSpellcheckLexicon lex;
    lex.kind_ = TKind::Compressed;
    lex.codePage_ = codePage;
    // -1 marks a first byte that no word starts with.
    std::fill(std::begin(lex.first_), std::end(lex.first_), -1);
    std::fill(std::begin(lex.last_), std::end(lex.last_), -1);
    lex.data_.reserve(size);
    lex.index_.reserve(size_t(count) + 1);
    std::string previous;
    size_t pos = 0;
    while (pos < stream.size()) {
        // Tested before a record is read, so index_ does not outgrow the count that was reserved
        // for it.
        if (lex.index_.size() == count) {
            error = "more words than the header counts";
            return std::nullopt;
        }
        std::string word;
        // From the second record on, a first byte up to kZlxMaxPrefix tells how many letters are
        // shared with the previous word; a larger byte already belongs to the word and nothing is
        // shared. After "cat", the record 03 "s" 7F gives "cats".
        if (!lex.index_.empty() && static_cast<unsigned char>(stream[pos]) <= kZlxMaxPrefix) {
            const size_t prefix = static_cast<unsigned char>(stream[pos++]);
            if (prefix > previous.size()) {
                error = "a record shares more letters than the previous word has";
                return std::nullopt;
            }
            word = previous.substr(0, prefix);
        }
        // The suffix is at least one byte: its end mark is looked for from its second byte on.
        const size_t end = pos < stream.size() ? stream.find('\x7F', pos + 1) : std::string::npos;
        if (end == std::string::npos) {
            error = "a word has no end mark";
            return std::nullopt;
        }
        word.append(stream, pos, end - pos);
        pos = end + 1;
        // A record ending in 0 means the first letter changes case: after "polish", the record 06
        // 00 7F gives "Polish". The result becomes `previous`, so the next record counts its
        // shared letters against the changed word.
        if (!word.empty() && word.back() == '\0') {
            word.pop_back();
            if (!word.empty())
                word[0] = SwitchCase(word[0], codePage);
        }
        // Also keeps word[0] below from reading a word that is not there.
        if (word.empty()) {
            error = "an empty word";
            return std::nullopt;
        }
        const int32_t i = int32_t(lex.index_.size());
        lex.index_.push_back(uint32_t(lex.data_.size()));
        lex.data_ += word;
        lex.data_ += '\0';
        // Checked after each word, so a bad stream stops at the first word past the stated size.
        if (lex.data_.size() > size) {
            error = "the words expand past the stated size";
            return std::nullopt;
        }
        const unsigned char b = static_cast<unsigned char>(word[0]);
        // Slots begin at byte 0x20. A word that starts with a lower byte gets no range, and Lookup
        // returns nothing for such a first byte.
        if (b >= 0x20) {
            if (lex.first_[b - 0x20] < 0)
                lex.first_[b - 0x20] = i;
            lex.last_[b - 0x20] = i;
        }
        previous = std::move(word);
    }
    if (lex.index_.size() != count || lex.data_.size() != size) {
        error = "the words do not match the header's count and size";
        return std::nullopt;
    }
    // One extra entry marks the end of the last word, so index_[i + 1] is valid for each word i.
    // WordCount and MatchOneLetter allow for it.
    lex.index_.push_back(uint32_t(lex.data_.size()));
    // The file is sorted ignoring case: either case of a first letter covers the words of both.
    for (int c = 0x20; c <= 0xFF; ++c) {
        const char lower = SwitchCase(char(c), codePage);
        // Handles each pair of letters once, from its upper-case side; letters without a lower
        // case of one byte are passed over.
        if (!IsUpperByte(static_cast<unsigned char>(c), codePage) || lower == char(c))
            continue;
        const int u = c - 0x20, w = static_cast<unsigned char>(lower) - 0x20;
        if (w < 0)
            continue;
        // Both slots end with the same inclusive range. If "A" covers words 10 to 40 and "a"
        // covers 12 to 57, both become 10 to 57; if one of them has no words, it takes the range
        // of the other.
        if (lex.first_[u] < 0) {
            lex.first_[u] = lex.first_[w];
            lex.last_[u] = lex.last_[w];
        } else if (lex.first_[w] < 0) {
            lex.first_[w] = lex.first_[u];
            lex.last_[w] = lex.last_[u];
        } else {
            lex.first_[u] = lex.first_[w] = std::min(lex.first_[u], lex.first_[w]);
            lex.last_[u] = lex.last_[w] = std::max(lex.last_[u], lex.last_[w]);
        }
    }
    // Each TAB becomes one zero, so the offsets in index_ stay right. From here on the word ends
    // at its first zero and its replacements follow, which is what CompressedWord and EntryOf rely
    // on.
    if (extraData)
        std::replace(lex.data_.begin(), lex.data_.end(), '\t', '\0');
    return lex;
}

TSpellcheckLexicon TSpellcheckLexicon::ParsePlain(std::string_view bytes, const char* codePage)
{
    TSpellcheckLexicon lex;
    lex.kind_ = TKind::Plain;
    lex.codePage_ = codePage;
    std::u16string text;
    // The UTF-8 byte order mark decides the encoding; without it the text is read in the given
    // code page. PlainFileBytes writes the mark as soon as a word is not pure ASCII.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        const icu::UnicodeString u = icu::UnicodeString::fromUTF8(bytes.substr(3));
        text.assign(reinterpret_cast<const char16_t*>(u.getBuffer()), size_t(u.length()));
    } else {
        text = FromCodePage(bytes, codePage);
    }
    size_t start = 0;
    // The bound is inclusive so that the text after the last line break is looked at too. If it is
    // empty, because the file ends in a break, it does not mark the list as modified. In "a\n\nb"
    // the two equal characters are two breaks with a blank line between them.
    while (start <= text.size()) {
        size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos)
            end = text.size();
        const std::u16string_view line = std::u16string_view(text).substr(start, end - start);
        if (line.empty() || line[0] == u'#' || line[0] == u';') {
            // Comment and blank lines are dropped; the next save writes the file without them.
            if (end < text.size() || !line.empty())
                lex.modified_ = true;
        } else {
            lex.words_.emplace_back(line);
        }
        // A CR LF or LF CR pair is one line break.
        if (end + 1 < text.size() && text[end] != text[end + 1]
            && (text[end + 1] == u'\r' || text[end + 1] == u'\n'))
            ++end;
        start = end + 1;
    }
    // Sorting brings equal words together for std::unique, which compares exactly: "Word" and
    // "word" sort as equal but both stay.
    std::stable_sort(lex.words_.begin(), lex.words_.end(),
        [](const std::u16string& a, const std::u16string& b) { return LexiconCompare(a, b) < 0; });
    lex.words_.erase(std::unique(lex.words_.begin(), lex.words_.end()), lex.words_.end());
    // Keeps the largest number of spaces in one entry: "New York City" gives 2. AddWord keeps it
    // up to date.
    for (const std::u16string& w : lex.words_)
        lex.maxSpaces_ = std::max(lex.maxSpaces_, int(std::count(w.begin(), w.end(), u' ')));
    return lex;
}

size_t TSpellcheckLexicon::WordCount() const
{
    // The end marker in index_ is not a word.
    return kind_ == TKind::Compressed ? index_.size() - 1 : words_.size();
}

std::u16string TSpellcheckLexicon::CompressedWord(size_t i) const
{
    // The view ends at the first zero, so replacements stored behind the word are left out.
    return FromCodePage(std::string_view(data_.data() + index_[i]), codePage_);
}

// Splits a stored entry into the word and its replacements. The line "teh", TAB, "the" is stored
// as "teh", 0, "the", 0, which is 8 bytes. The visible part is 3, and 8 > 4 marks it as extra; the
// loop starts at 4, finds the zero at 7 and adds "the".
void TSpellcheckLexicon::EntryOf(size_t i, TLexiconHit& hit) const
{
    const std::string_view entry(data_.data() + index_[i], index_[i + 1] - index_[i]);
    const size_t visible = std::strlen(entry.data());
    hit.Entry = FromCodePage(entry.substr(0, visible), codePage_);
    // An entry longer than its word plus the terminator carries replacements after TABs (now zeros).
    hit.Extra = entry.size() > visible + 1;
    if (!hit.Extra)
        return;
    size_t p = visible + 1;
    while (p < entry.size()) {
        const size_t z = entry.find('\0', p);
        const std::string_view part = entry.substr(p, (z == std::string_view::npos ? entry.size() : z) - p);
        if (!part.empty())
            hit.Replacements.push_back(FromCodePage(part, codePage_));
        p = (z == std::string_view::npos ? entry.size() : z) + 1;
    }
}

// Works on words_ and so serves memory and plain lists. The order must be the one AddWord and
// ParsePlain keep, since this same function finds the place for a new word.
size_t TSpellcheckLexicon::LowerBound(std::u16string_view word) const
{
    if (caseSensitive_)
        return size_t(std::lower_bound(words_.begin(), words_.end(), word) - words_.begin());
    return size_t(std::lower_bound(words_.begin(), words_.end(), word,
                      [](const std::u16string& a, std::u16string_view b) { return LexiconCompare(a, b) < 0; })
        - words_.begin());
}

std::vector<TLexiconHit> TSpellcheckLexicon::Lookup(std::u16string_view word) const
{
    std::vector<TLexiconHit> hits;
    if (word.empty())
        return hits;
    if (kind_ != TKind::Compressed) {
        // Words that compare equal stand next to each other, so the hits run from the lower bound
        // to the first difference. Looking up "polish" in a list that ignores case returns
        // "Polish" as well.
        for (size_t i = LowerBound(word); i < words_.size(); ++i) {
            if (caseSensitive_ ? words_[i] != word : LexiconCompare(words_[i], word) != 0)
                break;
            hits.push_back({ words_[i], false, {} });
        }
        return hits;
    }
    const std::string bytes = ToCodePage(word, codePage_);
    // A first byte below 0x20 would give a negative index into first_.
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) < 0x20)
        return hits;
    const int b = static_cast<unsigned char>(bytes[0]) - 0x20;
    if (first_[b] < 0)
        return hits;
    // The search runs within the words of this first letter. last_ is inclusive and `hi` is not,
    // hence the + 1. Each step converts and compares one word, so no decoded copy of the list is
    // kept.
    int32_t lo = first_[b], hi = last_[b] + 1;
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (LexiconCompare(CompressedWord(size_t(mid)), word) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (int32_t i = lo; i <= last_[b] && LexiconCompare(CompressedWord(size_t(i)), word) == 0; ++i) {
        TLexiconHit hit;
        EntryOf(size_t(i), hit);
        hits.push_back(std::move(hit));
    }
    return hits;
}

void TSpellcheckLexicon::AddWord(std::u16string_view word, std::u16string_view replacement)
{
    // Compressed lists are read-only, and empty words are not stored.
    if (kind_ == TKind::Compressed || word.empty())
        return;
    const size_t at = LowerBound(word);
    // Looks for an exact duplicate among the words that compare equal. One that exists is not
    // added again; in a case-sensitive list its replacement is updated.
    for (size_t i = at;
         i < words_.size() && (caseSensitive_ ? words_[i] == word : LexiconCompare(words_[i], word) == 0);
         ++i)
        if (words_[i] == word) {
            if (caseSensitive_)
                replacements_[i] = std::u16string(replacement);
            return;
        }
    words_.insert(words_.begin() + ptrdiff_t(at), std::u16string(word));
    // Inserted at the same position as the word, because the two vectors are matched by index.
    if (caseSensitive_)
        replacements_.insert(replacements_.begin() + ptrdiff_t(at), std::u16string(replacement));
    maxSpaces_ = std::max(maxSpaces_, int(std::count(word.begin(), word.end(), u' ')));
    modified_ = true;
}

void TSpellcheckLexicon::Clear()
{
    // Both are emptied together, since replacements_ is read with an index found in words_.
    words_.clear();
    replacements_.clear();
}

std::optional<std::u16string> TSpellcheckLexicon::ReplacementOf(std::u16string_view word) const
{
    const size_t at = LowerBound(word);
    // Replacements exist in case-sensitive lists alone. A word stored with an empty replacement
    // gives an empty string, not nullopt.
    if (caseSensitive_ && at < words_.size() && words_[at] == word)
        return replacements_[at];
    return std::nullopt;
}

// Adds to `out` the words of the pattern's length that equal it, ignoring case, at each position
// but `wild`. With "cxt" and `wild` 1, "cat" and "Cut" match and "cart" does not. Words already in
// `out` are not added twice, so several positions or lexicons can share one list.
void TSpellcheckLexicon::MatchOneLetter(
    std::u16string_view pattern, size_t wild, std::vector<std::u16string>& out) const
{
    auto matches = [&](std::u16string_view w) {
        if (w.size() != pattern.size())
            return false;
        for (size_t k = 0; k < w.size(); ++k)
            if (k != wild
                && u_foldCase(w[k], U_FOLD_CASE_DEFAULT) != u_foldCase(pattern[k], U_FOLD_CASE_DEFAULT))
                return false;
        return true;
    };
    auto add = [&](std::u16string w) {
        if (std::find(out.begin(), out.end(), w) == out.end())
            out.push_back(std::move(w));
    };
    if (kind_ != TKind::Compressed) {
        // The length is tested first, as it is the cheapest test. Entries that begin with a hyphen
        // are not offered.
        for (const std::u16string& w : words_)
            if (w.size() == pattern.size() && w[0] != u'-' && matches(w))
                add(w);
        return;
    }
    // The last word is at index_.size() - 2 because of the end marker: three words make four
    // entries, and `hi` is 2.
    int32_t lo = 0, hi = int32_t(index_.size()) - 2;
    // When the first letter is known, its range is enough, and it covers both cases of the letter.
    // With `wild` at 0 each word has to be tried.
    if (wild != 0) {
        const std::string bytes = ToCodePage(pattern.substr(0, 1), codePage_);
        if (bytes.empty() || static_cast<unsigned char>(bytes[0]) < 0x20)
            return;
        const int b = static_cast<unsigned char>(bytes[0]) - 0x20;
        if (first_[b] < 0)
            return;
        lo = first_[b];
        hi = last_[b];
    }
    for (int32_t i = lo; i <= hi; ++i) {
        TLexiconHit hit;
        EntryOf(size_t(i), hit);
        // A known misspelling is never offered.
        if (!hit.Extra && matches(hit.Entry))
            add(hit.Entry);
    }
}

std::string TSpellcheckLexicon::PlainFileBytes() const
{
    // Sorts a copy, so the list itself keeps its order. Line breaks go between words and none
    // follows the last.
    std::vector<std::u16string> sorted = words_;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const std::u16string& a, const std::u16string& b) { return LexiconCompare(a, b) < 0; });
    std::string out;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i)
            out += "\r\n";
        icu::UnicodeString(false, reinterpret_cast<const UChar*>(sorted[i].data()), int32_t(sorted[i].size()))
            .toUTF8String(out);
    }
    // The mark makes ParsePlain read the file as UTF-8. Pure ASCII is written without it.
    if (std::any_of(out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        out.insert(0, "\xEF\xBB\xBF");
    return out;
}

bool TSpellcheckLexicon::Save(std::string& error)
{
    // Nothing to save counts as success: a list of another kind, one without changes, or one
    // without a file.
    if (kind_ != TKind::Plain || !modified_ || fileName_.empty())
        return true;
    std::error_code ec;
    if (!WriteFileAtomic(fileName_, PlainFileBytes(), ec)) {
        error = ec.message();
        return false;
    }
    // Cleared after a successful write only, so a failed save can be tried again.
    modified_ = false;
    return true;
}

std::string WriteCompressedLexicon(std::vector<std::u16string> words, const char* codePage, bool extraData)
{
    // The part before the first TAB; without a TAB, find gives npos and the whole entry is used.
    // Sorting by it keeps the replacements out of the order that Lookup searches by.
    auto visible = [](const std::u16string& w) { return std::u16string_view(w).substr(0, w.find(u'\t')); };
    std::stable_sort(words.begin(), words.end(), [&](const std::u16string& a, const std::u16string& b) {
        return LexiconCompare(visible(a), visible(b)) < 0;
    });
    words.erase(std::unique(words.begin(), words.end()), words.end());
    std::string stream;
    std::string previous;
    uint32_t size = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string word = ToCodePage(words[i], codePage);
        size_t prefix = 0;
        while (prefix < word.size() && prefix < previous.size() && prefix < size_t(kZlxMaxPrefix)
            && word[prefix] == previous[prefix])
            ++prefix;
        // The suffix is never empty.
        if (prefix == word.size() && prefix > 0)
            --prefix;
        // A shared count of 0 is left out unless the word's first byte could itself be read as a
        // count. The first record has no count, as the reader expects. "cat" and "cats" become
        // "cat" 7F 03 "s" 7F, a stream of 7 bytes.
        if (i > 0 && (prefix > 0 || static_cast<unsigned char>(word[0]) <= kZlxMaxPrefix))
            stream += char(prefix);
        stream.append(word, prefix);
        stream += '\x7F';
        // Counts the expanded word and its terminating zero, the size the reader checks its buffer
        // against: "cat" and "cats" give 4 + 5 = 9.
        size += uint32_t(word.size() + 1);
        previous = word;
    }
    // compressBound gives the largest size the packed data can have; compress then sets packedSize
    // to the actual one.
    uLongf packedSize = compressBound(uLong(stream.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
        reinterpret_cast<const Bytef*>(stream.data()), uLong(stream.size()));
    packed.resize(packedSize);
    std::string out;
    // The order must match the offsets ParseCompressed reads: five numbers fill bytes 0 to 19, the
    // flag is byte 20, and three zeros bring the header to 24 bytes.
    PutLe32(out, kZlxMagic);
    PutLe32(out, uint32_t(words.size()));
    PutLe32(out, uint32_t(stream.size()));
    PutLe32(out, size);
    PutLe32(out, 0);
    out += char(extraData ? 1 : 0);
    out.append(3, '\0');
    return out + packed;
}

} // namespace vel
