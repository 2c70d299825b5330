/*
 * Builds, paints and runs the toolbars: buttons and combo boxes on bars, and the bars in one band
 * across the window or down its side. The band's Rebuild gives the bars their command lists,
 * BuildButtons lays each list out and moves what does not fit to an extension that opens under the
 * mouse, and Arrange places the visible bars and the scroll arrows. UpdateButtons brings in
 * enabled and checked states from the command manager, to which clicks go back. While customizing,
 * the bars take the mouse themselves and turn presses into drags or width changes.
 */
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/DockDrag.h"
#include "ui/widgets/FontFamilies.h"

#include "commands/enabling/EnablingQueries.h"
#include "commands/handlers/PasteHandlers.h"
#include "commands/handlers/SpellingHandlers.h"
#include "commands/manager/CommandManager.h"
#include "commands/toolbars/ToolbarImages.h"
#include "commands/toolbars/ToolbarTables.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "document/text/TextExtraction.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "services/units/ScreenUnits.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/commands/toolbars/ToolbarDropDowns.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/editing/formatting/FormatControls.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/widgets/RichViewer.h"
#include "ui/widgets/ScreenPlaceTrace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

namespace vel {

namespace {

// Colours of the bars: the background derives from the window colour of the scheme, the frames from
// the light or dark palette.
QColor ToolbarBackground()
{
    const QColor window = QApplication::palette().color(QPalette::Window);
    // d is the window colour's brightness in percent, and the background moves that far towards
    // white. Windows of grey 240 give d = 94 and a background of 254; dark ones of grey 40 give d
    // = 15 and a background of 72.
    const int d = (window.red() + window.green() + window.blue()) * 100 / 765;
    const int w = 100 - d;
    auto mix = [&](int c) { return (c * w + 255 * d) / 100; };
    return QColor(mix(window.red()), mix(window.green()), mix(window.blue()));
}

bool IsDark()
{
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor FrameColour()
{
    return IsDark() ? QColor(96, 96, 96) : QColor(176, 176, 176);
}

} // namespace

// Recolours a button's face in place, pixel by pixel: lighten by the brightness setting, tint if
// checked, grey out if disabled, blend in the scheme's colour, and brighten dark strokes in a dark
// scheme. The order counts, as each stage works on the result of the one before it, except the
// dark boost, which is worked out from the original pixel and added last.
void ApplyButtonLook(QImage& image, const TButtonLook& look)
{
    // The loop reads the lines as QRgb, so other formats are converted to 32 bits per pixel first.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const int schemeSum = look.scheme.red() + look.scheme.green() + look.scheme.blue();
    // The darker the scheme, the greater the weight: white gives 0, grey 240 gives 6 and grey 40
    // gives 85. It is the same sum as in ToolbarBackground, so a plain white pixel of the face
    // ends up in exactly the bar's background colour.
    const int weight = 100 - schemeSum * 100 / 765;
    const int scheme[3] = { look.scheme.red(), look.scheme.green(), look.scheme.blue() };
    // Tenths of the way to white that a pixel is moved: brightness 4 gives 0, brightness 0 gives
    // 4, and a disabled button adds 3. With step 4 a channel of 100 becomes 100 + 4 * 155 / 10 =
    // 162.
    const int step = 4 - std::clamp(look.brightness, 0, 4) + (look.disabled ? 3 : 0);
    const int tint[3] = { look.disabled ? 180 : 200, look.disabled ? 200 : 222, look.disabled ? 222 : 247 };
    const int f = std::max(1, look.frame);
    const bool hotFrameless = look.frameless && !look.disabled && look.hot;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x];
            int c[3] = { qRed(pixel), qGreen(pixel), qBlue(pixel) };
            // State 1 tints the whole face; state 2 tints diagonal stripes, with f = 1 two pixels
            // tinted and two not.
            bool tinted = look.checkState == 1 || (look.checkState == 2 && (x + y) % (4 * f) < 2 * f);
            if (const int e = look.selectionBorder; e > 0) {
                // Along the edges of a chosen tab: a line one pixel in and a coarse dither.
                const int w = image.width(), h = image.height();
                if (x < e || x >= w - e || y < e || y >= h - e)
                    tinted = x == 1 || x == w - 2 || y == 1 || y == h - 2 || (x + y) % (6 * f) < 3 * f;
            }
            int boost = 0;
            if (look.dark) {
                const int s0 = c[0] + c[1] + c[2];
                // The darker the original pixel, the larger the boost, which turns black strokes
                // light and leaves white alone. For an enabled button with step 4, black gets 765
                // / 4 * 10 / 10 = 191 and white gets 0; a tinted pixel gets 48 more.
                boost = (765 - s0) / (look.disabled ? 12 : 4) * 10 / (step + 6) + (tinted ? 48 : 0);
                if (look.halfBoost)
                    boost /= 2;
            }
            for (int i = 0; i < 3; ++i) {
                c[i] += step * (255 - c[i]) / 10;
                if (tinted)
                    c[i] = std::max(0, tint[i] - (510 - 2 * c[i]) / 3);
            }
            const int s = c[0] + c[1] + c[2];
            const int g = s * weight / 765;
            if (look.disabled)
                for (int& channel : c)
                    channel = s / 3 + (255 - s / 3) * 100 / (300 - g);
            for (int i = 0; i < 3; ++i) {
                // A button without a frame shows the mouse by its strokes alone: pressed darkens
                // them, 155 becoming 105, and hovering lightens them by a ninth. White stays white
                // in both cases.
                if (hotFrameless)
                    c[i] = look.pressed ? std::max(0, c[i] - (255 - c[i]) / 2) : std::min(255, c[i] * 10 / 9);
                // g grows with the pixel's brightness, so the white ground takes on the scheme's
                // colour while dark strokes keep their own.
                if (g > 0)
                    c[i] = (scheme[i] * g + c[i] * (100 - g)) / 100;
                if (look.dark)
                    c[i] = std::min(255, c[i] + boost);
            }
            line[x] = qRgb(c[0], c[1], c[2]);
        }
    }
}

bool IsDarkScheme()
{
    return IsDark();
}

// An open popup counts as holding the mouse when no widget has grabbed it. A holder that is the
// button itself or contains it does not count, so a button inside a popup still shows its hot
// frame.
bool MouseCapturedElsewhere(const QWidget& button)
{
    QWidget* holder = QWidget::mouseGrabber();
    if (!holder)
        holder = QApplication::activePopupWidget();
    return holder && holder != &button && !holder->isAncestorOf(&button);
}

void PaintButtonFrame(QPainter& p, const QRect& r, const TButtonFrame& frame, const QWidget& button)
{
    if (!frame.pressed && !frame.hot && !frame.checked)
        return;
    // Pressed wins over hot, and hot over checked. A hot button gets the plain frame colour while
    // the mouse is held elsewhere, so that no button lights up behind an open menu.
    const QColor colour = frame.pressed                ? QColor(0, 0, 139)
        : frame.hot && !MouseCapturedElsewhere(button) ? QApplication::palette().color(QPalette::Highlight)
                                                       : FrameColour();
    p.save();
    p.setPen(colour);
    p.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen paints one pixel past the width and height, hence the
    // rectangle smaller by one.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (frame.pressed && frame.hot)
        p.drawRect(r.adjusted(1, 1, -2, -2));
    p.restore();
}

namespace {

constexpr int kScrollBack = tgScrollLeft;
constexpr int kScrollForward = tgScrollRight;

bool Customizing()
{
    const TToolbarManager* manager = GetToolbarManager();
    return manager && manager->Customizing();
}

// What a dragged toolbar command carries: its toolbar (-1 the palette), its place and its id.
constexpr const char* kToolbarCommandMime = "application/x-velmoria-toolbar-command";

// Reads back what mouseMoveEvent writes: toolbar, position and command as three decimal numbers
// with blanks between them, such as "2 5 310". Data of another format or with another number of
// parts gives no value, and the drop is then not taken.
std::optional<TToolbarDragSource> DragSourceOf(const QMimeData* data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kToolbarCommandMime)))
        return std::nullopt;
    const QList<QByteArray> parts = data->data(QString::fromLatin1(kToolbarCommandMime)).split(' ');
    if (parts.size() != 3)
        return std::nullopt;
    return TToolbarDragSource { parts[0].toInt(), parts[1].toInt(), parts[2].toInt() };
}

void RunBarCommand(int id)
{
    if (TCommandManager* commands = GetCommandManager()) {
        // An exception from a command is caught here and shown by the main window, as it must not
        // pass through Qt's event handling. The bars are updated after a failed command too, since
        // it may have changed something before it threw.
        try {
            commands->CommandClick(id, false);
        } catch (const std::exception& error) {
            if (TMainForm2* form = GetMainForm())
                form->HandleException(error.what());
        }
    }
    if (TMainForm2* form = GetMainForm())
        form->UpdateBarsNow();
}

TDoc* CommandBarTargetDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Buttons

TCommandBarButton::TCommandBarButton(TCommandBar& bar, int id, bool isArrow, QWidget* parent)
    : QWidget(parent)
    , bar_(bar)
    , id_(id)
    , isArrow_(isArrow)
{
    setAttribute(Qt::WA_Hover);
    // The arrow shares its button's id, so the suffix is what tells the two apart by name.
    setObjectName(QStringLiteral("cmd%1%2").arg(id).arg(isArrow ? QStringLiteral("arrow") : QString()));
}

bool TCommandBarButton::IsSeparator() const
{
    return id_ == cmToolbarSeparator;
}

void TCommandBarButton::SetCheckState(int state)
{
    // Repaints on a real change alone; UpdateButtons calls this for its buttons at each update,
    // mostly with the same state.
    if (state != checkState_) {
        checkState_ = state;
        update();
    }
}

