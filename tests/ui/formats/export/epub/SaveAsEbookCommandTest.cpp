// Save As eBook as the user runs it from the program's main window: the file dialog proposes the
// document's name with .epub, the eBook dialog proposes the metadata, refuses an impossible date,
// and on Save records the cover choice (one undo step) and writes the book. The preview writes a
// temporary book for the desktop's reader and leaves the document as it was.
#include "app/FileDialogAnswer.h"
#include "app/QtShell.h"
#include "commands/handlers/ExportHandlers.h"
#include "commands/manager/CommandManager.h"
#include "containers/pictures/JpegImage.h"
#include "containers/pictures/PngImage.h"
#include "containers/zip/ZipReader.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "editing/marks/MarkSteps.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/epub/EbookCovers.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "services/folders/AppFolders.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "support/EngineFixture.h"
#include "ui/formats/export/ExportDialogsUi.h"
#include "ui/formats/export/epub/EbookForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>

namespace vel {
namespace {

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
        hex += kDigits[stream.Data()[i] >> 4];
        hex += kDigits[stream.Data()[i] & 15];
    }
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
        SetFolderSetup(setup);
        SetDesktopLauncher(&desktop);
        shell = std::make_unique<TQtShell>();
        window = shell->CreateMainWindow();
        dispatcher = shell->CreateDocDispatcher(*window);
        docs = dynamic_cast<TDocDispatcher*>(dispatcher.get());
    }
    void TearDown() override
    {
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
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* save = dynamic_cast<QFileDialog*>(modal)) {
            seen.push_back("save");
            proposed = save->selectedFiles().value(0).toStdString();
            test::ChooseFileInDialog(*save, target);
            static_cast<QDialog*>(save)->accept();
        } else if (auto* form = dynamic_cast<TEbookForm*>(modal)) {
            if (seen.empty() || seen.back() != "ebook") {
                seen.push_back("ebook");
                title = form->TitleEdt->text().toStdString();
                form->DateEdt->setText("2023-02-31");
                form->DlgButtons().Button(dbkOK)->click();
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

// The first picture of a paragraph, or null.
TShape* PictureIn(const TPar& par)
{
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && item.Entry.Code == pcShape)
            return ShapeOfHandle(item.Entry.Value);
    return nullptr;
}

std::string BookEntry(const fs::path& book, const std::string& name)
{
    auto zip = TUnpackedZip::OpenFile(book, fs::path("x"));
    if (!zip)
        return {};
    for (int i = 0; i < zip->Count(); ++i)
        if (zip->Entry(i).name == name) {
            std::vector<uint8_t> bytes;
            zip->ReadEntry(zip->Entry(i), bytes);
            return std::string(bytes.begin(), bytes.end());
        }
    return {};
}

TEST_F(SaveAsEbookCommandTest, ACoverLoadedFromAFileKeepsItsFormatAndIsPutFirstInOneStep)
{
    TDoc* doc = Open("Story.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}{\\stylesheet{\\s0 Normal;}{\\s1 heading 1;}}"
        "{\\pard\\s1 Once\\par}{\\pard The story.\\par}}");
    ASSERT_NE(doc, nullptr);
    TRaster pixels;
    pixels.Allocate(40, 60, TPixelFormat::Rgb24);
    const std::vector<uint8_t> jpeg = EncodeJpeg(pixels);
    const fs::path jpegFile = temp / "front.jpg", pngFile = temp / "other.png";
    std::ofstream(jpegFile, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    {
        TPNGImage png;
        png.Allocate(8, 8, TPixelFormat::Rgb24);
        TMemory stream;
        png.SaveToStream(stream);
        std::ofstream(pngFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.Data()), stream.Size());
    }
    TEbookOptions options;
    TEbookMetadata metadata;
    metadata[efTitle] = u"Story";
    TEbookForm form(*doc, metadata, options);
    // No large picture: "(None)" and the entry that loads a file.
    ASSERT_EQ(form.CoverCmbBx->count(), 2);
    EXPECT_EQ(form.CoverCmbBx->currentIndex(), 0);

    // Choosing the last entry asks for a file; the picture becomes an entry of its own with a thumbnail.
    int fileDialogs = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* open = dynamic_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ++fileDialogs;
            test::ChooseFileInDialog(*open, pngFile);
            static_cast<QDialog*>(open)->accept();
        }
    });
    answer.start(10);
    form.CoverCmbBx->setCurrentIndex(form.CoverCmbBx->count() - 1);
    answer.stop();
    EXPECT_EQ(fileDialogs, 1);
    ASSERT_EQ(form.Covers().size(), 2u);
    EXPECT_EQ(form.Covers()[1].File, pngFile);
    EXPECT_EQ(form.CoverCmbBx->currentIndex(), 1);
    EXPECT_FALSE(form.CoverCmbBx->itemIcon(1).isNull());
    // A second file takes the place of the first.
    ASSERT_TRUE(form.LoadCoverFile(jpegFile));
    EXPECT_EQ(form.CoverCmbBx->count(), 3);
    EXPECT_EQ(form.Covers()[1].File, jpegFile);

    // The preview shows the JPEG as the cover, as it is, and leaves the document alone.
    const int32_t pars = doc->ParCount(), undoBefore = UndoHistoryCount(*doc);
    const int32_t headingStyle = doc->Pars[0]->Format.Get(ppStyle);
    ASSERT_NE(headingStyle, 0);
    const fs::path preview = form.Preview();
    ASSERT_FALSE(preview.empty());
    EXPECT_EQ(BookEntry(preview, "Ops/images/cover.jpg"), std::string(jpeg.begin(), jpeg.end()));
    EXPECT_EQ(doc->ParCount(), pars);
    EXPECT_EQ(UndoHistoryCount(*doc), undoBefore);
    EXPECT_FALSE(CanRedo(*doc));

    // Saving puts the picture, fit to the page, into a centred Normal paragraph at the start.
    ASSERT_TRUE(ApplyCoverChoice(*doc, form.Covers(), size_t(form.CoverCmbBx->currentIndex())));
    ASSERT_EQ(doc->ParCount(), pars + 1);
    EXPECT_EQ(UndoHistoryCount(*doc), undoBefore + 1);
    const TPar& first = *doc->Pars[0];
    TShape* cover = PictureIn(first);
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->Props.FitToPage);
    EXPECT_EQ(first.Format.Get(ppAlignment), 1);
    EXPECT_EQ(first.Format.Get(ppStyle), 0);
    EXPECT_EQ(doc->Pars[1]->Format.Get(ppStyle), headingStyle) << "the heading keeps its style";
    Undo(*doc);
    EXPECT_EQ(doc->ParCount(), pars);
    EXPECT_EQ(PictureIn(*doc->Pars[0]), nullptr);

    // A file that went away meanwhile is refused before anything is written.
    fs::remove(jpegFile);
    EXPECT_FALSE(form.CheckValues());
    EXPECT_EQ(messages.shown.back().text, "Cannot open file \"" + jpegFile.string() + "\".");
}

