#include "formats/import/html/HtmlTree.h"

#include "formats/import/html/HtmlEntities.h"

#include "platform/TextConv.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace vel {

namespace {

constexpr std::array<std::string_view, kHtmlKnownTagCount> kTagNames = { "a", "abbr", "acronym", "address",
    "applet", "area", "article", "aside", "audio", "b", "base", "basefont", "bdi", "bdo", "big", "blockquote",
    "body", "br", "button", "canvas", "caption", "center", "cite", "code", "col", "colgroup", "data",
    "datalist", "dd", "del", "details", "dfn", "dialog", "dir", "div", "dl", "dt", "em", "embed", "fieldset",
    "figcaption", "figure", "font", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6",
    "h7", "h8", "h9", "head", "header", "hr", "html", "i", "iframe", "img", "input", "ins", "kbd", "label",
    "legend", "li", "link", "main", "map", "mark", "meta", "meter", "nav", "noframes", "noscript", "object",
    "ol", "optgroup", "option", "output", "p", "param", "picture", "pre", "progress", "q", "rp", "rt", "ruby",
    "s", "samp", "script", "section", "select", "small", "source", "span", "strike", "strong", "style", "sub",
    "summary", "sup", "svg", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "time",
    "title", "tr", "track", "tt", "u", "ul", "var", "video", "wbr" };

constexpr bool TagNamesSorted()
{
    for (size_t i = 1; i < kTagNames.size(); ++i)
        if (!(kTagNames[i - 1] < kTagNames[i]))
            return false;
    return true;
}
static_assert(TagNamesSorted());

// Beyond this many names of its own a paste gives every further name one id shared by all of them,
// which is no known tag.
constexpr size_t kMaxAddedTags = 100000;

bool InList(int32_t tag, std::initializer_list<int32_t> list)
{
    return std::find(list.begin(), list.end(), tag) != list.end();
}

bool IsHeadingRange(int32_t tag)
{
    return tag >= htH1 && tag <= htH9;
}

// Elements that end an open "p".
bool EndsParagraph(int32_t tag)
{
    return IsHeadingRange(tag)
        || InList(tag,
            { htAddress, htArticle, htAside, htBlockquote, htDetails, htDiv, htDl, htFieldset, htFigcaption,
                htFigure, htFooter, htForm, htHeader, htHr, htMain, htNav, htOl, htP, htPre, htSection,
                htTable, htUl });
}

// Whether element E, opened inside P, ends P (HTML's omitted end tags).
bool ClosesParent(int32_t parent, int32_t tag)
{
    switch (parent) {
    case htDd:
    case htDt:
        return tag == htDd || tag == htDt;
    case htLi:
        return tag == htLi;
    case htTr:
        return tag == htTr;
    case htOption:
        return tag == htOption || tag == htOptgroup;
    case htP:
        return EndsParagraph(tag);
    case htTbody:
        return tag == htTbody || tag == htTfoot;
    case htTd:
    case htTh:
        return tag == htTd || tag == htTh || tag == htTr;
    case htThead:
        return tag == htTbody || tag == htTfoot;
    default:
        return false;
    }
}

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiAlnum(char16_t c)
{
    return IsAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

bool IsBlankOrControl(char16_t c)
{
    return c >= 1 && c <= 0x20;
}

char LowerAscii(char16_t c)
{
    return char(c >= u'A' && c <= u'Z' ? c + 32 : c);
}

// The tokenizer's states.
enum TState { sText, sTagName, sEndTagName, sInTag, sValue, sComment, sDeclaration };

// The page as the tokenizer reads it: UTF-8 pieces decoded one at a time into a window of UTF-16
// units, so that neither the whole page nor its UTF-16 form is held while it is converted.
class THtmlInput {
public:
    THtmlInput(std::string_view utf8, size_t pieceBytes);

    // The unit at absolute index i, or 0 past the end.
    char16_t At(size_t i)
    {
        if (i - base_ < window_.size())
            return window_[i - base_];
        return Load(i) ? window_[i - base_] : char16_t(0);
    }
    bool Has(size_t i) { return i - base_ < window_.size() || Load(i); }
    // The units before i are not read again.
    void Consumed(size_t i);

private:
    bool Load(size_t i);

    std::deque<std::string> pieces_;
    std::u16string window_;
    size_t base_ = 0; // absolute index of window_[0]
};

THtmlInput::THtmlInput(std::string_view utf8, size_t pieceBytes)
{
    // Pieces end where the three bytes before the cut are ASCII, so no sequence spans two pieces and
    // each decodes as it would within the whole.
    const size_t piece = std::max<size_t>(pieceBytes, 4);
    size_t at = 0;
    while (at < utf8.size()) {
        size_t end = std::min(utf8.size(), at + piece);
        if (end < utf8.size()) {
            size_t cut = end;
            while (cut > at + 3
                && (static_cast<unsigned char>(utf8[cut - 1]) >= 0x80
                    || static_cast<unsigned char>(utf8[cut - 2]) >= 0x80
                    || static_cast<unsigned char>(utf8[cut - 3]) >= 0x80))
                --cut;
            if (cut > at + 3)
                end = cut;
            else
                end = utf8.size(); // no safe cut: the rest is one piece
        }
        pieces_.emplace_back(utf8.substr(at, end - at));
        at = end;
    }
}

bool THtmlInput::Load(size_t i)
{
    while (i - base_ >= window_.size() && !pieces_.empty()) {
        window_ += Utf8ToUtf16(pieces_.front());
        pieces_.pop_front();
    }
    return i - base_ < window_.size();
}

void THtmlInput::Consumed(size_t i)
{
    const size_t drop = std::min(i - base_, window_.size());
    if (drop < 65536 || drop < window_.size() / 2)
        return;
    window_.erase(0, drop);
    base_ += drop;
}

class THtmlTokenizer {
public:
    THtmlTokenizer(THtmlTagTable& tags, TXML* root, std::string_view utf8, size_t pieceBytes)
        : tags_(tags)
        , in_(utf8, pieceBytes)
        , current_(root)
    {
        path_.push_back(root);
        text_.reserve(8192);
        value_.reserve(512);
    }

    // Reads about `units` more units of the page; false once the page is read to its end.
    bool Step(size_t units);
    bool Ended() const { return ended_; }
    // Whether the tokenizer may still add to the element or below it.
    bool IsOpen(const TXML* element) const
    {
        return std::find(path_.rbegin(), path_.rend(), element) != path_.rend();
    }

private:
    char16_t At(size_t i) { return in_.At(i); }

    void AddTextChar(char16_t c);
    void FlushText();
    void OpenElement(char16_t firstLetter);
    void FinishAttribute();
    void EndStartTag();
    void CloseEmptyElement();
    void CloseImplied(TXML* element);
    void EndTag();
    void Finish();
    // Makes an element of the open path current (the path above it is closed).
    void MakeCurrent(TXML* element);
    bool ValueQuoted() const { return !value_.empty() && (value_[0] == u'"' || value_[0] == u'\''); }

    THtmlTagTable& tags_;
    THtmlInput in_;
    size_t pos_ = 0;
    bool ended_ = false;
    TState state_ = sText;
    TXML* current_;
    // The current element and the elements that hold it, outermost first: the part of the tree
    // still being read.
    std::vector<TXML*> path_;
    TXML* open_ = nullptr; // the element whose start tag is being read
    bool detached_ = false; // open_ lies too deep and is not in the tree
    std::string attrName_;
    std::u16string value_;
    std::string endName_;
    TXML* textNode_ = nullptr; // the node the text buffer belongs to
    std::u16string text_;
};

void THtmlTokenizer::MakeCurrent(TXML* element)
{
    current_ = element;
    while (path_.size() > 1 && path_.back() != element)
        path_.pop_back();
}

void THtmlTokenizer::AddTextChar(char16_t c)
{
    const int count = current_->Count();
    if (count == 0 || !IsHtmlText(current_->Item(count - 1))) {
        TXML* node = NewXMLNode();
        node->tag = uint32_t(kHtmlTextTag);
        node->user = current_;
        current_->AppendChild(node);
    }
    TXML* last = current_->Item(current_->Count() - 1);
    if (last != textNode_) {
        FlushText();
        textNode_ = last;
    }
    text_ += c;
}

void THtmlTokenizer::FlushText()
{
    if (textNode_)
        textNode_->text += text_;
    text_.clear();
}

void THtmlTokenizer::OpenElement(char16_t firstLetter)
{
    TXML* node = NewXMLNode();
    node->name.assign(1, char(firstLetter));
    node->tag = uint32_t(kHtmlTextTag - 1); // no tag until the name is complete
    const size_t depth = path_.size();
    detached_ = depth > size_t(kHtmlMaxDepth);
    if (!detached_) {
        node->user = current_;
        current_->AppendChild(node);
        path_.push_back(node);
        current_ = node;
    }
    open_ = node;
    attrName_.clear();
}

void THtmlTokenizer::FinishAttribute()
{
    // Values in double quotes lose them; single quotes are taken the same way, as every browser does.
    size_t begin = 0, end = value_.size();
    if (end > 0 && (value_[0] == u'"' || value_[0] == u'\'')) {
        begin = 1;
        if (end > 1 && value_[end - 1] == value_[0])
            --end;
    }
    // The value is taken over rather than copied: it may be a "data:" picture of a hundred megabytes,
    // and the buffer keeps no room that size once its attribute is done.
    value_.erase(end);
    value_.erase(0, begin);
    std::u16string value = std::move(value_);
    value_.clear();
    value_.reserve(512);
    HtmlDecodeEntities(value);
    if (!attrName_.empty() && open_)
        open_->AddAttrW(attrName_, value);
    attrName_.clear();
}

void THtmlTokenizer::CloseImplied(TXML* element)
{
    TXML* parent = HtmlParentOf(element);
    const int32_t tag = HtmlTagOf(element);
    while (parent && ClosesParent(HtmlTagOf(parent), tag)) {
        element->user = parent->user;
        parent = HtmlParentOf(element);
    }
}

void THtmlTokenizer::EndStartTag()
{
    TXML* element = open_;
    open_ = nullptr;
    if (!element)
        return;
    element->tag = uint32_t(tags_.Id(element->name));
    if (detached_) {
        // Too deep to be made: the element's content goes to the element that holds it.
        FreeXMLTree(element);
        detached_ = false;
        return;
    }
    CloseImplied(element);
    // A picture counts as content for the white-space rules but writes no text.
    if (HtmlTagOf(element) == htImg)
        element->text.assign(1, u'\0');
    if (IsHtmlVoidTag(HtmlTagOf(element)))
        MakeCurrent(HtmlParentOf(element));
}

void THtmlTokenizer::CloseEmptyElement()
{
    TXML* element = open_;
    const bool detached = detached_;
    EndStartTag();
    if (element && !detached && current_ == element)
        MakeCurrent(HtmlParentOf(element));
}

void THtmlTokenizer::EndTag()
{
    const int32_t id = tags_.Id(endName_);
    for (TXML* e = current_; e; e = HtmlParentOf(e)) {
        if (HtmlTagOf(e) == id) {
            MakeCurrent(HtmlParentOf(e));
            return;
        }
    }
    // An end tag without an open element of its name is ignored.
}

bool THtmlTokenizer::Step(size_t units)
{
    if (ended_)
        return false;
    const size_t stop = pos_ + units;
    size_t i = pos_;
    for (; i < stop; ++i) {
        if (!in_.Has(i)) {
            Finish();
            return false;
        }
        const char16_t c = At(i);
        switch (state_) {
        case sText:
            if (IsBlankOrControl(c)) {
                if (c == u'\r' && At(i + 1) == u'\n')
                    break; // the LF gives the line break
                // Other control characters are no white space in HTML, and no text either.
                if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f')
                    break;
                AddTextChar(c == u'\n' || c == u'\r' ? u'\r' : u' ');
            } else if (c == u'<') {
                const char16_t next = At(i + 1);
                if (next == u'!') {
                    if (At(i + 2) == u'-' && At(i + 3) == u'-') {
                        state_ = sComment;
                        i += 3;
                    } else {
                        state_ = sDeclaration;
                        ++i;
                    }
                } else if (next == u'?') {
                    // A processing instruction ("<?xml ...?>") is skipped like a declaration.
                    state_ = sDeclaration;
                    ++i;
                } else if (IsAsciiLetter(next)) {
                    OpenElement(next);
                    state_ = sTagName;
                    ++i;
                } else if (next == u'/' && IsAsciiLetter(At(i + 2))) {
                    endName_.clear();
                    state_ = sEndTagName;
                    ++i;
                } else {
                    AddTextChar(c);
                }
            } else {
                AddTextChar(c);
            }
            break;

        case sTagName:
            if (IsBlankOrControl(c)) {
                state_ = sInTag;
                attrName_.clear();
            } else if (c == u'/' && At(i + 1) == u'>') {
                CloseEmptyElement();
                state_ = sText;
                ++i;
            } else if (c == u'>') {
                EndStartTag();
                state_ = sText;
            } else if (IsAsciiAlnum(c) && open_) {
                open_->name += char(c);
            }
            break;

        case sEndTagName:
            if (c == u'>') {
                EndTag();
                state_ = sText;
            } else if (IsAsciiAlnum(c)) {
                endName_ += char(c);
            }
            break;

        case sInTag:
            if (IsBlankOrControl(c)) {
                // A name without a value followed by another attribute ends there (`<td nowrap
                // colspan=2>`); a blank before "=" does not.
                if (!attrName_.empty()) {
                    size_t k = i + 1;
                    while (IsBlankOrControl(At(k)))
                        ++k;
                    if (At(k) != u'=')
                        FinishAttribute();
                }
            } else if (c == u'-') {
                attrName_ += '-';
            } else if (c == u'/') {
                if (At(i + 1) == u'>') {
                    if (!attrName_.empty())
                        FinishAttribute();
                    CloseEmptyElement();
                    state_ = sText;
                    ++i;
                }
            } else if (c == u'=') {
                value_.clear();
                state_ = sValue;
            } else if (c == u'>') {
                if (!attrName_.empty())
                    FinishAttribute();
                EndStartTag();
                state_ = sText;
            } else if (IsAsciiAlnum(c)) {
                attrName_ += LowerAscii(c);
            }
            break;

        case sValue: {
            const bool quoted = ValueQuoted();
            const char16_t quote = quoted ? value_[0] : 0;
            if (IsBlankOrControl(c)) {
                if (value_.empty())
                    break;
                if (quoted) {
                    value_ += u' ';
                } else {
                    FinishAttribute();
                    state_ = sInTag;
                }
            } else if (c == u'"' || c == u'\'') {
                if (value_.empty()) {
                    value_ += c;
                } else if (quoted && c != quote) {
                    value_ += c;
                } else if (quoted || c == u'"') {
                    FinishAttribute();
                    state_ = sInTag;
                } else {
                    value_ += c;
                }
            } else if (c == u'/' && !quoted && At(i + 1) == u'>') {
                FinishAttribute();
                CloseEmptyElement();
                state_ = sText;
                ++i;
            } else if (c == u'<' && !quoted) {
                // ignored outside quotes
            } else if (c == u'>' && !quoted) {
                FinishAttribute();
                EndStartTag();
                state_ = sText;
            } else {
                value_ += c;
            }
            break;
        }

        case sComment:
            if (c == u'-' && At(i + 1) == u'-' && At(i + 2) == u'>') {
                state_ = sText;
                i += 2;
            }
            break;

        case sDeclaration:
            if (c == u'>')
                state_ = sText;
            break;
        }
    }
    pos_ = i;
    in_.Consumed(pos_);
    // The texts read so far are in their nodes; text that follows goes on in the buffer.
    FlushText();
    textNode_ = nullptr;
    return true;
}

void THtmlTokenizer::Finish()
{
    // The input ended inside a start tag: the element still gets its tag.
    if (state_ == sValue)
        FinishAttribute();
    if ((state_ == sInTag || state_ == sValue) && !attrName_.empty())
        FinishAttribute();
    if (state_ == sTagName || state_ == sInTag || state_ == sValue)
        EndStartTag();
    FlushText();
    textNode_ = nullptr;
    ended_ = true;
    path_.clear();
}

// --- white space

bool IsPre(const TXML* node)
{
    return HtmlTagOf(node) == htPre;
}

void DecodeAndJoinLines(TXML* node, bool inPre)
{
    if (IsHtmlText(node)) {
        HtmlDecodeEntities(node->text);
        if (inPre || node->text.find(u'\r') == std::u16string::npos)
            return;
        const std::u16string& text = node->text;
        std::u16string out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != u'\r') {
                out += text[i];
                continue;
            }
            while (!out.empty() && out.back() == u' ')
                out.pop_back();
            while (i + 1 < text.size() && text[i + 1] == u' ')
                ++i;
            out += u' ';
        }
        node->text = std::move(out);
        return;
    }
    inPre = inPre || IsPre(node);
    for (TXML* child : node->Children())
        DecodeAndJoinLines(child, inPre);
}

