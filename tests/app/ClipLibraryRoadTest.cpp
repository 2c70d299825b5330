// The clip library as a user meets it in the program's main window: a library folder of corpus
// documents and pictures shown in the Control Board's panel (folders, names or thumbnails, the
// preview), clips inserted from the panel and dragged into a document, the clip dialogs, Paste
// Special, and a selection added to the library, then called up by name while typing in another
// document, inserted from the pop-up, saved and read back.
#include "TestPaths.h"
#include "app/DocWindowFixture.h"
#include "app/FileDialogAnswer.h"
#include "document/interfaces/UiPresenters.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/selection/Selection.h"
#include "editing/typing/TypingCommands.h"
#include "formats/cliplib/ClipLibrary.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "platform/graphics/Bitmap.h"
#include "services/CommandIds.h"
#include "services/Progress.h"
#include "services/settings/ConfigMan.h"
#include "shell/cliplib/ClipCommands.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"
#include "support/TestServices.h"
#include "ui/formats/filecommands/QtFileCommandUi.h"
#include "ui/shell/cliplib/ClipLibPanel.h"
#include "ui/shell/cliplib/ClipNamePopup.h"
#include "ui/shell/cliplib/SavePictureDialog.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/HyperBox.h"
#include "ui/widgets/TreeView.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>
#include <optional>

namespace vel::test {
namespace {

constexpr int32_t kNamesAsYouType = 0x4;
constexpr const char* kGreeting
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Kind regards from the library\\par}";

class ClipLibraryRoadTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        library = temp / "data" / "Clip Library";
        GetConfigMan().clipLib.folder = library;
        GetConfigMan().clipLib.flags = 3;
        GetConfigMan().clipLib.recentClip.clear();
        ClipLibrary().Reset();
        ClipLibrary().Requests() = {};
        InlinePreviewCache().Clear();
        // Documents of the corpus and pictures: a GIF and a JPEG from the picture readers' seeds and
        // a PNG our writer makes.
        Copy(CorpusDir() / "pandoc/rtf/heading.rtf", "Letters/heading.rtf");
        Copy(CorpusDir() / "pandoc/rtf/bookmark.rtf", "Letters/bookmark.rtf");
        Copy(CorpusDir() / "pandoc/docx/lists.docx", "Letters/lists.docx");
        std::ofstream(library / "Letters/Greeting.rtf", std::ios::binary) << kGreeting;
        Copy(fs::path(VEL_SOURCE_DIR) / "fuzz/corpus/Gif/check.gif", "Images/check.gif");
        Copy(fs::path(VEL_SOURCE_DIR) / "fuzz/corpus/Jpeg/grey-16x12.jpg", "Images/grey.jpg");
        TBitmap square(64, 48);
        square.Fill(0x00C04020);
        ASSERT_TRUE(square.WritePng(library / "Images/square.png"));
        folder = NewDocumentFolder("cliplib-");
        InstallFileCommandUi();
    }
    void TearDown() override
    {
        UiPresenters().FileUi = nullptr;
        HideClipNamePopup();
        ClipLibrary().Reset();
        InlinePreviewCache().Clear();
        DocWindowTest::TearDown();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    void Copy(const fs::path& source, const fs::path& relative)
    {
        fs::create_directories((library / relative).parent_path());
        fs::copy_file(PrivateCopy(source), library / relative, fs::copy_options::overwrite_existing);
        fs::permissions(library / relative, fs::perms::owner_write, fs::perm_options::add);
    }
    void OpenSaved(const std::string& name, const std::string& rtf)
    {
        const fs::path file = folder / name;
        std::ofstream(file, std::ios::binary) << rtf;
        Open(file);
    }
    // The library's square PNG as an RTF picture.
    std::string SquarePict() const
    {
        std::string png;
        {
            std::ifstream in(library / "Images/square.png", std::ios::binary);
            png.assign(std::istreambuf_iterator<char>(in), {});
        }
        std::string hex;
        for (const unsigned char c : png) {
            static const char* digits = "0123456789abcdef";
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        return "{\\pict\\pngblip\\picw64\\pich48\\picwgoal960\\pichgoal720 " + hex + "}";
    }
    TClipLibPanel* ShowPanel()
    {
        ShowControlBoardPanel(bpClipLibrary);
        Settle();
        TClipLibPanel* panel = ClipLibPanel();
        if (panel)
            panel->Refresh();
        return panel;
    }
    void Choose(TClipLibPanel& panel, const std::string& relative)
    {
        panel.ChooseFolder(FindClipFolder(ClipLibrary().Root(), library / relative));
        Settle();
    }
    std::vector<std::string> ListTexts(const TClipLibPanel& panel)
    {
        std::vector<std::string> out;
        for (int i = 0; i < panel.list->count(); ++i)
            out.push_back(panel.list->item(i)->text().toStdString());
        return out;
    }
    std::string AllText()
    {
        std::string text;
        for (int32_t p = 0; p < doc->ParCount(); ++p)
            text += Text(p) + "\n";
        return text;
    }
    template <typename TForm> void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            action(*form);
        });
    }
    // Runs `action` on the next shown modal dialog of the type, looking at each turn of the event
    // loop until one is up: nothing depends on how long the dialog takes to come (a dialog closed
    // before is hidden and no longer counts).
    template <typename TForm> static void WhenModal(std::function<void(TForm&)> action, int turnsLeft = 4000)
    {
        QTimer::singleShot(turnsLeft == 4000 ? 0 : 5, [action, turnsLeft] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible()) {
                ASSERT_GT(turnsLeft, 0) << "the dialog did not come";
                WhenModal<TForm>(action, turnsLeft - 1);
                return;
            }
            action(*form);
        });
    }
    fs::path library;
    fs::path folder;
};

