// The main window with real documents in it, made the way the program makes it (the Qt shell's main
// window and dispatcher): corpus files open in their own windows with their names as titles, the
// status bar reports on the active one, a window's parts follow its view, and closing a modified
// document asks first.
#include "BenchDocumentsRtf.h"
#include "app/QtShell.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/doc/DocBeingRead.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "editing/EditTestSupport.h"
#include "editing/input/TypedInput.h"
#include "formats/filecommands/FileCommands.h"
#include "formats/import/ImportTestSupport.h"
#include "platform/Files.h"
#include "platform/graphics/ServiceBitmap.h"
#include "services/CommandIds.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/OptionBits.h"
#include "services/startup/CommandLine.h"
#include "shell/ShellCommandHost.h"
#include "shell/Velcore.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/StartupReadAhead.h"
#include "support/EngineFixture.h"
#include "support/WaitUntil.h"
#include "ui/find/FindReplaceForm.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/shell/statusbar/StatusBar.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace vel {
namespace {

class MainWindowTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        TFolderSetup setup;
        setup.configHome = temp / "config";
        setup.dataHome = temp / "data";
        SetFolderSetup(setup);
        shell = std::make_unique<TQtShell>();
        window = shell->CreateMainWindow();
        form = dynamic_cast<TMainForm2*>(window.get());
        ASSERT_NE(form, nullptr);
        form->resize(1000, 700);
        form->show();
        ownedDispatcher = shell->CreateDocDispatcher(*window);
        dispatcher = dynamic_cast<TDocDispatcher*>(ownedDispatcher.get());
        ASSERT_NE(dispatcher, nullptr);
    }
    void TearDown() override
    {
        ownedDispatcher.reset();
        window.reset();
        shell.reset();
        SetFolderSetup(DefaultFolderSetup());
        test::EngineTest::TearDown();
    }
    fs::path Corpus(const std::string& corpusName, const std::string& name)
    {
        const fs::path target = temp / name;
        fs::copy_file(test::CorpusDir() / "pandoc" / "rtf" / corpusName, target);
        return target;
    }
    // The commands find their document as in the program: the shell's host answers the active one,
    // until the scope ends.
    struct TShellHostScope {
        explicit TShellHostScope(TCommandManager& commands)
            : commands(commands)
        {
            commands.SetHost(&host);
        }
        ~TShellHostScope() { commands.SetHost(nullptr); }
        TShellHostScope(const TShellHostScope&) = delete;
        TShellHostScope& operator=(const TShellHostScope&) = delete;
        TCommandManager& commands;
        TShellCommandHost host;
    };
    // Lets the window system deliver what the windows posted (activation, resizes, paints).
    static void Settle()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<TQtShell> shell;
    std::unique_ptr<IMainWindow> window;
    std::unique_ptr<IDocDispatcher> ownedDispatcher;
    TMainForm2* form = nullptr;
    TDocDispatcher* dispatcher = nullptr;
};

TEST_F(MainWindowTest, ThreeDocumentsOpenInTheirWindowsAndTheStatusBarReportsOnTheActiveOne)
{
    const fs::path files[] = { Corpus("footnote.rtf", "Footnote.rtf"),
        Corpus("table_simple.rtf", "Table.rtf"), Corpus("link.rtf", "Link.rtf") };
    for (const fs::path& file : files)
        ASSERT_TRUE(dispatcher->OpenFile(file));
    Settle();
    const QList<QMdiSubWindow*> windows = form->MdiArea().subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(windows.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(windows[i]->windowTitle().toStdString(), files[i].filename().string());
        EXPECT_TRUE(windows[i]->isVisible());
    }
    EXPECT_EQ(form->ActiveDocForm(), windows[2]);
    form->UpdateBarsNow();
    TDoc& link = *dispatcher->GetActiveDoc();
    EXPECT_EQ(link.FileName.filename(), "Link.rtf");
    const std::string expected = "Page 1/" + std::to_string(PageCount(link)) + "   Sec 1/1";
    EXPECT_EQ(form->StatusBar().CellText(scPagePosition).toStdString(), expected);

    // Activating another window makes its document the active one and the status bar follows.
    form->ActivateDocForm(*static_cast<TDocForm*>(windows[0]));
    Settle();
    form->UpdateBarsNow();
    EXPECT_EQ(dispatcher->GetActiveDoc()->FileName.filename(), "Footnote.rtf");
    EXPECT_EQ(form->StatusBar().State().pageCount, PageCount(*dispatcher->GetActiveDoc()));

    // The windows cascade: each further window starts lower and further right.
    EXPECT_LT(windows[0]->geometry().left(), windows[1]->geometry().left());
    EXPECT_LT(windows[1]->geometry().top(), windows[2]->geometry().top());
}

