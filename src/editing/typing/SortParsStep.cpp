/*
 * Sorts a range of paragraphs by exchanging whole paragraph objects, as a step that can be undone
 * and redone. The first run compares texts and records its exchanges; each later run only replays
 * the record. The record is reversed after every run, so runs alternate between undoing and
 * redoing. This holds only while the paragraphs have the same indexes as when the step last ran.
 */
#include "editing/typing/SortParsStep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/lines/ParLayout.h"
#include "document/model/ParContent.h"
#include "editing/EditServices.h"
#include "editing/undo/PostEdit.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace vel {

namespace {

// The text of a paragraph without its end character.
std::u16string SortText(const TPar& par)
{
    TParText text(par);
    // The lower bound of 0 keeps a paragraph without characters from giving a huge length.
    return std::u16string(text.Data(), size_t(std::max(par.CharCount - 1, 0)));
}

// The last code entry of a paragraph's content (its end character), as an offset; npos when the
// content does not end with one.
size_t LastEntryOffset(const TPar& par)
{
    return CodeEntryEndsAt(par.Content.Data(), par.Content.Size()) ? par.Content.Size() - kCodeEntrySize
                                                                   : std::string::npos;
}

} // namespace

void TSortParsOperation::Exchange(int32_t a, int32_t b)
{
    if (a == b)
        return;
    TPar& pa = *Doc.ParAt(a);
    TPar& pb = *Doc.ParAt(b);
    // After normalising, the last entry is the end character.
    pa.Analyze();
    pb.Analyze();
    // The cell ends stay in place: the paragraphs trade their end entries before they trade places.
    if (pa.GetLastChar() == scCellEnd || pb.GetLastChar() == scCellEnd) {
        const size_t ea = LastEntryOffset(pa);
        const size_t eb = LastEntryOffset(pb);
        // End entries are traded only when both contents end with one; otherwise both stay
        // untouched.
        if (ea != std::string::npos && eb != std::string::npos) {
            uint8_t tmp[kCodeEntrySize];
            std::memcpy(tmp, pa.Content.Data() + ea, kCodeEntrySize);
            std::memcpy(pa.Content.Data() + ea, pb.Content.Data() + eb, kCodeEntrySize);
            std::memcpy(pb.Content.Data() + eb, tmp, kCodeEntrySize);
            pa.ContentChanged();
            pb.ContentChanged();
        }
    }
    // The pointers trade places, so text and formatting move together. Each paragraph stores its
    // own index, which must match its new slot.
    std::swap(Doc.Pars[size_t(a)], Doc.Pars[size_t(b)]);
    Doc.Pars[size_t(a)]->Index = a;
    Doc.Pars[size_t(b)]->Index = b;
}

// Serves for doing, undoing and redoing alike; a RedoCount of 0 marks the first application, the
// only one that compares texts.
void TSortParsOperation::Undo()
{
    const int32_t last = std::min(LastPar, Doc.ParCount() - 1);
    MarkRelayoutFrom(Doc, FirstPar);
    if (RedoCount == 0) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(
            icu::Collator::createInstance(icu::Locale::getDefault(), status));
        // Without a collator the comparison falls back to plain code unit order, so the sort still
        // runs.
        if (U_FAILURE(status))
            collator.reset();
        auto compare = [&](int32_t a, int32_t b) {
            const std::u16string x = SortText(*Doc.ParAt(a));
            const std::u16string y = SortText(*Doc.ParAt(b));
            int result = 0;
            if (collator) {
                UErrorCode s = U_ZERO_ERROR;
                result = collator->compare(x.data(), int32_t(x.size()), y.data(), int32_t(y.size()), s);
            } else {
                result = x.compare(y);
            }
            return Order == 1 ? -result : result;
        };
        // A selection sort: few exchanges, each one recorded.
        for (int32_t i = FirstPar; i < last; ++i) {
            int32_t best = i;
            for (int32_t j = i + 1; j <= last; ++j)
                if (compare(j, best) < 0)
                    best = j;
            if (best != i) {
                Exchange(i, best);
                Swaps.emplace_back(i, best);
            }
        }
    } else {
        for (const auto& [a, b] : Swaps)
            Exchange(a, b);
    }
    std::reverse(Swaps.begin(), Swaps.end());
    ++RedoCount;
    // Layouts are reset once the final order stands, for the whole range, as any paragraph in it
    // may have moved.
    for (int32_t p = FirstPar; p <= last; ++p)
        ResetLayout(*Doc.ParAt(p), false, 0);
    // Lists, outline, sections and marks all depend on paragraph order, so they are flagged as out
    // of date.
    for (TModeFlag flag : { TModeFlag::ListsStale, TModeFlag::OutlineChanged, TModeFlag::SectionRangesStale,
             TModeFlag::MarksStale })
        Doc.SetFlag(flag, true);
    Doc.ResetTableCaches();
    RestartSpellcheck(Doc);
}

} // namespace vel