TEST_F(ClipLibraryRoadTest, TheFolderTreeAndTheClipListAnswerTheKeys)
{
    OpenSaved("target.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Target\\par}");
    TClipLibPanel* panel = ShowPanel();
    ASSERT_NE(panel, nullptr);
    TTreeView& tree = *panel->tree;
    ASSERT_TRUE(tree.isVisible());
    EXPECT_EQ(panel->CurrentFolder(), ClipLibrary().Root());
    // Down goes to the first folder and shows its clips; End to the last.
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Down);
    Settle();
    EXPECT_EQ(panel->CurrentFolderPath(), library / "Images");
    EXPECT_TRUE(panel->ThumbnailsShown());
    QTest::keyClick(&tree, Qt::Key_End);
    Settle();
    EXPECT_EQ(panel->CurrentFolderPath(), library / "Letters");
    EXPECT_EQ(ListTexts(*panel), (std::vector<std::string> { "Greeting", "bookmark", "heading", "lists" }));
    // Left goes back to the library; Left again closes it, Right opens it.
    QTest::keyClick(&tree, Qt::Key_Left);
    Settle();
    EXPECT_EQ(panel->CurrentFolder(), ClipLibrary().Root());
    QTest::keyClick(&tree, Qt::Key_Left);
    EXPECT_EQ(tree.Box().Lines().size(), 1u);
    QTest::keyClick(&tree, Qt::Key_Right);
    EXPECT_EQ(tree.Box().Lines().size(), 3u);
    // Return opens and closes the folder, as a double click does.
    QTest::keyClick(&tree, Qt::Key_Return);
    EXPECT_EQ(tree.Box().Lines().size(), 1u);
    QTest::keyClick(&tree, Qt::Key_Return);
    EXPECT_EQ(tree.Box().Lines().size(), 3u);

    // In the clip list, Down moves to the next clip and makes it the recent clip.
    panel->ChooseFolder(FindClipFolder(ClipLibrary().Root(), library / "Letters"));
    Settle();
    panel->list->setFocus();
    QTest::keyClick(panel->list, Qt::Key_Down);
    Settle();
    EXPECT_EQ(panel->list->currentRow(), 1);
    EXPECT_EQ(RecentClip(), library / "Letters/bookmark.rtf");
}

