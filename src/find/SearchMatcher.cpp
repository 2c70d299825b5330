/*
 * Matches a parsed search pattern, a tree of tokens, against document text by backtracking.
 * MatchAt resets the attempt and calls Seq, which gives a token to Single or a group to GroupRep;
 * these call Seq again for what follows, and at the end of a sequence Resume goes on with the
 * chain of continuations. Token and group spans are kept in shared members on the way and copied
 * out on success. Texts and formats come from a cache by paragraph that must be invalidated after
 * edits. MayStartAt and NextCandidate rule out starting places cheaply, and FoundRange trims a
 * match to the range reported.
 */
#include "find/SearchMatcher.h"

#include "document/doc/Doc.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/styles/StyleList.h"
#include "document/text/WordList.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>

namespace vel {

namespace {

// These codes stand in the paragraph text as ordinary characters, one position each, so offsets
// count them too.
constexpr char16_t kOptionalHyphen = 15;
constexpr char16_t kNoteMark = 16;
constexpr char16_t kCellEnd = 4;
constexpr char16_t kRowEnd = 5;

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool InList(char16_t c, std::initializer_list<char16_t> list)
{
    return std::find(list.begin(), list.end(), c) != list.end();
}

bool IsNoBreakSpace(char16_t c)
{
    return InList(c, { 11, 0xA0, 0x202F, 0xFEFF });
}

// Holds every no-break space of the list above as well. A plain blank in the pattern therefore
// finds a no-break one, while MatchChar does not allow the reverse.
bool IsLooseSpace(char16_t c)
{
    return InList(c, { 11, 0x20, 0xA0, 0x1680, 0x202F, 0x205F, 0x3000, 0xFEFF })
        || (c >= 0x2000 && c <= 0x200B);
}

bool IsLooseDash(char16_t c)
{
    return InList(c, { 12, 15, u'-', 0x2010, 0x2011, 0x2013, 0x2014, 0x2015 });
}

bool IsApostrophe(char16_t c)
{
    return InList(c, { 0x27, 0x60, 0xB4, 0x2018, 0x2019 });
}

// Shares 0x27, 0x60, 0x2018 and 0x2019 with the apostrophes; MatchChar tests for apostrophes
// first, and that order decides how these four behave.
bool IsQuote(char16_t c)
{
    return InList(c, { 0x22, 0x27, 0x60, 0xAB, 0xBB, 0x2018, 0x2019, 0x201C, 0x201D, 0x201E });
}

// The first character of the canonical decomposition, folded to lower case: "É" and "e" meet.
char16_t BaseChar(char16_t c)
{
    // For U+00C9 the decomposition is "E" and a combining accent; the "E" is kept and folded to
    // "e". A character without a decomposition, or a failure to get the normalizer, leaves just
    // the folding.
    if (c >= 0x80) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        icu::UnicodeString decomposed;
        if (U_SUCCESS(status) && nfd->getDecomposition(UChar32(c), decomposed) && decomposed.length() > 0)
            c = decomposed.charAt(0);
    }
    return char16_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT));
}

bool IsFootnoteMarkIn(const TDoc* doc, int32_t par)
{
    // A reference mark in the main text is taken for a footnote; in the note stories the story says.
    return !doc || doc->StoryOfPar(par) != stEndnotes;
}

// Both ends belong to a range. StepOne passes the position after a character, so the last
// character of a range ending at offset 7 gives 7 and must still be inside.
bool InRanges(const std::vector<TTextRange>& ranges, const TTextPos& pos)
{
    for (const TTextRange& r : ranges)
        if (ComparePositions(r.Start, pos) <= 0 && ComparePositions(pos, r.End) <= 0)
            return true;
    return false;
}

} // namespace

