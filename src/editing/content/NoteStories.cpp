/*
 * Sorts footnote and endnote texts by where their references stand, moving their paragraphs with
 * steps. NoteBlocks cuts a story into runs of paragraphs, one for each note text it finds;
 * CompareNoteRefs orders them through the marks' Partner; ReorderNoteStories then brings the runs
 * into place from front to back.
 */
#include "editing/content/NoteStories.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "editing/marks/MarkCodes.h"
#include "editing/marks/MarkList.h"
#include "editing/paragraphs/MoveParsStep.h"
#include "editing/undo/SubOperation.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace vel {

namespace {

struct TNoteBlock {
    TField* Note = nullptr;
    // Identifies the block by its paragraph object, not an index: earlier moves shift indexes, so
    // ReorderNoteStories searches for this pointer again.
    const TPar* First = nullptr;
    int32_t Count = 0;
};

// The note texts of a story in the order they stand, each with its first paragraph and length.
std::vector<TNoteBlock> NoteBlocks(TDoc& doc, int story)
{
    std::vector<TNoteBlock> blocks;
    const int32_t last = doc.LastParOfStory(story);
    std::vector<TField*> starts;
    for (TField* mark : MarkList(doc))
        if (mark->Kind == mkNoteText && doc.StoryOfPar(mark->Range.Start.Par) == story
            && mark->Range.Start.Offset == 0)
            starts.push_back(mark);
    // One forward pass over both lists, so the marks must come in order of position. A note from
    // paragraph 12 to 14 gives a count of 3 and the walk goes on at 15; a mark starting inside it
    // is passed over.
    size_t next = 0;
    for (int32_t p = doc.FirstParOfStory(story); p <= last;) {
        while (next < starts.size() && starts[next]->Range.Start.Par < p)
            ++next;
        if (next >= starts.size() || starts[next]->Range.Start.Par != p) {
            ++p;
            continue;
        }
        TField* note = starts[next];
        const int32_t end = std::clamp(note->Range.End.Par, p, last);
        blocks.push_back({ note, doc.ParAt(p), end - p + 1 });
        p = end + 1;
    }
    return blocks;
}

} // namespace

int CompareNoteRefs(TDoc& doc, const TField* a, const TField* b)
{
    UpdateMarks(doc);
    const TField* ra = a->Partner;
    const TField* rb = b->Partner;
    // A note text without a reference sorts before those that have one; two without are equal and
    // keep their order through the stable sort.
    if (!ra || !rb)
        return (ra ? 1 : 0) - (rb ? 1 : 0);
    return ComparePositions(ra->Range.Start, rb->Range.Start);
}

void ReorderNoteStories(TDoc& doc)
{
    if (MarksDetached(doc) || doc.Flag(TModeFlag::NoNoteReorder))
        return;
    for (const int story : { stFootnotes, stEndnotes }) {
        if (doc.StoryCounts[story] == 0)
            continue;
        std::vector<TNoteBlock> blocks = NoteBlocks(doc, story);
        std::stable_sort(blocks.begin(), blocks.end(), [&](const TNoteBlock& a, const TNoteBlock& b) {
            return CompareNoteRefs(doc, a.Note, b.Note) < 0;
        });
        int32_t target = doc.FirstParOfStory(story);
        // Paragraphs before target are settled. If B (two paragraphs) stands at 21 but belongs
        // before A at 20, B moves to 20, target becomes 22, and A is already there.
        for (const TNoteBlock& block : blocks) {
            const int32_t last = doc.LastParOfStory(story);
            int32_t at = -1;
            for (int32_t p = target; p <= last; ++p)
                if (doc.ParAt(p) == block.First) {
                    at = p;
                    break;
                }
            if (at > target)
                ExecuteStep(std::make_unique<TMoveParsOperation>(doc, at, block.Count, target));
            target += block.Count;
        }
    }
}

} // namespace vel
