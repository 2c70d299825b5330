// The Bookmarks and Index panels without windows: their rows of documents read through the load
// method, the row a panel highlights, type-ahead, the row left after a deletion, and the panels'
// commands run by the command manager with a panel that answers as a user would.
#include "commands/LoadedDocCommandTest.h"
#include "commands/panels/MarkPanelHandlers.h"
#include "document/fields/Field.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkPanelRows.h"
#include "platform/TextConv.h"
#include "services/settings/ConfigMan.h"
#include "support/IndexEntryDocs.h"

#include <optional>

namespace vel::test {
namespace {

// Three bookmarks out of name order, one of them a point, and a hyperlink to "gamma".
const char* const kBookmarksRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 "
                                  "{\\*\\bkmkstart gamma}First{\\*\\bkmkend gamma} words\\par "
                                  "Second {\\*\\bkmkstart alpha}{\\*\\bkmkend alpha}line\\par "
                                  "{\\*\\bkmkstart Beta}Third{\\*\\bkmkend Beta} line "
                                  "{\\field{\\*\\fldinst HYPERLINK \\\\l \"gamma\"}{\\fldrslt link}}\\par}";

const char* const kEntriesRtf = kIndexEntriesRtf;

std::vector<std::string> Texts(const TMarkRows& rows)
{
    std::vector<std::string> texts;
    for (const TMarkRow& row : rows)
        texts.push_back(Utf16ToUtf8(row.Text));
    return texts;
}

// A panel that shows the rows of the active document as the real one does, with chosen rows and the
// answers of its prompts set by the test.
template <typename TPanel> class TFakeMarkPanel : public TPanel {
public:
    bool Exists() const override { return true; }
    TField* Highlighted() const override
    {
        return current >= 0 && size_t(current) < rows.size() ? rows[size_t(current)].Mark : nullptr;
    }
    std::vector<TField*> Chosen() const override
    {
        if (!chosen.empty())
            return chosen;
        if (TField* mark = Highlighted())
            return { mark };
        return {};
    }
    int CurrentRow() const override { return current; }
    void Refresh() override { ++refreshes; }

    TMarkRows rows;
    int current = -1;
    std::vector<TField*> chosen;
    int refreshes = 0;
};

class TFakeBookmarkPanel final : public TFakeMarkPanel<IBookmarkPanel> {
public:
    std::optional<std::u16string> AskNewBookmarkName(
        const std::u16string& name, const std::function<bool(const std::u16string&)>& valid) override
    {
        asked.push_back(name);
        if (answer && !valid(*answer))
            return std::nullopt;
        return answer;
    }
    std::optional<std::u16string> answer;
    std::vector<std::u16string> asked;
};

class TFakeIndexPanel final : public TFakeMarkPanel<IIndexPanel> {
public:
    std::optional<std::u16string> AskIndexEntry(TDoc&, const std::u16string& instruction) override
    {
        asked.push_back(instruction);
        return answer;
    }
    std::optional<std::u16string> answer;
    std::vector<std::u16string> asked;
};

class TFakeBoard final : public IBoardPanels {
public:
    bool IsShown(int panel) const override { return panel == shown; }
    void Show(int panel) override { shown = panel; }
    void Refresh(int) override { }
    int shown = -1;
};

class MarkPanelTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        GetConfigMan().General().flags &= ~(0x20000 | 0x40000);
    }
};

TEST_F(MarkPanelTest, BookmarkRowsByLocationAndByNameFollowTheSettings)
{
    LoadRtf(kBookmarksRtf);
    EXPECT_EQ(
        Texts(BookmarkPanelRows(*loaded, false)), (std::vector<std::string> { "gamma", "alpha", "Beta" }));
    // By name as the characters' codes order them.
    EXPECT_EQ(
        Texts(BookmarkPanelRows(*loaded, true)), (std::vector<std::string> { "Beta", "alpha", "gamma" }));
    GetConfigMan().General().flags |= 0x20000;
    EXPECT_TRUE(BookmarkPanelByName());
}