// `code` comes from the pattern and `c` from the text, and the two cannot be swapped: the pattern
// side picks the class of equivalents. The order of the tests matters, as the classes overlap and
// the first that fits decides. `doc` and `par` serve only to tell footnote marks from endnote
// marks.
bool MatchChar(char16_t code, char16_t c, bool exact, const TDoc* doc, int32_t par)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter: "A" is 0x41 and becomes 0x61.
    if (IsAsciiLetter(code) && IsAsciiLetter(c))
        return exact ? code == c : (code | 0x20) == (c | 0x20);
    // A plain letter matches no other ASCII character, however loose the search.
    if (IsAsciiLetter(code) && c < 0x80)
        return false;
    // Has to come before the loose spaces, which include these: a no-break space in the pattern
    // finds other no-break spaces but not a plain blank.
    if (IsNoBreakSpace(code))
        return exact ? code == c : IsNoBreakSpace(c);
    switch (code) {
    case pcAnyChar:
        return true;
    case pcAnyDigit:
        return c >= u'0' && c <= u'9';
    case pcAnyLetter:
        return u_isalpha(UChar32(c));
    // A letter is upper case when lowering it changes it, so digits, signs and letters without
    // case fit neither this nor the next class.
    case pcUpperLetter:
        return u_tolower(UChar32(c)) != UChar32(c);
    case pcLowerLetter:
        return u_toupper(UChar32(c)) != UChar32(c);
    case pcFootnoteMark:
        return c == kNoteMark && IsFootnoteMarkIn(doc, par);
    case pcEndnoteMark:
        return c == kNoteMark && !IsFootnoteMarkIn(doc, par);
    default:
        break;
    }
    if (code == c)
        return true;
    if (exact)
        return false;
    if (IsLooseSpace(code))
        return IsLooseSpace(c);
    if (IsLooseDash(code))
        return IsLooseDash(c);
    if (IsApostrophe(code))
        return IsApostrophe(c);
    // Only double and angle quotes get here, since the apostrophe test has taken the rest. A typed
    // 0x22 finds 0x201C but not 0x27.
    if (IsQuote(code))
        return IsQuote(c) && !IsApostrophe(c);
    // Two different ASCII characters have nothing left in common here, so the slower decomposition
    // is spared.
    if (code < 0x80 && c < 0x80)
        return false;
    // Works in both directions: "e" finds "É", and "é" finds a plain "e".
    return BaseChar(code) == BaseChar(c);
}

// What follows the end of a sequence: the rest of the root (null), or the repetition of a group.
struct TMatcher::TCont {
    const TTokens* Toks;
    size_t Index;
    int32_t Count;
    TTextPos First; // where the group's first occurrence began
    TTextPos OccStart; // where this occurrence began
    const TCont* Next;
    bool Context;
};

// The style name is turned into an index once, so MeetsCriteria compares it like any other
// paragraph property. Without a style sheet the index is -1.
TMatcher::TMatcher(TDoc& doc, const TToken& pattern, TMatchSettings settings)
    : doc_(doc)
    , pattern_(pattern)
    , settings_(std::move(settings))
{
    hasCharCriteria_ = !IsCharFormatEmpty(settings_.Criteria.Char);
    parCriteria_ = settings_.Criteria.Par;
    if (!settings_.Criteria.Style.empty())
        parCriteria_.Set(ppStyle, doc.Styles ? doc.Styles->FindByDisplayName(settings_.Criteria.Style) : -1);
    hasParCriteria_ = !IsParFormatEmpty(parCriteria_);
}

// Answers the entry for a paragraph and fills its text on first use; a paragraph that does not
// exist gets an empty text. The entry asked for last is remembered, which spares the lookup while
// a match stays within one paragraph.
TMatcher::TParCache& TMatcher::Cache(int32_t par)
{
    if (last_ && par == lastPar_)
        return *last_;
    auto it = cache_.find(par);
    if (it != cache_.end()) {
        lastPar_ = par;
        last_ = &it->second;
        return it->second;
    }
    // With more than 256 paragraphs held, everything is dropped before a new one is added.
    // References to earlier entries end at that moment.
    if (cache_.size() > 256)
        cache_.clear();
    TParCache& entry = cache_[par];
    if (const TPar* p = doc_.ParAt(par)) {
        TParText text(*p);
        entry.Text.assign(text.Data(), size_t(std::max(p->CharCount, 0)));
    }
    lastPar_ = par;
    last_ = &entry;
    return entry;
}

