// Paragraphs and runs of the HTML writer: border and shading wrappers, horizontal rules, the "p"
// element with the paragraph's differences from the base format, list labels, drop caps, and text in
// runs of "span", "b", "i", "s", "u", "sup" and "sub" elements by their differences from the base
// character format.
#include "document/borders/BorderSet.h"
#include "document/doc/Doc.h"
#include "document/fields/DropCapSettings.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/SymbolEncoding.h"
#include "document/layout/flow/ParGroups.h"
#include "document/layout/flow/ParSpacing.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/lines/ParLayout.h"
#include "document/lists/AutoList.h"
#include "document/model/HiddenText.h"
#include "document/model/ModelFontServices.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "formats/export/html/CssValues.h"
#include "formats/export/html/HtmlWriteState.h"
#include "formats/export/save/DocSaveState.h"
#include "platform/TextConv.h"
#include "services/units/ScreenUnits.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace vel {

namespace {

// A browser joins runs of ordinary blanks and drops them at the start of a line; this entity
// survives. It goes straight into Run, which holds finished markup and is not escaped again.
constexpr std::string_view kNbsp = "&nbsp;";

std::string General(double value)
{
    // Five significant digits with a decimal point whatever the locale, and no trailing zeros:
    // 12.0 gives "12", 259 / 240.0 gives "1.0792".
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 5);
    return std::string(text, result.ptr);
}

std::string FontSizeCss(int32_t halfPoints)
{
    // Dividing by 2.0 keeps the half point: 21 gives "10.5pt".
    return General(halfPoints / 2.0) + "pt";
}

std::string FontName(int32_t slot)
{
    // A nil slot stands for the default font. An empty result means that no name was found, and
    // the callers then leave out the font-family declaration.
    TFontHandle handle = TFontHandle(slot);
    if (handle == kNilHandle)
        handle = ModelFontServices().DefaultFont();
    const TFontManager* fonts = FontManager();
    const TRegFont* font = fonts ? fonts->Font(handle) : nullptr;
    if (!font)
        return {};
    std::string name = Utf16ToUtf8(font->Name);
    // A name that is not a run of plain words is quoted, so the declaration stays one.
    const bool plain = std::all_of(name.begin(), name.end(),
        [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == ' ' || c == '-'; });
    // Single quotes are used because the declaration goes into a style attribute in double quotes.
    // The characters left out could end the string or the attribute, or disturb the markup. "Face
    // 2" is quoted because of its digit.
    if (!plain) {
        std::string quoted = "'";
        for (char c : name)
            if (c != '\'' && c != '"' && c != ';' && c != '<' && c != '>' && c != '&')
                quoted += c;
        name = quoted + "'";
    }
    return name;
}

std::string ColourCss(int32_t colour)
{
    // Text written by FlushHtmlRun has its automatic colour resolved before it is stored in Cur,
    // so this fallback is not meant to hide it.
    return colour == kAutoColor || colour < 0 ? std::string("transparent") : ColorToCss(colour);
}

// The border kind's CSS style keyword, empty for none.
std::string_view BorderStyleKeyword(int32_t kind)
{
    switch (kind) {
    case 1:
    case 2:
    case 5:
    case 20:
        return "solid";
    case 3:
    case 10:
    case 21:
        return "double";
    case 6:
    case 9:
        return "dotted";
    case 24:
        return "ridge";
    case 25:
        return "groove";
    case 26:
        return "outset";
    case 27:
        return "inset";
    default:
        // Kinds 1 to 27 without a case of their own, such as 7 or 13, come out dashed; 4 and
        // anything outside that range have no keyword.
        return kind <= 0 || kind == 4 || kind > 27 ? std::string_view() : std::string_view("dashed");
    }
}

bool SameSide(const TBorderSide& a, const TBorderSide& b)
{
    // Spacing counts too, although HtmlBorderSideCss does not write it: sides that differ in it
    // alone still get four declarations.
    return a.Width == b.Width && a.Style == b.Style && a.Colour == b.Colour && a.Spacing == b.Spacing;
}

// The shadow and emboss slots as the page can show them: shadow as bold, emboss and imprint in the
// paragraph's automatic colour.
void AdjustEffects(THtmlParState& p, TCharFormat& format)
{
    // A shadow that is switched off matters just when bold is unset, and then makes the text not
    // bold; an explicit bold stays.
    if (format[csShadow] == 1)
        format[csBold] = 1;
    else if (format[csShadow] == 0 && format[csBold] == kUnset32)
        format[csBold] = 0;
    if (format[csEmboss] == 1 || format[csEngrave] == 1)
        format[csColor] = ResolveAutoTextColor(*p.W, kAutoColor, p.Index);
}

bool IsLineEndChar(char16_t c)
{
    return c >= 2 && c <= 8;
}

// The character of the next item that takes a position, or 0.
char16_t NextChar(const THtmlParState& p)
{
    // Reading starts after the item being handled, which relies on the paragraph loop having moved
    // NextItem on first. Format codes and marks take no position and are passed over.
    TContentReader reader(p.Content->data(), p.Content->size(), p.NextItem);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode)
            return item.Unit;
        if (IsCharacterCode(item.Entry.Code))
            return CharOfCode(item.Entry.Code, item.Entry.Value);
    }
    return 0;
}

