// Page structure of an OpenDocument package: master pages with their page layouts fill sections,
// with their headers and footers (an absent one after a section that had one becomes an empty one,
// so the earlier one does not continue) and their columns.
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/odt/OdtNames.h"
#include "formats/import/odt/OdtReader.h"
#include "formats/import/odt/OdtReaderCore.h"
#include "platform/Rounding.h"

#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kMaxTwips = 31680;

int32_t LengthAttr(const TXML* node, std::string_view name, int32_t unchanged)
{
    std::u16string_view value;
    return node->FindAttr(name, value) ? OdtLength(value) : unchanged;
}

} // namespace

void TOdtReader::ReadColumns(const TXML* properties, TSection& section)
{
    const TXML* columns = properties->FindChild("style:columns");
    std::u16string_view countText;
    if (!columns->FindAttr("fo:column-count", countText))
        return;
    TSectionFormat& format = section.SectionFormat;
    // A section holds at most kMaxColumns columns; a larger count is limited to it.
    const int32_t count = std::clamp(OdtAttrInt(columns, "fo:column-count", 1), 1, kMaxColumns);
    const int32_t gap = std::clamp(LengthAttr(columns, "fo:column-gap", 0), 0, kMaxTwips);
    format.ColumnCount = count;
    format.Spacing = gap;
    format.EvenlySpaced = 0;
    format.LineBetween = 0;
    int32_t relative[kMaxColumns] {};
    int32_t spaceAfter[kMaxColumns] {};
    int32_t read = 0;
    for (const TXML* child : columns->Children()) {
        if (child->name == "style:column-sep") {
            format.LineBetween = OdtAttrIs(child, "style:style", "none") ? 0 : 1;
            continue;
        }
        if (child->name != "style:column" || read >= count)
            continue;
        relative[read] = std::clamp(OdtAttrInt(child, "style:rel-width", 0), 0, 1 << 20);
        spaceAfter[read] = std::clamp(LengthAttr(child, "fo:end-indent", gap), 0, kMaxTwips);
        if (read > 0)
            spaceAfter[read - 1]
                = std::clamp(spaceAfter[read - 1] + LengthAttr(child, "fo:start-indent", 0), 0, kMaxTwips);
        ++read;
    }
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += relative[i];
    if (count == 1 || sum == 0 || sum > INT32_MAX) {
        // Without relative widths the columns share the width equally.
        format.EvenlySpaced = 1;
        return;
    }
    const TPageParams& page = section.PageSetup;
    const int32_t width = std::max(page.PageWidth - page.LeftMargin - page.RightMargin, 0);
    for (int32_t i = count - 1; i >= 0; --i) {
        int32_t columnWidth = MulDiv(relative[i], width, int32_t(sum));
        if (i < count - 1)
            columnWidth -= spaceAfter[i] / 2;
        if (i > 0)
            columnWidth -= spaceAfter[i - 1] / 2;
        format.Columns[i].Width = std::max(columnWidth, 0);
        format.Columns[i].SpaceAfter = spaceAfter[i];
    }
}

void TOdtReader::ReadHeaderFooter(const TXML* node, int slot, TSection& section, const TSection* previous)
{
    TField*& target = HeaderFooterSlot(section, slot);
    target = nullptr;
    const bool shown = node->Exists() && !OdtAttrIs(node, "style:display", "false");
    if (!shown) {
        // An empty one ends the header or footer of the section before.
        if (!previous || !HeaderFooterSlot(const_cast<TSection&>(*previous), slot) || !MayAddMark())
            return;
        auto par = doc_.NewPar();
        par->Format = state_.DefaultPar;
        TField* mark = doc_.AddMark(NewMark(uint8_t(mkHeaderFooter)));
        par->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
        par->AppendCode(pcSpecialChar, scParEnd);
        par->AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
        state_.StoryPars[size_t(stHeadersFooters)].push_back(std::move(par));
        target = mark;
        return;
    }
    if (!MayAddMark())
        return;
    std::unique_ptr<TField> mark = NewMark(uint8_t(mkHeaderFooter));
    std::vector<std::unique_ptr<TPar>> pars;
    ReadStory(node, osHeadersFooters, pars, mark.get(), nullptr);
    if (pars.empty())
        return;
    TPar& last = *pars.back();
    TField* added = doc_.AddMark(std::move(mark));
    last.AppendCode(pcMarkEnd, uint32_t(added->Handle()));
    target = added;
    auto& story = state_.StoryPars[size_t(stHeadersFooters)];
    for (auto& par : pars)
        story.push_back(std::move(par));
}

