/*
 * Shows marked-up text as laid-out lines in a scrolling widget and turns mouse input into link
 * hovers, clicks and drags. FormatText lays Text out into lines_ and collects links_; until it has
 * run, only the background is painted. Painting and hit testing use the same metrics, text width
 * and scroll position, so a link is found where it is drawn. hovered_ and pressed_ are positions
 * in links_, with -1 for none, so a new layout drops them first. scroll_ points to the first
 * visible row, held in the caller's variable or in the box's own.
 */
#include "ui/widgets/HyperBox.h"
#include "ui/widgets/ColorModeRepaint.h"

#include "ui/widgets/ScrollBarEx.h"
#include "ui/widgets/SharedGlyphs.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>
#include <QWheelEvent>

namespace vel {

namespace {

QColor ToQColor(TColor c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

// The interface metrics of the box's pieces, from its font.
THyperMetrics MetricsFor(const QWidget& widget)
{
    THyperMetrics metrics;
    const QFontMetrics fm(widget.font());
    metrics.lineHeight = std::max(1, fm.height());
    const int check = widget.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &widget);
    // Capped at the line height so that a style with large check boxes does not draw over the
    // neighbouring lines.
    metrics.checkWidth = std::min(check, metrics.lineHeight);
    // The lowest bit is forced on to make the width odd, which gives the plus sign a true middle
    // pixel: a line height of 18 gives 10, then 11.
    metrics.iconWidth = std::max(7, (metrics.lineHeight * 9 / 16) | 1);
    metrics.colorBoxSize = std::max(7, metrics.lineHeight * 11 / 16);
    metrics.pictureWidth = std::max(16, metrics.lineHeight);
    metrics.spacing = std::max(2, fm.horizontalAdvance(QLatin1Char(' ')));
    metrics.smallIndent = fm.horizontalAdvance(QStringLiteral("MM"));
    metrics.largeIndent = fm.horizontalAdvance(QStringLiteral("MMMMM"));
    metrics.textMargin = 4;
    metrics.topMargin = 4;
    return metrics;
}

// Gives the layout its character widths. Both fonts' metrics are built once here because the
// layout asks for one character at a time.
class TFontMeasure final : public IHyperMeasure {
public:
    explicit TFontMeasure(const QFont& font)
        : regular_(font)
        , bold_(BoldOf(font))
    {
    }
    int32_t CharWidth(char16_t c, bool bold) override
    {
        return (bold ? bold_ : regular_).horizontalAdvance(QChar(c));
    }

private:
    static QFont BoldOf(QFont font)
    {
        font.setBold(true);
        return font;
    }
    QFontMetrics regular_;
    QFontMetrics bold_;
};

// Leaves out the control codes below 32 and also the no-break space, which the painting code lets
// back in by name.
bool IsPrintable(char16_t c)
{
    return c >= 32 && c != hb::kNoBreakSpace;
}

} // namespace

THyperBox::THyperBox(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    // Holds because paintEvent fills the whole rectangle first; Qt no longer clears the widget
    // before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    metrics_ = MetricsFor(*this);
    bar_ = new TScrollBarEx(Qt::Vertical, this);
    bar_->hide();
    connect(bar_, &TScrollBarEx::Changed, this, &THyperBox::OnBarChanged);
    dragTimer_.setInterval(200);
    connect(&dragTimer_, &QTimer::timeout, this, &THyperBox::OnDragTimer);
    // A box starts in the colour mode's colours and follows its changes until its owner gives it
    // colours of its own.
    SetColors(CurrentControlColors());
}

// Ends the following of the colour mode for good. Lines already laid out keep their old colours
// until FormatText runs again.
void THyperBox::ApplyColors(const TControlColors& colors)
{
    followsColorMode_ = false;
    SetColors(colors);
}

void THyperBox::SetColors(const TControlColors& colors)
{
    BackgroundColor = colors.background;
    TextColor = colors.text;
    LinkColor = colors.link;
    HoverColor = colors.hover;
    GrayColor = colors.dark ? colors.grey : RGBColor(0xA0, 0xA0, 0xA0);
    bar_->SetColors(colors);
    update();
}

int THyperBox::LayoutWidth() const
{
    const int border = Border ? (FlatBorder ? 1 : 2) : 0;
    return width() - 2 * border;
}

// Lays the text out, first at full width and, if that gives too many lines, again with room for
// the scroll bar. A width of 0 or less means the widget's own width. The box keeps the
// scrollPosition pointer and writes through it later, so the variable must live as long as the box
// uses it; null selects the box's own.
void THyperBox::FormatText(int width, int* scrollPosition)
{
    // The hovered and pressed indices refer to the links about to be replaced, so they are dropped
    // before anything changes.
    CancelMode();
    scroll_ = scrollPosition ? scrollPosition : &ownScroll_;
    formatWidth_ = width;
    metrics_ = MetricsFor(*this);
    metrics_.grayColor = GrayColor;
    // A width of 200 with a margin of 4 on each side leaves 192 for the text.
    const int full = (width > 0 ? width : LayoutWidth()) - 2 * metrics_.textMargin;
    TFontMeasure measure(font());
    THBState initial;
    initial.text = TextColor;
    initial.back = BackgroundColor;
    lines_ = LayoutHyperText(Text, full, metrics_, measure, initial);
    // While this is set, OnBarChanged ignores the bar, so setting its range cannot move the scroll
    // position.
    formatting_ = true;
    const int count = int(lines_.size());
    if (count > VisibleLines) {
        const int barWidth = bar_->ButtonSize();
        lines_ = LayoutHyperText(Text, full - barWidth, metrics_, measure, initial);
        // The narrower layout can wrap into more lines, so the limits come from the new count: 30
        // lines with 10 visible allow rows 0 to 20.
        const int lines = int(lines_.size());
        *scroll_ = std::clamp(*scroll_, 0, std::max(0, lines - VisibleLines));
        if (!Updating) {
            bar_->SetRange(0, std::max(0, lines - 1));
            bar_->SetSteps(1, std::max(1, VisibleLines - 1));
            bar_->SetPage(VisibleLines);
            bar_->SetPositionQuiet(*scroll_);
            bar_->setGeometry(this->width() - barWidth - (Border ? 2 : 0), 2, barWidth, height() - 4);
            bar_->show();
        }
    } else {
        // With no limit on the visible lines the caller's position is left as it is; otherwise all
        // the lines fit and the view returns to the top.
        if (VisibleLines != std::numeric_limits<int>::max())
            *scroll_ = 0;
        bar_->hide();
    }
    formatting_ = false;
    widest_ = 0;
    for (const THBLine& line : lines_)
        widest_ = std::max(widest_, line.width);
    links_ = CollectHyperLinks(Text);
    formatted_ = true;
    // CancelMode cleared the hover, and the link under a resting pointer may have changed, so it
    // is found again from the new lines and links.
    if (underMouse())
        UpdateHover(mapFromGlobal(QCursor::pos()));
    if (!Updating)
        update();
}

void THyperBox::SetScrollPosition(int row)
{
    // Taking the smaller of the two counts keeps the last row from going negative: 5 lines with 10
    // visible give 0, and 30 lines give 20.
    const int last = std::max(0, int(lines_.size()) - std::min<int>(VisibleLines, int(lines_.size())));
    row = std::clamp(row, 0, last);
    if (row == *scroll_)
        return;
    *scroll_ = row;
    bar_->SetPositionQuiet(row);
    update();
}

void THyperBox::OnBarChanged(int position)
{
    if (formatting_)
        return;
    SetScrollPosition(position);
}

const THyperBoxHLink* THyperBox::Link(int index) const
{
    return index >= 0 && index < int(links_.size()) ? &links_[size_t(index)] : nullptr;
}

// Takes a character position in Text, whereas Link takes a position in links_.
const THyperBoxHLink* THyperBox::LinkAt(int index) const
{
    return HyperLinkAt(links_, index);
}

// Takes widget coordinates and removes the border before looking the character up. The result is a
// position in links_, or -1 when no character or no link is there.
int THyperBox::LinkIndexAtPoint(QPoint p) const
{
    const int border = Border ? (FlatBorder ? 1 : 2) : 0;
    // Must stay equal to the width PaintLine computes, or clicks would miss links on lines whose
    // start depends on the width.
    const int textWidth
        = (bar_->isVisible() ? LayoutWidth() - bar_->width() : LayoutWidth()) - 2 * metrics_.textMargin;
    const int index = HyperIndexAtPoint(lines_, textWidth, metrics_, p.x() - border, p.y() - border, *scroll_,
        VisibleLines, HorizontalOffset);
    const THyperBoxHLink* link = index < 0 ? nullptr : HyperLinkAt(links_, index);
    return link ? int(link - links_.data()) : -1;
}

const THyperBoxHLink* THyperBox::LinkAtPoint(int x, int y) const
{
    return Link(LinkIndexAtPoint(QPoint(x, y)));
}

int THyperBox::ActiveLink() const
{
    // A held link stays active even when the pointer moves off it, until a drag begins; from then
    // on the hovered one counts.
    const int active = pressed_ >= 0 && !dragging_ ? pressed_ : hovered_;
    // Double-click links are found but never highlighted.
    const THyperBoxHLink* link = Link(active);
    return link && !link->doubleClick ? active : -1;
}

// Returns the glyph ready to draw, lightened when its link is active and inverted in a dark colour
// mode if InvertPictures asks for it. A glyph without a picture gives a null image, which the
// caller must check.
QImage THyperBox::GlyphPicture(int glyph, bool active) const
{
    QImage image = MakeSharedGlyphImage(glyph);
    if (image.isNull())
        return image;
    // The conversion comes before the key colour is read, so that the key and the raw pixels
    // compared with it have the same format.
    image = image.convertToFormat(QImage::Format_ARGB32);
    // The top-left pixel's colour is transparent.
    const QRgb key = image.pixel(0, 0);
    const bool invert = InvertPictures && CurrentControlColors().dark;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == key) {
                row[x] = 0;
                continue;
            }
            int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
            if (active) {
                // Moves each channel 40% of the way to white: 100 becomes 100 + 62 = 162. If the
                // picture is also inverted, that becomes 93.
                r += (255 - r) * 4 / 10;
                g += (255 - g) * 4 / 10;
                b += (255 - b) * 4 / 10;
            }
            if (invert) {
                r = 255 - r;
                g = 255 - g;
                b = 255 - b;
            }
            row[x] = qRgba(r, g, b, qAlpha(row[x]));
        }
    }
    return image;
}

void THyperBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(BackgroundColor));
    if (Updating || !formatted_)
        return;
    const int border = Border ? (FlatBorder ? 1 : 2) : 0;
    const int barWidth = bar_->isVisible() ? bar_->width() : 0;
    painter.save();
    // Keeps text and pictures off the border and the scroll bar; the translation below then lets
    // the lines count from 0 inside the border.
    painter.setClipRect(QRect(border, border, width() - 2 * border - barWidth, height() - 2 * border));
    painter.translate(border, border);
    const int first = *scroll_;
    // Added in 64 bits because VisibleLines may be the largest int, and adding a scroll position
    // to that would overflow.
    const int last = std::min<int64_t>(int64_t(first) + VisibleLines, int64_t(lines_.size()));
    const int rowWidth = width() - 2 * border - barWidth;
    // Backgrounds get a loop of their own before any text, so that a picture taller than its line
    // is not cut off by the next line's background.
    for (int row = first; row < last; ++row) {
        const int y = metrics_.lineHeight * (row - first) + metrics_.topMargin;
        if (y > height())
            break;
        painter.fillRect(
            QRect(0, y, rowWidth, metrics_.lineHeight), ToQColor(lines_[size_t(row)].background));
    }
    const int active = ActiveLink();
    if (!Text.empty()) {
        for (int row = first; row < last; ++row) {
            const int y = metrics_.lineHeight * (row - first) + metrics_.topMargin;
            if (y > height())
                break;
            PaintLine(painter, lines_[size_t(row)], y, active);
        }
    }
    // Drops the clip and the translation, since the border is drawn in widget coordinates outside
    // the clipped area.
    painter.restore();
    if (!Border)
        return;
    if (FlatBorder) {
        painter.setPen(ToQColor(RGBColor(0xA0, 0xA0, 0xA0)));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    // Two nested frames, sunken: dark top-left, light bottom-right.
    const auto frame3D = [&](QRect r, TColor topLeft, TColor bottomRight) {
        painter.setPen(ToQColor(topLeft));
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(ToQColor(bottomRight));
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    };
    frame3D(rect().adjusted(0, 0, -1, -1), RGBColor(0x80, 0x80, 0x80), BackgroundColor);
    frame3D(rect().adjusted(1, 1, -2, -2), RGBColor(0x40, 0x40, 0x40), RGBColor(0xC0, 0xC0, 0xC0));
}