void WriteHtmlTab(THtmlParState& p, uint32_t value)
{
    const TPar& par = *p.Par;
    // Offset runs over label and paragraph together, while each has its own lines. With a label of
    // 3 positions, offset 1 is looked up in the label's lines and offset 5 in the paragraph's as
    // 2.
    const bool inLabel = p.Offset < p.LabelLength;
    const TPar* linesOf = inLabel ? par.LabelPar() : &par;
    const int32_t offset = inLabel ? p.Offset : p.Offset - p.LabelLength;
    if (!linesOf || linesOf->Lines.empty()) {
        p.Run += kNbsp;
        return;
    }
    int32_t width = 0;
    // The width of the tab is the distance between its own position and the next one, so the line
    // must have an entry for both.
    for (const TLine* line : linesOf->Lines) {
        if (offset >= line->FirstChar && offset < line->EndChar()
            && size_t(offset - line->FirstChar + 1) < line->Positions.size()) {
            width = line->Pos(offset - line->FirstChar + 1) - line->Pos(offset - line->FirstChar);
            break;
        }
    }
    // The leader sits in bits 12 to 15 of the value: 0x1000 gives 1, a row of dots, and 0x3000
    // gives 3, underscores. Numbers without a leader character fall back to blanks.
    const int leader = int((value >> 8) & 0xFF) >> 4;
    static constexpr char16_t kLeaders[] = { u' ', u'.', u'-', u'_' };
    const char16_t c = leader >= 1 && leader <= 3 ? kLeaders[leader] : u' ';
    int32_t charWidth = 0;
    if (FontManager()) {
        // Measure() hands out a state that is not local to this call, so document, format and font
        // are set before the character is measured. The sizes are scaled in its copy, and p.Cur
        // stays as it was.
        TMeasureState& m = Measure();
        m.Doc = &p.W->Doc;
        m.Cur = p.Cur;
        m.ScaleSizes(m.Cur);
        m.SelectFont();
        charWidth = m.CharWidth(c);
    }
    // A width of 720 and characters 50 wide give 14. The clamp turns a tab that was not found, or
    // is narrower than one character, into one character, and limits a very wide one.
    int32_t count = charWidth > 0 ? width / charWidth : 1;
    count = std::clamp(count, 1, 1000);
    for (int32_t i = 0; i < count; ++i) {
        if (c == u' ')
            p.Run += kNbsp;
        else
            p.Run += char(c);
    }
}

void WriteSpecial(THtmlParState& p, uint32_t value)
{
    // The character is the low byte; a tab keeps its leader in the byte above, so WriteHtmlTab
    // gets the whole value.
    const char16_t c = char16_t(value & 0xFF);
    switch (c) {
    case scColumnBreak:
    case scLineBreak:
    case scPageBreak:
        p.Run += "<br>";
        // When another line end follows, the line between the two is empty, and a browser may give
        // it no height; the blank gives it something to show.
        if (IsLineEndChar(NextChar(p)))
            p.Run += kNbsp;
        break;
    case scTab:
        WriteHtmlTab(p, value);
        break;
    case scNoBreakSpace:
        p.Run += kNbsp;
        break;
    case scNoBreakHyphen:
        p.Run += "\u2011";
        break;
    case scOptionalHyphen:
        // The character itself rather than its name: an HTML reader need not know the name (ours
        // knows six), while every one reads the character.
        p.Run += "\u00AD";
        break;
    case scAutoNoteNumber:
        WriteNoteNumberChar(p);
        break;
    default:
        break;
    }
}

// The drop-cap mark that starts in the paragraph, or null.
TField* DropCapOf(const TPar& par)
{
    // The paragraph's own content is searched, not its label. A handle may lead to no mark, hence
    // the test before Kind is read.
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item))
        if (item.IsCode && item.Entry.Code == pcMarkStart)
            if (TField* mark = MarkOfHandle(item.Entry.Value); mark && mark->Kind == mkDropCap)
                return mark;
    return nullptr;
}

const TShape* LeadingRule(const TPar& par)
{
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        // Text or another item with a position before the shape means that the paragraph does not
        // begin with a rule; format codes and marks in front of it do not count.
        if (!item.IsCode)
            return nullptr;
        if (item.Entry.Code == pcShape) {
            const TShape* shape = ShapeOfHandle(item.Entry.Value);
            return shape && shape->IsHorizontalRule() ? shape : nullptr;
        }
        if (IsCharacterCode(item.Entry.Code))
            return nullptr;
    }
    return nullptr;
}

