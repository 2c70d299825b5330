// The Options dialog from its command in the program's main window with a document open from a file:
// OK writes the changed settings into the live options, applies them at once (lengths in the chosen
// unit) and saves the settings file; Cancel leaves the options, the colours and the file as they
// were; the bits of the flag words the dialog does not show survive it; bad numbers keep it open;
// settings save to a file of the user's and load from one.
#include "app/DocWindowFixture.h"
#include "document/colors/ColorModes.h"
#include "document/measurement/MeasureUnits.h"
#include "document/paint/lines/LinePainter.h"
#include "formats/import/load/LoadEnvironment.h"
#include "platform/Files.h"
#include "services/CommandIds.h"
#include "services/files/Restart.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "ui/commands/toolbars/GuiColorPicker.h"
#include "ui/formats/filecommands/TextConvForm.h"
#include "ui/services/settings/OptionsForm.h"
#include "ui/services/settings/PersonalizeForm.h"
#include "ui/widgets/ValEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <deque>
#include <fstream>
#include <functional>
#include <map>

namespace vel {
namespace {

class OptionsDialogTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        OpenText("Options.rtf", "{\\rtf1\\ansi Some text\\par}");
        settingsFile = GetSettingsFileName(kSettingsFileName);
    }
    // Works the Options dialog once it shows, then runs the command that opens it.
    void Run(int command, std::function<void(TOptionsForm6&)> work)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, work] {
            auto* form = qobject_cast<TOptionsForm6*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            work(*form);
        });
        timer->start();
        GetCommandManager()->Execute(command);
        Settle();
    }
    std::string SettingsBytes() const
    {
        std::string bytes;
        std::error_code ec;
        ReadFileBytes(settingsFile, bytes, ec);
        return bytes;
    }
    fs::path settingsFile;
};

TEST_F(OptionsDialogTest, OkAppliesAndSavesCancelChangesNothing)
{
    TConfigMan& cm = GetConfigMan();
    cm.General().measurements = 0;
    cm.ApplySettings();
    ASSERT_EQ(CurrentMeasureUnit(), TMeasureUnit::Centimeter);
    // A bit of a word the dialog shows no box for (the list gallery in the settings file).
    cm.General().flags |= kGfListGalleryInSettings;
    const int32_t dOnBefore = cm.General().flagsDOn;

    Run(cmChangeSettings, [](TOptionsForm6& form) {
        form.SetPage(opGeneral);
        form.MeasSysCmbBx().setCurrentIndex(int(TMeasureUnit::Inch));
        form.Box("DimHeadChkBx")->setChecked(false);
        // The margin bell area now reads in inches: 0.5" is 720 twips.
        EXPECT_TRUE(form.BellEdt().text().contains(QStringLiteral("0.5")))
            << form.BellEdt().text().toStdString();
        form.BellEdt().setText(QStringLiteral("1"));
        form.DlgButtons().Button(dbkOK)->click();
    });
    EXPECT_EQ(cm.General().measurements, 1);
    EXPECT_EQ(CurrentMeasureUnit(), TMeasureUnit::Inch);
    EXPECT_EQ(cm.Edit().margBellArea, 1440);
    EXPECT_EQ(cm.General().flagsDOn, dOnBefore & ~(1 << 7));
    EXPECT_NE(cm.General().flags & kGfListGalleryInSettings, 0);
    // OK saved the settings at once.
    const std::string saved = SettingsBytes();
    EXPECT_NE(saved.find("Measurements=1"), std::string::npos);

    // Cancel after changing a box, the unit and the colour mode: nothing changes, not even the file.
    Run(cmChangeSettings, [](TOptionsForm6& form) {
        EXPECT_EQ(form.MeasSysCmbBx().currentIndex(), int(TMeasureUnit::Inch));
        form.MeasSysCmbBx().setCurrentIndex(int(TMeasureUnit::Point));
        form.Box("DimHeadChkBx")->setChecked(true);
        form.ColModeCmbBx().setCurrentIndex(cmiDark);
        EXPECT_EQ(GetConfigMan().colorScheme.currentMode, cmiDark);
        EXPECT_TRUE(form.ColorsChanged());
        form.DlgButtons().Button(dbkCancel)->click();
    });
    EXPECT_EQ(cm.General().measurements, 1);
    EXPECT_EQ(CurrentMeasureUnit(), TMeasureUnit::Inch);
    EXPECT_EQ(cm.General().flagsDOn, dOnBefore & ~(1 << 7));
    EXPECT_EQ(cm.colorScheme.currentMode, cmiLight);
    EXPECT_EQ(ColorManager()->ScreenPalette()[3], GetSchemeColor(TColorScheme {}, 3));
    EXPECT_EQ(SettingsBytes(), saved);
}

