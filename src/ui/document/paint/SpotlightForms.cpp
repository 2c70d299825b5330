#include "ui/document/paint/SpotlightForms.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/view/Zoom.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/PixelEffects.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/language/KeyboardLayouts.h"
#include "platform/graphics/Bitmap.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "ui/widgets/ValEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>

#include <dlfcn.h>

#include <algorithm>

namespace vel {

namespace {

constexpr int kPreviewWidth = 300;
constexpr int kPreviewHeight = 350;

int32_t PrimaryScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 1080;
}

const char* const kDimNames[] = { "light", "moderate", "strong", "heavy" };
constexpr uint32_t kDimBits[] = { sbDimLight, sbDimModerate, sbDimStrong, sbDimHeavy };

} // namespace

TSpotlightForm::TSpotlightForm(uint32_t flags, int32_t minHeight, QWidget* parent)
    : TStdDlgForm(parent)
    , flags_(flags)
    , height_(minHeight)
{
    setWindowTitle(QStringLiteral("Spotlight Settings"));
    SetHelpTopic(37700);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, DlgButtons().ReservedHeight());

    auto* what = new QGroupBox(QStringLiteral("Spotlight"), this);
    auto* whatLayout = new QVBoxLayout(what);
    LineBtn = new QRadioButton(QStringLiteral("Current &line"), what);
    ParBtn = new QRadioButton(QStringLiteral("Current &paragraph"), what);
    whatLayout->addWidget(LineBtn);
    whatLayout->addWidget(ParBtn);

    auto* effects = new QGroupBox(QStringLiteral("Effects"), this);
    auto* effectsLayout = new QGridLayout(effects);
    BlurBox = new QCheckBox(QStringLiteral("&Blur"), effects);
    DimBox = new QCheckBox(QStringLiteral("&Dim"), effects);
    DimBox2 = new QComboBox(effects);
    for (const char* name : kDimNames)
        DimBox2->addItem(QString::fromLatin1(name));
    DimBox2->setCurrentIndex(2);
    CenterBox = new QCheckBox(QStringLiteral("&Center vertically"), effects);
    HBox = new QCheckBox(QStringLiteral("Minimum &height (pixels):"), effects);
    HEdit = new TValEdit(effects);
    HEdit->SetSepDigits(0); // whole pixels
    HEdit->SetRange(16, std::max(16, PrimaryScreenHeight()));
    HEdit->SetValue(ScaledDefaultHeight());
    CursorBox = new QCheckBox(QStringLiteral("Hide the text &cursor"), effects);
    effectsLayout->addWidget(BlurBox, 0, 0, 1, 2);
    effectsLayout->addWidget(DimBox, 1, 0);
    effectsLayout->addWidget(DimBox2, 1, 1);
    effectsLayout->addWidget(CenterBox, 2, 0, 1, 2);
    effectsLayout->addWidget(HBox, 3, 0);
    effectsLayout->addWidget(HEdit, 3, 1);
    effectsLayout->addWidget(CursorBox, 4, 0, 1, 2);

    PreviewImg = new QLabel(this);
    PreviewImg->setFixedSize(kPreviewWidth, kPreviewHeight);
    grid->addWidget(what, 0, 0);
    grid->addWidget(effects, 1, 0);
    grid->addWidget(PreviewImg, 0, 1, 3, 1);
    grid->setRowStretch(2, 1);

    for (QRadioButton* b : { LineBtn, ParBtn })
        connect(b, &QRadioButton::toggled, this, [this, b](bool on) {
            if (on)
                ControlChanged(b);
        });
    for (QCheckBox* b : { BlurBox, DimBox, CenterBox, HBox, CursorBox })
        connect(b, &QCheckBox::toggled, this, [this, b] { ControlChanged(b); });
    connect(DimBox2, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(DimBox2); });
    connect(HEdit, &QLineEdit::textEdited, this, [this] { ControlChanged(HEdit); });

    FillControls();
    const int blink = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    blink_ = new QTimer(this);
    blink_->setInterval(blink > 0 ? blink : 500);
    connect(blink_, &QTimer::timeout, this, [this] {
        caretText_ = caretText_.isEmpty() ? QStringLiteral("|") : QString();
        if (!(flags_ & sbHideCursor))
            DrawPreview();
    });
    blink_->start();
}

TSpotlightForm::~TSpotlightForm() = default;

int32_t TSpotlightForm::ScaledDefaultHeight() const
{
    return std::max(16, 72 * fontMetrics().height() / 13);
}

