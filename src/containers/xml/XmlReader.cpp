#include "containers/xml/XmlReader.h"

#include "containers/xml/Xml.h"
#include "containers/xml/XmlPullReader.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel {

namespace {

constexpr std::string_view kDataCommentPrefix = "vlm:";
// A reference longer than this is not one: the "&" is then kept as a character, so that a stray
// ampersand cannot swallow the markup that follows it.
constexpr size_t kMaxReferenceLength = 32;
// The longest piece of character data one event of the pull reader gives.
constexpr size_t kPullTextPiece = 1 << 16;
// Entities a document declares in its DOCTYPE are expanded within a bound of their own: all the
// replacement text one document gives, nested references included (each reference costs one unit
// besides its text, so that empty entities cannot be multiplied for free), and the nesting of
// references. A reference past either bound is left out, and the reader says so.
constexpr size_t kMaxEntityExpansion = 1 << 20;
constexpr int kMaxEntityNesting = 16;
constexpr size_t kMaxEntityDeclarations = 4096;

thread_local size_t tEntitiesLeftOut = 0;

bool IsBlank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void AppendCodePoint(std::u16string& out, uint32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(char16_t(cp));
    } else {
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    }
}

// A character reference may name any character XML allows outside the control range; a zero,
// a surrogate or a value past U+10FFFF is dropped, so no U+0000 ever enters a text.
bool IsReferableCodePoint(uint32_t cp)
{
    return cp != 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

bool ParseNumber(std::string_view digits, int base, uint32_t& value)
{
    if (digits.empty())
        return false;
    uint64_t v = 0;
    for (const char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * unsigned(base) + unsigned(d);
        if (v > 0x10FFFF)
            return false;
    }
    value = uint32_t(v);
    return true;
}

bool IsNoTrimOdtElement(std::string_view name)
{
    static constexpr std::string_view kKeep[] = { "text:a", "text:h", "text:p", "text:span", "text:bookmark",
        "text:bookmark-start", "text:bookmark-end", "number:text" };
    return std::find(std::begin(kKeep), std::end(kKeep), name) != std::end(kKeep);
}

void TrimSpaces(std::u16string& text)
{
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) {
        text.clear();
        return;
    }
    const size_t last = text.find_last_not_of(u' ');
    text.erase(last + 1);
    text.erase(0, first);
}

class TXmlParser {
public:
    TXmlParser(const uint8_t* begin, const uint8_t* end, const TXmlBlockHandler* onBlock = nullptr)
        : p_(begin)
        , end_(end)
        , start_(begin)
        , onBlock_(onBlock)
        , trimText_(XMLTrimText)
        , odtWhitespace_(XMLOdtWhitespace)
        , mixedContent_(XMLMixedContent)
    {
    }

    TXML* ReadDocument()
    {
        while (p_ < end_) {
            TXML* root = ReadElement(nullptr, 0);
            if (root)
                return root;
        }
        return nullptr;
    }

