// The body walker of the OpenDocument reader: paragraphs and headings with their styles, list
// membership and page styles, spans, spaces, tabs and line breaks, text sections with their
// columns, and the stories of their own (notes, headers and footers) read into paragraph lists of
// their own. The body of the content part is walked as it is parsed. Elements the walker does not know
// are skipped with their content; a few that only wrap text pass it through.
#include "containers/xml/Xml.h"
#include "containers/xml/XmlPullReader.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/styles/StyleList.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/LoadEnvironment.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/odt/OdtNames.h"
#include "formats/import/odt/OdtReader.h"
#include "formats/import/odt/OdtReaderCore.h"
#include "platform/PageRelease.h"
#include "platform/Rounding.h"
#include "platform/TextConv.h"
#include "services/Progress.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kMinHalfPoints = 2;
constexpr int32_t kMaxHalfPoints = 3276;
constexpr int kToggleSlots[] = { csBold, csItalic, csStrike, csDoubleStrike, csSmallCaps, csAllCaps, csShadow,
    csOutline, csEmboss, csEngrave };

bool IsToggleSlot(int slot)
{
    return std::find(std::begin(kToggleSlots), std::end(kToggleSlots), slot) != std::end(kToggleSlots);
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Fields of values and indexes other than the tables of contents: what they show stands in their
// place as plain text (an index's source, its template, is not text and stays out).
bool ShowsItsText(std::string_view name)
{
    static constexpr std::string_view kNames[] = { "text:expression", "text:variable-get",
        "text:variable-set", "text:placeholder", "text:illustration-index", "text:alphabetical-index",
        "text:object-index", "text:user-index", "text:bibliography" };
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

bool ParHoldsTab(const TPar& par)
{
    for (int32_t i = 0; i < par.CharCount; ++i)
        if (par.GetChar(i) == scTab)
            return true;
    return false;
}

} // namespace

// Everything the walker knows of the story it leaves, given back when the other story is read.
struct TOdtStoryScope {
    TOdtReader& r;
    std::vector<std::unique_ptr<TPar>>* story;
    TPar* par;
    TOdtStory storyKind;
    bool inParagraph, readingDeferred, prefixWaiting, firstOfItem, inListHeader, lastBlank;
    std::vector<const TXML*> deferred;
    std::vector<TXML*> kept;
    std::vector<uint8_t> prefix;
    TAutoList* list;
    int32_t listDepth;
    TOdtFormats formats;
    std::unique_ptr<TOdtTable> table;
    int32_t innerShading;

    explicit TOdtStoryScope(TOdtReader& reader)
        : r(reader)
        , story(reader.state_.ReadingStory)
        , par(reader.state_.CurPar)
        , storyKind(reader.story_)
        , inParagraph(reader.inParagraph_)
        , readingDeferred(reader.readingDeferred_)
        , prefixWaiting(reader.notePrefixWaiting_)
        , firstOfItem(reader.firstOfItem_)
        , inListHeader(reader.inListHeader_)
        , lastBlank(reader.lastBlank_)
        , deferred(std::move(reader.deferred_))
        , kept(std::move(reader.keptTrees_))
        , prefix(std::move(reader.notePrefix_))
        , list(reader.list_)
        , listDepth(reader.listDepth_)
        , formats(reader.formats_)
        , table(std::move(reader.table_))
        , innerShading(reader.innerShading_)
    {
        r.innerShading_ = kAutoColor;
        r.deferred_.clear();
        r.keptTrees_.clear();
        r.notePrefix_.clear();
        r.notePrefixWaiting_ = false;
        r.inParagraph_ = false;
        r.readingDeferred_ = false;
        r.list_ = nullptr;
        r.listDepth_ = -1;
        r.firstOfItem_ = false;
        r.inListHeader_ = false;
    }
    ~TOdtStoryScope()
    {
        r.state_.ReadingStory = story;
        r.state_.CurPar = par;
        r.story_ = storyKind;
        r.inParagraph_ = inParagraph;
        r.readingDeferred_ = readingDeferred;
        r.notePrefixWaiting_ = prefixWaiting;
        r.firstOfItem_ = firstOfItem;
        r.inListHeader_ = inListHeader;
        r.lastBlank_ = lastBlank;
        r.deferred_ = std::move(deferred);
        r.FreeKeptTrees();
        r.keptTrees_ = std::move(kept);
        r.notePrefix_ = std::move(prefix);
        r.list_ = list;
        r.listDepth_ = listDepth;
        r.formats_ = formats;
        r.table_ = std::move(table);
        r.innerShading_ = innerShading;
    }
};

void TOdtReader::ReadStory(const TXML* node, TOdtStory story, std::vector<std::unique_ptr<TPar>>& pars,
    TField* mark, const std::vector<uint8_t>* prefix)
{
    TOdtStoryScope scope(*this);
    story_ = story;
    Spend(kOdtParagraphBytes);
    std::unique_ptr<TPar> first = doc_.NewPar();
    first->Format = state_.DefaultPar;
    pars.push_back(std::move(first));
    state_.ReadingStory = &pars;
    state_.CurPar = pars.back().get();
    if (mark)
        state_.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    if (prefix) {
        notePrefix_ = *prefix;
        notePrefixWaiting_ = true;
    }
    Walk(node);
    // The paragraph left open after the last one read holds nothing but the codes that followed.
    if (pars.size() > 1 && pars.back()->CharCount == 0) {
        KeepMarkCodes(*pars.back(), *pars[pars.size() - 2]);
        pars.pop_back();
    } else if (pars.size() == 1 && pars.back()->CharCount == 0 && !notePrefixWaiting_) {
        pars.pop_back();
    } else if (pars.back()->GetLastChar() != scParEnd) {
        pars.back()->AppendCode(pcSpecialChar, scParEnd);
    }
    // A note without a paragraph still shows its number: its prefix goes into the one made for it.
    if (pars.size() == 1 && notePrefixWaiting_ && prefix) {
        TPar& only = *pars.back();
        only.Content.Append(notePrefix_.data(), notePrefix_.size());
        only.RecountChars();
        only.AppendText(u" ");
        only.AppendCode(pcSpecialChar, scParEnd);
        only.ContentChanged();
        notePrefixWaiting_ = false;
    }
}

namespace {

// Streamed elements carry this mark in their user pointer until their content has been read.
char kStreamedMark;

// Elements whose readers look at their children before (or instead of) walking them: they are read
// whole from the stream. Every other element of the body is walked as it is parsed, or skipped.
// The meta data's elements, whose text fills the document's properties.
bool IsMetaElement(int name)
{
    switch (name) {
    case OdtName("dc:title"):
    case OdtName("dc:subject"):
    case OdtName("dc:description"):
    case OdtName("dc:creator"):
    case OdtName("dc:date"):
    case OdtName("meta:initial-creator"):
    case OdtName("meta:keyword"):
    case OdtName("meta:creation-date"):
    case OdtName("meta:print-date"):
        return true;
    default:
        return false;
    }
}

bool NeedsWholeElement(int name)
{
    return name == OdtName("text:note") || name == OdtName("draw:frame")
        || name == OdtName("text:table-of-content") || IsMetaElement(name);
}

// The parsed text already read is given back to the system in steps of this many bytes.
constexpr size_t kReleaseStep = 1 << 20;

} // namespace

void TOdtReader::MakeStreamed(TXML* node)
{
    node->user = &kStreamedMark;
}

bool TOdtReader::IsStreamed(const TXML* node) const
{
    return node->user == &kStreamedMark;
}

void TOdtReader::MakeWhole(const TXML* node)
{
    if (!IsStreamed(node) || !pull_)
        return;
    TXML* open = const_cast<TXML*>(node);
    open->user = nullptr;
    pull_->ReadContent(open);
}

void TOdtReader::WalkStream(TXML* node)
{
    node->user = nullptr;
    TXmlPullReader& pull = *pull_;
    const bool progress = walkDepth_ == 1 && state_.FromFile && LoadEnvironment().QuietWorkCounter == 0
        && !state_.Flags.Preview && contentBytes_ && !contentBytes_->empty();
    size_t count = 0;
    while (!stopped_) {
        const int attrMark = XMLAttrCount();
        const TXmlEvent event = pull.Next();
        if (event == TXmlEvent::End || event == TXmlEvent::Done)
            return;
        if (event == TXmlEvent::Text) {
            if (Visit())
                AppendText(pull.Text());
            continue;
        }
        if (progress && (count++ & 63) == 0)
            Progress().Step(
                state_.In.SourceSize() * int64_t(pull.Position()) / int64_t(contentBytes_->size()));
        ReadStreamedChild(pull.Element());
        // The pools drop what the element added, unless a tree kept for the deferred list holds it.
        if (keptTrees_.empty())
            TruncateXMLAttrs(attrMark);
        // The text already parsed is never looked at again: its pages go back as the document grows.
        if (contentBytes_ && pull.Position() - releasedBytes_ >= kReleaseStep) {
            ReleaseReadPages(contentBytes_->data(), pull.Position());
            releasedBytes_ = pull.Position();
        }
    }
}

void TOdtReader::ReadStreamedChild(TXML* element)
{
    TXmlTree child(element);
    TXmlPullReader& pull = *pull_;
    const int depth = pull.Depth();
    if (NeedsWholeElement(OdtNameIndex(child->name)))
        pull.ReadContent(child.get());
    else
        MakeStreamed(child.get());
    const size_t deferred = deferred_.size();
    const size_t kept = keptTrees_.size();
    ReadChild(child.get());
    child->user = nullptr;
    // What its reader left unread is skipped (an element the walker does not know, for one).
    if (!stopped_ && pull.Depth() >= depth)
        pull.SkipTo(depth - 1);
    // The deferred list points into it: it lives until the list is read.
    if (deferred_.size() > deferred || keptTrees_.size() > kept)
        keptTrees_.push_back(child.release());
}

void TOdtReader::Walk(const TXML* node)
{
    if (!node->Exists() || !Visit())
        return;
    if (IsStreamed(node)) {
        ++walkDepth_;
        WalkStream(const_cast<TXML*>(node));
        --walkDepth_;
        return;
    }
    ++walkDepth_;
    const auto& children = node->Children();
    const bool progress = walkDepth_ == 1 && state_.FromFile && LoadEnvironment().QuietWorkCounter == 0
        && !state_.Flags.Preview && !children.empty();
    for (size_t i = 0; i < children.size() && !stopped_; ++i) {
        if (progress && (i & 63) == 0)
            Progress().Step(state_.In.SourceSize() * int64_t(i) / int64_t(children.size()));
        ReadChild(children[i]);
    }
    --walkDepth_;
}

void TOdtReader::ReadChild(const TXML* child)
{
    if (!Visit())
        return;
    const int name = OdtNameIndex(child->name);
    if (IsMetaElement(name)) {
        ReadMetaElement(name, child);
        return;
    }
    switch (name) {
    case OdtName("content:vlm"):
        AppendText(child->text);
        return;
    case OdtName("text:p"):
    case OdtName("text:h"):
        ReadParagraph(child);
        return;
    case OdtName("text:span"):
        ReadSpan(child);
        return;
    case OdtName("text:a"):
    case OdtName("draw:a"):
        ReadLink(child);
        return;
    case OdtName("text:s"):
        ReadSpaces(child);
        return;
    case OdtName("text:tab"):
        AppendSpecial(scTab);
        return;
    case OdtName("text:line-break"):
        ReadLineBreak();
        return;
    case OdtName("text:list"):
        ReadList(child);
        return;
    case OdtName("text:list-item"):
        ReadListItem(child, false);
        return;
    case OdtName("text:list-header"):
        ReadListItem(child, true);
        return;
    case OdtName("text:note"):
        ReadNote(child);
        return;
    case OdtName("text:bookmark"):
    case OdtName("text:bookmark-start"):
    case OdtName("text:bookmark-end"):
        ReadBookmark(name, child);
        return;
    case OdtName("text:section"):
        ReadSection(child);
        return;
    case OdtName("draw:frame"):
        ReadFrame(child);
        return;
    case OdtName("table:table"):
        ReadTable(child);
        return;
    case OdtName("table:table-column"):
        ReadTableColumn(child);
        return;
    case OdtName("table:table-header-rows"):
        ReadTableRows(child, true);
        return;
    case OdtName("table:table-rows"):
    case OdtName("table:table-row-group"):
        ReadTableRows(child, false);
        return;
    case OdtName("table:table-columns"):
    case OdtName("table:table-column-group"):
    case OdtName("table:table-header-columns"):
        Walk(child);
        return;
    case OdtName("table:table-row"):
        ReadTableRow(child);
        return;
    case OdtName("table:table-cell"):
        ReadTableCell(child, false);
        return;
    case OdtName("table:covered-table-cell"):
        ReadTableCell(child, true);
        return;
    case OdtName("draw:g"):
    case OdtName("text:author-initials"):
    case OdtName("text:author-name"):
    case OdtName("text:bibliography-mark"):
    case OdtName("text:bookmark-ref"):
    case OdtName("text:conditional-text"):
    case OdtName("text:drop-down"):
    case OdtName("text:editing-cycles"):
    case OdtName("text:editing-duration"):
    case OdtName("text:image-count"):
    case OdtName("text:index-body"):
    case OdtName("text:index-title"):
    case OdtName("text:note-ref"):
    case OdtName("text:numbered-paragraph"):
    case OdtName("text:object-count"):
    case OdtName("text:page-continuation"):
    case OdtName("text:paragraph-count"):
    case OdtName("text:printed-by"):
    case OdtName("text:reference-ref"):
    case OdtName("text:sender-city"):
    case OdtName("text:sender-company"):
    case OdtName("text:sender-country"):
    case OdtName("text:sender-email"):
    case OdtName("text:sender-fax"):
    case OdtName("text:sender-firstname"):
    case OdtName("text:sender-initials"):
    case OdtName("text:sender-lastname"):
    case OdtName("text:sender-phone-private"):
    case OdtName("text:sender-phone-work"):
    case OdtName("text:sender-position"):
    case OdtName("text:sender-postal-code"):
    case OdtName("text:sender-state-or-province"):
    case OdtName("text:sender-street"):
    case OdtName("text:sender-title"):
    case OdtName("text:sequence"):
    case OdtName("text:sequence-ref"):
    case OdtName("text:table-count"):
    case OdtName("text:table-index"):
    case OdtName("text:template-name"):
    case OdtName("text:text-input"):
    case OdtName("text:user-defined"):
    case OdtName("text:user-field-get"):
        // Their current text stands in their place as plain text.
        Walk(child);
        return;
    default:
        if (ReadField(name, child))
            return;
        if (ShowsItsText(child->name)) {
            Walk(child);
            return;
        }
        // Anything else (drawings, annotations, tracked changes, forms, unknown elements) is skipped
        // with its content.
        return;
    }
}

// Character data follows the format's white-space rule: tabs and line ends are blanks, and a run of
// blanks is one space (a paragraph's leading blanks none); spaces meant to stay are elements.
void TOdtReader::AppendText(std::u16string_view text)
{
    // One buffer serves every run of the document.
    std::u16string& collapsed = collapsed_;
    collapsed.clear();
    for (const char16_t c : text) {
        if (IsBlank(c)) {
            if (!lastBlank_)
                collapsed.push_back(u' ');
            lastBlank_ = true;
        } else {
            collapsed.push_back(c);
            lastBlank_ = false;
        }
    }
    if (collapsed.empty() || !TakeTextUnits(collapsed.size()))
        return;
    LoadAppendMappedText(state_, collapsed);
}

void TOdtReader::AppendSpecial(uint8_t special)
{
    if (!TakeTextUnits(1))
        return;
    LoadAppendSpecialChar(state_, special);
    lastBlank_ = false;
}

void TOdtReader::ReadSpaces(const TXML* node)
{
    std::u16string_view value;
    int32_t count = 1;
    if (node->FindAttr("text:c", value)) {
        count = OdtAttrInt(node, "text:c", 0);
        if (count < 1 || count > kMaxOdtSpaces)
            count = 0;
    }
    if (count == 0 || !TakeTextUnits(size_t(count)))
        return;
    LoadAppendText(state_, std::u16string(size_t(count), u' '));
    lastBlank_ = false;
}

// A line break in a justified paragraph would stretch the line it ends; a tab before it keeps the
// line as it is set, unless the paragraph already uses tabs.
void TOdtReader::ReadLineBreak()
{
    const TPar& par = *state_.CurPar;
    if (par.Format.Get(ppAlignment) == 3 && par.Format.Get(ppTabs) <= 0 && !ParHoldsTab(par))
        AppendSpecial(scTab);
    AppendSpecial(scLineBreak);
    lastBlank_ = true;
}

// Turns the explicit format into codes: each slot the run leaves unset comes from its text style,
// then from the paragraph; a slot whose value differs from the last coded one gets a code.
void TOdtReader::FlushCharFormat()
{
    TOdtFormats& f = formats_;
    const int32_t styleIndex = f.Explicit[csCharStyle];
    const TStyle* charStyle = styleIndex >= 0 && styleIndex != kUnset32 && textStyles_.List
        ? textStyles_.List->At(styleIndex)
        : nullptr;
    for (int slot = kCharSlotCount - 1; slot >= 0; --slot) {
        int32_t value = f.Explicit[slot];
        if (value == kUnset32 && charStyle && slot != csCharStyle) {
            value = charStyle->CharFormat[slot];
            if (value != kUnset32 && IsToggleSlot(slot))
                value &= 1;
        }
        if (value == kUnset32)
            value = f.Base[slot];
        if (slot == csSize && value != kUnset32 && value < 0) {
            const int32_t inForce = f.Base[csSize] > 0 ? f.Base[csSize] : DefaultCharFormat()[csSize];
            value = std::clamp(MulDiv(inForce, -value, 100), kMinHalfPoints, kMaxHalfPoints);
        }
        if (value != f.Emitted[slot]) {
            state_.CurPar->AppendCode(uint8_t(slot), uint32_t(value));
            f.Emitted[slot] = value;
        }
    }
}

void TOdtReader::StartNewParagraph()
{
    // The reader always has a paragraph to write into; past the allowance it is the last one.
    Spend(kOdtParagraphBytes);
    LoadStartParagraph(state_);
    lastBlank_ = true;
}

void TOdtReader::SetSectionMasterPage(const TSection& section, const std::u16string& name)
{
    sectionMasterPages_[&section] = name;
}

void TOdtReader::ReadParagraph(const TXML* node)
{
    if (inParagraph_) {
        firstOfItem_ = false;
        Defer(node);
        return;
    }
    const bool heading = node->name == "text:h";
    TParFormat& f = state_.CurPar->Format;
    ClearParFormat(f);

    std::u16string_view levelText;
    int32_t level = heading ? 0 : 9;
    if (node->FindAttr("text:outline-level", levelText))
        level = std::clamp(OdtAttrInt(node, "text:outline-level", 10) - 1, 0, 9);

    std::string styleName = OdtAttrUtf8(node, "text:style-name");
    int32_t commonIndex = -1;
    const TStyle* style = nullptr;
    if (styleName.empty() && heading && level < 9) {
        const std::string digit(1, char('1' + level));
        style = FindParagraphStyle("Heading " + digit, &commonIndex);
        if (!style)
            style = FindParagraphStyle("Heading_20_" + digit, &commonIndex);
    } else {
        style = FindParagraphStyle(styleName, &commonIndex);
    }
    if (!style && doc_.Styles && doc_.Styles->Count() > 0)
        style = doc_.Styles->At(0);

    if (style) {
        f = style->ParFormat;
        formats_.Base = style->CharFormat;
        FillUnsetCharProps(formats_.Base, state_.DefaultChar);
    } else {
        f = state_.DefaultPar;
        formats_.Base = state_.DefaultChar;
    }
    FillUnsetParProps(f, state_.DefaultPar);
    f.Set(ppOutlineLevel, level);
    ApplyListToParagraph(f, style);
    // A heading outside a list is numbered by the outline numbering at its own level, whatever its
    // style; one that asks to be a list header is not numbered.
    if (heading && listDepth_ < 0) {
        if (OdtAttrIs(node, "text:is-list-header", "true")) {
            f.SetList(kNilHandle);
            f.Set(ppListLevel, kUnset32);
        } else if (outlineList_ && level < 9) {
            f.SetList(outlineList_->Handle());
            f.Set(ppListLevel, level);
        }
    }
    // A paragraph of a table read as paragraphs stands on its cell's shading.
    if (innerShading_ != kAutoColor && (f.IsUnset(ppShading) || f.Get(ppShading) < 0))
        f.Set(ppShading, innerShading_);

    GetDefaultCharFormat(formats_.Emitted);
    formats_.Explicit = formats_.Base;
    FlushCharFormat();

    if (notePrefixWaiting_) {
        TPar& par = *state_.CurPar;
        par.Content.Append(notePrefix_.data(), notePrefix_.size());
        par.RecountChars();
        par.ContentChanged();
        notePrefix_.clear();
        notePrefixWaiting_ = false;
        if (f.Get(ppFirstIndent) != 0 && f.Get(ppFirstIndent) != kUnset32)
            AppendSpecial(scTab);
    }

    // Inside a table the page style stays: a section cannot begin in a cell.
    if (!table_)
        StartPageStyle(style, f.Get(ppPageBreakBefore) == 1);

    lastBlank_ = true;
    inParagraph_ = true;
    Walk(node);
    inParagraph_ = false;

    AppendSpecial(scParEnd);
    StartNewParagraph();
    ReadDeferred();
}

void TOdtReader::StartPageStyle(const TStyle* style, bool pageBreakBefore)
{
    if (story_ != osMain || doc_.Flag(TModeFlag::PasteIntoOtherStory))
        return;
    const TSection* current = doc_.Sections.empty() ? nullptr : doc_.Sections.back().get();
    const bool sectionHasMaster = current && sectionMasterPages_.count(current);
    if (pendingMasterPage_.empty() && style) {
        if (!style->SourceMasterPage.empty())
            pendingMasterPage_ = style->SourceMasterPage;
        else if ((pageBreakBefore && sectionHasMaster) || !firstParagraphSeen_)
            pendingMasterPage_ = u"Standard";
    } else if (pendingMasterPage_.empty() && !firstParagraphSeen_) {
        pendingMasterPage_ = u"Standard";
    }
    firstParagraphSeen_ = true;
    if (pendingMasterPage_.empty())
        return;
    if (doc_.StoryCounts[stMain] > 1) {
        TPar* previous = LoadPreviousPar(state_);
        if (previous && previous->GetLastChar() == scRowEnd)
            previous = CarrySectionBreak();
        if (previous && previous->GetLastChar() == scParEnd)
            BreakSectionBefore(*previous, sbNewPage);
    }
    if (!doc_.Sections.empty()) {
        TSection& last = *doc_.Sections.back();
        SetSectionMasterPage(last, pendingMasterPage_);
        const TOdtFormats saved = formats_;
        TAutoList* const savedList = list_;
        list_ = nullptr;
        ReadMasterPage(pendingMasterPage_, last);
        list_ = savedList;
        formats_ = saved;
    }
    pendingMasterPage_.clear();
}

// A table's row end cannot become a section break: an empty paragraph after the table carries it,
// and what the current paragraph holds so far moves on to the paragraph after that one.
TPar* TOdtReader::CarrySectionBreak()
{
    TPar& carrier = *state_.CurPar;
    const TParFormat format = carrier.Format;
    const std::vector<uint8_t> content(
        carrier.Content.Data(), carrier.Content.Data() + carrier.Content.Size());
    carrier.Content.Clear();
    carrier.RecountChars();
    carrier.Format = state_.DefaultPar;
    carrier.AppendCode(pcSpecialChar, scParEnd);
    carrier.ContentChanged();
    StartNewParagraph();
    TPar& next = *state_.CurPar;
    next.Format = format;
    next.Content.Append(content.data(), content.size());
    next.RecountChars();
    next.ContentChanged();
    return &carrier;
}

// Paragraphs, lists and text boxes met inside a paragraph follow it, in the order they were met.
void TOdtReader::ReadDeferred()
{
    if (deferred_.empty() || readingDeferred_)
        return;
    readingDeferred_ = true;
    TAutoList* const savedList = list_;
    const int32_t savedDepth = listDepth_;
    list_ = nullptr;
    listDepth_ = -1;
    while (!deferred_.empty() && !stopped_) {
        const std::vector<const TXML*> batch = std::move(deferred_);
        deferred_.clear();
        for (const TXML* node : batch) {
            if (node->name == "text:list")
                ReadList(node);
            else if (node->name == "table:table")
                ReadTable(node);
            else
                ReadParagraph(node);
        }
    }
    deferred_.clear();
    FreeKeptTrees();
    list_ = savedList;
    listDepth_ = savedDepth;
    readingDeferred_ = false;
}

void TOdtReader::Defer(const TXML* node)
{
    if (deferred_.size() >= kMaxOdtDeferred) {
        leftOut_ = true;
        return;
    }
    MakeWhole(node);
    deferred_.push_back(node);
}

void TOdtReader::FreeKeptTrees()
{
    for (TXML* tree : keptTrees_)
        FreeXMLTree(tree);
    keptTrees_.clear();
}

void TOdtReader::ReadSpan(const TXML* node)
{
    const std::string styleName = OdtAttrUtf8(node, "text:style-name");
    const int32_t automatic = FindStyle(autoTextStyles_, true, styleName);
    const int32_t common = automatic >= 0 ? -1 : FindStyle(textStyles_, false, styleName);
    const TStyle* style = automatic >= 0 ? autoTextStyles_.List->At(automatic)
        : common >= 0                    ? textStyles_.List->At(common)
                                         : nullptr;
    if (!style) {
        Walk(node);
        return;
    }
    const TOdtFormats saved = formats_;
    TCharFormat declared = style->OwnCharFormat;
    if (common >= 0)
        FillUnsetCharProps(declared, style->CharFormat);
    // A size given as a percentage is taken of the size in force.
    if (declared[csSize] != kUnset32 && declared[csSize] < 0) {
        const int32_t inForce = formats_.Explicit[csSize] > 0 ? formats_.Explicit[csSize]
            : formats_.Base[csSize] > 0                       ? formats_.Base[csSize]
                                                              : DefaultCharFormat()[csSize];
        declared[csSize]
            = std::clamp(MulDiv(inForce, -declared[csSize], 100), kMinHalfPoints, kMaxHalfPoints);
    }
    OverlayCharFormat(formats_.Explicit, declared);
    if (common >= 0)
        formats_.Explicit[csCharStyle] = common;
    FlushCharFormat();
    Walk(node);
    formats_.Explicit = saved.Explicit;
    formats_.Base = saved.Base;
    FlushCharFormat();
}

void TOdtReader::StartTablePageStyle(const TXML* node)
{
    std::u16string styleName;
    if (node->GetAttrW("table:style-name", styleName)) {
        const TXML* style = AutomaticStyleElement(content_, "style:style", styleName);
        if (style->Exists()) {
            std::u16string master;
            if (style->GetAttrW("style:master-page-name", master) && !master.empty())
                pendingMasterPage_ = master;
            else if (OdtAttrIs(style->FindChild("style:table-properties"), "fo:break-before", "page"))
                pendingMasterPage_ = u"Standard";
        }
    }
    StartPageStyle(nullptr, false);
}

bool TOdtReader::EndParWithSection(TPar& par, std::unique_ptr<TSection> next)
{
    if (doc_.Sections.size() >= kMaxOdtSections || doc_.Sections.empty()) {
        leftOut_ = true;
        return false;
    }
    TSection& last = *doc_.Sections.back();
    if (par.GetLastChar() == scParEnd) {
        const size_t offset = par.CharByteOffset(par.CharCount - 1);
        if (IsCodeEntryAt(par.Content.Data(), par.Content.Size(), offset)) {
            par.Content.Erase(offset, kCodeEntrySize);
            par.RecountChars();
        }
    }
    par.AppendCode(pcSectionBreak, uint32_t(last.Handle()));
    par.ContentChanged();
    next->Index = int32_t(doc_.Sections.size());
    doc_.AddSection(std::move(next));
    return true;
}

// A text section gets a section of its own, continuous with the text around it, with its columns.
void TOdtReader::ReadSection(const TXML* node)
{
    if (inSection_ || story_ != osMain || doc_.Flag(TModeFlag::PasteIntoOtherStory) || table_) {
        Walk(node);
        return;
    }
    inSection_ = true;
    const int32_t before = doc_.StoryCounts[stMain];
    Walk(node);
    inSection_ = false;
    const int32_t after = doc_.StoryCounts[stMain];
    if (after <= before || doc_.Sections.empty())
        return;
    auto copyOfLast = [&](uint8_t breakKind) {
        auto copy = std::make_unique<TSection>(&doc_);
        copy->SetDefaults();
        copy->Assign(*doc_.Sections.back());
        copy->SectionFormat.BreakKind = breakKind;
        return copy;
    };
    // The paragraph before the section's first ends the text before it.
    if (before > 1) {
        TPar& previous = *doc_.Pars[size_t(before - 2)];
        if (previous.GetLastChar() != scSectionBreak)
            EndParWithSection(previous, copyOfLast(sbContinuous));
    }
    auto following = copyOfLast(sbContinuous);
    std::u16string styleName;
    if (node->GetAttrW("text:style-name", styleName)) {
        const TXML* style = AutomaticStyleElement(content_, "style:style", styleName);
        ReadColumns(style->FindChild("style:section-properties"), *doc_.Sections.back());
    }
    TPar& lastOfSection = *doc_.Pars[size_t(after - 2)];
    if (lastOfSection.GetLastChar() != scSectionBreak)
        EndParWithSection(lastOfSection, std::move(following));
}

} // namespace vel