TEST_F(MainWindowTest, TheFirstPaintMakesPixelsForItsViewAloneAndALargerViewGetsAScreensWorth)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    TDocView& view = DocFormOf(*dispatcher->GetActiveDoc())->View();
    Settle();
    view.repaint();
    ASSERT_TRUE(view.Painted());
    TServiceBitmap& sb = *ServiceBitmap();
    ASSERT_TRUE(sb.HasPixels());
    // No screen-sized surface cleared before page 1 shows: the view's size and the margin.
    EXPECT_EQ(sb.Bitmap().Width(), view.width() + 32);
    EXPECT_EQ(sb.Bitmap().Height(), view.height() + 32);

    // A larger window: the surface grows at once to the screen's size (or the view's, if larger).
    form->resize(form->width() + 300, form->height() + 200);
    Settle();
    view.repaint();
    const QSize screen = view.screen()->size();
    EXPECT_GE(sb.Bitmap().Width(), std::max(view.width(), screen.width()) + 32);
    EXPECT_GE(sb.Bitmap().Height(), std::max(view.height(), screen.height()) + 32);
}

// The Find window is no part of the first picture: it is made in the idle time once the window and
// its document have painted, or at once when its key comes first. Either way it shows the settings
// as they are by then (the start-up loads them after it made the windows).
TEST_F(MainWindowTest, TheFindWindowIsMadeAfterTheFirstPaintOrByItsKeyWithTheLoadedSettings)
{
    TCommandManager* commands = GetCommandManager();
    ASSERT_NE(commands, nullptr);
    const TShellHostScope hostScope(*commands);
    // The window, not the control board's find panel, is the search tool the key asks for here.
    GetConfigMan().Edit().flags &= ~kEfSearchWithPanel;
    for (const bool keyFirst : { true, false }) {
        SCOPED_TRACE(keyFirst ? "the key first" : "the idle time first");
        std::unique_ptr<IFindReplaceWindow> owned = shell->CreateFindReplaceWindow(*window);
        auto* find = dynamic_cast<TFindReplaceWindow*>(owned.get());
        ASSERT_NE(find, nullptr);
        GetConfigMan().findReplace.findHistory = { u"needle", u"hay stack" };
        ASSERT_TRUE(dispatcher->OpenFile(Corpus("heading.rtf", keyFirst ? "Key.rtf" : "Idle.rtf")));
        TDocForm& docForm = *DocFormOf(*dispatcher->GetActiveDoc());
        EXPECT_TRUE(docForm.AwaitsFirstPaint());
        EXPECT_FALSE(form->Idle());
        EXPECT_EQ(find->Form(), nullptr) << "made before the first paint";
        if (keyFirst) {
            docForm.View().setFocus();
            QTest::keyClick(&docForm.View(), Qt::Key_F, Qt::ControlModifier);
            ASSERT_NE(find->Form(), nullptr) << "Ctrl+F did not reach the Find window";
            EXPECT_TRUE(find->Form()->isVisible());
        } else {
            ASSERT_TRUE(test::WaitUntil([&] {
                form->Idle();
                return find->Form() != nullptr;
            }));
            EXPECT_TRUE(docForm.View().Painted());
            EXPECT_FALSE(find->Form()->isVisible()) << "made ready, not shown";
        }
        const QComboBox* box = find->Form()->FindBox();
        ASSERT_EQ(box->count(), 2);
        EXPECT_EQ(box->itemText(0), QStringLiteral("needle"));
        EXPECT_EQ(box->itemText(1), QStringLiteral("hay stack"));
        // Idle passes after that make no second window.
        TFindReplaceForm* made = find->Form();
        form->Idle();
        EXPECT_EQ(find->Form(), made);
    }
}

