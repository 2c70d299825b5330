// Every dialog the program's menus open ("..." items of every built-in menu, and the ones keys open),
// opened by its command in the program's own main window with a document from a file, and the dialogs
// these open in turn from their own buttons ("..." captions, picture buttons such as the address
// books of Envelopes), at their default size, in the light mode and in the dark mode: no label or button
// shows its text cut, no label shows an access-key mark as a literal "&", every dialog draws itself (its
// picture is not one colour), and in the dark mode its face is dark.
#include "app/DocWindowFixture.h"
#include "commands/manager/CommandManager.h"
#include "commands/menus/Menu.h"
#include "commands/menus/MenuUpdate.h"
#include "document/colors/ColorModes.h"
#include "editing/selection/Selection.h"
#include "formats/addressbook/AddressBook.h"
#include "services/CommandIds.h"
#include "services/help/HelpPages.h"
#include "services/settings/ConfigMan.h"
#include "support/WaitUntil.h"
#include "ui/formats/addressbook/AddressBookForms.h"
#include "ui/formats/export/print/PrintForm.h"
#include "ui/services/MessageDlgForm.h"
#include "ui/widgets/FormEx.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>

namespace vel {
namespace {

// Items that leave the program when they run, whose dialog would only be closed again.
const std::map<int, const char*>& NotWalked()
{
    static const std::map<int, const char*> table {
        { cmCheckForUpdates, "asks the update server over the network" },
        { cmSendDocumentByEmail, "hands the document to the desktop's mail program" },
        { cmSendDocumentByEmailZipped, "hands the document to the desktop's mail program" },
        { cmSendAllDocumentsByEmail, "hands the documents to the desktop's mail program" },
        { cmSendAllDocumentsByEmailZipped, "hands the documents to the desktop's mail program" },
    };
    return table;
}

void CollectDialogCommands(const TMenuItem& item, std::set<int>& ids)
{
    const bool opensDialog = item.caption.size() > 3 && item.caption.ends_with("...");
    if (opensDialog && item.click == TMenuClick::Command && item.tag > 0 && item.tag < 200000)
        ids.insert(item.tag);
    for (const auto& child : item.items)
        CollectDialogCommands(*child, ids);
}

// The text a control shows: without its access-key marks.
QString Shown(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

bool LiteralAccessKey(const QLabel& label)
{
    if (label.buddy() || label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text())))
        return false;
    const QString text = label.text();
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text[i] == QLatin1Char('&')
            && (text[i + 1] == QLatin1Char('&') || text[i + 1].isLetterOrNumber()))
            return true;
    return false;
}

// What is wrong with the window as it shows now; empty when nothing.
std::string Faults(QWidget& window, bool dark)
{
    std::string faults;
    auto fault = [&](const QWidget& w, const QString& text, const char* what) {
        faults += std::string("  ") + what + ": \"" + text.toStdString() + "\" ("
            + w.metaObject()->className() + " " + std::to_string(w.width()) + " wide)\n";
    };
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->window() != &window)
            continue;
        if (LiteralAccessKey(*label))
            fault(*label, label->text(), "literal &");
        if (label->wordWrap() || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            continue;
        const QString shown = label->buddy() ? Shown(label->text()) : label->text();
        int widest = 0;
        for (const QString& line : shown.split(QLatin1Char('\n')))
            widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
        if (widest > label->contentsRect().width() - 2 * label->margin() - label->indent() * 0)
            fault(*label, label->text(), "cut label");
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty() || button->window() != &window)
            continue;
        if (!qobject_cast<QPushButton*>(button) && !qobject_cast<QCheckBox*>(button)
            && !qobject_cast<QRadioButton*>(button))
            continue;
        if (auto* push = qobject_cast<QPushButton*>(button)) {
            // The text within the button's margins (the style's smallest width for a button with a
            // text is a look, not a need).
            const int margin = push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
            const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
            int text = 0;
            for (const QString& line : Shown(push->text()).split(QLatin1Char('\n')))
                text = std::max(text, push->fontMetrics().horizontalAdvance(line));
            if (text + icon + margin > push->contentsRect().width())
                fault(*button, button->text(), "cut button");
            continue;
        }
        // A check box or radio button: its own measure of its indicator and text.
        if (button->sizeHint().width() > button->width() + 1)
            fault(*button, button->text(), "cut button");
    }
    const QImage picture = window.grab().toImage();
    bool uniform = !picture.isNull();
    long long lightness = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) {
            const QRgb pixel = picture.pixel(x, y);
            uniform = uniform && pixel == picture.pixel(0, 0);
            lightness += qGray(pixel);
        }
    if (uniform)
        faults += "  not drawn: one colour\n";
    const long long samples
        = std::max(1LL, (long long)((picture.width() + 1) / 2) * ((picture.height() + 1) / 2));
    if (dark && lightness / samples > 128)
        faults += "  light in the dark mode (mean grey " + std::to_string(lightness / samples) + ")\n";
    return faults;
}

