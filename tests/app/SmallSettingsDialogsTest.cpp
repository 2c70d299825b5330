// The small settings dialogs: Status Bar from its command shows its changes at once and Cancel puts
// the cells back; Font Sizes keeps the list in order; Default Zoom and Plain Text Files store what
// their controls say; Factory Settings starts a test copy with an argument list and refuses to switch
// while another copy runs. The dialogs reached from the Options dialog write into its working copy.
#include "app/DocWindowFixture.h"
#include "app/FileDialogAnswer.h"
#include "document/colors/ColorModes.h"
#include "document/model/Par.h"
#include "platform/Files.h"
#include "proofing/spelling/DictionaryDownload.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/files/Restart.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsLocation.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/services/settings/BackupFilesForm.h"
#include "ui/services/settings/CaretOptForm.h"
#include "ui/services/settings/OptionsForm.h"
#include "ui/services/settings/PersonalizeForm.h"
#include "ui/services/settings/SmallSettingsForms.h"
#include "ui/widgets/ValEdit.h"

#include "shell/dispatcher/DocDispatcher.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <fstream>
#include <functional>

namespace vel {
namespace {

// Drives the settings dialogs through their real controls, either by running the command that
// opens them or by building the form on the stack, then compares the form's values with the
// program's live settings. For a modal dialog the order matters: WhenShown first arms a polling
// timer with the work to do, then Run executes the command, and the checks after Run see what the
// closed dialog left behind. Dialogs opened from other dialogs nest the same way, with the inner
// WhenShown armed before the click that opens the second one. The tests share the global settings
// and the fixture's message recorder, whose default answer decides how questions are answered.
class SmallSettingsDialogsTest : public test::DocWindowTest {
protected:
    // Works the modal dialog of type T once it shows.
    template <typename T> static void WhenShown(std::function<void(T&)> work)
    {
        // The timer fires from the event loop the modal dialog runs, so it has to be started
        // before the call that opens the dialog; code placed after that call would run once the
        // dialog is gone.
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, work] {
            auto* form = qobject_cast<T*>(QApplication::activeModalWidget());
            // The cast gives null both when no modal dialog is up and when the active one has
            // another type. A timer armed for an inner dialog therefore keeps waiting while the
            // outer dialog is still the active one.
            if (!form || !form->isVisible())
                return;
            // Stopped before the work runs, because the work may open a further dialog whose event
            // loop would let this timer fire again. The deletion is deferred since the running
            // lambda, with its copy of work, belongs to the timer's connection.
            timer->stop();
            timer->deleteLater();
            work(*form);
        });
        timer->start();
    }
    // Returns after the dialog opened by the command has been closed, so its answer must already
    // be armed with WhenShown.
    void Run(int command)
    {
        GetCommandManager()->Execute(command);
        Settle();
    }
};