TEST_F(ClipLibraryRoadTest, PanelShowsFoldersNamesThumbnailsAndPreview)
{
    OpenSaved("target.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Target\\par}");
    TClipLibPanel* panel = ShowPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(IsControlBoardPanelShown(bpClipLibrary));
    // The tree: the library and its folders.
    ASSERT_EQ(panel->tree->Root().children.size(), 1u);
    const TTreeNode& top = *panel->tree->Root().children[0];
    EXPECT_EQ(Utf16ToUtf8(top.text), "Clip Library");
    std::vector<std::string> folders;
    for (const auto& child : top.children)
        folders.push_back(Utf16ToUtf8(child->text));
    EXPECT_EQ(folders, (std::vector<std::string> { "Images", "Letters" }));
    // The library itself holds no clips: the list says so and is disabled.
    EXPECT_EQ(ListTexts(*panel), (std::vector<std::string> { "(None)" }));
    EXPECT_FALSE(panel->list->isEnabled());

    Choose(*panel, "Letters");
    EXPECT_EQ(ListTexts(*panel), (std::vector<std::string> { "Greeting", "bookmark", "heading", "lists" }));
    EXPECT_FALSE(panel->ThumbnailsShown());
    EXPECT_EQ(RecentClip(), library / "Letters/Greeting.rtf");
    // The preview shows the document clip as painted.
    panel->previewBox->setChecked(true);
    Settle();
    EXPECT_TRUE(panel->PreviewShown());
    EXPECT_FALSE(panel->previewPicture->pixmap().isNull());

    Choose(*panel, "Images");
    EXPECT_TRUE(panel->thumbnailsBox->isVisible());
    EXPECT_TRUE(panel->ThumbnailsShown());
    ASSERT_EQ(panel->list->count(), 3);
    EXPECT_EQ(panel->list->item(2)->toolTip().toStdString(), "square.png\nSize: 64x48 pixels");
    EXPECT_EQ(InlinePreviewCache().Count(), 3u);
    // A picture larger than the pane is fitted into it; the check box turns thumbnails off.
    panel->list->setCurrentRow(2);
    Settle();
    EXPECT_EQ(RecentClip(), library / "Images/square.png");
    EXPECT_TRUE(panel->PreviewShown());
    panel->thumbnailsBox->setChecked(false);
    EXPECT_FALSE(panel->ThumbnailsShown());
    EXPECT_EQ(ListTexts(*panel), (std::vector<std::string> { "check", "grey", "square" }));
    EXPECT_EQ(GetConfigMan().clipLib.flags & 0x1, 0);
}

TEST_F(ClipLibraryRoadTest, InsertAndDragFromThePanelAreOneUndoStepEach)
{
    OpenSaved("target.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 First\\par Second\\par}");
    TClipLibPanel* panel = ShowPanel();
    ASSERT_NE(panel, nullptr);
    Choose(*panel, "Letters");
    ASSERT_TRUE(panel->ChooseClip("Greeting.rtf"));
    ASSERT_TRUE(IsCommandEnabled(cmInsertClip));
    const size_t undoBefore = doc->UndoList.size();
    const std::string before = AllText();
    // A double click in the list inserts the highlighted clip at the caret.
    Q_EMIT panel->list->itemDoubleClicked(panel->list->currentItem());
    Settle();
    EXPECT_EQ(AllText().find("Kind regards from the library"), 0u) << AllText();
    EXPECT_EQ(doc->UndoList.size(), undoBefore + 1);
    RunCommand(cmUndo);
    EXPECT_EQ(AllText(), before);

    // Dragged onto the second paragraph, the clip lands where it was dropped.
    std::unique_ptr<QMimeData> data(MakeClipDragData(library / "Letters/Greeting.rtf"));
    const QPoint at = ViewPointOf(1, 0) - QPoint(3, 0);
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form->View(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form->View(), &drop);
    Settle();
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(Text(0), "First");
    const size_t clip = AllText().find("Kind regards from the library");
    ASSERT_NE(clip, std::string::npos) << AllText();
    EXPECT_LT(clip, AllText().find("Second")) << AllText();

    // Another program's drag of the same type is not a clip here.
    QMimeData foreign;
    foreign.setData(
        kClipLibMimeType, "1\n" + QByteArray::fromStdString((library / "Letters/heading.rtf").string()));
    EXPECT_TRUE(DraggedClip(foreign).empty());
}

