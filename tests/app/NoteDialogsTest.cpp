// The Footnote & Endnote and Note Options dialogs, and Convert Notes, in the program's main window
// (offscreen) on a corpus document with footnotes read through the load method: Insert sets the notes'
// settings and inserts a note in one step, Apply sets the settings alone, Cancel changes no byte, and
// Undo gives the file's RTF back. Change page orientation turns the pages in one step.
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandManager.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/pages/Section.h"
#include "formats/export/save/DocSave.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "support/CorpusCopy.h"
#include "ui/editing/notes/NoteForms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace vel::test {
namespace {

// Drives the note dialogs and the page orientation command through the real command path, and
// compares the document before and after as RTF text. Each test saves the document to memory, runs
// a command and reads the result from the first section's settings or the note counts; undoing
// must then give back the same RTF. Where the command opens a modal dialog, the answer has to be
// queued beforehand, because the command does not return until the dialog has closed. Helpers set
// the widgets and emit the signals that a user's action would have sent.
class NoteDialogsTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        Open(PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "footnote.rtf"));
        doc->Caret = { 0, 5, 0, 0 };
    }
    // Call this before the command or click that opens the dialog. The zero timer fires only when
    // an event loop runs, which is then the dialog's own loop, so the action finds the form as the
    // active modal widget.
    template <typename TForm> static void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            action(*form);
        });
    }
    // Picks an entry by its item data rather than its position. setCurrentIndex does not emit
    // activated, which Qt keeps for a user's choice, so it is emitted by hand; a value the box
    // lacks gives index -1 and fails.
    static void Choose(QComboBox* box, int data)
    {
        const int index = box->findData(data);
        ASSERT_GE(index, 0) << data;
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    // setText emits textChanged but not textEdited, so the signal of a typed change is sent
    // separately.
    static void Edit(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        Q_EMIT edit->textEdited(text);
    }
    // Writes the main text range to memory, not to a file, so two results can be compared byte for
    // byte.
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
    // Section ranges are updated before the lookup, so call this again after each command instead
    // of keeping the reference.
    TSection& First()
    {
        UpdateSectionRanges(*doc);
        return *doc->SectionsByIndex.front();
    }
    int FootnoteCount() const { return doc->StoryCounts[stFootnotes]; }
    int EndnoteCount() const { return doc->StoryCounts[stEndnotes]; }
};

