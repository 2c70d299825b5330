// The namespace declarations the DOCX writer puts on the root element of each kind of part. Values
// beginning with "/" are paths below the Office Open XML schema root and are expanded when written.
#pragma once

#include <span>
#include <string_view>

namespace vel {

class TXML;

struct TXmlNamespace {
    std::string_view attribute; // "xmlns:w", or "xmlns" for the default namespace
    std::string_view value;
};

// Main document, headers, footers, footnotes and endnotes (ending with mc:Ignorable).
std::span<const TXmlNamespace> WmlPartNamespaces();
std::span<const TXmlNamespace> CorePropertiesNamespaces();
std::span<const TXmlNamespace> ExtendedPropertiesNamespaces();
std::span<const TXmlNamespace> SettingsNamespaces();
std::span<const TXmlNamespace> NumberingNamespaces();
std::span<const TXmlNamespace> StylesNamespaces();
std::span<const TXmlNamespace> RelationshipsNamespaces();
std::span<const TXmlNamespace> ContentTypesNamespaces();

// Adds the declarations to a node in order, expanding schema paths.
void AddNamespaces(TXML* node, std::span<const TXmlNamespace> declarations);

} // namespace vel
