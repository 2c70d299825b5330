/*
 * Asks for the encoding of a text file and, when a document is saved, for its line ends, with a
 * preview that follows the selected encoding. RunTextConversion gives the form a working copy of
 * the parameters; the form reads bytes or text from it for each preview and writes the choices
 * into it on OK, from where they go back to the caller. A preview is decoded, or sent through the
 * code page and back, then has its line ends unified and its length cut. The text loader reaches
 * the same dialog through an installed object.
 */
#include "ui/formats/filecommands/TextConvForm.h"

#include "formats/import/text/TextDecoding.h"
#include "platform/TextConv.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

namespace vel {

namespace {

constexpr int kEncodingCount = 12;
constexpr int kLineEndCount = 4;

// Joins bytes in twos: 41 00 gives U+0041 in little-endian order, and 00 41 gives the same in
// big-endian order. An odd last byte has no partner and is left out, so five bytes give two units.
std::u16string DecodeUtf16(std::span<const uint8_t> bytes, bool bigEndian)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += bigEndian ? char16_t((bytes[i] << 8) | bytes[i + 1])
                          : char16_t(bytes[i] | (bytes[i + 1] << 8));
    return text;
}

// A CR and an LF next to each other make one line end; any other single CR or LF is one of its own.
std::u16string NormalizeLineEnds(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size() && out.size() < kTextConvPreviewLimit; ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n') {
            out += c;
            continue;
        }
        if (i + 1 < text.size() && (text[i + 1] == u'\r' || text[i + 1] == u'\n') && text[i + 1] != c)
            ++i;
        out += u"\r\n";
    }
    // A line end adds two characters after the length test, so 63999 characters and a line end
    // reach 64001. The cut then leaves a single CR at the end, which UpdatePreview drops.
    if (out.size() > kTextConvPreviewLimit)
        out.resize(kTextConvPreviewLimit);
    return out;
}

} // namespace

std::u16string TextConvPreview(const TTextConvParams& params, int32_t encoding)
{
    std::u16string text;
    if (params.direction == TTextConvParams::Opening) {
        const std::span<const uint8_t> bytes(params.bytes);
        if (encoding == teUtf16LE || encoding == teUtf16BE)
            text = DecodeUtf16(bytes, encoding == teUtf16BE);
        else if (IsCodePageEncoding(encoding))
            text = CodePageToUtf16(bytes, CodePageOfEncoding(encoding));
        else
            text = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } else {
        text = params.text;
        // Through the code page and back: what it cannot hold shows as it will be written.
        if (IsCodePageEncoding(encoding))
            text = CodePageToUtf16(
                Utf16ToCodePage(text, CodePageOfEncoding(encoding), '?'), CodePageOfEncoding(encoding));
    }
    return NormalizeLineEnds(text);
}

