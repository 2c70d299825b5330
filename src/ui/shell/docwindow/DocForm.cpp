#include "ui/shell/docwindow/DocForm.h"
#include "document/doc/ModeFlags.h"
#include "document/interfaces/ImportServices.h"
#include "ui/commands/toolbars/FloatingToolbar.h"
#include "ui/shell/Application.h"

#include "commands/handlers/NavigationHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/Zoom.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/view/PaintState.h"
#include "document/paint/view/SplitView.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/input/ScrollHint.h"
#include "editing/selection/SelectionQueries.h"
#include "platform/Clock.h"
#include "platform/graphics/ServiceBitmap.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/events/ProgramEvents.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProcessEnvironment.h"
#include "services/startup/ProgramTrace.h"
#include "shell/dispatcher/ClipBankWindow.h"
#include "shell/dispatcher/ComparedScrolling.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/shell/docwindow/DocDragDrop.h"
#include "ui/shell/docwindow/DocInput.h"
#include "ui/shell/docwindow/Ruler.h"
#include "ui/shell/docwindow/SplitViewControls.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/widgets/ScreenPlaceTrace.h"
#include "ui/widgets/ScrollBarEx.h"

#include <chrono>

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <ctime>
#include <optional>
#include <sys/resource.h>
#include <utility>

namespace vel {

namespace {

// The radius of the middle-button panning mark.
constexpr int kPanMarkRadius = 12;
// A window that never gets to paint (hidden behind another, minimised) holds nothing up for longer.
constexpr uint64_t kFirstPaintWaitMs = std::chrono::milliseconds(std::chrono::seconds(1)).count();
// The thickness of the scroll bars of a document window.
constexpr int kScrollBarThickness = 16;
// The margin around the page view that the fitting zoom modes keep free.
constexpr int32_t kPageViewMargin = 16;
// Program event "Closing a document".
constexpr int kEventClosingDocument = 2040;
// General FlagsDOn bits 4 and 5: new formatted or plain-text documents take the view mode of the
// last active document.
constexpr int32_t kDOnViewModeOfLastDoc = 1 << 4;
constexpr int32_t kDOnViewModeOfLastTextDoc = 1 << 5;
// The navigation tool in the vertical scroll bar: its three browse buttons.
constexpr int32_t kDOnScrollBarBrowseButtons = 1 << 9;

bool ProgramEnding()
{
    return MessageBoxes().QuitFlag();
}

TRect ToRect(const QRect& r)
{
    return TRect::FromBox(r.x(), r.y(), r.width(), r.height());
}

QRect ToQRect(const TRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

// The form's client: it arranges the parts whenever its size changes.
class TDocClient final : public QWidget {
public:
    explicit TDocClient(TDocForm& form)
        : form_(form)
    {
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (!form_.IsReady())
            return;
        // A window that wraps its text to its width lays the lines out again for the new width
        // (Relayout does, once the parts have their new places).
        form_.Relayout();
        form_.MainForm().RequestUpdateBars();
    }

private:
    TDocForm& form_;
};

// ---------------------------------------------------------------------------------------------------
// The document view

TDocView::TDocView(TDocForm& form)
    : form_(form)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    const int flash = QApplication::cursorFlashTime();
    blink_.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&blink_, &QTimer::timeout, this, &TDocView::Blink);
}

void TDocView::CreateCaret(int32_t width, int32_t height)
{
    DestroyCaret();
    caretWidth_ = std::max(1, width);
    caretHeight_ = std::max(1, height);
    caretCreated_ = true;
}

void TDocView::DestroyCaret()
{
    SetCaretVisible(false);
    caretCreated_ = false;
}

void TDocView::SetCaretPos(int32_t x, int32_t y)
{
    if (x == caretX_ && y == caretY_)
        return;
    if (caretVisible_)
        UpdateCaretArea();
    caretX_ = x;
    caretY_ = y;
    blinkOn_ = true;
    if (caretVisible_)
        UpdateCaretArea();
}

void TDocView::UpdateCaretArea()
{
    const QRect caret = CaretRect();
    if (inPaint_ && QRegion(caret).subtracted(paintRegion_).isEmpty())
        return;
    update(caret);
}

void TDocView::SetTypingPicture(const QRect& area, const QImage& picture)
{
    const QRect old = typingPicture_.isNull() ? QRect() : typingArea_;
    typingPicture_ = picture;
    typingArea_ = area;
    // Dropped, the area shows the document again; a paint under way that covers it shows it already.
    const QRect dirty = old.united(area);
    if (!inPaint_ || !QRegion(dirty).subtracted(paintRegion_).isEmpty())
        update(dirty);
}

void TDocView::SetCaretVisible(bool visible)
{
    visible = visible && caretCreated_;
    if (visible == caretVisible_)
        return;
    caretVisible_ = visible;
    blinkOn_ = true;
    if (visible && QApplication::cursorFlashTime() > 0)
        blink_.start();
    else
        blink_.stop();
    UpdateCaretArea();
}

void TDocView::Blink()
{
    blinkOn_ = !blinkOn_;
    update(CaretRect());
}

bool TDocView::event(QEvent* event)
{
    if (HandleDocDragEvent(form_, *event))
        return true;
    if (TranslateDocInput(form_, *event))
        return true;
    return QWidget::event(event);
}

// The mark of middle-button panning at its origin: a ring with an arrow head on each side.
static void DrawPanMark(QPainter& painter, QPoint centre)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(64, 64, 64), 1.5));
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawEllipse(centre, kPanMarkRadius, kPanMarkRadius);
    painter.setBrush(QColor(64, 64, 64));
    for (int quarter = 0; quarter < 4; ++quarter) {
        painter.save();
        painter.translate(centre);
        painter.rotate(90.0 * quarter);
        const QPointF head[]
            = { { 0, -kPanMarkRadius + 2.0 }, { -3, -kPanMarkRadius + 6.0 }, { 3, -kPanMarkRadius + 6.0 } };
        painter.drawPolygon(head, 3);
        painter.restore();
    }
    painter.drawEllipse(QPointF(centre), 1.5, 1.5);
    painter.restore();
}

