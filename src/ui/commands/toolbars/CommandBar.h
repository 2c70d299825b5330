// The command bars on screen: TCommandBarButton (an image button, or the drop arrow of a split
// button), TCommandBarComboBox (zoom, style, outline level, font and font size), TCommandBar (one
// toolbar: its items in rows, with an extension pop-up for those that did not fit) and
// TCommandBarBand (the 32 toolbars side by side, scrolling when they do not fit).
#pragma once

#include <utility>

#include "commands/toolbars/BarLayout.h"
#include "commands/toolbars/ToolbarEditing.h"

#include <QColor>
#include <QComboBox>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QImage;
class QPainter;
class QTimer;

namespace vel {

class TToolbarManager;
class TCommandBar;
class TDockDrag;
class TQtMenu;

// How a button looks, for the colour effects its face takes.
struct TButtonLook {
    int brightness = 1; // the toolbars' icon brightness, 0..4 (4 keeps the picture's own colours)
    bool disabled = false;
    int checkState = 0; // 0 unchecked, 1 checked, 2 mixed
    bool dark = false; // a dark colour scheme
    bool frameless = false; // lightens when hot and darkens when pressed instead of a frame
    bool hot = false;
    bool pressed = false;
    QColor scheme; // the scheme's window colour, blended in by the pixel's lightness
    int frame = 1; // the frame width in device pixels (the mixed state's dither follows it)
    // A Document Bar tab of a document in the multi-selection: the width in device pixels of the
    // band along its edges that shows the checked tint as a border (0 for every other button).
    int selectionBorder = 0;
    // Half the dark scheme's lift (the tabs of modified documents keep their red caption red).
    bool halfBoost = false;
};

// Puts the colour effects on a face drawn on white: lightening by the icon brightness, the checked
// tint, the greyed look of a disabled button, the hot and pressed look of frameless buttons, and
// the scheme's colour.
void ApplyButtonLook(QImage& image, const TButtonLook& look);

// The frame a framed button draws over its face.
struct TButtonFrame {
    bool pressed = false; // pressed, or a tab being dragged: dark blue
    bool hot = false; // looks enabled and hot (a tab that shows the close box counts as hot)
    bool checked = false;
};

// Draws the frame: dark blue when pressed (with a second one inside when the mouse is over it as
// well), the scheme's highlight when hot (light grey while another window holds the mouse, for the
// button cannot be clicked then), light grey when checked, none otherwise.
void PaintButtonFrame(QPainter& p, const QRect& r, const TButtonFrame& frame, const QWidget& button);

// The colour scheme is a dark one.
bool IsDarkScheme();

// Another window holds the mouse (a grab, or a pop-up that the button is not part of).
bool MouseCapturedElsewhere(const QWidget& button);

class TCommandBarButton final : public QWidget {
    Q_OBJECT
public:
    TCommandBarButton(TCommandBar& bar, int id, bool isArrow, QWidget* parent);
    int Id() const { return id_; }
    bool IsArrow() const { return isArrow_; }
    void SetCheckState(int state);
    int CheckState() const { return checkState_; }
    // Runs the click: the command, or the drop-down.
    void Click();
    // The arrow (or menu button) opens a drop-down.
    bool HasDropDown() const;
    // A pressed look for drop-downs that are open.
    bool IsSeparator() const;
    // The picture the button paints: its image id and size in device-independent pixels (id 0 for
    // a separator, which paints none).
    std::pair<int, int> ImageRequest() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void DropDown();
    TCommandBar& bar_;
    int id_;
    bool isArrow_;
    bool hot_ = false;
    bool pressed_ = false;
    int checkState_ = 0;
    std::unique_ptr<TQtMenu> menu_;
};

class TCommandBarComboBox final : public QComboBox {
    Q_OBJECT
public:
    TCommandBarComboBox(TCommandBar& bar, int id, QWidget* parent);
    int Id() const { return id_; }
    // Brings the box up to date with the target document (not while it has the focus).
    void Refresh();
    // The preview beside the dropped list: the item's face, style or size on the selection's text.
    void ShowPreview(int index);
    // The preview pop-up while one shows.
    static QWidget* PreviewWindow();
    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Fill();
    void Run();
    TCommandBar& bar_;
    int id_;
    int filledStyles_ = -1;
    // The list is dropping: the edit part losing the focus to it is no choice to run.
    bool dropping_ = false;
};

class TCommandBar final : public QWidget {
    Q_OBJECT
public:
    TCommandBar(TToolbarManager& manager, int index, bool isExtension, QWidget* parent);
    ~TCommandBar() override;
    int Index() const { return index_; }
    TToolbarManager& Manager() const { return manager_; }
    int TooltipMode() const;

    // Lays the list out: the items that do not fit in maxRows go to the extension pop-up.
    void BuildButtons(
        const std::vector<int>& commands, int32_t width, int maxRows, bool sideBand, int listOffset = 0);
    // Enabling, check states and the combo boxes.
    void UpdateButtons();
    // The extension: the pop-up with the items that did not fit.
    void ShowExtension();
    void HideExtension();
    bool ExtensionOpen() const;
    // Finds a control by command id, here or in the extension.
    QWidget* FindControl(int id);
    const std::vector<QWidget*>& Controls() const { return controls_; }
    // The Help toolbar's buttons move right by this much.
    void ShiftButtons(int32_t dx);
    TCommandBar* ExtensionBar() const { return extensionBar_; }
    // The size the last layout gave the bar (the band may show it narrower or wider).
    int32_t LayoutWidth() const { return width_; }
    int32_t LayoutHeight() const { return height_; }