// Row n of the cell list stands for bit n of the panels mask, which is how the expected values are
// worked out.
TEST_F(SmallSettingsDialogsTest, StatusBarIsLiveAndCancelPutsItBack)
{
    OpenText("Status.rtf", "{\\rtf1\\ansi Text\\par}");
    // A reference into the live settings, so later reads of it see what the dialog wrote; the
    // value to compare with is copied on the next line.
    int32_t& panels = GetConfigMan().View().sBarPanels3;
    const int32_t before = panels;
    WhenShown<TCustomizeStatusBarForm>([before](TCustomizeStatusBarForm& form) {
        QListWidget& cells = form.Cells();
        // Each of the three cells is flipped from whatever state it has, so the expected mask is
        // the old one XOR 1 + 8 + 512 = 521, whichever cells were on at the start.
        for (const int cell : { 0, 3, 9 }) {
            QListWidgetItem* item = cells.item(cell);
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
        // Shown at once.
        EXPECT_EQ(GetConfigMan().View().sBarPanels3, before ^ ((1 << 0) | (1 << 3) | (1 << 9)));
        // The notifications cell cannot be switched off.
        EXPECT_FALSE(cells.item(20)->flags() & Qt::ItemIsUserCheckable);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    Run(cmCustomizeStatusBar);
    EXPECT_EQ(panels, before);

    WhenShown<TCustomizeStatusBarForm>([](TCustomizeStatusBarForm& form) {
        form.Cells().item(1)->setCheckState(
            form.Cells().item(1)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        form.DlgButtons().Button(dbkOK)->click();
    });
    Run(cmCustomizeStatusBar);
    // Row 1 was flipped and confirmed, so the mask differs from the old one by the value 2 and
    // nothing else. This also shows that the three flips cancelled before did not come back.
    EXPECT_EQ(panels, before ^ (1 << 1));
}

// Document Formats & Templates from its command: a template picked in the templates folder becomes the
// one new documents of that format start from; a file elsewhere is refused; a missing template is
// named; Cancel keeps the settings.
TEST_F(SmallSettingsDialogsTest, FormatsAndTemplatesChooseWhatNewDocumentsStartFrom)
{
    OpenText("Formats.rtf", "{\\rtf1\\ansi Text\\par}");
    ASSERT_TRUE(TDocDispatcher::EnsureTemplatesFolder());
    const fs::path folder = TDocDispatcher::GetTemplatesFolder();
    fs::create_directories(folder / "Letters");
    const fs::path letter = folder / "Letters" / "Letter.rtf";
    std::ofstream(letter, std::ios::binary) << "{\\rtf1\\ansi Letterhead of the firm\\par}";
    const fs::path outside = temp / "Outside.rtf";
    std::ofstream(outside, std::ios::binary) << "{\\rtf1\\ansi Elsewhere\\par}";
    TDefDocTemplates& live = GetConfigMan().Live().defDocTemplates;
    // No file of this name is made in the templates folder, so choosing the format that uses it
    // has to bring up the error.
    live.templateDoc = u"Gone.rtf";

    WhenShown<TDocFmtAssocForm>([&](TDocFmtAssocForm& form) {
        EXPECT_EQ(form.TemplateEdit().text(), QStringLiteral("Normal.rtf"));
        // Selecting the row is enough to check its template: row 1 is the format whose template
        // was set to the missing file, while row 0 uses Normal.rtf.
        form.Formats().setCurrentRow(1);
        ASSERT_FALSE(messages.shown.empty()) << "a missing template is named";
        EXPECT_NE(messages.shown.back().text.find("Gone.rtf"), std::string::npos);
        EXPECT_EQ(messages.shown.back().kind, TMessageKind::Error);
        form.Formats().setCurrentRow(0);
        // Counted after the missing-template message, so that the refusal below must add exactly
        // one message of its own.
        const size_t shown = messages.shown.size();
        EXPECT_FALSE(form.TakeTemplate(outside));
        EXPECT_EQ(messages.shown.size(), shown + 1) << "a file outside the folder is refused";
        EXPECT_EQ(form.TemplateEdit().text(), QStringLiteral("Normal.rtf"));
        // Armed before the Change button is clicked, as that click returns only when the file
        // dialog has closed. The cast to QDialog is needed because accept is protected in
        // QFileDialog but public in its base; the call is virtual and still reaches the file
        // dialog's version.
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            test::ChooseFileInDialog(dialog, letter);
            // The dialog's own accept: it checks the typed name as a click on Open does.
            static_cast<QDialog&>(dialog).accept();
        });
        form.ChangeBtn().click();
        // The template is kept relative to the templates folder and with a forward slash:
        // Letter.rtf in the sub-folder Letters becomes "Letters/Letter.rtf".
        EXPECT_EQ(form.TemplateEdit().text(), QStringLiteral("Letters/Letter.rtf"));
        form.DlgButtons().Button(dbkOK)->click();
    });
    Run(cmDocumentFormatsTemplates);
    EXPECT_EQ(live.templateRtf, u"Letters/Letter.rtf");
    // Confirming the dialog leaves the other format's entry alone, even though its file is missing
    // and an error was shown for it.
    EXPECT_EQ(live.templateDoc, u"Gone.rtf");

    // The program's own New command starts from the chosen template.
    const size_t open = dispatcher->OpenDocs().size();
    Run(cmCreateNewDocument);
    ASSERT_EQ(dispatcher->OpenDocs().size(), open + 1);
    // The fixture's document pointer is moved to the new document, so that the text and format
    // checked next are those of the document made from the template.
    doc = dispatcher->GetActiveDoc();
    EXPECT_EQ(Text(0), "Letterhead of the firm");
    EXPECT_EQ(doc->FormatCode, 0);

    const TDefDocTemplates chosen = live;
    WhenShown<TDocFmtAssocForm>([](TDocFmtAssocForm& form) {
        // The position in the list is not the format code: entry 4 stands for code 6. The form's
        // own copy holds the new code at once, while the live settings must still have the old one
        // after Cancel.
        form.DefaultFormat().setCurrentIndex(4);
        EXPECT_EQ(form.Templates().defDocFmt, 6);
        form.DlgButtons().Button(dbkCancel)->click();
    });
    Run(cmDocumentFormatsTemplates);
    EXPECT_EQ(live.defDocFmt, chosen.defDocFmt);
    EXPECT_EQ(live.templateRtf, chosen.templateRtf);
}

// The sizes are held in half points, so 10.5 is stored as 21 and belongs between 20 and 22. The
// form is used without being shown modally, so each click has taken effect by the next line.
TEST_F(SmallSettingsDialogsTest, FontSizesStayInOrder)
{
    TFontSizesForm form(DefaultFontSizes());
    const size_t count = DefaultFontSizes().size();
    // The Default button is enabled only while the list differs from the default sizes, which is
    // why it comes alive after the new size is added.
    EXPECT_FALSE(form.DefaultBtn().isEnabled());
    form.SizeEdit().setText(QStringLiteral("10.5"));
    form.AddBtn().click();
    ASSERT_EQ(form.Sizes().size(), count + 1);
    const auto at = std::find(form.Sizes().begin(), form.Sizes().end(), 21);
    ASSERT_NE(at, form.Sizes().end());
    EXPECT_EQ(*(at - 1), 20);
    EXPECT_EQ(*(at + 1), 22);
    EXPECT_EQ(form.List().currentItem()->text(), QStringLiteral("10.5"));
    EXPECT_TRUE(form.DefaultBtn().isEnabled());
    // A size already there is only selected.
    form.SizeEdit().setText(QStringLiteral("10"));
    // 10 points is 20 half points, which the list already holds, so the count stays and the
    // existing entry, shown as "10.0", becomes the current one.
    form.AddBtn().click();
    EXPECT_EQ(form.Sizes().size(), count + 1);
    EXPECT_EQ(form.List().currentItem()->text(), QStringLiteral("10.0"));
    form.DefaultBtn().click();
    EXPECT_EQ(form.Sizes(), DefaultFontSizes());

    // A list with one size, 24 half points or 12 points: removing it is refused with a message, so
    // the list can't become empty.
    TFontSizesForm single({ 24 });
    single.List().setCurrentRow(0);
    single.RemoveBtn().click();
    EXPECT_EQ(single.Sizes().size(), 1u);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text, "Font sizes must include at least one item.");
}

// One number carries the whole zoom choice: 0 when the box is off, a positive percentage such as
// 100, or a negative code for the other choices. Choice 3 gives -1 here, and choice 5 gives -3 in
// the Options test below.
TEST_F(SmallSettingsDialogsTest, DefaultZoomAndPlainTextStoreTheirChoice)
{
    TDefZoomForm zoom(0);
    EXPECT_FALSE(zoom.PercentEdit().isEnabled());
    zoom.AlwaysBox().setChecked(true);
    EXPECT_EQ(zoom.Zoom(), 100);
    EXPECT_EQ(zoom.PercentEdit().text(), QStringLiteral("100%"));
    EXPECT_TRUE(zoom.Choice(1).isChecked());
    zoom.Choice(3).setChecked(true);
    EXPECT_EQ(zoom.Zoom(), -1);
    // Switching the box off gives 0 again, although choice 3 was the last one picked.
    zoom.AlwaysBox().setChecked(false);
    EXPECT_EQ(zoom.Zoom(), 0);

    // An encoding of -1 means the program asks. The disabled list still shows entry 1, but
    // Encoding() must answer -1 and not that entry until the "always" button is checked.
    TTxtSettingsForm text(-1, 2);
    EXPECT_TRUE(text.AskBtn().isChecked());
    EXPECT_FALSE(text.EncodingBox().isEnabled());
    EXPECT_EQ(text.EncodingBox().currentIndex(), 1);
    EXPECT_EQ(text.Encoding(), -1);
    text.AlwaysBtn().setChecked(true);
    text.EncodingBox().setCurrentIndex(6);
    EXPECT_EQ(text.Encoding(), 6);
    EXPECT_EQ(text.LineEnd(), 2);
}

// Two levels of OK are involved: the zoom dialog's OK hands the value to the Options dialog, and
// the Options dialog's OK hands it to the live settings.
TEST_F(SmallSettingsDialogsTest, OptionsDefaultZoomWritesTheWorkingCopy)
{
    OpenText("Zoom.rtf", "{\\rtf1\\ansi Text\\par}");
    // Starts from 0, so that the check made between the two confirmations can tell an untouched
    // live value from one written too early.
    GetConfigMan().View().defZoom = 0;
    WhenShown<TOptionsForm6>([](TOptionsForm6& form) {
        form.SetPage(opView);
        WhenShown<TDefZoomForm>([](TDefZoomForm& zoom) {
            zoom.AlwaysBox().setChecked(true);
            zoom.Choice(5).setChecked(true);
            zoom.DlgButtons().Button(dbkOK)->click();
        });
        form.findChild<QPushButton*>(QStringLiteral("DefZoomBtn"))->click();
        EXPECT_EQ(GetConfigMan().View().defZoom, 0) << "the live options wait for OK";
        form.DlgButtons().Button(dbkOK)->click();
    });
    Run(cmChangeSettings);
    EXPECT_EQ(GetConfigMan().View().defZoom, -3);
}

// From the Options dialog the formats and templates wait for its OK; its Cancel drops them.
TEST_F(SmallSettingsDialogsTest, OptionsFormatsAndTemplatesWaitForOk)
{
    OpenText("Formats.rtf", "{\\rtf1\\ansi Text\\par}");
    const int32_t before = GetConfigMan().Live().defDocTemplates.defDocFmt;
    // The test chooses format 6, so a start value of 6 would make the cancelled and the confirmed
    // round look the same.
    ASSERT_NE(before, 6);
    // The cancelled round comes first: it must leave the old format in place, and the confirmed
    // round then starts from that same state.
    for (const bool confirm : { false, true }) {
        WhenShown<TOptionsForm6>([confirm](TOptionsForm6& form) {
            form.SetPage(0);
            WhenShown<TDocFmtAssocForm>([](TDocFmtAssocForm& formats) {
                formats.DefaultFormat().setCurrentIndex(4);
                formats.DlgButtons().Button(dbkOK)->click();
            });
            form.findChild<QPushButton*>(QStringLiteral("FmtNTmplBtn"))->click();
            form.DlgButtons().Button(confirm ? dbkOK : dbkCancel)->click();
        });
        Run(cmChangeSettings);
        EXPECT_EQ(GetConfigMan().Live().defDocTemplates.defDocFmt, confirm ? 6 : before);
    }
}

// The form reaches the outside world through two replaceable functions. Replacing them keeps the
// test from starting a program and makes the answer about other running copies independent of the
// machine.
TEST_F(SmallSettingsDialogsTest, FactorySettingsTestCopyAndRefusal)
{
    TFactSettingsForm form;
    std::vector<std::string> started;
    form.startProgram = [&started](const std::vector<std::string>& arguments) {
        started = arguments;
        return true;
    };
    form.otherInstancesRunning = [] { return true; };
    form.TestCopyBtn().click();
    EXPECT_EQ(started, (std::vector<std::string> { "-dls", "-dss" }));
    form.SwitchBtn().click();
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text, "Please close other running instances of Velmoria.");
    // A modal result of 0 means the dialog has not been closed: the refusal leaves it open for
    // another try.
    EXPECT_EQ(form.ModalResult(), 0);
    form.otherInstancesRunning = [] { return false; };
    // With no other copy running the switch gets as far as its question. Answering No must leave
    // the dialog open and no restart scheduled, which matters because a scheduled restart would
    // outlive this test.
    messages.defaultAnswer = { mrNo, false };
    form.SwitchBtn().click();
    EXPECT_EQ(form.ModalResult(), 0);
    EXPECT_FALSE(IsRestartScheduled());
}

