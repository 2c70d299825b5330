// The program's file dialogs with their folder history and preview panel, offscreen: the folder
// combo's items and commands, the history editor, and the preview of real files in each mode
// (readable text as doctool dump reads it, pages as page pictures paint them, properties), with
// files that must show nothing and ask nothing.
#include "TestPaths.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/pages/Section.h"
#include "document/paint/view/ViewPainter.h"
#include "document/text/TextExtraction.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/LoadEnvironment.h"
#include "platform/TextConv.h"
#include "platform/graphics/Bitmap.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/FileLists.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"
#include "ui/formats/filecommands/DocPreviewer.h"
#include "ui/formats/filecommands/ExFileDialog.h"
#include "ui/formats/filecommands/FilePreviewPanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>

namespace vel {
namespace {

namespace fs = std::filesystem;

class FileDialogsTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        FileLists().docPaths = TFileList(flkFolders);
        FileLists().picPaths = TFileList(flkFolders);
        GetConfigMan().General().oDlgData = { 1, 2, 75, 75 };
    }
    void TearDown() override
    {
        FileLists().docPaths = TFileList(flkFolders);
        FileLists().picPaths = TFileList(flkFolders);
        EngineTest::TearDown();
    }
    static QStringList Items(const QComboBox& combo)
    {
        QStringList items;
        for (int i = 0; i < combo.count(); ++i)
            items << combo.itemText(i);
        return items;
    }
    static void SetMode(TFilePreviewPanel& panel, TPreviewMode mode)
    {
        panel.ModeCombo()->setCurrentIndex(mode);
        Q_EMIT panel.ModeCombo()->activated(mode);
    }
    fs::path Corpus(const std::string& relative) const
    {
        const fs::path copy = test::PrivateCopy(test::CorpusDir() / relative);
        fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add);
        return copy;
    }
};

TEST_F(FileDialogsTest, FolderComboListsTheHistoryAndItsCommands)
{
    TExOpenDialog dialog(nullptr, QStringLiteral("Open Document"), false);
    dialog.RebuildFolderItems();
    EXPECT_EQ(Items(*dialog.FoldersCombo()), QStringList { "Edit History List..." }) << "an empty history";

    const fs::path kept = temp / "kept";
    fs::create_directories(kept);
    FileLists().docPaths.entries = { kept, temp / "gone" };
    dialog.RebuildFolderItems();
    const QStringList items = Items(*dialog.FoldersCombo());
    ASSERT_EQ(items.size(), 6) << items.join("|").toStdString();
    EXPECT_EQ(dialog.FoldersCombo()->itemData(0).toString().toStdString(), kept.string());
    EXPECT_TRUE(items[2].startsWith("----"));
    EXPECT_EQ(items.mid(3), (QStringList { "Remove Obsolete", "Remove All", "Edit History List..." }));

    // Remove Obsolete drops the folder that is gone; the separator only deselects.
    dialog.FolderItemChosen(3);
    EXPECT_EQ(FileLists().docPaths.entries, std::vector<fs::path> { kept });
    dialog.FolderItemChosen(dialog.FoldersCombo()->count() - 4);
    EXPECT_EQ(FileLists().docPaths.entries.size(), 1u);

    // A locked list keeps its folders on Remove All; unlocked it empties.
    FileLists().docPaths.locked = true;
    dialog.FolderItemChosen(dialog.FoldersCombo()->count() - 2);
    EXPECT_EQ(FileLists().docPaths.entries.size(), 1u);
    FileLists().docPaths.locked = false;
    dialog.FolderItemChosen(dialog.FoldersCombo()->count() - 2);
    EXPECT_TRUE(FileLists().docPaths.entries.empty());
    EXPECT_EQ(Items(*dialog.FoldersCombo()), QStringList { "Edit History List..." });

    // Picture dialogs keep their own history.
    FileLists().picPaths.entries = { kept };
    TExOpenDialog pictures(nullptr, QStringLiteral("Open Picture"), true);
    pictures.RebuildFolderItems();
    EXPECT_EQ(pictures.FoldersCombo()->count(), 5);
}

