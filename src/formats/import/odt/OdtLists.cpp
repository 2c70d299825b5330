// Lists of an OpenDocument package: "text:list" elements with their list styles become list
// definitions whose paragraphs carry list and level; the outline numbering becomes a list the
// heading styles carry.
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"
#include "document/pictures/Shape.h"
#include "document/styles/StyleList.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/odt/OdtNames.h"
#include "formats/import/odt/OdtReader.h"
#include "formats/import/odt/OdtReaderCore.h"
#include "platform/TextConv.h"
#include "services/units/ScreenUnits.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int kMaxLevelText = 64;
// 22 inches at 1440 twips each, the bound for indents in both directions.
constexpr int32_t kOdtListsMaxTwips = 31680;

int32_t NumberFormatOf(char16_t first)
{
    switch (first) {
    case u'a':
        return nfLowerLetter;
    case u'A':
        return nfUpperLetter;
    case u'i':
        return nfLowerRoman;
    case u'I':
        return nfUpperRoman;
    default:
        return nfDecimal;
    }
}

// The smallest label size (half-points) whose characters are as tall on screen as the picture.
int32_t BulletSizeFor(const TShape& shape)
{
    const int32_t height = TwipsToScreenPixels(shape.Props.NaturalHeight);
    // Steps of 2 half-points try whole point sizes only. A picture taller than every size tried
    // gets 4000.
    for (int32_t size = 4; size < 4000; size += 2)
        if (HalfPointsToFontHeight(ScalePercent(size, 85)) >= height)
            return size;
    return 4000;
}

// Picks the children that describe a level. The outline kind has no branch of its own in
// ReadListLevelStyle and is read there as a numbered level.
bool IsLevelStyle(const std::string& name)
{
    return name == "text:list-level-style-number" || name == "text:list-level-style-bullet"
        || name == "text:list-level-style-image" || name == "text:outline-level-style";
}

} // namespace

// Sets the gap after the label, the label's alignment and the indents. It must run once the
// level's NumberText and formats are filled in, because the last test looks at both.
void TOdtReader::ReadListLevelProperties(const TXML* props, TListLevel& level, const TAutoList&, int)
{
    // In this mode the indents are absolute and replace those from the level's text style. In
    // Follow, 1 is a space and 2 is nothing; any other follower leaves the value as it was.
    if (OdtAttrIs(props, "text:list-level-position-and-space-mode", "label-alignment")) {
        const TXML* alignment = props->FindChild("style:list-level-label-alignment");
        const std::string follower = OdtAttrUtf8(alignment, "text:label-followed-by");
        if (follower == "nothing")
            level.Follow = 2;
        else if (follower == "space")
            level.Follow = 1;
        std::string align = OdtAttrUtf8(alignment, "text:label-alignment");
        if (align.empty())
            align = OdtAttrUtf8(props, "fo:text-align");
        if (align == "center")
            level.Alignment = 1;
        else if (align == "right" || align == "end")
            level.Alignment = 2;
        std::u16string_view value;
        if (alignment->FindAttr("fo:margin-left", value))
            level.ParFormat.Set(
                ppLeftIndent, std::clamp(OdtLength(value), -kOdtListsMaxTwips, kOdtListsMaxTwips));
        if (alignment->FindAttr("fo:text-indent", value))
            level.ParFormat.Set(
                ppFirstIndent, std::clamp(OdtLength(value), -kOdtListsMaxTwips, kOdtListsMaxTwips));
        return;
    }
    // Otherwise the indent is the space before plus, for end-aligned labels, the label's width and
    // distance: 0.5in before and 0.25in of width give 720 + 360 = 1080 twips. ApplyListToParagraph
    // adds the indent of a level in relativeLevels_ to the paragraph's own. The key is the level's
    // address, so the level must stay where it is.
    int32_t labelWidth = 0;
    if (OdtAttrIs(props, "fo:text-align", "end"))
        labelWidth = OdtLength(OdtAttr(props, "text:min-label-width"))
            + OdtLength(OdtAttr(props, "text:min-label-distance"));
    const int32_t spaceBefore = OdtLength(OdtAttr(props, "text:space-before"));
    if (labelWidth != 0 || spaceBefore != 0) {
        level.ParFormat.Set(
            ppLeftIndent, std::clamp(spaceBefore + labelWidth, -kOdtListsMaxTwips, kOdtListsMaxTwips));
        relativeLevels_.insert(&level);
    }
    // Without an indent, a label that is empty or already ends in a space gets no further space.
    if (!level.ParFormat.IsUnset(ppLeftIndent))
        level.Follow = 1;
    else if (level.NumberText.empty() || level.NumberText.back() == u' ')
        level.Follow = 2;
    else
        level.Follow = 1;
}