bool MarkBlockContent(const TXML* node, std::unordered_set<const TXML*>& blocks)
{
    if (IsHtmlText(node))
        return false;
    bool block = IsHtmlBlockTag(HtmlTagOf(node));
    for (const TXML* child : node->Children())
        block = MarkBlockContent(child, blocks) || block;
    if (block)
        blocks.insert(node);
    return block;
}

// One item of an inline run: a text to collapse, an element that counts as content (a picture) or
// a line break.
struct TRunItem {
    std::u16string* text = nullptr;
    bool content = false;
    bool lineBreak = false;
};

void CollectInline(TXML* node, std::vector<TRunItem>& items)
{
    if (IsHtmlText(node)) {
        if (!node->text.empty())
            items.push_back({ &node->text, false, false });
        return;
    }
    if (HtmlTagOf(node) == htBr) {
        items.push_back({ nullptr, false, true });
        return;
    }
    if (!node->text.empty())
        items.push_back({ nullptr, true, false });
    for (TXML* child : node->Children())
        CollectInline(child, items);
}

// Whether the item after `index` begins with a blank (a line break and the run's end count as one).
bool NextStartsBlank(const std::vector<TRunItem>& items, size_t index)
{
    for (size_t k = index + 1; k < items.size(); ++k) {
        if (items[k].lineBreak)
            return true;
        if (items[k].content)
            return false;
        if (!items[k].text->empty())
            return items[k].text->front() == u' ';
    }
    return true;
}

