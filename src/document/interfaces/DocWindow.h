// The document window as the model sees it. The document reaches its window only through this
// interface: the size of its document area, the zoom and scroll position it shows, the system caret,
// repaint requests, the rulers and status messages. The program implements it with the real window;
// THeadlessDocWindow keeps the state in memory for tests and for documents shown nowhere, so that every
// command, its post-edit update and its undo run in tests exactly as they run with a window.
#pragma once

#include "document/doc/DocExtensions.h"
#include "document/model/TextPos.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TBitmap;
class TCompoundFragment;
class TDoc;

// The state word of a document window: bits of mouse operations and modes in progress.
enum TDocFormStateBit : uint32_t {
    dfsSelectionDragArmed = 0x1, // button down inside the selection: a drag may start
    dfsDragCopies = 0x2,
    dfsOleDragOver = 0x4,
    dfsOwnOleDrag = 0x8,
    dfsDragEventFired = 0x10,
    dfsMouseSelecting = 0x20,
    dfsShiftExtending = 0x40,
    dfsBlockSelecting = 0x80,
    dfsClickCollapses = 0x100,
    dfsResizingInlinePicture = 0x200,
    dfsDraggingTable = 0x400,
    dfsCaretAllowed = 0x800,
    dfsCaretShown = 0x1000,
    dfsDropCaretDrawn = 0x2000,
    dfsMovingScrollBars = 0x4000,
    dfsScrollHintShown = 0x8000,
    dfsEasyHandPanning = 0x10000,
    dfsMiddlePanning = 0x40000,
    dfsOnHyperlink = 0x80000,
    dfsCapsLockPressed = 0x100000,
    dfsNumLockPressed = 0x200000,
    dfsKeyboardMenu = 0x400000,
    dfsEscapeUsed = 0x800000,
    dfsMovingShapes = 0x1000000,
    dfsResizingShape = 0x2000000,
    dfsDraggingAnchor = 0x4000000,
    dfsDraggingVertex = 0x8000000,
    dfsPanMarkDrawn = 0x10000000,
};
// A mouse operation of the window runs (TDoc.IsDocFormDragging), and the same without the mouse
// selection (TDoc.IsMouseOperationRunning).
inline constexpr uint32_t kDocFormDraggingMask = 0xF0506A1;
inline constexpr uint32_t kMouseOperationMask = 0xF050681;
// The bits a window drops when it loses the focus (unless its own OLE drag runs).
inline constexpr uint32_t kFocusLossClearMask = 0x0F0C0627;

// How a document window stands in the main window.
enum class TDocWindowState : uint8_t { Normal, Minimized, Maximized };

class IDocWindow {
public:
    virtual ~IDocWindow() = default;
    // The document area in pixels.
    virtual int32_t ClientWidth() const = 0;
    virtual int32_t ClientHeight() const = 0;
    // The zoom the window shows the document at changed.
    virtual void ZoomChanged(int32_t zoom) = 0;
    // The view's scroll position in pixels.
    virtual void SetScrollPosition(int32_t x, int32_t y) = 0;
    virtual void GetScrollPosition(int32_t& x, int32_t& y) const = 0;
    // The scroll bars follow the arranged pages: the view's extent and each bar's page step, pixels.
    virtual void SetScrollBars(int32_t viewWidth, int32_t viewHeight, int32_t pageX, int32_t pageY) = 0;
    // The view became wider or narrower (the horizontal ruler and bar adapt).
    virtual void ViewWidthChanged() = 0;
    // Places the system caret again at the document's caret.
    virtual void UpdateCaret() = 0;
    virtual void HideCaret() = 0;
    virtual void ShowCaret() = 0;
    // The system caret of the document area: made in the size of the caret image (which the window
    // takes from CaretBitmap()), destroyed, and placed at a point of the document area. A window
    // that never has the focus owns no caret and need not implement them.
    virtual void CreateSystemCaret(int32_t /*width*/, int32_t /*height*/) { }
    virtual void DestroySystemCaret() { }
    virtual void SetSystemCaretPos(int32_t /*x*/, int32_t /*y*/) { }
    // Whether the window has the keyboard focus (only then does it own a system caret).
    virtual bool HasFocus() const { return false; }
    // Asks for the document area to be painted again.
    virtual void Invalidate() = 0;
    // A window that paints the view itself when invalidated (from its paint handler); otherwise a
    // repaint runs the view painter at once.
    virtual bool PaintsWhenInvalidated() const { return false; }
    // The view painter has painted the document into the service bitmap: the window copies the new
    // pixels to the screen, all of them, or only those of the lines of `changed` when the paint
    // redrew a selection change.
    virtual void ViewPainted(const TCompoundFragment* /*changed*/) { }
    // The typing animation's picture: the window shows `picture` (the pixels of `area` of the
    // document area) over the painted document until the next call; nullptr drops the picture and
    // shows the document in the area again.
    virtual void ShowTypingPicture(const TRect& /*area*/, const TBitmap* /*picture*/) { }
    virtual void RepaintRulers() = 0;
    virtual void ShowStatusMessage(const std::string& text) = 0;
    // The document lets go of the window: the window forgets its document and closes.
    virtual void DetachAndClose() = 0;

