// Inline pictures of the Word binary reader: the picture header a picture character's run points to,
// and the metafile or the drawing records with their blip that follow it.
#include "containers/zip/Inflate.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "formats/import/doc/DocReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngWriter.h"
#include "platform/graphics/metafile/Dib.h"

#include <algorithm>
#include <functional>

namespace vel::docread {

namespace {

constexpr size_t kRecordHeader = 8;
constexpr size_t kPicfMinBytes = 68;
constexpr size_t kFbseBytes = 36;
constexpr size_t kMetafileHeader = 34;
// Records of a picture's drawing: a shape container, a blip store entry.
constexpr uint16_t kSpContainer = 0xF004;
constexpr uint16_t kBse = 0xF007;
// Records walked in one picture at most: one-byte steps over unknown bytes count too.
constexpr size_t kMaxPictureRecords = 4096;

struct TBlipKind {
    uint16_t Type;
    uint16_t SingleUid;
    bool Tag; // one tag byte before the data
    uint8_t Kind;
};
constexpr TBlipKind kBlips[] = {
    { 0xF01A, 0x3D4, false, pkMetafile }, // EMF
    { 0xF01B, 0x216, false, pkMetafile }, // WMF
    { 0xF01D, 0x46A, true, pkJpeg }, { 0xF01E, 0x6E0, true, pkPng },
    { 0xF01F, 0x7A8, true, pkPng }, // DIB, made a PNG
};

} // namespace

// The picture of a blip record (header and data); false when it holds none this reader keeps.
bool TDocReader::PictureOfBlip(TBytes blip, TDocGraphic& graphic)
{
    if (blip.size() < kRecordHeader)
        return false;
    const uint16_t instance = Word16(blip.data()) >> 4;
    const uint16_t type = Word16(blip.data() + 2);
    const uint32_t length = Word32(blip.data() + 4);
    if (length > blip.size() - kRecordHeader) {
        MarkDamaged();
        return false;
    }
    const TBlipKind* kind = nullptr;
    for (const TBlipKind& k : kBlips)
        if (k.Type == type)
            kind = &k;
    if (!kind)
        return false;
    size_t at = kRecordHeader + 16 + (instance == kind->SingleUid ? 0 : 16) + (kind->Tag ? 1 : 0);
    const size_t end = kRecordHeader + length;
    if (at > end)
        return false;
    TBytes data = blip.subspan(at, end - at);
    std::vector<uint8_t> made;
    if (kind->Kind == pkMetafile) {
        if (data.size() < kMetafileHeader)
            return false;
        const uint8_t compression = data[32];
        data = data.subspan(kMetafileHeader);
        if (compression == 0) {
            if (!InflateZlibUpTo(data, made, kMaxDocPictureBytes)) {
                MarkDamaged();
                return false;
            }
            data = made;
        }
        graphic.WasWmf = type == 0xF01B ? 1 : 0;
        graphic.MapMode = 8;
    } else if (type == 0xF01F) {
        // A DIB: its header tells its size, which the decoder checks before it allocates.
        const std::shared_ptr<TBitmap> bitmap = DecodePackedDib(data);
        if (!bitmap)
            return false;
        made = EncodePng(*bitmap);
        if (made.empty())
            return false;
        data = made;
    }
    if (data.empty() || !graphic.SetDataFile(nullptr, data, false))
        return false;
    graphic.PictureKind = kind->Kind;
    return true;
}

bool TDocReader::InsertInlinePicture(TPar& par)
{
    if (effExtra_[cfOle - kCharSlotCount] == 1)
        return false;
    const uint32_t location = uint32_t(effExtra_[cfPicture - kCharSlotCount]);
    if (effExtra_[cfPicture - kCharSlotCount] == -1)
        return false;
    // The picture header and what follows it: in the data stream, or in Word 6/95 the main stream.
    std::vector<uint8_t> picture;
    auto read = [&](uint64_t offset, size_t count) {
        if (word97_)
            return streams_.ReadData && streams_.ReadData(offset, count, picture);
        if (offset > streams_.Main.size() || count > streams_.Main.size() - offset)
            return false;
        picture.assign(streams_.Main.begin() + std::ptrdiff_t(offset),
            streams_.Main.begin() + std::ptrdiff_t(offset + count));
        return true;
    };
    if (!read(location, 4)) {
        MarkDamaged();
        return false;
    }
    const uint32_t size = Word32(picture.data());
    if (size < kPicfMinBytes || size > kMaxDocPictureBytes || !read(location, size)) {
        MarkDamaged();
        return false;
    }
    const TBytes picf(picture);
    const size_t header = Word16At(picf, 4);
    const uint16_t mm = Word16At(picf, 6);
    if (header < kPicfMinBytes || header > picf.size() || mm == 98 || mm == 99)
        return false;

    auto shape = std::make_unique<TShape>(&doc_);
    TDocGraphic& graphic = *shape->Graphic;
    bool have = false;
    if (mm >= 1 && mm <= 8) {
        const TBytes wmf = picf.subspan(header);
        if (!wmf.empty() && graphic.SetDataFile(nullptr, wmf, false)) {
            graphic.PictureKind = pkMetafile;
            graphic.WasWmf = 1;
            graphic.MapMode = mm;
            graphic.SourceWidth = int16_t(Word16At(picf, 8));
            graphic.SourceHeight = int16_t(Word16At(picf, 10));
            have = true;
        }
    } else if (word97_) {
        // Drawing records: the first blip store entry holds the picture.
        size_t at = header;
        for (size_t steps = 0; !have && at + kRecordHeader <= picf.size() && steps < kMaxPictureRecords;
             ++steps) {
            const uint16_t type = Word16(picf.data() + at + 2);
            const uint32_t length = Word32(picf.data() + at + 4);
            if (type < 0xF000) {
                ++at; // not a record: step on
                continue;
            }
            if (length > picf.size() - at - kRecordHeader) {
                MarkDamaged();
                break;
            }
            if (type == kSpContainer) {
                at += kRecordHeader + length;
                continue;
            }
            if (type == kBse) {
                const TBytes bse = picf.subspan(at + kRecordHeader, length);
                if (bse.size() >= kFbseBytes) {
                    const size_t name = bse[33];
                    if (kFbseBytes + name <= bse.size())
                        have = PictureOfBlip(bse.subspan(kFbseBytes + name), graphic);
                }
                break;
            }
            at += kRecordHeader + length;
        }
    }
    if (!have)
        return false;
    TShapeProps& props = shape->Props;
    props.NaturalWidth = std::max<int32_t>(1, int16_t(Word16At(picf, 28)));
    props.NaturalHeight = std::max<int32_t>(1, int16_t(Word16At(picf, 30)));
    props.ScaleX = std::clamp<int32_t>(Word16At(picf, 32) / 10, 1, 1000);
    props.ScaleY = std::clamp<int32_t>(Word16At(picf, 34) / 10, 1, 1000);
    if (graphic.PictureKind == pkMetafile && !graphic.WasWmf) {
        graphic.SourceWidth = props.NaturalWidth;
        graphic.SourceHeight = props.NaturalHeight;
    }
    TShape* added = doc_.AddShape(std::move(shape));
    par.AppendCode(pcShape, uint32_t(added->Handle()));
    return true;
}

} // namespace vel::docread

