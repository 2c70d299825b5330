// The File menu's document commands in the program's own main window (the Qt shell's window,
// dispatcher and handlers): new documents of each format, Open with its dialog, Close All, Close and
// Delete, Save All, Save As Zip, and the recent lists they feed, which the File menu shows and opens
// from. Dialogs are answered as a user answers them, through their widgets.
#include "formats/filecommands/FileCommands.h"
#include "app/DocWindowFixture.h"
#include "app/FileDialogAnswer.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "containers/zip/ZipReader.h"
#include "document/interfaces/UiPresenters.h"
#include "document/model/Par.h"
#include "document/text/TextExtraction.h"
#include "editing/EditState.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/import/text/TextDecoding.h"
#include "services/CommandIds.h"
#include "services/Progress.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/FileLists.h"
#include "services/startup/ProcessEnvironment.h"
#include "shell/dispatcher/FileMenuCommands.h"
#include "support/FakeClock.h"
#include "support/TestFolders.h"
#include "support/TestServices.h"
#include "support/WaitUntil.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/editing/sections/SectionForms.h"
#include "ui/formats/filecommands/QtFileCommandUi.h"
#include "ui/formats/filecommands/TextConvForm.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/shell/statusbar/StatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace vel {
namespace {

class FileCommandsTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        FileLists().recentDocs.entries.clear();
        FileLists().recentlyClosed.entries.clear();
        FileLists().insertDocs.entries.clear();
        FileLists().insertPics.entries.clear();
    }
    // A document file in a folder of the user's (files in the program's temp folder are saved
    // through Save As).
    fs::path WriteRtf(const std::string& name, const std::string& text)
    {
        if (folder.empty())
            folder = test::NewDocumentFolder("file-commands");
        const fs::path file = folder / name;
        std::ofstream(file, std::ios::binary)
            << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " << text << "\\par}";
        return file;
    }
    // Answers the next modal dialog once it shows.
    static void WhenDialogShows(std::function<void(QDialog&)> answer)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        });
        timer->start();
    }
    static void ChooseInFileDialog(const fs::path& file, bool readOnly = false)
    {
        WhenDialogShows([file, readOnly](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            // The file's folder chosen and its name typed into the name field, as a user types
            // it; accepted once the dialog takes it as the chosen file.
            const QString wanted = QString::fromStdString(file.string());
            files.setDirectory(QString::fromStdString(file.parent_path().string()));
            if (auto* name = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QString::fromStdString(file.filename().string()));
            EXPECT_TRUE(test::WaitUntil([&files, wanted] {
                return files.selectedFiles().value(0) == wanted;
            })) << files.selectedFiles().value(0).toStdString();
            if (auto* box = files.findChild<QCheckBox*>(QStringLiteral("OpenReadOnly")))
                box->setChecked(readOnly);
            QMetaObject::invokeMethod(&files, "accept");
        });
    }
    // The program's file dialogs (Save As and its questions) for the test's time.
    struct TFileDialogsInstalled {
        IFileCommandUi* before = UiPresenters().FileUi;
        TFileDialogsInstalled() { InstallFileCommandUi(); }
        ~TFileDialogsInstalled() { UiPresenters().FileUi = before; }
    };
    fs::path folder;
    static void Run(int id)
    {
        GetCommandManager()->Execute(id);
        Settle();
    }
    // The menu-bar action of a command or, with an empty id, of a caption, searched through the
    // sub-menus as they fill when they open.
    QAction* FindAction(int id, const QString& caption = {})
    {
        std::function<QAction*(QMenu&)> find = [&](QMenu& menu) -> QAction* {
            QMetaObject::invokeMethod(&menu, "aboutToShow");
            for (QAction* action : menu.actions()) {
                if ((id != 0 && action->data().toInt() == id)
                    || (!caption.isEmpty() && action->text().contains(caption) && !action->menu()))
                    return action;
                if (action->menu())
                    if (QAction* inside = find(*action->menu()))
                        return inside;
            }
            return nullptr;
        };
        for (QAction* top : main->menuBar()->actions())
            if (top->menu())
                if (QAction* found = find(*top->menu()))
                    return found;
        return nullptr;
    }
    static std::string DocText(const TDoc& d)
    {
        std::string text;
        for (int32_t i = 0; i < d.ParCount(); ++i) {
            const TPar* p = d.ParAt(i);
            text += Utf16ToUtf8(GetRangeTextInPar(d, { { i, 0, 0, 0 }, { i, p->CharCount - 1, 0, 0 } }, 0));
        }
        return text;
    }
};

