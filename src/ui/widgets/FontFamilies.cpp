/*
 * Lists the installed font families with a trailing bracketed foundry cut off and repeated names
 * dropped.
 */
#include "ui/widgets/FontFamilies.h"

#include <QFontDatabase>

namespace vel {

QString FamilyWithoutFoundry(const QString& family)
{
    const qsizetype bracket = family.lastIndexOf(QLatin1String(" ["));
    // A bracket at position 0 is left alone, since cutting there would leave an empty name.
    if (bracket > 0 && family.endsWith(QLatin1Char(']')))
        return family.left(bracket);
    return family;
}

QStringList FontFamilyNames()
{
    QStringList names;
    for (const QString& family : QFontDatabase::families()) {
        const QString name = FamilyWithoutFoundry(family);
        if (names.isEmpty() || names.constLast() != name)
            names.push_back(name);
    }
    names.removeDuplicates();
    return names;
}

} // namespace vel
