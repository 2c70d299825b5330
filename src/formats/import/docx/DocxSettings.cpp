// Document-wide parts of a DOCX package: the note separators, the settings, the theme's fonts and
// the core and extended document properties (with the program's own "vlm:" values).
#include "containers/ooxml/OoxmlNames.h"
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "formats/import/docx/DocxAttributes.h"
#include "formats/import/docx/DocxReaderCore.h"
#include "formats/import/load/DocLoadInfo.h"
#include "formats/import/load/DocLoadState.h"
#include "platform/TextConv.h"
#include "services/DateTime.h"

#include <algorithm>

namespace vel {

namespace {

// Both limits are in twips, 1440 to the inch: a tab stop of 0 in the file becomes 15, and 31680 is
// 22 inches. The upper limit also caps the hyphenation zone.
constexpr int32_t kMinDefaultTab = 15;
constexpr int32_t kMaxDefaultTab = 31680;
constexpr int32_t kMinZoom = 10;
constexpr int32_t kMaxZoom = 500;

// A separator note without a paragraph, a run or a separator character asks for no line.
bool SeparatorAsksForNoLine(const TXML* notes, std::string_view element)
{
    // The first note of type "separator" settles the answer, because the body returns either way
    // once it is found. Other notes, ordinary ones included, are skipped by their w:type.
    for (const TXML* note : notes->Children()) {
        if (note->name != element || !DocxAttrIs(note, "w:type", "separator"))
            continue;
        for (const TXML* p : note->Children())
            if (p->name == "w:p")
                for (const TXML* r : p->Children())
                    if (r->name == "w:r" && r->FindChild("w:separator")->Exists())
                        return false;
        // The note exists but no run directly inside one of its paragraphs holds w:separator.
        return true;
    }
    // Without any separator note the file has said nothing, so the caller leaves its bit as it
    // was.
    return false;
}

std::u16string TextOf(const TXML* node)
{
    return node->text;
}

// The caller passes the property's present value as `unchanged`, so a date that cannot be parsed
// leaves the property as it was instead of setting it to zero.
double DateOf(const TXML* node, double unchanged)
{
    TDateTime value = 0;
    return ParseIsoDateTime(Utf16ToUtf8(node->text), value) ? value : unchanged;
}

} // namespace

void TDocxReader::ReadNoteSeparators()
{
    // Bit 1 stands for the footnote line and bit 2 for the endnote line. Bits are only cleared
    // here: a value of 3 becomes 2 when the footnotes ask for no line. Both note parts must be
    // loaded before this runs.
    uint8_t& separators = DocLoadInfo(doc_).NoteSeparators;
    if (SeparatorAsksForNoLine(footnotes_.Root, "w:footnote"))
        separators &= uint8_t(~1u);
    if (SeparatorAsksForNoLine(endnotes_.Root, "w:endnote"))
        separators &= uint8_t(~2u);
}

void TDocxReader::ReadSettingsAndTheme()
{
    // The document needs at least one section by now. Facing pages and mirrored margins are
    // document-wide in the file but belong to the page setup here, so this method sets them on the
    // first section.
    TSection& first = *doc_.Sections.front();
    // The note formats start from the first section's options, so that a setting the file leaves
    // out keeps its value. ReadSectionProperties copies both into the section it reads, so they
    // have to be complete before that.
    footnoteFormat_ = first.FootnoteOptions;
    endnoteFormat_ = first.EndnoteOptions;
    const TDocxPart settings = LoadPartByContentType(FormatWmlContentType("settings"), false);
    for (const TXML* child : settings.Root->Children()) {
        switch (LookupWmlElement(child->name)) {
        case wAutoHyphenation:
            doc_.AutoHyphenation = ReadBoolVal(child) ? 1 : 0;
            break;
        case wConsecutiveHyphenLimit:
            doc_.ConsecutiveHyphenLimit = std::clamp(DocxAttrInt(child, "w:val", 0), 0, 32767);
            break;
        case wDefaultTabStop:
            // A missing value counts as 720, half an inch. The lower limit keeps the tab width
            // from becoming zero or negative.
            doc_.DefaultTabWidth
                = std::clamp(DocxAttrInt(child, "w:val", 720), kMinDefaultTab, kMaxDefaultTab);
            break;
        case wDoNotHyphenateCaps:
            // The file states the prohibition and the document the permission, hence the reversed
            // values.
            doc_.HyphenateCapitals = ReadBoolVal(child) ? 0 : 1;
            break;
        case wFootnotePr:
            ReadDocxNoteFormat(child, footnoteFormat_);
            break;
        case wEndnotePr:
            ReadDocxNoteFormat(child, endnoteFormat_);
            break;
        case wEvenAndOddHeaders:
            first.PageSetup.FacingPages = ReadBoolVal(child) ? 1 : 0;
            break;
        case wMirrorMargins:
            first.PageSetup.MirrorMargins = ReadBoolVal(child) ? 1 : 0;
            break;
        case wHyphenationZone:
            doc_.HyphenationZone = std::clamp(DocxAttrInt(child, "w:val", 360), 0, kMaxDefaultTab);
            break;
        case wZoom: {
            const std::string mode = DocxAttrAscii(child, "w:val");
            // An unlisted or missing mode gives 0. The percentage is read whatever the mode is, so
            // 5 becomes 10 and 900 becomes 500.
            doc_.ZoomMode = mode == "bestFit" ? 1 : mode == "textFit" ? 2 : mode == "fullPage" ? 3 : 0;
            doc_.Zoom = std::clamp(DocxAttrInt(child, "w:percent", 100), kMinZoom, kMaxZoom);
            break;
        }
        // Elements without a case of their own above are compared by their qualified names here.
        default:
            if (child->name == "w:displayBackgroundShape" && ReadBoolVal(child))
                showsBackground_ = true;
            // Compatibility settings lie one level deeper as name and value pairs, so the mode is
            // found by its w:name and read from w:val, with 0 when no number can be read. If the
            // setting occurs twice, the later one wins.
            if (child->name == "w:compat")
                for (const TXML* setting : child->Children())
                    if (setting->name == "w:compatSetting"
                        && DocxAttrIs(setting, "w:name", "compatibilityMode"))
                        compatibilityMode_ = DocxAttrInt(setting, "w:val", 0);
            break;
        }
    }

    const TDocxPart theme
        = LoadPartByContentType("application/vnd.openxmlformats-officedocument.theme+xml", false);
    // The lookups are chained without tests between them: FindChild answers a missing child with a
    // node whose Exists() is false, not with a null pointer.
    const TXML* fonts = theme.Root->FindChild("a:themeElements")->FindChild("a:fontScheme");
    // Only the Latin typeface of each font pair is taken; the theme's entries for other scripts
    // are not read.
    minorFont_ = DocxAttrText(fonts->FindChild("a:minorFont")->FindChild("a:latin"), "typeface");
    majorFont_ = DocxAttrText(fonts->FindChild("a:majorFont")->FindChild("a:latin"), "typeface");
}

void TDocxReader::ReadDocumentProperties()
{
    // Both parts go through the same routine, since their element names do not clash. A property
    // that neither part mentions keeps the value it had.
    ReadPropertyPart(
        LoadPartByContentType("application/vnd.openxmlformats-package.core-properties+xml", false));
    ReadPropertyPart(LoadPartByContentType(
        "application/vnd.openxmlformats-officedocument.extended-properties+xml", false));
}

// Each child of the root by its qualified name.
void TDocxReader::ReadPropertyPart(const TDocxPart& part)
{
    TDocProperties& props = doc_.Properties;
    // Names are compared together with their prefix and without resolving namespaces. The extended
    // properties normally use a default namespace, which is why "Company" or "Pages" have no
    // prefix. Unknown elements are passed over.
    for (const TXML* child : part.Root->Children()) {
        const std::string& name = child->name;
        // The "vlm:" values go to the load state and not to the document's properties. Negative
        // numbers become 0, as the counts further down do, but vlm:wrtTargType is stored as it
        // stands.
        if (name == "vlm:caretPosChar")
            state_.CaretOffset = std::max(child->TextAsInt(0), 0);
        else if (name == "vlm:caretPosPar")
            state_.CaretPar = std::max(child->TextAsInt(0), 0);
        else if (name == "vlm:wrtTarg")
            state_.TargetAmount = std::max(child->TextAsInt(0), 0);
        else if (name == "vlm:wrtTargRelTo")
            state_.TargetBase = std::max(child->TextAsInt(0), 0);
        else if (name == "vlm:wrtTargType")
            state_.TargetUnit = child->TextAsInt(0);
        else if (name == "cp:keywords")
            props.Keywords = TextOf(child);
        else if (name == "cp:lastModifiedBy")
            props.LastSavedBy = TextOf(child);
        else if (name == "dc:creator")
            props.Author = TextOf(child);
        else if (name == "dc:description")
            props.Comments = TextOf(child);
        else if (name == "dc:subject")
            props.Subject = TextOf(child);
        else if (name == "dc:title")
            props.Title = TextOf(child);
        else if (name == "dcterms:created")
            props.CreationTime = DateOf(child, props.CreationTime);
        else if (name == "dcterms:modified")
            props.RevisionTime = DateOf(child, props.RevisionTime);
        else if (name == "cp:lastPrinted")
            props.PrintTime = DateOf(child, props.PrintTime);
        else if (name == "cp:category")
            props.Category = TextOf(child);
        else if (name == "cp:revision")
            props.Revision = std::max(child->TextAsInt(0), 0);
        else if (name == "Company")
            props.Company = TextOf(child);
        else if (name == "Manager")
            props.Manager = TextOf(child);
        else if (name == "Pages")
            props.Pages = std::max(child->TextAsInt(0), 0);
        else if (name == "Words")
            props.Words = std::max(child->TextAsInt(0), 0);
        else if (name == "Characters")
            props.Characters = std::max(child->TextAsInt(0), 0);
        else if (name == "CharactersWithSpaces")
            props.CharactersWithSpaces = std::max(child->TextAsInt(0), 0);
    }
}

} // namespace vel