void TSpotlightForm::FillControls()
{
    filling_ = true;
    LineBtn->setChecked(!(flags_ & sbParagraph));
    ParBtn->setChecked((flags_ & sbParagraph) != 0);
    BlurBox->setChecked((flags_ & sbBlur) != 0);
    DimBox->setChecked((flags_ & sbDimMask) != 0);
    if (flags_ & sbDimMask)
        DimBox2->setCurrentIndex(flags_ & sbDimHeavy ? 3
                : flags_ & sbDimStrong               ? 2
                : flags_ & sbDimModerate             ? 1
                                                     : 0);
    DimBox2->setEnabled(DimBox->isChecked());
    CenterBox->setChecked((flags_ & sbCentre) != 0);
    HBox->setChecked(height_ > 0);
    HEdit->setEnabled(height_ > 0);
    if (height_ > 0)
        HEdit->SetValue(height_);
    CursorBox->setChecked((flags_ & sbHideCursor) != 0);
    if (CursorBox->isChecked())
        caretText_.clear();
    filling_ = false;
    DrawPreview();
}

void TSpotlightForm::ControlChanged(QObject* sender)
{
    if (filling_)
        return;
    if (sender == LineBtn)
        flags_ &= ~uint32_t(sbParagraph);
    else if (sender == ParBtn)
        flags_ |= sbParagraph;
    else if (sender == BlurBox)
        flags_ = BlurBox->isChecked() ? flags_ | sbBlur : flags_ & ~uint32_t(sbBlur);
    else if (sender == DimBox || sender == DimBox2) {
        flags_ &= ~uint32_t(sbDimMask);
        if (DimBox->isChecked())
            flags_ |= kDimBits[std::clamp(DimBox2->currentIndex(), 0, 3)];
    } else if (sender == CenterBox)
        flags_ = CenterBox->isChecked() ? flags_ | sbCentre : flags_ & ~uint32_t(sbCentre);
    else if (sender == HBox) {
        const std::optional<int> value = HEdit->Value();
        height_ = !HBox->isChecked() ? 0 : HEdit->IsValid() && value ? *value : ScaledDefaultHeight();
    } else if (sender == HEdit) {
        const std::optional<int> value = HEdit->Value();
        if (!HEdit->IsValid() || !value)
            return;
        height_ = *value;
    } else if (sender == CursorBox)
        flags_ = CursorBox->isChecked() ? flags_ | sbHideCursor : flags_ & ~uint32_t(sbHideCursor);
    FillControls();
}

void TSpotlightForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1 && DlgButtons().LastClicked() != dbkCancel && HBox->isChecked()
        && !HEdit->Validate())
        SetModalResult(0);
}

void TSpotlightForm::DrawPreview()
{
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    // A page as wide as the image less a 7-pixel border each side, without margins.
    const int32_t twipsPerPixel = 15;
    const int32_t pageHeight = (kPreviewHeight - 14) * twipsPerPixel;
    const auto doc = MakeSpotlightPreviewDoc(
        caretText_.toStdU16String(), (kPreviewWidth - 14) * twipsPerPixel, pageHeight);

    std::unique_ptr<TBitmap> picture;
    const bool painted = PaintPagePicture(*doc, 0, 100, picture) && picture;
    if (painted) {
        TPixelBuffer pixels { picture->Row(0), picture->Width(), picture->Height(), picture->Stride() / 4 };
        // The band of the Spotlight range under the dialog's settings, dimmed and blurred around.
        const double scale = double(picture->Height()) / double(pageHeight);
        if (const std::optional<TRect> band
            = SpotlightPreviewBand(*doc, { flags_, height_ }, picture->Width(), scale))
            DimOutsideBand(pixels, { 0, 0, picture->Width(), picture->Height() }, *band,
                SpotlightLevel(flags_), (flags_ & sbBlur) != 0);
        QPainter painter(&image);
        const QImage source(reinterpret_cast<const uchar*>(picture->Row(0)), picture->Width(),
            picture->Height(), picture->Stride(), QImage::Format_RGB32);
        painter.drawImage(QPoint(7, 7), source);
    }
    QPainter frame(&image);
    frame.setPen(QColor(0xA0, 0xA0, 0xA0));
    frame.drawRect(0, 0, kPreviewWidth - 1, kPreviewHeight - 1);
    frame.end();
    preview_ = image;
    PreviewImg->setPixmap(QPixmap::fromImage(image));
}

bool ShowSpotlightSettings(uint32_t& flags, int32_t& minHeight, QWidget* parent)
{
    TSpotlightForm form(flags, minHeight, parent);
    if (form.exec() != 1)
        return false;
    flags = form.Flags();
    minHeight = form.MinHeight();
    return true;
}

// Keyboard layouts ----------------------------------------------------------------------------------

