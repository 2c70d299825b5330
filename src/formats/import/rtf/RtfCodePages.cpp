#include "formats/import/rtf/RtfCodePages.h"

#include "platform/TextConv.h"

#include <map>
#include <mutex>
#include <span>

namespace vel {

int CodePageOfCharset(int charset)
{
    switch (charset) {
    case kAnsiCharSet:
        return 1252;
    case kSymbolCharSet:
        return 42; // the symbol code page
    case kMacCharSet:
        return 10000;
    case kShiftJisCharSet:
        return 932;
    case kHangulCharSet:
        return 949;
    case kJohabCharSet:
        return 1361;
    case kGb2312CharSet:
        return 936;
    case kChineseBig5CharSet:
        return 950;
    case kGreekCharSet:
        return 1253;
    case kTurkishCharSet:
        return 1254;
    case kVietnameseCharSet:
        return 1258;
    case kHebrewCharSet:
        return 1255;
    case kArabicCharSet:
        return 1256;
    case kBalticCharSet:
        return 1257;
    case kRussianCharSet:
        return 1251;
    case kThaiCharSet:
        return 874;
    case kEastEuropeCharSet:
        return 1250;
    case kPc437CharSet:
        return 437;
    case kOemCharSet:
        return 850;
    default:
        return 0;
    }
}

bool IsMultiByteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

namespace {

bool Supported(int codePage)
{
    static std::mutex lock;
    static std::map<int, bool> known;
    std::lock_guard guard(lock);
    auto it = known.find(codePage);
    if (it == known.end())
        it = known.emplace(codePage, IsCodePageSupported(codePage)).first;
    return it->second;
}

} // namespace

int TextCodePageOfCharset(int charset)
{
    const int codePage = CodePageOfCharset(charset);
    if (codePage == 874 || codePage == 10000 || IsMultiByteCodePage(codePage))
        return Supported(codePage) ? codePage : 1252;
    return codePage >= 1250 ? codePage : 1252;
}

const std::array<char16_t, 256>& TRtfTextConverter::Table(int codePage)
{
    if (lastTable_ && lastPage_ == codePage)
        return *lastTable_;
    static std::mutex lock;
    static std::map<int, std::array<char16_t, 256>> tables;
    std::lock_guard guard(lock);
    auto it = tables.find(codePage);
    if (it == tables.end()) {
        std::array<char16_t, 256> table {};
        for (int b = 0; b < 256; ++b) {
            const uint8_t byte = uint8_t(b);
            const std::u16string s = CodePageToUtf16(std::span<const uint8_t>(&byte, 1), codePage);
            table[size_t(b)] = s.size() == 1 ? s[0] : u'\uFFFD';
        }
        it = tables.emplace(codePage, table).first;
    }
    lastPage_ = codePage;
    lastTable_ = &it->second;
    lastKeepsAscii_ = true;
    for (int b = 0x20; b < 0x80; ++b)
        lastKeepsAscii_ = lastKeepsAscii_ && it->second[size_t(b)] == char16_t(b);
    return it->second;
}

void TRtfTextConverter::Convert(const uint8_t* bytes, size_t count, int codePage, std::u16string& out)
{
    if (count == 0)
        return;
    if (IsMultiByteCodePage(codePage)) {
        out += CodePageToUtf16(std::span<const uint8_t>(bytes, count), codePage);
        return;
    }
    const auto& table = Table(codePage);
    const size_t at = out.size();
    out.resize(at + count);
    for (size_t i = 0; i < count; ++i)
        out[at + i] = table[bytes[i]];
}

} // namespace vel
