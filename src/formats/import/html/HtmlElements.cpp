// The element handler of the HTML import: walks the element tree in document order and writes the
// document: paragraphs and line breaks for the block structure, character formats and text for runs,
// lists, table rows and cells, pictures, rules, hyperlinks, bookmarks and quotation marks.
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fonts/FontManager.h"
#include "document/lists/AutoList.h"
#include "document/model/CharClasses.h"
#include "formats/export/html/CssValues.h"
#include "formats/import/html/HtmlReadState.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>

namespace vel {

namespace {

// Bullets of nested list levels, by level mod 3.
struct TBullet {
    char16_t Char;
    const char16_t* Font;
};
constexpr std::array<TBullet, 3> kBullets
    = { { { u'\u00B7', u"Symbol" }, { u'\u00B0', u"Symbol" }, { u'\u00A7', u"Wingdings" } } };
constexpr int32_t kListIndentStart = 720;
constexpr int32_t kListIndentStep = 360;
constexpr int32_t kListHanging = -360;
// Document mode flags the handler reads.

// Heading sizes and margins (em) of h1 ... h9.
constexpr std::array<std::string_view, 9> kHeadingSizes
    = { "2em", "1.5em", "1.17em", "1em", "0.83em", "0.67em", "0.67em", "0.67em", "0.67em" };
constexpr std::array<std::string_view, 9> kHeadingMargins = { "0.67em 0", "0.83em 0", "1em 0", "1.33em 0",
    "1.67em 0", "2.33em 0", "2.33em 0", "2.33em 0", "2.33em 0" };

// Needs an open list. Nesting deeper than nine levels shares the last one.
TListLevel& CurrentLevel(THtmlReadState& state)
{
    return state.List->Levels[size_t(std::clamp(state.ListDepth, 0, 8))];
}

// The first character of the number text is the level index as a character value, not a digit:
// level 2 gets U+0002 and a dot, level 0 gets U+0000 and a dot. The text is therefore built by
// appending, and its length is two even at level 0.
void SetNumbered(TListLevel& level, int32_t format, int levelIndex)
{
    level.NumberFormat = format;
    level.NumberText.clear();
    level.NumberText += char16_t(levelIndex);
    level.NumberText += u'.';
}

void SetBullet(TListLevel& level, const TBullet& bullet)
{
    level.NumberFormat = nfBullet;
    level.NumberText.assign(1, bullet.Char);
    if (TFontManager* fonts = FontManager())
        level.CharFormat[csFont] = int32_t(fonts->FindOrAddFont(bullet.Font, kSymbolCharSet).Handle);
}

const TBullet& BulletOfDepth(int32_t depth)
{
    return kBullets[size_t(std::max(depth, 0) % 3)];
}

bool HasChildTag(const TXML* node, std::initializer_list<int32_t> tags)
{
    for (const TXML* child : node->Children())
        if (std::find(tags.begin(), tags.end(), HtmlTagOf(child)) != tags.end())
            return true;
    return false;
}

// A list level from a list-style keyword; false for keywords that name no list style.
bool ApplyListStyle(THtmlReadState& state, const std::string& item)
{
    TListLevel& level = CurrentLevel(state);
    const int levelIndex = std::clamp(state.ListDepth, 0, 8);
    static constexpr std::pair<std::string_view, int32_t> kNumbered[] = { { "decimal", nfDecimal },
        { "decimal-leading-zero", nfDecimalZero }, { "lower-alpha", nfLowerLetter },
        { "lower-latin", nfLowerLetter }, { "upper-alpha", nfUpperLetter }, { "upper-latin", nfUpperLetter },
        { "lower-roman", nfLowerRoman }, { "upper-roman", nfUpperRoman } };
    if (item == "disc" || item == "circle" || item == "square") {
        SetBullet(level, kBullets[item == "disc" ? 0 : item == "circle" ? 1 : 2]);
        return true;
    }
    for (const auto& [name, format] : kNumbered) {
        if (item == name) {
            SetNumbered(level, format, levelIndex);
            return true;
        }
    }
    if (item == "none") {
        level.NumberFormat = nfNone;
        level.NumberText.clear();
        return true;
    }
    return false;
}

// The "type" attribute of an ordered list ("1", "a", "A", "i", "I").
void ApplyListType(THtmlReadState& state, std::u16string_view type)
{
    static constexpr std::pair<char16_t, std::string_view> kTypes[] = { { u'1', "decimal" },
        { u'a', "lower-alpha" }, { u'A', "upper-alpha" }, { u'i', "lower-roman" }, { u'I', "upper-roman" } };
    if (type.size() != 1)
        return;
    for (const auto& [letter, style] : kTypes)
        if (type[0] == letter)
            ApplyListStyle(state, std::string(style));
}

void StartList(THtmlReadState& state, const THtmlElement& element)
{
    const bool bullets = element.Tag == htUl;
    // An inner list of the same kind, bulleted or numbered, takes the next level of the open list;
    // one of the other kind gets a list of its own but keeps counting depth. An ordered list
    // inside a first-level bulleted one thus uses level 1 of a new list, indented by 720 + 360 =
    // 1080.
    if (state.List && IsBulletFormat(CurrentLevel(state).NumberFormat) == bullets) {
        ++state.ListDepth;
    } else {
        state.ListDepth = state.List ? state.ListDepth + 1 : 0;
        auto list = NewAutoList();
        for (int k = 0; k < kListLevelCount; ++k) {
            TListLevel& level = list->Levels[size_t(k)];
            // The unset value marks levels that no element has reached yet; EndList looks for it
            // and fills those in.
            level.NumberFormat = kUnset32;
            level.NumberText.clear();
            level.ParFormat.Set(ppLeftIndent, kListIndentStart + kListIndentStep * k);
            level.ParFormat.Set(ppFirstIndent, kListHanging);
        }
        state.List = state.Doc.AddList(std::move(list));
    }
    const int levelIndex = std::clamp(state.ListDepth, 0, 8);
    TListLevel& level = CurrentLevel(state);
    if (bullets) {
        SetBullet(level, BulletOfDepth(state.ListDepth));
        return;
    }
    SetNumbered(level, nfDecimal, levelIndex);
    std::u16string value;
    if (element.Node->GetAttrW("type", value))
        ApplyListType(state, value);
    if (element.Node->GetAttrW("start", value)) {
        int32_t start = 0;
        const std::string digits = HtmlCssText(value);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), start);
        // The whole text must be a number that fits: "5" is used, while "5a" or an overflowing
        // value leaves the start alone.
        if (error == std::errc() && end == digits.data() + digits.size())
            level.SetStartAt(start);
    }
}

