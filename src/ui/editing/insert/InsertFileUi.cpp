#include "ui/editing/insert/InsertFileUi.h"

#include "commands/manager/CommandManager.h"
#include "shell/dispatcher/DocFormats.h"
#include "ui/formats/filecommands/ExFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace vel {

namespace {

QStringList QtFileFilters(const TFileFilters& filters)
{
    QStringList list;
    for (const TFileFilter& f : filters)
        list << QString::fromStdString(FilterText(f));
    return list;
}

// The open dialog of Insert Picture and Insert File: the program's own file dialog with its preview
// and folder history, the same file types as File > Open and the picture types for pictures.
void SetUpInsertDialog(TExOpenDialog& dialog, bool picture)
{
    dialog.setObjectName(
        picture ? QStringLiteral("InsertPictureDialog") : QStringLiteral("InsertFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = QtFileFilters(picture ? PictureFilters(true, true) : DocOpenFilters());
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(filters.size() - 2));
}

} // namespace

std::filesystem::path TQtInsertFileDialogs::ChooseFile()
{
    TExOpenDialog dialog(parent_.data(), QStringLiteral("Insert File"), false);
    SetUpInsertDialog(dialog, false);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString file = dialog.Execute() ? dialog.selectedFiles().value(0) : QString();
    return std::filesystem::path(file.toStdString());
}

// The picture dialog with several files allowed, starting at the proposed file or folder when there
// is one.
std::vector<std::filesystem::path> TQtInsertFileDialogs::ChoosePictures(const std::u16string& proposed)
{
    TExOpenDialog dialog(parent_.data(), QStringLiteral("Insert Picture"), true);
    SetUpInsertDialog(dialog, true);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (!proposed.empty()) {
        const QString start = QString::fromStdU16String(proposed);
        if (QFileInfo(start).isDir())
            dialog.setDirectory(start);
        else
            dialog.selectFile(start);
    }
    std::vector<std::filesystem::path> files;
    if (dialog.Execute())
        for (const QString& file : dialog.selectedFiles())
            files.emplace_back(file.toStdString());
    return files;
}

void InstallInsertFileCommands(QWidget& parent)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    static TQtInsertFileDialogs dialogs;
    dialogs.SetParent(&parent);
    RegisterInsertFileHandlers(*commands, dialogs);
}

} // namespace vel
