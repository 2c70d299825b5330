/*
 * Builds a PDF out of numbered objects and writes it whole, to a file or a string, or piece by
 * piece into a sink. The constructor fixes the first numbers: 1 is the catalog, 2 the information
 * dictionary, 3 the page tree, and the pages follow. Contents, resources and annotations then
 * gather per page until Write adds the page tree and resource dictionaries, serializes what is not
 * yet written and ends with the cross-reference stream. When streaming, BeginStream must come
 * before the page contents that are to leave memory early, and FinishStream completes the file.
 */
#include "formats/export/pdf/PdfDoc.h"

#include "containers/xml/XmlWriter.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace vel {

namespace {

// The program's name (interface text 100) and version, as producer and creator of the file.
std::string ProducerText()
{
    return std::string(UiText(100)) + " 5.0.0.10";
}

// Both tables are indexed by resource kind and must keep the same order. FinishPages joins a
// prefix and a position to form names such as /F1 or /Img2.
constexpr const char* kResourcePrefixes[kPdfResourceKinds] = { "F", "Img", "GS", "Sh", "P" };
constexpr const char* kResourceDictionaries[kPdfResourceKinds]
    = { "Font", "XObject", "ExtGState", "Shading", "Pattern" };

// Output is gathered in memory and handed on in pieces above this size.
constexpr size_t kFlushSize = 0x40000;

// Bytes needed for a value in a cross-reference field, never fewer than `least`.
int FieldWidth(uint64_t largest, int least)
{
    // The limit of 8 also keeps the shift below 64 bits, where it would be undefined. An offset of
    // 0x12345 with a least width of 2 gives 3.
    int width = least;
    while (width < 8 && largest >> (8 * width))
        ++width;
    return width;
}

void AppendBigEndian(std::vector<uint8_t>& out, uint64_t value, int width)
{
    // Cross-reference fields have their high byte first: 0x1234 in 3 bytes becomes 00 12 34.
    for (int i = width - 1; i >= 0; --i)
        out.push_back(uint8_t(value >> (8 * i)));
}

std::string XmlText(std::u16string_view text)
{
    std::string out;
    AppendXmlEscaped(out, text, TXmlEscapeMode::Text);
    return out;
}

} // namespace

// ---- time stamps

TPdfTimestamp TPdfTimestamp::Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    TPdfTimestamp t;
    t.Year = local.tm_year + 1900;
    t.Month = local.tm_mon + 1;
    t.Day = local.tm_mday;
    t.Hour = local.tm_hour;
    t.Minute = local.tm_min;
    // tm_sec can be 60 in a leap second; it is held at 59.
    t.Second = std::min(local.tm_sec, 59);
    // tm_gmtoff counts seconds east of UTC, so 19800 becomes 330 minutes.
    t.OffsetMinutes = int32_t(local.tm_gmtoff / 60);
    return t;
}

// The date and time in `dateFormat` (six numbers), then "Z" for UTC or the offset in `zoneFormat`
// (a sign and two numbers).
std::string TPdfTimestamp::Format(const char* dateFormat, const char* zoneFormat) const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, dateFormat, Year, Month, Day, Hour, Minute, Second);
    std::string s = buf;
    if (OffsetMinutes == 0)
        return s + "Z";
    // The sign is printed on its own, so hours and minutes come from the absolute value: -210
    // gives "-", 3 and 30, where dividing the negative number would put a minus into both parts.
    const int32_t a = std::abs(OffsetMinutes);
    std::snprintf(buf, sizeof buf, zoneFormat, OffsetMinutes > 0 ? '+' : '-', a / 60, a % 60);
    return s + buf;
}

std::string TPdfTimestamp::InfoDate() const
{
    return Format("D:%04d%02d%02d%02d%02d%02d", "%c%02d'%02d'");
}

std::string TPdfTimestamp::XmpDate() const
{
    return Format("%04d-%02d-%02dT%02d:%02d:%02d", "%c%02d:%02d");
}

// ---- the skeleton

