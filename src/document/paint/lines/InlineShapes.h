// How layout measures an inline picture or shape (paragraph code 27): its natural size at its scale,
// and for a horizontal rule the rule's width and height settings. Installed at the engine's set-up.
#pragma once

#include "document/layout/lines/MeasureState.h"
#include "document/model/HandleRegistry.h"

namespace vel {

class TDoc;

TInlineObjectInfo MeasureInlineShape(TDoc& doc, THandle shape);
void InstallInlineShapeMeasurer();

} // namespace vel
