// Envelopes through the program's own road: the Envelopes command's dialog adds three addressees'
// envelopes to a document opened from a file (one Undo takes them back; saved and read back they
// stay envelope sections), opens on the document's own envelopes when its last page is one, shows a
// preview of the printed envelope, and prints an envelope to a print server of the test's own
// (cupsd with a raw queue): the address stands at 40 % of the envelope's width in the job's PDF.
#include "app/DocWindowFixture.h"
#include "app/PrivateCups.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/pages/Section.h"
#include "editing/envelopes/Envelope.h"
#include "editing/selection/DocRanges.h"
#include "editing/undo/UndoStack.h"
#include "formats/envelopes/EnvelopeDocs.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/printing/PrintSpooler.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/LanguagePack.h"
#include "support/TestFolders.h"
#include "ui/editing/envelopes/EnvelopeForm.h"
#include "ui/formats/export/print/PrintForm.h"
#include "ui/formats/export/print/PrinterGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <fstream>
#include <regex>

namespace vel {
namespace {

// Tests drive the envelope dialogs as a user would, although each dialog blocks the test while it
// is open. A test opens the short letter below, queues its answers with OnModal and then executes
// the command, whose modal loop runs them. When one dialog opens another, the second set of
// answers is queued inside the first, just before the click. After the command returns, the checks
// read the document's sections, the settings, the messages shown or the text of the resulting PDF.
// The printing tests share a fixture with a private print server and are skipped where cupsd is
// not installed.
const char* const kLetter
    = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\paperw12240\\paperh15840 "
      "\\pard Dear reader,\\par\\pard A letter of a few words.\\par}";

// Call this before the statement that opens the dialog. A zero timer fires once an event loop
// runs, and the next loop to run is the dialog's own, so the action finds it as the active modal
// widget. One call answers one dialog.
template <typename TForm> void OnModal(std::function<void(TForm&)> action)
{
    // The action is captured by copy because OnModal has returned before the timer fires. Callers
    // may still capture their locals by reference, since the command does not return until the
    // dialog is closed.
    QTimer::singleShot(0, [action] {
        auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
        // The cast gives null both when no modal window is open and when it is of another type.
        // The assertion leaves just this lambda, so the action never gets a null form.
        ASSERT_NE(form, nullptr);
        action(*form);
    });
}

class EnvelopeRoadTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        // These settings are shared by the whole program: the dialog writes the return address
        // into them and the print tests change flags[1]. Resetting them keeps one test's choices
        // out of the next.
        GetConfigMan().envelopes = TEnvelopeOptions {};
        // "Add it to an address book?" is answered No.
        messages.defaultAnswer = { mrNo, false };
    }
    // Replaces the whole text of both memos. An empty string therefore blanks a field, which the
    // refusal test uses.
    static void Fill(TEnvelopeForm& form, const QString& delivery, const QString& ret)
    {
        form.DelivAddrMemo->setPlainText(delivery);
        form.RetAddrMemo->setPlainText(ret);
    }
};