    // Decodes bytes up to the stop byte (or the end) into `out`; with a limit, stops once `out` holds
    // that many units (never inside a character or a reference).
    void DecodeText(uint8_t stop, std::u16string& out, size_t limit = SIZE_MAX)
    {
        while (p_ < end_ && *p_ != stop && out.size() < limit) {
            const uint8_t c = *p_;
            if (c < 0x20 && c != '\t') {
                ++p_;
            } else if (c >= 0x80) {
                DecodeMultiByte(out);
            } else if (c == '&') {
                DecodeReference(stop, out);
            } else {
                // Plain ASCII runs are copied in one go.
                const uint8_t* run = p_;
                const uint8_t* runEnd = limit == SIZE_MAX || size_t(end_ - p_) <= limit - out.size()
                    ? end_
                    : p_ + (limit - out.size());
                while (p_ < runEnd && *p_ != stop && *p_ >= 0x20 && *p_ < 0x80 && *p_ != '&')
                    ++p_;
                out.append(run, p_);
                if (run == p_) {
                    out.push_back(char16_t(c));
                    ++p_;
                }
            }
        }
    }

private:
    void DecodeMultiByte(std::u16string& out)
    {
        const uint8_t lead = *p_;
        size_t length;
        uint32_t cp;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
        } else {
            out.push_back(u'\uFFFD');
            ++p_;
            return;
        }
        if (size_t(end_ - p_) < length) {
            // A sequence cut off by the end of the input.
            out.push_back(u'\uFFFD');
            p_ = end_;
            return;
        }
        for (size_t i = 1; i < length; ++i) {
            if ((p_[i] & 0xC0) != 0x80) {
                out.push_back(u'\uFFFD');
                ++p_;
                return;
            }
            cp = (cp << 6) | (p_[i] & 0x3F);
        }
        p_ += length;
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        AppendCodePoint(out, cp);
    }

    void DecodeReference(uint8_t stop, std::u16string& out)
    {
        const uint8_t* semi = nullptr;
        const uint8_t* limit = std::min(end_, p_ + 1 + kMaxReferenceLength);
        for (const uint8_t* q = p_ + 1; q < limit; ++q) {
            if (*q == ';') {
                semi = q;
                break;
            }
            if (*q == stop || *q == '<' || *q == '&' || IsBlank(*q))
                break;
        }
        if (!semi) {
            out.push_back(u'&');
            ++p_;
            return;
        }
        const std::string_view ref(reinterpret_cast<const char*>(p_ + 1), size_t(semi - p_ - 1));
        p_ = semi + 1;
        if (ref == "lt")
            out.push_back(u'<');
        else if (ref == "gt")
            out.push_back(u'>');
        else if (ref == "amp")
            out.push_back(u'&');
        else if (ref == "apos")
            out.push_back(u'\'');
        else if (ref == "quot")
            out.push_back(u'"');
        else if (ref.size() > 1 && ref[0] == '#') {
            uint32_t cp = 0;
            const bool hex = ref[1] == 'x' || ref[1] == 'X';
            if (ParseNumber(ref.substr(hex ? 2 : 1), hex ? 16 : 10, cp) && IsReferableCodePoint(cp))
                AppendCodePoint(out, cp);
        } else if (!ExpandEntity(ref, out)) {
            ++tEntitiesLeftOut;
        }
    }

    // An entity the document declared with its text: the text is read in its place, with the rules
    // of character data (references in it expanded in turn). False for a name that was not declared
    // so, an entity whose text holds markup, and a reference past the bounds.
    bool ExpandEntity(std::string_view name, std::u16string& out)
    {
        const auto found = entities_.find(std::string(name));
        if (found == entities_.end())
            return false;
        const std::string& value = found->second;
        if (entityNesting_ >= kMaxEntityNesting || value.size() >= entityBudget_
            || value.find('<') != std::string::npos)
            return false;
        entityBudget_ -= value.size() + 1;
        const uint8_t* const resume = p_;
        const uint8_t* const resumeEnd = end_;
        p_ = reinterpret_cast<const uint8_t*>(value.data());
        end_ = p_ + value.size();
        ++entityNesting_;
        DecodeText(0, out);
        --entityNesting_;
        p_ = resume;
        end_ = resumeEnd;
        return true;
    }

    bool StartsWith(std::string_view marker) const
    {
        return size_t(end_ - p_) >= marker.size() && std::memcmp(p_, marker.data(), marker.size()) == 0;
    }

    void SkipBlanks()
    {
        while (p_ < end_ && IsBlank(*p_))
            ++p_;
    }

    // Skips to and over the ">" that ends a markup declaration, stepping over quoted text.
    void SkipMarkupDeclaration()
    {
        uint8_t quote = 0;
        while (p_ < end_) {
            const uint8_t c = *p_++;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return;
            }
        }
    }

    // Reads a DOCTYPE (p_ stands after "<!DOCTYPE"): of its internal subset the general entities
    // declared with their text are kept, the first declaration of a name counting; everything else
    // is stepped over.
    void ReadDoctype()
    {
        uint8_t quote = 0;
        while (p_ < end_) {
            const uint8_t c = *p_++;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return;
            } else if (c == '[') {
                break;
            }
        }
        while (p_ < end_) {
            if (*p_ == ']') {
                SkipMarkupDeclaration();
                return;
            }
            if (*p_ != '<') {
                ++p_; // blanks and parameter-entity references
            } else if (StartsWith("<!--")) {
                p_ += 4;
                SkipPast("-->");
            } else if (StartsWith("<!ENTITY")) {
                p_ += 8;
                ReadEntityDeclaration();
            } else {
                ++p_;
                SkipMarkupDeclaration();
            }
        }
    }

    // One entity declaration (p_ stands after "<!ENTITY"). A parameter entity or one whose text
    // lies outside the document (SYSTEM, PUBLIC) is not kept: a reference to it is left out.
    void ReadEntityDeclaration()
    {
        SkipBlanks();
        bool parameter = false;
        if (p_ < end_ && *p_ == '%') {
            parameter = true;
            ++p_;
            SkipBlanks();
        }
        const uint8_t* nameStart = p_;
        while (p_ < end_ && !IsBlank(*p_) && *p_ != '>' && *p_ != '"' && *p_ != '\'')
            ++p_;
        const std::string name(reinterpret_cast<const char*>(nameStart), size_t(p_ - nameStart));
        SkipBlanks();
        if (p_ < end_ && (*p_ == '"' || *p_ == '\'')) {
            const uint8_t quote = *p_++;
            const uint8_t* valueStart = p_;
            const void* close = std::memchr(p_, quote, size_t(end_ - p_));
            p_ = close ? static_cast<const uint8_t*>(close) : end_;
            const std::string value(reinterpret_cast<const char*>(valueStart), size_t(p_ - valueStart));
            if (p_ < end_)
                ++p_;
            if (!parameter && !name.empty() && entities_.size() < kMaxEntityDeclarations)
                entities_.emplace(name, value);
        }
        SkipMarkupDeclaration();
    }

    void SkipPast(std::string_view marker)
    {
        const std::string_view rest(reinterpret_cast<const char*>(p_), size_t(end_ - p_));
        const size_t at = rest.find(marker);
        p_ = at == std::string_view::npos ? end_ : p_ + at + marker.size();
    }

    void SkipPastByte(uint8_t c)
    {
        const void* found = std::memchr(p_, c, size_t(end_ - p_));
        p_ = found ? static_cast<const uint8_t*>(found) + 1 : end_;
    }

    // Skips a declaration, processing instruction or DOCTYPE up to its matching ">", so that an
    // internal DOCTYPE subset is skipped whole.
    void SkipDeclaration()
    {
        int level = 1;
        while (p_ < end_ && level > 0) {
            if (*p_ == '<')
                ++level;
            else if (*p_ == '>')
                --level;
            ++p_;
        }
    }

    // Skips the rest of a start tag; true when it closed the element ("/>").
    bool SkipStartTag()
    {
        uint8_t quote = 0;
        uint8_t previous = 0;
        while (p_ < end_) {
            const uint8_t c = *p_++;
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                return previous == '/';
            }
            previous = c;
        }
        return true;
    }

    // Skips a whole element (its start tag has been entered) without building nodes, so nesting past
    // the depth limit costs neither stack nor memory.
    void SkipElement()
    {
        if (SkipStartTag())
            return;
        int level = 1;
        while (p_ < end_ && level > 0) {
            SkipPastByte('<');
            if (p_ >= end_)
                break;
            if (*p_ == '/') {
                --level;
                SkipPastByte('>');
            } else if (end_ - p_ >= 3 && std::memcmp(p_, "!--", 3) == 0) {
                SkipPast("-->");
            } else if (end_ - p_ >= 8 && std::memcmp(p_, "![CDATA[", 8) == 0) {
                SkipPast("]]>");
            } else if (*p_ == '!' || *p_ == '?') {
                SkipDeclaration();
            } else if (!SkipStartTag()) {
                ++level;
            }
        }
    }

    // Reads the name of the tag whose "<" has just been passed.
    std::string_view ReadTagName()
    {
        const uint8_t* nameStart = p_;
        while (p_ < end_ && !IsBlank(*p_) && *p_ != '/' && *p_ != '>')
            ++p_;
        return { reinterpret_cast<const char*>(nameStart), size_t(p_ - nameStart) };
    }

    static bool IsNoElement(std::string_view tagName)
    {
        return tagName.empty() || tagName[0] == '!' || tagName[0] == '?';
    }

    // Steps over a tag that is no element (a comment, CDATA section, declaration, instruction or a
    // tag without a name); true for a data comment to be made a node of (`wanted`: it has an element
    // to join), whose name and text are given.
    bool StepOverNoElement(
        std::string_view tagName, bool wanted, std::string_view& name, std::u16string& text)
    {
        const uint8_t* nameStart = reinterpret_cast<const uint8_t*>(tagName.data());
        if (tagName.starts_with("!--")) {
            p_ = nameStart + 3;
            return ReadDataComment(wanted, name, text);
        }
        if (tagName.starts_with("![CDATA[")) {
            p_ = nameStart + 8;
            SkipPast("]]>");
        } else if (tagName == "!DOCTYPE") {
            p_ = nameStart + 8;
            ReadDoctype();
        } else {
            p_ = nameStart;
            SkipDeclaration();
        }
        return false;
    }

    // Steps over a comment (p_ stands just after "<!--"; an unterminated one runs to the end of the
    // input); true when it is a data comment a node will be made of (`wanted`: it has a parent).
    bool ReadDataComment(bool wanted, std::string_view& name, std::u16string& text)
    {
        const std::string_view rest(reinterpret_cast<const char*>(p_), size_t(end_ - p_));
        const size_t close = rest.find("-->");
        if (close == std::string_view::npos) {
            p_ = end_;
            return false;
        }
        p_ += close + 3;
        if (!wanted)
            return false; // a data comment before the root has nothing to join
        std::string_view body = rest.substr(0, close);
        if (body.size() < 2 || body.substr(1, kDataCommentPrefix.size()) != kDataCommentPrefix)
            return false;
        body = body.substr(1, body.size() - 2);
        const size_t eq = body.find('=');
        if (eq == std::string_view::npos)
            return false;
        name = body.substr(0, eq);
        const std::string_view value = body.substr(eq + 1);
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(value.data()), value.size());
        if (IsValidUtf8(bytes)) {
            AppendDecodedXmlText(bytes, text);
        } else {
            // Older files kept these values in the ANSI code page.
            const std::string utf8 = Utf16ToUtf8(CodePageToUtf16(value, kXmlAnsiCodePage));
            AppendDecodedXmlText({ reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size() }, text);
        }
        return true;
    }

    void ReadAttributes(TXML* node)
    {
        for (;;) {
            while (p_ < end_ && IsBlank(*p_))
                ++p_;
            if (p_ >= end_)
                return;
            if (*p_ == '/') {
                SkipPastByte('>');
                emptyElement_ = true;
                return;
            }
            if (*p_ == '>') {
                ++p_;
                return;
            }
            const uint8_t* nameStart = p_;
            while (p_ < end_ && !IsBlank(*p_) && *p_ != '/' && *p_ != '=' && *p_ != '>')
                ++p_;
            const std::string_view attrName(reinterpret_cast<const char*>(nameStart), size_t(p_ - nameStart));
            while (p_ < end_ && (IsBlank(*p_) || *p_ == '='))
                ++p_;
            if (p_ >= end_ || (*p_ != '"' && *p_ != '\''))
                continue; // a name without a quoted value is dropped
            const uint8_t quote = *p_++;
            scratch_.clear();
            DecodeText(quote, scratch_);
            if (p_ < end_)
                ++p_;
            if (attrName.empty())
                continue;
            if (!odtWhitespace_ && attrName == "xml:space")
                node->space = scratch_ == u"default" ? 0 : 1;
            AddXMLAttr(node, attrName, scratch_);
        }
    }

    void ReadCharacterData(TXML* node)
    {
        scratch_.clear();
        DecodeText('<', scratch_);
        const bool trim = odtWhitespace_ ? !IsNoTrimOdtElement(node->name) : (trimText_ && node->space == 0);
        TXML* receiver = node;
        if (mixedContent_) {
            if (trim)
                TrimSpaces(scratch_);
            if (scratch_.empty())
                return;
            receiver = node->AddChild(kXmlContentNodeName);
        }
        receiver->text.append(scratch_);
        if (trim)
            TrimSpaces(receiver->text);
    }

    // One element: skips to the next "<" and reads what stands there. Returns the element, or null
    // for a comment, declaration or anything else that is not one.
    TXML* ReadElement(TXML* parent, int depth)
    {
        SkipPastByte('<');
        if (p_ >= end_)
            return nullptr;
        const std::string_view tagName = ReadTagName();
        if (IsNoElement(tagName)) {
            std::string_view name;
            std::u16string text;
            if (StepOverNoElement(tagName, parent != nullptr, name, text))
                parent->AddChild(name)->text = std::move(text);
            return nullptr;
        }
        if (depth >= kXmlMaxDepth) {
            SkipElement();
            skippedDeep_ = true;
            return nullptr;
        }
        TXML* node = NewXMLNode();
        if (depth == 0)
            root_ = node;
        node->name.assign(tagName);
        node->space = parent ? parent->space : 0;
        emptyElement_ = false;
        ReadAttributes(node);
        if (emptyElement_) {
            emptyElement_ = false;
            return node;
        }
        while (p_ < end_) {
            if (*p_ == '<') {
                if (end_ - p_ >= 2 && p_[1] == '/') {
                    // The end tag's name is not compared: it closes whatever element is open.
                    SkipPastByte('>');
                    return node;
                }
                if (onBlock_ && depth == 1) {
                    ReadBlock(node);
                } else if (TXML* child = ReadElement(node, depth + 1)) {
                    node->AppendChild(child);
                }
            } else {
                ReadCharacterData(node);
            }
        }
        return node;
    }

    // One element below a container while streaming: read, handed over, then kept or freed.
    void ReadBlock(TXML* container)
    {
        const int attrMark = XMLAttrCount();
        TXML* block = ReadElement(container, 2);
        if (!block)
            return;
        if ((*onBlock_)(root_, container, block, size_t(p_ - start_))) {
            container->AppendChild(block);
            return;
        }
        // The pools shrink back only when every attribute past the mark was the block's: the
        // handler may have parsed other documents meanwhile, whose attributes stay.
        int64_t owned = 0;
        walk_.assign(1, block);
        while (!walk_.empty()) {
            const TXML* at = walk_.back();
            walk_.pop_back();
            if (at->firstAttr >= attrMark)
                owned += at->lastAttr - at->firstAttr + 1;
            for (const TXML* child : at->Children())
                walk_.push_back(child);
        }
        const bool truncate = owned == int64_t(XMLAttrCount()) - attrMark;
        FreeXMLTree(block);
        if (truncate)
            TruncateXMLAttrs(attrMark);
    }

