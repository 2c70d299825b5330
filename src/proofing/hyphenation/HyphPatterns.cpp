/*
 * Turns pattern lines into digit scores for the gaps between letters, and finds where a word may
 * be hyphenated. Loading splits each line into letters and digits and then builds an index over
 * the letters; a query looks up the pieces of the word there, keeps the highest digit for each gap
 * and allows a break where that digit is odd. User exceptions are consulted first and replace the
 * pattern result entirely. The parallel lists must stay item for item in step, and the index has
 * to be rebuilt whenever the pattern lists change.
 */
#include "proofing/hyphenation/HyphPatterns.h"

#include "platform/TextConv.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>

namespace vel {

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The minimum a header line gives: the text after the key and one separator; 2 when unparsable.
int32_t HeaderValue(std::string_view line, size_t keyLength)
{
    // For "LEFTHYPHENMIN 3" the key length is 13, so the value starts at offset 14. The separator
    // may be any character, but the rest must be a whole number from 0 to 255: "3x" or a second
    // leading blank gives 2.
    if (line.size() <= keyLength + 1)
        return 2;
    std::string_view rest = line.substr(keyLength + 1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t'))
        rest.remove_suffix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc() || end != rest.data() + rest.size() || value < 0 || value > 255)
        return 2;
    return value;
}

// The order must be the one ExceptionIndex searches by, or its binary search would miss words.
bool LessNoCase(std::u16string_view a, std::u16string_view b)
{
    return HyphLowerCase(a) < HyphLowerCase(b);
}

} // namespace

std::u16string HyphLowerCase(std::u16string_view word)
{
    std::u16string out(word);
    // Each UTF-16 unit is mapped on its own, so the length cannot change and break points found in
    // the lower-cased copy also fit the original word. Surrogate halves pass through as they are.
    for (char16_t& c : out)
        c = char16_t(u_tolower(c));
    return out;
}

std::u16string ExceptionPlainWord(std::u16string_view form)
{
    std::u16string out;
    for (char16_t c : form)
        if (c != u'-')
            out += c;
    return out;
}

std::u16string JoinExceptionForms(const std::vector<std::u16string>& forms)
{
    std::u16string out;
    for (size_t i = 0; i < forms.size(); ++i) {
        if (i > 0)
            out += u"||";
        for (char16_t c : forms[i]) {
            if (c == u'|' || c == u'\\')
                out += u'\\';
            out += c;
        }
    }
    return out;
}

std::vector<std::u16string> SplitExceptionForms(std::u16string_view stored)
{
    // Undoes JoinExceptionForms. A backslash before any other character and a single bar are kept
    // as text. An empty value gives an empty list, while "a||" gives "a" and an empty form, which
    // SetExceptionForms drops.
    std::vector<std::u16string> out;
    std::u16string item;
    for (size_t i = 0; i < stored.size(); ++i) {
        const char16_t c = stored[i];
        if (c == u'\\' && i + 1 < stored.size() && (stored[i + 1] == u'|' || stored[i + 1] == u'\\')) {
            item += stored[++i];
        } else if (c == u'|' && i + 1 < stored.size() && stored[i + 1] == u'|') {
            out.push_back(std::move(item));
            item.clear();
            ++i;
        } else {
            item += c;
        }
    }
    if (!item.empty() || !out.empty())
        out.push_back(std::move(item));
    return out;
}

