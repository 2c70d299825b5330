// The OpenDocument reader's entry and its package: the parts read in their order, the encryption
// check, the view settings, the meta data, and the fix-up that ends the text.
#include "formats/import/odt/OdtReader.h"

#include "containers/xml/Xml.h"
#include "containers/xml/XmlPullReader.h"
#include "containers/xml/XmlReader.h"
#include "containers/zip/ZipReader.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "document/styles/StyleList.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/FormatDetection.h"
#include "formats/import/load/ImportTexts.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/odt/OdtNames.h"
#include "formats/import/odt/OdtReaderCore.h"
#include "platform/TextConv.h"
#include "services/DateTime.h"
#include "services/MessageBox.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vel {

namespace {

constexpr int32_t kMinZoom = 10;
constexpr int32_t kMaxZoom = 500;

// Frees the XML attribute pools and resets the reader options however reading ends.
struct TOdtXmlScope {
    TOdtXmlScope()
    {
        OpenXMLPools();
        XMLOdtWhitespace = true;
    }
    ~TOdtXmlScope()
    {
        XMLMixedContent = false;
        XMLOdtWhitespace = false;
        CloseXMLPools();
    }
};

const TXML* ConfigChild(const TXML* parent, std::string_view element, std::string_view name)
{
    for (const TXML* child : parent->Children())
        if (child->name == element && OdtAttrIs(child, "config:name", name))
            return child;
    return XmlPlaceholder();
}

// A paragraph holds no text and no mark.
bool HoldsNothing(const TPar& par)
{
    if (par.CharCount > 0)
        return false;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && IsMarkerCode(item.Entry.Code))
            return false;
    return true;
}

} // namespace

std::u16string OdtAttr(const TXML* node, std::string_view name)
{
    std::u16string_view value;
    return node->FindAttr(name, value) ? std::u16string(value) : std::u16string();
}

std::string OdtAttrUtf8(const TXML* node, std::string_view name)
{
    std::u16string_view value;
    return node->FindAttr(name, value) ? Utf16ToUtf8(value) : std::string();
}

bool OdtAttrIs(const TXML* node, std::string_view name, std::string_view expected)
{
    std::u16string_view value;
    return node->FindAttr(name, value) && OdtTextIs(value, expected);
}

int32_t OdtAttrInt(const TXML* node, std::string_view name, int32_t defaultValue)
{
    std::u16string_view value;
    if (!node->FindAttr(name, value))
        return defaultValue;
    size_t i = 0;
    while (i < value.size() && value[i] == u' ')
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+'))
        negative = value[i++] == u'-';
    if (i >= value.size() || value[i] < u'0' || value[i] > u'9')
        return defaultValue;
    int64_t number = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
        number = std::min<int64_t>(number * 10 + (value[i] - u'0'), INT32_MAX);
    return int32_t(negative ? -number : number);
}

TOdtContentCount CountOdtContent(std::span<const uint8_t> bytes)
{
    TOdtContentCount count;
    const uint8_t* p = bytes.data();
    const uint8_t* const end = p + bytes.size();
    auto isTagEnd = [&](const uint8_t* at) {
        return at >= end || *at == ' ' || *at == '/' || *at == '>' || *at == '\t' || *at == '\n'
            || *at == '\r';
    };
    while (p < end) {
        const uint8_t* open = static_cast<const uint8_t*>(std::memchr(p, '<', size_t(end - p)));
        if (!open) {
            count.TextBytes += size_t(end - p);
            break;
        }
        count.TextBytes += size_t(open - p);
        p = open + 1;
        if (p < end && *p != '/' && *p != '!' && *p != '?') {
            ++count.Elements;
            if (end - p >= 6 && std::memcmp(p, "text:", 5) == 0 && (p[5] == 'p' || p[5] == 'h')
                && isTagEnd(p + 6))
                ++count.Paragraphs;
        }
        const uint8_t* close = static_cast<const uint8_t*>(std::memchr(p, '>', size_t(end - p)));
        p = close ? close + 1 : end;
    }
    return count;
}

bool OdtContentFits(const TOdtContentCount& count, uint64_t allowance)
{
    if (count.Elements > kMaxOdtElements)
        return false;
    const uint64_t need
        = uint64_t(count.Paragraphs) * kOdtParagraphBytes + uint64_t(count.TextBytes) * kOdtTextUnitBytes;
    return need <= allowance;
}