struct TNewCase {
    const char* name;
    int command;
    int32_t format;
};

class NewDocumentCommandTest : public FileCommandsTest, public ::testing::WithParamInterface<TNewCase> { };

TEST_P(NewDocumentCommandTest, MakesAnEmptyUntitledDocumentOfItsFormat)
{
    const int before = dispatcher->OpenDocCount();
    Run(GetParam().command);
    ASSERT_EQ(dispatcher->OpenDocCount(), before + 1);
    TDoc* made = dispatcher->GetActiveDoc();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->Flag(TModeFlag::NoFileYet));
    EXPECT_FALSE(made->Modified);
    EXPECT_EQ(made->FormatCode, GetParam().format);
    EXPECT_NE(DocFormOf(*made), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, NewDocumentCommandTest,
    ::testing::Values(TNewCase { "Default", cmCreateNewDocument, 0 },
        TNewCase { "Rtf", cmFirstNewOfFormat, 0 }, TNewCase { "Docx", cmCreateNewMSWordDOCXDocument, 2 },
        TNewCase { "PlainText", cmCreateNewPlainTextDocument, 6 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCommandsTest, TheMenuItemAndCtrlNRunTheProgramsNewDocument)
{
    QAction* item = FindAction(cmCreateNewDocument);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    Settle();
    EXPECT_EQ(dispatcher->OpenDocCount(), 1);
    QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(dispatcher->OpenDocCount(), 2);
    // A chord the user gives to a command that needs no document: Ctrl+K then Y opens a new one too.
    THotKeyManager& keys = *GetHotKeyManager();
    keys.SetCommandHotKeys(cmDeleteCurrentLine, {});
    keys.SetCommandHotKeys(cmCreateNewPlainTextDocument, { MakeHotKey(ssCtrl, vkK, 'Y') });
    QTest::keyClick(DocFormOf(*dispatcher->GetActiveDoc()), Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(DocFormOf(*dispatcher->GetActiveDoc()), Qt::Key_Y);
    Settle();
    ASSERT_EQ(dispatcher->OpenDocCount(), 3);
    EXPECT_EQ(dispatcher->GetActiveDoc()->FormatCode, 6);
}

TEST_F(FileCommandsTest, OpenTakesTheFileChosenInItsDialogReadOnlyWhenTicked)
{
    const fs::path file = WriteRtf("Letter.rtf", "Dear reader");
    ChooseInFileDialog(file, true);
    Run(cmOpenDocument);
    ASSERT_EQ(dispatcher->OpenDocCount(), 1);
    TDoc* opened = dispatcher->GetActiveDoc();
    EXPECT_EQ(opened->FileName, TDocDispatcher::NormalisedPath(file));
    EXPECT_TRUE(opened->Flag(TModeFlag::ReadOnly));
    EXPECT_NE(DocText(*opened).find("Dear reader"), std::string::npos);
    ASSERT_FALSE(FileLists().recentDocs.entries.empty());
    EXPECT_EQ(FileLists().recentDocs.entries.front(), TDocDispatcher::NormalisedPath(file));

    // Cancelled, the dialog opens nothing and leaves the next document writable.
    WhenDialogShows([](QDialog& dialog) { dialog.reject(); });
    Run(cmOpenDocument);
    EXPECT_EQ(dispatcher->OpenDocCount(), 1);
    EXPECT_EQ(DispatcherState() & dsOpenReadOnly, 0);
}

TEST_F(FileCommandsTest, AClosedDocumentReopensFromTheRecentListsOfTheFileMenu)
{
    const fs::path file = TDocDispatcher::NormalisedPath(WriteRtf("Notes.rtf", "Kept notes"));
    ASSERT_TRUE(dispatcher->OpenFile(file));
    Settle();
    Run(cmCloseActiveDocument);
    ASSERT_EQ(dispatcher->OpenDocCount(), 0);
    ASSERT_FALSE(FileLists().recentlyClosed.entries.empty());
    EXPECT_EQ(FileLists().recentlyClosed.entries.front(), file);

    QAction* recent = FindAction(0, QStringLiteral("Notes.rtf"));
    ASSERT_NE(recent, nullptr);
    recent->trigger();
    Settle();
    ASSERT_EQ(dispatcher->OpenDocCount(), 1);
    EXPECT_EQ(dispatcher->GetActiveDoc()->FileName, file);
    // Open again, it is no longer among the recently closed.
    EXPECT_TRUE(FileLists().recentlyClosed.entries.empty());

    // Remove Obsolete drops a file that is gone; Remove All empties the list.
    const fs::path gone = temp / "Gone.rtf";
    FileLists().recentDocs.entries.push_back(gone);
    Run(cmRemoveObsoleteRecent);
    EXPECT_EQ(FileLists().recentDocs.entries, std::vector<fs::path>({ file }));
    Run(cmRemoveAllRecent);
    EXPECT_TRUE(FileLists().recentDocs.entries.empty());
}

// A list rebuilt as its menu opens keeps the actions of the items it shows and frees the others: the
// File menu opened with ten recent files and then with two holds two recent-file actions, and the
// remaining ones still open their files.
TEST_F(FileCommandsTest, TheFileMenuKeepsOnlyTheActionsOfTheRecentFilesItShows)
{
    auto* menus = main->menuBar()->findChild<TQtMenu*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(menus, nullptr);
    std::vector<fs::path> recent;
    for (int i = 0; i < 10; ++i)
        recent.push_back(TDocDispatcher::NormalisedPath(
            WriteRtf("Listed" + std::to_string(i) + ".rtf", "Listed " + std::to_string(i))));
    // The recent-file actions alive, after the menus opened and freed what they dropped.
    std::function<void(QMenu&)> open = [&](QMenu& menu) {
        QMetaObject::invokeMethod(&menu, "aboutToShow");
        for (QAction* action : menu.actions())
            if (action->menu())
                open(*action->menu());
    };
    const auto listActions = [&] {
        for (QAction* top : main->menuBar()->actions())
            if (top->menu())
                open(*top->menu());
        Settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<QAction*> listed;
        for (QAction* action : menus->findChildren<QAction*>())
            if (!action->isSeparator() && action->text().contains(QStringLiteral("Listed")))
                listed.push_back(action);
        return listed;
    };
    FileLists().recentDocs.entries = recent;
    EXPECT_EQ(listActions().size(), 10u);
    FileLists().recentDocs.entries.assign(recent.begin() + 4, recent.begin() + 6);
    EXPECT_EQ(listActions().size(), 2u);
    const std::vector<QAction*> two = listActions(); // opened again: still two
    ASSERT_EQ(two.size(), 2u);
    const auto fifth = std::find_if(two.begin(), two.end(),
        [](QAction* action) { return action->text().contains(QStringLiteral("Listed5.rtf")); });
    ASSERT_NE(fifth, two.end());
    const int before = dispatcher->OpenDocCount();
    (*fifth)->trigger();
    Settle();
    ASSERT_EQ(dispatcher->OpenDocCount(), before + 1);
    EXPECT_EQ(dispatcher->GetActiveDoc()->FileName, recent[5]);
}

// A file inserted into a document feeds its history: Insert File the inserted files, Insert Picture
// the inserted pictures and the picture folders; the histories' Remove All commands empty them.
TEST_F(FileCommandsTest, InsertFileAndInsertPictureFeedTheirHistories)
{
    const fs::path letter = WriteRtf("Letter.rtf", "Dear reader");
    const fs::path part = WriteRtf("Part.rtf", "An inserted part");
    const fs::path picture = folder / "Dot.png";
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
    ASSERT_TRUE(dispatcher->OpenFile(letter));
    Settle();
    TDoc* doc = dispatcher->GetActiveDoc();
    ASSERT_NE(doc, nullptr);

    ChooseInFileDialog(part);
    Run(cmInsertFile);
    EXPECT_NE(DocText(*doc).find("An inserted part"), std::string::npos);
    ASSERT_EQ(FileLists().insertDocs.entries.size(), 1u);
    EXPECT_EQ(FileLists().insertDocs.entries.front().filename(), "Part.rtf");
    EXPECT_TRUE(FileLists().insertPics.entries.empty());

    ChooseInFileDialog(picture);
    Run(cmInsertPicture);
    EXPECT_EQ(doc->Shapes.size(), 1u);
    ASSERT_EQ(FileLists().insertPics.entries.size(), 1u);
    EXPECT_EQ(FileLists().insertPics.entries.front().filename(), "Dot.png");
    ASSERT_FALSE(FileLists().picPaths.entries.empty());
    EXPECT_EQ(fs::weakly_canonical(FileLists().picPaths.entries.front()), fs::weakly_canonical(folder));
    EXPECT_EQ(FileLists().insertDocs.entries.size(), 1u) << "a picture is no inserted document";

    Run(cmRemoveAllInserted);
    EXPECT_TRUE(FileLists().insertDocs.entries.empty());
    Run(cmRemoveAllPictures);
    EXPECT_TRUE(FileLists().insertPics.entries.empty());
}

TEST_F(FileCommandsTest, CloseAllAsksEveryModifiedDocumentFirstAndCancelKeepsThemAll)
{
    ASSERT_TRUE(dispatcher->OpenFile(WriteRtf("One.rtf", "one")));
    ASSERT_TRUE(dispatcher->OpenFile(WriteRtf("Two.rtf", "two")));
    Settle();
    dispatcher->OpenDocs()[0]->SetModified(true);
    dispatcher->OpenDocs()[1]->SetModified(true);

    // The second question is cancelled: the first document, already answered "No", stays open too.
    messages.script.push_back({ mrNo, false });
    messages.script.push_back({ mrCancel, false });
    Run(cmCloseAllDocuments);
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(dispatcher->OpenDocCount(), 2);

    messages.script.push_back({ mrNo, false });
    messages.script.push_back({ mrNo, false });
    Run(cmCloseAllDocuments);
    EXPECT_EQ(dispatcher->OpenDocCount(), 0);
    EXPECT_EQ(FileLists().recentlyClosed.entries.size(), 2u);
}

// Saving makes the saved state the unmodified one: undoing back to the state that was read is a
// change again, and redoing to the saved state is none.
TEST_F(FileCommandsTest, UndoAfterSaveBackToTheReadStateReadsModified)
{
    Open(WriteRtf("Saved.rtf", "text"));
    Type("Added ");
    ASSERT_TRUE(doc->Modified);
    Run(cmSaveDocument);
    EXPECT_FALSE(doc->Modified);
    Run(cmUndo);
    EXPECT_TRUE(doc->Modified) << "the read state differs from the saved file";
    Run(cmRedo);
    EXPECT_FALSE(doc->Modified);
}

TEST_F(FileCommandsTest, SaveAllWritesEveryModifiedDocumentToItsFile)
{
    const fs::path one = WriteRtf("One.rtf", "one");
    const fs::path two = WriteRtf("Two.rtf", "two");
    ASSERT_TRUE(dispatcher->OpenFile(one));
    Open(two);
    Type("Added ");
    ASSERT_TRUE(doc->Modified);
    EXPECT_TRUE(IsCommandEnabled(cmSaveAllDocuments));
    Run(cmSaveAllDocuments);
    EXPECT_FALSE(doc->Modified);
    EXPECT_FALSE(IsCommandEnabled(cmSaveAllDocuments)); // nothing left to save

    // Read back through the load method, as the program reads it.
    Run(cmCloseAllDocuments);
    ASSERT_TRUE(dispatcher->OpenFile(two));
    EXPECT_NE(DocText(*dispatcher->GetActiveDoc()).find("Added two"), std::string::npos);
}

TEST_F(FileCommandsTest, SaveAsZipPacksTheDocumentUnderTheChosenName)
{
    Open(WriteRtf("Report.rtf", "zipped text"));
    const fs::path zip = temp / "chosen.zip";
    ChooseInFileDialog(zip);
    Run(cmSaveDocumentAsZip);
    ASSERT_TRUE(fs::exists(zip));
    const auto reader = TUnpackedZip::OpenFile(zip, "");
    ASSERT_NE(reader, nullptr);
    const TZipEntry* entry = reader->Find("Report.rtf");
    ASSERT_NE(entry, nullptr);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(reader->ReadEntry(*entry, bytes));
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("zipped text"), std::string::npos);
    EXPECT_EQ(ProposedZipName({ doc }), fs::path("Report.rtf.zip"));
    EXPECT_EQ(ProposedZipName({ doc, doc, doc }), fs::path("3_files.zip"));
}

// With "Prompt for document properties" on, a Save that goes on to Save As (the file lies in the
// temporary folder) asks for the properties once, then for the name.
TEST_F(FileCommandsTest, SaveThatGoesOnToSaveAsAsksForThePropertiesOnce)
{
    const TFileDialogsInstalled dialogs;
    constexpr int32_t kPromptForProperties = 1 << 2;
    const int32_t flags = GetConfigMan().LoadSave().flags;
    GetConfigMan().LoadSave().flags |= kPromptForProperties;
    OpenText("Mail attachment.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 An attachment\\par}");
    doc->Caret = { 0, 0, 0, 0 };
    Type("Saved ");
    const fs::path chosen = test::NewDocumentFolder("properties-once") / "Kept.rtf";
    std::vector<std::string> asked;
    QPointer<QDialog> answered;
    QTimer answerer;
    answerer.setInterval(20);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == answered)
            return;
        answered = dialog;
        asked.push_back(dialog->windowTitle().toStdString());
        if (auto* properties = dynamic_cast<TDocPropertiesForm*>(dialog)) {
            properties->DlgButtons().Button(dbkOK)->click();
            return;
        }
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr) << dialog->windowTitle().toStdString();
        const QString wanted = QString::fromStdString(chosen.string());
        files->setDirectory(QString::fromStdString(chosen.parent_path().string()));
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QString::fromStdString(chosen.filename().string()));
        EXPECT_TRUE(test::WaitUntil([files, wanted] { return files->selectedFiles().value(0) == wanted; }));
        QMetaObject::invokeMethod(files, "accept");
    });
    answerer.start();
    Run(cmSaveDocument);
    answerer.stop();
    GetConfigMan().LoadSave().flags = flags;
    EXPECT_EQ(asked, (std::vector<std::string> { "Document Properties", "Save Document As" }));
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_EQ(doc->FileName, chosen);
}

