// The DOCX reader's entry and its package: parts found by content type or by relationship, parsed
// once each, within the bounds that keep a hostile package from exhausting memory or time.
#include "formats/import/docx/DocxReader.h"

#include "containers/ooxml/OoxmlNames.h"
#include "containers/ooxml/PackagePath.h"
#include "containers/xml/Xml.h"
#include "containers/xml/XmlReader.h"
#include "containers/zip/ZipReader.h"
#include "document/doc/Doc.h"
#include "document/styles/StyleList.h"
#include "formats/import/docx/DocxAttributes.h"
#include "formats/import/docx/DocxReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/FormatDetection.h"
#include "formats/import/load/ImportTexts.h"
#include "formats/import/load/LoadEnvironment.h"
#include "formats/import/load/ReaderRoutines.h"
#include "platform/AsciiCase.h"
#include "platform/PageRelease.h"
#include "services/MessageBox.h"
#include "services/Progress.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

constexpr std::string_view kContentTypesName = "[Content_Types].xml";

// The local name of a qualified element name equals the name.
bool LocalNameIs(const std::string& qualified, std::string_view local)
{
    if (qualified == local)
        return true;
    return qualified.size() > local.size() && qualified.ends_with(local)
        && qualified[qualified.size() - local.size() - 1] == ':';
}

