// The Format Palette panel of the control board in the program's main window (offscreen), on a corpus
// document read through the load method: the built-in items listed, an item applied to the
// selection by the panel's bar (one Undo step, the selection kept) and by its own hot key, an item
// loaded into the Format Brush, items added, renamed (the name rules), moved and deleted, the
// palette kept in the settings across a restart of the palette, and the items as the panel shows
// them (each in its own look; the red frame of the edited and the brush's item drawn once).
#include "formats/palette/FormatPalette.h"
#include "TestPaths.h"
#include "app/DocWindowFixture.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/palette/FormatPaletteUse.h"
#include "document/styles/StyleList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "formats/export/save/DocSave.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "support/CorpusCopy.h"
#include "ui/commands/hotkeys/HotKeyForms.h"
#include "ui/commands/palette/FormatPalPanel.h"
#include "ui/editing/formatting/FontFormatForm.h"
#include "ui/shell/mainwin/ControlBoard.h"

#include <QCheckBox>
#include <QDockWidget>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <fstream>
#include <iterator>

namespace vel::test {
namespace {

class FormatPaletteTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        GetConfigMan().View() = TViewOptions();
        SetSettingsStorage(nullptr);
        FreeFormatPalette();
        Open(PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "formatting.rtf"));
    }
    void TearDown() override
    {
        FreeFormatPalette();
        SetSettingsStorage(nullptr);
        DocWindowTest::TearDown();
    }
    TFormatPalManager* ShowPalette()
    {
        if (!ControlBoardDock(0)->isVisible())
            RunCommand(cmControlBoard);
        Settle();
        // The board's "Format Palette" button, as a user picks the panel.
        bool found = false;
        for (QToolButton* b : GetControlBoard()->findChildren<QToolButton*>())
            if (b->property("command").toInt() == cmFormatPalette) {
                b->click();
                found = true;
                break;
            }
        EXPECT_TRUE(found) << "no Format Palette button on the board";
        Settle();
        TFormatPalManager* panel = FormatPalPanel();
        EXPECT_NE(panel, nullptr);
        EXPECT_TRUE(IsControlBoardPanelShown(bpFormatPalette));
        return panel;
    }
    // Clicks the button of the board's bottom bar that runs the command.
    static bool ClickBar(int id)
    {
        // The board's idle refresh, which enables the bar's buttons as the state now is.
        GetControlBoard()->RefreshCurrentPanel();
        for (QToolButton* b : GetControlBoard()->findChildren<QToolButton*>())
            if (b->property("command").toInt() == id && b->isVisible()) {
                if (!b->isEnabled())
                    return false;
                b->click();
                Settle();
                return true;
            }
        ADD_FAILURE() << "no bar button " << id;
        return false;
    }
    template <typename TForm> static void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            action(*form);
        });
    }
    std::string Rtf()
    {
        TMemory out;
        TDocSavingOptions options;
        options.Destination = 1;
        options.Output = &out;
        options.Format = 0;
        options.Flags = sfCopy;
        options.Range = MainTextRange(*doc);
        EXPECT_EQ(SaveDocument(*doc, options), srOk);
        return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
    }
    static int32_t ItemNamed(const char16_t* name)
    {
        for (int32_t i = 1; i <= FormatPalette().Count(); ++i)
            if (FormatPalette().Item(i)->Name == name)
                return i;
        return -1;
    }
    static std::vector<std::u16string> Names()
    {
        std::vector<std::u16string> names;
        for (int32_t i = 1; i <= FormatPalette().Count(); ++i)
            names.push_back(FormatPalette().Item(i)->Name);
        return names;
    }
};

TEST_F(FormatPaletteTest, PanelListsTheBuiltInItemsAndAppliesTheHighlightedOneInOneUndoStep)
{
    TFormatPalManager* panel = ShowPalette();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->list->count(), 22);
    EXPECT_EQ(FormatPalette().Item(1)->Name, u"No formatting");
    EXPECT_EQ(FormatPalette().Item(22)->Name, u"Engraved");
    // Default palette: nothing to restore.
    EXPECT_FALSE(GetCommandManager()->IsCommandEnabled(cmRestoreDefaultFormatPalette));

    const std::string before = Rtf();
    SetSelection(*doc, 0, 0, 0, 4, ssReplace);
    const int32_t bold = ItemNamed(u"Bold Red");
    ASSERT_GT(bold, 0);
    panel->list->setCurrentRow(bold - 1);
    ASSERT_TRUE(ClickBar(cmApplyPaletteFormat));
    EXPECT_EQ(GetCharAttr(*doc, 0, 1, csBold), 1);
    EXPECT_EQ(GetCharAttr(*doc, 0, 1, csColor), 0x0000FF);
    EXPECT_NE(GetCharAttr(*doc, 0, 6, csColor), 0x0000FF);
    // The selection stays for the next item.
    ASSERT_TRUE(HasSelection(*doc));
    const int32_t size14 = ItemNamed(u"Font Size 14pt");
    panel->list->setCurrentRow(size14 - 1);
    ASSERT_TRUE(ClickBar(cmApplyPaletteFormat));
    EXPECT_EQ(GetCharAttr(*doc, 0, 1, csSize), 28);
    EXPECT_EQ(GetCharAttr(*doc, 0, 1, csBold), 1);
    RunCommand(cmUndo);
    RunCommand(cmUndo);
    EXPECT_EQ(Rtf(), before);
}

