/*
 * Shows the Spotlight settings with a live preview, switches the mode for the active document, and
 * converts text typed under the wrong keyboard layout. The command handlers registered at the end
 * are the entry points: each finds the target document or the view options, opens a modal form on
 * copies of the values and stores the result when the form is accepted. Inside the settings form,
 * a changed control updates the flags or the height, which refill the controls and redraw the
 * preview. The preview lays out and paints a small real document, then applies the dimming to the
 * pixels. Two scope objects change global state for a while, so they must be destroyed on every
 * path out.
 */
#include "ui/document/paint/SpotlightForms.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/lines/Line.h"
#include "document/layout/lines/ParLayout.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/Zoom.h"
#include "document/model/Par.h"
#include "document/pages/PageParams.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/view/PixelEffects.h"
#include "document/paint/view/ViewPainter.h"
#include "editing/EditServices.h"
#include "editing/EditState.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/language/KeyboardLayouts.h"
#include "editing/paragraphs/ConvertCase.h"
#include "editing/typing/TypingCommands.h"
#include "platform/Memory.h"
#include "platform/graphics/Bitmap.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/DocDispatcher.h"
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

// The preview's size in pixels. DrawPreview derives its page from it: 300 - 14 = 286 pixels, at 15
// twips each, gives a page 4290 twips wide.
constexpr int kPreviewWidth = 300;
constexpr int kPreviewHeight = 350;

// Falls back to 1080 when Qt reports no screen, so the height range and the scroll distance
// computed from it stay usable.
int32_t PrimaryScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 1080;
}

// Puts values into the global Spotlight settings for as long as it lives, then the old ones back.
class TSpotlightSettingsScope {
public:
    // The old values are read in the initialisers, before the body overwrites them. DrawPreview
    // needs this because GetSpotlightRange takes just the document, not the dialog's unsaved
    // choices.
    TSpotlightSettingsScope(uint32_t flags, int32_t height)
        : flags_(GetConfigMan().View().spotlight)
        , height_(GetConfigMan().View().spotlightH)
    {
        GetConfigMan().View().spotlight = int32_t(flags);
        GetConfigMan().View().spotlightH = height;
    }
    ~TSpotlightSettingsScope()
    {
        GetConfigMan().View().spotlight = flags_;
        GetConfigMan().View().spotlightH = height_;
    }
    // A copy would put the old values back a second time, possibly over newer ones.
    TSpotlightSettingsScope(const TSpotlightSettingsScope&) = delete;
    TSpotlightSettingsScope& operator=(const TSpotlightSettingsScope&) = delete;

private:
    int32_t flags_;
    int32_t height_;
};

// Suspends the Spotlight of every document window while it lives.
class TSpotlightSuspension {
public:
    // Remembers the state found rather than assuming "not suspended": an inner suspension finds
    // true and restores true, so the outer one stays in force until it ends.
    TSpotlightSuspension()
        : before_(IsSpotlightSuspended())
    {
        SuspendSpotlight(true);
        Relayout();
    }
    ~TSpotlightSuspension()
    {
        SuspendSpotlight(before_);
        Relayout();
    }
    TSpotlightSuspension(const TSpotlightSuspension&) = delete;
    TSpotlightSuspension& operator=(const TSpotlightSuspension&) = delete;

private:
    static void Relayout()
    {
        if (TDocDispatcher* docs = GetDocDispatcher())
            docs->RelayoutDocWindows();
    }
    bool before_;
};

// Parallel to kDimBits: the combo box's row is the index into both arrays, and FillControls maps
// the bits back to the same rows. A new level has to be added in all three places.
const char* const kDimNames[] = { "light", "moderate", "strong", "heavy" };
constexpr uint32_t kDimBits[] = { sbDimLight, sbDimModerate, sbDimStrong, sbDimHeavy };

} // namespace