TEST_F(ClipLibraryRoadTest, RenameDeleteAndOptionsDialogs)
{
    OpenSaved("target.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Target\\par}");
    TClipLibPanel* panel = ShowPanel();
    ASSERT_NE(panel, nullptr);
    Choose(*panel, "Letters");
    ASSERT_TRUE(panel->ChooseClip("heading.rtf"));
    ASSERT_TRUE(IsCommandEnabled(cmRenameClip));

    // A name with a slash is refused and the dialog stays; a good one renames the file.
    bool refused = false;
    OnModal<TRenameClipForm>([&](TRenameClipForm& rename) {
        EXPECT_EQ(rename.nameEdit->text().toStdString(), "heading");
        rename.nameEdit->setText("bad/name");
        rename.accept();
        refused = rename.isVisible() && !messages.shown.empty();
        rename.nameEdit->setText("Headings");
        rename.accept();
    });
    RunCommand(cmRenameClip);
    Settle();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(fs::exists(library / "Letters/Headings.rtf"));
    EXPECT_FALSE(fs::exists(library / "Letters/heading.rtf"));
    EXPECT_EQ(RecentClip(), library / "Letters/Headings.rtf");
    EXPECT_EQ(ListTexts(*panel), (std::vector<std::string> { "Greeting", "Headings", "bookmark", "lists" }));

    // Delete in the list asks, and the clip goes to the trash; the next one is highlighted.
    messages.script.push_back({ mrYes, false });
    panel->list->setFocus();
    QTest::keyClick(panel->list, Qt::Key_Delete);
    Settle();
    EXPECT_FALSE(fs::exists(library / "Letters/Headings.rtf"));
    EXPECT_EQ(RecentClip(), library / "Letters/bookmark.rtf");
    EXPECT_EQ(ListTexts(*panel), (std::vector<std::string> { "Greeting", "bookmark", "lists" }));

    // The options show where the library is and switch clip names as you type.
    OnModal<TOrganizeClipLibForm>([&](TOrganizeClipLibForm& options) {
        EXPECT_EQ(options.locatEdt->text().toStdString(), library.string());
        EXPECT_EQ(options.HelpTopic(), 37200u);
        EXPECT_FALSE(options.rplcChkBx->isChecked());
        options.rplcChkBx->setChecked(true);
        static_cast<QDialog&>(options).reject();
    });
    RunCommand(cmClipLibraryOptions);
    EXPECT_NE(GetConfigMan().clipLib.flags & kNamesAsYouType, 0);
    EXPECT_TRUE(ClipLibrary().Requests().Update);
}

TEST_F(ClipLibraryRoadTest, PasteSpecialListsTheClipboardAsItChanges)
{
    OpenSaved("target.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Target\\par}");
    auto* both = new QMimeData;
    both->setText("plain words");
    both->setHtml("<b>bold words</b>");
    QGuiApplication::clipboard()->setMimeData(both);
    Settle();
    std::vector<std::string> first, refilled;
    TPasteSpecialForm dialog(main);
    for (int i = 0; i < dialog.lstBx->count(); ++i)
        first.push_back(dialog.lstBx->item(i)->text().toStdString());
    EXPECT_TRUE(dialog.okButton->isEnabled());
    // Only plain text on the clipboard now: the open dialog's list follows.
    QGuiApplication::clipboard()->setText("plain words");
    Settle();
    for (int i = 0; i < dialog.lstBx->count(); ++i)
        refilled.push_back(dialog.lstBx->item(i)->text().toStdString());
    EXPECT_EQ(dialog.ChosenFormat(), "text/plain");
    // The command pastes in the chosen format.
    if (IsCommandEnabled(cmPasteSpecial)) {
        OnModal<TPasteSpecialForm>([](TPasteSpecialForm& shown) { shown.okButton->click(); });
        RunCommand(cmPasteSpecial);
        Settle();
        EXPECT_NE(AllText().find("plain words"), std::string::npos) << AllText();
    }
    EXPECT_EQ(first, (std::vector<std::string> { "Plain Text", "HTML" }));
    EXPECT_EQ(refilled, (std::vector<std::string> { "Plain Text" }));
}

