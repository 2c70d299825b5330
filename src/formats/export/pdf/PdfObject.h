// TPDFObject: one indirect object of a PDF file as the writer builds it: a dictionary body kept as
// text, an optional stream, and the flags that say how it is written (compressed or stored, inside
// the object stream or at the top level, enciphered or not). Also the text helpers every part of the
// writer shares: numbers, names, string escaping and PDF text strings.
#pragma once

#include "formats/export/pdf/PdfCipher.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

enum TPdfObjectFlags : uint8_t {
    pofRaw = 1, // the body is written without "<<" and ">>" (arrays)
    pofFontFile = 2, // the dictionary also gets "/Length1" with the uncompressed length
    pofStored = 4, // the stream is written as it is, without a filter
    pofNeverEncrypted = 8, // the cross-reference stream
    pofInObjectStream = 0x10, // lives in the object stream: no "obj" wrapper, not enciphered by itself
    pofObjectStream = 0x20, // the object stream itself
    pofDeflated = 0x40, // the stream data is already Flate-compressed (page contents are, as they end)
    pofWritten = 0x80, // already in the file: a streamed document writes a page's content as it ends
};

// A number as PDF writes it: at most three decimals, no exponent, "." as the decimal point whatever
// the locale, and no "-0".
std::string PdfNumber(double value);
void AppendPdfNumber(std::string& out, double value);
// The bytes of a literal string "(...)": parentheses get a backslash only when they do not pair up,
// a backslash is doubled, line feed and carriage return become "\n" and "\r".
std::string PdfLiteralString(std::string_view bytes);
// A UTF-16 text as the bytes of a PDF text string: FE FF and big-endian UTF-16 when a character lies
// above U+00FF (or the text would begin with FE FF itself), otherwise one byte per character.
std::string PdfTextString(std::u16string_view text);
// Bytes as upper-case hexadecimal digits (file identifiers, the encryption dictionary's values).
std::string PdfHex(std::span<const uint8_t> bytes);
// zlib compression of a stream's data.
std::vector<uint8_t> FlateCompress(std::span<const uint8_t> data);

class TPDFObject {
public:
    TPDFObject(uint32_t number, uint8_t flags)
        : Number(number)
        , Flags(flags)
    {
    }

    uint32_t Number;
    uint8_t Flags;
    // After writing: the file offset, or for an object in the object stream its index there.
    uint64_t Position = 0;
    std::string Body;
    // The stream data; an object with stream data (even empty) is a stream object.
    std::optional<std::vector<uint8_t>> Stream;
    // The object stream's count of objects and its header of number and offset pairs.
    uint32_t StreamCount = 0;
    std::string StreamHeader;

    std::vector<uint8_t>& StreamData()
    {
        if (!Stream)
            Stream.emplace();
        return *Stream;
    }
    void AppendStream(std::string_view text);

    // Writers of dictionary entries. Names are written without a blank after the slash.
    void WriteName(std::string_view name);
    void WriteNameValue(std::string_view key, std::string_view value);
    void WriteInt(std::string_view key, int64_t value);
    void WriteNumber(std::string_view key, double value);
    void WriteRef(std::string_view key, uint32_t number);
    void WriteArray(std::string_view key, std::string_view text);
    // "/key(...)": the bytes enciphered first when the object is enciphered.
    void WriteString(std::string_view key, std::string_view bytes);

    // The key this object's strings and stream are enciphered with.
    void SetEncryptionKey(const TAesKey& objectKey) { key_ = objectKey; }

    // Appends the object as it goes into the file (or into the object stream).
    void Serialize(std::string& out);
    // On the object stream: adds an object to it.
    void AddToObjectStream(TPDFObject& object);

private:
    std::optional<TAesKey> key_;
};

} // namespace vel