// What painting one line needs to know while it walks the line's characters.
struct THyperBox::TLinePaint {
    QPainter& painter;
    const THBLine& line;
    // A copy of the state the line starts in, so bold or a colour begun on an earlier line carries
    // on, and the codes met while painting change only this copy.
    THBState state;
    int y = 0;
    int width = 0; // the text's width, without the margins
    int activeLink = -1;
    int lh = 0;
    int lineWidth = 1;
    int end = 0; // past the line's last character
    int drawEnd = 0; // past its last character that is not a trailing blank
    QFont regular;
    QFont bold;
};

// The link a character belongs to, by scanning links (few per line).
int THyperBox::LinkIndexAt(int index) const
{
    const THyperBoxHLink* link = HyperLinkAt(links_, index);
    return link ? int(link - links_.data()) : -1;
}

// Picks the colour of a character by its link. Plain text and double-click links keep the current
// colour, with gray taking precedence over a text colour.
TColor THyperBox::RunColor(const TLinePaint& p, int link) const
{
    const TColor current = p.state.gray ? GrayColor : p.state.text;
    const THyperBoxHLink* l = Link(link);
    if (!l || l->doubleClick)
        return current;
    if (LinkStyling) {
        // The callback may replace the ordinary link colour, but it is not asked for the active
        // link, which keeps HoverColor.
        TColor color = link == p.activeLink ? HoverColor : LinkColor;
        if (link != p.activeLink && OnGetLinkColor)
            OnGetLinkColor(*l, color);
        return color;
    }
    // Without link styling, an active link changes colour only where its text already has
    // LinkColor; text in other colours stays as written.
    return link == p.activeLink && current == LinkColor ? HoverColor : current;
}

