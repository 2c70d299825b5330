// TXML: the small XML document model shared by every XML-based format (DOCX, ODT, EPUB, XMP, the
// clipboard HTML import). Nodes come from a recycling pool; attribute names and values live in four
// process-wide pools that are open between OpenXMLPools and CloseXMLPools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TMemory;

// The code page through which the 8-bit attribute accessors narrow and widen values.
inline constexpr int kXmlAnsiCodePage = 1252;

// Flags of TXML::SaveDocument.
enum TXmlSaveFlags : unsigned {
    xsfToZip = 1, // hand the bytes to the next TZipFile::AddFile of the root's file
    xsfToMemory = 2, // return the bytes to the caller
};

// The file a tree's root is read from or written to. Only roots have one, and a large document has
// millions of nodes, so a node without one pays a pointer.
class TXmlFileName {
public:
    TXmlFileName() = default;
    TXmlFileName& operator=(const std::filesystem::path& path);
    const std::filesystem::path& Path() const;
    operator const std::filesystem::path&() const { return Path(); }
    bool empty() const { return !path_ || path_->empty(); }
    void clear() { path_.reset(); }

private:
    std::unique_ptr<std::filesystem::path> path_;
};

// One XML element: its name, its text, its attribute range in the pools and its children.
class TXML {
public:
    TXML() = default;
    TXML(const TXML&) = delete;
    TXML& operator=(const TXML&) = delete;

    std::string name; // exactly as written, prefix included ("w:body")
    std::u16string text;
    TXmlFileName fileName;
    void* user = nullptr;
    int32_t firstAttr = -1; // -1: no attributes
    int32_t lastAttr = -1;
    uint32_t tag = 0; // a nonzero low byte makes the writer write the node as a data comment
    uint8_t space = 0; // parsed: xml:space preserves blanks; root of a tree to write: add xml:space

    int Count() const { return int(children_.size()); }
    TXML* Item(int i) const { return children_[size_t(i)]; }
    const std::vector<TXML*>& Children() const { return children_; }
    bool HasAttrs() const { return firstAttr >= 0; }
    // False only for the empty-element placeholder that lookups return when they find nothing.
    bool Exists() const;

    // Lookups: every miss gives the placeholder, never null, so lookups can be chained.
    TXML* FindChild(std::string_view childName) const;
    TXML* FindEitherChild(std::string_view name1, std::string_view name2) const;
    TXML* FindChildByAttr(
        std::string_view childName, std::string_view attrName, std::string_view value) const;
    TXML* FindChildByAttrW(
        std::string_view childName, std::string_view attrName, std::u16string_view value) const;
    TXML* FindChildByTag(uint32_t wantedTag) const;

    // Attribute readers. GetAttr/GetAttrW leave the output alone when the attribute is missing;
    // GetWAttr/GetWAttrW (the "w:" attribute of that name) clear it.
    bool GetAttr(std::string_view attrName, std::string& value) const;
    bool GetAttrW(std::string_view attrName, std::u16string& value) const;
    bool GetWAttr(std::string_view attrName, std::string& value) const;
    bool GetWAttrW(std::string_view attrName, std::u16string& value) const;
    // The value as a view into the pools (valid until the next attribute is added).
    bool FindAttr(std::string_view attrName, std::u16string_view& value) const;
    bool AttrIs(std::string_view attrName, std::string_view value) const;
    bool WAttrIs(std::string_view attrName, std::string_view value) const;
    int TextAsInt(int defaultValue) const;

    // Builders. On the placeholder they do nothing and return the placeholder.
    TXML* AddChild(std::string_view childName);
    TXML* AddWChild(std::string_view childName);
    TXML* AddChildText(std::string_view childName, std::u16string_view childText);
    TXML* AddChildInt(std::string_view childName, int value);
    // Appends an existing node (a parsed root, for instance) as the last child; the tree owns it.
    void AppendChild(TXML* child);
    void AddAttr(std::string_view attrName, std::string_view value);
    void AddAttrW(std::string_view attrName, std::u16string_view value);
    void AddAttrInt(std::string_view attrName, uint32_t value);
    void AddWAttr(std::string_view attrName, std::string_view value);
    void AddWAttrW(std::string_view attrName, std::u16string_view value);
    void AddWAttrInt(std::string_view attrName, int value);
    void AddWVal(std::string_view value) { AddWAttr("val", value); }
    void AddWValW(std::u16string_view value) { AddWAttrW("val", value); }
    // A value beginning with "/" is first expanded to the full Office Open XML schema URI.
    void AddSchemaAttr(std::string_view attrName, std::string_view value);
    void AddSchemaAttrs(const char* const* names, const char* const* values, int count);

