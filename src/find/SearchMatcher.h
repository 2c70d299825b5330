// The matcher: walks a compiled find pattern over the paragraphs of a document and tells whether it
// matches at a position, with loose or exact character comparison, format criteria, lazy and greedy
// repetition with backtracking, groups and their references, word boundaries and context marks.
//
// Matching is bounded: every attempt has a budget of steps, a repetition that matched nothing never
// repeats, and group repetitions are capped, so a pattern cannot make one attempt take exponential
// time or recurse without end. The paragraph texts the matcher reads are kept in a small cache that
// the caller empties after changing the document.
#pragma once

#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "document/model/TextPos.h"
#include "find/SearchPattern.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vel {

class TDoc;

// Compares one pattern code with one text character. `par` is the text's paragraph (note marks
// depend on its story); `doc` may be null when no note mark is compared.
bool MatchChar(char16_t code, char16_t c, bool exact, const TDoc* doc = nullptr, int32_t par = 0);

// Where a match attempt may go and what it must meet.
struct TMatchSettings {
    bool ExactMatch = false;
    bool SkipOptionalHyphens = true;
    // Format criteria (empty when none); the style name is resolved against the document.
    TFindFormat Criteria;
    // The position past which the text cannot be searched (the end of the editable range, exclusive).
    TTextPos EditableEnd {};
    // Backward searches: no token but a word end begins at or past this position.
    bool Backward = false;
    TTextPos Limit {};
    // The ranges a match must lie in; empty for a whole-document search.
    std::vector<TTextRange> Scope;
    // Called now and then while matching; answers true to stop (Escape).
    std::function<bool()> ShouldStop;
};

// The extent of one root token or group in the last match.
struct TTokenSpan {
    TTextPos Start {};
    TTextPos End {};
    bool Set = false;
};

struct TMatch {
    TTextPos Start {};
    TTextPos End {};
    std::vector<TTokenSpan> Tokens; // per root token
    std::vector<TTokenSpan> Groups; // per group of the root
};

class TMatcher {
public:
    TMatcher(TDoc& doc, const TToken& pattern, TMatchSettings settings);

    // Tries the pattern at the position; true with the match filled in.
    bool MatchAt(TTextPos pos, TMatch& match);
    // The found text of a match (without its context, optional hyphens trimmed when asked).
    void FoundRange(const TMatch& match, TTextRange& found) const;
    // Whether the first character the pattern needs can stand at the position (a cheap pre-test).
    bool MayStartAt(const TTextPos& pos);
    // The first offset from the position on, within its paragraph, where MayStartAt holds; the
    // paragraph's length when there is none.
    int32_t NextCandidate(const TTextPos& pos);

    bool IsInScope(const TTextPos& pos) const;
    // The paragraph's characters, its last one its end mark.
    const std::u16string& Text(int32_t par);
    // Forget the cached texts and formats (after the document changed).
    void Invalidate();
    // Forgets what was read of paragraphs first..last only: an edit that kept the paragraph count
    // left the others as they were.
    void Invalidate(int32_t first, int32_t last);
    bool Stopped() const { return stopped_; }
    const TMatchSettings& Settings() const { return settings_; }
    TMatchSettings& Settings() { return settings_; }

    // The step budget of one attempt.
    static constexpr int64_t kStepBudget = 200'000;
    // Occurrences of one group in one attempt.
    static constexpr int32_t kMaxGroupOccurrences = 10'000;

private:
    struct TCont;
    using TTokens = std::vector<std::unique_ptr<TToken>>;

    bool Seq(const TTokens& toks, size_t i, TTextPos pos, const TCont* cont, bool context);
    bool Single(const TTokens& toks, size_t i, TTextPos pos, const TCont* cont, bool context);
    bool GroupRep(const TTokens& toks, size_t i, int32_t count, TTextPos first, TTextPos pos,
        const TCont* cont, bool context);
    bool Resume(const TCont* cont, TTextPos pos);
    // One occurrence of a single token at pos; the position after it in `next`.
    bool StepOne(const TToken& t, TTextPos pos, TTextPos& next, bool context);
    bool StepGroupRef(const TToken& t, TTextPos pos, TTextPos& next, bool context);
    bool Boundary(const TToken& t, TTextPos& pos);
    // Moves a position at or past its paragraph's end to the next paragraph; false when it cannot go on.
    bool Normalize(TTextPos& pos);
    bool MeetsCriteria(int32_t par, int32_t offset);
    const TCharFormat& CharFormatAt(int32_t par, int32_t offset);
    bool RootTokenIsContext(size_t i) const;
    bool Tick();

    struct TParCache {
        std::u16string Text;
        std::vector<TCharFormat> Formats; // filled when criteria need them
    };
    TParCache& Cache(int32_t par);

    TDoc& doc_;
    const TToken& pattern_;
    TMatchSettings settings_;
    bool hasCharCriteria_ = false;
    bool hasParCriteria_ = false;
    TParFormat parCriteria_ {};
    std::unordered_map<int32_t, TParCache> cache_;
    // The entry asked for last: the search asks for the same paragraph at every position it tries.
    int32_t lastPar_ = -1;
    TParCache* last_ = nullptr;
    // The attempt in progress.
    TTextPos attemptStart_ {};
    int attemptStory_ = 0;
    bool attemptOutsideTable_ = false;
    int64_t steps_ = 0;
    int64_t ticks_ = 0;
    bool stopped_ = false;
    bool aborted_ = false;
    TMatch* match_ = nullptr;
    std::vector<TTokenSpan> groups_;
    std::vector<TTokenSpan> spans_;
};

} // namespace vel
