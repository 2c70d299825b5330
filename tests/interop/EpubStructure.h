// A structural check of EPUB books, independent of the program that wrote them: the OCF container
// ("mimetype" first and stored, META-INF/container.xml naming the package document), the package
// document (every manifest item present, every spine item in the manifest, the NCX named by the
// spine), the NCX's targets, and every XHTML item well-formed for libxml2 (xmllint).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vel::test {

struct TEpubStructure {
    std::vector<std::string> problems; // empty when the book passed
    std::vector<std::filesystem::path> spine; // the unpacked XHTML files in reading order
    std::filesystem::path folder; // where the book was unpacked
};

// Unpacks `book` into `folder` (with unzip) and checks it; `xmllint` is the program's path.
TEpubStructure CheckEpubStructure(const std::filesystem::path& book, const std::filesystem::path& folder,
    const std::filesystem::path& xmllint);

} // namespace vel::test
