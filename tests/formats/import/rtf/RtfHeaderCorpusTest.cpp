// The header tables of real RTF files written by other programs: every font, colour, style, list and
// information group in the corpus is read by the table readers without a fault, and what the file
// declares arrives.
#include "../ImportTestSupport.h"

#include "formats/import/load/LoadInput.h"
#include "formats/import/rtf/RtfProps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vel {
namespace {

// Cuts single header groups out of the corpus files and hands each one straight to its table
// reader, without loading a whole document. The files are listed and read as raw bytes, and a
// plain text search finds where a group begins. The readers run on one file share its document and
// props, so what one stores the next can use; the list overrides are therefore read after the
// lists they refer to.
std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::filesystem::path> CorpusRtfFiles()
{
    std::vector<std::filesystem::path> files;
    for (const char* folder : { "pandoc/rtf", "libreoffice/rtf" })
        for (const auto& entry : std::filesystem::directory_iterator(test::CorpusDir() / folder))
            if (entry.path().extension() == ".rtf")
                files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes runs go through the files in the same
    // sequence.
    std::sort(files.begin(), files.end());
    return files;
}

class RtfHeaderCorpus : public test::ImportTest {
protected:
    // Runs the reader on the group that starts with `opening`, from just past it; false when the file
    // has no such group.
    template <typename Reader>
    bool ReadGroupOf(const std::string& bytes, std::string_view opening, Reader reader)
    {
        const size_t at = bytes.find(opening);
        if (at == std::string::npos)
            return false;
        TLoadInput in;
        // The input starts inside the group but runs to the end of the file, so the reader itself
        // has to stop at the group's closing brace.
        const size_t from = at + opening.size();
        in.InitMemory(reinterpret_cast<const uint8_t*>(bytes.data()) + from, bytes.size() - from);
        reader(in);
        return true;
    }
};

TEST_F(RtfHeaderCorpus, TablesOfEveryFileArrive)
{
    const auto files = CorpusRtfFiles();
    ASSERT_FALSE(files.empty());
    int withStyles = 0, withLists = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string bytes = ReadAll(file);
        auto doc = NewDocWithoutForm();
        // The built-in styles would otherwise count towards the minimum checked below.
        doc->Styles->Clear();
        TRtfProps props(*doc, nullptr);
        TCharFormat chr = DefaultCharFormat();
        TParFormat par = DefaultParFormat();
        TStoringCharSink sink;
        TRtfPropTarget target { chr, par, sink };
        if (ReadGroupOf(bytes, "{\\fonttbl", [&](TLoadInput& in) { RtfReadFontTable(props, in, target); })) {
            EXPECT_GE(props.Fonts.size(), 2u);
            for (const TRtfFontEntry& font : props.Fonts)
                EXPECT_FALSE(font.Name.empty());
        }
        if (ReadGroupOf(bytes, "{\\colortbl", [&](TLoadInput& in) { RtfReadColorTable(props, in); })) {
            EXPECT_FALSE(props.Colors.empty());
        }
        if (ReadGroupOf(bytes, "{\\stylesheet", [&](TLoadInput& in) { RtfReadStyleSheet(props, in); })) {
            ++withStyles;
            // Paragraph and character styles are stored apart, so a sheet with one of each passes.
            EXPECT_GE(doc->Styles->Count() + int32_t(props.CharStyles.size()), 2);
            for (int32_t i = 0; i < doc->Styles->Count(); ++i) {
                EXPECT_FALSE((*doc->Styles)[i].Name.empty()) << i;
                // BasedOn is an index into the same list; a negative value passes too.
                EXPECT_LT((*doc->Styles)[i].BasedOn, doc->Styles->Count()) << i;
            }
        }
        if (ReadGroupOf(bytes, "{\\*\\listtable", [&](TLoadInput& in) { RtfReadListTable(props, in); })) {
            ++withLists;
            EXPECT_GE(props.ListDefs.size(), 2u);
            auto readOverrides = [&](TLoadInput& in) { RtfReadListOverrideTable(props, in); };
            // The group occurs with and without the star; the plain spelling is tried only when
            // the starred one is not found.
            if (!ReadGroupOf(bytes, "{\\*\\listoverridetable", readOverrides))
                ReadGroupOf(bytes, "{\\listoverridetable", readOverrides);
            EXPECT_FALSE(doc->Lists.empty());
            EXPECT_NE(RtfListOfOverride(props, 1), nullptr);
        }
        ReadGroupOf(bytes, "{\\info", [&](TLoadInput& in) { RtfReadInfo(props, in); });
    }
    // The checks above run only for groups that were found, so without these two lines a corpus
    // lacking them would pass unnoticed.
    EXPECT_GT(withStyles, 0);
    EXPECT_GT(withLists, 0);
}

} // namespace
} // namespace vel
