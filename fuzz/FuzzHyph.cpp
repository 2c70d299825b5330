// The hyphenation pattern reader on outside bytes: the first line of the input is a word, the rest a
// pattern file; the word is hyphenated through the index and by trying every pattern, and both must
// agree and give points inside the word in ascending order. The stored exception list is read from
// the same bytes.
#include "platform/TextConv.h"
#include "proofing/hyphenation/HyphPatterns.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t eol = bytes.find('\n');
    const std::u16string word = vel::Utf8ToUtf16(bytes.substr(0, std::min<size_t>(eol, 64)));
    vel::TLangHyphData hyph;
    hyph.LoadPatterns(eol == std::string_view::npos ? std::string_view {} : bytes.substr(eol + 1));
    hyph.SetExceptionForms(vel::SplitExceptionForms(vel::Utf8ToUtf16(bytes.substr(0, 4096))));
    const std::vector<int32_t> indexed = hyph.PatternPoints(word);
    if (indexed != hyph.PatternPoints(word, true))
        std::abort();
    int32_t last = 0;
    for (int32_t p : hyph.GetHyphenationPoints(word)) {
        if (p <= last || p >= int32_t(word.size()))
            std::abort();
        last = p;
    }
    return 0;
}
