/*
 * Puts the texts of a language pack's dialog layout on the matching controls, pairing them by id
 * and by order of appearance.
 */
#include "ui/formats/export/print/PackLayoutTexts.h"
#include "services/texts/DialogTemplates.h"
#include "ui/formats/export/print/PrinterGroup.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <map>

namespace vel {

namespace {

// The caption of a button, label or group box.
void SetControlText(QWidget& widget, const QString& text)
{
    // Widgets of another kind are left alone without notice.
    if (auto* button = qobject_cast<QAbstractButton*>(&widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(&widget))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(&widget))
        group->setTitle(text);
}

} // namespace

TLayoutControls PrinterGroupLayoutControls(TPrinterGroup& group)
{
    return { { 1075, &group }, { 1093, group.NameLbl }, { 1025, group.PropertiesBtn },
        { 1095, group.StatusLbl }, { 1094, group.TypeLbl }, { 1097, group.WhereLbl },
        { 1096, group.CommentLbl }, { 1040, group.PrintToFileChkBx } };
}

void ApplyPackLayoutTexts(QWidget& dialog, std::string_view name, const TLayoutControls& controls)
{
    const std::optional<TDialogTemplateText> pack = LanguagePackDialogTemplate(name);
    if (!pack)
        return;
    if (!pack->caption.empty())
        dialog.setWindowTitle(QString::fromStdU16String(pack->caption));
    // Counts how often each id has come up in the caller's list; a null widget also uses up its
    // place.
    std::map<int32_t, int> seen;
    for (const auto& [id, widget] : controls) {
        const int nth = seen[id]++;
        int found = 0;
        for (const TDialogTemplateControl& control : pack->controls) {
            // found grows only on lines with the right id. For the second control with id 1075,
            // nth is 1: the first such line is passed over and the second one is taken.
            if (control.id != id || found++ != nth)
                continue;
            if (widget && !control.text.empty())
                SetControlText(*widget, QString::fromStdU16String(control.text));
            break;
        }
    }
}

} // namespace vel
