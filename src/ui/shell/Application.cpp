#include "ui/shell/Application.h"

#include "document/doc/Doc.h"
#include "services/MessageBox.h"
#include "services/SilentAbort.h"
#include "services/startup/ProgramTrace.h"
#include "ui/shell/ListSearch.h"
#include "ui/shell/TypeAhead.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QAbstractButton>
#include <QShortcutEvent>
#include <QThread>

namespace vel {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , typeAhead_(TTypeAhead::Start())
{
}

TApplication::~TApplication() = default;

namespace {

int CurrentLoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// A button's access key (Alt and its underlined letter) clicks it at once. The toolkit would show the
// button pressed for a tenth of a second first and click it only then: the keys a user types right
// after the access key (the page numbers after "Pa&ges:", Enter after ticking "&Bold") would reach the
// dialog before the click, and go to the wrong control or close the dialog without it. A key shared
// by several controls still only moves the focus, as the toolkit does.
bool ClickOnAccessKey(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::Shortcut)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(receiver);
    if (!button || static_cast<QShortcutEvent*>(event)->isAmbiguous() || !button->isEnabled())
        return false;
    if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus))
        button->setFocus(Qt::ShortcutFocusReason);
    button->click();
    return true;
}

} // namespace

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    if (typeAhead_ && typeAhead_->Take(receiver, event))
        return true;
    if (ClickOnAccessKey(receiver, event))
        return true;
    // The first event a loop delivers is the one whose end lets queued work run (events it sends
    // on are delivered inside it).
    const int loopLevel = CurrentLoopLevel();
    const bool outermost = delivering_.empty() || delivering_.back() != loopLevel;
    delivering_.push_back(loopLevel);
    bool handled = false;
    try {
        const TListSearchTiming searchTiming(receiver, event);
        handled = QApplication::notify(receiver, event);
    } catch (const ESilentAbort&) {
        // A quiet exit from some work: nothing to tell, and no document work runs any more.
        ResetGuardedWork();
    } catch (const std::exception& error) {
        Trace(std::string("error reached the loop: ") + error.what());
        if (TMainForm2* form = GetMainForm())
            form->HandleException(error.what());
        else
            ShowErrorBox(error.what());
    } catch (...) {
        delivering_.pop_back();
        throw;
    }
    delivering_.pop_back();
    if (outermost && !afterEvent_.empty())
        RunAfterEventWork(loopLevel);
    return handled;
}

void TApplication::RunAfterEventWork(int loopLevel)
{
    // The work queued in this loop (or in a loop that has ended since); work queued while it runs
    // waits for the next event, and none of it runs twice.
    std::vector<std::function<void()>> work;
    for (auto it = afterEvent_.begin(); it != afterEvent_.end();) {
        if (it->loopLevel >= loopLevel) {
            work.push_back(std::move(it->work));
            it = afterEvent_.erase(it);
        } else {
            ++it;
        }
    }
    for (std::function<void()>& step : work) {
        try {
            step();
        } catch (const std::exception& error) {
            Trace(std::string("error after an event: ") + error.what());
        }
    }
}

void TApplication::WhenEventHandled(std::function<void()> work)
{
    auto* app = qobject_cast<TApplication*>(QCoreApplication::instance());
    if (!app || app->delivering_.empty()) {
        work();
        return;
    }
    app->afterEvent_.push_back({ CurrentLoopLevel(), std::move(work) });
}

} // namespace vel