// The controls a dialog's help page describes ("<dt>" terms of its lists, "A / B" for several) that
// the dialog does not have: a term is found when a text of the dialog (its title, a label, a button
// or its hint, a group's title, a tab, an item of a list) holds it, access-key marks, colons and
// dots aside.
std::string HelpFaults(QWidget& window)
{
    const auto* form = dynamic_cast<const TFormEx*>(&window);
    const uint32_t topic = form ? form->HelpTopic() : 0;
    if (topic == 0)
        return {};
    const std::string page = HelpPageForTopic(topic);
    const fs::path file = DefaultHelpRoot() / "en" / page.substr(0, page.find('#'));
    std::ifstream in(file);
    const std::string html((std::istreambuf_iterator<char>(in)), {});
    if (html.empty())
        return "  help topic " + std::to_string(topic) + ": no page " + file.string() + "\n";
    const auto normal = [](QString text) {
        text.remove(QLatin1Char('&'));
        text.replace(QStringLiteral("..."), QString());
        text.replace(QChar(0x2026), QString());
        text.remove(QLatin1Char(':'));
        return text.simplified().toLower();
    };
    QStringList shown { normal(window.windowTitle()) };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(w))
            shown << normal(label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            shown << normal(button->text()) << normal(button->toolTip());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            shown << normal(group->title());
        else if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                shown << normal(tabs->tabText(i));
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                shown << normal(combo->itemText(i));
        else if (auto* list = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < list->count(); ++i)
                shown << normal(list->item(i)->text());
        if (!w->accessibleName().isEmpty())
            shown << normal(w->accessibleName());
    }
    const QString all = shown.join(QLatin1Char('\n'));
    std::string faults;
    const QRegularExpression term(QStringLiteral("<dt>(.*?)</dt>"));
    for (auto it = term.globalMatch(QString::fromStdString(html)); it.hasNext();) {
        QString text = it.next().captured(1);
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        for (const QString& part : text.split(QStringLiteral(" / ")))
            if (!all.contains(normal(part)))
                faults += "  " + page + " describes \"" + part.toStdString() + "\", which is not there\n";
    }
    return faults;
}

class DialogWalkTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        // Questions a dialog asks as it closes are answered No.
        messages.defaultAnswer = { mrNo, false };
        // An address book, so that the address buttons of Envelopes open the chooser, not a question.
        std::error_code error;
        ASSERT_TRUE(SaveAddressBook(AddressBookFolder() / "Walk.txt",
            { { u"Ann Able", u"Ann Able\r\n12 Long Road\r\nSpringfield" } }, error));
    }

    // Runs the command; each window it opens (modal ones while they are up, the others once it
    // returns) is looked at, walked into (the dialogs its own buttons open, three levels deep) and
    // closed. The windows and their faults.
    std::string Walk(int id, bool dark, int& windows, bool help = false)
    {
        TWalk walk { dark, windows, {}, {}, help };
        Explore(
            walk, [id] { GetCommandManager()->Execute(id); }, "", kNestedLevels);
        return walk.report;
    }

