#include "editing/lists/ListLabel.h"

#include "document/layout/lines/Line.h"
#include "document/layout/lines/MeasureState.h"
#include "document/layout/lines/ParLayout.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "document/pictures/Shape.h"
#include "platform/Rounding.h"
#include "services/units/ScreenUnits.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

constexpr uint8_t kFollowTab = 0;
constexpr uint8_t kFollowNothing = 2;
constexpr uint8_t kAlignCentred = 1;
constexpr uint8_t kAlignRight = 2;

// Attributes a bullet never takes from the text it stands before: a bold or struck-through paragraph
// end would otherwise give a bold or struck-through bullet.
constexpr int kSlotsClearedForBullets[]
    = { csBold, csItalic, csStrike, csDoubleStrike, csSmallCaps, csAllCaps, csVertPos, csSpacing, csKerning };

// The picture is drawn at 85 % of the text height; the scale is that height over the picture's.
int32_t PictureBulletScale(const TListLevel& level, const TCharFormat& end)
{
    const TShape* shape = ShapeOfHandle(level.PictureBullet);
    if (!shape)
        return 0;
    int32_t size = level.CharFormat[csSize];
    if (size == kUnset32)
        size = end[csSize];
    const int32_t pictureHeight = TwipsToScreenPixels(shape->Props.NaturalHeight);
    // A picture without a height cannot be scaled to the text; it keeps its own size.
    if (pictureHeight <= 0)
        return 0;
    return ScalePercent(MulDiv(-HalfPointsToFontHeight(size), 100, pictureHeight), 85);
}

void AppendUnits(TMemory& buffer, std::u16string_view text)
{
    buffer.Append(text.data(), text.size() * sizeof(char16_t));
}

void CopyIndentsAndTabs(TPar& label, const TPar& owner)
{
    for (int prop : { ppLeftIndent, ppFirstIndent, ppTabs })
        label.Format.Set(prop, owner.Format.Get(prop));
}

// Lays the label out on one line as wide as it needs (the painter does the same for a label nobody
// laid out).
void LayOut(TPar& label)
{
    ResetLayout(label, false, 0);
    FormatPar(label, 0, kTabExpansionLimit);
    label.Flags |= pfFormatted;
}

// The width of the tab that follows a centred or right-aligned label: the tab alone, starting where
// the shifted label ends.
int32_t MeasureFollowingTab(TAutoListPar& label, int32_t indentShift)
{
    TMemory content = std::move(label.Content);
    const int32_t count = label.CharCount;
    const int32_t firstIndent = label.Format.Get(ppFirstIndent);
    label.Content = TMemory();
    label.CharCount = 0;
    label.AppendCode(pcSpecialChar, scTab);
    label.ContentChanged();
    const int32_t indent = firstIndent == kUnset32 ? 0 : firstIndent;
    label.Format.Set(ppFirstIndent, std::clamp(indent + indentShift, -32767, 32767));
    LayOut(label);
    int32_t width = 0;
    if (!label.Lines.empty()) {
        const TLine& line = *label.Lines.front();
        width = line.EndX() - line.Pos(0);
    }
    label.Content = std::move(content);
    label.CharCount = count;
    label.Format.Set(ppFirstIndent, firstIndent);
    label.ContentChanged();
    return width;
}

// Moves a centred or right-aligned label left so that its text is centred on, or ends at, the place
// where a left-aligned label would start.
void ShiftLabel(TAutoListPar& label, const TListLevel& level)
{
    TLine& line = *label.Lines.front();
    const int32_t upTo
        = std::clamp(level.Follow == kFollowTab ? label.CharCount - 1 : label.CharCount, 0, line.CharCount);
    const int32_t width = line.Pos(upTo) - line.Pos(0);
    const int32_t shift = level.Alignment == kAlignRight ? width : width / 2;
    label.LabelShift = LayoutUnitsToTwips(shift);
    // The layout takes the shift back from the label's width in the same units (twips), so the
    // positions move by that converted value and the text after the label starts where it should.
    const int32_t moved = TwipsToLayoutUnits(label.LabelShift);
    if (level.Follow != kFollowTab) {
        for (int32_t& x : line.Positions)
            x -= moved;
        return;
    }
    // The tab must still reach its stop: it is measured from where the shifted text ends.
    const int32_t tabWidth
        = MeasureFollowingTab(label, level.Alignment == kAlignCentred ? label.LabelShift : 0);
    LayOut(label);
    if (label.Lines.size() != 1)
        return;
    TLine& again = *label.Lines.front();
    const int32_t n = again.CharCount;
    if (n < 1 || again.Positions.size() < size_t(n) + 1)
        return;
    for (int32_t k = 0; k < n; ++k)
        again.Positions[size_t(k)] -= moved;
    again.Positions[size_t(n)] = again.Positions[size_t(n) - 1] + tabWidth;
}

} // namespace