TEST_F(MainWindowTest, ClosingAModifiedDocumentAsksAndCancelKeepsItsWindow)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    Settle();
    TDoc* doc = dispatcher->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    doc->SetModified(true);
    TDocForm* docForm = DocFormOf(*doc);
    ASSERT_NE(docForm, nullptr);

    messages.script.push_back({ mrCancel, false });
    EXPECT_FALSE(docForm->close());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Document \"Notes.rtf\" has been modified. Save changes?");
    EXPECT_EQ(dispatcher->OpenDocCount(), 1);

    messages.script.push_back({ mrNo, false });
    EXPECT_TRUE(docForm->close());
    Settle();
    EXPECT_EQ(dispatcher->OpenDocCount(), 0);
    EXPECT_EQ(dispatcher->GetActiveDoc(), nullptr);
    EXPECT_TRUE(form->MdiArea().subWindowList().isEmpty());
}

TEST_F(MainWindowTest, AWindowsPartsFollowItsViewMode)
{
    ASSERT_TRUE(dispatcher->OpenFile(Corpus("footnote.rtf", "Notes.rtf")));
    Settle();
    TDoc& doc = *dispatcher->GetActiveDoc();
    TDocForm& docForm = *DocFormOf(doc);
    docForm.SetWindowState(TDocWindowState::Maximized);
    Settle();
    docForm.ApplyViewMode(TViewMode::PrintLayout);
    const TDocFormParts printLayout = docForm.Parts();
    EXPECT_EQ(printLayout.docArea.Width(), docForm.View().width());
    EXPECT_EQ(printLayout.docArea.Height(), docForm.View().height());
    docForm.ApplyViewMode(TViewMode::DraftWrap); // no ruler, no vertical ruler
    EXPECT_FALSE(docForm.Parts().horizontalRuler);
    EXPECT_FALSE(docForm.Parts().verticalRuler);
    EXPECT_EQ(form->StatusBar().State().viewMode, TViewMode::PrintLayout)
        << "the status bar changes at the next bars update";
    form->UpdateBarsNow();
    EXPECT_EQ(form->StatusBar().State().viewMode, TViewMode::DraftWrap);
    EXPECT_GE(docForm.width(), kMinDocWindowWidth);
}

TEST_F(MainWindowTest, ALongDocumentShowsItsFirstPageBeforeTheRestIsLaidOutAndEndsWithEveryPage)
{
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 ";
    for (int i = 0; i < 900; ++i) {
        rtf += "Paragraph " + std::to_string(i) + ":";
        for (int w = 0; w < 60; ++w)
            rtf += " word" + std::to_string(w);
        rtf += "\\par\n";
    }
    rtf += "}";
    const fs::path file = temp / "Long.rtf";
    test::WriteBytes(file, rtf);

    ASSERT_TRUE(dispatcher->OpenFile(file));
    TDoc& doc = *dispatcher->GetActiveDoc();
    TDocForm& docForm = *DocFormOf(doc);
    // Nothing of the main window's background work runs before the first page is painted.
    EXPECT_TRUE(docForm.AwaitsFirstPaint());
    ASSERT_TRUE(test::WaitUntil([&] { return docForm.View().Painted(); }));
    EXPECT_FALSE(docForm.AwaitsFirstPaint());
    EXPECT_FALSE(doc.Flag(TModeFlag::PaginationComplete));
    EXPECT_LT(PageCount(doc), 10);

    // The rest is laid out slice by slice in the background, to the count of the whole document laid
    // out at once.
    ASSERT_TRUE(test::WaitUntil([&] {
        dispatcher->BackgroundLayoutStep(doc);
        return doc.Flag(TModeFlag::PaginationComplete);
    }));
    // (A copy: the window holds the file it opened.)
    fs::copy_file(file, temp / "Whole.rtf");
    const auto whole = test::LoadForLayout(temp / "Whole.rtf");
    ASSERT_TRUE(whole);
    Paginate(*whole, 0, 0x7FFFFFFF);
    EXPECT_GT(PageCount(*whole), 50);
    EXPECT_EQ(PageCount(doc), PageCount(*whole));
}

