// The font families a user picks from, named as documents name them.
#pragma once

#include <QStringList>

namespace vel {

// The installed families in order, each once and without the foundry Qt adds in brackets when two
// foundries make a family of one name ("C059 [UKWN]" is C059): a document asks for "C059", and the
// font system finds it by that name.
QStringList FontFamilyNames();

// The family name without a bracketed foundry.
QString FamilyWithoutFoundry(const QString& family);

} // namespace vel
