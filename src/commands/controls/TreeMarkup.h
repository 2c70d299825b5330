// The tree of the side panels, without a window: nodes with text and data, and the hyper-box markup
// that shows the visible ones, one row each: indentation, a collapse or expand icon for a node with
// children, and the text as a link. A node's link id is its data; its icon's id is the complement of
// the data, so a negative id toggles and a positive one selects.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

struct TTreeNode {
    TTreeNode* parent = nullptr;
    std::u16string text;
    bool collapsed = false;
    int32_t data = 0; // identifies the node's object; never negative
    std::vector<std::unique_ptr<TTreeNode>> children;

    TTreeNode& Add(std::u16string nodeText, int32_t nodeData);
    // Depth first among the descendants, last child first.
    TTreeNode* FindByData(int32_t nodeData);
    void ExpandAncestors();
    // Shown: every ancestor below the root is expanded.
    bool Shown() const;
};

struct TTreeColors {
    TColor text = 0;
    TColor background = RGBColor(255, 255, 255);
    TColor highlightText = RGBColor(255, 255, 255);
    TColor highlight = RGBColor(0x00, 0x78, 0xD7);
};

// The markup of the root's visible descendants (the root itself is not shown). The selected node
// is drawn in the highlight colours; its ancestors are bold.
std::u16string TreeMarkup(const TTreeNode& root, int32_t selected, const TTreeColors& colors);
// The row of the node among the shown rows; -1 when it is not shown or absent.
int32_t TreeRowOf(const TTreeNode& root, int32_t data);
int32_t TreeRowCount(const TTreeNode& root);

// What a click on a link of the tree did.
struct TTreeClickResult {
    bool toggled = false;
    bool selectionChanged = false;
};
// A negative id toggles the node whose data is its complement (selecting it when the selected node
// is hidden by the collapse); a positive id selects its node.
TTreeClickResult ApplyTreeClick(TTreeNode& root, int32_t& selected, int32_t linkId);

// The keys that move through the tree.
enum TTreeKey : uint8_t { tkUp, tkDown, tkPageUp, tkPageDown, tkHome, tkEnd, tkLeft, tkRight };
// What a key does: Up, Down, Page Up and Page Down (by `pageRows`), Home and End move the selection
// among the shown rows (without a selection they select the first row, End the last); Right expands
// a collapsed node and moves into an expanded one; Left collapses an expanded node and otherwise
// moves to the parent.
TTreeClickResult ApplyTreeKey(TTreeNode& root, int32_t& selected, TTreeKey key, int pageRows);

} // namespace vel
