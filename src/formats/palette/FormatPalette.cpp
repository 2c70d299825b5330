/*
 * Holds named formats as the styles of a hidden document and draws samples of them by laying text
 * out in that same document. FormatPalette makes the one instance on first use, from stored RTF or
 * the built-in text. Loading swaps in a whole new document, then numbers its styles and prepares a
 * page for samples. Measuring and drawing both go through LayOutEntry, which rewrites the
 * document's first paragraph, and SaveToRtf empties that paragraph before writing. Add, Delete and
 * Move renumber the items and mark the palette changed, which is what SaveToSettings goes by.
 */
#include "formats/palette/FormatPalette.h"

#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/interfaces/ImportServices.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/Zoom.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/pages/PageParams.h"
#include "document/pages/Section.h"
#include "document/paint/decorations/PaintOutput.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/view/PaintState.h"
#include "document/styles/StyleList.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "platform/TextConv.h"
#include "platform/graphics/Canvas.h"
#include "services/Engine.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/SettingsStorage.h"
#include "velres/DocTemplates.h"

#include <algorithm>
#include <span>

namespace vel {

namespace {

constexpr const char* kPaletteKey = "FormatPalette";

std::unique_ptr<TFormatPalette>& PaletteHolder()
{
    static std::unique_ptr<TFormatPalette> palette;
    return palette;
}

void FreePaletteAtTeardown()
{
    PaletteHolder().reset();
}

// Only RTF with at least one item is a palette: other text would load as a document's text, and
// a style sheet without items is what a damaged or cut-short value leaves.
bool LoadRtfInto(TDoc& doc, std::string_view rtf)
{
    if (!rtf.starts_with("{\\rtf"))
        return false;
    const TMemory block(std::span(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    TDocOpeningOptions opening;
    opening.Source = 1;
    opening.Format = dfRtf;
    opening.Block = &block;
    return LoadDocument(doc, opening) && doc.Styles && doc.Styles->Count() > 1;
}

// The palette as the settings file read at start-up holds it.
std::string StoredPaletteText()
{
    TSettingsStorage& store = SettingsStorage();
    store.OpenSection("General");
    return store.ReadStr(kPaletteKey);
}

std::u16string ItemName(int n)
{
    return Utf8ToUtf16("Format " + std::to_string(n));
}

// The sample's size and the sizes it is kept within, in half-points.
constexpr int32_t kSampleSize = 22;
constexpr int32_t kMinSampleSize = 8;
constexpr int32_t kMaxSampleSize = 28;
// The sample's text starts this far right of the item's edge.
constexpr int32_t kSampleIndent = 10;
constexpr TColor kBrushFrameColor = 0x0000FF; // red
constexpr TColor kSelectedFrameColor = 0xFF0000; // blue

// `part` 256ths of the way from one colour to the other, channel by channel.
TColor MixColors(TColor from, TColor to, int32_t part)
{
    TColor mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        // The difference is taken signed, as a channel may go down: from 255 to 0 with a part of
        // 48 gives 255 - 47 = 208. Part 0 answers the first colour and 256 the second exactly.
        const int32_t a = int32_t((from >> shift) & 0xFF), b = int32_t((to >> shift) & 0xFF);
        mixed |= TColor(a + (b - a) * part / 256) << shift;
    }
    return mixed;
}

void Frame(TCanvas& canvas, const TRect& rect, int32_t inset, TColor colour)
{
    canvas.FrameRect(rect.Inflate(-inset, -inset), TBrush::Solid(colour));
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::DocumentEngine, "format palette", nullptr, FreePaletteAtTeardown);

TFormatPalette::TFormatPalette()
    : doc_(NewDocWithoutForm())
{
}

TFormatPalette::~TFormatPalette() = default;

TStyleList& TFormatPalette::Styles()
{
    return *doc_->Styles;
}

int32_t TFormatPalette::Count() const
{
    return doc_->Styles ? std::max(0, doc_->Styles->Count() - 1) : 0;
}

// The range check also keeps style 0 out of reach, so Delete, Move and Rename, which go through
// here, cannot touch it.
TStyle* TFormatPalette::Item(int32_t index)
{
    return index >= 1 && index <= Count() ? doc_->Styles->At(index) : nullptr;
}

// The text goes into a separate document, so the current one is replaced only once the outcome is
// known. Replacing it frees the old document, and style pointers got from Item before the call
// must not be used afterwards. The modified flag is left as it was.
bool TFormatPalette::LoadFromRtf(std::string_view rtf)
{
    auto doc = NewDocWithoutForm();
    const bool loaded = LoadRtfInto(*doc, rtf);
    doc_ = loaded ? std::move(doc) : NewDocWithoutForm();
    doc_->Zoom = 100;
    edited_ = 0;
    Renumber();
    SetUpLayout();
    return loaded;
}

void TFormatPalette::LoadDefault()
{
    LoadFromRtf(res::kFormatPaletteTemplateRtf);
    modified_ = false;
    default_ = true;
}

std::string TFormatPalette::SaveToRtf()
{
    ClearSample();
    TMemory out;
    TDocSavingOptions options;
    options.Destination = 1;
    options.Flags = sfCopy;
    options.Range = MainTextRange(*doc_);
    options.Format = dfRtf;
    options.Output = &out;
    TSaveSettings settings;
    settings.CompactRtf = true;
    if (SaveDocument(*doc_, options, settings) != srOk)
        return {};
    std::string text(reinterpret_cast<const char*>(out.Data()), out.Size());
    // The setting holds one line.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

void TFormatPalette::SaveToSettings(TSettingsStorage& store)
{
    if (!modified_)
        return;
    const std::string rtf = SaveToRtf();
    // Empty text means the save failed, and it is not written over the setting. No section is
    // opened here, so the caller has to choose it.
    if (!rtf.empty())
        store.WriteString(kPaletteKey, rtf);
}

int32_t TFormatPalette::Add(const TCharFormat* format)
{
    TStyleList& styles = Styles();
    std::unique_ptr<TStyle> style = styles.NewStyle();
    ClearCharFormat(style->CharFormat);
    ClearParFormat(style->ParFormat);
    if (format)
        OverlayCharFormat(style->CharFormat, *format);
    int n = 1;
    // With "Format 1" and "Format 3" present this stops at 2, reusing the gap.
    while (styles.FindByName(ItemName(n)) >= 0)
        ++n;
    style->Name = ItemName(n);
    style->DisplayName = style->Name;
    styles.Append(std::move(style));
    Renumber();
    SetModified();
    return Count();
}

void TFormatPalette::Delete(int32_t index)
{
    if (!Item(index))
        return;
    Styles().DeleteStyle(index);
    Renumber();
    SetModified();
}

bool TFormatPalette::Move(int32_t index, int step)
{
    const int32_t other = index + step;
    TStyle* a = Item(index);
    TStyle* b = Item(other);
    if (!a || !b)
        return false;
    // The contents change places, not the style objects: a TStyle pointer held elsewhere stays
    // with its position and shows the other format afterwards. Renumber then restores the slots
    // that depend on position.
    std::unique_ptr<TStyle> held = Styles().NewStyle(a);
    a->Assign(*b);
    b->Assign(*held);
    Renumber();
    SetModified();
    return true;
}

std::string TFormatPalette::CheckName(int32_t index, std::u16string_view name) const
{
    if (name.empty())
        return "The value cannot be blank.";
    if (name.size() > kMaxPaletteNameLength)
        return "Format name cannot be longer than " + std::to_string(kMaxPaletteNameLength) + " characters.";
    for (int32_t i = 1; i <= Count(); ++i) {
        if (i == index)
            continue;
        const TStyle& other = (*doc_->Styles)[i];
        // Each style is tried in a list of its own, so the match follows the style list's own
        // naming rules and a hit is at index 0. Item `index` was skipped, so it may keep its
        // present name.
        TStyleList probe;
        probe.AddStyle(&other);
        if (probe.FindByName(name) == 0)
            return "The Format Palette already includes a format with the \"" + Utf16ToUtf8(name)
                + "\" name.\rPlease choose another name.";
    }
    return {};
}

// Takes the name as given; blank, overlong and duplicate names are turned down in CheckName, so
// call that first.
void TFormatPalette::Rename(int32_t index, std::u16string_view name)
{
    if (TStyle* style = Item(index)) {
        style->Name = std::u16string(name);
        style->DisplayName = style->Name;
        SetModified();
    }
}

int32_t TFormatPalette::FindByHotKey(uint32_t key) const
{
    // Zero stands for no key, and searching for it would find items without one.
    if (key == 0)
        return -1;
    for (int32_t i = 1; i <= Count(); ++i)
        if ((*doc_->Styles)[i].HotKey == key)
            return i;
    return -1;
}

bool TFormatPalette::IsBrushFormat(int32_t index, const TCharFormat& charFormat, const TParFormat& parFormat)
{
    const TStyle* style = Item(index);
    if (!style || !(style->CharFormat == charFormat))
        return false;
    // Compared on copies, with style and list unset on both sides: Renumber writes each item's own
    // number into its style slot, which would otherwise decide the comparison.
    TParFormat own = style->ParFormat;
    TParFormat other = parFormat;
    for (TParFormat* record : { &own, &other }) {
        record->Set(ppStyle, kUnset32);
        record->Set(ppList, kUnset32);
    }
    return own == other;
}

// Runs at the end of each load, since the page settings belong to the document; a newly
// constructed palette has not had it yet. With zero margins the text width equals the page width.
void TFormatPalette::SetUpLayout()
{
    TDoc& doc = *doc_;
    for (auto& section : doc.Sections) {
        TPageParams& page = section->PageSetup;
        page.PageWidth = kMaxPageSide;
        page.PageHeight = 2 * kMinPageSide;
        page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 0;
        page.HeaderDistance = page.FooterDistance = 0;
        page.MirrorMargins = 0;
        page.TextWidth = kMaxPageSide;
    }
    if (doc.ViewMode != TViewMode::PrintLayout)
        SetViewMode(doc, TViewMode::PrintLayout);
    doc.ZoomMode = zmPercent;
    doc.PushFlagSet(TModeFlag::NoRepaintAfterZoom);
    SetZoom(doc, 100, nullptr);
    doc.PopFlag();
    DropAllLines(doc);
    ResetPageLayout(doc);
}

// The returned line belongs to the document's first paragraph and lasts only until the next layout
// or ClearSample, both of which drop all lines. Null means no such item or no line.
TLine* TFormatPalette::LayOutEntry(int32_t index, std::u16string_view hotKeyText)
{
    const TStyle* style = Item(index);
    TPar* par = doc_->ParAt(0);
    if (!style || !par || doc_->Sections.empty())
        return nullptr;
    std::u16string text = style->Name;
    if (!hotKeyText.empty()) {
        text += u" (";
        text += hotKeyText;
        text += u")";
    }
    for (char16_t& c : text)
        if (c < 32)
            c = u' ';

    TCharFormat own = style->CharFormat;
    // A character style is a style of the palette document, not a look.
    own[csCharStyle] = kUnset32;
    // Without a font manager the font cannot be checked, so it is dropped as well.
    if (own[csFont] != kUnset32)
        if (TFontManager* fonts = FontManager(); !fonts || fonts->IsSymbolFont(own.Font()))
            own[csFont] = kUnset32;
    TCharFormat format;
    GetDefaultCharFormatWithFont(format);
    // Set before the overlay, so it applies just to items that leave the size unset. The clamp
    // comes last: 72 half-points become 28, an unset size stays 22.
    format[csSize] = kSampleSize;
    OverlayCharFormat(format, own);
    format[csSize] = std::clamp(format[csSize], kMinSampleSize, kMaxSampleSize);

    TParFormat parFormat = DefaultParFormat();
    // Of the item's paragraph format just borders and shading are taken over, so its indents and
    // spacing do not shift the sample. Borders count from 1, shading from 0.
    if (const int32_t borders = style->ParFormat.Get(ppBorders); borders > 0 && borders != kUnset32)
        parFormat.Set(ppBorders, borders);
    if (const int32_t shading = style->ParFormat.Get(ppShading); shading >= 0)
        parFormat.Set(ppShading, shading);

    // The codes go before the text they format, and the paragraph end closes the content before
    // the characters are counted. The old lines are dropped last, when content and format are both
    // final.
    par->Content.Clear();
    AppendCharFormatCodes(par->Content, format, &DefaultCharFormat());
    AppendContentText(par->Content, text);
    par->AppendCode(pcSpecialChar, scParEnd);
    par->RecountChars();
    par->ContentChanged();
    par->Format = parFormat;
    DropAllLines(*doc_);
    ResetPageLayout(*doc_);
    Paginate(*doc_, 0, 0);
    return par->Lines.empty() ? nullptr : par->Lines.front();
}

void TFormatPalette::ClearSample()
{
    TPar* par = doc_->ParAt(0);
    if (!par)
        return;
    par->Content.Clear();
    par->AppendCode(pcSpecialChar, scParEnd);
    par->RecountChars();
    par->ContentChanged();
    par->Format = DefaultParFormat();
    DropAllLines(*doc_);
    ResetPageLayout(*doc_);
}

int32_t TFormatPalette::MeasureEntry(int32_t index, std::u16string_view hotKeyText)
{
    const TLine* line = LayOutEntry(index, hotKeyText);
    if (!line)
        return 0;
    // Runs from the start of the first character to the start of the last, so the paragraph end
    // adds no width. Text 120 pixels wide needs 130 with the indent.
    return LineCharPixelX(*line, line->CharCount - 1) - LineCharPixelX(*line, 0) + kSampleIndent;
}

void TFormatPalette::DrawEntry(
    int32_t index, TCanvas& canvas, const TRect& rect, const TPaletteEntryLook& look)
{
    TDoc& doc = *doc_;
    const TColor ground = PageGroundColor(doc);
    canvas.FillRect(rect.Inflate(-2, -2), ground);
    if (TLine* line = LayOutEntry(index, look.HotKeyText)) {
        canvas.Save();
        // The clip stays inside the three nested red frames, so text that is too long or too tall
        // does not run into them.
        canvas.IntersectClipRect(rect.Inflate(-3, -3));
        // Painted as on paper: no formatting marks, spelling marks or dimming in a sample.
        doc.PushFlagSet(TModeFlag::RenderingForOutput);
        DocPaintState(doc).HasUpdateRegion = false;
        // A line taller than the rectangle gets a negative offset and is cut evenly: 30 pixels in
        // 24 starts 3 above the top.
        PaintLine(*line, canvas, rect.left + kSampleIndent,
            rect.top + (rect.Height() - LinePixelHeight(*line)) / 2, ppAllPasses);
        doc.PopFlag();
        canvas.Restore();
    }
    Frame(canvas, rect, 1, MixColors(ground, PaletteColor(0), 48));
    if (look.Selected)
        Frame(canvas, rect, look.Inset, kSelectedFrameColor);
    else
        Frame(canvas, rect, 0, ground);
    // The brush's item and the edited item: one thick frame, over the others.
    if (look.BrushFormat || (index == edited_ && edited_ > 0))
        for (int32_t inset = 0; inset < 3; ++inset)
            Frame(canvas, rect, inset, kBrushFrameColor);
}

void TFormatPalette::Renumber()
{
    if (!doc_->Styles)
        return;
    TStyleList& styles = *doc_->Styles;
    for (int32_t i = 1; i < styles.Count(); ++i) {
        TStyle& style = styles[i];
        style.NextStyle = i;
        // A base must come earlier in the list. One that lies at or after the item is dropped,
        // which also rules out an item based on itself or a loop: item 2 based on 3 loses its
        // base.
        if (style.BasedOn >= i)
            style.BasedOn = -1;
        style.ParFormat.Set(ppStyle, i);
    }
}

TFormatPalette& FormatPalette()
{
    std::unique_ptr<TFormatPalette>& holder = PaletteHolder();
    if (holder)
        return *holder;
    holder = std::make_unique<TFormatPalette>();
    const std::string saved = StoredPaletteText();
    // A palette read from the settings stays marked changed, so the next save writes it again.
    if (saved.empty() || !holder->LoadFromRtf(saved))
        holder->LoadDefault();
    return *holder;
}

bool FormatPaletteExists()
{
    return PaletteHolder() != nullptr;
}

void FreeFormatPalette()
{
    PaletteHolder().reset();
}

TPaletteEditScope::TPaletteEditScope(int32_t index)
    : palette_(&FormatPalette())
{
    FormatPalette().BeginEdit(index);
}

TPaletteEditScope::~TPaletteEditScope()
{
    // Existence is tested first because FormatPalette would otherwise build a new palette here.
    // EndEdit sets the mark to 0 rather than to an earlier item, so scopes do not nest.
    if (FormatPaletteExists() && &FormatPalette() == palette_)
        FormatPalette().EndEdit();
}

void SaveFormatPaletteSettings(TSettingsStorage& store)
{
    // Testing first keeps a settings save from building the palette just to write it.
    if (FormatPaletteExists()) {
        FormatPalette().SaveToSettings(store);
        return;
    }
    const std::string saved = StoredPaletteText();
    if (!saved.empty())
        store.WriteString(kPaletteKey, saved);
}

} // namespace vel
