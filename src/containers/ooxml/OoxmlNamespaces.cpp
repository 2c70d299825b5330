/*
 * Holds the namespace declarations for each kind of part as constant tables and puts a chosen
 * table onto an XML node. The accessors return views of these static tables, so a span stays valid
 * for the whole run and nothing is copied. A writer takes the span for its part and hands it with
 * the root node to AddNamespaces, which adds the pairs in table order.
 */
#include "containers/ooxml/OoxmlNamespaces.h"

#include "containers/xml/Xml.h"

#include <array>
#include <string>

namespace vel {

namespace {

constexpr std::string_view kMc = "/markup-compatibility/2006";
// A value without a leading "/" is a complete name and goes out as it stands.
constexpr std::string_view kVmlOffice = "urn:schemas-microsoft-com:office:office";
// The namespace of the r: attributes in document parts; the relationships parts themselves use the
// package one in kRelationshipsPart.
constexpr std::string_view kRelationships = "/officeDocument/2006/relationships";
constexpr std::string_view kMath = "/officeDocument/2006/math";
constexpr std::string_view kVml = "urn:schemas-microsoft-com:vml";
constexpr std::string_view kWp14 = "http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing";
constexpr std::string_view kWp = "/drawingml/2006/wordprocessingDrawing";
constexpr std::string_view kVmlWord = "urn:schemas-microsoft-com:office:word";
constexpr std::string_view kWml = "/wordprocessingml/2006/main";
constexpr std::string_view kWne = "http://schemas.microsoft.com/office/word/2006/wordml";
constexpr std::string_view kW15 = "http://schemas.microsoft.com/office/word/2012/wordml";

// mc:Ignorable is an ordinary attribute, not a declaration: its value lists prefixes that a reader
// may skip when it does not know them. Both xmlns:mc and xmlns:w15 must therefore stay in this
// table.
constexpr std::array<TXmlNamespace, 12> kWmlPart = { {
    { "xmlns:mc", kMc },
    { "xmlns:o", kVmlOffice },
    { "xmlns:r", kRelationships },
    { "xmlns:m", kMath },
    { "xmlns:v", kVml },
    { "xmlns:wp14", kWp14 },
    { "xmlns:wp", kWp },
    { "xmlns:w10", kVmlWord },
    { "xmlns:w", kWml },
    { "xmlns:wne", kWne },
    { "xmlns:w15", kW15 },
    { "mc:Ignorable", "w15" },
} };

constexpr std::array<TXmlNamespace, 5> kCoreProperties = { {
    { "xmlns:cp", "/package/2006/metadata/core-properties" },
    { "xmlns:dc", "http://purl.org/dc/elements/1.1/" },
    { "xmlns:dcterms", "http://purl.org/dc/terms/" },
    { "xmlns:dcmitype", "http://purl.org/dc/dcmitype/" },
    { "xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance" },
} };

// The plain xmlns sets the default namespace, so elements of this part need no prefix; the vt
// types carry one.
constexpr std::array<TXmlNamespace, 2> kExtendedProperties = { {
    { "xmlns", "/officeDocument/2006/extended-properties" },
    { "xmlns:vt", "/officeDocument/2006/docPropsVTypes" },
} };

constexpr std::array<TXmlNamespace, 7> kSettings = { {
    { "xmlns:o", kVmlOffice },
    { "xmlns:r", kRelationships },
    { "xmlns:m", kMath },
    { "xmlns:v", kVml },
    { "xmlns:w10", kVmlWord },
    { "xmlns:w", kWml },
    { "xmlns:sl", "/schemaLibrary/2006/main" },
} };

// Here the compatibility namespace is bound to ve, not mc. XML compares the namespace and not the
// prefix, but a name written into this part must use the prefixes declared here.
constexpr std::array<TXmlNamespace, 9> kNumbering = { {
    { "xmlns:ve", kMc },
    { "xmlns:o", kVmlOffice },
    { "xmlns:r", kRelationships },
    { "xmlns:m", kMath },
    { "xmlns:v", kVml },
    { "xmlns:wp", kWp },
    { "xmlns:w10", kVmlWord },
    { "xmlns:w", kWml },
    { "xmlns:wne", kWne },
} };

constexpr std::array<TXmlNamespace, 2> kStyles = { {
    { "xmlns:r", kRelationships },
    { "xmlns:w", kWml },
} };

constexpr std::array<TXmlNamespace, 1> kRelationshipsPart
    = { { { "xmlns", "/package/2006/relationships" } } };
constexpr std::array<TXmlNamespace, 1> kContentTypes = { { { "xmlns", "/package/2006/content-types" } } };
constexpr std::array<TXmlNamespace, 2> kDrawingPicture = { {
    { "xmlns:a", "/drawingml/2006/main" },
    { "xmlns:pic", "/drawingml/2006/picture" },
} };

} // namespace

std::span<const TXmlNamespace> WmlPartNamespaces()
{
    return kWmlPart;
}
std::span<const TXmlNamespace> CorePropertiesNamespaces()
{
    return kCoreProperties;
}
std::span<const TXmlNamespace> ExtendedPropertiesNamespaces()
{
    return kExtendedProperties;
}
std::span<const TXmlNamespace> SettingsNamespaces()
{
    return kSettings;
}
std::span<const TXmlNamespace> NumberingNamespaces()
{
    return kNumbering;
}
std::span<const TXmlNamespace> StylesNamespaces()
{
    return kStyles;
}
std::span<const TXmlNamespace> RelationshipsNamespaces()
{
    return kRelationshipsPart;
}
std::span<const TXmlNamespace> ContentTypesNamespaces()
{
    return kContentTypes;
}

void AddNamespaces(TXML* node, std::span<const TXmlNamespace> declarations)
{
    for (const TXmlNamespace& ns : declarations)
        node->AddSchemaAttr(ns.attribute, ns.value);
}

} // namespace vel