// Builds the level in layers: the named text style, then the label, then the element's own text
// properties, which override the style. The level properties come last because they depend on the
// label.
void TOdtReader::ReadListLevelStyle(const TXML* node, TAutoList& list)
{
    if (!Visit())
        return;
    const int32_t number = OdtAttrInt(node, "text:level", 1);
    // text:level counts from 1 and Levels from 0; a number outside the array is ignored.
    if (number < 1 || number > kListLevelCount)
        return;
    const int index = number - 1;
    TListLevel& level = list.Levels[size_t(index)];

    if (const TStyle* style = FindTextStyle(OdtAttrUtf8(node, "text:style-name"), true)) {
        level.ParFormat = style->ParFormat;
        level.CharFormat = style->CharFormat;
        if (level.CharFormat[csHighlight] != kUnset32)
            level.CharFormat[csColor] = kUnset32;
    }
    const std::string& kind = node->name;
    if (kind == "text:list-level-style-bullet") {
        // One character, which may be a surrogate pair.
        const std::u16string bullet = OdtAttr(node, "text:bullet-char");
        const size_t units = !bullet.empty() && bullet[0] >= 0xD800 && bullet[0] < 0xDC00 ? 2 : 1;
        level.NumberText = bullet.substr(0, units);
        level.NumberFormat = nfBullet;
    } else if (kind == "text:list-level-style-image") {
        std::u16string_view reference;
        if (node->FindAttr("xlink:href", reference))
            if (const TShape* shape = LoadPackagePicture(reference)) {
                level.PictureBullet = shape->Handle();
                level.CharFormat[csSize] = BulletSizeFor(*shape);
            }
        // Set whether or not the picture loads, so the level has a label either way.
        level.NumberText = u"\u00B7";
        level.NumberFormat = nfBullet;
    } else {
        const std::u16string format = OdtAttr(node, "style:num-format");
        std::u16string text;
        if (!format.empty()) {
            level.NumberFormat = NumberFormatOf(format[0]);
            // A level's number is held in the label text as the character whose code is the
            // level's index. The first level is therefore character 0, and the text has to be
            // handled by its length.
            text.push_back(char16_t(index));
        } else {
            level.NumberFormat = nfNone;
        }
        const int32_t shown = OdtAttrInt(node, "text:display-levels", 1);
        // Puts the numbers of the upper levels in front. At index 2 with two levels shown, prefix
        // "(" and suffix ")", j takes only the value 1 and the label is "(", character 1, ".",
        // character 2, ")". The max stops a display count larger than the level from running below
        // index 0.
        if (index > 0 && shown > 1) {
            std::u16string before;
            for (int j = std::max(0, index - shown + 1); j < index; ++j) {
                before.push_back(char16_t(j));
                before.push_back(u'.');
            }
            text = before + text;
        }
        text = OdtAttr(node, "style:num-prefix") + text + OdtAttr(node, "style:num-suffix");
        level.NumberText = text.substr(0, kMaxLevelText);
        level.SetStartAt(OdtAttrInt(node, "text:start-value", 1));
    }
    ApplyProperties(node->FindChild("style:text-properties"), nullptr, &level.CharFormat);
    // A label size given as a percentage follows the paragraph's own size.
    if (level.CharFormat[csSize] != kUnset32 && level.CharFormat[csSize] < 0)
        level.CharFormat[csSize] = kUnset32;
    ReadListLevelProperties(node->FindChild("style:list-level-properties"), level, list, index);
}