// An arrow drops a menu, and so does a button that is a menu as a whole; a plain button with an
// arrow beside it runs its command instead. Either way the id must have a drop-down listed.
bool TCommandBarButton::HasDropDown() const
{
    return (isArrow_ || IsMenuButton(id_)) && !DropDownOf(id_).menuName.empty();
}

// Gives the image id and its size: scroll arrows take two thirds of the small glyph, drop arrows
// twice the arrow glyph, and the rest the image size of the metrics. A separator has no image and
// gives zeros.
std::pair<int, int> TCommandBarButton::ImageRequest() const
{
    if (IsSeparator())
        return { 0, 0 };
    const TToolbarMetrics& m = bar_.Manager().Metrics();
    const int imageId = isArrow_ ? int(tgDropArrow) : id_;
    if (id_ == kScrollBack || id_ == kScrollForward || id_ == tgScrollUp || id_ == tgScrollDown)
        return { imageId, m.smallGlyph * 2 / 3 };
    return { imageId, isArrow_ ? m.arrowGlyph * 2 : m.image };
}

void TCommandBarButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, ToolbarBackground());
    if (IsSeparator()) {
        p.setPen(FrameColour());
        p.drawLine(r.center().x(), r.top() + 4, r.center().x(), r.bottom() - 4);
        return;
    }
    const bool enabled = isEnabled();
    const bool hot = hot_ && enabled;
    const bool isScroll
        = id_ == kScrollBack || id_ == kScrollForward || id_ == tgScrollUp || id_ == tgScrollDown;
    // The face is drawn on white off-screen, then every pixel takes the bar's colour effects.
    const qreal ratio = devicePixelRatioF();
    // The face has the size in device pixels and carries the ratio, so that it stays sharp on
    // scaled screens. White is the ground that ApplyButtonLook turns into the bar's background.
    QImage face(r.size() * ratio, QImage::Format_RGB32);
    face.setDevicePixelRatio(ratio);
    face.fill(Qt::white);
    const auto [imageId, size] = ImageRequest();
    // Always the dark-on-light picture: in dark schemes the effects below turn its strokes light.
    const QPixmap image = bar_.Manager().Image(imageId, size, false);
    if (!image.isNull()) {
        QSizeF shown = image.deviceIndependentSize();
        // A pressed button's picture shrinks to five sixths, so 24 becomes 20; the target below is
        // worked out from the shrunk size and stays centred.
        if (pressed_ && hot && !isArrow_ && !isScroll)
            shown *= 5.0 / 6.0;
        const QRectF target(
            QPointF(r.center()) - QPointF(shown.width() / 2 - 0.5, shown.height() / 2 - 0.5), shown);
        QPainter facePainter(&face);
        facePainter.setRenderHint(QPainter::SmoothPixmapTransform);
        facePainter.drawPixmap(target, image, QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    TButtonLook look;
    look.brightness = bar_.Manager().ActiveSettings().IconBrightness;
    // While customising every button but the band's scroll arrows looks enabled.
    look.disabled = !enabled && !(Customizing() && id_ != kScrollBack && id_ != kScrollForward);
    look.checkState = checkState_;
    look.dark = IsDark();
    look.frameless = isScroll;
    look.hot = hot_ && underMouse() && QApplication::activeWindow() != nullptr;
    look.pressed = pressed_;
    look.scheme = QApplication::palette().color(QPalette::Window);
    // The look counts device pixels, so the frame is scaled with the screen: a frame of 1 at a
    // ratio of 2 gives 2, which doubles the stripes of a tinted face as well.
    look.frame = std::max(1, int(std::lround(bar_.Manager().Metrics().frame * ratio)));
    ApplyButtonLook(face, look);
    p.drawImage(QPointF(0, 0), face);
    if (id_ == cmHighlight || id_ == cmFontColor) {
        // The colour the tool puts on, as a bar in the lower part of the image.
        const TGeneralOptions& general = GetConfigMan().General();
        const uint32_t bgr = uint32_t(id_ == cmHighlight ? general.hiliteCol : general.fontCol);
        // The settings keep the colour with red in the lowest byte, so 0x0000FF is pure red.
        const QColor colour(int(bgr & 0xFF), int(bgr >> 8 & 0xFF), int(bgr >> 16 & 0xFF));
        const int image = bar_.Manager().Metrics().image;
        const QRect imageRect(r.center().x() - image / 2, r.center().y() - image / 2, image, image);
        // The bar's place is given on a grid of 24 and scaled with the image: an image of 24 gets
        // a bar of 20 by 4 at (2, 18), one of 48 a bar of 40 by 8 at (4, 36). The height stays at
        // 2 or more so that small images still show a colour.
        const QRect colourBar(imageRect.left() + image * 2 / 24, imageRect.top() + image * 18 / 24,
            image * 20 / 24, std::max(2, image * 4 / 24));
        p.fillRect(colourBar, colour);
        p.setPen(QColor(226, 226, 226));
        p.drawRect(colourBar.adjusted(0, 0, -1, -1));
    }
    if (!isScroll)
        PaintButtonFrame(p, r, { pressed_ && hot, hot, pressed_ || checkState_ == 1 }, *this);
}

void TCommandBarButton::enterEvent(QEnterEvent*)
{
    hot_ = true;
    update();
    if (!isArrow_ && !IsSeparator())
        bar_.StartHover(this, id_);
}

void TCommandBarButton::leaveEvent(QEvent*)
{
    hot_ = false;
    update();
    bar_.EndHover(this);
    // The hint goes with the mouse: F1 is the program's help again.
    TToolbarManager::NoteHintShown(0);
}

void TCommandBarButton::mousePressEvent(QMouseEvent* event)
{
    // Called without a control, this ends the hover for any control of the bar, so the advanced
    // hint does not appear over a click.
    bar_.EndHover();
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    update();
}

void TCommandBarButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    update();
    // The click counts if the button was pressed here and the mouse is still inside it; moving off
    // before letting go cancels it.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

// Decides what a click does: nothing on a disabled button or a separator, a scroll of the band on
// a scroll arrow, a drop-down if there is one, and otherwise the command. ActivateCommandInBands
// calls it too, so the keyboard and the mouse take the same path.
void TCommandBarButton::Click()
{
    if (!isEnabled() || IsSeparator())
        return;
    if (id_ == kScrollBack || id_ == tgScrollUp || id_ == kScrollForward || id_ == tgScrollDown) {
        // The scroll arrows of the band are its direct children, which is how they find it; under
        // any other parent the click does nothing.
        if (auto* band = qobject_cast<TCommandBarBand*>(parentWidget()))
            band->Scroll(id_ == kScrollBack || id_ == tgScrollUp ? -1 : 1);
        return;
    }
    if (HasDropDown()) {
        DropDown();
        return;
    }
    QPointer<TCommandBarButton> alive(this);
    RunBarCommand(id_);
}

void TCommandBarButton::DropDown()
{
    const TDropDownInfo info = DropDownOf(id_);
    if (info.menuName.empty() || Customizing())
        return;
    if (info.menuName == kColourDropDown || info.menuName == kDrawnDropDown) {
        // The button and its arrow show the tool's new colour.
        QPointer<QWidget> bar(parentWidget());
        // The callback gets the bar and the id rather than this button, as the button may have
        // been replaced by the time a colour is chosen. It looks up the buttons anew and so
        // reaches the arrow and its main button alike.
        const int id = id_;
        DropToolbarContent(id_, this, [bar, id] {
            if (bar)
                for (TCommandBarButton* button : bar->findChildren<TCommandBarButton*>())
                    if (button->Id() == id)
                        button->update();
        });
        return;
    }
    menu_ = std::make_unique<TQtMenu>(info.menuName, window());
    // The list items go into the model before the menu shows; Popup then has them turned into
    // actions along with the rest.
    if (id_ == cmLanguage)
        AddRecentLanguageItems(menu_->Model());
    else if (id_ == cmPaste)
        AddClipHistoryItems(menu_->Model());
    pressed_ = true;
    update();
    // Popup returns once the menu has closed, so the button looks pressed for as long as the menu
    // is open.
    menu_->Popup(mapToGlobal(QPoint(0, height())), true);
    pressed_ = false;
    update();
}

// Answers the tooltip request itself, with either the brief tooltip or the advanced hint window,
// and reports the help topic shown so that F1 opens it. Separators and scroll arrows have no hint,
// which hides the tooltip and reports topic 0.
bool TCommandBarButton::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QString text;
        const bool isScroll
            = id_ == kScrollBack || id_ == kScrollForward || id_ == tgScrollUp || id_ == tgScrollDown;
        uint32_t topic = 0;
        // The advanced tooltip takes the place of the brief one: in advanced-only mode, and once it
        // shows in the mode that shows it after a delay.
        // Bars that never show the hint window (the Customize dialog's palette, any bar while
        // customizing) give the hint of their mode in the tooltip itself.
        const bool ownWindow = !bar_.IsPalette() && !Customizing();
        const bool advanced = ownWindow
            && (bar_.TooltipMode() == ttAdvanced
                || (TCommandBar::AdvancedHintWindow() && bar_.TooltipMode() == ttBriefThenAdvanced));
        if (text.isEmpty() && !IsSeparator() && !isScroll && !advanced)
            text = bar_.Manager().ButtonHint(id_, ownWindow ? ttBrief : bar_.TooltipMode(), &topic);
        else if (advanced && text.isEmpty() && !IsSeparator() && !isScroll) {
            // The pointer has rested long enough for a tooltip: the advanced hint shows now if its
            // timer has not shown it yet, and F1 opens that command's help.
            if (!TCommandBar::AdvancedHintWindow())
                bar_.ShowAdvancedHint(this, id_);
            // Called for the help topic it fills in; the text is already in the hint window.
            bar_.Manager().ButtonHint(id_, ttAdvanced, &topic);
            TToolbarManager::NoteHintShown(topic);
            return true;
        }
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        TToolbarManager::NoteHintShown(text.isEmpty() ? 0 : topic);
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------------------
// Combo boxes

TCommandBarComboBox::TCommandBarComboBox(TCommandBar& bar, int id, QWidget* parent)
    : QComboBox(parent)
    , bar_(bar)
    , id_(id)
{
    setObjectName(QStringLiteral("combo%1").arg(id));
    setEditable(IsEditableCombo(id));
    // Typed text is a value for the command and must not be added to the list.
    setInsertPolicy(QComboBox::NoInsert);
    setFocusPolicy(Qt::ClickFocus);
    Fill();
    // activated also comes while the list is opening, when the edit line loses the focus;
    // dropping_ keeps that from running the command.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) {
        if (!dropping_)
            Run();
    });
    connect(this, qOverload<int>(&QComboBox::highlighted), this, [this](int index) { ShowPreview(index); });
}

