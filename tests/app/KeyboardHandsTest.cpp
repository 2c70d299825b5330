// The keyboard as a user's hands use it, in the program's own window (offscreen): every key goes to
// the window that has the keyboard, as the window system hands it on, never straight to the view.
// Shift with Down, Right and Ctrl+Down extends the selection over whole paragraphs; the keys typed
// after a pass of AutoCorrect reach the document, and Return answers each of the pass's questions
// with Accept; Insert Table opens on its first count, so typed sizes make the table.
#include "app/DocWindowFixture.h"
#include "document/model/CompoundFragment.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "services/CommandIds.h"
#include "support/WaitUntil.h"
#include "ui/proofing/AutocorrectForms.h"
#include "ui/services/MessageDlgForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

namespace vel {
namespace {

constexpr const char* kEmptyRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\par}";

class KeyboardHandsTest : public test::DocWindowTest {
protected:
    // The window that has the keyboard once no window of the program is on its way there. A window
    // that takes no focus (the word completion's companion) never has it on a desktop; the offscreen
    // platform activates it all the same, and then the window it stands beside has the keyboard.
    QWindow* KeyboardWindow() const
    {
        QWindow* window = nullptr;
        test::WaitUntil([&window] {
            window = QGuiApplication::focusWindow();
            return window != nullptr;
        });
        if (window && (window->flags() & Qt::WindowDoesNotAcceptFocus))
            window = main->windowHandle();
        return window;
    }
    // A key as the hands type it: to the window with the keyboard, which gives it to its focus.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        if (QWindow* window = KeyboardWindow())
            QTest::keyClick(window, key, modifiers);
    }
    void Write(const char* text)
    {
        for (const char* c = text; *c; ++c)
            if (QWindow* window = KeyboardWindow()) {
                QTest::keyClick(window, *c);
            }
    }
    std::string Paragraphs() const
    {
        std::string text;
        for (int32_t p = 0; p < doc->ParCount(); ++p)
            text += (p ? "/" : "") + Text(p);
        return text;
    }
    // Once the dialogs are gone and the main window has the keyboard again (the window manager's
    // part: without one the offscreen platform leaves the keyboard nowhere), a letter typed lands at
    // the caret.
    void ExpectTheNextKeyReachesTheDocument(const char* after)
    {
        SCOPED_TRACE(after);
        ASSERT_TRUE(test::WaitUntil([] { return !QApplication::activeModalWidget(); }));
        if (QWindow* keyboard = QGuiApplication::focusWindow(); !keyboard || !keyboard->isVisible())
            main->activateWindow();
        ASSERT_TRUE(test::WaitUntil([this] {
            return QGuiApplication::focusWindow() == main->windowHandle();
        })) << "the main window did not get the keyboard back";
        EXPECT_EQ(QApplication::focusWidget(), &form->View()) << "the document's view lost the keyboard";
        const TTextPos caret = doc->Caret;
        std::string expected = Text(caret.Par);
        expected.insert(size_t(caret.Offset), "q");
        Write("q");
        EXPECT_EQ(Text(caret.Par), expected) << "the key did not reach the document";
    }
};

// Shift with the keys that cross paragraph ends, from the start of three one-line paragraphs: each
// press takes in the next paragraph, in both views, and the text typed over the selection shows it.
TEST_F(KeyboardHandsTest, ShiftWithDownRightAndCtrlDownExtendsOverEveryParagraph)
{
    struct TCase {
        const char* keys;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> strokes;
        // The selection, paragraph:offset to paragraph:offset (the end after a mark it takes in).
        const char* selected;
        const char* typedOver;
    };
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier,
                                ctrlShift = Qt::ShiftModifier | Qt::ControlModifier;
    const std::vector<TCase> cases {
        { "Shift+Down", { { Qt::Key_Down, shift } }, "0:0-0:6", "XBravo/charlie" },
        { "Shift+Down x2", { { Qt::Key_Down, shift }, { Qt::Key_Down, shift } }, "0:0-1:6", "Xcharlie" },
        { "Shift+Down x3", { { Qt::Key_Down, shift }, { Qt::Key_Down, shift }, { Qt::Key_Down, shift } },
            "0:0-2:7", "X" },
        { "Shift+Down x2, Shift+Up",
            { { Qt::Key_Down, shift }, { Qt::Key_Down, shift }, { Qt::Key_Up, shift } }, "0:0-0:6",
            "XBravo/charlie" },
        { "Shift+End, Shift+Right x2",
            { { Qt::Key_End, shift }, { Qt::Key_Right, shift }, { Qt::Key_Right, shift } }, "0:0-1:1",
            "Xravo/charlie" },
        { "Ctrl+Shift+Down x2", { { Qt::Key_Down, ctrlShift }, { Qt::Key_Down, ctrlShift } }, "0:0-1:6",
            "Xcharlie" },
    };
    int opened = 0;
    for (const int view : { cmPrintLayoutView, cmDraftView }) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(view == cmDraftView ? "Draft: " : "Print Layout: ") + c.keys);
            OpenText("three" + std::to_string(++opened) + ".rtf", kEmptyRtf);
            GetCommandManager()->Execute(view);
            Settle();
            Write("alpha");
            Press(Qt::Key_Return);
            Write("bravo");
            Press(Qt::Key_Return);
            Write("charlie");
            ASSERT_EQ(Paragraphs(), "Alpha/Bravo/charlie");
            Press(Qt::Key_Home, Qt::ControlModifier);
            for (const auto& [key, modifiers] : c.strokes)
                Press(key, modifiers);
            ASSERT_TRUE(HasSelection(*doc));
            const TTextRange selected = (*doc->Selection)[0];
            EXPECT_EQ(std::to_string(selected.Start.Par) + ":" + std::to_string(selected.Start.Offset) + "-"
                    + std::to_string(selected.End.Par) + ":" + std::to_string(selected.End.Offset),
                c.selected);
            Write("X");
            EXPECT_EQ(Paragraphs(), c.typedOver);
        }
    }
}

