/*
 * Runs the dialog that sets up an HTML export, and the file dialog that names its page. Check box,
 * colour box and picture changes go into the caller's model at once, while the three text fields
 * are copied there when ValidateWebPage runs. Each background change ends in UpdateBackground,
 * which shows the model's state in the controls and repaints the preview. Both the browser preview
 * and the OK button pass through ValidateWebPage, so neither goes on with a picture the model
 * refuses. The model is held by reference and must outlive the form.
 */
#include "ui/formats/export/html/SaveAsWebForm.h"

#include "commands/manager/CommandManager.h"
#include "document/colors/ColorManager.h"
#include "formats/export/html/CssValues.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"

#include "ui/formats/filecommands/ExFileDialog.h"
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>

#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace vel {

namespace {

constexpr int kPreviewText = 198; // "Preview"
// Bit 31 is set, which no 0x00BBGGRR colour has, so the value cannot collide with black, whose
// value is 0.
constexpr int32_t kNoBackground = int32_t(0x80000000u);
// The preview shows the page at the scale of a Letter page's width (12240 twips, 816 pixels at 96 dpi).
constexpr int kPageWidthPixels = 816;
constexpr int kPreviewLines = 6;
constexpr int32_t kPreviewContrastStep = 32;
// The colour box's entries after "(None)"; "Other..." opens the colour chooser.
constexpr std::array<const char*, 16> kBasicColours = { "black", "green", "silver", "lime", "gray", "olive",
    "white", "yellow", "maroon", "navy", "red", "blue", "purple", "teal", "fuchsia", "aqua" };
// Minus one has its top byte set, so it differs from each document colour as well as from
// kNoBackground.
constexpr int kOtherColourData = -1;
QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string U(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// Document colours are 0x00BBGGRR.
QColor ToQColor(int32_t colour)
{
    // Red sits in the lowest byte: 0x000080FF gives red 255, green 128, blue 0. The top byte is
    // dropped, so kNoBackground would come out as black and has to be told apart before the call.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int32_t FromQColor(const QColor& colour)
{
    // The inverse of ToQColor: red 255, green 128, blue 0 gives 255 + 32768 = 33023. Alpha is
    // dropped.
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QIcon ColourSwatch(const QColor& colour)
{
    QPixmap swatch(16, 12);
    swatch.fill(colour);
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
    return QIcon(swatch);
}

} // namespace

// Builds the controls, fills them from the model and only then connects them. loading_ is true
// from construction until the end, so no guarded handler writes to the model before the dialog is
// complete.
TSaveAsWebForm::TSaveAsWebForm(TSaveAsWebModel& model, std::filesystem::path file, QWidget* parent)
    : TStdDlgForm(parent)
    , model_(model)
    , file_(std::move(file))
{
    setWindowTitle(tr("Save As Web Page"));
    SetHelpTopic(kHelpTopic);
    auto* layout = new QVBoxLayout(this);

    auto* texts = new QFormLayout();
    TitleEdt = new QLineEdit(this);
    KeywordsEdt = new QLineEdit(this);
    AuthorEdt = new QLineEdit(this);
    texts->addRow(tr("&Title:"), TitleEdt);
    texts->addRow(tr("&Keywords:"), KeywordsEdt);
    texts->addRow(tr("&Author:"), AuthorEdt);
    layout->addLayout(texts);
    SepFldrChkBx = new QCheckBox(tr("Store pictures in a &separate folder"), this);
    layout->addWidget(SepFldrChkBx);

    BkGrndGrpBx = new QGroupBox(tr("Background"), this);
    auto* background = new QGridLayout(BkGrndGrpBx);
    auto* previewLabel = new QLabel(tr("Preview:"), BkGrndGrpBx);
    BkPreviewImage = new QLabel(BkGrndGrpBx);
    BkPreviewImage->setFixedSize(kPreviewWidth, kPreviewHeight);
    BkColorCmbBx = new QComboBox(BkGrndGrpBx);
    auto* colourLabel = new QLabel(tr("&Color:"), BkGrndGrpBx);
    colourLabel->setBuddy(BkColorCmbBx);
    PictEdit = new QLineEdit(BkGrndGrpBx);
    PictEdit->setReadOnly(true);
    PictEdit->setBackgroundRole(QPalette::Button);
    auto* pictureLabel = new QLabel(tr("&Picture:"), BkGrndGrpBx);
    pictureLabel->setBuddy(PictEdit);
    BrowsePictBtn = new QPushButton(tr("&Browse..."), BkGrndGrpBx);
    ClearPictBtn = new QPushButton(tr("Cl&ear"), BkGrndGrpBx);
    auto* pictureButtons = new QHBoxLayout();
    pictureButtons->addWidget(BrowsePictBtn);
    pictureButtons->addWidget(ClearPictBtn);
    pictureButtons->addStretch();
    background->addWidget(previewLabel, 0, 0, Qt::AlignTop);
    background->addWidget(BkPreviewImage, 1, 0, 3, 1);
    background->addWidget(colourLabel, 0, 1);
    background->addWidget(BkColorCmbBx, 0, 2);
    background->addWidget(pictureLabel, 1, 1);
    background->addWidget(PictEdit, 1, 2);
    background->addLayout(pictureButtons, 2, 2);
    background->setColumnStretch(2, 1);
    layout->addWidget(BkGrndGrpBx);

    PagePreviewBtn = new QPushButton(tr("Preview in Bro&wser..."), this);
    auto* previewRow = new QHBoxLayout();
    previewRow->addWidget(PagePreviewBtn);
    previewRow->addStretch();
    layout->addLayout(previewRow);

    // The standard button row stands below the controls; its OK button saves.
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    DlgButtons().Button(dbkOK)->setText(tr("Save"));
    DlgButtons().Button(dbkOK)->setDefault(true);

    TitleEdt->setText(Q(model_.Title));
    KeywordsEdt->setText(Q(model_.Keywords));
    AuthorEdt->setText(Q(model_.Author));
    SepFldrChkBx->setChecked(model_.Options.sepFldr);
    FillColorBox();
    UpdateBackground();

    connect(SepFldrChkBx, &QCheckBox::clicked, this, [this](bool on) {
        if (!loading_)
            model_.Options.sepFldr = on;
    });
    // activated is emitted for a user's choice and not by setCurrentIndex, so UpdateBackground can
    // select an entry without coming back here.
    connect(BkColorCmbBx, &QComboBox::activated, this, [this](int index) {
        if (loading_)
            return;
        const int data = BkColorCmbBx->itemData(index).toInt();
        if (data == kOtherColourData) {
            const QColor chosen = QColorDialog::getColor(
                model_.HasBackgroundColor() ? ToQColor(model_.Options.bkClr) : QColor(Qt::white), this);
            // A cancelled chooser returns an invalid colour and the model keeps its value;
            // UpdateBackground below then moves the box from "Other..." back to the entry of that
            // value.
            if (chosen.isValid())
                model_.Options.bkClr = FromQColor(chosen);
        } else {
            model_.Options.bkClr = data;
        }
        UpdateBackground();
    });
    connect(BrowsePictBtn, &QPushButton::clicked, this, &TSaveAsWebForm::BrowsePicture);
    connect(ClearPictBtn, &QPushButton::clicked, this, [this] {
        model_.Options.bkImg.clear();
        UpdateBackground();
    });
    connect(PagePreviewBtn, &QPushButton::clicked, this, [this] { PreviewInBrowser(); });
    loading_ = false;
    adjustSize();
    DlgButtons().PlaceButtons();
}

// Each entry carries its document colour as item data, and UpdateBackground finds entries by that
// data, not by text. "Other..." must stay last because new colours are inserted just before the
// final entry.
void TSaveAsWebForm::FillColorBox()
{
    BkColorCmbBx->addItem(Q(Utf8ToUtf16(UiText(195))), kNoBackground);
    for (const char* name : kBasicColours) {
        int32_t colour = 0;
        ParseCssColor(name, colour);
        BkColorCmbBx->addItem(ColourSwatch(ToQColor(colour)), QString::fromUtf8(name), colour);
    }
    BkColorCmbBx->addItem(tr("Other..."), kOtherColourData);
}

void TSaveAsWebForm::UpdateBackground()
{
    // The earlier value is restored at the end instead of false, because the constructor calls
    // this while loading_ must stay true.
    const bool wasLoading = loading_;
    loading_ = true;
    int index = BkColorCmbBx->findData(model_.Options.bkClr);
    if (index < 0) {
        // A colour chosen with the colour chooser gets an entry of its own before "Other...".
        const int32_t colour = model_.Options.bkClr;
        // With the 18 entries of FillColorBox, "Other..." is at 17; the new entry is inserted at
        // 17 and pushes it to 18, so index names the new entry. The entry stays in the box, and
        // choosing the same colour again finds it.
        index = BkColorCmbBx->count() - 1;
        BkColorCmbBx->insertItem(
            index, ColourSwatch(ToQColor(colour)), QString::fromStdString(ColorToCssHex(colour)), colour);
    }
    BkColorCmbBx->setCurrentIndex(index);
    PictEdit->setText(QString::fromStdString(model_.PictureText()));
    ClearPictBtn->setEnabled(model_.HasPicture());
    DrawBackgroundPreview();
    loading_ = wasLoading;
}

void TSaveAsWebForm::DrawBackgroundPreview()
{
    QPixmap preview(kPreviewWidth, kPreviewHeight);
    const QColor window = palette().color(QPalette::Base);
    preview.fill(model_.HasBackgroundColor() ? ToQColor(model_.Options.bkClr) : window);
    QPainter painter(&preview);
    // A missing or unreadable picture makes load return false, and the preview then falls back to
    // the plain colour.
    QImage picture;
    const bool pictureShown
        = model_.HasPicture() && picture.load(QString::fromStdString(model_.Options.bkImg.string()));
    if (pictureShown) {
        // The picture is tiled at the size it has on a page as wide as a Letter page.
        const int scale = kPreviewWidth * 100 / kPageWidthPixels;
        // 160 * 100 / 816 gives 19 percent in whole numbers, so a picture of 400 by 300 pixels
        // becomes a tile of 76 by 57. The minimum of 2 keeps tiny pictures from shrinking to zero,
        // which would divide by zero in the loops below.
        const QSize tile(
            std::max(2, picture.width() * scale / 100), std::max(2, picture.height() * scale / 100));
        const QImage scaled = picture.scaled(tile, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The division rounds down, so extra tiles cover the rest at the right and bottom; what
        // lies beyond the pixmap is clipped. A tile 57 high gives 100 / 57 + 2 = 3 rows.
        for (int row = 0; row < kPreviewHeight / tile.height() + 2; ++row)
            for (int column = 0; column < kPreviewWidth / tile.width() + 2; ++column)
                painter.drawImage(column * tile.width(), row * tile.height(), scaled);
    }
    const QColor windowText = palette().color(QPalette::Text);
    QColor textColour = windowText;
    // The contrast correction works against one flat colour, so it is left out over a picture and
    // over the palette's own base colour.
    if (!pictureShown && model_.HasBackgroundColor()) {
        const TColor adjusted = contrast::EnsureContrastColor(
            TColor(FromQColor(windowText)), TColor(model_.Options.bkClr), kPreviewContrastStep);
        textColour = ToQColor(int32_t(adjusted));
    }
    painter.setPen(textColour);
    const QString word = Q(Utf8ToUtf16(UiText(kPreviewText)));
    const int lineHeight = painter.fontMetrics().height();
    for (int line = 0; line < kPreviewLines; ++line) {
        const int x = line % 2 == 1 ? 5 : 0;
        painter.drawText(QRect(x, 5 + line * lineHeight, kPreviewWidth, lineHeight), Qt::AlignHCenter, word);
    }
    painter.drawRect(0, 0, kPreviewWidth - 1, kPreviewHeight - 1);
    painter.end();
    BkPreviewImage->setPixmap(preview);
}

void TSaveAsWebForm::SetBackgroundPicture(const std::filesystem::path& picture)
{
    model_.Options.bkImg = picture;
    UpdateBackground();
}

void TSaveAsWebForm::BrowsePicture()
{
    TExOpenDialog dialog(this, tr("Background Picture"), true);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        tr("Pictures (*.png *.jpg *.jpeg *.gif *.bmp *.svg);;All files (*)").split(QStringLiteral(";;")));
    if (!model_.Options.bkImg.empty())
        dialog.selectFile(QString::fromStdString(model_.Options.bkImg.string()));
    // value(0) gives an empty string for an empty list, so a cancelled and an empty choice both
    // leave the model unchanged.
    const QString chosen = dialog.Execute() ? dialog.selectedFiles().value(0) : QString();
    if (!chosen.isEmpty())
        SetBackgroundPicture(std::filesystem::path(chosen.toStdString()));
}

bool TSaveAsWebForm::ValidateWebPage()
{
    // The texts are stored before the check, so they reach the model even when the picture is then
    // refused.
    model_.Title = U(TitleEdt->text());
    model_.Keywords = U(KeywordsEdt->text());
    model_.Author = U(AuthorEdt->text());
    if (const auto refusal = model_.Validate()) {
        ShowMessageBox(*refusal, TMessageKind::Error, mbOK);
        PictEdit->setFocus();
        return false;
    }
    return true;
}

std::filesystem::path TSaveAsWebForm::PreviewInBrowser()
{
    if (!ValidateWebPage())
        return {};
    const std::filesystem::path page = model_.SavePreview(file_);
    // An empty path means that no page was saved. Without a desktop launcher the page is not
    // opened, but its path is still returned.
    if (!page.empty())
        if (IDesktopLauncher* desktop = DesktopLauncher())
            desktop->OpenPath(page);
    return page;
}

void TSaveAsWebForm::DlgButtonClick(QObject* sender)
{
    // The base class sets the modal result first. Result 1 stands for OK, and putting it back to 0
    // after a refusal keeps the dialog open; other results skip the check.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1 && !ValidateWebPage())
        SetModalResult(0);
}

std::optional<std::filesystem::path> ChooseWebPageFile(const std::filesystem::path& proposed, QWidget* parent)
{
    TExSaveDialog dialog(parent, QObject::tr("Save Document As Web Page..."), false);
    dialog.setObjectName(QStringLiteral("SaveAsWebPageDialog"));
    dialog.setNameFilters({ QObject::tr("Web Page (*.htm *.html)") });
    // Qt appends the suffix to a name typed without one, so "report" becomes "report.htm".
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    dialog.selectFile(QString::fromStdString(proposed.string()));
    const QString chosen = dialog.Execute() ? dialog.selectedFiles().value(0) : QString();
    if (chosen.isEmpty())
        return std::nullopt;
    return std::filesystem::path(chosen.toStdString());
}

bool ShowSaveAsWebDialog(TSaveAsWebModel& model, const std::filesystem::path& file, QWidget* parent)
{
    // The form writes into the caller's model as the user goes along, so a result of false does
    // not mean that the model is unchanged.
    TSaveAsWebForm form(model, file, parent);
    return form.exec() == 1;
}

} // namespace vel