namespace {

// The look of a style in its list: its font, bold, italic and underline, at a size that keeps the
// list readable.
QFont StyleListFont(const TStyle& style, const QFont& base)
{
    TCharFormat format;
    ClearCharFormat(format);
    style.GetEffectiveFormat(&format, nullptr);
    QFont font = base;
    // A font of 0 stands for the default font. Symbol fonts are passed over, since a style's name
    // would be unreadable in them, and the base font stays.
    if (TFontManager* fonts = FontManager(); fonts && format[csFont] != kUnset32) {
        const TFontHandle handle = format[csFont] == 0 ? fonts->DefaultFont() : TFontHandle(format[csFont]);
        if (const TRegFont* entry = fonts->Font(handle); entry && !fonts->IsSymbolFont(handle))
            font.setFamily(QString::fromStdU16String(entry->Name));
    }
    // Sizes are in half-points, so the limits of 16 and 32 keep the list between 8 and 16 points.
    if (format[csSize] != kUnset32)
        font.setPointSizeF(std::clamp(format[csSize], 16, 32) / 2.0);
    // An attribute that is not set counts as off.
    auto on = [&](int slot) { return format[slot] != kUnset32 && format[slot] != 0; };
    font.setBold(on(csBold));
    font.setItalic(on(csItalic));
    font.setUnderline(on(csUnderline));
    if (on(csAllCaps))
        font.setCapitalization(QFont::AllUppercase);
    else if (on(csSmallCaps))
        font.setCapitalization(QFont::SmallCaps);
    return font;
}

// The text a preview shows: the selection's first line (at most 128 characters), or none.
QString PreviewText(TDoc& doc)
{
    if (!HasSelection(doc))
        return {};
    // With several ranges selected the first one gives the sample, and it is cut at the first tab
    // or line break because the preview is a single line.
    const TTextRange range = (*doc.Selection)[0];
    std::u16string text = GetRangeTextInPar(doc, range, 0);
    if (const size_t end = text.find_first_of(u"\r\n\t\x0B"); end != std::u16string::npos)
        text.erase(end);
    if (text.size() > 128)
        text.resize(128);
    return QString::fromStdU16String(TrimBlanks(text));
}

class TComboPreviewWindow final : public QWidget {
public:
    explicit TComboPreviewWindow(QWidget* parent)
        : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        // The preview must not take the activation, or the dropped list would lose the keyboard
        // and close.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("comboPreview"));
    }
    QString text;
    QFont face;
    QColor colour;
    bool unavailable = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        const QRect inside = rect().adjusted(3, 1, -3, -1);
        // The notice about a missing font is wrapped in the interface font, as it has to be read
        // in full; a sample is instead cut with dots to fit one line.
        if (unavailable) {
            QFont ui = font();
            ui.setPointSize(14);
            p.setFont(ui);
            p.setPen(palette().color(QPalette::PlaceholderText));
            p.drawText(inside, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text);
            return;
        }
        p.setFont(face);
        p.setPen(colour);
        const QString shown = QFontMetrics(face).elidedText(text, Qt::ElideRight, inside.width());
        p.drawText(inside, Qt::AlignVCenter | Qt::AlignLeft, shown);
    }
};

// One preview serves all the combo boxes. The pointer turns null when the window that owns the
// preview is destroyed, so users of it have to test for null.
QPointer<TComboPreviewWindow>& ComboPreview()
{
    static QPointer<TComboPreviewWindow> window;
    return window;
}

} // namespace

QWidget* TCommandBarComboBox::PreviewWindow()
{
    TComboPreviewWindow* window = ComboPreview();
    return window && window->isVisible() ? window : nullptr;
}

void TCommandBarComboBox::showPopup()
{
    // The edit part hands the focus to the list as it drops: the box would take its text as chosen
    // and run the command, sending the focus back to the document.
    dropping_ = true;
    QComboBox::showPopup();
    dropping_ = false;
}

void TCommandBarComboBox::hidePopup()
{
    // However the list closes, by a choice or by Escape, it passes here, so the preview goes with
    // it.
    if (TComboPreviewWindow* window = ComboPreview())
        window->hide();
    QComboBox::hidePopup();
}

// Shows what the highlighted entry would look like on the selected text, without touching the
// document. Each kind of box sets the text, the face and a starting size; the common part below
// then adjusts the size, adds the selection's bold and italic, and places the window beside the
// list.
void TCommandBarComboBox::ShowPreview(int index)
{
    TDoc* doc = CommandBarTargetDoc();
    if (!doc || index < 0 || index >= count() || !bar_.Manager().ActiveSettings().ShowPreviews
        || Customizing() || (id_ != cmFont && id_ != cmStyle && id_ != cmFontSize))
        return;
    TComboPreviewWindow* window = ComboPreview();
    // A tool window stays above its parent, so a box in another top-level window needs a preview
    // made for that window. Deleting a null pointer does nothing, which covers the first use.
    if (!window || window->parentWidget() != this->window()) {
        delete window;
        window = new TComboPreviewWindow(this->window());
        ComboPreview() = window;
    }
    const TCharFormat selection = cmdq::SelectionCharFormat(*doc);
    QString text = PreviewText(*doc);
    QFont face = font();
    int width = 230;
    int height = 50;
    window->unavailable = false;
    switch (id_) {
    case cmFont: {
        const QString family = itemText(index);
        if (text.isEmpty())
            text = family;
        // Without this test Qt would silently draw the sample in a substitute font and the user
        // would see a wrong look.
        if (!FontFamilyNames().contains(family)) {
            window->unavailable = true;
            text = QStringLiteral("The \"%1\" font is unavailable on this system").arg(family);
            break;
        }
        face = QFont(family);
        // 16 points, or the selection's size when it is larger.
        const int32_t half = selection[csSize];
        // Sizes are in half-points and stop at 144, that is 72 points: a selection of 40 shows at
        // 20 points, one of 24 at the standard 16.
        face.setPointSizeF(half != kUnset32 && half > 32 ? std::min(half, 144) / 2.0 : 16.0);
        break;
    }
    case cmStyle: {
        const int32_t style = itemData(index).toInt();
        if (text.isEmpty())
            text = itemText(index);
        if (doc->Styles && doc->Styles->IsValidIndex(style))
            face = StyleListFont(*doc->Styles->At(style), font());
        width = 200;
        height = 30;
        break;
    }
    default: { // font size
        if (text.isEmpty())
            text = QStringLiteral("AaBbYyZz");
        if (TFontManager* fonts = FontManager(); fonts && selection[csFont] != kUnset32) {
            const TFontHandle handle
                = selection[csFont] == 0 ? fonts->DefaultFont() : TFontHandle(selection[csFont]);
            if (const TRegFont* entry = fonts->Font(handle))
                face.setFamily(QString::fromStdU16String(entry->Name));
        }
        // The entry's data is the size in half-points, as Fill stored it, so entry 12 holds 24 and
        // gives 12 points.
        face.setPointSizeF(std::min(itemData(index).toInt(), 144) / 2.0);
        width = 120;
        height = view()->window()->height();
        break;
    }
    }
    // Font and style previews grow to fit a tall face; the size preview already has the height of
    // the whole list.
    if (id_ != cmFontSize)
        height = std::max(height, QFontMetrics(face).height() + 6);
    if (id_ == cmStyle)
        width = std::max(width, QFontMetrics(face).horizontalAdvance(text) + 20);
    if (const QScreen* shown = screen())
        width = std::min(width, shown->size().width() / 2);
    // Bold and italic are added to those of the face, never taken away, so a bold style stays bold
    // over plain text.
    face.setBold(face.bold() || (selection[csBold] != kUnset32 && selection[csBold] != 0));
    face.setItalic(face.italic() || (selection[csItalic] != kUnset32 && selection[csItalic] != 0));
    window->text = text;
    window->face = face;
    window->colour = window->palette().color(QPalette::Text);
    window->resize(width, height);
    // Beside the dropped list, level with the item.
    QWidget* list = view()->window();
    const QRect item = view()->visualRect(view()->model()->index(index, 0));
    const QPoint itemTop = view()->viewport()->mapToGlobal(item.topLeft());
    QPoint at(list->geometry().right() + 2, id_ == cmFontSize ? list->geometry().top() : itemTop.y());
    // Where the right side of the screen has no room, the window goes to the left of the list,
    // keeping the same gap of 2 pixels.
    if (const QScreen* shown = screen(); shown && at.x() + width > shown->availableGeometry().right())
        at.setX(list->geometry().left() - width - 2);
    window->move(at);
    window->show();
    window->raise();
    window->update();
}