const std::u16string& TMatcher::Text(int32_t par)
{
    return Cache(par).Text;
}

void TMatcher::Invalidate()
{
    cache_.clear();
    last_ = nullptr;
}

// Enough for edits inside these paragraphs. Entries are keyed by paragraph number, so when
// paragraphs are added or removed the later entries no longer fit and the whole cache has to go.
void TMatcher::Invalidate(int32_t first, int32_t last)
{
    for (int32_t par = first; par <= last; ++par)
        cache_.erase(par);
    // The remembered entry may be one of those erased, so it has to be looked up again.
    last_ = nullptr;
}

const TCharFormat& TMatcher::CharFormatAt(int32_t par, int32_t offset)
{
    TParCache& entry = Cache(par);
    // Built once per paragraph by running through its content: attribute codes change the running
    // format, and each character stores a copy of it. Two plain characters, a bold code and one
    // more character give plain, plain, bold, and then the closing entry.
    if (entry.Formats.empty()) {
        const TPar* p = doc_.ParAt(par);
        TCharFormat format = DefaultCharFormat();
        TContentReader reader(p->Content);
        TContentItem item;
        while (reader.Next(item)) {
            if (!item.IsCode || IsCharacterCode(item.Entry.Code))
                entry.Formats.push_back(format);
            else if (IsAttributeCode(item.Entry.Code))
                format[item.Entry.Code] = int32_t(item.Entry.Value);
        }
        // One more entry after the last character keeps the list from being empty, which would
        // build it again on each call, and gives an offset past the end something to be clamped
        // to.
        entry.Formats.push_back(format);
    }
    return entry.Formats[std::min(size_t(offset), entry.Formats.size() - 1)];
}

// Properties not set in the criteria are not compared. Paragraph properties come first, as they
// need no list of character formats.
bool TMatcher::MeetsCriteria(int32_t par, int32_t offset)
{
    if (hasParCriteria_) {
        const TParFormat& format = doc_.ParAt(par)->Format;
        for (int prop = 0; prop < kParPropCount; ++prop) {
            if (parCriteria_.IsUnset(prop))
                continue;
            int32_t want = parCriteria_.Get(prop);
            int32_t have = format.Get(prop);
            // Indents are compared after conversion to units, so two twip values that convert to
            // the same number count as equal.
            if (prop == ppFirstIndent || prop == ppLeftIndent || prop == ppRightIndent) {
                want = TwipsToUnits(want);
                have = TwipsToUnits(have);
            }
            if (want != have)
                return false;
        }
    }
    if (hasCharCriteria_) {
        const TCharFormat& format = CharFormatAt(par, offset);
        const TCharFormat& want = settings_.Criteria.Char;
        for (int slot = 0; slot < kCharSlotCount; ++slot) {
            if (want[slot] == kUnset32)
                continue;
            // "Any colour" takes each highlight except the automatic colour, which here means
            // none.
            if (slot == csHighlight && want[slot] == kAnyColor) {
                if (format[slot] == kAutoColor)
                    return false;
            } else if (format[slot] != want[slot]) {
                return false;
            }
        }
    }
    return true;
}

bool TMatcher::IsInScope(const TTextPos& pos) const
{
    return settings_.Scope.empty() || InRanges(settings_.Scope, pos);
}

// Counts one step and answers false once the attempt has to end. There are two ways to end:
// running out of steps gives up this attempt only, while a stop asked for from outside is
// remembered in stopped_ and makes later MatchAt calls fail too.
bool TMatcher::Tick()
{
    if (aborted_)
        return false;
    if (++steps_ > kStepBudget) {
        aborted_ = true;
        return false;
    }
    // Asks the callback once in 4096 ticks. MatchAt resets steps_ but not ticks_, so many short
    // attempts reach the callback as well.
    if ((++ticks_ & 0xFFF) == 0 && settings_.ShouldStop && settings_.ShouldStop()) {
        stopped_ = aborted_ = true;
        return false;
    }
    return true;
}