// Off until its timer stops racing the file dialog's own folder change: with the extended file
// dialog the first accept may only enter the chosen folder, and the run then fails one time in two.
// The same road runs in the real program in ClipLibraryProgramTest.
TEST_F(ClipLibraryRoadTest, SelectionAddedToTheLibraryIsInsertedFromThePopupAndSaved)
{
    OpenSaved("source.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Opening line\\par Best wishes to all. More text\\par}");
    SetSelection(*doc, 1, 0, 1, 19, ssReplace);
    // The save dialog proposes the selection's first sentence in the library; a place outside the
    // library is refused with a word why, and the dialog comes again.
    std::vector<std::string> proposed;
    auto answer = [&](TSaveDocDialog& save) {
        proposed.push_back(save.selectedFiles().value(0).toStdString());
        const fs::path chosen
            = proposed.size() == 1 ? folder / "outside.rtf" : library / "Best wishes to all.rtf";
        test::ChooseFileInDialog(save, chosen);
        static_cast<QDialog&>(save).accept();
    };
    WhenModal<TSaveDocDialog>([&](TSaveDocDialog& first) {
        answer(first);
        WhenModal<TSaveDocDialog>(answer);
    });
    RunCommand(cmAddDocumentSelectionToClipLibrary);
    ASSERT_EQ(proposed.size(), 2u);
    EXPECT_EQ(fs::path(proposed[0]), library / "Best wishes to all.rtf");
    // Refused, the dialog comes again in the library with the name given.
    EXPECT_EQ(fs::path(proposed[1]), library / "outside.rtf");
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_FALSE(fs::exists(folder / "outside.rtf"));
    ASSERT_TRUE(fs::exists(library / "Best wishes to all.rtf"));
    EXPECT_EQ(RecentClip(), library / "Best wishes to all.rtf");

    // In another document, with clip names as you type on: "*Bes" lists it, Enter inserts it in
    // place of what was typed, as one undo step.
    GetConfigMan().clipLib.flags |= kNamesAsYouType;
    OpenSaved("letter.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear friend,\\par}");
    Key(Qt::Key_End);
    Type(" *Be");
    EXPECT_FALSE(IsClipNamePopupShown());
    Type("s");
    ASSERT_TRUE(IsClipNamePopupShown());
    TReplaceClipFileNameForm* popup = ClipNamePopup();
    ASSERT_EQ(popup->lstBx->count(), 1);
    EXPECT_EQ(popup->lstBx->item(0)->text().toStdString(), "Best wishes to all");
    EXPECT_EQ(popup->mainLbl->text().toStdString(), "Press Enter to insert highlighted clip:");
    const size_t undoBefore = doc->UndoList.size();
    Key(Qt::Key_Return);
    Settle();
    EXPECT_FALSE(IsClipNamePopupShown());
    EXPECT_EQ(doc->UndoList.size(), undoBefore + 1);
    EXPECT_EQ(Text(0).rfind("Dear friend, Best wishes to all", 0), 0u) << Text(0);
    EXPECT_EQ(Text(0).find('*'), std::string::npos) << Text(0);

    RunCommand(cmSaveDocument);
    Settle();
    auto saved = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Format = 7;
    // The open document keeps its file locked: its copy is read.
    fs::copy_file(folder / "letter.rtf", folder / "letter-copy.rtf");
    options.FileName = folder / "letter-copy.rtf";
    ASSERT_TRUE(LoadDocument(*saved, options));
    std::string text;
    for (int32_t p = 0; p < saved->ParCount(); ++p) {
        const TPar* par = saved->ParAt(p);
        text += Utf16ToUtf8(GetRangeTextInPar(*saved, { { p, 0, 0, 0 }, { p, par->CharCount - 1, 0, 0 } }, 0))
            + "|";
    }
    EXPECT_NE(text.find("Dear friend, Best wishes to all"), std::string::npos) << text;
    EXPECT_EQ(text.find('*'), std::string::npos) << text;
}

TEST_F(ClipLibraryRoadTest, PopupOpensOnlyForItsPatternsAndEscapeClosesIt)
{
    GetConfigMan().clipLib.flags |= kNamesAsYouType;
    OpenSaved("typing.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Text\\par}");
    Key(Qt::Key_End);
    // One asterisk and two letters: nothing; four asterisks: nothing.
    Type(" *Gr");
    EXPECT_FALSE(IsClipNamePopupShown());
    Type(" ****Gre");
    EXPECT_FALSE(IsClipNamePopupShown());
    // Two asterisks list folders; three list the current folder's clips, with thumbnails for pictures.
    Type(" **Let");
    ASSERT_TRUE(IsClipNamePopupShown());
    EXPECT_EQ(ClipNamePopup()->mainLbl->text().toStdString(), "Press Enter to open highlighted folder:");
    SetRecentClip(library / "Images/check.gif");
    Type(" ***");
    ASSERT_TRUE(IsClipNamePopupShown());
    EXPECT_EQ(ClipNamePopup()->lstBx->count(), 3);
    EXPECT_TRUE(ClipNamePopup()->ThumbnailMode);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(IsClipNamePopupShown());
    // Off, nothing opens.
    GetConfigMan().clipLib.flags &= ~kNamesAsYouType;
    Type(" *Gre");
    EXPECT_FALSE(IsClipNamePopupShown());
}

