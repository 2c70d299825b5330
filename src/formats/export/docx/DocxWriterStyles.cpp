// Styles and numbering of a DOCX write: style ids, the formats runs and paragraphs are reduced
// against, the styles part and the numbering part with its picture bullets.
#include "containers/ooxml/OoxmlNames.h"
#include "containers/ooxml/OoxmlNamespaces.h"
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"
#include "document/model/ModelFontServices.h"
#include "document/pictures/Shape.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/StyleList.h"
#include "formats/export/docx/DocxWriterState.h"

#include <algorithm>
#include <set>

namespace vel {

namespace {

// Built-in note-reference character styles the writer adds for the notes it writes.
constexpr int kFootnoteReferenceStyle = 38;
constexpr int kEndnoteReferenceStyle = 42;

// Toggle slots: in a style, a toggle that is on reverses the value it inherits.
constexpr int kToggleSlots[] = { csBold, csItalic, csStrike, csDoubleStrike, csSmallCaps, csAllCaps, csShadow,
    csOutline, csEmboss, csEngrave };

// Built-in styles whose names are written in lower case.
bool HasLowerCaseName(int32_t builtInId)
{
    // The ranges leave out 28, and also zero, negative numbers and anything above 46; those styles
    // keep their name as stored.
    return (builtInId >= 1 && builtInId <= 27) || (builtInId >= 29 && builtInId <= 46);
}

std::u16string LowerAscii(std::u16string name)
{
    // Only A to Z change, by adding 32 ('H' 72 becomes 'h' 104). Letters outside ASCII stay as
    // they are, so the result does not depend on a locale.
    for (char16_t& c : name)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    return name;
}

// The ASCII letters and digits of a name.
std::string IdLetters(std::u16string_view name)
{
    // "Heading 1" gives "Heading1". A name without an ASCII letter or digit gives an empty string,
    // which PrepareStyles replaces with a counted id. The cast to char loses nothing, since the
    // test lets only ASCII through.
    std::string id;
    for (const char16_t c : name)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            id.push_back(char(c));
    return id;
}

struct TNumberFormatName {
    int32_t code;
    std::string_view name;
};
constexpr TNumberFormatName kNumberFormats[] = { { nfBullet, "bullet" }, { nfCardinalText, "cardinalText" },
    { nfDecimal, "decimal" }, { nfDecimalZero, "decimalZero" }, { nfLowerLetter, "lowerLetter" },
    { nfLowerRoman, "lowerRoman" }, { nfNone, "none" }, { nfOrdinal, "ordinal" },
    { nfOrdinalText, "ordinalText" }, { nfUpperLetter, "upperLetter" }, { nfUpperRoman, "upperRoman" } };

std::string_view NumberFormatName(int32_t code)
{
    for (const TNumberFormatName& entry : kNumberFormats)
        if (entry.code == code)
            return entry.name;
    // A code outside the table gives an empty view, and WriteNumbering then leaves w:numFmt out.
    return {};
}

// The picture-bullet pass and the level pass of WriteNumbering both take their bound from here, so
// they visit the same levels of a list.
int LevelCount(const TAutoList& list)
{
    return list.IsSingleLevel() ? 1 : kListLevelCount;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Preparation

void TDocxWriter::PrepareStyles()
{
    // Fills the tables that StyleId, StyleChars, StyleParFormat and WriteNumbering's level links
    // read, so it has to run before the styles and numbering are written. It calls ListNumber
    // itself, so the list numbers in out_ must be settled earlier still.
    const TStyleList& styles = *doc_.Styles;
    const int32_t count = styles.Count();

    // The base of every comparison: the default format with the default font, 10 points and the
    // language the document starts with; the styles part's defaults say the same.
    baseChars_ = DefaultCharFormat();
    baseChars_.SetFont(ModelFontServices().DefaultFont());
    // Sizes are counted in half-points, so 20 is 10 points.
    baseChars_[csSize] = 20;
    // An empty main story has no paragraph 0 to ask; the default format's language then stays.
    if (doc_.StoryCounts[stMain] > 0)
        baseChars_[csLanguage] = doc_.ParAt(0)->CharFormatAt(0)[csLanguage];

    // A document without styles is read back with a Normal style of the program's default format,
    // which its runs are therefore measured against.
    sheetlessChars_ = DefaultCharFormat();
    // Only the font is taken over from the base: size and language remain those of the default
    // format, unlike in baseChars_.
    sheetlessChars_.SetFont(baseChars_.Font());
    styleChars_.resize(size_t(count));
    stylePars_.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        styles[i].GetEffectiveFormat(
            &styleChars_[size_t(i)], &stylePars_[size_t(i)], efStartUnset | efKeepLanguage);
        // Slots the style's effective format leaves unset take the base value, so the format
        // StyleChars hands out can be compared slot by slot.
        FillUnsetCharProps(styleChars_[size_t(i)], baseChars_);
        // A font slot of 0 is a set value, not an unset one, so it is tested for separately and
        // gets the base font as well.
        if (styleChars_[size_t(i)][csFont] == 0)
            styleChars_[size_t(i)].SetFont(baseChars_.Font());
        FillUnsetParProps(stylePars_[size_t(i)], DefaultParFormat());
    }

    // The note-reference styles come after the sheet's styles; ids are given from the last style to
    // the first, so they take their plain names before any style of the sheet.
    const std::array<std::pair<bool, int>, 2> notes = { { { out_.HasFootnotes, kFootnoteReferenceStyle },
        { out_.HasEndnotes, kEndnoteReferenceStyle } } };
    const std::array<const TCharFormat*, 2> noteFormats = { &doc_.FootnoteRefFormat, &doc_.EndnoteRefFormat };
    std::vector<std::u16string> names;
    for (int32_t i = 0; i < count; ++i)
        names.push_back(styles[i].Name);
    std::array<int32_t, 2> noteIndex { -1, -1 };
    for (size_t kind = 0; kind < 2; ++kind) {
        // The format is copied even for a kind without notes, while name and id go only to kinds
        // that are written. An empty noteStyleIds_ entry is what makes WriteStyles pass over the
        // kind.
        noteStyleChars_[kind] = *noteFormats[kind];
        if (notes[kind].first) {
            // With 12 styles in the sheet, footnotes get index 12 and endnotes 13; with endnotes
            // alone, the endnote style gets 12.
            noteIndex[kind] = int32_t(names.size());
            names.push_back(CanonicalStyleName(notes[kind].second));
        }
    }

    // Ids: the ASCII letters and digits of the name; "Style%d" when that is empty or taken. A
    // counter value whose id a later style already has is passed over, so no two styles share one.
    std::vector<std::string> ids(names.size());
    std::set<std::string> taken;
    int counter = 0;
    // The test comes before the decrement, so the unsigned index ends at 0 without wrapping. For
    // the names "List 1" and "List1", the second takes "List1" first, and the first then falls
    // back to "Style0".
    for (size_t i = names.size(); i-- > 0;) {
        std::string id = IdLetters(names[i]);
        if (id.empty() || taken.count(id)) {
            // The counter runs on across styles. If a later style already holds "Style0", the
            // first fallback becomes "Style1"; an earlier style named "Style 1" then finds its own
            // id taken and gets "Style2".
            do
                id = "Style" + std::to_string(counter++);
            while (taken.count(id));
        }
        // The insertion must precede the move below, which leaves id without a dependable value.
        taken.insert(id);
        ids[i] = std::move(id);
    }
    // Only the first count ids belong to the sheet; those of the note styles behind them are
    // picked out by noteIndex.
    styleIds_.assign(ids.begin(), ids.begin() + count);
    for (size_t kind = 0; kind < 2; ++kind)
        if (noteIndex[kind] >= 0)
            noteStyleIds_[kind] = ids[size_t(noteIndex[kind])];

    // A style that names a list level is that level's linked style (the last such style wins).
    for (int32_t i = 0; i < count; ++i) {
        // The style's own format is read, not the effective one, so a style that merely inherits
        // its list does not become the linked style of a level.
        const TParFormat& own = styles[i].ParFormat;
        const TAutoList* list = ListOfHandle(own.List());
        // Needs a list, a level set explicitly and a list number; without a number the list has no
        // definition the level could be linked in.
        if (!list || own.IsUnset(ppListLevel) || ListNumber(own.List()) == 0)
            continue;
        levelStyles_[{ list, std::clamp(own.Get(ppListLevel), 0, kListLevelCount - 1) }] = i;
    }
}

const std::string& TDocxWriter::StyleId(int32_t index) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const std::string kNone;
    return index >= 0 && size_t(index) < styleIds_.size() ? styleIds_[size_t(index)] : kNone;
}

const TCharFormat& TDocxWriter::StyleChars(int32_t index) const
{
    if (index >= 0 && size_t(index) < styleChars_.size())
        return styleChars_[size_t(index)];
    return styleChars_.empty() ? sheetlessChars_ : styleChars_.front();
}

const TParFormat& TDocxWriter::StyleParFormat(int32_t index) const
{
    if (index >= 0 && size_t(index) < stylePars_.size())
        return stylePars_[size_t(index)];
    return stylePars_.empty() ? DefaultParFormat() : stylePars_.front();
}

const TCharFormat& TDocxWriter::NoteStyleChars(int kind) const
{
    // The kind is not checked: it must be 0 or 1.
    return noteStyleChars_[size_t(kind)];
}

int32_t TDocxWriter::ListNumber(TListHandle list) const
{
    // Uses find, so that asking for a list without a number adds no entry to the shared map.
    const auto it = out_.ListNumbers.find(ListOfHandle(list));
    return it == out_.ListNumbers.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------------------------------
// Styles part

void TDocxWriter::WriteStyle(TXML* root, int32_t index)
{
    const TStyleList& styles = *doc_.Styles;
    // Indices from the sheet's count upward stand for the note styles: with 12 styles, 12 is the
    // footnote style and 13 the endnote style, whether or not both kinds are written.
    const bool noteStyle = index >= styles.Count();
    const int noteKind = noteStyle ? index - styles.Count() : 0;
    TXML* style = root->AddChild("w:style");
    style->AddAttr("w:type", noteStyle ? "character" : "paragraph");
    if (index == 0 && !noteStyle)
        style->AddAttr("w:default", "1");
    style->AddAttr("w:styleId", noteStyle ? NoteStyleId(noteKind) : StyleId(index));
    if (noteStyle) {
        const int builtIn = noteKind == 0 ? kFootnoteReferenceStyle : kEndnoteReferenceStyle;
        style->AddChild("w:name")->AddAttrW("w:val", LowerAscii(CanonicalStyleName(builtIn)));
        WriteRunProperties(style, NoteStyleChars(noteKind), true);
        return;
    }
    const TStyle& s = styles[index];
    style->AddChild("w:name")->AddAttrW("w:val", HasLowerCaseName(s.BuiltInId) ? LowerAscii(s.Name) : s.Name);
    // A style whose base is invalid or itself counts as having none; its list setting is then
    // compared with the default paragraph format and its toggles are left alone.
    const bool based = styles.IsValidIndex(s.BasedOn) && s.BasedOn != index;
    if (based)
        AddVal(style, "w:basedOn", StyleId(s.BasedOn));
    // A style followed by itself needs no w:next, since that is what a missing element means.
    if (styles.IsValidIndex(s.NextStyle) && s.NextStyle != index)
        AddVal(style, "w:next", StyleId(s.NextStyle));

    // Works on a copy, so clearing slots leaves the document's style untouched.
    TParFormat own = s.ParFormat;
    ClearParAttr(own, ppStyle);
    const TParFormat& parentPar = based ? StyleParFormat(s.BasedOn) : DefaultParFormat();
    // "No list" is worth writing only where it switches off a list of the parent. If neither has
    // one, both slots are cleared; if the parent has one, the 0 stays set.
    if (own.Get(ppList) == 0 && parentPar.Get(ppList) == 0) {
        ClearParAttr(own, ppList);
        ClearParAttr(own, ppListLevel);
    }
    // Raised for this call alone: the flag is a member, and left on it would also be seen when
    // WriteNumbering writes the paragraph properties of list levels.
    styleMode_ = true;
    WriteParagraphProperties(style, own, nullptr, nullptr, nullptr, index);
    styleMode_ = false;

    TCharFormat chars = s.CharFormat;
    if (based) {
        const TCharFormat& parentChars = StyleChars(s.BasedOn);
        // With bold on in both the parent and this style, writing it again would turn bold off.
        // The slot is therefore unset and the style inherits the parent's bold.
        for (const int slot : kToggleSlots)
            if (chars[slot] != kUnset32 && chars[slot] != 0 && parentChars[slot] != 0)
                chars[slot] = kUnset32;
    }
    WriteRunProperties(style, chars, true);
    if (s.HotKey != 0)
        AddDataComment(style, "vlm:hotKey", std::to_string(s.HotKey));
}

void TDocxWriter::WriteStyles()
{
    AddOverrideContentType("/word/styles.xml", FormatWmlContentType("styles"));
    // The relationship target is relative to the main part's folder, while the content type names
    // the part from the package root. The main part has to exist before this call.
    AddRelationship(*mainPart_, FormatOfficeRelationshipType("styles"), "styles.xml");
    TXML* root = NewPart("word/styles.xml", "w:styles", false).Root;
    AddNamespaces(root, StylesNamespaces());

    TXML* defaults = root->AddChild("w:docDefaults");
    // Starting from an all-unset format keeps the defaults down to font and size; the language
    // follows below as a data comment.
    TCharFormat defaultChars = UnsetCharFormat();
    defaultChars[csFont] = baseChars_[csFont];
    defaultChars[csSize] = baseChars_[csSize];
    WriteRunProperties(defaults->AddChild("w:rPrDefault"), defaultChars, true);
    TXML* pPr = defaults->AddChild("w:pPrDefault")->AddChild("w:pPr");
    // Written although it is off, because WordprocessingML takes widow control as on when the
    // element is missing.
    AddValInt(pPr, "w:widowControl", 0);
    TXML* spacing = pPr->AddChild("w:spacing");
    // With the rule "auto", w:line counts 240ths of a line, so 240 means single spacing.
    AddIntAttr(spacing, "w:line", DefaultParFormat().Get(ppLineSpacing));
    spacing->AddAttr("w:lineRule", "auto");
    if (baseChars_[csLanguage] != 0)
        AddDataComment(defaults, "vlm:defLang", std::to_string(baseChars_[csLanguage]));

    const int32_t count = doc_.Styles->Count();
    for (int32_t i = 0; i < count; ++i)
        WriteStyle(root, i);
    for (int kind = 0; kind < 2; ++kind)
        if (!noteStyleIds_[size_t(kind)].empty())
            WriteStyle(root, count + kind);
}

// ---------------------------------------------------------------------------------------------------
// Numbering part

void TDocxWriter::WriteNumbering()
{
    // Without used lists there is no numbering part, content type or relationship, and
    // numberingPart_ is not set.
    if (out_.UsedLists.empty())
        return;
    AddOverrideContentType("/word/numbering.xml", FormatWmlContentType("numbering"));
    AddRelationship(*mainPart_, FormatOfficeRelationshipType("numbering"), "numbering.xml");
    numberingPart_ = &NewPart("word/numbering.xml", "w:numbering", false);
    TXML* root = numberingPart_->Root;
    AddNamespaces(root, NumberingNamespaces());

    // Picture bullets are VML pictures whose relationships belong to the numbering part.
    TDocxStory numberingStory;
    numberingStory.Part = numberingPart_;
    TDocxStory* savedStory = story_;
    // WriteVmlPicture takes no part as a parameter, so the current story is switched to one that
    // names the numbering part. That story is a local, so the old pointer has to be put back
    // before the function returns.
    story_ = &numberingStory;
    int32_t nextPicture = 0;
    // Three passes are needed because the schema wants all w:numPicBullet elements first, then all
    // w:abstractNum, then all w:num.
    for (auto it = out_.UsedLists.rbegin(); it != out_.UsedLists.rend(); ++it) {
        const TAutoList& list = **it;
        for (int l = 0; l < LevelCount(list); ++l) {
            TShape* picture = ShapeOfHandle(list.Levels[size_t(l)].PictureBullet);
            if (!picture)
                continue;
            // Built outside the tree, so that it can be dropped if the picture cannot be stored.
            TXML* bullet = NewDocxNode("w:numPicBullet");
            AddIntAttr(bullet, "w:numPicBulletId", nextPicture);
            WriteVmlPicture(*picture, bullet);
            // The id attribute is already on the node, so AppendIfNotEmpty would keep it; only the
            // child count tells whether a picture was written. A dropped bullet uses up no id.
            if (bullet->Count() == 0) {
                FreeXMLTree(bullet);
                continue;
            }
            root->AppendChild(bullet);
            pictureBulletIds_[{ &list, l }] = nextPicture++;
        }
    }
    story_ = savedStory;

    for (auto it = out_.UsedLists.rbegin(); it != out_.UsedLists.rend(); ++it) {
        const TAutoList& list = **it;
        // at() throws for a missing key, so each used list must have an entry in ListNumbers.
        const int32_t number = out_.ListNumbers.at(&list);
        TXML* abstract = root->AddChild("w:abstractNum");
        AddIntAttr(abstract, "w:abstractNumId", number);
        AddVal(abstract, "w:multiLevelType", list.IsSingleLevel() ? "singleLevel" : "multilevel");
        for (int l = 0; l < LevelCount(list); ++l) {
            const TListLevel& level = list.Levels[size_t(l)];
            // The children of w:lvl have a fixed order in the schema, from w:start to w:rPr; a new
            // element has to go in at its proper place.
            TXML* lvl = abstract->AddChild("w:lvl");
            AddIntAttr(lvl, "w:ilvl", l);
            AddValInt(lvl, "w:start", level.StartAt);
            if (const std::string_view format = NumberFormatName(level.NumberFormat); !format.empty())
                AddVal(lvl, "w:numFmt", format);
            // The value 0 means the level never restarts; without the element it starts again
            // after any higher level.
            if (level.NoRestart)
                AddVal(lvl, "w:lvlRestart", "0");
            if (const auto link = levelStyles_.find({ &list, l }); link != levelStyles_.end())
                AddVal(lvl, "w:pStyle", StyleId(link->second));
            if (level.Legal)
                lvl->AddChild("w:isLgl");
            static constexpr std::string_view kFollowers[] = { "tab", "space", "nothing" };
            // Values above 2 are written as "nothing", which keeps the index inside the table.
            AddVal(lvl, "w:suff", kFollowers[std::min<uint8_t>(level.Follow, 2)]);
            std::u16string text;
            for (const char16_t c : level.NumberText) {
                // A character below kListLevelCount is a placeholder for that level's number,
                // counted from 0, whereas the file counts from 1: the characters 0, '.', 1, '.'
                // become "%1.%2.".
                if (c < kListLevelCount) {
                    text += u'%';
                    text += char16_t(u'1' + c);
                } else {
                    text += c;
                }
            }
            lvl->AddChild("w:lvlText")->AddAttrW("w:val", text);
            if (const auto bullet = pictureBulletIds_.find({ &list, l }); bullet != pictureBulletIds_.end())
                AddValInt(lvl, "w:lvlPicBulletId", bullet->second);
            static constexpr std::string_view kAlignments[] = { "left", "center", "right" };
            AddVal(lvl, "w:lvlJc", kAlignments[std::min<uint8_t>(level.Alignment, 2)]);
            TParFormat par = level.ParFormat;
            // The level is defined inside its own list, so membership in a list, a style or a
            // table is removed from the copy before it is written.
            for (const int prop : { int(ppList), int(ppListLevel), int(ppStyle), int(ppInTable) })
                ClearParAttr(par, prop);
            WriteParagraphProperties(lvl, par, nullptr, nullptr, nullptr, -1);
            WriteRunProperties(lvl, level.CharFormat, true);
        }
    }
    // Each list gets one instance under the same number as its definition: list 3 is written as
    // w:numId 3 pointing to w:abstractNumId 3.
    for (auto it = out_.UsedLists.rbegin(); it != out_.UsedLists.rend(); ++it) {
        const int32_t number = out_.ListNumbers.at(*it);
        TXML* num = root->AddChild("w:num");
        AddIntAttr(num, "w:numId", number);
        AddValInt(num, "w:abstractNumId", number);
    }
}

} // namespace vel
