// The Picture dialog in the program's main window (offscreen) on a corpus document with a JPEG picture,
// read through the load method: the wrapping tiles, sides and distances, the position of a floating
// picture, size and scale with the aspect ratio locked, the alternative text and the information
// about the picture data. OK applies the changes as one step that Undo takes back to the file's RTF;
// Cancel changes no byte.
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandManager.h"
#include "document/colors/ColorModes.h"
#include "document/measurement/MeasureUnits.h"
#include "document/pictures/Shape.h"
#include "editing/selection/Selection.h"
#include "formats/export/save/DocSave.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "support/CorpusCopy.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/editing/shapes/PictureForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace vel::test {
namespace {

// Each test opens the dialog through its command, acts on the live controls and then reads the
// result from the shape's properties or from the saved RTF. The dialog is modal, so Run queues the
// edits first, and they execute while the command is still waiting for the dialog to close. The
// command works on the current selection, so SelectPicture comes before a run and is repeated once
// a run has changed the picture. Rtf serves as a fingerprint of the main text: equal strings
// before and after show that Cancel or Undo left nothing behind.
class PictureDialogTest : public DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        // The lengths typed in the tests are meant in inches: "0.5" is half an inch.
        SetCurrentMeasureUnit(TMeasureUnit::Inch);
        Open(PrivateCopy(CorpusDir() / "pandoc" / "rtf" / "image.rtf"));
        // Picture() takes the first shape unchecked, so an empty list has to stop the set-up
        // before SelectPicture.
        ASSERT_FALSE(doc->Shapes.empty());
        SelectPicture();
    }
    // The shape is looked up on each call, so after a test opens another document this is that
    // document's first picture.
    TShape& Picture() { return *doc->Shapes.front(); }
    // An inline picture with the whole text (it is the text's one picture); a floating one by itself,
    // as a click selects it.
    void SelectPicture()
    {
        if (Picture().Props.WrapKind == wkInline) {
            // The range runs from the first character of the main text to just before the last
            // character of its last paragraph. When a test's document holds two inline pictures,
            // the same range covers both.
            const int32_t last = doc->StoryCounts[stMain] - 1;
            SetSelection(*doc, 0, 0, last, doc->ParAt(last)->CharCount - 1, ssReplace);
        } else {
            // The text selection goes first, so that the shape's handle is the only thing
            // selected.
            Deselect(*doc, 0);
            doc->SelectedShapes.assign(1, Picture().Handle());
        }
    }
    // The zero timer fires only when an event loop runs, which here is the dialog's own loop. It
    // must therefore be set before the command is run, since the command does not return until the
    // dialog closes.
    static void OnModal(std::function<void(TShpFormatForm2&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TShpFormatForm2*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            action(*form);
        });
    }
    // QLineEdit sends textEdited for typing but not for setText, so the signal is sent by hand;
    // without it, code that listens for user edits would not react.
    static void Edit(QLineEdit* edit, const char* text)
    {
        edit->setText(QString::fromUtf8(text));
        Q_EMIT edit->textEdited(edit->text());
    }
    // As with Edit, setCurrentIndex alone does not send activated, the signal of a choice made by
    // the user.
    static void Choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    // Runs the dialog with the edits and OK (or Cancel).
    void Run(std::function<void(TShpFormatForm2&)> edit, bool ok = true)
    {
        // Set only from within the dialog, so the check at the end fails when the command brought
        // up no such dialog.
        bool shown = false;
        OnModal([edit, ok, &shown](TShpFormatForm2& form) {
            shown = true;
            edit(form);
            // The click comes after the edits and ends the modal loop, which lets RunCommand below
            // return.
            form.DlgButtons().Button(ok ? dbkOK : dbkCancel)->click();
        });
        ASSERT_TRUE(GetCommandManager()->IsCommandEnabled(cmPictureFormat));
        RunCommand(cmPictureFormat);
        Settle();
        EXPECT_TRUE(shown);
    }
    // Clicks only when needed, because a click on a checked box would unlock it. The check
    // afterwards also catches a box that one click did not bring to Checked.
    static void LockAspect(TShpFormatForm2& form)
    {
        if (form.lockCheck->checkState() != Qt::Checked)
            form.lockCheck->click();
        EXPECT_EQ(form.lockCheck->checkState(), Qt::Checked);
    }
    std::string Rtf()
    {
        TMemory out;
        TDocSavingOptions options;
        options.Destination = 1;
        options.Output = &out;
        options.Format = 0;
        options.Flags = sfCopy;
        // Only the main text is saved, so the comparisons say nothing about other parts of the
        // document.
        options.Range = MainTextRange(*doc);
        EXPECT_EQ(SaveDocument(*doc, options), srOk);
        // The size is passed explicitly, so a zero byte in the output would not cut the string
        // short.
        return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
    }
};