TEST_F(FileDialogsTest, ChoosingAFolderMovesThereKeepsTheTypedNameAndOkPutsItOnTop)
{
    const fs::path first = fs::canonical(temp.Path()) / "first";
    const fs::path second = fs::canonical(temp.Path()) / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    std::ofstream(second / "Notes.txt") << "Notes of the second folder\n";
    FileLists().docPaths.entries = { first, second };

    TExOpenDialog dialog(nullptr, QStringLiteral("Open Document"), false);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.showCheckBox = true;
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_TRUE(test::WaitUntil([&] { return dialog.isVisible(); }));
        EXPECT_TRUE(dialog.CheckBox()->isVisible());
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("Notes.txt"));
        dialog.FolderItemChosen(1);
        EXPECT_EQ(dialog.directory().absolutePath().toStdString(), second.string());
        EXPECT_EQ(name->text(), "Notes.txt") << "the typed name comes back";
        EXPECT_EQ(dialog.FoldersCombo()->currentIndex(), 1);
        dialog.CheckBox()->setChecked(true);
        EXPECT_TRUE(test::WaitUntil([&] {
            return dialog.selectedFiles().value(0).toStdString() == (second / "Notes.txt").string();
        }));
        static_cast<QDialog&>(dialog).accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_TRUE(dialog.showCheckBox) << "the ticked check box is the answer";
    ASSERT_FALSE(FileLists().docPaths.entries.empty());
    EXPECT_EQ(FileLists().docPaths.entries.front(), second);
    EXPECT_EQ(dialog.PreviewPanel()->PreviewDoc(), nullptr) << "the preview is freed after the run";
}

// A path typed into the name box that goes through a hidden folder (a clone's test folders under
// ~/.cache) is accepted with Enter, by Open and by Save As; the list outside hidden folders keeps its
// hidden entries out.
struct THiddenPathCase {
    const char* name;
    bool save;
};

class HiddenFolderPathTest : public FileDialogsTest,
                             public ::testing::WithParamInterface<THiddenPathCase> { };

TEST_P(HiddenFolderPathTest, TypedPathIsAcceptedWithEnter)
{
    const THiddenPathCase& c = GetParam();
    const fs::path root = fs::canonical(temp.Path());
    const fs::path hidden = root / ".cache" / "x";
    fs::create_directories(hidden);
    const fs::path existing = hidden / "file.rtf";
    std::ofstream(existing) << "{\\rtf1\\ansi Hidden text\\par}";
    const fs::path target = c.save ? hidden / "saved.rtf" : existing;

    std::unique_ptr<TExOpenDialog> dialog;
    if (c.save)
        dialog = std::make_unique<TExSaveDialog>(nullptr, QStringLiteral("Save As"), false);
    else {
        dialog = std::make_unique<TExOpenDialog>(nullptr, QStringLiteral("Open Document"), false);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    // The user looks at the folder before typing: its entries are read, so no later folder read
    // comes to judge the name again.
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    bool listed = false;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog.get(), [&](const QString& folder) {
        listed = listed || QDir(folder) == QDir(QString::fromStdString(root.string()));
    });
    dialog->setDirectory(QString::fromStdString(root.string()));
    bool buttonReady = false;
    QTimer::singleShot(0, dialog.get(), [&] {
        ASSERT_TRUE(test::WaitUntil([&] { return dialog->isVisible() && listed; }));
        EXPECT_FALSE(dialog->filter() & QDir::Hidden) << "a plain folder lists no hidden entries";
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        const QString typed = QString::fromStdString(target.string());
        dialog->activateWindow();
        name->setFocus();
        ASSERT_TRUE(test::WaitUntil([&] { return name->hasFocus(); }));
        // As a user types, the dialog's folder model learns about the folders on the way (the
        // completer lists them) before the whole name stands in the box.
        name->setText(QString::fromStdString(hidden.parent_path().string()) + QLatin1Char('/'));
        name->setText(QString::fromStdString(hidden.string()) + QLatin1Char('/'));
        name->setText(typed);
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        QPushButton* ok = buttons->button(c.save ? QDialogButtonBox::Save : QDialogButtonBox::Open);
        ASSERT_NE(ok, nullptr);
        // The dialog's folder model reads the folders on a thread of its own: the button comes on
        // once it has found the typed path.
        buttonReady = test::WaitUntil([&] { return ok->isEnabled(); });
        QTest::keyClick(name, Qt::Key_Return);
        if (!test::WaitUntil([&] { return !dialog->isVisible(); })) {
            ADD_FAILURE() << "Enter left the dialog open with " << name->text().toStdString();
            dialog->reject();
        }
    });
    ASSERT_TRUE(dialog->Execute()) << "Enter did not accept " << target;
    EXPECT_TRUE(buttonReady);
    ASSERT_EQ(dialog->ChosenFiles().size(), 1U);
    EXPECT_EQ(dialog->ChosenFiles().front(), target);
    EXPECT_EQ(FileLists().docPaths.entries.front(), hidden);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, HiddenFolderPathTest,
    ::testing::Values(THiddenPathCase { "Open", false }, THiddenPathCase { "Save", true }),
    [](const auto& info) { return std::string(info.param.name); });