// "Always show the File conversion dialog": ticked in Options, opening a plain UTF-8 text file in the
// program asks its encoding; unticked, it opens without a question.
TEST_F(OptionsDialogTest, FileConversionBoxDecidesWhetherPlainUtf8TextAsks)
{
    InstallTextConversionDialog();
    const fs::path file = temp / "plain.txt";
    std::ofstream(file, std::ios::binary) << "Plain words\r\nSecond line";
    int asked = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&asked] {
        if (auto* conversion = qobject_cast<TTextConvForm*>(QApplication::activeModalWidget())) {
            ++asked;
            conversion->DlgButtons().Button(dbkOK)->click();
        }
    });
    answer.start();
    for (const bool tick : { true, false }) {
        Run(cmChangeSettings, [tick](TOptionsForm6& form) {
            form.SetPage(opLoadSave);
            form.Box("FileConvChkBx")->setChecked(tick);
            form.DlgButtons().Button(dbkOK)->click();
        });
        EXPECT_EQ(LoadEnvironment().Settings.ConfirmEveryTextEncoding, tick);
        asked = 0;
        ASSERT_TRUE(dispatcher->OpenFile(file));
        Settle();
        EXPECT_EQ(asked, tick ? 1 : 0) << (tick ? "ticked" : "unticked");
        ASSERT_NE(dispatcher->GetActiveDoc(), nullptr);
        GetCommandManager()->Execute(cmCloseActiveDocument);
        Settle();
    }
    LoadEnvironment().EncodingDialog = nullptr;
}

TEST_F(OptionsDialogTest, InterfaceColourComesFromThePickerAndCancelPutsItBack)
{
    TConfigMan& cm = GetConfigMan();
    const int32_t before = GetColorMode(cm.colorScheme, cm.colorScheme.currentMode).ui;
    // The pink swatch is 0xFFD0D0 to the picker; the settings keep red in the low byte.
    constexpr int kPink = 4;
    ASSERT_EQ(kGuiColorSwatches[kPink], 0xFFD0D0u);
    auto pickPink = [](TOptionsForm6& form) {
        form.SetPage(opColors);
        auto* combo = form.findChild<TGuiColorComboBox*>(QStringLiteral("GUIColorCmbBx"));
        ASSERT_NE(combo, nullptr);
        combo->showPopup();
        combo->Picker().Change(&combo->Picker().Swatch(kPink));
        combo->Picker().ApplyPending();
        combo->hidePopup();
        const TColorSchemeOptions& colors = GetConfigMan().colorScheme;
        EXPECT_EQ(GetColorMode(colors, colors.currentMode).ui, 0xD0D0FF) << "previewed at once";
    };
    Run(cmChangeSettings, [&](TOptionsForm6& form) {
        pickPink(form);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    EXPECT_EQ(GetColorMode(cm.colorScheme, cm.colorScheme.currentMode).ui, before);
    Run(cmChangeSettings, [&](TOptionsForm6& form) {
        pickPink(form);
        form.DlgButtons().Button(dbkOK)->click();
    });
    EXPECT_EQ(GetColorMode(cm.colorScheme, cm.colorScheme.currentMode).ui, 0xD0D0FF);
}

// The spelling underline's boldness shows on the documents while the dialog is open; Cancel puts
// the old one back, OK keeps the new one.
TEST_F(OptionsDialogTest, UnderlineBoldnessIsPreviewedAndCancelPutsItBack)
{
    TConfigMan& cm = GetConfigMan();
    const int32_t before = cm.General().scul;
    const int level = (before >> 24) & 0xFF;
    const int other = level == 4 ? 1 : 4;
    EXPECT_EQ(SpellingMarkOptions().AntiAlias, level) << "the start-up applies the stored underline";
    for (const bool confirm : { false, true }) {
        Run(cmChangeSettings, [&](TOptionsForm6& form) {
            form.SetPage(opSpellcheck);
            auto* slider = form.findChild<QSlider*>(QStringLiteral("SCULBTrackBar"));
            ASSERT_NE(slider, nullptr);
            slider->setEnabled(true);
            slider->setValue(other);
            EXPECT_EQ(SpellingMarkOptions().AntiAlias, other) << "previewed at once";
            form.DlgButtons().Button(confirm ? dbkOK : dbkCancel)->click();
        });
        EXPECT_EQ(SpellingMarkOptions().AntiAlias, confirm ? other : level);
        EXPECT_EQ((cm.General().scul >> 24) & 0xFF, confirm ? other : level);
    }
    EXPECT_EQ(cm.General().scul & 0xFFFFFF, before & 0xFFFFFF);
}

// Quick Personalization picks the interface colour with the program's picker, shown at once and
// put back by Cancel.
TEST_F(OptionsDialogTest, QuickPersonalizationColourComesFromThePicker)
{
    TConfigMan& cm = GetConfigMan();
    const int32_t before = GetColorMode(cm.colorScheme, cm.colorScheme.currentMode).ui;
    constexpr int kPink = 4;
    messages.defaultAnswer = { mrYes, false };
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer] {
        auto* form = qobject_cast<TPersonalizeForm2*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        while (form->CurrentStep() != TPersonalizeForm2::psColors)
            form->NextBtn().click();
        TGuiColorComboBox& combo = form->UiColorBox();
        combo.showPopup();
        combo.Picker().Change(&combo.Picker().Swatch(kPink));
        combo.Picker().ApplyPending();
        combo.hidePopup();
        const TColorSchemeOptions& colors = GetConfigMan().colorScheme;
        EXPECT_EQ(GetColorMode(colors, colors.currentMode).ui, 0xD0D0FF) << "shown at once";
        form->CancelBtn().click();
    });
    timer->start();
    GetCommandManager()->Execute(cmQuickPersonalization);
    Settle();
    EXPECT_EQ(GetColorMode(cm.colorScheme, cm.colorScheme.currentMode).ui, before);
}