// The order of steps matters: the save comes before the undo so that the file holds the envelopes,
// and the redo brings them back for the second visit to the dialog.
TEST_F(EnvelopeRoadTest, ThreeAddresseesAreAddedAsEnvelopeSectionsUndoneAsOneAndSavedWithTheDocument)
{
    // Saved documents live outside the temp folder, where Save keeps them.
    const fs::path folder = test::NewDocumentFolder("envelope-road");
    const fs::path file = folder / "letter.rtf";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Open reads the file.
    std::ofstream(file, std::ios::binary) << kLetter;
    Open(file);
    OnModal<TEnvelopeForm>([](TEnvelopeForm& form) {
        EXPECT_FALSE(form.AddresseeRadBtn3->isEnabled()) << "the letter holds no envelope";
        form.chooseAddresses = [](std::vector<TEnvAddress>& result, bool multiple) {
            EXPECT_TRUE(multiple);
            result = { { u"Ann", u"Ann Smith\r\n1 High Street" }, { u"Bob", u"Bob Jones\r\nMain Road" },
                { u"Cy", u"Cy Young\r\nThe Lane" } };
            return true;
        };
        // The list choice comes first, then the button; together they bring in the three entries
        // supplied above, as the label's count confirms.
        form.AddresseeRadBtn2->click();
        form.PictureBtns[1]->click();
        EXPECT_EQ(form.MailListEdt->text(), QStringLiteral("3 address(es) selected"));
        form.RetAddrMemo->setPlainText(QStringLiteral("Our House\nIn the Middle"));
        form.AddToDocBtn->click();
    });
    GetCommandManager()->Execute(cmEnvelopes);
    Settle();
    UpdateSectionRanges(*doc);
    // One section of the letter plus three envelopes. This is an assertion because the lines below
    // index up to section 3.
    ASSERT_EQ(doc->Sections.size(), 4u);
    EXPECT_EQ(CountEnvelopePages(*doc), 3);
    // In twips, 1440 to the inch: 9360 is 6.5 inches wide, and the height of 5220 checked after
    // reading back is 3.625 inches.
    EXPECT_EQ(doc->Sections[3]->PageSetup.PageWidth, 9360);
    // The memo's line break is kept in the settings as "||".
    EXPECT_EQ(GetConfigMan().envelopes.retAddr, u"Our House||In the Middle");

    GetCommandManager()->Execute(cmSaveDocument);
    Settle();
    // A copy: the open document keeps its file.
    fs::copy_file(file, temp / "saved.rtf");
    auto back = test::LoadForLayout(temp / "saved.rtf");
    ASSERT_TRUE(back);
    UpdateSectionRanges(*back);
    ASSERT_EQ(back->Sections.size(), 4u);
    EXPECT_EQ(back->Sections[1]->PageSetup.PageHeight, 5220);
    EXPECT_EQ(CountEnvelopePages(*back), 3);
    bool cy = false;
    // Searches from the last section's first paragraph to the end of the main story, so a match
    // also proves that the third addressee came last. The whole range is searched because the
    // return address may fill paragraphs before it.
    for (int32_t i = back->Sections[3]->FirstPar; i <= back->LastParOfStory(stMain); ++i)
        cy = cy || test::PlainParText(*back->ParAt(i)).starts_with("Cy Young");
    EXPECT_TRUE(cy);

    GetCommandManager()->Execute(cmUndo);
    Settle();
    UpdateSectionRanges(*doc);
    // One undo must remove all three sections at once, leaving the single section and two
    // paragraphs of kLetter.
    EXPECT_EQ(doc->Sections.size(), 1u);
    EXPECT_EQ(test::ParTexts(*doc).size(), 2u);

    // Opened again on a document that ends in an envelope, the dialog offers to print it.
    GetCommandManager()->Execute(cmRedo);
    Settle();
    // With the caret at the start of the letter, the offer has to come from how the document ends,
    // not from where the caret stands.
    doc->Caret = { 0, 0, 0, 0 };
    // Starts false so that the check after the command also fails if the dialog never opened.
    bool offered = false;
    OnModal<TEnvelopeForm>([&](TEnvelopeForm& form) {
        offered = form.AddresseeRadBtn3->isChecked() && form.AddresseeRadBtn3->isEnabled();
        EXPECT_FALSE(form.AddToDocBtn->isVisible());
        form.CloseBtn->click();
    });
    GetCommandManager()->Execute(cmEnvelopes);
    EXPECT_TRUE(offered);
}