private:
    static constexpr int kNestedLevels = 3;
    struct TWalk {
        bool dark;
        int& windows;
        std::set<QWidget*> seen;
        std::string report;
        bool help = false; // the help page instead of the look
    };

    // The toolkit's own standard dialogs (a file chooser behind "Browse...") are not the program's.
    static bool ToolkitDialog(const QWidget& w)
    {
        const QString name = QString::fromLatin1(w.metaObject()->className());
        return name.startsWith(QLatin1Char('Q')) && name != QStringLiteral("QDialog")
            && name != QStringLiteral("QWidget");
    }

    // The buttons of a window that open another one: a caption ending in "...", or a picture button
    // with a hint and no menu of its own (the address books beside an address).
    static std::vector<QPointer<QAbstractButton>> Openers(QWidget& window)
    {
        std::vector<QPointer<QAbstractButton>> openers;
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !button->isEnabled() || button->window() != &window)
                continue;
            const QString shown = Shown(button->text()).trimmed();
            bool opens = shown.size() > 3 && shown.endsWith(QStringLiteral("..."));
            if (auto* tool = qobject_cast<QToolButton*>(button))
                opens = opens
                    || (shown.isEmpty() && !tool->icon().isNull() && !tool->toolTip().isEmpty()
                        && !tool->menu() && tool->popupMode() != QToolButton::InstantPopup
                        && !tool->isCheckable());
            if (opens)
                openers.emplace_back(button);
        }
        return openers;
    }

    // Runs `action`; the windows it opens are looked at, their openers followed `levels` deep, and
    // closed. `path` names the windows the action was started from.
    void Explore(TWalk& walk, const std::function<void()>& action, const std::string& path, int levels)
    {
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before.insert(w);
        auto look = [&](QWidget& w) {
            if (!walk.seen.insert(&w).second)
                return false;
            if (ToolkitDialog(w))
                return true;
            ++walk.windows;
            const std::string faults = walk.help ? HelpFaults(w) : Faults(w, walk.dark);
            if (!faults.empty())
                walk.report += path + w.windowTitle().toStdString() + " (" + w.metaObject()->className()
                    + ")\n" + faults;
            return true;
        };
        // Each new window is looked at once it shows, walked into and closed: a modal one from inside
        // its own loop, the others (a wizard running a loop of its own, a tool window) alike.
        bool busy = false;
        auto closeNew = [&] {
            if (busy)
                return;
            busy = true;
            // A menu a button dropped down is closed first: it holds the input while it is up.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            QWidget* modal = QApplication::activeModalWidget();
            std::vector<QPointer<QWidget>> shown;
            if (modal && modal->isVisible() && !before.contains(modal))
                shown.push_back(modal);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != modal && w->isVisible() && !before.contains(w)
                    && (w->windowFlags() & Qt::Popup) != Qt::Popup
                    && (w->windowFlags() & Qt::ToolTip) != Qt::ToolTip)
                    shown.push_back(w);
            for (const QPointer<QWidget>& w : shown) {
                // Closing one window may have taken another with it.
                if (!w || !w->isVisible())
                    continue;
                const bool first = look(*w);
                if (first && levels > 0 && !ToolkitDialog(*w))
                    for (const QPointer<QAbstractButton>& opener : Openers(*w))
                        if (w && w->isVisible() && opener && opener->isVisible() && opener->isEnabled())
                            Explore(
                                walk,
                                [opener] {
                                    if (opener)
                                        opener->click();
                                },
                                path + w->windowTitle().toStdString() + " > ", levels - 1);
                if (!w || !w->isVisible())
                    continue;
                if (auto* dialog = qobject_cast<QDialog*>(w.data())) {
                    dialog->reject();
                    // A dialog that asks before it cancels (answered No here) still closes.
                    if (dialog->isVisible())
                        dialog->done(QDialog::Rejected);
                }
                if (w && w->isVisible())
                    w->close();
            }
            busy = false;
        };
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, closeNew);
        closer.start();
        action();
        closer.stop();
        Settle();
        closeNew();
        Settle();
    }
};