TEST_F(MarkPanelTest, TheBookmarkAtTheCaretIsTheLastOneStartingBeforeIt)
{
    LoadRtf(kBookmarksRtf);
    const TMarkRows rows = BookmarkPanelRows(*loaded, true);
    CaretAt(1, 3);
    EXPECT_EQ(Utf16ToUtf8(BookmarkAtCaret(*loaded)->Text), "gamma");
    CaretAt(2, 1);
    EXPECT_EQ(Utf16ToUtf8(BookmarkAtCaret(*loaded)->Text), "Beta");
    EXPECT_EQ(RowOfMark(rows, BookmarkAtCaret(*loaded)), 0);
}

TEST_F(MarkPanelTest, TypeAheadGoesOnWhileARowMatchesAndStartsAgainOtherwise)
{
    LoadRtf(kBookmarksRtf);
    const TMarkRows rows = BookmarkPanelRows(*loaded, true); // Beta, alpha, gamma
    TTypeAhead next = TypeAheadRow(rows, u"", u"b", 1);
    EXPECT_EQ(next.Row, 0) << "case does not matter";
    EXPECT_EQ(Utf16ToUtf8(next.Typed), "b");
    next = TypeAheadRow(rows, u"b", u"e", 0);
    EXPECT_EQ(next.Row, -1) << "the current row matches already";
    EXPECT_EQ(Utf16ToUtf8(next.Typed), "be");
    next = TypeAheadRow(rows, u"be", u"g", 0);
    EXPECT_EQ(next.Row, 2);
    EXPECT_EQ(Utf16ToUtf8(next.Typed), "g");
    next = TypeAheadRow(rows, u"g", u"z", 2);
    EXPECT_EQ(next.Row, -1);
    EXPECT_EQ(Utf16ToUtf8(next.Typed), "z");
}

TEST_F(MarkPanelTest, TheRowLeftAfterADeletion)
{
    LoadRtf(kEntriesRtf);
    const TMarkRows rows = IndexPanelRows(*loaded, false);
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<TField*> middle { rows[1].Mark, rows[2].Mark };
    // The Bookmarks panel looks from the current row on, the Index panel from the row after it.
    EXPECT_EQ(MarkLeftAfterDeletion(rows, middle, 1, true), rows[3].Mark);
    EXPECT_EQ(MarkLeftAfterDeletion(rows, { rows[3].Mark }, 3, false), rows[2].Mark);
    EXPECT_EQ(MarkLeftAfterDeletion(rows, { rows[3].Mark }, 0, false), rows[1].Mark);
    EXPECT_EQ(MarkLeftAfterDeletion(rows, { rows[3].Mark }, 0, true), rows[0].Mark);
    std::vector<TField*> all;
    for (const TMarkRow& row : rows)
        all.push_back(row.Mark);
    EXPECT_EQ(MarkLeftAfterDeletion(rows, all, 2, false), nullptr);
}

TEST_F(MarkPanelTest, IndexRowsShowEachEntrysDetails)
{
    LoadRtf(kEntriesRtf);
    EXPECT_EQ(Texts(IndexPanelRows(*loaded, false)),
        (std::vector<std::string> { "Apples", "mammals:bears\n(id: zoo, bold)",
            "Cherries\n(page range - bookmark \"range\", italic)",
            "Dates\n(cross-reference: \"See Fruit\")" }));
    // The rows follow the caret: the last entry at or before it, else the first after it.
    const TMarkRows rows = IndexPanelRows(*loaded, true);
    CaretAt(1, 0);
    EXPECT_EQ(Utf16ToUtf8(rows[size_t(IndexRowAtCaret(*loaded, rows))].Text).substr(0, 7), "Apples");
    CaretAt(0, 0);
    EXPECT_EQ(Utf16ToUtf8(rows[size_t(IndexRowAtCaret(*loaded, rows))].Text), "Apples");
    // A preview shows the characters around an entry, never from where the caret is.
    const std::optional<TTextRange> around = MarkPreviewRange(*loaded, *rows[0].Mark, loaded->Caret, true);
    ASSERT_TRUE(around.has_value());
    EXPECT_LT(around->Start.Offset, around->End.Offset);
    const TTextPos at = MarkRange(*loaded, *rows[0].Mark).Start;
    EXPECT_FALSE(MarkPreviewRange(*loaded, *rows[0].Mark, at, true).has_value());
}

