// The package of a DOCX write: parts and their relationships, content types, the core and extended
// properties with the program's own data comments, the settings part, and packing the parts into
// the zip container.
//
// Every part is built as an element tree and written into a private package folder, which the zip
// writer packs; the main document part never touches the disk: its body is serialised paragraph by
// paragraph as the walk finishes them and handed to the zip writer from memory. The zip goes to a
// temporary file whose bytes then pass through the save method's output, so a failed save leaves
// the old file as it was.
#include "formats/export/docx/DocxWriter.h"
#include "formats/export/save/SavedWritingTarget.h"

#include "containers/ooxml/OoxmlNames.h"
#include "containers/ooxml/OoxmlNamespaces.h"
#include "containers/xml/Xml.h"
#include "containers/xml/XmlWriter.h"
#include "containers/zip/ZipWriter.h"
#include "document/doc/Doc.h"
#include "formats/export/docx/DocxWriterState.h"
#include "formats/import/load/DocLoadInfo.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "services/DateTime.h"
#include "services/files/TempFiles.h"
#include "services/folders/FolderTree.h"
#include "services/settings/SettingsRecords.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kXmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r";
constexpr std::string_view kApplicationName = "Velmoria Word Processor";

struct TMediaType {
    std::string_view extension;
    std::string_view contentType;
};
// Indexed by the TDocxMedia value, so the rows must stay in the order of that enum; a row missing
// at the end would compile and leave empty strings.
constexpr std::array<TMediaType, kDocxMediaCount> kMediaTypes = { {
    { "emf", "image/x-emf" },
    { "jpeg", "image/jpeg" },
    { "png", "image/png" },
    { "rels", "application/vnd.openxmlformats-package.relationships+xml" },
    { "svg", "image/svg+xml" },
    { "wmf", "image/x-wmf" },
    { "xml", "application/xml" },
} };

// "5.0.0.10" from the version number 50000010.
std::string VersionText()
{
    const int32_t v = kRunningVersion;
    return std::to_string(v / 10000000) + "." + std::to_string(v / 100000 % 100) + "."
        + std::to_string(v / 1000 % 100) + "." + std::to_string(v % 1000);
}

