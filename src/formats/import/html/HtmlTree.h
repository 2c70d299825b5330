// The element tree of the HTML import: tag names and their ids, the tokenizer that builds a tree from
// whatever tag soup it gets (with the end tags HTML lets authors leave out), character references
// and the collapsing of white space. Nodes are TXML nodes: the tag field holds the tag id, the user
// pointer the element to return to when the element ends.
#pragma once

#include "containers/xml/Xml.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel {

// Ids of the known tags, in the order of the tag list (which is sorted by name).
enum THtmlTag : int32_t {
    htA = 0,
    htAbbr,
    htAcronym,
    htAddress,
    htApplet,
    htArea,
    htArticle,
    htAside,
    htAudio,
    htB,
    htBase,
    htBasefont,
    htBdi,
    htBdo,
    htBig,
    htBlockquote,
    htBody,
    htBr,
    htButton,
    htCanvas,
    htCaption,
    htCenter,
    htCite,
    htCode,
    htCol,
    htColgroup,
    htData,
    htDatalist,
    htDd,
    htDel,
    htDetails,
    htDfn,
    htDialog,
    htDir,
    htDiv,
    htDl,
    htDt,
    htEm,
    htEmbed,
    htFieldset,
    htFigcaption,
    htFigure,
    htFont,
    htFooter,
    htForm,
    htFrame,
    htFrameset,
    htH1,
    htH2,
    htH3,
    htH4,
    htH5,
    htH6,
    htH7,
    htH8,
    htH9,
    htHead,
    htHeader,
    htHr,
    htHtml,
    htI,
    htIframe,
    htImg,
    htInput,
    htIns,
    htKbd,
    htLabel,
    htLegend,
    htLi,
    htLink,
    htMain,
    htMap,
    htMark,
    htMeta,
    htMeter,
    htNav,
    htNoframes,
    htNoscript,
    htObject,
    htOl,
    htOptgroup,
    htOption,
    htOutput,
    htP,
    htParam,
    htPicture,
    htPre,
    htProgress,
    htQ,
    htRp,
    htRt,
    htRuby,
    htS,
    htSamp,
    htScript,
    htSection,
    htSelect,
    htSmall,
    htSource,
    htSpan,
    htStrike,
    htStrong,
    htStyle,
    htSub,
    htSummary,
    htSup,
    htSvg,
    htTable,
    htTbody,
    htTd,
    htTemplate,
    htTextarea,
    htTfoot,
    htTh,
    htThead,
    htTime,
    htTitle,
    htTr,
    htTrack,
    htTt,
    htU,
    htUl,
    htVar,
    htVideo,
    htWbr,
    kHtmlKnownTagCount
};
static_assert(kHtmlKnownTagCount == 125);

// The tag of text nodes and of the root.
inline constexpr int32_t kHtmlTextTag = -1;
inline constexpr int32_t kHtmlRootTag = int32_t(0x80000000u);
// Elements nested deeper than this are not made: their content goes to the deepest element allowed,
// so the passes over the tree cannot run out of stack.
inline constexpr int kHtmlMaxDepth = 200;

// Tag names and their ids for one read: the known tags first, then every other name as it is met.
class THtmlTagTable {
public:
    // The id of a name (letters compared without regard to case); a new name gets the next free id.
    int32_t Id(std::string_view name);
    size_t Count() const { return kHtmlKnownTagCount + added_.size(); }

private:
    std::unordered_map<std::string, int32_t> added_;
};

bool IsHtmlVoidTag(int32_t tag);
bool IsHtmlBlockTag(int32_t tag);
bool IsHtmlHeadingTag(int32_t tag);

inline int32_t HtmlTagOf(const TXML* node)
{
    return int32_t(node->tag);
}
inline bool IsHtmlText(const TXML* node)
{
    return HtmlTagOf(node) == kHtmlTextTag;
}
inline TXML* HtmlParentOf(const TXML* node)
{
    return static_cast<TXML*>(node->user);
}
// How many elements up the parent pointers have the tag.
int HtmlCountAncestors(const TXML* element, int32_t tag);
// The nearest of `element` and its ancestors (through the parent pointers) whose tag is in [first,
// last]; null when none.
const TXML* HtmlNearest(const TXML* element, int32_t first, int32_t last);

// Builds the tree of UTF-8 text (it ends at the first zero byte). The root (tag kHtmlRootTag) is
// owned by the caller. The XML attribute pools must be open.
TXmlTree ParseHtmlTree(std::span<const uint8_t> utf8, THtmlTagTable& tags);

// A page read while it is converted: the converter asks for the children of the containers it
// walks one at a time (root, body, tables, divisions), and the page is read only as far as it needs
// to give each child with its white space settled as in a page read whole. The children it has
// converted it gives back, so that a long table does not stand as a tree beside the document it
// becomes. Other elements arrive complete. The XML attribute pools must be open.
class THtmlStream {
public:
    // The page ends at its first zero byte. It is read some `stepUnits` UTF-16 units at a time and
    // held in pieces of about `pieceBytes`, each given back once decoded.
    THtmlStream(std::string_view utf8, THtmlTagTable& tags, size_t stepUnits = 16384,
        size_t pieceBytes = size_t(1) << 18);
    ~THtmlStream();
    THtmlStream(const THtmlStream&) = delete;
    THtmlStream& operator=(const THtmlStream&) = delete;

    TXML* Root() const;
    // Whether the node's children arrive one at a time (through ChildReady).
    bool IsStreamed(const TXML* node) const;
    // Reads on until child i of the container is complete and settled; false when there is none.
    // For a node that is not streamed: whether it has child i.
    bool ChildReady(TXML* container, size_t i);
    // Frees the container's first `count` children (converted); the next child is then child 0.
    void ReleaseConverted(TXML* container, size_t count);
    // The container is converted: its children need no more settling.
    void Converted(const TXML* container);

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

// Replaces the character references of a text: "&#NN;", "&#xHH;" and the names quot, amp, apos, lt,
// gt and nbsp, for values from 32 to 0xFFFF; anything else stays as it is.
void HtmlDecodeEntities(std::u16string& text);

// Decodes the references of every text and collapses white space as a browser shows it: outside
// "pre", line breaks become blanks, runs of blanks become one, and blanks at the edges of blocks
// and beside line breaks go.
void HtmlNormalizeWhitespace(TXML* root);

} // namespace vel
