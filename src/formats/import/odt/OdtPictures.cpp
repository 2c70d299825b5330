// Pictures of an OpenDocument package: the inline pictures of frames and the pictures of image
// bullets. A picture comes only from an entry of the package: a reference that leaves the package
// or names an outside address is never opened or fetched.
#include "containers/ooxml/PackagePath.h"
#include "containers/xml/Xml.h"
#include "containers/zip/ZipReader.h"
#include "document/doc/Doc.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/PictureShapes.h"
#include "formats/import/odt/OdtNames.h"
#include "formats/import/odt/OdtReader.h"
#include "formats/import/odt/OdtReaderCore.h"
#include "platform/Rounding.h"
#include "platform/TextConv.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kMinScale = 1;
constexpr int32_t kMaxScale = 1000;

} // namespace

TShape* TOdtReader::LoadPackagePicture(std::u16string_view reference)
{
    if (reference.empty() || reference.size() > 4096)
        return nullptr;
    // ResolvePackageTarget refuses addresses with a scheme and paths that climb out of the package.
    const auto name = ResolvePackageTarget("", Utf16ToUtf8(reference));
    if (!name)
        return nullptr;
    const TZipEntry* entry = zip_.Find(zip_.KeyOf(*name));
    if (!entry)
        return nullptr;
    if (pictures_ >= kMaxOdtPictures || entry->size > kMaxOdtPictureBytes
        || entry->size > kMaxOdtPictureTotal - pictureBytes_) {
        leftOut_ = true;
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!zip_.ReadEntry(*entry, bytes)) {
        leftOut_ = true;
        return nullptr;
    }
    pictureBytes_ += bytes.size();
    std::unique_ptr<TShape> shape = MakePictureShape(doc_, bytes);
    if (!shape)
        return nullptr;
    ++pictures_;
    return doc_.AddShape(std::move(shape));
}

// A frame's picture stands inline, scaled to the frame's size; the frame's text box is read after
// the paragraph the frame stands in.
void TOdtReader::ReadFrame(const TXML* node)
{
    std::u16string_view width, height, reference;
    const TXML* image = node->FindChild("draw:image");
    if (node->FindAttr("svg:width", width) && node->FindAttr("svg:height", height)
        && image->FindAttr("xlink:href", reference)) {
        if (TShape* shape = LoadPackagePicture(reference)) {
            TShapeProps& props = shape->Props;
            props.WrapKind = wkInline;
            if (props.NaturalWidth > 0)
                props.ScaleX
                    = std::clamp(MulDiv(OdtLength(width), 100, props.NaturalWidth), kMinScale, kMaxScale);
            if (props.NaturalHeight > 0)
                props.ScaleY
                    = std::clamp(MulDiv(OdtLength(height), 100, props.NaturalHeight), kMinScale, kMaxScale);
            state_.CurPar->AppendCode(pcShape, uint32_t(shape->Handle()));
        }
    }
    const TXML* textBox = node->FindChild("draw:text-box");
    if (textBox->Exists())
        Walk(textBox);
}

} // namespace vel
