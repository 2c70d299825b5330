// The format dialogs in the program's main window (offscreen), each opened by its command on a corpus
// document read through the load method and driven as a user does: OK changes the text's formats in
// one step that Undo takes back to the file's RTF, Cancel changes no byte.
#include "app/DocWindowFixture.h"
#include "commands/handlers/FormatHandlers.h"
#include "document/borders/BorderSet.h"
#include "document/fields/Field.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/TabStops.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsRecords.h"
#include "support/CorpusCopy.h"
#include "support/FakeClock.h"
#include "support/RecordingLauncher.h"
#include "ui/editing/formatting/BorderForm.h"
#include "ui/editing/formatting/DropCapForm.h"
#include "ui/editing/formatting/FontFormatForm.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/editing/formatting/HyperlinkForm.h"
#include "ui/editing/formatting/ParFormatForm.h"
#include "ui/editing/references/ReferenceForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace vel::test {
namespace {

class FormatDialogsTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        SetCurrentMeasureUnit(TMeasureUnit::Inch);
        Open(PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "formatting.rtf"));
    }
    // Runs the action on the modal dialog of the type once it shows.
    template <typename TForm> static void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            action(*form);
        });
    }
    static void Edit(QLineEdit* edit, const char* text)
    {
        edit->setText(QString::fromUtf8(text));
        Q_EMIT edit->textEdited(edit->text());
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
    // OK gives the change, Undo the file's RTF again; Cancel changes nothing.
    template <typename TForm>
    void CheckOkUndoCancel(int id, std::function<void(TForm&)> edit, const std::function<void()>& check)
    {
        const std::string before = Rtf();
        OnModal<TForm>([edit](TForm& form) {
            edit(form);
            form.DlgButtons().Button(dbkCancel)->click();
        });
        RunCommand(id);
        EXPECT_EQ(Rtf(), before);
        OnModal<TForm>([edit](TForm& form) {
            edit(form);
            form.DlgButtons().Button(dbkOK)->click();
        });
        RunCommand(id);
        check();
        RunCommand(cmUndo);
        EXPECT_EQ(Rtf(), before);
    }
};

TEST_F(FormatDialogsTest, FontDialogSetsSizeBoldAndColourOfTheSelection)
{
    SetSelection(*doc, 0, 0, 0, 4, ssReplace);
    const int32_t language = GetCharAttr(*doc, 0, 1, csLanguage);
    CheckOkUndoCancel<TFontFormatForm>(
        cmFontFormat,
        [](TFontFormatForm& form) {
            Edit(form.sizeEdit, "14");
            form.boldBox->click();
            form.colorBox->SetColor(0x0000FF);
            form.ControlChange(form.colorBox);
        },
        [&] {
            EXPECT_EQ(GetCharAttr(*doc, 0, 1, csSize), 28);
            EXPECT_EQ(GetCharAttr(*doc, 0, 1, csBold), 1);
            EXPECT_EQ(GetCharAttr(*doc, 0, 1, csColor), 0xFF);
            // The language stays as the file had it, and the text after the selection is unchanged.
            EXPECT_EQ(GetCharAttr(*doc, 0, 1, csLanguage), language);
            EXPECT_NE(GetCharAttr(*doc, 0, 6, csSize), 28);
        });
}

TEST_F(FormatDialogsTest, ParagraphDialogSetsIndentAndSpaceBefore)
{
    doc->Caret = { 1, 0, 0, 0 };
    CheckOkUndoCancel<TParFormatForm>(
        cmParagraphFormat,
        [](TParFormatForm& form) {
            Edit(form.leftEdit, "1");
            Edit(form.beforeEdit, "12");
        },
        [&] {
            EXPECT_EQ(doc->ParAt(1)->Format.Get(ppLeftIndent), 1440);
            EXPECT_EQ(doc->ParAt(1)->Format.Get(ppSpaceBefore), 240);
            EXPECT_NE(doc->ParAt(2)->Format.Get(ppLeftIndent), 1440);
        });
}

