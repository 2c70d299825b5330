/*
 * Runs a dialog that either registers a portable copy with the desktop or clones an installed copy
 * into a folder. The OK button drives both: in portable mode it registers at once, otherwise its
 * first press turns to the destination page and its second starts the copy. The copy runs on a
 * worker thread while a nested event loop keeps the dialog alive. The two threads meet through an
 * atomic progress count, an atomic abort flag and calls posted to the UI thread. Closing the
 * dialog during a copy only raises the abort flag; the copy routine itself then closes the dialog.
 */
#include "ui/services/install/InstallToForm.h"

#include "commands/manager/CommandManager.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "services/help/HelpPages.h"
#include "services/install/DesktopIntegration.h"
#include "services/install/PortableCopy.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsLocation.h"
#include "services/startup/ProcessEnvironment.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <thread>

namespace vel {

namespace {

constexpr uint32_t kHelpTopic = 232000;
constexpr const char* kPortableIntro
    = "A portable copy of Velmoria stores all its files (including the configuration files, document "
      "templates, "
      "spellcheck lexicons, etc) in the same home folder that can be freely moved from one location to "
      "another "
      "with the file manager.\n\n\nA portable copy can be created either on a removable drive (such as a USB "
      "memory stick) or a regular non-removable drive (a hard disk or a solid state drive).\n\n\nClick "
      "\"Next\" "
      "to proceed.";
constexpr const char* kDesktopIntro
    = "This portable copy of Velmoria can register itself with your desktop for your user account: a menu "
      "entry with its icon, and Velmoria as the application that opens RTF, Word, WRI and text documents and "
      "its own document types.\n\nStarting this copy with the switch \"-ui\" removes exactly what it "
      "added.\n\n\n"
      "Click \"Next\" to proceed.";
constexpr const char* kPortableNote
    = "All the settings and files of your non-portable copy of Velmoria will be copied to the specified "
      "folder. "
      "In effect, a portable clone of your current Velmoria copy will be created.\n\nNote that Velmoria "
      "files "
      "already present in the destination (if any) will be overwritten with the corresponding Velmoria files "
      "from your non-portable copy.";

fs::path ExecutablePath()
{
    // The path recorded for this process wins; Qt's own answer serves when none was recorded.
    const fs::path recorded = ProcessState().exePath;
    if (!recorded.empty())
        return recorded;
    return fs::path(QCoreApplication::applicationFilePath().toStdString());
}

// Gives an empty string when the resource cannot be opened, so registration goes on without icon
// data instead of stopping here.
std::string IconSvg()
{
    QFile icon(QStringLiteral(":/pictures/velmoria.svg"));
    if (!icon.open(QIODevice::ReadOnly))
        return {};
    return icon.readAll().toStdString();
}

} // namespace

TInstallToForm2::TInstallToForm2(bool portable, QWidget* parent)
    : TStdDlgForm(parent)
    , portable_(portable)
{
    setObjectName(QStringLiteral("InstallToForm2"));
    SetHelpTopic(kHelpTopic);
    setWindowTitle(
        portable ? QStringLiteral("Install as Non-Portable") : QStringLiteral("Install as Portable"));
    auto* layout = new QVBoxLayout(this);
    // The bottom margin grows by the height of the dialog's button row, which lies outside this
    // layout.
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    introLbl_ = new QLabel(QString::fromUtf8(portable ? kDesktopIntro : kPortableIntro), this);
    introLbl_->setObjectName(QStringLiteral("IntroLbl"));
    introLbl_->setWordWrap(true);
    destLbl_ = new QLabel(QStringLiteral("&Destination folder:"), this);
    destDirEdt_ = new QLineEdit(this);
    destDirEdt_->setObjectName(QStringLiteral("DestDirEdt"));
    destLbl_->setBuddy(destDirEdt_);
    browseBtn_ = new QPushButton(QStringLiteral("&Browse..."), this);
    browseBtn_->setObjectName(QStringLiteral("BrowseBtn"));
    psLbl_ = new QLabel(QString::fromUtf8(kPortableNote), this);
    psLbl_->setWordWrap(true);
    progressLbl_ = new QLabel(QStringLiteral("Copying files..."), this);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("ProgressBar"));
    auto* row = new QHBoxLayout;
    row->addWidget(destDirEdt_, 1);
    row->addWidget(browseBtn_);
    layout->addWidget(introLbl_);
    layout->addWidget(destLbl_);
    layout->addLayout(row);
    layout->addWidget(psLbl_);
    layout->addWidget(progressLbl_);
    layout->addWidget(progressBar_);
    layout->addStretch(1);
    // The first page shows the introduction alone. In portable mode the page never changes, so
    // these widgets stay hidden for good.
    for (QWidget* w : std::initializer_list<QWidget*> {
             destLbl_, destDirEdt_, browseBtn_, psLbl_, progressLbl_, progressBar_ })
        w->hide();
    DlgButtons().Button(dbkOK)->setText(QStringLiteral("&Next >"));
    connect(browseBtn_, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Destination folder"), destDirEdt_->text());
        // A cancelled folder chooser returns an empty string, and the text already in the field is
        // then kept.
        if (!folder.isEmpty())
            destDirEdt_->setText(QString::fromStdString(
                NormalizeInstallDestination(folder.toStdString(), fs::current_path(), {}).string()));
    });
    resize(460, 340);
}