void WriteRule(THtmlWriteState& w, const TShape& rule, int32_t before, int32_t after)
{
    const TShapeProps& props = rule.Props;
    std::string width;
    // The width is a share in tenths of a percent if that lies between 1% and 100%, so 505 gives
    // "50.5%"; failing that, a length if one is set; failing that, the full width.
    const int32_t tenths = props.GetProp(spPctHR);
    if (tenths >= 10 && tenths <= 1000)
        width = General(tenths / 10.0) + "%";
    else if (props.GetProp(spWidthHR) >= 1)
        width = TwipsToCssPt(props.GetProp(spWidthHR));
    else
        width = "100%";
    int32_t height = props.GetProp(spHeightHR);
    if (height < 2 || height > 31680)
        height = 30;
    // The rule is drawn by its background, so the browser's own border is turned off. The mask
    // keeps the three colour bytes, since ColorToCss finds no name for a value with higher bits
    // set.
    std::string style = "width:" + width + ";height:" + TwipsToCssPt(height)
        + ";background:" + ColorToCss(props.GetProp(spFillColor) & 0xFFFFFF) + ";border:0";
    // Browsers centre a rule by automatic side margins; fixing one at 0 moves the rule to that
    // side, and other alignment values leave it centred.
    const int32_t align = props.GetProp(spAlignHR);
    if (align == 0)
        style += ";margin-left:0";
    else if (align == 2)
        style += ";margin-right:0";
    style += ";margin-top:" + TwipsToCssPt(before) + ";margin-bottom:" + TwipsToCssPt(after);
    w.WriteLine("<hr style=\"" + style + "\">");
}

// The label's content (without its paragraph end) and the codes that restore the paragraph's own
// format after it, in front of the paragraph's content.
std::vector<uint8_t> ContentWithLabel(const TPar& par, int32_t& labelLength)
{
    std::vector<uint8_t> content;
    labelLength = 0;
    const TPar* label = par.HasListLabel() ? par.LabelPar() : nullptr;
    if (label && label->CharCount > 0) {
        TMemory prefix;
        TContentReader reader(label->Content);
        TContentItem item;
        while (reader.Next(item)) {
            if (item.IsCode) {
                // A paragraph end kept here would count as a label position and make the text
                // after it look like the start of a line.
                if (item.Entry.Code == pcSpecialChar && (item.Entry.Value & 0xFF) == scParEnd)
                    continue;
                AppendContentCode(prefix, item.Entry.Code, item.Entry.Value);
                labelLength += IsCharacterCode(item.Entry.Code) ? 1 : 0;
            } else {
                AppendContentText(prefix, std::u16string_view(&item.Unit, 1));
                ++labelLength;
            }
        }
        // Codes without a position do not make a label: if nothing else was found they are
        // dropped, and the paragraph's content stands alone.
        if (labelLength > 0) {
            // Without these codes the text would go on in the label's format, since the paragraph
            // loop keeps a format until a code changes it.
            AppendCharFormatCodes(prefix, par.CharFormatAt(0), nullptr);
            content.assign(prefix.Data(), prefix.Data() + prefix.Size());
        } else {
            labelLength = 0;
        }
    }
    content.insert(content.end(), par.Content.Data(), par.Content.Data() + par.Content.Size());
    return content;
}

void WriteEmptyParagraph(THtmlParState& p)
{
    // A browser gives an element without content no height, so a blank is written in the format of
    // the paragraph's last character, which sets the line's height. An underline would show under
    // the blank, so it is dropped, as is the colour.
    TCharFormat format = p.Par->CharFormatAt(std::max(p.Par->CharCount - 1, 0));
    RemoveEqualCharProps(format, p.W->BaseChar);
    format[csColor] = kUnset32;
    format[csUnderline] = kUnset32;
    std::string open, close;
    HtmlRunMarkup(format, p.W->BaseChar[csSize], open, close);
    p.W->Write(open);
    p.W->Write(kNbsp);
    p.W->Write(close);
}

// The symbol encoding of the run's font ("Symbol", "Wingdings"), by its name: a browser shows the
// encoding's codes as other characters or boxes, whether the font is installed here or not.
const TSymbolTable* RunSymbolTable(int32_t fontSlot)
{
    if (fontSlot == kUnset32)
        return nullptr;
    const TFontManager* fonts = FontManager();
    const TRegFont* font = fonts ? fonts->Font(TFontHandle(fontSlot)) : nullptr;
    return font ? SymbolTableOf(font->Name) : nullptr;
}

void AppendUtf16(std::u16string& text, char32_t c)
{
    // Characters above 0xFFFF need a surrogate pair: 0x1F4A1 less 0x10000 is 0xF4A1, which splits
    // into 0xD83D and 0xDCA1.
    if (c >= 0x10000) {
        c -= 0x10000;
        text += char16_t(0xD800 + (c >> 10));
        text += char16_t(0xDC00 + (c & 0x3FF));
    } else {
        text += char16_t(c);
    }
}

