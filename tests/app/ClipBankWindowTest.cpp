// The clip bank in a window of its own, in the program's main window: its command shows the bank
// (loaded from its file) as the active window, off the list of open documents; the user edits it
// there; closing the window or the command again only hides it, without a question, and the bank
// keeps what it holds and its window for the next showing; Save in the bank's window writes the
// bank's own file without a dialog.
#include "app/DocWindowFixture.h"
#include "formats/clips/ClipBank.h"
#include "formats/clips/ClipboardManager.h"
#include "services/CommandIds.h"

#include <QMdiArea>

namespace vel::test {
namespace {

class ClipBankWindowTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        clipboardOwner = shell->CreateClipboardManager();
        // The bank of an earlier run, in the user's data folder.
        const fs::path bankFile = GetClipBankFileName();
        fs::create_directories(bankFile.parent_path());
        std::ofstream(bankFile, std::ios::binary)
            << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Kept from before\\par}";
        OpenText("source.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Source words\\par}");
        manager = GetClipboardManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        clipboardOwner.reset();
        DocWindowTest::TearDown();
    }
    static std::string TextOf(TDoc& d)
    {
        std::string text;
        for (int32_t p = d.FirstParOfStory(stMain); p <= d.LastParOfStory(stMain); ++p) {
            const TPar* par = d.ParAt(p);
            std::string line = Utf16ToUtf8(
                GetRangeTextInPar(d, { { p, 0, 0, 0 }, { p, std::max(par->CharCount - 1, 0), 0, 0 } }, 0));
            while (!line.empty() && uint8_t(line.back()) < 32)
                line.pop_back();
            text += line + "|";
        }
        return text;
    }
    bool InDocumentArea(TDocForm* f) const { return f && main->MdiArea().subWindowList().contains(f); }
    int State() { return GetCommandManager()->GetCommandState(cmClipBank); }
    std::unique_ptr<IClipboardManager> clipboardOwner;
    TClipboardManager* manager = nullptr;
};

TEST_F(ClipBankWindowTest, ShownEditedAndHiddenTheBankKeepsItsContentAndItsWindow)
{
    TDoc& bank = manager->ClipBank().Doc();
    ASSERT_EQ(TextOf(bank), "Kept from before|");
    EXPECT_EQ(State(), 0);

    GetCommandManager()->Execute(cmClipBank);
    Settle();
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(dispatcher->GetActiveDoc(), &bank);
    TDocForm* bankForm = DocFormOf(bank);
    ASSERT_NE(bankForm, nullptr);
    EXPECT_TRUE(bankForm->isVisible());
    EXPECT_TRUE(InDocumentArea(bankForm));
    EXPECT_EQ(bankForm->windowTitle().toStdString(), "Doziza Vode");
    EXPECT_EQ(dispatcher->OpenDocCount(), 1) << "the bank is not one of the open documents";
    // Commands that take from or add to the bank refuse inside it.
    EXPECT_FALSE(GetCommandManager()->IsCommandEnabled(cmAppendToClipBank));
    EXPECT_FALSE(GetCommandManager()->IsCommandEnabled(cmPasteFromClipBank));

    // The user types at the start of the bank.
    bankForm->View().setFocus();
    bank.Caret = { 0, 0, 0, 0 };
    QTest::keyClicks(&bankForm->View(), "Typed ");
    Settle();
    EXPECT_EQ(TextOf(bank), "Typed Kept from before|");
    ASSERT_TRUE(bank.Modified);

    // The window's close only hides it: no question about saving, the source is active again.
    messages.shown.clear();
    bankForm->close();
    Settle();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(State(), 0);
    EXPECT_FALSE(bankForm->isVisible());
    EXPECT_FALSE(InDocumentArea(bankForm));
    EXPECT_EQ(dispatcher->GetActiveDoc(), doc);
    EXPECT_EQ(&manager->ClipBank().Doc(), &bank);
    EXPECT_EQ(TextOf(bank), "Typed Kept from before|");
    // The source may now take the bank's content.
    EXPECT_TRUE(GetCommandManager()->IsCommandEnabled(cmPasteFromClipBank));

    // Shown again: the same window with the same text; the command hides it again.
    GetCommandManager()->Execute(cmClipBank);
    Settle();
    EXPECT_EQ(DocFormOf(bank), bankForm);
    EXPECT_TRUE(bankForm->isVisible());
    EXPECT_EQ(dispatcher->GetActiveDoc(), &bank);
    GetCommandManager()->Execute(cmClipBank);
    Settle();
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(dispatcher->GetActiveDoc(), doc);
    EXPECT_EQ(TextOf(bank), "Typed Kept from before|");
}

TEST_F(ClipBankWindowTest, SaveInTheBanksWindowWritesItsOwnFile)
{
    GetCommandManager()->Execute(cmClipBank);
    Settle();
    TDoc& bank = manager->ClipBank().Doc();
    TDocForm* bankForm = DocFormOf(bank);
    ASSERT_NE(bankForm, nullptr);
    bankForm->View().setFocus();
    bank.Caret = { 0, 0, 0, 0 };
    QTest::keyClicks(&bankForm->View(), "Zebrafish ");
    Settle();
    ASSERT_TRUE(bank.Modified);

    messages.shown.clear();
    GetCommandManager()->Execute(cmSaveDocument);
    Settle();
    EXPECT_TRUE(messages.shown.empty()) << "no dialog and no question";
    EXPECT_FALSE(bank.Modified);
    EXPECT_EQ(bank.FileName, GetClipBankFileName());
    EXPECT_EQ(dispatcher->OpenDocCount(), 1);
    // The file read back as the next run reads it.
    TClipBank reread(GetClipBankFileName());
    EXPECT_EQ(TextOf(reread.Doc()), "Zebrafish Kept from before|");
}

} // namespace
} // namespace vel::test
