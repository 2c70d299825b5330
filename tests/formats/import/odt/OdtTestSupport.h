// Small ODT packages for the reader's tests, written as real files and read through the load method.
#pragma once

#include "../ImportTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vel::test {

// The parts of a package. The XML texts are the content of each part's root element (the root and
// its namespace declarations are added); an empty text leaves the part out.
struct TOdtPackage {
    std::string body {}; // the content of office:body/office:text
    std::string automaticStyles {}; // office:automatic-styles of content.xml
    std::string styles {}; // office:styles of styles.xml
    std::string stylesAutomatic {}; // office:automatic-styles of styles.xml
    std::string masterStyles {}; // office:master-styles of styles.xml
    std::string meta {}; // the content of office:meta
    std::string settings {}; // the content of office:settings
    std::string manifest {}; // the content of manifest:manifest
    bool withContent = true;
    std::string contentDoctype {}; // an internal DTD subset of content.xml, none when empty
    // Further entries as they stand: (name, bytes), pictures.
    std::vector<std::pair<std::string, std::string>> entries {};
};

bool WriteOdt(const std::filesystem::path& file, const TOdtPackage& package);

// The fixture of the ODT tests: a package written as a file of the test's folder and loaded as the
// program opens a file.
class OdtImportTest : public ImportTest {
protected:
    TLoaded Load(const TOdtPackage& package)
    {
        const auto file = temp / "read.odt";
        EXPECT_TRUE(WriteOdt(file, package));
        return LoadFile(file);
    }
};

} // namespace vel::test
