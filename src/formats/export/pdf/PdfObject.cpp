/*
 * Writes the basic syntax of a PDF: numbers, strings, compressed streams and whole objects.
 * Callers collect dictionary entries in an object's Body through the Write methods and bytes in
 * its Stream; Serialize then compresses and encrypts as the flags and key ask and appends the
 * finished text. AddToObjectStream serializes small objects into another object's stream, whose
 * own Serialize later puts the index in front. Compression runs through one reusable zlib state
 * per thread.
 */
#include "formats/export/pdf/PdfObject.h"

#include "formats/export/pdf/PdfSecurity.h"
#include "platform/Hex.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <zlib.h>

namespace vel {

// Writes at most three decimals and no exponent, which PDF syntax does not allow: 12.3456 becomes
// 12.346 and 0.5 stays 0.5. NaN and infinity become 0.
void AppendPdfNumber(std::string& out, double value)
{
    char buf[48];
    const double rounded = std::isfinite(value) ? std::round(value * 1000) / 1000 : 0;
    // Whole numbers, the most common in page content, take the short road.
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) {
        // Going through an integer also loses the sign of a negative zero: -0.0004 rounds to -0
        // and is written as 0.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, int64_t(rounded));
        out.append(buf, ec == std::errc() ? end : buf);
        return;
    }
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 3);
    // The digits did not fit the buffer.
    if (ec != std::errc()) {
        out += '0';
        return;
    }
    // Three decimals are always present here, so the point stops the loop before it can reach
    // zeros of the whole part.
    while (end[-1] == '0')
        --end;
    if (end[-1] == '.')
        --end;
    out.append(buf, end);
}

std::string PdfNumber(double value)
{
    std::string out;
    AppendPdfNumber(out, value);
    return out;
}

