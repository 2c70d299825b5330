/*
 * Changes the page settings of whole sections as one undoable step. A request is a TPageParams in
 * which unset fields carry a marker; ChangePageSettings lays the given fields over a copy of each
 * section's settings, limits the result and keeps it if it differs. The step's Undo then swaps
 * these records with the sections', so running it again reverses it. UnsetPageParams and
 * PageSetupChange build requests, and kRequestFields is the table that filling and reading them
 * share.
 */
#include "editing/formatting/PageParamsStep.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/view/Zoom.h"
#include "document/model/CharFormat.h"
#include "document/pages/Section.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include "services/units/ScreenUnits.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

// The fields of the record that a page-settings request may leave unset, with their widths.
struct TFieldSpan {
    size_t Offset;
    size_t Width;
};
// A field missing from this table is neither marked unset by UnsetPageParams nor copied by
// ChangePageSettings. Widths are 1 or 4; the code treats whatever is not 1 as 4.
constexpr TFieldSpan kRequestFields[] = {
    { offsetof(TPageParams, PageWidth), 4 },
    { offsetof(TPageParams, PageHeight), 4 },
    { offsetof(TPageParams, PageFlag), 1 },
    { offsetof(TPageParams, LeftMargin), 4 },
    { offsetof(TPageParams, RightMargin), 4 },
    { offsetof(TPageParams, TopMargin), 4 },
    { offsetof(TPageParams, BottomMargin), 4 },
    { offsetof(TPageParams, HeaderDistance), 4 },
    { offsetof(TPageParams, FooterDistance), 4 },
    { offsetof(TPageParams, MirrorMargins), 1 },
    { offsetof(TPageParams, FacingPages), 1 },
    { offsetof(TPageParams, PageFlag2), 1 },
    { offsetof(TPageParams, PageFlag3), 1 },
    { offsetof(TPageParams, LineNumberCountBy), 4 },
    { offsetof(TPageParams, LineNumberDistance), 4 },
    { offsetof(TPageParams, LineNumberStart), 4 },
    { offsetof(TPageParams, LineNumberRestart), 1 },
};

bool IsUnsetField(const uint8_t* p, size_t width)
{
    if (width == 1)
        return *p == 0x80;
    // Copied out instead of read through a cast pointer, which would break the aliasing and
    // alignment rules.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v == 0x80000000u;
}

bool Given(int32_t value)
{
    return value != kUnset32;
}

// A margin pair limited so that the page keeps at least 180 twips of text between them: the first
// given margin against the other's present value, then the second against the first's new one.
void LimitMarginPair(int32_t size, int32_t& first, int32_t oldFirst, bool firstGiven, int32_t& second,
    int32_t oldSecond, bool secondGiven)
{
    // For a size of 12240 and an old second margin of 1440, a first margin of 12000 is cut to
    // 10620. A second margin of 2000 given with it is then cut to 1440. The inner max keeps the
    // upper bound at 0 or more on a tiny page, as std::clamp requires.
    constexpr int32_t kMinText = 180;
    if (firstGiven)
        first = std::clamp(first, 0, std::max(0, size - oldSecond - kMinText));
    else
        first = oldFirst;
    if (secondGiven)
        second = std::clamp(second, 0, std::max(0, size - first - kMinText));
    else
        second = oldSecond;
}

// The request's sizes and margins laid over a section's settings with their limits.
void ApplyLimits(const TPageParams& request, const TPageParams& old, TPageParams& wanted)
{
    // When the size and both margins are given together, this pair limit is skipped and they go on
    // to ClampPageSetup as requested.
    if (!(Given(request.PageWidth) && Given(request.LeftMargin) && Given(request.RightMargin)))
        LimitMarginPair(wanted.PageWidth, wanted.LeftMargin, old.LeftMargin, Given(request.LeftMargin),
            wanted.RightMargin, old.RightMargin, Given(request.RightMargin));
    if (!(Given(request.PageHeight) && Given(request.TopMargin) && Given(request.BottomMargin)))
        LimitMarginPair(wanted.PageHeight, wanted.TopMargin, old.TopMargin, Given(request.TopMargin),
            wanted.BottomMargin, old.BottomMargin, Given(request.BottomMargin));
    // On a page 15840 high, the header and footer distances may reach 6336.
    const int32_t maxDistance = ScalePercent(wanted.PageHeight, 40);
    if (Given(request.HeaderDistance))
        wanted.HeaderDistance = std::clamp(wanted.HeaderDistance, 0, maxDistance);
    if (Given(request.FooterDistance))
        wanted.FooterDistance = std::clamp(wanted.FooterDistance, 0, maxDistance);
    // An orientation without both sizes turns the page the given way.
    if (request.PageFlag != 0x80 && !(Given(request.PageWidth) && Given(request.PageHeight))) {
        // Bit 0 of PageFlag set means landscape. The sides are swapped only if they contradict it:
        // 12240 by 15840 becomes 15840 by 12240, while a page that is already wide, or square,
        // stays as it is.
        const bool landscape = (wanted.PageFlag & 1) != 0;
        if (landscape ? wanted.PageHeight > wanted.PageWidth : wanted.PageWidth > wanted.PageHeight)
            std::swap(wanted.PageWidth, wanted.PageHeight);
    }
}

} // namespace

