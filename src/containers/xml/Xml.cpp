/*
 * Keeps XML trees in two shared stores: nodes come from a pool that recycles them, and attribute
 * strings lie in common buffers that a node refers to by a range of indexes. Lookups for a child
 * answer with a shared placeholder node instead of null, and the builders ignore that node, so
 * calls can be chained without a test after each step. Freeing a tree returns its nodes but leaves
 * its attribute strings in place; those go when the attributes are truncated or the pools are
 * opened, closed or torn down.
 */
#include "containers/xml/Xml.h"

#include "containers/ooxml/OoxmlNames.h"
#include "platform/TextConv.h"
#include "services/Engine.h"

#include <algorithm>
#include <charconv>

namespace vel {

namespace {

// The four attribute pools. Offsets are kept per attribute so that an index gives its strings at once.
struct TXmlAttrPools {
    // Strings are NUL-terminated and lie back to back; entry i of both offset lists belongs to
    // attribute i. After id="7" and w:val="ab" the name offsets are 0 and 3 and the value offsets
    // 0 and 2.
    std::string nameBytes;
    std::vector<size_t> nameOffsets;
    std::u16string valueUnits;
    std::vector<size_t> valueOffsets;
    bool open = false;

    void Reset(bool reserve)
    {
        nameBytes = {};
        nameOffsets = {};
        valueUnits = {};
        valueOffsets = {};
        if (reserve) {
            nameBytes.reserve(65536);
            nameOffsets.reserve(65536 / sizeof(uint32_t));
            valueUnits.reserve(131072 / sizeof(char16_t));
            valueOffsets.reserve(65536 / sizeof(uint32_t));
        }
    }
};

TXmlAttrPools& Pools()
{
    static TXmlAttrPools pools;
    return pools;
}

bool IsAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool IsAscii(std::u16string_view text)
{
    for (const char16_t c : text)
        if (c >= 0x80)
            return false;
    return true;
}

} // namespace

std::u16string AnsiToXmlText(std::string_view text)
{
    if (IsAscii(text))
        return std::u16string(text.begin(), text.end());
    return CodePageToUtf16(text, kXmlAnsiCodePage);
}

std::string XmlTextToAnsi(std::u16string_view text)
{
    if (IsAscii(text)) {
        std::string out;
        out.reserve(text.size());
        for (const char16_t c : text)
            out.push_back(char(c));
        return out;
    }
    return Utf16ToCodePage(text, kXmlAnsiCodePage);
}

TXmlFileName& TXmlFileName::operator=(const std::filesystem::path& path)
{
    if (path.empty())
        path_.reset();
    else if (path_)
        *path_ = path;
    else
        path_ = std::make_unique<std::filesystem::path>(path);
    return *this;
}

const std::filesystem::path& TXmlFileName::Path() const
{
    static const std::filesystem::path none;
    return path_ ? *path_ : none;
}

// ---- node pool ----------------------------------------------------------------------------------

// A large page or document part has millions of elements: keep the node small.
static_assert(sizeof(TXML) <= 128);

// Every node ever made is owned here; the free list holds the recycled ones. Nothing leaks even when
// a caller forgets to free a tree: it is destroyed when the unit is torn down.
struct TXmlNodePool {
    // A node's arenaIndex_ is its slot in this list, which lets Destroy find it without a search.
    std::vector<std::unique_ptr<TXML>> all;
    std::vector<TXML*> free;
    TXML placeholder;

    TXmlNodePool()
    {
        free.reserve(16384);
        placeholder.user = &placeholder;
    }