QVariant TDocView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const QVariant answer = DocInputMethodQuery(form_, query);
    return answer.isValid() ? answer : QWidget::inputMethodQuery(query);
}

namespace {

// The page faults of this process so far (minor and major): the loader's and the start-up's cost
// in mapping memory, a figure that a busy machine does not blur as it blurs times.
long PageFaultsSoFar()
{
    rusage usage {};
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt + usage.ru_majflt : -1;
}

} // namespace

void TDocView::TraceFirstPaint()
{
    // How soon a document shows after the start: the benchmark of opening reads this line (the tick
    // is the monotonic clock's, the same a caller of the program can read before it starts it). The
    // line is written once the event that painted the view has been handled: by then the rest of the
    // window has painted too and the frame has gone to the display, which is what a user sees.
    static bool traced = false;
    if (std::exchange(traced, true))
        return;
    const int pages = PageCount(*form_.Doc());
    TApplication::WhenEventHandled([pages] {
        Trace("first document paint at tick " + std::to_string(GetTickMs()) + " ms, "
            + std::to_string(MsSinceProcessStart()) + " ms after the process start, " + std::to_string(pages)
            + " pages laid out, " + std::to_string(std::clock() * 1000 / CLOCKS_PER_SEC)
            + " ms of processor time, " + std::to_string(PageFaultsSoFar()) + " page faults");
    });
}

void TDocView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    TDoc* doc = form_.Doc();
    TServiceBitmap* sb = ServiceBitmap();
    if (!form_.IsReady() || !sb) {
        painter.fillRect(event->rect(), palette().window());
        return;
    }
    constexpr int kMargin = 32;
    if (!sb->HasPixels()) {
        // The first pixels are made for this view alone: clearing a whole screen's worth of fresh
        // memory held up the program's first paint. The first view to outgrow them has them made
        // again at the screen's size.
        sb->Resize(width() + kMargin, height() + kMargin);
        sb->RecreateDib();
    } else if (sb->Width() < width() || sb->Height() < height()) {
        const QSize screenSize = screen() ? screen()->size() : QSize();
        sb->Resize(std::max({ sb->Width(), width() + kMargin, screenSize.width() + kMargin }),
            std::max({ sb->Height(), height() + kMargin, screenSize.height() + kMargin }));
    }
    // A paint that only renews the typing animation's picture shows the picture alone: its area
    // holds the document as the animation keeps it.
    if (!typingPicture_.isNull() && event->region().subtracted(QRegion(typingArea_)).isEmpty()) {
        painter.drawImage(typingArea_.topLeft(), typingPicture_);
        if (caretVisible_ && blinkOn_ && !doc->PrintPreview) {
            painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            painter.fillRect(CaretRect(), Qt::white);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        return;
    }
    std::vector<TRect> rects;
    for (const QRect& r : event->region())
        rects.push_back(ToRect(r));
    TDocPaintState& state = DocPaintState(*doc);
    state.UpdateRegion = TRegion::FromRects(rects);
    state.HasUpdateRegion = true;
    // The painter hides and shows the caret around its work; here that only changes what is drawn
    // below, never asks for another paint.
    const bool caretWas = caretVisible_;
    inPaint_ = true;
    paintRegion_ = event->region();
    PaintDoc(*doc);
    inPaint_ = false;
    paintRegion_ = QRegion();
    state.HasUpdateRegion = false;
    const TBitmap& bitmap = sb->Bitmap();
    bitmap.BeginDirectAccess();
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Row(0)), bitmap.Width(), bitmap.Height(),
        bitmap.Stride(), QImage::Format_RGB32);
    for (const QRect& r : event->region())
        painter.drawImage(r.topLeft(), image, r);
    bitmap.EndDirectAccess();
    // The typing animation's picture lies over the document (the painter may have dropped it).
    if (!typingPicture_.isNull())
        painter.drawImage(typingArea_.topLeft(), typingPicture_);
    painted_ = true;
    TraceFirstPaint();
    if (caretVisible_ != caretWas)
        blinkOn_ = true;
    if (const QRect frame = PictureResizeFrame(form_); !frame.isEmpty()) {
        // The frame of a picture being resized: where its new edges would go.
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    if (const QRect outline = ShapeDragOutline(form_); !outline.isEmpty()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outline.adjusted(0, 0, -1, -1));
    }
    if (const QRect drop = DropCaretRect(form_); !drop.isEmpty()) {
        // The drop caret: a dotted bar where the dragged text would go.
        painter.fillRect(drop, QBrush(Qt::black, Qt::Dense4Pattern));
    }
    if (const std::vector<QPoint> wrap = WrapPointsFeedback(form_); wrap.size() > 2) {
        // The wrap outline being edited: its points as small squares joined by dashes.
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(wrap.data(), int(wrap.size()));
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        const int half = kWrapVertexPixels / 2;
        for (const QPoint& v : wrap)
            painter.drawRect(v.x() - half, v.y() - half, kWrapVertexPixels - 1, kWrapVertexPixels - 1);
    }
    bool tableLine = false;
    if (const QRect feedback = TableDragFeedback(form_, tableLine); !feedback.isEmpty()) {
        // A dotted line where the border would go, or the table's outline at its new place or size.
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        if (tableLine)
            painter.drawLine(feedback.topLeft(), feedback.bottomRight());
        else
            painter.drawRect(feedback.adjusted(0, 0, -1, -1));
    }
    // Print preview shows pages, not a place to type: no caret is drawn there.
    if (caretVisible_ && blinkOn_ && !doc->PrintPreview) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.fillRect(CaretRect(), Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (form_.state & dfsMiddlePanning)
        DrawPanMark(painter, form_.InputState().panOrigin);
}