void TChangePageParamsOperation::Undo()
{
    // Sections and Records run in parallel: entry i of one belongs to entry i of the other. The
    // pointers are not owned, so the sections must outlive their use here.
    for (size_t i = 0; i < Sections.size() && i < Records.size(); ++i)
        std::swap(Sections[i]->PageSetup, Records[i]);
    // Facing pages and mirrored margins are settings of the whole document.
    if (!Sections.empty())
        for (const auto& section : Doc.Sections) {
            // Taken after the swap from the first section of the step, whose values thus win over
            // those of all other sections, including sections the step does not list.
            section->PageSetup.MirrorMargins = Sections.front()->PageSetup.MirrorMargins;
            section->PageSetup.FacingPages = Sections.front()->PageSetup.FacingPages;
        }
    Doc.SetFlag(TModeFlag::SectionRangesStale, true);
    Doc.SetFlag(TModeFlag::ColumnGeometryStale, true);
    // The three pushes hold only around SetZoom, which is given the zoom the document already has.
    // The count passed to PopFlags must match them.
    Doc.PushFlagClear(TModeFlag::CaretFollowsView);
    Doc.PushFlagSet(TModeFlag::NoRepaintAfterZoom);
    Doc.PushFlagSet(TModeFlag::Building);
    SetZoom(Doc, Doc.Zoom);
    Doc.PopFlags(3);
    TPostActions& actions = CurrentPostActions(Doc);
    actions.RepaginateFrom = 0;
    ClearRange(actions.RepaintRange);
    // Called here and not in ChangePageSettings, so it happens on every run of the step, undoing
    // included.
    KeepSelectionAfterEdit(Doc);
}

TPageParams UnsetPageParams()
{
    TPageParams request {};
    uint8_t* out = reinterpret_cast<uint8_t*>(&request);
    // Fields outside the table keep the value the initialisation gave them.
    for (const TFieldSpan& f : kRequestFields) {
        if (f.Width == 1) {
            out[f.Offset] = 0x80;
        } else {
            const uint32_t unset = 0x80000000u;
            std::memcpy(out + f.Offset, &unset, 4);
        }
    }
    return request;
}

void ChangePageSettings(TDoc& doc, const TPageParams& settings, const TTextRange* range)
{
    std::vector<TSection*> sections;
    if (range)
        sections = SectionsInRange(doc, *range);
    else
        sections = SectionsInRange(doc, *GetSelectionOrParFragment(doc));
    auto step = std::make_unique<TChangePageParamsOperation>(doc);
    const uint8_t* request = reinterpret_cast<const uint8_t*>(&settings);
    for (TSection* section : sections) {
        // Starting from the section's own settings lets unset fields keep their values, which may
        // differ from section to section.
        TPageParams wanted = section->PageSetup;
        uint8_t* out = reinterpret_cast<uint8_t*>(&wanted);
        for (const TFieldSpan& f : kRequestFields)
            if (!IsUnsetField(request + f.Offset, f.Width))
                std::memcpy(out + f.Offset, request + f.Offset, f.Width);
        // The section still holds its old settings at this point, as nothing is written to it
        // before the step runs; the margin limits depend on that.
        ApplyLimits(settings, section->PageSetup, wanted);
        ClampPageSetup(wanted);
        // Compared after limiting, so a request that the limits bring back to the present settings
        // adds no record.
        if (SamePageSetup(wanted, section->PageSetup))
            continue;
        step->Sections.push_back(section);
        step->Records.push_back(wanted);
    }
    if (!step->Sections.empty())
        ExecuteStep(std::move(step));
}

void RegisterPageCommands()
{
    RegisterCommandWorker<dcChangePageSettings>([](TDoc& doc, const TChangePageSettingsArgs& args) {
        if (args.Settings)
            ChangePageSettings(doc, *args.Settings, args.Range);
        return true;
    });
}

// Turns complete settings into a request that gives every field of kRequestFields; a field added
// there has to be copied here as well. With both sizes and all margins given, ApplyLimits neither
// limits the margin pairs nor turns the page, and only the header and footer distances are still
// limited there.
TPageParams PageSetupChange(const TPageParams& setup)
{
    TPageParams change = UnsetPageParams();
    change.PageWidth = setup.PageWidth;
    change.PageHeight = setup.PageHeight;
    change.PageFlag = setup.PageFlag;
    change.LeftMargin = setup.LeftMargin;
    change.RightMargin = setup.RightMargin;
    change.TopMargin = setup.TopMargin;
    change.BottomMargin = setup.BottomMargin;
    change.HeaderDistance = setup.HeaderDistance;
    change.FooterDistance = setup.FooterDistance;
    change.MirrorMargins = setup.MirrorMargins;
    change.FacingPages = setup.FacingPages;
    change.PageFlag2 = setup.PageFlag2;
    change.PageFlag3 = setup.PageFlag3;
    change.LineNumberCountBy = setup.LineNumberCountBy;
    change.LineNumberDistance = setup.LineNumberDistance;
    change.LineNumberStart = setup.LineNumberStart;
    change.LineNumberRestart = setup.LineNumberRestart;
    return change;
}

} // namespace vel
