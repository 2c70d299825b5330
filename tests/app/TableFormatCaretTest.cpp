// Formatting a table through the commands its menus run (cell alignment, cell shading, Table
// Properties, paragraph borders, heading rows) on a corpus table read
// through the load method: the caret stays where it was, and a selection stays selected, after the
// command and after its Undo, wherever the edit before them left the caret.
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandArgs.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/UndoStack.h"
#include "services/CommandIds.h"
#include "support/CorpusCopy.h"
#include "ui/editing/formatting/BorderForm.h"
#include "ui/editing/tables/TablePropsForm.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace vel::test {
namespace {

// Where the caret and the selection stand: the caret and every selected range.
struct TPlace {
    TTextPos Caret;
    std::vector<std::pair<TTextPos, TTextPos>> Ranges;
};

std::string Describe(const TTextPos& pos)
{
    return std::to_string(pos.Par) + ":" + std::to_string(pos.Offset);
}

std::string Describe(const TPlace& place)
{
    std::string text = "caret " + Describe(place.Caret);
    for (const auto& [start, end] : place.Ranges)
        text += ", " + Describe(start) + "-" + Describe(end);
    return text;
}

struct TTableCommand {
    const char* name;
    // Runs the command as its menu item or button does (answering its dialog).
    std::function<void()> run;
};

class TableFormatCaretTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        Open(PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "table_simple.rtf"));
        for (int32_t p = 0; p < doc->ParCount() && firstCell < 0; ++p)
            if (doc->IsParInTable(p))
                firstCell = p;
        ASSERT_GE(firstCell, 0);
    }
    // The paragraph of cell n (0 "A" ... 7 "H"; each row ends with its row-end paragraph).
    int32_t Cell(int n) const { return firstCell + n + n / 4; }
    TPlace Place() const
    {
        TPlace place { doc->Caret, {} };
        if (HasSelection(*doc))
            for (int32_t i = 0; i < doc->Selection->Count(); ++i) {
                const TTextRange& r = (*doc->Selection)[i];
                place.Ranges.emplace_back(r.Start, r.End);
            }
        return place;
    }
    template <typename TForm> static void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            action(*form);
        });
    }
    // A letter typed in the paragraph above the table: the last edit left the caret there.
    void TypeAboveTheTable()
    {
        SetCaret(*doc, 0, 0, mcDropSelection, 0);
        Type("x");
        Settle();
    }
    // The command keeps the place; so does its Undo.
    void CheckKeepsPlace(const TTableCommand& command, const std::string& situation)
    {
        const std::string before = Describe(Place());
        const TOperation* newest = OperationAtUndoIndex(*doc);
        command.run();
        Settle();
        EXPECT_NE(OperationAtUndoIndex(*doc), newest)
            << command.name << " changed nothing (" << situation << ")";
        EXPECT_EQ(Describe(Place()), before) << command.name << " moved it (" << situation << ")";
        RunCommand(cmUndo);
        Settle();
        EXPECT_EQ(Describe(Place()), before) << command.name << "'s undo moved it (" << situation << ")";
    }
    std::vector<TTableCommand> Commands()
    {
        return {
            { "bottom right cell alignment", [] { RunCommand(cmLastCellAlignment); } },
            { "centred cell alignment", [] { RunCommand(cmFirstCellAlignment + 4); } },
            { "cell shading", [] { RunCommandWithArg<cmCellShadingValue>(0x00FFFF); } },
            { "heading row", [] { RunCommand(cmRepeatAsHeaderRow); } },
            { "Table Properties borders",
                [] {
                    OnModal<TTablePropsForm>([](TTablePropsForm& form) {
                        form.pages->setCurrentIndex(4);
                        form.presetBtns[2]->click();
                        form.DlgButtons().Button(dbkOK)->click();
                    });
                    RunCommand(cmTableProperties);
                } },
            { "Table Properties cell alignment",
                [] {
                    OnModal<TTablePropsForm>([](TTablePropsForm& form) {
                        form.pages->setCurrentIndex(3);
                        form.valignBtns[2]->click();
                        form.DlgButtons().Button(dbkOK)->click();
                    });
                    RunCommand(cmTableProperties);
                } },
            { "paragraph borders and shading",
                [] {
                    OnModal<TBorderForm>([](TBorderForm& form) {
                        form.presets[1]->click();
                        form.DlgButtons().Button(dbkOK)->click();
                    });
                    RunCommand(cmParagraphBordersShading);
                } },
        };
    }

    int32_t firstCell = -1;
};

TEST_F(TableFormatCaretTest, TheCaretStaysInItsCell)
{
    for (const TTableCommand& command : Commands()) {
        TypeAboveTheTable();
        SetCaret(*doc, Cell(1), 1, mcDropSelection, 0);
        Settle();
        ASSERT_EQ(doc->Caret.Par, Cell(1));
        CheckKeepsPlace(command, "caret in the second cell");
    }
}

TEST_F(TableFormatCaretTest, TheSelectionStaysSelected)
{
    struct TSelection {
        const char* name;
        int from, to; // cells
        int32_t fromOffset, toOffset;
    };
    const TSelection selections[] = {
        { "a letter of one cell", 1, 1, 0, 1 },
        { "two cells of a row", 1, 2, 0, 1 },
    };
    for (const TSelection& s : selections)
        for (const TTableCommand& command : Commands()) {
            TypeAboveTheTable();
            SelectRange(
                *doc, { { Cell(s.from), s.fromOffset, 0, 0 }, { Cell(s.to), s.toOffset, 0, 0 } }, ssReplace);
            Settle();
            ASSERT_TRUE(HasSelection(*doc)) << s.name;
            CheckKeepsPlace(command, s.name);
        }
}

} // namespace
} // namespace vel::test
