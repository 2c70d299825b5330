// Tracing a wrap polygon around the content of a picture.
#include "document/pictures/DocGraphic.h"
#include "document/pictures/ShapeProps.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

namespace vel {

namespace {

struct TCellGrid {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> cells; // 1 content, 0 empty
    bool Content(int32_t x, int32_t y) const { return cells[size_t(y) * size_t(w) + size_t(x)] != 0; }
};

// Cells of 2 x 2 pixels; a cell is content when the average of red + green + blue over a window of
// about n pixels around it is below 744 (anything visibly darker than white).
TCellGrid ClassifyCells(const TRaster& bitmap, int32_t n)
{
    const int32_t bw = bitmap.Width(), bh = bitmap.Height();
    std::vector<int64_t> sum(size_t(bw + 1) * size_t(bh + 1), 0);
    auto at = [&](int32_t x, int32_t y) -> int64_t& { return sum[size_t(y) * size_t(bw + 1) + size_t(x)]; };
    for (int32_t y = 0; y < bh; ++y)
        for (int32_t x = 0; x < bw; ++x) {
            const uint32_t c = bitmap.ColorAt(x, y);
            at(x + 1, y + 1) = ArgbR(c) + ArgbG(c) + ArgbB(c) + at(x, y + 1) + at(x + 1, y) - at(x, y);
        }
    TCellGrid grid;
    grid.w = (bw + 1) / 2;
    grid.h = (bh + 1) / 2;
    grid.cells.assign(size_t(grid.w) * size_t(grid.h), 0);
    for (int32_t cy = 0; cy < grid.h; ++cy)
        for (int32_t cx = 0; cx < grid.w; ++cx) {
            const int32_t x0 = std::clamp(2 * cx - n / 2, 0, bw), x1 = std::clamp(2 * cx + n / 2 + 2, 0, bw);
            const int32_t y0 = std::clamp(2 * cy - n / 2, 0, bh), y1 = std::clamp(2 * cy + n / 2 + 2, 0, bh);
            const int64_t count = int64_t(x1 - x0) * (y1 - y0);
            if (count <= 0)
                continue;
            const int64_t total = at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0);
            grid.cells[size_t(cy) * size_t(grid.w) + size_t(cx)] = total / count < 744;
        }
    return grid;
}

// The outline is traced on a picture no larger than this on its longer side: the polygon is kept in
// 1/21600ths of the picture and simplified within a few cells anyway, so more pixels only cost time
// and memory (a metafile drawn at its full 4,000 pixels and its running sums took 200 MB).
constexpr int32_t kOutlineSide = 512;

using TVertex = std::pair<int32_t, int32_t>;

double SegmentDistance(const TVertex& p, const TVertex& a, const TVertex& b)
{
    const double dx = b.first - a.first, dy = b.second - a.second;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.first - a.first) * dx + (p.second - a.second) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.first - (a.first + t * dx), p.second - (a.second + t * dy));
}

void DouglasPeucker(
    const std::vector<TVertex>& pts, size_t first, size_t last, double tolerance, std::vector<bool>& keep)
{
    if (last <= first + 1)
        return;
    double worst = -1;
    size_t index = first;
    for (size_t i = first + 1; i < last; ++i) {
        const double d = SegmentDistance(pts[i], pts[first], pts[last]);
        if (d > worst) {
            worst = d;
            index = i;
        }
    }
    if (worst > tolerance) {
        keep[index] = true;
        DouglasPeucker(pts, first, index, tolerance, keep);
        DouglasPeucker(pts, index, last, tolerance, keep);
    }
}

// Removes vertices equal to their neighbour and spikes (a vertex whose two neighbours coincide).
void RemoveDuplicatesAndSpikes(std::vector<TVertex>& poly)
{
    bool changed = true;
    while (changed && poly.size() >= 3) {
        changed = false;
        for (size_t i = 0; i < poly.size() && poly.size() >= 3; ++i) {
            const size_t prev = (i + poly.size() - 1) % poly.size(), next = (i + 1) % poly.size();
            if (poly[i] == poly[next] || poly[prev] == poly[next]) {
                poly.erase(poly.begin() + long(i));
                changed = true;
                break;
            }
        }
    }
}

} // namespace

