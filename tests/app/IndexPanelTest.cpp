// The Index panel of the control board in the program's main window (offscreen), on an RTF read
// through the load method: the rows with their details, the entry that follows the caret, type-ahead,
// sorting, going to an entry, modifying one in the dialog and deleting several (each one Undo step,
// and what is saved), and the entry checks of the Mark Index Entry dialog.
#include "ui/editing/references/IndexPanel.h"
#include "app/DocWindowFixture.h"
#include "document/fields/Field.h"
#include "editing/marks/MarkList.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "support/IndexEntryDocs.h"
#include "ui/editing/fields/FieldForms.h"
#include "ui/shell/mainwin/ControlBoard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace vel::test {
namespace {

const char* const kEntriesRtf = kIndexEntriesRtf;

class IndexPanelTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        GetConfigMan().View() = TViewOptions();
        // By location, as a fresh program has it.
        GetConfigMan().General().flags &= ~0x40000;
    }
    // The board switched on and the panel's button clicked, as the user does.
    TIndexPanel* ShowIndex()
    {
        if (!ControlBoardDock(0)->isVisible())
            RunCommand(cmControlBoard);
        Settle();
        QToolButton* button = nullptr;
        for (QToolButton* b : GetControlBoard()->findChildren<QToolButton*>())
            if (b->property("command").toInt() == cmIndexSubmenu)
                button = b;
        EXPECT_NE(button, nullptr) << "the board has the Index button";
        if (button)
            button->click();
        Settle();
        TIndexPanel* panel = IndexPanel();
        EXPECT_NE(panel, nullptr);
        if (panel) {
            EXPECT_TRUE(panel->isVisible());
            panel->Refresh();
        }
        return panel;
    }
    std::vector<std::string> Rows(TIndexPanel& panel) const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < panel.list->count(); ++i)
            rows.push_back(panel.list->item(i)->text().toStdString());
        return rows;
    }
    std::string Current(TIndexPanel& panel) const
    {
        const int row = panel.list->currentRow();
        return row >= 0 ? panel.list->item(row)->text().toStdString() : std::string();
    }
    std::vector<std::u16string> Instructions()
    {
        std::vector<std::u16string> texts;
        for (TField* field : UpdateIndexEntryList(*doc, false))
            texts.push_back(field->Text);
        return texts;
    }
    std::string Rtf()
    {
        TMemory out;
        TDocSavingOptions options;
        options.Destination = 1;
        options.Output = &out;
        options.Format = 0;
        options.Flags = sfCopy;
        options.Range = MainTextRange(*doc);
        EXPECT_EQ(SaveDocument(*doc, options), srOk);
        return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
    }
    // Runs the action on the dialog once it is up; a dialog the action leaves open is cancelled.
    template <typename TForm>
    static void OnModal(std::function<void(TForm&)> action, bool* leftOpen = nullptr)
    {
        QTimer::singleShot(0, [action, leftOpen] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr) << typeid(TForm).name();
            action(*form);
            if (leftOpen)
                *leftOpen = form->isVisible();
            if (form->isVisible())
                form->DlgButtons().Button(dbkCancel)->click();
        });
    }
};

