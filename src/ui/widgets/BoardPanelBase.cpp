/*
 * Gives side panels their title, target document and focus handling. Title and document are asked
 * of the command manager on each call, and come back empty or null when there is no manager.
 */
#include "ui/widgets/BoardPanelBase.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "services/CommandIds.h"

namespace vel {

TBoardPanelBase::TBoardPanelBase(int panel, const QString& objectName, QWidget* parent)
    : QWidget(parent)
    , panel_(panel)
{
    setObjectName(objectName);
}

QString TBoardPanelBase::Title() const
{
    TCommandManager* commands = GetCommandManager();
    // Command ids run on from cmHeadings in panel order: panel 2 takes its name from cmHeadings +
    // 2.
    return commands ? QString::fromStdString(commands->GetCommandName(cmHeadings + panel_)) : QString();
}

TDoc* TBoardPanelBase::ActiveDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

void TBoardPanelBase::FocusDocument(TDoc& doc)
{
    if (doc.Form)
        doc.Form->Activate();
}

// Acts only if the list itself has the focus, so focus held elsewhere is not pulled away.
void TBoardPanelBase::GiveUpFocus(QWidget& list, TDoc* doc, bool deleting)
{
    if (!list.hasFocus())
        return;
    if (deleting)
        window()->setFocus();
    else if (doc)
        FocusDocument(*doc);
}

void TBoardPanelBase::SetPanelKeys(QWidget& list, const QVariantList& keys)
{
    list.setProperty("panelKeys", keys);
}

} // namespace vel
