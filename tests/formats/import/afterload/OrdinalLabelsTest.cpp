// Ordinal list labels of a document read from RTF take the suffixes of the paragraphs' language.
#include "formats/import/ImportTestSupport.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

// Builds an RTF string in memory, writes it to the temp folder, loads it, and compares the list
// label of each paragraph with an expected string. The list tables give every level the same
// ordinal number format, so only the language set on the paragraphs can account for different
// suffixes.
class OrdinalLabelsTest : public ImportTest { };

std::string LabelText(const TPar& par)
{
    // A paragraph without a label yields an empty string, so a missing label shows as a mismatch
    // in the comparison.
    const TPar* label = par.HasListLabel() ? par.LabelPar() : nullptr;
    return label ? ParText(*label) : std::string();
}

TEST_F(OrdinalLabelsTest, LabelsFollowTheParagraphLanguage)
{
    // Two ordinal lists: Danish from 1, Catalan from 1 with a restart at 14.
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
                      "{\\*\\listtable"
                      "{\\list\\listtemplateid1{\\listlevel\\levelnfc5\\levelstartat1\\levelfollow2"
                      "{\\leveltext\\'01\\'00;}{\\levelnumbers\\'01;}}\\listid1}"
                      "{\\list\\listtemplateid2{\\listlevel\\levelnfc5\\levelstartat1\\levelfollow2"
                      "{\\leveltext\\'01\\'00;}{\\levelnumbers\\'01;}}\\listid2}"
                      "{\\list\\listtemplateid3{\\listlevel\\levelnfc5\\levelstartat14\\levelfollow2"
                      "{\\leveltext\\'01\\'00;}{\\levelnumbers\\'01;}}\\listid3}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
                      "{\\listoverride\\listid2\\listoverridecount0\\ls2}"
                      "{\\listoverride\\listid3\\listoverridecount0\\ls3}}";
    for (int k = 0; k < 5; ++k)
        rtf += "\\pard\\ls1\\lang1030 punkt\\par";
    for (int k = 0; k < 2; ++k)
        rtf += "\\pard\\ls2\\lang1027 punt\\par";
    // The 14 comes from a third list whose level starts there, not from counting on in ls2.
    rtf += "\\pard\\ls3\\lang1027 punt\\par}";
    const auto file = temp / "ordinals.rtf";
    WriteBytes(file, rtf);
    const TLoaded loaded = LoadFile(file);
    ASSERT_TRUE(loaded.ok);
    std::vector<std::string> labels;
    // 5 + 2 + 1 paragraphs were written above; changing those loops means changing this bound and
    // the expected labels too.
    for (int k = 0; k < 8; ++k)
        labels.push_back(LabelText(*loaded.doc->Pars[size_t(k)]));
    const std::vector<std::string> expected = { "1ste", "2nden", "3dje", "4rde", "5te", "1r", "2n", "14è" };
    EXPECT_EQ(labels, expected);
}

} // namespace
} // namespace vel::test
