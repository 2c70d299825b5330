// The small pictures several windows share: the glyphs of the built-in strip (status bar symbols and
// the pictures of hyper-box texts). Glyphs 0-22 are 16 pixels wide at x = 16n; from 23 on they are
// 21 pixels wide at x = 21n - 115; all are 16 pixels high.
#pragma once

#include "commands/controls/HyperText.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRect>

namespace vel {

// Where glyph n lies in the strip.
QRect SharedGlyphRect(int glyph);
// Glyph n of the strip or a drawn one (scaled with the interface scale), or a null image when there
// is no such glyph.
QImage MakeSharedGlyphImage(int glyph);

// The eye of the buttons that show a password as typed: `size` pixels square, drawn in `ink` on a
// transparent ground (no icon theme or picture font is needed).
QImage MakeEyeGlyph(int size, const QColor& ink);
// That eye as the icon of a button or line-edit action of `owner`, in its text colour.
QIcon ShowPasswordIcon(const QWidget& owner);

// The previews of how a picture sits in text, drawn from the sample picture in the colour mode's
// colours: 7 wrapping previews of 36 by 36 pixels (in line, square, tight, through, top and bottom,
// behind text, in front of text) and 9 position previews of 40 by 56 (3 x column + row).
inline constexpr int kWrappingPreviewCount = 7;
inline constexpr int kPositionPreviewCount = 9;
// Makes every preview that does not exist yet.
void CreatePictureLayoutPreviews();
// Drops them all, so that the next use draws them in the colours of a new colour mode.
void FreePictureLayoutPreviews();
// The previews (made on first use).
const QImage& WrappingPreview(int index);
const QImage& PositionPreview(int index);

} // namespace vel
