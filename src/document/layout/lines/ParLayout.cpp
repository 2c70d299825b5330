/*
 * Turns a paragraph's content into lines and keeps, replaces or finds those lines. FormatPar
 * restores the format and content position at its starting line, releases the lines from there on,
 * and then runs a cycle of NewLine and BreakLine until the cursor is used up; FinishLine follows
 * once the lines exist. A wrap context sends the work through FormatWrapped, which fills rows of
 * pieces between obstacles. The functions that make, release or move lines also report to a single
 * watch, shared by the whole program.
 */
#include "document/layout/lines/ParLayout.h"

#include "document/doc/Doc.h"
#include "document/fields/DropCapSettings.h"
#include "document/layout/lines/LineGeometry.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/CharFormatTable.h"
#include "document/model/Par.h"
#include "services/units/LayoutUnits.h"

#include <algorithm>

namespace vel {

namespace {

// The paragraph whose lines a caller watches, and whether they changed since it began to.
const TPar* watchedPar = nullptr;
bool watchedChanged = false;

// ReleaseFrom reports here even when it has no line to release, so formatting a watched paragraph
// again counts as a change.
void NoteLinesChanged(const TPar& par)
{
    if (&par == watchedPar)
        watchedChanged = true;
}

void ReleaseFrom(TPar& par, size_t first)
{
    NoteLinesChanged(par);
    while (par.Lines.size() > first) {
        ReleaseLine(par.Lines.back());
        par.Lines.pop_back();
    }
}

// Rectangles that merely touch do not meet: one ending at 500 and one starting at 500 can stand
// side by side.
bool Meets(const TRect& a, const TRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Contains(const TRect& r, int32_t x, int32_t y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Lays out the paragraph in rows of pieces beside the obstacles of the wrap context.
void FormatWrapped(TPar& par, TContentCursor& cursor, TParChars text, int32_t width, TWrapContext& w)
{
    // Positions in the wrap context are twips, while line positions are layout units, hence the
    // ToTwips calls below. Each turn of the outer loop adds a full-width line, places a row, or
    // moves Y down to where a row may fit.
    TMeasureState& m = Measure();
    w.Pieces.clear();
    w.Right = width;
    w.MinWidth = 1;
    bool free = false, resume = false, placeFound = false;
    auto nextRow = [&]() { return par.Lines.empty() ? 0 : par.Lines.back()->Row + 1; };
    while (cursor.Left() > 0) {
        // Once no obstacle ends below Y, `free` stays true and the rest of the content is broken
        // into full-width lines without the wrap context.
        if (!free) {
            free = true;
            for (const TRect& o : w.Obstacles)
                if (w.Y == kUnset32 || o.bottom > w.Y)
                    free = false;
        }
        if (free) {
            TLine* line = NewLine(par);
            line->RightLimit = width;
            line->Index = int32_t(par.Lines.size());
            line->Row = nextRow();
            // After a jump below obstacles, the first full-width line stores its own top, because
            // Y no longer follows simply from the rows above.
            if (resume) {
                line->Flags |= lfOwnTop;
                line->Top = w.Y;
                resume = false;
            }
            par.Lines.push_back(line);
            BreakLine(*line, cursor, text, nullptr);
            continue;
        }
        const size_t rowStart = par.Lines.size();
        w.Pieces.clear();
        w.RowHeight = 0;
        if (!placeFound) {
            w.X = rowStart == 0 ? 0 : m.ToTwips(LineIndentAt(par, par.Lines.back()->EndChar()));
            if (w.Y == kUnset32)
                w.Y = 0;
            // Hops right until the point (X, Y) lies in no obstacle. The scan repeats because a
            // hop may land in an obstacle already passed: with obstacles at 500 to 900 and then 0
            // to 500, X goes from 0 to 500 and on the second scan to 900.
            for (bool moved = true; moved;) {
                moved = false;
                for (const TRect& o : w.Obstacles)
                    if (Contains(o, w.X, w.Y)) {
                        w.X = o.right;
                        moved = true;
                    }
            }
        }
        placeFound = false;
        const int32_t rowX = w.X;
        while (cursor.Left() > 0 && w.X < w.Right) {
            TLine* line = NewLine(par);
            line->RightLimit = width;
            line->Index = int32_t(par.Lines.size());
            line->Top = w.Y;
            line->Flags |= lfWrapPiece;
            const bool firstPiece = par.Lines.size() == rowStart;
            if (firstPiece)
                line->Flags |= lfFirstPiece;
            line->Row = firstPiece ? nextRow() : par.Lines.back()->Row;
            // The piece starts with no width or height and must be in Pieces before BreakLine
            // runs, which receives it through the context.
            w.Pieces.push_back({ w.X, w.Y, w.X, w.Y });
            par.Lines.push_back(line);
            const size_t before = cursor.Offset;
            const int32_t xBefore = w.X;
            BreakLine(*line, cursor, text, &w);
            if (line->ContentLength == 0) {
                // The piece took nothing: it is dropped and the next one tried where the band moved.
                cursor.Offset = before;
                par.Lines.pop_back();
                ReleaseLine(line);
                w.Pieces.pop_back();
                // If breaking did not move X either, another try would start from the same place
                // and never end.
                if (w.X <= xBefore)
                    break;
            } else if (w.X < w.Pieces.back().right) {
                w.X = w.Pieces.back().right;
            }
        }
        if (par.Lines.size() == rowStart) {
            // No room on this row: move below the obstacles the probe meets.
            par.Flags |= pfWrapsAround;
            resume = true;
            // The search starts at the nearest obstacle bottom below Y, the first height at which
            // room can open up.
            int32_t y = 0x7FFFFFFF;
            for (const TRect& o : w.Obstacles)
                if (o.bottom > w.Y)
                    y = std::min(y, o.bottom);
            if (y == 0x7FFFFFFF)
                break;
            const int32_t height = std::max(w.RowHeight, 1);
            // Slides a probe of MinWidth by the row height to the right past the obstacles it
            // meets. If it runs out of width, the probe drops by the shortest distance to the
            // bottom of an obstacle it met. With Y at 100, a right limit of 9000 and full-width
            // obstacles ending at 300 and 800, it tries 300, drops by 500 and settles at 800.
            for (int guard = 0; guard < 10000; ++guard) {
                w.X = rowX;
                int32_t step = 0x7FFFFFFF;
                bool hit = false;
                for (bool again = true; again;) {
                    again = false;
                    for (const TRect& o : w.Obstacles) {
                        const TRect probe { w.X, y, w.X + w.MinWidth, y + height };
                        if (Meets(probe, o)) {
                            hit = true;
                            w.X = o.right;
                            step = std::min(step, o.bottom - y);
                            if (w.X + w.MinWidth <= w.Right) {
                                again = true;
                                hit = false;
                            }
                            break;
                        }
                    }
                }
                if (!hit) {
                    w.Y = y;
                    break;
                }
                y += std::max(step, 1);
            }
            // X and Y now come from the probe, so the next turn must not search for a starting
            // point again.
            placeFound = true;
            continue;
        }
        // The row is placed: limit each piece by the obstacles to its right and share the metrics.
        w.Y = w.Pieces.empty() ? w.Y : w.Pieces.front().bottom;
        int16_t ascent = 0, descent = 0, spacing = 0;
        for (size_t i = rowStart; i < par.Lines.size(); ++i) {
            TLine& line = *par.Lines[i];
            line.RightLimit = w.Right;
            const TRect piece { m.ToTwips(line.Pos(0)), line.Top, w.Right,
                line.Top + std::max(w.RowHeight, 1) };
            // Obstacles starting left of the piece do not limit it; among the others the nearest
            // wins. For a piece at 0 with obstacles at 3000 and 6000, the limit becomes 3000.
            for (const TRect& o : w.Obstacles)
                if (Meets(piece, o) && o.left >= piece.left)
                    line.RightLimit = std::min(line.RightLimit, o.left);
            ascent = std::max(ascent, line.Ascent);
            descent = std::max(descent, line.Descent);
            spacing = std::max(spacing, line.SpacingAscent);
        }
        // The largest values go to the whole row, so that its pieces share one baseline and
        // height. This needs a second pass, as a later piece may raise them.
        for (size_t i = rowStart; i < par.Lines.size(); ++i) {
            par.Lines[i]->Ascent = ascent;
            par.Lines[i]->Descent = descent;
            par.Lines[i]->SpacingAscent = spacing;
        }
        if (w.Pieces.empty() || w.Y == kUnset32)
            free = true;
    }
    w.Pieces.clear();
    // A row reaches from a line marked lfFirstPiece to the next such line, so marking the first
    // row stops there, and marking the last row runs backwards to its opening piece.
    if (!par.Lines.empty() && (par.Lines.front()->Flags & lfWrapPiece)) {
        par.Lines.front()->Flags |= lfFirstRow;
        for (size_t i = 1; i < par.Lines.size() && !(par.Lines[i]->Flags & lfFirstPiece); ++i)
            par.Lines[i]->Flags |= lfFirstRow;
    }
    if (!par.Lines.empty() && (par.Lines.back()->Flags & lfWrapPiece))
        for (size_t i = par.Lines.size(); i-- > 0;) {
            par.Lines[i]->Flags |= lfLastRow;
            if (par.Lines[i]->Flags & lfFirstPiece)
                break;
        }
}

} // namespace

// The new line begins where the last line in the paragraph ends, so that one must have been broken
// already, and the new one must not be in Lines yet. The caller adds it.
TLine* NewLine(TPar& par)
{
    NoteLinesChanged(par);
    TLine* line = AcquireLine();
    if (!par.Lines.empty()) {
        const TLine& last = *par.Lines.back();
        line->ContentOffset = last.ContentOffset + last.ContentLength;
        line->FirstChar = last.EndChar();
    }
    // Records the format reached so far, from which FormatPar can later start again at this line.
    line->StartFormat = InternPropRecord(Measure().Cur);
    line->Flags = lfNew;
    line->Par = &par;
    return line;
}

void FormatPar(TPar& par, int32_t firstLine, int32_t width, TWrapContext* wrap)
{
    TDoc* doc = dynamic_cast<TDoc*>(par.Doc);
    if (!doc)
        return;
    par.Analyze();
    if (firstLine == 0)
        par.Flags &= uint16_t(~pfWrapsAround);
    firstLine = std::max(firstLine, 0);
    TParText text(par);
    const TParChars chars { text.Data(), 0, par.CharCount };
    TContentCursor cursor { 0, par.Content.Size() };

    // The format in force where formatting starts.
    TCharFormat start;
    const size_t count = par.Lines.size();
    if (firstLine == 0 || count == 0) {
        start = DefaultCharFormat();
        firstLine = 0;
    } else if (size_t(firstLine) < count) {
        const TLine& line = *par.Lines[size_t(firstLine)];
        // Start formats are interned with sizes at the plain layout scale.
        RestoreCharFormat(line.StartFormat, start);
        cursor.Offset = size_t(line.ContentOffset);
    } else {
        const TLine& last = *par.Lines.back();
        start = par.CharFormatAt(last.EndChar());
        cursor.Offset = size_t(last.ContentOffset + last.ContentLength);
        firstLine = int32_t(count);
    }
    BeginParMeasuring(*doc, par, start);
    // Comes after the start has been read, because it releases the very line that supplied it.
    ReleaseFrom(par, size_t(firstLine));

    TField* dropCap
        = firstLine == 0 && (par.Flags & pfHasDropCap) ? DropCapOfPar(*doc, par.GetIndex()) : nullptr;
    if (dropCap) {
        // The cursor ends with the drop cap's field, so the single line made here cannot take in
        // text after it.
        cursor.End = std::min(par.CharByteOffset(dropCap->Range.End.Offset), par.Content.Size());
        TLine* line = NewLine(par);
        line->RightLimit = width;
        line->Flags |= lfDropCap;
        par.Lines.push_back(line);
        doc->PushFlagSet(TModeFlag::MeasuringPass);
        BreakLine(*line, cursor, chars, nullptr);
        doc->PopFlag();
        if (const auto* settings = dynamic_cast<const TDropCapSettings*>(dropCap->OwnedData.get()))
            line->Height = -settings->Values[1];
    } else if (!wrap) {
        // Nothing else ends this loop, so every BreakLine call must consume some content.
        while (cursor.Left() > 0) {
            TLine* line = NewLine(par);
            line->RightLimit = width;
            line->Index = line->Row = int32_t(par.Lines.size());
            par.Lines.push_back(line);
            BreakLine(*line, cursor, chars, nullptr);
        }
    } else {
        FormatWrapped(par, cursor, chars, width, *wrap);
    }
    for (size_t i = par.Lines.size(); i-- > size_t(firstLine);) {
        par.Lines[i]->Index = int32_t(i);
        FinishLine(*par.Lines[i], text.Data());
    }
    // Needs the heights that FinishLine has just computed. The strip is practically unbounded
    // sideways, so an obstacle anywhere beside a line with its own top sets the flag.
    if (wrap)
        for (size_t i = size_t(firstLine); i < par.Lines.size() && !(par.Flags & pfWrapsAround); ++i) {
            const TLine& line = *par.Lines[i];
            if (!(line.Flags & lfOwnTop))
                continue;
            const TRect strip { -0x3FFFFFFF, line.Top, 0x3FFFFFFF, line.Top + line.Height };
            for (const TRect& o : wrap->Obstacles)
                if (Meets(strip, o))
                    par.Flags |= pfWrapsAround;
        }
}

void ResetLayout(TPar& par, bool reformat, int32_t width)
{
    ReleaseFrom(par, 0);
    if (!reformat) {
        par.Flags &= uint16_t(~(pfFormatted | pfAnalyzed));
        return;
    }
    par.Analyze();
    int32_t right = par.Format.Get(ppRightIndent);
    if (right == kUnset32)
        right = 0;
    const TDoc* doc = dynamic_cast<const TDoc*>(par.Doc);
    // Outside print layout a negative right indent does not widen the text: with a width of 9000
    // and an indent of -500, lines get 9500 in print layout and 9000 elsewhere.
    if (right < 0 && doc && doc->ViewMode != TViewMode::PrintLayout)
        right = 0;
    FormatPar(par, 0, width - right);
    par.Flags |= pfFormatted;
}

int32_t LineCount(const TPar& par)
{
    return int32_t(par.Lines.size());
}

int32_t LineOfOffset(const TPar& par, int32_t offset, int32_t preferredLine, bool allowAfterBreak)
{
    if (par.Lines.empty())
        return 0;
    // A binary search that remembers the last line probed, so an offset past the end gives the
    // last line and one before the start gives the first.
    int32_t lo = 0, hi = int32_t(par.Lines.size()) - 1, found = 0;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        found = mid;
        const TLine& line = *par.Lines[size_t(mid)];
        if (offset < line.FirstChar)
            hi = mid - 1;
        else if (offset >= line.EndChar())
            lo = mid + 1;
        else
            break;
    }
    const TLine& line = *par.Lines[size_t(found)];
    if (found > 0 && found > preferredLine && preferredLine != 0x7FFFFFFF && offset == line.FirstChar) {
        const TLine& prev = *par.Lines[size_t(found - 1)];
        if (allowAfterBreak || !LineEndsWithBreak(prev))
            return found - 1;
    }
    return found;
}

bool IsPlaced(const TPar& par)
{
    return (par.Flags & pfFormatted) && !par.Lines.empty() && par.Lines.front()->Box;
}

// There is one watch: starting another replaces it, and the earlier paragraph then no longer
// counts as unchanged.
void WatchLines(const TPar* par)
{
    watchedPar = par;
    watchedChanged = false;
}

bool WatchedLinesUnchanged(const TPar& par)
{
    return &par == watchedPar && !watchedChanged;
}

// The lines are moved out, while the content is copied and stays in place for the caller to
// change. The flags are saved before pfFormatted is cleared, so restoring brings that mark back.
void SaveLayout(TPar& par, TSavedLayout& saved)
{
    NoteLinesChanged(par);
    saved.Lines = std::move(par.Lines);
    par.Lines.clear();
    saved.Content.Clear();
    saved.Content.Append(par.Content.Data(), par.Content.Size());
    saved.CharCount = par.CharCount;
    saved.Flags = par.Flags;
    saved.FlowState = par.FlowState;
    par.Flags &= uint16_t(~pfFormatted);
}

// Lines made in the meantime are released first, since the move would otherwise overwrite the list
// that holds them. The saved lines and content are used up, so a saved layout can be restored
// once.
void RestoreLayout(TPar& par, TSavedLayout& saved)
{
    ReleaseFrom(par, 0);
    par.Lines = std::move(saved.Lines);
    saved.Lines.clear();
    par.Content.Clear();
    par.Content.Append(saved.Content.Data(), saved.Content.Size());
    saved.Content.Clear();
    par.CharCount = saved.CharCount;
    par.Flags = saved.Flags;
    par.FlowState = saved.FlowState;
}

} // namespace vel