// A document saved as plain text proposes LF line ends, this platform's, and the file has them.
TEST_F(FileCommandsTest, PlainTextSaveProposesAndWritesLfLineEnds)
{
    const TFileDialogsInstalled dialogs;
    Open(WriteRtf("Notes.rtf", "First line\\par Second line"));
    const fs::path chosen = folder / "Notes.txt";
    QString proposed;
    QPointer<QDialog> answered;
    QTimer answerer;
    answerer.setInterval(20);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == answered)
            return;
        answered = dialog;
        if (auto* conversion = qobject_cast<TTextConvForm*>(dialog)) {
            ASSERT_NE(conversion->LineEnds(), nullptr);
            proposed = conversion->LineEnds()->currentText();
            conversion->DlgButtons().Button(dbkOK)->click();
            return;
        }
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr) << dialog->windowTitle().toStdString();
        for (const QString& filter : files->nameFilters())
            if (filter.contains(QStringLiteral("*.txt")))
                files->selectNameFilter(filter);
        const QString wanted = QString::fromStdString(chosen.string());
        files->setDirectory(QString::fromStdString(folder.string()));
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QString::fromStdString(chosen.filename().string()));
        EXPECT_TRUE(test::WaitUntil([files, wanted] { return files->selectedFiles().value(0) == wanted; }));
        QMetaObject::invokeMethod(files, "accept");
    });
    answerer.start();
    Run(cmSaveDocumentAs);
    answerer.stop();
    EXPECT_EQ(proposed.toStdString(), LineBreakStyleName(lbLf));
    std::ifstream in(chosen, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("First line\nSecond line"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << bytes;
}

// A document restored from its Safe Copy is viewed as one of its own format (not as the plain text
// the copy's name suggests), and Save proposes its own file in its own folder.
TEST_F(FileCommandsTest, ARestoredSafeCopyIsViewedAndSavedAsTheOriginal)
{
    const TFileDialogsInstalled dialogs;
    Open(WriteRtf("Journal.rtf", "entry"));
    Type("Kept ");
    const fs::path original = doc->FileName;
    DocFileState(*doc).AutosaveDue = true;
    Autosave(*doc);
    const fs::path written = DocFileState(*doc).RecoveryName;
    ASSERT_TRUE(fs::exists(written)) << "no Safe Copy";
    // The copy as the next start finds it: the document itself went with the run.
    const fs::path copy = temp / written.filename();
    fs::copy_file(written, copy);
    dispatcher->CloseDoc(doc, true);
    Settle();
    ASSERT_TRUE(dispatcher->OpenDoc(copy, 7, odRestored));
    Settle();
    TakeActive();
    EXPECT_EQ(doc->FileName, original);
    EXPECT_EQ(doc->ViewMode, TViewMode::PrintLayout);
    QString folder, name;
    WhenDialogShows([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        folder = files.directory().absolutePath();
        name = files.selectedFiles().value(0);
        files.reject();
    });
    Run(cmSaveDocument);
    EXPECT_EQ(folder.toStdString(), original.parent_path().string());
    EXPECT_EQ(fs::path(name.toStdString()).filename(), original.filename());
}

// The Open dialog at its default size shows every column of its file list whole beside the preview,
// the names the widest of them.
TEST_F(FileCommandsTest, TheOpenDialogShowsItsColumnsWhole)
{
    Open(WriteRtf("Columns.rtf", "text"));
    std::vector<std::string> cut;
    bool shown = false;
    WhenDialogShows([&](QDialog& dialog) {
        shown = true;
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        files.setViewMode(QFileDialog::Detail);
        QApplication::processEvents();
        auto* tree = files.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        const QHeaderView* header = tree->header();
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString title = header->model()->headerData(c, Qt::Horizontal).toString();
            if (header->sectionViewportPosition(c) + header->sectionSize(c) > tree->viewport()->width()
                || header->sectionSize(c) < header->sectionSizeHint(c))
                cut.push_back(title.toStdString() + " at "
                    + std::to_string(header->sectionViewportPosition(c)) + "+"
                    + std::to_string(header->sectionSize(c)) + " (needs "
                    + std::to_string(header->sectionSizeHint(c)) + ") of "
                    + std::to_string(tree->viewport()->width()));
        }
        EXPECT_GE(
            header->sectionSize(0), tree->fontMetrics().horizontalAdvance(QString(12, QLatin1Char('n'))));
        files.reject();
    });
    Run(cmOpenDocument);
    EXPECT_TRUE(shown);
    EXPECT_EQ(cut, std::vector<std::string> {});
}

