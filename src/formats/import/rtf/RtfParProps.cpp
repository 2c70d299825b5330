// Paragraph formatting words of RTF: indents, spacing, alignment, keeps, styles, lists and outline
// levels, shading, tab stops, borders and drop caps.
#include "document/doc/Doc.h"
#include "document/fields/DropCapSettings.h"
#include "document/model/ParContent.h"
#include "document/tables/TableRow.h"
#include "formats/import/afterload/AfterLoadText.h"
#include "formats/import/load/ReaderRoutines.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfScanner.h"

#include <algorithm>

namespace vel {

namespace {

// Applies paragraph words one at a time to a target format. RtfApplyParWord sets simple properties
// directly, but tab stops, borders and drop caps take several words and gather in TRtfProps. A
// side selector aims four pointers there at one border side, and the width, style, colour and
// spacing words that follow write through them. RtfStorePendingParProps moves the gathered tabs
// and borders into the format and must run before the format is final; RtfApplyPard throws them
// away. Drop caps wait for RtfMakeDropCapAtPar.
int32_t BorderStyleCode(int keyword)
{
    switch (keyword) {
    case rk_brdrs:
        return 1;
    case rk_brdrth:
        return 2;
    case rk_brdrdb:
        return 3;
    case rk_brdrhair:
        return 5;
    case rk_brdrdot:
        return 6;
    case rk_brdrdash:
        return 7;
    case rk_brdrdashd:
        return 8;
    case rk_brdrdashdd:
        return 9;
    case rk_brdrtriple:
        return 10;
    case rk_brdrtnthsg:
        return 11;
    case rk_brdrthtnsg:
        return 12;
    case rk_brdrtnthtnsg:
        return 13;
    case rk_brdrtnthmg:
        return 14;
    case rk_brdrthtnmg:
        return 15;
    case rk_brdrtnthtnmg:
        return 16;
    case rk_brdrtnthlg:
        return 17;
    case rk_brdrthtnlg:
        return 18;
    case rk_brdrtnthtnlg:
        return 19;
    case rk_brdrwavy:
        return 20;
    case rk_brdrwavydb:
        return 21;
    case rk_brdrdashsm:
        return 22;
    case rk_brdrdashdotstr:
        return 23;
    case rk_brdremboss:
        return 24;
    case rk_brdrengrave:
        return 25;
    case rk_brdroutset:
        return 26;
    case rk_brdrinset:
        return 27;
    case rk_brdrnone:
        return kNoBorderStyle;
    default:
        // Not a style: RtfApplyParWord takes only results of 0 or more and otherwise reports the
        // word as not its own.
        return -1;
    }
}

// The side a selector word chooses, or null.
TBorderSide* SelectedSide(TRtfProps& props, int keyword)
{
    // Only the paragraph's own sides set BordersChanged, because they wait in PendingBorders to be
    // stored. Row and cell sides are written in place and need no such step.
    switch (keyword) {
    case rk_brdrl:
        props.BordersChanged = true;
        return &props.PendingBorders.Sides[bsLeft];
    case rk_brdrt:
        props.BordersChanged = true;
        return &props.PendingBorders.Sides[bsTop];
    case rk_brdrr:
        props.BordersChanged = true;
        return &props.PendingBorders.Sides[bsRight];
    case rk_brdrb:
        props.BordersChanged = true;
        return &props.PendingBorders.Sides[bsBottom];
    case rk_brdrbtw:
        props.BordersChanged = true;
        return &props.PendingBorders.Sides[bsBetween];
    case rk_trbrdrl:
        return &props.RowBorders[0];
    case rk_trbrdrt:
        return &props.RowBorders[1];
    case rk_trbrdrr:
        return &props.RowBorders[2];
    case rk_trbrdrb:
        return &props.RowBorders[3];
    case rk_trbrdrh:
        return &props.RowBorders[4];
    case rk_trbrdrv:
        return &props.RowBorders[5];
    case rk_clbrdrl:
        // There is a cell only while a TRtfStructure has lent its row; without one the selector
        // chooses nothing.
        return props.Cell ? &props.Cell->Borders[bsLeft] : nullptr;
    case rk_clbrdrt:
        return props.Cell ? &props.Cell->Borders[bsTop] : nullptr;
    case rk_clbrdrr:
        return props.Cell ? &props.Cell->Borders[bsRight] : nullptr;
    case rk_clbrdrb:
        return props.Cell ? &props.Cell->Borders[bsBottom] : nullptr;
    default:
        return nullptr;
    }
}

// Needed beside SelectedSide, whose null can mean either an unknown word or a cell side without a
// cell. Both switches must list the same words.
bool IsSideSelector(int keyword)
{
    switch (keyword) {
    case rk_brdrl:
    case rk_brdrt:
    case rk_brdrr:
    case rk_brdrb:
    case rk_brdrbtw:
    case rk_trbrdrl:
    case rk_trbrdrt:
    case rk_trbrdrr:
    case rk_trbrdrb:
    case rk_trbrdrh:
    case rk_trbrdrv:
    case rk_clbrdrl:
    case rk_clbrdrt:
    case rk_clbrdrr:
    case rk_clbrdrb:
        return true;
    default:
        return false;
    }
}

// Writes a pending border target once.
void WriteOnce(int32_t*& target, int32_t value)
{
    // The pointer is cleared after the write, so a second width for the same selection is ignored:
    // brdrt, brdrw10, brdrw20 leaves 10. With no side selected the value is dropped.
    if (target) {
        *target = value;
        target = nullptr;
    }
}

int16_t As16(int32_t n)
{
    // Keeps the low 16 bits and reads them as signed, so 65036 becomes -500; larger numbers wrap
    // and are not clamped.
    return int16_t(uint16_t(uint32_t(n)));
}

// Finds the position of the style that the file knows by `number`. The first match counts; an
// unknown number, or a document without styles, gives style 0.
int32_t StyleIndexOfNumber(const TRtfProps& props, int32_t number)
{
    if (!props.Doc.Styles)
        return 0;
    const TStyleList& styles = *props.Doc.Styles;
    for (int32_t i = 0; i < styles.Count(); ++i)
        if (styles[i].SourceNumber == number)
            return i;
    return 0;
}

bool TablesRestricted(const TRtfProps& props)
{
    return props.Limits.OneStory || props.Limits.IntoTable;
}

} // namespace

// Returns the format to the defaults and drops what earlier words left pending, so tabs or borders
// that should be kept must be stored before this call.
void RtfApplyPard(TRtfProps& props, TRtfPropTarget& t)
{
    props.PendingTabs.Stops.clear();
    props.TabAlign = 0;
    props.TabLeader = 0;
    InitBorderSet(props.PendingBorders);
    props.BordersChanged = false;
    props.BoxBorder = false;
    // Read before the format is overwritten. A pard that comes after text of the same paragraph
    // must not undo that paragraph's page break.
    const bool keepPageBreak
        = t.CurrentPar && t.CurrentPar->CharCount > 0 && t.Par.Get(ppPageBreakBefore) == 1;
    t.Par = DefaultParFormat();
    if (keepPageBreak)
        t.Par.Set(ppPageBreakBefore, 1);
    // The document's setting takes the place of the default format's widow control.
    t.Par.Set(ppWidowControl, props.WidowControl ? 1 : 0);
    props.ParShading = 0;
    props.ParPattern = kAutoColor;
    props.DropCap = {};
}

// The box's words are written to the top side; RtfStorePendingParProps later copies it to the
// other sides.
void RtfSelectBoxBorder(TRtfProps& props)
{
    props.BoxBorder = true;
    props.BordersChanged = true;
    TBorderSide& top = props.PendingBorders.Sides[bsTop];
    props.BorderWidth = &top.Width;
    props.BorderStyle = &top.Style;
    props.BorderColour = &top.Colour;
    props.BorderSpacing = &top.Spacing;
}

// Until the next selector, border words then have no effect.
void RtfClearBorderTargets(TRtfProps& props)
{
    props.BorderWidth = props.BorderStyle = props.BorderColour = props.BorderSpacing = nullptr;
}

void RtfStorePendingParProps(TRtfProps& props, TParFormat& format)
{
    if (!props.PendingTabs.Stops.empty()) {
        // The words may give the stops in any order.
        SortTabStops(props.PendingTabs);
        format.Set(ppTabs, TabManager().InternTable(props.PendingTabs));
        props.PendingTabs.Stops.clear();
    }
    // True as soon as a side was selected, even if no width or style followed.
    if (props.BordersChanged) {
        // With a box of style 1 and a left side of style 3, left keeps 3 while right and bottom
        // become copies of the top. The border between paragraphs is not part of the box.
        if (props.BoxBorder) {
            // The box's sides are the top side's, except a side its own words described.
            for (int side : { bsLeft, bsRight, bsBottom })
                if (props.PendingBorders.Sides[side].Style == kNoBorderStyle)
                    props.PendingBorders.Sides[side] = props.PendingBorders.Sides[bsTop];
            props.BoxBorder = false;
        }
        format.Set(ppBorders, InternBorderSet(props.PendingBorders));
        // Emptied after storing, so that the next paragraph does not store these borders again.
        InitBorderSet(props.PendingBorders);
        props.BordersChanged = false;
    }
}

// Returns true if the word belongs to this group, even when a limit or a missing target kept it
// from having any effect, and false to let the caller try elsewhere.
bool RtfApplyParWord(TRtfProps& props, TRtfPropTarget& t, int keyword, const TRtfToken& token)
{
    const int32_t n = ParseControlWordParam(token);
    TParFormat& f = t.Par;
    switch (keyword) {
    case rk_pard:
        RtfApplyPard(props, t);
        return true;
    case rk_fi:
        f.Set(ppFirstIndent, As16(n));
        return true;
    case rk_li:
        f.Set(ppLeftIndent, As16(n));
        return true;
    case rk_ri:
        f.Set(ppRightIndent, As16(n));
        return true;
    case rk_sb:
        f.Set(ppSpaceBefore, As16(n));
        return true;
    case rk_sa:
        f.Set(ppSpaceAfter, As16(n));
        return true;
    case rk_sbauto:
    case rk_saauto: {
        const int prop = keyword == rk_sbauto ? ppSpaceBefore : ppSpaceAfter;
        // A value other than 1 only undoes automatic spacing: sb120 followed by sbauto0 stays 120,
        // whereas sbauto1 followed by sbauto0 gives 0.
        if (n == 1)
            f.Set(prop, kAutoSpace);
        else if (f.Get(prop) == kAutoSpace)
            f.Set(prop, 0);
        return true;
    }
    case rk_sl:
        // 0 and 1000 both mean single spacing, stored as 240.
        f.Set(ppLineSpacing, n == 0 || n == 1000 ? 240 : As16(n));
        // Resets the rule, so slmult has an effect only when it follows sl.
        f.Set(ppLineRule, 0);
        return true;
    case rk_slmult: {
        int32_t rule = n;
        if (rule != 0 && !f.IsUnset(ppLineSpacing) && f.Get(ppLineSpacing) < 0)
            rule = 0; // an exact line height cannot be a multiple
        f.Set(ppLineRule, rule);
        return true;
    }
    case rk_ql:
        f.Set(ppAlignment, 0);
        return true;
    case rk_qc:
        f.Set(ppAlignment, 1);
        return true;
    case rk_qr:
        f.Set(ppAlignment, 2);
        return true;
    case rk_qj:
        f.Set(ppAlignment, 3);
        return true;
    case rk_keepn:
        f.Set(ppKeepWithNext, 1);
        return true;
    case rk_keepnoff:
        f.Set(ppKeepWithNext, 0);
        return true;
    case rk_keep:
        f.Set(ppKeepTogether, 1);
        return true;
    case rk_keepoff:
        f.Set(ppKeepTogether, 0);
        return true;
    case rk_pagebb:
        f.Set(ppPageBreakBefore, 1);
        return true;
    case rk_pagebboff:
        f.Set(ppPageBreakBefore, 0);
        return true;
    case rk_widctlpar:
        f.Set(ppWidowControl, 1);
        return true;
    case rk_nowidctlpar:
        f.Set(ppWidowControl, 0);
        return true;
    case rk_hyphpar:
        // The property is the reverse of the word: hyphpar0 sets it to 1.
        f.Set(ppNoHyphenation, GetControlWordParam(token) != 0 ? 0 : 1);
        return true;
    case rk_contextualspace:
        f.Set(ppContextualSpacing, GetControlWordParam(token) != 0 ? 1 : 0);
        return true;
    case rk_noline:
        f.Set(ppNoLineNumbers, GetControlWordParam(token) != 0 ? 1 : 0);
        return true;
    case rk_s:
        // While the style sheet is being read, the number is kept as the file gives it, since the
        // style it names may still be to come; elsewhere it is turned into an index.
        f.Set(ppStyle, t.Kind == TRtfPropTarget::StyleSheet ? n : StyleIndexOfNumber(props, n));
        return true;
    case rk_outlinelevel:
        // 9 stands for no outline level, and numbers outside 0 to 9 are taken as that.
        f.Set(ppOutlineLevel, n < 0 || n > 9 ? 9 : n);
        return true;
    case rk_ls:
        // RTF puts the style sheet ahead of the list tables, so a style can only note the number.
        // In the text the number is looked up, and an unknown one leaves the paragraph's list as
        // it was.
        if (t.Kind == TRtfPropTarget::StyleSheet) {
            f.Set(ppList, n);
        } else if (t.Kind == TRtfPropTarget::ListOverride) {
            f.Set(ppList, std::max(n, 1));
        } else if (const TAutoList* list = RtfListOfOverride(props, n)) {
            f.SetList(list->Handle());
        }
        return true;
    case rk_ilvl:
        f.Set(ppListLevel, std::clamp(n, 0, 8));
        return true;
    case rk_intbl:
        if (!props.Limits.NoTables) {
            f.Set(ppInTable, 1);
            props.HasTables = true;
        }
        return true;
    case rk_collapsedh:
        if (t.CurrentPar && !TablesRestricted(props) && !props.Limits.CollapsibleHeadingsOff) {
            f.Set(ppCollapsed, 1);
        }
        return true;
    case rk_shading:
        props.ParShading = n;
        return true;
    case rk_cfpat:
        props.ParPattern = RtfColor(props, n);
        return true;
    case rk_cbpat: {
        const int32_t colour = RtfColor(props, n);
        // The background colour is used only if no shading or pattern colour has been given so
        // far, so the order of these words matters.
        if (props.ParShading == 0 && props.ParPattern == kAutoColor && colour != kAutoColor)
            f.Set(ppShading, colour);
        return true;
    }
    // Tab stops.
    case rk_tqc:
        props.TabAlign = taCenter;
        return true;
    case rk_tqr:
        props.TabAlign = taRight;
        return true;
    case rk_tqdec:
        props.TabAlign = taDecimal;
        return true;
    case rk_jclisttab:
        // This value makes the next tx word add no stop.
        props.TabAlign = 6;
        return true;
    case rk_tldot:
        props.TabLeader = tlDots;
        return true;
    case rk_tlhyph:
        props.TabLeader = tlHyphens;
        return true;
    case rk_tlul:
        props.TabLeader = tlUnderline;
        return true;
    case rk_tx:
        if (props.TabAlign != 6)
            AddTabStop(props.PendingTabs, n, props.TabAlign, props.TabLeader);
        // Alignment and leader hold for one stop only: tqr, tldot, tx9000, tx9500 gives a
        // right-aligned dotted stop at 9000 and a plain one at 9500.
        props.TabAlign = 0;
        props.TabLeader = 0;
        return true;
    case rk_tb:
        // A bar stop takes no leader and leaves a pending alignment and leader for the next tx.
        AddTabStop(props.PendingTabs, n, taBar, 0);
        return true;
    // Borders.
    case rk_brdrw:
        WriteOnce(props.BorderWidth, n);
        return true;
    case rk_brdrcf:
        WriteOnce(props.BorderColour, RtfColor(props, n));
        return true;
    case rk_brsp:
        WriteOnce(props.BorderSpacing, n);
        return true;
    // Drop caps.
    case rk_dropcapt:
        // Stored unchecked; RtfMakeDropCapAtPar decides whether the type is usable.
        props.DropCap.Type = n;
        return true;
    case rk_dropcapli:
        props.DropCap.Lines = n;
        return true;
    case rk_dxfrtext:
        props.DropCap.Distance = As16(n);
        return true;
    default:
        break;
    }
    if (IsSideSelector(keyword)) {
        TBorderSide* side = SelectedSide(props, keyword);
        // If there is no side, the pointers become null, so the words that follow are dropped and
        // do not change the side selected before.
        props.BorderWidth = side ? &side->Width : nullptr;
        props.BorderStyle = side ? &side->Style : nullptr;
        props.BorderColour = side ? &side->Colour : nullptr;
        props.BorderSpacing = side ? &side->Spacing : nullptr;
        return true;
    }
    const int32_t style = BorderStyleCode(keyword);
    if (style >= 0) {
        WriteOnce(props.BorderStyle, style);
        return true;
    }
    return false;
}

// Turns the drop cap words gathered so far into a mark on `par` and tells whether it did. A
// refusal leaves them in place, so a later paragraph can still use them unless a pard comes first.
bool RtfMakeDropCapAtPar(TRtfProps& props, TPar& par)
{
    const TRtfDropCap cap = props.DropCap;
    // Only types 1 and 2 make a drop cap; 0, the state without any such word, ends here.
    if (cap.Type != 1 && cap.Type != 2)
        return false;
    if (par.CharCount == 0 || par.Format.Get(ppInTable) == 1 || props.InNote || props.InHeaderFooter
        || TablesRestricted(props))
        return false;
    MakeDropCapMark(props.Doc, par, cap.Type, cap.Lines, cap.Distance);
    // Used up, or the next paragraph without a pard would get a drop cap too.
    props.DropCap = {};
    return true;
}

} // namespace vel