void TDocView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (!form_.IsReady())
        return;
    if (form_.CanShowCaret())
        form_.UpdateCaret();
    form_.MainForm().RequestUpdateBars();
}

void TDocView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    form_.HideCaret();
    DestroyCaret();
    if (!(form_.state & dfsOwnOleDrag))
        form_.state &= ~kFocusLossClearMask;
    if (QWidget* grabber = QWidget::mouseGrabber(); grabber == this)
        releaseMouse();
}

// ---------------------------------------------------------------------------------------------------
// The split view's other pane

TSplitPane::TSplitPane(TDocForm& form, QWidget* parent)
    : QWidget(parent)
    , form_(form)
    , bar_(new TScrollBarEx(Qt::Vertical, this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TSplitPane::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateBar();
}

void TSplitPane::UpdateBar()
{
    TDoc* doc = form_.Doc();
    const TSplitView_PaneData* pane = doc ? InactivePaneData(*doc) : nullptr;
    const TScrollBarEx& live = form_.VerticalBar();
    // The pane has a bar where the live pane would have one: when the document is longer than it.
    const bool shown = pane && live.Maximum() >= height();
    bar_->setVisible(shown);
    if (!shown)
        return;
    bar_->setGeometry(width() - kScrollBarThickness, 0, kScrollBarThickness, height());
    // The same parts as the live bar (with the browse buttons when they are on), so that a press
    // lands on the part of the live bar that takes the pane's place.
    bar_->SetAvailableParts(live.AvailableParts());
    bar_->SetRange(live.Minimum(), live.Maximum());
    bar_->SetPage(std::max(1, height()));
    bar_->SetSteps(live.SmallStep(), live.LargeStep());
    bar_->SetPositionQuiet(pane->ScrollPos[1]);
    bar_->update();
}

void TSplitPane::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().dark());
    TDoc* doc = form_.Doc();
    if (!form_.IsReady() || !doc)
        return;
    const TSplitViewState& split = DocSplitState(*doc);
    if (!split.PaneBitmap)
        return;
    const TBitmap& bitmap = *split.PaneBitmap;
    bitmap.BeginDirectAccess();
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Row(0)), bitmap.Width(), bitmap.Height(),
        bitmap.Stride(), QImage::Format_RGB32);
    painter.drawImage(QPoint(0, 0), image);
    bitmap.EndDirectAccess();
}

// ---------------------------------------------------------------------------------------------------
// The form