namespace vel::docread {

namespace {

// Word 97 FIB pairs of the drawing: the anchors of the main text's floating objects and the
// drawing records.
constexpr size_t kFibPlcSpaMom = 474;
constexpr size_t kFibDggInfo = 554;
constexpr size_t kFspaBytes = 26;
// Drawing records: containers and what they hold.
constexpr uint16_t kDggContainer = 0xF000;
constexpr uint16_t kBStoreContainer = 0xF001;
constexpr uint16_t kDgContainer = 0xF002;
constexpr uint16_t kSpgrContainer = 0xF003;
constexpr uint16_t kFsp = 0xF00A;
constexpr uint16_t kFopt = 0xF00B;
constexpr uint16_t kPictureFrame = 75;
constexpr uint16_t kBlipProperty = 260;
// Steps of the drawing walk at most (one-byte steps over what is no record count too).
constexpr size_t kMaxDrawingSteps = 1u << 20;

} // namespace

void TDocReader::ReadDrawing()
{
    if (!word97_ || kFibDggInfo + 8 > fibLimit_)
        return;
    const TBytes anchors = Block(streams_.Table, FibLong(kFibPlcSpaMom), FibLong(kFibPlcSpaMom + 4));
    drawing_ = Block(streams_.Table, FibLong(kFibDggInfo), FibLong(kFibDggInfo + 4));
    if (anchors.size() < 4 + 4 + kFspaBytes || drawing_.empty())
        return;
    const size_t count = (anchors.size() - 4) / (4 + kFspaBytes);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* fspa = anchors.data() + 4 * (count + 1) + kFspaBytes * i;
        TDocAnchor anchor;
        anchor.Cp = Word32(anchors.data() + 4 * i);
        anchor.Spid = Word32(fspa);
        for (int k = 0; k < 4; ++k)
            anchor.Rect[k] = int32_t(Word32(fspa + 4 + 4 * k));
        anchor.Flags = Word16(fspa + 20);
        anchors_.push_back(anchor);
    }
    // The blip store of the drawing group.
    size_t steps = 0;
    size_t at = 0;
    while (at + kRecordHeader <= drawing_.size() && ++steps < kMaxDrawingSteps) {
        const uint16_t type = Word16(drawing_.data() + at + 2);
        const uint32_t length = Word32(drawing_.data() + at + 4);
        if (type < 0xF000) {
            ++at;
            continue;
        }
        if (length > drawing_.size() - at - kRecordHeader) {
            MarkDamaged();
            break;
        }
        if (type == kDggContainer) {
            const TBytes group = drawing_.subspan(at + kRecordHeader, length);
            for (size_t in = 0; in + kRecordHeader <= group.size() && ++steps < kMaxDrawingSteps;) {
                const uint16_t inner = Word16(group.data() + in + 2);
                const uint32_t size = Word32(group.data() + in + 4);
                if (size > group.size() - in - kRecordHeader)
                    break;
                if (inner == kBStoreContainer) {
                    const TBytes store = group.subspan(in + kRecordHeader, size);
                    for (size_t b = 0; b + kRecordHeader <= store.size() && ++steps < kMaxDrawingSteps;) {
                        const uint32_t bseSize = Word32(store.data() + b + 4);
                        if (bseSize > store.size() - b - kRecordHeader)
                            break;
                        if (Word16(store.data() + b + 2) == kBse)
                            bses_.push_back(store.subspan(b + kRecordHeader, bseSize));
                        b += kRecordHeader + bseSize;
                    }
                }
                in += kRecordHeader + size;
            }
        }
        at += kRecordHeader + length;
    }
}

