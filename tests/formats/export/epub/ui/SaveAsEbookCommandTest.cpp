// Save As eBook as the user runs it from the program's main window: the file dialog proposes the
// document's name with .epub, the eBook dialog proposes the metadata, refuses an impossible date,
// and on Save records the cover choice (one undo step) and writes the book. The preview writes a
// temporary book for the desktop's reader and leaves the document as it was.
#include "app/QtShell.h"
#include "commands/manager/CommandManager.h"
#include "containers/pictures/PngImage.h"
#include "core/dispatcher/DocDispatcher.h"
#include "document/doc/Doc.h"
#include "editing/marks/MarkSteps.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/epub/EbookCovers.h"
#include "formats/export/epub/ui/EbookForm.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "services/folders/AppFolders.h"
#include "services/shell/Links.h"
#include "support/EngineFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>

namespace vel {
namespace {

// Answers true to every request, so no real browser or reader starts. Only OpenPath keeps its
// argument, in call order, for a test to compare with the path it expects.
class TRecordingDesktop final : public IDesktopLauncher {
public:
    bool OpenUrl(const std::string&) override { return true; }
    bool OpenPath(const fs::path& path) override
    {
        opened.push_back(path);
        return true;
    }
    bool ShowInFolder(const fs::path&) override { return true; }
    std::vector<fs::path> opened;
};

std::string PictureRtf()
{
    // A picture of 4 x 4 inches: a cover candidate.
    TPNGImage png;
    png.Allocate(8, 8, TPixelFormat::Rgb24);
    TMemory stream;
    png.SaveToStream(stream);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < stream.Size(); ++i) {
        // High half of the byte first, as RTF reads hex pictures: the PNG's first byte, 0x89,
        // becomes "89".
        hex += kDigits[stream.Data()[i] >> 4];
        hex += kDigits[stream.Data()[i] & 15];
    }
    // The goal sizes are in twips, 1440 to the inch, so 5760 gives the 4 inches whatever the pixel
    // count; the image itself is only 8 x 8.
    return "{\\pict\\pngblip\\picwgoal5760\\pichgoal5760 " + hex + "}";
}

class SaveAsEbookCommandTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        TFolderSetup setup;
        setup.configHome = temp / "config";
        setup.dataHome = temp / "data";
        // Set before the shell is created, so that settings and data go under the test's temporary
        // folder and not the user's own.
        SetFolderSetup(setup);
        // Only the address of a fixture member is handed over, so TearDown has to clear it before
        // the fixture dies.
        SetDesktopLauncher(&desktop);
        shell = std::make_unique<TQtShell>();
        window = shell->CreateMainWindow();
        dispatcher = shell->CreateDocDispatcher(*window);
        // A view into the object that dispatcher owns, null if it is of another class; Open checks
        // for that.
        docs = dynamic_cast<TDocDispatcher*>(dispatcher.get());
    }
    void TearDown() override
    {
        // Taken down in the reverse of SetUp: the dispatcher was made for the window, and the
        // window by the shell.
        dispatcher.reset();
        window.reset();
        shell.reset();
        SetDesktopLauncher(nullptr);
        SetFolderSetup(DefaultFolderSetup());
        test::EngineTest::TearDown();
    }
    TDoc* Open(const std::string& name, const std::string& rtf)
    {
        const fs::path file = temp / name;
        // The unnamed stream closes at the end of this statement, so the whole text is on disk
        // before OpenFile reads it.
        std::ofstream(file) << rtf;
        EXPECT_TRUE(docs && docs->OpenFile(file));
        return docs ? docs->GetActiveDoc() : nullptr;
    }

    TRecordingDesktop desktop;
    std::unique_ptr<TQtShell> shell;
    std::unique_ptr<IMainWindow> window;
    std::unique_ptr<IDocDispatcher> dispatcher;
    TDocDispatcher* docs = nullptr;
};