TEST_F(IndexPanelTest, RowsShowEachEntrysDetailsAndTheEntryNearTheCaret)
{
    OpenText("Entries.rtf", kEntriesRtf);
    // The caret where the third entry stands.
    doc->Caret = MarkRange(*doc, *UpdateIndexEntryList(*doc, false)[2]).Start;
    TIndexPanel* panel = ShowIndex();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Rows(*panel),
        (std::vector<std::string> { "Apples", "mammals:bears (id: zoo, bold)",
            "Cherries (page range - bookmark \"range\", italic)",
            "Dates (cross-reference: \"See Fruit\")" }));
    EXPECT_EQ(panel->DisplayTexts()[1].toStdString(), "mammals:bears\n(id: zoo, bold)");
    EXPECT_TRUE(panel->list->isEnabled());
    // The last entry starting at or before the caret.
    EXPECT_EQ(Current(*panel), "Cherries (page range - bookmark \"range\", italic)");

    // Type-ahead ignores case and starts again when nothing continues the text.
    panel->list->setFocus();
    QTest::keyClicks(panel->list, "ma");
    EXPECT_EQ(Current(*panel), "mammals:bears (id: zoo, bold)");
    EXPECT_EQ(panel->TypedText().toStdString(), "ma");
    QTest::keyClicks(panel->list, "d");
    EXPECT_EQ(Current(*panel), "Dates (cross-reference: \"See Fruit\")");
    EXPECT_EQ(panel->TypedText().toStdString(), "d");
    // The typed entry is remembered for the document: a refresh keeps it.
    panel->Refresh();
    EXPECT_EQ(Current(*panel), "Dates (cross-reference: \"See Fruit\")");

    // Go to: the caret stands at the entry, and the document has the focus.
    RunCommand(cmGoToIndexEntry);
    Settle();
    const TTextRange dates = MarkRange(*doc, *UpdateIndexEntryList(*doc, false)[3]);
    EXPECT_EQ(doc->Caret.Par, dates.Start.Par);
    EXPECT_EQ(doc->Caret.Offset, dates.Start.Offset);

    // Sorted by text, the rows follow the instructions' order; back by location.
    RunCommand(cmSortIndexEntriesAlphabetically);
    EXPECT_TRUE(GetCommandManager()->GetCommandState(cmSortIndexEntriesAlphabetically) == 1);
    panel->Refresh();
    EXPECT_EQ(Rows(*panel)[3], "mammals:bears (id: zoo, bold)");
    RunCommand(cmSortIndexEntriesByLocation);
    panel->Refresh();
    EXPECT_EQ(Rows(*panel)[1], "mammals:bears (id: zoo, bold)");
}