TEST_F(MainWindowTest, TheOpeningStretchOfALongFileHoldsAWholeFirstPageBehindAHeaderOfAnySize)
{
    // The generated long file, and the same with a theme of 150 KB in its header as a word processor
    // writes it: its first 48 KB hold no text at all.
    const std::string plain = bench::MakeLongRtf(400);
    std::string themed = plain;
    const size_t colours = themed.find("{\\colortbl");
    ASSERT_NE(colours, std::string::npos);
    themed.insert(colours, "{\\*\\themedata " + std::string(150 << 10, 'a') + "}\n");
    const struct {
        const char* name;
        const std::string& rtf;
    } cases[] = { { "Plain.rtf", plain }, { "Themed.rtf", themed } };
    std::vector<std::string> firstParagraphs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = temp / c.name;
        test::WriteBytes(file, c.rtf);
        TCommandLine line;
        line.mode = TStartMode::Open;
        line.files = { file };
        dispatcher->OpenStartupDocuments(line);
        TDoc& shown = *dispatcher->GetActiveDoc();
        ASSERT_EQ(shown.FileName, file);
        ASSERT_TRUE(DocBeingRead(shown));
        // The stretch runs on past the first page, which therefore shows whole.
        PaginateToEnd(shown);
        EXPECT_GE(PageCount(shown), 2);
        ASSERT_GT(shown.ParCount(), 0);
        firstParagraphs.push_back(test::ParText(*shown.ParAt(0)));
        // Once painted, the whole file is read into the window's place.
        TDocForm& shownForm = *DocFormOf(shown);
        ASSERT_TRUE(test::WaitUntil([&shownForm] { return shownForm.View().Painted(); }));
        form->Idle();
        EXPECT_FALSE(dispatcher->HasDocsBeingRead());
    }
    ASSERT_EQ(firstParagraphs.size(), 2u);
    EXPECT_EQ(firstParagraphs[0], firstParagraphs[1]);
}

