/*
 * Writes a tree of nodes as hyper-box markup and applies clicks and keys to it. The markup, the
 * row lookup and the key handling walk the children in the same order, parent before children and
 * skipping collapsed branches, so a row number means the same node in each of them. Link ids carry
 * a node's data out through the markup and come back in ApplyTreeClick. The selection is the
 * caller's variable, negative for none; the two Apply functions change it and the collapsed flags,
 * and their result tells whether the markup has to be written again.
 */
#include "commands/controls/TreeMarkup.h"

#include "commands/controls/HyperText.h"

#include <algorithm>

namespace vel {

namespace {

std::u16string TreeMarkupDecimal(int64_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string ColorCode(char16_t code, TColor color)
{
    return code + TreeMarkupDecimal(int64_t(color & 0xFFFFFF)) + code;
}

// The node itself does not count, so the selected row is not bold. Collapsed branches are searched
// too, which keeps the ancestors of a hidden selection bold.
bool HasDescendant(const TTreeNode& node, int32_t data)
{
    for (const auto& child : node.children)
        if (child->data == data || HasDescendant(*child, data))
            return true;
    return false;
}

void WriteRows(
    const TTreeNode& node, int depth, int32_t selected, const TTreeColors& colors, std::u16string& out)
{
    for (const auto& child : node.children) {
        const bool isSelected = child->data == selected;
        // The colours open before the indentation and are set back before the row break, so the
        // highlight covers the whole row and does not run into the next one.
        if (isSelected)
            out += ColorCode(hb::kTextColor, colors.highlightText)
                + ColorCode(hb::kBackColor, colors.highlight);
        for (int i = 0; i < depth; ++i)
            out += std::u16string(u" ") + hb::kStub + u" ";
        out += u" ";
        // The complement keeps the icon's id apart from the text's even for data 0: its icon gets
        // -1, and the icon of data 5 gets -6.
        if (!child->children.empty())
            out += MakeHyperBoxLink(
                ~child->data, std::u16string(1, child->collapsed ? hb::kExpand : hb::kCollapse));
        else
            out += hb::kStub;
        out += u" ";
        const bool bold = selected >= 0 && HasDescendant(*child, selected);
        const std::u16string label = bold ? hb::kBold + child->text + hb::kBold : child->text;
        out += MakeHyperBoxLink(child->data, label);
        if (isSelected)
            out += ColorCode(hb::kTextColor, colors.text) + ColorCode(hb::kBackColor, colors.background);
        out += hb::kBreak;
        if (!child->collapsed)
            WriteRows(*child, depth + 1, selected, colors, out);
    }
}

// Adds one to row for each shown node passed before the match. For A with children B and C,
// followed by D, looking for C passes A and B and gives 2. Without a match, row ends as the number
// of shown rows.
bool RowOf(const TTreeNode& node, int32_t data, int32_t& row)
{
    for (const auto& child : node.children) {
        if (child->data == data)
            return true;
        ++row;
        if (!child->collapsed && RowOf(*child, data, row))
            return true;
    }
    return false;
}

void CollectShown(TTreeNode& node, std::vector<TTreeNode*>& out)
{
    for (const auto& child : node.children) {
        out.push_back(child.get());
        if (!child->collapsed)
            CollectShown(*child, out);
    }
}

} // namespace

TTreeNode& TTreeNode::Add(std::u16string nodeText, int32_t nodeData)
{
    auto child = std::make_unique<TTreeNode>();
    child->parent = this;
    child->text = std::move(nodeText);
    child->data = nodeData;
    children.push_back(std::move(child));
    return *children.back();
}

// With duplicate data this returns the last match among siblings, while RowOf stops at the first,
// so data should be unique within a tree.
TTreeNode* TTreeNode::FindByData(int32_t nodeData)
{
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->data == nodeData)
            return it->get();
        if (TTreeNode* found = (*it)->FindByData(nodeData))
            return found;
    }
    return nullptr;
}

void TTreeNode::ExpandAncestors()
{
    for (TTreeNode* node = parent; node; node = node->parent)
        node->collapsed = false;
}