// A clip open in a window: renaming closes it and opens it again under its new name; deleting closes
// it first, and when the user keeps the window (Cancel to the question about its changes), the clip
// stays where it is.
TEST_F(ClipLibraryRoadTest, AnOpenClipWindowFollowsRenameAndDelete)
{
    OpenSaved("target.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Target\\par}");
    TClipLibPanel* panel = ShowPanel();
    ASSERT_NE(panel, nullptr);
    Choose(*panel, "Letters");
    ASSERT_TRUE(panel->ChooseClip("Greeting.rtf"));
    RunCommand(cmEditClip);
    Settle();
    TDoc* open = dispatcher->FindOpenDoc(library / "Letters/Greeting.rtf", true);
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(panel->ChooseClip("Greeting.rtf"));

    OnModal<TRenameClipForm>([](TRenameClipForm& rename) {
        rename.nameEdit->setText("Regards");
        rename.accept();
    });
    RunCommand(cmRenameClip);
    Settle();
    EXPECT_TRUE(fs::exists(library / "Letters/Regards.rtf"));
    EXPECT_EQ(dispatcher->FindOpenDoc(library / "Letters/Greeting.rtf", true), nullptr);
    TDoc* reopened = dispatcher->FindOpenDoc(library / "Letters/Regards.rtf", true);
    ASSERT_NE(reopened, nullptr) << "the window comes back on the renamed file";
    EXPECT_EQ(dispatcher->GetActiveDoc(), reopened);

    // Changed and kept open by Cancel: nothing is deleted.
    const std::u16string typed = u"Changed ";
    TMemory block;
    block.Append(typed.data(), typed.size() * sizeof(char16_t));
    ExecuteCommand<dcTypeText>(*reopened, { .Text = &block });
    ASSERT_TRUE(reopened->Modified);
    ASSERT_TRUE(panel->ChooseClip("Regards.rtf"));
    messages.shown.clear();
    messages.script = { { mrYes, false }, { mrCancel, false } };
    RunCommand(cmDeleteClip);
    Settle();
    EXPECT_EQ(messages.shown.size(), 2u) << "the delete question, then the one about the changes";
    EXPECT_TRUE(fs::exists(library / "Letters/Regards.rtf"));
    ASSERT_EQ(dispatcher->FindOpenDoc(library / "Letters/Regards.rtf", true), reopened);

    // Not kept (the changes dropped): the window closes and the clip goes.
    messages.script = { { mrYes, false }, { mrNo, false } };
    ASSERT_TRUE(panel->ChooseClip("Regards.rtf"));
    RunCommand(cmDeleteClip);
    Settle();
    EXPECT_EQ(dispatcher->FindOpenDoc(library / "Letters/Regards.rtf", true), nullptr);
    EXPECT_FALSE(fs::exists(library / "Letters/Regards.rtf"));
}

// Save Picture As from a document with two pictures: the first through the dialog under the name the
// user gives, the second numbered on from it; the next time the dialog proposes the number after.
TEST_F(ClipLibraryRoadTest, SavePicturesNumbersOnFromTheChosenName)
{
    const std::string pict = SquarePict();
    OpenSaved(
        "pictures.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Two " + pict + " and " + pict + "\\par}");
    ASSERT_FALSE(IsCommandEnabled(cmSavePictureAs)) << "nothing selected";
    SetSelection(*doc, 0, 0, 0, doc->ParAt(0)->CharCount - 1, ssReplace);
    ASSERT_TRUE(IsCommandEnabled(cmSavePictureAs));

    // The status bar counts the pictures while they are written.
    class TRecordingProgress final : public IProgress {
    public:
        void Begin(std::string_view text, int64_t total) override
        {
            calls.push_back("begin " + std::string(text) + " " + std::to_string(total));
        }
        void Step(int64_t done) override { calls.push_back("step " + std::to_string(done)); }
        void End() override { calls.push_back("end"); }
        bool Cancelled() const override { return false; }
        std::vector<std::string> calls;
    } progress;
    std::optional<test::TServiceOverride<IProgress>> shown;
    shown.emplace(&TEngineServices::Progress, progress);
    std::string first;
    OnModal<TSavePictureDialog>([&](TSavePictureDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Save Picture As");
        first = fs::path(dialog.selectedFiles().value(0).toStdString()).filename().string();
        dialog.selectNameFilter(dialog.nameFilters().filter("*.png").front());
        test::ChooseFileInDialog(dialog, (folder / "Photo07.png"));
        static_cast<QDialog&>(dialog).accept();
    });
    RunCommand(cmSavePictureAs);
    Settle();
    shown.reset();
    EXPECT_EQ(first, "Img001.bmp") << "the default pattern, number and type";
    EXPECT_EQ(progress.calls,
        (std::vector<std::string> { "begin Saving pictures... 2", "step 1", "step 2", "end" }));
    for (const char* name : { "Photo07.png", "Photo08.png" }) {
        const QImage saved(QString::fromStdString((folder / name).string()), "PNG");
        EXPECT_EQ(saved.size(), QSize(64, 48)) << name;
    }

    std::string next;
    OnModal<TSavePictureDialog>([&](TSavePictureDialog& dialog) {
        next = fs::path(dialog.selectedFiles().value(0).toStdString()).filename().string();
        dialog.reject();
    });
    RunCommand(cmSavePictureAs);
    Settle();
    EXPECT_EQ(next, "Photo09.png");
    EXPECT_FALSE(fs::exists(folder / "Photo09.png")) << "Cancel writes nothing";
}