// A selection of two ranges takes the item in both and stays whole for the next item.
TEST_F(FormatPaletteTest, ItemAppliedToTwoRangesKeepsBothSelected)
{
    TFormatPalManager* panel = ShowPalette();
    ASSERT_NE(panel, nullptr);
    // "This" of the first paragraph and "strike" of "strikeout", as a Ctrl-drag adds a range.
    SetSelection(*doc, 0, 0, 0, 4, ssReplace);
    SaveSelectionAsBase(*doc);
    SetSelection(*doc, 6, 0, 6, 6, ssAddRange);
    SaveSelectionAsBase(*doc);
    ASSERT_EQ(doc->Selection->Count(), 2);
    const TCompoundFragment before = *doc->Selection;
    for (const char16_t* name : { u"Bold Red", u"Font Size 14pt" }) {
        panel->list->setCurrentRow(ItemNamed(name) - 1);
        ASSERT_TRUE(ClickBar(cmApplyPaletteFormat));
        ASSERT_TRUE(doc->Selection->Equals(before)) << "ranges left: " << doc->Selection->Count();
    }
    for (const int32_t par : { 0, 6 }) {
        EXPECT_EQ(GetCharAttr(*doc, par, 1, csColor), 0x0000FF) << par;
        EXPECT_EQ(GetCharAttr(*doc, par, 1, csSize), 28) << par;
        EXPECT_NE(GetCharAttr(*doc, par, 8, csSize), 28) << par;
    }
}

TEST_F(FormatPaletteTest, LoadIntoBrushFramesTheItemAndBrushesTheNextSelection)
{
    TFormatPalManager* panel = ShowPalette();
    ASSERT_NE(panel, nullptr);
    const int32_t italic = ItemNamed(u"Italic");
    panel->list->setCurrentRow(italic - 1);
    ASSERT_TRUE(ClickBar(cmLoadPaletteFormat));
    EXPECT_EQ(GetCommandManager()->toolMode, tmFormatBrush);
    EXPECT_TRUE(IsFormatPaletteBrushEntry(italic));
    EXPECT_FALSE(IsFormatPaletteBrushEntry(ItemNamed(u"Bold")));
    // While the brush is on, the palette's own edits wait.
    EXPECT_FALSE(GetCommandManager()->IsCommandEnabled(cmAddNewFormat));
    // The brush lays the item onto the text it is dragged over.
    SetSelection(*doc, 0, 0, 0, 3, ssReplace);
    RunCommand(cmApplyFormatBrush);
    EXPECT_EQ(GetCharAttr(*doc, 0, 1, csItalic), 1);
    // The same button switches the brush off.
    ASSERT_TRUE(ClickBar(cmLoadPaletteFormat));
    EXPECT_NE(GetCommandManager()->toolMode, tmFormatBrush);
}

