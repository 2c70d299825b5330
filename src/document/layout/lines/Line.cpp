/*
 * Recycles line objects through one program-wide list and reads a line's characters back from its
 * paragraph's content. A line taken from the list belongs to its paragraph until it is released,
 * which detaches it from its layout box, resets it and keeps its table storage for the next user.
 * The engine's set-up and teardown bracket the time when paragraphs may hand lines back. Character
 * reading trusts the line's recorded stretch of content only after checking it against the line's
 * count.
 */
#include "document/layout/lines/Line.h"

#include "document/model/LayoutService.h"
#include "document/model/Par.h"
#include "services/Engine.h"
#include "services/EngineServices.h"

#include <algorithm>
#include <memory>

namespace vel {

namespace {

// Whether the pool is up: between the engine's set-up and teardown.
bool gPoolUp = false;

struct TLinePool {
    std::vector<std::unique_ptr<TLine>> free;
    TLinePool() { free.reserve(32768); }
};

TLinePool& Pool()
{
    static TLinePool pool;
    return pool;
}

void SetUpLines()
{
    gPoolUp = true;
}
// The flag goes down before the list is emptied, so a paragraph freed later does not refill it.
void TearDownLines()
{
    gPoolUp = false;
    ClearLinePool();
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::LinePool, "line pool", SetUpLines, TearDownLines);

TLineChars::TLineChars(const TLine& line)
    : first_(line.FirstChar)
{
    const TPar* par = line.Par;
    if (!par || line.CharCount < 0)
        return;
    const size_t size = par->Content.Size();
    const size_t start = size_t(std::max(line.ContentOffset, 0));
    const size_t end = start + size_t(std::max(line.ContentLength, 0));
    // One extra character is wanted for the position after the line, unless the line ends the
    // paragraph.
    const size_t wanted = size_t(line.CharCount) + (line.EndChar() < par->CharCount ? 1 : 0);
    chars_.reserve(wanted);
    if (end <= size && start <= end) {
        TContentReader reader(par->Content.Data(), size, start);
        TContentItem item;
        size_t lineChars = 0;
        while (chars_.size() < wanted && reader.Next(item)) {
            if (item.IsCode && !IsCharacterCode(item.Entry.Code))
                continue;
            // Reading may run past the stretch to fetch that extra character, so the characters
            // inside the stretch are counted apart. A count that differs from CharCount shows that
            // the stretch is out of date.
            if (item.Offset < end)
                ++lineChars;
            chars_ += item.IsCode ? CharOfCode(item.Entry.Code, item.Entry.Value) : item.Unit;
        }
        if (lineChars == size_t(line.CharCount) && chars_.size() == wanted)
            return;
    }
    // The stretch does not hold the line's characters: take them from the paragraph's text.
    chars_.clear();
    const TParText text(*par);
    for (int32_t pos = line.FirstChar; pos < par->CharCount && chars_.size() < wanted; ++pos)
        chars_ += pos >= 0 ? text[size_t(pos)] : char16_t(0);
    // Readers index the line's characters directly; a line reaching past the paragraph's end reads 0s.
    if (chars_.size() < size_t(line.CharCount))
        chars_.resize(size_t(line.CharCount), 0);
}

char16_t FirstCharOfLine(const TLine& line)
{
    const TPar& par = *line.Par;
    const size_t size = par.Content.Size();
    if (line.ContentOffset >= 0 && size_t(line.ContentOffset) < size) {
        TContentReader reader(par.Content.Data(), size, size_t(line.ContentOffset));
        TContentItem item;
        while (reader.Next(item))
            if (!item.IsCode)
                return item.Unit;
            else if (IsCharacterCode(item.Entry.Code))
                return CharOfCode(item.Entry.Code, item.Entry.Value);
    }
    return par.GetChar(line.FirstChar);
}

TLine::~TLine()
{
    if (Box)
        EngineService<ILayoutService>().DetachLineFromBox(*this);
}

void TLine::ReservePositions(int32_t remainingChars)
{
    // The capacity word and position 0 come first; the rest grows on demand.
    const size_t bytes = std::min<size_t>(size_t(std::max(remainingChars, 0)) * 4 + 8, 320);
    if (Positions.capacity() * 4 < bytes)
        Positions.reserve(bytes / 4);
}

TLine* AcquireLine()
{
    TLinePool& pool = Pool();
    if (pool.free.empty())
        return new TLine(); // owned by its paragraph from here on; handed back through ReleaseLine
    TLine* line = pool.free.back().release();
    pool.free.pop_back();
    return line;
}

void ReleaseParLine(TLine* line)
{
    // A paragraph that outlives the engine's teardown keeps its lines until the program ends.
    if (gPoolUp)
        ReleaseLine(line);
}

void ReleaseLine(TLine* line)
{
    if (!line)
        return;
    // The box must be detached before the reset below, because assigning an empty line overwrites
    // Box without telling the layout service.
    if (line->Box)
        EngineService<ILayoutService>().DetachLineFromBox(*line);
    // The tables are moved out around the reset, and clear keeps their capacity, so a recycled
    // line seldom has to allocate.
    std::vector<int32_t> positions = std::move(line->Positions);
    std::vector<int16_t> widths = std::move(line->ZoomWidths);
    positions.clear();
    widths.clear();
    *line = TLine();
    line->Positions = std::move(positions);
    line->ZoomWidths = std::move(widths);
    TLinePool& pool = Pool();
    if (pool.free.size() == pool.free.capacity())
        pool.free.reserve(pool.free.capacity() * 2);
    pool.free.emplace_back(line);
}

size_t FreeLineCount()
{
    return Pool().free.size();
}

void ClearLinePool()
{
    // Swapping with an empty vector destroys the lines and frees the list's own storage, which
    // clear would keep.
    std::vector<std::unique_ptr<TLine>>().swap(Pool().free);
    Pool().free.reserve(32768);
}

TPaginatedLineInfo::TPaginatedLineInfo(const TLine& line)
    : Box(line.Box)
    , Top(line.Top)
    , BoxSlot(line.BoxSlot)
    , Flags(line.Flags)
    , Height(line.Height)
    , LineNumber(line.LineNumber)
{
}

// Height is left alone. The flags are only added, so a placement bit already set on the line stays
// set.
void TPaginatedLineInfo::Restore(TLine& line) const
{
    line.Box = Box;
    line.BoxSlot = BoxSlot;
    line.Top = Top;
    line.LineNumber = LineNumber;
    line.Flags |= Flags & kPlacementFlagMask;
}

} // namespace vel
