// Pictures and shapes of RTF input: "pict" groups become inline pictures (or the picture of the
// shape being read), "shp" groups floating picture shapes anchored by a shape-anchor mark. Only
// picture shapes stay: rectangles, ellipses and lines without text, and WordArt, become pictures of
// themselves, other drawing shapes are dropped, and the text of a text box is read into the body as ordinary
// paragraphs.
#pragma once

#include "document/pictures/ShapeProps.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class IRtfReaderCore;
class TShape;
struct TRtfPicture;

// Picture data of one "pict" group (hexadecimal or "bin") is limited to this many bytes; a larger
// picture is read as empty. No document holds such pictures, and the data file would be refused.
inline constexpr size_t kMaxRtfPictureBytes = 256u * 1024 * 1024;
// An SVG source kept compressed in a picture inflates to at most this many bytes.
inline constexpr size_t kMaxRtfSvgBytes = 64u * 1024 * 1024;
// A wrap polygon keeps at most this many vertices.
inline constexpr size_t kMaxWrapPolygonVertices = 65536;
// Desired picture sizes are limited to this many twips (about 700 inches), so that scaled sizes
// stay far inside 32 bits.
inline constexpr int32_t kMaxRtfPictureTwips = 1000000;

// How a drawn shape looks, gathered from its properties while its group is read.
struct TRtfDrawing {
    int32_t LineColor = 0; // as RTF writes colours: 0x00BBGGRR
    int32_t LineWidth = 9525; // EMU (12700 a point)
    bool FlipH = false;
    bool FlipV = false;
    bool HasText = false;
    // WordArt: the text it draws (lines split at line breaks), its font and style.
    std::u16string WordArtText;
    std::u16string WordArtFont;
    bool WordArtBold = false;
    bool WordArtItalic = false;
    // The turn about the shape's centre, clockwise (degrees in 16.16), and the fill's opacity (16.16:
    // 65536 opaque).
    int32_t Rotation = 0;
    int32_t FillOpacity = 65536;
};

// Shape types of WordArt: the plain text shape and the text effects.
bool IsWordArtShapeType(int32_t shapeType);

// The picture that stands in for a rectangle (1), rounded rectangle (2), ellipse (3) or line (20) of
// `width` x `height` twips, or for WordArt with text (its lines stretched over the shape, in its fill
// colour): an SVG document; empty for other shape types.
std::string DrawnShapeSvg(
    int32_t shapeType, int32_t width, int32_t height, const TRtfDrawing& drawing, const TShapeProps& props);

// Gives the shape the SVG drawing as its picture, `width` x `height` twips at 100 %, and makes it a
// picture frame; false (nothing changed) when the drawing is empty or cannot be stored.
bool SetDrawingPicture(TShape& shape, const std::string& svg, int32_t width, int32_t height);

class TRtfShapeReader {
public:
    explicit TRtfShapeReader(IRtfReaderCore& core);
    ~TRtfShapeReader();
    TRtfShapeReader(const TRtfShapeReader&) = delete;
    TRtfShapeReader& operator=(const TRtfShapeReader&) = delete;

    // Destinations, each read from just past its control word to its closing brace (consumed).
    void ReadPicture(); // "pict"
    void ReadShape(); // "shp"
    void ReadShapeText(); // "shptxt"
    void ReadDrawingObject(); // "do": an older form of drawn shape
    void ReadDrawingObjectText(); // "dptxbxtext": the text of a "do" text box
    void ReadPropertyName(); // "sn"
    void ReadPropertyValue(); // "sv"
    void ReadObject(); // "object"
    void ReadListPicture(); // "listpicture": its pictures go to the list pictures, not the text

    // The rectangle and wrapping words of a shape ("shpleft" ... "shpz"); false for other words.
    bool ApplyShapeWord(int keyword, int32_t value);

private:
    bool ShapesAllowed() const;
    bool LastOpenMarkIsShapeField() const;
    void ReadPictureGroup(TRtfPicture& picture);
    void ReadPictureHex(std::vector<uint8_t>& out, bool& tooLarge);
    void ReadPictureBinary(TRtfPicture& picture, int64_t count);
    void ReadStarredPictureGroup(TRtfPicture& picture);
    bool MakeGraphic(TShape& shape, TRtfPicture& picture);
    void PlacePicture(std::unique_ptr<TShape> own, bool empty);
    void FinishShape(std::unique_ptr<TShape> shape);
    bool MakeDrawingPicture(TShape& shape);
    bool ReadDrawingValue();
    void ReadTextIntoBody();
    void ReadGroupWhile(bool& flag);

    IRtfReaderCore& core_;
    // The shape that properties and pictures go to: that of the "shp" group being read, or the one
    // a "pict" group read alone makes for itself.
    TShape* current_ = nullptr;
    bool inShape_ = false;
    // A "shp" group read as an ordinary group (in notes, where shapes cannot float): its text is
    // still read into the body.
    bool inPlainShape_ = false;
    bool inDrawingObject_ = false;
    bool inPictureProps_ = false;
    bool inListPicture_ = false;
    std::string propName_;
    TRtfDrawing drawing_;
};

// The vertices of a "pWrapPolygonVertices" value: every complete parenthesised pair of decimal
// numbers; the counts in front of the first parenthesis are passed over. (The closing vertex that
// writers repeat is dropped with the other clean-ups after loading.)
std::vector<TPolygonPoint> ParseWrapPolygonVertices(std::string_view value);

// A shape property value as RTF writes it: optional spaces, an optional "-", decimal digits, optional
// spaces. Values up to 2^32 - 1 wrap into 32 bits (colours are written unsigned). False when it does
// not parse.
bool ParseShapePropValue(std::string_view text, int32_t& value);

} // namespace vel
