// The program's application object: it delivers every event, and an exception that escapes an event
// handler reaches the main window's error handler there instead of ending the program.
#pragma once

#include <QApplication>

#include <functional>
#include <vector>

namespace vel {

class TApplication final : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `work` once the event being delivered now, and every event it sent on, has been handled
    // (at once when no event is being delivered). A paint handler uses it to act after the whole
    // window has been painted and its pixels handed to the display, not halfway through.
    static void WhenEventHandled(std::function<void()> work);

private:
    void RunAfterEventWork();

    int depth_ = 0;
    std::vector<std::function<void()>> afterEvent_;
};

} // namespace vel
