// The program's application object: it delivers every event, and an exception that escapes an event
// handler reaches the main window's error handler there instead of ending the program.
#pragma once

#include <QApplication>

namespace vel {

class TApplication final : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vel