// The circle button and the size field follow the indicator box in both directions, and the
// Default button follows whether the options differ from a default record.
TEST_F(SmallSettingsDialogsTest, TextCursorOptions)
{
    TCaretOptForm2 form(TCaretRecord {});
    EXPECT_FALSE(form.DefaultBtn().isEnabled());
    form.IndicatorBox().setChecked(true);
    EXPECT_TRUE(form.CircleBtn().isEnabled());
    EXPECT_TRUE(form.SizeEdit().isEnabled());
    form.IndicatorBox().setChecked(false);
    EXPECT_FALSE(form.CircleBtn().isEnabled());
    EXPECT_FALSE(form.SizeEdit().isEnabled());
    form.SetColor(0, 0xFFFFFF);
    EXPECT_EQ(form.Options().color, 0) << "white stands for the automatic colour";
    form.ThicknessBox().setCurrentIndex(3);
    EXPECT_EQ(form.Options().thickness, 3);
    EXPECT_TRUE(form.DefaultBtn().isEnabled());
    form.DefaultBtn().click();
    // Comparing whole records checks that the default button resets everything, not just the
    // thickness changed last.
    EXPECT_EQ(form.Options(), TCaretRecord {});
}

// The wizard acts on the running program at once; Cancel puts the colours, the rulers, the bars and
// the options back and saves nothing, Finish keeps them in the settings file the next start reads.
TEST_F(SmallSettingsDialogsTest, QuickPersonalizationCancelRestoresFinishKeeps)
{
    const std::unique_ptr<IToolbarManager> toolbars = shell->CreateToolbarManager();
    toolbars->ApplyLayout();
    OpenText("Personal.rtf", "{\\rtf1\\ansi Text\\par}");
    TConfigMan& cm = GetConfigMan();
    TCommandManager& commands = *GetCommandManager();
    const int32_t flagsDOff = cm.General().flagsDOff;
    const auto rulers = cm.toolStateNormal;
    const int boardBefore = commands.GetCommandState(cmControlBoard);
    const int docBarBefore = commands.GetCommandState(cmDocumentBar);
    const int classicBefore = commands.GetCommandState(cmMainClassicToolbars);
    cm.LoadSave().autoSave = 3; // the settings are saved as they change
    const fs::path settings = GetSettingsFileName(kSettingsFileName);
    // A missing settings file reads as an empty string, so a comparison also holds when there was
    // no file before and there is none afterwards.
    const auto bytes = [&settings] { return fs::exists(settings) ? ReadFileBytes(settings) : std::string(); };
    const std::string saved = bytes();
    messages.defaultAnswer = { mrYes, false };
    WhenShown<TPersonalizeForm2>([&](TPersonalizeForm2& form) {
        EXPECT_EQ(form.CurrentStep(), TPersonalizeForm2::psDocumentText);
        EXPECT_FALSE(form.BackBtn().isVisible());
        form.AnimationBox().setChecked(!form.AnimationBox().isChecked());
        form.NextBtn().click();
        EXPECT_EQ(form.CurrentStep(), TPersonalizeForm2::psToolbars);
        // Picks the toolbar style that is not in use, so the click is bound to change something:
        // with the classic bars on it takes the tool bands, otherwise the classic bars.
        const int style = classicBefore == 1 ? cmMainToolBands : cmMainClassicToolbars;
        ASSERT_NE(form.CommandButton(style), nullptr);
        form.CommandButton(style)->click();
        EXPECT_EQ(commands.GetCommandState(style), 1) << "the bars change at once";
        EXPECT_TRUE(form.CommandButton(style)->isChecked());
        while (form.CurrentStep() != TPersonalizeForm2::psControlBoard)
            form.NextBtn().click();
        form.CommandButton(cmControlBoard)->click();
        EXPECT_NE(commands.GetCommandState(cmControlBoard), boardBefore);
        // The Document Bar step lies two steps before the Control Board step, hence two clicks.
        // Going back must not undo what was already changed on the later step.
        form.BackBtn().click();
        form.BackBtn().click();
        EXPECT_EQ(form.CurrentStep(), TPersonalizeForm2::psDocumentBar);
        EXPECT_GE(dispatcher->OpenDocs().size(), 10u) << "the Document Bar has buttons to show";
        form.CommandButton(cmDocumentBar)->click();
        EXPECT_NE(commands.GetCommandState(cmDocumentBar), docBarBefore);
        while (form.CurrentStep() != TPersonalizeForm2::psColors)
            form.NextBtn().click();
        form.ColorModeBox().setCurrentIndex(cmiDark);
        EXPECT_EQ(GetConfigMan().colorScheme.currentMode, cmiDark);
        form.NextBtn().click();
        form.RulersBox().click();
        const auto& state = GetConfigMan().toolStateNormal;
        // The box counts as checked only when both ruler states are on; with one on and one off it
        // must not read as fully checked.
        EXPECT_EQ(form.RulersBox().checkState() == Qt::Checked, state[0] != 0 && state[1] != 0);
        form.CancelBtn().click();
    });
    Run(cmQuickPersonalization);
    EXPECT_EQ(cm.General().flagsDOff, flagsDOff);
    EXPECT_EQ(cm.colorScheme.currentMode, cmiLight);
    EXPECT_EQ(cm.toolStateNormal[0], rulers[0]);
    EXPECT_EQ(cm.toolStateNormal[1], rulers[1]);
    EXPECT_EQ(commands.GetCommandState(cmControlBoard), boardBefore);
    EXPECT_EQ(commands.GetCommandState(cmDocumentBar), docBarBefore);
    EXPECT_EQ(commands.GetCommandState(cmMainClassicToolbars), classicBefore);
    EXPECT_EQ(dispatcher->OpenDocs().size(), 1u) << "the documents opened for the Document Bar are closed";
    EXPECT_EQ(bytes(), saved) << "Cancel saves nothing";

    WhenShown<TPersonalizeForm2>([](TPersonalizeForm2& form) {
        form.AnimationBox().setChecked(!form.AnimationBox().isChecked());
        while (form.CurrentStep() != TPersonalizeForm2::psBackups)
            form.NextBtn().click();
        EXPECT_EQ(form.NextBtn().text(), QStringLiteral("&Finish"));
        form.NextBtn().click();
    });
    Run(cmQuickPersonalization);
    // The animation box is bit 13 of the flags, so a single toggle shows as an XOR with 8192,
    // whatever the bit was before.
    EXPECT_EQ(cm.General().flagsDOff, flagsDOff ^ (1 << 13));
    // The settings as the program reads them at its next start.
    cm.General().flagsDOff = flagsDOff;
    // The flag in memory has just been set back to its old value, so the flipped bit found after
    // loading can have come only from the settings file.
    LoadEarlySettings();
    cm.LoadAll();
    EXPECT_EQ(GetConfigMan().General().flagsDOff, flagsDOff ^ (1 << 13));
}