bool TTreeNode::Shown() const
{
    // The loop ends before the root, whose own flag is ignored here just as WriteRows ignores it.
    for (const TTreeNode* node = parent; node && node->parent; node = node->parent)
        if (node->collapsed)
            return false;
    return true;
}

std::u16string TreeMarkup(const TTreeNode& root, int32_t selected, const TTreeColors& colors)
{
    std::u16string out;
    WriteRows(root, 0, selected, colors, out);
    return out;
}

int32_t TreeRowOf(const TTreeNode& root, int32_t data)
{
    int32_t row = 0;
    return RowOf(root, data, row) ? row : -1;
}

int32_t TreeRowCount(const TTreeNode& root)
{
    int32_t row = 0;
    // Data is never negative, so -1 matches no node and the walk counts every shown row.
    RowOf(root, -1, row);
    return row;
}

TTreeClickResult ApplyTreeClick(TTreeNode& root, int32_t& selected, int32_t linkId)
{
    TTreeClickResult result;
    if (linkId < 0) {
        TTreeNode* node = root.FindByData(~linkId);
        if (!node)
            return result;
        node->collapsed = !node->collapsed;
        result.toggled = true;
        // Looked up after the flag has flipped, so Shown sees the tree as it will be drawn.
        const TTreeNode* current = selected >= 0 ? root.FindByData(selected) : nullptr;
        if (current && !current->Shown()) {
            selected = node->data;
            result.selectionChanged = true;
        }
        return result;
    }
    if (linkId != selected && root.FindByData(linkId)) {
        selected = linkId;
        result.selectionChanged = true;
    }
    return result;
}

TTreeClickResult ApplyTreeKey(TTreeNode& root, int32_t& selected, TTreeKey key, int pageRows)
{
    TTreeClickResult result;
    std::vector<TTreeNode*> shown;
    CollectShown(root, shown);
    if (shown.empty())
        return result;
    const int last = int(shown.size()) - 1;
    int row = -1;
    // A selection hidden in a collapsed branch is not in the list, so row stays -1 and the key
    // acts as if nothing were selected.
    for (int i = 0; i <= last && selected >= 0; ++i)
        if (shown[size_t(i)]->data == selected)
            row = i;
    TTreeNode* node = row >= 0 ? shown[size_t(row)] : nullptr;
    int target = row;
    // A page moves one row less than fits, so one row of the old view stays in sight: 10 rows move
    // by 9. The lower bound keeps the keys working in a tiny panel.
    const int page = std::max(1, pageRows - 1);
    switch (key) {
    case tkUp:
        target = row < 0 ? 0 : std::max(0, row - 1);
        break;
    case tkDown:
        target = row < 0 ? 0 : std::min(last, row + 1);
        break;
    case tkPageUp:
        target = row < 0 ? 0 : std::max(0, row - page);
        break;
    case tkPageDown:
        target = row < 0 ? 0 : std::min(last, row + page);
        break;
    case tkHome:
        target = 0;
        break;
    case tkEnd:
        target = last;
        break;
    // Left and Right set the selection or the flag themselves and leave target equal to row when
    // there is a node, so the common move at the end does not act a second time.
    case tkLeft:
        if (!node) {
            target = 0;
        } else if (!node->children.empty() && !node->collapsed) {
            node->collapsed = true;
            result.toggled = true;
        } else if (node->parent && node->parent != &root) {
            selected = node->parent->data;
            result.selectionChanged = true;
        }
        break;
    case tkRight:
        if (!node) {
            target = 0;
        } else if (!node->children.empty() && node->collapsed) {
            node->collapsed = false;
            result.toggled = true;
        } else if (!node->children.empty()) {
            selected = node->children.front()->data;
            result.selectionChanged = true;
        }
        break;
    }
    // Up on the first row or Down on the last leaves target at row, and no change is reported.
    if (target != row && target >= 0) {
        selected = shown[size_t(target)]->data;
        result.selectionChanged = true;
    }
    return result;
}

} // namespace vel
