/*
 * Keeps running totals of editing time and typed characters in the document's typing state, and
 * carries them between sessions in a map shared by all documents and keyed by file name. Edits add
 * to the totals, storing packs them into a binary record, and restoring overwrites them from it.
 * The language count stands apart and only reads paragraph formats.
 */
#include "editing/typing/WritingTime.h"

#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "editing/typing/TypingState.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "services/DateTime.h"
#include "services/settings/FileLists.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace vel {

namespace {

constexpr double kStepAfterPauseMs = 1000;
constexpr uint64_t kLongestStepMs = 30000;

// The file name is the record's key, so a document without a file neither stores nor restores; a
// reset still zeroes its totals.
bool HasRecordName(const TDoc& doc)
{
    return !doc.Flag(TModeFlag::NoFileYet) && !doc.FileName.empty();
}

} // namespace

void AddEditingTime(TDoc& doc)
{
    TTypingState& state = TypingState(doc);
    const uint64_t now = Clock().TickMs();
    double step = kStepAfterPauseMs;
    // Edits at ticks 5000 and 12000 add 7000 ms; a next one at 50000 is 38000 later and adds only
    // 1000. A gap of exactly 30000 counts in full, and a clock that went backwards also adds 1000.
    if (state.LastEditTick != 0 && now >= state.LastEditTick && now - state.LastEditTick <= kLongestStepMs)
        step = double(now - state.LastEditTick);
    state.WritingTimeMs += step;
    // A tick of 0 would read as "no edit yet".
    state.LastEditTick = now == 0 ? 1 : now;
}

void CountTypedCharacters(TDoc& doc, int32_t count)
{
    TTypingState& state = TypingState(doc);
    // Added in 64 bits so the sum cannot overflow before it is clamped; a total of 3 and a count
    // of -5 give 0.
    const int64_t sum = int64_t(state.EditCount) + count;
    state.EditCount = int32_t(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

double WritingTimeMs(TDoc& doc)
{
    return TypingState(doc).WritingTimeMs;
}

int32_t TypedCharacterCount(TDoc& doc)
{
    return TypingState(doc).EditCount;
}

void StoreEditingTime(TDoc& doc)
{
    if (!HasRecordName(doc))
        return;
    const TTypingState& state = TypingState(doc);
    std::string record;
    // Whole seconds, halves to the even number.
    const double seconds = std::nearbyint(state.WritingTimeMs / 1000.0);
    // The record's order is seconds at byte 0, typed count at 4 and day at 8; RestoreEditingTime
    // reads the first two at these offsets, so both must change together.
    AppendLe32(record, uint32_t(int32_t(std::clamp(seconds, 0.0, double(INT32_MAX)))));
    AppendLe32(record, uint32_t(state.EditCount));
    AppendLe32(record, uint32_t(DateToDayCount(Now())));
    DocHistories().writingData[doc.FileName] = std::move(record);
}

void RestoreEditingTime(TDoc& doc)
{
    if (!HasRecordName(doc))
        return;
    const TDocHistory& list = DocHistories().writingData;
    const auto it = list.find(doc.FileName);
    // A missing or short record leaves the current totals as they are.
    if (it == list.end() || it->second.size() < kWritingDataRecordSize)
        return;
    TTypingState& state = TypingState(doc);
    state.WritingTimeMs = double(int32_t(ReadLe32(it->second, 0))) * 1000.0;
    state.EditCount = std::max(0, int32_t(ReadLe32(it->second, 4)));
    // Ticks from before the restore must not count, so the next edit adds the one-second step.
    state.LastEditTick = 0;
}

void ResetEditingTime(TDoc& doc)
{
    TTypingState& state = TypingState(doc);
    state.WritingTimeMs = 0;
    state.EditCount = 0;
    state.LastEditTick = 0;
    if (HasRecordName(doc))
        DocHistories().writingData.erase(doc.FileName);
}

void ForgetAllEditingTimes()
{
    // Only the stored records go; totals held by open documents stay and would be written again by
    // their next store.
    DocHistories().writingData.clear();
}

bool HasEditingTimeRecords()
{
    return !DocHistories().writingData.empty();
}

int32_t MostUsedLanguage(const TDoc& doc)
{
    // Counted from the last paragraph back; a language enters the list when first met that way.
    std::vector<std::pair<int32_t, int32_t>> counts;
    for (int story : { stEndnotes, stFootnotes, stMain }) {
        const int32_t first = doc.FirstParOfStory(story);
        const int32_t last = doc.LastParOfStory(story);
        if (first < 0 || last < first)
            continue;
        for (int32_t p = last; p >= first; --p) {
            const TPar* par = doc.ParAt(p);
            if (!par)
                continue;
            const int32_t language = par->CharFormatAt(0)[csLanguage];
            if (language == kUnset32 || language <= 0)
                continue;
            auto it = std::find_if(
                counts.begin(), counts.end(), [&](const auto& c) { return c.first == language; });
            if (it == counts.end())
                counts.emplace_back(language, 1);
            else
                ++it->second;
        }
    }
    int32_t best = 0;
    int32_t bestCount = 0;
    // Between equal counts the later entry wins: its last paragraph comes first in the document.
    for (const auto& [language, count] : counts)
        if (count >= bestCount) {
            // With languages 7, 9, 7, 9 in paragraph order, the backward scan lists 9 first, then
            // 7, both with 2; the >= lets 7 win.
            best = language;
            bestCount = count;
        }
    return best;
}

} // namespace vel
