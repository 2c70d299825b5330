// The caret's shape: its width and colour by the caret options of insert and overtype mode, the
// steps it slants in beside italic text, and the round or drop-shaped marker that can sit on its top.
// DrawCaretShape computes the geometry and, when asked, draws the program-wide caret bitmap that the
// window's caret is made from.
#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>

namespace vel {

class TDoc;

// The caret options of the settings. Colour 0xFFFFFF in a mode's colour means "the default" (black).
struct TCaretOptions {
    int32_t InsertWidth = 0; // pixels, 0 = the system width
    TColor InsertColor = 0xFFFFFF;
    int32_t OvertypeWidth = 0;
    TColor OvertypeColor = 0xFFFFFF;
    int32_t MarkerSize = 3;
    TColor MarkerColor = 0x0000FF;
    uint32_t Flags = 0;
};
enum TCaretOptionFlag : uint32_t {
    cfMarkerAlways = 1,
    cfMarkerWhenAsked = 2, // while the document or the program asks for a highlighted caret
    cfMarkerCircle = 4, // otherwise a drop
};

// What the caret's look depends on besides its options.
struct TCaretEnvironment {
    int32_t SystemWidth = 2; // the platform's caret width; 2 when unknown or below 1
    int32_t ScreenDpi = 96;
    bool SlantBesideItalic = false; // the setting for a slanted caret
    bool HighlightAsked = false; // the document's or the program's highlighted-caret state
};

// The font at the caret as the measuring state holds it.
struct TCaretFont {
    int32_t Height = 0; // pixels
    bool Italic = false;
    int32_t Overhang = 0; // pixels
    bool SmallCaps = false;
};

struct TCaretGeometry {
    int32_t CaretWidth = 0;
    int32_t CaretHeight = 0;
    int32_t CaretXOffset = 0; // from the insertion point to the caret's left edge
    int32_t CaretYOffset = 0; // from the caret's top to the bar's top
    friend bool operator==(const TCaretGeometry&, const TCaretGeometry&) = default;
};

enum TCaretDrawFlag : uint32_t { cdDraw = 1, cdOvertype = 2 };

// Computes the geometry; with cdDraw also draws the caret bitmap. `doc` may be null.
void DrawCaretShape(TDoc* doc, const TCaretOptions& options, const TCaretFont& font, uint32_t flags,
    TCaretGeometry& out, const TCaretEnvironment& environment = {});

// The program-wide caret bitmap (colours stored as their complement, so that an inverting copy onto
// white shows them), null before the first draw.
const TBitmap* CaretBitmap();
// How many times the cached marker bitmap was painted (it is painted again only when its colour,
// size or shape changes).
int32_t CaretMarkerPaintCount();
// Frees the caret and marker bitmaps (shut-down, tests).
void FreeCaretBitmaps();

} // namespace vel
