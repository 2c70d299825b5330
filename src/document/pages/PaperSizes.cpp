/*
 * Names a page size by searching a fixed table of paper and envelope sizes. The position in the
 * table is the index callers hold, and the look-ups scan it in order, so entries must stay in step
 * with the index constants of the header. Sizes go in as twips and come out as an index, from
 * which the name and the printer identifier are read.
 */
#include "document/pages/PaperSizes.h"

#include "document/descriptions/ModelTexts.h"

#include <cstdlib>

namespace vel {

namespace {

// ISO B4 is 250 x 353 mm (printer id 42); the JIS B4 of 257 x 364 mm has printer id 12. They are
// kept apart so that a page set up on one is never printed on the other.
constexpr TPaperSize kPaperSizes[kPaperSizeCount] = {
    { 12240, 15840, 1, 942 },
    { 12240, 20160, 5, 943 },
    { 24480, 31680, 0, 944 },
    { 15840, 24480, 3, 945 },
    { 7920, 12240, 6, 946 },
    { 10440, 15120, 7, 947 },
    { 12240, 18720, 14, 948 },
    { 12189, 15591, 15, 949 },
    { 16838, 23811, 8, 950 },
    { 11905, 16838, 9, 951 },
    { 8391, 11905, 11, 952 },
    { 14173, 20013, 42, 953 },
    { 14573, 20635, 12, 2496 },
    { 10318, 14570, 13, 954 },
    { 5580, 12780, 19, 955 },
    { 5940, 13680, 20, 956 },
    { 6480, 14940, 21, 957 },
    { 6840, 15840, 22, 958 },
    { 7200, 16560, 23, 959 },
    { 5220, 9360, 38, 960 },
    { 5580, 10800, 37, 961 },
    { 18369, 25965, 29, 962 },
    { 12983, 18369, 30, 963 },
    { 9184, 12983, 28, 964 },
    { 6463, 9184, 31, 965 },
    { 6463, 12983, 32, 966 },
    { 14173, 20013, 33, 967 },
    { 9978, 14173, 34, 968 },
    { 7087, 9978, 35, 969 },
    { 12472, 17575, 0, 970 },
    { 8787, 12472, 0, 971 },
    { 6236, 8787, 0, 972 },
    { 6236, 12472, 27, 973 },
    { 8787, 12643, 0, 974 },
    { 6350, 12643, 0, 975 },
    { 6236, 13039, 36, 976 },
    { -1, -1, 0, 977 },
};

// Absorbs rounding in stored sizes: 12225 x 15850 still matches the 12240 x 15840 entry, while the
// 12189 wide entry stays distinct, 51 twips away.
constexpr int32_t kPaperTolerance = 20;

bool Near(int32_t a, int32_t b)
{
    // The difference is taken in 64 bits, so extreme values from a file cannot overflow it.
    return std::abs(int64_t(a) - int64_t(b)) <= kPaperTolerance;
}

bool Matches(const TPaperSize& p, int32_t width, int32_t height)
{
    return (Near(p.width, width) && Near(p.height, height))
        || (Near(p.width, height) && Near(p.height, width));
}

} // namespace

const TPaperSize& GetPaperSize(int index)
{
    if (index < 0 || index >= kPaperSizeCount)
        index = kCustomPaperSize;
    return kPaperSizes[index];
}

std::string GetPaperSizeName(int index, bool landscape)
{
    const std::string name = ModelText(GetPaperSize(index).textId);
    std::string text = name;
    if (landscape) {
        // "Name, ^a^ x ^b^ unit": the marks split the text into 5 parts; parts 1 and 3 change places.
        std::string parts[5];
        int part = 0;
        for (char c : name) {
            // The bound keeps `part` inside the array; a fifth mark and later ones are dropped.
            if (c == '^' && part < 4)
                ++part;
            else if (c != '^')
                parts[part] += c;
        }
        // A name that lacks its four marks keeps its order. With them, "N, ^a^ x ^b^ u" splits
        // into "N, ", "a", " x ", "b", " u" and is joined as "N, b x a u".
        if (part == 4)
            text = parts[0] + parts[3] + parts[2] + parts[1] + parts[4];
    }
    std::string out;
    for (char c : text)
        if (c != '^')
            out += c;
    return out;
}

int FindPaperSize(int32_t width, int32_t height)
{
    // The first match wins, which matters for 14173 x 20013: it stands at 11 and again at 26, so
    // this search gives 11 and the envelope search gives 26.
    for (int i = 0; i < kStandardPaperSizeCount; ++i)
        if (Matches(kPaperSizes[i], width, height))
            return i;
    return kCustomPaperSize;
}

int FindEnvelopeSize(int32_t width, int32_t height)
{
    for (int i = kFirstEnvelopeSize; i < kStandardPaperSizeCount; ++i)
        if (Matches(kPaperSizes[i], width, height))
            return i;
    return -1;
}

int GetPaperId(int32_t width, int32_t height)
{
    return GetPaperSize(FindPaperSize(width, height)).paperId;
}

} // namespace vel