TDocForm::TDocForm(TDoc& doc, TMainForm2& mainForm)
    : doc_(&doc)
    , mainForm_(mainForm)
    , openedAt_(GetTickMs())
{
    setObjectName(QStringLiteral("DocForm"));
    setMinimumSize(kMinDocWindowWidth, kMinDocWindowHeight);
    client_ = new TDocClient(*this);
    view_ = new TDocView(*this);
    view_->setParent(client_);
    view_->setObjectName(QStringLiteral("DocView"));
    horizontalRuler_ = new TRuler(*this, Qt::Horizontal, client_);
    verticalRuler_ = new TRuler(*this, Qt::Vertical, client_);
    verticalBar_ = new TScrollBarEx(Qt::Vertical, client_);
    horizontalBar_ = new TScrollBarEx(Qt::Horizontal, client_);
    verticalBar_->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalBar_->setObjectName(QStringLiteral("HorizontalScrollBar"));
    for (TScrollBarEx* bar : { verticalBar_, horizontalBar_ }) {
        bar->hide();
        // The bars' context menus offer to hide them.
        const char* menu = bar == verticalBar_ ? "VSCRLBAR" : "HSCRLBAR";
        bar->OnContextMenu = [bar, menu](const QPoint& at) {
            auto* popup = new TQtMenu(menu, bar);
            popup->Popup(at);
        };
    }
    input_ = new TDocInputState(*this);
    connect(verticalBar_, &TScrollBarEx::Changed, this, &TDocForm::OnVerticalScroll);
    connect(horizontalBar_, &TScrollBarEx::Changed, this, &TDocForm::OnHorizontalScroll);
    connect(verticalBar_, &TScrollBarEx::ThumbMoved, this, &TDocForm::OnThumbTrack);
    connect(verticalBar_, &TScrollBarEx::Released, this, [this] {
        QToolTip::hideText();
        // Each let-go is traced, also one that left the bar as it was.
        tracedBar_.clear();
        TraceVerticalBar();
    });
    // The browse buttons: previous object, choose the kind of object, next object.
    connect(verticalBar_, &TScrollBarEx::ButtonClicked, this, [](int part) {
        RunCommand(part == spExtraFirst ? cmBrowsePrevious
                : part == spExtraMiddle ? cmSelectBrowseObject
                                        : cmBrowseNext);
    });
    verticalBar_->PartHint = [](uint8_t part) {
        const int command = part == spExtraFirst ? cmBrowsePrevious
            : part == spExtraMiddle              ? cmSelectBrowseObject
            : part == spExtraLast                ? cmBrowseNext
                                                 : 0;
        return command ? QString::fromStdString(GetCommandManager()->GetCommandName(command)) : QString();
    };
    setWidget(client_);
    setFocusProxy(view_);
}

TDocForm::~TDocForm()
{
    doc_ = nullptr;
}

void TDocForm::Detach()
{
    doc_ = nullptr;
}

bool TDocForm::IsReady() const
{
    if (!doc_ || ProgramEnding())
        return false;
    if (TDocDispatcher* dispatcher = GetDocDispatcher(); dispatcher && dispatcher->InExceptionHandler())
        return false;
    return DocFormOf(*doc_) == this;
}

bool TDocForm::AwaitsFirstPaint() const
{
    return !view_->Painted() && isVisible() && GetTickMs() - openedAt_ < kFirstPaintWaitMs;
}

void TDocForm::ArrangeParts(const QRect& client)
{
    if (!IsReady() || arranging_)
        return;
    arranging_ = true;
    TDocFormPartsInput in = DocFormPartsInputOf(*doc_, viewHeight_);
    in.horizontalRulerHeight = horizontalRuler_->Thickness();
    in.verticalRulerWidth = verticalRuler_->Thickness();
    in.verticalBarWidth = kScrollBarThickness;
    in.horizontalBarHeight = kScrollBarThickness;
    parts_ = ArrangeDocFormParts(ToRect(client), in);

    horizontalBar_->setVisible(parts_.horizontalBar);
    if (parts_.horizontalBar)
        horizontalBar_->setGeometry(ToQRect(parts_.horizontalBarRect));
    verticalBar_->setVisible(parts_.verticalBar);
    const bool browseButtons = GetConfigMan().General().flagsDOn & kDOnScrollBarBrowseButtons;
    verticalBar_->SetAvailableParts(kArrowParts | (browseButtons ? kExtraButtonParts : 0));
    if (parts_.verticalBar)
        verticalBar_->setGeometry(ToQRect(parts_.verticalBarRect));
    horizontalRuler_->setVisible(parts_.horizontalRuler);
    if (parts_.horizontalRuler)
        horizontalRuler_->setGeometry(ToQRect(parts_.horizontalRulerRect));
    verticalRuler_->setVisible(parts_.verticalRuler);
    if (parts_.verticalRuler)
        verticalRuler_->setGeometry(ToQRect(parts_.verticalRulerRect));

    if (in.split) {
        if (!inactivePane_) {
            inactivePane_ = new TSplitPane(*this, client_);
            InstallInactivePaneHandling(*inactivePane_, *this);
            splitter_ = new TSVResizer(*this, client_);
        }
        inactivePane_->setGeometry(ToQRect(parts_.panes.inactive));
        splitter_->setGeometry(ToQRect(parts_.panes.splitter));
        splitter_->setCursor(in.sideBySide ? Qt::SplitHCursor : Qt::SplitVCursor);
        inactivePane_->show();
        splitter_->show();
        PaintInactivePane(*doc_);
        inactivePane_->UpdateBar();
        inactivePane_->update();
    } else if (inactivePane_) {
        inactivePane_->hide();
        splitter_->hide();
    }
    view_->setGeometry(ToQRect(parts_.docArea));
    arranging_ = false;
}

