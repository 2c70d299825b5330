/*
 * Works out what the cells of a status bar show and do, without drawing anything. StatusStateOfDoc
 * gathers one TStatusState from a document, and StatusCellText, StatusCellHint and
 * StatusCellCommand then answer from that state alone, so they never touch the document.
 * LayoutStatusCells turns cell widths into positions, which StatusCellAt searches to find the cell
 * under a point, while the zoom functions convert between percentages and places on the slider's
 * track. Cell numbers index the tables and are the bit numbers of the shown and hidden masks, so
 * their order matters throughout. TStatusMessageNesting stands apart and keeps the message to
 * restore after nested ones.
 */
#include "shell/statusbar/StatusCells.h"

#include "document/doc/ModeFlags.h"
#include "document/interfaces/ImportServices.h"
#include "editing/EditState.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/statistics/WritingTarget.h"
#include "editing/typing/WritingTime.h"

#include "document/doc/Doc.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/layout/pageview/PageView.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/CharClasses.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/text/TextExtraction.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/statistics/IdleWordCount.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageNames.h"
#include "shell/dispatcher/DocDispatcher.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace vel {

namespace {

// Indexed by cell number, so the order must match the sc constants. A list with too few entries
// still compiles and leaves the last names empty. StatusCellHint also shows some of these names as
// hints.
constexpr std::array<std::string_view, kStatusCellCount> kCellNames { "Caret position (page and section)",
    "Caret position (line and column)", "Modified", "Insert/Overwrite mode", "Status icons",
    "Current language", "Spellcheck status", "Characters without spaces", "Characters with spaces", "Words",
    "File size", "Writing time", "Writing speed", "Writing target", "Draft View",
    "Draft View (wrap to window)", "Print Layout View", "Zoom slider", "Zoom", "Color mode",
    "Notifications" };

// In the same order as kCellNames; a new cell needs an entry at the same place in both.
constexpr std::array<int32_t, kStatusCellCount> kBaseWidths { 40, 40, 40, 20, 53, 50, 33, 30, 30, 30, 30, 50,
    50, 100, 24, 24, 24, 150, 40, 22, 22 };

// Pagination that stopped at this many pages shows the count with a "+".
constexpr int32_t kPageCountShownLimit = 1000;

// Zoom limits of the slider.
constexpr int32_t kMinSliderZoom = 10;
// ZoomThumbPosition and ZoomAtTrackPosition contain the spans these limits give as plain numbers:
// 90 (10 to 100) and 400 (100 to 500). A changed limit needs those changed too.
constexpr int32_t kMaxSliderZoom = 500;

// The template must hold exactly one %lld and no other conversion, since a single long long is
// passed. Text beyond 127 characters is cut off.
std::string Format(const char* templ, long long a)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, templ, a);
    return buffer;
}

int32_t RoundToMultiple(int32_t value, int32_t step)
{
    // Rounds to the nearest multiple for values of zero and above: 54 with step 5 gives 56 / 5 * 5
    // = 55. Integer division drops the remainder, which is what makes the added half step work.
    return (value + step / 2) / step * step;
}

// Joins hint parts: a period goes between them when the first does not end with one.
std::string JoinHint(std::string first, std::string_view second)
{
    // Without a second part the first is returned as it is, with no period added.
    if (second.empty())
        return first;
    if (!first.empty() && first.back() != '.')
        first += '.';
    return first + std::string(second);
}

constexpr std::string_view kRightClickText = "\r\rRight-click for options.";

} // namespace

std::string_view StatusCellName(int cell)
{
    return cell >= 0 && cell < kStatusCellCount ? kCellNames[size_t(cell)] : std::string_view {};
}

int32_t StatusCellBaseWidth(int cell)
{
    return cell >= 0 && cell < kStatusCellCount ? kBaseWidths[size_t(cell)] : 0;
}

// Says whether a click on the cell has an effect. The cell for the modified state depends on
// whether saving is possible; numbers outside the cell range are not clickable.
bool IsStatusCellClickable(int cell, bool saveEnabled)
{
    switch (cell) {
    case scModified:
        return saveEnabled;
    case scStatusIcons:
    case scWritingTime:
    case scWritingSpeed:
    case scZoomSlider:
        return false;
    default:
        return cell >= 0 && cell < kStatusCellCount;
    }
}