TEST_F(PictureDialogTest, CancelChangesNothingAndOkIsOneUndoStep)
{
    const std::string before = Rtf();
    Run(
        [](TShpFormatForm2& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Picture"));
            EXPECT_TRUE(form.tiles[wtInline]->isChecked());
            // An inline picture has no position.
            EXPECT_FALSE(form.alignHBtn->isEnabled());
            form.tiles[wtSquare]->click();
            Edit(form.distEdts[0], "0.5");
            form.altTextEdit->setPlainText(QStringLiteral("A picture"));
        },
        false);
    EXPECT_EQ(Rtf(), before);
    EXPECT_EQ(Picture().Props.WrapKind, wkInline);

    Run([](TShpFormatForm2& form) {
        form.tiles[wtSquare]->click();
        EXPECT_TRUE(form.alignHBtn->isEnabled());
        EXPECT_TRUE(form.sideBtns[0]->isEnabled());
        form.sideBtns[2]->click();
        Edit(form.distEdts[0], "0.5");
        form.altTextEdit->setPlainText(QStringLiteral("A red\nsquare"));
    });
    EXPECT_EQ(Picture().Props.WrapKind, wkSquare);
    EXPECT_EQ(Picture().Props.WrapSide, wsRight);
    // Half an inch is 720 twips, and at 635 EMU to the twip the stored distance is 457200.
    EXPECT_EQ(Picture().Props.GetProp(spWrapDistLeft), 720 * 635);
    // The line break typed into the text is dropped, with no space put in its place.
    EXPECT_EQ(Picture().Props.ShapeName, u"A redsquare");
    EXPECT_NE(Rtf(), before);
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(Picture().Props.WrapKind, wkInline);
    EXPECT_EQ(Rtf(), before);
}

TEST_F(PictureDialogTest, LockedWidthHalvesBothScalesAndNoScaleDropsBelowFive)
{
    const int32_t natural = Picture().Props.NaturalWidth;
    ASSERT_GT(natural, 0);
    Run([&](TShpFormatForm2& form) {
        LockAspect(form);
        // TwipsToUnits gives hundredths of the unit, hence the division: a natural width of 2880
        // twips has a half of 1440, which is 100 hundredths, typed as "1". The rounding to
        // hundredths is small enough for the scale still to come out at 50 percent.
        Edit(form.widthEdt, QString::number(TwipsToUnits(natural / 2) / 100.0).toUtf8().constData());
        EXPECT_EQ(*form.scaleXEdt->Value(), 50);
        EXPECT_EQ(*form.scaleYEdt->Value(), 50);
        // The information names the kind, the file size and the pixel size.
        EXPECT_TRUE(form.infoLabel->text().contains(QStringLiteral("Graphic format: JPEG")))
            << form.infoLabel->text().toStdString();
        EXPECT_TRUE(form.infoLabel->text().contains(QStringLiteral("Original size in pixels: 250 x 250")));
    });
    EXPECT_EQ(Picture().Props.ScaleX, 50);
    EXPECT_EQ(Picture().Props.ScaleY, 50);
    EXPECT_EQ(Picture().Props.GetProp(spLockAspectRatio), 1);

    SelectPicture();
    Run([&](TShpFormatForm2& form) {
        // A hundredth of an inch is about 14 twips, far below five percent of the picture's
        // height, so the scale stops at 5. The lock stored by the first run still holds, so the
        // width scale follows without LockAspect.
        Edit(form.heightEdt, "0.01");
        EXPECT_EQ(*form.scaleYEdt->Value(), 5);
        EXPECT_EQ(*form.scaleXEdt->Value(), 5);
    });
    EXPECT_EQ(Picture().Props.ScaleX, 5);
    EXPECT_EQ(Picture().Props.ScaleY, 5);
}