void EndList(THtmlReadState& state, const THtmlElement& element)
{
    if (!state.List)
        return;
    // Gives a format to levels that were never reached, so that none keeps the unset value. Levels
    // already set by inner lists or styles stay as they are.
    for (int k = 0; k < kListLevelCount; ++k) {
        TListLevel& level = state.List->Levels[size_t(k)];
        if (level.NumberFormat != kUnset32)
            continue;
        if (element.Tag == htOl)
            SetNumbered(level, nfDecimal, k);
        else
            SetBullet(level, BulletOfDepth(state.ListDepth));
    }
    if (state.ListDepth <= 0) {
        state.List = nullptr;
        state.ListDepth = -1;
    } else {
        --state.ListDepth;
    }
}

// Puts the tag's built-in look on the property list. HtmlConvertElement calls this before it adds
// the style sheet and the attributes, so what the page itself says stands after these entries.
void PushTagDefaults(THtmlReadState& state, const THtmlElement& element)
{
    const int32_t tag = element.Tag;
    switch (tag) {
    case htA: {
        std::u16string href;
        if (HtmlCountAncestors(element.Node, htA) > 0 || !element.Node->GetAttrW("href", href)
            || href.empty())
            break;
        const TEditOptions& edit = GetConfigMan().Edit();
        if (edit.hLinkULine != 0)
            HtmlPushProperty(state, cpTextDecoration, std::string_view("underline"));
        if (edit.hLinkColor != kAutoColor)
            HtmlPushProperty(state, cpColor, std::string_view(ColorToCss(edit.hLinkColor)));
        break;
    }
    case htB:
    case htStrong:
        HtmlPushProperty(state, cpFontWeight, std::string_view("bold"));
        break;
    case htBig:
        HtmlPushProperty(state, cpFontSize, std::string_view("larger"));
        break;
    case htSmall:
        HtmlPushProperty(state, cpFontSize, std::string_view("smaller"));
        break;
    case htCode:
    case htTt:
    case htKbd:
    case htSamp:
        HtmlPushProperty(state, cpFontFamily, std::string_view("monospace"));
        break;
    case htEm:
    case htI:
    case htCite:
    case htVar:
    case htDfn:
        HtmlPushProperty(state, cpFontStyle, std::string_view("italic"));
        break;
    case htS:
    case htStrike:
    case htDel:
        HtmlPushProperty(state, cpTextDecoration, std::string_view("line-through"));
        break;
    case htImg:
        HtmlPushProperty(state, cpTextDecoration, std::string_view("none"));
        break;
    case htP:
    case htPre:
        if (!element.Ignored())
            HtmlPushProperty(state, cpMargin, std::string_view("1em 0"));
        if (tag == htPre)
            HtmlPushProperty(state, cpFontFamily, std::string_view("monospace"));
        break;
    case htTd:
    case htTh:
        HtmlPushProperty(state, cpVerticalAlign, std::string_view("middle"));
        HtmlPushProperty(state, cpBorderWidth, std::string_view("3"));
        if (tag == htTh) {
            HtmlPushProperty(state, cpFontWeight, std::string_view("bold"));
            HtmlPushProperty(state, cpTextAlign, std::string_view("center"));
        }
        break;
    case htU:
        HtmlPushProperty(state, cpTextDecoration, std::string_view("underline"));
        break;
    default:
        if (IsHtmlHeadingTag(tag)) {
            // An h3 gives n = 2, so it gets the size 1.17em and the margin "1em 0".
            const size_t n = size_t(tag - htH1);
            HtmlPushProperty(state, cpFontWeight, std::string_view("bold"));
            HtmlPushProperty(state, cpFontSize, kHeadingSizes[n]);
            if (!element.Ignored())
                HtmlPushProperty(state, cpMargin, kHeadingMargins[n]);
        }
        break;
    }
}