// The toolbar buttons step changes the bars of the style in use at once and Cancel puts them back;
// the document text step lists the spelling languages with the installed ones checked, and Finish
// asks before it removes an unchecked one and queues a checked one for download.
TEST_F(SmallSettingsDialogsTest, QuickPersonalizationButtonsAndSpellingLanguages)
{
    const std::unique_ptr<IToolbarManager> made = shell->CreateToolbarManager();
    made->ApplyLayout();
    TToolbarManager* toolbars = GetToolbarManager();
    ASSERT_NE(toolbars, nullptr);
    // The spellcheck manager and the download queue are global, so both are reset here and again
    // at the end; otherwise languages queued by one test would show up in another.
    SetSpellcheckManager(nullptr);
    ResetDictionaryDownloads();
    OpenText("Personal.rtf", "{\\rtf1\\ansi Text\\par}");
    std::vector<int32_t> installed;
    for (const auto& checker : SpellcheckManager().Checkers())
        if (checker->Ready())
            installed.push_back(checker->Language());
    ASSERT_FALSE(installed.empty()) << "the program ships spellcheckers";
    const TToolbarSettings before = toolbars->ActiveSettings();
    messages.defaultAnswer = { mrYes, false };
    WhenShown<TPersonalizeForm2>([&](TPersonalizeForm2& form) {
        // The steps run in this order and not by number: the wizard opens at 7, the document text,
        // and ends at 8, the backups. Two clicks on Next therefore go from 7 through 0 to 1, the
        // toolbar buttons.
        EXPECT_EQ(form.Steps(), (std::vector<int> { 7, 0, 1, 2, 3, 4, 5, 6, 8 }));
        ASSERT_FALSE(form.Picture().pixmap().isNull()) << "the side pane shows its picture";
        EXPECT_EQ(form.Picture().pixmap().width(), form.Picture().width());
        // The sample text of the first step is laid out in its document, ready to be painted.
        ASSERT_FALSE(form.DemoDocuments().empty());
        const TDoc& sample = *form.DemoDocuments().back();
        ASSERT_GT(sample.ParCount(), 0);
        EXPECT_FALSE(sample.ParAt(0)->Lines.empty()) << "the sample was left without lines";
        form.NextBtn().click();
        form.NextBtn().click();
        ASSERT_EQ(form.CurrentStep(), TPersonalizeForm2::psToolbarButtons);
        EXPECT_EQ(form.ButtonSizeGroup().checkedId(), before.ButtonSize);
        // In the spacing group id 0 is the compact spacing and id 1 the normal one, the reverse of
        // the flag's own 0 and 1.
        EXPECT_EQ(form.ButtonSpacingGroup().checkedId(), before.CompactSpacing ? 0 : 1);
        // Takes size 2, or size 0 when 2 is already in use, so that the click always changes the
        // size.
        const int larger = before.ButtonSize == 2 ? 0 : 2;
        form.ButtonSizeGroup().button(larger)->click();
        form.ButtonSpacingGroup().button(before.CompactSpacing ? 1 : 0)->click();
        EXPECT_EQ(toolbars->ActiveSettings().ButtonSize, larger) << "the bars change at once";
        EXPECT_EQ(toolbars->ActiveSettings().CompactSpacing, !before.CompactSpacing);
        form.CancelBtn().click();
    });
    Run(cmQuickPersonalization);
    EXPECT_EQ(toolbars->ActiveSettings().ButtonSize, before.ButtonSize);
    EXPECT_EQ(toolbars->ActiveSettings().CompactSpacing, before.CompactSpacing);

    const std::vector<int32_t> offered = DownloadableDictionaryLanguages();
    int32_t fetched = 0;
    int32_t dropped = 0;
    messages.defaultAnswer = { mrNo, false };
    WhenShown<TPersonalizeForm2>([&](TPersonalizeForm2& form) {
        QListWidget& list = form.SpellingList();
        EXPECT_GE(list.count(), int(offered.size()));
        for (int row = 0; row < list.count(); ++row) {
            QListWidgetItem& item = *list.item(row);
            const int32_t language = item.data(Qt::UserRole).toInt();
            const int index = DictionaryDownloadIndex(language);
            // A language counts as installed if a ready checker has its id, or if both share one
            // dictionary download. The index >= 0 test keeps two languages that have no download,
            // and so share a negative index, from matching each other.
            const bool has = std::ranges::any_of(installed, [&](int32_t l) {
                return l == language || (index >= 0 && DictionaryDownloadIndex(l) == index);
            });
            if (has) {
                EXPECT_EQ(item.checkState(), Qt::Checked) << item.text().toStdString();
            }
            // Unchecks the first installed language and checks the first one not installed; 0 in
            // dropped or fetched means none has been picked yet.
            if (has && !dropped) {
                dropped = language;
                item.setCheckState(Qt::Unchecked);
            } else if (!has && item.checkState() == Qt::Unchecked && !fetched) {
                fetched = language;
                item.setCheckState(Qt::Checked);
            }
        }
        while (form.CurrentStep() != TPersonalizeForm2::psBackups)
            form.NextBtn().click();
        form.NextBtn().click();
    });
    Run(cmQuickPersonalization);
    // Both must have been found in the list, or the checks below would look for language 0.
    ASSERT_NE(fetched, 0);
    ASSERT_NE(dropped, 0);
    EXPECT_NE(std::ranges::find(DictionaryDownloadQueue(), fetched), DictionaryDownloadQueue().end())
        << "a checked language without a spellchecker is offered for download";
    // rfind with position 0 tests whether the text begins with these words. The whole record is
    // searched, as the question need not be the last message shown.
    const auto asked = std::ranges::find_if(messages.shown, [](const auto& m) {
        return m.text.rfind("Are you sure that you want to remove the following spellchecker(s)", 0) == 0;
    });
    ASSERT_NE(asked, messages.shown.end());
    EXPECT_NE(asked->text.find(GetLanguageName(dropped)), std::string::npos);
    EXPECT_TRUE(SpellcheckManager().HasSpellchecker(dropped)) << "No keeps the spellchecker";
    ResetDictionaryDownloads();
    SetSpellcheckManager(nullptr);
}