TLabelContent BuildLabelContent(
    const TPar& owner, const TListLevel& level, const std::u16string& text, bool pictureBullet)
{
    TLabelContent out;
    if (text.empty() && level.Follow == kFollowNothing)
        return out;
    TCharFormat end = owner.CharFormatAt(std::max(owner.CharCount - 1, 0));
    if (IsBulletFormat(level.NumberFormat))
        for (int slot : kSlotsClearedForBullets)
            end[slot] = 0;
    if (pictureBullet)
        out.BulletSize = PictureBulletScale(level, end);
    TCharFormat label = end;
    OverlayCharFormat(label, level.CharFormat);
    const TCharFormat& base = DefaultCharFormat();

    if (!text.empty()) {
        for (int slot = csLanguage; slot >= 0; --slot)
            if (label[slot] != base[slot])
                AppendContentCode(out.Content, uint8_t(slot), uint32_t(label[slot]));
        if (pictureBullet) {
            AppendContentCode(out.Content, pcShape, level.PictureBullet);
            out.CharCount = 1;
        } else {
            // Characters below 32 never stand in paragraph text: a tab of the template becomes the
            // special character, any other control character read from a file is left out.
            size_t runStart = 0;
            for (size_t i = 0; i <= text.size(); ++i) {
                if (i < text.size() && text[i] >= 32)
                    continue;
                AppendUnits(out.Content, std::u16string_view(text).substr(runStart, i - runStart));
                out.CharCount += int32_t(i - runStart);
                if (i < text.size() && text[i] == scTab) {
                    AppendContentCode(out.Content, pcSpecialChar, scTab);
                    ++out.CharCount;
                }
                runStart = i + 1;
            }
        }
    }
    if (level.Follow != kFollowNothing) {
        // The separator has the paragraph's own formatting, at the label's size.
        const TCharFormat& before = text.empty() ? base : label;
        for (int slot = csLanguage; slot >= 0; --slot)
            if (slot != csSize && end[slot] != before[slot])
                AppendContentCode(out.Content, uint8_t(slot), uint32_t(end[slot]));
        if (level.Follow == kFollowTab)
            AppendContentCode(out.Content, pcSpecialChar, scTab);
        else
            AppendUnits(out.Content, u" ");
        ++out.CharCount;
    }
    return out;
}

bool LabelIsCurrent(
    const TAutoListPar& label, const TPar& owner, const TLabelContent& content, uint8_t alignment)
{
    if (label.Content.Size() != content.Content.Size() || label.CharCount != content.CharCount
        || label.BulletSize != content.BulletSize || label.LabelAlign != alignment)
        return false;
    if (content.Content.Size() > 0
        && std::memcmp(label.Content.Data(), content.Content.Data(), content.Content.Size()) != 0)
        return false;
    for (int prop : { ppFirstIndent, ppLeftIndent, ppTabs })
        if (label.Format.Get(prop) != owner.Format.Get(prop))
            return false;
    return true;
}

void FillLabel(
    TAutoListPar& label, const TPar& owner, TLabelContent content, const TListLevel& level, bool hasText)
{
    label.Content = std::move(content.Content);
    label.CharCount = content.CharCount;
    label.BulletSize = content.BulletSize;
    label.LabelAlign = level.Alignment;
    label.LabelShift = 0;
    label.ContentChanged();
    CopyIndentsAndTabs(label, owner);
    if (label.CharCount == 0) {
        ResetLayout(label, false, 0);
        return;
    }
    LayOut(label);
    if (hasText && (level.Alignment == kAlignCentred || level.Alignment == kAlignRight)
        && label.Lines.size() == 1)
        ShiftLabel(label, level);
}

void EmptyLabel(TAutoListPar& label)
{
    label.Content = TMemory();
    label.CharCount = 0;
    label.LabelShift = 0;
    label.BulletSize = 0;
    label.ContentChanged();
    ResetLayout(label, false, 0);
}

} // namespace vel
