/*
 * Checks a finished PDF from its tail backwards: the constructor takes the offset after startxref,
 * reads the cross-reference stream there and walks its entries, so the queries that follow are
 * lookups in objects_. Top-level objects are stored during that walk, while objects inside object
 * streams wait for a second pass that needs their holders already stored. The first failure sets
 * error_ and stops, leaving what was read before it in place, so Error() has to be checked before
 * an absent object means anything. Parsing is plain text search for the exact spacing and line
 * ends expected, not a general PDF parser.
 */
#include "formats/export/pdf/PdfFileReader.h"

#include <cstdlib>
#include <sstream>
#include <zlib.h>

namespace vel::test {

std::string Inflate(const std::string& data)
{
    // Zeroing the struct also leaves the allocator callbacks null, which makes zlib use its own.
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = uInt(data.size());
    std::string out;
    char buf[65536];
    int rc = Z_OK;
    // Each pass drains up to 64 KB. Input that ends too early finally yields Z_BUF_ERROR instead
    // of Z_OK, so the loop stops on truncated data as well as on corrupt data.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
    }
    inflateEnd(&z);
    // Partial output is dropped: only data that reached its end marker counts, so a failure looks
    // the same as an empty stream.
    return rc == Z_STREAM_END ? out : std::string();
}

namespace {

// Parsing stops at the first character that is no digit, so "/Length 42>>" with the key "/Length "
// gives 42. A missing key gives -1.
int64_t IntAfter(const std::string& text, const std::string& key, size_t at = 0)
{
    const size_t p = text.find(key, at);
    return p == std::string::npos ? -1 : std::atoll(text.c_str() + p + key.size());
}

// Splits a top-level object at `offset` into body and stream; false when "n 0 obj" is not there.
bool ReadTopLevel(
    const std::string& file, uint64_t offset, uint32_t number, std::string& body, std::string& stream)
{
    const std::string head = std::to_string(number) + " 0 obj\n";
    if (file.compare(size_t(offset), head.size(), head) != 0)
        return false;
    const size_t start = size_t(offset) + head.size();
    // Both searches start after the header. A "stream" keyword found beyond this object's endobj
    // belongs to a later object, hence the comparison of the two positions.
    const size_t end = file.find("\nendobj\n", start);
    const size_t streamAt = file.find("stream\n", start);
    if (streamAt != std::string::npos && streamAt < end) {
        body = file.substr(start, streamAt - start);
        const int64_t length = IntAfter(body, "/Length ");
        // Stream bytes can contain any text, even "endobj", so /Length and not a search decides
        // where they end. The 7 skips "stream\n", and the next check requires "\nendstream"
        // exactly where the length runs out, which catches a wrong /Length.
        stream = file.substr(streamAt + 7, size_t(std::max<int64_t>(length, 0)));
        return file.compare(streamAt + 7 + size_t(length), 10, "\nendstream") == 0;
    }
    body = file.substr(start, end - start);
    return end != std::string::npos;
}

} // namespace