TEST_F(MainWindowTest, ALongDocxOpenedAtTheStartShowsItsOpeningStretchThenIsReadWhole)
{
    // A long DOCX as the program writes it, and the same file read whole as any later opening reads it.
    const fs::path source = temp / "Source.rtf";
    test::WriteBytes(source, bench::MakeLongRtf(400));
    ASSERT_TRUE(dispatcher->OpenFile(source));
    const fs::path file = temp / "Long.docx";
    ASSERT_EQ(SaveCopyToFile(*dispatcher->GetActiveDoc(), file), scSaved);
    const fs::path copy = temp / "Whole.docx";
    fs::copy_file(file, copy);
    ASSERT_TRUE(dispatcher->OpenFile(copy));
    TDoc& whole = *dispatcher->GetActiveDoc();
    ASSERT_FALSE(DocBeingRead(whole));

    // Started as the program starts with the file on its command line: its opening is inflated on a
    // worker while the window is made.
    const std::string fileArgument = file.string();
    const char* arguments[] = { "velmoria", fileArgument.c_str() };
    const TStartupReadAhead readAhead(2, arguments);
    dispatcher->OpenStartupDocuments(ParseCommandLine(2, arguments));
    TDoc* shown = dispatcher->GetActiveDoc();
    ASSERT_NE(shown, &whole);
    ASSERT_EQ(shown->FileName, file);
    ASSERT_TRUE(DocBeingRead(*shown));
    EXPECT_LT(shown->ParCount() * 4, whole.ParCount()) << "the start of the file, not all of it";
    // Its pages are the document's own: the section properties that close the file are read with it.
    ASSERT_FALSE(shown->Sections.empty());
    EXPECT_EQ(shown->Sections[0]->PageSetup.PageWidth, whole.Sections[0]->PageSetup.PageWidth);
    EXPECT_EQ(shown->Sections[0]->PageSetup.PageHeight, whole.Sections[0]->PageSetup.PageHeight);
    PaginateToEnd(*shown);
    EXPECT_GE(PageCount(*shown), 2);
    // Paragraph for paragraph the document's start (the stretch's last paragraph may go on in the file).
    for (int32_t i = shown->FirstParOfStory(stMain); i < shown->LastParOfStory(stMain); ++i)
        ASSERT_EQ(test::ParText(*shown->ParAt(i)), test::ParText(*whole.ParAt(i))) << i;
    // Its notes are the document's first ones, though only the start of the notes part was parsed.
    const int32_t shownNotes = shown->FirstParOfStory(stFootnotes);
    const int32_t wholeNotes = whole.FirstParOfStory(stFootnotes);
    ASSERT_GT(shown->LastParOfStory(stFootnotes) - shownNotes, 2);
    for (int32_t i = 0; shownNotes + i <= shown->LastParOfStory(stFootnotes); ++i)
        ASSERT_EQ(test::ParText(*shown->ParAt(shownNotes + i)), test::ParText(*whole.ParAt(wholeNotes + i)))
            << i;
    // Refused while read, like a long RTF file.
    messages.shown.clear();
    EXPECT_FALSE(TypeCharacters(*shown, u"Lost"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, DocBeingReadMessage());

    TDocForm& shownForm = *DocFormOf(*shown);
    ASSERT_TRUE(test::WaitUntil([&] { return shownForm.View().Painted(); }));
    form->Idle();
    EXPECT_FALSE(dispatcher->HasDocsBeingRead());
    TDoc& read = *dispatcher->GetActiveDoc();
    EXPECT_EQ(read.FileName, file);
    EXPECT_FALSE(DocBeingRead(read));
    EXPECT_EQ(test::ParTexts(read), test::ParTexts(whole));
    EXPECT_TRUE(TypeCharacters(read, u"Kept"));
}

TEST_F(
    MainWindowTest, ALongFileOpenedAtTheStartShowsItsFirstPageWhileReadAndRefusesEditsAndSavesUntilReadWhole)
{
    const fs::path file = temp / "Long.rtf";
    // Dated, so the saved copies compared below carry the file's creation date, not each opening's
    // own instant.
    std::string longRtf = bench::MakeLongRtf(400);
    const size_t infoEnd = longRtf.find("}}", longRtf.find("{\\info"));
    ASSERT_NE(infoEnd, std::string::npos);
    longRtf.insert(infoEnd + 1, "{\\creatim\\yr2024\\mo3\\dy5\\hr9\\min30\\sec15}");
    test::WriteBytes(file, longRtf);
    ASSERT_GT(fs::file_size(file), size_t(1) << 20);
    const std::string bytes = ReadFileBytes(file);
    // The same file read whole as any opening after the start reads it, for comparison.
    const fs::path copy = temp / "Whole.rtf";
    fs::copy_file(file, copy);
    ASSERT_TRUE(dispatcher->OpenFile(copy));
    TDoc& whole = *dispatcher->GetActiveDoc();
    EXPECT_FALSE(DocBeingRead(whole)) << "only a start reads ahead";
    EXPECT_FALSE(dispatcher->HasDocsBeingRead());

    TCommandLine line;
    line.mode = TStartMode::Open;
    line.files = { file };
    dispatcher->OpenStartupDocuments(line);
    ASSERT_EQ(dispatcher->OpenDocCount(), 2);
    TDoc* shown = dispatcher->GetActiveDoc();
    ASSERT_NE(shown, &whole);
    ASSERT_TRUE(DocBeingRead(*shown));
    EXPECT_TRUE(dispatcher->HasDocsBeingRead());
    EXPECT_LT(shown->ParCount() * 4, whole.ParCount()) << "the start of the file, not all of it";
    TDocForm& shownForm = *DocFormOf(*shown);
    ASSERT_TRUE(test::WaitUntil([&] { return shownForm.View().Painted(); }));
    EXPECT_GE(PageCount(*shown), 1);

    // Meanwhile typing and saving are refused with the message, and the file stays as it was.
    const std::string before = test::DumpDoc(*shown);
    messages.shown.clear();
    EXPECT_FALSE(TypeCharacters(*shown, u"Lost"));
    EXPECT_EQ(test::DumpDoc(*shown), before);
    EXPECT_FALSE(shown->Modified);
    EXPECT_EQ(FileSave(*shown), scCancelled);
    EXPECT_EQ(FileSaveAs(*shown, temp / "Elsewhere.rtf", false), scCancelled);
    EXPECT_FALSE(fs::exists(temp / "Elsewhere.rtf"));
    EXPECT_EQ(ReadFileBytes(file), bytes);
    ASSERT_EQ(messages.shown.size(), 3u);
    for (const TMessageBoxRequest& shownMessage : messages.shown)
        EXPECT_EQ(shownMessage.text, DocBeingReadMessage());

    // Every command that writes or puts out the content is refused by the program's own command
    // road with the same message: nothing is printed, exported, mailed or written from the start of
    // the file, and no file appears.
    const auto listing = [this] {
        std::vector<fs::path> names;
        for (const auto& entry : fs::recursive_directory_iterator(temp.Path()))
            names.push_back(entry.path());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<fs::path> filesBefore = listing();
    TCommandManager* commands = GetCommandManager();
    ASSERT_NE(commands, nullptr);
    const TShellHostScope hostScope(*commands);
    const struct {
        int id;
        const char* name;
    } outputs[] = {
        { cmPrintDocument, "Print" },
        { cmPrintPreview, "Print Preview" },
        { cmSaveAsPDF, "Save as PDF" },
        { cmSaveAsEBook, "Save as eBook" },
        { cmSaveAsWebPage, "Save as Web page" },
        { cmSendDocumentByEmail, "Send by email" },
        { cmSendDocumentByEmailZipped, "Send by email zipped" },
        { cmSendAllDocumentsByEmail, "Send all by email" },
        { cmBatchConversion, "Batch conversion" },
        { cmSaveDocument, "Save" },
        { cmSaveDocumentAs, "Save as" },
        { cmSaveCopyOfDocumentAs, "Save copy as" },
        { cmSaveDocumentAsZip, "Save as Zip" },
        { cmSaveAllDocuments, "Save all" },
        { cmSaveToBackups, "Save to Backups" },
        { cmDocBarCombineIntoOneDocument, "Combine into one document" },
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.name);
        EXPECT_FALSE(commands->IsCommandEnabled(output.id));
        EXPECT_EQ(commands->GetReasonText(), "the document is still being read");
        messages.shown.clear();
        commands->Execute(output.id);
        Settle();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, DocBeingReadMessage());
        EXPECT_EQ(dispatcher->OpenDocCount(), 2);
        EXPECT_EQ(dispatcher->GetActiveDoc(), shown);
    }
    // The keyboard road says the same: Ctrl+P in the window shows the message and prints nothing.
    messages.shown.clear();
    QTest::keyClick(&shownForm, Qt::Key_P, Qt::ControlModifier);
    Settle();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, DocBeingReadMessage());
    EXPECT_EQ(listing(), filesBefore);
    EXPECT_EQ(ReadFileBytes(file), bytes);
    // Looking at the document is not output: its view commands still run.
    EXPECT_TRUE(commands->IsCommandEnabled(cmPrintLayoutView));

    // The main window's idle work, once the page is painted, reads the whole file into the window's
    // place: the document then equals the whole read, and edits and saves work again.
    form->Idle();
    EXPECT_FALSE(dispatcher->HasDocsBeingRead());
    ASSERT_EQ(dispatcher->OpenDocCount(), 2);
    TDoc& read = *dispatcher->GetActiveDoc();
    EXPECT_EQ(read.FileName, file);
    EXPECT_FALSE(DocBeingRead(read));
    EXPECT_EQ(read.ParCount(), whole.ParCount());
    // Written out by the save method, both are the same file (the model's dump names shared format
    // tables by handles, which differ from one opening to the next).
    ASSERT_EQ(SaveCopyToFile(read, temp / "ReadCopy.rtf", false), scSaved);
    ASSERT_EQ(SaveCopyToFile(whole, temp / "WholeCopy.rtf", false), scSaved);
    const std::string readCopy = ReadFileBytes(temp / "ReadCopy.rtf");
    EXPECT_EQ(readCopy, ReadFileBytes(temp / "WholeCopy.rtf"));
    EXPECT_NE(readCopy.find("{\\creatim\\yr2024\\mo3\\dy5\\hr9\\min30\\sec15}"), std::string::npos);
    ASSERT_TRUE(DocFormOf(read));
    EXPECT_TRUE(DocFormOf(read)->isVisible());
    // Typing and saving now go as in any opened document.
    messages.shown.clear();
    EXPECT_TRUE(TypeCharacters(read, u"Kept"));
    EXPECT_TRUE(TypeCharacters(whole, u"Kept"));
    EXPECT_NE(test::DumpDoc(read).find("Kept"), std::string::npos);
    EXPECT_EQ(FileSave(read), FileSave(whole));
    // Read whole, the document prints and exports again.
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.name);
        if (commands->IsCommandEnabled(output.id))
            continue;
        EXPECT_NE(commands->GetReasonText(), "the document is still being read");
    }
    EXPECT_TRUE(commands->IsCommandEnabled(cmPrintPreview));
    EXPECT_TRUE(commands->IsCommandEnabled(cmSaveAsPDF));
    for (const TMessageBoxRequest& shownMessage : messages.shown)
        EXPECT_NE(shownMessage.text, DocBeingReadMessage());
}

} // namespace
} // namespace vel
