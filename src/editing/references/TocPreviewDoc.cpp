// The Table Of Contents dialog's sample document: sample headings in the target's styles and, above
// them, the table the dialog's options build, made by the same command that builds a user's table.
#include "editing/references/TableOfContents.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/pageview/PageView.h"
#include "document/model/Par.h"
#include "document/pages/PageParams.h"
#include "document/pages/Section.h"
#include "document/styles/BuiltInStyleNames.h"
#include "document/styles/StyleList.h"
#include "document/styles/StyleManager.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/formatting/PreviewDocs.h"
#include "editing/marks/MarkList.h"

#include <algorithm>

namespace vel {

namespace {

// The sample page is tall enough for nine levels with a title and their nine sample headings.
constexpr int32_t kPreviewPageHeight = 15840;

// One sample line: its text and the style it is shown in.
struct TSampleLine {
    std::u16string Text;
    int32_t Style = 0;
};

// The styles of the target, without the lists they may number with (the sample has no lists).
void CopyStyles(TDoc& sample, const TStyleList& styles)
{
    sample.Styles->Assign(styles);
    for (int32_t i = 0; i < sample.Styles->Count(); ++i) {
        TParFormat& format = (*sample.Styles)[i].ParFormat;
        format.Set(ppList, kUnset32);
        format.Set(ppListLevel, kUnset32);
    }
}

std::vector<TSampleLine> SampleLines(TDoc& sample, const TTOC_Options& options)
{
    std::vector<TSampleLine> lines;
    TStyleList& styles = *sample.Styles;
    std::vector<int32_t> levels;
    if (!options.Styles.empty() && styles.ParseTocStyles(options.Styles, levels)) {
        const std::vector<int32_t> order = TocEntryStyles(styles);
        for (int32_t level = 1; level <= 9; ++level) {
            TSampleLine line { {}, -1 };
            for (const int32_t i : order)
                if (levels[size_t(i)] == level) {
                    if (line.Style < 0)
                        line.Style = i;
                    else
                        line.Text += u", ";
                    line.Text += styles[i].DisplayName;
                }
            if (line.Style >= 0)
                lines.push_back(std::move(line));
        }
        return lines;
    }
    // Outline levels: the headings of the default sheet, brought in where the target lacks them.
    const int32_t count = std::clamp<int32_t>(options.Levels, 1, 9);
    const TStyleList& defaults = StyleManager().DefaultSheet;
    TImportStylesInfo import(&defaults);
    for (int32_t id = 1; id <= count; ++id)
        if (styles.FindByKind(id) < 0 && defaults.FindByKind(id) >= 0)
            import.Requested.push_back(defaults.FindByKind(id));
    if (!import.Requested.empty())
        styles.ImportStyles(import, nullptr, false);
    for (int32_t id = 1; id <= count; ++id)
        if (const int32_t i = styles.FindByKind(id); i >= 0)
            lines.push_back({ styles[i].DisplayName, i });
    return lines;
}

} // namespace

std::unique_ptr<TDoc> MakeTocPreviewDoc(
    const TDoc& target, const TTOC_Options& given, const TStyleList* formats, int32_t widthTwips)
{
    auto doc = MakeBlankPreviewDoc(std::clamp(widthTwips, kMinPageSide, kMaxPageSide), kPreviewPageHeight, 0);
    if (target.Styles)
        CopyStyles(*doc, *target.Styles);
    const std::vector<TSampleLine> lines = SampleLines(*doc, given);
    if (lines.empty())
        return nullptr;
    std::u16string text;
    for (const TSampleLine& line : lines)
        text += line.Text + u"\r";
    TypePreviewText(*doc, text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t p = int32_t(i);
        const TTextRange range { { p, 0, 0, 0 }, { p, doc->ParAt(p)->CharCount - 1, 0, 0 } };
        ExecuteCommand<dcApplyStyle>(*doc, { .Range = &range, .Style = lines[i].Style, .WithFormats = true });
    }

    // The sample has no bookmarks, so the table collects from the whole text.
    TTOC_Options options = given;
    options.Bookmark.clear();
    options.UpdateExisting = 0;
    doc->Caret = { 0, 0, 0, 0 };
    ExecuteCommand<dcGenerateToc>(*doc, { .Options = &options, .Formats = formats });
    bool built = false;
    for (TField* mark : MarkList(*doc))
        built = built || (mark->Kind == mkField && mark->FieldType == ftToc);
    if (!built)
        return nullptr;
    ResetPageLayout(*doc);
    return doc;
}

} // namespace vel
