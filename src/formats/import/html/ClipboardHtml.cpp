/*
 * Turns page bytes of unknown encoding into UTF-8, packs a page into the clipboard block, and
 * reads single header values back out of such a block. The decoder tries its tests in a fixed
 * order and the first that matches decides, because later tests would also accept some input meant
 * for earlier ones. The wrapper decodes before it looks for the fragment, so the offsets count
 * UTF-8 bytes of the text that is really written. The functions share no state and can be called
 * in any order.
 */
#include "formats/import/html/ClipboardHtml.h"

#include "platform/TextConv.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace vel {

namespace {

constexpr size_t kCharsetSniffBytes = 4096;

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::u16string Utf16Units(std::span<const uint8_t> bytes, bool bigEndian)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // An odd last byte is dropped. The bytes 41 00 give U+0041 in little-endian order and U+4100
    // in big-endian order.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += char16_t(bigEndian ? bytes[i] << 8 | bytes[i + 1] : bytes[i] | bytes[i + 1] << 8);
    return text;
}

// UTF-16 without a byte order mark shows as a zero in every other byte of ASCII text.
int Utf16Guess(std::span<const uint8_t> bytes)
{
    const size_t n = std::min<size_t>(bytes.size(), 512) & ~size_t(1);
    if (n < 8)
        return 0;
    size_t evenZeros = 0, oddZeros = 0;
    for (size_t i = 0; i < n; i += 2) {
        evenZeros += bytes[i] == 0;
        oddZeros += bytes[i + 1] == 0;
    }
    // Nine pairs in ten need a zero in the same half, and the other half may have none: a sample
    // of 512 bytes has 256 pairs and needs 231 zeros. The slack allows for some non-ASCII
    // characters.
    if (oddZeros * 10 >= n / 2 * 9 && evenZeros == 0)
        return 1; // little-endian
    if (evenZeros * 10 >= n / 2 * 9 && oddZeros == 0)
        return 2; // big-endian
    return 0;
}

// The Windows code page of a character-set name, 65001 for UTF-8, 1200 for UTF-16, 0 when unknown.
int CodePageOfCharset(std::string_view name)
{
    const std::string charset = Lower(name);
    if (charset == "utf-8" || charset == "utf8")
        return 65001;
    if (charset == "utf-16" || charset == "utf-16le")
        return 1200;
    if (charset.rfind("windows-", 0) == 0 || charset.rfind("cp", 0) == 0) {
        const int number = std::atoi(charset.c_str() + (charset[0] == 'w' ? 8 : 2));
        return IsCodePageSupported(number) ? number : 0;
    }
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii" || charset == "ascii")
        return 1252;
    if (charset.rfind("iso-8859-", 0) == 0) {
        // These parts are numbered from 28590 up, so "iso-8859-2" becomes 28592. Part 1 was taken
        // above as 1252.
        const int part = std::atoi(charset.c_str() + 9);
        return part >= 2 && part <= 15 && IsCodePageSupported(28590 + part) ? 28590 + part : 0;
    }
    static constexpr std::pair<std::string_view, int> kNames[] = { { "shift_jis", 932 }, { "gb2312", 936 },
        { "gbk", 936 }, { "euc-kr", 949 }, { "big5", 950 }, { "koi8-r", 20866 } };
    for (const auto& [known, codePage] : kNames)
        if (charset == known)
            return IsCodePageSupported(codePage) ? codePage : 0;
    return 0;
}

// The character set a "meta" element at the page's start names ("charset=..."), or 0.
int DeclaredCodePage(std::span<const uint8_t> bytes)
{
    const std::string head = Lower(std::string_view(
        reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), kCharsetSniffBytes)));
    size_t at = 0;
    while ((at = head.find("<meta", at)) != std::string::npos) {
        const size_t end = head.find('>', at);
        const std::string_view tag
            = std::string_view(head).substr(at, end == std::string::npos ? std::string::npos : end - at);
        const size_t charset = tag.find("charset");
        if (charset != std::string_view::npos) {
            // Seven is the length of "charset". Skipping blanks, equals signs and quotes lets one
            // loop read both a charset attribute and a charset inside a content attribute.
            size_t k = charset + 7;
            while (k < tag.size() && (tag[k] == ' ' || tag[k] == '=' || tag[k] == '"' || tag[k] == '\''))
                ++k;
            size_t e = k;
            while (e < tag.size()
                && (std::isalnum(static_cast<unsigned char>(tag[e])) || tag[e] == '-' || tag[e] == '_'))
                ++e;
            // The first tag with a non-empty name decides, even if that name is unknown and gives
            // 0.
            if (e > k)
                return CodePageOfCharset(tag.substr(k, e - k));
        }
        at += 5;
    }
    return 0;
}