    // Serialises the tree (see TXmlSaveFlags). Returns the bytes only with xsfToMemory. Throws
    // std::system_error when the output file cannot be written (the old file is then untouched).
    static std::unique_ptr<TMemory> SaveDocument(
        TXML* root, std::string_view header, size_t capacity, unsigned flags);

private:
    friend struct TXmlNodePool;
    friend void FreeXMLTree(TXML* node);
    friend void FreeXMLChildren(TXML* node);
    friend void FreeXMLFirstChildren(TXML* node, size_t count);
    friend void FreeXMLNodePool();
    friend TXML* NewXMLNode();
    std::vector<TXML*> children_;
    uint32_t arenaIndex_ = 0;
};

// The empty-element placeholder: no name, text, attributes or children; its user pointer points to
// itself. Never recycled.
TXML* XmlPlaceholder();

// Attribute pools.
void OpenXMLPools();
void CloseXMLPools();
bool XMLPoolsOpen();
int XMLAttrCount();
// Drops the attributes from index `count` on, when the nodes that held them are gone (a streamed
// block freed after its reader was done with it).
void TruncateXMLAttrs(int count);
// Out-of-range indexes give empty strings. The views stay valid until the next attribute is added.
std::string_view XMLAttrName(int index);
std::u16string_view XMLAttrValue(int index);
// Appends one attribute for a node; a node whose attributes are no longer the last ones in the
// pools has them moved to the end first, so its range stays contiguous.
void AddXMLAttr(TXML* node, std::string_view attrName, std::u16string_view value);

// Node pool.
TXML* NewXMLNode();
void FreeXMLTree(TXML* node);
// Frees the trees of the node's children and leaves the node without children (a reader that is
// done with a part of a large tree gives it back before the rest is read).
void FreeXMLChildren(TXML* node);
// Frees the trees of the node's first `count` children and removes them from its children (a reader
// that streams a long container gives back what it has converted).
void FreeXMLFirstChildren(TXML* node, size_t count);
void FreeXMLNodePool();
size_t XMLNodePoolFreeCount();
void InitXMLUnit();

// Reader options, normally off; a caller sets them around one parse and resets them afterwards.
inline bool XMLTrimText = false;
inline bool XMLOdtWhitespace = false;
inline bool XMLMixedContent = false;
// Writer option: start every element on a new line.
inline bool XMLIndent = false;

// The name of the children that keep runs of character data in mixed-content mode.
inline constexpr std::string_view kXmlContentNodeName = "content:vlm";
// Elements nested deeper than this are skipped whole by the reader.
inline constexpr int kXmlMaxDepth = 256;

// Reads an XML document. The input ends at its first zero byte or at the end of the span. Returns
// the root element (owned by the caller, freed with FreeXMLTree) or null when there is none.
// `skippedDeep`, when given, tells whether elements nested deeper than kXmlMaxDepth were left out.
TXML* ParseXML(std::span<const uint8_t> bytes, bool* skippedDeep = nullptr);
// Elements an XML text can hold at most: one per "<" that opens a tag (not an end tag, comment,
// declaration or instruction). Readers check it against their budgets before parsing.
size_t CountXmlStartTags(std::span<const uint8_t> bytes);
TXML* ParseXML(const char* zeroTerminated);

// The shape of an XML text as a streaming read will hold it, measured in one pass before parsing:
// its elements, the bytes of its character data, the elements of its largest block (an element two
// levels below the root with everything inside it: the one subtree the streaming reader ever holds
// whole) and the elements whose local name (the name without its prefix) `counted` accepts.
struct TXmlBlocksShape {
    uint64_t Elements = 0;
    uint64_t TextBytes = 0;
    uint64_t LargestBlockElements = 0;
    uint64_t CountedElements = 0;
};
TXmlBlocksShape MeasureXmlBlocks(
    std::span<const uint8_t> bytes, const std::function<bool(std::string_view localName)>& counted);

// Reads an XML document as it streams: every element two levels below the root (a block of the
// root's container, as a paragraph of a body) is handed to `onBlock` with its container and the
// number of input bytes read so far as soon as its end tag is read. A block the handler keeps
// (returns true) joins its container; any other is freed at once with the attributes it added, so
// that the memory of the tree stays that of one block however long the document. The reader options
// in force at the call hold for the whole document, whatever the handler parses meanwhile. Returns
// the root (with the kept blocks) like ParseXML.
using TXmlBlockHandler = std::function<bool(TXML* root, TXML* container, TXML* block, size_t bytesRead)>;
TXML* ParseXMLBlocks(
    std::span<const uint8_t> bytes, const TXmlBlockHandler& onBlock, bool* skippedDeep = nullptr);

// Frees a tree when it goes out of scope.
struct TXmlTreeDeleter {
    void operator()(TXML* node) const { FreeXMLTree(node); }
};
using TXmlTree = std::unique_ptr<TXML, TXmlTreeDeleter>;

// Helpers shared by the reader and the writer.
std::u16string AnsiToXmlText(std::string_view text);
std::string XmlTextToAnsi(std::u16string_view text);

} // namespace vel
