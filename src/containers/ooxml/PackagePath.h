// Part names inside an Open Packaging Conventions package (a DOCX file): resolving a relationship's
// target against the part that declares it. A target that would leave the package is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vel {

// The folder of the relationships part's source: "word/_rels/document.xml.rels" belongs to
// "word/document.xml", whose targets resolve against "word/". The package's "_rels/.rels" resolves
// against the root.
std::string RelationshipSourceFolder(std::string_view relationshipsPartName);

// Resolves a target URI ("media/image1.png", "../customXml/item1.xml", "/word/styles.xml") against
// the source part's folder and gives the part name without a leading slash. Percent escapes are
// decoded and backslashes read as slashes. Nothing is returned for an external URI (one with a
// scheme), an empty target, or a target whose ".." steps climb above the package root.
std::optional<std::string> ResolvePackageTarget(std::string_view sourceFolder, std::string_view target);

} // namespace vel
