#include "editing/insert/ui/InsertFileUi.h"

#include "commands/manager/CommandManager.h"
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

void InsertChosenFile(QWidget* parent, bool picture)
{
    TCommandManager* commands = GetCommandManager();
    TDoc* doc = commands ? commands->GetTargetDoc() : nullptr;
    if (!doc)
        return;
    const QString filter = picture
        ? QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.svg *.emf *.wmf);;All files (*)")
        : QStringLiteral("Documents (*.rtf *.docx *.txt);;All files (*)");
    const QString file = QFileDialog::getOpenFileName(parent,
        picture ? QStringLiteral("Insert Picture") : QStringLiteral("Insert File"), QString(), filter);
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
    QPointer<QWidget> owner(&parent);
    commands->RegisterHandler(kInsertPicture, [owner](int) { InsertChosenFile(owner.data(), true); });
    commands->RegisterHandler(kInsertFile, [owner](int) { InsertChosenFile(owner.data(), false); });
}

} // namespace vel