// The picture the dialog proposes as the cover (the first candidate, no cover recorded yet) is the
// book's cover when the user keeps it, though it does not open the document.
TEST_F(SaveAsEbookCommandTest, TheProposedCoverKeptIsTheBooksCover)
{
    TDoc* doc = Open("Album.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}Opening words.\\par " + PictureRtf()
            + "\\par Chapter text.\\par}");
    ASSERT_NE(doc, nullptr);
    const fs::path target = temp / "out" / "Album.epub";
    fs::create_directories(target.parent_path());
    QString shownCover;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* save = dynamic_cast<QFileDialog*>(modal)) {
            test::ChooseFileInDialog(*save, target);
            static_cast<QDialog*>(save)->accept();
        } else if (auto* form = dynamic_cast<TEbookForm*>(modal); form && shownCover.isEmpty()) {
            shownCover = form->CoverCmbBx->currentText();
            form->DlgButtons().Button(dbkOK)->click();
        }
    });
    answer.start(10);
    TCommandManager* commands = GetCommandManager();
    commands->PushTargetDoc(doc);
    commands->Execute(cmSaveAsEBook);
    commands->PopTargetDoc();
    answer.stop();
    EXPECT_EQ(shownCover.toStdString(), "Picture 1");
    ASSERT_TRUE(fs::exists(target));
    EXPECT_NE(FindBookmark(*doc, u"_ebook_cover"), nullptr) << "the kept proposal is recorded";
    EXPECT_NE(BookEntry(target, "Ops/content.opf").find("name=\"cover\""), std::string::npos)
        << "the book names its cover";
}

