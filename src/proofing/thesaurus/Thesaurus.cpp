/*
 * Reads a thesaurus file into one string, answers lookups on it, and finds which file belongs to a
 * language. Parse decodes the bytes, checks the entries and sorts the headwords; Find and
 * PrefixMatches rely on that order and on the same comparison. The texts handed out by Headword
 * and Meanings, and those SplitMeaning cuts from them, are views, so the TThesData must outlive
 * them. ThesaurusFileName gives a path for LoadThesaurus, which keeps each parsed file until the
 * program ends.
 */
#include "proofing/thesaurus/Thesaurus.h"

#include "platform/Files.h"
#include "platform/TextConv.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <map>
#include <memory>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#ifndef VEL_THESAURUS_BUILD_DIR
#define VEL_THESAURUS_BUILD_DIR ""
#endif

namespace vel {

namespace {

char16_t Fold(char16_t c)
{
    // ASCII letters take the short way; others go through ICU's one-to-one folding, so comparing
    // needs no buffers. Halves of a surrogate pair fold to themselves.
    return c < 0x80 ? char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c)
                    : char16_t(u_foldCase(c, U_FOLD_CASE_DEFAULT));
}

int CompareNoCase(std::u16string_view a, std::u16string_view b)
{
    // Order goes by folded code unit, not by a language's alphabet, and a word sorts before its
    // own extensions. The sort and the binary searches must share this function.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = Fold(a[i]), y = Fold(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool IsBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

TThesData::TThesData(const std::filesystem::path& file)
{
    // Read in one piece: the English file has 18 MB, read when the thesaurus is first asked for.
    std::string bytes;
    // Opened at the end so that tellg gives the size; a file that does not open leaves it at -1
    // and takes the error path below.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : -1;
    if (size >= 0) {
        bytes.resize(size_t(size));
        in.seekg(0);
        in.read(bytes.data(), size);
    }
    if (size < 0 || !in) {
        error_ = FormatText("File \"%s\" is not a valid data plugin.", file.string());
        return;
    }
    Parse(bytes, file);
}

TThesData::TThesData(std::string_view bytes, const std::filesystem::path& name)
{
    Parse(bytes, name);
}

void TThesData::Parse(std::string_view bytes, const std::filesystem::path& name)
{
    // Entries read before the fault are dropped too, so a broken file does not leave half its
    // words behind.
    const auto fail = [&] {
        error_ = FormatText("File \"%s\" is not a valid data plugin.", name.string());
        text_.clear();
        heads_.clear();
    };
    if (bytes.size() > 2) {
        if (bytes.substr(0, 3) != "\xEF\xBB\xBF")
            return fail();
        bytes.remove_prefix(3);
    }
    // Decoded straight into the text, with room for a sentinel: the last block ends there even when
    // the file ends inside its last line, so no count in the file can take the parser past the text.
    if (bytes.size() > size_t(INT32_MAX) - 1)
        return fail();
    // UTF-16 needs no more units than UTF-8 needs bytes, and a bad sequence turns into one U+FFFD,
    // so this size is enough.
    text_.resize(bytes.size() + 1);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(text_.data()), int32_t(text_.size()), &length, bytes.data(),
        int32_t(bytes.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return fail();
    text_.resize(size_t(length) + 1);
    text_[size_t(length)] = 0;
    const size_t end = text_.size() - 1;
    size_t at = 0;
    while (at < end && IsBreak(text_[at]))
        ++at;
    while (at < end) {
        const size_t headStart = at;
        while (at < end && !IsBreak(text_[at]) && text_[at] != u'|')
            ++at;
        if (at == headStart || at >= end || text_[at] != u'|')
            return fail();
        const size_t headEnd = at++;
        uint64_t count = 0;
        size_t digits = 0;
        while (at < end && !IsBreak(text_[at])) {
            const char16_t c = text_[at++];
            // Checked before multiplying, so the count stays below 167,772,160 and cannot
            // overflow.
            if (c < u'0' || c > u'9' || count > 0xFFFFFF)
                return fail();
            count = count * 10 + uint64_t(c - u'0');
            ++digits;
        }
        if (digits == 0 || count == 0)
            return fail();
        while (at < end && IsBreak(text_[at]))
            ++at;
        const size_t block = at;
        size_t lastLineEnd = at;
        for (uint64_t line = 0; line < count; ++line) {
            if (at >= end)
                return fail();
            while (at < end && !IsBreak(text_[at]))
                ++at;
            lastLineEnd = at;
            while (at < end && IsBreak(text_[at]))
                ++at;
        }
        // The block ends with a zero in place of its last line break (or at the sentinel).
        text_[lastLineEnd] = 0;
        // Offsets stay right even if the string's buffer moves. In "cat|1\n(noun)|feline\n" the
        // head starts at 0 with length 3, its block starts at 6, and the zero replaces the break
        // at 19.
        heads_.push_back({ uint32_t(headStart), uint32_t(headEnd - headStart), uint32_t(block) });
    }
    // Stable, so of two equal headwords the one earlier in the file comes first and is the one
    // Find returns.
    std::stable_sort(heads_.begin(), heads_.end(), [this](const THead& a, const THead& b) {
        return CompareNoCase(std::u16string_view(text_).substr(a.start, a.length),
                   std::u16string_view(text_).substr(b.start, b.length))
            < 0;
    });
}

std::u16string_view TThesData::Headword(size_t i) const
{
    return std::u16string_view(text_).substr(heads_[i].start, heads_[i].length);
}

int32_t TThesData::Find(std::u16string_view word) const
{
    const auto it
        = std::lower_bound(heads_.begin(), heads_.end(), word, [this](const THead& h, std::u16string_view w) {
              return CompareNoCase(std::u16string_view(text_).substr(h.start, h.length), w) < 0;
          });
    if (it == heads_.end() || CompareNoCase(Headword(size_t(it - heads_.begin())), word) != 0)
        return -1;
    return int32_t(it - heads_.begin());
}

std::vector<std::u16string_view> TThesData::Meanings(size_t i) const
{
    std::vector<std::u16string_view> out;
    size_t at = heads_[i].block;
    while (at < text_.size() && text_[at] != 0) {
        const size_t start = at;
        while (at < text_.size() && text_[at] != 0 && !IsBreak(text_[at]))
            ++at;
        out.emplace_back(std::u16string_view(text_).substr(start, at - start));
        while (at < text_.size() && IsBreak(text_[at]))
            ++at;
    }
    return out;
}

std::vector<int32_t> TThesData::PrefixMatches(std::u16string_view word, size_t limit) const
{
    std::vector<int32_t> out;
    std::vector<bool> listed;
    // Tries the whole word, then one and two letters less: "walked", "walke", "walk". Matches of
    // the longer prefix therefore come first in the result, each run in headword order.
    for (size_t l = word.size(), step = 0; l > 0 && step < 3 && out.size() < limit; --l, ++step) {
        const std::u16string_view prefix = word.substr(0, l);
        auto it = std::lower_bound(
            heads_.begin(), heads_.end(), prefix, [this](const THead& h, std::u16string_view p) {
                return CompareNoCase(std::u16string_view(text_).substr(h.start, h.length), p) < 0;
            });
        for (; it != heads_.end() && out.size() < limit; ++it) {
            const std::u16string_view head = std::u16string_view(text_).substr(it->start, it->length);
            // Headwords with a common prefix lie next to each other after the sort, so the first
            // one without it ends the run.
            if (head.size() < l || CompareNoCase(head.substr(0, l), prefix) != 0)
                break;
            const int32_t index = int32_t(it - heads_.begin());
            // The range of a shorter prefix holds the longer prefix's range again, so indexes
            // already listed are skipped.
            if (CompareNoCase(head, word) == 0 || std::find(out.begin(), out.end(), index) != out.end())
                continue;
            out.push_back(index);
        }
    }
    (void)listed;
    return out;
}

TThesMeaning SplitMeaning(std::u16string_view line)
{
    TThesMeaning out;
    size_t bar = line.find(u'|');
    // Without a bar the whole line becomes the label and there are no synonyms. Empty synonyms, as
    // in "a||b", are left out below.
    out.Label = line.substr(0, bar);
    while (bar != std::u16string_view::npos) {
        const size_t next = line.find(u'|', bar + 1);
        const std::u16string_view synonym
            = line.substr(bar + 1, next == std::u16string_view::npos ? next : next - bar - 1);
        if (!synonym.empty())
            out.Synonyms.push_back(synonym);
        bar = next;
    }
    return out;
}

bool HasThesaurus(int32_t language)
{
    // Must come before the list: 2068 has 20 as its primary language (2068 & 0x3FF), and 20 is
    // listed below.
    if (SpellingVariant(language) == 2068)
        return false;
    static constexpr int32_t kPrimaries[]
        = { 2, 5, 6, 7, 8, 9, 10, 12, 14, 16, 19, 20, 21, 22, 25, 27, 29, 34, 36, 60 };
    const int32_t primary = language & 0x3FF;
    return std::find(std::begin(kPrimaries), std::end(kPrimaries), primary) != std::end(kPrimaries);
}

std::filesystem::path ShippedThesaurusFolder()
{
    std::error_code ec;
    const std::filesystem::path installed = GetAppFolder(afCommonData) / "Thesaurus";
    if (std::filesystem::is_directory(installed, ec))
        return installed;
    return VEL_THESAURUS_BUILD_DIR;
}

std::filesystem::path ThesaurusFileName(int32_t language)
{
    if (!HasThesaurus(language))
        return {};
    TSpellcheckManager& manager = SpellcheckManager();
    std::string name;
    if ((language & 0x3FF) == 9) {
        name = "English (American).thes";
    } else {
        for (const auto& checker : manager.Checkers())
            if (checker->Ready() && SpellingVariant(checker->Language()) == SpellingVariant(language))
                name = checker->SettingsFile().stem().string() + ".thes";
        if (name.empty())
            return {};
    }
    // A file in the spelling folder wins over the shipped one. When neither exists this path is
    // still returned, so a failed load names it in the error.
    const std::filesystem::path own = manager.SpellingFolder() / name;
    std::error_code ec;
    if (std::filesystem::exists(own, ec))
        return own;
    const std::filesystem::path shipped = ShippedThesaurusFolder() / name;
    return std::filesystem::exists(shipped, ec) ? shipped : own;
}

const TThesData& LoadThesaurus(const std::filesystem::path& file)
{
    static std::map<std::filesystem::path, std::unique_ptr<TThesData>> loaded;
    std::unique_ptr<TThesData>& slot = loaded[file];
    // A broken file fills its slot as well, so the error box appears once and later calls get the
    // empty data. The pointer keeps returned references valid while the map grows.
    if (!slot) {
        slot = std::make_unique<TThesData>(file);
        if (!slot->Valid())
            ShowErrorBox(slot->Error());
    }
    return *slot;
}

} // namespace vel