// Keys typed into the name box can reach it while it does not have the keyboard (a list of
// completions closing hands the keyboard back a moment later). The dialog then writes the name of the
// file it finds selected into the box: a path into another folder must not shrink to the bare name,
// which Open would look for in the folder shown.
TEST_F(FileDialogsTest, APathTypedWhileTheBoxHasNoKeyboardKeepsItsFolder)
{
    const fs::path root = fs::canonical(temp.Path());
    const fs::path shown = root / "shown";
    const fs::path other = root / "other";
    fs::create_directories(shown);
    fs::create_directories(other);
    const fs::path target = other / "Ahead.rtf";
    std::ofstream(target) << "{\\rtf1\\ansi Typed into another folder\\par}";

    TExOpenDialog dialog(nullptr, QStringLiteral("Open Document"), false);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(QString::fromStdString(shown.string()));
    QString text;
    auto typeAndOpen = [&] {
        ASSERT_TRUE(test::WaitUntil([&] { return dialog.isVisible(); }));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        // Somewhere else than the name box has the keyboard.
        dialog.activateWindow();
        dialog.FoldersCombo()->setFocus();
        ASSERT_TRUE(test::WaitUntil([&] { return dialog.FoldersCombo()->hasFocus(); }));
        const QString typed = QString::fromStdString(target.string());
        QTest::keyClicks(name, typed);
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_NE(buttons, nullptr);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);
        ASSERT_NE(open, nullptr);
        // The folder model reads the other folder on a thread of its own, and the dialog judges
        // the name again once it has.
        EXPECT_TRUE(test::WaitUntil([&] { return open->isEnabled(); }));
        text = name->text();
        if (text == typed) // otherwise Open would only say that the file is not found
            QTest::keyClick(name, Qt::Key_Return);
    };
    QTimer::singleShot(0, &dialog, [&] {
        typeAndOpen();
        if (dialog.isVisible())
            dialog.reject();
    });
    const bool accepted = dialog.Execute();
    EXPECT_EQ(text.toStdString(), target.string());
    ASSERT_TRUE(accepted);
    ASSERT_EQ(dialog.ChosenFiles().size(), 1U);
    EXPECT_EQ(dialog.ChosenFiles().front(), target);
}

