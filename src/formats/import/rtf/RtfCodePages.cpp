#include "formats/import/rtf/RtfCodePages.h"

#include "platform/TextConv.h"

#include <map>
#include <mutex>
#include <span>

namespace vel {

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

// The Macintosh character sets (77 to 89): their Mac code page, and the nearest code page that
// converts the same letters at the same bytes where the converter library has no table of the Mac
// one (Mac Japanese is Shift-JIS with a few additions, the Mac Chinese and Korean sets are the EUC
// sets, Mac Arabic places its letters as ISO 8859-6, Mac Hebrew and Thai as their Windows pages).
struct TMacCharset {
    int Charset;
    int MacCodePage;
    int Nearest;
};
constexpr TMacCharset kMacCharsets[] = {
    { 77, 10000, 1252 }, // Roman
    { 78, 10001, 932 }, // Japanese
    { 79, 10003, 949 }, // Korean
    { 80, 10008, 936 }, // Simplified Chinese
    { 81, 10002, 950 }, // Traditional Chinese
    { 82, 1361, 1361 }, // Johab
    { 83, 10005, 1255 }, // Hebrew
    { 84, 10004, 1089 }, // Arabic
    { 85, 10006, 1253 }, // Greek
    { 86, 10081, 1254 }, // Turkish
    { 87, 10021, 874 }, // Thai
    { 88, 10029, 1250 }, // Central European
    { 89, 10007, 1251 }, // Cyrillic
};

const TMacCharset* MacCharset(int charset)
{
    for (const TMacCharset& mac : kMacCharsets)
        if (mac.Charset == charset)
            return &mac;
    return nullptr;
}

} // namespace

int CodePageOfCharset(int charset)
{
    if (const TMacCharset* mac = MacCharset(charset))
        return Supported(mac->MacCodePage) ? mac->MacCodePage : mac->Nearest;
    switch (charset) {
    case kAnsiCharSet:
        return 1252;
    case kSymbolCharSet:
        return 42; // the symbol code page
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
    switch (codePage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 10001:
    case 10002:
    case 10003:
    case 10008:
        return true;
    default:
        return false;
    }
}

int TextCodePageOfCharset(int charset)
{
    const int codePage = CodePageOfCharset(charset);
    if (codePage == 874 || MacCharset(charset) || IsMultiByteCodePage(codePage))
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