TPDFDoc::TPDFDoc(const TPDFDoc_Options& options, const std::vector<std::pair<double, double>>& pageSizes,
    const TPdfTimestamp& created, std::span<const uint8_t> iccProfile)
    : options_(options)
{
    // PDF/A files cannot be encrypted; the dialog never offers both, and a caller that asks for both
    // gets the archival file.
    if (options_.Flags & pdfoPdfA)
        options_.Password.clear();
    // The empty entry keeps an object's number equal to its place in the list.
    objects_.push_back(nullptr); // object 0 is never written
    // The identifier goes into the key derivation and later into the trailer's ID, and both must
    // be the same bytes for a reader to arrive at the same key. The security object has to exist
    // before the first NewObject, which gives objects their keys as they are made.
    fileId_ = FillRandom16();
    if (!options_.Password.empty())
        security_ = std::make_unique<TPdfSecurity>(options_.Password, fileId_);

    // In an encrypted file the catalog is written as an object of its own, outside the object
    // stream. The order of these three calls fixes the numbers 1 to 3 that other code writes as
    // constants.
    TPDFObject& catalog = NewObject(!Encrypted());
    catalog.Body = "/Type/Catalog/Pages 3 0 R";
    NewObject(true); // the information dictionary, filled below
    NewObject(true); // the page tree, listing the pages when the file is finished
    const size_t n = pageSizes.size();
    pages_.resize(n);
    // All page objects come first, then all contents: three pages get 4, 5 and 6, their contents
    // 7, 8 and 9.
    for (size_t i = 0; i < n; ++i) {
        pages_[i].Width = pageSizes[i].first;
        pages_[i].Height = pageSizes[i].second;
        pages_[i].Object = NewObject(true).Number;
    }
    for (size_t i = 0; i < n; ++i) {
        TPDFObject& content = NewObject(false);
        // Makes it a stream object from the start, even if the page never gets any content.
        content.StreamData();
        pages_[i].Content = content.Number;
        DescribePage(pages_[i]);
    }
    if (n == 0) {
        // The pages come later, as they are laid out; the first still gets objects 4 and 5.
        reservedPage_.Object = NewObject(true).Number;
        TPDFObject& content = NewObject(false);
        content.StreamData();
        reservedPage_.Content = content.Number;
    }
    // Runs after the page objects so that they keep the numbers from 4 on; it needs objects 1 and
    // 2 to exist.
    BuildMetadata(created);
    if (options_.Flags & pdfoPdfA)
        BuildOutputIntent(iccProfile);
}

void TPDFDoc::DescribePage(const TPdfPage& page)
{
    TPDFObject& object = Object(page.Object);
    // Replaces the whole body, so this must run before FinishPages appends the resources and
    // annotations.
    object.Body = "/Type/Page/Parent 3 0 R/MediaBox[0 0 " + PdfNumber(page.Width) + " "
        + PdfNumber(page.Height) + "]";
    object.WriteRef("Contents", page.Content);
}

int32_t TPDFDoc::AddPage(double width, double height)
{
    TPdfPage& page = pages_.emplace_back();
    page.Width = width;
    page.Height = height;
    // Only the first page added to a document made without page sizes takes the reserved pair;
    // later pages get new numbers.
    if (pages_.size() == 1 && reservedPage_.Object) {
        page.Object = reservedPage_.Object;
        page.Content = reservedPage_.Content;
    } else {
        page.Object = NewObject(true).Number;
        TPDFObject& content = NewObject(false);
        content.StreamData();
        page.Content = content.Number;
    }
    DescribePage(page);
    return int32_t(pages_.size()) - 1;
}

TPDFObject& TPDFDoc::NewObject(bool inObjectStream, uint8_t flags)
{
    if (inObjectStream)
        flags |= pofInObjectStream;
    auto object = std::make_unique<TPDFObject>(uint32_t(objects_.size()), flags);
    // Objects inside an object stream get no key of their own, because the stream that holds them
    // is enciphered as a whole. The key depends on the object's number, so the number must not
    // change afterwards.
    if (security_ && !(flags & (pofNeverEncrypted | pofInObjectStream)))
        object->SetEncryptionKey(PdfObjectKey(security_->Key, object->Number));
    objects_.push_back(std::move(object));
    // The list holds pointers, so this reference stays valid when further objects are added;
    // callers keep it across later NewObject calls.
    return *objects_.back();
}

