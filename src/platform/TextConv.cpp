/*
 * Converts text through ICU, walking UTF-8 and UTF-16 one code point at a time and leaving code
 * pages to ICU's converters. A code page number is first turned into a converter name, which is
 * cached for the process. OpenConverter then opens a fresh converter for each call, since a
 * converter carries state from one piece of input to the next. CodePageToUtf16 and Encode both
 * start there, and Encode serves both the function that writes a code page and the one that tests
 * it.
 */
#include "platform/TextConv.h"

#include <map>
#include <memory>
#include <mutex>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>
#include <utility>

namespace vel {

namespace {

// Lets ConverterPtr close the converter on each way out of a function, early returns included.
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU knows the Windows code pages under several aliases; the first that opens wins.
std::string FindConverterName(int codePage)
{
    const std::string n = std::to_string(codePage);
    std::string candidates[] = { "windows-" + n, "cp" + n, "ibm-" + n, "windows-" + n + "-2000" };
    if (codePage == 65001)
        return "UTF-8";
    if (codePage == 1200)
        return "UTF-16LE";
    if (codePage == 1201)
        return "UTF-16BE";
    // The Macintosh code pages go by their own names; the converter library has tables of some.
    static constexpr std::pair<int, const char*> kMacNames[]
        = { { 10000, "macintosh" }, { 10001, "x-mac-japanese" }, { 10002, "x-mac-trad-chinese" },
              { 10003, "x-mac-korean" }, { 10004, "x-mac-arabic" }, { 10005, "x-mac-hebrew" },
              { 10006, "x-mac-greek" }, { 10007, "x-mac-cyrillic" }, { 10008, "x-mac-simp-chinese" },
              { 10021, "x-mac-thai" }, { 10029, "x-mac-centraleurroman" }, { 10081, "x-mac-turkish" } };
    // A page listed here is settled here: if ICU cannot open its name, the result is empty and the
    // numbered candidates are not tried.
    for (const auto& [page, name] : kMacNames) {
        if (page != codePage)
            continue;
        UErrorCode status = U_ZERO_ERROR;
        ConverterPtr conv(ucnv_open(name, &status));
        return U_SUCCESS(status) && conv ? std::string(ucnv_getName(conv.get(), &status)) : std::string();
    }
    for (const auto& name : candidates) {
        UErrorCode status = U_ZERO_ERROR;
        ConverterPtr conv(ucnv_open(name.c_str(), &status));
        // The name handed back is ICU's own for the converter, not the alias that happened to open
        // it.
        if (U_SUCCESS(status) && conv)
            return ucnv_getName(conv.get(), &status);
    }
    return {};
}

// Failures are cached too, as an empty name, so an unknown page is searched for only once. The
// reference stays valid after the lock is released, because a map does not move its entries and
// none are changed or removed here.
const std::string& CachedConverterName(int codePage)
{
    static std::mutex mutex;
    static std::map<int, std::string> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find(codePage);
    if (it == cache.end())
        it = cache.emplace(codePage, FindConverterName(codePage)).first;
    return it->second;
}

ConverterPtr OpenConverter(int codePage)
{
    std::string name = CachedConverterName(codePage);
    if (name.empty())
        name = CachedConverterName(1252);
    UErrorCode status = U_ZERO_ERROR;
    ConverterPtr conv(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status))
        return nullptr;
    return conv;
}

} // namespace

bool IsCodePageSupported(int codePage)
{
    // Asks the cache directly, because OpenConverter would hide an unknown page behind 1252.
    return !CachedConverterName(codePage).empty();
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    // A sequence gives no more UTF-16 units than it has bytes, so this is room enough.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const int32_t length = int32_t(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // Moves i past the sequence, or past the malformed part, for which c comes back negative.
        U8_NEXT(s, i, length, c);
        if (c < 0)
            c = 0xFFFD;
        if (c <= 0xFFFF) {
            out.push_back(char16_t(c));
        } else {
            // Above U+FFFF a code point takes two units: U+1F600 becomes 0xD83D and 0xDE00.
            out.push_back(char16_t(U16_LEAD(c)));
            out.push_back(char16_t(U16_TRAIL(c)));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size() * 3 / 2);
    const size_t n = utf16.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t c = utf16[i];
        // The units 0xD83D 0xDE00 join into U+1F600, and the extra step of i skips the second one.
        // A half without its partner falls through to the next branch.
        if (U16_IS_LEAD(c) && i + 1 < n && U16_IS_TRAIL(utf16[i + 1])) {
            c = U16_GET_SUPPLEMENTARY(c, utf16[i + 1]);
            ++i;
        } else if (U16_IS_SURROGATE(c)) {
            c = 0xFFFD;
        }
        uint8_t buf[4];
        int32_t len = 0;
        UBool err = false;
        U8_APPEND(buf, len, 4, c, err);
        (void)err; // four bytes always hold one code point
        out.append(reinterpret_cast<const char*>(buf), size_t(len));
    }
    return out;
}

