// List overrides that restart a level: the numbers a document's paragraphs show after the load
// method read it, from RTF (the start flag inside the level override, as the format defines it), and
// the same document as DOCX, DOC and RTF written by another program.
#include "formats/import/ImportTestSupport.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

struct TListCase {
    const char* file; // under tests/formats/import/rtf/data or, with "corpus:", the corpus
    const char* labels; // the labels of the listed paragraphs, each followed by a blank
};

class ListOverrides : public ImportTest, public ::testing::WithParamInterface<TListCase> { };

std::filesystem::path CaseFile(const std::string& name)
{
    return name.rfind("corpus:", 0) == 0
        ? CorpusDir() / name.substr(7)
        : std::filesystem::path(VEL_SOURCE_DIR) / "tests/formats/import/rtf/data" / name;
}

TEST_P(ListOverrides, ParagraphsShowTheNumbersTheFileGives)
{
    TLoaded loaded = LoadFile(CaseFile(GetParam().file));
    ASSERT_TRUE(loaded.ok);
    std::string labels;
    for (const auto& par : loaded.doc->Pars) {
        const TPar* label = par->HasListLabel() ? par->LabelPar() : nullptr;
        if (!label)
            continue;
        const std::string text = ParText(*label);
        labels += text.substr(0, text.find_first_of("\t<")) + " ";
    }
    EXPECT_EQ(labels, GetParam().labels);
}

INSTANTIATE_TEST_SUITE_P(Files, ListOverrides,
    ::testing::Values(TListCase { "list-start-override.rtf", "1. 2. 5. 6. " },
        TListCase { "corpus:pandoc/docx/lists_level_override.docx", "1. 2. 3. 4. 5. 6. " },
        TListCase { "corpus:libreoffice/doc/lists_level_override.doc", "1. 2. 3. 4. 5. 6. " },
        // Written from the DOCX by another program, which kept six lists starting at 1 and dropped
        // the overrides: each paragraph starts a list of its own, as that program reads it too.
        TListCase { "corpus:libreoffice/rtf/lists_level_override.rtf", "1. 1. 1. 1. 1. 1. " }));

} // namespace
} // namespace vel::test
