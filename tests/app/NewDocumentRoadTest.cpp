// What File > New, File > Open, a drop on the window and the first Save do in the program's own main
// window (the Qt shell's window, dispatcher and dialogs), answered through the dialogs' widgets as a
// user answers them, and read back through the load method: a new password-protected document, a
// picture that becomes a document, the document properties asked before a first save.
#include "app/DocWindowFixture.h"
#include "app/FileDialogAnswer.h"
#include "commands/manager/CommandManager.h"
#include "document/interfaces/UiPresenters.h"
#include "document/model/Par.h"
#include "document/model/ParFormat.h"
#include "document/pictures/Shape.h"
#include "formats/filecommands/DocFileState.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"
#include "ui/editing/sections/SectionForms.h"
#include "ui/formats/cod/EncPswdForms.h"
#include "ui/formats/filecommands/QtFileCommandUi.h"
#include "ui/shell/statusbar/StatusBar.h"
#include "ui/widgets/StdDlgForm.h"

#include <QDropEvent>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <functional>
#include <iterator>
#include <pwd.h>
#include <unistd.h>

namespace vel {
namespace {

// The load-and-save option "Prompt for document properties" (Options, Load & Save).
constexpr int32_t kOfferPropertiesFlag = 1 << 2;

class NewDocumentRoadTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        folder = test::NewDocumentFolder("new-documents");
        savedFlags = GetConfigMan().LoadSave().flags;
        // The file dialogs and password prompts, as the program's start installs them.
        InstallFileCommandUi();
        InstallPasswordPrompts();
    }
    void TearDown() override
    {
        UiPresenters().FileUi = nullptr;
        UiPresenters().Passwords = nullptr;
        GetConfigMan().LoadSave().flags = savedFlags;
        test::DocWindowTest::TearDown();
    }
    // Answers the next modal dialog once it shows; a dialog of another kind than the one expected
    // is a fault of the program's road: it is cancelled and the test fails. The watch ends with the
    // test's main window.
    template <typename TDialog> void WhenShown(std::function<void(TDialog&)> answer)
    {
        auto* timer = new QTimer(main);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            if (auto* dialog = dynamic_cast<TDialog*>(modal)) {
                answer(*dialog);
                return;
            }
            ADD_FAILURE() << "unexpected dialog \"" << modal->windowTitle().toStdString() << "\"";
            modal->reject();
        });
        timer->start();
    }
    // The file dialog takes the file's folder and name, as a user types them.
    void ChooseFile(const fs::path& file, std::function<void()> then = {})
    {
        WhenShown<QFileDialog>([file, then](QFileDialog& files) {
            const QString wanted = QString::fromStdString(file.string());
            files.setDirectory(QString::fromStdString(file.parent_path().string()));
            test::ChooseFileInDialog(files, QString::fromStdString(file.filename().string()));
            EXPECT_TRUE(test::WaitUntil([&files, wanted] {
                return files.selectedFiles().value(0) == wanted;
            })) << files.selectedFiles().value(0).toStdString();
            if (then)
                then();
            QMetaObject::invokeMethod(&files, "accept");
        });
    }
    static void Run(int id)
    {
        GetCommandManager()->Execute(id);
        Settle();
    }
    static std::string Bytes(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }
    static std::string MainText(const TDoc& d)
    {
        std::string text;
        for (int32_t i = 0; i < d.ParCount(); ++i)
            text += Utf16ToUtf8(std::u16string(d.ParAt(i)->GetText(), size_t(d.ParAt(i)->CharCount)));
        return text;
    }
    // The messages the program showed, for a failure's report.
    std::string Shown() const
    {
        std::string all;
        for (const TMessageBoxRequest& request : messages.shown)
            all += request.text + "\n";
        return all;
    }
    fs::path folder;
    int32_t savedFlags = 0;
};