void AddBookmark(THtmlReadState& state, std::u16string_view name)
{
    // The insert both tests and records the name, so the first element with an id wins and names
    // already in the document are skipped. It stands last, so a name is not recorded when
    // bookmarks are barred.
    if (name.empty() || state.Doc.Flag(TModeFlag::PasteIntoHeaderFooter)
        || !state.BookmarkNames.insert(std::u16string(name)).second)
        return;
    auto bookmark = NewBookmark(std::u16string(name));
    TPar& par = *state.Load.CurPar;
    bookmark->Range.Start.Par = par.GetIndex();
    bookmark->Range.Start.Offset = par.CharCount;
    bookmark->Range.End = bookmark->Range.Start;
    // The range is empty and sits at the end of the current paragraph. The two codes can only be
    // added after this call, since the handle they carry is read from the mark it returns.
    TField* mark = state.Doc.AddMark(std::move(bookmark));
    par.AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    par.AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
}

void PushAttributes(THtmlReadState& state, THtmlElement& element)
{
    const TXML* node = element.Node;
    if (node->firstAttr < 0)
        return;
    const bool cell = (element.Tag == htTd || element.Tag == htTh) && !element.Ignored();
    // Values are copied before anything that may add attributes to the pools.
    for (int i = node->firstAttr; i <= node->lastAttr; ++i) {
        const std::string name(XMLAttrName(i));
        const std::u16string value(XMLAttrValue(i));
        // Entries follow the order of the attributes in the tag. When a width attribute is
        // followed by a style with its own width, the style's is the later entry, and ReadOwnSizes
        // keeps the last usable one.
        if (name == "align")
            HtmlPushProperty(state, cpTextAlign, value);
        else if (name == "bgcolor")
            HtmlPushProperty(state, cpBackgroundColor, value);
        else if (name == "color" && element.Tag == htFont)
            HtmlPushProperty(state, cpColor, value);
        else if (name == "face" && element.Tag == htFont)
            HtmlPushProperty(state, cpFontFamily, value);
        else if (name == "height")
            HtmlPushProperty(state, cpHeight, value);
        else if (name == "width")
            HtmlPushProperty(state, cpWidth, value);
        else if (name == "style")
            HtmlPushDeclarations(state, value);
        else if ((name == "colspan" || name == "rowspan") && cell)
            HtmlSetSpan(state, name == "rowspan", value);
        else if (name == "id")
            AddBookmark(state, value);
    }
}