// A height of 0 means no minimum; the flags are a set of sb bits. Both stay in the form until the
// caller fetches them after exec.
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
    // FillControls leaves this row alone while no dim bit is set, so ticking Dim for the first
    // time gives "strong".
    DimBox2->setCurrentIndex(2);
    CenterBox = new QCheckBox(QStringLiteral("&Center vertically"), effects);
    HBox = new QCheckBox(QStringLiteral("Minimum &height (pixels):"), effects);
    HEdit = new TValEdit(effects);
    HEdit->SetSepDigits(0); // whole pixels
    // The inner max keeps the upper bound from falling below the lower one on a tiny screen.
    HEdit->SetRange(16, std::max(16, PrimaryScreenHeight()));
    // Stays in the field when the form opens with height 0, and becomes the height once the box is
    // ticked.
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

    // A switch between the two buttons emits toggled twice. The one going off must be dropped,
    // since ControlChanged looks at which button sent the signal and not at its state: LineBtn
    // going off would clear the paragraph bit.
    for (QRadioButton* b : { LineBtn, ParBtn })
        connect(b, &QRadioButton::toggled, this, [this, b](bool on) {
            if (on)
                ControlChanged(b);
        });
    for (QCheckBox* b : { BlurBox, DimBox, CenterBox, HBox, CursorBox })
        connect(b, &QCheckBox::toggled, this, [this, b] { ControlChanged(b); });
    connect(DimBox2, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(DimBox2); });
    // QLineEdit emits textEdited for the user's typing but not for setText.
    connect(HEdit, &QLineEdit::textEdited, this, [this] { ControlChanged(HEdit); });

    FillControls();
    // The flash time covers a whole on-and-off cycle, so each phase lasts half of it: 1000 ms
    // gives 500. A platform with blinking turned off reports 0 or less, and the preview then uses
    // 500 ms.
    const int blink = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    blink_ = new QTimer(this);
    blink_->setInterval(blink > 0 ? blink : 500);
    // The text flips even while the cursor is hidden, but without a redraw; FillControls empties
    // it again before the next picture is drawn.
    connect(blink_, &QTimer::timeout, this, [this] {
        caretText_ = caretText_.isEmpty() ? QStringLiteral("|") : QString();
        if (!(flags_ & sbHideCursor))
            DrawPreview();
    });
    blink_->start();
}

TSpotlightForm::~TSpotlightForm() = default;

// 72 pixels at a font height of 13, scaled with the dialog's font: a height of 16 gives 72 * 16 /
// 13 = 88. The floor of 16 matches the field's lower bound.
int32_t TSpotlightForm::ScaledDefaultHeight() const
{
    return std::max(16, 72 * fontMetrics().height() / 13);
}

// Brings the controls into line with flags_ and height_, then redraws. The setters below emit the
// same signals as a user's click, so filling_ makes ControlChanged ignore them; without it,
// half-filled controls would be read back into the flags.
void TSpotlightForm::FillControls()
{
    filling_ = true;
    // Qt ignores unchecking the checked button of an exclusive group, so when the paragraph is
    // chosen it is the next call that moves the mark.
    LineBtn->setChecked(!(flags_ & sbParagraph));
    ParBtn->setChecked((flags_ & sbParagraph) != 0);
    BlurBox->setChecked((flags_ & sbBlur) != 0);
    DimBox->setChecked((flags_ & sbDimMask) != 0);
    // Tested from the strongest down: if several dim bits are set, the strongest one is shown.
    if (flags_ & sbDimMask)
        DimBox2->setCurrentIndex(flags_ & sbDimHeavy ? 3
                : flags_ & sbDimStrong               ? 2
                : flags_ & sbDimModerate             ? 1
                                                     : 0);
    DimBox2->setEnabled(DimBox->isChecked());
    CenterBox->setChecked((flags_ & sbCentre) != 0);
    HBox->setChecked(height_ > 0);
    HEdit->setEnabled(height_ > 0);
    // With height 0 the field keeps its last number. Unticking the box at 120 and ticking it again
    // therefore brings 120 back.
    if (height_ > 0)
        HEdit->SetValue(height_);
    CursorBox->setChecked((flags_ & sbHideCursor) != 0);
    if (CursorBox->isChecked())
        caretText_.clear();
    filling_ = false;
    DrawPreview();
}

// Turns one control's new state into flags_ or height_, then lets FillControls update the
// dependent controls and the preview.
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
        // The whole mask is cleared first so that at most one dim bit remains. The clamp covers
        // row -1, which a combo box reports when nothing is selected.
        flags_ &= ~uint32_t(sbDimMask);
        if (DimBox->isChecked())
            flags_ |= kDimBits[std::clamp(DimBox2->currentIndex(), 0, 3)];
    } else if (sender == CenterBox)
        flags_ = CenterBox->isChecked() ? flags_ | sbCentre : flags_ & ~uint32_t(sbCentre);
    else if (sender == HBox) {
        const std::optional<int> value = HEdit->Value();
        // Unticked gives 0; ticked takes the field's number if it is valid, else the scaled
        // default.
        height_ = !HBox->isChecked() ? 0 : HEdit->IsValid() && value ? *value : ScaledDefaultHeight();
    } else if (sender == HEdit) {
        const std::optional<int> value = HEdit->Value();
        // Returns before FillControls, which would overwrite a half-typed number. The last valid
        // height stays in use meanwhile.
        if (!HEdit->IsValid() || !value)
            return;
        height_ = *value;
    } else if (sender == CursorBox)
        flags_ = CursorBox->isChecked() ? flags_ | sbHideCursor : flags_ & ~uint32_t(sbHideCursor);
    FillControls();
}

