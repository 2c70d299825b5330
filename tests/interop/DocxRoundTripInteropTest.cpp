// Our DOCX writer against our DOCX reader: every corpus file saved by our convert command as DOCX
// is read back through the load method and compared with the source as the same load method read
// it, story by story and paragraph by paragraph, marks and objects included (ImportTestSupport's
// Describe). A second save and load of what came back must change nothing more: a round trip is
// stable once the document has been through it.
#include "formats/export/ExportTestSupport.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/InteropFixture.h"
#include "interop/InteropFloors.h"
#include "support/CorpusCopy.h"

#include <algorithm>
#include <iostream>

namespace vel::test {
namespace {

// The format code of DOCX, in saving and loading alike.
constexpr int32_t kDocxFormat = 2;

// The paragraphs of every story, each as Describe gives it. A header or footer that is one empty
// paragraph is left out: the writer leaves such a header of the document's first section out of
// the package, since it shows nothing.
std::vector<std::string> Structure(const TDoc& doc)
{
    std::vector<std::string> lines;
    for (int story = stMain; story < kStoryCount; ++story) {
        lines.push_back("story " + std::to_string(story));
        for (const std::string& line : DescribeStory(doc, story))
            if (story != stHeadersFooters || line != "[H<2>]H")
                lines.push_back(line);
    }
    return lines;
}

// The first line where two structures differ, as "ours | theirs".
std::string FirstDifference(const std::vector<std::string>& back, const std::vector<std::string>& source)
{
    const auto [b, s] = std::mismatch(back.begin(), back.end(), source.begin(), source.end());
    return (b == back.end() ? "<end>" : *b) + " | " + (s == source.end() ? "<end>" : *s);
}

size_t AgreeingLines(const std::vector<std::string>& back, const std::vector<std::string>& source)
{
    size_t agreeing = 0;
    for (size_t i = 0; i < std::min(back.size(), source.size()); ++i)
        agreeing += back[i] == source[i];
    return agreeing;
}

// Saves a document as DOCX into memory and loads it again.
TLoaded SaveAndLoad(TDoc& doc)
{
    return LoadMemory(SaveToMemory(doc, kDocxFormat), kDocxFormat, true);
}

class DocxRoundTripInterop : public InteropTest { };

TEST_F(DocxRoundTripInterop, OurReaderReadsBackWhatWeWrote)
{
    size_t files = 0, whole = 0, lines = 0, agreeing = 0, stable = 0;
    for (const TInteropFile& file : run->docxWriting) {
        if (!file.saved)
            continue; // counted by DocxWriteInterop
        auto source = LoadFile(PrivateCopy(file.source));
        auto back = LoadFile(file.written);
        ASSERT_TRUE(source.ok) << file.name;
        EXPECT_TRUE(back.ok) << "our reader cannot read our DOCX of " << file.name;
        if (!back.ok)
            continue;
        ++files;
        const std::vector<std::string> expected = Structure(*source.doc);
        const std::vector<std::string> first = Structure(*back.doc);
        lines += expected.size();
        agreeing += AgreeingLines(first, expected);
        if (first == expected)
            ++whole;
        else
            std::cout << "[ interop ]   docx round trip: " << file.name << ": "
                      << FirstDifference(first, expected) << "\n";
        // Once through, the document stays as it is.
        auto again = SaveAndLoad(*back.doc);
        EXPECT_TRUE(again.ok) << file.name;
        if (again.ok && Structure(*again.doc) == first)
            ++stable;
        else
            std::cout << "[ interop ]   docx second round trip changes " << file.name << "\n";
    }
    std::cout << "[ interop ] docx round trip: " << whole << " of " << files << " files come back whole, "
              << agreeing << " of " << lines << " paragraphs agree; " << stable
              << " stay as they are in a second "
              << "round trip\n";
    EXPECT_GE(files, 100u);
    EXPECT_GE(whole, kDocxRoundTripFloor.wholeFiles);
    EXPECT_GE(agreeing, kDocxRoundTripFloor.agreeingLines);
    EXPECT_EQ(stable, files);
}

} // namespace
} // namespace vel::test
