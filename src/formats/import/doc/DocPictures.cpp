// Inline pictures of the Word binary reader: the picture header a picture character's run points to,
// and the metafile or the drawing records with their blip that follow it.
#include "containers/zip/Inflate.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pictures/PictureSettings.h"
#include "document/pictures/Shape.h"
#include "formats/import/doc/DocReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/rtf/RtfShapes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngWriter.h"
#include "platform/graphics/metafile/Dib.h"

#include <algorithm>
#include <functional>

namespace vel::docread {

namespace {

// The record length at offset 4 leaves out these 8 header bytes, so each walk moves on by
// kRecordHeader plus the length.
constexpr size_t kRecordHeader = 8;
constexpr size_t kPicfMinBytes = 68;
constexpr size_t kFbseBytes = 36;
constexpr size_t kMetafileHeader = 34;
// Records of a picture's drawing: a shape container, a blip store entry.
constexpr uint16_t kSpContainer = 0xF004;
constexpr uint16_t kBse = 0xF007;
constexpr uint16_t kShapeOptions = 0xF00B;
constexpr uint16_t kSecondaryShapeOptions = 0xF121;
constexpr uint16_t kTertiaryShapeOptions = 0xF122;
// Records walked in one picture at most: one-byte steps over unknown bytes count too.
constexpr size_t kMaxPictureRecords = 4096;

struct TBlipKind {
    uint16_t Type;
    // The instance value with which one 16-byte identifier stands before the data; PictureOfBlip
    // takes any other instance to mean that there are two.
    uint16_t SingleUid;
    bool Tag; // one tag byte before the data
    uint8_t Kind;
};
// PictureOfBlip looks a record up here by type, and a type without a row is refused without
// marking the document as damaged.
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
    // The size test above keeps this subtraction from going below zero, and comparing this way
    // avoids adding an untested length to an offset. A record that claims more bytes than it has
    // counts as damage.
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
    // A JPEG with instance 0x46A starts its data at 8 + 16 + 0 + 1 = 25, and with any other
    // instance at 41. An EMF with instance 0x3D4 has its metafile header at 24 and its data 34
    // bytes later, at 58.
    size_t at = kRecordHeader + 16 + (instance == kind->SingleUid ? 0 : 16) + (kind->Tag ? 1 : 0);
    const size_t end = kRecordHeader + length;
    if (at > end)
        return false;
    TBytes data = blip.subspan(at, end - at);
    // Holds inflated or re-encoded bytes. It is declared outside the branches because data becomes
    // a view of it and is still read by SetDataFile at the end.
    std::vector<uint8_t> made;
    if (kind->Kind == pkMetafile) {
        if (data.size() < kMetafileHeader)
            return false;
        // Byte 32 of the 34-byte metafile header tells how the data is stored: 0 means zlib data,
        // which is inflated up to kMaxDocPictureBytes. With any other value the bytes are handed
        // on as they stand.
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
    // Set after the data was accepted, so a refused blip leaves the picture kind as it was.
    graphic.PictureKind = kind->Kind;
    return true;
}

// Turns the picture location in the run's effective properties into a shape and appends its code
// to the paragraph. It returns false, with nothing added to the document, when the run is an OLE
// object, has no picture or points to one that cannot be used; the shape is owned locally until
// the very end.
bool TDocReader::InsertInlinePicture(TPar& par)
{
    if (effExtra_[cfOle - kCharSlotCount] == 1)
        return false;
    const uint32_t location = uint32_t(effExtra_[cfPicture - kCharSlotCount]);
    if (effExtra_[cfPicture - kCharSlotCount] == -1)
        return false;
    // The picture header and what follows it: in the data stream, or in Word 6/95 the main stream.
    std::vector<uint8_t> picture;
    // Each call replaces the content of picture. It is called twice at the same offset: first for
    // the 4-byte total size, then for the whole block, so the offsets used later count from the
    // size field itself.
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
    // The size comes from the file and is held between the fixed header's 68 bytes and the picture
    // limit before that much is read. The lower bound also keeps the header fields read below
    // inside the block.
    if (size < kPicfMinBytes || size > kMaxDocPictureBytes || !read(location, size)) {
        MarkDamaged();
        return false;
    }
    const TBytes picf(picture);
    const size_t header = Word16At(picf, 4);
    const uint16_t mm = Word16At(picf, 6);
    // The header gives its own length, and what follows it starts there rather than at byte 68. A
    // length below 68 or past the block would put the picture data in the wrong place, so the
    // picture is dropped.
    if (header < kPicfMinBytes || header > picf.size() || mm == 98 || mm == 99)
        return false;

    auto shape = std::make_unique<TShape>(&doc_);
    TDocGraphic& graphic = *shape->Graphic;
    TDocShapeRecord record;
    bool have = false;
    // Mapping modes 1 to 8 mean that a bare WMF follows the header. For other modes a Word 97
    // document is searched for drawing records, while in an older one have stays false here.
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
        // Ends at the first blip store entry, at a damaged length, at the end of the block or when
        // the step budget is used up. The shape container is read on the way, so its properties
        // are collected if it comes before that entry.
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
                // The shape's own records: its property tables.
                const TBytes sp = picf.subspan(at + kRecordHeader, length);
                // Shares the step counter with the outer walk, so many small records inside many
                // containers still add up to one limit. A record that overruns the container ends
                // just this inner walk.
                for (size_t in = 0; in + kRecordHeader <= sp.size() && ++steps < kMaxPictureRecords;) {
                    const uint32_t size = Word32(sp.data() + in + 4);
                    if (size > sp.size() - in - kRecordHeader)
                        break;
                    const uint16_t inner = Word16(sp.data() + in + 2);
                    if (inner == kShapeOptions || inner == kSecondaryShapeOptions
                        || inner == kTertiaryShapeOptions)
                        ReadShapeProperties(
                            Word16(sp.data() + in) >> 4, sp.subspan(in + kRecordHeader, size), record);
                    in += kRecordHeader + size;
                }
                at += kRecordHeader + length;
                continue;
            }
            if (type == kBse) {
                const TBytes bse = picf.subspan(at + kRecordHeader, length);
                if (bse.size() >= kFbseBytes) {
                    // Byte 33 is the length of a name between the 36 fixed bytes and the blip.
                    // With a name of 10 bytes the blip's record header starts at 46.
                    const size_t name = bse[33];
                    if (kFbseBytes + name <= bse.size())
                        have = PictureOfBlip(bse.subspan(kFbseBytes + name), graphic);
                }
                // The walk ends here even if the blip was refused; later entries are not tried in
                // its place.
                break;
            }
            at += kRecordHeader + length;
        }
    }
    TShapeProps& props = shape->Props;
    for (const auto& [id, value] : record.Props)
        props.SetProp(id, value);
    props.ShapeName = record.Description;
    // A horizontal rule is a filled bar: it has no blip of its own.
    if (shape->IsHorizontalRule()) {
        SetHorizontalLineProps(props);
        // This replaces the result of the walk: a rule is kept although no blip was found, and is
        // dropped if the bar cannot be made.
        have = shape->SetSolidColorPicture();
    }
    if (!have)
        return false;
    // The sizes are signed 16-bit values, so a stored 0xFFFF reads as -1 and becomes 1. Zero
    // becomes 1 as well, which keeps the natural size positive.
    props.NaturalWidth = std::max<int32_t>(1, int16_t(Word16At(picf, 28)));
    props.NaturalHeight = std::max<int32_t>(1, int16_t(Word16At(picf, 30)));
    // The file stores tenths of a percent: 1000 becomes 100, the value a floating picture gets for
    // its full size. A stored 0 is raised to 1, and 65535 gives 6553 and is cut to 1000.
    props.ScaleX = std::clamp<int32_t>(Word16At(picf, 32) / 10, 1, 1000);
    props.ScaleY = std::clamp<int32_t>(Word16At(picf, 34) / 10, 1, 1000);
    if (graphic.PictureKind == pkMetafile && !graphic.WasWmf) {
        graphic.SourceWidth = props.NaturalWidth;
        graphic.SourceHeight = props.NaturalHeight;
    }
    // The document takes over the shape here, so the code has to be built from the returned
    // pointer; the local one is empty after the move.
    TShape* added = doc_.AddShape(std::move(shape));
    par.AppendCode(pcShape, uint32_t(added->Handle()));
    return true;
}

} // namespace vel::docread