// Moves a position at the end of a paragraph to the start of the next one that has text: (4, 10)
// in a paragraph of 10 characters becomes (5, 0). False at the end of the document, the story or
// the editable text. After true, the character at the position exists and can be read without a
// check.
bool TMatcher::Normalize(TTextPos& pos)
{
    while (pos.Offset >= int32_t(Text(pos.Par).size())) {
        const int32_t next = pos.Par + 1;
        if (next >= doc_.ParCount() || doc_.StoryOfPar(next) != attemptStory_)
            return false;
        const TTextPos start { next, 0, 0, 0 };
        if (ComparePositions(start, settings_.EditableEnd) >= 0)
            return false;
        pos = start;
    }
    return true;
}

// Tokens before ContextStart and from ContextEnd on must match but do not belong to the found
// range. With ContextStart 1 and ContextEnd 4 out of five tokens, tokens 0 and 4 are context.
bool TMatcher::RootTokenIsContext(size_t i) const
{
    const int32_t index = int32_t(i);
    return (pattern_.ContextStart != kNoContextMark && index < pattern_.ContextStart)
        || (pattern_.ContextEnd != kNoContextMark && index >= pattern_.ContextEnd);
}

// Matches one occurrence of a token and gives the position after it. Only a reference to a group
// can take no characters or more than one, so it goes its own way before anything is read.
bool TMatcher::StepOne(const TToken& t, TTextPos pos, TTextPos& next, bool context)
{
    if (t.Kind == tkGroupRef)
        return StepGroupRef(t, pos, next, context);
    if (!Tick() || !Normalize(pos))
        return false;
    // Hyphens are passed over before the character, not after it; those at the edges of a match
    // are left for FoundRange to trim.
    if (settings_.SkipOptionalHyphens)
        while (Text(pos.Par)[size_t(pos.Offset)] == kOptionalHyphen) {
            ++pos.Offset;
            if (!Normalize(pos))
                return false;
        }
    // A match never runs into a table from text outside it.
    if (pos.Offset == 0 && pos.Par != attemptStart_.Par && attemptOutsideTable_ && doc_.IsParInTable(pos.Par))
        return false;
    // A backward search must not take characters at or after its limit.
    if (settings_.Backward && ComparePositions(pos, settings_.Limit) >= 0)
        return false;
    const char16_t c = Text(pos.Par)[size_t(pos.Offset)];
    // No token takes the end of a cell or row, not even one for any character, so a match stays
    // within one cell.
    if (c == kCellEnd || c == kRowEnd)
        return false;
    bool ok = false;
    if (t.Kind == tkChar) {
        ok = MatchChar(t.Code, c, settings_.ExactMatch || t.Exact, &doc_, pos.Par);
    } else {
        // A range packs its first character in the low 16 bits and its last in the high 16:
        // 0x007A0061 is "a" to "z". An entry with both the same goes through MatchChar, which
        // gives it the loose equivalents and the class codes.
        for (size_t k = t.Ranges.size(); k-- > 0 && !ok;) {
            const char16_t lo = char16_t(t.Ranges[k] & 0xFFFF);
            const char16_t hi = char16_t(t.Ranges[k] >> 16);
            const bool exact = settings_.ExactMatch || t.RangeExact[k];
            if (lo == hi) {
                ok = MatchChar(lo, c, exact, &doc_, pos.Par);
            } else {
                ok = c >= lo && c <= hi;
                if (!ok && !exact) {
                    // A loose range also takes the other case and the unaccented letter.
                    for (UChar32 v : { u_tolower(UChar32(c)), u_toupper(UChar32(c)), UChar32(BaseChar(c)) })
                        ok = ok || (v >= lo && v <= hi);
                }
            }
        }
        // Turned round only after the whole list was tried, since a negated set must miss each of
        // its ranges.
        if (t.Kind == tkNegatedSet)
            ok = !ok;
    }
    // Context characters need not meet the format criteria, only the text.
    if (!ok || (!context && !MeetsCriteria(pos.Par, pos.Offset)))
        return false;
    next = TTextPos { pos.Par, pos.Offset + 1, 0, 0 };
    return IsInScope(next);
}