// The blip id of the picture-frame shape with this spid; 0 when there is none.
uint32_t TDocReader::BlipOfShape(uint32_t spid)
{
    uint32_t blip = 0;
    size_t steps = 0;
    // Walks the records of a block, entering the containers that hold shapes.
    std::function<void(TBytes, int)> walk = [&](TBytes block, int depth) {
        bool selected = false;
        for (size_t at = 0; at + kRecordHeader <= block.size() && blip == 0 && ++steps < kMaxDrawingSteps;) {
            const uint16_t instance = Word16(block.data() + at) >> 4;
            const uint16_t type = Word16(block.data() + at + 2);
            const uint32_t length = Word32(block.data() + at + 4);
            if (type < 0xF000) {
                ++at;
                continue;
            }
            if (length > block.size() - at - kRecordHeader) {
                MarkDamaged();
                return;
            }
            const TBytes body = block.subspan(at + kRecordHeader, length);
            if ((type == kDgContainer || type == kSpgrContainer || type == kSpContainer) && depth < 16) {
                walk(body, depth + 1);
            } else if (type == kFsp) {
                selected = instance == kPictureFrame && Word32At(body, 0) == spid;
            } else if (type == kFopt && selected) {
                for (size_t p = 0; p < instance && 6 * p + 6 <= body.size(); ++p) {
                    const uint16_t id = Word16(body.data() + 6 * p);
                    if ((id & 0x3FFF) == kBlipProperty && (id & 0x4000))
                        blip = Word32(body.data() + 6 * p + 2);
                }
            }
            at += kRecordHeader + length;
        }
    };
    walk(drawing_, 0);
    return blip;
}