// Fills the fixed lists. The entries' data holds the value behind the text: half-points for sizes,
// percent for zoom. The style list depends on the document and is left to Refresh. Signals are
// blocked so that filling does not look like a choice by the user.
void TCommandBarComboBox::Fill()
{
    const QSignalBlocker block(this);
    clear();
    switch (id_) {
    case cmFont:
        // Each name in its own face, where the face writes Latin letters.
        for (const QString& family : FontFamilyNames()) {
            addItem(family);
            if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin)
                && !QFontDatabase::isPrivateFamily(family)) {
                QFont face(family);
                // A font whose size was set in pixels reports a point size of -1; 10 points then
                // take its place, as a size must be above zero.
                face.setPointSizeF(font().pointSizeF() > 0 ? font().pointSizeF() : 10);
                setItemData(count() - 1, face, Qt::FontRole);
            }
        }
        break;
    case cmFontSize:
        for (int size : { 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72 })
            addItem(QString::number(size), size * 2);
        break;
    case cmZoom:
        for (int percent : { 500, 250, 200, 150, 100, 75, 50, 25, 10 })
            addItem(QStringLiteral("%1%").arg(percent), percent);
        break;
    case cmOutlineLevel:
        // Levels are stored from 0, so "Level 1" has the data 0 and "Level 9" has 8, which leaves
        // 9 for body text.
        addItem(QStringLiteral("Body text"), 9);
        for (int level = 1; level <= 9; ++level)
            addItem(QStringLiteral("Level %1").arg(level), level - 1);
        break;
    default:
        break;
    }
}

void TCommandBarComboBox::Run()
{
    bar_.Manager().ComboCommand(*this, id_);
}

void TCommandBarComboBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Run();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Back to the document without running anything.
        if (auto* band = qobject_cast<TCommandBarBand*>(bar_.parentWidget()))
            band->ReturnFocusToDocument();
        else if (TMainForm2* form = GetMainForm())
            form->setFocus();
        // Puts the document's value back in place of what was typed. The focus has to leave the
        // box first, as Refresh does nothing while the box has it.
        Refresh();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool TCommandBarComboBox::event(QEvent* event)
{
    // No hover starts while the list is open, since the advanced hint would cover the entries.
    if (event->type() == QEvent::Enter && !view()->isVisible())
        bar_.StartHover(this, id_);
    else if (event->type() == QEvent::Leave)
        bar_.EndHover(this);
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const bool advanced = bar_.TooltipMode() == ttAdvanced
            || (TCommandBar::AdvancedHintWindow() && bar_.TooltipMode() == ttBriefThenAdvanced);
        if (!advanced)
            QToolTip::showText(help->globalPos(), bar_.Manager().ButtonHint(id_, ttBrief), this);
        return true;
    }
    return QComboBox::event(event);
}