TEST_F(DialogWalkTest, EveryMenuDialogShowsItsTextsWholeWithoutLiteralMarksInLightAndDark)
{
    OpenText("Walk.rtf",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}} Walked text of a "
        "dialog walk.\\par Second paragraph.\\par}");
    // Besides the menus' dialogs: those that keys and the side panels open.
    std::set<int> ids { cmNewIndexEntry };
    for (const std::string& name : BuiltInMenuNames()) {
        TMenu menu;
        if (LoadMenu(menu, name))
            CollectDialogCommands(menu.root, ids);
    }
    TCommandManager& commands = *GetCommandManager();
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark mode" : "light mode");
        TColorSchemeOptions& options = GetConfigMan().colorScheme;
        ChooseColorMode(options, dark ? cmiDark : cmiLight, false, false);
        ApplyColorMode();
        Settle();
        std::string report;
        int windows = 0;
        for (const int id : ids) {
            if (NotWalked().contains(id))
                continue;
            // A word selected, as most formatting dialogs want one.
            doc->Caret = { 0, 0, 0, 0 };
            if (!commands.IsCommandEnabled(id))
                continue;
            const std::string faults = Walk(id, dark, windows);
            if (!faults.empty())
                report += std::to_string(id) + " " + commands.GetCommandName(id) + ": " + faults;
            // A dialog may have closed the document; the walk goes on with one.
            if (!dispatcher->GetActiveDoc())
                OpenText("Walk2.rtf", "{\\rtf1\\ansi Walked again.\\par}");
            doc = dispatcher->GetActiveDoc();
        }
        EXPECT_GT(windows, 40) << "the walk opened hardly any dialog";
        EXPECT_EQ(report, "");
    }
    ChooseColorMode(GetConfigMan().colorScheme, cmiLight, false, false);
    ApplyColorMode();
}

// The control a window should open on: the first in its Tab order that takes a value (not a push
// button), the chosen one of a group of options; null when it has none.
QWidget* FirstInputOf(QWidget& window)
{
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        if (w->window() != &window || !w->isVisible() || !w->isEnabled() || w->focusProxy()
            || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || qobject_cast<QPushButton*>(w)
            || qobject_cast<QToolButton*>(w) || qobject_cast<QTabBar*>(w))
            continue;
        if (auto* option = qobject_cast<QRadioButton*>(w); option && !option->isChecked())
            for (QRadioButton* other :
                option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                if (other->isChecked() && other->isVisible() && other->isEnabled())
                    return other;
        return w;
    }
    return nullptr;
}