// Elements whose content is never shown.
bool IsSkipped(int32_t tag)
{
    return tag == htScript || tag == htStyle || tag == htHead || tag == htTitle || tag == htTemplate;
}

// Marks lists, items, tables, rows and cells that do not fit their surroundings as ignored: their
// content is still read, but no structure is started or ended for them. It must run before
// StartList and the table functions, because it judges by the list and row already open around the
// element.
void CheckStructure(THtmlReadState& state, THtmlElement& element)
{
    const TXML* node = element.Node;
    const TXML* parent = HtmlParentOf(node);
    if (!element.IsBlock() || !parent)
        return;
    const bool noTables = state.Doc.Flag(TModeFlag::TablesAsParagraphs);
    bool ignored = false;
    switch (element.Tag) {
    case htLi:
        ignored = !state.List || (HtmlTagOf(parent) != htOl && HtmlTagOf(parent) != htUl);
        break;
    case htOl:
    case htUl:
        ignored = !HasChildTag(node, { htLi });
        break;
    case htTable:
        // An open row means that this table lies inside another one; it is not built, and its text
        // goes into the outer table as plain content.
        ignored = noTables || state.Row != nullptr;
        break;
    case htTd:
    case htTh:
        ignored = noTables || !state.Row || state.List || HtmlTagOf(parent) != htTr
            || HtmlCountAncestors(node, htTable) != 1;
        break;
    case htTr:
        ignored = noTables || state.List || !HasChildTag(node, { htTd, htTh })
            || HtmlCountAncestors(node, htTable) != 1;
        break;
    default:
        break;
    }
    if (ignored)
        element.Flags |= efIgnored;
}

// The hyperlink an "a" element starts, with the place where its result begins.
struct TOpenLink {
    TField* Field = nullptr;
    TPar* Par = nullptr;
    int32_t Offset = 0;
};

TOpenLink StartLink(THtmlReadState& state, const THtmlElement& element)
{
    std::u16string href;
    if (HtmlCountAncestors(element.Node, htA) > 0 || !element.Node->GetAttrW("href", href) || href.empty())
        return {};
    // "page.htm#top" is split into "page.htm" and "top", "#top" leaves the address empty, and a
    // bare "#" makes no link.
    const size_t hash = href.find(u'#');
    const std::u16string address = href.substr(0, hash);
    const std::u16string location = hash == std::u16string::npos ? std::u16string() : href.substr(hash + 1);
    if (address.empty() && location.empty())
        return {};
    std::u16string title;
    element.Node->GetAttrW("title", title);
    auto field = NewField(ftHyperlink);
    field->Text = BuildHyperlinkInstruction(address, location, title);
    TPar& par = *state.Load.CurPar;
    field->Range.Start.Par = par.GetIndex();
    field->Range.Start.Offset = par.CharCount;
    TField* mark = state.Doc.AddMark(std::move(field));
    par.AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    // The offset is read after the start code is appended, so that code does not count as link
    // text in EndLink.
    return { mark, &par, par.CharCount };
}