bool TDocReader::InsertFloatingPicture(TPar& par, int64_t cp)
{
    if (effExtra_[cfOle - kCharSlotCount] == 1 || anchors_.empty())
        return false;
    const auto found = std::lower_bound(anchors_.begin(), anchors_.end(), cp,
        [](const TDocAnchor& anchor, int64_t value) { return anchor.Cp < value; });
    if (found == anchors_.end() || found->Cp != cp)
        return false;
    const TDocAnchor& anchor = *found;
    uint32_t blip = BlipOfShape(anchor.Spid);
    // Shapes saved again may be numbered from 1024 on in their records.
    if (blip == 0 && anchor.Spid > 1024)
        blip = BlipOfShape(anchor.Spid - 1024);
    if (blip == 0 || blip > bses_.size())
        return false;
    const TBytes bse = bses_[blip - 1];
    if (bse.size() < kFbseBytes)
        return false;
    auto shape = std::make_unique<TShape>(&doc_);
    TBytes record;
    const uint32_t size = Word32(bse.data() + 20);
    const uint32_t delay = Word32(bse.data() + 28);
    if (delay != 0 && delay != 0xFFFFFFFFu) {
        // The blip stands in the main stream.
        record = Block(streams_.Main, delay, size);
    } else if (kFbseBytes + bse[33] <= bse.size()) {
        record = bse.subspan(kFbseBytes + bse[33]);
    }
    if (record.empty() || !PictureOfBlip(record, *shape->Graphic))
        return false;
    TShapeProps& props = shape->Props;
    const int32_t width = anchor.Rect[2] - anchor.Rect[0];
    const int32_t height = anchor.Rect[3] - anchor.Rect[1];
    props.NaturalWidth = std::max(1, width);
    props.NaturalHeight = std::max(1, height);
    props.ScaleX = props.ScaleY = 100;
    if (shape->Graphic->PictureKind == pkMetafile) {
        shape->Graphic->SourceWidth = props.NaturalWidth;
        shape->Graphic->SourceHeight = props.NaturalHeight;
    }
    const int wrap = (anchor.Flags >> 5) & 15;
    const bool floats = wrap != 0 && wrap <= wkThrough && !doc_.Flag(TModeFlag::PasteIntoNote);
    if (floats) {
        props.WrapKind = wrap;
        props.WrapSide = std::min((anchor.Flags >> 9) & 15, int(wsLargest));
        props.PositionRect = TRect { anchor.Rect[0], anchor.Rect[1], anchor.Rect[2], anchor.Rect[3] };
        props.SetProp(spPosRelH, (anchor.Flags >> 1) & 3);
        props.SetProp(spPosRelV, (anchor.Flags >> 3) & 3);
        if (anchor.Flags & (1u << 14))
            props.SetProp(spBehindDocument, 1);
    }
    TShape* added = doc_.AddShape(std::move(shape));
    if (!floats) {
        par.AppendCode(pcShape, uint32_t(added->Handle()));
        return true;
    }
    std::unique_ptr<TField> owned = NewMark(uint8_t(mkShapeAnchor));
    owned->DataValue = uint32_t(added->Handle());
    TField* mark = doc_.AddMark(std::move(owned));
    par.AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    par.AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
    return true;
}

} // namespace vel::docread
