// The window of one open document: TDocForm, a child window of the main window's document area,
// hosts the document view (the area the document is painted into), the two rulers, the two scroll
// bars and the split view's inactive pane and splitter. TDocWindow is the document's side of it: the
// engine's document-window interface, owned by the document, which forwards to the form while the
// form exists. The document is freed by the dispatcher and takes its window with it.
#pragma once

#include "commands/manager/CommandHost.h"
#include "document/interfaces/DocWindow.h"
#include "shell/docwindow/DocFormLayout.h"

#include <QImage>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace vel {

class TDoc;
struct TZoomAnchor;
class TDocForm;
class TDocInputState;
class TMainForm2;
class TRuler;
class TScrollBarEx;

// The area the document is painted into. Its paint handler lets the view painter draw the damaged
// region into the service bitmap and copies those pixels to the screen; the system caret is drawn
// over them. Every input event goes to the form's input translation.
class TDocView final : public QWidget {
    Q_OBJECT
public:
    explicit TDocView(TDocForm& form);

    // The system caret: its size, its place in the view and whether it shows.
    void CreateCaret(int32_t width, int32_t height);
    void DestroyCaret();
    void SetCaretPos(int32_t x, int32_t y);
    void SetCaretVisible(bool visible);
    bool CaretVisible() const { return caretVisible_; }
    QRect CaretRect() const { return { caretX_, caretY_, caretWidth_, caretHeight_ }; }
    // True while the paint handler runs the view painter.
    bool InPaint() const { return inPaint_; }
    // True once the view has painted its document.
    bool Painted() const { return painted_; }
    // The typing animation's picture shown over the document at `area` (a null image drops it; the
    // area is painted again either way).
    void SetTypingPicture(const QRect& area, const QImage& picture);
    bool ShowsTypingPicture() const { return !typingPicture_.isNull(); }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Writes the moment of the first paint of a document into the program's trace, once per run.
    void TraceFirstPaint();
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Blink();
    // Asks for the caret's place to be painted again, unless the paint under way covers it (the
    // painter hides and shows the caret around its work, and the paint draws the caret last).
    void UpdateCaretArea();

    TDocForm& form_;
    QTimer blink_;
    int32_t caretX_ = 0;
    int32_t caretY_ = 0;
    int32_t caretWidth_ = 0;
    int32_t caretHeight_ = 0;
    bool caretCreated_ = false;
    bool caretVisible_ = false;
    bool blinkOn_ = true;
    bool inPaint_ = false;
    QRegion paintRegion_; // what the paint under way covers
    bool painted_ = false;
    QImage typingPicture_;
    QRect typingArea_;
};

// The split view's other pane: the picture the document rendered of it, and a vertical bar that
// shows where that pane stands in the document (a press on it makes the pane the live one and
// goes on in the live pane's bar).
class TSplitPane final : public QWidget {
    Q_OBJECT
public:
    explicit TSplitPane(TDocForm& form, QWidget* parent);
    TScrollBarEx& VerticalBar() const { return *bar_; }
    // Places the bar and sets it from the live bar's range and the pane's own scroll position.
    void UpdateBar();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TDocForm& form_;
    TScrollBarEx* bar_;
};

class TDocForm final : public QMdiSubWindow {
    Q_OBJECT
public:
    TDocForm(TDoc& doc, TMainForm2& mainForm);
    ~TDocForm() override;

    TDoc* Doc() const { return doc_; }
    TMainForm2& MainForm() const { return mainForm_; }
    TDocView& View() const { return *view_; }
    TScrollBarEx& VerticalBar() const { return *verticalBar_; }
    bool InPaint() const { return view_->InPaint(); }
    // True while a shown window has not yet painted its document, for a short while after it opened:
    // the main window's background work (pages laid out ahead, spelling, timers) waits, so that the
    // first page shows as soon as it is read and laid out.
    bool AwaitsFirstPaint() const;
    // The document lets go of the window: the window forgets it and goes away.
    void Detach();
    // True while the window has a document that has this window, the program is not ending and the
    // main window's error handler is not running; every handler asks first.
    bool IsReady() const;

    // The state word (TDocFormStateBit).
    uint32_t state = 0;
    // What the input handling keeps between events.
    TDocInputState& InputState() const { return *input_; }

    // Arranges the parts for the current client rectangle, applies the document's zoom again and
    // updates the caret.
    void Relayout();
    // Places every part for a client rectangle.
    void ArrangeParts(const QRect& client);
    const TDocFormParts& Parts() const { return parts_; }
    TRect GetDocArea() const { return parts_.docArea; }
    // A document area of a size at the origin (off-screen rendering).
    void SetDocArea(int32_t width, int32_t height);
    int32_t DocAreaWidth() const { return parts_.docArea.Width(); }
    int32_t DocAreaHeight() const { return parts_.docArea.Height(); }

    // Client pixel (of the document view) to document pixel and back.
    TPoint MapClientPoint(TPoint p) const;
    TPoint MapDocPoint(TPoint p) const;

