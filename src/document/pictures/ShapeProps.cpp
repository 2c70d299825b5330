/*
 * Keeps a shape's drawing properties as pairs sorted by id, with at most one pair per id, and
 * converts them to and from RTF text. Lookups use binary search, so SetProp and RemoveProp must
 * preserve that order. A missing pair reads as the default from DefaultShapePropValue.
 */
#include "document/pictures/ShapeProps.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "document/pictures/Shape.h"
#include "document/pictures/ShapePropNames.h"
#include "platform/Memory.h"
#include "services/EngineServices.h"

#include <algorithm>

namespace vel {

const std::vector<TPolygonPoint>& DefaultWrapPolygon()
{
    static const std::vector<TPolygonPoint> square { { 21600, 0 }, { 21600, 21600 }, { 0, 21600 }, { 0, 0 } };
    return square;
}

namespace {

auto Find(const std::vector<std::pair<int32_t, int32_t>>& pairs, int32_t id)
{
    // Yields the place where the id would be inserted when it is missing, so callers must compare
    // the id before using the pair.
    return std::lower_bound(
        pairs.begin(), pairs.end(), id, [](const auto& p, int32_t key) { return p.first < key; });
}

} // namespace

bool TShapeProps::HasProp(int32_t id) const
{
    const auto it = Find(pairs_, id);
    return it != pairs_.end() && it->first == id;
}

int32_t TShapeProps::GetProp(int32_t id) const
{
    const auto it = Find(pairs_, id);
    if (it != pairs_.end() && it->first == id)
        return it->second;
    return DefaultShapePropValue(id);
}

void TShapeProps::SetProp(int32_t id, int32_t value)
{
    // Setting spPosRelH to 2, its default, erases the pair, and HasProp then returns false.
    // Setting spLockAspectRatio to 0 still stores a pair.
    if (value != kPropAbsent && value == DefaultShapePropValue(id) && id != spLockAspectRatio
        && id != spLayoutInCell)
        value = kPropAbsent;
    if (value == kPropAbsent) {
        RemoveProp(id);
        return;
    }
    auto it = std::lower_bound(
        pairs_.begin(), pairs_.end(), id, [](const auto& p, int32_t key) { return p.first < key; });
    if (it != pairs_.end() && it->first == id)
        it->second = value;
    else
        pairs_.insert(it, { id, value });
}

void TShapeProps::RemoveProp(int32_t id)
{
    auto it = std::lower_bound(
        pairs_.begin(), pairs_.end(), id, [](const auto& p, int32_t key) { return p.first < key; });
    if (it != pairs_.end() && it->first == id)
        pairs_.erase(it);
}

bool TShapeProps::Equals(const TShapeProps& o) const
{
    return pairs_ == o.pairs_ && ShapeName == o.ShapeName && NaturalWidth == o.NaturalWidth
        && NaturalHeight == o.NaturalHeight && ScaleX == o.ScaleX && ScaleY == o.ScaleY
        && FitToPage == o.FitToPage && FitScale == o.FitScale && WrapKind == o.WrapKind
        && WrapSide == o.WrapSide && WrapPolygon == o.WrapPolygon && ZOrder == o.ZOrder
        && PositionRect == o.PositionRect;
}

bool TShapeProps::HasWrapPolygon() const
{
    // Vertices compare in order, so the same square started from another corner counts as a custom
    // polygon.
    return WrapPolygon.size() >= 3 && WrapPolygon != DefaultWrapPolygon();
}

std::string TShapeProps::SaveToRtfText() const
{
    std::string out;
    for (const auto& [id, value] : pairs_) {
        const std::string_view name = ShapePropNameById(id);
        // Ids without a name are left out, so they do not survive a round trip through the text.
        if (name.empty())
            continue;
        out += "{\\sp{\\sn ";
        out += name;
        out += "}{\\sv ";
        out += std::to_string(value);
        out += "}}";
    }
    return out;
}

bool TShapeProps::AssignFromRtf(std::string_view first, std::string_view second)
{
    IDocLoader& loader = EngineService<IDocLoader>();
    std::string rtf = "{\\rtf1\\ansi{\\pict{\\*\\picprop";
    rtf.append(first);
    rtf.append(second);
    rtf += "}}}";
    std::unique_ptr<TDoc> doc = NewDocWithoutForm();
    // The options only point to this block, so it must live until Load returns.
    TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    TDocOpeningOptions options;
    options.Source = 1;
    options.Format = dfRtf;
    options.Block = &block;
    if (!loader.Load(*doc, options) || doc->Shapes.empty())
        return false;
    // Replaces the whole object, including name, sizes, scale and wrapping, not just the pairs.
    Assign(doc->Shapes.front()->Props);
    return true;
}

void SetHorizontalLineProps(TShapeProps& props)
{
    props.SetProp(spShapeType, 1);
    // A height of 0 or -5 becomes 30, while 20 stays.
    if (props.GetProp(spHeightHR) <= 0 || props.GetProp(spHeightHR) == kPropAbsent)
        props.SetProp(spHeightHR, 30);
    props.SetProp(spFilled, 1);
    props.SetProp(spStandardHR, 1);
    props.SetProp(spNoShadeHR, 1);
    props.SetProp(spHorizRule, 1);
    // This property has no default, so the 0 is really stored and written to RTF.
    props.SetProp(spLine, 0);
}

} // namespace vel
