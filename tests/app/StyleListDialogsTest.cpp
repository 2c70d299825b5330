// The style and list dialogs in the program's main window (offscreen), on documents of the corpus read
// through the load method: each dialog opened by its command, driven through its controls, and the
// document checked after OK (changed; one Undo gives back its RTF) and after Cancel (no byte changed).
#include "app/DocWindowFixture.h"
#include "app/FileDialogAnswer.h"
#include "document/colors/ColorModes.h"
#include "document/lists/AutoList.h"
#include "document/pictures/Shape.h"
#include "document/styles/Style.h"
#include "editing/lists/ListCommands.h"
#include "editing/lists/ListNumbering.h"
#include "editing/selection/Selection.h"
#include "editing/undo/UndoStack.h"
#include "formats/cliplib/ClipLibrary.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "formats/lists/ListGallery.h"
#include "interop/LibreOffice.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "support/CorpusCopy.h"
#include "support/FakeClock.h"
#include "support/WaitUntil.h"
#include "ui/commands/hotkeys/HotKeyForms.h"
#include "ui/document/styles/SidePanels.h"
#include "ui/document/styles/StyleForms.h"
#include "ui/editing/formatting/FontFormatForm.h"
#include "ui/editing/formatting/ParFormatForm.h"
#include "ui/editing/insert/SymbolForm.h"
#include "ui/editing/lists/BulletPictureSizeForm.h"
#include "ui/editing/lists/FullListPreview.h"
#include "ui/editing/lists/LevelTextEdit.h"
#include "ui/editing/lists/ListForm.h"
#include "ui/formats/filecommands/ExFileDialog.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/AdvComboBox.h"
#include "ui/widgets/DialogSupport.h"
#include "ui/widgets/HyperBox.h"
#include "ui/widgets/TreeView.h"
#include "ui/widgets/UpDownEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace vel::test {
namespace {

std::string SaveRtf(TDoc& doc)
{
    for (auto& par : doc.Pars)
        par->Analyze();
    TMemory out;
    TDocSavingOptions options;
    options.Destination = 1;
    options.Output = &out;
    options.Format = 0;
    options.Flags = sfCopy;
    options.Range = MainTextRange(doc);
    EXPECT_EQ(SaveDocument(doc, options), srOk);
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

class StyleListDialogsTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        GetConfigMan().General().listGallery.clear();
    }
    void TearDown() override
    {
        FreeListGallery();
        DocWindowTest::TearDown();
    }
    // Runs the action on the modal dialog of the type once it shows.
    template <typename TForm> static void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr) << typeid(TForm).name();
            action(*form);
            // A check that failed part-way must not leave the dialog open.
            if (form->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                form->DlgButtons().Button(dbkCancel)->click();
            }
        });
    }
    void OpenCorpus(const char* name) { Open(PrivateCopy(CorpusDir() / "pandoc" / "rtf" / name)); }
    // The Symbols window over a corpus document, on "A" in a font every test machine has.
    TInsertSymbolForm& ShowSymbolWindow()
    {
        OpenCorpus("heading.rtf");
        TInsertSymbolForm& window = ShowInsertSymbolWindow(main);
        window.SelectSymbol(QStringLiteral("DejaVu Sans"), U'A');
        return window;
    }
    std::u16string StyleOf(int32_t par) const
    {
        const TStyle* style = doc->Styles->At(doc->ParAt(par)->StyleIndex());
        return style ? style->DisplayName : u"";
    }
    static QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& text)
    {
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    // The labels the paragraphs show, in order.
    std::vector<std::string> Labels()
    {
        RenumberLists(*doc);
        std::vector<std::string> labels;
        for (int32_t p = 0; p < int32_t(doc->Pars.size()); ++p) {
            std::string label = Utf16ToUtf8(doc->ParAt(p)->GetListNumberText());
            while (!label.empty() && (label.back() == ' ' || label.back() == '\t'))
                label.pop_back();
            labels.push_back(label);
        }
        return labels;
    }
};

TEST_F(StyleListDialogsTest, StyleDialogNewStyleWithHotKeyIsAppliedAndUndoneInOneStep)
{
    OpenCorpus("heading.rtf");
    doc->Caret = { 3, 0, 0, 0 };
    const std::string before = SaveRtf(*doc);
    const int32_t count = doc->Styles->Count();
    OnModal<TEditStyleListForm>([](TEditStyleListForm& list) {
        OnModal<TEditStyleForm>([](TEditStyleForm& editor) {
            EXPECT_EQ(editor.windowTitle(), QStringLiteral("New Style"));
            EXPECT_TRUE(editor.nameEdit->isEnabled());
            // The new style cannot be based on itself.
            EXPECT_EQ(editor.basedOnBox->findText(editor.nameEdit->text()), -1);
            editor.nameEdit->setText(QStringLiteral("Pull Quote"));
            Q_EMIT editor.nameEdit->textEdited(editor.nameEdit->text());
            editor.hotKeyEdit->setText(QStringLiteral("Ctrl+Shift+Q"));
            editor.DlgButtons().Button(dbkOK)->click();
        });
        list.NewClick();
        ASSERT_NE(list.tree->currentItem(), nullptr);
        EXPECT_EQ(list.tree->currentItem()->text(0), QStringLiteral("Pull Quote"));
        EXPECT_TRUE(list.DlgButtons().Button(dbkApply)->isEnabled());
        list.DlgButtons().Button(dbkApply)->click();
    });
    RunCommand(cmStyleDialog);
    ASSERT_EQ(doc->Styles->Count(), count + 1);
    EXPECT_EQ(StyleOf(3), u"Pull Quote");
    const TStyle* added = doc->Styles->At(doc->Styles->FindByDisplayName(u"Pull Quote"));
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added->HotKey, 0u);
    RunCommand(cmUndo);
    EXPECT_EQ(doc->Styles->Count(), count);
    EXPECT_EQ(SaveRtf(*doc), before);
}