TEST_F(FormatPaletteTest, ItemHotKeyFromTheSingleEditorAppliesTheItem)
{
    TFormatPalManager* panel = ShowPalette();
    ASSERT_NE(panel, nullptr);
    const THotKey key = MakeHotKey(ssCtrl | ssAlt | ssShift, vkA + ('U' - 'A'));
    ASSERT_LT(GetHotKeyManager()->FindCommand(key), 0) << "the test's key is taken";
    const int32_t underline = ItemNamed(u"Underline");
    panel->list->setCurrentRow(underline - 1);
    OnModal<THotKeyForm>([key](THotKeyForm& form) {
        form.KeyBox().SetHotKey(key);
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmPaletteHotKey);
    EXPECT_EQ(FormatPalette().Item(underline)->HotKey, key);
    EXPECT_FALSE(FormatPalette().IsDefault());

    const std::string before = Rtf();
    SetSelection(*doc, 0, 0, 0, 4, ssReplace);
    form->View().setFocus();
    Key(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(GetCharAttr(*doc, 0, 1, csUnderline), 1);
    RunCommand(cmUndo);
    EXPECT_EQ(Rtf(), before);
}

TEST_F(FormatPaletteTest, AddRenameMoveDeleteAndRestoreFollowTheRules)
{
    TFormatPalManager* panel = ShowPalette();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(ClickBar(cmAddNewFormat));
    ASSERT_TRUE(ClickBar(cmAddNewFormat));
    EXPECT_EQ(FormatPalette().Item(23)->Name, u"Format 1");
    EXPECT_EQ(FormatPalette().Item(24)->Name, u"Format 2");
    EXPECT_EQ(panel->list->count(), 24);
    EXPECT_EQ(panel->Selected(), 24);

    // A name another item has, in other letter case, is refused; then a fresh one is taken.
    std::string shown;
    OnModal<TFormatNameForm>([this, &shown](TFormatNameForm& form) {
        form.nameEdit->setText(QStringLiteral("bold"));
        form.DlgButtons().Button(dbkOK)->click();
        if (!messages.shown.empty())
            shown = messages.shown.back().text;
        EXPECT_TRUE(form.isVisible());
        form.nameEdit->setText(QStringLiteral("Headline"));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmPaletteName);
    EXPECT_NE(shown.find("already includes a format with the \"bold\" name"), std::string::npos);
    EXPECT_EQ(FormatPalette().Item(24)->Name, u"Headline");

    // The font of an item, from the Font dialog with blanks allowed: only what is set changes.
    OnModal<TFontFormatForm>([](TFontFormatForm& form) {
        form.boldBox->click();
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmPaletteFont);
    EXPECT_EQ(FormatPalette().Item(24)->CharFormat[csBold], 1);
    EXPECT_EQ(FormatPalette().Item(24)->CharFormat[csSize], kUnset32);

    panel->upButton->click();
    EXPECT_EQ(FormatPalette().Item(23)->Name, u"Headline");
    EXPECT_EQ(panel->Selected(), 23);
    EXPECT_TRUE(panel->downButton->isEnabled());

    // Deleting Format 1 frees its name for the next blank item.
    messages.defaultAnswer = { mrYes, false };
    panel->list->setCurrentRow(23);
    ASSERT_EQ(FormatPalette().Item(panel->Selected())->Name, u"Format 1");
    ASSERT_TRUE(ClickBar(cmDeleteFormatHighlightedAbove));
    EXPECT_EQ(FormatPalette().Count(), 23);
    ASSERT_TRUE(ClickBar(cmAddNewFormat));
    EXPECT_EQ(FormatPalette().Item(24)->Name, u"Format 1");

    ASSERT_TRUE(ClickBar(cmRestoreDefaultFormatPalette));
    EXPECT_EQ(FormatPalette().Count(), 22);
    EXPECT_TRUE(FormatPalette().IsDefault());
    EXPECT_EQ(panel->list->count(), 22);
}

TEST_F(FormatPaletteTest, FormatPickerTakesTheFormatAtTheClickOnce)
{
    TFormatPalManager* panel = ShowPalette();
    ASSERT_NE(panel, nullptr);
    RunCommand(cmPickNewFormatFromDocument);
    EXPECT_EQ(GetCommandManager()->toolMode, tmPickFormat);
    const std::string before = Rtf();
    Click(0, 1);
    EXPECT_EQ(GetCommandManager()->toolMode, tmNone);
    ASSERT_EQ(FormatPalette().Count(), 23);
    const TStyle* picked = FormatPalette().Item(23);
    EXPECT_EQ(picked->Name, u"Format 1");
    EXPECT_EQ(picked->CharFormat[csSize], GetCharAttr(*doc, 0, 1, csSize));
    EXPECT_EQ(picked->CharFormat[csFont], GetCharAttr(*doc, 0, 1, csFont));
    EXPECT_EQ(panel->list->count(), 23);
    // The click picked and did nothing else.
    EXPECT_EQ(Rtf(), before);
}

// The settings file as save-all writes it, then read again as the next start reads it.
std::string SavedPaletteKey()
{
    const std::string bytes = GetConfigMan().SaveAllToBytes(GetConfigMan().Live());
    auto in = TIniFile::FromBytes(bytes);
    in->OpenSection("General");
    const std::string value = in->ReadStr("FormatPalette");
    SetSettingsStorage(TIniFile::FromBytes(bytes));
    GetConfigMan().LoadAll();
    return value;
}

TEST_F(FormatPaletteTest, ChangedPaletteIsKeptInTheSettingsFileAndReadBack)
{
    ShowPalette();
    ASSERT_TRUE(ClickBar(cmAddNewFormat));
    FormatPalette().Rename(23, u"Kept item");
    const std::string saved = SavedPaletteKey();
    ASSERT_FALSE(saved.empty());

    // The next start reads it back, and writes it again although nobody opened the palette.
    FreeFormatPalette();
    EXPECT_EQ(SavedPaletteKey(), saved);
    EXPECT_EQ(FormatPalette().Count(), 23);
    EXPECT_EQ(FormatPalette().Item(23)->Name, u"Kept item");

    // A restored default palette leaves no key: the built-in palette comes back next time.
    messages.defaultAnswer = { mrYes, false };
    RunCommand(cmRestoreDefaultFormatPalette);
    EXPECT_EQ(SavedPaletteKey(), "");
    FreeFormatPalette();
    EXPECT_TRUE(FormatPalette().IsDefault());
}

bool IsRed(QRgb pixel)
{
    return qRed(pixel) >= 200 && qGreen(pixel) <= 60 && qBlue(pixel) <= 60;
}

// The runs of red pixels across the item's middle row, as (first x, width).
std::vector<std::pair<int, int>> RedRunsAcrossTheMiddle(const QImage& image)
{
    std::vector<std::pair<int, int>> runs;
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        if (!IsRed(image.pixel(x, y)))
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == x)
            ++runs.back().second;
        else
            runs.push_back({ x, 1 });
    }
    return runs;
}

int RedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x)
            count += IsRed(image.pixel(x, y)) ? 1 : 0;
    return count;
}

