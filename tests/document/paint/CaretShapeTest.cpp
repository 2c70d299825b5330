/*
 * Checks the size and offsets that DrawCaretShape computes for a caret, and the shared bitmap it
 * paints when cdDraw is passed. A table of cases feeds one parameterised test that compares
 * geometry only. Two further tests read pixels back through CaretBitmap. That bitmap and the paint
 * counter are reached without a document or caret argument, so the bitmap tests free the bitmaps
 * when they finish.
 */
#include "document/paint/caret/CaretShape.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// One row of the geometry table. The expected geometry reads width, height, x offset, y offset, so
// { 12, 42, 0, 11 } is 12 wide and 42 high, with the marker taking 11 rows above the text.
struct CaretCase {
    const char* name;
    TCaretOptions options;
    TCaretFont font;
    // Either 0 or cdOvertype in this table. cdDraw is left to the bitmap tests.
    uint32_t flags;
    TCaretEnvironment env;
    TCaretGeometry expected;
};

class CaretGeometry : public ::testing::TestWithParam<CaretCase> { };

TEST_P(CaretGeometry, FollowsOptionsFontAndMarker)
{
    TCaretGeometry g;
    DrawCaretShape(nullptr, GetParam().options, GetParam().font, GetParam().flags, g, GetParam().env);
    EXPECT_EQ(g, GetParam().expected);
}

// Widths of 0 mean "not set": with both at 0 the table expects the 2 pixel bar of the environment.
TCaretOptions CaretShapeWith(
    int32_t insertWidth, int32_t overtypeWidth, uint32_t flags, int32_t markerSize = 3)
{
    TCaretOptions o;
    o.InsertWidth = insertWidth;
    o.OvertypeWidth = overtypeWidth;
    o.Flags = flags;
    o.MarkerSize = markerSize;
    return o;
}

// With a marker, the y offset is the final marker width less one, and the height is the font
// height plus twice that offset: 20 + 2 x 11 = 42. At 192 dpi the 11 pixels double to 22, already
// even, so the height is 20 + 2 x 21 = 62. A 1 pixel bar keeps the odd width 11.
INSTANTIATE_TEST_SUITE_P(Cases, CaretGeometry,
    ::testing::Values(CaretCase { "NoOptions", {}, { 20, false, 0, false }, 0, {}, { 2, 20, 0, 0 } },
        CaretCase { "UnreadableSystemWidth", {}, { 20, false, 0, false }, 0, { 0, 96, false, false },
            { 2, 20, 0, 0 } },
        CaretCase { "InsertWidth", CaretShapeWith(3, 6, 0), { 20, false, 0, false }, 0, {}, { 3, 20, 0, 0 } },
        CaretCase { "OvertypeWidth", CaretShapeWith(3, 6, 0), { 20, false, 0, false }, cdOvertype, {},
            { 6, 20, 0, 0 } },
        CaretCase { "SmallCapsHeight", {}, { 20, false, 0, true }, 0, {}, { 2, 25, 0, 0 } },
        CaretCase { "ItalicWithoutSlantSetting", {}, { 20, true, 5, false }, 0, {}, { 2, 20, 0, 0 } },
        // 5 steps of 4 pixels: 4 more pixels wide; x offset ceil(5 / 4) + 1.
        CaretCase { "Slanted", {}, { 20, true, 5, false }, 0, { 2, 96, true, false }, { 6, 20, 3, 0 } },
        // Marker 2 x 3 + 5 = 11, made even like the bar: 12.
        CaretCase { "Marker", CaretShapeWith(0, 0, cfMarkerAlways), { 20, false, 0, false }, 0, {},
            { 12, 42, 0, 11 } },
        CaretCase { "MarkerOddBar", CaretShapeWith(1, 0, cfMarkerAlways), { 20, false, 0, false }, 0, {},
            { 11, 40, 0, 10 } },
        CaretCase { "MarkerAtHighDpi", CaretShapeWith(0, 0, cfMarkerAlways), { 20, false, 0, false }, 0,
            { 2, 192, false, false }, { 22, 62, 0, 21 } },
        CaretCase { "MarkerOnlyWhenAsked", CaretShapeWith(0, 0, cfMarkerWhenAsked), { 20, false, 0, false },
            0, {}, { 2, 20, 0, 0 } },
        // Asked for: size 9 -> 23, made even: 24.
        CaretCase { "MarkerAsked", CaretShapeWith(0, 0, cfMarkerWhenAsked), { 20, false, 0, false }, 0,
            { 2, 96, false, true }, { 24, 66, 0, 23 } },
        CaretCase { "SlantedWithMarker", CaretShapeWith(0, 0, cfMarkerAlways), { 20, true, 5, false }, 0,
            { 2, 96, true, false }, { 20, 42, 3, 11 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaretBitmap, MarkerIsRepaintedOnlyWhenItsLookChanges)
{
    FreeCaretBitmaps();
    TCaretOptions o = CaretShapeWith(0, 0, cfMarkerAlways | cfMarkerCircle);
    TCaretGeometry g;
    const TCaretFont font { 20, false, 0, false };
    DrawCaretShape(nullptr, o, font, cdDraw, g);
    // Taken as a starting value, so paints counted before this point do not matter.
    const int32_t first = CaretMarkerPaintCount();
    DrawCaretShape(nullptr, o, font, cdDraw, g); // the caret moved: same look
    EXPECT_EQ(CaretMarkerPaintCount(), first);
    o.MarkerColor = 0x00FF00;
    DrawCaretShape(nullptr, o, font, cdDraw, g);
    EXPECT_EQ(CaretMarkerPaintCount(), first + 1);

    // The bar is stored as the complement of black; below the marker it spans the bar width only.
    const TBitmap* b = CaretBitmap();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width(), g.CaretWidth);
    EXPECT_EQ(b->Height(), g.CaretHeight);
    const int32_t y = g.CaretHeight - 1;
    EXPECT_EQ(b->Pixel(g.CaretWidth / 2, y) & 0xFFFFFF, 0xFFFFFFu);
    // Column 0 lies outside the 2 pixel bar centred in the 12 pixel bitmap, so it stays black.
    EXPECT_EQ(b->Pixel(0, y) & 0xFFFFFF, 0u);
    // The marker sits at the top in its colour's complement (green -> magenta).
    const uint32_t centre = b->Pixel(g.CaretWidth / 2, g.CaretYOffset / 2) & 0xFFFFFF;
    EXPECT_EQ(centre, 0xFF00FFu);
    FreeCaretBitmaps();
}

TEST(CaretBitmap, ColouredBarIsStoredAsComplement)
{
    TCaretOptions o;
    // Colours keep red in the low byte, while pixels keep it in the high one: red is pixel
    // 0xFF0000, and its complement is 0x00FFFF.
    o.InsertColor = 0x0000FF; // red
    TCaretGeometry g;
    DrawCaretShape(nullptr, o, { 10, false, 0, false }, cdDraw, g);
    ASSERT_NE(CaretBitmap(), nullptr);
    EXPECT_EQ(CaretBitmap()->Pixel(0, 5) & 0xFFFFFF, 0x00FFFFu);
    FreeCaretBitmaps();
}

} // namespace
} // namespace vel