TEST_F(EnvelopeRoadTest, BlankAddressesAreRefusedAndThePreviewShowsTheEnvelope)
{
    OpenText("letter.rtf", kLetter);
    QImage preview;
    OnModal<TEnvelopeForm>([&](TEnvelopeForm& form) {
        form.showPicture = [&](const QImage& picture) { preview = picture; };
        Fill(form, QString(), QStringLiteral("Me"));
        form.AddToDocBtn->click();
        EXPECT_TRUE(form.isVisible()) << "a blank delivery address keeps the dialog open";
        Fill(form, QStringLiteral("Ann Smith\nSpringfield"), QString());
        form.AddToDocBtn->click();
        EXPECT_TRUE(form.isVisible()) << "a blank return address keeps the dialog open";
        // Omitting the return address makes the blank field acceptable. It also leaves the
        // delivery address as the one text on the envelope, which the pixel search below relies
        // on: a return address would stand further left.
        form.OmitChkBx->click();
        EXPECT_TRUE(form.RetAddrMemo->isReadOnly());
        form.PictureBtns[3]->click();
        form.CloseBtn->click();
    });
    GetCommandManager()->Execute(cmEnvelopes);
    // At least one message for each of the two refused clicks.
    ASSERT_GE(messages.shown.size(), 2u);
    // The envelope at 100 %: 9360 x 5220 twips are 624 x 348 pixels; the address starts at 40 % of the
    // width and about half the height.
    ASSERT_FALSE(preview.isNull());
    // At 96 pixels to the inch a pixel is 15 twips: 9360 / 15 = 624 and 5220 / 15 = 348.
    EXPECT_NEAR(preview.width(), 624, 2);
    EXPECT_NEAR(preview.height(), 348, 2);
    // Both start at the far edges, so a blank picture leaves them at 624 and 348 and fails the
    // position checks. Pixels darker than mid-grey count as ink, which passes over the faint edges
    // of smoothed letters.
    int left = preview.width(), top = preview.height();
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            if (qGray(preview.pixel(x, y)) < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    // 40 % of 624 is 249.6, and half of 348 is 174. The vertical tolerance is wider because ink
    // begins somewhat below the top of its line.
    EXPECT_NEAR(left, 250, 6);
    EXPECT_NEAR(top, 174, 24);
}

// The Print Envelopes dialog, reached from the Envelopes dialog's Print button, takes its caption and
// control texts from a language pack's layout of it; the Print dialog keeps its own texts, since the
// pack gives no layout of that one.
TEST_F(EnvelopeRoadTest, ThePrintEnvelopesDialogTakesTheLanguagePacksTexts)
{
    const fs::path data = GetAppFolder(afUserData);
    const fs::path pack = data / "Lang" / "Test";
    fs::create_directories(pack / "Dialogs");
    std::ofstream(pack / "Version.txt", std::ios::binary) << "1\n";
    // The layout must be on disk before LoadLanguagePack runs. After the remark line comes the
    // dialog's caption, then one line per control, starting with its text; the ampersand marks the
    // shortcut letter and stays in the text that the checks compare.
    std::ofstream(pack / "Dialogs" / "_PRINTENVDLG.txt", std::ios::binary)
        << "; Enveloppes\n"
           "\"Imprimer les enveloppes\", 308, 152\n"
           "\"Imprimante\", 8, 4, 292, 80, 0x50000007, 0, 1075, 128\n"
           "\"Imprimer dans un fic&hier\", 232, 68, 64, 12, 0x50010003, 0, 1040, 128\n"
           "\"Copies\", 8, 88, 140, 57, 0x50000007, 0, 1073, 128\n"
           "\"&Nombre de copies :\", 16, 101, 68, 8, 0x50020000, 0, 1092, 130\n"
           "\"&Assembler\", 108, 121, 36, 12, 0x50010003, 0, 1041, 128\n";
    TLanguagePackRequest request;
    request.settingLanguage = "xx";
    request.userDataFolder = data;
    LoadLanguagePack(request);
    OpenText("letter.rtf", kLetter);
    bool shown = false;
    OnModal<TEnvelopeForm>([&shown](TEnvelopeForm& form) {
        Fill(form, QStringLiteral("Annabella Smithson"), QStringLiteral("Returnaddress Sender"));
        // Queued here, not beside the outer call: two timers queued together would both fire in
        // the Envelopes dialog's loop, and this one would find the wrong form.
        OnModal<TPrintEnvelopesForm>([&shown](TPrintEnvelopesForm& print) {
            shown = true;
            EXPECT_EQ(print.windowTitle(), QStringLiteral("Imprimer les enveloppes"));
            EXPECT_EQ(print.PrinterGrp->title(), QStringLiteral("Imprimante"));
            EXPECT_EQ(print.PrintToFileChkBx->text(), QStringLiteral("Imprimer dans un fic&hier"));
            EXPECT_EQ(print.CollateChkBx->text(), QStringLiteral("&Assembler"));
            QStringList labels;
            for (const QLabel* label : print.findChildren<QLabel*>())
                labels << label->text();
            EXPECT_TRUE(labels.contains(QStringLiteral("&Nombre de copies :")))
                << labels.join('|').toStdString();
            // The printer's name label has no line in the layout: it keeps the program's text.
            EXPECT_EQ(print.PrinterGrp->NameLbl->text(), QStringLiteral("&Name:"));
            // Closing the inner dialog lets the Print click below return, after which the outer
            // dialog can be closed.
            print.DlgButtons().Button(dbkCancel)->click();
        });
        form.PrintBtn->click();
        form.CloseBtn->click();
    });
    GetCommandManager()->Execute(cmEnvelopes);
    EXPECT_TRUE(shown);
    // The form is built but never shown, as its caption is all that is needed. It must be built
    // while the pack is still loaded, or the check would prove nothing.
    TPrintForm print(SystemSpooler(), TPrintQuestion { .PageCount = 3 });
    EXPECT_EQ(print.windowTitle(), QStringLiteral("Print")) << "the envelopes' layout is theirs alone";
    // The loaded pack serves the whole program, so it is dropped here to keep its texts out of
    // later tests.
    CloseLanguagePack();
}

class EnvelopePrintRoadTest : public EnvelopeRoadTest {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp before the base part has run, yet GoogleTest still calls TearDown.
        // TearDown therefore repeats this condition, so the base part is torn down only where it
        // could have been set up.
        if (!test::TPrivateCups::Installed())
            GTEST_SKIP() << "cupsd is not installed (packages cups-daemon, cups-client)";
        EnvelopeRoadTest::SetUp();
        // The server's folder lies under the fixture's temp folder, so the base SetUp comes first;
        // TearDown goes the other way and ends the server before the base cleans up.
        cups = std::make_unique<test::TPrivateCups>(temp / "cups");
        std::string error;
        ASSERT_TRUE(cups->Start(error)) << error;
    }
    void TearDown() override
    {
        cups.reset();
        if (test::TPrivateCups::Installed())
            EnvelopeRoadTest::TearDown();
    }
    std::unique_ptr<test::TPrivateCups> cups;
};