void TOdtReader::ReadMasterPage(const std::u16string& name, TSection& section)
{
    const TSection* previous = nullptr;
    const auto at = std::find_if(
        doc_.Sections.begin(), doc_.Sections.end(), [&](const auto& s) { return s.get() == &section; });
    if (at != doc_.Sections.begin()) {
        if (at != doc_.Sections.end() && at + 1 == doc_.Sections.end())
            previous = (at - 1)->get();
        else
            previous = doc_.Sections.back().get();
    }
    const TXML* master = StyleElement(styles_->FindChild("office:master-styles"), "style:master-page", name);
    if (!Visit())
        return;
    if (!doc_.Flag(TModeFlag::PasteIntoOtherStory)) {
        ReadHeaderFooter(master->FindChild("style:header"), 1, section, previous);
        ReadHeaderFooter(master->FindChild("style:header-left"), 0, section, previous);
        ReadHeaderFooter(master->FindChild("style:footer"), 3, section, previous);
        ReadHeaderFooter(master->FindChild("style:footer-left"), 2, section, previous);
        if (&section == doc_.Sections.front().get() && (section.EvenHeader || section.EvenFooter))
            section.PageSetup.FacingPages = 1;
    }
    std::u16string layoutName;
    if (!master->GetAttrW("style:page-layout-name", layoutName))
        return;
    const TXML* layout = AutomaticStyleElement(styles_, "style:page-layout", layoutName);
    const TXML* props = layout->FindChild("style:page-layout-properties");
    TPageParams& page = section.PageSetup;
    page.PageWidth
        = std::clamp(LengthAttr(props, "fo:page-width", page.PageWidth), kMinPageSide, kMaxPageSide);
    page.PageHeight
        = std::clamp(LengthAttr(props, "fo:page-height", page.PageHeight), kMinPageSide, kMaxPageSide);
    page.LeftMargin = std::clamp(LengthAttr(props, "fo:margin-left", page.LeftMargin), 0, kMaxTwips);
    page.RightMargin = std::clamp(LengthAttr(props, "fo:margin-right", page.RightMargin), 0, kMaxTwips);
    page.TopMargin = std::clamp(LengthAttr(props, "fo:margin-top", page.TopMargin), 0, kMaxTwips);
    page.BottomMargin = std::clamp(LengthAttr(props, "fo:margin-bottom", page.BottomMargin), 0, kMaxTwips);
    std::u16string_view orientation;
    if (props->FindAttr("style:print-orientation", orientation))
        page.PageFlag = uint8_t(
            (page.PageFlag & ~1u) | (OdtAttrIs(props, "style:print-orientation", "portrait") ? 0u : 1u));
    std::u16string_view numbers;
    if (props->FindAttr("style:num-format", numbers)) {
        section.PageNumberFormat = OdtPageNumberFormat(numbers);
        if (previous && previous->PageNumberFormat != section.PageNumberFormat)
            section.SetPageNumberStart(1);
    }
    ReadColumns(props, section);

    const TXML* header = layout->FindChild("style:header-style")->FindChild("style:header-footer-properties");
    std::u16string_view value;
    if (header->FindAttr("fo:margin-bottom", value)) {
        const int32_t grow = std::max(OdtLength(value), LengthAttr(header, "fo:min-height", 0));
        page.HeaderDistance = page.TopMargin;
        page.TopMargin = std::clamp(page.TopMargin + std::max(grow, 0), 0, kMaxTwips);
    }
    const TXML* footer = layout->FindChild("style:footer-style")->FindChild("style:header-footer-properties");
    if (footer->FindAttr("fo:margin-top", value)) {
        const int32_t grow = std::max(OdtLength(value), LengthAttr(footer, "fo:min-height", 0));
        page.FooterDistance = page.BottomMargin;
        page.BottomMargin = std::clamp(page.BottomMargin + std::max(grow, 0), 0, kMaxTwips);
    }
}

bool TOdtReader::BreakSectionBefore(TPar& par, uint8_t breakKind)
{
    auto next = std::make_unique<TSection>(&doc_);
    next->SetDefaults();
    next->SectionFormat.BreakKind = breakKind;
    return EndParWithSection(par, std::move(next));
}

} // namespace vel