// A stretch of text: leading blanks at a line's start kept as no-break spaces, the codes of a symbol
// encoding (bullets, arrows, Greek letters) as the Unicode characters of the same shape, other
// characters of symbol fonts as pictures, the rest escaped.
void WriteStretch(THtmlParState& p, std::u16string& stretch, bool& lineStart)
{
    // An empty stretch leaves lineStart as it is, so format codes between a break and the first
    // blanks do not cost those blanks their treatment.
    if (stretch.empty())
        return;
    // Text inside a skipped field is not written, but the stretch is still cleared below, or it
    // would turn up after the field.
    if (!p.SkippedMark) {
        size_t lead = 0;
        if (lineStart)
            while (lead < stretch.size() && stretch[lead] == u' ')
                ++lead;
        std::u16string face;
        if (p.OpenSymbol)
            ParseSymbolInstruction(p.OpenSymbol->Text, face);
        // A SYMBOL field's face decides the encoding of its character, else the run's font does.
        const TSymbolTable* table = face.empty() ? RunSymbolTable(p.Cur[csFont]) : SymbolTableOf(face);
        const bool symbolFont = IsSymbolFontSlot(p.Cur[csFont]);
        if (table) {
            for (size_t i = 0; i < lead; ++i)
                p.Run += kNbsp;
            std::u16string text;
            for (const char16_t c : std::u16string_view(stretch).substr(lead)) {
                if (const char32_t unicode = SymbolToUnicode(*table, c)) {
                    AppendUtf16(text, unicode);
                } else if (symbolFont) {
                    // The text gathered so far goes out before the picture, or the picture would
                    // overtake it.
                    p.Run += EscapeHtmlText(text);
                    text.clear();
                    WriteSymbolImage(p, c);
                } else {
                    text += c;
                }
            }
            p.Run += EscapeHtmlText(text);
        } else if (symbolFont) {
            // Here blanks become pictures like the other codes, so `lead` plays no part.
            for (char16_t c : stretch)
                WriteSymbolImage(p, c);
        } else {
            for (size_t i = 0; i < lead; ++i)
                p.Run += kNbsp;
            const std::string text = EscapeHtmlText(std::u16string_view(stretch).substr(lead));
            if (!face.empty())
                p.Run += "<span face=\"" + HtmlAttrText(face) + "\">" + text + "</span>";
            else
                p.Run += text;
        }
    }
    lineStart = false;
    stretch.clear();
}

} // namespace

std::string HtmlParFormatCss(const TParFormat& format)
{
    std::string css;
    // WriteHtmlParagraph has removed the values equal to the base format, so an unset slot means
    // that the page's base style already applies.
    if (!format.IsUnset(ppFirstIndent))
        AddCssDeclaration(css, "text-indent", TwipsToCssPt(format.Get(ppFirstIndent)));
    if (!format.IsUnset(ppLeftIndent))
        AddCssDeclaration(css, "margin-left", TwipsToCssPt(format.Get(ppLeftIndent)));
    if (!format.IsUnset(ppLineSpacing)) {
        // Under rule 0 a negative spacing is a fixed height, written without its sign, and any
        // other is written as single spacing. Under other rules, or with the rule unset, the value
        // counts in 240ths of a line, so 360 gives "1.5".
        const int32_t spacing = format.Get(ppLineSpacing);
        const int32_t rule = format.IsUnset(ppLineRule) ? 1 : format.Get(ppLineRule);
        std::string value;
        if (rule != 0)
            value = General(spacing / 240.0);
        else if (spacing < 0)
            value = TwipsToCssPt(-spacing);
        else
            value = "1";
        AddCssDeclaration(css, "line-height", value);
    }
    if (!format.IsUnset(ppRightIndent))
        AddCssDeclaration(css, "margin-right", TwipsToCssPt(format.Get(ppRightIndent)));
    if (!format.IsUnset(ppAlignment)) {
        static constexpr std::string_view kAlign[] = { "left", "center", "right", "justify" };
        const int32_t align = format.Get(ppAlignment);
        if (align >= 0 && align <= 3)
            AddCssDeclaration(css, "text-align", kAlign[align]);
    }
    // "auto" is written out as well, because it has to overrule a base format that breaks before
    // paragraphs.
    if (!format.IsUnset(ppPageBreakBefore))
        AddCssDeclaration(css, "page-break-before", format.Get(ppPageBreakBefore) != 0 ? "always" : "auto");
    if (!format.IsUnset(ppSpaceBefore))
        AddCssDeclaration(css, "margin-top", TwipsToCssPt(format.Get(ppSpaceBefore)));
    if (!format.IsUnset(ppSpaceAfter))
        AddCssDeclaration(css, "margin-bottom", TwipsToCssPt(format.Get(ppSpaceAfter)));
    // The closing character of the last declaration comes off; on an empty string pop_back would
    // be undefined.
    if (!css.empty())
        css.pop_back();
    return css;
}

