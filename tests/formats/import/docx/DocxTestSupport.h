// Small DOCX packages for the reader's tests, written as real files and read through the load method.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vel::test {

// The parts of a package. Empty texts leave a part out; the XML texts are the content of the part's
// root element (the root and its namespace declarations are added).
struct TDocxPackage {
    std::string body {}; // the content of w:body
    std::string beforeBody {}; // elements of w:document before w:body (w:background)
    std::string mainDoctype {}; // an internal DTD subset of the main part, none when empty
    std::string styles {};
    std::string numbering {};
    std::string settings {};
    std::string footnotes {};
    std::string endnotes {};
    // Relationships of the main part beyond those of the parts above: (id, target, external).
    struct TRelationship {
        std::string id;
        std::string target;
        bool external = false;
    };
    std::vector<TRelationship> relationships {};
    // Further entries as they stand: (name, bytes), a header part or a picture.
    std::vector<std::pair<std::string, std::string>> entries {};
    // Content types of further parts: (part name, content type).
    std::vector<std::pair<std::string, std::string>> overrides {};
};

// The root of a WordprocessingML part with the namespaces the tests use.
std::string WmlPart(const std::string& root, const std::string& content);

// Writes the package as a zip file (its entries stored rather than deflated when asked); false when
// it cannot be written.
bool WriteDocx(const std::filesystem::path& file, const TDocxPackage& package, bool stored = false);
bool WriteZip(const std::filesystem::path& file,
    const std::vector<std::pair<std::string, std::string>>& entries, bool stored = false);

// A one-pixel PNG picture (its natural size is 15 twips).
std::string OnePixelPng();

} // namespace vel::test