void CollapseRun(std::vector<TRunItem>& items)
{
    bool previousBlank = true; // the run's start counts as a blank
    for (size_t i = 0; i < items.size(); ++i) {
        TRunItem& item = items[i];
        if (item.lineBreak) {
            previousBlank = true;
            continue;
        }
        if (item.content) {
            previousBlank = false;
            continue;
        }
        const std::u16string& text = *item.text;
        std::u16string out;
        out.reserve(text.size());
        for (size_t k = 0; k < text.size(); ++k) {
            const char16_t c = text[k];
            if (c != u' ') {
                out += c;
                previousBlank = false;
                continue;
            }
            const bool nextBlank = k + 1 < text.size() ? text[k + 1] == u' ' : NextStartsBlank(items, i);
            if (previousBlank || nextBlank)
                continue;
            out += c;
            previousBlank = true;
        }
        *item.text = std::move(out);
    }
}

void CollapseBlock(TXML* node, const std::unordered_set<const TXML*>& blocks)
{
    if (IsPre(node))
        return;
    std::vector<TRunItem> run;
    for (TXML* child : node->Children()) {
        if (blocks.count(child)) {
            CollapseRun(run);
            run.clear();
            CollapseBlock(child, blocks);
        } else {
            CollectInline(child, run);
        }
    }
    CollapseRun(run);
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The value of a reference's characters after "&" (without the ";"), or -1.
int32_t ReferenceValue(std::u16string_view name)
{
    if (name.size() >= 2 && name[0] == u'#') {
        const bool hex = name[1] == u'x' || name[1] == u'X';
        std::u16string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty())
            return -1;
        int64_t value = 0;
        for (char16_t c : digits) {
            const int d = hex ? HexValue(c) : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
            if (d < 0)
                return -1;
            value = value * (hex ? 16 : 10) + d;
            if (value > 0xFFFF)
                return -1;
        }
        return int32_t(value);
    }
    // Pages write "&copy;", "&eacute;" or "&shy;" as freely as "&amp;": a reference left as it stands
    // would put its name into the text, so every HTML 4 name is known.
    return HtmlNamedReference(name);
}

} // namespace