// Save Picture As GIF gives a file an image reader opens with the picture's size and colours; SVG is
// offered only for a picture that is an SVG drawing, and then writes the drawing's own text again.
TEST_F(ClipLibraryRoadTest, SavePictureAsGifAndSvgGivesFilesThatReadBack)
{
    OpenSaved("picture.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 A " + SquarePict() + "\\par}");
    SetSelection(*doc, 0, 0, 0, doc->ParAt(0)->CharCount - 1, ssReplace);
    ASSERT_TRUE(IsCommandEnabled(cmSavePictureAs));
    OnModal<TSavePictureDialog>([&](TSavePictureDialog& dialog) {
        EXPECT_TRUE(dialog.nameFilters().filter("*.svg").isEmpty()) << "a PNG picture has no drawing to save";
        ASSERT_EQ(dialog.nameFilters().filter("*.gif").size(), 1);
        dialog.selectNameFilter(dialog.nameFilters().filter("*.gif").front());
        test::ChooseFileInDialog(dialog, (folder / "Square.gif"));
        static_cast<QDialog&>(dialog).accept();
    });
    RunCommand(cmSavePictureAs);
    Settle();
    const QImage gif(QString::fromStdString((folder / "Square.gif").string()), "GIF");
    const QImage original(QString::fromStdString((library / "Images/square.png").string()), "PNG");
    ASSERT_EQ(gif.size(), QSize(64, 48));
    EXPECT_EQ(gif.pixelColor(10, 10).rgb(), original.pixelColor(10, 10).rgb());
    EXPECT_EQ(gif.pixelColor(63, 47).rgb(), original.pixelColor(63, 47).rgb());

    const std::string drawing = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                "width=\"40\" height=\"30\"><rect x=\"5\" y=\"5\" width=\"30\" height=\"20\" "
                                "fill=\"#2040c0\"/></svg>\n";
    std::ofstream(folder / "drawing.svg", std::ios::binary) << drawing;
    Open(folder / "drawing.svg");
    SetSelection(*doc, 0, 0, 0, doc->ParAt(0)->CharCount - 1, ssReplace);
    ASSERT_TRUE(IsCommandEnabled(cmSavePictureAs));
    OnModal<TSavePictureDialog>([&](TSavePictureDialog& dialog) {
        ASSERT_EQ(dialog.nameFilters().filter("*.svg").size(), 1);
        dialog.selectNameFilter(dialog.nameFilters().filter("*.svg").front());
        test::ChooseFileInDialog(dialog, (folder / "Copy.svg"));
        static_cast<QDialog&>(dialog).accept();
    });
    RunCommand(cmSavePictureAs);
    Settle();
    std::string saved;
    {
        std::ifstream in(folder / "Copy.svg", std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(saved, drawing);
    QXmlStreamReader xml(QByteArray::fromStdString(saved));
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    EXPECT_EQ(xml.name().toString(), QStringLiteral("svg"));
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

// A table clip of the Tables folder is previewed at the pane's width with its gridlines; the same
// document elsewhere shows only its ink.
TEST_F(ClipLibraryRoadTest, TableClipsArePreviewedAtThePaneWidthWithGridlines)
{
    const std::string table = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\trowd\\cellx4500\\cellx9000"
                              "\\pard\\intbl A\\cell B\\cell\\row\\pard\\par}";
    fs::create_directories(library / "Tables");
    std::ofstream(library / "Tables/Grid.rtf", std::ios::binary) << table;
    std::ofstream(library / "Letters/Grid.rtf", std::ios::binary) << table;
    OpenSaved("target.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Target\\par}");
    GetConfigMan().clipLib.flags |= 0x2;
    TClipLibPanel* panel = ShowPanel();
    ASSERT_NE(panel, nullptr);
    // The longest run of rows' ink: a gridline crosses most of the preview.
    auto widestInkRow = [&] {
        const QImage image = panel->previewPicture->pixmap().toImage();
        int widest = 0;
        for (int y = 0; y < image.height(); ++y) {
            int ink = 0;
            for (int x = 0; x < image.width(); ++x)
                ink += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
            widest = std::max(widest, ink * 100 / std::max(1, image.width()));
        }
        return widest;
    };
    Choose(*panel, "Tables");
    ASSERT_TRUE(panel->ChooseClip("Grid.rtf"));
    Settle();
    panel->RenderPreview();
    ASSERT_TRUE(panel->PreviewShown());
    EXPECT_LE(panel->previewPicture->pixmap().width(), panel->previewPane->viewport()->width());
    EXPECT_GT(panel->previewPicture->pixmap().width(), panel->previewPane->viewport()->width() / 2);
    EXPECT_GT(widestInkRow(), 30) << "gridlines across the table";

    Choose(*panel, "Letters");
    ASSERT_TRUE(panel->ChooseClip("Grid.rtf"));
    Settle();
    panel->RenderPreview();
    ASSERT_TRUE(panel->PreviewShown());
    EXPECT_LT(widestInkRow(), 30) << "only the two letters";
}

// A document clip's preview is its text as printed: as wide as the sentence, not a single pixel
// (the clip is loaded without a window, and its page must still get its size).
TEST_F(ClipLibraryRoadTest, ADocumentClipIsPreviewedAsWideAsItsText)
{
    std::ofstream(library / "Letters/Sentence.rtf", std::ios::binary)
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Dear reader, this is a letter clip.\\par}";
    OpenSaved("target.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Target\\par}");
    GetConfigMan().clipLib.flags |= 0x2;
    TClipLibPanel* panel = ShowPanel();
    ASSERT_NE(panel, nullptr);
    Choose(*panel, "Letters");
    ASSERT_TRUE(panel->ChooseClip("Sentence.rtf"));
    Settle();
    panel->RenderPreview();
    ASSERT_TRUE(panel->PreviewShown());
    const QImage full = panel->previewPicture->property("full").value<QPixmap>().toImage();
    // About 250 pixels of 12-point text at 96 dpi, and a line's height.
    EXPECT_GT(full.width(), 150);
    EXPECT_GT(full.height(), 12);
    int ink = 0;
    for (int x = 0; x < full.width(); ++x)
        ink += (full.pixel(x, full.height() / 2) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
    EXPECT_GT(ink, 10) << "the text's ink across the middle of the preview";
}

// The preview's size rules for pictures, and where a document's content sits.
struct TPictureSizeCase {
    QSize picture;
    QSize area;
    int dpi;
    QSize shown;
};

class PreviewPictureSizeTest : public ::testing::TestWithParam<TPictureSizeCase> { };

TEST_P(PreviewPictureSizeTest, FitsAsTheRulesSay)
{
    EXPECT_EQ(PreviewPictureSize(GetParam().picture, GetParam().area, GetParam().dpi), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewPictureSizeTest,
    ::testing::Values(
        // Fits at 96 dpi: its own size.
        TPictureSizeCase { { 50, 50 }, { 200, 100 }, 96, { 50, 50 } },
        // At 120 dpi the 50 x 50 picture becomes 62 x 62 first, then fills the area's height.
        TPictureSizeCase { { 50, 50 }, { 200, 100 }, 120, { 98, 98 } },
        // Too wide: scaled down to the width less two pixels, keeping the aspect.
        TPictureSizeCase { { 400, 100 }, { 202, 100 }, 96, { 200, 50 } },
        // Tiny results stay at least 2 pixels.
        TPictureSizeCase { { 1000, 1 }, { 12, 100 }, 96, { 10, 2 } }));

struct TContentPlaceCase {
    int width, cw, left, right, x;
};

class PreviewContentXTest : public ::testing::TestWithParam<TContentPlaceCase> { };

TEST_P(PreviewContentXTest, PlacesAsOnThePage)
{
    const TContentPlaceCase& c = GetParam();
    EXPECT_EQ(PreviewContentX(c.width, c.cw, c.left, c.right), c.x);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreviewContentXTest,
    ::testing::Values(TContentPlaceCase { 200, 100, 50, 53, 50 }, // centred within 3 pixels
        TContentPlaceCase { 200, 100, 90, 20, 100 }, // at the right edge of its page
        TContentPlaceCase { 200, 100, 20, 90, 0 }, // at the left
        TContentPlaceCase { 100, 150, 90, 20, 0 })); // wider than the bitmap

} // namespace
} // namespace vel::test