// The backup options the wizard's last step opens are kept while it runs: Cancel puts them back and
// leaves the settings file as it was, although the backup dialog itself was confirmed.
TEST_F(SmallSettingsDialogsTest, QuickPersonalizationCancelAlsoUndoesItsBackupOptions)
{
    OpenText("Personal.rtf", "{\\rtf1\\ansi Text\\par}");
    TConfigMan& cm = GetConfigMan();
    cm.LoadSave().autoSave = 3; // the settings are saved as they change
    const int32_t maxFiles = cm.LoadSave().backupMaxFiles;
    const fs::path settings = GetSettingsFileName(kSettingsFileName);
    const auto bytes = [&settings] { return fs::exists(settings) ? ReadFileBytes(settings) : std::string(); };
    const std::string saved = bytes();
    messages.defaultAnswer = { mrYes, false };
    bool customized = false;
    WhenShown<TPersonalizeForm2>([&](TPersonalizeForm2& form) {
        while (form.CurrentStep() != TPersonalizeForm2::psBackups)
            form.NextBtn().click();
        QPushButton* customize = nullptr;
        // The button is found by its caption, and the visibility test rules out buttons of the
        // same caption on steps that are not showing.
        for (QPushButton* button : form.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("&Customize...") && button->isVisible())
                customize = button;
        ASSERT_NE(customize, nullptr);
        WhenShown<TBackupFilesForm>([&](TBackupFilesForm& backups) {
            // Moves to entry 1 from entry 0 and to entry 0 from any other, so the choice does
            // change. The signal is emitted by hand because Qt sends activated only for a user's
            // action, not for setCurrentIndex.
            backups.CountBox().setCurrentIndex(backups.CountBox().currentIndex() == 0 ? 1 : 0);
            Q_EMIT backups.CountBox().activated(backups.CountBox().currentIndex());
            backups.DlgButtons().Button(dbkOK)->click();
            customized = true;
        });
        customize->click();
        EXPECT_TRUE(customized);
        EXPECT_NE(GetConfigMan().LoadSave().backupMaxFiles, maxFiles) << "the choice shows at once";
        // autoSave is set to save every change, yet the file must stay as it was while the wizard
        // runs, or Cancel would come too late for it.
        EXPECT_EQ(bytes(), saved) << "the wizard wrote the settings before it ended";
        form.CancelBtn().click();
    });
    Run(cmQuickPersonalization);
    EXPECT_TRUE(customized);
    EXPECT_EQ(cm.LoadSave().backupMaxFiles, maxFiles);
    // The saving mode itself must also come out unchanged, so that later changes are saved as
    // before.
    EXPECT_EQ(cm.LoadSave().autoSave, 3);
    EXPECT_EQ(bytes(), saved);
}