void TDocForm::Relayout()
{
    if (!IsReady())
        return;
    ArrangeParts(client_->rect());
    // Text wrapped to the window follows the width of the document area: the area has just taken
    // its place, so its width is the one the lines must wrap to. The lines are dropped and laid out
    // again on demand; the parts are arranged again for the new length of the text.
    if (WrapWidthOutdated(*doc_)) {
        doc_->PushFlagSet(TModeFlag::ReadClientRectAgain);
        ReformatDoc(*doc_);
        doc_->PopFlag();
        ArrangeParts(client_->rect());
    }
    const TViewWindow window { DocAreaWidth(), DocAreaHeight(), kPageViewMargin };
    doc_->PushFlagClear(TModeFlag::CaretFollowsView);
    SetZoom(*doc_, doc_->Zoom, &window);
    doc_->PopFlag();
    UpdateCaret();
    view_->update();
    RepaintRulers();
    TraceViewPlace();
    TraceVerticalBar();
}

void TDocForm::TraceVerticalBar()
{
    // Where the vertical bar lies on the screen and what it shows once the user lets go of it: a test
    // driving the program from outside learns from this where the thumb is and where the view has
    // scrolled to.
    if (!verticalBar_->isVisible())
        return;
    const QPoint origin = verticalBar_->mapToGlobal(QPoint(0, 0));
    const std::string place = std::to_string(origin.x()) + "," + std::to_string(origin.y()) + " size "
        + std::to_string(verticalBar_->width()) + "x" + std::to_string(verticalBar_->height()) + " thumb "
        + std::to_string(verticalBar_->PartRect(spThumb).top()) + " position "
        + std::to_string(verticalBar_->Position()) + " max " + std::to_string(verticalBar_->Maximum())
        + " page " + std::to_string(verticalBar_->Page()) + " parts "
        + std::to_string(verticalBar_->AvailableParts());
    if (place == tracedBar_)
        return;
    tracedBar_ = place;
    Trace("vertical bar of " + windowTitle().toStdString() + " at " + place);
}

void TDocForm::TraceViewPlace()
{
    // Where the view lies on the screen, at which zoom and view mode: a test driving the program from
    // outside finds the text under its clicks from this. The places move with the window.
    RetraceWhenWindowMoves(view_, [this] {
        if (IsReady()) {
            TraceViewPlace();
            TraceVerticalBar();
        }
    });
    const QPoint origin = view_->mapToGlobal(QPoint(0, 0));
    const std::string place = std::to_string(origin.x()) + "," + std::to_string(origin.y()) + " size "
        + std::to_string(view_->width()) + "x" + std::to_string(view_->height()) + " zoom "
        + std::to_string(doc_->AppliedZoom) + " mode " + std::to_string(StoredViewMode(doc_->ViewMode));
    if (place == tracedPlace_)
        return;
    tracedPlace_ = place;
    Trace("document view of " + windowTitle().toStdString() + " at " + place);
    if (parts_.horizontalRuler) {
        const QPoint ruler = horizontalRuler_->mapToGlobal(QPoint(0, 0));
        Trace("horizontal ruler of " + windowTitle().toStdString() + " at " + std::to_string(ruler.x()) + ","
            + std::to_string(ruler.y()) + " size " + std::to_string(horizontalRuler_->width()) + "x"
            + std::to_string(horizontalRuler_->height()));
    }
}

void TDocForm::SetDocArea(int32_t width, int32_t height)
{
    parts_.docArea = TRect::FromBox(0, 0, width, height);
}

TPoint TDocForm::MapClientPoint(TPoint p) const
{
    if (!doc_)
        return p;
    return { p.x + doc_->ScrollPos[0] - parts_.docArea.left, p.y + doc_->ScrollPos[1] - parts_.docArea.top };
}

TPoint TDocForm::MapDocPoint(TPoint p) const
{
    if (!doc_)
        return p;
    return { p.x - doc_->ScrollPos[0] + parts_.docArea.left, p.y - doc_->ScrollPos[1] + parts_.docArea.top };
}

bool TDocForm::CanShowCaret() const
{
    if (!IsReady() || !view_->hasFocus())
        return false;
    return !doc_->PrintPreview && !HasSelection(*doc_) && doc_->SelectedShapes.empty()
        && !IsDevicePainting(*doc_) && !(state & kMouseOperationMask);
}

void TDocForm::UpdateCaretFlag()
{
    if (CanShowCaret())
        state |= dfsCaretAllowed;
    else
        state &= ~dfsCaretAllowed;
}

void TDocForm::UpdateCaret()
{
    if (!IsReady() || inCaretUpdate_)
        return;
    if (doc_->PrintPreview) {
        // The caret of the text stays behind when the preview comes: it goes with it.
        HideCaret();
        return;
    }
    inCaretUpdate_ = true;
    const bool focused = view_->hasFocus();
    if (focused)
        view_->DestroyCaret();
    UpdateCaretShape(*doc_);
    if (focused) {
        const TCaretState& caret = DocCaretState(*doc_);
        view_->CreateCaret(caret.Shape.CaretWidth, caret.Shape.CaretHeight);
    }
    ComputeCaretPixelPos(*doc_);
    if (focused) {
        PlaceSystemCaret(*doc_);
        UpdateCaretFlag();
        ShowCaret();
    }
    inCaretUpdate_ = false;
    // The rulers follow the caret's paragraph, section and cell (redrawn only when those changed).
    RepaintRulers();
}

void TDocForm::HideCaret()
{
    view_->SetCaretVisible(false);
    state &= ~dfsCaretShown;
}

