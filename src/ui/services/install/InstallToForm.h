// The Install command's dialog. An installed copy makes a portable copy of itself in a chosen
// folder; a portable copy registers itself with the user's desktop (menu entry, icon, document
// types), which "-ui" undoes.
#pragma once

#include <atomic>

#include "ui/widgets/StdDlgForm.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace vel {

class TMainForm2;

class TInstallToForm2 final : public TStdDlgForm {
    Q_OBJECT
public:
    TInstallToForm2(bool portable, QWidget* parent);
    void DlgButtonClick(QObject* sender) override;
    QLineEdit& DestDirEdt() const { return *destDirEdt_; }
    int Page() const { return page_; }

protected:
    bool CloseQuery() override;

private:
    void ShowDestinationPage();
    bool InstallPortableCopy();
    bool RegisterWithDesktop();

    bool portable_;
    int page_ = 0;
    bool copying_ = false;
    // Set on the UI thread, read by the copying thread.
    std::atomic<bool> aborted_ = false;
    QLabel* introLbl_;
    QLabel* destLbl_;
    QLineEdit* destDirEdt_;
    QPushButton* browseBtn_;
    QLabel* psLbl_;
    QLabel* progressLbl_;
    QProgressBar* progressBar_;
};

} // namespace vel