TEST_F(FileCommandsTest, CloseAndDeleteClosesTheDocumentAndTakesItsFileAway)
{
    const fs::path file = TDocDispatcher::NormalisedPath(WriteRtf("Draft.rtf", "to be deleted"));
    Open(file);
    ASSERT_TRUE(IsCommandEnabled(cmCloseAndDeleteActiveDocument));

    messages.script.push_back({ mrNo, false });
    Run(cmCloseAndDeleteActiveDocument);
    EXPECT_EQ(dispatcher->OpenDocCount(), 1);
    EXPECT_TRUE(fs::exists(file));

    messages.script.push_back({ mrYes, false });
    Run(cmCloseAndDeleteActiveDocument);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown.back().text.find(file.string()), std::string::npos);
    EXPECT_EQ(dispatcher->OpenDocCount(), 0);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(FileLists().recentDocs.entries.empty());
    EXPECT_TRUE(FileLists().recentlyClosed.entries.empty());

    // A new document has no file to delete: the command refuses it.
    Run(cmCreateNewDocument);
    EXPECT_FALSE(IsCommandEnabled(cmCloseAndDeleteActiveDocument));
}

// What the status bar shows each time a piece of long work begins, the work going on to the
// program's own progress.
class TStatusCaptions final : public IProgress {
public:
    TStatusCaptions(IProgress& program, const TStatusBar& bar)
        : program_(program)
        , bar_(bar)
    {
    }
    void Begin(std::string_view text, int64_t total) override
    {
        program_.Begin(text, total);
        shown.push_back(bar_.MessageText().toStdString());
    }
    void Step(int64_t done) override { program_.Step(done); }
    void End() override { program_.End(); }
    bool Cancelled() const override { return program_.Cancelled(); }
    std::vector<std::string> shown;

private:
    IProgress& program_;
    const TStatusBar& bar_;
};