void TDocForm::ShowCaret()
{
    if (!CanShowCaret() || (doc_ && IsSpotlightActive(*doc_)))
        return;
    view_->SetCaretVisible(true);
    state |= dfsCaretShown;
    state &= ~dfsCaretAllowed;
}

void TDocForm::SetScrollBars(int32_t viewWidth, int32_t viewHeight, int32_t pageX, int32_t pageY)
{
    viewHeight_ = viewHeight;
    state |= dfsMovingScrollBars;
    const int32_t areaW = DocAreaWidth(), areaH = DocAreaHeight();
    // A bar's maximum is the last pixel and its page the visible part, so that its last position
    // shows the end of the view at the bottom of the window.
    for (TScrollBarEx* bar : { verticalBar_, horizontalBar_ }) {
        const bool vertical = bar == verticalBar_;
        const int32_t extent = vertical ? viewHeight : viewWidth;
        const int32_t visible = vertical ? areaH : areaW;
        bar->SaveRange();
        bar->SetRange(0, std::max(0, extent - 1));
        bar->SetPage(std::max(1, visible));
        bar->SetSteps(std::max(1, visible / 20), std::max(1, vertical ? pageY : pageX));
        bar->UpdateIfRangeChanged();
    }
    if (doc_) {
        verticalBar_->SetPositionQuiet(doc_->ScrollPos[1]);
        horizontalBar_->SetPositionQuiet(doc_->ScrollPos[0]);
    }
    state &= ~dfsMovingScrollBars;
    if (!IsReady() || arranging_)
        return;
    // A bar that comes or goes changes the document area: the parts are arranged again once the
    // current work is done.
    TDocFormPartsInput in = DocFormPartsInputOf(*doc_, viewHeight);
    in.horizontalRulerHeight = horizontalRuler_->Thickness();
    in.verticalRulerWidth = verticalRuler_->Thickness();
    in.verticalBarWidth = kScrollBarThickness;
    in.horizontalBarHeight = kScrollBarThickness;
    const TDocFormParts wanted = ArrangeDocFormParts(ToRect(client_->rect()), in);
    if (wanted.verticalBar != parts_.verticalBar || wanted.horizontalBar != parts_.horizontalBar)
        ScheduleRearrange();
}

void TDocForm::ScheduleRearrange()
{
    if (rearrangePending_)
        return;
    rearrangePending_ = true;
    QTimer::singleShot(0, this, [this] {
        rearrangePending_ = false;
        Relayout();
    });
}

void TDocForm::SetScrollPosition(int32_t x, int32_t y)
{
    state |= dfsMovingScrollBars;
    horizontalBar_->SetPositionQuiet(x);
    verticalBar_->SetPositionQuiet(y);
    state &= ~dfsMovingScrollBars;
    if (IsReady() && view_->CaretVisible())
        PlaceSystemCaret(*doc_);
    view_->update();
    RepaintRulers();
    // The status bar's page follows the view.
    MainForm().RequestUpdateBars();
    // A document compared side by side takes its partner along.
    if (IsReady())
        if (TDocDispatcher* dispatcher = GetDocDispatcher())
            FollowComparedScroll(*dispatcher, *doc_);
}

void TDocForm::ScrollPosition(int32_t& x, int32_t& y) const
{
    x = horizontalBar_->Position();
    y = verticalBar_->Position();
}

void TDocForm::OnVerticalScroll(int value)
{
    if ((state & dfsMovingScrollBars) || !IsReady())
        return;
    ScrollToY(*doc_, value);
}

void TDocForm::OnThumbTrack(int value)
{
    if (!IsReady())
        return;
    // Near the end of what is laid out, a quarter more of the document is paginated.
    if (value > verticalBar_->Maximum() / 10 * 9 && !doc_->Flag(TModeFlag::PaginationComplete)) {
        const int32_t count = PageCount(*doc_);
        Paginate(*doc_, count, count + std::max(1, count / 4));
    }
    if (PageCount(*doc_) <= 1)
        return;
    const TScrollHint hint = ScrollHintAt(*doc_, value, DocAreaHeight());
    if (hint.Text.empty()) {
        QToolTip::hideText();
        return;
    }
    // Left of the bar, its top a little below the bar's top.
    const QPoint at = verticalBar_->mapToGlobal(QPoint(-8, 5));
    QToolTip::showText(at, QString::fromStdString(hint.Text), verticalBar_);
}

void TDocForm::OnHorizontalScroll(int value)
{
    if ((state & dfsMovingScrollBars) || !IsReady())
        return;
    ScrollTo(*doc_, value, doc_->ScrollPos[1]);
}

void TDocForm::RepaintRulers()
{
    // One snapshot for both rulers; each redraws only when what it shows changed.
    if (!IsReady() || (!horizontalRuler_->isVisible() && !verticalRuler_->isVisible()))
        return;
    const TRulerSnapshot snapshot = TakeRulerSnapshot(*doc_);
    horizontalRuler_->Refresh(&snapshot);
    verticalRuler_->Refresh(&snapshot);
}

TRect TDocForm::NormalRect() const
{
    const QRect r = normalGeometry_.isValid() ? normalGeometry_ : geometry();
    return ToRect(r);
}

