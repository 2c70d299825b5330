/*
 * Turns raw text bytes into UTF-16 lines in two separate stages. GuessTextEncoding looks at the
 * first buffer and returns an encoding plus the number of mark bytes, which the caller must skip
 * itself, since the decoder does not strip them. TTextLineDecoder then takes the bytes through
 * Feed, which assembles characters and passes each UTF-16 unit to PutUnit, where breaks are
 * recognised and finished lines go to the sink. Finish must follow the last Feed, because a
 * cut-off character, an unclassified break and the final line are still held until then.
 */
#include "formats/import/text/TextDecoding.h"

#include "platform/TextConv.h"

#include <array>

namespace vel {

namespace {

#include "formats/import/text/CodePageWeights.inc"

struct WeightTable {
    // The byte value that weights[0] belongs to; lower bytes have no weight in this code page.
    int firstByte;
    const uint8_t* weights;
    size_t count;
};

// Indexed by code - teCp1250, so the rows must stay in the order of the encoding codes.
constexpr WeightTable kWeightTables[8] = {
    { 65, kWeights1250, sizeof kWeights1250 },
    { 129, kWeights1251, sizeof kWeights1251 },
    { 65, kWeights1252, sizeof kWeights1252 },
    { 162, kWeights1253, sizeof kWeights1253 },
    { 65, kWeights1254, sizeof kWeights1254 },
    { 224, kWeights1255, sizeof kWeights1255 },
    { 193, kWeights1256, sizeof kWeights1256 },
    { 65, kWeights1257, sizeof kWeights1257 },
};

// Indexed directly by the encoding code, so the order must match TTextEncoding.
constexpr const char* kEncodingNames[] = { "UTF-8 (without BOM)", "UTF-8 (with BOM)", "Unicode",
    "Unicode (Big-Endian)", "Windows-1250 (Central European)", "Windows-1251 (Cyrillic)",
    "Windows-1252 (Western European)", "Windows-1253 (Greek)", "Windows-1254 (Turkish)",
    "Windows-1255 (Hebrew)", "Windows-1256 (Arabic)", "Windows-1257 (Baltic)" };

constexpr const char* kLineBreakNames[] = { "CR / LF", "CR only", "LF only", "LF / CR" };

// Single-byte code pages decode through a 256-entry table made once through ICU.
const std::array<char16_t, 256>& ByteTable(int codePage)
{
    static std::array<std::array<char16_t, 256>, 8> tables;
    static std::array<bool, 8> made {};
    // The page must be 1250 to 1257, as nothing here checks the index; Feed ensures this by
    // testing IsCodePageEncoding first.
    const size_t slot = size_t(codePage - 1250);
    if (!made[slot]) {
        for (int b = 0; b < 256; ++b) {
            const uint8_t byte = uint8_t(b);
            const std::u16string s = CodePageToUtf16(std::span<const uint8_t>(&byte, 1), codePage);
            // A byte that does not convert to exactly one unit becomes U+FFFD, so every byte still
            // yields one unit.
            tables[slot][size_t(b)] = s.size() == 1 ? s[0] : u'\uFFFD';
        }
        made[slot] = true;
    }
    return tables[slot];
}

// Length of a UTF-8 sequence by its lead byte; 0 for a byte that cannot start one.
int Utf8SequenceLength(uint8_t lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    // Continuation bytes 0x80 to 0xBF and the values from 0xF8 up end here.
    return 0;
}

} // namespace

const char* TextEncodingName(int code)
{
    return code >= 0 && code <= teCp1257 ? kEncodingNames[code] : "";
}

const char* LineBreakStyleName(int style)
{
    return style >= 0 && style <= lbLfCr ? kLineBreakNames[style] : "";
}

int ScoreCodePage(int code, std::span<const uint8_t> bytes)
{
    if (!IsCodePageEncoding(code))
        return 0;
    const WeightTable& table = kWeightTables[code - teCp1250];
    int64_t sum = 0;
    int64_t counted = 0;
    for (uint8_t b : bytes) {
        if (b < 65)
            continue;
        // Letters below the table's first byte count but add nothing, so they dilute the average:
        // one byte of weight 200 among three ASCII letters scores 200 / 4 = 50 for code page 1251.
        ++counted;
        if (b >= table.firstByte)
            sum += table.weights[b - table.firstByte];
    }
    return counted ? int(sum / counted) : 0;
}

TEncodingGuess GuessTextEncoding(std::span<const uint8_t> bytes, bool moreFollows, int defaultEncoding)
{
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return { teUtf8Bom, 3 };
    // A buffer that ends inside a multi-byte sequence is still UTF-8 when more of the file follows.
    if (IsValidUtf8(bytes, moreFollows))
        return { teUtf8, 0 };
    if (bytes.size() >= 2 && bytes.size() % 2 == 0) {
        if (bytes[0] == 0xFF && bytes[1] == 0xFE)
            return { teUtf16LE, 2 };
        if (bytes[0] == 0xFE && bytes[1] == 0xFF)
            return { teUtf16BE, 2 };
    }
    int best = teCp1257;
    // Scores are never below 0 here, so the first code page tried always replaces this start
    // value.
    int bestScore = -1;
    std::array<int, 12> scores {};
    for (int code = teCp1257; code >= teCp1250; --code) {
        scores[size_t(code)] = ScoreCodePage(code, bytes);
        if (scores[size_t(code)] > bestScore) {
            bestScore = scores[size_t(code)];
            best = code;
        }
    }
    // On a tie the loop keeps the highest code, as it needs a strictly greater score. The default
    // overrides that, and failing it Windows-1252 does. The range test also keeps an unsuitable
    // default from indexing the array.
    if (IsCodePageEncoding(defaultEncoding) && scores[size_t(defaultEncoding)] == bestScore)
        best = defaultEncoding;
    else if (scores[teCp1252] == bestScore)
        best = teCp1252;
    return { best, 0 };
}

TTextLineDecoder::TTextLineDecoder(int encoding, LineSink sink)
    : encoding_(encoding)
    , sink_(std::move(sink))
{
}

void TTextLineDecoder::Feed(std::span<const uint8_t> input)
{
    // Bytes left from the previous piece go in front of the new ones, so a split character is
    // decoded as if it had arrived whole.
    std::string bytes = std::move(pending_);
    pending_.clear();
    bytes.append(reinterpret_cast<const char*>(input.data()), input.size());
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    switch (encoding_) {
    case teUtf16LE:
    case teUtf16BE:
        // An odd last byte stays unread and is carried over to the next piece.
        for (; i + 1 < n; i += 2) {
            const char16_t unit
                = encoding_ == teUtf16LE ? char16_t(p[i] | p[i + 1] << 8) : char16_t(p[i] << 8 | p[i + 1]);
            PutUnit(unit);
        }
        break;
    case teUtf8:
    case teUtf8Bom:
    default:
        // Any code that is neither UTF-16 nor a code page falls through to UTF-8 decoding.
        if (IsCodePageEncoding(encoding_)) {
            const auto& table = ByteTable(CodePageOfEncoding(encoding_));
            for (; i < n; ++i)
                PutUnit(table[p[i]]);
            break;
        }
        while (i < n) {
            const int len = Utf8SequenceLength(p[i]);
            if (len == 0) {
                PutUnit(u'\uFFFD');
                ++i;
                continue;
            }
            if (i + size_t(len) > n)
                break; // the rest of the character comes with the next piece
            // The mask keeps the lead byte's payload bits: for E2 82 AC, len is 3, the mask is
            // 0x0F, and the value grows 0x2, 0x82, 0x20AC.
            char32_t c = len == 1 ? p[i] : p[i] & (0xFF >> (len + 1));
            bool ok = true;
            for (int k = 1; k < len; ++k) {
                ok = ok && (p[i + size_t(k)] & 0xC0) == 0x80;
                c = c << 6 | (p[i + size_t(k)] & 0x3F);
            }
            if (!ok) {
                PutUnit(u'\uFFFD');
                // Only the lead byte is skipped, so the byte that broke the sequence is read
                // afresh: C3 41 gives U+FFFD and then "A".
                ++i;
                continue;
            }
            i += size_t(len);
            if (c > 0x10FFFF) {
                PutUnit(u'\uFFFD');
            } else if (c >= 0x10000) {
                // Splits into a surrogate pair: 0x1F600 becomes 0xF600, giving D83D and DE00.
                c -= 0x10000;
                PutUnit(char16_t(0xD800 + (c >> 10)));
                PutUnit(char16_t(0xDC00 + (c & 0x3FF)));
            } else {
                PutUnit(char16_t(c));
            }
        }
        break;
    }
    pending_.assign(bytes, i, std::string::npos);
}

void TTextLineDecoder::PutUnit(char16_t c)
{
    // A break's kind is known only when the next unit arrives, and this state survives between
    // Feed calls. An equal break character is not a partner: CR CR records a lone CR and then ends
    // a second, empty line.
    if (breakPairable_) {
        breakPairable_ = false;
        if ((c == u'\r' || c == u'\n') && c != lastBreak_) {
            // The second half of a CR LF or LF CR pair.
            (lastBreak_ == u'\r' ? sawCrLf_ : sawLfCr_) = true;
            return;
        }
        // A lone break: remember its kind so a file of LF-only lines is written back with LF.
        (lastBreak_ == u'\r' ? sawCr_ : sawLf_) = true;
    }
    if (c == u'\r' || c == u'\n') {
        EndLine(c);
        return;
    }
    if (c == 0)
        return;
    line_.push_back(c);
}

void TTextLineDecoder::EndLine(char16_t breakChar)
{
    ++lines_;
    // The line goes out before any partner character is seen, and its buffer is reused, so the
    // sink must take what it needs during the call.
    sink_(line_, false);
    line_.clear();
    lastBreak_ = breakChar;
    breakPairable_ = true;
}

void TTextLineDecoder::Finish()
{
    if (!pending_.empty()) {
        // A character cut off by the end of the file.
        pending_.clear();
        // However many bytes were left, they become one U+FFFD. This must precede the check below,
        // since PutUnit may itself settle the open break.
        PutUnit(u'\uFFFD');
    }
    if (breakPairable_) {
        breakPairable_ = false;
        (lastBreak_ == u'\r' ? sawCr_ : sawLf_) = true;
    }
    // The final line counts too: "a" followed by LF gives two lines, the second empty.
    ++lines_;
    sink_(line_, true);
    line_.clear();
}

int TTextLineDecoder::LineBreakStyle() const
{
    // The flags are complete only after Finish, which classifies a break at the very end of the
    // text.
    const int kinds = int(sawCrLf_) + int(sawLfCr_) + int(sawCr_) + int(sawLf_);
    if (kinds != 1)
        return lbCrLf;
    if (sawLfCr_)
        return lbLfCr;
    if (sawCr_)
        return lbCr;
    if (sawLf_)
        return lbLf;
    return lbCrLf;
}

} // namespace vel
