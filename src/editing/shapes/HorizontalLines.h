// Horizontal lines: the default line kept in the settings, the width a line may take where it goes,
// inserting one at the caret and giving selected lines new properties.
#pragma once

#include "document/pictures/ShapeProps.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TShape;

// The default line: the stored properties (RTF shape-property text) made a horizontal line.
TShapeProps DefaultHorizontalLine(const std::string& storedProps);
// The text width a line may take: the widest page setup governing the selected ranges, else the
// caret's.
int32_t HorizontalLineTextWidth(TDoc& doc);
// The RTF block that inserts the line: it starts a paragraph of its own unless the caret already
// stands at a paragraph start, and ends it unless the caret is at the paragraph's end.
std::string HorizontalLineRtf(const TDoc& doc, const TShapeProps& props);
// Inserts the line at the caret (over the selection) as one "horizontal line" undo step.
void InsertHorizontalLine(TDoc& doc, const TShapeProps& props);
// The horizontal lines in the selected text.
std::vector<TShape*> SelectedHorizontalLines(TDoc& doc);
// Gives the lines the properties as one undo step; nothing happens when the first line already has
// them. False when nothing changed.
bool FormatHorizontalLines(TDoc& doc, const std::vector<TShape*>& lines, TShapeProps props);
// What "Default..." stores: the colour, width, alignment and height as RTF shape-property text.
std::string HorizontalLineDefaultText(const TShapeProps& props);

} // namespace vel
