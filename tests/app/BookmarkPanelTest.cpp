// The Bookmarks panel of the control board in the program's main window (offscreen), on documents
// read through the load method: the list and its highlight, renaming with the name rules and the
// hyperlinks that follow the new name (each change one Undo step), type-ahead, deleting with the
// next bookmark highlighted, linking the selection to a bookmark, and the writing target that the
// status bar's cell sets and shows.
#include "ui/editing/marks/BookmarkPanel.h"
#include "app/DocWindowFixture.h"
#include "commands/panels/MarkPanelHandlers.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "editing/EditState.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "editing/statistics/IdleWordCount.h"
#include "editing/statistics/WritingTarget.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "shell/statusbar/StatusCells.h"
#include "support/CorpusCopy.h"
#include "ui/editing/references/ReferenceForms.h"
#include "ui/editing/statistics/TargetForm.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/ListBoxEx.h"
#include "ui/widgets/ScrollBarEx.h"
#include "ui/widgets/ValEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace vel::test {
namespace {

class BookmarkPanelTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        GetConfigMan().View() = TViewOptions();
        // Sorted by location, as a fresh program has it.
        GetConfigMan().General().flags &= ~0x20000;
    }
    // The board switched on and the panel's button clicked, as the user does.
    TBookmarkPanel* ShowBookmarks()
    {
        if (!ControlBoardDock(0)->isVisible())
            RunCommand(cmControlBoard);
        Settle();
        QToolButton* button = nullptr;
        for (QToolButton* b : GetControlBoard()->findChildren<QToolButton*>())
            if (b->property("command").toInt() == cmBookmarks)
                button = b;
        // A click lays the board out again: its buttons are made anew.
        if (button)
            button->click();
        Settle();
        auto* panel = BookmarkPanel();
        EXPECT_NE(panel, nullptr);
        if (panel) {
            EXPECT_TRUE(panel->isVisible());
            panel->Refresh();
        }
        return panel;
    }
    std::vector<std::string> Rows(TBookmarkPanel& panel) const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < panel.list->count(); ++i)
            rows.push_back(panel.list->item(i)->text().toStdString());
        return rows;
    }
    std::string Highlighted(TBookmarkPanel& panel) const
    {
        TField* mark = panel.Highlighted();
        return mark ? Utf16ToUtf8(mark->Text) : std::string();
    }
    std::string LinkLocation()
    {
        for (TField* mark : MarkList(*doc))
            if (mark->Kind == mkField && mark->FieldType == ftHyperlink) {
                std::u16string address, location;
                ParseHyperlinkInstruction(mark->Text, address, location, nullptr);
                return Utf16ToUtf8(location);
            }
        return {};
    }
    template <typename TForm> static void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr) << typeid(TForm).name();
            action(*form);
            if (form->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                form->DlgButtons().Button(dbkCancel)->click();
            }
        });
    }
    void RenameTo(const char* name)
    {
        OnModal<TBookmarkNameForm>([name](TBookmarkNameForm& form) {
            form.nameEdit->setText(QString::fromUtf8(name));
            form.DlgButtons().Button(dbkOK)->click();
        });
        RunCommand(cmRenameBookmark);
        Settle();
    }
};

TEST_F(BookmarkPanelTest, RenamingABookmarkTakesItsHyperlinksAlongAsSeparateUndoSteps)
{
    Open(PrivateCopy(CorpusDir() / "pandoc/rtf/bookmark.rtf"));
    TBookmarkPanel* panel = ShowBookmarks();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Rows(*panel), std::vector<std::string> { "bookmark_1" });
    // With no remembered bookmark the first one is highlighted, and the commands may act on it.
    EXPECT_EQ(Highlighted(*panel), "bookmark_1");
    EXPECT_TRUE(IsCommandEnabled(cmRenameBookmark));
    ASSERT_EQ(LinkLocation(), "bookmark_1");
    const int32_t history = doc->UndoPos;
    // Yes to the question whether the links should follow.
    messages.script.push_back({ mrYes, false });
    RenameTo("chapter_one");
    panel->Refresh();
    EXPECT_EQ(Rows(*panel), std::vector<std::string> { "chapter_one" });
    EXPECT_EQ(Highlighted(*panel), "chapter_one");
    EXPECT_EQ(LinkLocation(), "chapter_one");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("target of one or several hypertext links"), std::string::npos);
    ASSERT_EQ(doc->UndoPos, history + 2);
    EXPECT_EQ(OperationAtUndoIndex(*doc)->Kind, okFormatHyperlinks);
    RunCommand(cmUndo);
    EXPECT_EQ(LinkLocation(), "bookmark_1");
    EXPECT_TRUE(BookmarkExists(*doc, u"chapter_one"));
    EXPECT_EQ(OperationAtUndoIndex(*doc)->Kind, okFormatBookmarks);
    RunCommand(cmUndo);
    EXPECT_TRUE(BookmarkExists(*doc, u"bookmark_1"));
    // No to the question: the bookmark is renamed, the link keeps its old target.
    messages.script.push_back({ mrNo, false });
    RenameTo("other");
    EXPECT_TRUE(BookmarkExists(*doc, u"other"));
    EXPECT_EQ(LinkLocation(), "bookmark_1");
}

