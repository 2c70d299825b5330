// The English thesaurus the build makes, against libmythes reading the mythes data it was made from:
// for 1,000 headwords spread over the whole list, the same meanings with the same labels and the
// same synonyms in the same order.
#include "proofing/thesaurus/Thesaurus.h"

#include "platform/TextConv.h"

#include <gtest/gtest.h>
#include <mythes.hxx>

#include <filesystem>

namespace vel {
namespace {

TEST(ThesaurusOracle, MeaningsAgreeWithLibmythes)
{
    const std::filesystem::path file = ShippedThesaurusFolder() / "English (American).thes";
    const TThesData ours(file);
    ASSERT_TRUE(ours.Valid()) << ours.Error();
    MyThes theirs("/usr/share/mythes/th_en_US_v2.idx", "/usr/share/mythes/th_en_US_v2.dat");
    constexpr size_t kSamples = 1000;
    const size_t step = ours.Count() / kSamples;
    ASSERT_GT(step, 0u);
    size_t compared = 0;
    std::string differences;
    for (size_t i = 0; i < ours.Count() && compared < kSamples; i += step, ++compared) {
        const std::string word = Utf16ToUtf8(ours.Headword(i));
        mentry* entries = nullptr;
        const int count = theirs.Lookup(word.c_str(), int(word.size()), &entries);
        const std::vector<std::u16string_view> meanings = ours.Meanings(i);
        std::string mismatch;
        if (size_t(count) != meanings.size()) {
            mismatch = "meanings " + std::to_string(meanings.size()) + " vs " + std::to_string(count);
        } else {
            for (int m = 0; m < count && mismatch.empty(); ++m) {
                const TThesMeaning meaning = SplitMeaning(meanings[size_t(m)]);
                // libmythes' definition is the label, a space and the first synonym.
                const std::string defn = entries[m].defn;
                if (defn.rfind(Utf16ToUtf8(meaning.Label) + " ", 0) != 0)
                    mismatch = "label " + Utf16ToUtf8(meaning.Label) + " vs " + defn;
                if (size_t(entries[m].count) != meaning.Synonyms.size())
                    mismatch = "synonyms of meaning " + std::to_string(m);
                for (int s = 0; s < entries[m].count && mismatch.empty(); ++s)
                    if (Utf16ToUtf8(meaning.Synonyms[size_t(s)]) != entries[m].psyns[s])
                        mismatch = "synonym " + std::string(entries[m].psyns[s]);
            }
        }
        if (count > 0)
            theirs.CleanUpAfterLookup(&entries, count);
        if (!mismatch.empty())
            differences += word + ": " + mismatch + "\n";
    }
    EXPECT_EQ(compared, kSamples);
    EXPECT_EQ(differences, "");
}

} // namespace
} // namespace vel
