// Our DOC reader against LibreOffice's reading of the same files: every .doc file of the corpus
// (the office-file library's collection, broken and encrypted files included, and LibreOffice's own
// saves) loads or is refused with a message; the words of our text are found in LibreOffice's text
// export (made at test time for the library's files, kept in the corpus for LibreOffice's saves);
// and our text of each of LibreOffice's DOC saves is that of its RTF twin. Floors in
// InteropFloors.h.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/InteropFloors.h"
#include "interop/InteropRun.h"
#include "interop/LibreOffice.h"
#include "interop/TextAgreement.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <map>
#include <sstream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Words(const std::vector<std::string>& lines)
{
    std::vector<std::string> words;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        for (std::string word; in >> word;)
            words.push_back(word);
    }
    return words;
}

// The share of LibreOffice's words that our text has too (counted with their repeats).
double WordRecall(const std::vector<std::string>& ours, const std::vector<std::string>& theirs)
{
    const std::vector<std::string> theirWords = Words(theirs);
    if (theirWords.empty())
        return Words(ours).empty() ? 1.0 : 0.0;
    std::map<std::string, size_t> have;
    for (const std::string& word : Words(ours))
        ++have[word];
    size_t found = 0;
    for (const std::string& word : theirWords) {
        auto it = have.find(word);
        if (it != have.end() && it->second > 0) {
            --it->second;
            ++found;
        }
    }
    return double(found) / double(theirWords.size());
}

// What the summary of `doctool dump` counts: paragraphs, sections, tables, notes, fields, bookmarks
// and pictures.
std::array<int, 7> SummaryCounts(const TDoc& doc)
{
    std::array<int, 7> counts {};
    counts[0] = doc.ParCount();
    counts[1] = int(doc.Sections.size());
    for (int32_t p = 0; p < doc.ParCount(); ++p)
        counts[2] += doc.IsParInTable(p) && (p == 0 || !doc.IsParInTable(p - 1));
    for (const auto& mark : doc.Marks) {
        if (!mark)
            continue;
        counts[3] += mark->Kind == mkNoteReference;
        counts[4] += mark->Kind == mkField;
        counts[5] += mark->Kind == mkBookmark;
    }
    for (const auto& par : doc.Pars) {
        TContentReader reader(par->Content);
        TContentItem item;
        while (reader.Next(item))
            counts[6] += item.IsCode && item.Entry.Code == pcShape;
    }
    return counts;
}

std::string CountsText(const std::array<int, 7>& counts)
{
    std::string text;
    for (int count : counts)
        text += (text.empty() ? "" : " ") + std::to_string(count);
    return text;
}

struct TDocFileResult {
    std::string name;
    bool loaded = false;
    std::vector<std::string> ours;
    std::array<int, 7> counts {};
};

class DocReadInterop : public ImportTest {
protected:
    TDocFileResult ReadOurs(const fs::path& source)
    {
        TDocFileResult result;
        result.name = fs::relative(source, CorpusDir()).generic_string();
        messages.shown.clear();
        auto loaded = LoadFile(PrivateCopy(source));
        result.loaded = loaded.ok;
        if (loaded.ok) {
            result.ours = OurLines(*loaded.doc);
            result.counts = SummaryCounts(*loaded.doc);
        } else
            EXPECT_FALSE(messages.shown.empty()) << result.name << " refused without a message";
        return result;
    }
};