// With automatic backups on, the window's timer writes a backup copy of what the user typed once the
// user pauses, and then the Safe Copy: the status bar names each with the document's own file, and the
// save itself is told as a save. Save to Backups names its copy as a backup too.
TEST_F(FileCommandsTest, TheStatusBarTellsBackupAndSafeCopiesFromTheSaveItself)
{
    test::TFakeClock clock;
    TLoadSaveOptions& loadSave = GetConfigMan().LoadSave();
    loadSave.flags |= kLsfMakeBackups;
    loadSave.backupFolder = temp / "Backups";
    loadSave.backupMinDiff = 0; // one minute
    loadSave.autoSave = 3;
    const fs::path file = WriteRtf("Journal.rtf", "entry");
    Open(file);
    Type("Kept ");
    ASSERT_TRUE(doc->Modified);
    TStatusCaptions captions(Progress(), main->StatusBar());
    test::TServiceOverride<IProgress> watched(&TEngineServices::Progress, captions);
    // The status bar names the file without its folders.
    const std::string name = doc->FileName.filename().string();
    const std::string backup = "Creating backup for \"" + name + "\" ...";
    const std::string safeCopy = "Creating a Safe Copy for \"" + name + "\" ...";
    const std::string saving = "Saving document \"" + name + "\" ...";

    // The start-up is over and the user rests past the autosave interval.
    const bool startingUp = std::exchange(ProcessState().startingUp, false);
    clock.Advance(4 * 60000);
    EXPECT_TRUE(test::WaitUntil([&] { return captions.shown.size() >= 2; }));
    ProcessState().startingUp = true;
    EXPECT_EQ(captions.shown, (std::vector<std::string> { backup, safeCopy }));
    // The newest backup copy, as text.
    const auto newestCopy = [&loadSave] {
        std::vector<fs::path> copies;
        for (const auto& entry : fs::recursive_directory_iterator(loadSave.backupFolder))
            if (entry.is_regular_file())
                copies.push_back(entry.path());
        if (copies.empty())
            return std::string();
        std::ifstream in(
            *std::max_element(copies.begin(), copies.end(), [](const fs::path& a, const fs::path& b) {
                return fs::last_write_time(a) < fs::last_write_time(b);
            }));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_NE(newestCopy().find("Kept entry"), std::string::npos);

    captions.shown.clear();
    Run(cmSaveDocument);
    EXPECT_FALSE(doc->Modified);
    EXPECT_EQ(captions.shown, (std::vector<std::string> { saving }));

    // A backup copy keeps the writing target, as the document's own file does.
    captions.shown.clear();
    EditState(*doc).WritingTarget = { 500, 2, 1, false };
    Type("More ");
    Run(cmSaveToBackups);
    EXPECT_EQ(captions.shown, (std::vector<std::string> { backup }));
    EXPECT_TRUE(doc->Modified) << "a backup copy is not the document's saved state";
    const std::string copy = newestCopy();
    EXPECT_NE(copy.find("Kept More entry"), std::string::npos);
    EXPECT_NE(copy.find("\\wrttarg500"), std::string::npos);
    EXPECT_EQ(main->StatusBar().MessageText(), QString()) << "the progress ends with the copy";
    ProcessState().startingUp = startingUp;
}

// Timings, not checks: run with --gtest_also_run_disabled_tests (and VEL_LONG_RTF naming a long
// document, as bench_make_long_rtf writes it). Close All of 100 open documents; opening every menu
// of the menu bar with 100 documents open; a long document opened through Ctrl+O's dialog and through
// the command line's road (the dispatcher opening a named file), each until it is shown.
TEST_F(FileCommandsTest, DISABLED_TimingsWithManyDocumentsAndALongOne)
{
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(
            dispatcher->OpenFile(WriteRtf("doc" + std::to_string(i) + ".rtf", "Text " + std::to_string(i))));
    Settle();
    ASSERT_EQ(dispatcher->OpenDocCount(), 100);
    std::vector<QMenu*> menus;
    for (QAction* top : main->menuBar()->actions())
        if (top->menu())
            menus.push_back(top->menu());
    Clock::time_point start = Clock::now();
    for (QMenu* menu : menus)
        QMetaObject::invokeMethod(menu, "aboutToShow");
    std::printf("menus (%zu) opened with 100 documents: %.1f ms\n", menus.size(), since(start));
    start = Clock::now();
    Run(cmCloseAllDocuments);
    while (dispatcher->OpenDocCount() > 0 && since(start) < 120000)
        Settle();
    std::printf("Close All of 100 documents: %.1f ms\n", since(start));
    EXPECT_EQ(dispatcher->OpenDocCount(), 0);

    const char* named = std::getenv("VEL_LONG_RTF");
    if (!named)
        return;
    const fs::path longDoc = named;
    start = Clock::now();
    ASSERT_TRUE(dispatcher->OpenFile(longDoc));
    Settle();
    std::printf("long document by the command line's road: %.1f ms\n", since(start));
    Run(cmCloseActiveDocument);
    ASSERT_EQ(dispatcher->OpenDocCount(), 0);

    Clock::time_point accepted;
    WhenDialogShows([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        files.setDirectory(QString::fromStdString(longDoc.parent_path().string()));
        test::ChooseFileInDialog(files, longDoc);
        accepted = Clock::now();
        QMetaObject::invokeMethod(&files, "accept");
    });
    start = Clock::now();
    Run(cmOpenDocument);
    while (dispatcher->OpenDocCount() == 0 && since(start) < 120000)
        Settle();
    Settle();
    std::printf("long document by Ctrl+O: %.1f ms from the command, %.1f ms after the dialog's OK\n",
        since(start), std::chrono::duration<double, std::milli>(Clock::now() - accepted).count());
}

} // namespace
} // namespace vel