void TLangHyphData::LoadPatterns(std::string_view fileBytes)
{
    Patterns.clear();
    PatternLetters.clear();
    CompoundLevel.reset();
    size_t lineNo = 0;
    while (!fileBytes.empty()) {
        const size_t eol = fileBytes.find('\n');
        std::string_view line = fileBytes.substr(0, eol);
        fileBytes.remove_prefix(eol == std::string_view::npos ? fileBytes.size() : eol + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (lineNo == 0 && line.starts_with("\xEF\xBB\xBF"))
            line.remove_prefix(3);
        // The word minimums count as headers in the first two lines only; further down such a line
        // is read as a pattern. The compound minimums are accepted on any line.
        const bool header = lineNo < 2;
        ++lineNo;
        if (header && line.starts_with("LEFTHYPHENMIN")) {
            LeftMin = HeaderValue(line, 13);
            line = {};
        } else if (header && line.starts_with("RIGHTHYPHENMIN")) {
            RightMin = HeaderValue(line, 14);
            line = {};
        } else if (line.starts_with("COMPOUNDLEFTHYPHENMIN")) {
            CompoundLeftMin = HeaderValue(line, 21);
            line = {};
        } else if (line.starts_with("COMPOUNDRIGHTHYPHENMIN")) {
            CompoundRightMin = HeaderValue(line, 22);
            line = {};
        } else if (line == "NEXTLEVEL" && !CompoundLevel) {
            // What was read so far joins compounds; this level hyphenates the joined words.
            CompoundLevel = std::make_shared<TLangHyphData>(Language);
            // The moved lists need their own index, since the one of this object is built only for
            // the second level. Only the first marker line splits the file, so there are never
            // more than two levels.
            CompoundLevel->Patterns = std::move(Patterns);
            CompoundLevel->PatternLetters = std::move(PatternLetters);
            CompoundLevel->BuildIndex();
            Patterns.clear();
            PatternLetters.clear();
            continue;
        } else if (line.starts_with('#') || line.starts_with('%')) {
            line = {};
        }
        if (const size_t slash = line.find('/'); slash != std::string_view::npos)
            line = line.substr(0, slash);
        std::u16string pattern = Utf8ToUtf16(line);
        while (!pattern.empty() && (pattern.back() == u' ' || pattern.back() == u'\t'))
            pattern.pop_back();
        std::u16string letters;
        for (char16_t c : pattern)
            if (!IsDigit(c))
                letters += c;
        // Emptied lines are stored too, as items without letters, which BuildIndex and the
        // matching skip.
        Patterns.push_back(std::move(pattern));
        PatternLetters.push_back(std::move(letters));
    }
    BuildIndex();
}

void TLangHyphData::BuildIndex()
{
    index_.clear();
    wildcard_.clear();
    digits_.assign(Patterns.size(), {});
    longest_ = 0;
    patternCount_ = 0;
    for (size_t i = 0; i < Patterns.size(); ++i) {
        const std::u16string& letters = PatternLetters[i];
        if (letters.empty())
            continue;
        ++patternCount_;
        std::vector<uint8_t>& digits = digits_[i];
        // A pattern of n letters has n + 1 gaps, counting both ends. "a1bc3d4" has the letters
        // "abcd" and the digits 0, 1, 0, 3, 4: each digit goes to the gap after the letters seen
        // so far. Of several digits in a row the highest counts.
        digits.assign(letters.size() + 1, 0);
        size_t seen = 0;
        for (char16_t c : Patterns[i]) {
            if (IsDigit(c))
                digits[seen] = std::max<uint8_t>(digits[seen], uint8_t(c - u'0'));
            else
                ++seen;
        }
        longest_ = std::max(longest_, letters.size());
        if (letters.find(u'?') != std::u16string::npos)
            wildcard_.push_back(uint32_t(i));
        else if (auto [it, added] = index_.emplace(letters, uint32_t(i)); !added) {
            // The same letters twice: the higher digit of each gap counts, as when both match.
            std::vector<uint8_t>& first = digits_[it->second];
            for (size_t k = 0; k < first.size(); ++k)
                first[k] = std::max(first[k], digits[k]);
        }
    }
}

void TLangHyphData::ScoreMatch(size_t pattern, size_t at, std::vector<uint8_t>& scores) const
{
    // The highest digit wins in each gap, so the order in which patterns match does not matter. A
    // match ends within the dotted word, which keeps at + k inside the scores, as they have one
    // entry more than it has characters.
    const std::vector<uint8_t>& digits = digits_[pattern];
    for (size_t k = 0; k < digits.size(); ++k)
        if (digits[k] > scores[at + k])
            scores[at + k] = digits[k];
}

std::vector<int32_t> TLangHyphData::PatternPoints(std::u16string_view word, bool walkAll) const
{
    if (!CompoundLevel)
        return LevelPoints(word, walkAll, LeftMin, RightMin);
    const int32_t n = int32_t(word.size());
    if (n < LeftMin + RightMin)
        return {};
    // The joins anywhere inside the word; then each joined word on its own.
    std::vector<int32_t> joins = CompoundLevel->LevelPoints(word, walkAll, 1, 1);
    // The word's end closes the last piece. If "Druckeranschluss" is joined at 7 and 9, the list
    // becomes 7, 9, 16 and the pieces are 0 to 7, 7 to 9 and 9 to 16. Each piece gets dots of its
    // own in LevelPoints, so patterns for a word's start or end also apply at a join.
    joins.push_back(n);
    std::vector<int32_t> points;
    int32_t start = 0;
    for (const int32_t end : joins) {
        const int32_t left = start == 0 ? LeftMin : CompoundLeftMin;
        const int32_t right = end == n ? RightMin : CompoundRightMin;
        for (const int32_t p :
            LevelPoints(word.substr(size_t(start), size_t(end - start)), walkAll, left, right))
            points.push_back(start + p);
        // A join too close to either end of the word is no break point itself, but it still
        // separates the pieces.
        if (end < n && end >= LeftMin && n - end >= RightMin)
            points.push_back(end);
        start = end;
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

std::vector<int32_t> TLangHyphData::LevelPoints(
    std::u16string_view word, bool walkAll, int32_t leftMin, int32_t rightMin) const
{
    const int32_t n = int32_t(word.size());
    if (n < leftMin + rightMin || patternCount_ == 0)
        return {};
    std::u16string dotted;
    dotted.reserve(word.size() + 2);
    dotted += u'.';
    dotted += HyphLowerCase(word);
    dotted += u'.';
    const size_t size = dotted.size();
    std::vector<uint8_t> scores(size + 1, 0);
    auto matchesAt = [&](const std::u16string& letters, size_t at) {
        for (size_t k = 0; k < letters.size(); ++k)
            if (letters[k] != u'?' && letters[k] != dotted[at + k])
                return false;
        return true;
    };
    // The places a pattern may start: a leading dot only at the word's start, a trailing dot only
    // at its end, anything else from the first letter on.
    auto tryPattern = [&](size_t i) {
        const std::u16string& letters = PatternLetters[i];
        if (letters.empty() || letters.size() > size)
            return;
        // The length check above keeps this unsigned subtraction from wrapping round.
        const size_t last = size - letters.size();
        if (letters.front() == u'.') {
            if (matchesAt(letters, 0) && (letters.back() != u'.' || last == 0))
                ScoreMatch(i, 0, scores);
            return;
        }
        if (letters.back() == u'.') {
            if (last >= 1 && matchesAt(letters, last))
                ScoreMatch(i, last, scores);
            return;
        }
        for (size_t at = 1; at <= last; ++at)
            if (matchesAt(letters, at))
                ScoreMatch(i, at, scores);
    };
    if (walkAll) {
        for (size_t i = 0; i < PatternLetters.size(); ++i)
            tryPattern(i);
    } else {
        // Every piece of the dotted word up to the longest pattern is looked up; a piece with a
        // dot inside can match nothing, and dots match only at their own ends, as in the walk.
        std::u16string piece;
        for (size_t at = 0; at < size; ++at) {
            piece.clear();
            for (size_t len = 1; len <= longest_ && at + len <= size; ++len) {
                piece += dotted[at + len - 1];
                const auto it = index_.find(piece);
                if (it == index_.end())
                    continue;
                const std::u16string& letters = PatternLetters[it->second];
                const bool startsDot = letters.front() == u'.';
                const bool endsDot = letters.back() == u'.';
                // The word may contain dots itself: in "a.b" the piece ".b" equals the letters of
                // a pattern ".b" but does not stand at the word's start, so the position has to be
                // checked as well.
                if (startsDot && at != 0)
                    continue;
                if (endsDot && at + len != size)
                    continue;
                if (!startsDot && at == 0)
                    continue;
                ScoreMatch(it->second, at, scores);
            }
        }
        for (uint32_t i : wildcard_)
            tryPattern(i);
    }
    std::vector<int32_t> points;
    // The gap before dotted character k has k - 1 characters of the word before it.
    for (int32_t k = 2; k <= n; ++k) {
        // In "table", dotted as ".table.", the pattern "a1b" matches at 2 and gives gap 3 the
        // score 1, so a break after 2 letters is allowed: "ta-ble". If "2bl" matches as well, the
        // score rises to 2, which is even, and the break is forbidden.
        const int32_t before = k - 1;
        if ((scores[size_t(k)] & 1) && before >= leftMin && n - before >= rightMin)
            points.push_back(before);
    }
    return points;
}

int TLangHyphData::ExceptionIndex(std::u16string_view word) const
{
    // Relies on ExceptionWords being sorted by lower-cased text, as SetExceptionForms leaves it.
    const std::u16string key = HyphLowerCase(word);
    const auto it = std::lower_bound(ExceptionWords.begin(), ExceptionWords.end(), key,
        [](const std::u16string& a, const std::u16string& b) { return HyphLowerCase(a) < b; });
    if (it != ExceptionWords.end() && HyphLowerCase(*it) == key)
        return int(it - ExceptionWords.begin());
    return -1;
}

std::vector<int32_t> TLangHyphData::GetHyphenationPoints(std::u16string_view word) const
{
    if (word.empty())
        return {};
    const int index = ExceptionIndex(word);
    if (index < 0)
        return PatternPoints(word);
    // Counting letters up to each hyphen turns "com-bi-na-tion" into 3, 5, 7. Leading and doubled
    // hyphens add nothing. The minimums do not apply here, and a form without hyphens gives no
    // points, which keeps the word whole.
    std::vector<int32_t> points;
    int32_t letters = 0;
    for (char16_t c : ExceptionForms[size_t(index)]) {
        if (c == u'-') {
            if (letters > 0 && (points.empty() || points.back() != letters))
                points.push_back(letters);
        } else {
            ++letters;
        }
    }
    // A hyphen at the end would put a break after the last letter. Removing one point is enough,
    // since no position is entered twice.
    if (!points.empty() && points.back() >= letters)
        points.pop_back();
    return points;
}

void TLangHyphData::SetExceptionForms(const std::vector<std::u16string>& forms)
{
    // The new lists are completed here before the old ones are cleared, so `forms` may be
    // ExceptionForms itself.
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    for (const std::u16string& raw : forms) {
        std::u16string form;
        for (char16_t c : raw)
            if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
                form += c;
        std::u16string plain = ExceptionPlainWord(form);
        if (plain.empty())
            continue;
        const std::u16string key = HyphLowerCase(plain);
        const auto same = std::find_if(
            pairs.begin(), pairs.end(), [&](const auto& p) { return HyphLowerCase(p.first) == key; });
        // A repeated word takes over the new form but keeps its first spelling: "Ta-ble" followed
        // by "tab-le" leaves the word "Table" with the form "tab-le".
        if (same != pairs.end())
            same->second = std::move(form);
        else
            pairs.emplace_back(std::move(plain), std::move(form));
    }
    std::stable_sort(pairs.begin(), pairs.end(),
        [](const auto& a, const auto& b) { return LessNoCase(a.first, b.first); });
    ExceptionWords.clear();
    ExceptionForms.clear();
    for (auto& [plain, form] : pairs) {
        ExceptionWords.push_back(std::move(plain));
        ExceptionForms.push_back(std::move(form));
    }
}

} // namespace vel
