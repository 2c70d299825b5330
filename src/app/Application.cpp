/*
 * Wraps Qt's event delivery so that a handler's ESilentAbort or std::exception stops in notify,
 * and lets handlers put off work until the outermost delivery ends. The count depth_ tells how
 * many deliveries are nested: WhenEventHandled queues work while it is above zero, and notify runs
 * the queue once it is back at zero.
 */
#include "app/Application.h"

#include "app/MainForm.h"
#include "document/doc/Doc.h"
#include "services/MessageBox.h"
#include "services/SilentAbort.h"
#include "services/startup/ProgramTrace.h"

namespace vel {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // The destructor lowers the count, so it stays right even when an exception leaves the catch
    // blocks below.
    struct TDepth {
        TApplication& app;
        explicit TDepth(TApplication& a)
            : app(a)
        {
            ++app.depth_;
        }
        ~TDepth() { --app.depth_; }
    };
    bool handled = false;
    {
        TDepth depth(*this);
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
        }
    }
    // An event sent from a handler takes the count 1, 2, 1, so its delivery leaves the queue to
    // the outer one.
    if (depth_ == 0 && !afterEvent_.empty())
        RunAfterEventWork();
    return handled;
}

void TApplication::RunAfterEventWork()
{
    // Work queued while this work runs waits for the next event; none of it runs twice.
    std::vector<std::function<void()>> work;
    work.swap(afterEvent_);
    for (std::function<void()>& step : work) {
        // Caught step by step, so one failure does not drop the steps after it.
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
    if (!app || app->depth_ == 0) {
        work();
        return;
    }
    app->afterEvent_.push_back(std::move(work));
}

} // namespace vel
