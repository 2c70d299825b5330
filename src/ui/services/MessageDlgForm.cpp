#include "ui/services/MessageDlgForm.h"

#include "services/startup/ProgramTrace.h"
#include "services/units/ScreenUnits.h"
#include "ui/widgets/RichViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>

namespace vel {

namespace {

// Pixels at the 13-pixel interface font.
constexpr int kButtonWidth = 83;
constexpr int kButtonHeight = 23;
constexpr int kMaxTextWidth = 450;
constexpr int kMargin = 11;
// The title bar's room besides its caption: the window's icon, its three buttons and the gaps.
constexpr int kTitleBarExtras = 130;

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Message texts break their lines with CR.
QString MessageText(std::string_view text)
{
    QString result = ToQString(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QStyle::StandardPixmap IconOf(TMessageKind kind)
{
    switch (kind) {
    case TMessageKind::Warning:
        return QStyle::SP_MessageBoxWarning;
    case TMessageKind::Error:
        return QStyle::SP_MessageBoxCritical;
    case TMessageKind::Confirm:
        return QStyle::SP_MessageBoxQuestion;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

// The program's main window when it is on the screen.
QWidget* ShownMainWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            return window;
    return nullptr;
}

} // namespace

TMessageDlgForm::TMessageDlgForm(const TMessageBoxRequest& request, QWidget* parent)
    : QDialog(parent)
    , request_(request)
{
    setWindowTitle(ToQString(request.caption.empty() ? KindCaption(request.kind) : request.caption));
    auto* layout = new QVBoxLayout(this);
    const int margin = ScaleByUiFont(kMargin);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* body = new QHBoxLayout;
    if (request.kind <= TMessageKind::Confirm) {
        auto* icon = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(IconOf(request.kind), nullptr, this).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        body->addWidget(icon);
    }
    auto* text = new QLabel(MessageText(request.text), this);
    text->setObjectName(QStringLiteral("messageText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QScreen* screen = QApplication::primaryScreen();
    const int halfScreen = screen ? screen->availableGeometry().width() / 2 : kMaxTextWidth;
    text->setMaximumWidth(std::min(ScaleByUiFont(kMaxTextWidth), halfScreen));
    body->addWidget(text, 1);
    layout->addLayout(body);

    auto* row = new QHBoxLayout;
    if (!request.checkBoxCaption.empty()) {
        checkBox_ = new QCheckBox(ToQString(request.checkBoxCaption), this);
        row->addWidget(checkBox_);
        // The buttons stand a quarter of the room after the check box.
        row->addStretch(1);
    } else {
        row->addStretch(1);
    }
    const int buttonWidth = ScaleByUiFont(request.wideButtons ? 2 * kButtonWidth : kButtonWidth);
    for (int index : request.ButtonOrder()) {
        auto* button = new QPushButton(ToQString(request.CaptionOfButton(index)), this);
        button->setFixedSize(buttonWidth, ScaleByUiFont(kButtonHeight));
        button->setAutoDefault(false);
        button->setProperty("buttonIndex", index);
        connect(button, &QPushButton::clicked, this, [this, index] { OnButton(index); });
        row->addWidget(button);
        buttons_.emplace_back(index, button);
    }
    row->addStretch(checkBox_ ? 3 : 1);
    layout->addLayout(row);

    if (checkBox_ && !request.defaultAnswerHint.empty()) {
        bevel_ = new QFrame(this);
        bevel_->setFrameShape(QFrame::HLine);
        bevel_->setFrameShadow(QFrame::Sunken);
        hint_ = new TRichViewer(this);
        hint_->resize(std::max(ScaleByUiFont(kMaxTextWidth) / 2, 200), hint_->height());
        hint_->SetText(request.defaultAnswerHint);
        hint_->setFixedHeight(hint_->TextHeight());
        layout->addWidget(bevel_);
        layout->addWidget(hint_);
        bevel_->hide();
        hint_->hide();
        connect(checkBox_, &QCheckBox::toggled, this, &TMessageDlgForm::OnCheckBox);
    }
    // A short message still gives its title bar room for the whole caption ("Document Statistics"),
    // set in a bold face as window managers do, beside the window's icon and buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    const int titleWidth
        = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + ScaleByUiFont(kTitleBarExtras);
    layout->addSpacerItem(
        new QSpacerItem(std::max(0, titleWidth - 2 * margin), 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    if (QPushButton* defaultButton = ButtonOf(request.defaultButton)) {
        defaultButton->setDefault(true);
        defaultButton->setFocus();
    }
}

QPushButton* TMessageDlgForm::ButtonOf(int index) const
{
    for (const auto& [i, button] : buttons_) {
        if (i == index)
            return button;
    }
    return nullptr;
}

void TMessageDlgForm::OnButton(int index)
{
    answer_.result = ButtonModalResult(index);
    answer_.remember = checkBox_ && checkBox_->isChecked();
    done(answer_.result);
}

void TMessageDlgForm::OnCheckBox(bool checked)
{
    // The window grows to show the hint and shrinks again; its bottom stays on the screen.
    bevel_->setVisible(checked);
    hint_->setVisible(checked);
    adjustSize();
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (frameGeometry().bottom() > area.bottom())
            move(x(), std::max(area.top(), y() - (frameGeometry().bottom() - area.bottom())));
    }
}

bool TMessageDlgForm::GivesWayTo(const QKeyEvent& event) const
{
    if (request_.kind != TMessageKind::Information || buttons_.size() != 1
        || ButtonModalResult(buttons_.front().first) != mrOk)
        return false;
    // A character, not Space, Enter or Escape (the button's own keys) nor a key with Ctrl or Alt;
    // AltGr types.
    const Qt::KeyboardModifiers mods = event.modifiers();
    if ((mods & (Qt::ControlModifier | Qt::AltModifier)) && !(mods & Qt::GroupSwitchModifier))
        return false;
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).unicode() > 32 && text.at(0).unicode() != 127;
}

void TMessageDlgForm::HandOn(const QKeyEvent& event) const
{
    QWidget* below = parentWidget() ? parentWidget()->window() : ShownMainWindow();
    if (!below || !below->isVisible())
        return;
    // Its focus widget takes the keys once it has the keyboard back (the document view).
    QWidget* focus = below->focusWidget();
    QWidget* taker = focus && focus->isVisible() && focus->isEnabled() ? focus : below;
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.nativeScanCode(),
        event.nativeVirtualKey(), event.nativeModifiers(), event.text(), event.isAutoRepeat(),
        quint16(event.count()), event.device());
    copy.setTimestamp(event.timestamp());
    QApplication::sendEvent(taker, &copy);
    Trace(std::string("message box handed a key on to ") + taker->metaObject()->className() + " of \""
        + below->windowTitle().toStdString() + "\"" + (copy.isAccepted() ? "" : ", which ignored it"));
}

void TMessageDlgForm::keyPressEvent(QKeyEvent* event)
{
    if (GivesWayTo(*event)) {
        OnButton(buttons_.front().first);
        HandOn(*event);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TMessageDlgForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The trace tells where each button is in the box, for a test that clicks it as a user does.
    for (const auto& [index, button] : buttons_) {
        const QPoint at = button->mapTo(this, QPoint(0, 0));
        Trace("message box button \"" + button->text().toStdString() + "\" at " + std::to_string(at.x()) + ","
            + std::to_string(at.y()) + " size " + std::to_string(button->width()) + "x"
            + std::to_string(button->height()));
    }
}

void TMessageDlgForm::reject()
{
    // Escape and the close box: the Escape button's answer, or Cancel for the service to interpret.
    if (request_.escapeButton != kNoButton && ButtonOf(request_.escapeButton)) {
        OnButton(request_.escapeButton);
        return;
    }
    answer_ = { mrCancel, false };
    done(mrCancel);
}

TMessageBoxAnswer TQtMessageBoxPresenter::Present(const TMessageBoxRequest& request)
{
    // The box belongs to the active window, else to the main window: a box asked while no window of
    // the program is active (the one after another box was answered) is still tied to a window, so
    // that the keyboard goes back there when it closes.
    QWidget* owner = QApplication::activeWindow();
    TMessageDlgForm form(request, owner ? owner : ShownMainWindow());
    form.exec();
    return form.Answer();
}

namespace {

QString& FallbackBoxTitle()
{
    static QString title;
    return title;
}

} // namespace

void SetFallbackBoxTitle(const QString& title)
{
    FallbackBoxTitle() = title;
}

void TQtMessageBoxPresenter::PresentFallback(std::string_view text)
{
    std::fprintf(stderr, "Velmoria: %.*s\n", int(text.size()), text.data());
    if (qApp)
        QMessageBox::critical(nullptr, FallbackBoxTitle(), MessageText(text));
}

} // namespace vel