TEST_F(OptionsDialogTest, HistoriesBadNumbersAndClipboardFormats)
{
    TConfigMan& cm = GetConfigMan();
    cm.General().histories = 10;
    cm.LoadSave().autoSave = 7;
    Run(cmChangeSettings, [](TOptionsForm6& form) {
        form.SetPage(opGeneral);
        // Counts read as whole numbers, not hundredths.
        EXPECT_EQ(form.HistEdt().text(), QStringLiteral("10"));
        EXPECT_EQ(form.findChild<TValEdit*>(QStringLiteral("SafeguardEdt"))->text(), QStringLiteral("7"));
        form.HistEdt().setText(QStringLiteral("12"));
        EXPECT_TRUE(form.HistEdt().ErrorMessage().isEmpty()) << form.HistEdt().ErrorMessage().toStdString();
        EXPECT_EQ(form.HistEdt().CurrentValue(), 12);
        // No histories: nothing to clean up or clear.
        form.HistEdt().setText(QStringLiteral("0"));
        EXPECT_FALSE(form.Box("HistAutoCleanChkBx")->isEnabled());
        EXPECT_FALSE(form.Box("ClrFileChkBx")->isEnabled());
        EXPECT_FALSE(form.Box("ClrEbookChkBx")->isEnabled());
        // Every clipboard format left out.
        for (int i = 0; i < form.ClipFmtLstBx().count(); ++i)
            form.ClipFmtLstBx().item(i)->setCheckState(Qt::Unchecked);
        // A margin bell area that is not a number keeps the dialog open.
        form.BellEdt().setText(QStringLiteral("abc"));
        EXPECT_FALSE(form.BellEdt().ErrorMessage().isEmpty());
        form.DlgButtons().Button(dbkOK)->click();
        EXPECT_TRUE(form.isVisible()) << form.ModalResult();
        form.BellEdt().setText(QStringLiteral("0.25"));
        form.DlgButtons().Button(dbkOK)->click();
    });
    EXPECT_EQ(cm.General().histories, 0);
    EXPECT_EQ(cm.Edit().clipFmts, 0);
    EXPECT_EQ(cm.Edit().margBellArea, UnitsToTwips(25, CurrentMeasureUnit()));
}

