// The thesaurus parser on outside bytes: whatever the counts say, it stays inside its text; every
// entry of a file it accepts is looked up and taken apart.
#include "proofing/thesaurus/Thesaurus.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const vel::TThesData thes(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.thes");
    for (size_t i = 0; i < thes.Count() && i < 256; ++i) {
        (void)thes.Find(thes.Headword(i));
        for (const std::u16string_view line : thes.Meanings(i))
            (void)vel::SplitMeaning(line);
        (void)thes.PrefixMatches(thes.Headword(i));
    }
    return 0;
}
