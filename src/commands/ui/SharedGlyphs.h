// The small pictures several windows share: the glyphs of the built-in strip (status bar symbols and
// the pictures of hyper-box texts). Glyphs 0-22 are 16 pixels wide at x = 16n; from 23 on they are
// 21 pixels wide at x = 21n - 115; all are 16 pixels high.
#pragma once

#include <QImage>
#include <QRect>

namespace vel {

// Where glyph n lies in the strip.
QRect SharedGlyphRect(int glyph);
// Glyph n of the strip, or a null image when the strip has no such glyph.
QImage MakeSharedGlyphImage(int glyph);

} // namespace vel
