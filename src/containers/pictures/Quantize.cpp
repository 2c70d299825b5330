/*
 * Turns a bitmap into an 8-bit indexed one, trying two ways in turn. It first gathers the distinct
 * colours directly, and when they fit the limit the pixels map to them without loss. Otherwise the
 * whole bitmap goes through an octree: Add sorts the pixels in, Reduce folds branches, Assign
 * hands out palette entries, and IndexOf walks the tree again for the pixels. The calls depend on
 * that order, because they share the nodes and the indexes exist only after Assign. Alpha plays no
 * part in either way.
 */
#include "containers/pictures/Quantize.h"

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

namespace vel {

namespace {

// An octree over the colour bits, most significant first. Leaves sum their colours; reducing folds
// the children of the deepest, least populated node into it until few enough leaves remain.
class TOctree {
public:
    // One bit each of red, green and blue picks the child at a level. Red 0x80, green 0 and blue
    // 0xFF give 4 + 0 + 1 = 5 at the root, then 1 at the next level, where the red bit is 0.
    // Before any reduction a path ends at level 8, so a leaf there stands for exactly one colour.
    void Add(uint32_t c)
    {
        TNode* node = &root_;
        for (int level = 0; level < 8; ++level) {
            if (node->leaf)
                break;
            const int shift = 7 - level;
            const int index = (((ArgbR(c) >> shift) & 1) << 2) | (((ArgbG(c) >> shift) & 1) << 1)
                | ((ArgbB(c) >> shift) & 1);
            if (!node->children[index]) {
                node->children[index] = std::make_unique<TNode>();
                node->children[index]->level = level + 1;
                if (level + 1 == 8) {
                    node->children[index]->leaf = true;
                    ++leaves_;
                } else {
                    levels_[level + 1].push_back(node->children[index].get());
                }
            }
            node = node->children[index].get();
        }
        node->count++;
        node->r += ArgbR(c);
        node->g += ArgbG(c);
        node->b += ArgbB(c);
    }

    void Reduce(int maxLeaves)
    {
        // Working upwards matters: a level is reached only after the nodes below it have become
        // leaves, so a child counts as one leaf. Folding destroys nodes that the deeper list still
        // points to, which holds up because the loop does not return to that list; Reduce must
        // therefore run once per tree.
        for (int level = 7; level >= 1 && leaves_ > maxLeaves; --level) {
            auto& nodes = levels_[level];
            // Least populated subtrees are folded first, so the colours that cover most pixels stay.
            std::vector<std::pair<uint64_t, TNode*>> order;
            for (TNode* n : nodes)
                order.emplace_back(Population(n), n);
            // Ties stay in the order the nodes were created, so the same bitmap gives the same
            // palette.
            std::stable_sort(
                order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& [pop, n] : order) {
                if (leaves_ <= maxLeaves)
                    break;
                if (n->leaf)
                    continue;
                int folded = 0;
                for (auto& child : n->children) {
                    if (!child)
                        continue;
                    Fold(n, child.get());
                    child.reset();
                    ++folded;
                }
                n->leaf = true;
                // The folded children disappear and their parent becomes a leaf, so five children
                // lower the count by four and a single child leaves it unchanged.
                leaves_ -= folded - 1;
            }
        }
    }

    // Gives every leaf a palette index and fills the palette.
    void Assign(std::vector<TRgb>& palette) { AssignNode(&root_, palette); }

    uint8_t IndexOf(uint32_t c) const
    {
        const TNode* node = &root_;
        for (int level = 0; level < 8 && !node->leaf; ++level) {
            const int shift = 7 - level;
            const int index = (((ArgbR(c) >> shift) & 1) << 2) | (((ArgbG(c) >> shift) & 1) << 1)
                | ((ArgbB(c) >> shift) & 1);
            if (!node->children[index])
                break;
            node = node->children[index].get();
        }
        return node->paletteIndex;
    }

private:
    struct TNode {
        std::array<std::unique_ptr<TNode>, 8> children;
        uint64_t count = 0, r = 0, g = 0, b = 0;
        int level = 0;
        bool leaf = false;
        uint8_t paletteIndex = 0;
    };

    static uint64_t Population(const TNode* n)
    {
        uint64_t total = n->count;
        for (const auto& child : n->children)
            if (child)
                total += Population(child.get());
        return total;
    }

    static void Fold(TNode* into, TNode* from)
    {
        for (auto& child : from->children)
            if (child)
                Fold(into, child.get());
        into->count += from->count;
        into->r += from->r;
        into->g += from->g;
        into->b += from->b;
    }

    void AssignNode(TNode* n, std::vector<TRgb>& palette)
    {
        if (n->leaf || n->count) {
            n->paletteIndex = uint8_t(palette.size());
            // The entry is the truncated mean of the node's pixels: reds 10 and 13 give 23 / 2 =
            // 11. The minimum of 1 prevents a division by zero.
            const uint64_t count = std::max<uint64_t>(n->count, 1);
            palette.push_back({ uint8_t(n->r / count), uint8_t(n->g / count), uint8_t(n->b / count) });
        }
        for (auto& child : n->children) {
            if (!child)
                continue;
            AssignNode(child.get(), palette);
            // An inner node folded into a leaf has no children left; an inner node keeps the index of
            // its first leaf for colours that stop at it.
            if (!n->leaf && !n->count)
                n->paletteIndex = child->paletteIndex;
        }
    }

    TNode root_;
    int leaves_ = 0;
    std::array<std::vector<TNode*>, 9> levels_;
};

} // namespace

TRaster ReduceToPalette(const TRaster& source, int maxColors)
{
    maxColors = std::clamp(maxColors, 2, 256);
    TRaster out;
    if (source.Empty())
        return out;
    out.Allocate(source.Width(), source.Height(), TPixelFormat::Indexed8);

    std::unordered_map<uint32_t, uint8_t> exact;
    bool fits = true;
    for (int32_t y = 0; y < source.Height() && fits; ++y) {
        for (int32_t x = 0; x < source.Width(); ++x) {
            const uint32_t c = source.ColorAt(x, y) & 0xFFFFFFu;
            if (exact.count(c))
                continue;
            // One new colour beyond the limit ends the search. With maxColors at 256 the indexes
            // run from 0 to 255 and still fit a byte.
            if (static_cast<int>(exact.size()) == maxColors) {
                fits = false;
                break;
            }
            const uint8_t index = uint8_t(exact.size());
            exact.emplace(c, index);
            out.Palette().push_back({ ArgbR(c), ArgbG(c), ArgbB(c) });
        }
    }
    if (fits) {
        for (int32_t y = 0; y < source.Height(); ++y)
            for (int32_t x = 0; x < source.Width(); ++x)
                out.Row(y)[x] = exact[source.ColorAt(x, y) & 0xFFFFFFu];
        return out;
    }

    TOctree tree;
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x)
            tree.Add(source.ColorAt(x, y));
    tree.Reduce(maxColors);
    // The search for exact colours left maxColors entries here; they must go, since AssignNode
    // numbers its entries from the palette's current size.
    out.Palette().clear();
    tree.Assign(out.Palette());
    for (int32_t y = 0; y < source.Height(); ++y)
        for (int32_t x = 0; x < source.Width(); ++x)
            out.Row(y)[x] = tree.IndexOf(source.ColorAt(x, y));
    return out;
}

} // namespace vel
