#include "ui/editing/insert/InsertFileUi.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/insert/InsertCommands.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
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

void InsertChosenFile(QWidget* parent)
{
    TCommandManager* commands = GetCommandManager();
    TDoc* doc = commands ? commands->GetTargetDoc() : nullptr;
    if (!doc)
        return;
    TExOpenDialog dialog(parent, QStringLiteral("Insert File"), false);
    SetUpInsertDialog(dialog, false);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString file = dialog.Execute() ? dialog.selectedFiles().value(0) : QString();
    // The dialog ran its own event loop: the document may have gone meanwhile.
    if (file.isEmpty() || commands->GetTargetDoc() != doc)
        return;
    InsertFile(*doc, std::filesystem::path(file.toStdString()));
}

// Insert picture files (204500): the picture dialog with several files allowed, starting at the
// proposed file or folder when there is one; each chosen picture is pasted in the order chosen, each
// as its own step.
void InsertPictureFiles(QWidget* parent, const TCommandArg& arg)
{
    TCommandManager* commands = GetCommandManager();
    TDoc* doc = commands ? commands->GetTargetDoc() : nullptr;
    if (!doc)
        return;
    TExOpenDialog dialog(parent, QStringLiteral("Insert Picture"), true);
    SetUpInsertDialog(dialog, true);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (const std::u16string* proposed = std::any_cast<std::u16string>(&arg);
        proposed && !proposed->empty()) {
        const QString start = QString::fromStdU16String(*proposed);
        if (QFileInfo(start).isDir())
            dialog.setDirectory(start);
        else
            dialog.selectFile(start);
    }
    if (!dialog.Execute())
        return;
    const QStringList files = dialog.selectedFiles();
    for (const QString& file : files) {
        if (commands->GetTargetDoc() != doc)
            return;
        InsertFile(*doc, std::filesystem::path(file.toStdString()));
    }
}

// The Clipart Gallery is the "Images" folder of the clip library, made when it is missing.
void ClipartGallery()
{
    const std::filesystem::path folder = GetConfigMan().clipLib.folder / "Images";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    RunCommandWithArg(cmInsertPictureFiles, folder.u16string());
}

} // namespace

void InstallInsertFileCommands(QWidget& parent)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    QPointer<QWidget> owner(&parent);
    commands->RegisterHandler(
        cmInsertPicture, [commands](int) { commands->ExecuteWithArg(cmInsertPictureFiles, TCommandArg {}); });
    commands->RegisterHandler(cmInsertPictureClipartGallery, [](int) { ClipartGallery(); });
    commands->RegisterArgHandler(cmInsertPictureFiles,
        [owner](int, const TCommandArg& arg) { InsertPictureFiles(owner.data(), arg); });
    commands->RegisterHandler(cmInsertFile, [owner](int) { InsertChosenFile(owner.data()); });
}

} // namespace vel