TTextConvForm::TTextConvForm(TTextConvParams& params, QWidget* parent)
    : TStdDlgForm(parent)
    , params_(params)
{
    setObjectName(QStringLiteral("TextConvForm"));
    setWindowTitle(QStringLiteral("File Conversion"));
    const bool saving = params.direction == TTextConvParams::Saving;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, DlgButtons().ReservedHeight());
    mainLabel_ = new QLabel(saving ? QStringLiteral("Choose the &encoding to save the document in:")
                                   : QStringLiteral("Choose the &encoding of the text document:"),
        this);
    grid->addWidget(mainLabel_, 0, 0, 1, 2);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("Encodings"));
    for (int i = 0; i < kEncodingCount; ++i)
        list_->addItem(QString::fromUtf8(TextEncodingName(i)));
    // The row number is the encoding number, so the rows must keep the order of TextEncodingName.
    // A value out of range goes to the nearest end: -1 selects row 0 and 40 selects row 11.
    list_->setCurrentRow(std::clamp<int>(params.encoding, 0, kEncodingCount - 1));
    list_->setMinimumSize(260, 108);
    mainLabel_->setBuddy(list_);
    grid->addWidget(list_, 1, 0, Qt::AlignLeft);
    if (saving) {
        auto* lineLabel = new QLabel(QStringLiteral("&End lines with:"), this);
        // Created for saving alone; when opening, lineEnds_ stays null and DlgButtonClick leaves
        // lineEnding as it was.
        lineEnds_ = new QComboBox(this);
        lineEnds_->setObjectName(QStringLiteral("LineEnds"));
        for (int i = 0; i < kLineEndCount; ++i)
            lineEnds_->addItem(QString::fromUtf8(LineBreakStyleName(i)));
        lineEnds_->setCurrentIndex(std::clamp<int>(params.lineEnding, 0, kLineEndCount - 1));
        lineLabel->setBuddy(lineEnds_);
        auto* column = new QVBoxLayout;
        column->addWidget(lineLabel);
        column->addWidget(lineEnds_);
        column->addStretch(1);
        grid->addLayout(column, 1, 1);
    }
    auto* previewLabel = new QLabel(QStringLiteral("Pre&view:"), this);
    grid->addWidget(previewLabel, 2, 0, 1, 2);
    preview_ = new QPlainTextEdit(this);
    preview_->setObjectName(QStringLiteral("PreviewMemo"));
    preview_->setReadOnly(true);
    preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
    preview_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    preview_->setMinimumSize(480, 136);
    if (!params.fontName.empty())
        preview_->setFont(QFont(QString::fromStdU16String(params.fontName)));
    previewLabel->setBuddy(preview_);
    grid->addWidget(preview_, 3, 0, 1, 2);
    grid->setRowStretch(3, 1);
    resize(500, 370);
    // Connected after the row is set and the preview exists, because UpdatePreview writes to
    // preview_, which is created later than the list. The first preview therefore needs the direct
    // call below.
    connect(list_, &QListWidget::currentRowChanged, this, &TTextConvForm::UpdatePreview);
    // A double click in the list chooses the encoding and closes, as OK does.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] {
        if (TDlgButton* ok = DlgButtons().Button(dbkOK))
            ok->click();
    });
    UpdatePreview();
    list_->setFocus();
}

void TTextConvForm::UpdatePreview()
{
    std::u16string text = TextConvPreview(params_, std::max(0, list_->currentRow()));
    // The widget breaks lines at LF alone.
    std::u16string shown;
    shown.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\r')
            shown += c;
    preview_->setPlainText(QString::fromStdU16String(shown));
}

void TTextConvForm::DlgButtonClick(QObject* sender)
{
    // The base class handles the click first, since ModalResult is read right after it. With a
    // result other than 1 the record keeps its values. currentRow is -1 without a selection, which
    // the lower bound turns into 0.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    params_.encoding = std::max(0, list_->currentRow());
    if (lineEnds_)
        params_.lineEnding = uint8_t(std::max(0, lineEnds_->currentIndex()));
}

bool RunTextConversion(TTextConvParams& params, QWidget* parent)
{
    // The form works on a copy: Cancel leaves the caller's record as it was.
    TTextConvParams working = params;
    // Must be declared after the working record: the form holds a reference to it, and locals are
    // destroyed in reverse order.
    TTextConvForm form(working, parent);
    if (form.exec() != 1)
        return false;
    params.encoding = working.encoding;
    params.lineEnding = working.lineEnding;
    return true;
}

bool TQtTextEncodingDialog::AskEncoding(
    std::span<const uint8_t> bytes, int proposed, const std::u16string& fontName, int& chosen)
{
    TTextConvParams params;
    params.direction = TTextConvParams::Opening;
    params.bytes.assign(bytes.begin(), bytes.end());
    params.encoding = std::clamp(proposed, 0, kEncodingCount - 1);
    params.fontName = fontName;
    // On Cancel chosen keeps the value the caller gave it.
    if (!RunTextConversion(params, QApplication::activeWindow()))
        return false;
    chosen = params.encoding;
    return true;
}

void InstallTextConversionDialog()
{
    // Static because the load environment holds just its address, which must stay valid after this
    // function returns.
    static TQtTextEncodingDialog dialog;
    LoadEnvironment().EncodingDialog = &dialog;
}

} // namespace vel