// The manual-lists and size-limit switches are program options: confirmed in the dialog they are
// kept with the other options, written to the settings file and read back by the next start, and the
// book follows them; Cancel changes nothing.
TEST_F(SaveAsEbookCommandTest, TheListAndSizeSwitchesAreKeptWithTheOptionsAndTheBookFollowsThem)
{
    // A numbered list a reader could number itself, then more text than one chapter file may hold.
    std::string rtf
        = R"({\rtf1\ansi{\fonttbl{\f0 Liberation Serif;}})"
          R"({\*\listtable{\list\listtemplateid1\listsimple{\listlevel\levelnfc0\leveljc0\levelfollow0)"
          R"(\levelstartat1{\leveltext\'02\'00.;}{\levelnumbers\'01;}\fi-360\li720}\listid1}})"
          R"({\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1}}\f0\fs24 )"
          R"({\pard\ls1\fi-360\li720 first\par second\par third\par}\pard )";
    const std::string filler(1000, 'x');
    for (int i = 0; i < 260; ++i)
        rtf += filler + "\\par ";
    TDoc* doc = Open("Steps.rtf", rtf + "}");
    ASSERT_NE(doc, nullptr);
    const fs::path book = temp / "Steps.epub";
    const auto manualLists = [&book] {
        const std::string first = BookEntry(book, "Ops/001.html");
        return first.find("<ol>") == std::string::npos && first.find("2.&#160;second") != std::string::npos;
    };
    const auto split = [&book] { return !BookEntry(book, "Ops/002.html").empty(); };

    // How both boxes stood when the dialog opened: manual lists, size limit.
    std::vector<std::pair<bool, bool>> shown;
    bool toggle = true, cancel = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* form = dynamic_cast<TEbookForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        shown.emplace_back(form->ManLstChkBx->isChecked(), form->Limit300ChkBx->isChecked());
        if (toggle) {
            form->ManLstChkBx->click();
            form->Limit300ChkBx->click();
        }
        form->DlgButtons().Button(cancel ? dbkCancel : dbkOK)->click();
    });
    answer.start(10);
    TQtExportDialogs dialogs(nullptr);
    const TLoadSaveOptions defaults;
    ASSERT_FALSE(defaults.flags & (kEbookFlagManualLists | kEbookFlagLimit300)) << "both start off";

    // Both switched on: the labels are text, no HTML list, and the long text is split.
    ASSERT_TRUE(SaveDocAsEbook(dialogs, *doc, book));
    EXPECT_TRUE(manualLists()) << BookEntry(book, "Ops/001.html").substr(0, 2000);
    EXPECT_TRUE(split());

    // Unticked again but cancelled: the options stay as they were.
    cancel = true;
    EXPECT_FALSE(SaveDocAsEbook(dialogs, *doc, book));
    EXPECT_TRUE(EbookOptionsFromSettings().ManualLists);
    EXPECT_TRUE(EbookOptionsFromSettings().Limit300);

    // The next start reads the settings file this one writes into fresh settings.
    const std::string file = GetConfigMan().SaveAllToBytes(GetConfigMan().Live());
    SetSettingsStorage(TIniFile::FromBytes(file));
    TConfigMan restarted;
    restarted.LoadAll();
    EXPECT_TRUE(restarted.LoadSave().flags & kEbookFlagManualLists);
    EXPECT_TRUE(restarted.LoadSave().flags & kEbookFlagLimit300);
    GetConfigMan().LoadSave() = restarted.LoadSave();

    // There the dialog opens with both ticked, and the book, confirmed as it stands, follows them.
    toggle = false;
    cancel = false;
    fs::remove(book);
    ASSERT_TRUE(SaveDocAsEbook(dialogs, *doc, book));
    EXPECT_TRUE(manualLists());
    EXPECT_TRUE(split());

    // Switched off again: the list is an HTML list and the text one chapter.
    toggle = true;
    ASSERT_TRUE(SaveDocAsEbook(dialogs, *doc, book));
    answer.stop();
    EXPECT_FALSE(manualLists());
    EXPECT_FALSE(split());
    EXPECT_EQ(shown,
        (std::vector<std::pair<bool, bool>> {
            { false, false }, { true, true }, { true, true }, { true, true } }));
}

// On a first start (settings read from an empty file) the eBook dialog offers the page margins and
// both note options switched off.
TEST_F(SaveAsEbookCommandTest, AFirstStartOffersTheMarginAndNoteOptionsOff)
{
    TDoc* doc = Open("Notes.rtf", "{\\rtf1\\ansi Text\\par}");
    ASSERT_NE(doc, nullptr);
    SetSettingsStorage(TIniFile::FromBytes(""));
    TConfigMan fresh;
    fresh.LoadAll();
    GetConfigMan().LoadSave() = fresh.LoadSave();
    std::vector<std::string> ticked;
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* form = dynamic_cast<TEbookForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible() || answered)
            return;
        answered = true;
        for (QCheckBox* box : { form->MargChkBx, form->NoteContNumChkBx, form->EncloseNoteRefChkBx })
            if (box->isChecked())
                ticked.push_back(box->text().toStdString());
        form->DlgButtons().Button(dbkCancel)->click();
    });
    answer.start(10);
    TQtExportDialogs dialogs(nullptr);
    EXPECT_FALSE(SaveDocAsEbook(dialogs, *doc, temp / "Notes.epub"));
    EXPECT_TRUE(answered);
    EXPECT_EQ(ticked, std::vector<std::string> {});
}

