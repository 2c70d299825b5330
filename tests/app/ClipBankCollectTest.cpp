// The clip bank collecting what is copied, in the program's main window: the switch from its menu
// command (checked while on), copies from a document read from a file pasted into the bank on
// paragraphs of their own at the idle pass, the question when the bank's caret is not at its end,
// one undo step per collected copy, and nothing collected (the history keeps it instead) once the
// switch is off again.
#include "app/DocWindowFixture.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/selection/Selection.h"
#include "editing/undo/UndoStack.h"
#include "formats/clips/ClipBank.h"
#include "formats/clips/ClipboardManager.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "shell/ShellManagers.h"

#include <QClipboard>
#include <QGuiApplication>

namespace vel::test {
namespace {

class ClipBankCollectTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        // The program's clipboard manager, as its start-up makes it.
        clipboardOwner = shell->CreateClipboardManager();
        GetConfigMan().General().histories = 10;
        GetConfigMan().Edit().flags |= kEditFlagKeepClipHistory;
        OpenText("source.rtf",
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Alpha words\\par Beta words\\par Gamma words\\par}");
        manager = GetClipboardManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        if (GetClipboardManager())
            GetClipboardManager()->SetBankCollects(false);
        clipboardOwner.reset();
        DocWindowTest::TearDown();
    }
    void Run(int id) { GetCommandManager()->Execute(id); }
    // Copies a whole paragraph of the document with the program's Copy, then lets the idle pass run.
    void CopyParagraph(int32_t par)
    {
        SetSelection(*doc, par, 0, par, doc->ParAt(par)->CharCount - 1, ssReplace);
        Run(cmCopy);
        Settle();
        main->Idle();
    }
    std::string BankText()
    {
        TDoc& bank = manager->ClipBank().Doc();
        std::string text;
        for (int32_t p = bank.FirstParOfStory(stMain); p <= bank.LastParOfStory(stMain); ++p) {
            const TPar* par = bank.ParAt(p);
            std::string line = Utf16ToUtf8(
                GetRangeTextInPar(bank, { { p, 0, 0, 0 }, { p, std::max(par->CharCount - 1, 0), 0, 0 } }, 0));
            while (!line.empty() && uint8_t(line.back()) < 32)
                line.pop_back();
            text += line + "|";
        }
        return text;
    }
    std::unique_ptr<IClipboardManager> clipboardOwner;
    TClipboardManager* manager = nullptr;
};

TEST_F(ClipBankCollectTest, CopiesAreCollectedOnParagraphsOfTheirOwnWhileTheSwitchIsOn)
{
    EXPECT_EQ(GetCommandManager()->GetCommandState(cmClipBankCollectsClipboardData), 0);
    Run(cmClipBankCollectsClipboardData);
    EXPECT_TRUE(manager->BankCollects());
    EXPECT_EQ(GetCommandManager()->GetCommandState(cmClipBankCollectsClipboardData), 1);

    CopyParagraph(0);
    CopyParagraph(1);
    EXPECT_EQ(BankText(), "Alpha words|Beta words|");
    EXPECT_EQ(manager->History().Items().size(), 0u) << "no history item while the bank collects";
    // The same content again is no new copy.
    main->Idle();
    EXPECT_EQ(BankText(), "Alpha words|Beta words|");

    // One Undo in the bank takes back the second copy with its paragraph.
    Undo(manager->ClipBank().Doc());
    EXPECT_EQ(BankText(), "Alpha words|");

    Run(cmClipBankCollectsClipboardData);
    EXPECT_FALSE(manager->BankCollects());
    EXPECT_EQ(GetCommandManager()->GetCommandState(cmClipBankCollectsClipboardData), 0);
    CopyParagraph(2);
    EXPECT_EQ(BankText(), "Alpha words|");
    EXPECT_EQ(manager->History().Items().size(), 1u) << "switched off, the history takes the copy again";
}

// A collected copy starts from the template's default paragraph style: a plain text copied after a
// centred paragraph of the bank does not take the centring over.
TEST_F(ClipBankCollectTest, ACollectedCopyStartsFromTheTemplatesDefaultParagraphFormat)
{
    Run(cmClipBankCollectsClipboardData);
    CopyParagraph(0);
    TDoc& bank = manager->ClipBank().Doc();
    ASSERT_EQ(BankText(), "Alpha words|");
    TParFormat centred = UnsetParFormat();
    centred.Set(ppAlignment, 1);
    const TTextRange first { { 0, 0, 0, 0 }, { 0, 1, 0, 0 } };
    ExecuteCommand<dcFormatParagraphs>(bank, { .Range = &first, .Format = &centred });
    ASSERT_EQ(bank.ParAt(0)->Format.Get(ppAlignment), 1);

    QGuiApplication::clipboard()->setText(QStringLiteral("Plain words"));
    Settle();
    main->Idle();
    ASSERT_EQ(BankText(), "Alpha words|Plain words|");
    EXPECT_EQ(bank.ParAt(0)->Format.Get(ppAlignment), 1);
    EXPECT_EQ(bank.ParAt(1)->Format.Get(ppAlignment), 0) << "the template's default paragraph format";
    EXPECT_EQ(bank.ParAt(1)->StyleIndex(), 0);
    // Paragraph, format and paste go back in one step.
    Undo(bank);
    EXPECT_EQ(BankText(), "Alpha words|");
    EXPECT_EQ(bank.ParAt(0)->Format.Get(ppAlignment), 1);
}

// The bank's caret away from its end: the user is asked; Cancel collects nothing, No inserts at the
// caret, Yes appends at the end.
struct TWhereCase {
    const char* name;
    int answer;
    const char* bank;
};

class ClipBankCollectWhereTest : public ClipBankCollectTest,
                                 public ::testing::WithParamInterface<TWhereCase> { };

TEST_P(ClipBankCollectWhereTest, TheUserChoosesWhereACopyGoesWhenTheCaretIsNotAtTheEnd)
{
    Run(cmClipBankCollectsClipboardData);
    CopyParagraph(0);
    CopyParagraph(1);
    ASSERT_EQ(BankText(), "Alpha words|Beta words|");
    TDoc& bank = manager->ClipBank().Doc();
    bank.Caret = { 0, 0, 0, 0 };
    messages.shown.clear();
    messages.script.push_back({ GetParam().answer, false });
    CopyParagraph(2);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].text.find("about to paste clipboard data"), std::string::npos);
    EXPECT_EQ(BankText(), GetParam().bank);
}

INSTANTIATE_TEST_SUITE_P(Answers, ClipBankCollectWhereTest,
    ::testing::Values(TWhereCase { "Cancel", mrCancel, "Alpha words|Beta words|" },
        TWhereCase { "No", mrNo, "Gamma words|Alpha words|Beta words|" },
        TWhereCase { "Yes", mrYes, "Alpha words|Beta words|Gamma words|" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vel::test