void EndLink(THtmlReadState& state, const TOpenLink& link)
{
    if (!link.Field)
        return;
    TPar& par = *state.Load.CurPar;
    // A link without text keeps a blank, so that it can still be seen and clicked.
    if (&par == link.Par && par.CharCount == link.Offset)
        LoadAppendChar(state.Load, u' ');
    par.AppendCode(pcMarkEnd, uint32_t(link.Field->Handle()));
}

void EmitQuote(THtmlReadState& state, THtmlElement& element, bool closing)
{
    // Quotes holds pairs by nesting depth, opening mark first. A q inside one other q has n = 1
    // and uses entries 2 and 3; missing entries are filled up with a plain double quote, so the
    // index is valid.
    const int n = HtmlCountAncestors(element.Node, htQ);
    const size_t wanted = size_t(2 * n + 2);
    while (element.Quotes.size() < wanted)
        element.Quotes.emplace_back(u"\"");
    HtmlEmitText(state, element, element.Quotes[size_t(2 * n + (closing ? 1 : 0))]);
}

void ReadOwnSizes(THtmlReadState& state, const THtmlElement& element)
{
    // Goes through the element's own entries only, not those of its ancestors. Each usable width
    // overwrites the one before, so the last wins; zero, negative and invalid ones are passed
    // over.
    for (size_t i = element.FirstCss; i < element.LastCss; ++i) {
        if (state.Css[i].Property != cpWidth)
            continue;
        TCSS_NumAttrVal length;
        HtmlParseLength(state, HtmlCssText(state.Css[i].Value), length, element);
        if (!length.Valid || length.Number <= 0)
            continue;
        int32_t width = kUnset32;
        // A percentage is kept as a negative number to tell it from a length in twips: 33.5%
        // becomes -34, and a tiny one such as 0.2% becomes -1 rather than 0.
        if (length.Unit == huPercent)
            width = -std::clamp(int32_t(length.Number + 0.5), 1, 100000);
        else if (length.Twips != kUnset32 && length.Twips > 0)
            width = length.Twips;
        if (width == kUnset32)
            continue;
        if (element.Tag == htTable) {
            if (state.Table)
                state.Table->Width = width;
        } else if (THtmlCell* cell = HtmlCurrentCellSpan(state)) {
            cell->Width = width;
        }
    }
}

} // namespace

THtmlReadState::THtmlReadState(TDocLoadState& load, TDoc& doc)
    : Load(load)
    , Doc(doc)
{
    // Names the document already has are entered first, so AddBookmark does not add a second
    // bookmark under one of them.
    for (const auto& mark : doc.Marks)
        if (mark->Kind == mkBookmark)
            BookmarkNames.insert(mark->Text);
}

THtmlReadState::~THtmlReadState()
{
    // With an error code, remove reports a failure instead of throwing, so one file that cannot be
    // deleted neither stops the loop nor throws out of the destructor.
    std::error_code ec;
    for (const auto& file : TempFiles)
        std::filesystem::remove(file, ec);
}

bool THtmlReadState::ParHasContent() const
{
    return Load.CurPar->CharCount > 0;
}

void HtmlEndParagraph(THtmlReadState& state)
{
    TPar& current = *state.Load.CurPar;
    const char16_t last = current.GetLastChar();
    if (last != scCellEnd && last != scRowEnd)
        LoadAppendSpecialChar(state.Load, scParEnd);
    // The shared start of a paragraph also gives the finished one back the room it did not use: a
    // table of a million small cells is a million paragraphs.
    TPar* par = LoadStartParagraph(state.Load);
    // The new paragraph starts from the default format, not from that of the one before; while a
    // row is open it must also be marked as part of the table.
    par->Format = DefaultParFormat();
    if (state.Row)
        par->Format.Set(ppInTable, 1);
}