    // The caret operations of the document window.
    bool CanShowCaret() const;
    void UpdateCaretFlag();
    void UpdateCaret();
    void HideCaret();
    void ShowCaret();

    // The scroll bars follow the document.
    void SetScrollBars(int32_t viewWidth, int32_t viewHeight, int32_t pageX, int32_t pageY);
    void SetScrollPosition(int32_t x, int32_t y);
    void ScrollPosition(int32_t& x, int32_t& y) const;
    void RepaintRulers();

    // The window's rectangle in its normal state and its state within the main window.
    TRect NormalRect() const;
    void SetNormalRect(const TRect& rect);
    TDocWindowState WindowState() const;
    void SetWindowState(TDocWindowState state);

    // The document's zoom from the status bar's slider and buttons.
    // Sets a percentage zoom keeping the anchor's point in place; without one, the caret's line
    // stays where it shows (when it shows).
    void ApplyZoom(int32_t percent, const TZoomAnchor* anchor = nullptr);
    // A fitting zoom mode (page width, text width, whole pages, two pages): the percentage it gives
    // shows in the status bar like any other.
    void ApplyZoomMode(uint8_t mode);
    // The document's view mode from the status bar's buttons.
    void ApplyViewMode(TViewMode mode);

    // The main window activated this window (or another one).
    void Activated();
    // The window runs its close handling (its document is being closed).
    bool IsClosing() const { return closing_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    friend class TDocClient;
    void TraceViewPlace();
    void TraceVerticalBar();
    void OnVerticalScroll(int value);
    void OnThumbTrack(int value);
    void OnHorizontalScroll(int value);
    void ScheduleRearrange();

    TDoc* doc_;
    TMainForm2& mainForm_;
    QWidget* client_;
    TDocView* view_;
    uint64_t openedAt_ = 0;
    TRuler* horizontalRuler_;
    TRuler* verticalRuler_;
    TScrollBarEx* verticalBar_;
    TScrollBarEx* horizontalBar_;
    TSplitPane* inactivePane_ = nullptr;
    QWidget* splitter_ = nullptr;
    TDocFormParts parts_;
    TDocInputState* input_ = nullptr;
    QRect normalGeometry_;
    int32_t viewHeight_ = 0;
    bool arranging_ = false;
    bool rearrangePending_ = false;
    bool inCaretUpdate_ = false;
    bool closing_ = false;
    std::string tracedPlace_;
    std::string tracedBar_;
};

// The engine's window interface of a document, forwarding to its form while the form exists.
class TDocWindow final : public IDocWindow, public ICommandTarget {
public:
    explicit TDocWindow(TDocForm* form)
        : form_(form)
    {
    }
    ~TDocWindow() override;
    TDocForm* Form() const { return form_; }

    int32_t ClientWidth() const override;
    int32_t ClientHeight() const override;
    void ZoomChanged(int32_t zoom) override;
    void SetScrollPosition(int32_t x, int32_t y) override;
    void GetScrollPosition(int32_t& x, int32_t& y) const override;
    void SetScrollBars(int32_t viewWidth, int32_t viewHeight, int32_t pageX, int32_t pageY) override;
    void ViewWidthChanged() override;
    void UpdateCaret() override;
    void HideCaret() override;
    void ShowCaret() override;
    void CreateSystemCaret(int32_t width, int32_t height) override;
    void DestroySystemCaret() override;
    void SetSystemCaretPos(int32_t x, int32_t y) override;
    bool HasFocus() const override;
    void Invalidate() override;
    bool PaintsWhenInvalidated() const override { return form_ != nullptr; }
    void ViewPainted(const TCompoundFragment* changed) override;
    void ShowTypingPicture(const TRect& area, const TBitmap* picture) override;
    void RepaintRulers() override;
    void ShowStatusMessage(const std::string& text) override;
    void DetachAndClose() override;
    void SetCaption(const std::u16string& caption) override;
    void ShowInFrame(TDocWindowState state) override;
    void Activate() override;
    TDocWindowState WindowState() const override;
    void SetWindowState(TDocWindowState state) override;
    TRect NormalRect() const override;
    void SetNormalRect(const TRect& rect) override;
    void Relayout() override;
    uint32_t StateBits() const override;

    // ICommandTarget
    bool IsReady() override;
    void InsertCharCode(std::string_view code) override;

private:
    QPointer<TDocForm> form_;
};

// Makes the Qt window of every document that is to be shown.
class TDocWindowFactory final : public IDocWindowFactory {
public:
    explicit TDocWindowFactory(TMainForm2& mainForm)
        : mainForm_(mainForm)
    {
    }
    std::unique_ptr<IDocWindow> CreateDocWindow(TDoc& doc) override;

private:
    TMainForm2& mainForm_;
};

// The window of a document (null for a document without a Qt window).
TDocForm* DocFormOf(const TDoc& doc);

// The floating browse toolbar, whose buttons choose what Previous and Next browse by, shown beside the
// vertical bar's middle browse button of the document's window (Select browse object).
void ShowBrowseObjectToolbar(TDoc& doc);

} // namespace vel