void TPDFDoc::BuildMetadata(const TPdfTimestamp& created)
{
    const std::string producer = ProducerText();
    // The same text goes into the metadata and the information dictionary, so that the two agree.
    const std::u16string producer16 = Utf8ToUtf16(producer);
    std::string xml = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"3.1-701\">"
                      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
    xml += "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">";
    xml += "<pdf:Producer>" + XmlText(producer16) + "</pdf:Producer>";
    if (!options_.Keywords.empty())
        xml += "<pdf:Keywords>" + XmlText(options_.Keywords) + "</pdf:Keywords>";
    xml += "</rdf:Description>";
    xml += "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">";
    if (!options_.Title.empty())
        xml += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlText(options_.Title)
            + "</rdf:li></rdf:Alt></dc:title>";
    if (!options_.Author.empty())
        xml += "<dc:creator><rdf:Seq><rdf:li>" + XmlText(options_.Author)
            + "</rdf:li></rdf:Seq></dc:creator>";
    if (!options_.Subject.empty())
        xml += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + XmlText(options_.Subject)
            + "</rdf:li></rdf:Alt></dc:description>";
    xml += "</rdf:Description>";
    xml += "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">";
    xml += "<xmp:CreatorTool>" + XmlText(producer16) + "</xmp:CreatorTool>";
    xml += "<xmp:CreateDate>" + created.XmpDate() + "</xmp:CreateDate>";
    xml += "</rdf:Description>";
    // Declares the file as PDF/A part 3, conformance level B.
    if (options_.Flags & pdfoPdfA)
        xml += "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">"
               "<pdfaid:part>3</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance></rdf:Description>";
    xml += "</rdf:RDF></x:xmpmeta>";

    TPDFObject& metadata = NewObject(false, pofStored);
    metadata.Body = "/Subtype/XML/Type/Metadata";
    // The three bytes after "begin" are the UTF-8 byte order mark, which tells a metadata scanner
    // the packet's encoding.
    metadata.AppendStream("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\r");
    metadata.AppendStream(xml);
    metadata.AppendStream("<?xpacket end=\"w\"?>");
    Object(1).WriteRef("Metadata", metadata.Number);

    // The information dictionary says what the metadata says.
    TPDFObject& info = Object(2);
    const std::pair<const char*, const std::u16string*> texts[]
        = { { "Title", &options_.Title }, { "Author", &options_.Author }, { "Subject", &options_.Subject },
              { "Keywords", &options_.Keywords } };
    // Empty texts are left out here just as they are in the XML above.
    for (const auto& [key, text] : texts)
        if (!text->empty())
            info.WriteString(key, PdfTextString(*text));
    info.WriteString("Creator", PdfTextString(producer16));
    info.WriteString("Producer", PdfTextString(producer16));
    info.WriteString("CreationDate", created.InfoDate());
}

void TPDFDoc::BuildOutputIntent(std::span<const uint8_t> iccProfile)
{
    TPDFObject& profile = NewObject(false);
    // Three colour components: the profile handed in must be an RGB one.
    profile.Body = "/N 3";
    profile.StreamData().assign(iccProfile.begin(), iccProfile.end());
    // Appended, because the catalog already holds its page tree and metadata entries.
    Object(1).Body += "/OutputIntents[<</Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier(sRGB)"
                      "/DestOutputProfile "
        + std::to_string(profile.Number) + " 0 R>>]";
}

// ---- pages

void TPDFDoc::SetPageContent(int32_t index, std::string_view content)
{
    TPDFObject& object = Object(ContentObjectNumber(index));
    // Replaces whatever content the page had. While streaming, the object goes out at once and is
    // marked as written, so the first content given for a page is the final one.
    object.Stream = FlateCompress({ reinterpret_cast<const uint8_t*>(content.data()), content.size() });
    object.Flags |= pofDeflated;
    if (stream_ && !(object.Flags & pofWritten)) {
        WriteNow(object);
        // In the file now: the memory goes (the object stays a stream object).
        object.Stream.emplace();
    }
}