int32_t THtmlTagTable::Id(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = LowerAscii(char16_t(static_cast<unsigned char>(c)));
    const auto it = std::lower_bound(kTagNames.begin(), kTagNames.end(), std::string_view(lower));
    if (it != kTagNames.end() && *it == lower)
        return int32_t(it - kTagNames.begin());
    if (const auto found = added_.find(lower); found != added_.end())
        return found->second;
    if (added_.size() >= kMaxAddedTags)
        return int32_t(kHtmlKnownTagCount + kMaxAddedTags);
    const int32_t id = int32_t(kHtmlKnownTagCount + added_.size());
    added_.emplace(std::move(lower), id);
    return id;
}

bool IsHtmlVoidTag(int32_t tag)
{
    return InList(tag,
        { htArea, htBase, htBr, htCol, htEmbed, htHr, htImg, htInput, htLink, htMeta, htParam, htSource,
            htTrack, htWbr });
}

bool IsHtmlBlockTag(int32_t tag)
{
    return IsHeadingRange(tag)
        || InList(tag,
            { htAddress, htArticle, htAside, htBlockquote, htBody, htCanvas, htDd, htDiv, htDl, htDt,
                htFieldset, htFigcaption, htFigure, htFooter, htForm, htHeader, htHr, htLi, htMain, htNav,
                htNoscript, htOl, htP, htPre, htSection, htTable, htTd, htTfoot, htTh, htThead, htTr, htUl,
                htVideo });
}

