// The main window. Its menus, bars, status bar and document area come with the command manager and
// the document windows; until then it shows the program's name and the documents it was asked to
// open, which it cannot open yet.
#pragma once

#include "core/PendingManagers.h"
#include "core/ProgramShell.h"

#include <QMainWindow>

class QLabel;
class QListWidget;

namespace vel {

class TMainForm2 final : public QMainWindow, public IMainWindow {
    Q_OBJECT
public:
    TMainForm2();
    std::string_view ClassName() const override { return "TMainForm2"; }

    void SetCaption(std::string_view caption) override;
    void Show() override;
    void ShowMinimized() override;
    bool IsMinimized() const override;
    void Activate() override;
    void BringToFront() override;
    void Minimize() override;
    void UpdateBarsNow() override;
    void RequestUpdateBars() override;

    // Shows the files the document dispatcher was asked to open; activating one shows it in the file
    // manager.
    void ShowRequestedFiles(const std::vector<TPendingDocDispatcher::TRequest>& requests);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* notice_;
    QListWidget* requests_;
};

} // namespace vel
