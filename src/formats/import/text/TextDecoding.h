// Plain-text decoding: finding a text's encoding (byte order marks, a UTF-8 test, a letter-frequency
// guess among the Windows code pages 1250-1257) and turning its bytes into lines of UTF-16 text
// with the line-break style recorded, so saving as text writes the file back the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vel {

// The document's text encoding codes.
enum TTextEncoding : int {
    teUndetermined = -1,
    teUtf8 = 0,
    teUtf8Bom = 1,
    teUtf16LE = 2,
    teUtf16BE = 3,
    teCp1250 = 4, // 4..11 are code pages 1250..1257
    teCp1251 = 5,
    teCp1252 = 6,
    teCp1253 = 7,
    teCp1254 = 8,
    teCp1255 = 9,
    teCp1256 = 10,
    teCp1257 = 11,
};

// The document's line-break styles.
enum TLineBreakStyle : int { lbCrLf = 0, lbCr = 1, lbLf = 2, lbLfCr = 3 };

inline bool IsCodePageEncoding(int code)
{
    return code >= teCp1250 && code <= teCp1257;
}
inline int CodePageOfEncoding(int code)
{
    return IsCodePageEncoding(code) ? 1246 + code : 0;
}
// "UTF-8 (without BOM)", "Windows-1251 (Cyrillic)" ...; empty for unknown codes.
const char* TextEncodingName(int code);
const char* LineBreakStyleName(int style);

// The weight score of the bytes for encoding code 4..11: the sum of the letter weights of every byte of
// value 65 or more, divided by the number of such bytes (0 when there are none).
int ScoreCodePage(int code, std::span<const uint8_t> bytes);

struct TEncodingGuess {
    int encoding = teUtf8;
    size_t bomLength = 0; // bytes to skip at the start
};

// Finds the encoding of the first buffer of a file. `moreFollows` tells that the buffer is not the
// whole file, so a UTF-8 sequence cut off at its end still counts as UTF-8. `defaultEncoding` is the
// settings' encoding for new text documents; it wins a tie of the code-page scores.
TEncodingGuess GuessTextEncoding(std::span<const uint8_t> firstBuffer, bool moreFollows, int defaultEncoding);

// Decodes bytes of a known encoding into lines. Bytes may arrive in pieces of any size: a character
// or a CR LF pair split between two pieces is put together. NUL characters are dropped (they used to
// end the text there, losing the rest of the file).
class TTextLineDecoder {
public:
    // Receives each finished line without its line break; `last` is true for the final line, which
    // has no break after it.
    using LineSink = std::function<void(std::u16string& line, bool last)>;

    TTextLineDecoder(int encoding, LineSink sink);
    void Feed(std::span<const uint8_t> bytes);
    // Ends the input; flushes the last line (there is always one, possibly empty).
    void Finish();

    // The style recorded by the breaks seen: LF CR when only LF CR pairs were seen, CR when only
    // doubled CRs, LF when only doubled LFs, else CR LF (also for none or a mixture).
    int LineBreakStyle() const;
    size_t LineCount() const { return lines_; }

private:
    void PutUnit(char16_t c);
    void EndLine(char16_t breakChar);

    int encoding_;
    LineSink sink_;
    std::u16string line_;
    std::string pending_; // bytes of an incomplete character at the end of the last piece
    char16_t lastBreak_ = 0; // the break character that ended the previous line, still pairable
    bool breakPairable_ = false;
    bool sawLfCr_ = false, sawCrLf_ = false, sawCr_ = false, sawLf_ = false;
    size_t lines_ = 0;
};

} // namespace vel