public:
    bool SkippedDeep() const { return skippedDeep_; }

    // --- Pull mode (TXmlPullReader): the same reading as events, with an explicit stack of the open
    // elements instead of recursion, so that nesting costs no stack however deep it goes.

    TXmlEvent PullNext(bool trimRuns = true)
    {
        if (pendingEnd_) {
            pendingEnd_ = false;
            --reportedDepth_;
            return TXmlEvent::End;
        }
        for (;;) {
            if (p_ >= end_) {
                // Elements left open by the end of the input end there.
                while (!open_.empty()) {
                    const bool reported = open_.back().Reported;
                    open_.pop_back();
                    if (reported) {
                        --reportedDepth_;
                        return TXmlEvent::End;
                    }
                }
                return TXmlEvent::Done;
            }
            if (rootSeen_ && open_.empty()) {
                p_ = end_; // content after the root is not read
                return TXmlEvent::Done;
            }
            if (*p_ != '<') {
                if (open_.empty()) {
                    const void* next = std::memchr(p_, '<', size_t(end_ - p_));
                    p_ = next ? static_cast<const uint8_t*>(next) : end_;
                    continue;
                }
                // A long run comes in pieces, so that its text never stands twice at full length; a
                // trimmed run loses its leading blanks in its first piece and its trailing ones in
                // its last.
                // Blanks at the end of a piece are held back until the run shows whether text follows.
                const bool trim = trimRuns && open_.back().Trim;
                if (!inRun_) {
                    runShown_ = false;
                    heldBlanks_ = 0;
                }
                text_.assign(trim && runShown_ ? heldBlanks_ : 0, u' ');
                heldBlanks_ = 0;
                DecodeText('<', text_, text_.size() + kPullTextPiece);
                inRun_ = p_ < end_ && *p_ != '<';
                if (trim) {
                    if (!runShown_)
                        text_.erase(0, std::min(text_.find_first_not_of(u' '), text_.size()));
                    const size_t last = text_.find_last_not_of(u' ');
                    const size_t trailing
                        = last == std::u16string::npos ? text_.size() : text_.size() - last - 1;
                    if (inRun_)
                        heldBlanks_ = trailing;
                    text_.erase(text_.size() - trailing);
                }
                if (text_.empty())
                    continue;
                runShown_ = true;
                return TXmlEvent::Text;
            }
            inRun_ = false;
            if (end_ - p_ >= 2 && p_[1] == '/') {
                // The end tag's name is not compared: it closes whatever element is open.
                SkipPastByte('>');
                if (open_.empty())
                    continue;
                const bool reported = open_.back().Reported;
                open_.pop_back();
                if (reported) {
                    --reportedDepth_;
                    return TXmlEvent::End;
                }
                continue;
            }
            ++p_;
            const std::string_view tagName = ReadTagName();
            if (IsNoElement(tagName)) {
                std::string_view name;
                std::u16string text;
                if (StepOverNoElement(tagName, !open_.empty(), name, text)) {
                    pulled_ = NewXMLNode();
                    pulled_->name.assign(name);
                    pulled_->text = std::move(text);
                    pendingEnd_ = true;
                    ++reportedDepth_;
                    return TXmlEvent::Start;
                }
                continue;
            }
            const uint8_t parentSpace = open_.empty() ? 0 : open_.back().Space;
            if (open_.size() >= size_t(kXmlMaxDepth)) {
                // Too deep to be reported: its content joins the deepest element that is.
                flattened_ = true;
                if (!SkipStartTag())
                    open_.push_back({ false, TrimsIn(tagName, parentSpace), parentSpace });
                continue;
            }
            TXML* node = NewXMLNode();
            node->name.assign(tagName);
            node->space = parentSpace;
            emptyElement_ = false;
            ReadAttributes(node);
            rootSeen_ = true;
            pulled_ = node;
            ++reportedDepth_;
            if (emptyElement_) {
                emptyElement_ = false;
                pendingEnd_ = true;
            } else {
                open_.push_back({ true, TrimsIn(node->name, node->space), node->space });
            }
            return TXmlEvent::Start;
        }
    }

    TXML* Pulled() const { return pulled_; }
    const std::u16string& PulledText() const { return text_; }

    void PullContent(TXML* element)
    {
        const int base = reportedDepth_ - 1;
        chain_.assign(1, element);
        while (reportedDepth_ > base) {
            switch (PullNext(mixedContent_)) {
            case TXmlEvent::Start:
                chain_.back()->AppendChild(pulled_);
                chain_.push_back(pulled_);
                break;
            case TXmlEvent::Text:
                if (mixedContent_) {
                    chain_.back()->AddChild(kXmlContentNodeName)->text = text_;
                } else {
                    TXML* receiver = chain_.back();
                    receiver->text.append(text_);
                    if (!open_.empty() && open_.back().Trim)
                        TrimSpaces(receiver->text);
                }
                break;
            case TXmlEvent::End:
                chain_.pop_back();
                break;
            case TXmlEvent::Done:
                chain_.clear();
                return;
            }
        }
        chain_.clear();
    }

    // Skips without making nodes: the skipped elements add nothing to the pools.
    void PullSkipTo(int depth)
    {
        inRun_ = false;
        if (reportedDepth_ > depth && pendingEnd_) {
            pendingEnd_ = false;
            --reportedDepth_;
        }
        while (reportedDepth_ > depth) {
            SkipPastByte('<');
            if (p_ >= end_) {
                while (!open_.empty() && reportedDepth_ > depth) {
                    reportedDepth_ -= open_.back().Reported ? 1 : 0;
                    open_.pop_back();
                }
                return;
            }
            if (*p_ == '/') {
                SkipPastByte('>');
                if (!open_.empty()) {
                    reportedDepth_ -= open_.back().Reported ? 1 : 0;
                    open_.pop_back();
                }
            } else if (end_ - p_ >= 3 && std::memcmp(p_, "!--", 3) == 0) {
                SkipPast("-->");
            } else if (end_ - p_ >= 8 && std::memcmp(p_, "![CDATA[", 8) == 0) {
                SkipPast("]]>");
            } else if (*p_ == '!' || *p_ == '?' || IsBlank(*p_) || *p_ == '>') {
                SkipDeclaration();
            } else {
                const uint8_t space = open_.empty() ? 0 : open_.back().Space;
                if (!SkipStartTag())
                    open_.push_back({ false, false, space });
            }
        }
    }

    int PullDepth() const { return reportedDepth_; }
    size_t PullPosition() const { return size_t(p_ - start_); }
    bool Flattened() const { return flattened_; }

