// Ctrl+F9 in the program's window on a document read from its file: an empty field (a blank result
// with no instruction) goes in at the caret as one "insert field" step, typing goes on after it, and
// undo takes it out again.
#include "app/DocWindowFixture.h"
#include "document/fields/Field.h"
#include "editing/marks/MarkList.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "services/CommandIds.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace vel::test {
namespace {

class EmptyFieldRoadTest : public DocWindowTest {
protected:
    std::vector<TField*> Fields()
    {
        std::vector<TField*> fields;
        for (TField* mark : MarkList(*doc))
            if (mark->Kind == mkField)
                fields.push_back(mark);
        return fields;
    }
};

TEST_F(EmptyFieldRoadTest, CtrlF9PutsAnEmptyFieldAtTheCaret)
{
    OpenText("empty-field.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Before after\\par}");
    Click(0, 7);
    ASSERT_EQ(doc->Caret.Offset, 7);
    const int32_t before = LastOperationId(*doc);
    Key(Qt::Key_F9, Qt::ControlModifier);
    Settle();
    ASSERT_EQ(Fields().size(), 1u);
    TField& field = *Fields().front();
    EXPECT_TRUE(field.Text.empty());
    const TTextRange blank = MarkRange(*doc, field);
    EXPECT_EQ(blank.Start.Offset, 7);
    EXPECT_EQ(blank.End.Offset, 8);
    ASSERT_EQ(OperationsSince(*doc, before), 1);
    EXPECT_EQ(OperationAtUndoIndex(*doc)->Kind, 46);
    EXPECT_EQ(Text(0), "Before  after");
    EXPECT_EQ(doc->Caret.Offset, 8);

    Type("x");
    EXPECT_EQ(Text(0), "Before  xafter");
    ASSERT_EQ(Fields().size(), 1u);
    Undo(*doc);
    Undo(*doc);
    EXPECT_TRUE(Fields().empty());
    EXPECT_EQ(Text(0), "Before after");

    // The Insert menu offers it too, with its key.
    QAction* item = nullptr;
    for (QAction* top : main->menuBar()->actions())
        if (top->menu()) {
            QMetaObject::invokeMethod(top->menu(), "aboutToShow");
            for (QAction* action : top->menu()->actions())
                if (action->data().toInt() == cmInsertEmptyField)
                    item = action;
        }
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->text().contains(QStringLiteral("Ctrl+F9"))) << item->text().toStdString();
    item->trigger();
    Settle();
    EXPECT_EQ(Fields().size(), 1u);
}

} // namespace
} // namespace vel::test