// The base class sets the modal result first. An accepting click with an invalid minimum height
// then resets it to 0, which keeps the dialog open; Cancel skips the check, as does an unticked
// height box.
void TSpotlightForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1 && DlgButtons().LastClicked() != dbkCancel && HBox->isChecked()
        && !HEdit->Validate())
        SetModalResult(0);
}

// Builds a throwaway document on each call, including each caret blink, so the sample text goes
// through the program's own layout and painting. If painting fails, the result is a white image
// with its frame.
void TSpotlightForm::DrawPreview()
{
    QImage image(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    auto doc = NewDocWithForm();
    doc->InitNewDocument();
    // A page as wide as the image less a 7-pixel border each side, without margins.
    const int32_t twipsPerPixel = 15;
    TPageParams page;
    ClearPageParams(page);
    page.PageWidth = (kPreviewWidth - 14) * twipsPerPixel;
    page.PageHeight = (kPreviewHeight - 14) * twipsPerPixel;
    page.LeftMargin = page.RightMargin = page.TopMargin = page.BottomMargin = 0;
    ExecuteCommand<dcChangePageSettings>(*doc, { .Settings = &page });
    const std::u16string previous = u"This is the previous paragraph. ";
    const std::u16string current = u"This is the current paragraph. ";
    const std::u16string line = u"This is the current paragraph line.";
    const std::u16string next = u"This is the next paragraph. ";
    const std::u16string caret = caretText_.toStdU16String();
    // Each "\r" ends a paragraph, so the indexes are 0 previous, 1 empty, 2 current, 3 empty, 4
    // next. The caret is an ordinary "|" character in the text. The document's caret goes before
    // it, at offset 31 + 1 + 35 = 67, which is the same in both blink phases.
    const std::u16string text = previous + previous + previous + u"\r\r" + current + u"\v" + line + caret
        + u"\v" + current + u"\r\r" + next + next + next;
    TMemory block;
    block.Append(text.data(), text.size() * sizeof(char16_t));
    ExecuteCommand<dcTypeText>(*doc, { .Text = &block });
    // The caret in the current line of the third paragraph.
    doc->Caret = { 2, int32_t(current.size() + 1 + line.size()), 0, kNoLinePreference };

    std::unique_ptr<TBitmap> picture;
    // Painted before Spotlight is set on the document; the effect is added to the finished pixels
    // below.
    const bool painted = PaintPagePicture(*doc, 0, 100, picture) && picture;
    if (painted) {
        // The stride is in bytes and a pixel takes four, so the division gives the row length in
        // pixels.
        TPixelBuffer pixels { picture->Row(0), picture->Width(), picture->Height(), picture->Stride() / 4 };
        // The band of the Spotlight range under the dialog's settings, dimmed and blurred around.
        TSpotlightSettingsScope scope(flags_, height_);
        doc->Spotlight = 1;
        const TTextRange range = GetSpotlightRange(*doc);
        const TPar* first = doc->ParAt(range.Start.Par);
        const TPar* last = doc->ParAt(range.End.Par);
        // Without laid-out lines there is no band to compute, and the picture stays undimmed.
        if (first && last && !first->Lines.empty() && !last->Lines.empty()) {
            const TLine& top
                = *first->Lines[size_t(LineOfOffset(*first, range.Start.Offset, kLineStartHint, false))];
            const TLine& bottom = *last->Lines[size_t(LineOfOffset(*last, range.End.Offset, 0, false))];
            // Converts twips to picture pixels. For a picture 336 pixels high it is 336 / 5040, or
            // 1/15: a line top at 1200 twips lands on pixel 80.
            const double scale = double(picture->Height()) / double(page.PageHeight);
            TRect band { 0, int32_t(top.Top * scale), picture->Width(),
                int32_t((bottom.Top + bottom.Height) * scale + 0.5) };
            const int32_t minimum = height_;
            // Grows the band evenly about its middle. With a minimum of 73, a band from 80 to 100
            // grows by (73 - 20) / 2 = 26 and becomes 54 to 127. Taking the bottom from the new
            // top keeps the height exact when the difference is odd.
            if (minimum > band.Height()) {
                const int32_t grow = (minimum - band.Height()) / 2;
                band.top -= grow;
                band.bottom = band.top + minimum;
            }
            DimOutsideBand(pixels, { 0, 0, picture->Width(), picture->Height() }, band,
                SpotlightLevel(flags_), (flags_ & sbBlur) != 0);
        }
        QPainter painter(&image);
        // This QImage wraps the picture's memory without copying it, so the picture must outlive
        // the drawing.
        const QImage source(reinterpret_cast<const uchar*>(picture->Row(0)), picture->Width(),
            picture->Height(), picture->Stride(), QImage::Format_RGB32);
        painter.drawImage(QPoint(7, 7), source);
    }
    // The painter above has gone out of scope by now; Qt allows one active painter per image.
    QPainter frame(&image);
    frame.setPen(QColor(0xA0, 0xA0, 0xA0));
    frame.drawRect(0, 0, kPreviewWidth - 1, kPreviewHeight - 1);
    frame.end();
    preview_ = image;
    PreviewImg->setPixmap(QPixmap::fromImage(image));
}

// Works on the caller's variables, and changes them on OK, apart from the sbNeverChosen bit. The
// inner block ends the suspension before the function returns, so the windows are laid out again
// without the dialog.
bool ShowSpotlightSettings(uint32_t& flags, int32_t& minHeight, QWidget* parent)
{
    bool ok = false;
    {
        TSpotlightSuspension suspended;
        TSpotlightForm form(flags & ~uint32_t(sbNeverChosen), minHeight, parent);
        if (flags & sbNeverChosen)
            ShowMessageBox("Before using it for the first time, please choose your desired settings for the "
                           "Spotlight mode.",
                TMessageKind::Information, mbOK);
        ok = form.exec() == 1;
        if (ok) {
            flags = form.Flags();
            minHeight = form.MinHeight();
        }
    }
    // Cleared after Cancel too, both for the caller and in the stored settings, so the first-use
    // message appears once. The next attempt to switch on then goes ahead with the stored
    // settings.
    flags &= ~uint32_t(sbNeverChosen);
    GetConfigMan().View().spotlight &= ~int32_t(sbNeverChosen);
    return ok;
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
    // Both lists follow the order of Layouts(), so a row number is also a layout index; sorting a
    // list would break this. An entry shows the language's name, or the layout's own when there is
    // none, with the variant in brackets.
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
    // Picks first, so that the OK click closes the form with the double-clicked row already taken
    // over.
    for (QListWidget* list : { SrcBx, DestBx })
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] {
            Pick(list == SrcBx);
            DlgButtons().Button(dbkOK)->click();
        });
    ShowSelection();
    resize(360, 340);
}