TPdfFileReader::TPdfFileReader(std::string file)
    : file_(std::move(file))
{
    if (file_.rfind("%PDF-1.7\n", 0) != 0) {
        error_ = "no PDF 1.7 header";
        return;
    }
    // The last startxref counts, and the file must end in "%%EOF" itself, without a line end after
    // it.
    const size_t sx = file_.rfind("startxref\n");
    if (sx == std::string::npos || file_.substr(file_.size() - 5) != "%%EOF") {
        error_ = "no startxref or %%EOF at the end";
        return;
    }
    XrefOffset = uint64_t(std::atoll(file_.c_str() + sx + 10));
    const size_t objAt = file_.find(" 0 obj\n", size_t(XrefOffset));
    const uint32_t xrefNumber = uint32_t(std::atoll(file_.c_str() + XrefOffset));
    std::string xrefStream;
    if (objAt == std::string::npos
        || !ReadTopLevel(file_, XrefOffset, xrefNumber, XrefDictionary, xrefStream)) {
        error_ = "startxref does not point to an object";
        return;
    }
    const size_t w = XrefDictionary.find("/W[1 ");
    if (w == std::string::npos) {
        error_ = "no /W";
        return;
    }
    // The type field must be one byte wide, as the search text demands; the other two widths are
    // read from behind it. "/W[1 3 1]" gives 3 and 1, so an entry takes 5 bytes.
    std::istringstream widths(XrefDictionary.substr(w + 5));
    widths >> OffsetWidth >> IndexWidth;
    const int64_t size = IntAfter(XrefDictionary, "/Size ");
    const std::string entries = Inflate(xrefStream);
    const int width = 1 + OffsetWidth + IndexWidth;
    // /Size also counts object 0, which has no entry here: a size of 11 with 5-byte entries needs
    // 10 x 5 = 50 bytes.
    if (int64_t(entries.size()) != (size - 1) * width) {
        error_ = "the cross-reference stream has " + std::to_string(entries.size()) + " bytes for "
            + std::to_string(size - 1) + " entries";
        return;
    }
    // Fields are big-endian: 01 02 03 gives 66051. The cast to uint8_t keeps bytes from 0x80 up
    // from being sign-extended into the value.
    auto field = [&](size_t at, int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | uint8_t(entries[at + size_t(i)]);
        return v;
    };
    // Collected first and resolved after the loop, because an object stream may have a higher
    // number than the objects it holds.
    std::map<uint32_t, std::pair<uint32_t, uint64_t>> inStream; // number -> (stream object, index)
    for (int64_t i = 0; i + 1 < size; ++i) {
        const uint32_t number = uint32_t(i + 1);
        const size_t at = size_t(i) * size_t(width);
        const int type = uint8_t(entries[at]);
        // For type 1 the second field is a file offset and the third is not used; for type 2 they
        // are the object stream's number and the index within it. Any other type, free entries
        // included, is an error.
        const uint64_t second = field(at + 1, OffsetWidth),
                       third = field(at + 1 + size_t(OffsetWidth), IndexWidth);
        if (type == 1) {
            TEntry e;
            if (!ReadTopLevel(file_, second, number, e.body, e.stream)) {
                error_ = "object " + std::to_string(number) + " is not at offset " + std::to_string(second);
                return;
            }
            objects_[number] = std::move(e);
        } else if (type == 2)
            inStream[number] = { uint32_t(second), third };
        else {
            error_ = "entry " + std::to_string(number) + " of type " + std::to_string(type);
            return;
        }
    }
    std::map<uint32_t, std::string> streams;
    // An encrypted file's object stream is enciphered: its objects are known only by their entries.
    const bool encrypted = XrefDictionary.find("/Encrypt") != std::string::npos;
    for (const auto& [number, where] : inStream) {
        if (encrypted) {
            objects_[number].inStream = true;
            continue;
        }
        const auto holder = objects_.find(where.first);
        if (holder == objects_.end() || holder->second.body.find("/Type/ObjStm") == std::string::npos) {
            error_ = "object " + std::to_string(number) + " names no object stream";
            return;
        }
        // Each object stream is inflated once, however many objects it holds.
        if (!streams.count(where.first))
            streams[where.first] = Inflate(holder->second.stream);
        const std::string& data = streams[where.first];
        const int64_t first = IntAfter(holder->second.body, "/First ");
        const int64_t count = IntAfter(holder->second.body, "/N ");
        std::istringstream header(data.substr(0, size_t(first)));
        std::vector<std::pair<uint32_t, size_t>> pairs;
        // Both values start at zero on each pass, so a pair missing from a short header gets
        // number 0, which matches no entry since those start at 1.
        for (int64_t k = 0; k < count; ++k) {
            uint32_t n = 0;
            size_t offset = 0;
            header >> n >> offset;
            pairs.emplace_back(n, offset);
        }
        if (where.second >= pairs.size() || pairs[where.second].first != number) {
            error_ = "object " + std::to_string(number) + " is not at index " + std::to_string(where.second);
            return;
        }
        // Offsets count from /First, and an object runs up to the next one's start or the end of
        // the data. With /First 20 and offsets 0 and 15, the object at index 0 takes bytes 20 to
        // 34. Line ends between objects are then trimmed.
        const size_t begin = size_t(first) + pairs[where.second].second;
        const size_t end
            = where.second + 1 < pairs.size() ? size_t(first) + pairs[where.second + 1].second : data.size();
        TEntry e;
        e.inStream = true;
        e.body = data.substr(begin, end - begin);
        while (!e.body.empty() && e.body.back() == '\n')
            e.body.pop_back();
        objects_[number] = std::move(e);
    }
}

// An unknown number and an object of an encrypted file's object stream both give an empty string;
// Has() tells them apart.
std::string TPdfFileReader::Body(uint32_t number) const
{
    const auto it = objects_.find(number);
    return it == objects_.end() ? std::string() : it->second.body;
}

bool TPdfFileReader::InObjectStream(uint32_t number) const
{
    const auto it = objects_.find(number);
    return it != objects_.end() && it->second.inStream;
}

std::string TPdfFileReader::Stream(uint32_t number) const
{
    const auto it = objects_.find(number);
    if (it == objects_.end())
        return {};
    return it->second.body.find("/FlateDecode") != std::string::npos ? Inflate(it->second.stream)
                                                                     : it->second.stream;
}

std::vector<uint32_t> TPdfFileReader::Numbers() const
{
    std::vector<uint32_t> out;
    for (const auto& entry : objects_)
        out.push_back(entry.first);
    return out;
}

// The map is ordered, so the lowest matching number wins. Zero can mean "none" because stored
// numbers start at 1.
uint32_t TPdfFileReader::Find(const std::string& text) const
{
    for (const auto& [number, entry] : objects_)
        if (entry.body.find(text) != std::string::npos)
            return number;
    return 0;
}

// The key is given without its slash. The space required after it keeps "Font" from matching
// "/FontFile 5 0 R"; the 2 added to the key's length covers slash and space. A value that is no
// number, such as an array, gives 0.
uint32_t TPdfFileReader::Ref(const std::string& body, const std::string& key)
{
    const size_t at = body.find("/" + key + " ");
    return at == std::string::npos ? 0 : uint32_t(std::atoll(body.c_str() + at + key.size() + 2));
}

} // namespace vel::test
