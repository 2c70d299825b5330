// Our OpenDocument reader against LibreOffice's reading of the same files and against pandoc's own
// reading of them: every ODT file of the corpus loads, the words of LibreOffice's text export (made
// at test time) are found in ours, and so are the words of the Str elements of pandoc's native
// output where the corpus has it. Words come from lines normalised by TextAgreement.cpp's rules.
// The floors are in InteropFloors.h.
#include "interop/InteropFixture.h"
#include "interop/InteropFloors.h"
#include "interop/TextAgreement.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>

namespace vel::test {
namespace {

// The words of normalised lines, without the punctuation around them (pandoc keeps a full stop
// after a link as a word of its own).
std::vector<std::string> WordsOf(const std::vector<std::string>& lines)
{
    std::vector<std::string> words;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        for (std::string word; in >> word;) {
            while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.back())))
                word.pop_back();
            while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.front())))
                word.erase(0, 1);
            if (!word.empty())
                words.push_back(word);
        }
    }
    return words;
}

// Our word with a note's number in it agrees with their word that has a short label in its place.
bool AgreesWithNoteNumber(const std::string& ours, const std::string& theirs)
{
    const size_t at = ours.find(kNoteNumber);
    if (at == std::string::npos || theirs.size() < ours.size() - 1 || theirs.size() > ours.size() + 3)
        return false;
    return theirs.compare(0, at, ours, 0, at) == 0
        && theirs.compare(theirs.size() - (ours.size() - at - 1), std::string::npos, ours, at + 1) == 0;
}

// The share of `wanted`'s words that `found` holds, counted with repeats (or each word once when
// `distinct`); 1 when none are wanted.
double Recall(std::vector<std::string> wanted, const std::vector<std::string>& found, bool distinct)
{
    if (distinct) {
        std::sort(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    }
    if (wanted.empty())
        return 1;
    std::map<std::string, int> have;
    std::vector<std::string> withNotes;
    for (const std::string& word : found) {
        ++have[word];
        if (word.find(kNoteNumber) != std::string::npos)
            withNotes.push_back(word);
    }
    size_t hits = 0;
    for (const std::string& word : wanted) {
        if (have[word] > 0) {
            if (!distinct)
                --have[word];
            ++hits;
            continue;
        }
        const auto note = std::find_if(withNotes.begin(), withNotes.end(),
            [&](const std::string& ours) { return AgreesWithNoteNumber(ours, word); });
        if (note != withNotes.end()) {
            if (!distinct)
                withNotes.erase(note);
            ++hits;
        }
    }
    return double(hits) / double(wanted.size());
}

// The texts of the Str elements of pandoc's native output: `Str "text"` with backslash escapes,
// numeric ones standing for a character by its code.
std::vector<std::string> NativeStrings(const std::string& native)
{
    std::vector<std::string> lines;
    const std::string marker = "Str \"";
    for (size_t at = native.find(marker); at != std::string::npos; at = native.find(marker, at)) {
        at += marker.size();
        std::string text;
        while (at < native.size() && native[at] != '"') {
            char c = native[at++];
            if (c != '\\' || at >= native.size()) {
                text += c;
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(native[at]))) {
                uint32_t code = 0;
                while (at < native.size() && std::isdigit(static_cast<unsigned char>(native[at])))
                    code = code * 10 + uint32_t(native[at++] - '0');
                if (at < native.size() && native[at] == '&')
                    ++at;
                text += Utf16ToUtf8(std::u16string(1, char16_t(code)));
                continue;
            }
            text += native[at++];
        }
        lines.push_back(NormalizeLine(text));
    }
    return lines;
}

class OdtReadInterop : public InteropTest { };

TEST_F(OdtReadInterop, CorpusOdtWordsAgreeWithLibreOfficeAndPandoc)
{
    ASSERT_TRUE(run->odtError.empty()) << run->odtError << "\n" << run->log;
    size_t loaded = 0, compared = 0, recalled = 0, nativeCompared = 0, nativeRecalled = 0;
    for (const TInteropFile& file : run->odt) {
        EXPECT_TRUE(file.loaded) << file.name << " was not read";
        if (!file.loaded)
            continue;
        ++loaded;
        const std::vector<std::string> ours = WordsOf(file.ourLines);
        if (file.libreOfficeRead) {
            ++compared;
            const double recall
                = Recall(WordsOf(LibreOfficeLines(FileText(file.libreOfficeText))), ours, false);
            if (recall >= kOdtWordRecall)
                ++recalled;
            else
                std::cout << "[ interop ]   " << file.name << ": " << std::fixed << std::setprecision(2)
                          << recall << " of LibreOffice's words\n";
        }
        std::filesystem::path native = file.source;
        native.replace_extension(".native");
        if (std::filesystem::exists(native)) {
            ++nativeCompared;
            // Pandoc gives a figure's caption twice (as caption and as the picture's description):
            // each of its words counts once.
            const double recall = Recall(WordsOf(NativeStrings(FileText(native))), ours, true);
            if (recall >= kOdtWordRecall)
                ++nativeRecalled;
            else
                std::cout << "[ interop ]   " << file.name << ": " << std::fixed << std::setprecision(2)
                          << recall << " of pandoc's words\n";
        }
    }
    std::cout << "[ interop ] corpus odt read: " << loaded << " of " << run->odt.size() << " files load, "
              << recalled << " of " << compared << " hold LibreOffice's words, " << nativeRecalled << " of "
              << nativeCompared << " hold pandoc's words\n";
    EXPECT_GE(run->odt.size(), 50u);
    EXPECT_EQ(loaded, run->odt.size());
    EXPECT_GE(compared, run->odt.size() - kMostCorpusOdtLibreOfficeRejects) << run->log;
    EXPECT_GE(recalled, kCorpusOdtFloor.libreOfficeFiles);
    EXPECT_GE(nativeRecalled, kCorpusOdtFloor.pandocFiles);
    // The goal: nine files of ten.
    EXPECT_GE(recalled * 10, compared * 9);
    EXPECT_GE(nativeRecalled * 10, nativeCompared * 9);
}

} // namespace
} // namespace vel::test
