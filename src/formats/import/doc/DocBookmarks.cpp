// Bookmarks of the Word binary reader: their names, starts and ends, read before the text and
// placed as marks where the text reaches them.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "formats/import/doc/DocReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"

#include <algorithm>

namespace vel::docread {

namespace {

// Word 97 FIB pairs of the bookmark tables: names, starts (with the index of their end), ends.
constexpr size_t kFibSttbfBkmk = 322;
constexpr size_t kFibPlcfBkf = 330;
constexpr size_t kFibPlcfBkl = 338;

} // namespace

void TDocReader::ReadBookmarks()
{
    if (!word97_ || kFibPlcfBkl + 8 > fibLimit_)
        return;
    const TBytes starts = Block(streams_.Table, FibLong(kFibPlcfBkf), FibLong(kFibPlcfBkf + 4));
    const TBytes ends = Block(streams_.Table, FibLong(kFibPlcfBkl), FibLong(kFibPlcfBkl + 4));
    if (starts.size() < 12 || ends.size() < 8)
        return;
    const size_t startCount = std::min((starts.size() - 4) / 8, kMaxDocBookmarks);
    const size_t endCount = std::min((ends.size() - 4) / 4, kMaxDocBookmarks);

    // Names: an extended table of UTF-16 strings, or (older files) 8-bit ones.
    std::vector<std::u16string> names;
    const TBytes sttb = Block(streams_.Table, FibLong(kFibSttbfBkmk), FibLong(kFibSttbfBkmk + 4));
    if (Word16At(sttb, 0) == 0xFFFF) {
        const size_t count = Word16At(sttb, 2);
        const size_t extra = Word16At(sttb, 4);
        size_t at = 6;
        for (size_t i = 0; i < count && i < startCount && at + 2 <= sttb.size(); ++i) {
            const size_t units = Word16At(sttb, at);
            at += 2;
            if (units > (sttb.size() - at) / 2) {
                MarkDamaged();
                break;
            }
            std::u16string name(units, u'\0');
            for (size_t k = 0; k < units; ++k)
                name[k] = char16_t(Word16(sttb.data() + at + 2 * k));
            names.push_back(std::move(name));
            at += 2 * units + extra;
        }
    } else {
        size_t at = 4;
        while (names.size() < startCount && at < sttb.size()) {
            const size_t length = sttb[at++];
            if (length > sttb.size() - at)
                break;
            std::u16string name;
            converter_.Convert(sttb.data() + at, length, 1252, name);
            names.push_back(std::move(name));
            at += length;
        }
    }

    bookmarkEvents_.clear();
    bookmarkMarks_.assign(endCount, nullptr);
    for (size_t i = 0; i < startCount && i < names.size(); ++i) {
        const uint16_t end = Word16(starts.data() + 4 * (startCount + 1) + 4 * i);
        // A start whose end index points past the ends has no bookmark.
        if (end >= endCount || names[i].empty()) {
            MarkDamaged();
            continue;
        }
        bookmarkEvents_.push_back({ int64_t(Word32(starts.data() + 4 * i)), false, uint32_t(i), end });
    }
    for (size_t i = 0; i < endCount; ++i)
        bookmarkEvents_.push_back({ int64_t(Word32(ends.data() + 4 * i)), true, uint32_t(i), uint32_t(i) });
    // In text order; at one place starts come before ends, so an empty bookmark opens first.
    std::stable_sort(
        bookmarkEvents_.begin(), bookmarkEvents_.end(), [](const TBookmarkEvent& a, const TBookmarkEvent& b) {
            return a.Cp != b.Cp ? a.Cp < b.Cp : !a.End && b.End;
        });
    bookmarkNames_ = std::move(names);
    nextBookmark_ = 0;
}

void TDocReader::SkipBookmarks(int64_t cp)
{
    while (nextBookmark_ < bookmarkEvents_.size() && bookmarkEvents_[nextBookmark_].Cp <= cp)
        ++nextBookmark_;
}

void TDocReader::PlaceBookmarks(int64_t cp)
{
    while (nextBookmark_ < bookmarkEvents_.size() && bookmarkEvents_[nextBookmark_].Cp <= cp) {
        const TBookmarkEvent& event = bookmarkEvents_[nextBookmark_++];
        if (!event.End) {
            std::u16string folded = FoldBookmarkName(bookmarkNames_[event.Index]);
            if (!usedBookmarkNames_.insert(std::move(folded)).second || bookmarkMarks_[event.EndIndex])
                continue;
            TField* mark = doc_.AddMark(NewBookmark(bookmarkNames_[event.Index]));
            state_.OpenMarks.push_back(mark);
            state_.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
            bookmarkMarks_[event.EndIndex] = mark;
            continue;
        }
        TField* mark = bookmarkMarks_[event.EndIndex];
        if (!mark)
            continue;
        // A bookmark never ends in another story than its own.
        const auto open = std::find(state_.OpenMarks.begin(), state_.OpenMarks.end(), mark);
        if (open == state_.OpenMarks.end() || size_t(open - state_.OpenMarks.begin()) < storyMarksBase_)
            continue;
        bookmarkMarks_[event.EndIndex] = nullptr;
        EraseMarkFrom(state_.OpenMarks, mark);
        // An end at the start of a paragraph belongs to the end of the previous one.
        TPar* target = state_.CurPar;
        if (target->CharCount == 0 && !ParOpensMark(state_, *mark) && LoadStoryParCount(state_) > 1)
            if (TPar* previous = LoadPreviousPar(state_))
                target = previous;
        target->AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
    }
}

} // namespace vel::docread