// With three layouts, source 0 and destination 1, clicking destination 0 moves the source to 1,
// the first row not taken. With a single layout the loop finds no other row and both sides stay
// equal.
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
    // Blocks the lists' signals while the rows are set from code.
    QSignalBlocker a(SrcBx), b(DestBx);
    SrcBx->setCurrentRow(source_);
    DestBx->setCurrentRow(destination_);
}

// False on Cancel and also when both sides are equal; in the latter case the arguments have
// already been overwritten.
bool ShowChooseKeyLayouts(int32_t& source, int32_t& destination, QWidget* parent)
{
    TChooseKeyLayoutForm form(source, destination, parent);
    if (form.exec() != 1)
        return false;
    source = form.Source();
    destination = form.Destination();
    return source != destination;
}

// Returns false when the platform is not X11, the index is negative, or the library or function is
// missing. The index is used as the XKB group number.
bool ActivateKeyboardLayout(int32_t index)
{
    // Only on an X11 display; libX11 is taken from Qt's own platform plugin's process when present.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display() || index < 0)
        return false;
    // RTLD_NOLOAD yields a handle only if the library is already in the process; otherwise the
    // second call loads it.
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
    // Xlib buffers requests, so without the flush the switch could wait until later X traffic.
    if (ok && flush)
        flush(x11->display());
    return ok;
}

// Commands ------------------------------------------------------------------------------------------