    void Destroy(TXML* node)
    {
        // Fills the gap with the last node instead of shifting the list: with five nodes,
        // destroying slot 1 moves the node from slot 4 there and updates its index. The free list
        // is not touched, so the caller has to drop the pointer from it.
        const size_t index = node->arenaIndex_;
        if (index + 1 != all.size()) {
            all[index] = std::move(all.back());
            all[index]->arenaIndex_ = uint32_t(index);
        }
        all.pop_back();
    }
};

namespace {

std::unique_ptr<TXmlNodePool>& PoolSlot()
{
    static std::unique_ptr<TXmlNodePool> pool;
    return pool;
}

TXmlNodePool& NodePool()
{
    auto& slot = PoolSlot();
    if (!slot)
        slot = std::make_unique<TXmlNodePool>();
    return *slot;
}

void TearDownXMLUnit()
{
    PoolSlot().reset();
    Pools().Reset(false);
    Pools().open = false;
    XMLTrimText = XMLOdtWhitespace = XMLMixedContent = XMLIndent = false;
}

} // namespace

void InitXMLUnit()
{
    auto& slot = PoolSlot();
    slot = std::make_unique<TXmlNodePool>();
}

VEL_ENGINE_UNIT(TEngineUnitOrder::Xml, "xml", InitXMLUnit, TearDownXMLUnit);

TXML* XmlPlaceholder()
{
    return &NodePool().placeholder;
}

TXML* NewXMLNode()
{
    TXmlNodePool& pool = NodePool();
    if (!pool.free.empty()) {
        // The node recycled last is reused first. It needs no cleaning because recycle has already
        // reset it, and it keeps its slot index.
        TXML* node = pool.free.back();
        pool.free.pop_back();
        return node;
    }
    auto node = std::make_unique<TXML>();
    node->arenaIndex_ = uint32_t(pool.all.size());
    pool.all.push_back(std::move(node));
    return pool.all.back().get();
}

// Each node may be freed only once, or the free list would hand it to two owners. The parent's
// child list is not changed, so a node that still has a parent must be taken out of that list by
// the caller.
void FreeXMLTree(TXML* node)
{
    if (!node)
        return;
    TXmlNodePool& pool = NodePool();
    if (node == &pool.placeholder)
        return;
    auto recycle = [&pool](TXML* done) {
        done->name.clear();
        done->text.clear();
        done->fileName.clear();
        done->firstAttr = done->lastAttr = -1;
        done->space = 0;
        done->user = nullptr;
        done->tag = 0;
        // Small child lists keep their memory for the next use, while one grown past 8 is released
        // so that idle nodes don't hold large buffers.
        if (done->children_.capacity() > 8)
            std::vector<TXML*>().swap(done->children_);
        else
            done->children_.clear();
        pool.free.push_back(done);
    };
    // A streaming reader frees one childless element after another: no stack for them.
    if (node->children_.empty()) {
        recycle(node);
        return;
    }
    // Children go back before their parent, the last child first. An explicit stack keeps deep
    // trees from exhausting the call stack.
    std::vector<std::pair<TXML*, size_t>> stack;
    // Each entry pairs a node with the number of its children still to visit. For a root with
    // children A and B, B is recycled first, then A, then the root.
    stack.emplace_back(node, node->children_.size());
    while (!stack.empty()) {
        auto& [current, remaining] = stack.back();
        if (remaining > 0) {
            TXML* child = current->children_[--remaining];
            // The push may move the stack and end the references current and remaining, so the
            // count is lowered before it and the loop starts over right after it.
            if (child && child != &pool.placeholder)
                stack.emplace_back(child, child->children_.size());
            continue;
        }
        TXML* done = current;
        stack.pop_back();
        recycle(done);
    }
}

void FreeXMLChildren(TXML* node)
{
    if (!node || node == &NodePool().placeholder)
        return;
    for (TXML* child : node->children_)
        FreeXMLTree(child);
    std::vector<TXML*>().swap(node->children_);
}

void FreeXMLFirstChildren(TXML* node, size_t count)
{
    if (!node || node == &NodePool().placeholder)
        return;
    // A count beyond the list is cut to it: 10 with three children frees those three. The single
    // erase at the end keeps the remaining children in order.
    count = std::min(count, node->children_.size());
    for (size_t i = 0; i < count; ++i)
        FreeXMLTree(node->children_[i]);
    node->children_.erase(node->children_.begin(), node->children_.begin() + std::ptrdiff_t(count));
}

void FreeXMLNodePool()
{
    TXmlNodePool& pool = NodePool();
    // Destroys only recycled nodes. Nodes in use keep their addresses, since just the owning
    // pointers move; the free list is cleared afterwards because its pointers are dead by then.
    for (TXML* node : pool.free)
        pool.Destroy(node);
    pool.free.clear();
    pool.free.shrink_to_fit();
    pool.free.reserve(32);
    pool.all.shrink_to_fit();
}

size_t XMLNodePoolFreeCount()
{
    return NodePool().free.size();
}

// ---- attribute pools ----------------------------------------------------------------------------

void OpenXMLPools()
{
    Pools().Reset(true);
    Pools().open = true;
}

void CloseXMLPools()
{
    Pools().Reset(false);
    Pools().open = false;
}

bool XMLPoolsOpen()
{
    return Pools().open;
}

int XMLAttrCount()
{
    return int(Pools().nameOffsets.size());
}

// Drops the attributes from index count on. A node still in use must not refer to them, since its
// range would later name other attributes. The buffers are cut first because the offset that marks
// the cut is lost when the lists shrink: keeping one of id="7" and w:val="ab" leaves 3 name bytes
// and 2 value units.
void TruncateXMLAttrs(int count)
{
    TXmlAttrPools& p = Pools();
    if (count < 0 || size_t(count) >= p.nameOffsets.size())
        return;
    p.nameBytes.resize(p.nameOffsets[size_t(count)]);
    p.nameOffsets.resize(size_t(count));
    p.valueUnits.resize(p.valueOffsets[size_t(count)]);
    p.valueOffsets.resize(size_t(count));
}

std::string_view XMLAttrName(int index)
{
    const TXmlAttrPools& p = Pools();
    if (index < 0 || size_t(index) >= p.nameOffsets.size())
        return {};
    // The view ends at the NUL and points into the pool, so adding an attribute may end it. Copy
    // the string if it has to outlast that.
    return std::string_view(p.nameBytes.data() + p.nameOffsets[size_t(index)]);
}

std::u16string_view XMLAttrValue(int index)
{
    const TXmlAttrPools& p = Pools();
    if (index < 0 || size_t(index) >= p.valueOffsets.size())
        return {};
    return std::u16string_view(p.valueUnits.data() + p.valueOffsets[size_t(index)]);
}

void AddXMLAttr(TXML* node, std::string_view attrName, std::u16string_view value)
{
    if (!node || !node->Exists())
        return;
    TXmlAttrPools& p = Pools();
    auto append = [&p](std::string_view n, std::u16string_view v) {
        p.nameOffsets.push_back(p.nameBytes.size());
        p.nameBytes.append(n.substr(0, n.find('\0')));
        p.nameBytes.push_back('\0');
        p.valueOffsets.push_back(p.valueUnits.size());
        const std::u16string_view value = v.substr(0, v.find(u'\0'));
        // Room for the value and its terminator at once: appending the terminator to a pool grown
        // exactly for a huge value (a "data:" picture) would double the pool again.
        const size_t needed = p.valueUnits.size() + value.size() + 1;
        // Doubles for small values but is exact for a huge one: at capacity 100, a need of 101
        // reserves 200 and a need of 1000 reserves 1000.
        if (needed > p.valueUnits.capacity())
            p.valueUnits.reserve(std::max(needed, 2 * p.valueUnits.capacity()));
        p.valueUnits.append(value);
        p.valueUnits.push_back(u'\0');
    };
    const int count = int(p.nameOffsets.size());
    // If this node has attributes 0 and 1 and another node then took 2, the first two are copied
    // to 3 and 4 and the new one becomes 5, giving the range 3 to 5. The old entries stay behind
    // unused.
    if (node->firstAttr >= 0 && node->lastAttr != count - 1) {
        // Another node's attributes were added in between: move this node's range to the end so it
        // stays contiguous. The strings are copied first because appending may move the pools.
        std::vector<std::pair<std::string, std::u16string>> moved;
        for (int i = node->firstAttr; i <= node->lastAttr; ++i)
            moved.emplace_back(std::string(XMLAttrName(i)), std::u16string(XMLAttrValue(i)));
        node->firstAttr = int(p.nameOffsets.size());
        for (const auto& [n, v] : moved)
            append(n, v);
    }
    append(attrName, value);
    node->lastAttr = int(p.nameOffsets.size()) - 1;
    if (node->firstAttr < 0)
        node->firstAttr = node->lastAttr;
}

// ---- lookups ------------------------------------------------------------------------------------

bool TXML::Exists() const
{
    return this != XmlPlaceholder();
}

TXML* TXML::FindChild(std::string_view childName) const
{
    for (TXML* child : children_)
        if (child->name == childName)
            return child;
    return XmlPlaceholder();
}

TXML* TXML::FindEitherChild(std::string_view name1, std::string_view name2) const
{
    TXML* found = FindChild(name1);
    return found->Exists() ? found : FindChild(name2);
}

TXML* TXML::FindChildByAttr(
    std::string_view childName, std::string_view attrName, std::string_view value) const
{
    return FindChildByAttrW(childName, attrName, AnsiToXmlText(value));
}

TXML* TXML::FindChildByAttrW(
    std::string_view childName, std::string_view attrName, std::u16string_view value) const
{
    for (TXML* child : children_) {
        if (!child->HasAttrs() || child->name != childName)
            continue;
        std::u16string_view found;
        if (child->FindAttr(attrName, found) && found == value)
            return child;
    }
    return XmlPlaceholder();
}

TXML* TXML::FindChildByTag(uint32_t wantedTag) const
{
    for (TXML* child : children_)
        if (child->tag == wantedTag)
            return child;
    return XmlPlaceholder();
}

bool TXML::FindAttr(std::string_view attrName, std::u16string_view& value) const
{
    if (firstAttr < 0)
        return false;
    // With duplicate names the first one counts. A missing attribute leaves value as it was.
    for (int i = firstAttr; i <= lastAttr; ++i) {
        if (XMLAttrName(i) == attrName) {
            value = XMLAttrValue(i);
            return true;
        }
    }
    return false;
}

bool TXML::GetAttr(std::string_view attrName, std::string& value) const
{
    std::u16string_view found;
    if (!FindAttr(attrName, found))
        return false;
    value = XmlTextToAnsi(found);
    return true;
}

bool TXML::GetAttrW(std::string_view attrName, std::u16string& value) const
{
    std::u16string_view found;
    if (!FindAttr(attrName, found))
        return false;
    value.assign(found);
    return true;
}

bool TXML::GetWAttr(std::string_view attrName, std::string& value) const
{
    // Unlike GetAttr, a missing attribute empties value, so an earlier result can't be taken for
    // this one.
    if (GetAttr("w:" + std::string(attrName), value))
        return true;
    value.clear();
    return false;
}

bool TXML::GetWAttrW(std::string_view attrName, std::u16string& value) const
{
    if (GetAttrW("w:" + std::string(attrName), value))
        return true;
    value.clear();
    return false;
}

bool TXML::AttrIs(std::string_view attrName, std::string_view value) const
{
    std::string found;
    return GetAttr(attrName, found) && found == value;
}

bool TXML::WAttrIs(std::string_view attrName, std::string_view value) const
{
    std::string found;
    // An empty attribute never matches here, even against an empty value; AttrIs does accept that
    // match.
    return GetWAttr(attrName, found) && !found.empty() && found == value;
}

int TXML::TextAsInt(int defaultValue) const
{
    std::string digits = XmlTextToAnsi(text);
    std::string_view view = digits;
    // from_chars takes a minus sign but no plus, so a leading plus is removed. The whole text has
    // to be a number that fits an int: "+12" gives 12, while an empty text, " 12", "12px" or
    // 3000000000 gives the default.
    if (!view.empty() && view.front() == '+')
        view.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (view.empty() || ec != std::errc() || end != view.data() + view.size())
        return defaultValue;
    return value;
}

// ---- builders -----------------------------------------------------------------------------------

TXML* TXML::AddChild(std::string_view childName)
{
    // The placeholder answers with itself and gains no child, so a chain begun on a failed lookup
    // changes nothing.
    if (!Exists())
        return this;
    TXML* child = NewXMLNode();
    child->name.assign(childName);
    children_.push_back(child);
    return child;
}

TXML* TXML::AddWChild(std::string_view childName)
{
    return AddChild("w:" + std::string(childName));
}

TXML* TXML::AddChildText(std::string_view childName, std::u16string_view childText)
{
    TXML* child = AddChild(childName);
    if (child->Exists())
        child->text.assign(childText);
    return child;
}

TXML* TXML::AddChildInt(std::string_view childName, int value)
{
    const std::string digits = std::to_string(value);
    return AddChildText(childName, std::u16string(digits.begin(), digits.end()));
}

void TXML::AppendChild(TXML* child)
{
    // From here on the child is freed together with this node, so it must not stand in another
    // child list as well. Null, the node itself and the placeholder are ignored.
    if (Exists() && child && child != this && child->Exists())
        children_.push_back(child);
}

void TXML::AddAttr(std::string_view attrName, std::string_view value)
{
    AddXMLAttr(this, attrName, AnsiToXmlText(value));
}

void TXML::AddAttrW(std::string_view attrName, std::u16string_view value)
{
    AddXMLAttr(this, attrName, value);
}

void TXML::AddAttrInt(std::string_view attrName, uint32_t value)
{
    AddAttr(attrName, std::to_string(value));
}

void TXML::AddWAttr(std::string_view attrName, std::string_view value)
{
    AddAttr("w:" + std::string(attrName), value);
}

void TXML::AddWAttrW(std::string_view attrName, std::u16string_view value)
{
    AddAttrW("w:" + std::string(attrName), value);
}

void TXML::AddWAttrInt(std::string_view attrName, int value)
{
    AddWAttr(attrName, std::to_string(value));
}

void TXML::AddSchemaAttr(std::string_view attrName, std::string_view value)
{
    // Only a value that starts with a slash goes through FormatOpenXmlSchemaUri; others, the empty
    // one included, are passed on as given.
    if (!value.empty() && value.front() == '/')
        AddAttr(attrName, FormatOpenXmlSchemaUri(value));
    else
        AddAttr(attrName, value);
}

void TXML::AddSchemaAttrs(const char* const* names, const char* const* values, int count)
{
    // Both arrays must hold at least count entries; names[i] goes with values[i].
    for (int i = 0; i < count; ++i)
        AddSchemaAttr(names[i], values[i]);
}

} // namespace vel