TEST_F(MarkPanelTest, RenamingABookmarkRetargetsItsLinksOnTheUsersWord)
{
    LoadRtf(kBookmarksRtf);
    TFakeBookmarkPanel panel;
    RegisterBookmarkPanelHandlers(*commands, panel);
    panel.rows = BookmarkPanelRows(*loaded, false);
    panel.current = 0; // gamma
    host.facts[{ THostFact::BookmarksPanelChosen, 0 }] = 1;
    // A name another bookmark has is refused when the user keeps that one.
    panel.answer = u"alpha";
    messages.script.push_back({ mrNo, false });
    RunCommand(cmRenameBookmark);
    EXPECT_EQ(
        Texts(BookmarkPanelRows(*loaded, false)), (std::vector<std::string> { "gamma", "alpha", "Beta" }));
    // A good name: renamed as one step, and the hyperlink follows on Yes.
    panel.answer = u"delta";
    messages.script.push_back({ mrYes, false });
    const std::string before = SaveRtf(*loaded);
    RunCommand(cmRenameBookmark);
    EXPECT_EQ(
        Texts(BookmarkPanelRows(*loaded, false)), (std::vector<std::string> { "delta", "alpha", "Beta" }));
    EXPECT_NE(SaveRtf(*loaded).find("\\\\l \"delta\""), std::string::npos) << SaveRtf(*loaded);
    EXPECT_EQ(panel.asked.size(), 2u);
    EXPECT_NE(SaveRtf(*loaded), before);
}

TEST_F(MarkPanelTest, DeletingChosenBookmarksHighlightsTheNextOneLeft)
{
    LoadRtf(kBookmarksRtf);
    TFakeBookmarkPanel panel;
    RegisterBookmarkPanelHandlers(*commands, panel);
    panel.rows = BookmarkPanelRows(*loaded, false);
    panel.current = 0;
    panel.chosen = { panel.rows[0].Mark, panel.rows[1].Mark };
    TField* beta = panel.rows[2].Mark;
    host.facts[{ THostFact::BookmarksPanelChosen, 0 }] = 2;
    RunCommand(cmDeleteBookmark);
    EXPECT_EQ(Texts(BookmarkPanelRows(*loaded, false)), (std::vector<std::string> { "Beta" }));
    EXPECT_EQ(loaded->BookmarkPanelItem, beta);
    EXPECT_EQ(panel.refreshes, 1);
}

TEST_F(MarkPanelTest, IndexCommandsBringThePanelUpAndEditTheEntryAsOneStep)
{
    LoadRtf(kEntriesRtf);
    TFakeIndexPanel panel;
    TFakeBoard board;
    RegisterIndexPanelHandlers(*commands, panel, board);
    panel.rows = IndexPanelRows(*loaded, false);
    panel.current = 1;
    panel.answer = u"XE \"mammals:bears\" \\f \"zoo\"";
    RunUndoable(cmEditIndexEntry);
    EXPECT_EQ(board.shown, bpIndex) << "from a menu the panel comes up first";
    ASSERT_EQ(panel.asked.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(panel.asked[0]).substr(0, 18), "XE \"mammals:bears\"");
    EXPECT_EQ(Texts(IndexPanelRows(*loaded, false))[1], "mammals:bears\n(id: zoo)");
    // Delete: the entry after the current one is remembered.
    panel.rows = IndexPanelRows(*loaded, false);
    TField* next = panel.rows[2].Mark;
    RunCommand(cmDeleteIndexEntry);
    EXPECT_EQ(IndexPanelRows(*loaded, false).size(), 3u);
    EXPECT_EQ(loaded->IndexPanelItem, next);
}

} // namespace
} // namespace vel::test