void HtmlEmitText(THtmlReadState& state, const THtmlElement& element, std::u16string_view text)
{
    if (text.empty())
        return;
    HtmlEmitCharFormat(state, element);
    size_t runStart = 0;
    // Runs one step past the end so that the last piece is written too. A CR ends the paragraph
    // and a zero character is dropped: "ab", CR, "cd" gives two paragraphs, and the format is
    // written again for the text that follows in the second.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\0')
            continue;
        LoadAppendMappedText(state.Load, text.substr(runStart, i - runStart));
        runStart = i + 1;
        if (i < text.size() && text[i] == u'\r') {
            HtmlEndParagraph(state);
            HtmlEmitCharFormat(state, element);
        }
    }
}

namespace {

// The cells of a converted table row are not looked at again: their elements go back to the node
// pool, and once it holds many the pool gives their memory to the system, so that a table of a
// million cells does not hold its whole element tree beside the document it became. Each release
// walks the live nodes, so the count that triggers one grows by half each time.
void ReleaseConvertedRow(THtmlReadState& state, TXML* row)
{
    FreeXMLChildren(row);
    if (XMLNodePoolFreeCount() < state.NodeReleaseAt)
        return;
    FreeXMLNodePool();
    state.NodeReleaseAt += state.NodeReleaseAt / 2;
}

} // namespace