TChooseKeyLayoutForm::TChooseKeyLayoutForm(int32_t source, int32_t destination, QWidget* parent)
    : TStdDlgForm(parent)
    , source_(source)
    , destination_(destination)
{
    setWindowTitle(QStringLiteral("Convert Between Keyboard Layouts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, DlgButtons().ReservedHeight());
    auto* srcLbl = new QLabel(QStringLiteral("Keyboard layout &wrongly used to type text:"), this);
    SrcBx = new QListWidget(this);
    auto* destLbl = new QLabel(QStringLiteral("Keyboard layout to be u&sed to type text:"), this);
    DestBx = new QListWidget(this);
    srcLbl->setBuddy(SrcBx);
    destLbl->setBuddy(DestBx);
    for (QListWidget* list : { SrcBx, DestBx })
        for (const TKeyboardLayout& l : LayoutManager().Layouts()) {
            std::string name = l.Language > 0 ? GetLanguageName(l.Language) : std::string();
            if (name.empty())
                name = l.Name;
            if (!l.Variant.empty())
                name += " (" + l.Variant + ")";
            list->addItem(QString::fromStdString(name));
        }
    layout->addWidget(srcLbl);
    layout->addWidget(SrcBx);
    layout->addWidget(destLbl);
    layout->addWidget(DestBx);
    connect(SrcBx, &QListWidget::itemClicked, this, [this] { Pick(true); });
    connect(DestBx, &QListWidget::itemClicked, this, [this] { Pick(false); });
    for (QListWidget* list : { SrcBx, DestBx })
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] {
            Pick(list == SrcBx);
            DlgButtons().Button(dbkOK)->click();
        });
    ShowSelection();
    resize(360, 340);
}

void TChooseKeyLayoutForm::Pick(bool sourceSide)
{
    const int32_t count = SrcBx->count();
    if (sourceSide)
        source_ = SrcBx->currentRow();
    else
        destination_ = DestBx->currentRow();
    // The two sides never name the same layout: the other side moves to the first that differs.
    if (source_ == destination_) {
        int32_t& other = sourceSide ? destination_ : source_;
        const int32_t taken = sourceSide ? source_ : destination_;
        for (int32_t i = 0; i < count; ++i)
            if (i != taken) {
                other = i;
                break;
            }
    }
    ShowSelection();
}

void TChooseKeyLayoutForm::ShowSelection()
{
    QSignalBlocker a(SrcBx), b(DestBx);
    SrcBx->setCurrentRow(source_);
    DestBx->setCurrentRow(destination_);
}

bool ShowChooseKeyLayouts(int32_t& source, int32_t& destination, QWidget* parent)
{
    TChooseKeyLayoutForm form(source, destination, parent);
    if (form.exec() != 1)
        return false;
    source = form.Source();
    destination = form.Destination();
    return source != destination;
}

bool ActivateKeyboardLayout(int32_t index)
{
    // Only on an X11 display; libX11 is taken from Qt's own platform plugin's process when present.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display() || index < 0)
        return false;
    void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib)
        lib = dlopen("libX11.so.6", RTLD_LAZY);
    if (!lib)
        return false;
    using TLockGroup = int (*)(void*, unsigned int, unsigned int);
    using TFlush = int (*)(void*);
    auto lockGroup = reinterpret_cast<TLockGroup>(dlsym(lib, "XkbLockGroup"));
    auto flush = reinterpret_cast<TFlush>(dlsym(lib, "XFlush"));
    constexpr unsigned int kUseCoreKeyboard = 0x0100;
    const bool ok = lockGroup && lockGroup(x11->display(), kUseCoreKeyboard, unsigned(index)) != 0;
    if (ok && flush)
        flush(x11->display());
    return ok;
}

// Commands ------------------------------------------------------------------------------------------

std::optional<TSpotlightSettings> TQtSpotlightDialogs::SpotlightSettings(const TSpotlightSettings& shown)
{
    TSpotlightSettings chosen = shown;
    if (!ShowSpotlightSettings(chosen.Flags, chosen.MinHeight, parent_.data()))
        return std::nullopt;
    return chosen;
}

std::optional<TKeyLayoutPair> TQtSpotlightDialogs::KeyLayouts(const TKeyLayoutPair& shown)
{
    TKeyLayoutPair chosen = shown;
    if (!ShowChooseKeyLayouts(chosen.Source, chosen.Destination, parent_.data()))
        return std::nullopt;
    return chosen;
}

bool TQtSpotlightDialogs::ActivateKeyboardLayout(int32_t index)
{
    return vel::ActivateKeyboardLayout(index);
}

int32_t TQtSpotlightDialogs::ScreenHeight()
{
    return PrimaryScreenHeight();
}

void InstallSpotlightCommands(QWidget& mainWindow)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    static TQtSpotlightDialogs dialogs;
    dialogs.SetParent(&mainWindow);
    RegisterSpotlightHandlers(*commands, dialogs);
}

} // namespace vel