TEST_F(SaveAsEbookCommandTest, MarginsAreNumbersStoredWithAPoint)
{
    TEbookOptions options;
    TEbookPgMargForm form(options);
    form.TopEdt->setText("1,5");
    form.LeftEdt->setText("-1");
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(messages.shown.back().text, "The specified number is invalid.");
    EXPECT_EQ(options.Margins[0], "0.5");
    form.LeftEdt->setText("2");
    form.UnitCmbBx->setCurrentIndex(1);
    form.DlgButtons().Button(dbkOK)->click();
    EXPECT_EQ(options.Margins[2], "1.5");
    EXPECT_EQ(options.Margins[0], "2");
    EXPECT_EQ(options.MarginUnit, 1);
}

TEST_F(SaveAsEbookCommandTest, ACoverFileForABookOpeningWithATableGoesAboveTheTable)
{
    TDoc* doc = Open("Tabled.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}"
        "\\trowd\\cellx3000\\cellx6000\\pard\\intbl First\\cell Second\\cell\\row\\pard After.\\par}");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->IsParInTable(0));
    const int32_t pars = doc->ParCount();
    TRaster pixels;
    pixels.Allocate(40, 60, TPixelFormat::Rgb24);
    const std::vector<uint8_t> jpeg = EncodeJpeg(pixels);
    const fs::path jpegFile = temp / "front.jpg";
    std::ofstream(jpegFile, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    TEbookOptions options;
    TEbookMetadata metadata;
    metadata[efTitle] = u"Tabled";
    {
        TEbookForm form(*doc, metadata, options);
        ASSERT_TRUE(form.LoadCoverFile(jpegFile));
        ASSERT_TRUE(ApplyCoverChoice(*doc, form.Covers(), size_t(form.CoverCmbBx->currentIndex())));
    }
    // The picture has a paragraph of its own before the table, which keeps its first cell whole.
    ASSERT_EQ(doc->ParCount(), pars + 1);
    EXPECT_FALSE(doc->IsParInTable(0));
    EXPECT_NE(PictureIn(*doc->Pars[0]), nullptr);
    EXPECT_TRUE(doc->IsParInTable(1));
    const TPar& cell = *doc->Pars[1];
    EXPECT_EQ(std::u16string(cell.GetText(), size_t(std::min(cell.CharCount, 5))), u"First");

    // Asked again, the dialog proposes it as the cover, and the book opens with it.
    TEbookForm again(*doc, metadata, options);
    ASSERT_EQ(again.Covers().size(), 2u);
    EXPECT_EQ(again.CoverCmbBx->currentIndex(), 1);
    EXPECT_EQ(again.Covers()[1].Shape, PictureIn(*doc->Pars[0]));
    const fs::path preview = again.Preview();
    ASSERT_FALSE(preview.empty());
    EXPECT_EQ(BookEntry(preview, "Ops/images/cover.jpg"), std::string(jpeg.begin(), jpeg.end()));
    // Read back: the cover has a page of its own, and the table's first cell still opens with its text.
    auto zip = TUnpackedZip::OpenFile(preview, fs::path("x"));
    ASSERT_TRUE(zip);
    int coverPages = 0, tablesWithFirstCell = 0;
    for (int i = 0; i < zip->Count(); ++i) {
        if (!zip->Entry(i).name.ends_with(".html"))
            continue;
        const std::string page = BookEntry(preview, zip->Entry(i).name);
        if (page.find("images/cover.jpg") != std::string::npos) {
            ++coverPages;
            EXPECT_EQ(page.find("<table"), std::string::npos) << zip->Entry(i).name;
        }
        const size_t cell = page.find("<td");
        if (cell != std::string::npos && page.find("First", cell) < page.find("</td>", cell))
            ++tablesWithFirstCell;
    }
    EXPECT_EQ(coverPages, 1);
    EXPECT_EQ(tablesWithFirstCell, 1);
    Undo(*doc);
    EXPECT_EQ(doc->ParCount(), pars);
    EXPECT_TRUE(doc->IsParInTable(0));
}

} // namespace
} // namespace vel