std::string FolderOf(const std::string& name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

std::string FileNameOf(const std::string& name)
{
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The prefixes the reader knows its namespaces by.
constexpr std::pair<std::string_view, std::string_view> kCanonicalPrefixes[] = {
    { "http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w" },
    { "http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r" },
    { "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp" },
    { "http://schemas.openxmlformats.org/drawingml/2006/main", "a" },
    { "http://schemas.openxmlformats.org/drawingml/2006/picture", "pic" },
    { "http://schemas.openxmlformats.org/markup-compatibility/2006", "mc" },
    { "urn:schemas-microsoft-com:vml", "v" },
    { "urn:schemas-microsoft-com:office:office", "o" },
    // The same vocabulary in the strict form of the standard.
    { "http://purl.oclc.org/ooxml/wordprocessingml/main", "w" },
    { "http://purl.oclc.org/ooxml/officeDocument/relationships", "r" },
    { "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", "wp" },
    { "http://purl.oclc.org/ooxml/drawingml/main", "a" },
    { "http://purl.oclc.org/ooxml/drawingml/picture", "pic" },
};

// Prefixes a part's root declares for known namespaces other than the usual ones ("ns0:" from
// some XML libraries), as pairs of declared and usual prefix; an empty declared prefix is a default
// namespace.
std::vector<std::pair<std::string, std::string>> PrefixesToRename(const TXML* root)
{
    std::vector<std::pair<std::string, std::string>> renames;
    if (!root->HasAttrs())
        return renames;
    for (int i = root->firstAttr; i <= root->lastAttr; ++i) {
        const std::string_view name = XMLAttrName(i);
        if (!name.starts_with("xmlns"))
            continue;
        const std::string declared(name.size() > 6 && name[5] == ':' ? name.substr(6) : std::string_view());
        if (name.size() > 5 && name[5] != ':')
            continue;
        const std::u16string_view uri = XMLAttrValue(i);
        for (const auto& [known, prefix] : kCanonicalPrefixes)
            if (EqualsAscii(uri, known) && declared != prefix)
                renames.emplace_back(declared, std::string(prefix));
    }
    return renames;
}

std::string Renamed(
    const std::string& name, const std::vector<std::pair<std::string, std::string>>& renames, bool element)
{
    const size_t colon = name.find(':');
    const std::string_view prefix
        = colon == std::string::npos ? std::string_view() : std::string_view(name).substr(0, colon);
    if (colon == std::string::npos && !element)
        return name; // an attribute without a prefix belongs to no namespace
    for (const auto& [from, to] : renames)
        if (prefix == from)
            return to + ":" + (colon == std::string::npos ? name : name.substr(colon + 1));
    return name;
}

// Gives one element and its attributes the usual prefixes of the namespaces the reader knows.
void RenameNode(TXML* at, const std::vector<std::pair<std::string, std::string>>& renames)
{
    if (renames.empty())
        return;
    at->name = Renamed(at->name, renames, true);
    if (!at->HasAttrs())
        return;
    std::vector<std::pair<std::string, std::u16string>> attrs;
    bool changed = false;
    for (int i = at->firstAttr; i <= at->lastAttr; ++i) {
        std::string name(XMLAttrName(i));
        std::string renamed = Renamed(name, renames, false);
        changed |= renamed != name;
        attrs.emplace_back(std::move(renamed), std::u16string(XMLAttrValue(i)));
    }
    if (changed) {
        at->firstAttr = at->lastAttr = -1;
        for (const auto& [name, value] : attrs)
            AddXMLAttr(at, name, value);
    }
}

// Gives every element and attribute of a tree the usual prefixes of the namespaces the reader knows.
void CanonicalizePrefixes(TXML* node, const std::vector<std::pair<std::string, std::string>>& renames)
{
    std::vector<TXML*> pending { node };
    while (!pending.empty()) {
        TXML* at = pending.back();
        pending.pop_back();
        RenameNode(at, renames);
        for (TXML* child : at->Children())
            pending.push_back(child);
    }
}

// Frees the XML attribute pools however reading ends.
struct TXmlPoolsScope {
    TXmlPoolsScope() { OpenXMLPools(); }
    ~TXmlPoolsScope()
    {
        XMLTrimText = false;
        CloseXMLPools();
    }
};

} // namespace

bool TDocxPart::Exists() const
{
    return Root && Root->Exists();
}

TDocxReader::TDocxReader(TDocLoadState& state)
    : state_(state)
    , doc_(state.Doc)
    , zip_(*state.Package)
    , contentTypes_(XmlPlaceholder())
    , main_ { XmlPlaceholder(), XmlPlaceholder(), {}, {} }
    , footnotes_(main_)
    , endnotes_(main_)
    , styles_(main_)
    , numbering_(main_)
{
    ClearCharFormat(defaultRun_);
    defaultRun_[csSize] = 20;
    ClearParFormat(defaultPar_);
    defaultPar_.Set(ppWidowControl, 1);
    flattenTables_ = doc_.Flag(TModeFlag::TablesAsParagraphs);
}

TDocxReader::~TDocxReader()
{
    for (TXML* document : documents_)
        FreeXMLTree(document);
}

bool TDocxReader::Visit()
{
    if (stopped_)
        return false;
    if (++visits_ > kMaxDocxElementVisits) {
        stopped_ = true;
        leftOut_ = true;
        return false;
    }
    return true;
}

const TZipEntry* TDocxReader::FindEntry(const std::string& name)
{
    if (name.empty())
        return nullptr;
    if (const TZipEntry* entry = zip_.Find(zip_.KeyOf(name)))
        return entry;
    // Part names are not case-sensitive in a package.
    if (entriesByLowerName_.empty())
        for (int i = 0; i < zip_.Count(); ++i)
            entriesByLowerName_.try_emplace(AsciiLowered(zip_.Entry(i).name), &zip_.Entry(i));
    const auto found = entriesByLowerName_.find(AsciiLowered(name));
    return found == entriesByLowerName_.end() ? nullptr : found->second;
}

const TXML* TDocxReader::FindIndexedChild(
    const TXML* parent, std::string_view element, std::string_view attribute, std::u16string_view value)
{
    if (!parent->Exists())
        return XmlPlaceholder();
    auto [at, made] = childIndexes_.try_emplace({ parent, std::string(element), std::string(attribute) });
    auto& index = at->second;
    if (made) {
        for (const TXML* child : parent->Children()) {
            std::u16string_view key;
            if (LocalNameIs(child->name, element) && FindDocxAttr(child, attribute, key))
                index.try_emplace(std::u16string(key), child); // the first of an id wins
        }
    }
    const auto found = index.find(std::u16string(value));
    return found == index.end() ? XmlPlaceholder() : found->second;
}

bool TDocxReader::ReadEntryBytes(const TZipEntry& entry, uint32_t limit, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (entry.size > limit || !zip_.ReadEntry(entry, bytes)) {
        bytes.clear();
        leftOut_ = true;
        return false;
    }
    return true;
}

TXML* TDocxReader::ParsePart(const std::string& name, bool trim)
{
    const TZipEntry* entry = FindEntry(name);
    if (!entry || entry->size == 0)
        return XmlPlaceholder();
    std::vector<uint8_t> bytes;
    if (!ReadEntryBytes(*entry, kMaxDocxPartBytes, bytes))
        return XmlPlaceholder();
    return ParsePartBytes(name, bytes, trim);
}

TXML* TDocxReader::ParsePartBytes(const std::string& name, std::vector<uint8_t>& bytes, bool trim)
{
    const uint64_t memory = DocxPartMemory(bytes.size(), CountXmlStartTags(bytes));
    if (memory > kMaxDocxReadBytes - readBytes_) {
        leftOut_ = true;
        return XmlPlaceholder();
    }
    readBytes_ += memory;
    XMLTrimText = trim;
    bool skippedDeep = false;
    TXML* root = ParseXML(bytes, &skippedDeep);
    XMLTrimText = false;
    nestedTooDeeply_ = nestedTooDeeply_ || skippedDeep;
    if (!root)
        return XmlPlaceholder();
    root->fileName = name;
    documents_.push_back(root);
    if (const auto renames = PrefixesToRename(root); !renames.empty())
        CanonicalizePrefixes(root, renames);
    return root;
}

TDocxPart TDocxReader::LoadNotesPart(bool endnote)
{
    const std::string_view kind = endnote ? "endnotes" : "footnotes";
    if (stretchShare_ <= 0)
        return LoadPartByContentType(FormatWmlContentType(kind), true);
    // An opening stretch refers to the first notes only, and a notes part holds its notes in the
    // order of their references: of a long part the stretch's share is parsed (twice over, and no
    // less than a few notes' worth).
    const std::string name = OverrideOf(FormatWmlContentType(kind));
    const TZipEntry* entry = FindEntry(name);
    const size_t length
        = std::max(kDocxStretchNotesBytes, size_t(2 * stretchShare_ * double(entry ? entry->size : 0)));
    std::vector<uint8_t> head;
    std::vector<uint8_t> tail;
    std::vector<uint8_t> cut;
    if (!entry || entry->size <= 2 * length || entry->size > kMaxDocxPartBytes
        || !zip_.ReadEntryEnds(*entry, length, kDocxStretchNotesBytes, head, tail)
        || !CutNotesPart(
            head, endnote ? "w:endnotes" : "w:footnotes", endnote ? "w:endnote" : "w:footnote", cut))
        return LoadPartByContentType(FormatWmlContentType(kind), true);
    TDocxPart part { ParsePartBytes(name, cut, true), XmlPlaceholder(), name, FolderOf(name) };
    if (!part.Root->Exists())
        return LoadPartByContentType(FormatWmlContentType(kind), true);
    part.Rels = ParseRelationships(name);
    (endnote ? endnotesCut_ : footnotesCut_) = true;
    return part;
}

const TXML* TDocxReader::FindNote(bool endnote, std::u16string_view id)
{
    TDocxPart& part = endnote ? endnotes_ : footnotes_;
    const std::string_view element = endnote ? "w:endnote" : "w:footnote";
    const TXML* note = FindIndexedChild(part.Root, element, "w:id", id);
    bool& cut = endnote ? endnotesCut_ : footnotesCut_;
    if (!note->Exists() && cut) {
        // A note beyond the first ones: the whole part is read now, in place of its first notes.
        cut = false;
        part.Root = ParsePart(part.Name, true);
        note = FindIndexedChild(part.Root, element, "w:id", id);
    }
    return note;
}

bool CutNotesPart(
    std::span<const uint8_t> head, std::string_view root, std::string_view element, std::vector<uint8_t>& out)
{
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    // The root's start tag comes first, after the declaration and whatever precedes the root.
    const std::string start = "<" + std::string(root);
    const size_t opened = text.find(start);
    if (opened == std::string_view::npos || opened + start.size() >= text.size()
        || std::string_view(" \t\r\n>").find(text[opened + start.size()]) == std::string_view::npos)
        return false;
    const std::string end = "</" + std::string(element) + ">";
    const size_t last = text.rfind(end);
    if (last == std::string_view::npos || last < opened)
        return false;
    const size_t cut = last + end.size();
    const std::string close = "</" + std::string(root) + ">";
    out.assign(head.begin(), head.begin() + std::ptrdiff_t(cut));
    out.insert(out.end(), close.begin(), close.end());
    return true;
}

TXML* TDocxReader::ParseRelationships(const std::string& partName)
{
    const std::string folder = FolderOf(partName);
    const std::string rels
        = (folder.empty() ? std::string() : folder + "/") + "_rels/" + FileNameOf(partName) + ".rels";
    return ParsePart(rels, false);
}

TDocxPart TDocxReader::LoadPartByName(const std::string& name, bool trim)
{
    const auto found = parts_.find(name);
    if (found != parts_.end())
        return found->second;
    TDocxPart part { XmlPlaceholder(), XmlPlaceholder(), name, FolderOf(name) };
    part.Root = ParsePart(name, trim);
    if (part.Root->Exists())
        part.Rels = ParseRelationships(name);
    parts_.emplace(name, part);
    return part;
}

std::string TDocxReader::OverrideOf(std::string_view contentType) const
{
    for (const TXML* child : contentTypes_->Children()) {
        if (!LocalNameIs(child->name, "Override") || !DocxAttrIs(child, "ContentType", contentType))
            continue;
        std::u16string_view name;
        if (!FindDocxAttr(child, "PartName", name))
            continue;
        std::string ascii;
        for (const char16_t c : name)
            ascii.push_back(c < 0x80 ? char(c) : '?');
        return ResolvePackageTarget("", ascii).value_or(std::string());
    }
    return {};
}

TDocxPart TDocxReader::LoadPartByContentType(std::string_view contentType, bool trim)
{
    const std::string name = OverrideOf(contentType);
    if (name.empty())
        return { XmlPlaceholder(), XmlPlaceholder(), {}, {} };
    return LoadPartByName(name, trim);
}

const TXML* TDocxReader::FindRelationship(const TDocxPart& part, std::u16string_view id)
{
    if (id.empty())
        return XmlPlaceholder();
    return FindIndexedChild(part.Rels, "Relationship", "Id", id);
}

TDocxPart TDocxReader::LoadRelatedPart(std::u16string_view id, bool trim, const TDocxPart& from)
{
    const TXML* relationship = FindRelationship(from, id);
    // A part outside the package is never opened: an external target, or one that climbs above the
    // package's root, names no part.
    if (!relationship->Exists() || DocxAttrIs(relationship, "TargetMode", "External"))
        return { XmlPlaceholder(), XmlPlaceholder(), {}, {} };
    const auto name = ResolvePackageTarget(from.Folder, DocxAttrAscii(relationship, "Target"));
    if (!name)
        return { XmlPlaceholder(), XmlPlaceholder(), {}, {} };
    return LoadPartByName(*name, trim);
}

void TDocxReader::ShowProgress(int64_t index, int64_t count)
{
    if (!state_.FromFile || count <= 0 || LoadEnvironment().QuietWorkCounter != 0 || state_.Flags.Preview)
        return;
    Progress().Step(state_.In.SourceSize() * index / count);
}

bool TDocxReader::PrepareMainPart(const std::string& name)
{
    const TZipEntry* entry = FindEntry(name);
    if (!entry || entry->size == 0)
        return false;
    // Of a long main part only the ends are kept when only its opening stretch is asked for.
    const size_t stretch = state_.Options.OpeningStretch;
    if (stretch > 0 && entry->size >= 4 * stretch && entry->size <= kMaxDocxMainPartBytes) {
        std::vector<uint8_t> head;
        std::vector<uint8_t> tail;
        if (zip_.ReadEntryEnds(*entry, stretch, kDocxStretchTailBytes, head, tail)
            && JoinOpeningStretch(head, tail, mainBytes_)) {
            state_.Options.StretchOnly = true;
            stretchShare_ = double(stretch) / double(entry->size);
        }
    }
    if (!state_.Options.StretchOnly && !ReadEntryBytes(*entry, kMaxDocxMainPartBytes, mainBytes_))
        return false;
    const TXmlBlocksShape shape = MeasureXmlBlocks(mainBytes_, IsDocxBodyObjectElement);
    const uint64_t elements = shape.Elements;
    const uint64_t memory = DocxBodyMemory(shape, mainBytes_.size());
    if (memory > kMaxDocxReadBytes - readBytes_) {
        leftOut_ = true;
        mainBytes_ = {};
        return false;
    }
    // A root without a single element inside holds no document.
    if (elements < 2) {
        mainBytes_ = {};
        return false;
    }
    readBytes_ += memory;
    main_ = { XmlPlaceholder(), XmlPlaceholder(), name, FolderOf(name) };
    main_.Rels = ParseRelationships(name);
    // A relationship that names the main part again finds it here instead of parsing it twice.
    parts_.emplace(name, main_);
    return true;
}

bool JoinOpeningStretch(
    std::span<const uint8_t> head, std::span<const uint8_t> tail, std::vector<uint8_t>& out)
{
    const std::string_view end(reinterpret_cast<const char*>(tail.data()), tail.size());
    // The body's own section properties are its last element; the stretch keeps them, since they
    // give the page of every paragraph up to the first section break.
    const size_t bodyEnd = end.rfind("</w:body>");
    if (bodyEnd == std::string_view::npos)
        return false;
    const size_t sections = end.rfind("<w:sectPr", bodyEnd);
    if (sections == std::string_view::npos)
        return false;
    size_t sectionsEnd = end.rfind("</w:sectPr>", bodyEnd);
    if (sectionsEnd != std::string_view::npos && sectionsEnd > sections)
        sectionsEnd += std::string_view("</w:sectPr>").size();
    else {
        const size_t close = end.find('>', sections);
        if (close == std::string_view::npos || close == 0 || end[close - 1] != '/')
            return false;
        sectionsEnd = close + 1;
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    if (!std::all_of(end.begin() + std::ptrdiff_t(sectionsEnd), end.begin() + std::ptrdiff_t(bodyEnd), blank))
        return false;
    // The stretch ends after the last whole block of the body that ends within the head.
    const std::string_view start(reinterpret_cast<const char*>(head.data()), head.size());
    size_t cut = 0;
    const auto onBlock = [&](TXML*, TXML* container, TXML* block, size_t read) {
        if (container->name != "w:body" || read >= head.size())
            return false;
        const std::string_view upTo = start.substr(0, read);
        if (upTo.ends_with("/>")
            || (upTo.ends_with(block->name + ">") && upTo.size() > block->name.size() + 2
                && upTo.substr(upTo.size() - block->name.size() - 3, 2) == "</"))
            cut = read;
        return false;
    };
    TXmlTree root(ParseXMLBlocks(head, onBlock));
    if (cut == 0)
        return false;
    out.clear();
    out.reserve(cut + 1 + tail.size() - sections);
    out.insert(out.end(), head.begin(), head.begin() + std::ptrdiff_t(cut));
    out.push_back('\n');
    out.insert(out.end(), tail.begin() + std::ptrdiff_t(sections), tail.end());
    return true;
}

bool CutToOpeningStretch(std::vector<uint8_t>& part, size_t length)
{
    if (length == 0 || part.size() < 4 * length)
        return false;
    const size_t tailBytes = std::min(kDocxStretchTailBytes, part.size() - length);
    const std::span<const uint8_t> all(part);
    std::vector<uint8_t> stretch;
    if (!JoinOpeningStretch(all.first(length), all.last(tailBytes), stretch))
        return false;
    part = std::move(stretch);
    return true;
}

bool TDocxReader::StreamMainPart()
{
    // The main part is read as it is parsed: each block of the body (a paragraph, a table) is read
    // into the document and freed before the next is parsed, so a long document never stands as one
    // tree of nodes beside the document it becomes.
    std::vector<std::pair<std::string, std::string>> renames;
    const TXML* renamedContainer = nullptr;
    bool rootRenamed = false;
    const int64_t total = int64_t(mainBytes_.size());
    constexpr size_t kReleaseStep = 1 << 20;
    size_t released = 0;
    auto onBlock = [&](TXML* root, TXML* container, TXML* block, size_t bytesRead) {
        if (!rootRenamed) {
            rootRenamed = true;
            renames = PrefixesToRename(root);
            RenameNode(root, renames);
        }
        if (container != renamedContainer) {
            renamedContainer = container;
            RenameNode(container, renames);
        }
        if (!renames.empty())
            CanonicalizePrefixes(block, renames);
        // Only the bodies are read; the body's own section properties belong to the last section and
        // are read at the end, so they stay.
        if (container->name != "w:body")
            return false;
        if (block->name == "w:sectPr")
            return true;
        if (!stopped_) {
            ShowProgress(int64_t(bytesRead), total);
            ReadBodyElement(block);
        }
        // The text already parsed is never looked at again: its pages go back as the document
        // grows, so the part's text and the document it becomes do not both stand at full size.
        if (bytesRead - released >= kReleaseStep) {
            ReleaseReadPages(mainBytes_.data(), bytesRead);
            released = bytesRead;
        }
        return false;
    };
    XMLTrimText = true;
    bool skippedDeep = false;
    TXML* root = ParseXMLBlocks(mainBytes_, onBlock, &skippedDeep);
    XMLTrimText = false;
    if (joined_.Pending)
        EndJoinedParagraph();
    mainBytes_ = {};
    nestedTooDeeply_ = nestedTooDeeply_ || skippedDeep;
    if (!root)
        return false;
    documents_.push_back(root);
    root->fileName = main_.Name;
    main_.Root = root;
    if (!rootRenamed)
        RenameNode(root, PrefixesToRename(root));
    return root->Count() > 0;
}

bool TDocxReader::Run()
{
    contentTypes_ = ParsePart(std::string(kContentTypesName), false);
    if (contentTypes_->Count() == 0)
        return false;
    bool mainFound = false;
    for (std::string_view type : kDocxMainContentTypes) {
        const std::string name = OverrideOf(type);
        if (!name.empty() && PrepareMainPart(name)) {
            mainFound = true;
            break;
        }
    }
    if (!mainFound)
        mainFound = PrepareMainPart("word/document.xml");
    if (!mainFound) {
        mainTooLarge_ = leftOut_;
        return false;
    }
    footnotes_ = LoadNotesPart(false);
    endnotes_ = LoadNotesPart(true);
    ReadNoteSeparators();

    numberingStyles_ = std::make_unique<TStyleList>();
    charStyles_ = std::make_unique<TStyleList>();
    ReadSettingsAndTheme();
    ReadDocumentProperties();
    ReadNumbering();
    ReadStyles();
    if (doc_.Styles && doc_.Styles->Count() == 0) {
        doc_.Styles->EnsureBuiltInStyles();
        if (doc_.Styles->Count() > 0) {
            (*doc_.Styles)[0].CharFormat = DefaultCharFormat();
            (*doc_.Styles)[0].ParFormat = DefaultParFormat();
            (*doc_.Styles)[0].ParFormat.Set(ppStyle, 0);
        }
    }

    currentPart_ = &main_;
    // Some writers split the document into several bodies; they are read one after another, as
    // one body, and the last one's section properties close it.
    if (!StreamMainPart())
        return false;
    // The page colour, shown when the settings ask for it; a picture or pattern fill of the
    // background is not read.
    if (showsBackground_) {
        std::u16string_view colour;
        if (FindDocxAttr(main_.Root->FindChild("w:background"), "w:color", colour)) {
            const int32_t value = ParseOoxmlColor(colour);
            if (value >= 0)
                doc_.PageColor = value;
        }
    }
    const TXML* body = main_.Root->FindChild("w:body");
    for (const TXML* part : main_.Root->Children())
        if (part->name == "w:body")
            body = part;
    if (TSection* last = doc_.Sections.empty() ? nullptr : doc_.Sections.back().get())
        ReadSectionProperties(body->FindChild("w:sectPr"), *last);
    ClosePendingNoteMark();
    CloseOpenFields();
    for (auto& [id, mark] : openBookmarks_)
        state_.CurPar->AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
    openBookmarks_.clear();
    CloseOpenMarks(state_);

    if (doc_.Styles)
        for (int32_t i = 0; i < doc_.Styles->Count(); ++i)
            RemoveClearTabs((*doc_.Styles)[i].ParFormat);
    state_.ImportedStyles = std::move(charStyles_);
    return true;
}

uint64_t DocxPartMemory(uint64_t inflatedBytes, uint64_t elements)
{
    return 2 * inflatedBytes + elements * kDocxNodeBytes;
}

bool IsDocxBodyObjectElement(std::string_view localName)
{
    static constexpr std::string_view kObjects[]
        = { "p", "tbl", "tr", "tc", "sectPr", "bookmarkStart", "bookmarkEnd", "hyperlink", "fldSimple",
              "fldChar", "footnoteReference", "endnoteReference", "drawing", "pict", "object" };
    return std::find(std::begin(kObjects), std::end(kObjects), localName) != std::end(kObjects);
}

uint64_t DocxBodyMemory(const TXmlBlocksShape& shape, uint64_t inflatedBytes)
{
    return inflatedBytes + 2 * shape.TextBytes + shape.CountedElements * kDocxBodyElementBytes
        + shape.LargestBlockElements * kDocxNodeBytes;
}

bool ReadDocx(TDocLoadState& state, bool& errorReported)
{
    if (!OpenZipPackage(state))
        return false;
    BuildOoxmlNameIndexes();
    TXmlPoolsScope pools;
    // The reader's trees go back to the node pool when it ends; the pool then gives their memory
    // back, so nothing of the package outlives the load.
    struct TNodePoolRelease {
        ~TNodePoolRelease() { FreeXMLNodePool(); }
    } release;
    TDocxReader reader(state);
    ResetXmlEntitiesLeftOut();
    bool ok = false;
    try {
        ok = reader.Run();
    } catch (const ELoadAbort&) {
        errorReported = true;
        return false;
    } catch (const std::exception&) {
        return false;
    }
    if (!ok && reader.MainTooLarge()) {
        const std::filesystem::path& name = state.FromFile ? state.Options.FileName : std::filesystem::path();
        ShowMessageBoxFmtW(ImportText(txt::kDocumentTooLarge), name.u16string(), TMessageKind::Error, mbOK);
        errorReported = true;
    }
    // Text of entity references that could not be expanded is missing: the user learns so.
    if (ok && (reader.LeftOut() || XmlEntitiesLeftOut() > 0))
        state.Damage |= ldPartsLeftOut;
    if (ok && reader.NestedTooDeeply())
        state.Damage |= ldNestedTooDeeply;
    return ok;
}

} // namespace vel