// Returns null when the document already holds as many lists as allowed; ReadList then reads the
// text without a list. ContinuedNumbering later finds the list by the ListName and StyleName set
// here.
TAutoList* TOdtReader::NewListOf(const TXML* node)
{
    if (doc_.Lists.size() >= kMaxOdtLists) {
        leftOut_ = true;
        return nullptr;
    }
    auto list = NewAutoList();
    list->ListName = OdtAttrUtf8(node, "xml:id");
    list->StyleName = OdtAttrUtf8(node, "text:style-name");
    const std::u16string styleName = OdtAttr(node, "text:style-name");
    const TXML* style = XmlPlaceholder();
    if (!styleName.empty()) {
        // The first match wins: content before styles, a list style before an outline style,
        // automatic styles before common ones. If nothing matches, the list keeps the levels
        // NewAutoList gave it.
        for (const TXML* root : { content_, styles_ }) {
            for (const char* element : { "text:list-style", "text:outline-style" }) {
                style = AutomaticStyleElement(root, element, styleName);
                if (!style->Exists())
                    style = StyleElement(root->FindChild("office:styles"), element, styleName);
                if (style->Exists())
                    break;
            }
            if (style->Exists())
                break;
        }
    }
    for (const TXML* child : style->Children())
        if (IsLevelStyle(child->name))
            ReadListLevelStyle(child, *list);
    return doc_.AddList(std::move(list));
}

// Numbering goes on because the same list is used again. Null means there is nothing to continue,
// and ReadList then makes a new list.
TAutoList* TOdtReader::ContinuedNumbering(const TXML* node)
{
    if (doc_.Lists.empty())
        return nullptr;
    if (OdtAttrIs(node, "text:continue-numbering", "true")) {
        const std::string style = OdtAttrUtf8(node, "text:style-name");
        // The list of the last paragraph that belongs to a list of this style.
        if (style.empty())
            return lastNumberedList_;
        const auto found = lastListOfStyle_.find(style);
        return found == lastListOfStyle_.end() ? nullptr : found->second;
    }
    const std::string id = OdtAttrUtf8(node, "text:continue-list");
    if (id.empty())
        return nullptr;
    // Searched from the newest. The list found takes over the new element's id, so chains work:
    // when b continues a, the list is renamed b, and c can continue b.
    for (auto it = doc_.Lists.rbegin(); it != doc_.Lists.rend(); ++it) {
        if ((*it)->ListName == id) {
            const std::string own = OdtAttrUtf8(node, "xml:id");
            if (!own.empty())
                (*it)->ListName = own;
            return it->get();
        }
    }
    return nullptr;
}

// Only the outermost element picks a list; nested ones keep it and go one level deeper. listDepth_
// is below 0 outside lists, so the first element brings it to 0. A list met inside a paragraph is
// put off.
void TOdtReader::ReadList(const TXML* node)
{
    if (inParagraph_) {
        Defer(node);
        return;
    }
    TAutoList* const remembered = list_;
    ++listDepth_;
    if (listDepth_ == 0) {
        list_ = ContinuedNumbering(node);
        // A list that asks to continue one that is not there still shows its labels.
        if (!list_)
            list_ = NewListOf(node);
    }
    Walk(node);
    --listDepth_;
    list_ = remembered;
}

// Nested items set the same flags, so both are saved. After a sublist the outer flag is back:
// cleared if the item already had its numbered paragraph, still set if the item began with the
// sublist.
void TOdtReader::ReadListItem(const TXML* node, bool header)
{
    const bool savedFirst = firstOfItem_;
    const bool savedHeader = inListHeader_;
    firstOfItem_ = list_ && listDepth_ >= 0 && listDepth_ < kListLevelCount && !header;
    inListHeader_ = header;
    Walk(node);
    firstOfItem_ = savedFirst;
    inListHeader_ = savedHeader;
}