bool IsHtmlHeadingTag(int32_t tag)
{
    return IsHeadingRange(tag);
}

int HtmlCountAncestors(const TXML* element, int32_t tag)
{
    int count = 0;
    for (const TXML* e = HtmlParentOf(element); e; e = HtmlParentOf(e))
        count += HtmlTagOf(e) == tag;
    return count;
}

const TXML* HtmlNearest(const TXML* element, int32_t first, int32_t last)
{
    for (const TXML* e = element; e; e = HtmlParentOf(e))
        if (HtmlTagOf(e) >= first && HtmlTagOf(e) <= last)
            return e;
    return nullptr;
}

TXmlTree ParseHtmlTree(std::span<const uint8_t> utf8, THtmlTagTable& tags)
{
    const auto* zero = static_cast<const uint8_t*>(std::memchr(utf8.data(), 0, utf8.size()));
    const size_t length = zero ? size_t(zero - utf8.data()) : utf8.size();
    TXmlTree root(NewXMLNode());
    root->tag = uint32_t(kHtmlRootTag);
    root->user = nullptr;
    THtmlTokenizer tokenizer(
        tags, root.get(), { reinterpret_cast<const char*>(utf8.data()), length }, size_t(1) << 18);
    while (tokenizer.Step(SIZE_MAX)) { }
    return root;
}

