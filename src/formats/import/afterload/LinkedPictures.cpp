// Pictures linked by address (INCLUDEPICTURE fields) become pictures of the document, and the
// relative addresses of pasted web pages are made absolute against the page they came from.
//
// Loading a document must not reach out on its own: addresses are resolved against a page address
// only for pasted HTML, files on this computer are read only when the user asked for linked pictures,
// and only http and https addresses are ever downloaded, and only when the user allowed it.
#include "containers/pictures/Raster.h"
#include "document/doc/Doc.h"
#include "document/fields/FieldInstructions.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "formats/import/afterload/AfterLoad.h"
#include "formats/import/afterload/AfterLoadText.h"
#include "formats/import/afterload/LinkAddresses.h"
#include "platform/Files.h"

#include <cstring>
#include <map>

namespace vel {

namespace {

constexpr uint8_t kFieldIncludePicture = 67;

// The first item after the mark's start code in its paragraph that takes a position.
bool FirstCharacterAfter(const TPar& par, size_t startOffset, TContentItem& out)
{
    TContentReader reader(par.Content.Data(), par.Content.Size(), startOffset + kCodeEntrySize);
    TContentItem item;
    while (reader.Next(item)) {
        if (item.IsCode && !IsCharacterCode(item.Entry.Code))
            continue;
        out = item;
        return true;
    }
    return false;
}

std::u16string FirstAddressArgument(const std::u16string& instruction)
{
    for (const std::u16string& argument : SplitFieldInstruction(instruction))
        if (!argument.empty() && argument[0] != u'\\')
            return argument;
    return {};
}

struct TLinkedPictureSource {
    TLinkedPictureOptions& options;
    std::map<std::u16string, std::filesystem::path> fetched;
    std::vector<std::filesystem::path> temporary;

    ~TLinkedPictureSource()
    {
        for (const auto& file : temporary) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
        }
    }

    // The file holding the picture of an address, or an empty path when it may not or cannot be had.
    std::filesystem::path FileOf(const std::u16string& address)
    {
        std::filesystem::path local;
        if (LocalFileOfAddress(address, local)) {
            if (!options.ReadLocalPictures)
                return {};
            std::error_code ec;
            return std::filesystem::is_regular_file(local, ec) ? local : std::filesystem::path();
        }
        if (!IsWebAddress(address) || !options.FetchWebPictures || !options.Download)
            return {};
        if (auto it = fetched.find(address); it != fetched.end())
            return it->second;
        std::filesystem::path file;
        try {
            file = CreateUniqueFile("~Vel", ".tmp");
        } catch (const std::exception&) {
            return {};
        }
        temporary.push_back(file);
        if (!options.Download(address, file))
            return {};
        fetched[address] = file;
        return file;
    }
};

} // namespace

bool IsBlankPlaceholderPicture(TShape& shape)
{
    if (!shape.Graphic)
        return false;
    TRaster bitmap;
    try {
        bitmap = shape.Graphic->CreateBitmap();
    } catch (const std::exception&) {
        return false;
    }
    if (bitmap.Empty())
        return false;
    const int32_t third = bitmap.Height() / 3;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        if (y >= third && y < bitmap.Height() - third)
            continue;
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            if ((bitmap.ColorAt(x, y) & 0xFFFFFF) != 0xFFFFFF)
                return false;
    }
    return true;
}

void ResolveLinkedPictures(TAfterLoadContext& ctx)
{
    TDoc& doc = ctx.Doc;
    doc.PushFlagSet(TModeFlag::HeaderFooterEditLayout);
    const bool pastedHtml = ctx.Format == dfClipboardHtml && !ctx.PasteSourceAddress.empty();
    TLinkedPictureSource source { ctx.Pictures, {}, {} };
    std::vector<TField*> toRemove;
    for (const auto& owned : doc.Marks) {
        TField* field = owned.get();
        if (field->Kind != mkField)
            continue;
        if (field->FieldType == ftHyperlink) {
            if (!pastedHtml)
                continue;
            std::u16string address, location, tip;
            ParseHyperlinkInstruction(field->Text, address, location, &tip);
            if (!address.empty())
                field->Text = BuildHyperlinkInstruction(
                    ResolveRelativeAddress(ctx.PasteSourceAddress, address), location, tip);
            continue;
        }
        if (field->FieldType != kFieldIncludePicture)
            continue;
        TCodeSpot start, end;
        FindMarkCodes(doc, *field, start, end);
        if (!start.Found())
            continue;
        TPar& par = *doc.Pars[size_t(start.Par)];
        TContentItem first;
        const bool hasFirst = FirstCharacterAfter(par, start.Offset, first);
        TShape* existing = hasFirst && first.IsCode && first.Entry.Code == pcShape
            ? ShapeOfHandle(first.Entry.Value)
            : nullptr;
        const bool placeholder = existing && IsBlankPlaceholderPicture(*existing);
        if (existing && !placeholder) {
            toRemove.push_back(field);
            continue;
        }
        std::u16string address = FirstAddressArgument(field->Text);
        if (address.empty())
            continue;
        if (pastedHtml) {
            address = ResolveRelativeAddress(ctx.PasteSourceAddress, address);
            field->Text = u"INCLUDEPICTURE \"" + EscapeFieldArgument(address) + u"\"";
        }
        const std::filesystem::path file = source.FileOf(address);
        if (file.empty() || !ctx.Pictures.LoadPicture)
            continue;
        const uint32_t shape = ctx.Pictures.LoadPicture(doc, file);
        if (shape == 0)
            continue;
        if (placeholder) {
            uint8_t* entry = par.Content.Data() + first.Offset;
            std::memcpy(entry + 3, &shape, 4);
            par.ContentChanged();
        } else {
            InsertCodeAt(par, start.Offset + kCodeEntrySize, pcShape, shape);
        }
        toRemove.push_back(field);
    }
    for (TField* field : toRemove)
        DeleteMark(doc, field);
    if (!toRemove.empty())
        ctx.MarksChanged = true;
    doc.PopFlag();
}

} // namespace vel