// Converts one node and, by recursion, what lies below it. The order of steps matters: check and
// open the structure, break the paragraph, collect the properties, write the text, convert the
// children, close the structure, put the state back. Children see the list, table and properties
// of their ancestors through the shared state, so what an element sets there is undone before it
// returns. PreviousBlock is the exception: it stays behind to tell the next node that a block has
// just ended.
void HtmlConvertElement(THtmlReadState& state, TXML* node)
{
    const int32_t tag = HtmlTagOf(node);
    if (IsSkipped(tag)) {
        // A style sheet in the body still applies, as in a browser.
        if (tag == htStyle)
            for (const TXML* child : node->Children())
                if (IsHtmlText(child))
                    HtmlReadStyleSheet(state, child->text);
        return;
    }
    // An empty text node returns before anything is changed, so a break still owed by the block
    // before it is kept for the next node.
    if (IsHtmlText(node) && node->text.empty())
        return;

    THtmlElement element;
    element.Node = node;
    element.Tag = tag;
    element.FirstCss = state.CssCount;
    element.Flags = IsHtmlBlockTag(tag) ? efBlock : 0;
    TAutoList* const savedList = state.List;
    const int32_t savedDepth = state.ListDepth;
    THtmlTable* const savedTable = state.Table;
    std::unique_ptr<THtmlTable> ownTable;
    // The pointer is to a local object, so from here on the function must reach the pop_back at
    // its end; an early return would leave it dangling.
    state.OpenElements.push_back(&element);

    // Structure that cannot be built where it stands is read as plain content.
    CheckStructure(state, element);
    const bool built = !element.Ignored();
    if (built) {
        if (tag == htOl || tag == htUl) {
            StartList(state, element);
        } else if (tag == htTable) {
            HtmlStartTable(state);
            ownTable = std::make_unique<THtmlTable>();
            state.Table = ownTable.get();
        } else if (tag == htTd || tag == htTh) {
            HtmlStartCell(state);
        }
    }

    // Paragraph breaks.
    if (element.IsBlock() || state.PreviousBlock) {
        if (tag == htTr && built)
            HtmlStartRow(state);
        // Only a paragraph that holds something is broken, so blocks nested directly in one
        // another do not give empty paragraphs. Within a list item a line break is used instead,
        // which keeps the item in one paragraph.
        if (state.ParHasContent()) {
            if (state.List && HtmlCountAncestors(node, htLi) > 0 && tag != htLi && tag != htOl
                && tag != htUl) {
                LoadAppendSpecialChar(state.Load, scLineBreak);
                element.Flags |= efLineBreak;
            } else {
                HtmlEndParagraph(state);
            }
        }
        // The break a block before this element asked for is made; its content must not make it again.
        state.PreviousBlock = false;
    }

    // These steps come after the paragraph break, so a bookmark made from an id lands in the
    // element's own paragraph. LastCss then closes the range that ReadOwnSizes and the list styles
    // below read.
    PushTagDefaults(state, element);
    HtmlApplyStyleSheet(state, element);
    PushAttributes(state, element);
    element.LastCss = state.CssCount;
    HtmlApplyCss(state, element);

    // Taken after the paragraph break, so that the break itself does not count as content in the
    // addedNothing test.
    const TPar* startPar = state.Load.CurPar;
    const int32_t startCount = startPar->CharCount;
    // Runs after StartList, so a style overrides the default format and the type attribute. Of
    // "square inside" only the first word changes the level; ApplyListStyle refuses the other.
    if ((tag == htLi || tag == htOl || tag == htUl) && built && state.List) {
        for (size_t i = element.FirstCss; i < element.LastCss; ++i)
            if (state.Css[i].Property == cpListStyle || state.Css[i].Property == cpListStyleType)
                for (const std::string& item : HtmlSplitValues(HtmlCssText(state.Css[i].Value)))
                    ApplyListStyle(state, item);
    }
    if (tag == htQ)
        EmitQuote(state, element, false);
    HtmlEmitText(state, element, node->text);
    const TOpenLink link = tag == htA ? StartLink(state, element) : TOpenLink {};
    if (tag == htBr) {
        HtmlEmitCharFormat(state, element);
        LoadAppendSpecialChar(state.Load, scLineBreak);
    } else if (tag == htHr) {
        HtmlConvertRule(state, element);
    } else if (tag == htImg) {
        HtmlConvertPicture(state, element);
    } else if ((tag == htTable || tag == htTd || tag == htTh) && built) {
        ReadOwnSizes(state, element);
    }

    if (state.Stream && state.Stream->IsStreamed(node)) {
        // Children arrive as the page is read; the converted ones go back at once.
        constexpr size_t kReleaseEvery = 64;
        // The index counts converted children that are still held. At 64 they are released and
        // counting starts again at 0; a remainder of fewer than 64 is not released in the loop,
        // and Converted then reports the node as done.
        size_t next = 0;
        while (state.Stream->ChildReady(node, next)) {
            HtmlConvertElement(state, node->Item(int(next)));
            if (++next == kReleaseEvery) {
                state.Stream->ReleaseConverted(node, next);
                next = 0;
            }
        }
        state.Stream->Converted(node);
    } else {
        for (TXML* child : node->Children())
            HtmlConvertElement(state, child);
    }
    // The cells are freed before HtmlEndTableRow runs, so nothing after this may read the row's
    // children.
    if (tag == htTr)
        ReleaseConvertedRow(state, node);

    if (tag == htQ)
        EmitQuote(state, element, true);
    // The paragraph pointer is compared first, so the count is read only if the starting paragraph
    // is still the current one. An element without content still writes its format, and an empty
    // list item then ends its paragraph below, so that the next item does not run into it.
    const bool addedNothing = state.Load.CurPar == startPar && startPar->CharCount == startCount;
    if (addedNothing)
        HtmlEmitCharFormat(state, element);

    // Ends only what was started above: an ignored element opened no list, row or cell, and
    // closing one here would end that of an ancestor.
    if (built) {
        if (tag == htA)
            EndLink(state, link);
        else if (tag == htLi && addedNothing)
            HtmlEndParagraph(state);
        else if (tag == htOl || tag == htUl)
            EndList(state, element);
        else if (tag == htTable && ownTable)
            HtmlFinishTable(state, *ownTable);
        else if (tag == htTd || tag == htTh)
            HtmlEndCell(state, element);
        else if (tag == htTr)
            HtmlEndTableRow(state);
    }

    state.List = savedList;
    state.ListDepth = savedDepth;
    // The state must stop pointing at the table before ownTable frees it on return.
    if (ownTable)
        state.Table = savedTable;
    // Cutting the count back drops this element's entries; each converted child has already
    // dropped its own.
    state.CssCount = element.FirstCss;
    state.OpenElements.pop_back();
    // The body, and the root that stands for it in a fragment, leave the last block's flag alone.
    if (tag != htBody && tag != kHtmlRootTag)
        state.PreviousBlock = element.IsBlock();
}

} // namespace vel