// File > New > Encrypted asks the new document's password at once; the first Save writes the typed
// text behind it without asking again, and the file opens with that password only.
TEST_F(NewDocumentRoadTest, ANewEncryptedDocumentIsSavedBehindThePasswordGivenAtItsStart)
{
    WhenShown<TEncPswdForSavingForm>([](TEncPswdForSavingForm& dialog) {
        dialog.Edt->setText(QStringLiteral("open sesame"));
        dialog.Edt2->setText(QStringLiteral("open sesame"));
        dialog.DlgButtons().Button(dbkOK)->click();
    });
    Run(cmCreateNewEncryptedDocument);
    ASSERT_EQ(dispatcher->OpenDocCount(), 1) << Shown();
    TakeActive();
    EXPECT_EQ(doc->FormatCode, 4);
    EXPECT_TRUE(HasDocPassword(*doc));
    Type("Minutes of the secret meeting");
    const fs::path file = folder / "Minutes.cod";
    ChooseFile(file);
    Run(cmSaveDocument);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_FALSE(doc->Modified);
    // Deriving the key is a phase inside the save; once the save is over the status bar shows its
    // cells again, and so after a second save.
    const TStatusBar& bar = main->StatusBar();
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.MessageMode(), 0) << bar.MessageText().toStdString();
    Type(" held on Monday");
    Run(cmSaveDocument);
    EXPECT_FALSE(doc->Modified);
    EXPECT_EQ(bar.MessageMode(), 0) << bar.MessageText().toStdString();
    EXPECT_TRUE(bar.MessageText().isEmpty()) << bar.MessageText().toStdString();
    const std::string bytes = Bytes(file);
    EXPECT_EQ(bytes.find("secret meeting"), std::string::npos);
    EXPECT_EQ(bytes.find("open sesame"), std::string::npos);

    Run(cmCloseActiveDocument);
    ASSERT_EQ(dispatcher->OpenDocCount(), 0);
    WhenShown<TEncPswdForOpeningForm>([](TEncPswdForOpeningForm& dialog) {
        dialog.Edt->setText(QStringLiteral("open sesame"));
        dialog.DlgButtons().Button(dbkOK)->click();
    });
    ASSERT_TRUE(dispatcher->OpenFile(file));
    Settle();
    TDoc* back = dispatcher->GetActiveDoc();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->FormatCode, 4);
    EXPECT_NE(MainText(*back).find("Minutes of the secret meeting"), std::string::npos);
}

// The file dialog keeps its history (folders, sizes) in the settings of the home it runs in: the test
// program's own home, never the real user's.
TEST_F(NewDocumentRoadTest, TheFileDialogsHistoryStaysInTheTestProgramsOwnHome)
{
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const fs::path real = fs::path(user->pw_dir) / ".config" / "QtProject.conf";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const fs::path own = fs::path(config) / "QtProject.conf";
    ASSERT_NE(own, real);
    std::error_code ec;
    const bool realBefore = fs::exists(real, ec);
    const fs::file_time_type realTime = realBefore ? fs::last_write_time(real, ec) : fs::file_time_type();
    fs::remove(own, ec);

    Run(cmCreateNewDocument);
    TakeActive();
    Type("Kept at home");
    const fs::path file = folder / "History.rtf";
    ChooseFile(file);
    Run(cmSaveDocument);
    ASSERT_TRUE(fs::exists(file));
    // The dialogs write their history when they go, with the main window.
    ownedDispatcher.reset();
    window.reset();
    EXPECT_TRUE(fs::exists(own, ec)) << own;
    EXPECT_EQ(fs::exists(real, ec), realBefore);
    if (realBefore)
        EXPECT_EQ(fs::last_write_time(real, ec), realTime);
}

TEST_F(NewDocumentRoadTest, CancellingTheNewEncryptedDocumentsPasswordMakesNoDocument)
{
    WhenShown<TEncPswdForSavingForm>(
        [](TEncPswdForSavingForm& dialog) { static_cast<QDialog&>(dialog).reject(); });
    Run(cmCreateNewEncryptedDocument);
    EXPECT_EQ(dispatcher->OpenDocCount(), 0);
    EXPECT_TRUE(messages.shown.empty());
}

// A picture file opened through File > Open or dropped on the window becomes a new document holding
// the picture centred, unmodified and named after the picture; saved, the file holds the picture.
enum class TPictureRoad { Open, Drop };

class PictureDocumentRoadTest : public NewDocumentRoadTest,
                                public ::testing::WithParamInterface<TPictureRoad> { };