// ---- reading while converting

namespace {

// Containers whose content is converted while the rest of the page is still being read: what they
// do before their children does not depend on the children.
bool IsStreamableTag(int32_t tag)
{
    return tag == kHtmlRootTag || tag == htHtml || tag == htBody || tag == htDiv || tag == htMain
        || tag == htSection || tag == htArticle || tag == htTable || tag == htTbody || tag == htThead
        || tag == htTfoot;
}

bool HasBlockContent(const TXML* node)
{
    if (IsHtmlText(node))
        return false;
    if (IsHtmlBlockTag(HtmlTagOf(node)))
        return true;
    for (const TXML* child : node->Children())
        if (HasBlockContent(child))
            return true;
    return false;
}

} // namespace

struct THtmlStream::TImpl {
    TImpl(THtmlTagTable& tags, std::string_view utf8, size_t stepUnits, size_t pieceBytes)
        : root(NewXMLNode())
        , tokenizer(tags, InitRoot(root.get()), utf8, pieceBytes)
        , step(std::max<size_t>(stepUnits, 1))
    {
    }
    static TXML* InitRoot(TXML* node)
    {
        node->tag = uint32_t(kHtmlRootTag);
        node->user = nullptr;
        return node;
    }

    // A streamed container: its children before `ready` are settled (their white space done); those
    // from `ready` to `scan` are inline content whose run has not ended yet.
    struct TContainer {
        size_t ready = 0;
        size_t scan = 0;
    };
    enum TKind { kUnknown, kInline, kBlock };

    TKind Classify(const TXML* container, size_t k) const
    {
        // A text is settled with its run, which ends only after it can grow no more.
        const TXML* child = container->Item(int(k));
        if (IsHtmlText(child))
            return kInline;
        if (!tokenizer.IsOpen(child))
            return HasBlockContent(child) ? kBlock : kInline;
        if (IsHtmlBlockTag(HtmlTagOf(child)))
            return kBlock;
        if (IsStreamableTag(HtmlTagOf(child)))
            for (const TXML* grandchild : child->Children())
                if (!IsHtmlText(grandchild) && IsHtmlBlockTag(HtmlTagOf(grandchild)))
                    return kBlock;
        return kUnknown;
    }

    void SettleRun(TXML* container, size_t from, size_t to)
    {
        if (from == to)
            return;
        std::vector<TRunItem> run;
        for (size_t k = from; k < to; ++k)
            DecodeAndJoinLines(container->Item(int(k)), false);
        for (size_t k = from; k < to; ++k)
            CollectInline(container->Item(int(k)), run);
        CollapseRun(run);
    }

