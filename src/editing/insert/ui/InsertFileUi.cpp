/*
 * Registers the Insert Picture and Insert File commands and runs them. Both go through
 * InsertChosenFile, which varies the title, object name, file filters and dialog mode, asks for
 * one existing file and hands its path to InsertFile for the command manager's target document.
 * The command manager must exist before the installation, which otherwise registers nothing.
 */
#include "editing/insert/ui/InsertFileUi.h"

#include "commands/manager/CommandManager.h"
#include "core/dispatcher/DocFormats.h"
#include "dialogs/filedialogs/ExFileDialog.h"
#include "document/doc/Doc.h"
#include "editing/insert/InsertCommands.h"
#include "services/CommandIds.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

namespace vel {

namespace {

constexpr int kInsertPicture = cmInsertPicture;
constexpr int kInsertFile = cmInsertFile;

QStringList QtFileFilters(const TFileFilters& filters)
{
    QStringList list;
    for (const TFileFilter& f : filters)
        list << QString::fromStdString(FilterText(f));
    return list;
}

void InsertChosenFile(QWidget* parent, bool picture)
{
    TCommandManager* commands = GetCommandManager();
    TDoc* doc = commands ? commands->GetTargetDoc() : nullptr;
    if (!doc)
        return;
    // The program's own file dialog with its preview and folder history, the same file types as
    // File > Open and Insert Picture's picture types.
    TExOpenDialog dialog(
        parent, picture ? QStringLiteral("Insert Picture") : QStringLiteral("Insert File"), picture);
    dialog.setObjectName(
        picture ? QStringLiteral("InsertPictureDialog") : QStringLiteral("InsertFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = QtFileFilters(picture ? PictureFilters(true, true) : DocOpenFilters());
    dialog.setNameFilters(filters);
    // The last filter but one is preselected: of five, the one at index 3. With fewer than two
    // filters the index is out of range, and value then gives an empty string instead of failing.
    dialog.selectNameFilter(filters.value(filters.size() - 2));
    const QString file = dialog.Execute() ? dialog.selectedFiles().value(0) : QString();
    // The dialog ran its own event loop: the document may have gone meanwhile.
    if (file.isEmpty() || commands->GetTargetDoc() != doc)
        return;
    InsertFile(*doc, std::filesystem::path(file.toStdString()));
}

} // namespace

void InstallInsertFileCommands(QWidget& parent)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // The handlers may outlive the widget; the QPointer then turns null and the dialog opens
    // without a parent.
    QPointer<QWidget> owner(&parent);
    commands->RegisterHandler(kInsertPicture, [owner](int) { InsertChosenFile(owner.data(), true); });
    commands->RegisterHandler(kInsertFile, [owner](int) { InsertChosenFile(owner.data(), false); });
}

} // namespace vel
