#include "editing/insert/InsertDocument.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/pictures/Shape.h"
#include "document/styles/Style.h"
#include "editing/content/InsDelOperation.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/formatting/StyleListStep.h"
#include "editing/insert/PictureLoader.h"
#include "editing/marks/MarkList.h"
#include "editing/sections/SectionSteps.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace vel {

namespace {

template <class T> std::unique_ptr<T> TakeByHandle(std::vector<std::unique_ptr<T>>& list, THandle handle)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it && (*it)->Handle() == handle) {
            std::unique_ptr<T> taken = std::move(*it);
            list.erase(it);
            return taken;
        }
    return nullptr;
}

// The target's index of every source style the taken paragraphs use; the styles the target lacks
// are imported first (as a step of the current operation).
std::map<int32_t, int32_t> MatchStyles(TDoc& target, TDoc& source, const std::set<int32_t>& used)
{
    std::map<int32_t, int32_t> indexes;
    if (!target.Styles || !source.Styles)
        return indexes;
    TImportStylesInfo import(source.Styles.get());
    for (const int32_t index : used) {
        const TStyle* style = source.Styles->At(index);
        if (style && target.Styles->FindStyle(style->Name) < 0)
            import.Requested.push_back(index);
    }
    if (!import.Requested.empty()) {
        auto info = std::make_unique<TFormatStyleListInfo>(&target);
        info->Options = sloChangedIndexesOnly;
        if (info->Styles->ImportStyles(import, info.get(), false))
            ApplyStyleList(target, std::move(info));
    }
    for (const int32_t index : used)
        if (const TStyle* style = source.Styles->At(index)) {
            const int32_t found = target.Styles->FindStyle(style->Name);
            indexes[index] = found >= 0 ? found : 0;
        }
    return indexes;
}

// Moves the objects a paragraph's codes name from the source's lists to the target's.
void HandOverObjects(TDoc& target, TDoc& source, const TPar& par, std::set<THandle>& marks)
{
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode)
            continue;
        const THandle handle = item.Entry.Value;
        switch (item.Entry.Code) {
        case pcSectionBreak:
            if (auto section = TakeByHandle(source.Sections, handle)) {
                section->Doc = &target;
                target.AddSection(std::move(section));
            }
            break;
        case pcRowEnd:
            if (auto row = TakeByHandle(source.Rows, handle))
                target.AddRow(std::move(row));
            break;
        case pcMarkStart:
            marks.insert(handle);
            break;
        default:
            break;
        }
    }
    if (par.Format.List() != kNilHandle)
        if (auto list = TakeByHandle(source.Lists, par.Format.List()))
            target.AddList(std::move(list));
}

// A paragraph's content with its character-style entries given the target's style indexes.
void AppendContent(TMemory& block, const TPar& par, size_t end, const std::map<int32_t, int32_t>& styles)
{
    const uint8_t* data = par.Content.Data();
    TContentReader reader(data, end);
    TContentItem item;
    while (reader.Next(item)) {
        if (item.IsCode && item.Entry.Code == csCharStyle) {
            const auto found = styles.find(int32_t(item.Entry.Value));
            AppendContentCode(
                block, item.Entry.Code, found != styles.end() ? uint32_t(found->second) : item.Entry.Value);
            continue;
        }
        block.Append(data + item.Offset, item.Size());
    }
}

// The byte offset of a paragraph's end code (its content without the paragraph end).
size_t ContentBeforeParEnd(const TPar& par)
{
    const TMemory& c = par.Content;
    if (CodeEntryEndsAt(c.Data(), c.Size())) {
        const TCodeEntry last = ReadCodeEntry(c.Data() + c.Size() - kCodeEntrySize);
        if (last.Code == pcSpecialChar && (last.Value & 0xFF) == scParEnd)
            return c.Size() - kCodeEntrySize;
    }
    return c.Size();
}

TParFormat TargetFormat(const TPar& par, const std::map<int32_t, int32_t>& styles)
{
    TParFormat format = par.Format;
    const auto found = styles.find(par.StyleIndex());
    if (found != styles.end())
        format.Set(ppStyle, found->second);
    return format;
}

// The paragraphs of a source story (notes, headers) put at the start of the target's story.
void InsertStory(TDoc& target, TDoc& source, int story, const std::map<int32_t, int32_t>& styles)
{
    const int32_t first = source.FirstParOfStory(story);
    const int32_t count = source.StoryCounts[size_t(story)];
    if (count <= 0)
        return;
    TMemory block;
    for (int32_t p = first; p < first + count; ++p) {
        const TPar& par = *source.ParAt(p);
        AppendContent(block, par, par.Content.Size(), styles);
        AppendParagraphEnd(block, TargetFormat(par, styles));
    }
    auto step = TInsDelOperation::ForInsertion(
        target, { target.FirstParOfStory(story), 0, 0, 0 }, std::move(block));
    step->StartPar = target.FirstParOfStory(story);
    step->StartOffset = 0;
    step->Story = uint8_t(story);
    step->WholePars = 1;
    step->Redo();
    AddStep(target, std::move(step));
}