TEST_F(FileDialogsTest, HistoryEditorAddsRemovesAndLocksOnlyOnOk)
{
    TFileList list(flkFolders);
    list.entries = { "/srv/one/", "/srv/two/" };
    {
        TEdtFldrHistoryLstForm form(list);
        EXPECT_EQ(form.windowTitle(), "Edit Folder History List");
        EXPECT_EQ(form.List()->currentRow(), 0);
        form.AddFolder(QStringLiteral("/srv/three"));
        EXPECT_EQ(form.List()->currentItem()->text(), "/srv/three/");
        form.List()->setCurrentRow(0);
        form.RemoveSelected();
        EXPECT_EQ(form.List()->currentRow(), 0);
        form.Locked()->setChecked(true);
        form.DlgButtons().Button(dbkCancel)->click();
    }
    EXPECT_EQ(list.entries.size(), 2u) << "Cancel changes nothing";
    EXPECT_FALSE(list.locked);
    {
        TEdtFldrHistoryLstForm form(list);
        form.List()->setCurrentRow(0);
        form.RemoveSelected();
        form.AddFolder(QStringLiteral("/srv/three"));
        form.Locked()->setChecked(true);
        form.DlgButtons().Button(dbkOK)->click();
    }
    EXPECT_EQ(list.entries, (std::vector<fs::path> { "/srv/two/", "/srv/three/" }));
    EXPECT_TRUE(list.locked);
    list.AddRecent("/srv/four/");
    EXPECT_EQ(list.entries.size(), 2u) << "a locked history does not grow";
}

// The paragraphs of a document as doctool dump prints them (without list labels).
std::vector<std::string> ParagraphLines(const TDoc& doc)
{
    std::vector<std::string> lines;
    for (int32_t i = 0; i < doc.ParCount(); ++i) {
        const TPar* par = doc.ParAt(i);
        std::string text
            = Utf16ToUtf8(GetRangeTextInPar(doc, { { i, 0, 0, 0 }, { i, par->CharCount, 0, 0 } }, 0));
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
            text.pop_back();
        lines.push_back(text);
    }
    return lines;
}

TEST_F(FileDialogsTest, ReadablePreviewHoldsTheTextDoctoolDumpReads)
{
    const fs::path file = Corpus("libreoffice/rtf/block_quotes.rtf");
    TFilePreviewPanel panel;
    panel.resize(360, 480);
    panel.show();
    SetMode(panel, pmReadable);
    panel.ShowFile(QString::fromStdString(file.string()));
    ASSERT_TRUE(panel.HasPreview());
    TDoc* doc = panel.PreviewDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->Flag(TModeFlag::ReadOnly));
    // The text reflows on pages as wide as the panel, without margins.
    EXPECT_LT(doc->Sections.front()->PageSetup.PageWidth, 360 * 15);
    EXPECT_EQ(doc->Sections.front()->PageSetup.LeftMargin, 0);

    QProcess dump;
    dump.start(
        QStringLiteral(VEL_DOCTOOL), { QStringLiteral("dump"), QString::fromStdString(file.string()) });
    ASSERT_TRUE(dump.waitForFinished(test::kHangLimitMs));
    QStringList expected = QString::fromUtf8(dump.readAllStandardOutput()).split('\n');
    while (!expected.isEmpty() && !expected.back().startsWith("paragraphs:"))
        expected.pop_back();
    ASSERT_FALSE(expected.isEmpty()) << "doctool dump printed no summary";
    expected.pop_back();
    const std::vector<std::string> lines = ParagraphLines(*doc);
    ASSERT_EQ(lines.size(), size_t(expected.size()));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[qsizetype(i)].toStdString()) << "paragraph " << i;

    // Something is painted: the area is not blank white.
    const QImage shown = panel.Snapshot();
    bool ink = false;
    for (int y = 0; y < shown.height() && !ink; ++y)
        for (int x = 0; x < shown.width() && !ink; ++x)
            ink = qGray(shown.pixel(x, y)) < 128;
    EXPECT_TRUE(ink) << "the readable preview painted no text";
}

