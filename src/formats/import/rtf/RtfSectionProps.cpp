// Section, page setup, note and document-wide words of RTF.
#include "document/doc/Doc.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/rtf/RtfKeywords.h"
#include "formats/import/rtf/RtfProps.h"
#include "formats/import/rtf/RtfScanner.h"

#include <algorithm>

namespace vel {

namespace {

// The section that section words apply to. It is looked up once and cached in props.Section, and
// RtfBreakSection moves the cache on to the section it adds. The document must already hold at
// least one section, as back() is called without a check.
TSection& Current(TRtfProps& props)
{
    if (!props.Section)
        props.Section = props.Doc.Sections.back().get();
    return *props.Section;
}

// Document-wide page settings live in the first section: mirrored margins and facing pages are
// written there, and "sectd" takes paper size and margins from it.
TSection& First(TRtfProps& props)
{
    return *props.Doc.Sections.front();
}

// The section a break-kind word describes: the one the current section's break ends.
TSection* SectionBeforeCurrent(TRtfProps& props)
{
    auto& sections = props.Doc.Sections;
    // Starts at 1 because no break precedes the first section; for that one the result is null,
    // and callers then have no earlier section to update.
    for (size_t i = 1; i < sections.size(); ++i)
        if (sections[i].get() == &Current(props))
            return sections[i - 1].get();
    return nullptr;
}

// Looks the word up in two tables, footnotes first. The document-wide and the section form of a
// word map to the same value, so "ftnnrlc" and "sftnnrlc" both give 2. The two output arguments
// are written on a match only.
bool NoteFormatWord(int keyword, bool& endnote, int32_t& format)
{
    static constexpr std::pair<int, int32_t> kFoot[] = { { rk_ftnnar, 0 }, { rk_ftnnruc, 1 },
        { rk_ftnnrlc, 2 }, { rk_ftnnauc, 3 }, { rk_ftnnalc, 4 }, { rk_ftnnchi, 9 }, { rk_sftnnar, 0 },
        { rk_sftnnruc, 1 }, { rk_sftnnrlc, 2 }, { rk_sftnnauc, 3 }, { rk_sftnnalc, 4 }, { rk_sftnnchi, 9 } };
    static constexpr std::pair<int, int32_t> kEnd[]
        = { { rk_aftnnar, 0 }, { rk_aftnnruc, 1 }, { rk_aftnnrlc, 2 }, { rk_aftnnauc, 3 }, { rk_aftnnalc, 4 },
              { rk_aftnnchi, 9 }, { rk_saftnnar, 0 }, { rk_saftnnruc, 1 }, { rk_saftnnrlc, 2 },
              { rk_saftnnauc, 3 }, { rk_saftnnalc, 4 }, { rk_saftnnchi, 9 } };
    for (const auto& [word, value] : kFoot)
        if (word == keyword) {
            endnote = false;
            format = value;
            return true;
        }
    for (const auto& [word, value] : kEnd)
        if (word == keyword) {
            endnote = true;
            format = value;
            return true;
        }
    return false;
}

// The section's words of its footnotes and endnotes: where they stand, how they are numbered.
bool ApplyNoteWord(TRtfProps& props, int keyword, int32_t n)
{
    // The document-wide and section forms share their cases, and both write to the current
    // section. A document-wide word read before any section break therefore lands in the first
    // section.
    switch (keyword) {
    case rk_ftnbj:
    case rk_sftnbj:
        Current(props).FootnoteOptions.Position = 1;
        return true;
    case rk_ftntj:
    case rk_sftntj:
        Current(props).FootnoteOptions.Position = 2;
        return true;
    case rk_ftnstart:
    case rk_sftnstart:
        // A missing parameter reads as 0 and becomes 1; 20000 becomes 16383.
        Current(props).FootnoteOptions.StartNumber = std::clamp(n, 1, 16383);
        return true;
    case rk_ftnrstcont:
    case rk_sftnrstcont:
        Current(props).FootnoteOptions.Restart = 0;
        return true;
    case rk_ftnrestart:
    case rk_sftnrestart:
        Current(props).FootnoteOptions.Restart = 1;
        return true;
    case rk_ftnrstpg:
    case rk_sftnrstpg:
        Current(props).FootnoteOptions.Restart = 2;
        return true;
    case rk_aenddoc:
        Current(props).EndnoteOptions.Position = 3;
        return true;
    case rk_aendnotes:
        Current(props).EndnoteOptions.Position = 0;
        return true;
    case rk_aftnstart:
    case rk_saftnstart:
        Current(props).EndnoteOptions.StartNumber = std::clamp(n, 1, 16383);
        return true;
    case rk_aftnrstcont:
    case rk_saftnrstcont:
        Current(props).EndnoteOptions.Restart = 0;
        return true;
    case rk_aftnrestart:
    case rk_saftnrestart:
        Current(props).EndnoteOptions.Restart = 1;
        return true;
    case rk_ftnalt:
        props.Endnote = true;
        return true;
    default:
        break;
    }
    // What is left can only be a numbering format word. False from here is also the result of
    // RtfApplySectionWord, which tries the note words last.
    bool endnote = false;
    int32_t format = 0;
    if (NoteFormatWord(keyword, endnote, format)) {
        (endnote ? Current(props).EndnoteOptions : Current(props).FootnoteOptions).NumberFormat = format;
        return true;
    }
    return false;
}

} // namespace

// Ends the last section and makes a new one current, starting from the settings of the one before.
// Returns the section that ended, or null when no break is made: in a table, or when the limits
// restrict reading to one story or to a table's content.
TSection* RtfBreakSection(TRtfProps& props, bool paragraphInTable)
{
    if (props.Limits.OneStory || props.Limits.IntoTable || paragraphInTable)
        return nullptr;
    TDoc& doc = props.Doc;
    TSection* last = doc.Sections.back().get();
    auto next = std::make_unique<TSection>(&doc);
    next->Assign(*last);
    // The kind of a break is kept on the section it ends, not on the one it starts. This is the
    // kind known so far; "sectd" or a break-kind word read after the break corrects it through
    // SectionBeforeCurrent.
    last->SectionFormat.BreakKind = props.SectionStart;
    // Taken before the section is added, so the second section gets index 1.
    next->Index = int32_t(doc.Sections.size());
    props.Section = doc.AddSection(std::move(next));
    // Column numbers count from 1, so 0 means that no "colno" has been read for this section yet.
    props.Column = 0;
    return last;
}

// Applies one section, page or note word and returns whether it was taken. A word ignored because
// of where it stands, such as "sectd" in a note, still counts as taken.
bool RtfApplySectionWord(TRtfProps& props, int keyword, const TRtfToken& token)
{
    const int32_t n = ParseControlWordParam(token);
    auto page = [&]() -> TPageParams& { return Current(props).PageSetup; };
    // Runs for whatever keyword comes in, so even a word that is not taken here makes
    // props.Section point at a section.
    TSectionFormat& columns = Current(props).SectionFormat;
    switch (keyword) {
    case rk_sectd: {
        TDoc& doc = props.Doc;
        // Notes and headers are read while a body section is current; resetting it from inside
        // them would change the body's layout.
        if (props.InNote || props.InHeaderFooter)
            return true;
        props.SectionStart = sbNewPage;
        // Puts the preceding break back to a new page. In "\sect\sectd\sbknone" the break first
        // gets the remembered kind, then sbNewPage here, then sbContinuous from the last word.
        if (TSection* before = SectionBeforeCurrent(props))
            before->SectionFormat.BreakKind = sbNewPage;
        // With a single section, words such as "paperw" and "margl" have written to this same
        // section, and a reset would lose the document's page setup.
        if (doc.Sections.size() < 2)
            return true;
        TSection& s = Current(props);
        // Copied by value, because the options are put back after SetDefaults has reset the
        // section they come from.
        const TPageParams kept = s.PageSetup;
        const TNoteOptions foot = s.FootnoteOptions, end = s.EndnoteOptions;
        const TPageParams& first = First(props).PageSetup;
        s.SetDefaults();
        s.PageSetup.MirrorMargins = kept.MirrorMargins;
        s.PageSetup.FacingPages = kept.FacingPages;
        s.FootnoteOptions = foot;
        s.EndnoteOptions = end;
        // Paper size and margins return to the document's, not to those of the section before.
        // With a first section 12240 wide and a second 15840 wide, "sectd" in the third gives
        // 12240.
        s.PageSetup.PageWidth = first.PageWidth;
        s.PageSetup.PageHeight = first.PageHeight;
        s.PageSetup.LeftMargin = first.LeftMargin;
        s.PageSetup.RightMargin = first.RightMargin;
        s.PageSetup.TopMargin = first.TopMargin;
        s.PageSetup.BottomMargin = first.BottomMargin;
        return true;
    }
    case rk_sbknone:
    case rk_sbkpage:
    case rk_sbkeven:
    case rk_sbkodd:
        if (props.InNote || props.InHeaderFooter)
            return true;
        // Remembered for the next break as well as applied to the one just passed. In the first
        // section there is no break to update, so only the remembered kind changes.
        props.SectionStart = uint8_t(keyword == rk_sbknone ? sbContinuous
                : keyword == rk_sbkpage                    ? sbNewPage
                : keyword == rk_sbkeven                    ? sbEvenPage
                                                           : sbOddPage);
        if (TSection* before = SectionBeforeCurrent(props))
            before->SectionFormat.BreakKind = props.SectionStart;
        return true;
    case rk_paperw:
    case rk_pgwsxn:
        page().PageWidth = n;
        return true;
    case rk_paperh:
    case rk_pghsxn:
        page().PageHeight = n;
        return true;
    case rk_margl:
    case rk_marglsxn:
        page().LeftMargin = n;
        return true;
    case rk_margr:
    case rk_margrsxn:
        page().RightMargin = n;
        return true;
    case rk_margt:
    case rk_margtsxn:
        page().TopMargin = n;
        return true;
    case rk_margb:
    case rk_margbsxn:
        page().BottomMargin = n;
        return true;
    case rk_landscape:
    case rk_lndscpsxn:
        // Sets the flag alone; width and height stay as their own words gave them and are not
        // swapped.
        page().PageFlag = 1;
        return true;
    case rk_headery:
        page().HeaderDistance = n;
        return true;
    case rk_footery:
        page().FooterDistance = n;
        return true;
    case rk_titlepg:
        page().PageFlag2 = 1;
        return true;
    case rk_margmirror:
        // Written to the first section, whichever section is current, unlike the page words above.
        First(props).PageSetup.MirrorMargins = 1;
        return true;
    case rk_facingp:
        First(props).PageSetup.FacingPages = 1;
        return true;
    case rk_cols:
        // A bare "cols" reads as 0 and becomes one column.
        columns.ColumnCount = std::clamp(n, 1, kMaxColumns);
        return true;
    case rk_colno:
        // The upper bound follows the section's present column count, so "cols" has to come before
        // "colno". The inner max keeps the bound from falling below 1, since std::clamp needs low
        // <= high.
        props.Column = std::clamp(n, 1, std::max(UsableColumnCount(columns), 1));
        return true;
    case rk_colw:
    case rk_colsr: {
        // From the 1-based column number to an array index: "colno2" gives 1. Without a "colno"
        // the number is 0, and the clamp makes that the first column.
        const int32_t column = std::clamp(props.Column - 1, 0, kMaxColumns - 1);
        if (keyword == rk_colw)
            columns.Columns[column].Width = n;
        else
            columns.Columns[column].SpaceAfter = n;
        // One explicit width or gap is enough to end even spacing for the whole section.
        columns.EvenlySpaced = 0;
        return true;
    }
    case rk_colsx:
        columns.Spacing = n;
        return true;
    case rk_linebetcol:
        columns.LineBetween = 1;
        return true;
    case rk_linemod:
        // Out-of-range line numbering values fall back to a default rather than to the nearest
        // limit: 150 gives 0 here, not 100, and a start of 40000 gives 1 below.
        page().LineNumberCountBy = n > 100 || n < 0 ? 0 : n;
        return true;
    case rk_linex:
        page().LineNumberDistance = n > 31680 || n < 0 ? 0 : n;
        return true;
    case rk_linestarts:
        page().LineNumberStart = n < 1 || n > 32767 ? 1 : n;
        return true;
    case rk_lineppage:
        page().LineNumberRestart = 0;
        return true;
    case rk_linerestart:
        page().LineNumberRestart = 1;
        return true;
    case rk_linecont:
        page().LineNumberRestart = 2;
        return true;
    case rk_pgnstarts:
        Current(props).SetPageNumberStart(n);
        return true;
    case rk_pgnrestart:
        Current(props).SetPageNumberStart(1);
        return true;
    case rk_pgncont:
        // -1 stands for numbering that carries on from the section before.
        Current(props).SetPageNumberStart(-1);
        return true;
    case rk_pgndec:
        Current(props).PageNumberFormat = pnDecimal;
        return true;
    case rk_pgnlcltr:
        Current(props).PageNumberFormat = pnLowerLetters;
        return true;
    case rk_pgnucltr:
        Current(props).PageNumberFormat = pnUpperLetters;
        return true;
    case rk_pgnlcrm:
        Current(props).PageNumberFormat = pnLowerRoman;
        return true;
    case rk_pgnucrm:
        Current(props).PageNumberFormat = pnUpperRoman;
        return true;
    case rk_sectfullsaved:
        Current(props).WorkBytes[kSectionFileSettingsByte] = 1;
        return true;
    case rk_endnhere:
        page().PageFlag3 = 0;
        return true;
    default:
        break;
    }
    return ApplyNoteWord(props, keyword, n);
}

// Applies one document-wide word and returns whether it was taken. Some values go straight into
// the document, others stay in the property state, and the writing target and caret position are
// also passed to the load state when there is one.
bool RtfApplyDocumentWord(TRtfProps& props, TRtfPropTarget& target, int keyword, const TRtfToken& token)
{
    const int32_t n = ParseControlWordParam(token);
    TDoc& doc = props.Doc;
    switch (keyword) {
    case rk_ansicpg:
        props.DocCodePage = n;
        return true;
    case rk_mac:
        props.MacCharset = true;
        return true;
    case rk_deftab:
        // A missing, zero or negative width becomes 720 twips, half an inch.
        doc.DefaultTabWidth = n < 1 ? 720 : n;
        return true;
    case rk_deflangcoding:
        props.LanguageCoding = n;
        return true;
    case rk_widowctrl:
        props.WidowControl = true;
        // The first paragraph may exist before this word is read, so it gets the setting directly;
        // the target below covers the properties now being gathered. A document without paragraphs
        // is skipped, as front() needs one.
        if (!doc.Pars.empty())
            doc.Pars.front()->Format.Set(ppWidowControl, 1);
        if (target.Kind == TRtfPropTarget::Paragraph)
            target.Par.Set(ppWidowControl, 1);
        return true;
    case rk_hyphauto:
        // GetControlWordParam gives 1 for a bare word, so "hyphauto" switches on and "hyphauto0"
        // off. ParseControlWordParam would read the bare word as 0.
        doc.AutoHyphenation = GetControlWordParam(token) != 0 ? 1 : 0;
        return true;
    case rk_hyphcaps:
        doc.HyphenateCapitals = GetControlWordParam(token) != 0 ? 1 : 0;
        return true;
    case rk_hyphhotz:
        doc.HyphenationZone = n;
        return true;
    case rk_hyphconsec:
        doc.ConsecutiveHyphenLimit = n;
        return true;
    case rk_version:
        props.Version = n;
        return true;
    case rk_nofpages:
        // The slots run pages, words, characters, characters with spaces.
        props.Statistics[0] = n;
        return true;
    case rk_nofwords:
        props.Statistics[1] = n;
        return true;
    case rk_nofchars:
        props.Statistics[2] = n;
        return true;
    case rk_nofcharsws:
        props.Statistics[3] = n;
        return true;
    case rk_viewscale:
        doc.Zoom = std::clamp(n, 10, 500);
        return true;
    case rk_viewzk:
        // The document numbers its zoom modes differently from the file: 0, 1, 2, 3 become 0, 3,
        // 1, 2. Another number leaves the mode as it was, yet the word counts as taken.
        switch (n) {
        case 0:
            doc.ZoomMode = 0;
            break;
        case 1:
            doc.ZoomMode = 3;
            break;
        case 2:
            doc.ZoomMode = 1;
            break;
        case 3:
            doc.ZoomMode = 2;
            break;
        default:
            break;
        }
        return true;
    case rk_wrttarg:
        props.WritingTarget[0] = n;
        if (props.Load)
            props.Load->TargetAmount = n;
        return true;
    case rk_wrttargrelto:
        props.WritingTarget[1] = n;
        if (props.Load)
            props.Load->TargetBase = n;
        return true;
    case rk_wrttargtype:
        props.WritingTarget[2] = n;
        if (props.Load)
            props.Load->TargetUnit = n;
        return true;
    case rk_tblseltype:
        props.TableSelectionKind = n;
        return true;
    case rk_clipbank:
        props.ClipBank = true;
        return true;
    case rk_dskparnr:
        props.CaretPar = n;
        if (props.Load)
            props.Load->CaretPar = n;
        return true;
    case rk_dskcharnr:
        props.CaretOffset = n;
        if (props.Load)
            props.Load->CaretOffset = n;
        return true;
    case rk_shpsel:
        // Inside a note, or when reading into one, the word is taken without effect.
        if (!props.InNote && !props.Limits.IntoNote)
            props.SelectShapesAfterPaste = true;
        return true;
    case rk_yr:
        // Year, month, day, hour, minute and second fill slots 0 to 5 as read. Each word writes
        // its own slot only, so nothing here clears a part whose word is absent.
        props.DateParts[0] = n;
        return true;
    case rk_mo:
        props.DateParts[1] = n;
        return true;
    case rk_dy:
        props.DateParts[2] = n;
        return true;
    case rk_hr:
        props.DateParts[3] = n;
        return true;
    case rk_min:
        props.DateParts[4] = n;
        return true;
    case rk_sec:
        props.DateParts[5] = n;
        return true;
    default:
        return false;
    }
}

} // namespace vel