void THyperBox::PaintLine(QPainter& painter, const THBLine& line, int y, int activeLink)
{
    const int width
        = (bar_->isVisible() ? LayoutWidth() - bar_->width() : LayoutWidth()) - 2 * metrics_.textMargin;
    int x = metrics_.textMargin + HorizontalOffset + HyperLineStartX(line, width, metrics_);
    // Drawn strokes grow with the font: one pixel up to a line height of 31, two from 32.
    TLinePaint p { painter, line, line.start, y, width, activeLink, metrics_.lineHeight,
        std::max(1, metrics_.lineHeight / 16), line.first + line.count, 0, font(), font() };
    p.bold.setBold(true);
    const std::u16string_view text(Text);
    // Trailing spaces of the line's last run are not drawn.
    p.drawEnd = p.end;
    while (p.drawEnd > line.first && text[size_t(p.drawEnd - 1)] == u' ')
        --p.drawEnd;
    int i = line.first;
    // Both painters return a position past i, so the loop ends, and both move x by the widths
    // stored in the line.
    while (i < p.end) {
        const char16_t c = text[size_t(i)];
        const bool printable = IsPrintable(c) || c == hb::kNoBreakSpace;
        // Picture and colour box codes go to PaintCode even where they would count as printable.
        i = printable && c != hb::kImage && c != hb::kColorBox ? PaintRun(p, i, x) : PaintCode(p, i, x);
    }
}