TEST_F(OptionsDialogTest, SavesToAFileAndLoadsOnlySettings)
{
    TConfigMan& cm = GetConfigMan();
    const fs::path exported = temp / "Exported.ini";
    const fs::path junk = temp / "Junk.ini";
    std::ofstream(junk) << "this is not a settings file\n";
    std::ofstream(settingsFile) << "[General]\nRunCount=3\n";
    const std::string before = SettingsBytes();
    messages.defaultAnswer = { mrOk, false };
    Run(cmChangeSettings, [&](TOptionsForm6& form) {
        form.Box("CheckUpdChkBx")->setChecked(!form.Box("CheckUpdChkBx")->isChecked());
        EXPECT_TRUE(form.SaveToFile(QString::fromStdString(exported.string())));
        EXPECT_FALSE(form.LoadFromFile(QString::fromStdString(junk.string())));
        form.DlgButtons().Button(dbkCancel)->click();
    });
    EXPECT_EQ(SettingsBytes(), before);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(messages.shown.back().text.find("does not hold Velmoria settings"), std::string::npos);
    // The exported file holds the working copy with the change the dialog then dropped.
    std::string exportedBytes;
    std::error_code ec;
    ASSERT_TRUE(ReadFileBytes(exported, exportedBytes, ec));
    EXPECT_NE(exportedBytes.find("[General]"), std::string::npos);
    const int32_t liveFlags = cm.General().flags;

    Run(cmChangeSettings, [&](TOptionsForm6& form) {
        EXPECT_TRUE(form.LoadFromFile(QString::fromStdString(exported.string())));
        EXPECT_TRUE(form.SettingsLoaded());
        form.DlgButtons().Button(dbkCancel)->click();
    });
    EXPECT_EQ(SettingsBytes(), exportedBytes);
    EXPECT_EQ(cm.General().flags, liveFlags);
    // The replaced settings stay beside the new ones as a stamped copy.
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(settingsFile.parent_path()))
        if (entry.path() != settingsFile && entry.path().extension() == ".ini") {
            ++copies;
            EXPECT_EQ(ReadFileBytes(entry.path()), before);
        }
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(SettingsSwitches().noSave);
    CancelScheduledRestart();
    SetSettingsSwitches({});
}

// The two text-contrast boxes of the Colors page decide how a dark-blue heading paints in dark mode:
// as it is (hard to read on the near-black page), lighter until it reads, or white.
TEST_F(OptionsDialogTest, TheTextContrastBoxesDecideHowADarkBlueHeadingPaintsInDarkMode)
{
    OpenText(
        "Heading.rtf", "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue128;}\\cf1\\b\\fs56 Navy Heading\\par}");
    struct TCase {
        bool adjust, blackOrWhite;
        const char* shows;
    };
    const TCase cases[] = {
        { false, false, "navy" },
        { true, false, "a light blue" },
        { true, true, "white and greys" },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.shows);
        Run(cmChangeSettings, [&c](TOptionsForm6& form) {
            form.SetPage(opColors);
            form.ColModeCmbBx().setCurrentIndex(cmiDark);
            form.Box("AdjContrChkBx")->setChecked(c.adjust);
            EXPECT_EQ(form.Box("AdjContrWBChkBx")->isEnabled(), c.adjust);
            if (c.adjust)
                form.Box("AdjContrWBChkBx")->setChecked(c.blackOrWhite);
            form.DlgButtons().Button(dbkOK)->click();
        });
        ASSERT_EQ(GetConfigMan().colorScheme.currentMode, cmiDark);
        Settle();
        // The heading's inked pixels: the brightest blue and the most coloured one.
        const QImage image = form->View().grab().toImage();
        std::map<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        const QRgb page = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
        int brightestBlue = 0, mostColoured = 0, inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (p == page)
                    continue;
                ++inked;
                if (qBlue(p) > qRed(p) + 40)
                    brightestBlue = std::max(brightestBlue, qBlue(p));
                mostColoured = std::max(mostColoured,
                    std::max({ qRed(p), qGreen(p), qBlue(p) }) - std::min({ qRed(p), qGreen(p), qBlue(p) }));
            }
        ASSERT_LT(qGray(page), 80) << "the dark page";
        ASSERT_GT(inked, 100);
        if (!c.adjust) {
            EXPECT_GT(brightestBlue, 90);
            EXPECT_LE(brightestBlue, 140);
        } else if (!c.blackOrWhite) {
            EXPECT_GT(brightestBlue, 180);
        } else {
            EXPECT_LT(mostColoured, 24);
        }
    }
}

} // namespace
} // namespace vel