int32_t TPDFDoc::UseResource(int32_t page, TPdfResourceKind kind, uint32_t object)
{
    std::vector<uint32_t>& list = pages_[size_t(page)].Resources[size_t(kind)];
    const auto it = std::find(list.begin(), list.end(), object);
    // Positions count from 1 per page and kind, matching the names FinishPages writes. With
    // objects 12 and 15 in the list, asking for 15 gives 2 and a new object gives 3; entries must
    // never be reordered, since page content may already use the names.
    if (it != list.end())
        return int32_t(it - list.begin()) + 1;
    list.push_back(object);
    return int32_t(list.size());
}

std::string TPDFDoc::Destination(int32_t page, double top) const
{
    // A page number outside the document is moved to the nearest page there is.
    const int32_t p = std::clamp(page, 0, std::max(0, PageCount() - 1));
    const double height = pages_.empty() ? 0 : pages_[size_t(p)].Height;
    // PDF measures from the bottom of the page, so a top of 100 on a page 842 high becomes 742.
    // The null and the 0 leave the reader's horizontal position and zoom unchanged.
    return "[" + std::to_string(PageObjectNumber(p)) + " 0 R /XYZ null " + PdfNumber(height - top) + " 0]";
}

void TPDFDoc::FinishPages()
{
    TPDFObject& tree = Object(3);
    tree.Body = "/Type/Pages/Count " + std::to_string(pages_.size()) + "/Kids[";
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (i)
            tree.Body += ' ';
        tree.Body += std::to_string(pages_[i].Object) + " 0 R";
    }
    tree.Body += ']';
    // Pages with the same resources share one dictionary.
    std::map<std::string, uint32_t> shared;
    // The dictionary's text is the key for sharing, so two pages share one only if they use the
    // same objects in the same order. Pages without resources share an empty dictionary.
    for (int32_t i = 0; i < PageCount(); ++i) {
        const TPdfPage& page = pages_[size_t(i)];
        std::string text;
        for (int kind = 0; kind < kPdfResourceKinds; ++kind) {
            if (page.Resources[size_t(kind)].empty())
                continue;
            text += "/" + std::string(kResourceDictionaries[kind]) + "<<";
            for (size_t k = 0; k < page.Resources[size_t(kind)].size(); ++k)
                text += "/" + std::string(kResourcePrefixes[kind]) + std::to_string(k + 1) + " "
                    + std::to_string(page.Resources[size_t(kind)][k]) + " 0 R";
            text += ">>";
        }
        auto [it, added] = shared.try_emplace(text, 0);
        if (added) {
            TPDFObject& resources = NewObject(true);
            resources.Body = text;
            it->second = resources.Number;
        }
        TPDFObject& pageObject = Object(PageObjectNumber(i));
        pageObject.WriteRef("Resources", it->second);
        if (!page.Annotations.empty()) {
            // Raw because the body is an array rather than the entries of a dictionary.
            TPDFObject& annots = NewObject(true, pofRaw);
            annots.Body = "[";
            for (size_t k = 0; k < page.Annotations.size(); ++k)
                annots.Body += (k ? " " : "") + std::to_string(page.Annotations[k]) + " 0 R";
            annots.Body += "]";
            pageObject.WriteRef("Annots", annots.Number);
        }
    }
}

// ---- the outline