std::string Describe(const QWidget* w)
{
    if (!w)
        return "nothing";
    std::string text = w->metaObject()->className();
    if (auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
        text += " \"" + Shown(button->text()).toStdString() + "\"";
    if (!w->objectName().isEmpty())
        text += " (" + w->objectName().toStdString() + ")";
    return text;
}

// Windows whose Return is not pressed, with the reason: what their default does reaches beyond
// the test's folders.
const std::map<int, const char*>& NotConfirmed()
{
    static const std::map<int, const char*> table {
        { cmInstallCopy, "copies the program to a folder outside the test's own" },
        { cmBatchConversion, "converts the files of folders the user names; with none named it stays" },
        { cmFactorySettings, "starts the program anew with its factory settings" },
    };
    return table;
}

// Windows the keys walk leaves out until mended.
const std::map<int, const char*>& NotKeyWalked()
{
    static const std::map<int, const char*> table {};
    return table;
}

// What the walk found and what is still to mend, by command: where Return keeps a window open (or
// it is right that it does, with the reason), where the keys do not come back, where a window opens
// off its first input control. Each entry must still show: one that is mended leaves the table.
struct TLeft {
    const char* what;
    const char* why;
};
const std::map<int, TLeft>& ReturnKeepsOpen()
{
    static const std::map<int, TLeft> table {
        { cmPaletteHotKey, { "Hot Key", "its key box takes Return as the key to assign" } },
        { cmEnvelopes,
            { "Envelopes",
                "with no envelope in the document it opens on the address box, where Return starts a new "
                "line" } },
        { cmSaveAllDocumentsAsZip,
            { "Save Document(s) As Zip",
                "it proposes the archive Save As Zip wrote a moment before: Return on the question whether "
                "to replace it answers No, and the chooser stays for another name" } },
        { cmThesaurus,
            { "Thesaurus", "Insert is off until the user moves to another word than the document's" } },
        { cmInsertHyperlink,
            { "Insert Hyperlink", "with no target typed, OK says the value cannot be blank and stays" } },
        { cmNewIndexEntry,
            { "Mark Index Entry", "with no word selected the entry is blank: Mark says so and stays" } },
    };
    return table;
}
const std::map<int, TLeft>& KeysNotBack()
{
    static const std::map<int, TLeft> table {};
    return table;
}
const std::map<int, TLeft>& OpensOffItsFirstInput()
{
    static const std::map<int, TLeft> table {
        { cmSpellcheck,
            { "opens on QLineEdit", "opens on the change-to box, where the user types the correction" } },
        { cmEnvelopes,
            { "opens on QPlainTextEdit",
                "with no envelope in the document the choice to print it is off and the address is what "
                "the user fills in" } },
        { cmShowZoomDialog,
            { "opens on vel::TUpDownEdit",
                "the percentage box comes first among its controls, before the sizes" } },
        { cmStyleDialog,
            { "opens on QTreeWidget",
                "the styles come first among its controls, the way they show after them" } },
    };
    return table;
}

bool ToolkitWindow(const QWidget& w)
{
    const QString name = QString::fromLatin1(w.metaObject()->className());
    return name.startsWith(QLatin1Char('Q')) && name != QStringLiteral("QDialog")
        && name != QStringLiteral("QWidget");
}

class DialogKeysTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        test::DocWindowTest::SetUp();
        // The program's own message boxes, answered by the keys as every other window.
        MessageBoxes().SetPresenter(&presenter);
    }
    void TearDown() override
    {
        MessageBoxes().SetPresenter(&messages);
        test::DocWindowTest::TearDown();
    }

    // The window that has the keyboard. A window that takes no focus never has it on a desktop (the
    // offscreen platform gives it all the same): then the main window has it.
    QWidget* KeyboardWidget() const
    {
        QWindow* keyboard = QGuiApplication::focusWindow();
        if (keyboard && (keyboard->flags() & Qt::WindowDoesNotAcceptFocus))
            keyboard = main->windowHandle();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (keyboard && w->windowHandle() == keyboard)
                return w;
        return nullptr;
    }

    // Runs the command and presses `key` in each window it opens, where the keyboard is, once the
    // window has it; then a letter, which must land in the active document at its caret. What went
    // wrong, window by window; `opened` counts the windows that took the key, `focusReport` the ones
    // that opened with the keyboard elsewhere than on their first input control.
    std::string Answer(int id, Qt::Key key, int& opened, std::string& focusReport)
    {
        std::set<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before.insert(w);
        std::string report;
        keyOnItsWay_ = false;
        std::vector<std::pair<QPointer<QWidget>, int>> pressed;
        auto isNew = [&before](QWidget* w) { return w && !before.contains(w) && w->isVisible(); };
        // Return answers a window that asks in turn as often as it asks.
        QElapsedTimer waiting;
        waiting.start();
        // A key may open a window of its own (a question as a dialog closes), whose loop this
        // timer answers too: the key is pressed from a timer of its own, so that the presser is not
        // held inside the key's delivery (a timer never fires again inside its own handler).
        auto press = [&] {
            if (keyOnItsWay_)
                return;
            QWidget* w = KeyboardWidget();
            QWidget* focus = QApplication::focusWidget();
            // The window manager's part: a modal window that shows while no window has the keyboard,
            // or while one it blocks has it, gets it (the offscreen platform activates a window as it
            // maps it, not as it shows again, and the main window's own changes of state may come
            // after). A question a window of the command asks in turn blocks that window too: until
            // the question has the keyboard, the window is not looked at again (it would seem to have
            // stayed after its key).
            if (QWidget* modal = QApplication::activeModalWidget(); isNew(modal) && w != modal) {
                modal->activateWindow();
                return;
            }
            // A window that holds the keyboard on itself (a prompt between two questions) is not
            // asked yet.
            if (isNew(w) && focus && focus != w && focus->window() == w) {
                waiting.restart();
                auto at = std::find_if(
                    pressed.begin(), pressed.end(), [w](const auto& p) { return p.first == w; });
                if (at == pressed.end()) {
                    at = pressed.insert(pressed.end(), { w, 0 });
                    ++opened;
                    // The file chooser opens on its name box, as the toolkit's does.
                    if (!ToolkitWindow(*w) && !qobject_cast<TMessageDlgForm*>(w)
                        && !qobject_cast<QFileDialog*>(w)) {
                        QWidget* first = FirstInputOf(*w);
                        auto* button = qobject_cast<QPushButton*>(focus);
                        const bool onFirst = first
                            ? focus == first || first->isAncestorOf(focus) || focus->isAncestorOf(first)
                            : !(button && !button->isDefault());
                        if (!onFirst)
                            focusReport += "  " + w->windowTitle().toStdString() + " ("
                                + w->metaObject()->className() + "): opens on " + Describe(focus)
                                + ", not on " + Describe(first) + "\n";
                    }
                }
                // A question a window asks as Escape closes it is answered with its default.
                const Qt::Key answer = at != pressed.begin() && key == Qt::Key_Escape ? Qt::Key_Return : key;
                const int times = answer == Qt::Key_Return ? 12 : 1;
                // A file chooser that saves is given a name, as Return there names the file.
                if (auto* files = qobject_cast<QFileDialog*>(w);
                    files && answer == Qt::Key_Return && files->acceptMode() == QFileDialog::AcceptSave)
                    if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                        name && name->text().isEmpty() && name->hasFocus())
                        QTest::keyClicks(name, QStringLiteral("walked"));
                if (at->second < times) {
                    ++at->second;
                    keyOnItsWay_ = true;
                    QTimer::singleShot(0, [this, window = QPointer<QWindow>(w->windowHandle()), answer] {
                        keyOnItsWay_ = false;
                        if (window)
                            QTest::keyClick(window, answer);
                    });
                    return;
                }
                {
                    // A file chooser with no file named stays, as Return there names none.
                    auto* files = qobject_cast<QFileDialog*>(w);
                    if (!files || files->acceptMode() == QFileDialog::AcceptSave)
                        report += "  " + w->windowTitle().toStdString() + " (" + w->metaObject()->className()
                            + ") stays open after " + std::to_string(times) + " x "
                            + (answer == Qt::Key_Return ? "Return" : "Escape") + " (on " + Describe(focus)
                            + ")\n";
                    keyOnItsWay_ = true;
                    QTimer::singleShot(0, [this, window = QPointer<QWidget>(w)] {
                        keyOnItsWay_ = false;
                        if (auto* dialog = qobject_cast<QDialog*>(window.data()))
                            dialog->done(QDialog::Rejected);
                        if (window && window->isVisible())
                            window->close();
                    });
                }
            } else if (QWidget* modal = QApplication::activeModalWidget();
                       isNew(modal) && waiting.elapsed() > test::kHangLimitMs) {
                // Never a hang: a window that never takes the keyboard is a fault, and closed.
                report += "  " + modal->windowTitle().toStdString() + " (" + modal->metaObject()->className()
                    + ") never took the keyboard (it is with " + Describe(focus) + ")\n";
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->done(QDialog::Rejected);
                waiting.restart();
            }
        };
        QTimer presser;
        presser.setInterval(5);
        QObject::connect(&presser, &QTimer::timeout, press);
        presser.start();
        GetCommandManager()->Execute(id);
        // Windows that stay after the command returned (the ones without a loop of their own) are
        // answered too, until no window of the command is left.
        const bool closed = test::WaitUntil([&] {
            if (QApplication::activeModalWidget())
                return false;
            for (QWidget* w : QApplication::topLevelWidgets())
                // A tool window's type shares its bits with a popup's: the type, not the bits.
                if (isNew(w) && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip
                    && !w->isHidden() && KeyboardWidget() == w)
                    return false;
            return true;
        });
        presser.stop();
        if (!closed)
            report += "  the command's windows did not close (the keyboard is with "
                + Describe(KeyboardWidget()) + ")\n";
        // A window that never took the keyboard (a tool window) is closed as the user would.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (isNew(w) && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                w->close();
        Settle();
        // The window manager's part: without one the offscreen platform leaves the keyboard nowhere
        // once the window that had it is gone.
        if (QWindow* keyboard = QGuiApplication::focusWindow(); !keyboard || !keyboard->isVisible())
            if (QWidget* owner
                = dispatcher->GetActiveDoc() ? DocFormOf(*dispatcher->GetActiveDoc())->window() : main)
                owner->activateWindow();
        if (!test::WaitUntil([] {
                QWindow* keyboard = QGuiApplication::focusWindow();
                return keyboard && keyboard->isVisible();
            }))
            return report + "  no window has the keyboard afterwards\n";
        TDoc* active = dispatcher->GetActiveDoc();
        // A command that closed the document leaves nothing to type into.
        if (!active)
            return report;
        QWidget* focus = QApplication::focusWidget();
        if (!active || !active->Form || !focus || focus != &DocFormOf(*active)->View()) {
            report += "  the keys go to " + Describe(focus) + ", not to the document\n";
            return report;
        }
        doc = active;
        form = DocFormOf(*doc);
        Deselect(*doc, 0);
        const TTextPos caret = doc->Caret;
        std::string expected = Text(caret.Par);
        expected.insert(std::min(expected.size(), size_t(caret.Offset)), "q");
        QTest::keyClick(QGuiApplication::focusWindow(), 'q');
        if (Text(caret.Par) != expected)
            report += "  the letter typed next did not land at the caret: \"" + Text(caret.Par) + "\"\n";
        else
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Z, Qt::ControlModifier);
        return report;
    }

    TQtMessageBoxPresenter presenter;
    // A key (or a close) is on its way to a window.
    bool keyOnItsWay_ = false;
};

