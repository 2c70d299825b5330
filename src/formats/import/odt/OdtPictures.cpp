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

// The kind of an embedded object, named as its placeholder shows it: a formula, a chart, or another
// object. An object of the package is known by the content of its own folder.
std::string_view TOdtReader::EmbeddedObjectKind(const TXML* object)
{
    if (object->name != "draw:object")
        return "Object";
    if (object->FindChild("math:math")->Exists())
        return "Formula";
    std::u16string_view reference;
    if (object->FindAttr("xlink:href", reference) && !reference.empty() && reference.size() < 4096) {
        std::string folder = Utf16ToUtf8(reference);
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        const auto name = ResolvePackageTarget("", folder + "content.xml");
        const TZipEntry* entry = name ? zip_.Find(zip_.KeyOf(*name)) : nullptr;
        std::vector<uint8_t> bytes;
        constexpr uint32_t kMaxObjectContent = 16u << 20;
        if (entry && entry->size <= kMaxObjectContent && zip_.ReadEntry(*entry, bytes)) {
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            if (text.find("<math:math") != std::string_view::npos
                || text.find("<math ") != std::string_view::npos)
                return "Formula";
            if (text.find("<chart:chart") != std::string_view::npos)
                return "Chart";
        }
    }
    return "Object";
}

// A frame's picture stands inline, scaled to the frame's size; the frame's text box is read after
// the paragraph the frame stands in. An object (a formula, a chart) shows the picture stored beside
// it, or, where there is none the program can show, a placeholder of its size.
void TOdtReader::ReadFrame(const TXML* node)
{
    std::u16string_view width, height, reference;
    const TXML* image = node->FindChild("draw:image");
    const bool sized = node->FindAttr("svg:width", width) && node->FindAttr("svg:height", height);
    TShape* shape = nullptr;
    if (sized && image->FindAttr("xlink:href", reference))
        shape = LoadPackagePicture(reference);
    const TXML* object = node->FindChild("draw:object");
    if (!object->Exists())
        object = node->FindChild("draw:object-ole");
    if (!shape && sized && object->Exists() && pictures_ < kMaxOdtPictures) {
        const int32_t w = OdtLength(width), h = OdtLength(height);
        if (auto placeholder = MakeObjectPlaceholderShape(doc_, EmbeddedObjectKind(object), w, h)) {
            ++pictures_;
            shape = doc_.AddShape(std::move(placeholder));
        }
    }
    if (shape) {
        TShapeProps& props = shape->Props;
        props.WrapKind = wkInline;
        if (props.NaturalWidth > 0)
            props.ScaleX
                = std::clamp(MulDiv(OdtLength(width), 100, props.NaturalWidth), kMinScale, kMaxScale);
        if (props.NaturalHeight > 0)
            props.ScaleY
                = std::clamp(MulDiv(OdtLength(height), 100, props.NaturalHeight), kMinScale, kMaxScale);
        state_.CurPar->AppendCode(pcShape, uint32_t(shape->Handle()));
        // A blank after the picture is a space of its own.
        lastBlank_ = false;
    }
    const TXML* textBox = node->FindChild("draw:text-box");
    if (textBox->Exists())
        Walk(textBox);
}

} // namespace vel