void TPDFDoc::FinishOutline()
{
    // Write does not call this, so it has to run before Write for its objects to be in the file,
    // and after the pages exist, as Destination needs their numbers and heights.
    if (!(options_.Flags & pdfoOutlines) || outline_.empty())
        return;
    struct TItem {
        int32_t Parent = -1; // -1: the root
        std::vector<int32_t> Children;
        uint32_t Number = 0;
        int32_t Descendants = 0;
    };
    std::vector<TItem> items(outline_.size());
    std::vector<int32_t> roots;
    std::vector<int32_t> open; // the most recent item of each level
    for (size_t i = 0; i < outline_.size(); ++i) {
        // A level deeper than one below the previous item's becomes that item's child level.
        const int32_t level = std::clamp(outline_[i].Level, 0, int32_t(open.size()));
        // Dropping the deeper levels leaves the new item's parent last in the list. Levels 0, 3, 1
        // come out as an item with two children: the 3 is cut to 1, and the next 1 becomes its
        // sibling.
        open.resize(size_t(level));
        items[i].Parent = level ? open.back() : -1;
        (level ? items[size_t(open.back())].Children : roots).push_back(int32_t(i));
        // The item is counted in every ancestor, not just its parent, because Count covers all
        // levels below an item.
        for (int32_t p = items[i].Parent; p >= 0; p = items[size_t(p)].Parent)
            ++items[size_t(p)].Descendants;
        open.push_back(int32_t(i));
    }
    TPDFObject& root = NewObject(true);
    // All items get their numbers before any is filled in, since First, Last and Next point to
    // items further on.
    for (TItem& item : items)
        item.Number = NewObject(true).Number;
    auto link = [&](TPDFObject& parent, const std::vector<int32_t>& children, int32_t count) {
        if (children.empty())
            return;
        parent.WriteRef("First", items[size_t(children.front())].Number);
        parent.WriteRef("Last", items[size_t(children.back())].Number);
        // A positive count shows the item opened; for the root it is the number of all items.
        parent.WriteInt("Count", count);
    };
    root.Body = "/Type/Outlines";
    link(root, roots, int32_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        TItem& item = items[i];
        TPDFObject& object = Object(item.Number);
        object.WriteRef("Parent", item.Parent < 0 ? root.Number : items[size_t(item.Parent)].Number);
        object.WriteString("Title", PdfTextString(outline_[i].Title));
        const std::vector<int32_t>& siblings = item.Parent < 0 ? roots : items[size_t(item.Parent)].Children;
        const auto at = std::find(siblings.begin(), siblings.end(), int32_t(i)) - siblings.begin();
        // The first sibling has no Prev and the last no Next; a lone child has neither.
        if (at > 0)
            object.WriteRef("Prev", items[size_t(siblings[size_t(at - 1)])].Number);
        if (size_t(at) + 1 < siblings.size())
            object.WriteRef("Next", items[size_t(siblings[size_t(at + 1)])].Number);
        object.Body += "/Dest" + Destination(outline_[i].Page, outline_[i].Top);
        link(object, item.Children, item.Descendants);
    }
    Object(1).WriteRef("Outlines", root.Number);
}

// ---- writing

class TPDFDoc::TOutput {
public:
    explicit TOutput(std::function<bool(std::string_view)> sink)
        : sink_(std::move(sink))
    {
    }
    std::string Buffer;
    // Counts from the start of the file, including bytes already handed on, as cross-reference
    // entries need. Clearing the buffer without adding to written_ would shift every later offset.
    uint64_t Offset() const { return written_ + Buffer.size(); }
    bool Ok() const { return ok_; }
    void MaybeFlush()
    {
        if (sink_ && Buffer.size() > kFlushSize)
            Flush();
    }
    void Flush()
    {
        // Without a sink the buffer is kept, and it ends up holding the whole file.
        if (!sink_)
            return;
        // After the first failure the sink is not called again, but the offsets go on counting and
        // Ok() stays false.
        ok_ = ok_ && sink_(Buffer);
        written_ += Buffer.size();
        Buffer.clear();
    }

private:
    std::function<bool(std::string_view)> sink_;
    uint64_t written_ = 0;
    bool ok_ = true;
};

// Defined here because destroying the stream_ pointer needs the complete TOutput class.
TPDFDoc::~TPDFDoc() = default;

void TPDFDoc::WriteNow(TPDFObject& object)
{
    // The position must be noted before serializing, while the buffer still ends where the object
    // begins. The flag then keeps Write from putting the object out a second time, and the flush
    // hands the page on whatever its size.
    object.Position = stream_->Offset();
    object.Serialize(stream_->Buffer);
    object.Flags |= pofWritten;
    stream_->Flush();
}

