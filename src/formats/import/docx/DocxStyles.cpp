// Numbering and styles of a DOCX package: abstract list definitions and the lists paragraphs name,
// their levels and picture bullets; paragraph, character, numbering and table styles, their links
// and the formats they come to through their based-on chains.
#include "containers/ooxml/OoxmlNames.h"
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/model/TabStops.h"
#include "document/pictures/Shape.h"
#include "document/styles/StyleList.h"
#include "document/styles/StyleManager.h"
#include "formats/import/docx/DocxAttributes.h"
#include "formats/import/docx/DocxReader.h"
#include "formats/import/docx/DocxReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/StyleRoutines.h"

#include <algorithm>

namespace vel {

namespace {

// ReadNumbering turns the numbering part into lists of the document, and ReadStyles fills the
// style lists and then links and completes them. Numbering has to be read first: the last step of
// ReadStyles walks the lists already gathered and gives those tied to a numbering style the levels
// of that style's list. Styles are first stored with ids as text, because a style may name one
// that stands later in the part; indexes, and then inherited formats, follow once all are read.
// ShareListCount works later, paragraph by paragraph, and relies on the restart flags
// ReadNumbering left for each list.
constexpr size_t kMaxLevelText = 255;
constexpr size_t kMaxStyleName = 255;

// A name missing from the table gives back the caller's value, so a level with an unknown format
// keeps the one it had.
int32_t NumberFormatOf(const std::string& value, int32_t unchanged)
{
    static constexpr std::pair<std::string_view, int32_t> kFormats[] = { { "bullet", nfBullet },
        { "cardinalText", nfCardinalText }, { "decimal", nfDecimal }, { "decimalZero", nfDecimalZero },
        { "lowerLetter", nfLowerLetter }, { "lowerRoman", nfLowerRoman }, { "none", nfNone },
        { "ordinal", nfOrdinal }, { "ordinalText", nfOrdinalText }, { "upperLetter", nfUpperLetter },
        { "upperRoman", nfUpperRoman } };
    for (const auto& [name, code] : kFormats)
        if (value == name)
            return code;
    return unchanged;
}

// "%N" (N from 1 to 9) stands for the number of level N - 1, but a level shows no deeper level than
// its own; every other character is copied.
std::u16string LevelTextOf(std::u16string_view text, int level)
{
    std::u16string out;
    // The limit counts characters put out, so a "%N" pair uses up one of the 255, not two.
    for (size_t i = 0; i < text.size() && out.size() < kMaxLevelText; ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            // The level number itself is the character code, not a digit. At level 1, "%1.%3"
            // becomes code 0, a full stop and code 1: the "%3" would mean level 2 and is held down
            // to 1. A "%" before "0" or at the end of the text stays a plain percent sign.
            out.push_back(char16_t(std::min(int(text[i + 1] - u'1'), level)));
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Styles without an id are still added to their list but cannot be found by id, so they are never
// a base or a next style.
void AddStyleId(std::unordered_map<std::u16string, int32_t>& ids, const std::u16string& id, int32_t index)
{
    if (!id.empty())
        ids[id] = index; // a later style of the same id wins
}

int32_t IndexOf(const std::unordered_map<std::u16string, int32_t>& ids, std::u16string_view id)
{
    const auto found = ids.find(std::u16string(id));
    return found == ids.end() ? -1 : found->second;
}

// Each style's formats become its own over those of its based-on chain, bases first (the chains are
// free of cycles by now).
void FillFromBasedOn(TStyleList& styles)
{
    // Marks styles whose formats are complete or about to be. A walk up the chain stops at such a
    // style, since its formats already hold all that it inherits.
    std::vector<uint8_t> done(size_t(styles.Count()), 0);
    std::vector<int32_t> chain;
    for (int32_t i = 0; i < styles.Count(); ++i) {
        chain.clear();
        for (int32_t at = i; styles.IsValidIndex(at) && !done[size_t(at)]; at = styles[at].BasedOn) {
            chain.push_back(at);
            done[size_t(at)] = 1; // guards against a cycle the caller missed
        }
        // The chain was gathered from the style upwards, so it is run backwards to complete each
        // base before its heirs. If style 0 is based on 2 and 2 on 1, the chain is 0, 2, 1 and the
        // filling order 1, 2, 0; the later turns of 1 and 2 then find nothing to do.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            TStyle& style = styles[*it];
            const TStyle* base = styles.At(style.BasedOn);
            if (!base || style.BasedOn == *it)
                continue;
            FillUnsetCharProps(style.CharFormat, base->CharFormat);
            MergeParFormatWithTabs(style.ParFormat, base->ParFormat);
        }
    }
}

} // namespace

// Only properties unset in the target are taken from the source, so what the target says itself
// wins. Tab stops need more than that: the property is an index into the shared tab tables, and
// copying it only when unset would lose the inherited stops of any format that has stops of its
// own.
void MergeParFormatWithTabs(TParFormat& target, const TParFormat& source)
{
    const int32_t ownTabs = target.Get(ppTabs);
    for (int prop = 0; prop < kParPropCount; ++prop)
        if (prop != ppTabs && target.IsUnset(prop) && !source.IsUnset(prop))
            target.Set(prop, source.Get(prop));
    const int32_t sourceTabs = source.Get(ppTabs);
    const bool targetHas = ownTabs != kUnset32 && ownTabs > 0;
    const bool sourceHas = sourceTabs != kUnset32 && sourceTabs > 0;
    if (!targetHas) {
        // An unset target takes whatever the source has, even unset. A target explicitly set to no
        // table is replaced only if the source really has stops; otherwise its value stays.
        if (ownTabs == kUnset32 || sourceHas)
            target.Set(ppTabs, sourceTabs);
        return;
    }
    // Equal indexes mean the same table, so there is nothing to add.
    if (!sourceHas || ownTabs == sourceTabs)
        return;
    const TTabTable* own = TabManager().Table(ownTabs);
    const TTabTable* inherited = TabManager().Table(sourceTabs);
    if (!own || !inherited)
        return;
    // Works on a copy because other formats may use the same table. At equal positions the
    // target's own stop wins, and that includes a clear stop: own stops of clear at 720 and left
    // at 1440, merged with inherited ones at 720 and 2880, give clear at 720, 1440 and 2880.
    TTabTable merged = *own;
    for (const uint32_t stop : inherited->Stops)
        if (!HasTabStop(*own, TabStopPosition(stop)))
            AddPackedTabStop(merged, stop);
    SortTabStops(merged);
    target.Set(ppTabs, TabManager().InternTable(merged));
}

// Belongs after the last merge of a format. A clear stop holds back an inherited stop at its
// position, so dropping it earlier would let that stop come back with the next
// MergeParFormatWithTabs.
void RemoveClearTabs(TParFormat& format)
{
    const int32_t index = format.Get(ppTabs);
    if (index == kUnset32 || index <= 0)
        return;
    const TTabTable* table = TabManager().Table(index);
    if (!table)
        return;
    const bool hasClear = std::any_of(table->Stops.begin(), table->Stops.end(),
        [](uint32_t stop) { return TabStopAlignment(stop) == kClearTabAlignment; });
    // Without a clear stop the format keeps its index and no further table is interned.
    if (!hasClear)
        return;
    TTabTable kept;
    for (const uint32_t stop : table->Stops)
        if (TabStopAlignment(stop) != kClearTabAlignment)
            kept.Stops.push_back(stop);
    format.Set(ppTabs, TabManager().InternTable(kept));
}

// Goes over the part twice, abstract definitions first, so that a w:num finds its definition
// wherever the two stand. Each w:num becomes a list of its own, made from a copy of the definition
// and changed by its overrides.
void TDocxReader::ReadNumbering()
{
    numbering_ = LoadPartByContentType(FormatWmlContentType("numbering"), false);
    const TDocxPart* const savedPart = currentPart_;
    // The numbering part is the current one while its levels and pictures are read. The loops
    // leave with break, not return, so that the earlier part is put back at the end.
    currentPart_ = &numbering_;
    for (const TXML* child : numbering_.Root->Children()) {
        if (child->name != "w:abstractNum")
            continue;
        if (int(abstractLists_.size()) >= kMaxDocxLists) {
            leftOut_ = true;
            break;
        }
        auto list = NewAutoList();
        list->ListId = DocxAttrInt(child, "w:abstractNumId", -1);
        for (const TXML* part : child->Children()) {
            if (part->name == "w:multiLevelType") {
                if (DocxAttrIs(part, "w:val", "singleLevel"))
                    list->ListKind |= 1;
            } else if (part->name == "w:lvl") {
                ReadListLevel(part, *list, DocxAttrInt(part, "w:ilvl", 0));
            } else if (part->name == "w:numStyleLink") {
                // Only the style's id can be noted here, as the styles are not read yet;
                // ApplyNumberingStyleLinks follows it later.
                styleLinks_[list.get()] = DocxAttrText(part, "w:val");
            }
        }
        abstractLists_.try_emplace(list->ListId, std::move(list));
    }
    for (const TXML* child : numbering_.Root->Children()) {
        if (child->name != "w:num")
            continue;
        if (int(lists_.size()) >= kMaxDocxLists) {
            leftOut_ = true;
            break;
        }
        auto list = NewAutoList();
        const auto abstract
            = abstractLists_.find(DocxAttrInt(child->FindChild("w:abstractNumId"), "w:val", -1));
        if (abstract != abstractLists_.end()) {
            list->Assign(*abstract->second);
            // Links are keyed by list pointer, so Assign does not bring them along and the new
            // list needs an entry of its own.
            const auto link = styleLinks_.find(abstract->second.get());
            if (link != styleLinks_.end())
                styleLinks_[list.get()] = link->second;
        }
        const int32_t id = DocxAttrInt(child, "w:numId", 0);
        // Set after Assign, so that the list ends up with its w:numId whatever the abstract
        // definition carried.
        list->ListId = id;
        TDocxNumbering numbering;
        numbering.Abstract = abstract != abstractLists_.end() ? abstract->first : kNoAbstractList;
        for (const TXML* over : child->Children()) {
            if (over->name != "w:lvlOverride")
                continue;
            // The flags hold for the whole list: one overridden level is enough to set them, and
            // later overrides do not clear them.
            numbering.Restarts |= over->FindChild("w:startOverride")->Exists();
            numbering.OwnLevels |= over->FindChild("w:lvl")->Exists();
            // The override's level number stands on w:lvlOverride; its w:lvl may repeat it.
            const int32_t overridden = DocxAttrInt(over, "w:ilvl", 0);
            const TXML* lvl = over->FindChild("w:lvl");
            if (lvl->Exists())
                ReadListLevel(lvl, *list, DocxAttrInt(lvl, "w:ilvl", overridden));
            // A start override restarts the numbering of that level in this list.
            const TXML* start = over->FindChild("w:startOverride");
            // Has to follow ReadListLevel, which sets a start value itself. With a w:start of 1 in
            // the replaced level and an override of 5, the level starts at 5; in the other order
            // it would start at 1.
            if (start->Exists()) {
                const int32_t level = std::clamp(overridden, 0, kListLevelCount - 1);
                list->Levels[size_t(level)].SetStartAt(DocxAttrInt(start, "w:val", 1));
            }
        }
        // The document takes ownership here; the maps keep plain pointers to the list.
        TAutoList* added = doc_.AddList(std::move(list));
        lists_.try_emplace(id, added);
        numberings_.try_emplace(added, numbering);
    }
    currentPart_ = savedPart;
    state_.ListsRead = true;
    state_.ParListsComplete = true;
}

// Lists that share an abstract definition count on from each other; a list whose levels start anew
// restarts the count where its first paragraph stands, and the paragraphs of the others go on
// counting from there.
void TDocxReader::ShareListCount(TParFormat& format)
{
    // Has to be called in document order, since the result depends on the paragraphs before. Say
    // lists 1 and 2 share a definition and 2 restarts. For paragraphs in lists 1, 2, 1, the first
    // makes list 1 the counting one, the second switches to list 2, and the third is moved to list
    // 2 and goes on from its count.
    TAutoList* list = ListOfHandle(format.List());
    const auto found = list ? numberings_.find(list) : numberings_.end();
    if (found == numberings_.end() || found->second.Abstract == kNoAbstractList)
        return;
    TDocxNumbering& numbering = found->second;
    // A reference into the map: for a definition met for the first time it is a new null entry,
    // and assigning to it below records the list that counts from here on.
    TAutoList*& current = countingLists_[numbering.Abstract];
    // Started limits the restart to the first paragraph of the list; without it every paragraph
    // would begin the count anew.
    if (numbering.Restarts && !numbering.Started) {
        numbering.Started = true;
        current = list;
        return;
    }
    // A list with replaced levels keeps its own paragraphs, as moving them to another list would
    // lose those levels. It also becomes the counting list for the paragraphs that follow.
    if (!current || numbering.OwnLevels) {
        current = list;
        return;
    }
    format.SetList(current->Handle());
}

// Writes over what the level already holds, so in an override the properties w:lvl does not name
// stay as the abstract definition gave them. The start value is the exception: it falls to 0 when
// w:start is absent. Level numbers out of range are moved to the nearest level.
void TDocxReader::ReadListLevel(const TXML* lvl, TAutoList& list, int32_t levelNumber)
{
    const int index = std::clamp(levelNumber, 0, kListLevelCount - 1);
    TListLevel& level = list.Levels[size_t(index)];
    // A level that names no start counts from 0, as Word counts it.
    if (!lvl->FindChild("w:start")->Exists())
        level.SetStartAt(0);
    for (const TXML* child : lvl->Children()) {
        const std::string value = DocxAttrAscii(child, "w:val");
        switch (LookupWmlElement(child->name)) {
        case wStart:
            level.SetStartAt(DocxAttrInt(child, "w:val", 1));
            break;
        case wNumFmt:
            level.NumberFormat = NumberFormatOf(value, level.NumberFormat);
            break;
        case wLvlText: {
            std::u16string_view text;
            // Without the attribute the level keeps its text; only a value that is present
            // replaces it.
            if (FindDocxAttr(child, "w:val", text))
                level.NumberText = LevelTextOf(text, index);
            break;
        }
        case wLvlJc:
            level.Alignment = value == "center" ? 1 : value == "right" || value == "end" ? 2 : 0;
            break;
        case wSuff:
            level.Follow = value == "space" ? 1 : value == "nothing" ? 2 : 0;
            break;
        case wLvlRestart:
            if (value == "0")
                level.NoRestart = 1;
            break;
        case wIsLgl:
            level.Legal = ReadBoolVal(child) ? 1 : 0;
            break;
        case wLvlPicBulletId:
            // The level holds just an id; the bullets themselves are children of the numbering
            // root, so the search starts there and not at the level.
            ReadPictureBullet(numbering_.Root, DocxAttrText(child, "w:val"), level);
            break;
        case wPPr:
            ReadParagraphProperties(child, level.ParFormat, false, TDocxPropMode::Direct);
            break;
        case wRPr:
            ReadRunProperties(child, level.CharFormat, TDocxPropMode::Direct);
            break;
        default:
            break;
        }
    }
}

// An unknown id, or a bullet that yields no shape, leaves the level's picture bullet as it was. A
// w:pict is preferred, and w:drawing is looked at only when there is none.
void TDocxReader::ReadPictureBullet(const TXML* numbering, std::u16string_view id, TListLevel& level)
{
    const TXML* bullet = FindIndexedChild(numbering, "w:numPicBullet", "w:numPicBulletId", id);
    if (!bullet->Exists())
        return;
    TShape* shape = nullptr;
    const TXML* pict = bullet->FindChild("w:pict");
    if (pict->Exists()) {
        shape = ReadVmlPicture(pict, false);
    } else {
        const TXML* drawing = bullet->FindChild("w:drawing");
        const TXML* inline_ = drawing->FindEitherChild("wp:inline", "wp:anchor");
        // The steps can be chained without checks because a missing child comes back as a node
        // whose Exists() is false, not as null.
        const TXML* blip = inline_->FindChild("a:graphic")
                               ->FindChild("a:graphicData")
                               ->FindChild("pic:pic")
                               ->FindChild("pic:blipFill")
                               ->FindChild("a:blip");
        if (blip->Exists())
            shape = ReadBlipPicture(blip, false);
    }
    if (shape)
        level.PictureBullet = shape->Handle();
}

// The document defaults are read before the styles and even when the document has no style list.
// The order of the closing steps matters too: ids can be resolved only when every style is stored,
// and formats inherited only when the based-on indexes are known.
void TDocxReader::ReadStyles()
{
    styles_ = LoadPartByContentType(FormatWmlContentType("styles"), false);
    const TXML* root = styles_.Root;
    const TXML* defaults = root->FindChild("w:docDefaults");
    ReadParagraphProperties(
        defaults->FindChild("w:pPrDefault")->FindChild("w:pPr"), defaultPar_, false, TDocxPropMode::Direct);
    ReadRunProperties(
        defaults->FindChild("w:rPrDefault")->FindChild("w:rPr"), defaultRun_, TDocxPropMode::Direct);
    if (!doc_.Styles)
        return;
    TStyleList& paragraphStyles = *doc_.Styles;
    bool defaultParagraphStyleSeen = false;

    for (const TXML* node : root->Children()) {
        if (node->name != "w:style")
            continue;
        const std::string type = DocxAttrAscii(node, "w:type");
        const std::u16string id = DocxAttrText(node, "w:styleId");
        if (type == "table") {
            // Table styles are kept as nodes of the styles part and read when a table uses them,
            // so that part has to stay loaded. Here the first style of an id wins, unlike in the
            // other lists.
            tableStyles_.try_emplace(id, node);
            uint8_t isDefault = 0;
            ReadBoolAttr(node, "w:default", isDefault);
            if (!defaultTableStyle_ && isDefault)
                defaultTableStyle_ = node;
            continue;
        }
        TStyleList* list = nullptr;
        std::unordered_map<std::u16string, int32_t>* ids = nullptr;
        // A style without a type counts as a paragraph style.
        if (type == "paragraph" || type.empty()) {
            uint8_t isDefault = 0;
            ReadBoolAttr(node, "w:default", isDefault);
            if (isDefault && !defaultParagraphStyleSeen) {
                defaultParagraphStyleSeen = true;
                // The count before adding is the index AddStyle gives this style further down.
                defaultParagraphStyle_ = paragraphStyles.Count();
            }
        }
        if (type == "character") {
            list = charStyles_.get();
            ids = &charStyleIds_;
        } else if (type == "numbering") {
            list = numberingStyles_.get();
            ids = &numberingStyleIds_;
        } else if (type == "paragraph" || type.empty()) {
            list = &paragraphStyles;
            ids = &paragraphStyleIds_;
        } else {
            continue;
        }
        // The limit holds for each list separately, so a full list skips only its own kind and the
        // loop goes on for the others.
        if (list->Count() >= kMaxDocxStyles) {
            leftOut_ = true;
            continue;
        }
        TStyle& style = list->AddStyle();
        const int32_t index = list->Count() - 1;
        style.Name = DocxAttrText(node->FindChild("w:name"), "w:val").substr(0, kMaxStyleName);
        style.SourceKey = DocxAttrAscii(node, "w:styleId");
        style.SourceBasedOnKey = DocxAttrAscii(node->FindChild("w:basedOn"), "w:val");
        style.SourceNextKey = DocxAttrAscii(node->FindChild("w:next"), "w:val");
        style.SourceNumber = index;
        ReadParagraphProperties(node->FindChild("w:pPr"), style.ParFormat, false, TDocxPropMode::Style);
        // Set after the properties are read, so that the format names its own style whatever w:pPr
        // contained. The index counts within the style's own list.
        style.ParFormat.Set(ppStyle, index);
        ReadRunProperties(node->FindChild("w:rPr"), style.CharFormat, TDocxPropMode::Style);
        style.HotKey = uint32_t(std::max(node->FindChild("vlm:hotKey")->TextAsInt(0), 0));
        // Keeps what the style itself says; CharFormat and ParFormat are later filled with
        // inherited values, after which the two could no longer be told apart.
        style.OwnCharFormat = style.CharFormat;
        style.OwnParFormat = style.ParFormat;
        AddStyleId(*ids, id, index);
    }
    ResolveStyleLinks();
    if (HasStyleManager())
        StyleManager().RecognizeBuiltInStyles(paragraphStyles);
    ResolveStyleToggles(state_);
    ComputeEffectiveStyleFormats();
    ApplyNumberingStyleLinks();
}

// Based-on and next-style ids become indexes; a paragraph style's next style is itself when its id
// names none.
void TDocxReader::ResolveStyleLinks()
{
    auto resolve = [](TStyleList& styles, const std::unordered_map<std::u16string, int32_t>& ids, bool next) {
        for (int32_t i = 0; i < styles.Count(); ++i) {
            TStyle& style = styles[i];
            const std::u16string based(style.SourceBasedOnKey.begin(), style.SourceBasedOnKey.end());
            // No base and an unknown base both come to -1. A style based on itself is cut loose
            // just below.
            style.BasedOn = based.empty() ? -1 : IndexOf(ids, based);
            if (style.BasedOn == i)
                style.BasedOn = -1;
            if (next) {
                const std::u16string following(style.SourceNextKey.begin(), style.SourceNextKey.end());
                const int32_t found = following.empty() ? -1 : IndexOf(ids, following);
                style.NextStyle = found >= 0 ? found : i;
            }
        }
    };
    // Each kind of style looks up ids in its own map, so a base of another kind is not found. Next
    // styles are resolved for paragraph styles only.
    resolve(*doc_.Styles, paragraphStyleIds_, true);
    resolve(*charStyles_, charStyleIds_, false);
    resolve(*numberingStyles_, numberingStyleIds_, false);
}

void TDocxReader::ComputeEffectiveStyleFormats()
{
    TStyleList& styles = *doc_.Styles;
    for (int32_t i = 0; i < styles.Count(); ++i) {
        TStyle& style = styles[i];
        // The default font goes only to styles without a base, before the chains are filled. If
        // style 3 is based on style 0 and neither names a font, 3 gets the default through 0.
        // Setting it on 3 directly would hide a font that 0 does name.
        if (style.BasedOn < 0 && style.CharFormat[csFont] == kUnset32)
            style.CharFormat[csFont] = defaultRun_[csFont];
    }
    FillFromBasedOn(styles);
    // Character styles take what their own based-on chain gives as well; their toggles stay
    // relative (0x81) and are read as on by the runs that use them.
    FillFromBasedOn(*charStyles_);
}

// Follows each link from list to numbering style to the list that style names, and copies that
// list's definition. A link to an unknown style, or to one without a list, leaves the levels as
// ReadNumbering made them.
void TDocxReader::ApplyNumberingStyleLinks()
{
    for (const auto& [id, list] : lists_) {
        const auto link = styleLinks_.find(list);
        if (link == styleLinks_.end())
            continue;
        const TStyle* style = numberingStyles_->At(IndexOf(numberingStyleIds_, link->second));
        if (!style || style->ParFormat.IsUnset(ppList))
            continue;
        const TAutoList* linked = ListOfHandle(style->ParFormat.List());
        // The style may name the very list that links to it; then there is nothing to copy.
        if (linked && linked != list)
            list->Assign(*linked);
    }
}

} // namespace vel
