/*
 * Writes the laid-out pages as indented text by walking each page's box tree depth first. A box
 * prints its own rectangle, then its lines, then its child boxes one level deeper, so the output
 * order follows the stored order of lines and children.
 */
#include "document/layout/pages/LayoutDump.h"

#include "document/layout/boxes/Box.h"
#include "document/layout/lines/Line.h"
#include "document/model/Par.h"

#include <cstdio>

namespace vel {

namespace {

// The first matching flag decides the name, so the order of the tests matters for a box that
// carries several.
std::string Name(const TBox& box)
{
    if (box.Kind == bkPage)
        return "page " + std::to_string(static_cast<const TPage&>(box).PageIndex);
    if (box.Flags & bfBand)
        return "band";
    if (box.Flags & bfColumn)
        return box.Column == kNoColumn ? "column" : "column " + std::to_string(box.Column);
    if (box.Flags & bfRowEnd)
        return "rowend";
    if (box.Flags & bfMergedPiece)
        return "piece";
    if (box.Flags & bfCell)
        return "cell " + std::to_string(static_cast<const TCellBox&>(box).CellIndex);
    if (box.Flags & bfTable)
        return "table";
    if (box.Flags & bfDropCap)
        return "dropcap";
    if (box.Flags & bfLineBox)
        return "lines";
    if (box.Flags & bfArea) {
        static const char* names[] = { "body", "footnotes", "endnotes", "header" };
        // Footers can share their story number with headers, so the flag is tested before the
        // table is indexed.
        if (box.Flags & bfFooter)
            return "footer";
        return box.Story < 4 ? names[box.Story] : "area";
    }
    return "box";
}

std::string RectText(const TRect& r)
{
    char buf[64];
    // Four values of up to 11 characters and 5 of punctuation make 49, which fits the buffer.
    std::snprintf(buf, sizeof buf, "[%d,%d,%d,%d]", r.left, r.top, r.right, r.bottom);
    return buf;
}

void Dump(const TBox& box, int depth, std::string& out)
{
    out.append(size_t(depth) * 2, ' ');
    out += Name(box) + " " + RectText(box.Rect);
    if (box.Inset.left || box.Inset.top || box.Inset.right || box.Inset.bottom)
        out += " inset " + RectText(box.Inset);
    out += "\n";
    for (const TLine* line : box.Lines) {
        if (!line)
            continue;
        char buf[96];
        std::snprintf(buf, sizeof buf, "line %d.%d [%d,%d) top=%d h=%d\n",
            line->Par ? line->Par->GetIndex() : -1, line->Index, line->FirstChar, line->EndChar(), line->Top,
            line->Height);
        out.append(size_t(depth + 1) * 2, ' ');
        out += buf;
    }
    for (const TBox* child : box.Children)
        Dump(*child, depth + 1, out);
}

} // namespace

std::string DumpLayout(const TDoc& doc)
{
    std::string out;
    for (int32_t i = 0; i < PageCount(doc); ++i)
        Dump(*PageAt(doc, i), 0, out);
    return out;
}

} // namespace vel