struct TNameCase {
    const char* Name;
    const char* Typed;
    int Answer; // the answer to a question, mrNone when none is expected
    bool Accepted;
    const char* Message; // part of the message shown, empty for none
};

class BookmarkNameRulesTest : public BookmarkPanelTest, public ::testing::WithParamInterface<TNameCase> { };

TEST_P(BookmarkNameRulesTest, RenamePromptChecksTheName)
{
    const TNameCase& c = GetParam();
    OpenText("names.rtf",
        "{\\rtf1\\ansi\\pard {\\*\\bkmkstart alpha}One{\\*\\bkmkend alpha} two "
        "{\\*\\bkmkstart Beta}three{\\*\\bkmkend Beta}\\par}");
    TField* alpha = BookmarkByName(*doc, u"alpha");
    ASSERT_NE(alpha, nullptr);
    if (c.Answer != mrNone)
        messages.script.push_back({ c.Answer, false });
    EXPECT_EQ(ValidateBookmarkName(*doc, alpha, Utf8ToUtf16(c.Typed)), c.Accepted);
    if (*c.Message) {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find(c.Message), std::string::npos) << messages.shown[0].text;
    } else {
        EXPECT_TRUE(messages.shown.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Names, BookmarkNameRulesTest,
    ::testing::Values(TNameCase { "Blank", "", mrNone, false, "cannot be blank" },
        TNameCase { "Reserved", "_picturebullets", mrNone, false, "is a reserved bookmark name" },
        TNameCase { "ReservedUpper", "_PICTUREBULLETS", mrNone, false, "is a reserved bookmark name" },
        TNameCase { "LeadingDigit", "1st", mrNone, false, "only letters, digits, and underscores" },
        TNameCase { "Space", "a b", mrNone, false, "only letters, digits, and underscores" },
        TNameCase { "LeadingUnderscore", "_1st", mrNone, true, "" },
        TNameCase { "OtherBookmarkNo", "beta", mrNo, false, "already exists" },
        TNameCase { "OtherBookmarkYes", "BETA", mrYes, true, "already exists" },
        TNameCase { "OwnNameOtherCase", "ALPHA", mrNone, true, "" }),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BookmarkPanelTest, TypeAheadAndDeleteMoveTheHighlight)
{
    OpenText("three.rtf",
        "{\\rtf1\\ansi\\pard {\\*\\bkmkstart abc}One{\\*\\bkmkend abc} "
        "{\\*\\bkmkstart xyz}two{\\*\\bkmkend xyz} {\\*\\bkmkstart abd}three{\\*\\bkmkend abd}\\par}");
    TBookmarkPanel* panel = ShowBookmarks();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Rows(*panel), (std::vector<std::string> { "abc", "xyz", "abd" }));
    panel->list->setFocus();
    QTest::keyClicks(panel->list, "abd");
    EXPECT_EQ(Highlighted(*panel), "abd");
    EXPECT_EQ(doc->BookmarkPanelItem, BookmarkByName(*doc, u"abd"));
    // No name continues "abdx": the search starts again with "x".
    QTest::keyClicks(panel->list, "x");
    EXPECT_EQ(panel->TypedText(), QStringLiteral("x"));
    EXPECT_EQ(Highlighted(*panel), "xyz");
    // Delete: the next bookmark left is highlighted.
    QTest::keyClick(panel->list, Qt::Key_Delete);
    Settle();
    panel->Refresh();
    EXPECT_EQ(Rows(*panel), (std::vector<std::string> { "abc", "abd" }));
    EXPECT_EQ(Highlighted(*panel), "abd");
    // Deleting the last one goes back to the one before; then the list says there is none.
    QTest::keyClick(panel->list, Qt::Key_Delete);
    panel->Refresh();
    EXPECT_EQ(Highlighted(*panel), "abc");
    QTest::keyClick(panel->list, Qt::Key_Delete);
    panel->Refresh();
    EXPECT_EQ(Rows(*panel), std::vector<std::string> { "<No bookmark in document>" });
    EXPECT_FALSE(panel->list->isEnabled());
    EXPECT_FALSE(IsCommandEnabled(cmGoToBookmark));
    // Undo brings the last ones deleted back.
    RunCommand(cmUndo);
    RunCommand(cmUndo);
    panel->Refresh();
    EXPECT_EQ(Rows(*panel), (std::vector<std::string> { "abc", "abd" }));
}