// The words of both sets together: at least nine files in ten agree (LibreOffice's saves hold notes,
// whose numbers LibreOffice prints in the text, and tracked deletions, whose text it keeps).
TEST_F(DocReadInterop, CorpusDocFilesReadAsLibreOfficeReadsThem)
{
    const fs::path in = temp / "in";
    const fs::path out = temp / "out";
    fs::create_directories(in);
    fs::create_directories(out);
    std::vector<fs::path> batch;
    std::vector<TDocFileResult> poi;
    for (const fs::path& source : CorpusFolder("poi", ".doc")) {
        poi.push_back(ReadOurs(source));
        // Copied: LibreOffice writes lock files beside what it opens.
        fs::copy_file(source, in / source.filename(), fs::copy_options::overwrite_existing);
        batch.push_back(in / source.filename());
    }
    // Write files go in the same run.
    std::vector<TDocFileResult> writeFiles;
    for (const fs::path& source : CorpusFolder("poi", ".wri")) {
        writeFiles.push_back(ReadOurs(source));
        fs::copy_file(source, in / source.filename(), fs::copy_options::overwrite_existing);
        batch.push_back(in / source.filename());
    }
    const TConversion conversion
        = ConvertWithLibreOffice(batch, "txt:Text (encoded):UTF8", out, temp / "profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << "\n" << conversion.log;

    size_t poiRead = 0, poiAgreeing = 0, refused = 0;
    auto agrees = [](const std::string& name, const std::vector<std::string>& ours, const fs::path& text) {
        const double recall = WordRecall(ours, LibreOfficeLines(FileText(text)));
        if (recall < 0.9)
            std::cout << "[ interop ]   " << name << ": word recall " << recall << "\n";
        return recall >= 0.9;
    };
    for (const TDocFileResult& file : poi) {
        const fs::path text = out / fs::path(file.name).filename().replace_extension(".txt");
        const bool theyRead = fs::exists(text);
        if (!file.loaded) {
            ++refused;
            std::cout << "[ interop ]   we refuse " << file.name << "\n";
            EXPECT_FALSE(theyRead) << file.name << " is read by LibreOffice but not by us";
        }
        if (!theyRead)
            continue;
        ++poiRead;
        poiAgreeing += agrees(file.name, file.ours, text);
    }
    std::cout << "[ interop ] corpus poi doc read: " << poiAgreeing << " of " << poiRead
              << " files agree (word recall >= 0.9), " << refused << " refused\n";

    size_t writeAgreeing = 0;
    for (const TDocFileResult& file : writeFiles) {
        ASSERT_TRUE(file.loaded) << file.name;
        const fs::path text = out / fs::path(file.name).filename().replace_extension(".txt");
        ASSERT_TRUE(fs::exists(text)) << file.name;
        writeAgreeing += agrees(file.name, file.ours, text);
    }
    std::cout << "[ interop ] corpus poi wri read: " << writeAgreeing << " of " << writeFiles.size()
              << " files agree (word recall >= 0.9)\n";

    size_t saves = 0, savesAgreeing = 0, sameCounts = 0;
    TAgreementTally twins, texts;
    for (const fs::path& source : CorpusFolder("libreoffice/doc", ".doc")) {
        const TDocFileResult ours = ReadOurs(source);
        ASSERT_TRUE(ours.loaded) << ours.name;
        ++saves;
        const fs::path stem = fs::path(source.filename()).replace_extension();
        const fs::path text = CorpusDir() / "libreoffice" / "txt" / (stem.string() + ".txt");
        savesAgreeing += agrees(ours.name, ours.ours, text);
        texts.Add(ours.name, CompareLines(ours.ours, LibreOfficeLines(FileText(text))));
        const fs::path rtf = CorpusDir() / "libreoffice" / "rtf" / (stem.string() + ".rtf");
        auto twin = LoadFile(PrivateCopy(rtf));
        ASSERT_TRUE(twin.ok) << rtf;
        twins.Add(ours.name, CompareLines(ours.ours, OurLines(*twin.doc)));
        const std::array<int, 7> twinCounts = SummaryCounts(*twin.doc);
        if (ours.counts == twinCounts)
            ++sameCounts;
        else
            std::cout << "[ interop ]   " << ours.name << ": counts " << CountsText(ours.counts)
                      << ", twin's " << CountsText(twinCounts) << "\n";
    }
    std::cout << "[ interop ] libreoffice doc read: " << savesAgreeing << " of " << saves
              << " files agree with LibreOffice's text (word recall >= 0.9)\n";
    texts.Print(std::cout, "libreoffice doc vs its text");
    twins.Print(std::cout, "libreoffice doc vs rtf twin");
    std::cout << "[ interop ] libreoffice doc summary counts (paragraphs, sections, tables, notes, fields, "
                 "bookmarks, pictures) equal the rtf twin's: "
              << sameCounts << " of " << saves << "\n";

    EXPECT_GE(poi.size(), 70u);
    EXPECT_GE(saves, 80u);
    EXPECT_GE(poiAgreeing, kCorpusPoiDocFloor);
    EXPECT_GE(savesAgreeing, kLibreOfficeDocFloor);
    EXPECT_GE((poiAgreeing + savesAgreeing) * 10, (poiRead + saves) * 9);
    EXPECT_GE(twins.wholeFiles, kDocRtfTwinFloor.wholeFiles);
    EXPECT_GE(twins.agreeingLines, kDocRtfTwinFloor.agreeingLines);
    EXPECT_GE(sameCounts, kDocTwinCountsFloor);
    // As many saves agree whole with LibreOffice's text as its RTF saves do.
    EXPECT_GE(texts.wholeFiles, kLibreOfficeSavesFloor.wholeFiles);
    EXPECT_GE(texts.wholeFiles, kDocTextFloor.wholeFiles);
    EXPECT_GE(texts.agreeingLines, kDocTextFloor.agreeingLines);
    EXPECT_GE(writeAgreeing, kCorpusWriFloor);
}

} // namespace
} // namespace vel::test
