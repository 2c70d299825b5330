// A structural check of EPUB books, independent of the program that wrote them: the OCF container
// ("mimetype" first and stored, META-INF/container.xml naming the package document), the package
// document (every manifest item present, every spine item in the manifest, the NCX named by the
// spine), the NCX's targets, and every XHTML item well-formed for libxml2 (xmllint).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vel::test {

struct TEpubStructure {
    std::vector<std::string> problems; // empty when the book passed
    std::vector<std::filesystem::path> spine; // the unpacked XHTML files in reading order
    std::filesystem::path folder; // where the book was unpacked
    // The XHTML items (manifest href, unpacked file) that xmllint checks.
    std::vector<std::pair<std::string, std::filesystem::path>> xhtml;
};

// Unpacks `book` into `folder` (with unzip) and checks it; `xmllint` is the program's path. With
// `lintXhtml` false the XHTML items are only listed: the caller checks many books' items at once
// with LintEpubXhtml.
TEpubStructure CheckEpubStructure(const std::filesystem::path& book, const std::filesystem::path& folder,
    const std::filesystem::path& xmllint, bool lintXhtml = true);

// Runs xmllint over the XHTML items of `books` and adds a problem naming each item that is not
// well-formed. `log` is a scratch file.
void LintEpubXhtml(const std::vector<TEpubStructure*>& books, const std::filesystem::path& xmllint,
    const std::filesystem::path& log);

// Runs xmllint with `options` over `files`, many files to one run; when a run complains it is repeated
// file by file, so that every complaint is its own file's. Returns each file's complaints (xmllint's
// output, or why it did not finish), empty when the file passed. `log` is a scratch file.
std::vector<std::string> XmllintComplaints(const std::filesystem::path& xmllint,
    const std::vector<std::string>& options, const std::vector<std::filesystem::path>& files,
    const std::filesystem::path& log);

} // namespace vel::test
