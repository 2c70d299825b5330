#include "commands/handlers/IndexPreviewDoc.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/pageview/PageView.h"
#include "document/model/Par.h"
#include "document/pages/PageParams.h"
#include "document/pages/Section.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/marks/MarkList.h"
#include "editing/references/Index.h"
#include "editing/typing/TypingCommands.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Memory.h"
#include "velres/DocTemplates.h"

#include <algorithm>
#include <span>

namespace vel {

namespace {

// The sample page: as tall as a page may be, narrow margins and none at the top, so the index starts
// at the picture's top.
constexpr int32_t kPreviewPageHeight = 31680;
constexpr int32_t kPreviewMargin = 144;
constexpr int32_t kPreviewColumnGap = 144;

bool LoadSample(TDoc& doc)
{
    const std::string_view rtf = res::kIndexPreviewTemplateRtf;
    const TMemory block(std::span(reinterpret_cast<const uint8_t*>(rtf.data()), rtf.size()));
    TDocOpeningOptions opening;
    opening.Source = 1;
    opening.Format = dfRtf;
    opening.Block = &block;
    return LoadDocument(doc, opening);
}

TField* IndexField(TDoc& doc)
{
    for (TField* mark : MarkList(doc))
        if (mark->Kind == mkField && mark->FieldType == ftIndex)
            return mark;
    return nullptr;
}

} // namespace

std::unique_ptr<TDoc> MakeIndexPreviewDoc(TDoc* target, const std::u16string& instruction, int32_t widthTwips)
{
    auto doc = NewDocWithForm();
    if (!LoadSample(*doc) || doc->ParCount() == 0)
        return nullptr;
    TPageParams page = doc->Sections.empty() ? TPageParams {} : doc->Sections.front()->PageSetup;
    page.PageWidth = std::clamp(widthTwips, kMinPageSide, kMaxPageSide);
    page.PageHeight = std::min(kPreviewPageHeight, kMaxPageSide);
    page.LeftMargin = page.RightMargin = page.BottomMargin = kPreviewMargin;
    page.TopMargin = 0;
    page.HeaderDistance = page.FooterDistance = 0;
    page.MirrorMargins = 0;
    page.TextWidth = page.PageWidth - 2 * kPreviewMargin;
    ExecuteCommand<dcChangePageSettings>(*doc, { .Settings = &page });

    // The index goes at the start of the last paragraph; the sample text before it then goes, so the
    // index stands at the top of the page with the page numbers it was built with.
    doc->Caret = { doc->LastParOfStory(0), 0, 0, 0 };
    std::u16string shown = instruction;
    ExecuteCommand<dcGenerateIndex>(*doc, { .Instruction = &shown });
    TField* index = IndexField(*doc);
    if (!index)
        return nullptr;
    const TTextPos start { 0, 0, 0, 0 };
    const TTextPos end = MarkRange(*doc, *index).Start;
    if (ComparePositions(start, end) < 0)
        ExecuteCommand<dcDeleteText>(*doc, { .Start = &start, .End = &end });

    // The index's columns: equal widths, a narrow gap and the line the target's section draws.
    bool lineBetween = false;
    if (target)
        if (TSection* own = SectionOfPar(*target, target->Caret.Par))
            lineBetween = own->SectionFormat.LineBetween != 0;
    for (const auto& section : doc->Sections)
        if (section->SectionFormat.ColumnCount > 1) {
            section->SectionFormat.EvenlySpaced = 1;
            section->SectionFormat.Spacing = kPreviewColumnGap;
            section->SectionFormat.LineBetween = lineBetween ? 1 : 0;
        }
    ResetPageLayout(*doc);

    return doc;
}

} // namespace vel
