// Every toolbar button, every toolbar drop-down arrow and every main-menu item of the program's own
// main window, each used once on a document read from a file: none may answer that its feature is
// missing. The program's message boxes are recorded (the fixture's presenter), a dialog or pop-up a
// command opens is closed again, and a document the walk closes is opened again. Commands that leave
// the program (Exit) or start another one (mail, web pages, the updater, installing a copy) are not
// run; their enabling answer is still checked, so a command without a handler is caught there too.
#include "app/DocWindowFixture.h"
#include "commands/handlers/ForeignCommands.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "commands/names/CommandGroups.h"
#include "commands/toolbars/ToolbarTables.h"
#include "editing/selection/Selection.h"
#include "services/CommandIds.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CustomizeToolbarsForm.h"
#include "ui/commands/toolbars/ToolbarManager.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>

namespace vel {
namespace {

// What a refusal of a missing feature says.
const std::regex kRefusal("not part of this version|not built|not available in this version|cannot be "
                          "created yet|cannot be opened as "
                          "documents yet",
    std::regex::icase);

// Commands that end the program or hand the user to another program.
const std::set<int> kNotRun { cmExit, cmSendDocumentByEmail, cmSendDocumentByEmailZipped,
    cmSendAllDocumentsByEmail, cmSendAllDocumentsByEmailZipped, cmOpenContainingFolder, cmInstallCopy, cmHelp,
    cmHelpHotKeys, cmHelpTechnicalSupport, cmHomeSite, cmLatestNews, cmVelmoriaOnFacebook, cmVelmoriaOnX,
    cmVelmoriaOnYouTube, cmProductivityTips, cmCheckForUpdates };

constexpr const char* kWalkedRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 Walked text with a few words."
      "\\par\\pard Second paragraph of the walk.\\par}";

class NoRefusalWalkTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        // The program's clipboard and toolbar managers, as its start-up makes them.
        clipboard = shell->CreateClipboardManager();
        toolbars = std::make_unique<TToolbarManager>();
        toolbars->ApplyLayout();
        // Questions are declined: nothing is deleted, reset or overwritten on the walk's behalf.
        messages.defaultAnswer = { mrCancel, false };
        closer = new QTimer;
        closer->setInterval(30);
        QObject::connect(closer, &QTimer::timeout, [this] { CloseWhatOpened(); });
        closer->start();
        Reopen();
    }
    void TearDown() override
    {
        delete closer;
        // Windows the walk left open that work on the toolbars go before their manager does.
        for (TCustomizeToolbarsForm* customize : main->findChildren<TCustomizeToolbarsForm*>())
            delete customize;
        // The window's bars draw their buttons through the toolbar manager: the window goes first, as
        // at the program's end.
        ownedDispatcher.reset();
        window.reset();
        toolbars.reset();
        clipboard.reset();
        test::DocWindowTest::TearDown();
    }
    // A dialog or pop-up a command opened is closed as a user closes it (Escape).
    void CloseWhatOpened()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            closedTitles.push_back(modal->windowTitle().toStdString());
            // done() closes even a dialog whose own reject asks first.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QDialog::Rejected);
            else
                modal->close();
        }
    }
    // The walked document, open and active, with a word selected.
    void Reopen()
    {
        if (dispatcher->OpenDocCount() == 0 || !dispatcher->GetActiveDoc()) {
            OpenText("Walk.rtf", kWalkedRtf);
        }
        doc = dispatcher->GetActiveDoc();
        if (doc && !doc->IsReadOnly() && doc->ParCount() > 0)
            SelectInPar(*doc, 0, 0, 6, ssReplace);
        main->UpdateBarsNow();
        Settle();
    }
    // Whatever the program said while the action ran, and whether it refused the command as missing.
    void Check(const std::string& where, int id, const std::function<void()>& action)
    {
        messages.shown.clear();
        TCommandManager& commands = *GetCommandManager();
        // A command refused for another reason is one the user cannot use here either. The find
        // window's commands are its own (another fixture makes that window).
        const bool enabled = commands.IsCommandEnabled(id);
        if (!enabled && commands.LastReason() == kReasonNotAvailable
            && ForeignCommandOwner(id) != "find and replace window")
            refusals += where + " " + std::to_string(id) + ": refused, no handler\n";
        else if (enabled && action && !kNotRun.contains(id))
            action();
        Settle();
        for (const TMessageBoxRequest& shown : messages.shown)
            if (std::regex_search(shown.text, kRefusal))
                refusals += where + " " + std::to_string(id) + ": \"" + shown.text + "\"\n";
        ++walked;
        Reopen();
    }
    // The menu's items, each filled as it is when it opens.
    void WalkMenu(QMenu& menu, const std::string& path)
    {
        QMetaObject::invokeMethod(&menu, "aboutToShow");
        const QList<QAction*> actions = menu.actions();
        for (QAction* action : actions) {
            // Hidden items stand for lists that are empty now (recent documents, windows).
            if (action->isSeparator() || !action->isVisible())
                continue;
            const std::string caption = path + " > " + action->text().toStdString();
            if (QMenu* sub = action->menu()) {
                WalkMenu(*sub, caption);
                continue;
            }
            const int id = action->data().toInt();
            if (id <= 0)
                continue;
            QPointer<QAction> alive(action);
            Check(caption, id, [alive] {
                if (alive && alive->isEnabled())
                    alive->trigger();
            });
        }
    }
    std::unique_ptr<IClipboardManager> clipboard;
    std::unique_ptr<TToolbarManager> toolbars;
    QTimer* closer = nullptr;
    std::string refusals;
    std::vector<std::string> closedTitles;
    int walked = 0;
};