private:
    bool TrimsIn(std::string_view elementName, uint8_t space) const
    {
        return odtWhitespace_ ? !IsNoTrimOdtElement(elementName) : (trimText_ && space == 0);
    }

    struct TOpenElement {
        bool Reported;
        bool Trim;
        uint8_t Space;
    };
    std::vector<TOpenElement> open_;
    std::vector<TXML*> chain_;
    std::u16string text_;
    TXML* pulled_ = nullptr;
    int reportedDepth_ = 0;
    bool pendingEnd_ = false;
    bool inRun_ = false; // the last text event was a piece of a run that goes on
    bool runShown_ = false; // the run being read has given text
    size_t heldBlanks_ = 0;
    bool rootSeen_ = false;
    bool flattened_ = false;

private:
    TXML* root_ = nullptr; // the document's root, for the block handler
    std::vector<const TXML*> walk_;
    const uint8_t* p_;
    const uint8_t* end_;
    const uint8_t* start_;
    const TXmlBlockHandler* onBlock_;
    bool trimText_;
    bool odtWhitespace_;
    bool mixedContent_;
    std::u16string scratch_;
    bool emptyElement_ = false;
    bool skippedDeep_ = false;
    std::unordered_map<std::string, std::string> entities_;
    size_t entityBudget_ = kMaxEntityExpansion;
    int entityNesting_ = 0;
};