// Compares the text with what the group holds now, moving one position through the group and one
// through the text. A group that has not matched yet stands for an empty text: the answer is true
// and the position does not move.
bool TMatcher::StepGroupRef(const TToken& t, TTextPos pos, TTextPos& next, bool context)
{
    const TTokenSpan span = t.GroupIndex >= 0 && size_t(t.GroupIndex) < groups_.size()
        ? groups_[size_t(t.GroupIndex)]
        : TTokenSpan {};
    next = pos;
    if (!span.Set)
        return true;
    TTextPos src = span.Start;
    TTextPos dst = pos;
    while (ComparePositions(src, span.End) < 0) {
        if (!Tick())
            return false;
        const std::u16string& srcText = Text(src.Par);
        if (src.Offset >= int32_t(srcText.size())) {
            // The copy must break into paragraphs where the group did.
            if (dst.Offset < int32_t(Text(dst.Par).size()))
                return false;
            ++src.Par, src.Offset = 0;
            if (!Normalize(dst))
                return false;
            continue;
        }
        if (!Normalize(dst) || dst.Par != pos.Par + (src.Par - span.Start.Par))
            return false;
        if (settings_.Backward && ComparePositions(dst, settings_.Limit) >= 0)
            return false;
        const char16_t a = srcText[size_t(src.Offset)];
        const char16_t b = Text(dst.Par)[size_t(dst.Offset)];
        // Looser than exact only in case: unlike MatchChar, it does not treat accents, dashes or
        // quotes as alike.
        const bool same = settings_.ExactMatch
            ? a == b
            : u_foldCase(a, U_FOLD_CASE_DEFAULT) == u_foldCase(b, U_FOLD_CASE_DEFAULT);
        if (!same || b == kCellEnd || b == kRowEnd || (!context && !MeetsCriteria(dst.Par, dst.Offset)))
            return false;
        ++src.Offset;
        ++dst.Offset;
        if (!IsInScope(dst))
            return false;
    }
    next = dst;
    return true;
}

// Takes no character but may move `pos` to the start of the next paragraph, where the caller goes
// on.
bool TMatcher::Boundary(const TToken& t, TTextPos& pos)
{
    if (!Tick() || !Normalize(pos))
        return false;
    // A word end may lie right at the limit, because the last character of the word is before it;
    // a word or paragraph start there would begin text beyond it.
    if (t.Kind != tkWordEnd && settings_.Backward && ComparePositions(pos, settings_.Limit) >= 0)
        return false;
    const std::u16string& text = Text(pos.Par);
    const TPar& par = *doc_.ParAt(pos.Par);
    const auto breakAt = [&](int32_t k) { return IsWordBreakAt(par, text[size_t(k)], k); };
    switch (t.Kind) {
    case tkParStart:
        return pos.Offset == 0;
    // In "cat dog" words start at 0 and 4, and the first ends at 3. The paragraph's start counts
    // as a break, so its first word needs no character before it.
    case tkWordStart:
        return (pos.Offset == 0 || breakAt(pos.Offset - 1)) && !breakAt(pos.Offset);
    default:
        return pos.Offset > 0 && !breakAt(pos.Offset - 1) && breakAt(pos.Offset);
    }
}

// Matches the tokens from `i` on together with everything after them. True therefore means the
// whole pattern matched, not just this part, and that is what lets the callers try another length
// when it is false.
bool TMatcher::Seq(const TTokens& toks, size_t i, TTextPos pos, const TCont* cont, bool context)
{
    if (aborted_)
        return false;
    if (i == toks.size())
        return Resume(cont, pos);
    if (toks[i]->Kind == tkSequence)
        return GroupRep(toks, i, 0, pos, pos, cont, context);
    return Single(toks, i, pos, cont, context);
}