namespace vel::docread {

namespace {

// Word 97 FIB pairs of the drawing: the anchors of the floating objects of the main text and of the
// header story, the drawing records and the text-box stories.
constexpr size_t kFibPlcSpaMom = 474;
constexpr size_t kFibPlcSpaHdr = 482;
constexpr size_t kFibDggInfo = 554;
constexpr size_t kFibPlcftxbxTxt = 602;
constexpr size_t kFibPlcfHdrtxbxTxt = 618;
constexpr size_t kFspaBytes = 26;
constexpr size_t kFtxbxsBytes = 22;
// Drawing records: containers and what they hold.
constexpr uint16_t kDggContainer = 0xF000;
constexpr uint16_t kBStoreContainer = 0xF001;
constexpr uint16_t kDgContainer = 0xF002;
constexpr uint16_t kSpgrContainer = 0xF003;
constexpr uint16_t kFsp = 0xF00A;
constexpr uint16_t kFopt = 0xF00B;
constexpr uint16_t kSecondaryFopt = 0xF121;
constexpr uint16_t kTertiaryFopt = 0xF122;
constexpr uint16_t kPictureFrame = 75;
constexpr uint16_t kBlipProperty = 260;
constexpr uint16_t kTextBoxId = 128;
constexpr uint16_t kProtectionBooleans = 127;
constexpr uint16_t kBlipBooleans = 319;
constexpr uint16_t kFillBooleans = 447;
constexpr uint16_t kLineColor = 448;
constexpr uint16_t kLineWidth = 459;
constexpr uint16_t kLineBooleans = 511;
constexpr uint16_t kWordArtText = 192;
constexpr uint16_t kWordArtFont = 197;
constexpr uint16_t kWordArtBooleans = 255;
constexpr uint16_t kRotation = 4;
constexpr uint16_t kFillOpacity = 386;
// Shape types drawn as pictures of themselves.
constexpr uint16_t kRectangle = 1;
constexpr uint16_t kRoundRectangle = 2;
constexpr uint16_t kEllipse = 3;
constexpr uint16_t kStraightLine = 20;
// Steps of the drawing walk at most (one-byte steps over what is no record count too).
constexpr size_t kMaxDrawingSteps = 1u << 20;
// ReadShapeProperties reads no more vertices than this, whatever count the polygon data claims.
constexpr size_t kMaxPolygonVertices = 4096;

// The plain properties a shape keeps from its records.
bool KeptShapeProperty(int32_t id)
{
    // The last test in ReadShapeProperties, for ids that no earlier branch took. An id that is not
    // listed here is dropped, so a new plain property has to be added to this list to reach the
    // shape.
    return id == spLockAspectRatio || id == spFillColor || id == spFilled || id == spLine
        || id == spPictureContrast || id == spPictureBrightness
        || (id >= spWrapDistLeft && id <= spWrapDistBottom) || (id >= spPosH && id <= spWidthHR)
        || id == spLayoutInCell || (id >= spStandardHR && id <= spHorizRule);
}

// Reads a table of n + 1 character positions followed by n entries of 26 bytes. A table too short
// for one entry gives an empty list.
std::vector<TDocReader::TDocAnchor> ReadAnchors(TBytes table)
{
    std::vector<TDocReader::TDocAnchor> out;
    if (table.size() < 4 + 4 + kFspaBytes)
        return out;
    // The table takes 4 + 30n bytes, so 64 bytes give n = 2. The entries then start at 4 * 3 = 12,
    // and the second one at 38.
    const size_t count = (table.size() - 4) / (4 + kFspaBytes);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* fspa = table.data() + 4 * (count + 1) + kFspaBytes * i;
        TDocReader::TDocAnchor anchor;
        anchor.Cp = Word32(table.data() + 4 * i);
        anchor.Spid = Word32(fspa);
        for (int k = 0; k < 4; ++k)
            anchor.Rect[k] = int32_t(Word32(fspa + 4 + 4 * k));
        anchor.Flags = Word16(fspa + 20);
        out.push_back(anchor);
    }
    // FindAnchor searches by halves and relies on this order. The stable sort keeps anchors at the
    // same position in file order, so the first one in the file is the one found.
    std::stable_sort(out.begin(), out.end(),
        [](const TDocReader::TDocAnchor& a, const TDocReader::TDocAnchor& b) { return a.Cp < b.Cp; });
    return out;
}

} // namespace

