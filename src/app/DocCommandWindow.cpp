#include "app/DocCommandWindow.h"

#include "app/MainForm.h"
#include "services/startup/ProgramTrace.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

namespace vel {

namespace {

// How long the file manager may take to answer the request to show a file.
constexpr int kFileManagerReplyMs = 3000;

QString ToQString(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

std::vector<fs::path> TQtDocCommandWindow::ChooseDocumentsToOpen(bool& readOnly)
{
    readOnly = false;
    QFileDialog dialog(&form_, TMainForm2::DialogTitle(TFileDialogKind::OpenDoc));
    dialog.setObjectName(QStringLiteral("OpenDocumentDialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog, so that the read-only choice can sit below the file list on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const QStringList filters = TMainForm2::DialogFilters(TFileDialogKind::OpenDoc);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(kDocFormatCount));
    auto* readOnlyBox = new QCheckBox(QStringLiteral("Open as &read-only"), &dialog);
    readOnlyBox->setObjectName(QStringLiteral("OpenReadOnly"));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(readOnlyBox, grid->rowCount(), 0, 1, grid->columnCount());
    std::vector<fs::path> files;
    if (dialog.exec() != QDialog::Accepted)
        return files;
    for (const QString& file : dialog.selectedFiles())
        files.emplace_back(file.toStdString());
    readOnly = readOnlyBox->isChecked();
    return files;
}

fs::path TQtDocCommandWindow::ChooseTemplate(const fs::path& folder)
{
    QFileDialog dialog(&form_, QStringLiteral("Choose Template"));
    dialog.setObjectName(QStringLiteral("ChooseTemplateDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(TMainForm2::DialogFilters(TFileDialogKind::OpenDoc));
    dialog.setDirectory(ToQString(folder));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return fs::path(dialog.selectedFiles().front().toStdString());
}

fs::path TQtDocCommandWindow::ChooseZipFile(const fs::path& proposed)
{
    return form_.ChooseFile(TFileDialogKind::SaveAsZip, proposed);
}

bool TQtDocCommandWindow::MoveToTrash(const fs::path& file)
{
    return QFile::moveToTrash(ToQString(file));
}

void TQtDocCommandWindow::ShowInFolder(const fs::path& file)
{
    std::error_code ec;
    if (fs::exists(file, ec)) {
        // The desktop's file manager interface selects the file in its folder. The address goes as
        // one argument; a comma would split dbus-send's array, so it is escaped as in any URI.
        QString uri = QUrl::fromLocalFile(ToQString(file)).toString(QUrl::FullyEncoded);
        uri.replace(QLatin1Char(','), QStringLiteral("%2C"));
        QProcess process;
        process.start(QStringLiteral("dbus-send"),
            { QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("--type=method_call"),
                QStringLiteral("/org/freedesktop/FileManager1"),
                QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                QStringLiteral("array:string:") + uri, QStringLiteral("string:") });
        if (process.waitForFinished(kFileManagerReplyMs) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0)
            return;
        process.kill();
        Trace("no file manager selected the file; its folder opens instead");
    }
    OpenFolder(file.parent_path());
}

void TQtDocCommandWindow::OpenFolder(const fs::path& folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(folder)));
}

void TQtDocCommandWindow::CloseProgram()
{
    form_.close();
}

bool TQtDocCommandWindow::ControlHeld()
{
    // Close All has no Ctrl key of its own; a user's hot key with Ctrl reads as "all but this one".
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

} // namespace vel