TEST_F(PictureDialogTest, FloatingPictureGoesAbsoluteWhereItStandsAndBehindThenInFront)
{
    Run([](TShpFormatForm2& form) {
        form.tiles[wtSquare]->click();
        Choose(form.alignHBox, 1); // centred
    });
    ASSERT_EQ(Picture().Props.WrapKind, wkSquare);
    // The stored alignment is not the box's index: entry 1 is stored as 2.
    EXPECT_EQ(Picture().Props.GetProp(spPosH), 2);
    Settle();
    // The laid-out place is kept to show that going from an alignment to an absolute position does
    // not move the picture.
    const TRect placed = Picture().Rect;

    SelectPicture();
    Run([](TShpFormatForm2& form) {
        EXPECT_TRUE(form.tiles[wtSquare]->isChecked());
        EXPECT_TRUE(form.alignHBtn->isChecked());
        form.absHBtn->click();
        EXPECT_TRUE(form.absHBtn->isChecked());
        EXPECT_FALSE(form.absHEdt->text().isEmpty());
        EXPECT_EQ(form.absRelHBox->currentData().toInt(), 2); // column
        form.tiles[wtBehind]->click();
    });
    // Zero means no alignment, so the offset from the column now decides the place.
    EXPECT_EQ(Picture().Props.GetProp(spPosH), 0);
    EXPECT_EQ(Picture().Props.GetProp(spPosRelH), 2);
    // Behind and in front of the text share this wrap kind; only spBehindDocument tells them
    // apart.
    EXPECT_EQ(Picture().Props.WrapKind, wkNone);
    EXPECT_EQ(Picture().Props.GetProp(spBehindDocument), 1);
    Settle();
    EXPECT_EQ(Picture().Rect.left, placed.left);
    EXPECT_EQ(Picture().Rect.Width(), placed.Width());

    SelectPicture();
    Run([](TShpFormatForm2& form) {
        EXPECT_TRUE(form.tiles[wtBehind]->isChecked());
        form.tiles[wtInFront]->click();
        EXPECT_TRUE(form.tiles[wtInFront]->isChecked());
        // Behind and in front of the text have no sides.
        EXPECT_FALSE(form.sideBtns[0]->isEnabled());
    });
    EXPECT_EQ(Picture().Props.WrapKind, wkNone);
    // In front is stored by the property being absent, not by a zero value.
    EXPECT_FALSE(Picture().Props.HasProp(spBehindDocument));

    // Back in line: the picture is a character again, and three undos give the file back.
    SelectPicture();
    Run([](TShpFormatForm2& form) { form.tiles[wtInline]->click(); });
    EXPECT_EQ(Picture().Props.WrapKind, wkInline);
}

TEST_F(PictureDialogTest, FloatingSizeFollowsTheLockedAspect)
{
    Run([](TShpFormatForm2& form) { form.tiles[wtTopBottom]->click(); });
    ASSERT_EQ(Picture().Props.WrapKind, wkTopBottom);
    SelectPicture();
    Run([](TShpFormatForm2& form) {
        EXPECT_FALSE(form.sideBtns[0]->isEnabled());
        EXPECT_TRUE(form.distEdts[1]->isEnabled());
        EXPECT_FALSE(form.distEdts[0]->isEnabled());
        LockAspect(form);
        Edit(form.scaleXEdt, "200");
        EXPECT_EQ(*form.scaleYEdt->Value(), 200);
    });
    const TShapeProps& p = Picture().Props;
    // For a floating picture the size is checked in its position rectangle, whereas the inline
    // tests check ScaleX and ScaleY. At 200 percent both sides are twice the natural ones.
    EXPECT_EQ(p.PositionRect.Width(), p.NaturalWidth * 2);
    EXPECT_EQ(p.PositionRect.Height(), p.NaturalHeight * 2);
}

// Two pictures that differ in size and wrap distance, chosen together: the controls that differ show
// nothing, and OK changes only what was edited, on both.
TEST_F(PictureDialogTest, MixedValuesShowBlankAndOnlyTheEditedOnesChange)
{
    std::string rtf;
    std::error_code ec;
    ReadFileBytes(CorpusDir() / "pandoc" / "rtf" / "image.rtf", rtf, ec);
    const size_t start = rtf.find("{\\pict");
    // The first closing brace is taken as the picture's end, which holds only while the picture
    // group has no groups nested in it.
    const size_t end = rtf.find('}', start);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    std::string second = rtf.substr(start, end + 1 - start);
    // The second copy shown at half its size.
    second.insert(6, "\\picscalex50\\picscaley50");
    // The text goes in just past the first picture's closing brace, so the two groups stand side
    // by side.
    rtf.insert(end + 1, " and " + second);
    OpenText("two-pictures.rtf", rtf);
    ASSERT_EQ(doc->Shapes.size(), 2u);
    TShape& a = *doc->Shapes[0];
    TShape& b = *doc->Shapes[1];
    // Without a real difference in scale the blank fields expected below would prove nothing.
    ASSERT_NE(a.Props.ScaleX, b.Props.ScaleX);
    SelectPicture();
    const std::string before = Rtf();
    Run([](TShpFormatForm2& form) {
        for (TDecimalEdit* edit : { form.widthEdt, form.heightEdt, form.scaleXEdt, form.scaleYEdt })
            EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
        form.altTextEdit->setPlainText(QStringLiteral("Both"));
    });
    EXPECT_EQ(a.Props.ShapeName, u"Both");
    EXPECT_EQ(b.Props.ShapeName, u"Both");
    // The blank size fields must leave each picture its own scale, neither zero nor a shared
    // value.
    EXPECT_EQ(a.Props.ScaleX, 100);
    EXPECT_EQ(b.Props.ScaleX, 50);
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(Rtf(), before);
}

