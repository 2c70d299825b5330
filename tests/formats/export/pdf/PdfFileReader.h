// A reader of the PDF files our writer makes, for tests: it follows startxref to the cross-reference
// stream, checks that every entry points where it says (a top-level object at its offset, or an object
// of the object stream at its index) and hands out each object's text and its stream inflated. It is
// deliberately strict: any entry that does not lead to its object is an error. Of an encrypted file
// only the top-level objects can be read (the object stream is enciphered).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vel::test {

class TPdfFileReader {
public:
    // Reads the file's structure; Error() says what was wrong, empty when all entries check out.
    explicit TPdfFileReader(std::string file);

    const std::string& Error() const { return error_; }
    const std::string& File() const { return file_; }
    // The cross-reference stream's dictionary, its field widths and its offset.
    std::string XrefDictionary;
    int OffsetWidth = 0;
    int IndexWidth = 0;
    uint64_t XrefOffset = 0;

    bool Has(uint32_t number) const { return objects_.count(number) != 0; }
    // The text of an object: its dictionary (or array) without the stream.
    std::string Body(uint32_t number) const;
    bool InObjectStream(uint32_t number) const;
    // The stream of a top-level object, inflated unless it has no filter ("" without a stream).
    std::string Stream(uint32_t number) const;
    std::vector<uint32_t> Numbers() const;
    // The number of the first object whose body contains `text`, 0 when none does.
    uint32_t Find(const std::string& text) const;
    // The object number a reference entry of a body names ("/Key n 0 R"), 0 when none.
    static uint32_t Ref(const std::string& body, const std::string& key);

private:
    struct TEntry {
        bool inStream = false;
        std::string body;
        std::string stream; // raw bytes
    };
    std::string file_;
    std::string error_;
    std::map<uint32_t, TEntry> objects_;
};

std::string Inflate(const std::string& data);

} // namespace vel::test