std::string HtmlRunDeclarations(const TCharFormat& source)
{
    TCharFormat f = source;
    if (f[csShadow] == 1)
        f[csBold] = 1;
    else if (f[csShadow] == 0 && f[csBold] == kUnset32)
        f[csBold] = 0;
    // There is no paragraph here for which to resolve the automatic colour, as AdjustEffects does,
    // so the colour is left out.
    if (f[csEmboss] == 1 || f[csEngrave] == 1)
        f[csColor] = kUnset32;
    std::string css;
    auto set = [&](int slot) { return f[slot] != kUnset32; };
    if (set(csFont)) {
        const std::string name = FontName(f[csFont]);
        if (!name.empty())
            AddCssDeclaration(css, "font-family", name);
    }
    if (set(csSize))
        AddCssDeclaration(css, "font-size", FontSizeCss(f[csSize]));
    if (set(csBold))
        AddCssDeclaration(css, "font-weight", f[csBold] ? "bold" : "normal");
    if (set(csItalic))
        AddCssDeclaration(css, "font-style", f[csItalic] ? "italic" : "normal");
    if (set(csSmallCaps))
        AddCssDeclaration(css, "font-variant", f[csSmallCaps] ? "small-caps" : "normal");
    if (set(csAllCaps))
        AddCssDeclaration(css, "text-transform", f[csAllCaps] ? "uppercase" : "none");
    if (set(csColor))
        AddCssDeclaration(css, "color", ColourCss(f[csColor]));
    if (set(csHighlight))
        AddCssDeclaration(css, "background", ColourCss(f[csHighlight]));
    if (set(csVertPos))
        AddCssDeclaration(css, "vertical-align",
            f[csVertPos] == 1       ? "super"
                : f[csVertPos] == 2 ? "sub"
                                    : "baseline");
    if (set(csSpacing))
        AddCssDeclaration(css, "letter-spacing", TwipsToCssPt(f[csSpacing]));
    // Hidden text stays in the page without showing (HiddenText.h).
    if (IsHiddenKerningValue(f[csKerning]))
        AddCssDeclaration(css, "display", "none");
    // The raised or lowered position is kept in half-points.
    if (set(csVertOffset) && !set(csVertPos))
        AddCssDeclaration(
            css, "vertical-align", f[csVertOffset] == 0 ? "baseline" : TwipsToCssPt(f[csVertOffset] * 20));
    if (!css.empty())
        css.pop_back();
    return css;
}

void HtmlRunMarkup(const TCharFormat& f, int32_t baseSize, std::string& open, std::string& close)
{
    // Properties switched on become elements inside the span. Each closing tag goes in at the
    // front of `close`, so bold with italic opens b, i and closes i, b.
    open.clear();
    close.clear();
    auto set = [&](int slot) { return f[slot] != kUnset32; };
    std::string css;
    if (set(csFont)) {
        const std::string name = FontName(f[csFont]);
        if (!name.empty())
            AddCssDeclaration(css, "font-family", name);
    }
    if (set(csSize))
        AddCssDeclaration(css, "font-size", FontSizeCss(f[csSize]));
    // A slot that is still set differs from the base format, so plain text in a document with a
    // bold base must say "normal".
    if (set(csBold) && f[csBold] == 0)
        AddCssDeclaration(css, "font-weight", "normal");
    if (set(csItalic) && f[csItalic] == 0)
        AddCssDeclaration(css, "font-style", "normal");
    if (set(csSmallCaps))
        AddCssDeclaration(css, "font-variant", f[csSmallCaps] ? "small-caps" : "normal");
    if (set(csAllCaps))
        AddCssDeclaration(css, "text-transform", f[csAllCaps] ? "uppercase" : "none");
    if (set(csColor))
        AddCssDeclaration(css, "color", ColourCss(f[csColor]));
    if (set(csHighlight))
        AddCssDeclaration(css, "background", ColourCss(f[csHighlight]));
    if ((set(csVertPos) && f[csVertPos] == 0) || (set(csVertOffset) && f[csVertOffset] == 0))
        AddCssDeclaration(css, "vertical-align", "baseline");
    if (set(csSpacing))
        AddCssDeclaration(css, "letter-spacing", TwipsToCssPt(f[csSpacing]));
    if (!css.empty()) {
        open = "<span style=\"" + css + "\">";
        close = "</span>";
    }
    auto element = [&](std::string_view name) {
        open += "<" + std::string(name) + ">";
        close.insert(0, "</" + std::string(name) + ">");
    };
    if (set(csBold) && f[csBold] != 0)
        element("b");
    if (set(csItalic) && f[csItalic] != 0)
        element("i");
    if (set(csStrike) && f[csStrike] != 0)
        element("s");
    if (set(csDoubleStrike) && f[csDoubleStrike] != 0)
        element("s");
    if (set(csUnderline) && f[csUnderline] != 0)
        element("u");
    // The size is in half-points, so 0.4 * size is 80% of it in points: 24, which is 12pt, gives
    // 9.6pt. An unset size equals the base size, which the caller passes for this case.
    if (set(csVertPos) && (f[csVertPos] == 1 || f[csVertPos] == 2)) {
        const int32_t size = set(csSize) ? f[csSize] : baseSize;
        const std::string name = f[csVertPos] == 1 ? "sup" : "sub";
        open += "<" + name + "><span style=\"font-size:" + General(0.4 * size) + "pt;\">";
        close.insert(0, "</span></" + name + ">");
    }
    if (set(csVertOffset) && f[csVertOffset] != 0)
        element(f[csVertOffset] > 0 ? "sup" : "sub");
}

std::string HtmlBorderSideCss(const TBorderSide& side, std::string_view suffix)
{
    const std::string name = "border" + std::string(suffix);
    if (side.Style == kNoBorderStyle)
        return name + ":none;";
    std::string value = TwipsToCssPt(side.Width);
    const std::string_view keyword = BorderStyleKeyword(side.Style);
    if (!keyword.empty()) {
        value += " ";
        value += keyword;
    }
    // Outset and inset go without a colour, and a browser then derives their shades itself. For
    // the other styles an automatic or negative colour becomes 0, black.
    if (side.Style != 26 && side.Style != 27)
        value += " " + ColorToCss(side.Colour == kAutoColor || side.Colour < 0 ? 0 : side.Colour);
    return name + ":" + value + ";";
}