TEST_F(NoRefusalWalkTest, NoButtonArrowOrMenuItemSaysItsFeatureIsMissing)
{
    // The buttons and arrows the bars show, found again by name before each click: a command may
    // rebuild the bars.
    std::vector<std::pair<QString, int>> buttons;
    for (TCommandBarButton* button : main->findChildren<TCommandBarButton*>())
        if (!button->IsSeparator() && button->Id() > 0)
            buttons.emplace_back(button->objectName(), button->Id());
    ASSERT_GT(buttons.size(), 40u);
    for (const auto& [name, id] : buttons) {
        Check("toolbar " + name.toStdString(), id, [this, name = name] {
            auto* button = main->findChild<TCommandBarButton*>(name);
            // A bar that is not shown (a context toolbar) offers nothing to click.
            if (button && button->isVisible() && button->isEnabled())
                button->Click();
        });
    }
    // The commands the toolbars can carry (the Customize Toolbars dialog offers them all), shown or not.
    for (int group = 0; group < kCommandGroupCount; ++group)
        for (const int id : CommandGroup(group))
            if (id > 0 && id < 150000)
                Check("toolbar group " + std::to_string(group), id, nullptr);
    const int afterToolbars = walked;
    for (QAction* top : main->menuBar()->actions())
        if (QMenu* menu = top->menu())
            WalkMenu(*menu, top->text().toStdString());
    EXPECT_GT(walked - afterToolbars, 150);
    EXPECT_EQ(refusals, "");
}

// Convert Between Keyboard Layouts sits on no menu and no key of its own: the user gives it a key in
// the Hot Keys dialog (its Edit category) or places its button; the key given opens its dialog.
TEST_F(NoRefusalWalkTest, TheKeyboardLayoutsDialogOpensFromTheKeyTheUserGivesIt)
{
    EXPECT_NE(
        std::ranges::find(CommandGroup(1), int(cmConvertTextBetweenKeyboardLayouts)), CommandGroup(1).end());
    const QByteArray before = qgetenv("XKB_DEFAULT_LAYOUT");
    qputenv("XKB_DEFAULT_LAYOUT", "us,ru");
    THotKeyManager& keys = *GetHotKeyManager();
    const THotKey key = MakeHotKey(ssCtrl | ssAlt | ssShift, vkA + ('L' - 'A'));
    ASSERT_LT(keys.FindCommand(key), 0) << "the test's key is taken";
    keys.SetCommandHotKeys(cmConvertTextBetweenKeyboardLayouts, { key });
    form = DocFormOf(*dispatcher->GetActiveDoc());
    ASSERT_NE(form, nullptr);
    form->View().setFocus();
    closedTitles.clear();
    QTest::keyClick(&form->View(), Qt::Key_L, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    Settle();
    keys.SetCommandHotKeys(cmConvertTextBetweenKeyboardLayouts, {});
    if (before.isNull())
        qunsetenv("XKB_DEFAULT_LAYOUT");
    else
        qputenv("XKB_DEFAULT_LAYOUT", before);
    EXPECT_EQ(closedTitles, std::vector<std::string> { "Convert Between Keyboard Layouts" });
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace vel
