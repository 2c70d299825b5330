// Playback of enhanced metafiles (EMF) and Windows metafiles (WMF) onto a TCanvas, by our own player:
// the records real documents contain are drawn, unknown ones are skipped.
#pragma once

#include "platform/graphics/Canvas.h"

#include <functional>
#include <span>
#include <string>

namespace vel {

enum class TMetafileKind : uint8_t { None, Emf, Wmf };

// What the header of a metafile says.
struct TMetafileInfo {
    TMetafileKind kind = TMetafileKind::None;
    // EMF: the picture frame in 0.01 mm and the reference device (pixels and millimetres).
    TRect frame;
    int32_t deviceWidth = 0, deviceHeight = 0;
    int32_t deviceWidthMm = 0, deviceHeightMm = 0;
    // WMF: the picture's logical rectangle (placeable header, else its window) and units per inch
    // (0 when the file does not say).
    TRect logical;
    int32_t unitsPerInch = 0;
    // The natural size in pixels at 96 per inch, each side at least 1 and at most 4000.
    int32_t widthPixels = 0, heightPixels = 0;
};

// Reads the header; false when the bytes are not a metafile we can play.
bool ReadMetafileInfo(std::span<const uint8_t> bytes, TMetafileInfo& info);
TMetafileKind DetectMetafile(std::span<const uint8_t> bytes);
// True when a metafile's data ends inside a record or before its end-of-file record: the file it
// came from was cut off (playback still draws the records that are there).
bool IsMetafileCutOff(std::span<const uint8_t> bytes);

// What one playback did, for tests and diagnostics.
struct TMetafilePlayStats {
    int records = 0;
    int skipped = 0; // unknown or unusable records
    // Bitmaps that were malformed or beyond the picture limits: the picture cannot be drawn whole
    // and counts as damaged.
    int damagedBitmaps = 0;
    bool truncated = false; // the data ended inside a record
};

// Draws the metafile so that its frame fills `dst` (logical coordinates of the canvas). Drawing is
// clipped to `dst`, and the canvas's state is as before afterwards. False when the header cannot be
// read; broken records further on are skipped.
bool PlayMetafile(
    TCanvas& canvas, std::span<const uint8_t> bytes, const TRect& dst, TMetafilePlayStats* stats = nullptr);

// Finds the face a metafile's font asks for (family name, weight 100-900, italic). The default looks
// the family up through fontconfig, which answers the nearest installed face.
using TMetafileFontResolver = std::function<TFontFacePtr(const std::string& family, int weight, bool italic)>;
TFontFacePtr ResolveMetafileFont(const std::string& family, int weight, bool italic);

} // namespace vel
