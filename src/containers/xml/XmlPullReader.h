// TXmlPullReader: the lenient XML reader of ParseXML as a stream of events, for readers of parts too
// long to stand as one tree beside the document they become. The reader asks for the next event
// (an element begins, a run of character data, an element ends) and decides, element by element,
// whether to read it as it streams, to read its content whole into a tree of its own, or to skip it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vel {

class TXML;

enum class TXmlEvent : uint8_t {
    Start, // an element begins: Element() has its name, space flag and attributes, no content yet
    Text, // a run of character data of the element open: Text()
    End, // the element open ends
    Done, // the document has ended
};

class TXmlPullReader {
public:
    // Reads the bytes up to their first zero byte. The reader options in force now (XMLTrimText,
    // XMLOdtWhitespace) hold for the whole document; runs of character data are reported one by one,
    // trimmed as the mixed-content mode of ParseXML trims them, and never empty.
    //
    // Elements nested deeper than kXmlMaxDepth are flattened, not skipped: no event is reported for
    // their start or end, so their character data and children count as the content of the deepest
    // element that is reported, and no text is lost. Flattened() tells that it happened.
    explicit TXmlPullReader(std::span<const uint8_t> bytes);
    ~TXmlPullReader();
    TXmlPullReader(const TXmlPullReader&) = delete;
    TXmlPullReader& operator=(const TXmlPullReader&) = delete;

    TXmlEvent Next();
    // The element of the last Start event, owned by the caller from then on (FreeXMLTree).
    TXML* Element() const;
    const std::u16string& Text() const;

    // Right after the Start event of `element`: reads the element's content into it, as ParseXML
    // builds a tree (children and, with XMLMixedContent, "content:vlm" children for its runs of
    // character data), and ends it: the next event is the one after its end.
    void ReadContent(TXML* element);
    // Skips what is left of open elements until only `depth` of them are open (an element whose
    // content a reader did not want, or did not read to its end).
    void SkipTo(int depth);

    // The reported elements open; the root counts one.
    int Depth() const;
    // The bytes read so far.
    size_t Position() const;
    bool Flattened() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

} // namespace vel
