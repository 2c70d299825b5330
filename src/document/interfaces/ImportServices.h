// What the model needs of document import: the load method and its options record.
#pragma once

#include <cstdint>
#include <filesystem>

namespace vel {

class TDoc;
class TMemory;

// Document format codes.
enum : int32_t {
    dfRtf = 0,
    dfDoc = 1,
    dfDocx = 2,
    dfOdt = 3,
    dfProtected = 4,
    dfWri = 5,
    dfText = 6,
    // Asks the load method to tell the format from the file's content (any code above dfText does).
    dfDetect = 7,
    dfClipboardHtml = 0xF000,
};

// The default file extension of a format code (".rtf" ... ".txt"); ".rtf" for other codes.
const char* DefaultExtensionOfFormat(int32_t formatCode);

struct TDocOpeningOptions {
    int32_t Source = 0; // 0 a file, 1 a memory block
    // dfRtf-dfText read as given, dfDetect found from the content; set to the format read (-1 abandoned)
    int32_t Format = -1;
    std::filesystem::path FileName;
    const TMemory* Block = nullptr;
    int32_t ParCount = 0; // main-text paragraphs read
    // Pictures a page names on the web may be downloaded while it is read (http and https only).
    // Off unless the user allowed it: merely opening a file never reaches out to the network.
    bool FetchWebPictures = false;
    // A long package's opening stretch: only the blocks of about this many bytes of its main text
    // are read, with the section properties that close it (0: the whole document).
    size_t OpeningStretch = 0;
    // Set by the reader when it read only the opening stretch (the file holds more).
    bool StretchOnly = false;
};

class IDocLoader {
public:
    virtual ~IDocLoader() = default;
    // Reads a document as the options say; true on success.
    virtual bool Load(TDoc& doc, TDocOpeningOptions& options) = 0;
    // Whether the loader has a reader for the format (a paste asks before it hands over clipboard
    // HTML, whose text read as plain text would show its tags).
    virtual bool ReadsFormat(int32_t format) const { return format != dfClipboardHtml; }
};

} // namespace vel