std::string PdfHex(std::span<const uint8_t> bytes)
{
    std::string out(bytes.size() * 2, '0');
    BytesToHex(bytes.data(), out.data(), bytes.size());
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string PdfLiteralString(std::string_view bytes)
{
    // Scanning from the end, ")" raises the balance and "(" lowers it; a "(" left open makes it
    // negative, and every parenthesis is escaped then, as also when the total does not come out even.
    int balance = 0;
    for (size_t i = bytes.size(); i-- > 0;) {
        if (bytes[i] == ')')
            ++balance;
        else if (bytes[i] == '(' && --balance < 0)
            break;
    }
    // Balanced parentheses may stand unescaped in a PDF string: "(a)" stays as it is, while "a)"
    // ends with balance 1 and ")(" stops at -1, so both are escaped.
    const bool escapeParens = balance != 0;
    std::string out = "(";
    out.reserve(bytes.size() + 2);
    for (char c : bytes) {
        switch (c) {
        case '(':
        case ')':
            if (escapeParens)
                out += '\\';
            out += c;
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        // A reader turns a bare carriage return in a string into a line feed, which would corrupt
        // binary content such as encrypted bytes.
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    out += ')';
    return out;
}

std::string PdfTextString(std::u16string_view text)
{
    // Text whose first two characters are FE and FF would be taken for a byte order mark if
    // written one byte each, so it goes out as UTF-16 too.
    bool wide = text.size() >= 2 && text[0] == 0xFE && text[1] == 0xFF;
    for (char16_t c : text)
        wide = wide || c > 0xFF;
    std::string out;
    if (!wide) {
        for (char16_t c : text)
            out += char(c);
        return out;
    }
    // The mark announces big-endian UTF-16: U+20AC alone becomes FE FF 20 AC. Surrogate pairs pass
    // through as two units.
    out = "\xFE\xFF";
    for (char16_t c : text) {
        out += char(c >> 8);
        out += char(c & 0xFF);
    }
    return out;
}

namespace {

// One deflate stream reused for every compression: setting up zlib's window and tables for each page
// and picture cost more than compressing them. The fastest level: the default level took two and a
// half times as long for files about a third smaller, a quarter of a small export's time.
class TFlateCompressor {
public:
    TFlateCompressor() { ready_ = deflateInit(&z_, Z_BEST_SPEED) == Z_OK; }
    ~TFlateCompressor()
    {
        if (ready_)
            deflateEnd(&z_);
    }
    // zlib's internal state points back to its z_stream, so a copy could not be used, and both
    // copies would end the same state.
    TFlateCompressor(const TFlateCompressor&) = delete;
    TFlateCompressor& operator=(const TFlateCompressor&) = delete;

    std::vector<uint8_t> Compress(std::span<const uint8_t> data)
    {
        // The reset starts a new stream but keeps the allocated window and tables.
        if (!ready_ || deflateReset(&z_) != Z_OK)
            throw std::bad_alloc();
        // With room for the worst case, a single deflate call can finish the stream; any result
        // but Z_STREAM_END is therefore an error.
        const size_t bound = deflateBound(&z_, uLong(data.size()));
        if (bound > scratchSize_) {
            // The buffer only grows, and is left uninitialised because deflate overwrites what is
            // later copied out.
            scratch_ = std::make_unique_for_overwrite<uint8_t[]>(bound);
            scratchSize_ = bound;
        }
        z_.next_in = const_cast<Bytef*>(data.data());
        z_.avail_in = uInt(data.size());
        z_.next_out = scratch_.get();
        z_.avail_out = uInt(bound);
        if (deflate(&z_, Z_FINISH) != Z_STREAM_END)
            throw std::bad_alloc();
        // What deflate left of the bound is subtracted, so the result has exactly the bytes
        // written.
        return std::vector<uint8_t>(scratch_.get(), scratch_.get() + (bound - z_.avail_out));
    }

private:
    z_stream z_ {};
    bool ready_ = false;
    std::unique_ptr<uint8_t[]> scratch_;
    size_t scratchSize_ = 0;
};

} // namespace

std::vector<uint8_t> FlateCompress(std::span<const uint8_t> data)
{
    // One compressor per thread, so concurrent calls need no lock.
    thread_local TFlateCompressor compressor;
    return compressor.Compress(data);
}

void TPDFObject::AppendStream(std::string_view text)
{
    std::vector<uint8_t>& s = StreamData();
    s.insert(s.end(), text.begin(), text.end());
}

// The name is appended without escaping, so it must hold only characters that a PDF name can carry
// directly.
void TPDFObject::WriteName(std::string_view name)
{
    Body += '/';
    Body += name;
}

void TPDFObject::WriteNameValue(std::string_view key, std::string_view value)
{
    WriteName(key);
    WriteName(value);
}

void TPDFObject::WriteInt(std::string_view key, int64_t value)
{
    WriteName(key);
    Body += ' ';
    Body += std::to_string(value);
}

void TPDFObject::WriteNumber(std::string_view key, double value)
{
    WriteName(key);
    Body += ' ';
    Body += PdfNumber(value);
}

void TPDFObject::WriteRef(std::string_view key, uint32_t number)
{
    WriteName(key);
    Body += ' ';
    Body += std::to_string(number);
    Body += " 0 R";
}

void TPDFObject::WriteArray(std::string_view key, std::string_view text)
{
    WriteName(key);
    Body += '[';
    Body += text;
    Body += ']';
}

void TPDFObject::WriteString(std::string_view key, std::string_view bytes)
{
    WriteName(key);
    // Encryption comes before escaping, since the encrypted bytes can themselves contain
    // parentheses, backslashes or line ends.
    if (key_) {
        const std::vector<uint8_t> sealed
            = PdfEncrypt(*key_, { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() });
        Body += PdfLiteralString({ reinterpret_cast<const char*>(sealed.data()), sealed.size() });
    } else
        Body += PdfLiteralString(bytes);
}

// Appends the object in its final form. The stream is consumed on the way, so an object with a
// stream can be serialized only once.
void TPDFObject::Serialize(std::string& out)
{
    // Objects inside an object stream are bare values; the index there gives their numbers.
    if (!(Flags & pofInObjectStream)) {
        out += std::to_string(Number);
        out += " 0 obj\n";
    }
    std::vector<uint8_t> data;
    const bool raw = Flags & pofRaw;
    if (!raw)
        out += "<<";
    if (Flags & pofObjectStream) {
        out += "/Type/ObjStm/N " + std::to_string(StreamCount) + "/First "
            + std::to_string(StreamHeader.size());
        // The index goes in front only now, when it is complete. Offsets in it count from First,
        // the index's length, so they stay right after the insertion.
        std::vector<uint8_t>& s = StreamData();
        s.insert(s.begin(), StreamHeader.begin(), StreamHeader.end());
    }
    out += Body;
    if (!raw) {
        if (Stream) {
            // Taken before the move below empties the stream; Length1 needs the font's size before
            // compression.
            const size_t plainLength = Stream->size();
            if (Flags & (pofStored | pofDeflated))
                data = std::move(*Stream);
            else
                data = FlateCompress(*Stream);
            if (!(Flags & pofStored))
                out += "/Filter/FlateDecode";
            // Encrypted after compression, because encrypted bytes no longer compress, and before
            // Length, which must count the bytes as written.
            if (key_)
                data = PdfEncrypt(*key_, data);
            out += "/Length " + std::to_string(data.size());
            if (Flags & pofFontFile)
                out += "/Length1 " + std::to_string(plainLength);
        }
        out += ">>";
    }
    if (Stream) {
        out += "stream\n";
        out.append(reinterpret_cast<const char*>(data.data()), data.size());
        out += "\nendstream";
        Stream.reset(); // written once; the memory goes back now
    }
    if (!(Flags & pofInObjectStream))
        out += "\nendobj\n";
}

// Adds an object's value to this stream and its number and offset to the index. If object 12 takes
// 20 bytes and object 15 follows, the index reads "12 0 15 21 ", the newline being the 21st byte.
void TPDFObject::AddToObjectStream(TPDFObject& object)
{
    // The position of an object in an object stream is its index there, not a byte offset.
    object.Position = StreamCount;
    std::vector<uint8_t>& s = StreamData();
    // The offset is noted before the text is appended, while the size still marks where the object
    // will begin.
    StreamHeader += std::to_string(object.Number) + " " + std::to_string(s.size()) + " ";
    std::string text;
    object.Serialize(text);
    s.insert(s.end(), text.begin(), text.end());
    s.push_back('\n');
    ++StreamCount;
}

} // namespace vel
