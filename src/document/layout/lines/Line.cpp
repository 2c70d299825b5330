#include "document/layout/lines/Line.h"

#include "document/model/LayoutService.h"
#include "document/model/Par.h"
#include "services/Engine.h"
#include "services/EngineServices.h"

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
void TearDownLines()
{
    gPoolUp = false;
    ClearLinePool();
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::LinePool, "line pool", SetUpLines, TearDownLines);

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
    if (line->Box)
        EngineService<ILayoutService>().DetachLineFromBox(*line);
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

void TPaginatedLineInfo::Restore(TLine& line) const
{
    line.Box = Box;
    line.BoxSlot = BoxSlot;
    line.Top = Top;
    line.LineNumber = LineNumber;
    line.Flags |= Flags & kPlacementFlagMask;
}

} // namespace vel