void TDocForm::SetNormalRect(const TRect& rect)
{
    normalGeometry_ = ToQRect(rect);
    if (!isMaximized() && !isMinimized())
        setGeometry(normalGeometry_);
}

TDocWindowState TDocForm::WindowState() const
{
    if (isMinimized())
        return TDocWindowState::Minimized;
    if (isMaximized())
        return TDocWindowState::Maximized;
    return TDocWindowState::Normal;
}

void TDocForm::SetWindowState(TDocWindowState windowState)
{
    switch (windowState) {
    case TDocWindowState::Minimized:
        showMinimized();
        break;
    case TDocWindowState::Maximized:
        showMaximized();
        break;
    default:
        showNormal();
        if (normalGeometry_.isValid())
            setGeometry(normalGeometry_);
        break;
    }
}

void TDocForm::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    if (isVisible() && !isMaximized() && !isMinimized())
        normalGeometry_ = geometry();
}

void TDocForm::moveEvent(QMoveEvent* event)
{
    QMdiSubWindow::moveEvent(event);
    if (isVisible() && !isMaximized() && !isMinimized())
        normalGeometry_ = geometry();
}

void TDocForm::ApplyZoom(int32_t percent, const TZoomAnchor* anchor)
{
    if (!IsReady())
        return;
    std::optional<TZoomAnchor> caret;
    if (!anchor && IsCaretVisible(*doc_)) {
        const TRect r = GetCaretRect(*doc_);
        caret = ZoomAnchorAt(*doc_, r.left, r.top);
        anchor = &*caret;
    }
    doc_->ZoomMode = zmPercent;
    const TViewWindow window { DocAreaWidth(), DocAreaHeight(), kPageViewMargin };
    SetZoomAnchored(*doc_, std::clamp(percent, kMinZoom, kMaxZoom), anchor, &window);
    Relayout();
    mainForm_.RequestUpdateBars();
}

void TDocForm::ApplyZoomMode(uint8_t mode)
{
    if (!IsReady())
        return;
    doc_->ZoomMode = mode;
    Relayout();
    mainForm_.RequestUpdateBars();
}

void TDocForm::ApplyViewMode(TViewMode mode)
{
    if (!IsReady())
        return;
    SetViewMode(*doc_, mode);
    Relayout();
    mainForm_.RequestUpdateBars();
}

void TDocForm::Activated()
{
    if (!IsReady())
        return;
    mainForm_.RequestUpdateBars();
    mainForm_.SetStatusMessage(0, {});
    view_->setFocus(Qt::ActiveWindowFocusReason);
    TGlobalDynamicOptions& options = GetConfigMan().Live();
    const TViewMode mode = doc_->PrintPreview ? doc_->SavedViewMode : doc_->ViewMode;
    const int32_t flagsOn = GetConfigMan().General().flagsDOn;
    if (doc_->FormatCode == dfText) {
        if (flagsOn & kDOnViewModeOfLastTextDoc)
            options.viewModeTxt = StoredViewMode(mode);
    } else if (flagsOn & kDOnViewModeOfLastDoc)
        options.viewMode = StoredViewMode(mode);
}

void TDocForm::closeEvent(QCloseEvent* event)
{
    if (!doc_ || closing_) {
        event->accept();
        return;
    }
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher || ProcessState().driveQueryRemove) {
        event->accept();
        return;
    }
    if (doc_ == ShownClipBank()) {
        // The clip bank's window leaves the document area hidden and stays for the next showing.
        event->ignore();
        dispatcher->CloseDoc(doc_, false);
        hide();
        if (QMdiArea* area = mdiArea())
            area->removeSubWindow(this);
        return;
    }
    if (!dispatcher->QueryCloseDoc(*doc_)) {
        event->ignore();
        return;
    }
    closing_ = true;
    dispatcher->CloseDoc(doc_, false);
    PlayEventSound(kEventClosingDocument);
    event->accept();
}

// ---------------------------------------------------------------------------------------------------
// The engine's side of the window

TDocWindow::~TDocWindow()
{
    TDocForm* form = form_;
    if (!form)
        return;
    form->Detach();
    // A form that is closing is inside its own close handler, and one whose events may still be on
    // the stack goes once the loop is back; after the loop has ended, it goes at once.
    if (form->IsClosing() || (!ProgramEnding() && form->parentWidget())) {
        form->hide();
        form->deleteLater();
    } else
        delete form;
}

int32_t TDocWindow::ClientWidth() const
{
    return form_ ? form_->DocAreaWidth() : 0;
}

int32_t TDocWindow::ClientHeight() const
{
    return form_ ? form_->DocAreaHeight() : 0;
}

void TDocWindow::ZoomChanged(int32_t)
{
    if (form_)
        form_->MainForm().RequestUpdateBars();
}

void TDocWindow::SetScrollPosition(int32_t x, int32_t y)
{
    if (form_)
        form_->SetScrollPosition(x, y);
}

void TDocWindow::GetScrollPosition(int32_t& x, int32_t& y) const
{
    x = y = 0;
    if (form_)
        form_->ScrollPosition(x, y);
}

