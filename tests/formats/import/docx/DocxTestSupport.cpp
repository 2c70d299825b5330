/*
 * Builds small DOCX packages as strings and writes them out as real zip files. WriteDocx collects
 * a list of named entries: the optional parts that have text, the content types, the two
 * relationship parts, the main document and last the caller's own entries, and hands the list to
 * WriteZip. The content types, the relationships and the entries grow side by side, so an optional
 * part is declared, linked and written, or missing from all three. OnePixelPng stands apart and
 * gives picture bytes that a test can add as an entry.
 */
#include "DocxTestSupport.h"

#include "containers/pictures/PngImage.h"
#include "containers/zip/ZipWriter.h"
#include "platform/Memory.h"

#include <ctime>

namespace vel::test {

namespace {

// Each part made by WmlPart declares all these prefixes, used or not, so a test's fragment can use
// them without declaring its own. The leading space parts the first declaration from the root's
// name.
constexpr const char* kNamespaces
    = " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
      " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
      " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
      " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
      " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\""
      " xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\""
      " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
      " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"";

std::string WmlType(const std::string& name)
{
    return "application/vnd.openxmlformats-officedocument.wordprocessingml." + name + "+xml";
}

// The values go into the attributes unescaped, so an ampersand or a quote in a target must come
// already escaped. A relationship without TargetMode is internal.
std::string Relationship(
    const std::string& id, const std::string& type, const std::string& target, bool external)
{
    return "<Relationship Id=\"" + id
        + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + type
        + "\" Target=\"" + target + "\"" + (external ? " TargetMode=\"External\"" : "") + "/>";
}

} // namespace

// The root is repeated in the closing tag, so it must be a bare name such as "w:styles", without
// attributes.
std::string WmlPart(const std::string& root, const std::string& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + root + kNamespaces + ">"
        + content + "</" + root + ">";
}

bool WriteZip(const std::filesystem::path& file,
    const std::vector<std::pair<std::string, std::string>>& entries, bool stored)
{
    TZipFile zip;
    if (!zip.CreateArchive(file))
        return false;
    for (const auto& [name, bytes] : entries) {
        zip.store = stored;
        zip.AddData(
            name, { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() }, std::time(nullptr));
    }
    return zip.Finish();
}

bool WriteDocx(const std::filesystem::path& file, const TDocxPackage& package, bool stored)
{
    std::string types = "<?xml version=\"1.0\"?><Types "
                        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                        "<Default Extension=\"rels\" "
                        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                        "<Override PartName=\"/word/document.xml\" ContentType=\""
        + WmlType("document.main") + "\"/>";
    std::string rels;
    std::vector<std::pair<std::string, std::string>> entries;
    // One name serves four purposes: "styles" gives the file word/styles.xml, its content type,
    // its relationship type and the id "rIdstyles". Ids in package.relationships must differ from
    // these.
    const std::pair<const std::string*, const char*> parts[] = { { &package.styles, "styles" },
        { &package.numbering, "numbering" }, { &package.settings, "settings" },
        { &package.footnotes, "footnotes" }, { &package.endnotes, "endnotes" } };
    for (const auto& [content, name] : parts) {
        if (content->empty())
            continue;
        const std::string part = std::string("word/") + name + ".xml";
        types += "<Override PartName=\"/" + part + "\" ContentType=\"" + WmlType(name) + "\"/>";
        rels += Relationship(std::string("rId") + name, name, std::string(name) + ".xml", false);
        // The names are compared as std::string because comparing the char pointers would compare
        // addresses, not text.
        const std::string root = std::string(name) == "settings" ? "w:settings"
            : std::string(name) == "footnotes"                   ? "w:footnotes"
            : std::string(name) == "endnotes"                    ? "w:endnotes"
            : std::string(name) == "numbering"                   ? "w:numbering"
                                                                 : "w:styles";
        entries.emplace_back(part, WmlPart(root, *content));
    }
    // The kind is read from the start of the target: "header1.xml" is a header, "footer1.xml" a
    // footer, and whatever else is linked as an image.
    for (const auto& relationship : package.relationships) {
        const bool header = relationship.target.starts_with("header");
        const bool footer = relationship.target.starts_with("footer");
        rels += Relationship(relationship.id,
            header       ? "header"
                : footer ? "footer"
                         : "image",
            relationship.target, relationship.external);
    }
    for (const auto& [name, type] : package.overrides)
        types += "<Override PartName=\"/" + name + "\" ContentType=\"" + type + "\"/>";
    types += "</Types>";
    entries.emplace_back("[Content_Types].xml", types);
    entries.emplace_back("_rels/.rels",
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            + Relationship("rId1", "officeDocument", "word/document.xml", false) + "</Relationships>");
    entries.emplace_back("word/_rels/document.xml.rels",
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            + rels + "</Relationships>");
    std::string main = WmlPart("w:document", package.beforeBody + "<w:body>" + package.body + "</w:body>");
    // A DOCTYPE must stand between the XML declaration and the root element. The first "?>" ends
    // the declaration that WmlPart wrote, and adding 2 steps over it.
    if (!package.mainDoctype.empty())
        main.insert(main.find("?>") + 2, "<!DOCTYPE w:document [" + package.mainDoctype + "]>");
    entries.emplace_back("word/document.xml", main);
    // These entries are only stored. Their relationships and content types must come from the
    // package's other lists, though "png" and "rels" already have a default type.
    for (const auto& entry : package.entries)
        entries.push_back(entry);
    return WriteZip(file, entries, stored);
}

std::string OnePixelPng()
{
    TPNGImage png;
    png.Allocate(1, 1, TPixelFormat::Rgb24);
    png.Row32(0)[0] = MakeArgb(255, 255, 0, 0);
    TMemory bytes;
    png.SaveToStream(bytes);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

} // namespace vel::test
