#include "commands/controls/TreeMarkup.h"
#include "commands/controls/HyperText.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Chapter 1 (1) with sections 1.1 (2) and 1.2 (3, with 1.2.1 (4)); Chapter 2 (5).
class TreeMarkupTest : public testing::Test {
protected:
    void SetUp() override
    {
        TTreeNode& one = root.Add(u"Chapter 1", 1);
        one.Add(u"1.1", 2);
        one.Add(u"1.2", 3).Add(u"1.2.1", 4);
        root.Add(u"Chapter 2", 5);
    }
    // The links of the markup as (id, visible text without codes).
    std::vector<std::pair<int32_t, std::u16string>> Links(int32_t selected) const
    {
        const std::u16string text = TreeMarkup(root, selected, {});
        std::vector<std::pair<int32_t, std::u16string>> out;
        for (const THyperBoxHLink& link : CollectHyperLinks(text)) {
            std::u16string visible;
            bool hidden = false;
            for (int32_t i = link.start + 1; i < link.end; ++i) {
                const char16_t c = text[size_t(i)];
                if (c == hb::kIdStart)
                    hidden = true;
                else if (c == hb::kIdEnd)
                    hidden = false;
                else if (!hidden && c >= 32)
                    visible += c;
                else if (!hidden && (c == hb::kCollapse || c == hb::kExpand))
                    visible += c == hb::kCollapse ? u'-' : u'+';
            }
            out.emplace_back(link.id, visible);
        }
        return out;
    }
    TTreeNode root;
};

TEST_F(TreeMarkupTest, RowsShowIconsLinksAndBoldAncestors)
{
    const auto links = Links(4);
    const std::vector<std::pair<int32_t, std::u16string>> expected { { ~1, u"-" }, { 1, u"Chapter 1" },
        { 2, u"1.1" }, { ~3, u"-" }, { 3, u"1.2" }, { 4, u"1.2.1" }, { 5, u"Chapter 2" } };
    EXPECT_EQ(links, expected);
    const std::u16string text = TreeMarkup(root, 4, {});
    // The ancestors of the selected node are bold, the node itself is not.
    EXPECT_NE(text.find(std::u16string(1, hb::kBold) + u"Chapter 1" + hb::kBold), std::u16string::npos);
    EXPECT_NE(text.find(std::u16string(1, hb::kBold) + u"1.2" + hb::kBold), std::u16string::npos);
    EXPECT_EQ(text.find(std::u16string(1, hb::kBold) + u"1.2.1"), std::u16string::npos);
    EXPECT_EQ(TreeRowCount(root), 5);
    EXPECT_EQ(TreeRowOf(root, 4), 3);
}

TEST_F(TreeMarkupTest, CollapsingTheParentOfTheSelectedNodeSelectsTheParent)
{
    int32_t selected = 4;
    const TTreeClickResult result = ApplyTreeClick(root, selected, ~3);
    EXPECT_TRUE(result.toggled);
    EXPECT_TRUE(result.selectionChanged);
    EXPECT_EQ(selected, 3);
    EXPECT_EQ(TreeRowOf(root, 4), -1);
    EXPECT_EQ(Links(selected)[3].second, u"+");
    // Expanding again keeps the selection.
    EXPECT_FALSE(ApplyTreeClick(root, selected, ~3).selectionChanged);
    EXPECT_EQ(TreeRowOf(root, 4), 3);
    // A text link selects; the same one again changes nothing.
    EXPECT_TRUE(ApplyTreeClick(root, selected, 5).selectionChanged);
    EXPECT_FALSE(ApplyTreeClick(root, selected, 5).selectionChanged);
    // A collapse elsewhere leaves a shown selection alone.
    EXPECT_FALSE(ApplyTreeClick(root, selected, ~1).selectionChanged);
    EXPECT_EQ(selected, 5);
}

TEST_F(TreeMarkupTest, FindByDataSearchesLastChildFirstAndExpandsAncestors)
{
    root.children[0]->collapsed = true;
    root.children[0]->children[1]->collapsed = true;
    TTreeNode* deep = root.FindByData(4);
    ASSERT_NE(deep, nullptr);
    EXPECT_FALSE(deep->Shown());
    deep->ExpandAncestors();
    EXPECT_TRUE(deep->Shown());
    EXPECT_EQ(root.FindByData(99), nullptr);
}

TEST_F(TreeMarkupTest, KeysMoveAmongTheShownRowsAndFoldAndUnfold)
{
    // Rows as shown: Chapter 1 (1), 1.1 (2), 1.2 (3), 1.2.1 (4), Chapter 2 (5).
    struct TCase {
        int32_t from;
        TTreeKey key;
        int32_t to;
        bool toggled;
    };
    const TCase cases[] = {
        { -1, tkDown, 1, false }, // no selection: the first row
        { -1, tkEnd, 5, false },
        { 1, tkUp, 1, false }, // stays on the first row
        { 2, tkDown, 3, false },
        { 4, tkDown, 5, false }, // out of a nested node to the next chapter
        { 5, tkDown, 5, false },
        { 5, tkUp, 4, false },
        { 1, tkPageDown, 4, false }, // a page of four rows moves three
        { 5, tkPageUp, 2, false },
        { 4, tkHome, 1, false },
        { 4, tkLeft, 3, false }, // a leaf goes to its parent
        { 3, tkLeft, 3, true }, // an open node closes
        { 3, tkRight, 4, false }, // an open node goes to its first child
        { 1, tkLeft, 1, true },
        { 5, tkLeft, 5, false }, // a top leaf has nowhere to go
        { 5, tkRight, 5, false },
    };
    for (const TCase& c : cases) {
        TTreeNode tree;
        TTreeNode& one = tree.Add(u"Chapter 1", 1);
        one.Add(u"1.1", 2);
        one.Add(u"1.2", 3).Add(u"1.2.1", 4);
        tree.Add(u"Chapter 2", 5);
        int32_t selected = c.from;
        const TTreeClickResult result = ApplyTreeKey(tree, selected, c.key, 4);
        EXPECT_EQ(selected, c.to) << c.from << " key " << int(c.key);
        EXPECT_EQ(result.toggled, c.toggled) << c.from << " key " << int(c.key);
        EXPECT_EQ(result.selectionChanged, c.from != c.to) << c.from << " key " << int(c.key);
    }
    // A closed node opens with Right, and Down then goes into it; collapsed rows are skipped.
    int32_t selected = 1;
    root.children[0]->collapsed = true;
    EXPECT_EQ((ApplyTreeKey(root, selected, tkDown, 4), selected), 5);
    selected = 1;
    EXPECT_TRUE(ApplyTreeKey(root, selected, tkRight, 4).toggled);
    EXPECT_EQ((ApplyTreeKey(root, selected, tkDown, 4), selected), 2);
    // An empty tree does nothing.
    TTreeNode empty;
    selected = -1;
    EXPECT_FALSE(ApplyTreeKey(empty, selected, tkDown, 4).selectionChanged);
    EXPECT_EQ(selected, -1);
}

} // namespace
} // namespace vel
