// The document window as the model sees it. The document reaches its window only through this
// interface: the size of its document area, the zoom and scroll position it shows, the system caret,
// repaint requests, the rulers and status messages. The program implements it with the real window;
// THeadlessDocWindow keeps the state in memory for tests and for documents shown nowhere, so that every
// command, its post-edit update and its undo run in tests exactly as they run with a window.
#pragma once

#include "document/model/TextPos.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TCompoundFragment;
class TDoc;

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
    // The view painter has painted the document into the service bitmap: the window copies the new
    // pixels to the screen, all of them, or only those of the lines of `changed` when the paint
    // redrew a selection change.
    virtual void ViewPainted(const TCompoundFragment* /*changed*/) { }
    virtual void RepaintRulers() = 0;
    virtual void ShowStatusMessage(const std::string& text) = 0;
    // The document lets go of the window: the window forgets its document and closes.
    virtual void DetachAndClose() = 0;
};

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
    void RepaintRulers() override { ++rulerRepaints; }
    void ShowStatusMessage(const std::string& text) override { statusMessages.push_back(text); }
    void DetachAndClose() override { closed = true; }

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
    std::vector<std::string> statusMessages;
    bool closed = false;
};

// Makes the window of a new document that is to be shown.
class IDocWindowFactory {
public:
    virtual ~IDocWindowFactory() = default;
    virtual std::unique_ptr<IDocWindow> CreateDocWindow(TDoc& doc) = 0;
};

} // namespace vel