// Every dialog the menus open ("..." items of every built-in menu), opened by its command with the
// keyboard in the document: it opens with the keyboard on its first input control, Escape closes it
// and Return does its default (answering each question of a dialog that asks in turn, and the
// message boxes that follow), and after either the next letter typed lands in the document at the
// caret.
TEST_F(DialogKeysTest, EveryMenuDialogOpensOnItsFirstInputAndGivesTheKeysBack)
{
    OpenText("Keys.rtf",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}} Walked text of a "
        "dialog walk.\\par Second paragraph teh end.\\par}");
    std::set<int> ids { cmNewIndexEntry };
    for (const std::string& name : BuiltInMenuNames()) {
        TMenu menu;
        if (LoadMenu(menu, name))
            CollectDialogCommands(menu.root, ids);
    }
    TCommandManager& commands = *GetCommandManager();
    std::string report;
    std::string focusReport;
    int opened = 0;
    // Whether a fault is in its table: then it is noted as still there, not reported.
    std::set<std::pair<int, std::string>> leftSeen;
    auto left = [&](const std::map<int, TLeft>& table, int id, const std::string& faults, const char* kind) {
        const auto at = table.find(id);
        if (at == table.end() || faults.find(at->second.what) == std::string::npos)
            return false;
        leftSeen.insert({ id, kind });
        return true;
    };
    for (const Qt::Key key : { Qt::Key_Escape, Qt::Key_Return }) {
        for (const int id : ids) {
            if (NotWalked().contains(id) || NotKeyWalked().contains(id)
                || (key == Qt::Key_Return && NotConfirmed().contains(id)))
                continue;
            TakeActive();
            // Left for a walk of its own: a document that has what the command needs (a table, a
            // picture, a list, a hyperlink, a selection).
            if (!commands.IsCommandEnabled(id))
                continue;
            std::string focus;
            const std::string faults = Answer(id, key, opened, focus);
            const bool known = left(KeysNotBack(), id, faults, "keys")
                || (key == Qt::Key_Return && left(ReturnKeepsOpen(), id, faults, "return"));
            if (!faults.empty() && !known)
                report += std::string(key == Qt::Key_Return ? "Return " : "Escape ") + std::to_string(id)
                    + " " + commands.GetCommandName(id) + ":\n" + faults;
            if (key == Qt::Key_Escape && !focus.empty() && !left(OpensOffItsFirstInput(), id, focus, "focus"))
                focusReport += std::to_string(id) + " " + commands.GetCommandName(id) + ":\n" + focus;
            if (!dispatcher->GetActiveDoc())
                OpenText("Keys2.rtf", "{\\rtf1\\ansi Walked again.\\par}");
        }
    }
    EXPECT_GT(opened, 80) << "the walk opened hardly any dialog";
    EXPECT_EQ(report, "");
    EXPECT_EQ(focusReport, "");
    // The tables stay true: what is mended leaves them.
    std::string mended;
    for (const auto& [table, kind] : { std::pair { &KeysNotBack(), "keys" },
             std::pair { &ReturnKeepsOpen(), "return" }, std::pair { &OpensOffItsFirstInput(), "focus" } })
        for (const auto& [id, entry] : *table)
            if (!leftSeen.contains({ id, kind }))
                mended += std::string(kind) + " " + std::to_string(id) + " " + commands.GetCommandName(id)
                    + "\n";
    EXPECT_EQ(mended, "") << "no longer found: the table keeps it for nothing";
}