// Handles one token with its repetitions, then the rest. Greedy tokens take as much as they can
// and give back; the others take as little as they may and add.
bool TMatcher::Single(const TTokens& toks, size_t i, TTextPos pos, const TCont* cont, bool context)
{
    const TToken& t = *toks[i];
    const bool root = &toks == &pattern_.Tokens;
    const bool tokenContext = context || (root && RootTokenIsContext(i));
    // Spans are not undone on the way back. Each root token writes its span before the rest is
    // tried, so at success the entries are those of the path that matched.
    const auto record = [&](const TTextPos& start, const TTextPos& end) {
        if (root)
            spans_[i] = TTokenSpan { start, end, true };
    };
    if (t.IsBoundary()) {
        TTextPos at = pos;
        if (!Boundary(t, at))
            return false;
        record(at, at);
        return Seq(toks, i + 1, at, cont, context);
    }
    int32_t maxCount = t.MaxCount;
    // A leading run of any character typed by the user takes at most one character where the attempt
    // began, so "*word" finds the word with one character before it rather than everything before it.
    if (root && i == 0 && t.TypedAnyRun)
        maxCount = std::min(maxCount, 1);
    TTextPos first = pos;
    if (!t.Greedy) {
        TTextPos cur = pos;
        for (int32_t count = 0;; ++count) {
            // The rest is tried first, and another occurrence is taken only when it fails.
            if (count >= t.MinCount) {
                record(count ? first : cur, cur);
                if (Seq(toks, i + 1, cur, cont, context))
                    return true;
                if (aborted_)
                    return false;
            }
            if (count >= maxCount)
                return false;
            TTextPos nx;
            if (!StepOne(t, cur, nx, tokenContext))
                return false;
            if (PositionsEqual(nx, cur)) {
                // An empty occurrence (a reference to an empty group) satisfies any count at once.
                record(cur, cur);
                // From MinCount on, the rest has just been tried at this very position and failed,
                // so it is tried again only below that count.
                return count < t.MinCount && Seq(toks, i + 1, cur, cont, context);
            }
            if (count == 0) {
                first = cur;
                // The first character may lie in the next paragraph; the span has to begin there,
                // not at the end of the one before.
                Normalize(first);
            }
            cur = nx;
        }
    }
    // ends[k] is the position after k occurrences, with ends[0] where the token began. For one to
    // three "a" on "aaab" it gets four entries, and the rest is tried with three, two and then
    // one.
    std::vector<TTextPos> ends { pos };
    int32_t minCount = t.MinCount;
    while (int32_t(ends.size()) - 1 < maxCount) {
        TTextPos nx;
        if (!StepOne(t, ends.back(), nx, tokenContext))
            break;
        if (PositionsEqual(nx, ends.back())) {
            // An empty occurrence could be repeated for ever without moving, so the minimum counts
            // as met with what is there.
            minCount = std::min(minCount, int32_t(ends.size()) - 1);
            break;
        }
        if (ends.size() == 1) {
            first = pos;
            Normalize(first);
        }
        ends.push_back(nx);
    }
    if (aborted_)
        return false;
    for (int32_t k = int32_t(ends.size()) - 1; k >= minCount; --k) {
        record(k ? first : ends[0], ends[size_t(k)]);
        if (Seq(toks, i + 1, ends[size_t(k)], cont, context))
            return true;
        if (aborted_)
            return false;
    }
    return false;
}

// `count` occurrences are already matched, the first of them beginning at `first`. Each further
// one is a nested call through Seq and Resume, so kMaxGroupOccurrences also bounds the depth of
// this recursion.
bool TMatcher::GroupRep(const TTokens& toks, size_t i, int32_t count, TTextPos first, TTextPos pos,
    const TCont* cont, bool context)
{
    const TToken& g = *toks[i];
    const int32_t maxCount = std::min(g.MaxCount, kMaxGroupOccurrences);
    const bool groupContext = context || (&toks == &pattern_.Tokens && RootTokenIsContext(i));
    const auto next = [&] {
        if (&toks == &pattern_.Tokens)
            spans_[i] = TTokenSpan { count ? first : pos, pos, true };
        return Seq(toks, i + 1, pos, cont, context);
    };
    const auto occurrence = [&] {
        // Lives on the stack, which is enough: whatever follows the group is matched inside this
        // Seq call, before it returns. It carries the outer `context` for the tokens after the
        // group, while the tokens inside get groupContext.
        const TCont c { &toks, i, count, first, pos, cont, context };
        return Seq(g.Tokens, 0, pos, &c, groupContext);
    };
    if (g.Greedy) {
        if (count < maxCount && occurrence())
            return true;
        return !aborted_ && count >= g.MinCount && next();
    }
    if (count >= g.MinCount && next())
        return true;
    return !aborted_ && count < maxCount && occurrence();
}

