// Our document statistics against LibreOffice's: every corpus RTF file is read through our load
// method and counted as the Word Count command counts it, and LibreOffice's ODT conversion of the
// same file carries its counts in meta.xml. Words, characters with and without blanks and
// paragraphs are compared file by file; the figures are printed and held by floors.
//
// Known differences: LibreOffice leaves empty paragraphs out of its paragraph count and we count
// every paragraph; LibreOffice counts list labels (bullets and numbers) as text and we do not;
// LibreOffice counts words at dashes and slashes apart where our word rule keeps them together;
// a file whose text LibreOffice reads differently (lost cells, dropped fields) differs in all counts.
#include "containers/zip/ZipReader.h"
#include "editing/statistics/Statistics.h"
#include "interop/InteropFixture.h"
#include "interop/InteropFloors.h"
#include "interop/LibreOffice.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <regex>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// LibreOffice runs here once, for this check alone (it converts to ODT, not to the shared text run).
class StatisticsInterop : public ImportTest { };

// The document-statistic attributes LibreOffice wrote into an ODT's meta.xml (-1 when absent).
std::map<std::string, int> LibreOfficeCounts(const fs::path& odt)
{
    std::map<std::string, int> counts;
    auto zip = TUnpackedZip::OpenFile(odt, "");
    const TZipEntry* entry = zip ? zip->Find("meta.xml") : nullptr;
    std::vector<uint8_t> bytes;
    if (!entry || !zip->ReadEntry(*entry, bytes))
        return counts;
    const std::string xml(bytes.begin(), bytes.end());
    const std::regex attribute("meta:([a-z-]+)-count=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), attribute); it != std::sregex_iterator();
         ++it)
        counts[(*it)[1]] = std::atoi((*it)[2].str().c_str());
    return counts;
}

// Two counts agree when they differ by at most 2 % (and at most one for small counts).
bool Agree(int ours, int theirs)
{
    return std::abs(ours - theirs) <= std::max(1, theirs / 50);
}

TEST_F(StatisticsInterop, CountsAgreeWithLibreOfficeDocumentStatistics)
{
    TTempDir folder;
    std::vector<fs::path> copies;
    std::vector<std::string> names;
    for (const std::string name : { "pandoc/rtf", "libreoffice/rtf" })
        for (const fs::path& source : CorpusFolder(name, ".rtf")) {
            const fs::path copy = folder / (std::to_string(copies.size()) + ".rtf");
            fs::copy_file(source, copy);
            copies.push_back(copy);
            names.push_back(name + "/" + source.filename().string());
        }
    ASSERT_GE(copies.size(), 100u);
    const TConversion conversion = ConvertWithLibreOffice(copies, "odt", folder / "odt", folder / "profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << "\n" << conversion.log;

    size_t compared = 0, words = 0, chars = 0, nonBlank = 0, pars = 0, all = 0;
    for (size_t i = 0; i < copies.size(); ++i) {
        const fs::path& copy = copies[i];
        const auto theirs
            = LibreOfficeCounts(folder / "odt" / fs::path(copy.filename()).replace_extension(".odt"));
        if (!theirs.count("word") || !theirs.count("character"))
            continue;
        auto doc = LoadForLayout(copy);
        ASSERT_NE(doc, nullptr) << copy;
        TDocStatistics s;
        GatherStatistics(*doc, s);
        ++compared;
        const bool w = Agree(s.Words, theirs.at("word"));
        const bool c = Agree(s.CharsWithSpaces, theirs.at("character"));
        const bool n = Agree(s.CharsNoSpaces, theirs.at("non-whitespace-character"));
        const bool p = Agree(s.Paragraphs, theirs.at("paragraph"));
        words += w;
        chars += c;
        nonBlank += n;
        pars += p;
        all += w && c && n && p;
        if (!(w && c && n && p))
            std::cout << "[ interop ]   " << names[i] << ": words " << s.Words << "/" << theirs.at("word")
                      << ", chars " << s.CharsWithSpaces << "/" << theirs.at("character") << ", non-blank "
                      << s.CharsNoSpaces << "/" << theirs.at("non-whitespace-character") << ", paragraphs "
                      << s.Paragraphs << "/" << theirs.at("paragraph") << "\n";
    }
    std::cout << "[ interop ] statistics: of " << compared << " files, words agree in " << words
              << ", characters in " << chars << ", non-blank characters in " << nonBlank << ", paragraphs in "
              << pars << ", all four in " << all << "\n";
    EXPECT_GE(compared, kStatisticsFloor.files);
    EXPECT_GE(words, kStatisticsFloor.words);
    EXPECT_GE(chars, kStatisticsFloor.characters);
    EXPECT_GE(pars, kStatisticsFloor.paragraphs);
}

} // namespace
} // namespace vel::test
