// Generated prose from the system's en_US dictionary, for the spelling and writing-aids benchmarks:
// words drawn more often from the start of the list (as in prose), 1 % of them with two letters
// swapped, written as an RTF file of paragraphs of 100 words.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vel::bench {

constexpr int kDictionaryWordsPerPage = 500;
constexpr int kDictionaryWordsPerParagraph = 100;

// The first 20,000 plain lower-case words of the dictionary.
const std::vector<std::string>& DictionaryWords();
// The words of `pages` pages (the same for the same count).
std::vector<std::string> DictionaryProse(int pages);
// The prose as an RTF file in the temporary folder (English text), named for this process; the
// caller removes it once read.
std::filesystem::path DictionaryProseRtf(int pages);

} // namespace vel::bench