// Reached at the end of a token sequence. Without a continuation the root is done and the match
// complete; otherwise one occurrence of a group has ended and the choice between another and going
// on is made here.
bool TMatcher::Resume(const TCont* cont, TTextPos pos)
{
    if (!cont) {
        bool allEmpty = true;
        for (const TTokenSpan& s : spans_)
            allEmpty = allEmpty && (!s.Set || PositionsEqual(s.Start, s.End));
        // A match without a single character is refused, which sends the search back to try other
        // lengths.
        if (allEmpty)
            return false;
        match_->End = pos;
        return true;
    }
    const TToken& g = *(*cont->Toks)[cont->Index];
    const int32_t number = g.GroupNumber(pattern_);
    TTokenSpan saved;
    if (number >= 0) {
        // The old span is kept and put back on failure, so a reference tried on another path sees
        // the group as it was before this occurrence.
        saved = groups_[size_t(number)];
        groups_[size_t(number)] = TTokenSpan { cont->OccStart, pos, true };
    }
    const TTextPos first = cont->Count == 0 ? cont->OccStart : cont->First;
    bool ok = false;
    if (PositionsEqual(cont->OccStart, pos)) {
        // An empty occurrence ends the repetition: repeating it could never get anywhere.
        if (&*cont->Toks == &pattern_.Tokens)
            spans_[cont->Index] = TTokenSpan { first, pos, true };
        ok = Seq(*cont->Toks, cont->Index + 1, pos, cont->Next, cont->Context);
    } else {
        ok = GroupRep(*cont->Toks, cont->Index, cont->Count + 1, first, pos, cont->Next, cont->Context);
    }
    if (!ok && number >= 0)
        groups_[size_t(number)] = saved;
    return ok;
}

// `pos` is where the attempt begins; the match may start later, as the first token can move on to
// the next paragraph. `match` holds a result only when the answer is true.
bool TMatcher::MatchAt(TTextPos pos, TMatch& match)
{
    match_ = &match;
    steps_ = 0;
    // An attempt that ran out of steps does not spoil the next one, but a stop does.
    if (!stopped_)
        aborted_ = false;
    else
        return false;
    attemptStart_ = pos;
    attemptStory_ = doc_.StoryOfPar(pos.Par);
    attemptOutsideTable_ = !doc_.IsParInTable(pos.Par);
    groups_.assign(pattern_.Groups.size(), TTokenSpan {});
    spans_.assign(pattern_.Tokens.size(), TTokenSpan {});
    if (!Seq(pattern_.Tokens, 0, pos, nullptr, false))
        return false;
    match.Start = pos;
    if (!spans_.empty() && spans_[0].Set)
        match.Start = spans_[0].Start;
    match.Tokens = spans_;
    match.Groups = groups_;
    return true;
}