// "&Default..." writes the default template (Normal.rtf) whole, through a temporary file that leaves
// nothing behind, and changes nothing in the document; a new document then starts with the values.
TEST_F(FormatDialogsTest, DefaultButtonsWriteTheDefaultTemplate)
{
    ASSERT_TRUE(TDocDispatcher::EnsureTemplatesFolder());
    const fs::path folder = TDocDispatcher::GetTemplatesFolder();
    const fs::path normal = folder / "Normal.rtf";
    const auto entries = [&folder] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = entries();
    const std::string rtf = Rtf();
    SetSelection(*doc, 0, 0, 0, 4, ssReplace);
    messages.defaultAnswer = { mrYes, false };
    OnModal<TFontFormatForm>([](TFontFormatForm& form) {
        ASSERT_TRUE(form.defaultButton->isVisible());
        Edit(form.sizeEdit, "15");
        form.defaultButton->click();
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmFontFormat);
    doc->Caret = { 1, 0, 0, 0 };
    OnModal<TParFormatForm>([](TParFormatForm& form) {
        ASSERT_TRUE(form.defaultButton->isVisible());
        Edit(form.beforeEdit, "9");
        form.defaultButton->click();
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmParagraphFormat);
    EXPECT_EQ(Rtf(), rtf);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown.back().text.find("created from the \"Normal\" template"), std::string::npos);
    std::vector<std::string> after = entries();
    EXPECT_EQ(after, before.empty() ? std::vector<std::string> { "Normal.rtf" } : before);

    // The template as the load method reads it.
    std::unique_ptr<TDoc> normalDoc = NewDocWithoutForm();
    TDocOpeningOptions opening;
    opening.Format = 7;
    opening.FileName = normal;
    ASSERT_TRUE(LoadDocument(*normalDoc, opening));
    EXPECT_EQ(GetCharAttr(*normalDoc, 0, 0, csSize), 30);
    EXPECT_EQ(normalDoc->ParAt(0)->Format.Get(ppSpaceBefore), 180);
}

TEST_F(FormatDialogsTest, TabsDialogAddsAStopThroughItsPrompt)
{
    doc->Caret = { 0, 0, 0, 0 };
    const TTabTable* own = TabManager().Table(doc->ParAt(0)->Format.Get(ppTabs));
    const int32_t stops = own ? own->Count() : 0;
    CheckOkUndoCancel<TEditTabsForm>(
        cmTabs,
        [](TEditTabsForm& form) {
            OnModal<TEditTabStopForm>([](TEditTabStopForm& prompt) {
                Edit(prompt.positionEdit, "5.13");
                prompt.DlgButtons().Button(dbkOK)->click();
            });
            form.addButton->click();
            form.radios[2]->click(); // right
            form.radios[6]->click(); // dots
        },
        [&] {
            const TTabTable* tabs = TabManager().Table(doc->ParAt(0)->Format.Get(ppTabs));
            ASSERT_NE(tabs, nullptr);
            ASSERT_EQ(tabs->Count(), stops + 1);
            // 5.13 inches, as the measure rules round them.
            const int32_t added = FindTabStop(*tabs, UnitsToTwips(513, TMeasureUnit::Inch));
            ASSERT_GE(added, 0);
            EXPECT_EQ(TabStopAlignment(tabs->Stops[size_t(added)]), taRight);
            EXPECT_EQ(TabStopLeader(tabs->Stops[size_t(added)]), tlDots);
        });
}

TEST_F(FormatDialogsTest, BordersDialogPresetBordersTheParagraph)
{
    doc->Caret = { 0, 0, 0, 0 };
    CheckOkUndoCancel<TBorderForm>(
        cmParagraphBordersShading, [](TBorderForm& form) { form.presets[3]->click(); },
        [&] {
            const TBorderSet& set = GetBorderSet(doc->ParAt(0)->Format.Get(ppBorders));
            for (const TBorderSide& side : set.Sides) {
                EXPECT_EQ(side.Style, 1);
                EXPECT_EQ(side.Width, 10);
            }
        });
}

// A press held past a second on a side of the preview takes that side's width into the width box and
// leaves the side as it is; a quick click there then removes the side, as it matches what is chosen.
// The hold is timed on the program's clock, which the test moves on.
TEST_F(FormatDialogsTest, BordersDialogLongClickPicksUpTheSideWidth)
{
    TFakeClock clock;
    doc->Caret = { 0, 0, 0, 0 };
    OnModal<TBorderForm>([&clock](TBorderForm& form) {
        form.presets[3]->click(); // all sides at the preset width
        const int32_t preset = form.widthBox->currentData().toInt();
        form.widthBox->setCurrentIndex(form.widthBox->count() - 1);
        ASSERT_NE(form.widthBox->currentData().toInt(), preset);
        const QPoint left = form.SideRect(bsLeft).center();
        const auto click = [&](uint64_t heldMs) {
            QTest::mousePress(form.preview, Qt::LeftButton, {}, left);
            clock.Advance(heldMs);
            QTest::mouseRelease(form.preview, Qt::LeftButton, {}, left);
        };
        click(1500);
        EXPECT_EQ(form.widthBox->currentData().toInt(), preset) << "a long click picks the width up";
        EXPECT_EQ(form.Set().Sides[bsLeft].Width, preset);
        click(200);
        EXPECT_NE(form.Set().Sides[bsLeft].Style, 1) << "a quick click on a matching side removes it";
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmParagraphBordersShading);
    const TBorderSet& set = GetBorderSet(doc->ParAt(0)->Format.Get(ppBorders));
    EXPECT_NE(set.Sides[bsLeft].Style, 1);
    EXPECT_EQ(set.Sides[bsTop].Style, 1);
    EXPECT_EQ(set.Sides[bsRight].Width, set.Sides[bsTop].Width);
}

TEST_F(FormatDialogsTest, ProportionalScalingDoublesTheSizes)
{
    SetSelection(*doc, 0, 0, 0, 4, ssReplace);
    const int32_t size = GetCharAttr(*doc, 0, 1, csSize);
    CheckOkUndoCancel<TStdDlgForm>(
        cmProportionalFontScaling,
        [](TStdDlgForm& form) { Edit(form.findChild<TDecimalEdit*>(QStringLiteral("ScaleEdt")), "200"); },
        [&] { EXPECT_EQ(GetCharAttr(*doc, 0, 1, csSize), 2 * size); });
}

TEST_F(FormatDialogsTest, DropCapDialogDropsTheFirstLetterAndFormatChangesIt)
{
    doc->Caret = { 0, 0, 0, 0 };
    CheckOkUndoCancel<TDropCapForm>(
        cmInsertDropCap,
        [](TDropCapForm& form) {
            form.tiles[1]->click();
            Edit(form.linesEdit, "2");
        },
        [&] {
            TField* mark = DropCapOfPar(*doc, 0);
            ASSERT_NE(mark, nullptr);
            EXPECT_EQ(DropCapRecordOf(*mark).Position, 1);
            EXPECT_EQ(DropCapRecordOf(*mark).Lines, 2);
        });
    // Drop cap format shows the drop cap's own settings; "None" takes it away.
    OnModal<TDropCapForm>([](TDropCapForm& form) {
        // The settings of the last drop cap are offered again.
        EXPECT_TRUE(form.tiles[1]->isChecked());
        EXPECT_EQ(form.linesEdit->text(), QStringLiteral("2"));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertDropCap);
    ASSERT_NE(DropCapOfPar(*doc, 0), nullptr);
    OnModal<TDropCapForm>([](TDropCapForm& form) {
        EXPECT_TRUE(form.tiles[1]->isChecked());
        form.tiles[0]->click();
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmDropCapFormat);
    EXPECT_EQ(DropCapOfPar(*doc, 0), nullptr);
}

TEST_F(FormatDialogsTest, HyperlinkDialogLinksTheSelectionAndEditsTheLink)
{
    SetSelection(*doc, 0, 0, 0, 4, ssReplace);
    const std::string before = Rtf();
    auto links = [this] {
        int count = 0;
        for (TField* mark : MarkList(*doc))
            count += mark->Kind == mkField && mark->FieldType == ftHyperlink;
        return count;
    };
    const int existing = links();
    OnModal<THyperlinkForm>([](THyperlinkForm& form) {
        // A blank target is refused and the dialog stays.
        form.DlgButtons().Button(dbkOK)->click();
        EXPECT_TRUE(form.isVisible());
        Edit(form.targetEdit, "https://example.org/");
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertHyperlink);
    EXPECT_EQ(links(), existing + 1);
    RunCommand(cmUndo);
    EXPECT_EQ(Rtf(), before);
}

TEST_F(FormatDialogsTest, HyperlinkDialogTakesBookmarksOfThisAndAnotherDocument)
{
    // formatting.rtf has no bookmark: only another document's can be chosen, and one without any
    // is refused with a message.
    const fs::path other = PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "bookmark.rtf");
    const fs::path none = PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "heading.rtf");
    SetSelection(*doc, 0, 0, 0, 4, ssReplace);
    QString target;
    OnModal<THyperlinkForm>([&](THyperlinkForm& form) {
        EXPECT_FALSE(form.bookmarkButton->isEnabled());
        // The other document's path as chosen, not relative to this one.
        form.relativePathsCheck->setChecked(false);
        form.askOtherDocument = [&] { return QString::fromStdU16String(none.u16string()); };
        form.otherBookmarkButton->click();
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back().text, "This document contains no bookmarks.");
        form.askOtherDocument = [&] { return QString::fromStdU16String(other.u16string()); };
        OnModal<TBookmarkForm>([](TBookmarkForm& bookmarks) {
            ASSERT_EQ(bookmarks.nameList->count(), 1);
            // A name the document does not have is refused; the list's own is taken in any case.
            Edit(bookmarks.nameEdit, "missing");
            bookmarks.DlgButtons().Button(dbkOK)->click();
            EXPECT_TRUE(bookmarks.isVisible());
            Edit(bookmarks.nameEdit, "BOOKMARK_1");
            EXPECT_EQ(bookmarks.nameList->currentRow(), 0);
            bookmarks.DlgButtons().Button(dbkOK)->click();
        });
        form.otherBookmarkButton->click();
        target = form.targetEdit->text();
        // "Is it your intention to create a hyperlink to a bookmark ... within a document ...?"
        messages.defaultAnswer = { mrYes, false };
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertHyperlink);
    EXPECT_EQ(target, QString::fromStdU16String(other.u16string() + u"#bookmark_1"));
    TField* link = nullptr;
    for (TField* mark : MarkList(*doc))
        if (mark->Kind == mkField && mark->FieldType == ftHyperlink)
            link = mark;
    ASSERT_NE(link, nullptr);
    std::u16string address;
    std::u16string location;
    ParseHyperlinkInstruction(link->Text, address, location, nullptr);
    EXPECT_EQ(address, other.u16string());
    EXPECT_EQ(location, u"bookmark_1");

    // In the document that has the bookmark, the first button offers it.
    Open(other);
    SetSelection(*doc, 0, 0, 0, 2, ssReplace);
    OnModal<THyperlinkForm>([](THyperlinkForm& form) {
        ASSERT_TRUE(form.bookmarkButton->isEnabled());
        OnModal<TBookmarkForm>([](TBookmarkForm& bookmarks) {
            EXPECT_EQ(bookmarks.nameEdit->text(), QStringLiteral("bookmark_1"));
            bookmarks.DlgButtons().Button(dbkOK)->click();
        });
        form.bookmarkButton->click();
        EXPECT_EQ(form.targetEdit->text(), QStringLiteral("#bookmark_1"));
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmInsertHyperlink);
}

// "Suggest relative file paths" shows the program's option and is kept with it on OK; a file picked
// with "File..." is named from the document's folder while it is checked, and in full while it is not.
TEST_F(FormatDialogsTest, HyperlinkDialogSuggestsPathsRelativeToTheDocument)
{
    const fs::path folder = doc->FileName.parent_path();
    const fs::path picked = folder / "sub" / "target.rtf";
    int32_t& options = GetConfigMan().General().flags;
    options |= kGfHyperlinkRelativePaths;
    SetSelection(*doc, 0, 0, 0, 4, ssReplace);
    QString relative;
    QString full;
    OnModal<THyperlinkForm>([&](THyperlinkForm& form) {
        EXPECT_TRUE(form.relativePathsCheck->isChecked());
        form.askLinkFile = [&] { return QString::fromStdU16String(picked.u16string()); };
        form.fileButton->click();
        relative = form.targetEdit->text();
        form.relativePathsCheck->click();
        form.fileButton->click();
        full = form.targetEdit->text();
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmInsertHyperlink);
    EXPECT_EQ(relative, QStringLiteral("sub/target.rtf"));
    EXPECT_EQ(full, QString::fromStdU16String(picked.u16string()));
    EXPECT_EQ(options & kGfHyperlinkRelativePaths, 0) << "the unchecked box is the option now";
    // The next dialog shows the option as it was left; Cancel keeps it.
    bool shownChecked = true;
    OnModal<THyperlinkForm>([&](THyperlinkForm& form) {
        shownChecked = form.relativePathsCheck->isChecked();
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmInsertHyperlink);
    EXPECT_FALSE(shownChecked);
}

// A document opened from a file with a link to "sub/target.rtf": following the link opens the file
// beside it, in the program, whatever the program's working folder.
TEST_F(FormatDialogsTest, AFollowedRelativeLinkOpensTheFileBesideTheDocument)
{
    const fs::path folder = temp / "linked";
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "sub" / "target.rtf", std::ios::binary) << "{\\rtf1\\ansi Target text.\\par}";
    std::ofstream(folder / "links.rtf", std::ios::binary)
        << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0 "
           "{\\field{\\*\\fldinst{HYPERLINK \"sub/target.rtf\"}}{\\fldrslt{Target}}} here.\\par}";
    TRecordingLauncher desktop;
    SetDesktopLauncher(&desktop);
    int32_t& loadSave = GetConfigMan().LoadSave().flags;
    const int32_t kept = loadSave;
    loadSave |= 1 << 8; // documents the program reads open in it
    const fs::path working = fs::current_path();
    fs::create_directories(temp / "elsewhere");
    fs::current_path(temp / "elsewhere");
    Open(folder / "links.rtf");
    SetSelection(*doc, 0, 1, 0, 3, ssReplace);
    RunCommand(cmOpenHyperlink);
    Settle();
    fs::current_path(working);
    loadSave = kept;
    SetDesktopLauncher(nullptr);
    TDoc* opened = dispatcher->GetActiveDoc();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->FileName, folder / "sub" / "target.rtf");
    EXPECT_TRUE(desktop.opened.empty()) << "nothing was handed to the desktop";
}

// The dialog's own rules, on a record of its own.
TEST_F(FormatDialogsTest, FontDialogKeepsItsPairsOfEffectsApart)
{
    TCharFormat record = DefaultCharFormat();
    record[csColor] = kAutoColor;
    TFontFormatForm form(record, 0, doc);
    form.superBox->click();
    form.subBox->click();
    EXPECT_EQ(form.Record()[csVertPos], 2);
    EXPECT_FALSE(form.superBox->isChecked());
    form.embossBox->click();
    EXPECT_EQ(form.Record()[csColor], 0xFFFFFF);
    form.embossBox->click();
    EXPECT_EQ(form.Record()[csColor], kAutoColor);
    form.embossBox->click();
    form.shadowBox->click();
    EXPECT_EQ(form.Record()[csEmboss], 0);
    // 10.3 points is stored as the nearest half-point.
    Edit(form.sizeEdit, "10.3");
    EXPECT_EQ(form.Record()[csSize], 21);
    form.spacingTypeBox->setCurrentIndex(1);
    form.ControlChange(form.spacingTypeBox);
    EXPECT_EQ(form.Record()[csSpacing], 20);
    EXPECT_EQ(form.spacingEdit->text(), QStringLiteral("1.00 pt"));
    form.spacingTypeBox->setCurrentIndex(2);
    form.ControlChange(form.spacingTypeBox);
    EXPECT_EQ(form.Record()[csSpacing], -20);
    // The preview is the scratch document's painting: some ink besides the white.
    const QImage preview = form.preview->pixmap().toImage();
    int dark = 0;
    for (int y = 2; y < preview.height() - 2; ++y)
        for (int x = 2; x < preview.width() - 2; ++x)
            dark += qGray(preview.pixel(x, y)) < 128;
    EXPECT_GT(dark, 20);
}

TEST_F(FormatDialogsTest, AllUnsetRecordShowsBlanksAndComesBackUnchanged)
{
    TCharFormat record = UnsetCharFormat();
    TFontFormatForm form(record, ffoAllowUnset, doc);
    EXPECT_TRUE(form.sizeEdit->text().isEmpty());
    EXPECT_EQ(form.boldBox->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(form.spacingTypeBox->currentIndex(), -1);
    EXPECT_TRUE(CharFormatsEqual(form.Record(), record));
    form.kernBox->click();
    form.kernBox->setCheckState(Qt::Checked);
    form.ControlChange(form.kernBox);
    EXPECT_EQ(form.Record()[csKerning], 20);
}

TEST_F(FormatDialogsTest, ParagraphDialogShowsOutdentsWhereTheFirstLineStarts)
{
    TParFormat record = UnsetParFormat();
    record.Set(ppLeftIndent, 720);
    record.Set(ppFirstIndent, -360);
    record.Set(ppLineSpacing, 300);
    record.Set(ppLineRule, 1);
    TParFormatForm form(record, 0);
    EXPECT_EQ(form.leftEdit->text(), QStringLiteral("0.25") + QString::fromStdString(GetUnitName()));
    EXPECT_EQ(form.firstLineBox->currentIndex(), 2);
    EXPECT_EQ(form.lineSpacingBox->currentText(), QStringLiteral("Multiple"));
    EXPECT_EQ(form.lineSpacingEdit->text(), QStringLiteral("1.25"));
    Edit(form.leftEdit, "0");
    EXPECT_EQ(form.Record().Get(ppLeftIndent), 360);
    // Half a point before is 10 twips; a negative half point is automatic.
    Edit(form.beforeEdit, "0.5");
    EXPECT_EQ(form.Record().Get(ppSpaceBefore), 10);
    Edit(form.beforeEdit, "-0.5");
    EXPECT_EQ(form.Record().Get(ppSpaceBefore), kAutoSpace);
    form.lineSpacingBox->setCurrentIndex(4);
    form.ControlChange(form.lineSpacingBox);
    EXPECT_EQ(form.Record().Get(ppLineSpacing), -240);
    EXPECT_EQ(form.Record().Get(ppLineRule), 0);
    EXPECT_EQ(form.lineSpacingEdit->text(), QStringLiteral("12.00 pt"));
}

TEST_F(FormatDialogsTest, TabStopMovedOntoAnotherReplacesItWithItsOwnKind)
{
    TTabTable table;
    AddTabStop(table, 720, taLeft, tlNone);
    AddTabStop(table, 1440, taCenter, tlDots);
    TEditTabsForm form(0, table, 1, nullptr);
    form.askPosition = [](int32_t& position) {
        position = 720;
        return true;
    };
    form.EditTabStopBtnClick();
    ASSERT_EQ(form.Table().Count(), 1);
    EXPECT_EQ(TabStopAlignment(form.Table().Stops[0]), taCenter);
    EXPECT_EQ(TabStopLeader(form.Table().Stops[0]), tlDots);
    // Adding at a stop's position selects it and adds nothing.
    form.askPosition = [](int32_t& position) {
        position = 720;
        return true;
    };
    form.AddTabStopBtnClick();
    EXPECT_EQ(form.Table().Count(), 1);
    EXPECT_EQ(form.stopList->currentRow(), 0);
}

TEST_F(FormatDialogsTest, ColourBoxMoreColorsKeepsTheChosenColour)
{
    TColorComboBox box;
    box.SetAutoEntry(QStringLiteral("Auto"), kAutoColor, Qt::black);
    box.chooseColor = [](QColor) -> std::optional<QColor> { return QColor(0x12, 0x34, 0x56); };
    Q_EMIT box.activated(box.count() - 1);
    EXPECT_EQ(box.Color(), 0x563412);
    // The chosen colour stays listed for the next choice.
    box.SetColor(kAutoColor);
    box.SetColor(0x563412);
    EXPECT_EQ(box.itemText(box.currentIndex()), QStringLiteral("#123456"));
}

} // namespace
} // namespace vel::test

namespace vel::test {
namespace {

TEST_F(FormatDialogsTest, ColourGridPicksSwatchesAndKeepsACustomColour)
{
    const std::vector<uint32_t> saved = UserColorPalette();
    TColorComboBox box;
    box.SetAutoEntry(QStringLiteral("Auto"), kAutoColor, Qt::black);
    int changes = 0;
    QObject::connect(&box, &TColorComboBox::colorChanged, [&changes] { ++changes; });
    box.showPopup();
    TColorPal& grid = *box.Grid();
    // Below the "Auto" row, the first swatch of the palette.
    const QPoint first(10, 7 + 25 + 5);
    ASSERT_EQ(grid.ValueAt(first), int32_t(UserColorPalette().front()));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, first);
    EXPECT_EQ(box.Color(), int32_t(UserColorPalette().front()));
    EXPECT_EQ(changes, 1);
    // A value the palette lacks is the custom swatch, and its button adds it to the palette.
    box.SetColor(0x123456);
    box.showPopup();
    ASSERT_TRUE(grid.addButton->isVisibleTo(&grid));
    grid.addButton->click();
    EXPECT_EQ(UserColorPalette().back(), 0x123456u);
    EXPECT_FALSE(grid.addButton->isVisibleTo(&grid));
    box.hidePopup();
    UserColorPalette() = saved;
}

} // namespace
} // namespace vel::test