uint64_t OdtDocumentAllowance(uint64_t xmlBytes)
{
    const uint64_t grown = xmlBytes > kMaxOdtDocumentBytes / kOdtBytesPerXmlByte
        ? kMaxOdtDocumentBytes
        : xmlBytes * kOdtBytesPerXmlByte;
    return std::clamp(grown, kOdtMinDocumentBytes, kMaxOdtDocumentBytes);
}

TOdtReader::TOdtReader(TDocLoadState& state)
    : state_(state)
    , doc_(state.Doc)
    , zip_(*state.Package)
    , content_(XmlPlaceholder())
    , styles_(XmlPlaceholder())
{
    textStyleList_ = std::make_unique<TStyleList>();
    autoParStyleList_ = std::make_unique<TStyleList>();
    autoTextStyleList_ = std::make_unique<TStyleList>();
    parStyles_.List = doc_.Styles.get();
    textStyles_.List = textStyleList_.get();
    autoParStyles_.List = autoParStyleList_.get();
    autoTextStyles_.List = autoTextStyleList_.get();
}

TOdtReader::~TOdtReader()
{
    FreeKeptTrees();
    for (TXML* document : documents_)
        FreeXMLTree(document);
}

bool TOdtReader::Visit()
{
    if (stopped_)
        return false;
    if (++visits_ > kMaxOdtElementVisits) {
        stopped_ = true;
        leftOut_ = true;
        return false;
    }
    return true;
}

bool TOdtReader::Spend(uint64_t bytes)
{
    if (stopped_)
        return false;
    if (bytes > allowance_ - std::min(spent_, allowance_)) {
        stopped_ = true;
        leftOut_ = true;
        return false;
    }
    spent_ += bytes;
    return true;
}

bool TOdtReader::TakeTextUnits(size_t count)
{
    return Spend(uint64_t(count) * kOdtTextUnitBytes);
}

TXML* TOdtReader::ReadPart(std::string_view name)
{
    size_t budget = kMaxOdtElements - elements_;
    bool refused = false;
    TXML* root = LoadZipXmlEntry(zip_, zip_.KeyOf(name), documents_, kMaxOdtPartBytes, budget, refused);
    elements_ = kMaxOdtElements - budget;
    leftOut_ |= refused;
    return root;
}

// A package whose manifest gives any entry encryption data holds ciphered parts: reading them as
// XML would give an empty or garbled document.
bool TOdtReader::IsEncrypted()
{
    const TXML* manifest = ReadPart("META-INF/manifest.xml");
    for (const TXML* entry : manifest->Children())
        for (const TXML* child : entry->Children())
            if (child->name == "manifest:encryption-data")
                return true;
    return false;
}

void TOdtReader::ReadSettings(const TXML* settings)
{
    const TXML* root = settings->FindChild("office:settings");
    const TXML* view = ConfigChild(root, "config:config-item-set", "ooo:view-settings");
    const TXML* views = ConfigChild(view, "config:config-item-map-indexed", "Views");
    const TXML* first = views->FindChild("config:config-item-map-entry");
    const TXML* zoomType = ConfigChild(first, "config:config-item", "ZoomType");
    const TXML* zoomFactor = ConfigChild(first, "config:config-item", "ZoomFactor");
    switch (zoomType->TextAsInt(0)) {
    case 1:
        doc_.ZoomMode = 2;
        break;
    case 2:
        doc_.ZoomMode = 3;
        break;
    case 3:
        doc_.ZoomMode = 1;
        break;
    default:
        doc_.ZoomMode = 0;
        break;
    }
    doc_.Zoom = std::clamp(zoomFactor->TextAsInt(100), kMinZoom, kMaxZoom);
    const TXML* configuration = ConfigChild(root, "config:config-item-set", "ooo:configuration-settings");
    const TXML* relative = ConfigChild(configuration, "config:config-item", "TabsRelativeToIndent");
    tabsRelative_ = relative->text != u"false";
}