TEST_P(PictureDocumentRoadTest, APictureFileBecomesANewDocumentHoldingIt)
{
    const fs::path picture = folder / "Harbour.png";
    QImage image(40, 24, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 20));
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
    if (GetParam() == TPictureRoad::Open) {
        ChooseFile(picture);
        Run(cmOpenDocument);
    } else {
        // Edit option "accept files dropped from other programs", which the window takes when it is
        // made (the fixture made it before the test could set the option).
        GetConfigMan().Edit().flags |= 1;
        main->setAcceptDrops(true);
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(QString::fromStdString(picture.string())) });
        // Dragged over the window, then dropped, as the desktop delivers a drag from a file manager.
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main, &drop);
        Settle();
    }
    ASSERT_EQ(dispatcher->OpenDocCount(), 1) << Shown();
    TakeActive();
    EXPECT_TRUE(messages.shown.empty()) << Shown();
    ASSERT_EQ(doc->Shapes.size(), 1u);
    int32_t width = 0, height = 0;
    doc->Shapes.front()->GetNaturalPixelSize(width, height);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 24);
    EXPECT_EQ(doc->ParAt(0)->Format.Get(ppAlignment), 1) << "centred";
    EXPECT_FALSE(doc->Modified);
    EXPECT_EQ(doc->FileName.stem(), "Harbour");
    EXPECT_TRUE(doc->Flag(TModeFlag::NoFileYet));

    const fs::path file = folder / "Harbour.rtf";
    ChooseFile(file);
    Run(cmSaveDocument);
    ASSERT_TRUE(fs::exists(file));
    Run(cmCloseActiveDocument);
    ASSERT_TRUE(dispatcher->OpenFile(file));
    Settle();
    TDoc* back = dispatcher->GetActiveDoc();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->Shapes.size(), 1u);
    back->Shapes.front()->GetNaturalPixelSize(width, height);
    EXPECT_EQ(width, 40);
}

INSTANTIATE_TEST_SUITE_P(Roads, PictureDocumentRoadTest,
    ::testing::Values(TPictureRoad::Open, TPictureRoad::Drop),
    [](const auto& info) { return std::string(info.param == TPictureRoad::Open ? "Open" : "Drop"); });

// With "Prompt for document properties" on, the first save of a new document asks for its properties
// (the title proposed from its text) before the file dialog, and the file keeps what was typed; with
// the option off the file dialog comes first.
TEST_F(NewDocumentRoadTest, TheFirstSaveAsksForThePropertiesWhenTheOptionIsOn)
{
    GetConfigMan().LoadSave().flags |= kOfferPropertiesFlag;
    Run(cmCreateNewDocument);
    TakeActive();
    Type("Harvest report");
    const fs::path file = folder / "Harvest.rtf";
    std::string proposedTitle;
    WhenShown<TDocPropertiesForm>([this, &proposedTitle, file](TDocPropertiesForm& dialog) {
        proposedTitle = dialog.edits[0]->text().toStdString();
        dialog.edits[2]->setText(QStringLiteral("A. Farmer"));
        dialog.comments->setPlainText(QStringLiteral("First line\nSecond line"));
        ChooseFile(file);
        dialog.DlgButtons().Button(dbkOK)->click();
    });
    Run(cmSaveDocument);
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(proposedTitle, "Harvest report");
    Run(cmCloseActiveDocument);
    ASSERT_TRUE(dispatcher->OpenFile(file));
    Settle();
    TDoc* back = dispatcher->GetActiveDoc();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Utf16ToUtf8(back->Properties.Author), "A. Farmer");
    EXPECT_EQ(Utf16ToUtf8(back->Properties.Title), "Harvest report");
    EXPECT_NE(Utf16ToUtf8(back->Properties.Comments).find("Second line"), std::string::npos);
    Run(cmCloseActiveDocument);

    // Cancelled, the prompt saves nothing.
    Run(cmCreateNewDocument);
    TakeActive();
    Type("Draft");
    WhenShown<TDocPropertiesForm>([](TDocPropertiesForm& dialog) { static_cast<QDialog&>(dialog).reject(); });
    Run(cmSaveDocument);
    EXPECT_TRUE(doc->Flag(TModeFlag::NoFileYet));
    EXPECT_TRUE(doc->Modified);
    messages.script.push_back({ mrNo, false }); // not saved on closing
    Run(cmCloseAllDocuments);
    ASSERT_EQ(dispatcher->OpenDocCount(), 0);

    // Off, the file dialog is the first (a properties prompt fails the answer).
    GetConfigMan().LoadSave().flags &= ~kOfferPropertiesFlag;
    Run(cmCreateNewDocument);
    TakeActive();
    Type("Notes");
    const fs::path plain = folder / "Notes.rtf";
    ChooseFile(plain);
    Run(cmSaveDocument);
    EXPECT_TRUE(fs::exists(plain));
}

} // namespace
} // namespace vel
