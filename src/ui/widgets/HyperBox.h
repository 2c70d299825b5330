// The hyper box: a short formatted text with clickable links, icons, check boxes, coloured boxes,
// pictures and rules, shown in the side panels, several dialogs and the tree view. The text's markup
// and layout rules are in commands/controls/HyperText.h; this widget measures characters with its
// fonts, paints the visible lines in the colour mode's colours, finds the link under the mouse and
// reports clicks, double clicks, drags and hints to its owner. It scrolls with its own TScrollBarEx.
#pragma once

#include "commands/controls/ControlColors.h"
#include "commands/controls/HyperText.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <limits>

namespace vel {

class TScrollBarEx;

class THyperBox : public QWidget {
    Q_OBJECT
public:
    explicit THyperBox(QWidget* parent = nullptr);

    // The text with its markup; FormatText lays it out.
    std::u16string Text;
    TColor BackgroundColor = RGBColor(255, 255, 255);
    TColor TextColor = 0;
    TColor LinkColor = RGBColor(0, 0, 255);
    TColor HoverColor = RGBColor(255, 0, 0);
    TColor GrayColor = RGBColor(0xA0, 0xA0, 0xA0);
    bool LinkStyling = true;
    bool Border = true;
    bool FlatBorder = false;
    // Pictures are colour-inverted while the dark colour mode is on.
    bool InvertPictures = false;
    bool AllowDrag = false;
    bool Updating = false;
    bool HandCursor = false;
    int HorizontalOffset = 0;
    // How many lines fit; the largest integer means the box never scrolls.
    int VisibleLines = std::numeric_limits<int>::max();

    // Lays the text out for a width (0 = the box's own) and collects the links; an owner may keep
    // the scroll position in a variable of its own.
    void FormatText(int width = 0, int* scrollPosition = nullptr);
    // Colours of the owner's instead of the colour mode's (a new box follows the colour mode in force
    // and its later changes); a change of the colour mode leaves them alone.
    void ApplyColors(const TControlColors& colors);

    const std::vector<THBLine>& Lines() const { return lines_; }
    const std::vector<THyperBoxHLink>& Links() const { return links_; }
    const THyperMetrics& Metrics() const { return metrics_; }
    int LineHeight() const { return metrics_.lineHeight; }
    int WidestLine() const { return widest_; }
    int ScrollPosition() const { return *scroll_; }
    void SetScrollPosition(int row);
    TScrollBarEx& ScrollBar() const { return *bar_; }
    // The link holding a text index, or under a point of the box; null for none.
    const THyperBoxHLink* LinkAt(int index) const;
    const THyperBoxHLink* LinkAtPoint(int x, int y) const;
    const THyperBoxHLink* HoveredLink() const { return Link(hovered_); }
    bool Dragging() const { return dragging_; }

    // Owner hooks: the cursor over a link, a link's colour, a link's hint text.
    std::function<Qt::CursorShape(int linkId)> OnGetCursor;
    std::function<void(const THyperBoxHLink& link, TColor& color)> OnGetLinkColor;
    std::function<QString(int linkId, int linkParam)> OnGetHint;
    std::function<Qt::CursorShape()> OnDragMove;

    // The picture of a shared-strip glyph as the box draws it (lightened for the active link,
    // inverted in the dark mode when inverting is on).
    QImage GlyphPicture(int glyph, bool active) const;

Q_SIGNALS:
    // A link was clicked (`doubleClick` 0) or double-clicked (1).
    void LinkClicked(const vel::THyperBoxHLink& link, QPoint point, int doubleClick);
    void HoverChanged();
    void DragEnded();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    const THyperBoxHLink* Link(int index) const;
    int LinkIndexAtPoint(QPoint p) const;
    int LayoutWidth() const;
    void CancelMode();
    void UpdateHover(QPoint p);
    void OnDragTimer();
    void OnBarChanged(int position);
    struct TLinePaint;
    void PaintLine(QPainter& painter, const THBLine& line, int y, int activeLink);
    int LinkIndexAt(int index) const;
    TColor RunColor(const TLinePaint& p, int link) const;
    // Draws the run of text that starts at index i, or steps over trailing blanks; answers the index
    // after it.
    int PaintRun(TLinePaint& p, int i, int& x);
    // Draws (or applies) the control code at index i; answers the index to go on from.
    int PaintCode(TLinePaint& p, int i, int& x);
    int ActiveLink() const;
    void SetColors(const TControlColors& colors);

    std::vector<THBLine> lines_;
    std::vector<THyperBoxHLink> links_;
    THyperMetrics metrics_;
    int widest_ = 0;
    int ownScroll_ = 0;
    int* scroll_ = &ownScroll_;
    int hovered_ = -1;
    int pressed_ = -1;
    QPoint pressPoint_;
    bool dragging_ = false;
    bool formatting_ = false;
    bool formatted_ = false;
    bool followsColorMode_ = true;
    int formatWidth_ = 0;
    QTimer dragTimer_;
    TScrollBarEx* bar_;
};

} // namespace vel