// Turns the first page into the second. Setting page_ to 1 is what makes the next press of the
// same button start the copy instead of coming back here.
void TInstallToForm2::ShowDestinationPage()
{
    introLbl_->hide();
    for (QWidget* w : std::initializer_list<QWidget*> { destLbl_, destDirEdt_, browseBtn_, psLbl_ })
        w->show();
    // Without HOME the suggestion becomes "/Velmoria Portable".
    const char* home = std::getenv("HOME");
    const fs::path start = fs::path(home ? home : "/") / "Velmoria Portable";
    destDirEdt_->setText(QString::fromStdString(start.string()));
    DlgButtons().Button(dbkOK)->setText(QStringLiteral("Install"));
    page_ = 1;
}

void TInstallToForm2::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    auto* button = dynamic_cast<TDlgButton*>(sender);
    if (!button || button->Kind() != dbkOK)
        return;
    // Withdraws the result of the OK press, so turning a page, declining a question or meeting an
    // error leaves the dialog open. A result of 1 is set again below once the work has succeeded.
    SetModalResult(0);
    if (portable_) {
        // A portable copy has nothing to copy: it registers where it stands.
        if (RegisterWithDesktop())
            SetModalResult(1);
        return;
    }
    if (page_ == 0) {
        ShowDestinationPage();
        return;
    }
    if (InstallPortableCopy())
        SetModalResult(1);
}

bool TInstallToForm2::RegisterWithDesktop()
{
    if (!AskYesNo("Velmoria will be registered with your desktop for your user account.\n\nContinue?"))
        return false;
    const TDesktopInstallResult result = InstallDesktopIntegration(
        ExecutablePath(), GetAppFolder(afCommonData), DefaultDesktopFolders(), IconSvg());
    if (!result.ok) {
        ShowErrorBox(result.error);
        return false;
    }
    ShowInfoBox(
        "Velmoria has been registered with your desktop. It opens RTF, Word, WRI and text documents from "
        "the file manager.\n\nTo remove the registration, start this copy with the switch \"-ui\".");
    return true;
}

namespace {

// Must run on the UI thread, since it shows a message box. An answer other than Retry or Ignore,
// such as closing the box, counts as Abort.
TCopyAnswer AskCopyError(const fs::path& file)
{
    switch (ShowMessageBox(FormatText("Error writing file \"%s\".", file.string()), TMessageKind::Error,
        mbAbort | mbRetry | mbIgnore)) {
    case mrRetry:
        return TCopyAnswer::Retry;
    case mrIgnore:
        return TCopyAnswer::Ignore;
    default:
        return TCopyAnswer::Abort;
    }
}

} // namespace