// Every question of a pass answered with Return as it shows: Accept, each time, to the end of the
// pass, whose message counts every change. The pass keeps the program's windows from input while it
// runs; afterwards the document's view has the keyboard again, without a click on it.
TEST_F(KeyboardHandsTest, ReturnAcceptsEachQuestionOfAnAutoCorrectPass)
{
    OpenText("wrong.rtf",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}} teh cat sat on teh mat. THe dog ran "
        ",quickly.\\par}");
    std::vector<std::string> questions;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWindow* keyboard = QGuiApplication::focusWindow();
        TAutocorrectForm* prompt = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TAutocorrectForm*>(w); form && form->isVisible())
                prompt = form;
        if (!prompt || !keyboard || keyboard != prompt->windowHandle() || prompt->answer != 0
            || !prompt->buttons[0]->isEnabled())
            return;
        questions.push_back(prompt->message->text().toStdString());
        QTest::keyClick(keyboard, Qt::Key_Return);
    });
    answer.start();
    GetCommandManager()->Execute(cmAutoCorrect);
    answer.stop();
    ASSERT_GE(questions.size(), 4u);
    EXPECT_EQ(Text(0), "The cat sat on the mat. The dog ran, quickly.");
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text,
        "AutoCorrect complete.\r" + std::to_string(questions.size()) + " change(s) made.");
    ExpectTheNextKeyReachesTheDocument("after the pass");
}

// Tools > AutoCorrect on a text with nothing to correct asks no question and tells so in the
// program's own message box: Return there answers it, and the letter typed next lands in the
// document at the caret, without a click on it.
TEST_F(KeyboardHandsTest, ReturnOnTheMessageOfAPassWithNothingToCorrectGivesTheKeysBack)
{
    OpenText(
        "right.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}The cat sat on the mat.\\par}");
    TQtMessageBoxPresenter presenter;
    MessageBoxes().SetPresenter(&presenter);
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        // A question would be a fault of the text: it is noted and the pass cancelled.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* prompt = qobject_cast<TAutocorrectForm*>(w);
                prompt && prompt->isVisible() && prompt->buttons[0]->isEnabled()) {
                questions.push_back(prompt->message->text().toStdString());
                prompt->buttons[5]->click();
                return;
            }
        auto* box = qobject_cast<TMessageDlgForm*>(QApplication::activeModalWidget());
        QWindow* keyboard = QGuiApplication::focusWindow();
        if (!box || !box->isVisible() || !keyboard || keyboard != box->windowHandle())
            return;
        boxes.push_back(box->findChild<QLabel*>(QStringLiteral("messageText"))->text().toStdString());
        QTest::keyClick(keyboard, Qt::Key_Return);
    });
    answer.start();
    GetCommandManager()->Execute(cmAutoCorrect);
    answer.stop();
    MessageBoxes().SetPresenter(&messages);
    EXPECT_EQ(questions, std::vector<std::string>());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "AutoCorrect complete.\n0 change(s) made.");
    EXPECT_EQ(Text(0), "The cat sat on the mat.");
    ExpectTheNextKeyReachesTheDocument("after the message");
}

// Insert Table opens on its column count with the count selected: sizes typed at once, with Tab
// between them, make the table.
TEST_F(KeyboardHandsTest, InsertTableTakesTheSizesTypedAsItOpens)
{
    OpenText("table.rtf", kEmptyRtf);
    QString focused;
    QTimer type;
    type.setInterval(10);
    QObject::connect(&type, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || QGuiApplication::focusWindow() != dialog->windowHandle() || !focused.isEmpty())
            return;
        QWidget* focus = QApplication::focusWidget();
        focused = focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none");
        for (const char c : std::string("3\t4"))
            QTest::keyClick(QGuiApplication::focusWindow(), c);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    });
    type.start();
    GetCommandManager()->Execute(cmInsertTable);
    type.stop();
    Settle();
    EXPECT_EQ(focused.toStdString(), "vel::TDecimalEdit");
    // Four rows of three cells and their row ends.
    int32_t cells = 0;
    for (int32_t p = 0; p < doc->ParCount(); ++p)
        cells += doc->IsParInTable(p) ? 1 : 0;
    EXPECT_EQ(cells, 4 * (3 + 1));
    ExpectTheNextKeyReachesTheDocument("after Insert Table");
}

} // namespace
} // namespace vel
