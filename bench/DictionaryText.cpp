/*
 * Turns the installed English spelling dictionary into test prose: a filtered word list read once,
 * a seeded stream of those words with a few misspelt, and that stream as an RTF file. Each
 * function builds on the one before. The prose needs a list that is not empty, as each draw
 * indexes into it.
 */
#include "DictionaryText.h"

#include "proofing/spelling/SpellcheckManager.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <unistd.h>

namespace vel::bench {

const std::vector<std::string>& DictionaryWords()
{
    static std::vector<std::string> words = [] {
        std::vector<std::string> out;
        std::ifstream in(SystemDictionaryFolder() / "en_US.dic");
        std::string line;
        // The first line of a .dic file holds the word count.
        std::getline(in, line);
        while (std::getline(in, line) && out.size() < 20000) {
            // Affix flags follow a slash; without one, find gives npos and the whole line is kept.
            const std::string word = line.substr(0, line.find('/'));
            if (word.size() > 1
                && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
                out.push_back(word);
        }
        return out;
    }();
    return words;
}

std::vector<std::string> DictionaryProse(int pages)
{
    const std::vector<std::string>& dict = DictionaryWords();
    std::mt19937 random(42);
    std::vector<double> weights(dict.size());
    // Earlier words come up more often: entry 0 weighs 1/10, entry 90 only 1/100.
    for (size_t i = 0; i < dict.size(); ++i)
        weights[i] = 1.0 / double(i + 10);
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<std::string> words;
    for (int i = 0; i < pages * kDictionaryWordsPerPage; ++i) {
        std::string w = dict[pick(random)];
        // About one word in a hundred is picked and, if longer than three letters, has its second
        // and third swapped: "quick" becomes "qiuck".
        if (percent(random) == 0 && w.size() > 3)
            std::swap(w[1], w[2]);
        words.push_back(std::move(w));
    }
    return words;
}

std::filesystem::path DictionaryProseRtf(int pages)
{
    // One file for each process and page count; it stays on disk after the return.
    const std::filesystem::path file = std::filesystem::temp_directory_path()
        / ("vel-dictionary-prose-" + std::to_string(getpid()) + "-" + std::to_string(pages) + ".rtf");
    std::ofstream out(file, std::ios::binary);
    out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24\\lang1033\n";
    const std::vector<std::string> words = DictionaryProse(pages);
    // Words of a to z alone need no RTF escapes.
    for (size_t i = 0; i < words.size(); ++i)
        out << words[i] << ((i + 1) % kDictionaryWordsPerParagraph == 0 ? "\\par\n" : " ");
    out << "}";
    return file;
}

} // namespace vel::bench