// A paragraph inside a list: the first of an item carries the number; every one takes the level's
// indents (added to its own when the level's indent is relative).
void TOdtReader::ApplyListToParagraph(TParFormat& format, const TStyle* style)
{
    if (!list_ || listDepth_ < 0)
        return;
    // Paragraphs nested deeper than the last level take that level's indents, though ReadListItem
    // gives them no number.
    const int index = std::min(listDepth_, kListLevelCount - 1);
    const TListLevel& level = list_->Levels[size_t(index)];
    const bool numbered = firstOfItem_ && !inListHeader_;
    if (numbered) {
        format.SetList(list_->Handle());
        format.Set(ppListLevel, index);
        // The item's later paragraphs stay unnumbered. The list is remembered only here, so
        // ContinuedNumbering by style or by last list finds just those that numbered a paragraph.
        firstOfItem_ = false;
        if (lastNumberedList_ != list_) {
            lastNumberedList_ = list_;
            lastListOfStyle_[list_->StyleName] = list_;
        }
    }
    const int32_t levelLeft = level.ParFormat.Get(ppLeftIndent);
    // A paragraph with 360 twips of its own in a level of 720 ends up at 1080. Its first-line
    // indent is left alone.
    if (relativeLevels_.count(&level)) {
        if (levelLeft != kUnset32) {
            const int32_t own = format.IsUnset(ppLeftIndent) ? 0 : format.Get(ppLeftIndent);
            format.Set(ppLeftIndent, std::clamp(own + levelLeft, -kOdtListsMaxTwips, kOdtListsMaxTwips));
        }
        return;
    }
    // A left indent set by the paragraph style itself wins over the level, and the level's
    // first-line indent is then skipped too.
    const bool styleSetsLeft = style && !style->OwnParFormat.IsUnset(ppLeftIndent);
    if (styleSetsLeft)
        return;
    if (levelLeft != kUnset32)
        format.Set(ppLeftIndent, levelLeft);
    // The first-line indent goes with the label, so the item's other paragraphs take only the left
    // indent.
    if (numbered && !level.ParFormat.IsUnset(ppFirstIndent))
        format.Set(ppFirstIndent, level.ParFormat.Get(ppFirstIndent));
}

// Writes the outline numbering into the paragraph styles, so these must be loaded before it runs.
void TOdtReader::ReadOutlineStyle()
{
    const TXML* outline = styles_->FindChild("office:styles")->FindChild("text:outline-style");
    if (!outline->Exists() || !parStyles_.List)
        return;
    if (doc_.Lists.size() >= kMaxOdtLists) {
        leftOut_ = true;
        return;
    }
    auto made = NewAutoList();
    made->StyleName = OdtAttrUtf8(outline, "style:name");
    for (const TXML* child : outline->Children())
        if (child->name == "text:outline-level-style")
            ReadListLevelStyle(child, *made);
    TAutoList* list = doc_.AddList(std::move(made));
    outlineList_ = list;
    TStyleList& styles = *parStyles_.List;
    for (int32_t i = 0; i < styles.Count(); ++i) {
        TStyle& style = styles[i];
        // Taken from the style's own format, so a style that merely inherits its outline level is
        // passed over.
        const int32_t outlineLevel = style.OwnParFormat.Get(ppOutlineLevel);
        if (outlineLevel == kUnset32 || outlineLevel < 0 || outlineLevel >= 9)
            continue;
        const TListLevel& level = list->Levels[size_t(outlineLevel)];
        for (TParFormat* format : { &style.OwnParFormat, &style.ParFormat }) {
            format->SetList(list->Handle());
            format->Set(ppListLevel, outlineLevel);
        }
        // The indents go into ParFormat alone. In OwnParFormat they would count as set by the
        // style, and ApplyListToParagraph would then refuse the indents of any other list.
        if (!level.ParFormat.IsUnset(ppLeftIndent))
            style.ParFormat.Set(ppLeftIndent, level.ParFormat.Get(ppLeftIndent));
        if (!level.ParFormat.IsUnset(ppFirstIndent))
            style.ParFormat.Set(ppFirstIndent, level.ParFormat.Get(ppFirstIndent));
    }
}

} // namespace vel
