#include "app/Ruler.h"

#include "app/DocForm.h"
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/sections/SectionLookup.h"
#include "document/layout/view/ViewUnits.h"
#include "document/measurement/MeasureUnits.h"
#include "services/units/ScreenUnits.h"

#include <QPainter>

namespace vel {

namespace {

// Twips per scale step of each unit: quarter centimetres, eighths of an inch, six points, a pica,
// millimetres; every `major` steps carry a number.
struct TScale {
    int32_t stepTwips;
    int major;
};
TScale ScaleOf(TMeasureUnit unit)
{
    switch (unit) {
    case TMeasureUnit::Inch:
        return { 180, 8 };
    case TMeasureUnit::Point:
        return { 120, 6 };
    case TMeasureUnit::Pica:
        return { 240, 6 };
    case TMeasureUnit::Millimeter:
        return { 567, 2 };
    default:
        return { 567 / 4, 4 };
    }
}

} // namespace

TRuler::TRuler(TDocForm& form, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , form_(form)
    , orientation_(orientation)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

int TRuler::Thickness() const
{
    return ScaleByUiFont(24);
}

QSize TRuler::sizeHint() const
{
    return orientation_ == Qt::Horizontal ? QSize(200, Thickness()) : QSize(Thickness(), 200);
}

void TRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    TDoc* doc = form_.Doc();
    if (!form_.IsReady() || !doc)
        return;
    const bool horizontal = orientation_ == Qt::Horizontal;
    const int32_t caretPage = std::max(0, PageOfPar(*doc, doc->Caret.Par));
    const TRect page = GetPageViewRect(*doc, caretPage);
    const TSection* section = SectionOfPar(*doc, doc->Caret.Par);
    if (page.IsEmpty() || !section)
        return;
    const TPageParams& p = section->PageSetup;
    // The page in this ruler's coordinates: the document area starts where the ruler's text starts.
    const TRect area = form_.GetDocArea();
    const int32_t origin = horizontal ? page.left - doc->ScrollPos[0] + area.left - x()
                                      : page.top - doc->ScrollPos[1] + area.top - y();
    const int32_t length = horizontal ? page.Width() : page.Height();
    const int32_t marginBefore
        = horizontal ? TwipsToPixelsX(*doc, p.LeftMargin) : TwipsToPixels(*doc, p.TopMargin);
    const int32_t marginAfter
        = horizontal ? TwipsToPixelsX(*doc, p.RightMargin) : TwipsToPixels(*doc, p.BottomMargin);
    const int t = Thickness();
    auto band = [&](int32_t from, int32_t to) {
        return horizontal ? QRect(from, t / 4, to - from, t / 2) : QRect(t / 4, from, t / 2, to - from);
    };
    painter.fillRect(band(origin, origin + length), palette().mid());
    painter.fillRect(band(origin + marginBefore, origin + length - marginAfter), palette().base());

    const TScale scale = ScaleOf(CurrentMeasureUnit());
    painter.setPen(palette().text().color());
    QFont font = painter.font();
    font.setPixelSize(std::max(7, t / 3));
    painter.setFont(font);
    const int32_t zero = origin + marginBefore;
    const int32_t lengthTwips = horizontal ? p.PageWidth : p.PageHeight;
    const int32_t beforeTwips = horizontal ? p.LeftMargin : p.TopMargin;
    for (int direction : { 1, -1 }) {
        for (int step = direction > 0 ? 0 : 1;; ++step) {
            const int32_t twips = direction * step * scale.stepTwips;
            if (twips > lengthTwips - beforeTwips || -twips > beforeTwips)
                break;
            const int32_t at = zero + (horizontal ? TwipsToPixelsX(*doc, twips) : TwipsToPixels(*doc, twips));
            const bool major = step % scale.major == 0;
            const int tick
                = major ? t / 2 : (step % (scale.major / 2 ? scale.major / 2 : 1) == 0 ? t / 4 : t / 8);
            if (major && step != 0) {
                const QString number = QString::number(step / scale.major);
                const QRect box
                    = horizontal ? QRect(at - 10, t / 4, 20, t / 2) : QRect(t / 4, at - 10, t / 2, 20);
                painter.drawText(box, Qt::AlignCenter, number);
            } else if (horizontal)
                painter.drawLine(at, (t - tick) / 2, at, (t + tick) / 2);
            else
                painter.drawLine((t - tick) / 2, at, (t + tick) / 2, at);
        }
    }
}

} // namespace vel
