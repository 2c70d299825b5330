#include "ui/shell/Application.h"

#include "document/doc/Doc.h"
#include "services/MessageBox.h"
#include "services/SilentAbort.h"
#include "services/startup/ProgramTrace.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QThread>

namespace vel {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

namespace {

int CurrentLoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

} // namespace

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // The first event a loop delivers is the one whose end lets queued work run (events it sends
    // on are delivered inside it).
    const int loopLevel = CurrentLoopLevel();
    const bool outermost = delivering_.empty() || delivering_.back() != loopLevel;
    delivering_.push_back(loopLevel);
    bool handled = false;
    try {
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