TEST_F(FileDialogsTest, PageLayoutPreviewIsThePagePictureAtTheFittingZoom)
{
    const fs::path file = Corpus("libreoffice/rtf/block_quotes.rtf");
    TFilePreviewPanel panel;
    panel.resize(360, 480);
    panel.show();
    SetMode(panel, pmPageLayout);
    EXPECT_EQ(GetConfigMan().General().oDlgData[0], pmPageLayout) << "the mode is kept in the settings";
    panel.ShowFile(QString::fromStdString(file.string()));
    ASSERT_TRUE(panel.HasPreview());
    const int32_t zoom = panel.PageZoom();
    EXPECT_LT(zoom, 100);
    const QImage shown = panel.PageImage(0);
    ASSERT_FALSE(shown.isNull());

    // The same file through the program's load method, painted as doctool render paints pages.
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = file;
    ASSERT_TRUE(LoadDocument(*doc, options));
    LayOutForPagePictures(*doc, zoom);
    std::unique_ptr<TBitmap> bitmap;
    ASSERT_TRUE(PaintPagePicture(*doc, 0, zoom, bitmap));
    ASSERT_EQ(shown.width(), bitmap->Width());
    ASSERT_EQ(shown.height(), bitmap->Height());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += (shown.pixel(x, y) & 0xFFFFFF) != (bitmap->Pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differing, 0);
    FreeLayout(*doc);
    // The page fits the panel's area.
    EXPECT_LE(shown.height(), panel.findChild<QWidget*>(QStringLiteral("PreviewArea"))->height());
}

TEST_F(FileDialogsTest, PropertiesOfPlainTextListOnlyTheCreationDate)
{
    const fs::path text = temp / "plain.txt";
    std::ofstream(text) << "Just text\n";
    const fs::path rtf = temp / "titled.rtf";
    std::ofstream(rtf) << "{\\rtf1\\ansi{\\info{\\title Quarterly}{\\author Ada}}Body\\par}";
    TFilePreviewPanel panel;
    panel.resize(360, 480);
    SetMode(panel, pmProperties);
    panel.ShowFile(QString::fromStdString(text.string()));
    ASSERT_TRUE(panel.HasPreview());

    auto plain = LoadPreviewDocument(text, 7);
    ASSERT_TRUE(plain);
    const std::vector<TPropertyLine> lines = PreviewPropertyLines(*plain, true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].label, "Created on:");
    EXPECT_FALSE(lines[0].value.empty()) << "the file's time stands in";

    auto titled = LoadPreviewDocument(rtf, 7);
    ASSERT_TRUE(titled);
    const std::vector<TPropertyLine> rich = PreviewPropertyLines(*titled, false);
    ASSERT_GE(rich.size(), 9u);
    EXPECT_EQ(rich[0].label, "Title:");
    EXPECT_EQ(rich[0].value, "Quarterly");
    EXPECT_EQ(rich[2].value, "Ada");
    EXPECT_TRUE(rich[1].value.empty()) << "shown as (None)";
    EXPECT_EQ(rich[8].label, "Created on:");
}

// Dark pixels of a grabbed picture, by column.
std::vector<int> InkByColumn(const QImage& image)
{
    std::vector<int> columns(size_t(image.width()), 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            columns[size_t(x)] += qGray(image.pixel(x, y)) < 128;
    return columns;
}

TEST_F(FileDialogsTest, ReadablePreviewShowsEveryLineWholeInsideTheArea)
{
    // Lines that start at the margin with a broad letter and run to the line's end.
    const fs::path file = temp / "broad.rtf";
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Sans;}}\\fs28 ";
    for (int i = 0; i < 6; ++i)
        rtf += "\\pard WWW Wide words wander over the whole width of the panel, line after line.\\par ";
    std::ofstream(file, std::ios::binary) << rtf << "}";
    TFilePreviewPanel panel;
    panel.resize(360, 480);
    panel.show();
    SetMode(panel, pmReadable);
    panel.ShowFile(QString::fromStdString(file.string()));
    ASSERT_TRUE(panel.HasPreview());
    QWidget* area = panel.findChild<QWidget*>(QStringLiteral("PreviewArea"));
    ASSERT_NE(area, nullptr);
    const std::vector<int> ink = InkByColumn(area->grab().toImage());
    const auto first = std::find_if(ink.begin(), ink.end(), [](int n) { return n > 0; });
    const auto last = std::find_if(ink.rbegin(), ink.rend(), [](int n) { return n > 0; });
    ASSERT_NE(first, ink.end()) << "no text painted";
    // The first letters stand clear of the left edge, the line ends clear of the right one.
    EXPECT_GE(first - ink.begin(), 4);
    EXPECT_GE(last - ink.rbegin(), 4);
}