// The input ends at its first zero byte.
const uint8_t* EndOfText(std::span<const uint8_t> bytes)
{
    if (const void* nul = std::memchr(bytes.data(), 0, bytes.size()))
        return static_cast<const uint8_t*>(nul);
    return bytes.data() + bytes.size();
}

} // namespace

void AppendDecodedXmlText(std::span<const uint8_t> bytes, std::u16string& out)
{
    TXmlParser parser(bytes.data(), EndOfText(bytes));
    parser.DecodeText(0, out);
}

size_t XmlEntitiesLeftOut()
{
    return tEntitiesLeftOut;
}

void ResetXmlEntitiesLeftOut()
{
    tEntitiesLeftOut = 0;
}

TXML* ParseXML(std::span<const uint8_t> bytes, bool* skippedDeep)
{
    if (skippedDeep)
        *skippedDeep = false;
    if (bytes.empty())
        return nullptr;
    TXmlParser parser(bytes.data(), EndOfText(bytes));
    TXML* root = parser.ReadDocument();
    if (skippedDeep)
        *skippedDeep = parser.SkippedDeep();
    return root;
}

TXML* ParseXMLBlocks(std::span<const uint8_t> bytes, const TXmlBlockHandler& onBlock, bool* skippedDeep)
{
    if (skippedDeep)
        *skippedDeep = false;
    if (bytes.empty())
        return nullptr;
    TXmlParser parser(bytes.data(), EndOfText(bytes), &onBlock);
    TXML* root = parser.ReadDocument();
    if (skippedDeep)
        *skippedDeep = parser.SkippedDeep();
    return root;
}