void TOdtReader::ReadMetaElement(int name, const TXML* node)
{
    TDocProperties& props = doc_.Properties;
    std::u16string text;
    for (const TXML* child : node->Children())
        if (child->name == kXmlContentNodeName)
            text += child->text;
    if (text.empty())
        text = node->text;
    auto date = [&](double& target) {
        TDateTime value = 0;
        if (ParseIsoDateTime(Utf16ToUtf8(text), value))
            target = value;
    };
    switch (name) {
    case OdtName("dc:title"):
        props.Title = text;
        break;
    case OdtName("dc:subject"):
        props.Subject = text;
        break;
    case OdtName("dc:description"):
        props.Comments = text;
        break;
    case OdtName("dc:creator"):
        props.LastSavedBy = text;
        break;
    case OdtName("meta:initial-creator"):
        props.Author = text;
        break;
    case OdtName("meta:keyword"):
        if (!props.Keywords.empty())
            props.Keywords += u", ";
        props.Keywords += text;
        break;
    case OdtName("meta:creation-date"):
        date(props.CreationTime);
        break;
    case OdtName("dc:date"):
        date(props.RevisionTime);
        break;
    case OdtName("meta:print-date"):
        date(props.PrintTime);
        break;
    default:
        break;
    }
}

// A text that ends with a section and an empty paragraph ends with the section's last paragraph:
// the section that closed the text becomes the document's last.
void TOdtReader::FixLastSection()
{
    const int32_t count = doc_.StoryCounts[stMain];
    if (count < 2 || doc_.Sections.size() < 2 || state_.CurPar != doc_.Pars[size_t(count - 1)].get())
        return;
    TPar& last = *doc_.Pars[size_t(count - 1)];
    TPar& previous = *doc_.Pars[size_t(count - 2)];
    if (!HoldsNothing(last) || previous.GetLastChar() != scSectionBreak)
        return;
    const size_t offset = previous.CharByteOffset(previous.CharCount - 1);
    if (!IsCodeEntryAt(previous.Content.Data(), previous.Content.Size(), offset))
        return;
    const TCodeEntry entry = ReadCodeEntry(previous.Content.Data() + offset);
    TSection* closing = SectionOfHandle(TSectionHandle(entry.Value));
    doc_.Pars.erase(doc_.Pars.begin() + (count - 1));
    --doc_.StoryCounts[stMain];
    state_.CurPar = &previous;
    doc_.Sections.pop_back();
    auto at = std::find_if(
        doc_.Sections.begin(), doc_.Sections.end(), [&](const auto& s) { return s.get() == closing; });
    if (at != doc_.Sections.end()) {
        auto moved = std::move(*at);
        doc_.Sections.erase(at);
        doc_.Sections.push_back(std::move(moved));
    }
    for (size_t i = 0; i < doc_.Sections.size(); ++i)
        doc_.Sections[i]->Index = int32_t(i);
    previous.Content.Erase(offset, kCodeEntrySize);
    previous.RecountChars();
    previous.AppendCode(pcSpecialChar, scParEnd);
    previous.ContentChanged();
}

void TOdtReader::ReadStylesOnce()
{
    if (stylesRead_)
        return;
    stylesRead_ = true;
    ReadStyles();
    GetDefaultCharFormat(formats_.Explicit);
}

void TOdtReader::StreamContent()
{
    const TZipEntry* entry = zip_.Find(zip_.KeyOf("content.xml"));
    if (!entry || entry->size == 0)
        return;
    std::vector<uint8_t> bytes;
    if (entry->size > kMaxOdtPartBytes) {
        contentTooLarge_ = true;
        return;
    }
    if (!zip_.ReadEntry(*entry, bytes)) {
        leftOut_ = true;
        contentUnreadable_ = true;
        return;
    }
    allowance_ = OdtDocumentAllowance(uint64_t(bytes.size()) + stylesBytes_);
    if (!OdtContentFits(CountOdtContent(bytes), allowance_)) {
        contentTooLarge_ = true;
        return;
    }
    XMLMixedContent = true;
    TXmlPullReader pull(bytes);
    XMLMixedContent = false;
    TXmlEvent event = pull.Next();
    while (event == TXmlEvent::Text)
        event = pull.Next();
    if (event != TXmlEvent::Start)
        return;
    TXML* root = pull.Element();
    root->fileName = std::filesystem::path(zip_.KeyOf("content.xml"));
    documents_.push_back(root);
    content_ = root;
    hasContent_ = true;
    pull_ = &pull;
    contentBytes_ = &bytes;
    struct TStreamEnd {
        TOdtReader& r;
        ~TStreamEnd()
        {
            r.pull_ = nullptr;
            r.contentBytes_ = nullptr;
        }
    } streamEnd { *this };
    // The parts before the body (fonts, automatic styles) stand as trees under the root; the body's
    // text is walked as it is parsed.
    while (!stopped_) {
        event = pull.Next();
        if (event == TXmlEvent::End || event == TXmlEvent::Done)
            break;
        if (event != TXmlEvent::Start)
            continue;
        TXML* part = pull.Element();
        root->AppendChild(part);
        if (part->name != "office:body") {
            pull.ReadContent(part);
            continue;
        }
        const int bodyDepth = pull.Depth();
        while (!stopped_ && pull.Depth() >= bodyDepth) {
            event = pull.Next();
            if (event == TXmlEvent::Done)
                break;
            if (event != TXmlEvent::Start)
                continue;
            TXmlTree text(pull.Element());
            if (text->name != "office:text") {
                pull.SkipTo(pull.Depth() - 1);
                continue;
            }
            ReadStylesOnce();
            MakeStreamed(text.get());
            Walk(text.get());
            if (!stopped_)
                pull.SkipTo(bodyDepth);
        }
    }
    flattened_ = flattened_ || pull.Flattened();
}

