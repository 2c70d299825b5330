// The picture records of the Word binary writer, shared by its text walk and its tests: a picture's
// blip (the stored image bytes), the goal size and scales of a picture header, and the block an
// inline picture's run points to in the "Data" stream.
#pragma once

#include <cstdint>
#include <vector>

namespace vel {

class TShape;
class TField;

namespace docwrite {

class TByteBuffer;

inline constexpr uint8_t kBlipJpeg = 5;
inline constexpr uint8_t kBlipPng = 6;
inline constexpr uint16_t kPicfBytes = 68;

struct TDocBlip {
    std::vector<uint8_t> Data;
    uint8_t Type = kBlipPng;
    bool Placeholder = false; // the picture could not be read or drawn
};

// The image bytes stored for a picture: a PNG's or JPEG's own file, the PNG rendering of a metafile
// or an SVG picture; the broken-picture placeholder when none can be had.
TDocBlip DocBlipData(TShape& shape);
// The blip record: header, a zero identifier and tag, then the data.
void PutBlipRecord(const TDocBlip& blip, std::vector<uint8_t>& out);

struct TPictureGoal {
    uint16_t Width = 0, Height = 0; // twips
    uint16_t ScaleX = 1000, ScaleY = 1000; // tenths of a percent
    bool Uniform = false;
};
// The size a picture header gives an inline picture: at most 31680 twips a side, the scales raised
// by as much as the size was lowered.
TPictureGoal InlinePictureGoal(const TShape& shape);
// The picture header, the shape record and (for a picture, not a horizontal rule) its blip store
// entry with the blip, appended to the data stream.
void PutInlinePictureBlock(
    const TShape& shape, const TPictureGoal& goal, const TDocBlip* blip, TByteBuffer& data);

// Whether the writer keeps a floating shape: a picture (not a drawing or a text box).
bool IsWrittenFloatingPicture(const TShape& shape);

} // namespace docwrite
} // namespace vel