// The destination is checked and confirmed before the folder is created, so a refusal up to that
// point leaves the disk as it was and the page ready for another try. Returns true only when both
// the files and the settings file were written.
bool TInstallToForm2::InstallPortableCopy()
{
    const fs::path dest = NormalizeInstallDestination(destDirEdt_->text().toStdString(), fs::current_path(),
        fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/") / "Velmoria Portable");
    // The field takes the normalized path, so it shows the same folder that the checks and the
    // question below are about.
    destDirEdt_->setText(QString::fromStdString(dest.string()));
    const fs::path userData = GetAppFolder(afUserData);
    if (const std::string problem = PortableDestinationProblem(dest, userData); !problem.empty()) {
        ShowWarningBox(problem);
        return false;
    }
    if (ShowMessageBox(FormatText("Velmoria will be installed to %s.", dest.string()), TMessageKind::Confirm,
            mbOK | mbCancel)
        != mrOk)
        return false;
    if (!CreateInstallFolder(dest)) {
        ShowErrorBox(FormatText("The folder \"%s\" could not be created.", dest.string()));
        return false;
    }
    for (QWidget* w : std::initializer_list<QWidget*> { destLbl_, destDirEdt_, browseBtn_, psLbl_ })
        w->hide();
    progressLbl_->show();
    progressBar_->show();
    // The event loop below still delivers clicks; a live Install button could start a second copy
    // inside the first.
    DlgButtons().Button(dbkOK)->setEnabled(false);
    const std::vector<TCopyPair> list = PortableCopyList(ExecutablePath(), userData, DefaultHelpRoot(), dest);
    // The range leaves about a tenth beyond the list: 200 entries give 200 * 110 / 100 = 220. That
    // last stretch is filled after the settings file has been written.
    progressBar_->setRange(0, int(list.size() * 110 / 100));
    // From here until it is cleared, CloseQuery() refuses to close the dialog. The worker uses
    // this object and locals of this method, so both must outlive it.
    copying_ = true;
    aborted_ = false;
    // The files are copied by a worker thread while the dialog stays responsive (its progress bar and
    // its Cancel); a copy error is asked on the UI thread while the worker waits for the answer.
    std::atomic<size_t> done = 0;
    // A plain bool is enough: the worker writes it and this thread reads it after join().
    bool copied = false;
    QEventLoop loop;
    std::thread worker([&] {
        copied = RunCopyList(
            list,
            [this](const fs::path& file) {
                TCopyAnswer answer = TCopyAnswer::Abort;
                // A blocking queued call returns once the UI thread has run it, so the event loop
                // must be running by then. Joining the worker before loop.exec() would deadlock on
                // the first copy error.
                QMetaObject::invokeMethod(
                    this, [&] { answer = AskCopyError(file); }, Qt::BlockingQueuedConnection);
                return answer;
            },
            [&](size_t n) {
                // Runs on the worker, so it stores the count and leaves the progress bar to the
                // timer. Returning false tells the copy to stop.
                done = n;
                return !aborted_;
            });
        // Queued because the worker may finish before loop.exec() has started. A direct quit()
        // would be lost then and the loop would run on; a posted one waits for it.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Polls the count every 50 ms, which keeps widget calls on the UI thread however fast the
    // files go by.
    QTimer progress;
    progress.setInterval(50);
    connect(&progress, &QTimer::timeout, this, [&] { progressBar_->setValue(int(done)); });
    progress.start();
    loop.exec();
    worker.join();
    progress.stop();
    // Shows the count reached after the timer's last tick.
    progressBar_->setValue(int(done));
    // Cleared before the failure path below, where CloseIfResultSet() has to get past
    // CloseQuery().
    copying_ = false;
    // The settings file beside the program is what makes the copy portable.
    const bool settings = copied && WritePortableSettings(dest);
    if (!copied || !settings) {
        // A user who confirmed the abort in CloseQuery() gets no error box. Abort chosen in the
        // copy error box does not set aborted_, so the message appears in that case.
        if (!aborted_)
            ShowErrorBox("The portable copy could not be completed.");
        // DlgButtonClick() sets 1 only when this method returns true, so the 2 set here stands.
        SetModalResult(2);
        CloseIfResultSet();
        return false;
    }
    progressBar_->setValue(progressBar_->maximum());
    const fs::path exe = dest / ExecutablePath().filename();
    ShowInfoBox(FormatText("A portable copy of your Velmoria has been successfully installed to \"%s\".",
                    dest.string())
        + "\n\nTo launch it, run the following executable file:\n\n" + exe.string());
    return true;
}

// While files are being copied a close request becomes an abort request and is itself refused. The
// worker sees the flag at its next progress report.
bool TInstallToForm2::CloseQuery()
{
    if (copying_) {
        // Once the abort is confirmed, further attempts to close are refused without asking again.
        if (!aborted_
            && ShowMessageBox("Are you sure that you want to abort the installation?", TMessageKind::Confirm,
                   mbAbort | mbNo)
                != mrAbort)
            return false;
        aborted_ = true;
        return false; // the copy loop ends and closes the dialog
    }
    return TStdDlgForm::CloseQuery();
}

} // namespace vel