void TOdtReader::Read()
{
    if (IsEncrypted()) {
        encrypted_ = true;
        return;
    }
    XMLMixedContent = true;
    styles_ = ReadPart("styles.xml");
    XMLMixedContent = false;
    if (const TZipEntry* entry = zip_.Find(zip_.KeyOf("styles.xml")))
        stylesBytes_ = entry->size;
    allowance_ = OdtDocumentAllowance(stylesBytes_);
    ReadSettings(ReadPart("settings.xml"));

    listDepth_ = -1;
    list_ = nullptr;
    walkDepth_ = 0;
    tocLevel_ = 9;
    StreamContent();
    if (contentTooLarge_)
        return;
    ReadStylesOnce();
    // The automatic styles served the body and the headers; the meta data needs none.
    autoParStyleList_.reset();
    autoTextStyleList_.reset();
    autoParStyles_ = {};
    autoTextStyles_ = {};

    walkDepth_ = INT_MIN; // no progress for the meta data
    Walk(ReadPart("meta.xml")->FindChild("office:meta"));
}

void TOdtReader::Finish()
{
    // Every paragraph has the list it shows (its list item's, the outline numbering's, or its
    // style's): the load must not give it its style's list again.
    state_.ParListsComplete = true;
    inParagraph_ = false;
    for (const auto& [name, marks] : openBookmarks_)
        for (TField* mark : marks)
            state_.CurPar->AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
    openBookmarks_.clear();
    CloseOpenMarks(state_);
    FixLastSection();
    BindOutlineLinks();
    if (chapterFieldSeen_)
        FixChapterFields();
    state_.ImportedStyles = std::move(textStyleList_);
}

bool ReadOpenDocument(TDocLoadState& state, bool& errorReported)
{
    if (!OpenZipPackage(state))
        return false;
    TOdtXmlScope xml;
    // The reader's trees go back to the node pool when it ends; the pool then gives their memory
    // back, so nothing of the package outlives the load.
    struct TNodePoolRelease {
        ~TNodePoolRelease() { FreeXMLNodePool(); }
    } release;
    TOdtReader reader(state);
    ResetXmlEntitiesLeftOut();
    bool endedEarly = false;
    try {
        reader.Read();
    } catch (const ELoadAbort&) {
        errorReported = true;
        return false;
    } catch (const std::exception&) {
        // What was read stays; the user learns that the document ended early.
        endedEarly = true;
    }
    if (reader.Encrypted() || reader.ContentTooLarge()) {
        const std::filesystem::path& name = state.FromFile ? state.Options.FileName : std::filesystem::path();
        const int text = reader.Encrypted() ? txt::kDocumentEncrypted : txt::kDocumentTooLarge;
        ShowMessageBoxFmtW(ImportText(text), name.u16string(), TMessageKind::Error, mbOK);
        errorReported = true;
        return false;
    }
    XMLMixedContent = false;
    try {
        reader.Finish();
    } catch (const std::exception&) {
        endedEarly = true;
    }
    // A package without its content ends before its document does; content that was there but
    // could not be read is a part left out.
    if (endedEarly || (!reader.HasContent() && !reader.ContentUnreadable()))
        state.Damage |= ldEndsEarly;
    // Text of entity references that could not be expanded is missing: the user learns so.
    if (reader.LeftOut() || XmlEntitiesLeftOut() > 0)
        state.Damage |= ldPartsLeftOut;
    if (reader.NestingFlattened())
        state.Damage |= ldNestedTooDeeply;
    return true;
}

} // namespace vel