// "word/document.xml" -> "word/_rels/document.xml.rels".
std::string RelationshipsPartName(const std::string& partName)
{
    // A name without a folder gets the bare prefix: "a.xml" becomes "_rels/a.xml.rels".
    const size_t slash = partName.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : partName.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? partName : partName.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

void AddText(TXML* parent, std::string_view element, std::u16string_view text)
{
    parent->AddChildText(element, text);
}

void AddDateTime(TXML* parent, std::string_view element, double value)
{
    // The text is widened character by character, which is right for a date because its characters
    // are plain ASCII.
    TXML* node = parent->AddChild(element);
    node->AddAttr("xsi:type", "dcterms:W3CDTF");
    const std::string text = FormatIsoDateTime(value);
    node->text.assign(text.begin(), text.end());
}

// The zip writer's process-wide switches and tables, set for packing one package and put back
// whatever happens.
struct TZipSettingsGuard {
    // `names` maps a path in the package folder to an index into `files`, so the two must be built
    // together and handed over together.
    TZipSettingsGuard(std::map<fs::path, size_t> names, std::vector<fs::path> files)
    {
        ZipSourceNames = std::move(names);
        ZipSourceFiles = std::move(files);
        ZipStoreImagesUncompressed = true;
        ZipShowProgress = false;
    }
    // Sets fixed values and not the ones found at construction, so two guards must not overlap.
    // The pending XML is dropped too, which frees the main part's body even when packing throws.
    ~TZipSettingsGuard()
    {
        ZipSourceNames.clear();
        ZipSourceFiles.clear();
        ZipStoreImagesUncompressed = false;
        ZipShowProgress = true;
        ZipPendingXmlName.clear();
        ZipPendingXmlData.reset();
    }
    TZipSettingsGuard(const TZipSettingsGuard&) = delete;
    TZipSettingsGuard& operator=(const TZipSettingsGuard&) = delete;
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// XML helpers

TXML* NewDocxNode(std::string_view name)
{
    // The node has no parent yet: the caller must attach it to a tree or free it.
    TXML* node = NewXMLNode();
    node->name.assign(name);
    return node;
}

// Takes over the node in both cases, so the caller must not touch it afterwards unless it knows
// the node had children or attributes. Text alone doesn't count as content: a node holding nothing
// else is freed.
void AppendIfNotEmpty(TXML* parent, TXML* node)
{
    if (node->Count() > 0 || node->HasAttrs())
        parent->AppendChild(node);
    else
        FreeXMLTree(node);
}

TXML* AddVal(TXML* parent, std::string_view element, std::string_view value)
{
    TXML* node = parent->AddChild(element);
    node->AddAttr("w:val", value);
    return node;
}

TXML* AddValInt(TXML* parent, std::string_view element, int32_t value)
{
    return AddVal(parent, element, std::to_string(value));
}

// In WordprocessingML a bare element means on. Off is written out as "0" and not left away,
// because a missing element would let the value of the style show through.
void AddToggle(TXML* parent, std::string_view element, bool on)
{
    TXML* node = parent->AddChild(element);
    if (!on)
        node->AddAttr("w:val", "0");
}

void AddIntAttr(TXML* node, std::string_view attribute, int64_t value)
{
    node->AddAttr(attribute, std::to_string(value));
}

// The model keeps red in the lowest byte and the file wants it first, so the outer bytes change
// places: 0x112233 becomes "332211". The masks drop the top byte, so there are six digits at most
// and the buffer has room for the terminator.
std::string FormatOoxmlColor(int32_t colour)
{
    if (colour == kAutoColor)
        return "auto";
    const uint32_t c = uint32_t(colour);
    char text[8];
    std::snprintf(text, sizeof text, "%.6x", unsigned((c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF)));
    return text;
}

// ---------------------------------------------------------------------------------------------------
// Parts and relationships

TDocxWriter::TDocxWriter(TDocSaveState& state)
    : out_(state)
    , doc_(state.Doc)
{
}

// Also runs when a write step throws, so it must cope with a half-built package. The trees are
// freed before the pools that hold their nodes are closed, and the pools are closed only if they
// were opened.
TDocxWriter::~TDocxWriter()
{
    FreeXMLTree(bodyBatch_);
    for (const auto& part : parts_) {
        FreeXMLTree(part->Root);
        FreeXMLTree(part->Relationships);
    }
    if (XMLPoolsOpen())
        CloseXMLPools();
    if (!folder_.empty())
        DeleteFolderTree(folder_, false);
    // Removal errors are swallowed, since a destructor that runs during an exception must not
    // throw another.
    std::error_code ignored;
    for (const fs::path& file : tempFiles_)
        fs::remove(file, ignored);
}

// Adds a part and returns a reference that stays valid as more parts are added, since the list
// holds pointers. An empty root name leaves the part without a tree, as for the main document, and
// then `wordprocessing` has no effect.
TDocxPart& TDocxWriter::NewPart(std::string name, std::string_view rootName, bool wordprocessing)
{
    auto part = std::make_unique<TDocxPart>();
    part->Name = std::move(name);
    if (!rootName.empty()) {
        part->Root = NewDocxNode(rootName);
        if (wordprocessing) {
            AddNamespaces(part->Root, WmlPartNamespaces());
            part->Root->space = 1;
        }
    }
    parts_.push_back(std::move(part));
    return *parts_.back();
}

// Returns the id of a relationship from this part, making one if needed. An internal target
// already linked is reused whatever its type, with the newest searched first; an external target
// gets a new entry on each call. The relationship tree is made on first use, so a part that links
// to nothing gets no .rels file.
std::string TDocxWriter::AddRelationship(
    TDocxPart& part, std::string_view type, std::string_view target, bool external)
{
    if (!external) {
        for (auto it = part.Targets.rbegin(); it != part.Targets.rend(); ++it)
            if (it->first == target)
                return it->second;
    }
    if (!part.Relationships) {
        part.Relationships = NewDocxNode("Relationships");
        AddNamespaces(part.Relationships, RelationshipsNamespaces());
    }
    // The counter is shared by the whole package, so an id isn't repeated between parts, though
    // the format only asks for that within one part.
    std::string id = "rId" + std::to_string(nextRelationship_++);
    TXML* relationship = part.Relationships->AddChild("Relationship");
    relationship->AddAttr("Id", id);
    relationship->AddAttr("Type", type);
    relationship->AddAttr("Target", target);
    if (external)
        relationship->AddAttr("TargetMode", "External");
    else
        part.Targets.emplace_back(std::string(target), id);
    return id;
}

void TDocxWriter::AddDefaultContentType(TDocxMedia kind)
{
    // One bit per kind keeps a second picture of the same type from declaring its extension again;
    // kind 2 uses bit value 4. contentTypes_ must already be set, which is why Run creates that
    // part first.
    const uint32_t bit = 1u << int(kind);
    if (declaredMedia_ & bit)
        return;
    declaredMedia_ |= bit;
    TXML* entry = contentTypes_->Root->AddChild("Default");
    entry->AddAttr("Extension", kMediaTypes[size_t(kind)].extension);
    entry->AddAttr("ContentType", kMediaTypes[size_t(kind)].contentType);
}

// Doesn't look for duplicates, so a caller must ask once per part. The name needs a leading slash
// here, unlike the names given to NewPart.
void TDocxWriter::AddOverrideContentType(std::string_view partName, std::string_view contentType)
{
    TXML* entry = contentTypes_->Root->AddChild("Override");
    entry->AddAttr("PartName", partName);
    entry->AddAttr("ContentType", contentType);
}

void TDocxWriter::AddDataComment(TXML* parent, std::string_view name, std::string_view value)
{
    TXML* node = parent->AddChild(name);
    // The value is converted from the program's 8-bit text, and tag 1 sets the node apart from the
    // elements that AddText makes.
    node->text = AnsiToXmlText(value);
    node->tag = 1;
}

// ---------------------------------------------------------------------------------------------------
// Properties and settings

void TDocxWriter::WritePackageRelationships()
{
    // These links belong to the package and not to a part, so the .rels file is built as a part of
    // its own, with ids counted from 1 and targets relative to the package root.
    TDocxPart& rels = NewPart("_rels/.rels", "Relationships", false);
    AddNamespaces(rels.Root, RelationshipsNamespaces());
    const std::pair<std::string, std::string_view> entries[] = {
        { FormatOfficeRelationshipType("officeDocument"), "word/document.xml" },
        { FormatOpenXmlSchemaUri("/package/2006/relationships/metadata/core-properties"),
            "docProps/core.xml" },
        { FormatOfficeRelationshipType("extended-properties"), "docProps/app.xml" },
    };
    int id = 1;
    for (const auto& [type, target] : entries) {
        TXML* relationship = rels.Root->AddChild("Relationship");
        relationship->AddAttr("Id", "rId" + std::to_string(id++));
        relationship->AddAttr("Type", type);
        relationship->AddAttr("Target", target);
    }
}

void TDocxWriter::WriteDocProperties()
{
    AddOverrideContentType(
        "/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml");
    TXML* root = NewPart("docProps/core.xml", "cp:coreProperties", false).Root;
    AddNamespaces(root, CorePropertiesNamespaces());
    const TDocProperties& p = doc_.Properties;
    if (!p.Author.empty()) {
        AddText(root, "dc:creator", p.Author);
        // The author stands in when no last editor is recorded.
        AddText(root, "cp:lastModifiedBy", p.LastSavedBy.empty() ? p.Author : p.LastSavedBy);
    }
    if (p.CreationTime != 0)
        AddDateTime(root, "dcterms:created", p.CreationTime);
    // A time of 0 means unset. The change time is written only when it is later than the creation
    // time, so an unchanged document carries just the creation date.
    if (p.RevisionTime != 0 && p.RevisionTime > p.CreationTime)
        AddDateTime(root, "dcterms:modified", p.RevisionTime);
    if (p.PrintTime != 0)
        AddDateTime(root, "cp:lastPrinted", p.PrintTime);
    const std::pair<std::string_view, const std::u16string*> texts[] = { { "dc:title", &p.Title },
        { "dc:subject", &p.Subject }, { "cp:category", &p.Category }, { "cp:keywords", &p.Keywords } };
    for (const auto& [element, text] : texts)
        if (!text->empty())
            AddText(root, element, *text);
    if (p.Revision > 0)
        root->AddChildInt("cp:revision", p.Revision);
    if (!p.Comments.empty())
        AddText(root, "dc:description", p.Comments);
}

void TDocxWriter::WriteAppProperties()
{
    AddOverrideContentType(
        "/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml");
    TXML* root = NewPart("docProps/app.xml", "Properties", false).Root;
    AddNamespaces(root, ExtendedPropertiesNamespaces());
    const TDocProperties& p = doc_.Properties;
    const std::pair<std::string_view, int32_t> counts[] = { { "Characters", p.Characters },
        { "CharactersWithSpaces", p.CharactersWithSpaces }, { "Words", p.Words }, { "Pages", p.Pages } };
    // A count of 0 is left out and not written as a zero.
    for (const auto& [element, count] : counts)
        if (count > 0)
            root->AddChildInt(std::string(element), count);
    if (!p.Manager.empty())
        AddText(root, "Manager", p.Manager);
    if (!p.Company.empty())
        AddText(root, "Company", p.Company);
    root->AddChildInt("Paragraphs", doc_.StoryCounts[stMain]);
    AddText(root, "Application", AnsiToXmlText(kApplicationName));
    AddDataComment(root, "vlm:appVersion", VersionText());
    if (out_.Settings.SaveCaretPosition && !out_.HasFlag(sfCopy)) {
        // While a header or footer is being edited, the caret kept in SavedCaret is stored in
        // place of the current one. Copies store no caret, and a paragraph or offset of 0 is left
        // out, so a missing entry stands for 0.
        const TTextPos& caret = doc_.EditedHeaderFooter ? doc_.SavedCaret : doc_.Caret;
        if (caret.Par > 0)
            AddDataComment(root, "vlm:caretPosPar", std::to_string(caret.Par));
        if (caret.Offset > 0)
            AddDataComment(root, "vlm:caretPosChar", std::to_string(caret.Offset));
    }
    if (const auto target = WritingTargetToSave(
            doc_, out_.HasFlag(sfCopy), out_.Settings.SafeguardCopy || out_.Settings.BackupCopy)) {
        AddDataComment(root, "vlm:wrtTargType", std::to_string(target->Unit));
        AddDataComment(root, "vlm:wrtTarg", std::to_string(target->Amount));
        AddDataComment(root, "vlm:wrtTargRelTo", std::to_string(target->Base));
    }
}

void TDocxWriter::WriteSettings()
{
    AddOverrideContentType("/word/settings.xml", FormatWmlContentType("settings"));
    // The target is relative to the main part's folder, so it carries no "word/" prefix.
    AddRelationship(*mainPart_, FormatOfficeRelationshipType("settings"), "settings.xml");
    TXML* root = NewPart("word/settings.xml", "w:settings", false).Root;
    AddNamespaces(root, SettingsNamespaces());
    // Elements in the order the settings schema asks for.
    static constexpr std::string_view kZoomNames[] = { "none", "bestFit", "textFit", "fullPage", "fullPage" };
    // Modes 3 and 4 share a name, and a mode above 4 falls back to "none".
    TXML* zoom = AddVal(root, "w:zoom", kZoomNames[doc_.ZoomMode <= 4 ? doc_.ZoomMode : 0]);
    AddIntAttr(zoom, "w:percent", doc_.Zoom);
    if (doc_.PageColor >= 0)
        root->AddChild("w:displayBackgroundShape");
    // The section map takes precedence over the document's own list, so sections_ must be filled
    // before this method runs. Mirrored margins and facing pages are settings for the whole
    // document in this format, so the first section decides them.
    const TSection* first = doc_.Sections.empty() ? nullptr : doc_.Sections.front().get();
    if (!sections_.Order.empty())
        first = sections_.Order.front();
    if (first && first->PageSetup.MirrorMargins == 1)
        root->AddChild("w:mirrorMargins");
    AddValInt(root, "w:defaultTabStop", doc_.DefaultTabWidth);
    if (doc_.AutoHyphenation)
        root->AddChild("w:autoHyphenation");
    if (doc_.ConsecutiveHyphenLimit > 0)
        AddValInt(root, "w:consecutiveHyphenLimit", doc_.ConsecutiveHyphenLimit);
    AddValInt(root, "w:hyphenationZone", doc_.HyphenationZone);
    if (!doc_.HyphenateCapitals)
        root->AddChild("w:doNotHyphenateCaps");
    if (first && first->PageSetup.FacingPages == 1)
        root->AddChild("w:evenAndOddHeaders");
    for (const auto& [has, element, child] : { std::tuple { out_.HasFootnotes, "w:footnotePr", "w:footnote" },
             std::tuple { out_.HasEndnotes, "w:endnotePr", "w:endnote" } }) {
        if (!has)
            continue;
        TXML* properties = root->AddChild(element);
        // Ids 0 and 1 are the separator notes that EnsureNotesPart numbers in the same way; the
        // two places must agree.
        for (int id : { 0, 1 })
            AddIntAttr(properties->AddChild(child), "w:id", id);
    }
    // A table's indent in the model places its first cell's edge, as Word 2013 and later read it;
    // without this setting readers take it for the place of the cell's text, one margin further in.
    TXML* setting = root->AddChild("w:compat")->AddChild("w:compatSetting");
    setting->AddAttr("w:name", "compatibilityMode");
    setting->AddAttr("w:uri", "http://schemas.microsoft.com/office/word");
    setting->AddAttr("w:val", "15");
}

// ---------------------------------------------------------------------------------------------------
// Notes parts

void TDocxWriter::EnsureNotesPart(bool endnote)
{
    // Creates the footnotes or endnotes part on the first call and does nothing on later ones, so
    // it can be called at each note reference. It needs mainPart_ and contentTypes_ to be set.
    const size_t kind = endnote ? 1 : 0;
    if (notesParts_[kind])
        return;
    const std::string_view name = endnote ? "endnotes" : "footnotes";
    const std::string file = std::string(name) + ".xml";
    TDocxPart& part = NewPart("word/" + file, endnote ? "w:endnotes" : "w:footnotes", true);
    notesParts_[kind] = &part;
    AddOverrideContentType("/word/" + file, FormatWmlContentType(name));
    // Notes hang off the main document, whichever story refers to them first.
    AddRelationship(*mainPart_, FormatOfficeRelationshipType(name), file);
    // The separator notes; a document without the separator line keeps their paragraphs empty.
    const bool separatorLine = DocLoadInfo(doc_).NoteSeparators & (endnote ? 2 : 1);
    const std::string_view note = endnote ? "w:endnote" : "w:footnote";
    const std::pair<std::string_view, std::string_view> separators[]
        = { { "separator", "w:separator" }, { "continuationSeparator", "w:continuationSeparator" } };
    // The separators take ids 0 and 1, so an ordinary note in this part must use another id.
    int id = 0;
    for (const auto& [type, mark] : separators) {
        TXML* entry = part.Root->AddChild(note);
        entry->AddAttr("w:type", type);
        AddIntAttr(entry, "w:id", id++);
        TXML* p = entry->AddChild("w:p");
        TXML* spacing = p->AddChild("w:pPr")->AddChild("w:spacing");
        // No space after and 240 with the "auto" rule, which is single line spacing, keep the
        // separator paragraph from taking more height than its line.
        spacing->AddAttr("w:after", "0");
        spacing->AddAttr("w:line", "240");
        spacing->AddAttr("w:lineRule", "auto");
        if (separatorLine)
            p->AddChild("w:r")->AddChild(mark);
    }
}

// ---------------------------------------------------------------------------------------------------
// The main part

void TDocxWriter::WriteMainPart()
{
    // Builds the main part as text: the opening tag by hand, since this part has no root node,
    // then the batches of body elements, then the closing tags.
    body_ = std::make_unique<TMemory>();
    const TTextRange& range = out_.Options.Range;
    // A starting guess of 512 bytes per paragraph: a range from paragraph 10 to 19 reserves 5120
    // bytes. The lower bound of 1 covers an empty or reversed range, whose count would otherwise
    // turn into a huge unsigned size.
    body_->Reserve(size_t(512) * size_t(std::max(range.End.Par - range.Start.Par + 1, 1)));
    std::string opening(kXmlHeader);
    opening += "<w:document";
    for (const TXmlNamespace& ns : WmlPartNamespaces()) {
        opening += ' ';
        opening += ns.attribute;
        opening += "=\"";
        // A value that starts with a slash is only the tail of a schema address and is completed
        // here; others are used as they stand.
        const std::string value = !ns.value.empty() && ns.value.front() == '/'
            ? FormatOpenXmlSchemaUri(ns.value)
            : std::string(ns.value);
        AppendXmlEscaped(opening, AnsiToXmlText(value), TXmlEscapeMode::Attribute);
        opening += '"';
    }
    opening += '>';
    // A page colour the document was read with is written back as its background, shown as the
    // settings ask (w:displayBackgroundShape).
    if (doc_.PageColor >= 0)
        opening += "<w:background w:color=\"" + FormatOoxmlColor(doc_.PageColor) + "\"/>";
    opening += "<w:body>";
    body_->Append(opening.data(), opening.size());

    // This element is only a holder: FlushBody writes its children and not its own tag, which is
    // already in the opening text.
    bodyBatch_ = NewDocxNode("w:body");
    bodyBatch_->space = 1;
    mainStory_.Part = mainPart_;
    mainStory_.Range = range;
    story_ = &mainStory_;
    // A range outside the document or with its ends reversed skips the walk, which leaves an empty
    // body that is still closed properly.
    if (range.Start.Par >= 0 && range.End.Par < doc_.ParCount()
        && ComparePositions(range.Start, range.End) <= 0) {
        WriteRange(nullptr, range);
        // The section whose last paragraph ends where the range ends closes the body.
        const TSection* last = sections_.SectionOfPar(range.End.Par);
        // The properties are written only if the range reaches the end of the section's last
        // paragraph. For a section over paragraphs 0 to 9, a range that stops at offset 4 of a
        // 20-character paragraph 9 writes none, so a partial selection doesn't bring its page
        // setup along.
        const auto span = last ? sections_.Span.find(last) : sections_.Span.end();
        if (span != sections_.Span.end() && span->second.second == range.End.Par
            && range.End.Offset >= doc_.ParAt(range.End.Par)->CharCount && !out_.HasFlag(sfNoDocInfo))
            WriteSectionProperties(bodyBatch_, *last);
        // Must come before the closing tags, since the section properties just added are still
        // nodes in the batch.
        FlushBody();
    }
    static constexpr std::string_view kClosing = "</w:body></w:document>";
    body_->Append(kClosing.data(), kClosing.size());
}

void TDocxWriter::FlushBody()
{
    // The finished elements are serialised as they stand under their body element, into text kept
    // from one batch to the next, and their nodes go back to the pool: a long document never holds
    // its whole body as nodes.
    if (bodyBatch_->Count() > 0) {
        batchText_.clear();
        AppendXmlChildren(batchText_, *bodyBatch_, bodyBatch_->space == 1);
        body_->Append(batchText_.data(), batchText_.size());
    }
    // The batch is replaced even when it was empty. Pointers to nodes in the old batch are dead
    // after this, so a flush may only happen between finished elements.
    FreeXMLTree(bodyBatch_);
    bodyBatch_ = NewDocxNode("w:body");
    bodyBatch_->space = 1;
}

// ---------------------------------------------------------------------------------------------------
// Writing the package

namespace {

// The package folder is scratch space that the zip writer reads at once: its files are written
// plainly, without the flush to disk that a document's own file gets.
void WriteScratchFile(const fs::path& file, std::span<const uint8_t> bytes)
{
    // An error here isn't checked, because a missing folder makes the open below fail and that is
    // reported.
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    // A write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated, and a call that writes nothing counts as a failure, which
    // keeps the loop from spinning. Empty input skips the loop and leaves an empty file.
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? size_t(n) : 0;
    }
    // Closing can report a late write error, so its result counts as well.
    if (fd >= 0 && ::close(fd) != 0)
        ok = false;
    if (!ok)
        throw std::system_error(errno, std::generic_category(), "cannot write " + file.string());
}

void WritePartFile(TXML* root, const fs::path& file, size_t capacity)
{
    const std::unique_ptr<TMemory> bytes = TXML::SaveDocument(root, kXmlHeader, capacity, xsfToMemory);
    WriteScratchFile(file, bytes->Bytes());
}

} // namespace

// Writes the finished trees to the package folder; content types and relationships must be
// complete by now, as later additions would be lost. It can run only once, because the body is
// moved out. It relies on PackFolder's guard to clear the pending XML it sets.
void TDocxWriter::SerializeParts()
{
    for (const auto& part : parts_) {
        const fs::path file = folder_ / part->Name;
        if (part.get() == mainPart_) {
            // The empty file holds the main part's place in the folder, while its real content is
            // passed on in memory under the same path.
            WriteScratchFile(file, {});
            ZipPendingXmlName = file;
            ZipPendingXmlData = std::move(body_);
        } else if (part->Root) {
            WritePartFile(part->Root, file, 4096);
        }
        if (part->Relationships)
            WritePartFile(part->Relationships, folder_ / RelationshipsPartName(part->Name), 1024);
    }
}

bool TDocxWriter::PackFolder(const fs::path& archive)
{
    // Pictures aren't copied into the package folder here: each name under word/media is tied to
    // the index of its source file. The index is read before the push, so the first picture gets
    // 0. If a name came twice, the first would stay, and the later indexes would still be right.
    std::map<fs::path, size_t> names;
    std::vector<fs::path> files;
    for (const TMediaSource& media : media_) {
        names.emplace(folder_ / "word" / "media" / media.Name, files.size());
        files.push_back(media.Source);
    }
    // Set up before the parts are written, so that an exception from a part file also clears the
    // pending body.
    TZipSettingsGuard guard(std::move(names), std::move(files));
    SerializeParts();
    return ZipFolder(folder_, archive);
}

// Copies the packed file to the save output in chunks. Errors are raised as ESaveAbort and not
// returned, unlike a packing failure, which Run reports as srFailed.
void TDocxWriter::CopyArchiveToOutput(const fs::path& archive)
{
    const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ESaveAbort();
    constexpr size_t kChunk = 256 * 1024;
    for (;;) {
        // Space is reserved for a full chunk, but only the bytes actually read are committed, so a
        // short read adds no stray bytes. An interrupted read commits nothing and reserves again.
        uint8_t* target = out_.Reserve(kChunk);
        const ssize_t n = ::read(fd, target, kChunk);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and the normal way out; a negative count is an error. The
        // file is closed in both cases.
        if (n <= 0) {
            ::close(fd);
            if (n < 0)
                throw ESaveAbort();
            return;
        }
        out_.Commit(size_t(n));
    }
}

int TDocxWriter::Run()
{
    // The parent of the returned path becomes the package folder, and the destructor deletes that
    // whole tree.
    folder_ = NewTempFolder().parent_path();
    // The pools must be open before NewPart makes the first node.
    OpenXMLPools();
    // Comes before the other parts, since each of them declares its content type in this one.
    contentTypes_ = &NewPart("[Content_Types].xml", "Types", false);
    AddNamespaces(contentTypes_->Root, ContentTypesNamespaces());
    AddDefaultContentType(dmRels);
    AddDefaultContentType(dmXml);
    WritePackageRelationships();

    AddOverrideContentType("/word/document.xml", FormatWmlContentType("document.main"));
    // Made without a root tree, because WriteMainPart produces its text directly. It has to exist
    // before WriteSettings, which links the settings part to it.
    mainPart_ = &NewPart("word/document.xml", {}, true);
    // Filled before WriteSettings, which reads the first section from it, and used again by
    // WriteMainPart to close the body.
    sections_ = MapSections(doc_);
    WriteSettings();
    WriteDocProperties();
    WriteAppProperties();

    // Each mark is numbered by its place in the document's list, so the same mark is found under
    // one number wherever it is met.
    for (size_t i = 0; i < doc_.Marks.size(); ++i)
        markNumbers_[doc_.Marks[i].get()] = int32_t(i);
    PrepareStyles();
    WriteNumbering();
    WriteStyles();
    WriteMainPart();

    // A document whose notes show no separator line says so in the separator notes.
    if (DocLoadInfo(doc_).NoteSeparators != 3) {
        EnsureNotesPart(false);
        EnsureNotesPart(true);
    }

    // The archive sits beside the package folder and not inside it, so the zip can't take itself
    // in: a folder "ab" gives "ab.docx" next to it.
    const fs::path archive = folder_.parent_path() / (folder_.filename().string() + ".docx");
    // Registered before packing, so that the destructor also removes a half-written archive.
    tempFiles_.push_back(archive);
    // Nothing has gone to the save output at this point, so a packing failure leaves it untouched.
    if (!PackFolder(archive))
        return srFailed;
    CopyArchiveToOutput(archive);
    return srOk;
}

int WriteDocx(TDocSaveState& state)
{
    // The temporary files live as long as this object, so they are removed on return and also when
    // Run throws.
    TDocxWriter writer(state);
    return writer.Run();
}

} // namespace vel