// Backup Files: lowering the limit leaves the newest copies; toggling sub-folders and Delete Backup
// Files remove only the program's copies; a folder that holds other files is refused.
TEST_F(SmallSettingsDialogsTest, BackupFilesRemoveOnlyCopies)
{
    TLoadSaveOptions& live = GetConfigMan().LoadSave();
    live.backupFolder = temp / "Backup";
    fs::create_directories(live.backupFolder);
    // Each file holds its own name as its text. The stream is a temporary, so the file is written
    // and closed by the end of the statement.
    auto put = [&](const std::string& name) { std::ofstream(live.backupFolder / name) << name; };
    for (const char* stamp :
        { "24-03-01 1000", "24-03-02 1000", "24-03-03 1000", "24-03-04 1000", "24-03-05 1430" })
        put(std::string("essay ") + stamp + ".rtf");
    put("letter 24-03-05 1430.rtf");
    put("notes.txt"); // not a copy
    TLoadSaveOptions options = live;
    options.backupMaxFiles = 5; // 10 copies
    messages.defaultAnswer = { mrYes, false };
    TBackupFilesForm form(options);
    form.DaysEdit().SetValue(30);
    EXPECT_EQ(form.DaysEdit().text(), QStringLiteral("30"));
    // The limit is an index into the list of counts: entry 5 is 10 copies and entry 2 is 3. Of the
    // five essay copies those of 3, 4 and 5 March stay and the two older ones go. The limit
    // applies to each document apart, so the single letter copy is kept.
    form.CountBox().setCurrentIndex(2); // 3 copies
    EXPECT_EQ(form.Options().backupMaxFiles, 2);
    EXPECT_FALSE(fs::exists(live.backupFolder / "essay 24-03-02 1000.rtf"));
    EXPECT_TRUE(fs::exists(live.backupFolder / "essay 24-03-03 1000.rtf"));
    EXPECT_TRUE(fs::exists(live.backupFolder / "essay 24-03-05 1430.rtf"));

    TDelBackupFilesForm remove(live.backupFolder);
    // Copies are grouped by the document they belong to: the three essay copies left and the one
    // letter copy make two entries, and notes.txt makes none.
    ASSERT_EQ(remove.Documents().count(), 2);
    remove.DeleteBtn().click();
    EXPECT_EQ(messages.shown.back().text, "Please specify documents whose backup files you want to delete.");
    remove.Documents().item(0)->setCheckState(Qt::Checked); // essay.rtf
    remove.DeleteBtn().click();
    EXPECT_EQ(remove.ModalResult(), 1);
    EXPECT_FALSE(fs::exists(live.backupFolder / "essay 24-03-05 1430.rtf"));
    EXPECT_TRUE(fs::exists(live.backupFolder / "letter 24-03-05 1430.rtf"));

    // Toggling the box, with Yes as the answer, removes the copies still in the folder. The letter
    // copy is the last one there, which leaves just notes.txt.
    form.SubfoldersBox().setChecked(!form.SubfoldersBox().isChecked());
    EXPECT_FALSE(fs::exists(live.backupFolder / "letter 24-03-05 1430.rtf"));
    EXPECT_TRUE(fs::exists(live.backupFolder / "notes.txt")) << "only copies are removed";

    const fs::path other = temp / "Other";
    fs::create_directories(other);
    std::ofstream(other / "thesis.rtf") << "mine";
    // thesis.rtf has no date stamp in its name, so it isn't a copy and its folder is refused,
    // leaving the live folder as it was. A folder the test never created is accepted next and
    // takes effect in the live settings at once.
    EXPECT_FALSE(form.ChooseFolder(other));
    EXPECT_EQ(live.backupFolder, temp / "Backup");
    EXPECT_TRUE(form.ChooseFolder(temp / "Fresh"));
    EXPECT_EQ(live.backupFolder, temp / "Fresh");
}

} // namespace
} // namespace vel