TEST_F(StyleListDialogsTest, StyleDialogRefusesADuplicateNameAndCancelChangesNoByte)
{
    OpenCorpus("heading.rtf");
    const std::string before = SaveRtf(*doc);
    OnModal<TEditStyleListForm>([this](TEditStyleListForm& list) {
        QTreeWidgetItem* item
            = FindItem(list.tree, Q16(doc->Styles->At(doc->ParAt(3)->StyleIndex())->DisplayName));
        ASSERT_NE(item, nullptr);
        list.tree->setCurrentItem(item);
        OnModal<TEditStyleForm>([](TEditStyleForm& editor) {
            EXPECT_EQ(editor.windowTitle(), QStringLiteral("Edit Style"));
            // Every built-in style keeps its name; switch the view of the dialog instead.
            if (editor.nameEdit->isEnabled()) {
                editor.nameEdit->setText(QStringLiteral("Heading 1"));
                editor.DlgButtons().Button(dbkOK)->click();
                EXPECT_TRUE(editor.isVisible());
            }
            editor.basedOnBox->setCurrentIndex(0);
            Q_EMIT editor.basedOnBox->activated(0);
            editor.DlgButtons().Button(dbkOK)->click();
        });
        list.EditClick();
        // The flat list shows every style as a root.
        list.listRadio->click();
        EXPECT_EQ(list.tree->topLevelItemCount(), doc->Styles->Count());
        list.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmStyleDialog);
    EXPECT_EQ(SaveRtf(*doc), before);
}

TEST_F(StyleListDialogsTest, StyleDialogDeleteAsksAboutDerivedStylesAndDropRebases)
{
    OpenText("styles.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0\\f0\\fs20 Normal;}"
        "{\\s1\\sbasedon0\\b\\f0\\fs28 heading 1;}{\\s2\\sbasedon1\\i\\f0\\fs24 heading 2;}"
        "{\\s3\\sbasedon0\\li720\\f0\\fs20 Quote;}}"
        "\\pard\\plain\\s1\\b\\f0\\fs28 Chapter\\par\\pard\\plain\\s2\\i\\f0\\fs24 Section\\par"
        "\\pard\\plain\\s3\\li720\\f0\\fs20 Quoted\\par}");
    const std::string before = SaveRtf(*doc);
    messages.script.push_back({ mrNo, false });
    OnModal<TEditStyleListForm>([](TEditStyleListForm& list) {
        // The dialog closes whatever the checks find, so that a failure cannot leave it open.
        struct TCloser {
            TEditStyleListForm& form;
            ~TCloser()
            {
                if (form.isVisible())
                    form.DlgButtons().Button(dbkCancel)->click();
            }
        } closer { list };
        list.treeRadio->click();
        const int32_t h1 = FindItem(list.tree, QStringLiteral("Heading 1"))->data(0, Qt::UserRole).toInt();
        const int32_t h2 = FindItem(list.tree, QStringLiteral("Heading 2"))->data(0, Qt::UserRole).toInt();
        // A style dropped on its own descendant or on its based-on style is refused.
        EXPECT_FALSE(list.RebaseStyle(h1, h2));
        EXPECT_FALSE(list.RebaseStyle(h2, h1));
        QTreeWidgetItem* quote = FindItem(list.tree, QStringLiteral("Quote"));
        ASSERT_NE(quote, nullptr);
        // Quote dropped on Heading 1 hangs under it.
        EXPECT_TRUE(list.RebaseStyle(quote->data(0, Qt::UserRole).toInt(), h1));
        quote = FindItem(list.tree, QStringLiteral("Quote"));
        ASSERT_NE(quote->parent(), nullptr);
        EXPECT_EQ(quote->parent()->text(0), QStringLiteral("Heading 1"));
        list.SelectStyle(quote->data(0, Qt::UserRole).toInt());
        EXPECT_TRUE(list.deleteButton->isEnabled());
        list.DeleteClick();
        EXPECT_EQ(FindItem(list.tree, QStringLiteral("Quote")), nullptr);
        list.SelectStyle(FindItem(list.tree, QStringLiteral("Heading 1"))->data(0, Qt::UserRole).toInt());
        list.DeleteClick();
        EXPECT_EQ(FindItem(list.tree, QStringLiteral("Heading 1")), nullptr);
        // Heading 2 now hangs from Normal, the deleted style's parent.
        QTreeWidgetItem* moved = FindItem(list.tree, QStringLiteral("Heading 2"));
        ASSERT_NE(moved, nullptr);
        ASSERT_NE(moved->parent(), nullptr);
        EXPECT_EQ(moved->parent()->text(0), QStringLiteral("Normal"));
        list.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmStyleDialog);
    // "No" to the derived-styles question kept heading 2.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(doc->Styles->FindByDisplayName(u"Heading 1"), -1);
    EXPECT_EQ(doc->Styles->FindByDisplayName(u"Quote"), -1);
    EXPECT_EQ(StyleOf(1), u"Heading 2");
    EXPECT_EQ(StyleOf(2), u"Normal");
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
}

TEST_F(StyleListDialogsTest, StyleNamePromptRefusesAnUnknownStyleAndTakesAnEmptyOne)
{
    OpenCorpus("heading.rtf");
    std::u16string name = u"heading";
    OnModal<TStyleNameForm>([this](TStyleNameForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Style"));
        form.edit->setText(QStringLiteral("No such style"));
        EXPECT_EQ(form.description->toPlainText(), QString());
        form.DlgButtons().Button(dbkOK)->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_NE(
            messages.shown.back().text.find("is not present in the active document"), std::string::npos);
        form.edit->setText(QString());
        form.DlgButtons().Button(dbkOK)->click();
    });
    EXPECT_TRUE(ShowStyleNameDialog(*doc, name, main));
    EXPECT_TRUE(name.empty());
}

TEST_F(StyleListDialogsTest, StyleEditorListButtonGivesTheStyleANumberedListThatUndoTakesAway)
{
    OpenCorpus("heading.rtf");
    const std::string before = SaveRtf(*doc);
    const size_t lists = doc->Lists.size();
    const std::u16string heading = StyleOf(1);
    OnModal<TEditStyleListForm>([&](TEditStyleListForm& list) {
        list.tree->setCurrentItem(FindItem(list.tree, Q16(heading)));
        OnModal<TEditStyleForm>([](TEditStyleForm& editor) {
            OnModal<TListForm>([](TListForm& form) {
                form.SelectKind(1);
                form.DlgButtons().Button(dbkOK)->click();
            });
            editor.listButton->click();
            editor.DlgButtons().Button(dbkOK)->click();
        });
        list.EditClick();
        list.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmStyleDialog);
    EXPECT_EQ(doc->Lists.size(), lists + 1);
    EXPECT_EQ(Labels()[1], "1.");
    RunCommand(cmUndo);
    // The list the style brought leaves with the step.
    EXPECT_EQ(doc->Lists.size(), lists);
    EXPECT_EQ(SaveRtf(*doc), before);
}

// A style shares another style's list from the "Style-controlled list formats" tab, with its word of
// caution; Dissociate takes it back to the gallery; one Undo takes the sharing away.
TEST_F(StyleListDialogsTest, StyleEditorAssociatesAStyleWithAnotherStylesList)
{
    OpenCorpus("heading.rtf");
    const std::u16string heading = StyleOf(1);
    auto editList = [&](const std::u16string& style, std::function<void(TListForm&)> action) {
        OnModal<TEditStyleListForm>([&](TEditStyleListForm& list) {
            list.tree->setCurrentItem(FindItem(list.tree, Q16(style)));
            OnModal<TEditStyleForm>([&](TEditStyleForm& editor) {
                OnModal<TListForm>(action);
                editor.listButton->click();
                editor.DlgButtons().Button(dbkOK)->click();
            });
            list.EditClick();
            list.DlgButtons().Button(dbkOK)->click();
        });
        RunCommand(cmStyleDialog);
    };
    editList(heading, [](TListForm& form) {
        form.SelectKind(1);
        form.DlgButtons().Button(dbkOK)->click();
    });
    const TListHandle shared = doc->Styles->At(doc->ParAt(1)->StyleIndex())->ParFormat.List();
    ASSERT_NE(shared, kNilHandle);
    const int32_t normal = doc->Styles->FindByDisplayName(u"Normal");
    ASSERT_GE(normal, 0);
    const std::string before = SaveRtf(*doc);
    messages.shown.clear();
    editList(u"Normal", [](TListForm& form) {
        ASSERT_NE(form.lowerTabs, nullptr);
        EXPECT_EQ(form.lowerTabs->currentIndex(), 0) << "the style shares no list yet";
        form.lowerTabs->setCurrentIndex(1);
        ASSERT_EQ(form.gallery->count(), 1);
        EXPECT_FALSE(form.GalleryCommandEnabled(cmLoadHighlightedListFormat));
        EXPECT_FALSE(form.styleButtons[1]->isEnabled());
        form.gallery->setCurrentRow(0);
        form.styleButtons[0]->click();
        ASSERT_NE(form.Association(), nullptr);
        EXPECT_TRUE(form.Association()->Equals(*form.CurrentList()));
        // Dissociate goes back to the gallery; associating again from the tab.
        form.styleButtons[1]->click();
        EXPECT_EQ(form.Association(), nullptr);
        EXPECT_EQ(form.lowerTabs->currentIndex(), 0);
        form.lowerTabs->setCurrentIndex(1);
        form.gallery->setCurrentRow(0);
        form.RunGalleryCommand(cmAssociateStyleSWithHighlightedListFormat);
        form.DlgButtons().Button(dbkOK)->click();
    });
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown.front().text.find("A word of caution. You have associated the \"Normal\" style"),
        std::string::npos);
    EXPECT_EQ(doc->Styles->At(normal)->ParFormat.List(), shared);
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
    EXPECT_EQ(doc->Styles->At(doc->ParAt(1)->StyleIndex())->ParFormat.List(), shared);
}

TEST_F(StyleListDialogsTest, StyleEditorFontAndParagraphButtonsChangeTheStyleAndUndoTakesThemBack)
{
    OpenCorpus("heading.rtf");
    const std::string before = SaveRtf(*doc);
    const int32_t index = doc->ParAt(1)->StyleIndex();
    const std::u16string heading = StyleOf(1);
    const int32_t ownIndex = doc->Styles->At(index)->ParFormat.Get(ppStyle);
    const int32_t language = doc->Styles->At(index)->CharFormat[csLanguage];
    OnModal<TEditStyleListForm>([&](TEditStyleListForm& list) {
        list.tree->setCurrentItem(FindItem(list.tree, Q16(heading)));
        OnModal<TEditStyleForm>([](TEditStyleForm& editor) {
            ASSERT_TRUE(editor.fontButton->isEnabled());
            OnModal<TFontFormatForm>([](TFontFormatForm& font) {
                // Unset in a style, the box cycles to checked on a click.
                while (font.italicBox->checkState() != Qt::Checked)
                    font.italicBox->click();
                font.DlgButtons().Button(dbkOK)->click();
            });
            editor.fontButton->click();
            OnModal<TParFormatForm>([](TParFormatForm& par) {
                // A heading's outline level is its own; the dialog must not offer it.
                EXPECT_FALSE(par.outlineBox->isEnabled());
                par.alignBox->setCurrentIndex(1);
                Q_EMIT par.alignBox->activated(1);
                par.DlgButtons().Button(dbkOK)->click();
            });
            editor.paragraphButton->click();
            // Cancelling a sub-dialog changes nothing.
            OnModal<TParFormatForm>([](TParFormatForm& par) {
                par.alignBox->setCurrentIndex(2);
                Q_EMIT par.alignBox->activated(2);
                par.DlgButtons().Button(dbkCancel)->click();
            });
            editor.paragraphButton->click();
            editor.DlgButtons().Button(dbkOK)->click();
        });
        list.EditClick();
        list.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmStyleDialog);
    const TStyle* style = doc->Styles->At(index);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->CharFormat[csItalic], 1);
    EXPECT_EQ(style->ParFormat.Get(ppAlignment), 1);
    // The style keeps its own index and its language.
    EXPECT_EQ(style->ParFormat.Get(ppStyle), ownIndex);
    EXPECT_EQ(style->CharFormat[csLanguage], language);
    const std::string changed = SaveRtf(*doc);
    EXPECT_NE(changed, before);
    // The paragraph in that style now shows the change.
    TParFormat shown;
    style->GetEffectiveFormat(nullptr, &shown);
    EXPECT_EQ(shown.Get(ppAlignment), 1);
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
}

TEST_F(StyleListDialogsTest, ListDialogAppliesAGalleryListAndUndoRestores)
{
    OpenCorpus("list_simple.rtf");
    SetSelection(*doc, 0, 0, 1, 1, ssReplace);
    const std::string before = SaveRtf(*doc);
    OnModal<TListForm>([](TListForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("List"));
        EXPECT_TRUE(form.applyBox->isVisible());
        form.SelectKind(1);
        ASSERT_NE(form.gallery, nullptr);
        // The second numbered entry of the gallery: "1)".
        form.gallery->setCurrentRow(2);
        form.RunGalleryCommand(cmLoadHighlightedListFormat);
        EXPECT_EQ(form.levelTextEdit->Text(), std::u16string(1, char16_t(0)) + u")");
        form.startAtEdit->setText(QStringLiteral("4"));
        Q_EMIT form.startAtEdit->textEdited(form.startAtEdit->text());
        form.applyBox->setCurrentIndex(0);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmList);
    const std::vector<std::string> labels = Labels();
    EXPECT_EQ(labels[0], "4)");
    EXPECT_EQ(labels[1], "5)");
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
}

// In the light and the dark mode each gallery list draws its labels and lines in the mode's text
// colour on the mode's own ground, so the bullets stand out as much as the text of the dialog.
TEST_F(StyleListDialogsTest, ListGalleryBulletsStandOutInLightAndDark)
{
    OpenCorpus("list_simple.rtf");
    doc->Caret = { 0, 0, 0, 0 };
    for (const int mode : { cmiLight, cmiDark }) {
        SCOPED_TRACE(mode);
        ChooseColorMode(GetConfigMan().colorScheme, mode, false, false);
        ApplyColorMode();
        Settle();
        int contrast = -1;
        OnModal<TListForm>([&contrast](TListForm& form) {
            form.SelectKind(0);
            ASSERT_NE(form.gallery, nullptr);
            ASSERT_GT(form.gallery->count(), 1);
            // The first bulleted list after "(No list)".
            const QImage thumb = form.gallery->item(1)->icon().pixmap(form.gallery->iconSize()).toImage();
            const int ground = qGray(thumb.pixel(1, 1));
            // Grey pixels only: the red mark of a default list is no bullet.
            for (int y = 0; y < thumb.height(); ++y)
                for (int x = 0; x < thumb.width(); ++x)
                    if (const QColor c = thumb.pixelColor(x, y);
                        std::abs(c.red() - c.green()) < 16 && std::abs(c.green() - c.blue()) < 16)
                        contrast = std::max(contrast, std::abs(qGray(c.rgb()) - ground));
            form.DlgButtons().Button(dbkCancel)->click();
        });
        RunCommand(cmList);
        EXPECT_GT(contrast, 160);
    }
    ChooseColorMode(GetConfigMan().colorScheme, cmiLight, false, false);
    ApplyColorMode();
}

TEST_F(StyleListDialogsTest, ListDialogCancelChangesNoByteAndNoneRemovesTheList)
{
    OpenCorpus("list_simple.rtf");
    doc->Caret = { 0, 0, 0, 0 };
    const std::string before = SaveRtf(*doc);
    OnModal<TListForm>([](TListForm& form) {
        form.SelectKind(2);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmList);
    EXPECT_EQ(SaveRtf(*doc), before);
    OnModal<TListForm>([](TListForm& form) {
        // "(No list)" is the first gallery item.
        form.gallery->setCurrentRow(0);
        form.RunGalleryCommand(cmLoadHighlightedListFormat);
        EXPECT_EQ(form.CurrentList(), nullptr);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmList);
    EXPECT_EQ(doc->ParAt(0)->Format.List(), kNilHandle);
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
}

TEST_F(StyleListDialogsTest, LevelControlsEditTheOutlineLevels)
{
    // No list at the caret: the outline tab starts from the gallery's default outline list.
    OpenCorpus("heading.rtf");
    doc->Caret = { 0, 0, 0, 0 };
    OnModal<TListForm>([](TListForm& form) {
        form.SelectKind(2);
        form.SelectLevel(1);
        TListLevel* level = form.CurrentLevel();
        ASSERT_NE(level, nullptr);
        // Deleting the own placeholder with the keys switches the style to "(None)".
        TLevelTextEdit* editor = form.levelTextEdit;
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_End);
        while (!editor->Text().empty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, QStringLiteral("("));
        EXPECT_EQ(level->NumberText, u"(");
        EXPECT_EQ(level->NumberFormat, nfNone);
        EXPECT_FALSE(form.startAtEdit->isEnabled());
        // Inserting level 2's number at the caret puts it back as decimal.
        form.prevLevelBox->setCurrentIndex(1);
        Q_EMIT form.prevLevelBox->activated(1);
        EXPECT_EQ(level->NumberFormat, nfDecimal);
        EXPECT_EQ(level->NumberText, std::u16string(u"(") + char16_t(1));
        // A bulleted level and back keeps the numbered definition.
        form.bulletedRadio->click();
        EXPECT_TRUE(IsBulletFormat(form.CurrentLevel()->NumberFormat));
        form.numberedRadio->click();
        EXPECT_EQ(form.CurrentLevel()->NumberText, std::u16string(u"(") + char16_t(1));
        // The text indent moves the text, the label stays.
        const int32_t labelAt = form.CurrentLevel()->ParFormat.Get(ppLeftIndent)
            + form.CurrentLevel()->ParFormat.Get(ppFirstIndent);
        form.parTextIndentEdit->setText(QStringLiteral("72"));
        Q_EMIT form.parTextIndentEdit->textEdited(form.parTextIndentEdit->text());
        EXPECT_EQ(form.CurrentLevel()->ParFormat.Get(ppLeftIndent), 1440);
        EXPECT_EQ(form.CurrentLevel()->ParFormat.Get(ppLeftIndent)
                + form.CurrentLevel()->ParFormat.Get(ppFirstIndent),
            labelAt);
        // The number style "(None)" drops the placeholder; decimal puts it back before a closing ")".
        form.numberStyleBox->setCurrentIndex(0);
        Q_EMIT form.numberStyleBox->activated(0);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral("x)"));
        EXPECT_EQ(form.CurrentLevel()->NumberText, u"(x)");
        form.numberStyleBox->setCurrentIndex(1);
        Q_EMIT form.numberStyleBox->activated(1);
        EXPECT_EQ(form.CurrentLevel()->NumberText, std::u16string(u"(x)") + char16_t(1));
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmList);
}

TEST_F(StyleListDialogsTest, GalleryCommandsAskBeforeDuplicatesAndKeepTheDefault)
{
    OpenCorpus("list_simple.rtf");
    doc->Caret = { 0, 0, 0, 0 };
    OnModal<TListForm>([this](TListForm& form) {
        form.SelectKind(0);
        TListGallery& gallery = LoadListGallery();
        const size_t bulleted = gallery.Kind(0).size();
        // The working copy equals the default gallery entry: adding it asks first.
        form.SelectKind(0);
        form.RunGalleryCommand(cmLoadHighlightedListFormat);
        form.gallery->setCurrentRow(1);
        form.RunGalleryCommand(cmLoadHighlightedListFormat);
        messages.script.push_back({ mrNo, false });
        form.RunGalleryCommand(cmAddToListGallery);
        EXPECT_EQ(gallery.Kind(0).size(), bulleted);
        EXPECT_NE(messages.shown.back().text.find("identical formatting"), std::string::npos);
        // The default entry cannot be deleted.
        form.gallery->setCurrentRow(1);
        ASSERT_TRUE(gallery.IsDefault(*gallery.Kind(0)[0]));
        form.RunGalleryCommand(cmDeleteHighlightedListFormat);
        EXPECT_NE(
            messages.shown.back().text.find("cannot be deleted because it is the default simple bulleted"),
            std::string::npos);
        // Another entry goes after a Yes; Cancel now reads "Close".
        form.gallery->setCurrentRow(3);
        messages.script.push_back({ mrYes, false });
        form.RunGalleryCommand(cmDeleteHighlightedListFormat);
        EXPECT_EQ(gallery.Kind(0).size(), bulleted - 1);
        EXPECT_EQ(form.DlgButtons().Button(dbkCancel)->text(), QStringLiteral("Close"));
        EXPECT_TRUE(form.GalleryCommandEnabled(cmRestoreDefaultListGallery));
        messages.script.push_back({ mrYes, false });
        form.RunGalleryCommand(cmRestoreDefaultListGallery);
        EXPECT_EQ(LoadListGallery().Kind(0).size(), bulleted);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmList);
}

TEST_F(StyleListDialogsTest, StyleControlledListQuestionYesOpensTheListDialogForTheStyle)
{
    OpenText("stylelist.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listtemplateid1\\listsimple1"
        "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-"
        "360\\li720}"
        "\\listid5}}{\\*\\listoverridetable{\\listoverride\\listid5\\listoverridecount0\\ls1}}"
        "{\\stylesheet{\\s0\\f0\\fs20 Normal;}{\\s1\\sbasedon0\\ls1\\fi-360\\li720\\f0\\fs20 Steps;}}"
        "\\pard\\plain\\s1\\ls1\\fi-360\\li720\\f0\\fs20 First\\par"
        "\\pard\\plain\\s1\\ls1\\fi-360\\li720\\f0\\fs20 Second\\par}");
    doc->Caret = { 0, 0, 0, 0 };
    const std::string before = SaveRtf(*doc);
    messages.script.push_back({ mrYes, false });
    bool shown = false;
    OnModal<TListForm>([&shown](TListForm& form) {
        shown = true;
        form.SelectKind(1);
        form.gallery->setCurrentRow(3);
        form.RunGalleryCommand(cmLoadHighlightedListFormat);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmBullets);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Labels()[0], "I.");
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
}

// "Yes" to the question opens the list dialog in the style's own terms: the lists of the other styles
// on the "Style-controlled list formats" tab, opened there because another style shares the style's
// list; associating the style with another style's list makes the style refer to that very list.
TEST_F(StyleListDialogsTest, StyleControlledListQuestionYesOffersTheOtherStylesLists)
{
    OpenText("stylelists.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable"
        "{\\list\\listtemplateid1\\listsimple1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid5}"
        "{\\list\\listtemplateid2\\listsimple1{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'00);}"
        "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid6}}"
        "{\\*\\listoverridetable{\\listoverride\\listid5\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid6\\listoverridecount0\\ls2}}"
        "{\\stylesheet{\\s0\\f0\\fs20 Normal;}{\\s1\\sbasedon0\\ls1\\fi-360\\li720\\f0\\fs20 Steps;}"
        "{\\s2\\sbasedon0\\ls1\\fi-360\\li720\\f0\\fs20 "
        "Substeps;}{\\s3\\sbasedon0\\ls2\\fi-360\\li720\\f0\\fs20 "
        "Options;}}"
        "\\pard\\plain\\s1\\ls1\\fi-360\\li720\\f0\\fs20 First\\par"
        "\\pard\\plain\\s1\\ls1\\fi-360\\li720\\f0\\fs20 Second\\par"
        "\\pard\\plain\\s3\\ls2\\fi-360\\li720\\f0\\fs20 Choice\\par}");
    const int32_t steps = doc->ParAt(0)->StyleIndex();
    const TListHandle options = doc->Styles->At(doc->ParAt(2)->StyleIndex())->ParFormat.List();
    ASSERT_NE(options, kNilHandle);
    ASSERT_NE(doc->Styles->At(steps)->ParFormat.List(), options);
    doc->Caret = { 0, 0, 0, 0 };
    const std::string before = SaveRtf(*doc);
    messages.script.push_back({ mrYes, false });
    bool shown = false;
    OnModal<TListForm>([&](TListForm& form) {
        shown = true;
        ASSERT_NE(form.lowerTabs, nullptr) << "no style-controlled tab";
        EXPECT_EQ(form.lowerTabs->currentIndex(), 1) << "the style's list is shared, so the tab opens";
        ASSERT_EQ(form.gallery->count(), 2) << "the lists of Substeps and Options, each once";
        // The lists in the order of their styles: Substeps' (the style's own) first, then Options'.
        form.gallery->setCurrentRow(1);
        form.RunGalleryCommand(cmAssociateStyleSWithHighlightedListFormat);
        ASSERT_NE(form.Association(), nullptr);
        EXPECT_EQ(form.Association()->Handle(), options);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmBullets);
    EXPECT_TRUE(shown);
    EXPECT_EQ(doc->Styles->At(steps)->ParFormat.List(), options) << "Steps refers to the Options list itself";
    const std::vector<std::string> labels = Labels();
    EXPECT_EQ(labels, (std::vector<std::string> { "a)", "b)", "c)" })) << "one list for the three paragraphs";
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
}

TEST_F(StyleListDialogsTest, ApplyTemplatePreviewRevertKeepsTheRedoHistory)
{
    OpenCorpus("heading.rtf");
    // A step the user undid: its redo must survive the preview.
    doc->Caret = { 3, 0, 0, 0 };
    RunCommandWithArg<cmStyle>(std::u16string(u"Heading 1"));
    RunCommand(cmUndo);
    ASSERT_TRUE(CanRedo(*doc));
    const std::string before = SaveRtf(*doc);
    const fs::path folder = TDocDispatcher::GetTemplatesFolder();
    fs::create_directories(folder);
    std::ofstream(folder / "Fancy.rtf", std::ios::binary)
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\stylesheet{\\s0\\f0\\fs32 Normal;}"
           "{\\s5\\sbasedon0\\b\\f0\\fs40 Banner;}}\\pard\\plain\\f0\\fs32 x\\par}";
    OnModal<TApplyTemplateForm>([this](TApplyTemplateForm& form) {
        int row = -1;
        for (int i = 0; i < form.docList->count(); ++i)
            if (form.docList->item(i)->text().contains(QStringLiteral("Fancy")))
                row = i;
        ASSERT_GE(row, 0);
        form.docList->setCurrentRow(row);
        form.previewBox->setChecked(true);
        EXPECT_TRUE(form.Applied());
        EXPECT_GE(doc->Styles->FindByDisplayName(u"Banner"), 0);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmApplyDocumentTemplate);
    EXPECT_EQ(doc->Styles->FindByDisplayName(u"Banner"), -1);
    EXPECT_EQ(SaveRtf(*doc), before);
    ASSERT_TRUE(CanRedo(*doc));
    RunCommand(cmRedo);
    EXPECT_EQ(StyleOf(3), u"Heading 1");
}

// The road a user takes, in the program's main window: a corpus list document, Format > List with a
// numbered gallery list, a new style made in Format > Style and applied, Insert > Symbol with code 169,
// the document saved as DOCX; our reader and LibreOffice find the labels, the style and the sign.
TEST_F(StyleListDialogsTest, ListStyleAndSymbolRoadSavedAsDocxReadsBackInBothReaders)
{
    OpenCorpus("list_simple.rtf");
    SetSelection(*doc, 0, 0, 1, 1, ssReplace);
    OnModal<TListForm>([](TListForm& form) {
        form.SelectKind(1);
        form.gallery->setCurrentRow(1);
        form.RunGalleryCommand(cmLoadHighlightedListFormat);
        form.applyBox->setCurrentIndex(0);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmList);
    doc->Caret = { 0, 0, 0, 0 };
    Deselect(*doc, 0);
    OnModal<TEditStyleListForm>([](TEditStyleListForm& list) {
        OnModal<TEditStyleForm>([](TEditStyleForm& editor) {
            editor.nameEdit->setText(QStringLiteral("Road Style"));
            Q_EMIT editor.nameEdit->textEdited(editor.nameEdit->text());
            editor.DlgButtons().Button(dbkOK)->click();
        });
        list.NewClick();
        list.DlgButtons().Button(dbkApply)->click();
    });
    RunCommand(cmStyleDialog);
    EXPECT_EQ(StyleOf(0), u"Road Style");
    // Insert > Symbol: the window stays open; the code is typed and inserted at the caret.
    doc->Caret = { 0, 0, 0, 0 };
    RunCommand(cmInsertSymbol);
    auto* symbols = dynamic_cast<TInsertSymbolForm*>(QApplication::activeWindow());
    TInsertSymbolForm& window = symbols ? *symbols : ShowInsertSymbolWindow(main);
    window.SelectSymbol(QStringLiteral("DejaVu Sans"), U'A');
    window.codeEdit->setText(QStringLiteral("169"));
    Q_EMIT window.codeEdit->textEdited(window.codeEdit->text());
    window.InsertClick();
    window.hide();
    EXPECT_NE(Text(0).find("\u00a9"), std::string::npos) << Text(0);
    const std::vector<std::string> labels = Labels();

    const fs::path file = temp / "road.docx";
    TDocSavingOptions options;
    options.Format = dfDocx;
    options.FileName = file;
    options.Flags = sfCopy;
    options.Range = MainTextRange(*doc);
    ASSERT_EQ(SaveDocument(*doc, options), srOk);

    auto back = test::ReadFixture(file);
    ASSERT_TRUE(back);
    RenumberLists(*back);
    EXPECT_GE(back->Styles->FindByDisplayName(u"Road Style"), 0);
    std::string label = Utf16ToUtf8(back->ParAt(1)->GetListNumberText());
    EXPECT_EQ(label.substr(0, 2), labels[1].substr(0, 2));
    EXPECT_NE(Utf16ToUtf8(GetParTextWithLabel(*back, 0)).find("\u00a9"), std::string::npos);
    back.reset();

    const fs::path out = temp / "lo-out";
    fs::create_directories(out);
    const TConversion conversion
        = ConvertWithLibreOffice({ file }, "txt:Text (encoded):UTF8", out, temp / "lo-profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
    std::string text;
    std::error_code ec;
    ReadFileBytes(out / "road.txt", text, ec);
    EXPECT_NE(text.find("\u00a9"), std::string::npos) << text;
    // The new style took the first paragraph out of the list; the second is now its first item.
    EXPECT_NE(text.find("1. two"), std::string::npos) << text;
    const fs::path odt = temp / "lo-odt";
    fs::create_directories(odt);
    const TConversion styles = ConvertWithLibreOffice({ file }, "fodt", odt, temp / "lo-profile");
    ASSERT_TRUE(styles.error.empty()) << styles.error << styles.log;
    std::string flat;
    ReadFileBytes(odt / "road.fodt", flat, ec);
    EXPECT_NE(flat.find("Road Style"), std::string::npos);
}

TEST_F(StyleListDialogsTest, SymbolWindowCodesFavouritesAndClipNames)
{
    OpenCorpus("heading.rtf");
    TInsertSymbolForm& window = ShowInsertSymbolWindow(main);
    window.SelectSymbol(QStringLiteral("DejaVu Sans"), U'A');
    window.codeEdit->setText(QStringLiteral("169"));
    Q_EMIT window.codeEdit->textEdited(window.codeEdit->text());
    window.hexButton->click();
    EXPECT_EQ(window.codeEdit->text(), QStringLiteral("00a9"));
    EXPECT_EQ(window.Code(), U'\u00a9');
    // The same character twice in one font is one favourite; the last one deleted disables Delete.
    window.AddFavourite();
    window.AddFavourite();
    EXPECT_EQ(window.favourites->count(), 1);
    window.DeleteFavourite();
    EXPECT_FALSE(window.delFavButton->isEnabled());
    window.SetHexadecimal(false);
    // A code the font lacks is refused with its message and inserts nothing.
    const std::string before = SaveRtf(*doc);
    window.codeEdit->setText(QStringLiteral("abc"));
    window.InsertClick();
    EXPECT_EQ(messages.shown.back().text, "The specified number is invalid.");
    EXPECT_EQ(SaveRtf(*doc), before);
    window.hide();
    // A clip named after a font keeps within its folder.
    EXPECT_EQ(SymbolClipName("Sym/bol", 169), "Sym_bol (#00169).rtf");
    EXPECT_EQ(SymbolClipName("../..", 65), "_____ (#00065).rtf");
    EXPECT_EQ(fs::path(SymbolClipName("..", 65)).parent_path(), fs::path());
}

// The Symbols window's font box takes a font only once the user chooses one: Down opens the list,
// browsing it and Escape change nothing, and a tip beside the open list shows the highlighted font.
TEST_F(StyleListDialogsTest, SymbolFontBoxCountsOnlyAChoiceAndShowsTheHighlightedFont)
{
    TInsertSymbolForm& window = ShowSymbolWindow();
    TAdvComboBox& box = *window.fontBox;
    const QString before = window.FontName();
    ASSERT_EQ(before, QStringLiteral("DejaVu Sans"));
    ASSERT_GT(box.count(), box.currentIndex() + 1);
    const auto gridFont = [&] { return window.grid->item(0, 0)->font().family(); };
    ASSERT_EQ(gridFont(), before);
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down);
    ASSERT_TRUE(box.ListDropped());
    EXPECT_EQ(box.currentIndex(), box.findText(before));
    ASSERT_NE(window.fontHint, nullptr);
    EXPECT_TRUE(window.fontHint->isVisible());
    EXPECT_EQ(window.fontHint->ShownIndex(), box.currentIndex());
    QTest::keyClick(box.view(), Qt::Key_Down);
    EXPECT_EQ(window.fontHint->ShownIndex(), box.currentIndex() + 1);
    QTest::keyClick(box.view(), Qt::Key_Escape);
    EXPECT_FALSE(box.ListDropped());
    EXPECT_FALSE(window.fontHint->isVisible());
    EXPECT_EQ(window.FontName(), before);
    EXPECT_EQ(gridFont(), before);
    // A choice with Return takes the next font into the grid.
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(box.view(), Qt::Key_Down);
    QTest::keyClick(box.view(), Qt::Key_Return);
    EXPECT_FALSE(box.ListDropped());
    EXPECT_NE(window.FontName(), before);
    EXPECT_EQ(gridFont(), window.FontName());
    window.hide();
}

// A hot key given to a symbol in the Symbols window inserts that symbol when pressed in the document,
// as one undo step; the window shows the key for the symbol.
TEST_F(StyleListDialogsTest, SymbolHotKeyFromTheWindowInsertsTheSymbol)
{
    OpenCorpus("heading.rtf");
    TInsertSymbolForm& window = ShowInsertSymbolWindow(main);
    window.SelectSymbol(QStringLiteral("DejaVu Sans"), U'\u00a9');
    ASSERT_EQ(window.Code(), U'\u00a9');
    ASSERT_TRUE(window.hotKeyButton->isEnabled());
    EXPECT_EQ(window.hotKeyEdit->text(), QStringLiteral("(None)"));
    messages.defaultAnswer = { mrYes, false };
    OnModal<THotKeyForm>([](THotKeyForm& form) {
        EXPECT_EQ(form.windowTitle().isEmpty(), false);
        QTest::keyClick(
            &form.KeyBox(), Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        form.DlgButtons().Button(dbkOK)->click();
    });
    window.hotKeyButton->click();
    EXPECT_NE(window.hotKeyEdit->text(), QStringLiteral("(None)"));
    EXPECT_FALSE(window.hotKeyEdit->text().isEmpty());
    window.hide();

    doc->Caret = { 0, 0, 0, 0 };
    const std::string before = SaveRtf(*doc);
    form->View().setFocus();
    Key(Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(Text(0).rfind("\u00a9", 0), 0u) << Text(0);
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
}

TEST_F(StyleListDialogsTest, ListsPanelCommandsTakeTheHighlightedList)
{
    OpenCorpus("list_simple.rtf");
    ShowControlBoardPanel(bpLists);
    TListPanel* panel = ListPanel();
    ASSERT_NE(panel, nullptr);
    panel->Refresh();
    const std::vector<TAutoList*> used = ListsInUse(*doc);
    ASSERT_GE(used.size(), 2u);
    EXPECT_EQ(panel->lists->count(), int(used.size()));
    // The caret stays in the first list; the panel's second list is the one removed.
    doc->Caret = { 0, 0, 0, 0 };
    panel->ChooseList(used[1]);
    const std::string before = SaveRtf(*doc);
    ASSERT_TRUE(IsCommandEnabled(cmRemoveHighlightedListFormat));
    RunCommand(cmRemoveHighlightedListFormat);
    EXPECT_EQ(ListsInUse(*doc).size(), used.size() - 1);
    EXPECT_EQ(doc->ParAt(0)->Format.List(), used[0]->Handle());
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
    // Select list in document takes every paragraph of the highlighted list.
    panel->ChooseList(used[0]);
    RunCommand(cmSelectListInDocument);
    ASSERT_TRUE(doc->Selection);
    EXPECT_EQ(doc->Selection->Count(), int32_t(ListParagraphs(*doc, *used[0], lsAll).size()));
}

TEST_F(StyleListDialogsTest, StylesPanelTreeTakesTheKeysAndReturnAppliesTheStyle)
{
    OpenCorpus("heading.rtf");
    ShowControlBoardPanel(bpStyles);
    TStylePanel* panel = StylePanel();
    ASSERT_NE(panel, nullptr);
    panel->treeRadio->click();
    doc->Caret = { 0, 0, 0, 0 };
    panel->Refresh();
    Settle();
    TTreeView& tree = *panel->tree;
    ASSERT_TRUE(tree.isVisible());
    EXPECT_FALSE(panel->list->isVisible());
    // The tree follows the caret's paragraph; its rows are the styles by based-on style.
    EXPECT_EQ(tree.SelectedData(), doc->ParAt(0)->StyleIndex());
    EXPECT_EQ(TreeRowCount(tree.Root()), doc->Styles->Count());
    // Home goes to the first row; Down walks the rows, each one becoming the panel's style.
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Home);
    EXPECT_EQ(tree.SelectedData(), tree.Root().children.front()->data);
    EXPECT_EQ(panel->ChosenStyle(), tree.SelectedData());
    const int32_t target = doc->ParAt(3)->StyleIndex();
    ASSERT_NE(target, doc->ParAt(0)->StyleIndex());
    for (int i = 0; i < doc->Styles->Count() && tree.SelectedData() != target; ++i)
        QTest::keyClick(&tree, Qt::Key_Down);
    ASSERT_EQ(tree.SelectedData(), target);
    EXPECT_EQ(panel->ChosenStyle(), target);
    EXPECT_GE(tree.RowOf(target), tree.Box().ScrollPosition());
    EXPECT_LT(tree.RowOf(target), tree.Box().ScrollPosition() + tree.VisibleRows());
    // Return applies it to the caret's paragraph, one step that Undo takes back.
    const std::string before = SaveRtf(*doc);
    QTest::keyClick(&tree, Qt::Key_Return);
    EXPECT_EQ(doc->ParAt(0)->StyleIndex(), target);
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
}

TEST_F(StyleListDialogsTest, StylesPanelFollowsTheCaretAndAppliesTheHighlightedStyle)
{
    OpenCorpus("heading.rtf");
    ShowControlBoardPanel(bpStyles);
    TStylePanel* panel = StylePanel();
    ASSERT_NE(panel, nullptr);
    doc->Caret = { 0, 0, 0, 0 };
    panel->Refresh();
    EXPECT_EQ(panel->ChosenStyle(), doc->ParAt(0)->StyleIndex());
    const int rebuilds = panel->RebuildCount();
    // An idle refresh over an unchanged sheet rebuilds nothing.
    panel->Refresh();
    panel->Refresh();
    EXPECT_EQ(panel->RebuildCount(), rebuilds);
    const int32_t heading = doc->ParAt(0)->StyleIndex();
    panel->ChooseStyle(doc->ParAt(3)->StyleIndex());
    // The highlighted style stays when the caret moves.
    doc->Caret = { 1, 0, 0, 0 };
    panel->Refresh();
    EXPECT_EQ(panel->ChosenStyle(), doc->ParAt(3)->StyleIndex());
    doc->Caret = { 0, 0, 0, 0 };
    const std::string before = SaveRtf(*doc);
    ASSERT_TRUE(IsCommandEnabled(cmApplyStyleToDocumentSelection));
    RunCommand(cmApplyStyleToDocumentSelection);
    EXPECT_EQ(doc->ParAt(0)->StyleIndex(), doc->ParAt(3)->StyleIndex());
    EXPECT_NE(doc->ParAt(0)->StyleIndex(), heading);
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
    EXPECT_GT(panel->SelectStyleParagraphs(false), 0);
}

// The list gallery's outline thumbnails show only some levels: resting the mouse on one shows the
// "Full preview" button at the item's corner (the main window's idle step), moving onto the button
// keeps it, and its click opens a borderless window with every level, closed by a click.
TEST_F(StyleListDialogsTest, GalleryOffersTheFullPreviewOfAnOutlineList)
{
    OpenCorpus("heading.rtf");
    doc->Caret = { 0, 0, 0, 0 };
    OnModal<TListForm>([this](TListForm& form) {
        form.SelectKind(2);
        QListWidget* gallery = form.gallery;
        ASSERT_NE(gallery, nullptr);
        // The gallery lays its items out for the kind shown once its loop gets to it.
        ASSERT_TRUE(test::WaitUntil([gallery] {
            for (int i = 0; i < gallery->count(); ++i)
                if (!gallery->item(i)->isHidden() && gallery->visualItemRect(gallery->item(i)).isEmpty())
                    return false;
            return true;
        }));
        int row = -1;
        for (int i = 0; i < gallery->count() && row < 0; ++i)
            if (const QListWidgetItem* item = gallery->item(i); item && !item->isHidden()) {
                // "(No list)" offers nothing.
                const QPoint centre
                    = gallery->viewport()->mapToGlobal(gallery->visualItemRect(item).center());
                QCursor::setPos(centre);
                main->Idle();
                if (FullPreviewButtonWindow() && FullPreviewButtonWindow()->isVisible())
                    row = i;
            }
        ASSERT_GE(row, 0) << "no outline item offered a full preview";
        QWidget* button = FullPreviewButtonWindow();
        const QRect item = gallery->visualItemRect(gallery->item(row));
        const QPoint corner = gallery->viewport()->mapToGlobal(item.bottomRight());
        EXPECT_LE(button->geometry().right(), corner.x());
        EXPECT_GE(button->geometry().right(), corner.x() - 30);
        EXPECT_EQ(button->findChild<QToolButton*>()->toolTip(), QStringLiteral("Full preview"));

        // On its way to the button the mouse leaves the item: the button stays.
        QCursor::setPos(button->geometry().center());
        main->Idle();
        ASSERT_TRUE(button->isVisible());
        button->findChild<QToolButton*>()->click();
        QWidget* preview = OpenFullPreviewWindow();
        ASSERT_NE(preview, nullptr);
        EXPECT_FALSE(button->isVisible());
        EXPECT_GT(preview->height(), gallery->iconSize().height()) << "every level shows";
        const QImage shown = preview->grab().toImage();
        int dark = 0;
        for (int y = 2; y < shown.height() - 2; ++y)
            for (int x = 2; x < shown.width() - 2; ++x)
                dark += qGray(shown.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(dark, 50) << "the labels and bars are painted";
        // The idle step leaves the button alone while the preview is open.
        main->Idle();
        EXPECT_FALSE(button->isVisible());
        QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_TRUE(test::WaitUntil([] { return OpenFullPreviewWindow() == nullptr; }));
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmList);
}

// A full preview opened near the screen's right or bottom edge moves onto the work area.
struct TPlaceCase {
    const char* name;
    QPoint origin;
    int firstRowOffset;
    QPoint expected;
};

class FullPreviewPlaceTest : public ::testing::TestWithParam<TPlaceCase> { };

TEST_P(FullPreviewPlaceTest, StaysInsideTheWorkArea)
{
    const TPlaceCase& c = GetParam();
    TListPreviewInfo info;
    info.FullRect = QRect(0, 0, 298, 198);
    info.FirstRowOffset = c.firstRowOffset;
    const QRect work(0, 0, 1024, 740);
    const QRect placed = FullPreviewGeometry(c.origin, info, work);
    EXPECT_EQ(placed.size(), QSize(300, 200));
    EXPECT_EQ(placed.topLeft(), c.expected);
    EXPECT_TRUE(work.contains(placed));
}

INSTANTIATE_TEST_SUITE_P(Places, FullPreviewPlaceTest,
    ::testing::Values(TPlaceCase { "Inside", { 100, 100 }, 40, { 100, 60 } },
        TPlaceCase { "RightEdge", { 900, 100 }, 0, { 724, 100 } },
        TPlaceCase { "BottomEdge", { 100, 700 }, 0, { 100, 540 } },
        TPlaceCase { "AboveTheTop", { 10, 10 }, 60, { 10, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

// Picks the file in the program's file dialog once it shows; answers the folder it opened in.
std::shared_ptr<fs::path> PickFileWhenAsked(const fs::path& file)
{
    auto opened = std::make_shared<fs::path>();
    QTimer::singleShot(0, [file, opened] {
        auto* dialog = qobject_cast<TExOpenDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        *opened = dialog->directory().absolutePath().toStdString();
        dialog->setDirectory(QString::fromStdString(file.parent_path().string()));
        test::ChooseFileInDialog(*dialog, file);
        EXPECT_TRUE(
            test::WaitUntil([&] { return dialog->selectedFiles().value(0).toStdString() == file.string(); }));
        static_cast<QDialog*>(dialog)->accept();
    });
    return opened;
}

// Choose bullet picture starts in the clip library's bullets folder, gives the caret's list level the
// picture as one undo step, and Copy Picture Bullet puts it on the clipboard; the dialog's Font button
// gives the numbered labels their font.
TEST_F(StyleListDialogsTest, PictureBulletsFromTheClipLibraryAndTheLabelFontButton)
{
    auto clipboardOwner = shell->CreateClipboardManager();
    const fs::path keptLibrary = GetConfigMan().clipLib.folder;
    GetConfigMan().clipLib.folder = fs::absolute(temp.Path()) / "Clip Library";
    const fs::path bullets = ClipLibrary().Folder() / "Images" / "Bullets";
    fs::create_directories(bullets);
    QImage dot(16, 16, QImage::Format_RGB32);
    dot.fill(QColor(200, 0, 0));
    ASSERT_TRUE(dot.save(QString::fromStdString((bullets / "red.png").string())));
    ClipLibrary().Reset();
    GetConfigMan().General().lastBulPic.clear();

    OpenCorpus("list_simple.rtf");
    doc->Caret = { 0, 0, 0, 0 };
    const std::string before = SaveRtf(*doc);
    const auto opened = PickFileWhenAsked(bullets / "red.png");
    RunCommand(cmChooseBulletPicture);
    EXPECT_EQ(fs::canonical(*opened), fs::canonical(bullets));
    EXPECT_EQ(GetConfigMan().General().lastBulPic, bullets / "red.png");
    const TAutoList* list = ListOfHandle(doc->ParAt(0)->Format.List());
    ASSERT_NE(list, nullptr);
    const TShape* picture = ShapeOfHandle(list->LevelFor(0).PictureBullet);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Doc, doc);
    EXPECT_NE(SaveRtf(*doc).find("\\pict"), std::string::npos);

    QApplication::clipboard()->clear();
    RunCommand(cmSendBulletPictureToClipboard);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage() || data->formats().contains(QStringLiteral("text/rtf")))
        << data->formats().join(u' ').toStdString();

    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);

    // The label font of a numbered list, through the dialog's Font... button.
    SetSelection(*doc, 0, 0, 1, 1, ssReplace);
    OnModal<TListForm>([](TListForm& form) {
        form.SelectKind(1);
        ASSERT_TRUE(form.numberFontButton->isEnabled());
        OnModal<TFontFormatForm>([](TFontFormatForm& font) {
            while (font.boldBox->checkState() != Qt::Checked)
                font.boldBox->click();
            font.DlgButtons().Button(dbkOK)->click();
        });
        form.numberFontButton->click();
        EXPECT_EQ(form.CurrentLevel()->CharFormat[csBold], 1);
        form.applyBox->setCurrentIndex(0);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmList);
    const TAutoList* numbered = ListOfHandle(doc->ParAt(0)->Format.List());
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->LevelFor(0).CharFormat[csBold], 1);
    EXPECT_EQ(Labels()[0].substr(0, 1), "1");
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
    GetConfigMan().clipLib.folder = keptLibrary;
    ClipLibrary().Reset();
}

// Format > List's "Picture Size..." on a picture bullet: the size starts as the one at which the
// picture shows at its own height, a size out of range keeps the dialog open with its message, a fixed
// size grows the preview and reaches the saved labels as one undo step; Cancel changes nothing.
TEST_F(StyleListDialogsTest, PictureBulletSizeFromTheListDialog)
{
    const fs::path keptLibrary = GetConfigMan().clipLib.folder;
    GetConfigMan().clipLib.folder = fs::absolute(temp.Path()) / "Clip Library";
    const fs::path bullets = ClipLibrary().Folder() / "Images" / "Bullets";
    fs::create_directories(bullets);
    // 16 pixels at 96 per inch: 240 twips, the height a 14-point label gives a picture.
    QImage dot(16, 16, QImage::Format_RGB32);
    dot.fill(QColor(0, 0, 200));
    ASSERT_TRUE(dot.save(QString::fromStdString((bullets / "blue.png").string())));
    ClipLibrary().Reset();

    OpenCorpus("list_simple.rtf");
    doc->Caret = { 0, 0, 0, 0 };
    PickFileWhenAsked(bullets / "blue.png");
    RunCommand(cmChooseBulletPicture);
    const TAutoList* list = ListOfHandle(doc->ParAt(0)->Format.List());
    ASSERT_NE(list, nullptr);
    const TShape* picture = ShapeOfHandle(list->LevelFor(0).PictureBullet);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(NaturalBulletPoints(240), 14);
    const int32_t natural = NaturalBulletPoints(picture->Props.NaturalHeight);
    const std::string before = SaveRtf(*doc);

    auto inkHeight = [](const QLabel* preview) {
        const QImage image = preview->pixmap().toImage();
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qBlue(image.pixel(x, y)) > 150 && qRed(image.pixel(x, y)) < 80) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return bottom - top + 1;
    };
    // The first item alone: it holds the list with the picture.
    SetSelection(*doc, 0, 0, 0, 1, ssReplace);
    int variableInk = 0, fixedInk = 0;
    OnModal<TListForm>([&](TListForm& form) {
        ASSERT_TRUE(form.pictureSizeButton->isVisible());
        ASSERT_TRUE(form.pictureSizeButton->isEnabled());
        OnModal<TBulPicSizeForm>([&](TBulPicSizeForm& size) {
            EXPECT_EQ(size.windowTitle(), QStringLiteral("Bullet Picture Size"));
            EXPECT_TRUE(size.variableButton->isChecked());
            EXPECT_FALSE(size.sizeEdit->isEnabled());
            EXPECT_EQ(size.sizeEdit->CurrentValue(), natural);
            variableInk = inkHeight(size.preview);
            size.fixedButton->click();
            EXPECT_TRUE(size.sizeEdit->isEnabled());
            size.sizeEdit->selectAll();
            QTest::keyClicks(size.sizeEdit, QStringLiteral("2001"));
            messages.shown.clear();
            size.DlgButtons().Button(dbkOK)->click();
            EXPECT_TRUE(size.isVisible()) << "a size out of range was taken";
            EXPECT_EQ(messages.shown.size(), 1u);
            size.sizeEdit->selectAll();
            QTest::keyClicks(size.sizeEdit, QStringLiteral("36"));
            fixedInk = inkHeight(size.preview);
            EXPECT_EQ(size.SizeSlot(), 72);
            size.DlgButtons().Button(dbkOK)->click();
        });
        form.pictureSizeButton->click();
        EXPECT_EQ(form.CurrentLevel()->CharFormat[csSize], 72);
        // Cancel leaves the level as it was.
        OnModal<TBulPicSizeForm>([](TBulPicSizeForm& size) {
            EXPECT_TRUE(size.fixedButton->isChecked());
            EXPECT_EQ(size.sizeEdit->CurrentValue(), 36);
            size.variableButton->click();
            EXPECT_EQ(size.SizeSlot(), kUnset32);
            size.DlgButtons().Button(dbkCancel)->click();
        });
        form.pictureSizeButton->click();
        EXPECT_EQ(form.CurrentLevel()->CharFormat[csSize], 72);
        form.applyBox->setCurrentIndex(0);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmList);
    EXPECT_GT(variableInk, 8);
    EXPECT_GT(fixedInk, variableInk * 2) << variableInk << " then " << fixedInk;

    const TAutoList* sized = ListOfHandle(doc->ParAt(0)->Format.List());
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->LevelFor(0).CharFormat[csSize], 72);
    // The label draws the picture at 85 % of a 36-point line: far above its own 16 pixels.
    RenumberLists(*doc);
    const TPar* label = doc->ParAt(0)->LabelPar();
    ASSERT_NE(label, nullptr);
    EXPECT_GT(static_cast<const TAutoListPar*>(label)->BulletSize, 200);
    const std::string saved = SaveRtf(*doc);
    const size_t table = saved.find("\\listtable");
    ASSERT_NE(table, std::string::npos);
    const size_t size = saved.find("\\fs72", table);
    EXPECT_LT(size, saved.find("\\listoverridetable", table));
    RunCommand(cmUndo);
    EXPECT_EQ(SaveRtf(*doc), before);
    GetConfigMan().clipLib.folder = keptLibrary;
    ClipLibrary().Reset();
}

// Start New List breaks a numbered list in two; Resume Previous List joins it again; Undo splits it.
TEST_F(StyleListDialogsTest, ResumePreviousListContinuesTheEarlierNumbering)
{
    OpenCorpus("list_simple.rtf");
    SelectAll(*doc);
    RunCommand(cmNumbering);
    const std::vector<std::string> joined = Labels();
    ASSERT_EQ(joined[2].substr(0, 1), "3");
    Deselect(*doc, 0);
    doc->Caret = { 2, 0, 0, 0 };
    EXPECT_FALSE(GetCommandManager()->IsCommandEnabled(cmResumePreviousList)) << "nothing to resume yet";
    RunCommand(cmStartNewList);
    const std::vector<std::string> split = Labels();
    ASSERT_EQ(split.size(), 4u);
    EXPECT_EQ(split[2].substr(0, 1), "1");
    // The item after the caret goes on from the new start, not from the old list.
    EXPECT_EQ(split[3].substr(0, 1), "2");
    doc->Caret = { 2, 0, 0, 0 };
    RunCommand(cmResumePreviousList);
    EXPECT_EQ(Labels(), joined);
    RunCommand(cmUndo);
    EXPECT_EQ(Labels(), split);
}

// A gallery the user changed is kept in the settings as RTF and read back through the bounded reader
// on the next run; a damaged copy gives way to the built-in gallery.
TEST_F(StyleListDialogsTest, GalleryChangesAreKeptInTheSettingsForTheNextRun)
{
    OpenCorpus("list_simple.rtf");
    doc->Caret = { 0, 0, 0, 0 };
    const size_t builtIn = LoadListGallery().Kind(1).size();
    std::unique_ptr<TAutoList> added;
    OnModal<TListForm>([&](TListForm& form) {
        form.SelectKind(1);
        TLevelTextEdit* editor = form.levelTextEdit;
        QTest::keyClick(editor, Qt::Key_Home);
        QTest::keyClicks(editor, QStringLiteral("No. "));
        added = CloneAutoList(*form.CurrentList());
        form.RunGalleryCommand(cmAddToListGallery);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmList);
    ASSERT_NE(added, nullptr);
    const std::string saved = GetConfigMan().General().listGallery;
    ASSERT_FALSE(saved.empty());
    EXPECT_NE(GetConfigMan().SaveAllToBytes(GetConfigMan().Live()).find("ListGallery="), std::string::npos);

    FreeListGallery();
    const auto& numbered = LoadListGallery().Kind(1);
    ASSERT_EQ(numbered.size(), builtIn + 1);
    EXPECT_TRUE(std::any_of(
        numbered.begin(), numbered.end(), [&](const TAutoList* list) { return list->Equals(*added); }));

    FreeListGallery();
    GetConfigMan().General().listGallery = saved.substr(0, 60);
    EXPECT_EQ(LoadListGallery().Kind(1).size(), builtIn);
}

// The level text editor on its own: the keys, the paste and the 255-character limit.
struct TLevelKeysCase {
    const char* Name;
    std::u16string Text;
    int Caret;
    std::vector<QKeySequence> Keys;
    QString Typed; // typed after the keys
    QString Clipboard;
    std::u16string Expected;
    int ExpectedCaret;
};

class LevelTextEditKeysTest : public ::testing::TestWithParam<TLevelKeysCase> { };

TEST_P(LevelTextEditKeysTest, EditsOneCharacterAtATime)
{
    const TLevelKeysCase& c = GetParam();
    TLevelTextEdit editor;
    editor.resize(200, 24);
    // Placeholders show two-digit sample numbers, still one character each.
    editor.SetPlaceholderHandler([](char16_t code) {
        return TLevelTextEdit::TPlaceholderLook { LevelColour(code), "10" };
    });
    editor.SetText(c.Text, c.Caret);
    if (!c.Clipboard.isNull())
        QApplication::clipboard()->setText(c.Clipboard);
    int changes = 0;
    QObject::connect(&editor, &TLevelTextEdit::changed, [&] { ++changes; });
    for (const QKeySequence& key : c.Keys)
        QTest::keySequence(&editor, key);
    if (!c.Typed.isEmpty())
        QTest::keyClicks(&editor, c.Typed);
    EXPECT_EQ(editor.Text(), c.Expected);
    EXPECT_EQ(editor.Caret(), c.ExpectedCaret);
    EXPECT_EQ(changes > 0, editor.Text() != c.Text) << "the owner hears of every change and only then";
}

const std::u16string kStep = std::u16string(u"Step ") + char16_t(0) + u".";

INSTANTIATE_TEST_SUITE_P(Keys, LevelTextEditKeysTest,
    ::testing::Values(TLevelKeysCase { "BackspaceAtTheStartKeepsTheText", kStep, 0,
                          { QKeySequence(Qt::Key_Backspace) }, {}, {}, kStep, 0 },
        TLevelKeysCase {
            "DeleteAtTheEndKeepsTheText", kStep, 7, { QKeySequence(Qt::Key_Delete) }, {}, {}, kStep, 7 },
        TLevelKeysCase { "OneBackspaceTakesAWholeTwoDigitNumber", kStep, 6,
            { QKeySequence(Qt::Key_Backspace) }, {}, {}, u"Step .", 5 },
        TLevelKeysCase { "DeleteBeforeAPlaceholderTakesIt", kStep, 5, { QKeySequence(Qt::Key_Delete) }, {},
            {}, u"Step .", 5 },
        TLevelKeysCase { "ArrowsStayInsideTheText", u"ab", 0,
            { QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_End), QKeySequence(Qt::Key_Right) }, "c", {},
            u"abc", 3 },
        TLevelKeysCase { "TypingGoesInAtTheCaret", kStep, 6, {}, ")", {},
            std::u16string(u"Step ") + char16_t(0) + u").", 7 },
        TLevelKeysCase { "The256thCharacterIsRefused", std::u16string(255, u'a'), 255, {}, "b", {},
            std::u16string(255, u'a'), 255 },
        TLevelKeysCase { "PasteStopsAtALineBreak", u"()", 1, { QKeySequence(Qt::CTRL | Qt::Key_V) }, {},
            "ab\ncd", u"(ab)", 3 },
        TLevelKeysCase { "ShiftInsertPastesUpToTheLimit", std::u16string(253, u'a'), 0,
            { QKeySequence(Qt::SHIFT | Qt::Key_Insert) }, {}, "xyz", u"xy" + std::u16string(253, u'a'), 2 }),
    [](const auto& info) { return std::string(info.param.Name); });

// A text wider than the control scrolls to keep the caret in view; a click puts the caret at the
// nearest character boundary.
TEST(LevelTextEditTest, LongTextScrollsWithTheCaretAndAClickPlacesIt)
{
    TLevelTextEdit editor;
    editor.resize(80, 24);
    editor.SetText(std::u16string(60, u'm'), 0);
    EXPECT_EQ(editor.FirstVisible(), 0);
    QTest::keyClick(&editor, Qt::Key_End);
    EXPECT_GT(editor.FirstVisible(), 0);
    EXPECT_LE(editor.CaretX(), editor.width() - 3);
    QTest::keyClick(&editor, Qt::Key_Home);
    EXPECT_EQ(editor.FirstVisible(), 0);
    const int m = QFontMetrics(editor.font()).horizontalAdvance(QChar(u'm'));
    QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(3 + 2 * m + m / 4, 12));
    EXPECT_EQ(editor.Caret(), 2);
    QTest::mouseClick(&editor, Qt::LeftButton, {}, QPoint(3 + 2 * m + 3 * m / 4, 12));
    EXPECT_EQ(editor.Caret(), 3);
}

// The character grid at the window's own size shows whole rows: its box is as high as five rows, and
// the bottom row's lower grid line is drawn like the first row's, at every scroll position.
TEST_F(StyleListDialogsTest, SymbolGridShowsItsLastVisibleRowWhole)
{
    TInsertSymbolForm& window = ShowSymbolWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableWidget* grid = window.grid;
    ASSERT_GT(grid->rowCount(), 5);
    const int rowHeight = grid->rowHeight(0);
    for (const bool scrolled : { false, true }) {
        if (scrolled)
            grid->scrollToBottom();
        else
            grid->scrollToTop();
        const QImage picture = grid->viewport()->grab().toImage();
        const int first = grid->rowAt(0);
        const int last = grid->rowAt(picture.height() - 1);
        EXPECT_EQ(last - first + 1, 5) << "scrolled " << scrolled;
        EXPECT_EQ(grid->rowViewportPosition(last), 4 * rowHeight);
        EXPECT_EQ(grid->rowViewportPosition(last) + rowHeight, picture.height()) << "the bottom row is cut";
        // Every cell of the bottom row ends on the same grid line as the cells of the top row.
        for (int column = 0; column < grid->columnCount(); ++column) {
            const int x = grid->columnViewportPosition(column) + grid->columnWidth(column) / 2;
            EXPECT_EQ(picture.pixel(x, picture.height() - 1), picture.pixel(x, rowHeight - 1)) << column;
        }
    }
    window.hide();
}

// "Send to Clipboard" copies the code box's character in its font, or the special character chosen
// on its tab, without touching the document; a code the font lacks copies nothing.
TEST_F(StyleListDialogsTest, SymbolWindowSendsTheSymbolToTheClipboard)
{
    OpenCorpus("heading.rtf");
    const std::string before = SaveRtf(*doc);
    // The program's clipboard manager, as its start-up makes it.
    const std::unique_ptr<IClipboardManager> clipboard = shell->CreateClipboardManager();
    TInsertSymbolForm& window = ShowInsertSymbolWindow(main);
    window.SelectSymbol(QStringLiteral("DejaVu Sans"), U'\u00a9');
    QApplication::clipboard()->clear();
    window.copyButton->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\u00a9"));
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    const QString rtfType = QStringLiteral("text/rtf");
    if (copied->hasFormat(rtfType)) {
        EXPECT_TRUE(copied->data(rtfType).contains("DejaVu Sans"));
    }

    window.tabs->setCurrentIndex(1);
    window.specials->setCurrentRow(0);
    window.copyButton->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\u2014"));

    window.tabs->setCurrentIndex(0);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    window.codeEdit->setText(QStringLiteral("999999"));
    window.copyButton->click();
    EXPECT_EQ(messages.shown.back().text, "The specified number is invalid.");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    window.hide();
    EXPECT_EQ(SaveRtf(*doc), before);
}

// "Add to Clip Library" saves the symbol as an RTF clip under "Symbols", named after its font and
// code (a special character after its name, "/" made "_"); the library read again lists it, it is the
// recent clip, and the clip read back holds the character in its font.
TEST_F(StyleListDialogsTest, SymbolWindowAddsTheSymbolToTheClipLibrary)
{
    OpenCorpus("heading.rtf");
    const std::string before = SaveRtf(*doc);
    GetConfigMan().clipLib.folder = temp / "data" / "Clip Library";
    ClipLibrary().Reset();
    ClipLibrary().Requests() = {};
    TInsertSymbolForm& window = ShowInsertSymbolWindow(main);
    window.SelectSymbol(QStringLiteral("DejaVu Sans"), U'\u00a9');
    window.clipButton->click();
    const fs::path symbols = ClipLibrary().Folder() / "Symbols";
    const fs::path clip = symbols / "DejaVu Sans (#00169).rtf";
    ASSERT_TRUE(fs::exists(clip));
    EXPECT_EQ(GetConfigMan().clipLib.recentClip, clip);
    EXPECT_TRUE(ClipLibrary().Requests().Update);

    window.tabs->setCurrentIndex(1);
    window.specials->setCurrentRow(7);
    ASSERT_TRUE(window.specials->currentItem()->text().endsWith(QStringLiteral("1/4 Em Space")));
    window.clipButton->click();
    EXPECT_TRUE(fs::exists(symbols / "1_4 Em Space.rtf"));
    window.hide();

    ClipLibrary().Rescan();
    TClipLibFolder* folder = FindClipFolder(ClipLibrary().Root(), symbols);
    ASSERT_NE(folder, nullptr);
    std::vector<std::string> names;
    for (const TClipFile& file : folder->Files)
        names.push_back(file.Name);
    EXPECT_EQ(names, (std::vector<std::string> { "1_4 Em Space.rtf", "DejaVu Sans (#00169).rtf" }));

    auto back = test::ReadFixture(clip);
    ASSERT_TRUE(back);
    EXPECT_EQ(Utf16ToUtf8(GetParTextWithLabel(*back, 0)), "\u00a9");
    std::string rtf;
    std::error_code ec;
    ReadFileBytes(clip, rtf, ec);
    EXPECT_NE(rtf.find("DejaVu Sans"), std::string::npos);
    EXPECT_EQ(SaveRtf(*doc), before);
    ClipLibrary().Reset();
}

// Moving in the grid shows the chosen character enlarged in a borderless window centred on its
// cell, in the highlight colours; scrolling the grid or leaving it hides it.
TEST_F(StyleListDialogsTest, SymbolGridShowsTheLargePreviewOverTheChosenCell)
{
    TInsertSymbolForm& window = ShowSymbolWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableWidget* grid = window.grid;
    grid->setFocus();
    EXPECT_FALSE(window.largePreview->isVisible());
    QTest::keyClick(grid, Qt::Key_Right);
    ASSERT_TRUE(window.largePreview->isVisible());
    const QTableWidgetItem* item = grid->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(window.largePreview->Character(), U'B');
    EXPECT_EQ(window.Code(), U'B');
    const QSize cell(grid->columnWidth(item->column()), grid->rowHeight(item->row()));
    EXPECT_EQ(window.largePreview->size(),
        QSize(cell.width() + 2 * cell.width() / 3, cell.height() + 2 * cell.height() / 3));
    const QPoint cellCentre = grid->viewport()->mapToGlobal(
        QPoint(grid->columnViewportPosition(item->column()) + cell.width() / 2,
            grid->rowViewportPosition(item->row()) + cell.height() / 2));
    const QPoint previewCentre = window.largePreview->geometry().center();
    EXPECT_LE((previewCentre - cellCentre).manhattanLength(), 2);
    const QImage picture = window.largePreview->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(1, 1)), window.largePreview->palette().color(QPalette::Highlight));
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; ++y)
        for (int x = 0; x < picture.width() && !drawn; ++x)
            drawn = QColor(picture.pixel(x, y))
                == window.largePreview->palette().color(QPalette::HighlightedText);
    EXPECT_TRUE(drawn) << "the character is drawn in the highlight text colour";

    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() + 1);
    EXPECT_FALSE(window.largePreview->isVisible());
    QTest::keyClick(grid, Qt::Key_Right);
    EXPECT_TRUE(window.largePreview->isVisible());
    window.codeEdit->setFocus();
    EXPECT_FALSE(window.largePreview->isVisible());
    window.hide();
}

// The cells after the last character are empty: a press there takes the nearest character in view,
// and Down onto one takes the last character.
TEST_F(StyleListDialogsTest, SymbolGridEmptyCellsTakeANearbyCharacter)
{
    TInsertSymbolForm& window = ShowSymbolWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableWidget* grid = window.grid;
    int count = 0;
    while (grid->item(count / 16, count % 16))
        ++count;
    ASSERT_NE(count % 16, 0) << "the font fills its last row; the fixture needs a partial one";
    const int lastRow = (count - 1) / 16;
    const auto codeAt = [&](int index) {
        return char32_t(grid->item(index / 16, index % 16)->data(Qt::UserRole).toUInt());
    };
    grid->scrollToBottom();
    // The empty last cell of the last row: the cell above it is one step away.
    const QPoint empty(grid->columnViewportPosition(15) + 5, grid->rowViewportPosition(lastRow) + 5);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, empty);
    EXPECT_EQ(window.Code(), codeAt((lastRow - 1) * 16 + 15));
    ASSERT_NE(grid->currentItem(), nullptr);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(window.Code(), codeAt(count - 1));
    ASSERT_NE(grid->currentItem(), nullptr);
    window.hide();
}

// A press in the grid dragged above its top edge moves the selection one row up every 150
// milliseconds of the program's clock while rows lie above the view; with the top row in view, or
// after the release, nothing moves.
TEST_F(StyleListDialogsTest, SymbolGridDraggedPastItsEdgeScrollsARowEvery150Ms)
{
    TFakeClock clock;
    TInsertSymbolForm& window = ShowSymbolWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTableWidget* grid = window.grid;
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton, held, {});
        QApplication::sendEvent(grid->viewport(), &event);
    };
    const auto rowOf = [&] { return grid->currentItem() ? grid->currentItem()->row() : -1; };
    // Row 10 at the top of the view, its fourth cell pressed, the pointer dragged above the grid.
    grid->scrollToItem(grid->item(14, 3));
    grid->verticalScrollBar()->setValue(10);
    ASSERT_EQ(grid->rowAt(0), 10);
    const QPoint cell(grid->columnViewportPosition(3) + 5, 5);
    send(QEvent::MouseButtonPress, cell, Qt::LeftButton);
    ASSERT_EQ(rowOf(), 10);
    send(QEvent::MouseMove, QPoint(cell.x(), -10), Qt::LeftButton);
    clock.Advance(100);
    window.DragScrollStep();
    EXPECT_EQ(rowOf(), 10) << "too soon";
    clock.Advance(50);
    window.DragScrollStep();
    EXPECT_EQ(rowOf(), 9);
    EXPECT_EQ(grid->currentColumn(), 3);
    EXPECT_EQ(grid->rowAt(0), 9);
    EXPECT_TRUE(window.largePreview->isVisible());
    clock.Advance(150);
    window.DragScrollStep();
    EXPECT_EQ(rowOf(), 8);
    send(QEvent::MouseButtonRelease, QPoint(cell.x(), -10), Qt::NoButton);
    clock.Advance(150);
    window.DragScrollStep();
    EXPECT_EQ(rowOf(), 8) << "the drag has ended";

    // With the first row in view there is nothing above to scroll to.
    grid->scrollToTop();
    send(QEvent::MouseButtonPress, QPoint(cell.x(), 5 + grid->rowHeight(0)), Qt::LeftButton);
    ASSERT_EQ(rowOf(), 1);
    // The pointer above the grid takes the top row in view, and no more.
    send(QEvent::MouseMove, QPoint(cell.x(), -10), Qt::LeftButton);
    EXPECT_EQ(rowOf(), 0);
    clock.Advance(150);
    window.DragScrollStep();
    EXPECT_EQ(rowOf(), 0);
    EXPECT_EQ(grid->rowAt(0), 0);
    send(QEvent::MouseButtonRelease, QPoint(cell.x(), -10), Qt::NoButton);
    window.hide();
}

} // namespace
} // namespace vel::test