// Leaves the context out: the range runs from the start of token ContextStart to the end of the
// token before ContextEnd. When ContextStart is past the last token, it begins at the end of the
// match.
void TMatcher::FoundRange(const TMatch& match, TTextRange& found) const
{
    const int32_t n = int32_t(pattern_.Tokens.size());
    const int32_t cs = pattern_.ContextStart;
    const int32_t ce = pattern_.ContextEnd;
    found.Start = cs == kNoContextMark ? match.Start : cs >= n ? match.End : match.Tokens[size_t(cs)].Start;
    found.End = ce == kNoContextMark ? match.End : match.Tokens[size_t(ce - 1)].End;
    // Text() may fill the cache and so is not const, though the match itself is not changed.
    auto* self = const_cast<TMatcher*>(this);
    // A start behind the last character of a paragraph means the same place as the start of the
    // next and is moved there.
    if (found.Start.Offset >= int32_t(self->Text(found.Start.Par).size()) && found.Start.Par < found.End.Par)
        found.Start = TTextPos { found.Start.Par + 1, 0, 0, 0 };
    if (settings_.SkipOptionalHyphens) {
        while (ComparePositions(found.Start, found.End) < 0
            && found.Start.Offset < int32_t(self->Text(found.Start.Par).size())
            && self->Text(found.Start.Par)[size_t(found.Start.Offset)] == kOptionalHyphen)
            ++found.Start.Offset;
        while (ComparePositions(found.Start, found.End) < 0 && found.End.Offset > 0
            && self->Text(found.End.Par)[size_t(found.End.Offset - 1)] == kOptionalHyphen)
            --found.End.Offset;
    }
    // An end at the very start of a paragraph takes nothing from it, so it moves back: (6, 0)
    // becomes the end of paragraph 5.
    if (found.End.Offset == 0 && found.End.Par > found.Start.Par)
        found.End = TTextPos { found.End.Par - 1, int32_t(self->Text(found.End.Par - 1).size()), 0, 0 };
}

// A quick test on the first token. False rules the place out; true only says that MatchAt has to
// find out.
bool TMatcher::MayStartAt(const TTextPos& pos)
{
    if (pattern_.Tokens.empty())
        return false;
    const TToken& t = *pattern_.Tokens.front();
    if (t.Kind != tkChar || t.MinCount < 1 || t.Code == pcAnyChar)
        return true;
    const std::u16string& text = Text(pos.Par);
    // At the end of a paragraph the attempt would go on in the next, whose text is not looked at
    // here.
    if (pos.Offset >= int32_t(text.size()))
        return true;
    const char16_t c = text[size_t(pos.Offset)];
    if (c == kOptionalHyphen && settings_.SkipOptionalHyphens)
        return true;
    return MatchChar(t.Code, c, settings_.ExactMatch || t.Exact, &doc_, pos.Par);
}

namespace {

// The character token every match begins with, looking past word starts (which take no character)
// and into groups that must match; null when a match may begin otherwise.
const TToken* LeadingCharToken(const std::vector<std::unique_ptr<TToken>>& tokens)
{
    for (const auto& t : tokens) {
        if (t->Kind == tkWordStart)
            continue;
        if (t->Kind == tkChar)
            return t->MinCount >= 1 && t->Code != pcAnyChar ? t.get() : nullptr;
        // A group that may be left out says nothing about the first character, so only one with a
        // minimum of at least one is entered.
        if (t->Kind == tkSequence && t->MinCount >= 1)
            return LeadingCharToken(t->Tokens);
        return nullptr;
    }
    return nullptr;
}

} // namespace

// Answers the first offset from `pos` on in this paragraph where a match could begin, or the text
// length when there is none. With "c" leading, "abcabc" from offset 3 gives 5. A pattern without a
// known leading character gives the offset back unchanged, so each place has to be tried.
int32_t TMatcher::NextCandidate(const TTextPos& pos)
{
    const std::u16string& text = Text(pos.Par);
    const int32_t len = int32_t(text.size());
    if (pattern_.Tokens.empty())
        return len;
    const TToken* leading = LeadingCharToken(pattern_.Tokens);
    if (!leading)
        return pos.Offset;
    const TToken& t = *leading;
    const bool exact = settings_.ExactMatch || t.Exact;
    for (int32_t i = std::max(pos.Offset, 0); i < len; ++i) {
        const char16_t c = text[size_t(i)];
        // Skipped hyphens may stand before the leading character, so an attempt can begin at one.
        if ((c == kOptionalHyphen && settings_.SkipOptionalHyphens)
            || MatchChar(t.Code, c, exact, &doc_, pos.Par))
            return i;
    }
    return len;
}

} // namespace vel
