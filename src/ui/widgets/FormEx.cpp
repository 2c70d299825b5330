#include "ui/widgets/FormEx.h"

#include "shell/ShellManagers.h"
#include "ui/widgets/LabelBuddies.h"

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QWhatsThis>

namespace vel {

namespace {

constexpr int kResultCancel = 2;

} // namespace

TFormEx::TFormEx(QWidget* parent)
    : QDialog(parent)
{
}

void TFormEx::SetHelpTopic(uint32_t topic)
{
    helpTopic_ = topic;
    setWindowFlag(Qt::WindowContextHelpButtonHint, topic != 0);
}

void TFormEx::ShowHelp()
{
    if (helpTopic_ == 0)
        return;
    if (IHelpManager* help = ShellManagers().help.get())
        help->ShowTopic(helpTopic_);
}

bool TFormEx::Validate()
{
    // In creation order, as the fields were added to the form.
    for (QObject* child : findChildren<QObject*>()) {
        if (auto* input = dynamic_cast<IValidatedInput*>(child); input && !input->ValidateOrBlank())
            return false;
    }
    return true;
}

bool TFormEx::event(QEvent* event)
{
    // The title bar's help button opens the form's topic instead of the pointer's help mode.
    // Every label that names a control takes its access key to it, whichever way the form built it;
    // labels are complete once the form is first shown.
    if (event->type() == QEvent::Show && !labelsBound_) {
        labelsBound_ = true;
        BuddyLabels(*this);
    }
    // A form that did not choose where the keyboard goes opens on its first input control, its text
    // selected, so that what is typed at once replaces it (the toolkit would choose the first button).
    if (event->type() == QEvent::Show && !focusWidget())
        if (QWidget* first = FirstInputControl()) {
            first->setFocus(Qt::TabFocusReason);
            if (auto* edit = qobject_cast<QLineEdit*>(first))
                edit->selectAll();
            else if (auto* spin = qobject_cast<QAbstractSpinBox*>(first))
                spin->selectAll();
        } else {
            // Without one, the default button: Return never lands on another button that happens
            // to come first.
            for (QPushButton* button : findChildren<QPushButton*>())
                if (button->isDefault() && button->window() == this && button->isVisible()
                    && button->isEnabled()) {
                    button->setFocus(Qt::TabFocusReason);
                    break;
                }
        }
    if (event->type() == QEvent::EnterWhatsThisMode) {
        QWhatsThis::leaveWhatsThisMode();
        ShowHelp();
        return true;
    }
    return QDialog::event(event);
}

void TFormEx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

QWidget* TFormEx::FirstInputControl() const
{
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (w->window() != this || !w->isVisible() || !w->isEnabled() || w->focusProxy()
            || (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w) || qobject_cast<QTabBar*>(w))
            continue;
        // Of a group of options, the chosen one.
        if (auto* option = qobject_cast<QRadioButton*>(w); option && !option->isChecked())
            if (option->autoExclusive() && option->parentWidget())
                for (QRadioButton* other :
                    option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                    if (other->isChecked() && other->autoExclusive() && other->isVisible()
                        && other->isEnabled())
                        return other;
        return w;
    }
    return nullptr;
}

bool TFormEx::CloseQuery()
{
    return true;
}

void TFormEx::CloseIfResultSet()
{
    if (modalResult_ == 0 || closing_)
        return;
    if (modalResult_ == kResultCancel && !CloseQuery()) {
        modalResult_ = 0;
        return;
    }
    closing_ = true;
    done(modalResult_);
    closing_ = false;
}

void TFormEx::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    // The close box of a modal dialog answers Cancel; the close check decides.
    modalResult_ = kResultCancel;
    if (!CloseQuery()) {
        modalResult_ = 0;
        event->ignore();
        return;
    }
    event->accept();
    closing_ = true;
    done(kResultCancel);
    closing_ = false;
}

void TFormEx::reject()
{
    // Escape with no Cancel button to press: the same as the close box.
    modalResult_ = kResultCancel;
    CloseIfResultSet();
}

} // namespace vel