bool IsStatusCellShownWithoutDoc(int cell)
{
    return cell == scColorMode || cell == scNotifications;
}

// Places the cells in two groups: those before scDraftView from the left edge, the rest against
// the right edge with the free space between. For example, with scPagePosition and scZoom shown,
// both 40 wide, a separator of 2 and a bar of 100, the total is 82 and 18 stay free: the first
// cell spans 0 to 40, the second 60 to 100.
TStatusLayout LayoutStatusCells(uint32_t shownMask, const std::array<int32_t, kStatusCellCount>& widths,
    int32_t separator, int32_t barWidth)
{
    TStatusLayout layout;
    // Width of the shown cells that are not hidden. A separator follows each cell up to and
    // including scDraftView, and the placing loop below must use the same rule or the right group
    // would miss the bar's edge.
    auto total = [&](uint32_t hidden) {
        int32_t sum = 0;
        for (int i = 0; i < kStatusCellCount; ++i) {
            if (!(shownMask & (1u << i)) || (hidden & (1u << i)))
                continue;
            sum += widths[size_t(i)] + (i <= scDraftView ? separator : 0);
        }
        return sum;
    };
    uint32_t hidden = 0;
    // When the bar is too narrow, cells are dropped one at a time from scWritingTarget down to the
    // first, until the rest fits. The cells after scWritingTarget are never dropped, so on a very
    // narrow bar they may still reach past its end.
    for (int cell = scWritingTarget; cell >= 0 && total(hidden) > barWidth; --cell)
        if (shownMask & (1u << cell))
            hidden |= 1u << cell;
    layout.hiddenMask = hidden;
    const int32_t free = std::max(0, barWidth - total(hidden));
    int32_t x = 0;
    for (int i = 0; i < kStatusCellCount; ++i) {
        // Added before the test for shown cells, so the right group stays at the right edge even
        // when scDraftView itself is not shown.
        if (i == scDraftView)
            x += free;
        // A cell that is not shown gets an empty span, which StatusCellAt relies on to pass over
        // it.
        layout.left[size_t(i)] = layout.right[size_t(i)] = x;
        if (!(shownMask & (1u << i)) || (hidden & (1u << i)))
            continue;
        layout.right[size_t(i)] = x + widths[size_t(i)];
        x = layout.right[size_t(i)] + (i <= scDraftView ? separator : 0);
    }
    return layout;
}

// A cell includes its left edge but not its right one. A point on a separator or in the gap
// between the groups belongs to no cell and gives kNoCell.
int StatusCellAt(const TStatusLayout& layout, int32_t x)
{
    for (int i = kStatusCellCount - 1; i >= 0; --i)
        if (layout.right[size_t(i)] > layout.left[size_t(i)] && x >= layout.left[size_t(i)]
            && x < layout.right[size_t(i)])
            return i;
    return kNoCell;
}

// The track has two linear scales so that 100% sits at the centre: the left half covers 10 to 100,
// the right half 100 to 500. With a half width of 75, 300% lies 75 * 200 / 400 = 37 right of the
// centre, and 55% lies 37 - 75 = 38 left of it.
int32_t ZoomThumbPosition(const TZoomTrack& track, int32_t zoom)
{
    const int32_t half = track.HalfWidth();
    zoom = std::clamp(zoom, kMinSliderZoom, kMaxSliderZoom);
    if (zoom >= 100)
        return track.Centre() + half * (zoom - 100) / 400;
    return track.Centre() + half * (zoom - 10) / 90 - half;
}

// The reverse of ZoomThumbPosition, rounded to steps of 5 below 100% and of 10 above. With a half
// width of 75, a point 37 right of the centre gives 100 + 400 * 38 / 75 = 302, rounded to 300.
// Points beyond either end of the track give the limit there.
int32_t ZoomAtTrackPosition(const TZoomTrack& track, int32_t x, int32_t tolerance)
{
    // At least 1, since both scales divide by it and a very narrow track could have a half width
    // of 0.
    const int32_t half = std::max(1, track.HalfWidth());
    const int32_t centre = track.Centre();
    // Points near the centre snap to exactly 100%, which would otherwise be hard to hit. This has
    // to come before the two scales are tried.
    if (std::abs(x - centre) <= tolerance)
        return 100;
    if (x < centre) {
        const int32_t offset = std::max(0, x - track.left);
        return std::max(kMinSliderZoom, RoundToMultiple(10 + 90 * offset / half, 5));
    }
    const int32_t offset = x - centre;
    return std::min(kMaxSliderZoom, RoundToMultiple(100 + 400 * (offset + 1) / half, 10));
}