// Draws the longest stretch of characters that share a link and hold no code, then returns the
// position after it. The formatting state cannot change inside such a stretch, so one font and one
// colour serve for all of it.
int THyperBox::PaintRun(TLinePaint& p, int i, int& x)
{
    const std::u16string_view text(Text);
    const int link = LinkIndexAt(i);
    int j = i;
    int runWidth = 0;
    QString run;
    while (j < p.end && j < p.drawEnd) {
        const char16_t d = text[size_t(j)];
        if (!(IsPrintable(d) || d == hb::kNoBreakSpace) || d == hb::kImage || d == hb::kColorBox
            || LinkIndexAt(j) != link)
            break;
        run += QChar(d == hb::kNoBreakSpace ? u' ' : d);
        // The stored widths start at the line's first character, not at the start of Text.
        runWidth += p.line.widths[size_t(j - p.line.first)];
        ++j;
    }
    if (j == i) {
        // Trailing spaces: skip them.
        x += p.line.widths[size_t(i - p.line.first)];
        return i + 1;
    }
    QFont drawn = p.state.bold ? p.bold : p.regular;
    const THyperBoxHLink* l = Link(link);
    drawn.setUnderline(l && !l->doubleClick && link == p.activeLink && LinkStyling);
    p.painter.setFont(drawn);
    p.painter.setPen(ToQColor(RunColor(p, link)));
    // The rectangle is two pixels wider than the measured run, so that a last letter leaning past
    // its width is not clipped.
    p.painter.drawText(
        QRect(x, p.y, runWidth + 2, p.lh), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, run);
    // Advances by the layout's widths rather than by what was drawn, which keeps the next run
    // where the layout put it.
    x += runWidth;
    return j;
}

// Applies or draws the code at i and returns the position to go on from. Style codes only change
// the running state, while the others draw something or skip text that is not shown.
int THyperBox::PaintCode(TLinePaint& p, int i, int& x)
{
    const std::u16string_view text(Text);
    const char16_t c = text[size_t(i)];
    const int w = p.line.widths[size_t(i - p.line.first)];
    QPainter& painter = p.painter;
    THBState& state = p.state;
    const int y = p.y;
    const int lh = p.lh;
    const int lineWidth = p.lineWidth;
    const int activeLink = p.activeLink;
    // A code with a number (a glyph, a colour) goes on after its closing code: the number is not text.
    const auto afterClosing = [&](size_t close) {
        x += w;
        // With a code at 10 and its closing code at 14, painting goes on at 15. If the closing
        // code is absent or beyond this line, only the code itself is skipped.
        return close != std::u16string_view::npos && int(close) < p.end ? int(close) + 1 : i + 1;
    };
    switch (c) {
    case hb::kBold:
        state.bold = !state.bold;
        break;
    case hb::kGrayText:
        state.gray = !state.gray;
        break;
    case hb::kTextColor:
    case hb::kBackColor: {
        const size_t close = text.find(c, size_t(i) + 1);
        const size_t stop = close == std::u16string_view::npos ? text.size() : close;
        const std::u16string_view digits = text.substr(size_t(i) + 1, stop - size_t(i) - 1);
        TColor& target = c == hb::kTextColor ? state.text : state.back;
        int32_t value = 0;
        // An empty number returns to the box's own colour, while an unreadable or negative one
        // leaves the current colour alone.
        if (digits.empty())
            target = c == hb::kTextColor ? TextColor : BackgroundColor;
        else if (ReadHyperNumber(digits, value) && value >= 0)
            target = TColor(value);
        // The number and the closing code are not text.
        return afterClosing(close);
    }
    case hb::kCollapse:
    case hb::kExpand: {
        const int link = LinkIndexAt(i);
        const int s = metrics_.iconWidth;
        // Centred in the line: a line height of 16 and a box of 9 put it 3 pixels down.
        const QRect box(x, y + (lh - s) / 2, s, s);
        const int pen = link >= 0 && link == activeLink ? 2 * lineWidth : lineWidth;
        painter.setPen(QPen(ToQColor(RunColor(p, link)), pen));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        const QPoint centre = box.center();
        painter.setPen(QPen(ToQColor(RunColor(p, link)), lineWidth));
        painter.drawLine(box.left() + 2, centre.y(), box.right() - 2, centre.y());
        // The horizontal bar alone is a minus; the expand code adds the vertical one to make a
        // plus.
        if (c == hb::kExpand)
            painter.drawLine(centre.x(), box.top() + 2, centre.x(), box.bottom() - 2);
        break;
    }
    case hb::kUnchecked:
    case hb::kChecked: {
        const int link = LinkIndexAt(i);
        QStyleOptionButton option;
        option.initFrom(this);
        const int s = metrics_.checkWidth;
        option.rect = QRect(x, y + (lh - s) / 2, s, s);
        option.state = QStyle::State_Enabled | (c == hb::kChecked ? QStyle::State_On : QStyle::State_Off);
        // Compares with the hovered and pressed links rather than the active one, so a box inside
        // a double-click link lights up too. The check for 0 matters because -1 also stands for no
        // hover.
        if (link >= 0 && (link == hovered_ || link == pressed_))
            option.state |= QStyle::State_MouseOver;
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
        break;
    }
    case hb::kImage: {
        const size_t close = text.find(hb::kImage, size_t(i) + 1);
        const size_t stop = close == std::u16string_view::npos ? text.size() : close;
        int32_t glyph = 0;
        if (ReadHyperNumber(text.substr(size_t(i) + 1, stop - size_t(i) - 1), glyph)) {
            const int link = LinkIndexAt(i);
            const QImage picture = GlyphPicture(glyph, link >= 0 && link == activeLink);
            if (!picture.isNull())
                painter.drawImage(QPoint(x, y + (lh - picture.height()) / 2), picture);
        }
        return afterClosing(close);
    }
    case hb::kColorBox: {
        const size_t close = text.find(hb::kColorBox, size_t(i) + 1);
        const size_t stop = close == std::u16string_view::npos ? text.size() : close;
        int32_t color = 0;
        const int s = metrics_.colorBoxSize;
        const QRect box(x, y + (lh - s) / 2, s, s);
        // The whole square is filled in the text colour and then covered except for its edge,
        // which leaves a frame. A number that cannot be used leaves the square solid.
        painter.fillRect(box, ToQColor(TextColor));
        if (ReadHyperNumber(text.substr(size_t(i) + 1, stop - size_t(i) - 1), color) && color >= 0)
            painter.fillRect(
                box.adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth), ToQColor(TColor(color)));
        return afterClosing(close);
    }
    case hb::kIdStart:
    case hb::kHidden: {
        // A link's id and its hint are not text.
        const size_t close = text.find(c == hb::kIdStart ? hb::kIdEnd : hb::kHidden, size_t(i) + 1);
        return afterClosing(close);
    }
    case hb::kRule: {
        const int ruleY = y + lh / 2;
        // Adds the margins back, as the rule runs from edge to edge regardless of where the line's
        // text starts.
        const int full = p.width + 2 * metrics_.textMargin;
        painter.fillRect(QRect(0, ruleY, full, lineWidth), ToQColor(RGBColor(0xC0, 0xC0, 0xFF)));
        painter.fillRect(QRect(0, ruleY + lineWidth, full, lineWidth), ToQColor(RGBColor(0xE0, 0xE0, 0xE0)));
        break;
    }
    default:
        break;
    }
    x += w;
    return i + 1;
}