TEST_F(IndexPanelTest, AnEntryModifiedInTheDialogIsOneUndoStepAndIsSaved)
{
    OpenText("Entries.rtf", kEntriesRtf);
    doc->Caret = MarkRange(*doc, *UpdateIndexEntryList(*doc, false)[1]).Start;
    TIndexPanel* panel = ShowIndex();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(Current(*panel), "mammals:bears (id: zoo, bold)");
    const int32_t history = doc->UndoPos;
    OnModal<TIndexEntryForm>([](TIndexEntryForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Modify Index Entry"));
        EXPECT_FALSE(form.markAllButton->isVisible());
        EXPECT_EQ(form.DlgButtons().Button(dbkOK)->text(), QStringLiteral("OK"));
        EXPECT_EQ(form.mainEdit->text(), QStringLiteral("mammals:bears"));
        EXPECT_EQ(form.idBox->currentText(), QStringLiteral("zoo"));
        EXPECT_TRUE(form.boldBox->isChecked());
        form.mainEdit->setText(QStringLiteral("mammals:bears:brown \"grizzly\""));
        form.boldBox->setChecked(false);
        form.crossButton->setChecked(true);
        form.crossEdit->setText(QStringLiteral("See Ursidae"));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmEditIndexEntry);
    Settle();
    const std::u16string modified
        = u"XE \"mammals:bears:brown \\\"grizzly\\\"\" \\f \"zoo\" \\t \"See Ursidae\"";
    EXPECT_EQ(Instructions()[1], modified);
    EXPECT_EQ(doc->UndoPos, history + 1);
    panel->Refresh();
    EXPECT_EQ(Current(*panel), "mammals:bears:brown \"grizzly\" (id: zoo, cross-reference: \"See Ursidae\")");
    EXPECT_NE(
        Rtf().find("XE \"mammals:bears:brown \\\\\"grizzly\\\\\"\" \\\\f \"zoo\" \\\\t \"See Ursidae\""),
        std::string::npos)
        << Rtf();
    RunCommand(cmUndo);
    EXPECT_EQ(Instructions()[1], u"XE \"mammals:bears\" \\f \"zoo\" \\b");
}

TEST_F(IndexPanelTest, DeletingTheLastEntriesShowsTheNearestOneAboveAndUndoesAsOne)
{
    OpenText("Entries.rtf", kEntriesRtf);
    TIndexPanel* panel = ShowIndex();
    ASSERT_NE(panel, nullptr);
    panel->list->setCurrentRow(3, QItemSelectionModel::ClearAndSelect);
    panel->list->item(2)->setSelected(true);
    EXPECT_EQ(panel->Chosen().size(), 2u);
    // Go to and Edit act on one entry only.
    EXPECT_FALSE(IsCommandEnabled(cmEditIndexEntry));
    const int32_t history = doc->UndoPos;
    panel->list->setFocus();
    QTest::keyClick(panel->list, Qt::Key_Delete);
    Settle();
    EXPECT_EQ(Instructions().size(), 2u);
    EXPECT_EQ(doc->UndoPos, history + 1);
    EXPECT_EQ(OperationAtUndoIndex(*doc)->Kind, okIndex);
    EXPECT_EQ(Rows(*panel), (std::vector<std::string> { "Apples", "mammals:bears (id: zoo, bold)" }));
    EXPECT_EQ(Current(*panel), "mammals:bears (id: zoo, bold)");
    const std::string saved = Rtf();
    EXPECT_EQ(saved.find("Cherries\""), std::string::npos);
    EXPECT_NE(saved.find(" and dates."), std::string::npos) << "the text stays";
    RunCommand(cmUndo);
    EXPECT_EQ(Instructions().size(), 4u);

    // With every entry gone the panel shows its placeholder and takes no focus.
    panel->Refresh();
    panel->list->selectAll();
    RunCommand(cmDeleteIndexEntry);
    Settle();
    EXPECT_EQ(Rows(*panel), std::vector<std::string> { "<No index entries in document>" });
    EXPECT_FALSE(panel->list->isEnabled());
    EXPECT_FALSE(IsCommandEnabled(cmGoToIndexEntry));
}

// The entry checks of Mark and Mark All: each refusal names the fault and keeps the dialog open.
struct EntryCase {
    const char* name;
    const char* entry;
    bool markAll;
    bool range;
    const char* message; // empty: accepted
    const char16_t* instruction;
};

class MarkEntryChecks : public IndexPanelTest, public ::testing::WithParamInterface<EntryCase> { };

TEST_P(MarkEntryChecks, RefuseOrMark)
{
    const EntryCase& c = GetParam();
    OpenText("Entries.rtf", kEntriesRtf);
    doc->Caret = { 0, 0, 0, 0 };
    bool leftOpen = false;
    OnModal<TIndexEntryForm>(
        [&c](TIndexEntryForm& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Mark Index Entry"));
            form.mainEdit->setText(QString::fromUtf8(c.entry));
            if (c.range) {
                form.rangeButton->setChecked(true);
                form.rangeBox->setCurrentText(QStringLiteral("range"));
            }
            (c.markAll ? static_cast<QPushButton*>(form.markAllButton) : form.DlgButtons().Button(dbkOK))
                ->click();
        },
        &leftOpen);
    RunCommand(cmNewIndexEntry);
    Settle();
    if (*c.message) {
        EXPECT_TRUE(leftOpen);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(Instructions().size(), 4u);
    } else {
        EXPECT_FALSE(leftOpen);
        EXPECT_TRUE(messages.shown.empty());
        const std::vector<std::u16string> texts = Instructions();
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[0], c.instruction);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, MarkEntryChecks,
    ::testing::Values(EntryCase { "TwoSubentryLevels", "mammals:bears:brown bear", false, false, "",
                          u"XE \"mammals:bears:brown bear\"" },
        EntryCase { "QuoteEscaped", "say \"hi\"", false, false, "", u"XE \"say \\\"hi\\\"\"" },
        EntryCase { "PageRange", "Cherries", false, true, "", u"XE \"Cherries\" \\r \"range\"" },
        EntryCase { "DoubleColon", "mammals::bears", false, false, "Invalid entry text.", u"" },
        EntryCase { "LeadingColon", ":bears", false, false, "Invalid entry text.", u"" },
        EntryCase { "TrailingColon", "bears:", false, false, "Invalid entry text.", u"" },
        EntryCase { "OnlySpaces", "   ", false, false, "The entry is empty.", u"" },
        EntryCase { "MarkAllWithARange", "Cherries", true, true,
            "This command is available only when the reference type is \"Current page\".", u"" }),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

} // namespace
} // namespace vel::test