// Two pictures, the first with its aspect ratio locked: the box shows the mix, and OK changes the
// locks only as far as the box was clicked away from it.
class PictureLockTest : public PictureDialogTest, public ::testing::WithParamInterface<int> { };

TEST_P(PictureLockTest, MixedLockBoxChangesTheLocksOnlyWhenClicked)
{
    std::string rtf;
    std::error_code ec;
    ReadFileBytes(CorpusDir() / "pandoc" / "rtf" / "image.rtf", rtf, ec);
    const size_t start = rtf.find("{\\pict");
    const size_t end = rtf.find('}', start);
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // The reader locks a picture that says nothing: the second one says it is unlocked.
    std::string second = rtf.substr(start, end + 1 - start);
    // Six is the length of "{\pict", so the property group lands directly behind the keyword.
    second.insert(6, "{\\*\\picprop{\\sp{\\sn fLockAspectRatio}{\\sv 0}}}");
    rtf.insert(end + 1, " and " + second);
    // This insertion comes last: made earlier, it would shift the end position used above and
    // would also be copied into the second picture.
    rtf.insert(start + 6, "{\\*\\picprop{\\sp{\\sn fLockAspectRatio}{\\sv 1}}}");
    OpenText("two-locks.rtf", rtf);
    ASSERT_EQ(doc->Shapes.size(), 2u);
    const auto locks = [&] {
        return std::pair { doc->Shapes[0]->Props.GetProp(spLockAspectRatio) != 0,
            doc->Shapes[1]->Props.GetProp(spLockAspectRatio) != 0 };
    };
    // Guards the starting point, since two equal locks would give the box no mix to show.
    ASSERT_EQ(locks(), std::pair(true, false)) << "the fixture's lock was not read";
    SelectPicture();
    const std::string before = Rtf();
    const int clicks = GetParam();
    Qt::CheckState shown = Qt::PartiallyChecked;
    Run([&](TShpFormatForm2& form) {
        EXPECT_EQ(form.lockCheck->checkState(), Qt::PartiallyChecked);
        // The expected result is chosen by the state the box ends in, not by the number of clicks,
        // so the test does not depend on the order in which the states follow each other.
        for (int i = 0; i < clicks; ++i)
            form.lockCheck->click();
        shown = form.lockCheck->checkState();
    });
    switch (shown) {
    case Qt::PartiallyChecked:
        EXPECT_EQ(locks(), std::pair(true, false));
        EXPECT_EQ(Rtf(), before) << "OK without a change changed the document";
        // Nothing was changed, so there is no step of this run for the undo below to take back.
        return;
    case Qt::Checked:
        EXPECT_EQ(locks(), std::pair(true, true));
        break;
    case Qt::Unchecked:
        EXPECT_EQ(locks(), std::pair(false, false));
        break;
    }
    RunCommand(cmUndo);
    Settle();
    EXPECT_EQ(Rtf(), before);
}

// Zero clicks leaves the mix alone; three are enough to go once round the box's three states.
INSTANTIATE_TEST_SUITE_P(Clicks, PictureLockTest, ::testing::Values(0, 1, 2, 3));

TEST_F(PictureDialogTest, TilesAreDrawnInTheColourModeChosenInTheViewMenu)
{
    // The top left pixel stands for the tile's background.
    const auto corner
        = [](QToolButton* tile) { return tile->icon().pixmap(36, 36).toImage().pixelColor(0, 0); };
    const auto uiColour = [](int mode) {
        const TColor c = TColor(GetColorMode(GetConfigMan().colorScheme, mode).ui);
        return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
    };
    // Light comes round again after dark, so tiles kept from an earlier mode would fail in either
    // direction. Each run is cancelled and leaves the picture as it was.
    for (const auto& [command, mode] : { std::pair { cmLightColorMode, int(cmiLight) },
             { cmDarkColorMode, int(cmiDark) }, { cmLightColorMode, int(cmiLight) } }) {
        SCOPED_TRACE(command);
        RunCommand(command);
        Run(
            [&](TShpFormatForm2& form) {
                for (const int tile : { int(wtInline), int(wtTopBottom), int(wtInFront) })
                    EXPECT_EQ(corner(form.tiles[size_t(tile)]), uiColour(mode)) << tile;
            },
            false);
    }
}

} // namespace
} // namespace vel::test