// Returns what the command writes to standard output. The exit status is not looked at: a command
// that cannot be run simply gives empty text, which the callers' searches then report as a
// failure.
std::string RunText(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

TEST_F(EnvelopePrintRoadTest, ThePrintedEnvelopeCarriesTheAddressAtFortyPercentOfItsWidth)
{
    OpenText("letter.rtf", kLetter);
    // Feed method 1 takes the envelope long edge first: the job stays in portrait.
    GetConfigMan().envelopes.flags[1] = 1;
    OnModal<TEnvelopeForm>([](TEnvelopeForm& form) {
        Fill(form, QStringLiteral("Annabella Smithson\n1 High Street"),
            QStringLiteral("Returnaddress Sender"));
        OnModal<TPrintEnvelopesForm>([](TPrintEnvelopesForm& print) {
            EXPECT_EQ(print.PrinterCmbBx->currentText().toStdString(), test::TPrivateCups::kQueue)
                << "the default printer is chosen";
            EXPECT_EQ(print.CopiesEdt->value(), 1);
            EXPECT_FALSE(print.PrinterGrp->StatusTxt->text().isEmpty());
            print.DlgButtons().Button(dbkOK)->click();
        });
        form.PrintBtn->click();
        form.CloseBtn->click();
    });
    GetCommandManager()->Execute(cmEnvelopes);
    // The job reaches the server's queue in its own time, so the test waits for it before reading.
    const auto jobs = cups->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Title, "Velmoria - Envelopes");
    // The -bbox option lists the page size and the box of each word in points, and the final dash
    // sends the list to standard output, where RunText reads it.
    const std::string bbox = RunText("pdftotext -q -bbox '" + jobs[0].Document.string() + "' -");
    // The pattern itself contains a bracket followed by a quote, which would end a plain raw
    // string; the "re" delimiter prevents that.
    const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(bbox, m, page)) << bbox;
    const double width = std::stod(m[1]), height = std::stod(m[2]);
    // A point is 20 twips: 9360 / 20 = 468 and 5220 / 20 = 261.
    EXPECT_NEAR(width, 468, 1) << "the envelope's own paper: 9360 twips";
    EXPECT_NEAR(height, 261, 1);
    // Gives the left and top of the word's first occurrence, measured from the page's top left
    // corner. A missing word gives -1 for both, so the position checks fail without converting an
    // empty match.
    auto wordAt = [&](const std::string& word) {
        const std::regex at("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>" + word + "</word>");
        std::smatch w;
        EXPECT_TRUE(std::regex_search(bbox, w, at)) << word << "\n" << bbox;
        return w.empty() ? std::pair { -1.0, -1.0 } : std::pair { std::stod(w[1]), std::stod(w[2]) };
    };
    const auto address = wordAt("Annabella");
    // 0.40 of 468 points is 187.2, with about 4.7 points allowed either way. The return address
    // below is expected at 0.10, or 46.8 points.
    EXPECT_NEAR(address.first / width, 0.40, 0.01);
    EXPECT_GT(address.second / height, 0.35);
    EXPECT_LT(address.second / height, 0.55);
    const auto sender = wordAt("Returnaddress");
    EXPECT_NEAR(sender.first / width, 0.10, 0.01);
    EXPECT_NE(jobs[0].Options.find("media="), std::string::npos) << jobs[0].Options;
    // In IPP, 3 asks for portrait and 4 for landscape.
    EXPECT_NE(jobs[0].Options.find("orientation-requested=3"), std::string::npos) << jobs[0].Options;
    EXPECT_EQ(CountEnvelopePages(*doc), 0) << "printing leaves the letter as it was";
}