    // Settles what can be settled of the container's children with what has been read.
    void Settle(TXML* container, TContainer& c)
    {
        const size_t count = size_t(container->Count());
        while (c.scan < count) {
            const TKind kind = Classify(container, c.scan);
            if (kind == kUnknown)
                return;
            if (kind == kInline) {
                ++c.scan;
                continue;
            }
            TXML* child = container->Item(int(c.scan));
            const bool open = tokenizer.IsOpen(child);
            if (open && !IsStreamableTag(HtmlTagOf(child)))
                return; // converted once complete
            SettleRun(container, c.ready, c.scan);
            if (open) {
                streamed.emplace(child, TContainer {});
            } else {
                DecodeAndJoinLines(child, false);
                std::unordered_set<const TXML*> blocks;
                MarkBlockContent(child, blocks);
                CollapseBlock(child, blocks);
            }
            c.ready = c.scan = c.scan + 1;
        }
        if (!tokenizer.IsOpen(container)) {
            SettleRun(container, c.ready, c.scan);
            c.ready = c.scan;
        }
    }

    TXmlTree root;
    THtmlTokenizer tokenizer;
    size_t step;
    std::unordered_map<const TXML*, TContainer> streamed;
};

THtmlStream::THtmlStream(std::string_view utf8, THtmlTagTable& tags, size_t stepUnits, size_t pieceBytes)
{
    const size_t zero = utf8.find('\0');
    impl_ = std::make_unique<TImpl>(tags, utf8.substr(0, zero), stepUnits, pieceBytes);
    impl_->streamed.emplace(impl_->root.get(), TImpl::TContainer {});
}

THtmlStream::~THtmlStream() = default;

TXML* THtmlStream::Root() const
{
    return impl_->root.get();
}

bool THtmlStream::IsStreamed(const TXML* node) const
{
    return impl_->streamed.count(node) > 0;
}

bool THtmlStream::ChildReady(TXML* container, size_t i)
{
    const auto it = impl_->streamed.find(container);
    if (it == impl_->streamed.end())
        return i < size_t(container->Count());
    TImpl::TContainer& c = it->second;
    for (;;) {
        if (i < c.ready)
            return true;
        impl_->Settle(container, c);
        if (i < c.ready)
            return true;
        if (!impl_->tokenizer.IsOpen(container) && c.ready == size_t(container->Count()))
            return false;
        // A step at a time: a row of a table is read and converted before much of the next.
        impl_->tokenizer.Step(impl_->step);
    }
}

void THtmlStream::ReleaseConverted(TXML* container, size_t count)
{
    const auto it = impl_->streamed.find(container);
    if (it == impl_->streamed.end())
        return;
    TImpl::TContainer& c = it->second;
    count = std::min(count, c.ready);
    for (size_t k = 0; k < count; ++k)
        impl_->streamed.erase(container->Item(int(k)));
    FreeXMLFirstChildren(container, count);
    c.ready -= count;
    c.scan -= count;
}

void THtmlStream::Converted(const TXML* container)
{
    impl_->streamed.erase(container);
}

void HtmlDecodeEntities(std::u16string& text)
{
    size_t amp = text.find(u'&');
    if (amp == std::u16string::npos)
        return;
    std::u16string out;
    out.reserve(text.size());
    size_t copied = 0;
    while (amp != std::u16string::npos) {
        size_t end = amp + 1;
        while (end < text.size() && (text[end] == u'#' || IsAsciiAlnum(text[end])))
            ++end;
        const bool terminated = end < text.size() && text[end] == u';';
        const int32_t value = terminated && end - amp >= 2
            ? ReferenceValue(std::u16string_view(text).substr(amp + 1, end - amp - 1))
            : -1;
        // Surrogates alone are no characters: such a reference stays as written.
        if (value >= 32 && (value < 0xD800 || value > 0xDFFF)) {
            out.append(text, copied, amp - copied);
            out += char16_t(value);
            copied = end + 1;
        }
        amp = text.find(u'&', amp + 1);
    }
    out.append(text, copied, std::u16string::npos);
    text = std::move(out);
}

void HtmlNormalizeWhitespace(TXML* root)
{
    DecodeAndJoinLines(root, false);
    std::unordered_set<const TXML*> blocks;
    MarkBlockContent(root, blocks);
    // The root stands for the body when a fragment has none; it is always a block.
    blocks.insert(root);
    CollapseBlock(root, blocks);
}

} // namespace vel