    // --- The window as the document dispatcher handles it ---
    // The title the window shows.
    virtual void SetCaption(const std::u16string& /*caption*/) { }
    // Makes the window a child of the main window and shows it (until then it is hidden).
    virtual void ShowInFrame(TDocWindowState /*state*/) { }
    // Brings the window to the front of the main window's children and gives it the focus.
    virtual void Activate() { }
    virtual TDocWindowState WindowState() const { return TDocWindowState::Normal; }
    virtual void SetWindowState(TDocWindowState /*state*/) { }
    // The window's rectangle in its normal state, in the main window's document area.
    virtual TRect NormalRect() const { return {}; }
    virtual void SetNormalRect(const TRect& /*rect*/) { }
    // Arranges the window's parts for its size and applies the document's zoom again.
    virtual void Relayout() { }
    // The state word (TDocFormStateBit) and whether a ruler is being dragged.
    virtual uint32_t StateBits() const { return 0; }
    virtual bool RulerDragging() const { return false; }

    // What the layers keep about the window rather than the document (the heading under the mouse,
    // the panels' choices): made on first use, freed with the window, which goes with its document.
    TDocExtensions& Extensions() { return extensions_; }

private:
    TDocExtensions extensions_;
};

// TDoc.IsDocFormDragging and TDoc.IsMouseOperationRunning for a window (false without one).
inline bool IsDocFormDragging(const IDocWindow* window)
{
    return window && ((window->StateBits() & kDocFormDraggingMask) != 0 || window->RulerDragging());
}
inline bool IsMouseOperationRunning(const IDocWindow* window)
{
    return window && ((window->StateBits() & kMouseOperationMask) != 0 || window->RulerDragging());
}

// A window that shows nothing and records what it was asked.
class THeadlessDocWindow final : public IDocWindow {
public:
    int32_t ClientWidth() const override { return width; }
    int32_t ClientHeight() const override { return height; }
    void ZoomChanged(int32_t zoom) override { shownZoom = zoom; }
    void SetScrollPosition(int32_t x, int32_t y) override
    {
        scrollX = x;
        scrollY = y;
    }
    void GetScrollPosition(int32_t& x, int32_t& y) const override
    {
        x = scrollX;
        y = scrollY;
    }
    void SetScrollBars(int32_t viewWidth, int32_t viewHeight, int32_t pageX, int32_t pageY) override
    {
        extentX = viewWidth;
        extentY = viewHeight;
        scrollPageX = pageX;
        scrollPageY = pageY;
        ++scrollBarUpdates;
    }
    void ViewWidthChanged() override { ++viewWidthChanges; }
    void UpdateCaret() override { ++caretUpdates; }
    void HideCaret() override
    {
        caretShown = false;
        caretCalls.emplace_back("hide");
    }
    void ShowCaret() override
    {
        caretShown = true;
        caretCalls.emplace_back("show");
    }
    void CreateSystemCaret(int32_t width, int32_t height) override
    {
        caretCalls.push_back("create " + std::to_string(width) + "x" + std::to_string(height));
    }
    void DestroySystemCaret() override { caretCalls.emplace_back("destroy"); }
    void SetSystemCaretPos(int32_t x, int32_t y) override
    {
        caretX = x;
        caretY = y;
        caretCalls.push_back("pos " + std::to_string(x) + "," + std::to_string(y));
    }
    bool HasFocus() const override { return focused; }
    void Invalidate() override { ++invalidations; }
    void ViewPainted(const TCompoundFragment* changed) override;
    void ShowTypingPicture(const TRect& area, const TBitmap* picture) override
    {
        typingPictureArea = area;
        typingPictureShown = picture != nullptr;
        typingPictures += picture != nullptr;
    }
    void RepaintRulers() override { ++rulerRepaints; }
    void ShowStatusMessage(const std::string& text) override { statusMessages.push_back(text); }
    void DetachAndClose() override { closed = true; }
    void SetCaption(const std::u16string& text) override { caption = text; }
    void ShowInFrame(TDocWindowState shownState) override
    {
        shown = true;
        state = shownState;
    }
    void Activate() override { ++activations; }
    TDocWindowState WindowState() const override { return state; }
    void SetWindowState(TDocWindowState newState) override { state = newState; }
    TRect NormalRect() const override { return normalRect; }
    void SetNormalRect(const TRect& rect) override { normalRect = rect; }
    void Relayout() override { ++relayouts; }
    uint32_t StateBits() const override { return stateBits; }

    int32_t width = 800;
    int32_t height = 600;
    int32_t shownZoom = 100;
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    int32_t extentX = 0;
    int32_t extentY = 0;
    int32_t scrollPageX = 0;
    int32_t scrollPageY = 0;
    int scrollBarUpdates = 0;
    int viewWidthChanges = 0;
    bool caretShown = false;
    bool focused = true;
    int32_t caretX = 0;
    int32_t caretY = 0;
    // The system-caret calls in order: "hide", "show", "create WxH", "destroy", "pos X,Y".
    std::vector<std::string> caretCalls;
    int caretUpdates = 0;
    int invalidations = 0;
    // Paints of the whole view, and the ranges of each partial paint in order.
    int wholeViewPaints = 0;
    std::vector<std::vector<TTextRange>> partialPaints;
    int rulerRepaints = 0;
    // The typing animation's pictures shown, the area of the last call and whether one shows now.
    int typingPictures = 0;
    TRect typingPictureArea {};
    bool typingPictureShown = false;
    std::vector<std::string> statusMessages;
    bool closed = false;
    std::u16string caption;
    bool shown = false;
    TDocWindowState state = TDocWindowState::Normal;
    TRect normalRect {};
    int activations = 0;
    int relayouts = 0;
    uint32_t stateBits = 0;
};

// Makes the window of a new document that is to be shown.
class IDocWindowFactory {
public:
    virtual ~IDocWindowFactory() = default;
    virtual std::unique_ptr<IDocWindow> CreateDocWindow(TDoc& doc) = 0;
};

} // namespace vel
