/*
 * Paints read-only marked-up text on the tooltip background. SetText prepares the markup, Layout
 * breaks it into lines for the current width, and paintEvent draws each line run by run. The line
 * layout is cached by widget width, with -1 marking it stale. Measuring and painting both take
 * their fonts from FontOf, which keeps the computed run positions in step with the drawn glyphs.
 */
#include "ui/widgets/RichViewer.h"

#include "services/settings/ConfigMan.h"
#include "services/units/ScreenUnits.h"

#include <QFontMetrics>
#include <QPainter>

namespace vel {

namespace {

// The program's standard margin, at the 13-pixel interface font.
constexpr int kStandardMargin = 6;

// Family and size stay those of the base font; a style changes only weight, slant and underline.
QFont FontOf(const QFont& base, const TRichStyle& style)
{
    QFont font(base);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    return font;
}

QString ToQString(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

class TQtMeasure final : public IRichTextMeasure {
public:
    explicit TQtMeasure(const QFont& base)
        : base_(base)
    {
    }
    int Width(std::u16string_view text, const TRichStyle& style) override
    {
        return QFontMetrics(FontOf(base_, style)).horizontalAdvance(ToQString(text));
    }
    int Height(const TRichStyle& style) override { return QFontMetrics(FontOf(base_, style)).height(); }

private:
    QFont base_;
};

// The interface is English when no language pack is chosen.
bool EnglishInterface()
{
    const std::string& language = GetConfigMan().General().uiLang;
    return language.empty() || language == "en";
}

} // namespace

TRichViewer::TRichViewer(QWidget* parent)
    : QWidget(parent)
    , margin_(ScaleByUiFont(kStandardMargin))
{
    // Qt no longer clears the background, so paintEvent has to fill the whole rectangle before
    // drawing text.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRichViewer::SetText(std::string_view text)
{
    const QString utf16 = QString::fromUtf8(text.data(), qsizetype(text.size()));
    // The characters are copied into a string of their own, because the pointer is valid only as
    // long as the local QString.
    text_ = PrepareRichText(
        std::u16string(reinterpret_cast<const char16_t*>(utf16.utf16()), size_t(utf16.size())),
        EnglishInterface());
    // No widget has this width, so the next Layout() call breaks the new text into lines.
    layoutWidth_ = -1;
    updateGeometry();
    update();
}

// The reference points at the cache and its contents change with the next relayout, so use it at
// once.
const TRichLayout& TRichViewer::Layout() const
{
    if (layoutWidth_ != width()) {
        TQtMeasure measure(font());
        // The margin comes off both sides: 200 wide with a margin of 6 leaves 188. A widget
        // narrower than its margins still gets a width of 1.
        layout_ = LayoutRichText(text_, std::max(1, width() - 2 * margin_), measure);
        layoutWidth_ = width();
    }
    return layout_;
}

// Margins are taken off both limits before the search and added back to its result: with a margin
// of 6, limits of 100 and 300 become 88 and 288, and a result of 150 gives a widget 162 wide. The
// height stays as it was.
void TRichViewer::ShrinkToFit(int minimumWidth)
{
    TQtMeasure measure(font());
    const int available = ShrinkRichTextWidth(
        text_, std::max(1, minimumWidth - 2 * margin_), std::max(1, width() - 2 * margin_), measure);
    resize(available + 2 * margin_, height());
}

// Lines share one height: 3 lines of 16 with a margin of 6 need 60.
int TRichViewer::TextHeight() const
{
    return LineCount() * LineHeight() + 2 * margin_;
}

QSize TRichViewer::sizeHint() const
{
    return { width(), TextHeight() };
}

void TRichViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
    TQtMeasure measure(font());
    const TRichLayout& layout = Layout();
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        const int top = int(i) * layout.lineHeight + margin_;
        for (const TRichRun& run : RichLineRuns(text_, layout.lines[i], measure)) {
            const QFont font = FontOf(this->font(), run.style);
            painter.setFont(font);
            const uint32_t rgb = RichTagColor(run.style.color);
            painter.setPen(run.style.color == rtAutoColor ? palette().color(QPalette::ToolTipText)
                                                          : QColor::fromRgb(QRgb(0xFF000000u | rgb)));
            // drawText expects the baseline, so the ascent of the run's own font is added to the
            // line's top.
            painter.drawText(margin_ + run.x, top + QFontMetrics(font).ascent(), ToQString(run.text));
        }
    }
}

} // namespace vel