TEST_F(SaveAsEbookCommandTest, FileDialogThenTheEbookDialogThenTheBookAndTheCoverChoice)
{
    TDoc* doc = Open("Travels.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}" + PictureRtf() + "\\par Chapter text.\\par}");
    ASSERT_NE(doc, nullptr);
    const fs::path target = temp / "out" / "Travels.epub";
    fs::create_directories(target.parent_path());
    std::vector<std::string> seen;
    std::string proposed, title;
    int dateRefusals = 0;
    QTimer answer;
    // Execute returns only after both dialogs have closed, so the answers must come from a timer
    // that fires inside their event loops. A tick with no modal window, or with another kind,
    // fails both casts and does nothing.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* save = dynamic_cast<QFileDialog*>(modal)) {
            seen.push_back("save");
            proposed = save->selectedFiles().value(0).toStdString();
            save->selectFile(QString::fromStdString(target.string()));
            // QFileDialog makes accept() protected; through QDialog it is public, and the virtual
            // call still runs the file dialog's own version.
            static_cast<QDialog*>(save)->accept();
        } else if (auto* form = dynamic_cast<TEbookForm*>(modal)) {
            // Fills in the form once, even if the timer fires again while it is still open.
            if (seen.empty() || seen.back() != "ebook") {
                seen.push_back("ebook");
                title = form->TitleEdt->text().toStdString();
                form->DateEdt->setText("2023-02-31");
                form->DlgButtons().Button(dbkOK)->click();
                // A form still visible after OK has refused the date. 2023-02-31 has the right
                // pattern but names no real day, while 2023-02-28 below is the last of that month.
                dateRefusals += form->isVisible() ? 1 : 0;
                form->DateEdt->setText("2023-02-28");
                form->CoverCmbBx->setCurrentIndex(0); // "(None)"
                form->DlgButtons().Button(dbkOK)->click();
            }
        }
    });
    answer.start(10);
    TCommandManager* commands = GetCommandManager();
    ASSERT_TRUE(commands->HasHandler(cmSaveAsEBook));
    const int32_t undoBefore = UndoHistoryCount(*doc);
    commands->PushTargetDoc(doc);
    commands->Execute(cmSaveAsEBook);
    commands->PopTargetDoc();
    answer.stop();

    EXPECT_EQ(seen, (std::vector<std::string> { "save", "ebook" }));
    EXPECT_EQ(fs::path(proposed).filename(), "Travels.epub");
    EXPECT_EQ(title, "Travels");
    EXPECT_EQ(dateRefusals, 1);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(
        messages.shown.front().text, "Publication date must be in the form YYYY, YYYY-MM, or YYYY-MM-DD.");
    ASSERT_TRUE(fs::exists(target));
    const std::string book = ReadFileBytes(target);
    // A ZIP local header takes 30 bytes, then come the name (8 characters) and the data (20), 28
    // in all. The match shows that mimetype is the first entry, stored uncompressed and without an
    // extra field between name and data.
    EXPECT_EQ(book.substr(30, 28), "mimetypeapplication/epub+zip");
    // "(None)" is recorded as an empty cover bookmark, in one step the user can take back.
    EXPECT_NE(FindBookmark(*doc, u"_ebook_cover"), nullptr);
    EXPECT_EQ(UndoHistoryCount(*doc), undoBefore + 1);
    Undo(*doc);
    EXPECT_EQ(FindBookmark(*doc, u"_ebook_cover"), nullptr);
}

TEST_F(SaveAsEbookCommandTest, ThePreviewOpensATemporaryBookAndChangesNothing)
{
    TDoc* doc
        = Open("Photo.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}" + PictureRtf() + "\\par}");
    ASSERT_NE(doc, nullptr);
    TEbookOptions options;
    TEbookMetadata metadata;
    metadata[efTitle] = u"Photo";
    TEbookForm form(*doc, metadata, options);
    ASSERT_EQ(form.Covers().size(), 2u); // "(None)" and the picture
    EXPECT_EQ(form.CoverCmbBx->currentIndex(), 1); // the picture is the cover without a bookmark
    // Moves away from the proposed cover, so a preview that recorded the choice would leave a
    // bookmark and an undo step for the checks below to find.
    form.CoverCmbBx->setCurrentIndex(0);
    const int32_t undoBefore = UndoHistoryCount(*doc);
    const fs::path preview = form.Preview();
    ASSERT_FALSE(preview.empty());
    EXPECT_TRUE(fs::exists(preview));
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], preview);
    EXPECT_EQ(FindBookmark(*doc, u"_ebook_cover"), nullptr);
    EXPECT_EQ(UndoHistoryCount(*doc), undoBefore);
    // A title is required.
    form.TitleEdt->clear();
    EXPECT_FALSE(form.CheckValues());
    EXPECT_EQ(messages.shown.back().text, "This value cannot be blank.");
}

TEST_F(SaveAsEbookCommandTest, MarginsAreNumbersStoredWithAPoint)
{
    TEbookOptions options;
    TEbookPgMargForm form(options);
    form.TopEdt->setText("1,5");
    // Only this value is bad; the comma in the top margin is accepted as a decimal sign.
    form.LeftEdt->setText("-1");
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(messages.shown.back().text, "The specified number is invalid.");
    // The refused OK left the left margin, index 0, at its default.
    EXPECT_EQ(options.Margins[0], "0.5");
    form.LeftEdt->setText("2");
    form.UnitCmbBx->setCurrentIndex(1);
    form.DlgButtons().Button(dbkOK)->click();
    // The top margin, index 2, was not typed again: "1,5" stayed in the form through the refusal
    // and is stored as "1.5".
    EXPECT_EQ(options.Margins[2], "1.5");
    EXPECT_EQ(options.Margins[0], "2");
    EXPECT_EQ(options.MarginUnit, 1);
}

} // namespace
} // namespace vel