TEST_F(FileDialogsTest, PropertiesShowALongDateWholeInANarrowPanel)
{
    const fs::path text = temp / "plain.txt";
    std::ofstream(text) << "Just text\n";
    TFilePreviewPanel panel;
    panel.resize(240, 300);
    panel.show();
    SetMode(panel, pmProperties);
    panel.ShowFile(QString::fromStdString(text.string()));
    ASSERT_TRUE(panel.HasPreview());
    auto plain = LoadPreviewDocument(text, 7);
    ASSERT_TRUE(plain);
    const std::vector<TPropertyLine> lines = PreviewPropertyLines(*plain, true);
    ASSERT_EQ(lines.size(), 1u);
    QWidget* area = panel.findChild<QWidget*>(QStringLiteral("PreviewArea"));
    const int wide = panel.fontMetrics().horizontalAdvance(QString::fromStdString(lines[0].value));
    ASSERT_GT(wide, area->width() / 2) << "the date is too short to need wrapping here";

    // The label and the date drawn on one long line with the panel's font hold as much ink as the
    // panel shows: nothing of the date is cut off.
    QImage whole(QSize(wide + 400, 60), QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
        QPainter painter(&whole);
        painter.setFont(panel.font());
        painter.setPen(Qt::black);
        painter.drawText(QPoint(4, 30), QString::fromStdString(lines[0].label + "  " + lines[0].value));
    }
    int expected = 0, shown = 0;
    for (int n : InkByColumn(whole))
        expected += n;
    for (int n : InkByColumn(area->grab().toImage()))
        shown += n;
    EXPECT_NEAR(double(shown) / expected, 1.0, 0.15);
}

// The previewer paints a file's first page as it prints: at full size, or fitted so that the text
// width fills the given width less 40 pixels; a second file replaces the first, a file it cannot
// read leaves it empty.
TEST_F(FileDialogsTest, PreviewerPaintsTheFirstPageAtFullSizeOrFittedToAWidth)
{
    const fs::path file
        = test::PrivateCopy(test::CorpusDir() / "libreoffice" / "doc" / "0_level_headers.doc");
    TDocPreviewer previewer;
    ASSERT_TRUE(previewer.LoadFile(file));
    TDoc* first = previewer.Document();
    ASSERT_NE(first, nullptr);
    std::unique_ptr<TBitmap> full, fitted, reference;
    ASSERT_TRUE(previewer.RenderToBitmap(full));
    ASSERT_TRUE(PaintPagePicture(*first, 0, 100, reference));
    EXPECT_EQ(full->Width(), reference->Width()) << "full size is 100 %";
    EXPECT_EQ(full->Height(), reference->Height());
    const TPage* page = PageAt(*first, 0);
    ASSERT_TRUE(page && page->Section);
    const int32_t text = page->Section->PageSetup.TextWidth * 96 / 1440;
    const int32_t page100 = page->Section->PageSetup.PageWidth * 96 / 1440;
    ASSERT_TRUE(previewer.RenderToBitmap(fitted, text / 2 + 40));
    EXPECT_NEAR(fitted->Width(), page100 / 2, 3) << "the text width at half its size fills the width";

    const fs::path other = temp / "other.rtf";
    std::ofstream(other) << "{\\rtf1\\ansi\\paperw5000\\paperh5000 Small\\par}";
    ASSERT_TRUE(previewer.LoadFile(other));
    std::unique_ptr<TBitmap> small;
    ASSERT_TRUE(previewer.RenderToBitmap(small));
    EXPECT_NEAR(small->Width(), 5000 * 96 / 1440, 2) << "the second file replaced the first";

    EXPECT_FALSE(previewer.LoadFile(temp / "missing.rtf"));
    EXPECT_FALSE(previewer.Loaded());
    EXPECT_FALSE(previewer.RenderToBitmap(small));
    previewer.Unload();
}

struct TNoPreviewCase {
    const char* name;
    const char* file; // in the corpus, or a name written by the test
};

class NoPreviewTest : public FileDialogsTest, public ::testing::WithParamInterface<TNoPreviewCase> { };