bool IsValidUtf8(std::span<const uint8_t> bytes, bool allowTruncatedTail)
{
    const int32_t length = int32_t(bytes.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes.data(), i, length, c);
        if (c < 0) {
            // Only a failure that ran to the end of the bytes can be a cut-off sequence; one that
            // stopped earlier met a byte that does not belong.
            if (allowTruncatedTail && i >= length) {
                // A valid prefix of a sequence that the end of the buffer cut off.
                const uint8_t lead = bytes[size_t(start)];
                const int32_t need = U8_COUNT_TRAIL_BYTES(lead);
                // With E2 82 as the last bytes, the lead needs 2 trail bytes and the second would
                // lie past the end. Since 82 is a trail byte, the tail is accepted.
                if (need > 0 && start + need >= length) {
                    bool prefixOk = true;
                    for (int32_t k = start + 1; k < length; ++k)
                        prefixOk = prefixOk && U8_IS_TRAIL(bytes[size_t(k)]);
                    if (prefixOk)
                        return true;
                }
            }
            return false;
        }
    }
    return true;
}

std::u16string CodePageToUtf16(std::span<const uint8_t> bytes, int codePage)
{
    if (bytes.empty())
        return {};
    ConverterPtr conv = OpenConverter(codePage);
    if (!conv)
        return {};
    // A result that does not fit this room makes ICU report a failure, which ends in an empty
    // string.
    std::u16string out(bytes.size() * 2 + 16, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t len = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
        reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING)
        return {};
    out.resize(size_t(len));
    return out;
}

namespace {

struct EncodeResult {
    std::string bytes;
    bool lossy = false;
};

// Runs the converter until it stops at a character it cannot write, puts the substitute there and
// carries on. For 1252 and '?', the text "a", U+0416, "b" gives "a?b" with lossy set.
EncodeResult Encode(std::u16string_view text, int codePage, char substitute)
{
    EncodeResult result;
    ConverterPtr conv = OpenConverter(codePage);
    if (!conv)
        return result;
    // Stop at the first unmappable character so we can both substitute and report it.
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const UChar* src = reinterpret_cast<const UChar*>(text.data());
    const UChar* srcEnd = src + text.size();
    std::string out;
    out.resize(text.size() * 4 + 16);
    char* dst = out.data();
    char* dstEnd = out.data() + out.size();
    while (true) {
        // ICU functions return at once when the status already holds an error, so it is cleared
        // for each round.
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(conv.get(), &dst, dstEnd, &src, srcEnd, nullptr, true, &status);
        if (status == U_INVALID_CHAR_FOUND || status == U_ILLEGAL_CHAR_FOUND) {
            result.lossy = true;
            *dst++ = substitute;
            // Clears the converter's error state. The source pointer already stands behind the
            // refused character, so the next round continues after it.
            ucnv_reset(conv.get());
            continue;
        }
        break;
    }
    out.resize(size_t(dst - out.data()));
    result.bytes = std::move(out);
    return result;
}

} // namespace

std::string Utf16ToCodePage(std::u16string_view text, int codePage, char substitute, bool* lossy)
{
    EncodeResult r = Encode(text, codePage, substitute);
    if (lossy)
        *lossy = r.lossy;
    return r.bytes;
}

bool CanEncodeInCodePage(std::u16string_view text, int codePage)
{
    // Encodes the whole text and discards the bytes; for an unknown code page the answer is
    // therefore about 1252.
    return !Encode(text, codePage, '?').lossy;
}

} // namespace vel