// Moves by 10 from the current value without rounding to a multiple, so 95 becomes 105; only the
// limit in the direction of the step is applied.
int32_t SteppedZoom(int32_t zoom, bool zoomIn)
{
    return zoomIn ? std::min(kMaxSliderZoom, zoom + 10) : std::max(kMinSliderZoom, zoom - 10);
}

// A comma goes in wherever the number of digits still to come is a multiple of three: 1234567 gets
// one before the 2 and one before the 5. The sign is taken off first so that it is not counted as
// a digit.
std::string WithThousands(int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

// An empty result means the cell has no text: either there is no document, the value is not known
// yet, or the cell falls to the default case, as the view buttons and the slider do.
std::string StatusCellText(int cell, const TStatusState& s)
{
    if (!s.hasDoc && !IsStatusCellShownWithoutDoc(cell))
        return {};
    char buffer[160];
    switch (cell) {
    case scPagePosition:
        if (s.printLayout) {
            const std::string count
                = s.pagesStopped ? std::to_string(kPageCountShownLimit) + "+" : std::to_string(s.pageCount);
            std::snprintf(buffer, sizeof buffer, "Page %d/%s   Sec %d/%d", s.page, count.c_str(), s.section,
                s.sectionCount);
        } else
            std::snprintf(buffer, sizeof buffer, "Sec %d/%d", s.section, s.sectionCount);
        return buffer;
    case scLinePosition:
        if (s.printLayout)
            std::snprintf(buffer, sizeof buffer, "At %s  Line %d  Col %d", s.verticalPosition.c_str(), s.line,
                s.column);
        else
            std::snprintf(buffer, sizeof buffer, "Line %d   Col %d", s.line, s.column);
        return buffer;
    case scModified:
        return s.modified ? "Modified" : "";
    case scInsertMode:
        return s.overtype ? "Ovr" : "Ins";
    case scLanguage:
        return s.language;
    case scCharsNoSpaces:
        return "Chars: " + WithThousands(s.charsNoSpaces);
    case scChars:
        return "Chars: " + WithThousands(s.chars);
    case scWords:
        return "Words: " + WithThousands(s.words);
    case scFileSize:
        // A negative size stands for an unknown one and shows nothing, whereas an empty file shows
        // "0 bytes".
        return s.fileSize < 0 ? std::string() : WithThousands(s.fileSize) + " bytes";
    case scWritingTime: {
        // 3,725,000 ms are 3725 seconds and show as 01:02:05. Hours are not wrapped at 24 and take
        // more digits when needed.
        const int64_t seconds = s.editingMs / 1000;
        std::snprintf(buffer, sizeof buffer, "%.2d:%.2d:%.2d", int(seconds / 3600), int(seconds / 60 % 60),
            int(seconds % 60));
        return buffer;
    }
    case scWritingSpeed:
        // Under 15 seconds of writing a rate would say little, and the test also keeps the
        // division below from dividing by zero. StatusCellHint repeats this condition to explain
        // the empty cell, so both must change together. 600 characters in 120,000 ms give 300
        // chars/min.
        if (s.editingMs < 15000 || s.typedChars <= 0)
            return {};
        return Format("%lld chars/min", s.typedChars * 60000 / s.editingMs);
    case scZoom:
        return Format("%lld%%", s.zoom);
    case scWritingTarget:
        return s.writingTarget.empty() ? std::string("Target") : s.writingTarget;
    default:
        return {};
    }
}

std::string StatusCellHint(
    int cell, const TStatusState& s, int zoomPart, int32_t zoomAtCursor, bool hasBookmarks)
{
    // Rows follow the four cells from scCharsNoSpaces to scFileSize, which must stay consecutive
    // and in this order; columns follow countSource: 0 the document, 1 selected documents, 2 the
    // selection.
    static const char* const kCountHints[4][3] = {
        { "Number of characters (without spaces) in document",
            "Number of characters (without spaces) in selected documents",
            "Number of characters (without spaces) in selection" },
        { "Number of characters (with spaces) in document",
            "Number of characters (with spaces) in selected documents",
            "Number of characters (with spaces) in selection" },
        { "Number of words in document", "Number of words in selected documents",
            "Number of words in selection" },
        { "Document file size", "Combined file size of selected documents", "Document file size" },
    };
    // Indexed by spellingState, with the values StatusStateOfDoc assigns.
    static const char* const kSpellingHints[] = { "Automatic spellchecking disabled",
        "Click to start automatic spellchecking", "Automatic spellchecking in progress",
        "Automatic spellchecking complete. No misspelling to report.",
        "Automatic spellchecking complete. Potential misspellings detected.\r\rClick to move on to the next "
        "item.",
        "Automatic spellchecking complete. Some words have no identifiable language (<none> marking)\ror "
        "belong "
        "to a language with no installed spellchecker.\r\rClick to move on to the next item." };
    switch (cell) {
    case scPagePosition:
    case scLinePosition:
        return std::string("Caret position in document.\r\rClick to go to another document location.")
            + (hasBookmarks ? "\r\rRight-click to go to a bookmarked location." : "");
    case scModified:
        return s.modified ? "Modified/Unmodified\r\rClick to save changes." : "Modified/Unmodified";
    case scInsertMode:
        return "Insert/Overwrite mode.\r\rClick to toggle.";
    case scStatusIcons:
        // One hint is given even when several of these hold: restored comes before encrypted, and
        // encrypted before the safe copy.
        if (s.restored)
            return "Restored from Safe Copy";
        if (s.encrypted)
            return "Encrypted";
        return s.safeCopy ? "Safe Copy created" : "";
    case scLanguage:
        return std::string("Current language.\r\rClick to change.") + std::string(kRightClickText);
    case scSpelling:
        return JoinHint(kSpellingHints[std::clamp(s.spellingState, 0, 5)], kRightClickText);
    case scCharsNoSpaces:
    case scChars:
    case scWords:
    case scFileSize:
        return std::string(kCountHints[cell - scCharsNoSpaces][std::clamp(s.countSource, 0, 2)])
            + "\r\rClick to open the dialog with detailed statistics.";
    case scWritingTime:
        return JoinHint("Writing time (Hours:Minutes:Seconds)", kRightClickText);
    case scWritingSpeed:
        return JoinHint(std::string(StatusCellName(cell))
                + (s.editingMs < 15000 || s.typedChars <= 0
                        ? "\r\rType more text to make this information available."
                        : ""),
            kRightClickText);
    case scWritingTarget:
        return "Writing target.\r\rClick to specify the amount of words or characters that you want to add "
               "to "
               "this document.";
    case scDraftView:
    case scDraftWrapView:
    case scPrintLayoutView:
        return std::string(StatusCellName(cell));
    case scZoomSlider:
        // Parts 0 and 3 are the two ends of the slider and 2 has a fixed hint; any other part
        // names the zoom a click at the cursor would stand for, passed in as zoomAtCursor.
        switch (zoomPart) {
        case 0:
            return "Zoom out";
        case 2:
            return "Zoom";
        case 3:
            return "Zoom in";
        default:
            return Format("Zoom %lld%%", zoomAtCursor);
        }
    case scZoom:
        return "Zoom level.\r\rClick to open the Zoom dialog.";
    default:
        return std::string(StatusCellName(cell));
    }
}

// Returns 0 for a cell without a command. That includes scWritingTarget, although
// IsStatusCellClickable accepts it, so a caller can't take clickable to mean that there is a
// command to run.
int StatusCellCommand(int cell, const TStatusState& s, bool rightHalf)
{
    (void)rightHalf;
    switch (cell) {
    case scPagePosition:
    case scLinePosition:
        return cmGoToPlace;
    case scModified:
        return cmSaveDocument;
    case scInsertMode:
        return cmToggleInsertOverwriteMode;
    case scSpelling:
        return cmShowNextMisspelling;
    case scLanguage:
        return cmLanguage;
    case scCharsNoSpaces:
    case scChars:
    case scWords:
        // A countSource of 1 means the counts are those of selected documents. StatusStateOfDoc
        // sets only 0 or 2, so this value has to come from whoever fills in the combined counts.
        return s.countSource == 1 ? cmDocBarWordCount : cmWordCount;
    case scFileSize:
        return s.countSource == 1 ? cmDocBarWordCount : cmWordCount;
    case scDraftView:
        return cmDraftView;
    case scDraftWrapView:
        return cmDraftViewWrapToWindow;
    case scPrintLayoutView:
        return cmPrintLayoutView;
    case scZoom:
        return cmShowZoomDialog;
    default:
        return 0;
    }
}

namespace {

// The page the status bar names: the caret's (the page of its line, not of its paragraph's start)
// while the caret shows in the window, else the page at the middle of the window, so that the
// number follows scrolling as well as the caret keys.
int32_t ShownPage(TDoc& doc)
{
    // The result is a page index from 0; StatusStateOfDoc adds 1 for display.
    if (doc.Form && doc.ViewMode == TViewMode::PrintLayout && PageCount(doc) > 0 && !IsCaretVisible(doc)) {
        const int32_t middle = doc.ScrollPos[1] + doc.Form->ClientHeight() / 2;
        const int32_t first = std::clamp(GetFirstVisiblePage(doc), 0, PageCount(doc) - 1);
        const int32_t last = std::clamp(GetLastVisiblePage(doc), first, PageCount(doc) - 1);
        int32_t shown = first;
        // Takes the last visible page that begins at or above the middle of the window. With page
        // tops at 0, 1000 and 2000, a scroll position of 700 and a height of 800, the middle is
        // 1100 and the second page is named. A middle that falls in the gap between two pages
        // counts for the upper one.
        for (int32_t i = first; i <= last; ++i)
            if (GetPageViewRect(doc, i).top <= middle)
                shown = i;
        return shown;
    }
    TTextPos caret = doc.Caret;
    // The caret's line number is clamped to the lines the paragraph has now. If the line has no
    // box on a page, the page of the paragraph is used, and failing that the one stored in the
    // caret.
    if (const TPar* par = doc.ParAt(caret.Par); par && !par->Lines.empty()) {
        const TLine* line
            = par->Lines[size_t(std::clamp<int32_t>(caret.Line, 0, int32_t(par->Lines.size()) - 1))];
        if (line && line->Box && line->Box->Page())
            return line->Box->Page()->PageIndex;
    }
    const int32_t caretPage = PageOfPar(doc, caret.Par);
    return caretPage >= 0 ? caretPage : caret.Page;
}

} // namespace

// Reads everything the cells need in one go. Without withCounts, countSource and the three counts
// keep their default values and the caller has to supply them.
TStatusState StatusStateOfDoc(TDoc& doc, bool withCounts)
{
    TStatusState s;
    s.hasDoc = true;
    s.viewMode = doc.ViewMode;
    s.printLayout = doc.ViewMode == TViewMode::PrintLayout;
    s.zoom = doc.Zoom;
    s.modified = doc.Modified != 0;
    s.readOnly = doc.IsReadOnly();
    s.encrypted = doc.FormatCode == dfProtected;
    if (TDocDispatcher* dispatcher = GetDocDispatcher())
        if (const TOpenDocInfo* info = dispatcher->InfoOf(doc))
            s.restored = info->restored;

    // At least 1, so a document with no pages laid out yet shows "Page 1/1" and the clamp of the
    // page below has a valid range.
    s.pageCount = std::max(1, PageCount(doc));
    s.pagesStopped = !doc.Flag(TModeFlag::PaginationComplete) && PageCount(doc) >= kPageCountShownLimit;
    if (s.pagesStopped)
        s.pageCount = kPageCountShownLimit;
    // Clamped after the count was capped, so a caret beyond the shown limit still gives the limit
    // as its page, next to the "+".
    s.page = std::clamp(ShownPage(doc) + 1, 1, s.pageCount);
    s.sectionCount = std::max<int32_t>(1, int32_t(doc.SectionsByIndex.size()));
    if (const TSection* section = SectionOfPar(doc, doc.Caret.Par)) {
        const auto it = std::find(doc.SectionsByIndex.begin(), doc.SectionsByIndex.end(), section);
        if (it != doc.SectionsByIndex.end())
            s.section = int32_t(it - doc.SectionsByIndex.begin()) + 1;
    }

    if (const TPar* par = doc.ParAt(doc.Caret.Par)) {
        // The offset may stand behind the last character, so it is pulled back to that one; in an
        // empty paragraph it becomes 0.
        const TCharFormat format
            = par->CharFormatAt(std::clamp(doc.Caret.Offset, 0, std::max(0, par->CharCount - 1)));
        if (format[csLanguage] != kUnset32 && format[csLanguage] > 0)
            s.language = GetLanguageName(format[csLanguage]);
        // The line of the paragraph that shows the caret, and the caret's place in it.
        const TLine* caretLine = nullptr;
        int32_t line = 0;
        for (size_t i = 0; i < par->Lines.size(); ++i) {
            if (par->Lines[i] && par->Lines[i]->FirstChar <= doc.Caret.Offset) {
                caretLine = par->Lines[i];
                line = int32_t(i);
            }
        }
        s.line = line + 1;
        s.column = doc.Caret.Offset + 1 - (caretLine ? caretLine->FirstChar : 0);
        int32_t top = 0;
        // Measured from the top of the page to the top of the caret's line; it stays 0 while the
        // line has no box.
        if (caretLine && caretLine->Box)
            top = OffsetToAncestorTwips(*caretLine->Box, { 0, caretLine->Top }, caretLine->Box->Page()).y;
        s.verticalPosition = FormatMeasure(top);
    }

    // The spelling cell: 0 off, 1 not started, 2 checking, 3 clean, 4 misspellings, 5 words no
    // checker serves.
    if (!(SpellcheckManager().Options() & scCheckAsYouType))
        s.spellingState = 0;
    else
        switch (DocSpelling(doc).State) {
        // The document's states are numbered differently from the cell's: its 2 is the cell's 3,
        // and its 3 the cell's 5. The cell's numbers must fit kSpellingHints.
        case 1:
            s.spellingState = 1;
            break;
        case 2:
            s.spellingState = 3;
            break;
        case 3:
            s.spellingState = 5;
            break;
        case 4:
            s.spellingState = 4;
            break;
        // Any other state counts as checking in progress.
        default:
            s.spellingState = 2;
            break;
        }

    s.editingMs = int64_t(WritingTimeMs(doc));
    s.typedChars = TypedCharacterCount(doc);

    std::error_code ec;
    // Both calls take an error code so that a missing or unreachable file does not throw. If the
    // size can't be read, file_size returns its largest value, which becomes -1 here and leaves
    // the cell empty.
    if (!doc.Flag(TModeFlag::NoFileYet) && std::filesystem::is_regular_file(doc.FileName, ec))
        s.fileSize = int64_t(std::filesystem::file_size(doc.FileName, ec));

    // The counts are those the idle steps formed last (a long document is never counted here, while
    // the user types); until the first count ends, the target shows no progress.
    const TWordCountTotals& totals = WordCountTotals(doc);
    // Without a target the text stays empty, and StatusCellText shows "Target" instead. Progress
    // is measured on the whole document, even while the count cells show those of a selection.
    if (const TEditState::TWritingTarget& target = EditState(doc).WritingTarget; target.Amount > 0)
        s.writingTarget
            = WritingTargetText(doc, totals.Ready ? WordCountInUnit(totals.Whole, target.Unit) : target.Base);
    if (withCounts) {
        s.countSource = totals.OfSelection ? 2 : 0;
        s.chars = totals.Shown.CharsWithSpaces;
        s.charsNoSpaces = totals.Shown.CharsNoSpaces;
        s.words = totals.Shown.Words;
    }
    return s;
}

// Only the outermost Push saves the message; the inner ones just count, because what they see is
// already a temporary message.
void TStatusMessageNesting::Push(const TStatusMessage& current)
{
    if (depth_++ == 0)
        saved_ = current;
}

// True only when the outermost level ends, and only then is restore written. After two calls of
// Push, the first Pop returns false and the second hands back the message saved by the first Push.
// A Pop without a Push changes nothing.
bool TStatusMessageNesting::Pop(TStatusMessage& restore)
{
    if (depth_ == 0)
        return false;
    if (--depth_ > 0)
        return false;
    restore = saved_;
    return true;
}

} // namespace vel