    // --- Customising ---
    // The bar of the Customize Toolbars dialog that offers commands: dragging from it copies.
    void SetPalette(bool palette) { palette_ = palette; }
    bool IsPalette() const { return palette_; }
    // Where a drop at the point puts a command: a place in the toolbar's list.
    int DropPosition(QPoint point) const;
    // The command under the point with its place in the list (toolbar -1 for the palette), or none.
    std::optional<TToolbarDragSource> SourceAt(QPoint point) const;
    // A dragged command let go at the point (what a drop on the bar does).
    void DropCommand(const TToolbarDragSource& source, QPoint point);
    // While customising the controls leave the mouse to the bar (drag, select, resize).
    void SetCustomizing(bool on);
    // The mouse came onto a button or box (or left it): after the tooltip mode's delay the
    // advanced tooltip shows the command's hint.
    void StartHover(QWidget* control, int id);
    void EndHover(QWidget* control = nullptr);
    // The advanced tooltip shows now for the control (what the hover's timer does).
    void ShowAdvancedHint(QWidget* control, int id);
    // The advanced tooltip window while one is shown, for any bar.
    static QWidget* AdvancedHintWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public:
    // The resize frames of the toolbar being customised: its right edge (its width at the top), the
    // side column's inner edge (the column's width) and each combo box's right edge.
    enum class TFrameKind : uint8_t { None, BarWidth, SideColumn, Combo };
    struct TResizeFrame {
        TFrameKind kind = TFrameKind::None;
        int comboId = 0; // the combo box's command
    };
    TResizeFrame ResizeFrameAt(QPoint point) const;
    // The narrowest the bar's items allow.
    int32_t MinimumWidth() const;

private:
    void CheckExtension();
    bool OnResizeEdge(QPoint point) const { return ResizeFrameAt(point).kind != TFrameKind::None; }
    // The width a drag of the frame to the global point gives, within the frame's limits.
    int32_t DraggedWidth(QPoint global) const;
    std::vector<int> listIndex_; // the place in the toolbar's list of each control
    int listOffset_ = 0; // an extension's first place in the list
    bool palette_ = false;
    QPoint pressAt_;
    bool pressed_ = false;
    bool resizing_ = false;
    TResizeFrame frame_;
    QPoint pressGlobal_;
    int32_t pressWidth_ = 0;
    int32_t resizeWidth_ = 0;
    std::vector<int> commands_; // the list the bar was built from
    TToolbarManager& manager_;
    int index_;
    bool isExtension_;
    std::vector<QWidget*> controls_;
    std::vector<int32_t> layoutLeft_;
    std::vector<int> overflow_;
    int rowsUsed_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool sideBand_ = false;
    QPointer<QWidget> extension_;
    TCommandBar* extensionBar_ = nullptr;
    // Runs once while the mouse rests over the bar or the extension is open; nothing ticks at rest.
    QTimer* extensionTimer_ = nullptr;
    // Runs once after the mouse came onto a control, for the advanced tooltip.
    QTimer* hintTimer_ = nullptr;
    QPointer<QWidget> hoverControl_;
    int hoverId_ = 0;
};

class TCommandBarBand final : public QWidget {
    Q_OBJECT
public:
    TCommandBarBand(TToolbarManager& manager, QWidget* parent);
    // Rebuilds every bar from the settings in use.
    void Rebuild();
    void SetVisibleSet(uint32_t mask);
    uint32_t VisibleSet() const { return visible_; }
    void Arrange();
    void UpdateAllBars();
    void HideAllExtensions();
    // Finds the command's control in a visible toolbar, scrolls it into view and clicks it (a combo
    // box gets the focus with its list dropped). False when no visible toolbar has it.
    bool ActivateCommandInBands(int id);
    TCommandBar* Bar(int index) const { return bars_[size_t(index)]; }
    bool Scrolling() const { return arrangement_.scrolling; }
    const TBandResult& Arrangement() const { return arrangement_; }
    void Scroll(int step);
    // " (operation name)" of the step Undo or Redo would take back, or empty.
    std::string UndoRedoSuffix(int id) const;
    void ReturnFocusToDocument();
    // Dragging the band by the empty part of its toolbars moves it to another edge of the window.
    TDockDrag& DockDrag() const { return *dock_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void TracePlaces();
    TToolbarManager& manager_;
    std::string tracedPlaces_;
    std::array<TCommandBar*, 32> bars_ {};
    uint32_t visible_ = 0;
    int firstShown_ = 0;
    int ensureVisible_ = -1;
    TBandResult arrangement_;
    TCommandBarButton* back_ = nullptr;
    TCommandBarButton* forward_ = nullptr;
    TCommandBar* scrollHost_ = nullptr;
    TDockDrag* dock_ = nullptr;
};

} // namespace vel