std::string HtmlBordersCss(
    const TBorderSide& left, const TBorderSide& right, const TBorderSide& top, const TBorderSide& bottom)
{
    if (SameSide(left, right) && SameSide(left, top) && SameSide(left, bottom))
        return HtmlBorderSideCss(left, "");
    return HtmlBorderSideCss(left, "-left") + HtmlBorderSideCss(right, "-right")
        + HtmlBorderSideCss(top, "-top") + HtmlBorderSideCss(bottom, "-bottom");
}

std::string HtmlPaddingCss(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    // CSS reads four padding values as top, right, bottom, left, which is not the order of the
    // parameters; a single value stands for all four.
    std::string css = "padding:" + TwipsToCssPt(top);
    if (!(left == right && left == top && left == bottom))
        css += " " + TwipsToCssPt(right) + " " + TwipsToCssPt(bottom) + " " + TwipsToCssPt(left);
    return css + ";";
}

void FlushHtmlRun(THtmlParState& p)
{
    // The format is taken from Cur at this moment, not when the text was added, so code that is
    // about to change Cur or to write a tag of its own must flush first.
    if (p.Run.empty())
        return;
    TCharFormat format = p.Cur;
    // The effects are turned into bold and colour before the comparison with the base format, so
    // that the replaced slots are compared too. Within a link, its colour and underline are
    // removed as well, because the "a" element already shows them.
    AdjustEffects(p, format);
    RemoveEqualCharProps(format, p.W->BaseChar);
    if (p.OpenLink) {
        if (format[csColor] == p.LinkColor)
            format[csColor] = kUnset32;
        if (format[csUnderline] == HyperlinkUnderline())
            format[csUnderline] = kUnset32;
    }
    // The floated span of a drop cap places the letter, so a raised or lowered position would
    // shift it again.
    if (p.InDropCap)
        format[csVertOffset] = kUnset32;
    std::string open, close;
    HtmlRunMarkup(format, p.W->BaseChar[csSize], open, close);
    p.W->Write(open);
    p.W->Write(p.Run);
    p.W->Write(close);
    p.Run.clear();
}

void ApplyFollowingFormatCodes(THtmlParState& p)
{
    // Looks ahead without moving NextItem, up to the first item that takes a position, and passes
    // over marks on the way. The paragraph loop later meets the same codes and sets the same
    // values again. Callers flush first, since Cur changes here.
    TContentReader reader(p.Content->data(), p.Content->size(), p.NextItem);
    TContentItem item;
    while (reader.Next(item) && item.IsCode && !IsCharacterCode(item.Entry.Code)) {
        const uint8_t code = item.Entry.Code;
        if (!IsAttributeCode(code))
            continue;
        const int32_t value = int32_t(item.Entry.Value);
        // An attribute code is also the index of its slot in the format.
        p.Cur[code] = code == csColor ? ResolveAutoTextColor(*p.W, value, p.Index) : value;
    }
}

namespace {

// Headers and footers have no place in Draft view: they keep their own spacing, automatic as none.
bool DraftLaysOut(const TDoc& doc, int32_t index)
{
    return doc.StoryOfPar(index) != stHeadersFooters;
}

// Where a paragraph stands in a list: written as an item (<li>) of a numbered (<ol>) or bulleted
// (<ul>) list of its level. Paragraphs with borders, shading or a rule, and those of tables, keep
// their own wrappers and are written as paragraphs.
struct THtmlListPlace {
    bool Item = false;
    uint32_t List = 0;
    int32_t Level = 0;
    bool Ordered = false;
};

THtmlListPlace ListPlaceOf(const TDoc& doc, const TPar& par, int32_t index)
{
    THtmlListPlace place;
    const TAutoList* list = ListOfHandle(par.Format.List());
    // A shading of 0 is black and counts as shading; an unset or negative one does not.
    if (!list || !par.HasListLabel() || doc.IsParInTable(index) || par.Format.Get(ppBorders) > 0
        || (!par.Format.IsUnset(ppShading) && par.Format.Get(ppShading) >= 0) || LeadingRule(par))
        return place;
    place.Item = true;
    place.List = uint32_t(par.Format.List());
    place.Level = std::clamp(par.Format.Get(ppListLevel), 0, kListLevelCount - 1);
    place.Ordered = !list->IsBulletLevel(place.Level);
    return place;
}

void CloseHtmlList(THtmlWriteState& w)
{
    // There must be an open list. `top` refers into the vector, so it may not be used after
    // pop_back.
    const THtmlWriteState::TOpenList& top = w.OpenLists.back();
    if (top.ItemOpen)
        w.WriteLine("</li>");
    w.WriteLine(top.Ordered ? "</ol>" : "</ul>");
    w.OpenLists.pop_back();
}

// Opens what the item needs: closes deeper lists and another list at its level, ends the
// item before it at its level, or opens a list of its level (inside the open item of a shallower one).
// The label stays the paragraph's own text, so the lists show no markers of their own and add no
// indent of their own.
void OpenHtmlListItem(THtmlWriteState& w, const THtmlListPlace& place)
{
    auto& open = w.OpenLists;
    // With levels 0, 1 and 2 open, an item of level 1 in the same list closes level 2; one of
    // level 1 in another list closes levels 2 and 1. What is left at the back is shallower or is
    // the list the item belongs to.
    while (!open.empty()
        && (open.back().Level > place.Level
            || (open.back().Level == place.Level
                && (open.back().Ordered != place.Ordered || open.back().List != place.List))))
        CloseHtmlList(w);
    if (!open.empty() && open.back().Level == place.Level) {
        if (open.back().ItemOpen)
            w.WriteLine("</li>");
        open.back().ItemOpen = false;
        return;
    }
    w.WriteLine(
        std::string(place.Ordered ? "<ol" : "<ul") + " style=\"list-style-type:none;margin:0;padding:0\">");
    open.push_back({ place.List, place.Level, place.Ordered, false });
}

// Whether the paragraph after this one goes on with the lists open (in the same story and range).
bool ListGoesOn(const THtmlWriteState& w, int32_t index)
{
    const TDoc& doc = w.Doc;
    const int32_t next = index + 1;
    const int story = doc.StoryOfPar(index);
    // In the main text the export may stop at LastMainPar, so the next paragraph can exist and
    // still not be written.
    if (next > doc.LastParOfStory(story) || (story == stMain && next > w.LastMainPar))
        return false;
    // An item of another list also keeps the lists open; OpenHtmlListItem then closes what does
    // not suit it.
    return ListPlaceOf(doc, *doc.Pars[size_t(next)], next).Item;
}

} // namespace