TXML* ParseXML(const char* zeroTerminated)
{
    if (!zeroTerminated)
        return nullptr;
    return ParseXML({ reinterpret_cast<const uint8_t*>(zeroTerminated), std::strlen(zeroTerminated) });
}

size_t CountXmlStartTags(std::span<const uint8_t> bytes)
{
    size_t count = 0;
    const uint8_t* p = bytes.data();
    const uint8_t* const end = p + bytes.size();
    while (p < end) {
        const void* found = std::memchr(p, '<', size_t(end - p));
        if (!found)
            break;
        p = static_cast<const uint8_t*>(found) + 1;
        if (p < end && *p != '/' && *p != '!' && *p != '?')
            ++count;
    }
    return count;
}

namespace {

// The position just past `marker` at or after `from`, or `end` when it does not occur.
const uint8_t* PastMarker(const uint8_t* from, const uint8_t* end, std::string_view marker)
{
    const std::string_view rest(reinterpret_cast<const char*>(from), size_t(end - from));
    const size_t at = rest.find(marker);
    return at == std::string_view::npos ? end : from + at + marker.size();
}

bool IsXmlNameEnd(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

} // namespace

TXmlBlocksShape MeasureXmlBlocks(
    std::span<const uint8_t> bytes, const std::function<bool(std::string_view localName)>& counted)
{
    TXmlBlocksShape shape;
    const uint8_t* p = bytes.data();
    const uint8_t* const end = EndOfText(bytes);
    int64_t depth = 0;
    uint64_t block = 0;
    const auto blockEnded = [&] { shape.LargestBlockElements = std::max(shape.LargestBlockElements, block); };
    while (p < end) {
        const auto* lt = static_cast<const uint8_t*>(std::memchr(p, '<', size_t(end - p)));
        if (!lt) {
            shape.TextBytes += uint64_t(end - p);
            break;
        }
        shape.TextBytes += uint64_t(lt - p);
        p = lt + 1;
        const std::string_view rest(reinterpret_cast<const char*>(p), size_t(end - p));
        if (rest.starts_with("!--")) {
            p = PastMarker(p, end, "-->");
        } else if (rest.starts_with("![CDATA[")) {
            const uint8_t* close = PastMarker(p, end, "]]>");
            const uint8_t* inner = p + std::string_view("![CDATA[").size();
            shape.TextBytes += uint64_t(std::max<ptrdiff_t>(0, close - inner - 3));
            p = close;
        } else if (rest.starts_with("?")) {
            p = PastMarker(p, end, "?>");
        } else if (rest.starts_with("!")) {
            // A declaration; a document type's internal subset may hold '>' of its own.
            const uint8_t* close = PastMarker(p, end, ">");
            const uint8_t* subset = PastMarker(p, close, "[");
            p = subset < close ? PastMarker(PastMarker(subset, end, "]"), end, ">") : close;
        } else if (rest.starts_with("/")) {
            p = PastMarker(p, end, ">");
            if (depth == 3)
                blockEnded();
            depth = std::max<int64_t>(0, depth - 1);
        } else {
            const uint8_t* name = p;
            while (p < end && !IsXmlNameEnd(*p))
                ++p;
            std::string_view local(reinterpret_cast<const char*>(name), size_t(p - name));
            if (const size_t colon = local.rfind(':'); colon != std::string_view::npos)
                local.remove_prefix(colon + 1);
            // The attributes: a quoted value may hold '>' and '/'.
            bool empty = false;
            while (p < end && *p != '>') {
                if (*p == '"' || *p == '\'') {
                    const auto* quote
                        = static_cast<const uint8_t*>(std::memchr(p + 1, *p, size_t(end - p - 1)));
                    p = quote ? quote + 1 : end;
                    continue;
                }
                empty = *p == '/';
                ++p;
            }
            if (p < end)
                ++p;
            ++shape.Elements;
            if (counted && counted(local))
                ++shape.CountedElements;
            const int64_t level = depth + 1;
            if (level == 3)
                block = 1;
            else if (level > 3)
                ++block;
            if (!empty)
                depth = level;
            else if (level == 3)
                blockEnded();
        }
    }
    // A block cut off by the end of the text is held as far as it goes.
    if (depth >= 3)
        blockEnded();
    return shape;
}

struct TXmlPullReader::TImpl {
    explicit TImpl(const uint8_t* begin, const uint8_t* end)
        : Parser(begin, end)
    {
    }
    TXmlParser Parser;
};

TXmlPullReader::TXmlPullReader(std::span<const uint8_t> bytes)
    : impl_(std::make_unique<TImpl>(bytes.data(), EndOfText(bytes)))
{
}

TXmlPullReader::~TXmlPullReader() = default;

TXmlEvent TXmlPullReader::Next()
{
    return impl_->Parser.PullNext();
}

TXML* TXmlPullReader::Element() const
{
    return impl_->Parser.Pulled();
}

const std::u16string& TXmlPullReader::Text() const
{
    return impl_->Parser.PulledText();
}

void TXmlPullReader::ReadContent(TXML* element)
{
    impl_->Parser.PullContent(element);
}

void TXmlPullReader::SkipTo(int depth)
{
    impl_->Parser.PullSkipTo(depth);
}

int TXmlPullReader::Depth() const
{
    return impl_->Parser.PullDepth();
}

size_t TXmlPullReader::Position() const
{
    return impl_->Parser.PullPosition();
}

bool TXmlPullReader::Flattened() const
{
    return impl_->Parser.Flattened();
}

} // namespace vel