TEST_F(NoteDialogsTest, InsertSetsTheSettingsAndTheNoteInOneStep)
{
    const std::string before = Rtf();
    const int footnotes = FootnoteCount();
    ASSERT_GT(footnotes, 0);

    // The settings are changed first and then cancelled, so the unchanged RTF shows that edits in
    // the form do not reach the document by themselves.
    OnModal<TFootnoteForm>([](TFootnoteForm& form) {
        Choose(form.numFmtBox, 2); // i, ii, iii
        Edit(form.startEdt, QStringLiteral("iv"));
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmFootnoteEndnote);
    Settle();
    EXPECT_EQ(Rtf(), before);

    OnModal<TFootnoteForm>([](TFootnoteForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Footnote & Endnote"));
        EXPECT_TRUE(form.DlgButtons().Button(dbkOK)->isVisible());
        EXPECT_TRUE(form.convertBtn->isEnabled());
        form.footBtn->click();
        Choose(form.footLocatBox, 2); // below text
        Choose(form.numFmtBox, 2);
        // Typed after the roman format is chosen, since the text is read in that format: "iv" is
        // stored as start number 4.
        Edit(form.startEdt, QStringLiteral("iv"));
        Choose(form.numberingBox, 2); // restart each page
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmFootnoteEndnote);
    Settle();
    EXPECT_EQ(First().FootnoteOptions.Position, 2);
    EXPECT_EQ(First().FootnoteOptions.NumberFormat, 2);
    EXPECT_EQ(First().FootnoteOptions.StartNumber, 4);
    // Only the low byte is compared; higher bits of the field are left out of the check.
    EXPECT_EQ(First().FootnoteOptions.Restart & 0xFF, 2);
    // Growth is enough here, so the test does not depend on how much one note adds to the count.
    EXPECT_GT(FootnoteCount(), footnotes);

    // A single undo must take back both the new note and the four settings.
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(FootnoteCount(), footnotes);
    EXPECT_EQ(Rtf(), before);
}

TEST_F(NoteDialogsTest, NoteOptionsAppliesSettingsAloneAndSymbolsShowTheStart)
{
    const std::string before = Rtf();
    const int footnotes = FootnoteCount();
    OnModal<TFootnoteForm>([](TFootnoteForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Note Options"));
        EXPECT_FALSE(form.DlgButtons().Button(dbkOK)->isVisible());
        EXPECT_FALSE(form.customMarkEdt->isVisible());
        form.footBtn->click();
        Choose(form.numFmtBox, 9);
        Edit(form.startEdt, QStringLiteral("5"));
        // Leaving format 9 and returning makes the form write the start number again, so the typed
        // "5" comes back as symbols.
        Choose(form.numFmtBox, 0);
        Choose(form.numFmtBox, 9);
        // The fifth symbol is the asterisk twice.
        EXPECT_EQ(form.startEdt->text(), QStringLiteral("**"));
        // Endnotes cannot restart on each page.
        form.endBtn->click();
        // findData returns -1 for a missing entry, so the choice is absent from the list, not just
        // disabled.
        EXPECT_EQ(form.numberingBox->findData(2), -1);
        EXPECT_FALSE(form.footLocatBox->isEnabled());
        Choose(form.endLocatBox, 3);
        // One Apply stores both kinds: the footnote format and start set before switching to
        // endnotes are checked below along with the endnote position.
        form.DlgButtons().Button(dbkApply)->click();
    });
    RunCommand(cmNoteOptions);
    Settle();
    EXPECT_EQ(First().FootnoteOptions.NumberFormat, 9);
    EXPECT_EQ(First().FootnoteOptions.StartNumber, 5);
    EXPECT_EQ(First().EndnoteOptions.Position, 3);
    EXPECT_EQ(FootnoteCount(), footnotes);
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(Rtf(), before);
}

TEST_F(NoteDialogsTest, ConvertTurnsEveryFootnoteIntoAnEndnote)
{
    const std::string before = Rtf();
    ASSERT_GT(FootnoteCount(), 0);
    ASSERT_EQ(EndnoteCount(), 0);
    OnModal<TFootnoteForm>([this](TFootnoteForm& form) {
        // Queued from inside the outer answer, because the click on the convert button blocks
        // until this second dialog closes.
        OnModal<TConvertNotesForm>([](TConvertNotesForm& convert) {
            // Only footnotes: the first choice alone.
            EXPECT_TRUE(convert.f2eBtn->isEnabled());
            EXPECT_TRUE(convert.f2eBtn->isChecked());
            EXPECT_FALSE(convert.e2fBtn->isEnabled());
            EXPECT_FALSE(convert.swapBtn->isEnabled());
            convert.DlgButtons().Button(dbkOK)->click();
        });
        form.convertBtn->click();
        EXPECT_EQ(form.DlgButtons().Button(dbkCancel)->text(), QStringLiteral("Close"));
        // The conversion has already happened while the outer dialog is still open, and closing
        // that dialog with its cancel button does not take it back.
        EXPECT_EQ(FootnoteCount(), 0);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmNoteOptions);
    Settle();
    EXPECT_EQ(FootnoteCount(), 0);
    EXPECT_GT(EndnoteCount(), 0);
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(Rtf(), before);
}

TEST_F(NoteDialogsTest, ChangePageOrientationTurnsThePagesAndBack)
{
    const std::string before = Rtf();
    // A copy, not a reference, so the original width and height survive the turn for the
    // comparisons.
    const TPageParams page = First().PageSetup;
    // The page must start as portrait; otherwise the flag expected after the first turn would be
    // wrong.
    ASSERT_LT(page.PageWidth, page.PageHeight);
    ASSERT_TRUE(GetCommandManager()->IsCommandEnabled(cmChangePageOrientation));
    RunCommand(cmChangePageOrientation);
    Settle();
    EXPECT_EQ(First().PageSetup.PageWidth, page.PageHeight);
    EXPECT_EQ(First().PageSetup.PageHeight, page.PageWidth);
    EXPECT_EQ(First().PageSetup.PageFlag & 1, 1);
    RunCommand(cmChangePageOrientation);
    Settle();
    EXPECT_EQ(First().PageSetup.PageWidth, page.PageWidth);
    // Two turns are two undo steps, even though the second already restored the width.
    RunCommand(cmUndo);
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(Rtf(), before);
}

} // namespace
} // namespace vel::test
