/*
 * Builds, inserts and reformats horizontal rules, whose look comes from a handful of drawing
 * properties. Insertion turns the properties into a small RTF block and runs the paste command on
 * it; formatting hands changed copies to the shape formatting command. Both set the forced
 * operation kind just before running their command, and that order must stay. Properties read from
 * the settings, and those about to be given to existing lines, pass through SetHorizontalLineProps
 * first.
 */
#include "editing/shapes/HorizontalLines.h"

#include "document/doc/Doc.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/Par.h"
#include "document/pictures/Shape.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/Executor.h"
#include "editing/paste/Paste.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionShapes.h"
#include "editing/shapes/ShapeCommands.h"
#include "editing/undo/Operation.h"
#include "platform/Memory.h"

#include <algorithm>

namespace vel {

namespace {

// What makes one horizontal line look unlike another: colour, width, alignment and height.
constexpr int32_t kLineLookProps[] = { spFillColor, spPctHR, spAlignHR, spHeightHR, spWidthHR };

// Letter paper less one-inch margins: the width when no section says otherwise.
constexpr int32_t kFallbackTextWidth = 9360;

// Returns 0 for no usable width, so the caller can take a maximum and fall back once at the end.
int32_t TextWidthOfPar(TDoc& doc, int32_t par)
{
    const TSection* section = PageSectionOfPar(doc, par);
    return section && section->PageSetup.TextWidth > 0 ? section->PageSetup.TextWidth : 0;
}

} // namespace

TShapeProps DefaultHorizontalLine(const std::string& storedProps)
{
    TShapeProps props;
    if (!props.AssignFromRtf(storedProps, "{\\sp{\\sn fHorizRule}{\\sv 1}}"))
        props.AssignFromRtf("{\\sp{\\sn fHorizRule}{\\sv 1}}", "");
    SetHorizontalLineProps(props);
    return props;
}

int32_t HorizontalLineTextWidth(TDoc& doc)
{
    int32_t width = 0;
    if (HasSelection(doc)) {
        const TCompoundFragment& selection = *doc.Selection;
        // The section at the start of each range decides: starts in sections 9000 and 12000 wide
        // give 12000.
        for (int32_t i = 0; i < selection.Count(); ++i)
            width = std::max(width, TextWidthOfPar(doc, selection[i].Start.Par));
    } else {
        width = TextWidthOfPar(doc, doc.Caret.Par);
    }
    return width > 0 ? width : kFallbackTextWidth;
}

// A backslash before a carriage return is a paragraph break in RTF. In a paragraph with CharCount
// 6, a caret at 0 gets just the break after the line, at 3 both breaks, and at 5 just the one
// before. With a selection neither is written.
std::string HorizontalLineRtf(const TDoc& doc, const TShapeProps& props)
{
    const bool selected = HasSelection(doc);
    std::string rtf = "{\\rtf1\\ansi";
    if (!selected && doc.Caret.Offset > 0)
        rtf += "\\\r";
    rtf += "{\\pict{\\*\\picprop" + props.SaveToRtfText() + "}}";
    const TPar* par = doc.ParAt(doc.Caret.Par);
    if (!selected && par && doc.Caret.Offset < par->CharCount - 1)
        rtf += "\\\r";
    rtf += "}";
    return rtf;
}

void InsertHorizontalLine(TDoc& doc, const TShapeProps& props)
{
    const std::string rtf = HorizontalLineRtf(doc, props);
    // The command receives pointers to these locals, so they must live until it returns.
    TMemory data;
    data.Append(rtf.data(), rtf.size());
    TPasteData paste;
    paste.Source = psRtf;
    paste.Flags = pfNoSmartSpacing;
    paste.CommandId = pmPaste;
    paste.Data = &data;
    SetForcedOperationKind(doc, okHorizontalLine);
    ExecuteCommand<dcPaste>(doc, { .Data = &paste });
}

std::vector<TShape*> SelectedHorizontalLines(TDoc& doc)
{
    std::vector<THandle> handles;
    CollectSelectedShapes(doc, &handles, nullptr, csHorizontalRules);
    std::vector<TShape*> lines;
    // A handle that resolves to no shape, or to one that is not a rule, is dropped.
    for (const THandle handle : handles)
        if (TShape* shape = ShapeOfHandle(TShapeHandle(handle)); shape && shape->IsHorizontalRule())
            lines.push_back(shape);
    return lines;
}

bool FormatHorizontalLines(TDoc& doc, const std::vector<TShape*>& lines, TShapeProps props)
{
    if (lines.empty())
        return false;
    // Done before the comparison, so that the test sees the properties in the form in which they
    // would be applied.
    SetHorizontalLineProps(props);
    if (props == lines.front()->Props)
        return false;
    TFormatShapesRequest request;
    request.Mode = fsmProperties;
    for (const TShape* line : lines) {
        // Each line keeps its own placement; only the drawing properties change.
        TShapeProps own = line->Props;
        // A look property missing from props is written as absent, so that the line's former value
        // does not survive.
        for (const int32_t id : kLineLookProps)
            own.SetProp(id, props.HasProp(id) ? props.GetProp(id) : kPropAbsent);
        SetHorizontalLineProps(own);
        request.Shapes.push_back(line->Handle());
        request.Props.push_back(own);
    }
    SetForcedOperationKind(doc, okHorizontalLine);
    ExecuteCommand<dcFormatShapes>(doc, { .Request = &request });
    return true;
}

// Copies the look properties alone; DefaultHorizontalLine supplies the fHorizRule setting when the
// text is read back.
std::string HorizontalLineDefaultText(const TShapeProps& props)
{
    TShapeProps kept;
    for (const int32_t id : kLineLookProps)
        if (props.HasProp(id))
            kept.SetProp(id, props.GetProp(id));
    return kept.SaveToRtfText();
}

} // namespace vel
