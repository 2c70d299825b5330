/*
 * Translates shape property ids to RTF names and back, and supplies default values. One constant
 * table holds the names: lookup by id scans it, while lookup by name does a binary search in a
 * copy sorted on first use. The defaults sit in a separate switch, which also covers some ids that
 * have no name.
 */
#include "document/pictures/ShapePropNames.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace vel {

namespace {

struct TShapePropName {
    int32_t id;
    std::string_view name;
};

// In id order for writing.
constexpr TShapePropName kShapeProps[kShapePropNameCount] = {
    { 1, "shapeType" },
    { 120, "fLockAspectRatio" },
    { 260, "pib" },
    { 385, "fillColor" },
    { 443, "fFilled" },
    { 508, "fLine" },
    { 897, "wzDescription" },
    { 899, "pWrapPolygonVertices" },
    { 900, "dxWrapDistLeft" },
    { 901, "dyWrapDistTop" },
    { 902, "dxWrapDistRight" },
    { 903, "dyWrapDistBottom" },
    { 911, "posh" },
    { 912, "posrelh" },
    { 913, "posv" },
    { 914, "posrelv" },
    { 915, "pctHR" },
    { 916, "alignHR" },
    { 917, "dxHeightHR" },
    { 918, "dxWidthHR" },
    { 944, "fLayoutInCell" },
    { 946, "fStandardHR" },
    { 947, "fNoshadeHR" },
    { 948, "fHorizRule" },
    { 954, "fBehindDocument" },
};

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Sorting and searching must share this order. Bytes compare as unsigned, so the result does not
// depend on the signedness of char, and a name that is a prefix of another comes first.
int CompareIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = AsciiLower(a[i]), y = AsciiLower(b[i]);
        if (x != y)
            return uint8_t(x) < uint8_t(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

struct TShapeNameIndex {
    std::array<TShapePropName, kShapePropNameCount> sorted;
    TShapeNameIndex()
    {
        std::copy(std::begin(kShapeProps), std::end(kShapeProps), sorted.begin());
        std::sort(sorted.begin(), sorted.end(), [](const TShapePropName& a, const TShapePropName& b) {
            return CompareIgnoringAsciiCase(a.name, b.name) < 0;
        });
    }
};

const TShapeNameIndex& ShapeNameIndex()
{
    // Built once, on the first call. The copied entries still view the string literals, so they
    // stay valid.
    static const TShapeNameIndex index;
    return index;
}

} // namespace

int32_t DefaultShapePropValue(int32_t prop)
{
    switch (prop) {
    case 120:
    case 265:
    case 317:
    case 318:
    case 901:
    case 903:
    case 911:
    case 913:
    case 916:
    case 954:
        return 0;
    case 385:
        return 0xFFFFFF;
    case 900:
    case 902:
        return 114305;
    case 912:
    case 914:
        return 2;
    case 944:
        return 1;
    case 264:
        return 0x10000;
    default:
        // Equals kPropAbsent, so TShapeProps::GetProp reports such an unset property as absent.
        return int32_t(0x80000000u);
    }
}

int32_t ShapePropIdByName(std::string_view name)
{
    if (name.empty())
        return -1;
    const auto& sorted = ShapeNameIndex().sorted;
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), name,
        [](const TShapePropName& p, std::string_view n) { return CompareIgnoringAsciiCase(p.name, n) < 0; });
    // The search yields the first name not less than the one asked for, which may be a different
    // one: "posx" lands on "pWrapPolygonVertices" and must give -1.
    return it != sorted.end() && CompareIgnoringAsciiCase(it->name, name) == 0 ? it->id : -1;
}

std::string_view ShapePropNameById(int32_t id)
{
    for (const TShapePropName& p : kShapeProps)
        if (p.id == id)
            return p.name;
    return {};
}

} // namespace vel