// Each dialog's help page (its help button and F1) describes the controls the dialog has.
TEST_F(DialogWalkTest, EveryDialogsHelpPageDescribesItsOwnControls)
{
    OpenText("Walk.rtf",
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}} Walked text of a "
        "dialog walk.\\par Second paragraph.\\par}");
    std::set<int> ids { cmNewIndexEntry };
    for (const std::string& name : BuiltInMenuNames()) {
        TMenu menu;
        if (LoadMenu(menu, name))
            CollectDialogCommands(menu.root, ids);
    }
    TCommandManager& commands = *GetCommandManager();
    std::string report;
    int windows = 0;
    for (const int id : ids) {
        if (NotWalked().contains(id))
            continue;
        doc->Caret = { 0, 0, 0, 0 };
        if (!commands.IsCommandEnabled(id))
            continue;
        const std::string faults = Walk(id, false, windows, true);
        if (!faults.empty())
            report += std::to_string(id) + " " + commands.GetCommandName(id) + ": " + faults;
        if (!dispatcher->GetActiveDoc())
            OpenText("Walk2.rtf", "{\\rtf1\\ansi Walked again.\\par}");
        doc = dispatcher->GetActiveDoc();
    }
    EXPECT_GT(windows, 40) << "the walk opened hardly any dialog";
    EXPECT_EQ(report, "");
}

