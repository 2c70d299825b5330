// Small helpers the formatting dialogs share: text conversion between the document's UTF-16 and Qt,
// and fitting a form's layout above its standard button row.
#pragma once

#include "services/units/ScreenUnits.h"
#include "ui/widgets/StdDlgForm.h"

#include <QLayout>
#include <QString>
#include <algorithm>
#include <string>

namespace vel {

inline QString Q16(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

inline std::u16string U16(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

inline void FitFormAboveButtons(TStdDlgForm& form, QLayout* layout, int width, int height)
{
    const int margin = ScaleByUiFont(8);
    layout->setContentsMargins(margin, margin, margin, form.DlgButtons().ReservedHeight() + margin);
    const QSize hint = form.sizeHint();
    form.resize(std::max(hint.width(), ScaleByUiFont(width)), std::max(hint.height(), ScaleByUiFont(height)));
    form.DlgButtons().PlaceButtons();
}

} // namespace vel