// Shows the format at the selection in the box. It leaves the box alone while the user is typing
// in it or has its list open, so an update of the bars cannot overwrite an entry half made, and it
// blocks signals so that the new value is not taken for a choice.
void TCommandBarComboBox::Refresh()
{
    if (hasFocus() || view()->isVisible())
        return;
    const QSignalBlocker block(this);
    TDoc* doc = CommandBarTargetDoc();
    // An editable box can show any value, such as a zoom of 137%. A box with a fixed list shows
    // the matching entry, or none when findText gives -1.
    auto setText = [this](const QString& text) {
        if (isEditable()) {
            setEditText(text);
            // A name longer than the box shows its start ("Times New…"), not its end.
            if (QLineEdit* edit = lineEdit())
                edit->setCursorPosition(0);
        } else
            setCurrentIndex(findText(text));
    };
    if (!doc) {
        setText(QString());
        return;
    }
    switch (id_) {
    case cmZoom:
        setText(QStringLiteral("%1%").arg(doc->Zoom));
        break;
    case cmFont: {
        const TCharFormat format = cmdq::SelectionCharFormat(*doc);
        QString name;
        if (format[csFont] != kUnset32)
            if (TFontManager* fonts = FontManager()) {
                // Handle 0 is the program's default font.
                const TFontHandle handle
                    = format[csFont] == 0 ? fonts->DefaultFont() : TFontHandle(format[csFont]);
                if (TRegFont* font = fonts->Font(handle))
                    name = QString::fromStdU16String(font->Name);
            }
        setText(name);
        break;
    }
    case cmFontSize: {
        const TCharFormat format = cmdq::SelectionCharFormat(*doc);
        const int32_t half = format[csSize];
        // Half-points are shown as points: 21 gives 10.5 and 24 gives 12. A selection of mixed
        // sizes has no common value and leaves the box empty.
        setText(half == kUnset32 ? QString() : QString::number(half / 2.0, 'g', 4));
        break;
    }
    case cmStyle: {
        if (!doc->Styles)
            break;
        std::vector<std::pair<std::u16string, int32_t>> names;
        doc->Styles->GetDisplayNames(names);
        if (int(names.size()) != filledStyles_) {
            clear();
            for (const auto& [name, index] : names) {
                addItem(QString::fromStdU16String(name), index);
                if (doc->Styles->IsValidIndex(index))
                    setItemData(count() - 1, StyleListFont(*doc->Styles->At(index), font()), Qt::FontRole);
            }
            filledStyles_ = int(names.size());
        }
        // Paragraphs of different styles have no common style, and the box is then left empty.
        const int32_t style = cmdq::SelectionParFormat(*doc).Get(ppStyle);
        const TStyle* found = style == kUnset32 ? nullptr : doc->Styles->At(style);
        setText(found
                ? QString::fromStdU16String(found->DisplayName.empty() ? found->Name : found->DisplayName)
                : QString());
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// Bars

TCommandBar::TCommandBar(TToolbarManager& manager, int index, bool isExtension, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
    , index_(index)
    , isExtension_(isExtension)
{
    setObjectName(QStringLiteral("toolbar%1").arg(index));
    setAttribute(Qt::WA_Hover);
    // One single-shot timer both opens the extension after a rest on the bar and, started again by
    // CheckExtension, watches for the moment to close it.
    extensionTimer_ = new QTimer(this);
    extensionTimer_->setSingleShot(true);
    connect(extensionTimer_, &QTimer::timeout, this, [this] { CheckExtension(); });
}

TCommandBar::~TCommandBar()
{
    // The extension is a child of the main window, not of the bar, so it would outlive the bar if
    // it were not deleted here. The inner bar is its child and goes with it.
    delete extension_;
}

int TCommandBar::TooltipMode() const
{
    return index_ == kHelpToolbar ? int(ttBrief) : manager_.ActiveSettings().TooltipMode;
}

// Replaces the bar's controls with new ones for the given commands. LayoutBar decides the places;
// from its result the controls are made, and the commands from the first one that found no room go
// to the extension bar, which is built by the same method. listOffset is the place of the first
// command in the whole toolbar's list, so that drags from an extension still name the right
// position.
void TCommandBar::BuildButtons(
    const std::vector<int>& commands, int32_t width, int maxRows, bool sideBand, int listOffset)
{
    HideExtension();
    // The old controls are destroyed at once, so a pointer to a control must not be kept across a
    // rebuild.
    qDeleteAll(controls_);
    controls_.clear();
    // layoutLeft_ and listIndex_ run parallel to controls_: whatever adds a control has to add to
    // all three.
    layoutLeft_.clear();
    listIndex_.clear();
    listOffset_ = listOffset;
    commands_ = commands;
    width_ = width;
    sideBand_ = sideBand;
    const TToolbarMetrics& m = manager_.Metrics();
    const TToolbarSettings& settings = manager_.ActiveSettings();
    TBarLayoutInput input;
    input.width = width;
    input.maxRows = maxRows;
    input.hasExtension = !isExtension_ && index_ != kHelpToolbar;
    input.isExtension = isExtension_;
    input.sideBand = sideBand;
    input.items = manager_.BarItems(index_, commands);
    const TBarLayoutResult result = LayoutBar(input, m);
    rowsUsed_ = result.rowsUsed;
    for (const TPlacedItem& placed : result.placed) {
        const int id = commands[size_t(placed.index)];
        const QRect r(placed.rect.left, placed.rect.top, placed.rect.Width(), placed.rect.Height());
        if (IsComboCommand(id)) {
            auto* box = new TCommandBarComboBox(*this, id, this);
            // A combo box keeps its natural height and is centred in the place it was given, which
            // may be taller.
            const int h = std::min(r.height(), box->sizeHint().height());
            box->setGeometry(r.left(), r.top() + (r.height() - h) / 2, r.width(), h);
            controls_.push_back(box);
            layoutLeft_.push_back(r.left());
            listIndex_.push_back(listOffset + placed.index);
            box->show();
            continue;
        }
        auto* button = new TCommandBarButton(*this, id, false, this);
        button->setGeometry(id == cmToolbarSeparator ? QRect(r.left(), r.top(), m.arrow, r.height()) : r);
        controls_.push_back(button);
        layoutLeft_.push_back(r.left());
        listIndex_.push_back(listOffset + placed.index);
        button->show();
        // The drop arrow is a control of its own just right of its button. It carries the same
        // list index, so that dragging either one moves the one command.
        if (placed.arrowWidth > 0) {
            auto* arrow = new TCommandBarButton(*this, id, true, this);
            arrow->setGeometry(r.right() + 1, r.top(), placed.arrowWidth, r.height());
            controls_.push_back(arrow);
            layoutLeft_.push_back(r.right() + 1);
            listIndex_.push_back(listOffset + placed.index);
            arrow->show();
        }
    }
    overflow_.clear();
    // A value below 0 means that everything fitted.
    if (result.firstOverflow >= 0)
        overflow_.assign(commands.begin() + result.firstOverflow, commands.end());
    if (!isExtension_) {
        if (!overflow_.empty()) {
            if (!extension_) {
                // The extension window is made on first need and then kept. It takes no focus when
                // shown, so the document keeps the keyboard.
                extension_ = new QWidget(
                    window(), Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
                extension_->setAttribute(Qt::WA_ShowWithoutActivating);
                extension_->setObjectName(QStringLiteral("extension%1").arg(index_));
                extensionBar_ = new TCommandBar(manager_, index_, true, extension_);
            }
            // A side band is a narrow column, so the extension there gets the toolbar's default
            // width for its buttons; otherwise it is as wide as the bar.
            const int32_t extWidth = sideBand
                ? ScaleToolbar(DefaultToolbarWidth96(index_, settings.ButtonSize, settings.CompactSpacing))
                : width;
            // With 14 commands and the first overflow at 10, the extension's first control gets
            // list index 10. Unlimited rows mean that nothing overflows a second time.
            extensionBar_->BuildButtons(
                overflow_, extWidth, kUnlimitedRows, false, listOffset + result.firstOverflow);
            extension_->resize(extensionBar_->size());
        } else if (extensionBar_) {
            // Everything fits now, so an extension left from an earlier build is emptied.
            extensionBar_->BuildButtons({}, width, kUnlimitedRows, false);
        }
    }
    height_ = std::max(result.height, 1);
    resize(width, height_);
    // The controls are new and know neither the customizing state nor the commands' states, so
    // both are applied before the bar is seen.
    SetCustomizing(Customizing() || palette_);
    UpdateButtons();
}

// Applied to the controls present now, so it has to be called again after a rebuild, as
// BuildButtons does. Windows among a control's children, such as a combo box's list, are left out.
void TCommandBar::SetCustomizing(bool on)
{
    // The bar itself takes the mouse: a press on a button starts a drag instead of a click. A combo
    // box's own parts (the edit line of the font box) let the mouse through as well, so a combo box
    // is dragged like a button.
    for (QWidget* control : controls_) {
        control->setAttribute(Qt::WA_TransparentForMouseEvents, on);
        for (QWidget* part : control->findChildren<QWidget*>())
            if (!part->isWindow())
                part->setAttribute(Qt::WA_TransparentForMouseEvents, on);
    }
    setAcceptDrops(on);
    if (extensionBar_)
        extensionBar_->SetCustomizing(on);
    update();
}

// Finds the command under a point of the bar. A source in the palette gets -1 for both toolbar and
// position, which tells the drop that the command is to be added rather than moved.
std::optional<TToolbarDragSource> TCommandBar::SourceAt(QPoint point) const
{
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (!controls_[i]->isVisible() || !controls_[i]->geometry().contains(point))
            continue;
        int id = 0;
        if (auto* button = qobject_cast<TCommandBarButton*>(controls_[i]))
            id = button->Id();
        else if (auto* box = qobject_cast<TCommandBarComboBox*>(controls_[i]))
            id = box->Id();
        if (id == 0)
            return std::nullopt;
        return TToolbarDragSource { palette_ ? -1 : index_, palette_ ? -1 : listIndex_[i], id };
    }
    return std::nullopt;
}

// Gives the index in the toolbar's list before which a dropped command goes. For a row with
// indexes 4, 5 and 6, a point between the middles of 4 and 5 gives 5, and one right of all three
// gives 7.
int TCommandBar::DropPosition(QPoint point) const
{
    // The row under the point (the nearest one above or below the controls), then the first control
    // of that row whose middle lies right of the point.
    int best = -1;
    int rowTop = INT_MIN;
    int distance = INT_MAX;
    for (QWidget* control : controls_) {
        const QRect r = control->geometry();
        const int d = point.y() < r.top() ? r.top() - point.y()
            : point.y() > r.bottom()      ? point.y() - r.bottom()
                                          : 0;
        // The strict comparison keeps the first control found when several are equally near, so
        // the upper row wins halfway between two rows.
        if (d < distance) {
            distance = d;
            rowTop = r.top();
        }
    }
    // An empty bar has no rows; the command becomes its first.
    if (rowTop == INT_MIN)
        return listOffset_;
    int lastInRow = -1;
    for (size_t i = 0; i < controls_.size(); ++i) {
        const QRect r = controls_[i]->geometry();
        if (r.top() != rowTop)
            continue;
        lastInRow = listIndex_[i];
        if (best < 0 && point.x() < r.center().x())
            best = listIndex_[i];
    }
    return best >= 0 ? best : lastInRow + 1;
}

// Tells which frame, if any, a press at the point would drag. Frames exist only on the toolbar
// chosen in the Customize dialog, not on its extension or on the palette. Combo boxes are tested
// before the bar's edge, so a box that reaches the edge is the one resized.
TCommandBar::TResizeFrame TCommandBar::ResizeFrameAt(QPoint point) const
{
    const TToolbarManager& m = manager_;
    if (!Customizing() || palette_ || isExtension_ || m.CustomizedToolbar() != index_)
        return {};
    // A combo box's frame is the margin at its right edge.
    const int32_t grip = std::max(4, m.Metrics().margin * 2);
    for (QWidget* control : controls_)
        if (auto* box = qobject_cast<TCommandBarComboBox*>(control); box && box->isVisible()) {
            const QRect r = box->geometry();
            // The grip reaches inwards by its full width and outwards by half: with a right edge
            // at 100 and a grip of 6, the points 95 to 103 count.
            if (point.y() >= r.top() && point.y() <= r.bottom() && point.x() > r.right() - grip
                && point.x() <= r.right() + grip / 2)
                return { TFrameKind::Combo, box->Id() };
        }
    const int32_t edge = std::max(4, m.Metrics().frame * 2);
    if (sideBand_) {
        // The column's inner edge: right of a band on the left, left of one on the right.
        const bool right = GetConfigMan().View().toolbars[2] == 2;
        const bool onEdge = right ? point.x() < edge : point.x() >= width() - edge;
        return onEdge ? TResizeFrame { TFrameKind::SideColumn, 0 } : TResizeFrame {};
    }
    // The Help toolbar keeps its width at the top.
    if (index_ == kHelpToolbar)
        return {};
    return point.x() >= width() - edge ? TResizeFrame { TFrameKind::BarWidth, 0 } : TResizeFrame {};
}

int32_t TCommandBar::MinimumWidth() const
{
    return manager_.ToolbarMinimumWidth(index_, commands_);
}

// Turns the mouse's way since the press into a new width, measured from the width at the press and
// not from the last one, so that rounding and limits do not add up during the drag.
int32_t TCommandBar::DraggedWidth(QPoint global) const
{
    const int32_t monitor = screen() ? screen()->size().width() : 1920;
    const int32_t delta = global.x() - pressGlobal_.x();
    switch (frame_.kind) {
    case TFrameKind::BarWidth:
        // The minimum is itself held to the monitor's width, as std::clamp needs a lower limit not
        // above the upper one.
        return std::clamp(pressWidth_ + delta, std::min(MinimumWidth(), monitor), monitor);
    case TFrameKind::SideColumn: {
        const bool right = GetConfigMan().View().toolbars[2] == 2;
        const QWidget* main = window();
        const int32_t widest = std::max<int32_t>(main ? main->width() / 3 : monitor / 3, 1);
        const int32_t narrowest = std::min(manager_.SideBandMinimumWidth(), widest);
        // A column on the right grows when its left edge moves left, so the sign is turned: 30
        // pixels to the left make it 30 wider. The widest is a third of the window.
        return std::clamp(pressWidth_ + (right ? -delta : delta), narrowest, widest);
    }
    case TFrameKind::Combo: {
        const int32_t narrowest = 2 * ScrollBarExtent();
        // A box may take up to a quarter of the monitor, 480 pixels of 1920, but is given at least
        // twice the scroll bar's extent.
        return std::clamp(pressWidth_ + delta, narrowest, std::max(narrowest, monitor / 4));
    }
    default:
        return pressWidth_;
    }
}

// Begins either a resize or a possible drag of a command; which one is settled here by the frame
// under the mouse. Outside customizing the press goes on to the base class, and so to the band
// behind the bar.
void TCommandBar::mousePressEvent(QMouseEvent* event)
{
    if (!(Customizing() || palette_) || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressAt_ = event->position().toPoint();
    pressGlobal_ = event->globalPosition().toPoint();
    pressed_ = true;
    frame_ = ResizeFrameAt(pressAt_);
    resizing_ = frame_.kind != TFrameKind::None;
    // The starting width belongs to whatever is dragged: the bar, the combo box, or for a side
    // column the band that holds the bar.
    pressWidth_ = width();
    if (frame_.kind == TFrameKind::Combo)
        if (QWidget* box = FindControl(frame_.comboId))
            pressWidth_ = box->width();
    if (frame_.kind == TFrameKind::SideColumn && parentWidget())
        pressWidth_ = parentWidget()->width();
    resizeWidth_ = pressWidth_;
}

void TCommandBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (Customizing() && !pressed_)
        setCursor(OnResizeEdge(at) ? Qt::SizeHorCursor : Qt::ArrowCursor);
    // Not pressed here: the band may be moving (a press on the bar's empty part went to it).
    if (!pressed_) {
        event->ignore();
        return;
    }
    if (resizing_) {
        resizeWidth_ = DraggedWidth(event->globalPosition().toPoint());
        // The frame follows the mouse; the settings change when it is let go.
        if (frame_.kind == TFrameKind::BarWidth)
            resize(resizeWidth_, height());
        else if (frame_.kind == TFrameKind::Combo) {
            if (QWidget* box = FindControl(frame_.comboId))
                box->resize(resizeWidth_, box->height());
        } else if (frame_.kind == TFrameKind::SideColumn && parentWidget())
            parentWidget()->setFixedWidth(resizeWidth_);
        QToolTip::showText(
            event->globalPosition().toPoint(), QStringLiteral("%1 pixels").arg(resizeWidth_), this);
        return;
    }
    // Small movements during a click must not start a drag, so Qt's own threshold is awaited.
    if ((at - pressAt_).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag begins: the drag takes over the mouse, and a release seen afterwards
    // must not count as a click on the toolbar.
    pressed_ = false;
    const std::optional<TToolbarDragSource> source = SourceAt(pressAt_);
    if (!source)
        return;
    auto* data = new QMimeData;
    // The order and the blanks have to match what DragSourceOf reads.
    data->setData(QString::fromLatin1(kToolbarCommandMime),
        QByteArray::number(source->toolbar) + ' ' + QByteArray::number(source->position) + ' '
            + QByteArray::number(source->command));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap image = manager_.Image(source->command);
    if (!image.isNull())
        drag->setPixmap(image);
    // A drop can rebuild the toolbars while exec is still running, so what follows uses this
    // reference and the local source instead of the bar's own members.
    TToolbarManager& manager = manager_;
    const Qt::DropAction action = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // Dropped where no toolbar takes it: the command leaves its toolbar.
    if (action == Qt::IgnoreAction && source->toolbar >= 0)
        manager.CommandDraggedOff(*source);
}

void TCommandBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    // The new width is stored just once, at the end of the drag; the moves before it changed
    // nothing but the widgets' sizes.
    if (resizing_) {
        resizing_ = false;
        QToolTip::hideText();
        switch (frame_.kind) {
        case TFrameKind::BarWidth:
            manager_.ResizeToolbar(index_, resizeWidth_);
            break;
        case TFrameKind::SideColumn:
            manager_.ResizeSideBand(resizeWidth_);
            break;
        case TFrameKind::Combo:
            manager_.ResizeCombo(index_, frame_.comboId, resizeWidth_);
            break;
        default:
            break;
        }
        return;
    }
    // A click on a toolbar chooses it in the dialog.
    if (!palette_)
        manager_.ToolbarClicked(index_);
}

void TCommandBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click on a frame gives the default size back.
    const TResizeFrame frame = ResizeFrameAt(event->position().toPoint());
    // The double click's second press may have begun a resize, so the state is cleared to keep the
    // coming release from storing a width over the default.
    if (frame.kind != TFrameKind::None) {
        pressed_ = false;
        resizing_ = false;
        // A width of 0 asks for the default; Rebuild likewise takes a stored toolbar width that is
        // not above 0 as the default one.
        if (frame.kind == TFrameKind::BarWidth)
            manager_.ResizeToolbar(index_, 0);
        else if (frame.kind == TFrameKind::SideColumn)
            manager_.ResizeSideBand(0);
        else
            manager_.ResizeCombo(index_, frame.comboId, 0);
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TCommandBar::dragEnterEvent(QDragEnterEvent* event)
{
    if (DragSourceOf(event->mimeData()))
        event->acceptProposedAction();
}

void TCommandBar::dragMoveEvent(QDragMoveEvent* event)
{
    // Qt asks again at each move, and a move that is not accepted shows the forbidden cursor and
    // refuses the drop.
    if (DragSourceOf(event->mimeData()))
        event->acceptProposedAction();
}

void TCommandBar::dropEvent(QDropEvent* event)
{
    const std::optional<TToolbarDragSource> source = DragSourceOf(event->mimeData());
    if (!source)
        return;
    event->acceptProposedAction();
    DropCommand(*source, event->position().toPoint());
}

void TCommandBar::DropCommand(const TToolbarDragSource& source, QPoint point)
{
    if (palette_) {
        // Back onto the palette: the command leaves its toolbar.
        if (source.toolbar >= 0)
            manager_.CommandDraggedOff(source);
        return;
    }
    manager_.CommandDropped(source, index_, DropPosition(point));
}

// Brings enabled states, check marks and combo values up to date with the command manager, for the
// extension's controls as well. Without a command manager the buttons and boxes are disabled
// unless customizing is on.
void TCommandBar::UpdateButtons()
{
    TCommandManager* commands = GetCommandManager();
    // While customising every command shows as it normally looks; none runs.
    const bool customizing = Customizing() || palette_;
    for (QWidget* control : controls_) {
        if (customizing) {
            control->setEnabled(true);
            // A box made anew while customising shows the document's font, size and style, not the
            // first items of its lists.
            if (auto* box = qobject_cast<TCommandBarComboBox*>(control))
                box->Refresh();
            continue;
        }
        if (auto* button = qobject_cast<TCommandBarButton*>(control)) {
            if (button->IsSeparator())
                continue;
            bool enabled = commands && commands->IsCommandEnabled(button->Id());
            // An arrow follows its command, but needs a menu to drop. The arrow of Add to
            // Favorites stays enabled even when the command itself cannot run, so that its menu
            // can still be opened.
            if (button->IsArrow())
                enabled = (enabled || button->Id() == cmAddToFavorites) && button->HasDropDown();
            if (button->isEnabled() != enabled)
                button->setEnabled(enabled);
            if (!button->IsArrow())
                button->SetCheckState(commands ? commands->GetCommandState(button->Id()) : 0);
        } else if (auto* box = qobject_cast<TCommandBarComboBox*>(control)) {
            const bool enabled = commands && commands->IsCommandEnabled(box->Id());
            // Disabling a widget takes the focus away from it, so a box the user is typing in
            // keeps its state until the focus has left.
            if (!box->hasFocus())
                box->setEnabled(enabled);
            box->Refresh();
        }
    }
    if (extensionBar_)
        extensionBar_->UpdateButtons();
}

bool TCommandBar::ExtensionOpen() const
{
    return extension_ && extension_->isVisible();
}

void TCommandBar::ShowExtension()
{
    if (!extension_ || overflow_.empty() || ExtensionOpen())
        return;
    // One extension is open at a time in the band: the other bars close theirs first.
    if (auto* band = qobject_cast<TCommandBarBand*>(parentWidget()))
        for (int i = 0; i < kToolbarCount; ++i)
            if (band->Bar(i) != this)
                band->Bar(i)->HideExtension();
    // A bar in a side column opens its extension to the right of its top corner, a bar in a
    // horizontal band directly below itself.
    const QPoint at = sideBand_ ? mapToGlobal(QPoint(width() - 1, 0)) : mapToGlobal(QPoint(0, height()));
    extension_->move(at);
    extension_->show();
    // Starts the watch that closes the extension again; without it nothing would look for the
    // mouse having left.
    extensionTimer_->start(200);
    // Where the extension's buttons are on the screen, as for the band's.
    for (QWidget* control : extensionBar_->Controls())
        if (auto* button = qobject_cast<TCommandBarButton*>(control);
            button && !button->IsArrow() && !button->IsSeparator()) {
            const QPoint p = button->mapToGlobal(QPoint(0, 0));
            Trace("toolbar button " + std::to_string(button->Id()) + " at " + std::to_string(p.x()) + ","
                + std::to_string(p.y()) + " size " + std::to_string(button->width()) + "x"
                + std::to_string(button->height()));
        }
}

void TCommandBar::HideExtension()
{
    if (extension_)
        extension_->hide();
}

// Run by the timer: opens the extension when the mouse still rests on the bar, and while it is
// open asks again every 200 milliseconds whether it is still needed. When it hides the extension,
// the timer is not started again.
void TCommandBar::CheckExtension()
{
    if (isExtension_ || !isVisible())
        return;
    const QPoint mouse = QCursor::pos();
    // The bar is taken smaller by the gap on each side, so a mouse just crossing its border
    // towards a neighbour does not count.
    const bool overBar = rect()
                             .adjusted(manager_.Metrics().gap, manager_.Metrics().gap,
                                 -manager_.Metrics().gap, -manager_.Metrics().gap)
                             .contains(mapFromGlobal(mouse));
    const bool overExtension
        = extension_ && extension_->isVisible() && extension_->geometry().contains(mouse);
    // An open menu or list keeps the extension from opening over it.
    if (overBar && !ExtensionOpen() && QApplication::activePopupWidget() == nullptr) {
        ShowExtension();
        return;
    }
    if (ExtensionOpen()) {
        // Besides the mouse, an open popup or the focus in one of its controls keeps the extension
        // open; otherwise it would vanish under a combo box in use.
        if (overBar || overExtension || QApplication::activePopupWidget()
            || (extensionBar_ && extensionBar_->isAncestorOf(QApplication::focusWidget())))
            extensionTimer_->start(200); // still needed: look again while it is open
        else
            HideExtension();
    }
}

namespace {

// The advanced tooltip: one window for every bar, the command's hint in the rich viewer.
class TBarHintWindow final : public QWidget {
public:
    explicit TBarHintWindow(QWidget* parent)
        : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setObjectName(QStringLiteral("advancedHint"));
        viewer = new TRichViewer(this);
        // One pixel is left free around the viewer for the frame drawn in paintEvent;
        // ShowAdvancedHint adds 2 to both sizes for it.
        viewer->move(1, 1);
    }
    TRichViewer* viewer = nullptr;
    QPointer<TCommandBar> bar;
    QPointer<QWidget> control;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QPointer<TBarHintWindow>& HintWindow()
{
    static QPointer<TBarHintWindow> window;
    return window;
}

} // namespace

QWidget* TCommandBar::AdvancedHintWindow()
{
    TBarHintWindow* window = HintWindow();
    return window && window->isVisible() ? window : nullptr;
}

// Starts the wait for the advanced hint of the control under the mouse. Bars in brief mode, bars
// being customized and the palette have no such hint. Entering another control starts the wait
// over.
void TCommandBar::StartHover(QWidget* control, int id)
{
    if (isExtension_)
        if (auto* owner = qobject_cast<TCommandBar*>(parentWidget()); owner && owner != this) {
            owner->StartHover(control, id);
            return;
        }
    const int mode = TooltipMode();
    if (mode == ttBrief || Customizing() || palette_)
        return;
    hoverControl_ = control;
    hoverId_ = id;
    if (!hintTimer_) {
        hintTimer_ = new QTimer(this);
        hintTimer_->setSingleShot(true);
        // The handler reads the members when it fires, not when it is connected, so one timer
        // serves all controls; a control destroyed meanwhile is ruled out by the test if the
        // pointer was cleared through EndHover.
        connect(hintTimer_, &QTimer::timeout, this, [this] {
            // Not while a menu or drop-down is open.
            if (hoverControl_ && !QApplication::activePopupWidget())
                ShowAdvancedHint(hoverControl_, hoverId_);
        });
    }
    // In advanced mode the hint is the only one and comes after half a second; otherwise the brief
    // tooltip has its turn first and the hint follows after three.
    hintTimer_->start(mode == ttAdvanced ? 500 : 3000);
}

void TCommandBar::EndHover(QWidget* control)
{
    if (isExtension_)
        if (auto* owner = qobject_cast<TCommandBar*>(parentWidget()); owner && owner != this)
            owner->EndHover(control);
    // When the mouse passes from one control to the next, the old one's leave may be seen after
    // the new one's enter; it must not stop the new wait. A null control ends the hover whatever
    // it was.
    if (control && hoverControl_ && control != hoverControl_)
        return;
    if (hintTimer_)
        hintTimer_->stop();
    hoverControl_ = nullptr;
    // A hint that belongs to another control stays; a null control hides any hint.
    if (TBarHintWindow* window = HintWindow(); window && (!control || window->control == control))
        window->hide();
}

// Fills the shared hint window with the command's text, sizes it and places it by the bar. The
// brief tooltip is hidden first, so that the two do not lie over each other.
void TCommandBar::ShowAdvancedHint(QWidget* control, int id)
{
    if (!control)
        return;
    TBarHintWindow* window = HintWindow();
    if (!window || window->window() != control->window()) {
        delete window;
        window = new TBarHintWindow(control->window());
        HintWindow() = window;
    }
    uint32_t topic = 0;
    window->bar = this;
    window->control = control;
    QToolTip::hideText();
    // 300 pixels wide, then as narrow as the lines allow.
    const int margin = manager_.Metrics().margin;
    window->viewer->resize(ScaleByUiFont(300), window->viewer->height());
    // The order matters: the text is wrapped at full width, the viewer is then narrowed to its
    // longest line, and only after that is the height known.
    window->viewer->SetText(manager_.AdvancedHint(id, &topic));
    window->viewer->ShrinkToFit(ScaleByUiFont(104));
    window->viewer->resize(window->viewer->width(), window->viewer->TextHeight());
    window->resize(window->viewer->width() + 2, window->viewer->height() + 2);
    TToolbarManager::NoteHintShown(topic);
    // Beside the bar, below it: right of it, or left of it where the screen ends; above the bar
    // where it would pass the bottom.
    const QRect barRect(mapToGlobal(QPoint(0, 0)), size());
    QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    // Tried in turn: right of the bar, at the mouse, and against the right edge of the screen. The
    // last step keeps the left edge on the screen even for a hint wider than the room left.
    int x = barRect.right() + 2 * margin;
    if (x + window->width() > area.right())
        x = QCursor::pos().x();
    if (x + window->width() > area.right())
        x = area.right() - window->width();
    x = std::max(area.left(), x);
    int y = barRect.bottom() + 2 * margin;
    if (y + window->height() > area.bottom())
        y = barRect.top() - 2 * margin - window->height();
    window->move(x, y);
    window->show();
    window->raise();
}

void TCommandBar::enterEvent(QEnterEvent*)
{
    // The half second keeps extensions from popping up while the mouse merely crosses the
    // toolbars.
    if (!isExtension_ && !overflow_.empty() && !ExtensionOpen())
        extensionTimer_->start(500);
}

void TCommandBar::leaveEvent(QEvent*)
{
    EndHover();
    // With the extension open, the mouse may be on its way to it, so the timer checks where it has
    // gone instead of closing at once. With it closed, the pending opening is called off.
    if (ExtensionOpen())
        extensionTimer_->start(200);
    else
        extensionTimer_->stop();
}

// Looks on the bar first and then in its extension, so the control returned need not be a child of
// this bar. Arrows are passed over, since they share the id of their button.
QWidget* TCommandBar::FindControl(int id)
{
    for (QWidget* control : controls_) {
        if (auto* button = qobject_cast<TCommandBarButton*>(control);
            button && button->Id() == id && !button->IsArrow())
            return button;
        if (auto* box = qobject_cast<TCommandBarComboBox*>(control); box && box->Id() == id)
            return box;
    }
    return extensionBar_ ? extensionBar_->FindControl(id) : nullptr;
}

// Shifts from the places of the layout, not from the present ones, so calling it again with the
// same dx moves nothing and 0 restores the layout.
void TCommandBar::ShiftButtons(int32_t dx)
{
    for (size_t i = 0; i < controls_.size(); ++i)
        controls_[i]->move(layoutLeft_[i] + dx, controls_[i]->y());
}

void TCommandBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToolbarBackground());
    const TToolbarMetrics& m = manager_.Metrics();
    p.fillRect(QRect(0, 0, m.frame, height()), FrameColour());
    p.fillRect(QRect(width() - m.frame, 0, m.frame, height()), FrameColour());
    if (isExtension_ || sideBand_)
        p.fillRect(QRect(0, height() - m.frame, width(), m.frame), FrameColour());
    // Just the toolbar chosen in the dialog has the red border, the same one on which
    // ResizeFrameAt finds a frame.
    if (Customizing() && !palette_ && manager_.CustomizedToolbar() == index_) {
        // The toolbar being customised, with the red border its width is dragged by.
        p.setPen(QPen(QColor(220, 0, 0), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    if (IsContextToolbar(index_) && !isExtension_) {
        // Context toolbars carry a pale red strip so the user sees they follow the selection.
        const QColor context = IsDark() ? QColor(140, 70, 70) : QColor(255, 208, 208);
        if (sideBand_)
            p.fillRect(QRect(0, 0, m.gap, height()), context);
        else
            p.fillRect(QRect(0, 0, width(), m.gap), context);
    }
}

// ---------------------------------------------------------------------------------------------------
// The band

TCommandBarBand::TCommandBarBand(TToolbarManager& manager, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
{
    setObjectName(QStringLiteral("toolband"));
    // A bar of index -1 that is never laid out; it is there because a button needs a bar to take
    // its metrics and images from.
    scrollHost_ = new TCommandBar(manager, -1, true, this);
    scrollHost_->hide();
    for (int i = 0; i < kToolbarCount; ++i) {
        bars_[size_t(i)] = new TCommandBar(manager, i, false, this);
        bars_[size_t(i)]->hide();
    }
    // The band, not the hidden host, is the parent of the arrows: Click finds the band to scroll
    // through parentWidget.
    back_ = new TCommandBarButton(*scrollHost_, kScrollBack, false, this);
    forward_ = new TCommandBarButton(*scrollHost_, kScrollForward, false, this);
    back_->hide();
    forward_->hide();
    dock_ = new TDockDrag(TDockDrag::TKind::Band, *this);
}

// Builds all bars anew from the settings and sets the band's thickness. To be called when settings
// or the band's side have changed; a mere change of which bars show needs no more than Arrange.
void TCommandBarBand::Rebuild()
{
    const TToolbarSettings& s = manager_.ActiveSettings();
    const TToolbarMetrics& m = manager_.Metrics();
    const bool side = GetConfigMan().View().toolbars[2] != 0 && GetConfigMan().View().toolbars[1] == 0;
    for (int i = 0; i < kToolbarCount; ++i) {
        TCommandBar* bar = bars_[size_t(i)];
        // The Document Bar's place has no commands of its own; the bar that stands there fills it.
        const std::vector<int> list = i == kDocBarToolbar ? std::vector<int>() : s.CommandList(i);
        if (side)
            bar->BuildButtons(list, s.GetSideBandWidth(), s.GetToolbarRows(i), true);
        else {
            std::vector<TBarItem> items;
            // A stored width above 0 wins over the scaled default for the present button size and
            // spacing.
            int32_t width = s.Widths[size_t(i)] > 0
                ? s.Widths[size_t(i)]
                : ScaleToolbar(DefaultToolbarWidth96(i, s.ButtonSize, s.CompactSpacing));
            // The classic bar's width comes from its contents instead: with a button of 28, an
            // arrow of 12 and a gap of 2 it is 560 + 180 + 52 + 2 = 794.
            if (s.Kind == tkClassic && i == kClassicBar)
                width = 20 * m.button + 15 * m.arrow + 26 * m.gap + 2;
            bar->BuildButtons(list, width, s.CommandRows, false);
        }
    }
    // A side band has a fixed width and takes whatever height it gets, so the height fixed for a
    // horizontal band is released. A horizontal band is as tall as its rows: two rows of 28 with
    // gaps of 2 make 2 * 30 + 2 = 62.
    if (side) {
        setFixedWidth(s.GetSideBandWidth());
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else
        setFixedHeight(s.CommandRows * (m.button + m.gap) + m.gap);
    const int scroll = m.smallGlyph;
    back_->resize(scroll, scroll);
    forward_->resize(scroll, scroll);
    Arrange();
}

// Bit j of the mask stands for toolbar j. A toolbar that has just appeared may be noted in
// ensureVisible_, which the next Arrange uses; if several qualify, the last one noted wins.
void TCommandBarBand::SetVisibleSet(uint32_t mask)
{
    // Toolbar 31 shows while the Document Bar stands embedded in the band (the bar fills it, see
    // DocBar).
    if (mask == visible_)
        return;
    // A context toolbar that comes with the selection is scrolled into view (the Help toolbar, which
    // is always there, is not: the band starts with File).
    for (int j = kFirstContextToolbar; j <= kLastContextToolbar; ++j)
        if ((mask >> j & 1u) && !(visible_ >> j & 1u))
            ensureVisible_ = j;
    // So is the Document Bar when the user puts it into the band (at start-up the band starts with
    // File all the same).
    if (visible_ != 0 && (mask >> kDocBarToolbar & 1u) && !(visible_ >> kDocBarToolbar & 1u))
        ensureVisible_ = kDocBarToolbar;
    visible_ = mask;
    Arrange();
    HideAllExtensions();
}

// Asks ArrangeBand which bars fit along the band and where, then moves the widgets. It makes no
// controls and may be called as often as wanted, after a resize, a scroll or a change of the
// visible set. Along a side band the extents are heights, otherwise widths.
void TCommandBarBand::Arrange()
{
    const TToolbarMetrics& m = manager_.Metrics();
    const bool side = GetConfigMan().View().toolbars[2] != 0 && GetConfigMan().View().toolbars[1] == 0;
    TBandInput input;
    for (int j = 0; j < kToolbarCount; ++j)
        input.extents[size_t(j)] = side ? bars_[size_t(j)]->LayoutHeight() : bars_[size_t(j)]->LayoutWidth();
    input.visible = visible_;
    input.length = side ? height() : width();
    input.frame = m.frame;
    input.scrollButton = m.smallGlyph;
    input.side = side;
    input.firstShown = firstShown_;
    input.ensureVisible = ensureVisible_;
    arrangement_ = ArrangeBand(input);
    // The arrangement may start at another bar than asked for, so its answer is kept for the next
    // scroll step. The wish to see a certain bar holds for one arrangement and is then dropped.
    firstShown_ = arrangement_.firstShown;
    ensureVisible_ = -1;
    for (int j = 0; j < kToolbarCount; ++j) {
        TCommandBar* bar = bars_[size_t(j)];
        if (!arrangement_.shown[size_t(j)]) {
            // The extension is a window of its own and would stay on the screen without its bar.
            bar->HideExtension();
            bar->hide();
            continue;
        }
        const int32_t pos = arrangement_.position[size_t(j)];
        if (side)
            bar->setGeometry(0, pos, width(), bar->LayoutHeight());
        else
            bar->setGeometry(pos, 0, arrangement_.extent[size_t(j)], bar->LayoutHeight());
        // The Help toolbar's buttons are shifted by the amount the arrangement gives; passing 0
        // for the others puts theirs back to the layout.
        bar->ShiftButtons(j == kHelpToolbar ? arrangement_.helpShift : 0);
        bar->show();
    }
    back_->setVisible(arrangement_.scrolling);
    forward_->setVisible(arrangement_.scrolling);
    back_->setEnabled(arrangement_.backEnabled);
    forward_->setEnabled(arrangement_.forwardEnabled);
    if (arrangement_.scrolling) {
        if (side) {
            back_->move((width() - back_->width()) / 2, m.frame);
            forward_->move((width() - forward_->width()) / 2, height() - forward_->height() - m.frame);
        } else {
            back_->move(0, (height() - back_->height()) / 2);
            forward_->move(width() - forward_->width(), (height() - forward_->height()) / 2);
        }
        // The arrows lie over the ends of the bars, and show() leaves the stacking order alone, so
        // they are raised each time.
        back_->raise();
        forward_->raise();
    }
    update();
    TracePlaces();
}

void TCommandBarBand::TracePlaces()
{
    // The program's trace says where each button of the shown toolbars is on the screen, as it does
    // for menu items, so that a run on a display can be followed and driven from outside.
    RetraceWhenWindowMoves(this, [this] { TracePlaces(); });
    // Places on the screen mean nothing while the band is hidden; showEvent comes here again
    // through Arrange.
    if (!isVisible())
        return;
    std::string text;
    for (int j = 0; j < kToolbarCount; ++j) {
        if (!arrangement_.shown[size_t(j)])
            continue;
        for (QWidget* control : bars_[size_t(j)]->Controls()) {
            auto* button = qobject_cast<TCommandBarButton*>(control);
            const int id = button ? button->Id() : 0;
            if (!button || button->IsArrow() || button->IsSeparator())
                continue;
            const QPoint at = button->mapToGlobal(QPoint(0, 0));
            text += "toolbar button " + std::to_string(id) + " at " + std::to_string(at.x()) + ","
                + std::to_string(at.y()) + " size " + std::to_string(button->width()) + "x"
                + std::to_string(button->height()) + "\n";
        }
    }
    // Arrange runs often, so the lines go to the trace only when a place has changed since the
    // last time.
    if (text == tracedPlaces_)
        return;
    tracedPlaces_ = text;
    size_t start = 0;
    // Each line was written with its line break, so find always meets one and the loop ends
    // exactly behind the last.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        Trace(text.substr(start, end - start));
        start = end + 1;
    }
}

void TCommandBarBand::Scroll(int step)
{
    if (step < 0)
        firstShown_ = std::max(0, firstShown_ - 1);
    else {
        ++firstShown_;
        // Steps over bars that are not visible: with bars 0, 1 and 4 visible, a step from 1 passes
        // 2 and 3 and stops at 4. The limit keeps the index within the toolbars.
        while (firstShown_ < kToolbarCount - 1 && !(visible_ >> firstShown_ & 1u))
            ++firstShown_;
    }
    Arrange();
}

// The update of all bars is put between a begin and an end call to the command manager, which must
// stay paired. Hidden bars are passed over, so a bar that becomes visible shows its old state
// until the next update.
void TCommandBarBand::UpdateAllBars()
{
    if (TCommandManager* commands = GetCommandManager())
        commands->BeginBarsUpdate();
    for (int j = 0; j < kToolbarCount; ++j)
        if (visible_ >> j & 1u)
            bars_[size_t(j)]->UpdateButtons();
    if (TCommandManager* commands = GetCommandManager())
        commands->EndBarsUpdate();
}

void TCommandBarBand::HideAllExtensions()
{
    for (TCommandBar* bar : bars_)
        bar->HideExtension();
}

// Runs a command from the keyboard as if its control had been used: a combo box gets the focus and
// drops its list, a button is clicked. Returns false when the command is disabled or on no visible
// toolbar, so that the caller can run it in another way.
bool TCommandBarBand::ActivateCommandInBands(int id)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands || !commands->IsCommandEnabled(id))
        return false;
    for (int j = 0; j < kToolbarCount; ++j) {
        if (!(visible_ >> j & 1u))
            continue;
        TCommandBar* bar = bars_[size_t(j)];
        QWidget* control = bar->FindControl(id);
        if (!control)
            continue;
        // The bar is in the visible set but scrolled out of the band, so it is brought into view
        // first; a list or menu would otherwise drop from a hidden control.
        if (!arrangement_.shown[size_t(j)]) {
            ensureVisible_ = j;
            Arrange();
        }
        // FindControl may have found the control in the extension, which is not below the bar; it
        // has to be open before the control can be used.
        if (!bar->isAncestorOf(control))
            bar->ShowExtension();
        if (auto* box = qobject_cast<TCommandBarComboBox*>(control)) {
            box->setFocus();
            box->showPopup();
        } else if (auto* button = qobject_cast<TCommandBarButton*>(control))
            button->Click();
        return true;
    }
    return false;
}

std::string TCommandBarBand::UndoRedoSuffix(int id) const
{
    TDoc* doc = CommandBarTargetDoc();
    if (!doc)
        return {};
    const TOperation* op = id == cmUndo ? OperationAtUndoIndex(*doc) : OperationToRedo(*doc);
    // The blank in front lets the caller append the text directly to the command's name; with
    // nothing to undo or redo the suffix is empty.
    return op ? " " + OperationKindName(op->Kind) : std::string();
}

void TCommandBarBand::ReturnFocusToDocument()
{
    if (TMainForm2* form = GetMainForm())
        if (TDocForm* doc = form->ActiveDocForm())
            doc->View().setFocus();
}

void TCommandBarBand::resizeEvent(QResizeEvent*)
{
    Arrange();
}

void TCommandBarBand::showEvent(QShowEvent*)
{
    // Needed besides the resize, as the band may have been arranged while hidden, when its places
    // could not be traced.
    Arrange();
}

void TCommandBarBand::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), ToolbarBackground());
}

// A press on the band or on the empty part of a toolbar (which leaves it to the band) may start
// moving the band.
void TCommandBarBand::mousePressEvent(QMouseEvent* event)
{
    // While customizing, a press belongs to the toolbars' own dragging and must not move the band.
    if (event->button() != Qt::LeftButton || manager_.Customizing()) {
        QWidget::mousePressEvent(event);
        return;
    }
    dock_->Press(event->globalPosition().toPoint());
}

void TCommandBarBand::mouseMoveEvent(QMouseEvent* event)
{
    // The drag helper says whether it used the movement; what it leaves goes to the base class,
    // and the release below is handled in the same way.
    if (!(event->buttons() & Qt::LeftButton) || !dock_->Move(event->globalPosition().toPoint()))
        QWidget::mouseMoveEvent(event);
}

void TCommandBarBand::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dock_->Release(event->globalPosition().toPoint()))
        QWidget::mouseReleaseEvent(event);
}

} // namespace vel
