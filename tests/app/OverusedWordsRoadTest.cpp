// Tools > Overused Words in the running window: the tool window finds a repetition and selects both
// words, lists the document's frequencies and selects all occurrences of a row, finds an overlong
// sentence, and says when there is nothing to find.
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandManager.h"
#include "proofing/writingaids/WordForms.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "ui/proofing/OverusedWordsForm.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolTip>

namespace vel {
namespace {

class OverusedWordsRoadTest : public test::DocWindowTest {
protected:
    void TearDown() override
    {
        if (OverusedWordsForm())
            delete OverusedWordsForm();
        ResetOverusedWordsLangData();
        DocWindowTest::TearDown();
    }
};

TEST_F(OverusedWordsRoadTest, WindowFindsRepetitionsFrequenciesAndOverlongSentences)
{
    OpenText("words.rtf",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\lang1033 The garden was green and the "
        "garden "
        "was wide. Birds sang over it all day long while the old man sat there quietly reading his book in "
        "the "
        "shade of the tree and thinking of nothing at all.\\par}");
    RunCommand(cmOverusedWords);
    TOverusedWordsForm* form = OverusedWordsForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->windowFlags() & Qt::Tool);
    EXPECT_EQ(form->windowTitle().toStdString(), "Overused Words");

    // Repetitions: "The garden was" ... "the garden was" comes first, as one repeated phrase; once
    // that pair is ignored, "the" ... "the old man".
    form->MinDistUpDnEdt->setValue(15);
    form->NextWordBtn->click();
    ASSERT_TRUE(doc->Selection);
    ASSERT_EQ(doc->Selection->Count(), 2);
    EXPECT_EQ(doc->Selection->GetRange(0).Start.Offset, 0);
    EXPECT_EQ(doc->Selection->GetRange(0).End.Offset, 14);
    EXPECT_EQ(Text(0).substr(size_t(doc->Selection->GetRange(1).Start.Offset), 14), "the garden was");
    EXPECT_TRUE(form->IgnoreBtn->isEnabled());
    form->IgnoreBtn->click();
    Click(0, 0);
    form->NextWordBtn->click();
    ASSERT_EQ(doc->Selection->Count(), 2);
    EXPECT_EQ(Text(0).substr(size_t(doc->Selection->GetRange(0).Start.Offset), 10), "the garden");
    EXPECT_EQ(Text(0).substr(size_t(doc->Selection->GetRange(1).Start.Offset), 7), "the old");

    // Frequencies: the most used word first; Select All selects each occurrence.
    form->Pages->setCurrentIndex(1);
    ASSERT_GT(form->LstBx->count(), 5);
    EXPECT_EQ(form->LstBx->item(0)->text().toStdString(), "the");
    form->LstBx->setCurrentRow(0);
    form->SelectAllBtn->click();
    EXPECT_EQ(doc->Selection->Count(), 5);
    EXPECT_NE(form->ClipboardText().indexOf(QStringLiteral("garden\t2\r\n")), -1);

    // Overlong sentences: the second sentence has 32 words.
    form->Pages->setCurrentIndex(2);
    form->SentSizeEdt->setValue(25);
    Click(0, 0);
    form->NextSentBtn->click();
    EXPECT_EQ(Text(0).substr(size_t(doc->Selection->GetRange(0).Start.Offset), 5), "Birds");
    messages.shown.clear();
    form->SentSizeEdt->setValue(100);
    form->NextSentBtn->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "No overlong sentences.");
}

TEST_F(OverusedWordsRoadTest, EscapeStopsTheIndexAndResumeBuildsIt)
{
    std::string body = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\lang1033 ";
    for (int i = 0; i < 120; ++i)
        body += "Paragraph " + std::to_string(i)
            + " with a remarkably long comparatively unusual headword.\\par ";
    OpenText("long.rtf", body + "}");
    RunCommand(cmOverusedWords);
    TOverusedWordsForm* words = OverusedWordsForm();
    ASSERT_NE(words, nullptr);
    // Esc pressed while the index is built stops it.
    QCoreApplication::postEvent(words, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    words->Pages->setCurrentIndex(1);
    EXPECT_TRUE(words->AbortedPnl->isVisibleTo(words));
    EXPECT_FALSE(words->LstBx->isVisibleTo(words));
    EXPECT_FALSE(words->SelectAllBtn->isEnabled());
    EXPECT_FALSE(DocWordFrequencies(*doc).Built);
    // Activating the window again leaves the panel; Resume builds the list.
    words->RefreshFrequencies();
    EXPECT_TRUE(words->AbortedPnl->isVisibleTo(words));
    words->ResumeBtn->click();
    EXPECT_FALSE(words->AbortedPnl->isVisibleTo(words));
    ASSERT_GT(words->LstBx->count(), 3);
    EXPECT_TRUE(words->SelectAllBtn->isEnabled());

    // A row cut off at the right shows whole in a hint over it; a row that fits has none.
    words->LstBx->setFixedWidth(90);
    QApplication::processEvents();
    words->LstBx->doItemsLayout();
    int longRow = -1, shortRow = -1;
    for (int i = 0; i < words->LstBx->count(); ++i) {
        if (words->LstBx->item(i)->text() == "comparatively")
            longRow = i;
        if (words->LstBx->item(i)->text() == "with")
            shortRow = i;
    }
    ASSERT_GE(longRow, 0);
    ASSERT_GE(shortRow, 0);
    // Every row is as wide as the list, not as its text, so the counts at the right stay in sight.
    EXPECT_EQ(words->LstBx->horizontalScrollBar()->maximum(), 0);
    for (const int row : { longRow, shortRow })
        EXPECT_EQ(words->LstBx->visualItemRect(words->LstBx->item(row)).right(),
            words->LstBx->viewport()->width() - 1)
            << words->LstBx->item(row)->text().toStdString();
    // A hint goes a moment after it is told to.
    auto settle = [] {
        QElapsedTimer clock;
        clock.start();
        while (QToolTip::isVisible() && clock.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    auto hintAt = [&](int row) {
        QToolTip::hideText();
        settle();
        words->LstBx->scrollToItem(words->LstBx->item(row));
        const QRect shown = words->LstBx->visualItemRect(words->LstBx->item(row));
        QHelpEvent help(
            QEvent::ToolTip, shown.center(), words->LstBx->viewport()->mapToGlobal(shown.center()));
        QApplication::sendEvent(words->LstBx->viewport(), &help);
        if (!QToolTip::isVisible() || QToolTip::text().isEmpty())
            return QString();
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hintAt(longRow).toStdString(), "comparatively  120");
    EXPECT_EQ(hintAt(shortRow).toStdString(), "");
}

} // namespace
} // namespace vel