void TDocWindow::SetScrollBars(int32_t viewWidth, int32_t viewHeight, int32_t pageX, int32_t pageY)
{
    if (form_)
        form_->SetScrollBars(viewWidth, viewHeight, pageX, pageY);
}

void TDocWindow::ViewWidthChanged()
{
    if (form_)
        form_->RepaintRulers();
}

void TDocWindow::UpdateCaret()
{
    if (form_)
        form_->UpdateCaret();
}

void TDocWindow::HideCaret()
{
    if (form_)
        form_->HideCaret();
}

void TDocWindow::ShowCaret()
{
    if (form_)
        form_->ShowCaret();
}

void TDocWindow::CreateSystemCaret(int32_t width, int32_t height)
{
    if (form_)
        form_->View().CreateCaret(width, height);
}

void TDocWindow::DestroySystemCaret()
{
    if (form_)
        form_->View().DestroyCaret();
}

void TDocWindow::SetSystemCaretPos(int32_t x, int32_t y)
{
    if (form_)
        form_->View().SetCaretPos(x, y);
}

bool TDocWindow::HasFocus() const
{
    return form_ && form_->View().hasFocus();
}

void TDocWindow::Invalidate()
{
    if (form_)
        form_->View().update();
}

void TDocWindow::ViewPainted(const TCompoundFragment*)
{
    // The view's paint handler paints into the service bitmap and copies it at once. A paint made
    // elsewhere (a selection change repainting its lines) reaches the screen through the next paint
    // event, which paints the damaged area again.
    TDocForm* form = form_;
    if (form && !form->InPaint())
        form->View().update();
}

void TDocWindow::ShowTypingPicture(const TRect& area, const TBitmap* picture)
{
    if (!form_)
        return;
    const QRect rect(area.left, area.top, area.Width(), area.Height());
    if (!picture) {
        form_->View().SetTypingPicture(rect, QImage());
        return;
    }
    picture->BeginDirectAccess();
    const QImage image(reinterpret_cast<const uchar*>(picture->Row(0)), picture->Width(), picture->Height(),
        picture->Stride(), QImage::Format_RGB32);
    // The window keeps its own copy: the animation draws the next picture into new pixels.
    form_->View().SetTypingPicture(rect, image.copy());
    picture->EndDirectAccess();
}

void TDocWindow::RepaintRulers()
{
    if (form_)
        form_->RepaintRulers();
}

void TDocWindow::ShowStatusMessage(const std::string& text)
{
    if (form_)
        form_->MainForm().SetStatusMessage(text.empty() ? 0 : 2, text);
}

void TDocWindow::DetachAndClose()
{
    TDocForm* form = form_;
    if (!form)
        return;
    form->Detach();
    if (!form->IsClosing())
        form->close();
}

void TDocWindow::SetCaption(const std::u16string& caption)
{
    if (form_)
        form_->setWindowTitle(QString::fromStdU16String(caption));
}

void TDocWindow::ShowInFrame(TDocWindowState state)
{
    if (form_)
        form_->MainForm().AddDocForm(*form_, state);
}

void TDocWindow::Activate()
{
    if (form_)
        form_->MainForm().ActivateDocForm(*form_);
}

TDocWindowState TDocWindow::WindowState() const
{
    return form_ ? form_->WindowState() : TDocWindowState::Normal;
}

void TDocWindow::SetWindowState(TDocWindowState state)
{
    if (form_)
        form_->SetWindowState(state);
}

TRect TDocWindow::NormalRect() const
{
    return form_ ? form_->NormalRect() : TRect {};
}

void TDocWindow::SetNormalRect(const TRect& rect)
{
    if (form_)
        form_->SetNormalRect(rect);
}

void TDocWindow::Relayout()
{
    if (form_)
        form_->Relayout();
}

uint32_t TDocWindow::StateBits() const
{
    return form_ ? form_->state : 0;
}

bool TDocWindow::IsReady()
{
    return form_ && form_->IsReady();
}

void TDocWindow::InsertCharCode(std::string_view code)
{
    if (form_)
        InsertCharCodeInto(*form_, code);
}

std::unique_ptr<IDocWindow> TDocWindowFactory::CreateDocWindow(TDoc& doc)
{
    return std::make_unique<TDocWindow>(new TDocForm(doc, mainForm_));
}

TDocForm* DocFormOf(const TDoc& doc)
{
    const auto* window = dynamic_cast<const TDocWindow*>(doc.Form.get());
    return window ? window->Form() : nullptr;
}

void ShowBrowseObjectToolbar(TDoc& doc)
{
    TDocForm* form = DocFormOf(doc);
    TFloatingToolbar* toolbar = form ? BrowseToolbar(true) : nullptr;
    if (!toolbar)
        return;
    // Its right edge at the browse button's left edge, its top at the button's top.
    TScrollBarEx& bar = form->VerticalBar();
    const QRect button = bar.PartRect(spExtraMiddle);
    const QPoint at = bar.mapToGlobal(button.isEmpty() ? QPoint(0, 0) : button.topLeft());
    toolbar->ShowBeside(at.x(), at.y(), &bar);
}

} // namespace vel