TEST_F(BookmarkPanelTest, TheListScrollsWithItsOwnBarTakesTheKeysAndShowsCutNamesWhole)
{
    // Forty bookmarks, one a paragraph, the last with a name too long for the panel.
    const std::string longName = "chapter_with_a_rather_long_name_to_cut_0";
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 1; i <= 40; ++i) {
        const std::string name
            = i == 40 ? longName : "b" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        rtf += "\\pard {\\*\\bkmkstart " + name + "}Text " + std::to_string(i) + "{\\*\\bkmkend " + name
            + "}\\par ";
    }
    OpenText("forty.rtf", rtf + "}");
    TBookmarkPanel* panel = ShowBookmarks();
    ASSERT_NE(panel, nullptr);
    TListBoxEx& list = *panel->list;
    ASSERT_EQ(list.count(), 40);
    // The program's bar scrolls the list, not the desktop's.
    list.UpdateScrollBar();
    ASSERT_TRUE(list.NeedsScrolling());
    EXPECT_TRUE(list.ScrollBar().isVisible());
    EXPECT_FALSE(list.verticalScrollBar()->isVisible());

    // The keys move the highlight; the bar follows the rows shown.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(Highlighted(*panel), "b01");
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(Highlighted(*panel), "b02");
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(Highlighted(*panel), longName);
    EXPECT_GT(list.ScrollBar().Position(), 0);
    EXPECT_EQ(list.ScrollBar().Position(), list.verticalScrollBar()->value());
    EXPECT_EQ(list.indexAt(QPoint(2, 2)).row(), list.ScrollBar().Position());
    // Return goes to the highlighted bookmark.
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(doc->Caret.Par, 39);
    // Page Up moves a page; a double click on a row goes there.
    QTest::keyClick(&list, Qt::Key_PageUp);
    EXPECT_LT(list.currentRow(), 39);
    const int top = list.indexAt(QPoint(2, 2)).row();
    // As a user's hand does it: a click, then the second press that makes it a double click (sent
    // as events, so that no button stays down for the tests that follow).
    const QPoint at = list.visualItemRect(list.item(top)).center();
    for (const auto& [type, buttons] : { std::pair { QEvent::MouseButtonPress, Qt::LeftButton },
             { QEvent::MouseButtonRelease, Qt::NoButton }, { QEvent::MouseButtonDblClick, Qt::LeftButton },
             { QEvent::MouseButtonRelease, Qt::NoButton } }) {
        QMouseEvent click(
            type, at, list.viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &click);
    }
    Settle();
    EXPECT_EQ(doc->Caret.Par, top);

    // The cut-off name shows whole in a hint over its row; a name that fits shows none.
    QTest::keyClick(&list, Qt::Key_End);
    auto hintAt = [&](int row) {
        const QPoint at = list.visualItemRect(list.item(row)).center();
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
        return list.CutOffHint() && list.CutOffHint()->isVisible() ? list.CutOffHint()->Text().toStdString()
                                                                   : std::string();
    };
    EXPECT_EQ(hintAt(39), longName);
    const QRect row = list.visualItemRect(list.item(39));
    const QRect hint = list.CutOffHint()->geometry();
    EXPECT_EQ(hint.top(), list.viewport()->mapToGlobal(row.topLeft()).y() - TListBoxHintWindow::kBorder);
    // It runs past the list's edge, where the row is cut.
    EXPECT_GT(hint.right(), list.viewport()->mapToGlobal(QPoint(list.viewport()->width(), 0)).x());
    EXPECT_EQ(hintAt(38), "");
    EXPECT_EQ(hintAt(39), longName);
    // Scrolling takes it away.
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_FALSE(list.CutOffHint()->isVisible());
}

