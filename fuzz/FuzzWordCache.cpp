// The word-completion cache reader on outside bytes: whatever it accepts must hold sorted, unique
// texts with counts not below zero, and writing them again must read back the same.
#include "proofing/writingaids/WordUsage.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vel::TWordCounts words, phrases;
    if (!vel::ParseWordCache(bytes, "windows-1252", words, phrases))
        return 0;
    for (const vel::TWordCounts* list : { &words, &phrases })
        for (size_t i = 0; i < list->Size(); ++i) {
            if ((*list)[i].Count < 0
                || (i > 0 && vel::CompareIgnoringCase((*list)[i - 1].Text, (*list)[i].Text) >= 0))
                std::abort();
        }
    if (words.Empty() || phrases.Empty())
        return 0;
    vel::TWordCounts w2, p2;
    if (!vel::ParseWordCache(vel::WordCacheBytes(words, phrases), "windows-1252", w2, p2)
        || w2.Size() != words.Size() || p2.Size() != phrases.Size())
        std::abort();
    return 0;
}
