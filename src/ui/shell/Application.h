// The program's application object: it delivers every event, and an exception that escapes an event
// handler reaches the main window's error handler there instead of ending the program.
#pragma once

#include <QApplication>

#include <functional>
#include <memory>
#include <vector>

namespace vel {

class TTypeAhead;

class TApplication final : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `work` once the event being delivered now, and every event it sent on, has been handled
    // (at once when no event is being delivered). A paint handler uses it to act after the whole
    // window has been painted and its pixels handed to the display, not halfway through. An event
    // delivered by a dialog's own loop counts from that loop: the work does not wait for the dialog.
    static void WhenEventHandled(std::function<void()> work);

private:
    void RunAfterEventWork(int loopLevel);

    struct TAfterEvent {
        int loopLevel = 0;
        std::function<void()> work;
    };
    // The event loop level of each event being delivered, outermost first.
    std::vector<int> delivering_;
    std::vector<TAfterEvent> afterEvent_;
    // Keeps the keys typed ahead of a dialog (ui/shell/TypeAhead.h).
    std::unique_ptr<TTypeAhead> typeAhead_;
};

} // namespace vel
