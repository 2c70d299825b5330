/*
 * Builds a small ODT file from the texts of a TOdtPackage. WriteOdt gathers name and content pairs
 * in a list, has Part wrap the XML of the office parts in a root element, and hands the finished
 * list to WriteZip, whose result it returns. The package's texts go in unescaped and unchecked, so
 * a test can also write malformed XML.
 */
#include "OdtTestSupport.h"

#include "../docx/DocxTestSupport.h"

namespace vel::test {

namespace {

// Starts with a space because Part appends it straight after the root's name. A prefix used in a
// test's XML must be declared here or in that XML itself.
constexpr const char* kNamespaces
    = " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
      " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
      " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
      " xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
      " xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\""
      " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
      " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
      " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\"";

// A doctype is the inside of an internal DTD subset, and its declaration has to name the same
// element as the root, so both come from one argument.
std::string Part(const std::string& root, const std::string& content, const std::string& doctype = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        + (doctype.empty() ? std::string() : "<!DOCTYPE " + root + " [" + doctype + "]>") + "<" + root
        + kNamespaces + " office:version=\"1.2\">" + content + "</" + root + ">";
}

} // namespace

bool WriteOdt(const std::filesystem::path& file, const TOdtPackage& package)
{
    std::vector<std::pair<std::string, std::string>> entries;
    // OpenDocument expects the mimetype entry first in the package, so it heads the list.
    entries.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
    if (package.withContent)
        entries.emplace_back("content.xml",
            Part("office:document-content",
                "<office:automatic-styles>" + package.automaticStyles
                    + "</office:automatic-styles><office:body><office:text>" + package.body
                    + "</office:text></office:body>",
                package.contentDoctype));
    // Written even when its texts are all empty, unlike the optional parts below.
    entries.emplace_back("styles.xml",
        Part("office:document-styles",
            "<office:styles>" + package.styles + "</office:styles><office:automatic-styles>"
                + package.stylesAutomatic + "</office:automatic-styles><office:master-styles>"
                + package.masterStyles + "</office:master-styles>"));
    if (!package.meta.empty())
        entries.emplace_back(
            "meta.xml", Part("office:document-meta", "<office:meta>" + package.meta + "</office:meta>"));
    if (!package.settings.empty())
        entries.emplace_back("settings.xml",
            Part("office:document-settings", "<office:settings>" + package.settings + "</office:settings>"));
    // Built without Part, since kNamespaces does not declare the manifest prefix.
    if (!package.manifest.empty())
        entries.emplace_back("META-INF/manifest.xml",
            "<?xml version=\"1.0\"?><manifest:manifest "
            "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                + package.manifest + "</manifest:manifest>");
    for (const auto& entry : package.entries)
        entries.push_back(entry);
    return WriteZip(file, entries);
}

} // namespace vel::test