void THyperBox::UpdateHover(QPoint p)
{
    // While a button is held Qt also reports moves outside the widget, and those count as no link.
    const int hovered = rect().contains(p) ? LinkIndexAtPoint(p) : -1;
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    Q_EMIT HoverChanged();
    update();
}

void THyperBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    UpdateHover(p);
    if (pressed_ >= 0 && AllowDrag && OnDragMove) {
        if (!dragging_) {
            const QPoint moved = p - pressPoint_;
            // Movement along either axis is enough to start a drag, but shorter jitter still
            // counts as a click.
            if (std::abs(moved.x()) >= QApplication::startDragDistance()
                || std::abs(moved.y()) >= QApplication::startDragDistance()) {
                const THyperBoxHLink* link = Link(pressed_);
                // A drag first reports an ordinary click on the link, so the owner hears of the
                // link before it is asked for drag cursors.
                if (link && !link->doubleClick)
                    Q_EMIT LinkClicked(*link, p, 0);
                // A handler of that signal may have laid the text out again, which clears
                // pressed_, so the link is looked up afresh from where the button went down.
                pressed_ = LinkIndexAtPoint(pressPoint_);
                dragging_ = true;
                dragTimer_.start();
            }
        }
        if (dragging_) {
            setCursor(OnDragMove());
            return;
        }
    }
    // A held link decides the cursor even after the pointer has left it. A double-click link shows
    // a link cursor only while it is held.
    const THyperBoxHLink* over = Link(pressed_ >= 0 ? pressed_ : hovered_);
    if ((HandCursor || OnGetCursor) && over && (pressed_ >= 0 || !over->doubleClick))
        setCursor(OnGetCursor ? OnGetCursor(over->id) : Qt::PointingHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void THyperBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressPoint_ = event->position().toPoint();
    // Refreshes the hover first, because the pressed link is taken from it. The click itself is
    // reported on release.
    UpdateHover(pressPoint_);
    pressed_ = hovered_;
    update();
}

void THyperBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    if (dragging_) {
        dragging_ = false;
        dragTimer_.stop();
        Q_EMIT DragEnded();
    } else if (pressed_ >= 0 && LinkIndexAtPoint(p) == pressed_) {
        // Copied because a handler may call FormatText, which replaces links_ while the signal is
        // still being delivered.
        const THyperBoxHLink link = links_[size_t(pressed_)];
        if (!link.doubleClick) {
            pressed_ = -1;
            Q_EMIT LinkClicked(link, p, 0);
        }
    }
    pressed_ = -1;
    // No lookup returns -2, so UpdateHover gets past its early return and announces the hover even
    // when the link is the same.
    hovered_ = -2; // recomputed below, announced when it differs
    UpdateHover(p);
    update();
}

void THyperBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    UpdateHover(p);
    // Cleared so that the release ending the double click does not report another single click.
    pressed_ = -1;
    if (const THyperBoxHLink* link = Link(hovered_)) {
        const THyperBoxHLink copy = *link;
        Q_EMIT LinkClicked(copy, p, 1);
    }
    update();
}

void THyperBox::OnDragTimer()
{
    if (!dragging_ || lines_.empty())
        return;
    // The cursor is read directly because a pointer resting outside the box sends no move events,
    // yet scrolling must go on.
    const QPoint p = mapFromGlobal(QCursor::pos());
    const int lh = std::max(1, metrics_.lineHeight);
    if (p.y() < 0)
        SetScrollPosition(*scroll_ - std::max(1, -p.y() / lh));
    else if (p.y() >= height())
        SetScrollPosition(*scroll_ + std::max(1, (p.y() - height()) / lh));
}

// Forgets any press, drag or hover without emitting HoverChanged or DragEnded.
void THyperBox::CancelMode()
{
    dragTimer_.stop();
    dragging_ = false;
    pressed_ = -1;
    hovered_ = -1;
    update();
}

void THyperBox::leaveEvent(QEvent*)
{
    if (hovered_ < 0)
        return;
    hovered_ = -1;
    Q_EMIT HoverChanged();
    update();
}

void THyperBox::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch is 120, which moves 3 rows; an event of less than 40 moves none.
    if (bar_->isVisible() && event->angleDelta().y() != 0)
        SetScrollPosition(*scroll_ - event->angleDelta().y() / 40);
    // Accepted even when nothing scrolls, so the wheel does not pass on to a scrolling parent.
    event->accept();
}

bool THyperBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const THyperBoxHLink* link = LinkAtPoint(help->pos().x(), help->pos().y());
        QString hint;
        if (link && !link->doubleClick && OnGetHint)
            hint = OnGetHint(link->id, link->param);
        // The link's own hint is used only when the callback is unset or gives nothing.
        if (hint.isEmpty() && link && !link->hint.empty())
            hint = QString::fromStdString(link->hint);
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this, {}, -1);
        return true;
    }
    // After either event the button's release may never arrive here, so a press or drag left
    // standing would stay stuck.
    if (event->type() == QEvent::Hide || event->type() == QEvent::UngrabMouse)
        CancelMode();
    if (event->type() == ColorModeChangeEventType() && followsColorMode_) {
        // The laid-out lines carry the colours they were laid out with: lay them out again.
        SetColors(CurrentControlColors());
        // Passing the remembered width and pointer back keeps the caller's layout width and scroll
        // variable.
        if (formatted_)
            FormatText(formatWidth_, scroll_);
        return true;
    }
    return QWidget::event(event);
}

} // namespace vel
