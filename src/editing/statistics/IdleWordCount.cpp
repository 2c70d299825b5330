#include "editing/statistics/IdleWordCount.h"

#include "document/doc/Doc.h"
#include "document/model/CompoundFragment.h"
#include "document/model/Par.h"
#include "editing/EditState.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/statistics/Statistics.h"
#include "platform/Clock.h"
#include "services/events/ProgramEvents.h"

#include <algorithm>
#include <functional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vel {

namespace {

constexpr int kWritingTargetEvent = 15000;
// The count cursor after the first paragraph: the pass has ended.
constexpr int32_t kPassEnded = -1;

struct TParCount {
    size_t Print = 0;
    int32_t Chars = 0;
    TTextCounts Counts;
};

// One of the document's extensions.
struct TCountState {
    // The counts of the last pass, and those of the running one (what the last pass left behind for
    // paragraphs that are gone is dropped when the pass ends).
    std::unordered_map<const TPar*, TParCount> Known;
    std::unordered_map<const TPar*, TParCount> Fresh;
    // The running pass: its last paragraph and the sum of the paragraphs counted so far.
    int32_t Last = -1;
    TTextCounts Sum;
    TWordCountTotals Totals;
};

TCountState& CountState(TDoc& doc)
{
    if (TCountState* state = doc.FindExtension<TCountState>())
        return *state;
    // Nothing was counted yet: the first pass is due.
    EditState(doc).WordCountPosition = kNoLinePreference;
    return doc.Extension<TCountState>();
}

size_t ContentPrint(const TPar& par)
{
    const std::span<const uint8_t> bytes = par.Content.Bytes();
    return std::hash<std::string_view> {}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void IdleWordCountAdd(TTextCounts& sum, const TTextCounts& part)
{
    sum.Words += part.Words;
    sum.CharsNoSpaces += part.CharsNoSpaces;
    sum.CharsWithSpaces += part.CharsWithSpaces;
}

// The statistics' idle count of the ranges: they count the selection, so the ranges stand in for it
// during the call.
TTextCounts CountRanges(TDoc& doc, const std::vector<TTextRange>& ranges)
{
    std::vector<TTextRange> counted;
    for (const TTextRange& range : ranges)
        if (!IsRangeEmpty(range))
            counted.push_back(range);
    if (counted.empty())
        return {};
    TFragmentPtr stand = AcquireFragment();
    stand->SetRange(counted.front());
    for (size_t i = 1; i < counted.size(); ++i)
        stand->AppendRange(counted[i]);
    TFragmentPtr selection = std::exchange(doc.Selection, std::move(stand));
    TDocStatistics stats {};
    try {
        GatherStatistics(doc, stats, TStatsMode::Idle);
    } catch (...) {
        doc.Selection = std::move(selection);
        throw;
    }
    doc.Selection = std::move(selection);
    return { stats.Words, stats.CharsNoSpaces, stats.CharsWithSpaces };
}

TTextRange WholePar(const TDoc& doc, int32_t p)
{
    return { { p, 0, 0, 0 }, { p, doc.ParAt(p)->CharCount, 0, 0 } };
}

// A paragraph's counts: kept ones while its content is as it was, else counted now. A pass carries
// what it used over to its own table.
TTextCounts ParCounts(TDoc& doc, TCountState& state, int32_t p, bool carry)
{
    const TPar* par = doc.ParAt(p);
    const size_t print = ContentPrint(*par);
    const auto current = [&](const std::unordered_map<const TPar*, TParCount>& table) -> const TParCount* {
        const auto it = table.find(par);
        return it != table.end() && it->second.Print == print && it->second.Chars == par->CharCount
            ? &it->second
            : nullptr;
    };
    if (const TParCount* fresh = current(state.Fresh))
        return fresh->Counts;
    if (const TParCount* known = current(state.Known)) {
        if (carry)
            state.Fresh[par] = *known;
        return known->Counts;
    }
    const TTextCounts counts = CountRanges(doc, { WholePar(doc, p) });
    state.Fresh[par] = { print, par->CharCount, counts };
    return counts;
}

int32_t LastCountedPar(const TDoc& doc)
{
    return std::max(doc.LastParOfStory(2), doc.LastParOfStory(0));
}

// The selection's counts: whole paragraphs from what the pass kept, the partly selected ends
// counted exactly.
TTextCounts SelectionCounts(TDoc& doc, TCountState& state)
{
    TTextCounts sum;
    for (int32_t i = 0; i < doc.Selection->Count(); ++i) {
        const TTextRange r = (*doc.Selection)[i];
        if (IsRangeEmpty(r))
            continue;
        for (int32_t p = r.Start.Par; p <= r.End.Par && p < doc.ParCount(); ++p) {
            const int32_t chars = doc.ParAt(p)->CharCount;
            const int32_t from = p == r.Start.Par ? r.Start.Offset : 0;
            const int32_t to = p == r.End.Par ? std::min(r.End.Offset, chars) : chars;
            if (from >= to)
                continue; // a range that ends at a paragraph's start takes nothing of it
            if (from == 0 && to == chars)
                IdleWordCountAdd(sum, ParCounts(doc, state, p, false));
            else
                IdleWordCountAdd(sum, CountRanges(doc, { { { p, from, 0, 0 }, { p, to, 0, 0 } } }));
        }
    }
    return sum;
}

void FormTotals(TDoc& doc, TCountState& state)
{
    state.Known = std::move(state.Fresh);
    state.Fresh.clear();
    TWordCountTotals& totals = state.Totals;
    totals.Ready = true;
    totals.Whole = state.Sum;
    totals.OfSelection = HasSelection(doc);
    if (totals.OfSelection) {
        // A selection beyond the counted text (in a header) is counted here.
        totals.Shown = SelectionCounts(doc, state);
    } else {
        totals.Shown = totals.Whole;
    }
}

} // namespace

const TWordCountTotals& WordCountTotals(TDoc& doc)
{
    return CountState(doc).Totals;
}

bool WordCountPending(TDoc& doc)
{
    CountState(doc);
    return EditState(doc).WordCountPosition != kPassEnded;
}

bool WordCountSlice(TDoc& doc, uint64_t budgetMs)
{
    TCountState& state = CountState(doc);
    int32_t& cursor = EditState(doc).WordCountPosition;
    if (cursor == kPassEnded)
        return false;
    const int32_t last = LastCountedPar(doc);
    // A new pass: after an edit or a selection change, or when the paragraphs changed under a
    // running one.
    if (cursor == kNoLinePreference || state.Last != last || cursor > last) {
        state.Last = last;
        state.Sum = {};
        state.Fresh.clear();
        cursor = last;
    }
    const uint64_t start = Clock().TickMs();
    bool first = true;
    while (cursor >= 0) {
        if (!first && Clock().TickMs() - start >= budgetMs)
            return false;
        first = false;
        IdleWordCountAdd(state.Sum, ParCounts(doc, state, cursor, true));
        --cursor;
    }
    cursor = kPassEnded;
    FormTotals(doc, state);
    return true;
}

void FinishWordCount(TDoc& doc)
{
    while (WordCountPending(doc))
        WordCountSlice(doc, UINT64_MAX);
}

int32_t WordCountInUnit(const TTextCounts& counts, int32_t unit)
{
    switch (unit) {
    case 0:
        return counts.CharsNoSpaces;
    case 1:
        return counts.CharsWithSpaces;
    default:
        return counts.Words;
    }
}

TIdleWordCounter::TResult TIdleWordCounter::Step(const std::vector<TDoc*>& docs, uint64_t now)
{
    TResult result;
    TDoc* due = nullptr;
    for (TDoc* doc : docs)
        if (doc && WordCountPending(*doc)) {
            due = doc;
            break;
        }
    if (!due)
        return result;
    result.More = true;
    if (sliced_ && now - lastSlice_ <= kWordCountPauseMs) {
        result.WakeInMs = kWordCountPauseMs + 1 - (now - lastSlice_);
        return result;
    }
    result.Counted = true;
    result.TotalsFormed = WordCountSlice(*due, kWordCountSliceMs);
    sliced_ = true;
    lastSlice_ = Clock().TickMs();
    if (result.TotalsFormed && due == docs.front()) {
        TEditState::TWritingTarget& target = EditState(*due).WritingTarget;
        if (target.Amount > 0 && !target.Reached
            && WordCountInUnit(WordCountTotals(*due).Whole, target.Unit) - target.Base >= target.Amount) {
            target.Reached = true;
            PlayEventSound(kWritingTargetEvent);
        }
    }
    result.More
        = std::any_of(docs.begin(), docs.end(), [](TDoc* doc) { return doc && WordCountPending(*doc); });
    result.WakeInMs = kWordCountPauseMs + 1;
    return result;
}

} // namespace vel