// A palette of looks (a colour, shading, a border, sizes, a symbol font), as a previous run left it
// in the settings.
class FormatPaletteLooksTest : public FormatPaletteTest {
protected:
    void SetUp() override
    {
        FormatPaletteTest::SetUp();
        std::ifstream in(
            std::filesystem::path(VEL_SOURCE_DIR) / "tests/formats/palette/data/palette-looks.rtf",
            std::ios::binary);
        std::string rtf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(rtf.empty());
        std::erase_if(rtf, [](char c) { return c == '\r' || c == '\n'; });
        TIniFile out({}, true);
        out.OpenSection("General");
        out.WriteString("FormatPalette", rtf);
        SetSettingsStorage(TIniFile::FromBytes(out.FileBytes()));
        FreeFormatPalette();
    }
    // The item as the panel's list shows it now.
    static QImage ItemImage(TFormatPalManager& panel, int32_t item)
    {
        QListWidgetItem* row = panel.list->item(item - 1);
        panel.list->scrollToItem(row);
        const QRect r = panel.list->visualItemRect(row);
        return panel.list->viewport()->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(FormatPaletteLooksTest, PanelShowsEachItemInItsOwnLook)
{
    TFormatPalManager* panel = ShowPalette();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->list->count(), 8);
    EXPECT_GT(RedPixels(ItemImage(*panel, ItemNamed(u"Bold Red"))), 40);
    EXPECT_EQ(RedPixels(ItemImage(*panel, ItemNamed(u"Plain"))), 0);
    const QImage shaded = ItemImage(*panel, ItemNamed(u"Shaded"));
    EXPECT_EQ(QColor(shaded.pixel(shaded.width() - 10, shaded.height() / 2)), QColor(255, 255, 0));
}

TEST_F(FormatPaletteLooksTest, EditedAndBrushItemsAreFramedInRedOnce)
{
    TFormatPalManager* panel = ShowPalette();
    ASSERT_NE(panel, nullptr);
    const int32_t plain = ItemNamed(u"Plain");
    const int32_t shaded = ItemNamed(u"Shaded");
    panel->list->setCurrentRow(plain - 1);
    const auto framedOnce = [](const QImage& image) {
        const auto runs = RedRunsAcrossTheMiddle(image);
        return runs.size() == 2 && runs[0] == std::make_pair(0, 3)
            && runs[1] == std::make_pair(image.width() - 3, 3);
    };

    // While the item's font dialog is open, the item shows the frame, and only that item.
    bool editedFramed = false;
    bool otherFramed = true;
    OnModal<TFontFormatForm>([&](TFontFormatForm& form) {
        editedFramed = framedOnce(ItemImage(*panel, plain));
        otherFramed = !RedRunsAcrossTheMiddle(ItemImage(*panel, shaded)).empty();
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmPaletteFont);
    EXPECT_TRUE(editedFramed);
    EXPECT_FALSE(otherFramed);
    EXPECT_EQ(FormatPalette().EditedItem(), 0);
    const QImage after = ItemImage(*panel, plain);
    EXPECT_TRUE(RedRunsAcrossTheMiddle(after).empty());
    // Back to the highlighted item's blue frame.
    EXPECT_EQ(QColor(after.pixel(1, after.height() / 2)), QColor(0, 0, 255));

    // The brush's item: the same frame, once, and no highlight frame beside it.
    ASSERT_TRUE(ClickBar(cmLoadPaletteFormat));
    ASSERT_EQ(GetCommandManager()->toolMode, tmFormatBrush);
    const QImage brush = ItemImage(*panel, plain);
    EXPECT_TRUE(framedOnce(brush));
    EXPECT_TRUE(RedRunsAcrossTheMiddle(ItemImage(*panel, shaded)).empty());
    ASSERT_TRUE(ClickBar(cmLoadPaletteFormat));
}

} // namespace
} // namespace vel::test