void TPDFDoc::Write(TOutput& out)
{
    // Done once: FinishPages appends to the page objects, so running it again would give them a
    // second Resources entry.
    if (!finished_) {
        FinishPages();
        if (security_) {
            // A reader needs this dictionary to derive the key, so it cannot be enciphered itself.
            TPDFObject& encrypt = NewObject(false, pofNeverEncrypted);
            encrypt.Body = security_->Dictionary();
            trailerEncrypt_ = "/Encrypt " + std::to_string(encrypt.Number) + " 0 R";
        }
        finished_ = true;
    }
    // A streamed file got its header in BeginStream, so its offset is no longer 0 here. The four
    // high bytes in the second line mark the file as binary for transfer programs.
    if (out.Offset() == 0)
        out.Buffer += "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    // Created after all other objects so that the loop, which runs up to and including it, reaches
    // it last; by then every member has been added to it. An object made later would be missing
    // from the file.
    TPDFObject& objectStream = NewObject(false, pofObjectStream);
    for (uint32_t n = 1; n < ObjectCount(); ++n) {
        TPDFObject& object = Object(n);
        if (object.Flags & pofInObjectStream) {
            objectStream.AddToObjectStream(object);
            continue;
        }
        if (object.Flags & pofWritten)
            continue;
        object.Position = out.Offset();
        object.Serialize(out.Buffer);
        out.MaybeFlush();
    }

    // Made after the loop and never enciphered, because a reader must be able to read it before it
    // has any key.
    TPDFObject& xref = NewObject(false, pofNeverEncrypted);
    xref.Position = out.Offset();
    // This stream comes last, so its own position is the largest offset and sets the width for
    // all. At 0x12345, with 300 objects in the object stream, the widths are 1, 3 and 2 and each
    // entry takes 6 bytes.
    const int offsetWidth = FieldWidth(xref.Position, 2);
    const int indexWidth = FieldWidth(objectStream.StreamCount > 0 ? objectStream.StreamCount - 1 : 0, 1);
    // Includes the unused number 0, so Size is one above the highest number; the Index starts at 1
    // and covers one object fewer.
    const uint32_t size = ObjectCount();
    xref.Body = "/Root 1 0 R/Info 2 0 R" + trailerEncrypt_ + "/Size " + std::to_string(size) + "/ID[<"
        + PdfHex(fileId_) + "><" + PdfHex(fileId_) + ">]/Type/XRef/W[1 " + std::to_string(offsetWidth) + " "
        + std::to_string(indexWidth) + "]/Index[1 " + std::to_string(size - 1) + "]";
    std::vector<uint8_t>& entries = xref.StreamData();
    entries.reserve(size_t(size) * size_t(1 + offsetWidth + indexWidth));
    for (uint32_t n = 1; n < size; ++n) {
        const TPDFObject& object = Object(n);
        if (object.Flags & pofInObjectStream) {
            // Type 2 means the object lies in an object stream: the fields are that stream's
            // number and the object's index in it, which Position holds for such objects.
            entries.push_back(2);
            AppendBigEndian(entries, objectStream.Number, offsetWidth);
            AppendBigEndian(entries, object.Position, indexWidth);
        } else {
            // Type 1 is an object of its own: its offset in the file, then the generation number
            // 0.
            entries.push_back(1);
            AppendBigEndian(entries, object.Position, offsetWidth);
            AppendBigEndian(entries, 0, indexWidth);
        }
    }
    xref.Serialize(out.Buffer);
    out.Buffer += "startxref\n" + std::to_string(xref.Position) + "\n%%EOF";
    out.Flush();
}

bool TPDFDoc::WriteToFile(const std::filesystem::path& path, std::error_code& error)
{
    TAtomicFileWriter file(path);
    // The sink refers to the local writer, which is declared first and so outlives the output
    // object.
    TOutput out([&file](std::string_view bytes) { return file.Write(bytes); });
    Write(out);
    if (!file.Commit()) {
        error = file.Error();
        return false;
    }
    return true;
}

std::string TPDFDoc::WriteToString()
{
    TOutput out(nullptr);
    Write(out);
    // The buffer is a member of a local object, so it would be copied without the explicit move.
    return std::move(out.Buffer);
}

void TPDFDoc::BeginStream(std::function<bool(std::string_view)> sink)
{
    stream_ = std::make_unique<TOutput>(std::move(sink));
    // Buffered before any object so that positions come out right: the header is 15 bytes long and
    // the first object starts at 15. Page contents set before this call stay in memory until the
    // final Write.
    stream_->Buffer += "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
}

bool TPDFDoc::StreamOk() const
{
    // Also false when no stream is open, before BeginStream or after FinishStream.
    return stream_ && stream_->Ok();
}

bool TPDFDoc::FinishStream()
{
    if (!stream_)
        return false;
    Write(*stream_);
    // Read before the reset destroys the output; a second call finds no stream and returns false.
    const bool ok = stream_->Ok();
    stream_.reset();
    return ok;
}

} // namespace vel