TEST_P(NoPreviewTest, ShowsNoneAsksNothingAndKeepsNoDocument)
{
    const TNoPreviewCase& c = GetParam();
    fs::path file;
    const std::string name = c.file;
    if (name.find('/') != std::string::npos) {
        file = Corpus(name);
    } else {
        file = temp / name;
        if (name == "broken.docx")
            std::ofstream(file, std::ios::binary) << "PK\x03\x04 not a real package";
        else if (name == "folder.rtf")
            fs::create_directories(file);
    }
    TFilePreviewPanel panel;
    panel.resize(360, 480);
    SetMode(panel, pmReadable);
    panel.ShowFile(QString::fromStdString(file.string()));
    EXPECT_FALSE(panel.HasPreview());
    EXPECT_EQ(panel.PreviewDoc(), nullptr);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    EXPECT_EQ(LoadEnvironment().QuietWorkCounter, 0);
    // The area says so.
    const QImage shown = panel.Snapshot();
    EXPECT_FALSE(shown.isNull());
}

INSTANTIATE_TEST_SUITE_P(Files, NoPreviewTest,
    ::testing::Values(TNoPreviewCase { "PasswordDoc", "poi/PasswordProtected.doc" },
        TNoPreviewCase { "PasswordDocx", "poi/bug53475-password-is-solrcell.docx" },
        TNoPreviewCase { "Broken", "broken.docx" }, TNoPreviewCase { "Folder", "folder.rtf" },
        TNoPreviewCase { "Wildcard", "*.rtf" }, TNoPreviewCase { "Missing", "missing.rtf" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileDialogsTest, NoPreviewModeStaysOffForLaterDialogs)
{
    const fs::path file = temp / "a.rtf";
    std::ofstream(file) << "{\\rtf1\\ansi Text\\par}";
    {
        TFilePreviewPanel panel;
        panel.ShowFile(QString::fromStdString(file.string()));
        EXPECT_TRUE(panel.HasPreview());
        SetMode(panel, pmNone);
        EXPECT_FALSE(panel.HasPreview());
    }
    TFilePreviewPanel later;
    EXPECT_EQ(later.ModeCombo()->currentIndex(), pmNone);
    later.ShowFile(QString::fromStdString(file.string()));
    EXPECT_FALSE(later.HasPreview());
}

TEST_F(FileDialogsTest, PicturesAreFittedOrShownAtTheirOwnSize)
{
    const fs::path small = temp / "small.png";
    const fs::path large = temp / "large.png";
    QImage little(40, 30, QImage::Format_RGB32);
    little.fill(Qt::blue);
    little.save(QString::fromStdString(small.string()));
    QImage big(2000, 1000, QImage::Format_RGB32);
    big.fill(Qt::red);
    big.save(QString::fromStdString(large.string()));
    TFilePreviewPanel panel;
    panel.SetPictureMode(true);
    panel.resize(360, 480);
    panel.show();
    EXPECT_FALSE(panel.ModeCombo()->isVisible());
    panel.ShowFile(QString::fromStdString(large.string()));
    ASSERT_TRUE(panel.HasPreview());
    EXPECT_EQ(panel.Caption(), " (2000x1000), PNG");
    const QImage shown = panel.Snapshot();
    // Fitted: red reaches both sides of the area, and the height keeps the aspect.
    EXPECT_EQ(QColor(shown.pixel(1, shown.height() / 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(shown.width() - 2, shown.height() / 2)), QColor(Qt::red));
    EXPECT_NE(QColor(shown.pixel(shown.width() / 2, 2)), QColor(Qt::red));

    panel.ShowFile(QString::fromStdString(small.string()));
    EXPECT_EQ(panel.Caption(), " (40x30), PNG");
    const QImage centred = panel.Snapshot();
    EXPECT_NE(QColor(centred.pixel(1, centred.height() / 2)),
        QColor(centred.pixel(centred.width() / 2, centred.height() / 2)))
        << "a small picture is not enlarged";
}

} // namespace
} // namespace vel