// Feed methods 3 to 5 take the envelope short edge first: the job asks for landscape. Collated
// copies come in order, each envelope of the list once per copy.
TEST_F(EnvelopePrintRoadTest, ShortEdgeFeedAsksForLandscapeAndCopiesComeCollated)
{
    OpenText("letter.rtf", kLetter);
    GetConfigMan().envelopes.flags[1] = 4;
    OnModal<TEnvelopeForm>([](TEnvelopeForm& form) {
        form.chooseAddresses = [](std::vector<TEnvAddress>& result, bool) {
            result = { { u"Ann", u"Annabella Smithson" }, { u"Bob", u"Bartholomew Jones" } };
            return true;
        };
        form.AddresseeRadBtn2->click();
        form.PictureBtns[1]->click();
        form.OmitChkBx->setChecked(true);
        OnModal<TPrintEnvelopesForm>([](TPrintEnvelopesForm& print) {
            // The collate box is left as the dialog sets it, so the expected order also checks
            // that collating is on from the start.
            print.CopiesEdt->setValue(2);
            print.DlgButtons().Button(dbkOK)->click();
        });
        form.PrintBtn->click();
        form.CloseBtn->click();
    });
    GetCommandManager()->Execute(cmEnvelopes);
    const auto jobs = cups->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_NE(jobs[0].Options.find("orientation-requested=4"), std::string::npos) << jobs[0].Options;
    std::string order;
    // Two envelopes in two copies make four pages. The fifth pass looks one page beyond, so a
    // surplus envelope would add a letter to the order; collated copies read ABAB, uncollated ones
    // would read AABB.
    for (int page = 1; page <= 5; ++page) {
        const std::string text = RunText("pdftotext -q -f " + std::to_string(page) + " -l "
            + std::to_string(page) + " '" + jobs[0].Document.string() + "' -");
        order += text.find("Annabella") != std::string::npos ? "A"
            : text.find("Bartholomew") != std::string::npos  ? "B"
                                                             : "";
    }
    EXPECT_EQ(order, "ABAB");
}