int32_t DraftSpaceBefore(const TDoc& doc, const TPar& par)
{
    const int32_t before = par.Format.Get(ppSpaceBefore);
    // A fixed distance is used as it stands and an unset one counts as 0. Automatic spacing is
    // worked out from the layout, except that a story's first paragraph gets 0.
    if (before != kAutoSpace)
        return before == kUnset32 ? 0 : before;
    const int32_t index = par.GetIndex();
    if (index == doc.FirstParOfStory(doc.StoryOfPar(index)) || !DraftLaysOut(doc, index))
        return 0;
    int32_t draftBefore = 0, draftAfter = 0;
    DraftSpacing(doc, index, draftBefore, draftAfter);
    return draftBefore;
}

int32_t DraftSpaceAfter(const TDoc& doc, const TPar& par)
{
    const int32_t index = par.GetIndex();
    if (!DraftLaysOut(doc, index)) {
        const int32_t after = par.Format.Get(ppSpaceAfter);
        return after == kUnset32 || after == kAutoSpace ? 0 : after;
    }
    return FlowSpaceAfter(doc, par, index, SpacingPlaceOf(doc, index));
}

void WriteHtmlParagraph(THtmlWriteState& w)
{
    TDoc& doc = w.Doc;
    // CurPar moves on at once, and the loop in WriteHtmlParagraphsUpTo relies on this to come to
    // an end.
    const int32_t index = w.CurPar++;
    TPar& par = *doc.Pars[size_t(index)];
    par.Analyze();
    THtmlParState p;
    p.W = &w;
    p.Par = &par;
    p.Index = index;
    p.Story = doc.StoryOfPar(index);
    p.LinkColor = ResolveAutoTextColor(w, HyperlinkColor(), index);

    // Border group and shading wrappers.
    const int32_t borders = par.Format.Get(ppBorders);
    int32_t groupFirst = index, groupLast = index;
    if (borders > 0) {
        GetBorderGroup(doc, index, groupFirst, groupLast);
        const TBorderSet& set = GetBorderSet(borders);
        // The group's first paragraph opens one frame for the whole group and its last one closes
        // it. In between, an empty "div" carries the dividing line as its top border.
        if (index == groupFirst) {
            w.WriteLine("<div style=\""
                + HtmlBordersCss(set.Sides[bsLeft], set.Sides[bsRight], set.Sides[bsTop], set.Sides[bsBottom])
                + HtmlPaddingCss(set.Sides[bsLeft].Spacing, set.Sides[bsRight].Spacing,
                    set.Sides[bsTop].Spacing, set.Sides[bsBottom].Spacing)
                + "\">");
        } else if (set.Sides[bsBetween].Style != kNoBorderStyle) {
            w.WriteLine("<div style=\"" + HtmlBorderSideCss(set.Sides[bsBetween], "-top")
                + "padding-bottom:" + TwipsToCssPt(set.Sides[bsBetween].Spacing) + "\"></div>");
        }
    }
    const int32_t shading = par.Format.Get(ppShading);
    const bool shaded = !par.Format.IsUnset(ppShading) && shading >= 0;
    if (shaded)
        w.WriteLine("<div style=\"background:" + ColorToCss(shading) + "\">");

    const THtmlListPlace listPlace = ListPlaceOf(doc, par, index);
    if (listPlace.Item)
        OpenHtmlListItem(w, listPlace);
    else
        while (!w.OpenLists.empty())
            CloseHtmlList(w);

    const int32_t before = DraftSpaceBefore(doc, par);
    const int32_t after = DraftSpaceAfter(doc, par);
    const TShape* rule = LeadingRule(par);
    if (rule) {
        WriteRule(w, *rule, before, after);
    } else {
        // The spacings as laid out replace the stored ones in a copy, so an automatic distance is
        // a number before it is compared with the base format.
        TParFormat format = par.Format;
        format.Set(ppSpaceBefore, before);
        format.Set(ppSpaceAfter, after);
        RemoveEqualParProps(format, w.BasePar);
        const std::string css = HtmlParFormatCss(format);
        const std::string element = listPlace.Item ? "li" : "p";
        w.Write("<" + element + (css.empty() ? std::string() : " style=\"" + css + "\"") + ">");

        // Floating pictures anchored here come first.
        for (THandle handle : par.Extras().ShapeAnchors)
            if (TShape* shape = ShapeOfHandle(handle))
                WriteHtmlPicture(p, *shape, false);

        // p.Content points to this vector, which has to live until the last look-ahead. The call
        // also sets LabelLength, which tabs and pictures use.
        const std::vector<uint8_t> content = ContentWithLabel(par, p.LabelLength);
        p.Content = &content;
        const TField* dropCap = DropCapOf(par);
        if (dropCap) {
            const auto* settings = dynamic_cast<const TDropCapSettings*>(dropCap->OwnedData.get());
            w.Write("<span style=\"float:left;margin-right:"
                + TwipsToCssPt(settings ? settings->Distance() : 0) + "\">");
            p.InDropCap = true;
        }

        p.Cur = DefaultCharFormat();
        p.Cur[csColor] = ResolveAutoTextColor(w, p.Cur[csColor], index);
        const bool empty = p.LabelLength == 0 && par.CharCount <= 1;
        std::u16string stretch;
        bool lineStart = true;
        TContentReader reader(content.data(), content.size());
        TContentItem item;
        while (reader.Next(item)) {
            // Set before the item is handled, because NextChar and ApplyFollowingFormatCodes start
            // reading here.
            p.NextItem = item.Offset + item.Size();
            if (!item.IsCode) {
                stretch += item.Unit;
                ++p.Offset;
                continue;
            }
            // Text gathered up to this code is written first, with the format in force before it.
            WriteStretch(p, stretch, lineStart);
            const uint8_t code = item.Entry.Code;
            const uint32_t value = item.Entry.Value;
            if (IsAttributeCode(code)) {
                FlushHtmlRun(p);
                p.Cur[code]
                    = code == csColor ? ResolveAutoTextColor(w, int32_t(value), index) : int32_t(value);
            } else if (code == pcSpecialChar) {
                // Skipped characters still count in Offset, or later tabs would be looked up at
                // the wrong position.
                if (!p.SkippedMark)
                    WriteSpecial(p, value);
                lineStart = IsLineEndChar(char16_t(value & 0xFF));
                ++p.Offset;
            } else if (code == pcShape) {
                if (!p.SkippedMark)
                    if (TShape* shape = ShapeOfHandle(value); shape && shape != rule)
                        WriteHtmlPicture(p, *shape, p.Offset < p.LabelLength);
                lineStart = false;
                ++p.Offset;
            } else if (IsCharacterCode(code)) {
                lineStart = true;
                ++p.Offset;
            } else if (IsMarkerCode(code)) {
                FlushHtmlRun(p);
                // The format codes behind the mark are taken in early, so that a link compares the
                // format of its own text with the look of a link.
                ApplyFollowingFormatCodes(p);
                TField* mark = MarkOfHandle(value);
                if (!mark)
                    continue;
                if (code == pcMarkEnd && mark->Kind == mkDropCap && p.InDropCap) {
                    w.Write("</span>");
                    p.InDropCap = false;
                } else {
                    HandleHtmlMark(p, code, *mark);
                }
            }
        }
        // Text after the last code is still in `stretch` and must pass through Run before the link
        // and the span are closed.
        WriteStretch(p, stretch, lineStart);
        FlushHtmlRun(p);
        // A link that runs on past the paragraph ends here, as the next paragraph starts with a
        // new state.
        if (p.OpenLink) {
            w.Write("</a>");
            p.OpenLink = nullptr;
        }
        if (p.InDropCap)
            w.Write("</span>");
        if (empty)
            WriteEmptyParagraph(p);
        // The item stays open so that a deeper list can go inside it; OpenHtmlListItem or
        // CloseHtmlList writes its end.
        if (listPlace.Item)
            w.OpenLists.back().ItemOpen = true;
        else
            w.WriteLine("</p>");
    }
    // An item ends with the next one; the lists end with the last item.
    if (listPlace.Item && !ListGoesOn(w, index)) {
        // Waiting for the next paragraph would be too late if that one has a border or shading,
        // whose "div" would then open inside the list.
        while (!w.OpenLists.empty())
            CloseHtmlList(w);
    }
    // The wrappers close in the reverse of their opening order, shading before border.
    if (shaded)
        w.WriteLine("</div>");
    if (borders > 0 && index == groupLast)
        w.WriteLine("</div>");
    w.Out.EmitProgressStep();
}

void WriteHtmlParagraphsUpTo(THtmlWriteState& w, int32_t last)
{
    // `last` is included and may lie beyond the document's end; a range already written adds
    // nothing.
    while (w.CurPar <= last && w.CurPar < w.Doc.ParCount())
        WriteHtmlParagraph(w);
}

} // namespace vel