// Bookmarks keep unique names: one whose name the target already uses gets a number.
void MakeBookmarkNameUnique(TDoc& target, TField& mark)
{
    if (mark.Kind != mkBookmark || !BookmarkExists(target, mark.Text))
        return;
    for (int n = 2;; ++n) {
        std::u16string name = mark.Text + u"_";
        for (const char c : std::to_string(n))
            name += char16_t(c);
        if (!BookmarkExists(target, name)) {
            mark.Text = name;
            return;
        }
    }
}

// A document inserted into an empty one (or over all of its text) brings its page settings and the
// format of its last section.
void TakeSectionSettings(TDoc& target, TDoc& source)
{
    if (source.Sections.empty() || target.Sections.empty())
        return;
    const int32_t mainCount = target.StoryCounts[stMain];
    const bool empty = mainCount == 1 && target.ParAt(0)->CharCount <= 1;
    bool whole = false;
    if (HasSingleRangeSelection(target)) {
        const TTextRange& range = target.Selection->GetRange(0);
        whole = range.Start.Par == 0 && range.Start.Offset == 0 && range.End.Par >= mainCount - 1;
    }
    if (!empty && !whole)
        return;
    const TSection& last = *source.Sections.back();
    auto step = std::make_unique<TFormatSectOperation>(target, false);
    for (const auto& section : target.Sections) {
        if (!section || section->FirstPar >= mainCount)
            continue;
        TFormatSectOperation::TRecord record;
        record.Format = last.SectionFormat;
        step->Sections.push_back(section.get());
        step->Records.push_back(record);
    }
    step->Redo();
    AddStep(target, std::move(step));
    const TTextRange main { { 0, 0, 0, 0 },
        { mainCount - 1, std::max(target.ParAt(mainCount - 1)->CharCount - 1, 0), 0, 0 } };
    ChangePageSettings(target, last.PageSetup, &main);
}

} // namespace

void InsertDocument(TDoc& target, TDoc& source, int32_t count, TMemory& block)
{
    const int32_t mainCount = source.StoryCounts[stMain];
    count = std::clamp(count, 0, mainCount);
    if (mainCount == 0)
        return;
    // Nothing to take when no paragraph is whole and the first holds no more than its paragraph end.
    // One character without an end (a lone picture or letter dragged away) is content.
    const TPar& first = *source.ParAt(0);
    if (count == 0
        && (first.CharCount == 0
            || (first.CharCount == 1 && ContentBeforeParEnd(first) < first.Content.Size())))
        return;
    TGuardedWork guard(target);
    // The paragraphs taken: `count` whole ones and the text of the next one.
    const int32_t taken = std::min(count + 1, mainCount);

    TakeSectionSettings(target, source);

    std::set<int32_t> used;
    for (int32_t p = 0; p < source.ParCount(); ++p)
        if (p < taken || source.StoryOfPar(p) != stMain)
            used.insert(source.ParAt(p)->StyleIndex());
    const std::map<int32_t, int32_t> styles = MatchStyles(target, source, used);

    std::set<THandle> marks;
    for (int32_t p = 0; p < source.ParCount(); ++p)
        if (p < taken || source.StoryOfPar(p) != stMain)
            HandOverObjects(target, source, *source.ParAt(p), marks);
    UpdateMarks(target);
    for (const THandle handle : marks)
        if (auto mark = TakeByHandle(source.Marks, handle)) {
            MakeBookmarkNameUnique(target, *mark);
            target.AddMark(std::move(mark));
        }
    // Every shape goes: inline ones with their characters, floating ones with their anchors.
    while (!source.Shapes.empty()) {
        std::unique_ptr<TShape> shape = std::move(source.Shapes.front());
        source.Shapes.erase(source.Shapes.begin());
        if (shape)
            AddShapeOnTop(target, std::move(shape));
    }
    MarkState(target).Built = false;

    AppendCharFormatCodes(block, DefaultCharFormat(), nullptr);
    for (int32_t p = 0; p < count; ++p) {
        const TPar& par = *source.ParAt(p);
        AppendContent(block, par, par.Content.Size(), styles);
        AppendParagraphEnd(block, TargetFormat(par, styles));
    }
    if (count < mainCount) {
        const TPar& last = *source.ParAt(count);
        AppendContent(block, last, ContentBeforeParEnd(last), styles);
    }

    // Notes and headers go into the target's stories of their kinds.
    for (const int story : { int(stFootnotes), int(stEndnotes), int(stHeadersFooters) })
        InsertStory(target, source, story, styles);
}

} // namespace vel