TEST_F(BookmarkPanelTest, GoToAndLinkTheSelectionToTheHighlightedBookmark)
{
    Open(PrivateCopy(CorpusDir() / "pandoc/rtf/bookmark.rtf"));
    TBookmarkPanel* panel = ShowBookmarks();
    ASSERT_NE(panel, nullptr);
    doc->Caret = { 1, 3, 0, 0 };
    RunCommand(cmGoToBookmark);
    EXPECT_EQ(doc->Caret.Par, 0);
    // The link's text selected: the old link gives way to one pointing at the bookmark; one Undo
    // takes both changes back.
    SelectRange(*doc, { { 1, 0, 0, 0 }, { 1, 3, 0, 0 } }, ssReplace);
    const int32_t history = doc->UndoPos;
    RunCommand(cmLinkSelectionToBookmark);
    int links = 0;
    for (TField* mark : MarkList(*doc))
        links += mark->Kind == mkField && mark->FieldType == ftHyperlink;
    EXPECT_EQ(links, 1);
    EXPECT_EQ(LinkLocation(), "bookmark_1");
    EXPECT_GT(doc->UndoPos, history);
    RunCommand(cmUndo);
    EXPECT_EQ(doc->UndoPos, history);
}

TEST_F(BookmarkPanelTest, WritingTargetMeasuresFromWhenItWasSetAndShowsInTheStatusBar)
{
    Open(PrivateCopy(CorpusDir() / "pandoc/rtf/heading.rtf"));
    const int32_t words = MeasureWritingTargetCount(*doc, wtWords);
    ASSERT_GT(words, 0);
    // Set through the dialog: ticked, 20 words.
    OnModal<TTargetForm>([](TTargetForm& form) {
        EXPECT_FALSE(form.checkBox->isChecked());
        EXPECT_FALSE(form.amountEdit->isEnabled());
        form.checkBox->setChecked(true);
        EXPECT_TRUE(form.amountEdit->isEnabled());
        form.amountEdit->setText(QStringLiteral("20"));
        form.unitBox->setCurrentIndex(wtWords);
        form.DlgButtons().Button(dbkOK)->click();
    });
    ASSERT_TRUE(ShowTargetDialog(*doc));
    EXPECT_EQ(EditState(*doc).WritingTarget.Amount, 20);
    EXPECT_EQ(EditState(*doc).WritingTarget.Base, words);
    EXPECT_EQ(GetConfigMan().General().writingTarget, 20);
    // Two words typed at the start.
    doc->Caret = { 0, 0, 0, 0 };
    Type("New words ");
    Settle();
    EXPECT_EQ(WritingTargetProgress(*doc), 2);
    FinishWordCount(*doc);
    EXPECT_EQ(StatusCellText(scWritingTarget, StatusStateOfDoc(*doc, false)), "Target: 2/20 words (10%)");
    // A new amount keeps the base; a new unit measures it again.
    SetWritingTarget(*doc, 30, wtWords);
    EXPECT_EQ(EditState(*doc).WritingTarget.Base, words);
    SetWritingTarget(*doc, 30, wtCharsWithSpaces);
    EXPECT_EQ(EditState(*doc).WritingTarget.Base, MeasureWritingTargetCount(*doc, wtCharsWithSpaces));
    // No target: the cell says so.
    SetWritingTarget(*doc, 0, wtWords);
    EXPECT_EQ(EditState(*doc).WritingTarget.Amount, 0);
    EXPECT_EQ(StatusCellText(scWritingTarget, StatusStateOfDoc(*doc, false)), "Target");
}

} // namespace
} // namespace vel::test