// "Print to file" writes the envelopes' PDF where the user says and hands no job to the printer.
TEST_F(EnvelopePrintRoadTest, PrintToFileWritesThePdfAndSendsNoJob)
{
    OpenText("letter.rtf", kLetter);
    const fs::path out = temp / "envelope.pdf";
    OnModal<TEnvelopeForm>([out](TEnvelopeForm& form) {
        Fill(form, QStringLiteral("Annabella Smithson"), QStringLiteral("Returnaddress Sender"));
        OnModal<TPrintEnvelopesForm>([out](TPrintEnvelopesForm& print) {
            // Supplies the file name without opening another dialog, and must be set before OK is
            // clicked.
            print.askFileName = [out] { return out; };
            print.PrintToFileChkBx->setChecked(true);
            print.DlgButtons().Button(dbkOK)->click();
        });
        form.PrintBtn->click();
        form.CloseBtn->click();
    });
    GetCommandManager()->Execute(cmEnvelopes);
    ASSERT_TRUE(fs::exists(out));
    EXPECT_NE(RunText("pdftotext -q '" + out.string() + "' -").find("Annabella"), std::string::npos);
    EXPECT_EQ(cups->JobsHandedOver(), 0u) << "a job was handed over";
}

TEST_F(EnvelopePrintRoadTest, PrintingALetterLeavesItsEnvelopeOutAndOffersIt)
{
    OpenText("letter.rtf", kLetter);
    doc->Selection->SetCount(0);
    SetPosBeforeParMark(*doc, doc->Caret, doc->LastParOfStory(stMain));
    // The envelope is inserted directly, so the Print dialog is the one form this test has to
    // answer.
    InsertEnvelopes(*doc, { u"Annabella Smithson" }, u"", false);
    Settle();
    ASSERT_EQ(CountEnvelopePages(*doc), 1);
    OnModal<TPrintForm>([](TPrintForm& form) {
        // The letter fills one page, so a count of 1 shows that the envelope is left out of "All".
        EXPECT_TRUE(form.AllRadBtn->text().contains(QStringLiteral("(1)")))
            << form.AllRadBtn->text().toStdString();
        form.DlgButtons().Button(dbkOK)->click();
    });
    GetCommandManager()->Execute(cmPrintDocument);
    const auto jobs = cups->WaitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    const std::string text = RunText("pdftotext -q '" + jobs[0].Document.string() + "' -");
    EXPECT_NE(text.find("Dear reader"), std::string::npos);
    EXPECT_EQ(text.find("Annabella"), std::string::npos) << "the envelope is not a page of the letter";
    bool offered = false;
    // Searches all messages, since the offer need not be the last one. The fixture's default
    // answer of No declines it, which is why a single job is expected.
    for (const auto& shown : messages.shown)
        offered = offered || shown.text.find("envelope(s) attached") != std::string::npos;
    EXPECT_TRUE(offered);
}

} // namespace
} // namespace vel