std::vector<std::pair<int32_t, int32_t>> TDocGraphic::ComputeWrapPolygon()
{
    const TRaster bitmap = CreateBitmap(kOutlineSide);
    std::vector<TPolygonPoint> result = DefaultWrapPolygon();
    if (bitmap.Empty()) {
        if (IsPictureMemoryHigh())
            SetUnloaded(true);
        return result;
    }
    const int32_t n = std::min(8, std::max(2, (bitmap.Width() + bitmap.Height()) / 200));
    const TCellGrid grid = ClassifyCells(bitmap, n);
    const int32_t W = grid.w, H = grid.h;

    // The outline shrinks onto the content from outside: every empty cell reachable from the border
    // through empty cells is taken away.
    std::vector<uint8_t> outside(grid.cells.size(), 0);
    std::deque<std::pair<int32_t, int32_t>> queue;
    auto visit = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= W || y >= H)
            return;
        const size_t i = size_t(y) * size_t(W) + size_t(x);
        if (outside[i] || grid.cells[i])
            return;
        outside[i] = 1;
        queue.emplace_back(x, y);
    };
    for (int32_t x = 0; x < W; ++x) {
        visit(x, 0);
        visit(x, H - 1);
    }
    for (int32_t y = 0; y < H; ++y) {
        visit(0, y);
        visit(W - 1, y);
    }
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        visit(x + 1, y);
        visit(x - 1, y);
        visit(x, y + 1);
        visit(x, y - 1);
    }
    auto inside = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < W && y < H && !outside[size_t(y) * size_t(W) + size_t(x)];
    };

    // The boundary of what is left, as directed unit edges between cell corners (inside on the right).
    std::multimap<TVertex, TVertex> edges;
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            if (!inside(x, y))
                continue;
            if (!inside(x, y - 1))
                edges.emplace(TVertex { x, y }, TVertex { x + 1, y });
            if (!inside(x + 1, y))
                edges.emplace(TVertex { x + 1, y }, TVertex { x + 1, y + 1 });
            if (!inside(x, y + 1))
                edges.emplace(TVertex { x + 1, y + 1 }, TVertex { x, y + 1 });
            if (!inside(x - 1, y))
                edges.emplace(TVertex { x, y + 1 }, TVertex { x, y });
        }
    if (edges.empty()) {
        if (IsPictureMemoryHigh())
            SetUnloaded(true);
        return result; // an all-white picture keeps the default square
    }
    // Walk the outline from its top-left corner until it closes.
    std::vector<TVertex> poly;
    TVertex start = edges.begin()->first;
    TVertex current = start;
    const size_t edgeCount = edges.size();
    for (size_t guard = 0; guard <= edgeCount; ++guard) {
        poly.push_back(current);
        auto it = edges.find(current);
        if (it == edges.end())
            break;
        const TVertex next = it->second;
        edges.erase(it);
        current = next;
        if (current == start)
            break;
    }
    // Straight runs collapse to their ends, then the outline is simplified within n cells.
    RemoveDuplicatesAndSpikes(poly);
    if (poly.size() >= 3) {
        size_t far = 0;
        double farthest = -1;
        for (size_t i = 1; i < poly.size(); ++i) {
            const double d = std::hypot(poly[i].first - poly[0].first, poly[i].second - poly[0].second);
            if (d > farthest) {
                farthest = d;
                far = i;
            }
        }
        std::vector<TVertex> closed = poly;
        closed.push_back(poly[0]);
        std::vector<bool> keep(closed.size(), false);
        keep[0] = keep[far] = keep.back() = true;
        DouglasPeucker(closed, 0, far, n, keep);
        DouglasPeucker(closed, far, closed.size() - 1, n, keep);
        std::vector<TVertex> simplified;
        for (size_t i = 0; i + 1 < closed.size(); ++i)
            if (keep[i])
                simplified.push_back(closed[i]);
        poly = std::move(simplified);
        RemoveDuplicatesAndSpikes(poly);
    }
    if (poly.size() > 2) {
        result.clear();
        for (const auto& [x, y] : poly)
            result.emplace_back(std::clamp(int32_t(int64_t(x) * 21600 / W), 0, 21600),
                std::clamp(int32_t(int64_t(y) * 21600 / H), 0, 21600));
    }
    if (IsPictureMemoryHigh())
        SetUnloaded(true);
    return result;
}

} // namespace vel