// Collects what the floating objects need later: the sorted anchors, the text-box ranges, the
// drawing records and the blip store entries. ShapeOfSpid, TextBoxAt and InsertFloatingPicture
// work from these lists, so this has to run before them.
void TDocReader::ReadDrawing()
{
    if (!word97_ || kFibDggInfo + 8 > fibLimit_)
        return;
    anchors_ = ReadAnchors(Block(streams_.Table, FibLong(kFibPlcSpaMom), FibLong(kFibPlcSpaMom + 4)));
    headerAnchors_ = ReadAnchors(Block(streams_.Table, FibLong(kFibPlcSpaHdr), FibLong(kFibPlcSpaHdr + 4)));
    // Text-box stories follow the endnotes (the header ones follow the main text's boxes); each
    // table holds n+1 CPs relative to its story, then n entries whose last word pair names the shape.
    const auto& length = storyLength_;
    // Character positions run through the stories one after another, so the lengths of the first
    // five give the start of the text-box story. For example, lengths 1000, 50, 0, 0 and 20 put it
    // at 1070.
    int64_t base = length[0] + length[1] + length[2] + length[3] + length[4];
    for (int header = 0; header < 2; ++header) {
        const size_t at = header ? kFibPlcfHdrtxbxTxt : kFibPlcftxbxTxt;
        const int64_t storyLength = length[size_t(5 + header)];
        if (at + 8 <= fibLimit_ && storyLength > 0) {
            const TBytes table = Block(streams_.Table, FibLong(at), FibLong(at + 4));
            if (table.size() >= 4 + 4 + kFtxbxsBytes) {
                const size_t count = (table.size() - 4) / (4 + kFtxbxsBytes);
                for (size_t i = 0; i < count; ++i) {
                    // Positions are cut to the story, and the end is never put before the start.
                    // In a story of 100 characters, stored positions 40 and 250 give 40 to 100; 60
                    // and 30 give an empty range, which TextBoxAt refuses.
                    const int64_t from = std::min<int64_t>(Word32(table.data() + 4 * i), storyLength);
                    const int64_t to
                        = std::clamp<int64_t>(Word32(table.data() + 4 * (i + 1)), from, storyLength);
                    const uint8_t* entry = table.data() + 4 * (count + 1) + kFtxbxsBytes * i;
                    textBoxes_[size_t(header)].push_back({ base + from, base + to, Word32(entry + 14) });
                }
            }
        }
        // Added even when the table was missing or too short, because the header boxes start after
        // this story's text either way.
        base += storyLength;
    }
    drawing_ = Block(streams_.Table, FibLong(kFibDggInfo), FibLong(kFibDggInfo + 4));
    // Without an anchor no floating picture can be looked up, so the blip store is left unread.
    if ((anchors_.empty() && headerAnchors_.empty()) || drawing_.empty())
        return;
    // The blip store of the drawing group.
    size_t steps = 0;
    size_t at = 0;
    while (at + kRecordHeader <= drawing_.size() && ++steps < kMaxDrawingSteps) {
        const uint16_t type = Word16(drawing_.data() + at + 2);
        const uint32_t length = Word32(drawing_.data() + at + 4);
        if (type < 0xF000) {
            // One stray byte in front of a record shows why a step is one byte: for the bytes xx
            // 0F 00 02 F0 the type reads 0x0200, below 0xF000, and one byte further on it reads
            // 0xF002.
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
                        // The order matters: a shape names its picture by its place among these
                        // entries, counted from 1. Each entry is kept as a view without its record
                        // header, so the offsets used on it later count from the entry's own first
                        // byte.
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

// Reads a table of 6-byte entries, each a 16-bit word and a 32-bit value. The low 14 bits of the
// word are the property id, 0x4000 marks a blip reference and 0x8000 says that the value is the
// length of data stored after the entries. Results are added to out, so several tables can fill
// one record.
void TDocReader::ReadShapeProperties(uint16_t instance, TBytes table, TDocShapeRecord& out)
{
    const size_t count = std::min<size_t>(instance, table.size() / 6);
    // Complex data follows the entries, in their order.
    size_t complexAt = 6 * count;
    for (size_t p = 0; p < count; ++p) {
        const uint16_t word = Word16(table.data() + 6 * p);
        const uint32_t value = Word32(table.data() + 6 * p + 2);
        const int32_t id = word & 0x3FFF;
        if (word & 0x8000) {
            // A length beyond the end of the table counts as 0: the property has no data and
            // complexAt stays put. Otherwise complexAt moves on even for properties that are not
            // kept, since the next one's data starts there.
            const size_t size = value <= table.size() - std::min(complexAt, table.size()) ? value : 0;
            const TBytes data = size ? table.subspan(complexAt, size) : TBytes();
            complexAt += size;
            if (id == spDescription || id == kWordArtText || id == kWordArtFont) {
                std::u16string& text = id == spDescription ? out.Description
                    : id == kWordArtText                   ? out.WordArtText
                                                           : out.WordArtFont;
                text.clear();
                // Text ends at the first zero character or at the end of the data; an odd last
                // byte is ignored.
                for (size_t k = 0; k + 1 < data.size(); k += 2) {
                    const char16_t c = char16_t(Word16(data.data() + k));
                    if (c == 0)
                        break;
                    text.push_back(c);
                }
            } else if (id == spWrapPolygonVertices && data.size() >= 6) {
                // A count, the count allocated and the size of one vertex (8, or 0xFFF0 for 4).
                const uint16_t vertices = Word16(data.data());
                const uint16_t each = Word16(data.data() + 4);
                const size_t step = each == 0xFFF0 ? 4 : 8;
                out.Polygon.clear();
                for (size_t v = 0; v < std::min<size_t>(vertices, kMaxPolygonVertices); ++v) {
                    // The vertices start after three 16-bit words. With a step of 4 the third
                    // vertex is at 6 + 2 * 4 = 14, with a step of 8 at 22; a vertex that does not
                    // fit ends the list.
                    const size_t from = 6 + v * step;
                    if (from + step > data.size())
                        break;
                    if (step == 4)
                        out.Polygon.emplace_back(
                            int16_t(Word16(data.data() + from)), int16_t(Word16(data.data() + from + 2)));
                    else
                        out.Polygon.emplace_back(
                            int32_t(Word32(data.data() + from)), int32_t(Word32(data.data() + from + 4)));
                }
            }
            continue;
        }
        if (word & 0x4000) {
            // A number counted from 1 into bses_; InsertFloatingPicture takes 0 to mean no
            // picture.
            if (id == kBlipProperty)
                out.Blip = value;
            continue;
        }
        // A boolean of a group counts where its "used" bit, 16 places higher, is set.
        auto flag = [&](int bit) { return (value >> (bit + 16) & 1) ? int32_t(value >> bit & 1) : -1; };
        // The high word numbers the text boxes from 1: 0x00030000 gives index 2, and a high word
        // of 0 gives -1, no text box.
        if (id == kTextBoxId)
            out.TextBox = int32_t(value >> 16) - 1;
        else if (id == kProtectionBooleans && (value & 0x80))
            out.Props.emplace_back(spLockAspectRatio, 1);
        else if (id == kBlipBooleans) {
            if (flag(2) >= 0)
                out.Props.emplace_back(spPictureGray, flag(2));
            if (flag(1) >= 0)
                out.Props.emplace_back(spPictureBiLevel, flag(1));
        } else if (id == kFillBooleans && flag(4) >= 0)
            out.Props.emplace_back(spFilled, flag(4));
        else if (id == kLineBooleans && flag(3) >= 0)
            out.Props.emplace_back(spLine, flag(3));
        else if (id == kWordArtBooleans) {
            out.WordArtBold = flag(5) == 1;
            out.WordArtItalic = flag(4) == 1;
        } else if (id == kRotation)
            out.Rotation = int32_t(value);
        else if (id == kFillOpacity)
            out.FillOpacity = int32_t(value);
        else if (id == kLineColor)
            out.LineColor = int32_t(value);
        else if (id == kLineWidth)
            out.LineWidth = int32_t(std::min<uint32_t>(value, 20000u * 635u));
        else if (KeptShapeProperty(id))
            out.Props.emplace_back(id, int32_t(value));
    }
}

// Looks up the shape with this id in the drawing records and fills out with its type, flips and
// properties. When it returns false, out is unchanged, which lets callers try a second id with the
// same record.
bool TDocReader::ShapeOfSpid(uint32_t spid, TDocShapeRecord& out)
{
    bool found = false;
    bool done = false;
    size_t steps = 0;
    // Walks the records of a block, entering the containers that hold shapes; the property tables
    // after the shape's own record are its.
    std::function<void(TBytes, int)> walk = [&](TBytes block, int depth) {
        // Local to one block on purpose: property tables belong to the shape record before them in
        // the same container, so a match must not carry over into a neighbouring one.
        bool selected = false;
        for (size_t at = 0; at + kRecordHeader <= block.size() && !done && ++steps < kMaxDrawingSteps;) {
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
            // Containers nested deeper than 16 levels are stepped over like other records, which
            // bounds the recursion on damaged input.
            if ((type == kDgContainer || type == kSpgrContainer || type == kSpContainer) && depth < 16) {
                walk(body, depth + 1);
                // The container with the shape has been read to its end by now, including the
                // tables after the shape record, so the remaining records need not be walked.
                if (found)
                    done = true;
            } else if (type == kFsp) {
                // A second shape record in the same block ends the search, so its tables are not
                // added to the shape already found.
                if (found) {
                    done = true;
                    return;
                }
                selected = Word32At(body, 0) == spid;
                if (selected) {
                    found = true;
                    out.Type = instance;
                    const uint32_t persistent = Word32At(body, 4);
                    // Bits 6 and 7 hold the flips: 0x40 is horizontal, 0x80 vertical and 0xC0
                    // both.
                    out.FlipH = (persistent >> 6) & 1;
                    out.FlipV = (persistent >> 7) & 1;
                }
            } else if ((type == kFopt || type == kSecondaryFopt || type == kTertiaryFopt) && selected) {
                ReadShapeProperties(instance, body, out);
            }
            at += kRecordHeader + length;
        }
    };
    walk(drawing_, 0);
    return found;
}

namespace {

// Needs the order made by ReadAnchors. The result points into the given vector and is null unless
// an anchor stands at exactly this position.
const TDocReader::TDocAnchor* FindAnchor(const std::vector<TDocReader::TDocAnchor>& anchors, int64_t cp)
{
    const auto found = std::lower_bound(anchors.begin(), anchors.end(), cp,
        [](const TDocReader::TDocAnchor& anchor, int64_t value) { return anchor.Cp < value; });
    return found == anchors.end() || found->Cp != cp ? nullptr : &*found;
}

} // namespace

// Tells whether a shape can be shown as a picture of its own outline. One with a text box is
// excluded, and a WordArt type needs its text, as there would be nothing to draw without it.
bool TDocReader::IsDrawn(const TDocShapeRecord& record)
{
    return record.TextBox < 0
        && (record.Type == kRectangle || record.Type == kRoundRectangle || record.Type == kEllipse
            || record.Type == kStraightLine
            || (IsWordArtShapeType(record.Type) && !record.WordArtText.empty()));
}

// Draws the shape with the drawing code of the RTF reader. On success place becomes the area that
// the picture covers, which can be larger than the anchor's; on failure it is unchanged.
bool TDocReader::DrawShapePicture(const TDocShapeRecord& record, TShape& shape, TRect& place)
{
    // Worked out in 64 bits because the difference of two 32-bit coordinates from the file may not
    // fit in 32. After the limit test the casts below lose nothing.
    const int64_t width = std::abs(int64_t(place.right) - place.left);
    const int64_t height = std::abs(int64_t(place.bottom) - place.top);
    if (width > kMaxRtfPictureTwips || height > kMaxRtfPictureTwips)
        return false;
    TRtfDrawing drawing;
    drawing.LineColor = record.LineColor;
    drawing.LineWidth = record.LineWidth;
    drawing.FlipH = record.FlipH;
    drawing.FlipV = record.FlipV;
    drawing.WordArtText = record.WordArtText;
    drawing.WordArtFont = record.WordArtFont;
    drawing.WordArtBold = record.WordArtBold;
    drawing.WordArtItalic = record.WordArtItalic;
    drawing.Rotation = record.Rotation;
    drawing.FillOpacity = record.FillOpacity;
    // A straight line has no height (or width): its picture is as thick as the line, centred on it.
    const int32_t thickness = std::max(drawing.LineWidth / 635, 15);
    const int32_t w = std::max(int32_t(width), thickness);
    const int32_t h = std::max(int32_t(height), thickness);
    if (!SetDrawingPicture(shape, DrawnShapeSvg(record.Type, w, h, drawing, shape.Props), w, h))
        return false;
    place = TRect { place.left, place.top, place.left + w, place.top + h };
    // For a level line of 9525 EMU the thickness is 9525 / 635 = 15 twips. With a height of 0 the
    // picture is 15 high and moves up by 15 / 2 = 7, so the line stays where it was anchored.
    if (height < thickness)
        place = place.Offset(0, -(h - int32_t(height)) / 2);
    if (width < thickness)
        place = place.Offset(-(w - int32_t(width)) / 2, 0);
    return true;
}

// Gives the fill colour of the shape anchored at this position, or kAutoColor when there is no
// anchor, no shape record or no fill worth showing. An anchor id above 1024 is tried again less
// 1024, as in TextBoxAt and InsertFloatingPicture.
int32_t TDocReader::TextBoxFill(int64_t cp, bool header)
{
    const TDocAnchor* anchor = FindAnchor(header ? headerAnchors_ : anchors_, cp);
    TDocShapeRecord shape;
    if (!anchor
        || !(ShapeOfSpid(anchor->Spid, shape)
            || (anchor->Spid > 1024 && ShapeOfSpid(anchor->Spid - 1024, shape))))
        return kAutoColor;
    TShapeProps props;
    for (const auto& [id, value] : shape.Props)
        props.SetProp(id, value);
    const int32_t fill = props.GetProp(spFillColor);
    // Only a plain colour counts (scheme and system colours have their high byte set); white shows
    // nothing the page does not.
    if (props.GetProp(spFilled) == 0 || fill == kPropAbsent || (uint32_t(fill) >> 24) != 0
        || fill == 0xFFFFFF)
        return kAutoColor;
    return fill;
}

// Finds the text range of the box anchored at this position, as character positions of the whole
// document. The result is false for an empty range too, so callers should use from and to only
// after true.
bool TDocReader::TextBoxAt(int64_t cp, bool header, int64_t& from, int64_t& to)
{
    const TDocAnchor* anchor = FindAnchor(header ? headerAnchors_ : anchors_, cp);
    const std::vector<TDocTextBox>& boxes = textBoxes_[header ? 1 : 0];
    if (!anchor || boxes.empty())
        return false;
    TDocShapeRecord shape;
    int32_t index = -1;
    if (ShapeOfSpid(anchor->Spid, shape) || (anchor->Spid > 1024 && ShapeOfSpid(anchor->Spid - 1024, shape)))
        index = shape.TextBox;
    // Without a text-box id in the records, the box that names the shape.
    if (index < 0 || size_t(index) >= boxes.size())
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].Spid == anchor->Spid)
                index = int32_t(i);
    // Tested again because the search by shape id may have found nothing, leaving the index from
    // the records as it was, negative or past the end.
    if (index < 0 || size_t(index) >= boxes.size())
        return false;
    from = boxes[size_t(index)].From;
    to = boxes[size_t(index)].To;
    return from < to;
}

// Inserts the object anchored at this position, either as a floating shape behind a mark or as a
// shape in the line of text. As with inline pictures, the document is changed only after
// everything that can fail has succeeded.
bool TDocReader::InsertFloatingPicture(TPar& par, int64_t cp, bool header)
{
    if (effExtra_[cfOle - kCharSlotCount] == 1)
        return false;
    const TDocAnchor* found = FindAnchor(header ? headerAnchors_ : anchors_, cp);
    if (!found)
        return false;
    const TDocAnchor& anchor = *found;
    // A picture frame with its picture, or a line, rectangle or ellipse without text (drawn as a
    // picture of itself).
    auto usable
        = [&](const TDocShapeRecord& r) { return (r.Type == kPictureFrame && r.Blip != 0) || IsDrawn(r); };
    TDocShapeRecord record;
    bool have = ShapeOfSpid(anchor.Spid, record) && usable(record);
    // Shapes saved again may be numbered from 1024 on in their records; the retry runs once.
    if (!have && anchor.Spid > 1024) {
        // The first try may have filled the record with a shape that is not usable. Without this
        // reset its properties would mix with those of the second one.
        record = TDocShapeRecord();
        have = ShapeOfSpid(anchor.Spid - 1024, record) && usable(record);
    }
    if (!have)
        return false;
    auto shape = std::make_unique<TShape>(&doc_);
    TShapeProps& props = shape->Props;
    for (const auto& [id, value] : record.Props)
        props.SetProp(id, value);
    props.ShapeName = record.Description;
    int32_t width = anchor.Rect[2] - anchor.Rect[0];
    int32_t height = anchor.Rect[3] - anchor.Rect[1];
    TRect place { anchor.Rect[0], anchor.Rect[1], anchor.Rect[2], anchor.Rect[3] };
    if (record.Type == kPictureFrame) {
        // The test in usable has ruled out 0, so after this check Blip - 1 is a valid index.
        if (record.Blip > bses_.size())
            return false;
        const TBytes bse = bses_[record.Blip - 1];
        if (bse.size() < kFbseBytes)
            return false;
        TBytes blip;
        const uint32_t size = Word32(bse.data() + 20);
        const uint32_t delay = Word32(bse.data() + 28);
        // An offset of 0 or 0xFFFFFFFF means that the blip is not in the main stream; it is then
        // looked for inside the entry, after its name.
        if (delay != 0 && delay != 0xFFFFFFFFu) {
            // The blip stands in the main stream.
            blip = Block(streams_.Main, delay, size);
        } else if (kFbseBytes + bse[33] <= bse.size()) {
            blip = bse.subspan(kFbseBytes + bse[33]);
        }
        if (blip.empty() || !PictureOfBlip(blip, *shape->Graphic))
            return false;
        // Fewer than three points enclose no area, so such a polygon is not passed on.
        if (record.Polygon.size() >= 3)
            props.WrapPolygon = record.Polygon;
    } else if (!DrawShapePicture(record, *shape, place)) {
        return false;
    } else {
        // Drawing may have made the area thicker than the anchor's, and the natural size has to
        // match the picture that was drawn.
        width = place.Width();
        height = place.Height();
    }
    props.NaturalWidth = std::max(1, width);
    props.NaturalHeight = std::max(1, height);
    props.ScaleX = props.ScaleY = 100;
    if (shape->Graphic->PictureKind == pkMetafile) {
        shape->Graphic->SourceWidth = props.NaturalWidth;
        shape->Graphic->SourceHeight = props.NaturalHeight;
    }
    // The flags hold the horizontal base in bits 1 and 2, the vertical one in 3 and 4, the
    // wrapping in 5 to 8, its side in 9 to 12 and behind-text in 14. So 0x4064 gives wrapping 3,
    // horizontal base 2, vertical base 0, side 0, behind the text.
    const int wrap = (anchor.Flags >> 5) & 15;
    // Wrapping 0, a value above wkThrough or pasting into a note puts the picture in the line of
    // text instead, and the anchor's position is not used.
    const bool floats = wrap != 0 && wrap <= wkThrough && !doc_.Flag(TModeFlag::PasteIntoNote);
    if (floats) {
        props.WrapKind = wrap;
        props.WrapSide = std::min((anchor.Flags >> 9) & 15, int(wsLargest));
        props.PositionRect = place;
        // The shape's own position properties, where it has them, say more than the anchor's older
        // fields (a watermark centred on the margins is anchored to its header paragraph).
        if (!props.HasProp(spPosRelH))
            props.SetProp(spPosRelH, (anchor.Flags >> 1) & 3);
        if (!props.HasProp(spPosRelV))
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
    // The mark finds its shape by this handle, which exists once AddShape has run; that is why the
    // shape is added first.
    owned->DataValue = uint32_t(added->Handle());
    TField* mark = doc_.AddMark(std::move(owned));
    // Start and end stand side by side: the mark encloses no text and just holds the place of the
    // anchor.
    par.AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    par.AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
    return true;
}

} // namespace vel::docread