TEST_F(DialogWalkTest, TheTwoSidedPrintingWizardWrapsItsChoicesToAScreensWidth)
{
    // Its choices are sentences: on one line each they made the wizard wider than most screens.
    int width = 0;
    std::string faults = "not shown";
    QTimer::singleShot(0, [&] {
        QWidget* wizard = QApplication::activeModalWidget();
        if (!wizard)
            return;
        width = wizard->width();
        faults = Faults(*wizard, false);
        qobject_cast<QDialog*>(wizard)->reject();
    });
    TDuplexInfo info;
    RunTwoSidePrnOptDialog(info, "Office printer", main);
    EXPECT_GT(width, 200);
    EXPECT_LE(width, 760);
    EXPECT_EQ(faults, "");
}

TEST_F(DialogWalkTest, TheInstallItemHasItsKeyAndNamesTheKindItsDialogOffers)
{
    // This copy is not portable: the item offers a portable copy, as its dialog does, and Alt+T, I
    // reaches it.
    TMenu menu;
    ASSERT_TRUE(LoadMenu(menu, "MAIN"));
    PrepareMenu(*GetCommandManager(), menu);
    TMenuItem* item = FindMenuItemById(menu.root, cmInstallCopy);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption, "&Install as Portable...");
    EXPECT_EQ(AccessKeyOf(item->caption), U'I');
}

} // namespace
} // namespace vel