std::string ClipboardHtmlOffset(size_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%010zu", value);
    return text;
}

size_t FindNoCase(const std::string& haystack, std::string_view needle, size_t from = 0)
{
    const auto it = std::search(haystack.begin() + std::ptrdiff_t(std::min(from, haystack.size())),
        haystack.end(), needle.begin(), needle.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    return it == haystack.end() ? std::string::npos : size_t(it - haystack.begin());
}

} // namespace

std::string HtmlBytesToUtf8(std::span<const uint8_t> bytes)
{
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return std::string(reinterpret_cast<const char*>(bytes.data() + 3), bytes.size() - 3);
    if (bytes.size() >= 2
        && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        return Utf16ToUtf8(Utf16Units(bytes.subspan(2), bytes[0] == 0xFE));
    // Must come before the UTF-8 test: ASCII text in UTF-16 has only bytes below 0x80, zeros
    // included, and would pass as valid UTF-8.
    if (const int guess = Utf16Guess(bytes))
        return Utf16ToUtf8(Utf16Units(bytes, guess == 2));
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    int codePage = DeclaredCodePage(bytes);
    // The name was readable as single bytes, so the page is not taken as UTF-16 whatever it says;
    // the UTF-8 test decides instead.
    if (codePage == 1200)
        codePage = 0;
    if (codePage == 65001 || (codePage == 0 && IsValidUtf8(bytes)))
        return std::string(text);
    return Utf16ToUtf8(CodePageToUtf16(text, codePage ? codePage : 1252));
}

std::string WrapHtmlForClipboard(std::span<const uint8_t> html, std::string_view sourceUrl)
{
    std::string page = HtmlBytesToUtf8(html);
    // The block ends at its first zero byte.
    if (const size_t zero = page.find('\0'); zero != std::string::npos)
        page.resize(zero);
    // A line break in the address would end the SourceURL line early and let the rest read as a
    // further header line.
    std::string url;
    for (char c : sourceUrl)
        if (c != '\r' && c != '\n' && c != '\0')
            url += c;

    size_t fragmentStart = 0, fragmentEnd = page.size();
    const size_t startMark = FindNoCase(page, "<!--StartFragment-->");
    const size_t endMark = startMark == std::string::npos ? std::string::npos
                                                          : FindNoCase(page, "<!--EndFragment-->", startMark);
    if (startMark != std::string::npos && endMark != std::string::npos) {
        fragmentStart = startMark + 20;
        fragmentEnd = endMark;
    } else if (const size_t body = FindNoCase(page, "<body"); body != std::string::npos) {
        const size_t open = page.find('>', body);
        // If the body tag has no closing bracket, the fragment is empty and lies at the page's
        // end.
        fragmentStart = open == std::string::npos ? page.size() : open + 1;
        const size_t close = FindNoCase(page, "</body", fragmentStart);
        fragmentEnd = close == std::string::npos ? page.size() : close;
    }

    // Called twice: once with 0 to measure the header, then with that length as the start of the
    // page. Without an address the header takes 105 bytes, so StartHTML reads 0000000105, and a
    // fragment that begins 30 bytes into the page has a StartFragment of 0000000135.
    auto header = [&](size_t startHtml) {
        std::string text = "Version:0.9\r\nStartHTML:" + ClipboardHtmlOffset(startHtml)
            + "\r\nEndHTML:" + ClipboardHtmlOffset(startHtml + page.size())
            + "\r\nStartFragment:" + ClipboardHtmlOffset(startHtml + fragmentStart)
            + "\r\nEndFragment:" + ClipboardHtmlOffset(startHtml + fragmentEnd) + "\r\n";
        if (!url.empty())
            text += "SourceURL:" + url + "\r\n";
        return text;
    };
    // The offsets have a fixed width, so the header's own length does not depend on them.
    const std::string block = header(header(0).size());
    return block + page;
}

bool ClipboardHtmlHeaderValue(std::string_view block, std::string_view key, std::string& value)
{
    const std::string wanted = std::string(key) + ":";
    // The header ends where the page begins; a key further in is page text.
    std::string_view header = block.substr(0, block.find('<'));
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = header.size();
        const std::string_view line = header.substr(at, end - at);
        // The colon in the search text keeps a key from matching a longer one, and the comparison
        // is case-sensitive. The value is copied as it stands, without trimming, and is left
        // untouched when nothing matches.
        if (line.substr(0, wanted.size()) == wanted) {
            value = std::string(line.substr(wanted.size()));
            return true;
        }
        at = end + 1;
    }
    return false;
}

} // namespace vel
