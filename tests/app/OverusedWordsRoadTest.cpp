// Tools > Overused Words in the running window: the tool window finds a repetition and selects both
// words, lists the document's frequencies and selects all occurrences of a row, finds an overlong
// sentence, and says when there is nothing to find.
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandManager.h"
#include "proofing/ui/OverusedWordsForm.h"
#include "proofing/writingaids/WordForms.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"

#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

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

    // Repetitions: "The" ... "the" comes first, then "garden" ... "garden".
    form->MinDistUpDnEdt->setValue(15);
    form->NextWordBtn->click();
    ASSERT_TRUE(doc->Selection);
    ASSERT_EQ(doc->Selection->Count(), 2);
    EXPECT_EQ(doc->Selection->GetRange(0).Start.Offset, 0);
    EXPECT_TRUE(form->IgnoreBtn->isEnabled());
    form->IgnoreBtn->click();
    form->NextWordBtn->click();
    ASSERT_EQ(doc->Selection->Count(), 2);
    EXPECT_EQ(Text(0).substr(size_t(doc->Selection->GetRange(0).Start.Offset), 6), "garden");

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

} // namespace
} // namespace vel