namespace {

TDoc* ActiveDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

// The centring option is copied from the settings first, because the relayout has to see the new
// value.
void RelayoutWindows()
{
    PageViewOptions().SpotlightCentring = (GetConfigMan().View().spotlight & sbCentre) != 0;
    if (TDocDispatcher* docs = GetDocDispatcher())
        docs->RelayoutDocWindows();
}

// Switching on for the first time asks for the settings, and Cancel there leaves the mode off.
// Asking for the state the document already has does nothing, so closing an inactive Spotlight is
// harmless.
void SwitchSpotlight(TDoc& doc, bool on, QWidget* parent)
{
    TViewOptions& view = GetConfigMan().View();
    if (on && (view.spotlight & sbNeverChosen)) {
        uint32_t flags = uint32_t(view.spotlight);
        int32_t height = view.spotlightH;
        if (!ShowSpotlightSettings(flags, height, parent))
            return;
        view.spotlight = int32_t(flags);
        view.spotlightH = height;
    }
    if (bool(doc.Spotlight) == on)
        return;
    doc.Spotlight = on ? 1 : 0;
    if (view.spotlight & sbCentre) {
        // With centring, switching on requests an update for the document, while switching off
        // scrolls up by half a screen, stopping at the top: on a 1080-pixel screen, 2000 becomes
        // 1460 and 300 becomes 0.
        if (on)
            RequestSpotlightUpdate(doc);
        else
            ScrollTo(doc, doc.ScrollPos[0], std::max(0, doc.ScrollPos[1] - PrimaryScreenHeight() / 2));
    }
    RelayoutWindows();
    RequestBarRefresh();
}

void ConvertBetweenLayouts(QWidget* parent)
{
    TDoc* doc = ActiveDoc();
    if (!doc)
        return;
    TLayoutManager& layouts = LayoutManager();
    layouts.Refresh();
    const int32_t count = int32_t(layouts.Layouts().size());
    TLayoutRequest request;
    if (count >= 2) {
        // From the layout of the language last typed in (else the active one) to the one before it.
        const int32_t typing = EditState(*doc).TypingFormat[csLanguage];
        const int32_t from
            = typing > 0 && typing != kUnset32 ? layouts.IndexOfLanguage(typing) : layouts.ActiveIndex();
        // The clamp brings an index outside the list back into it. The destination is the layout
        // before, wrapping round: of three layouts, 2 goes to 1 and 0 goes to 2.
        request.From = std::clamp(from, 0, count - 1);
        request.To = request.From > 0 ? request.From - 1 : count - 1;
        // The active document may have changed while the dialog ran, so it is compared again
        // before doc is used.
        if (!ShowChooseKeyLayouts(request.From, request.To, parent) || ActiveDoc() != doc)
            return;
        request.Kind = 2;
    }
    // Fewer than two layouts: the conversion itself tells the user so.
    ExecuteCommand<dcConvertText>(*doc,
        TConvertTextArgs {
            .Mode = TCaseMode::KeyboardLayout, .Flags = kConvertKeepsSelection, .Layout = &request });
    // Moves the keyboard to the destination layout so that typing goes on in it. The result is
    // ignored: where switching is not possible, the conversion still stands.
    if (request.Kind == 2)
        ActivateKeyboardLayout(request.To);
}

} // namespace

void InstallSpotlightCommands(QWidget& mainWindow)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // The handlers may outlive the window. The QPointer then turns null and the dialogs open
    // without a parent.
    QPointer<QWidget> owner(&mainWindow);
    commands->RegisterHandler(cmSpotlight, [owner](int) {
        if (TDoc* doc = ActiveDoc())
            SwitchSpotlight(*doc, !doc->Spotlight, owner.data());
    });
    commands->RegisterHandler(cmCloseSpotlight, [owner](int) {
        if (TDoc* doc = ActiveDoc())
            SwitchSpotlight(*doc, false, owner.data());
    });
    // Edits copies, so a cancelled dialog leaves the chosen effects and height as they were and
    // causes no relayout here.
    commands->RegisterHandler(cmSpotlightSettings, [owner](int) {
        TViewOptions& view = GetConfigMan().View();
        uint32_t flags = uint32_t(view.spotlight);
        int32_t height = view.spotlightH;
        if (ShowSpotlightSettings(flags, height, owner.data())) {
            view.spotlight = int32_t(flags);
            view.spotlightH = height;
            RelayoutWindows();
        }
    });
    commands->RegisterHandler(
        cmConvertTextBetweenKeyboardLayouts, [owner](int) { ConvertBetweenLayouts(owner.data()); });
}

} // namespace vel
