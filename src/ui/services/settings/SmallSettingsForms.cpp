#include "ui/services/settings/SmallSettingsForms.h"

#include "commands/manager/CommandManager.h"
#include "formats/filecommands/FileCommandSupport.h"
#include "formats/filecommands/FileCommandTexts.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/files/Restart.h"
#include "services/instance/InstanceHandOver.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/statusbar/StatusCells.h"
#include "ui/services/QtInstances.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/widgets/ValEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

constexpr const char* kEncodings[] = { "UTF-8 (without BOM)", "UTF-8 (with BOM)", "Unicode",
    "Unicode (Big-Endian)", "Windows-1250 (Central European)", "Windows-1251 (Cyrillic)",
    "Windows-1252 (Western European)", "Windows-1253 (Greek)", "Windows-1254 (Turkish)",
    "Windows-1255 (Hebrew)", "Windows-1256 (Arabic)", "Windows-1257 (Baltic)" };
constexpr const char* kLineEnds[] = { "CR / LF", "CR only", "LF only", "LF / CR" };
// The encoding the list suggests while the File Conversion dialog is chosen.
constexpr int kSuggestedEncoding = 1;

constexpr const char* kZoomCaptions[TDefZoomForm::kChoices]
    = { "&200%", "&100%", "&75%", "&Page width", "&Text width", "&Whole pages", "Tw&o pages" };
constexpr int32_t kZoomValues[TDefZoomForm::kChoices] = { 200, 100, 75, -1, -2, -3, -4 };
constexpr int32_t kZoomOn = 100;

// Font sizes: the edit holds tenths of a point, the list half-points.
constexpr int kMinTenths = 20;
constexpr int kMaxTenths = 20000;
constexpr int kStartTenths = 100;
constexpr const char* kLastSizeText = "Font sizes must include at least one item.";

constexpr const char* kStatusBarLabel
    = "&Check the items that you would like to be displayed on the status bar:";
constexpr const char* kFactoryText1
    = "If Velmoria is malfunctioning on your system,\nit might be linked to your "
      "current Velmoria settings.\n\nTo check up on this, you can launch a test copy "
      "of Velmoria with its default factory settings.";
constexpr const char* kFactoryText2
    = "If Velmoria works correctly under its default factory settings, you might want to restore them.";
constexpr const char* kCloseOthers = "Please close other running instances of Velmoria.";
constexpr const char* kSwitchQuestion
    = "Are you sure that you want to switch to factory settings of Velmoria?";

// Document Formats & Templates: the formats that have a template, by format code.
constexpr const char* kTemplateFormatNames[]
    = { "Rich Text Format", "MS Word DOC", "MS Word DOCX", "Encrypted Document", "Plain Text" };
constexpr const char* kCannotOpenTemplate = "Cannot open file \"%s\".";

QString HalfPointsText(int32_t halfPoints)
{
    return QString::number(halfPoints / 2.0, 'f', 1);
}

QVBoxLayout* DialogLayout(TStdDlgForm& form)
{
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(11, 11, 11, form.DlgButtons().ReservedHeight() + 11);
    return layout;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Plain Text Files

TTxtSettingsForm::TTxtSettingsForm(int32_t encoding, int32_t lineEnd, QWidget* parent)
    : TStdDlgForm(parent)
{
    setObjectName(QStringLiteral("TxtSettingsForm"));
    setWindowTitle(QStringLiteral("Plain Text Files"));
    QVBoxLayout* layout = DialogLayout(*this);
    layout->addWidget(new QLabel(QStringLiteral("On \"Save As\","), this));
    ask_ = new QRadioButton(QStringLiteral("&show the \"File Conversion\" dialog"), this);
    always_ = new QRadioButton(QStringLiteral("&always use the following options:"), this);
    layout->addWidget(ask_);
    layout->addWidget(always_);
    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("EncodingCmbBx"));
    for (const char* name : kEncodings)
        encoding_->addItem(QString::fromUtf8(name));
    lineEnd_ = new QComboBox(this);
    lineEnd_->setObjectName(QStringLiteral("LineEndCmbBx"));
    for (const char* name : kLineEnds)
        lineEnd_->addItem(QString::fromUtf8(name));
    auto* form = new QFormLayout;
    form->setContentsMargins(20, 0, 0, 0);
    form->addRow(QStringLiteral("En&coding:"), encoding_);
    form->addRow(QStringLiteral("&End lines with:"), lineEnd_);
    layout->addLayout(form);
    const bool ask = encoding < 0 || encoding >= int32_t(std::size(kEncodings));
    (ask ? ask_ : always_)->setChecked(true);
    encoding_->setCurrentIndex(ask ? kSuggestedEncoding : encoding);
    lineEnd_->setCurrentIndex(std::clamp(lineEnd, 0, int32_t(std::size(kLineEnds)) - 1));
    connect(always_, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    UpdateEnabled();
    resize(360, sizeHint().height());
}

void TTxtSettingsForm::UpdateEnabled()
{
    encoding_->setEnabled(always_->isChecked());
    lineEnd_->setEnabled(always_->isChecked());
}

int32_t TTxtSettingsForm::Encoding() const
{
    return always_->isChecked() ? encoding_->currentIndex() : -1;
}

int32_t TTxtSettingsForm::LineEnd() const
{
    return lineEnd_->currentIndex();
}

bool ShowTxtSettingsDialog(int32_t& encoding, int32_t& lineEnd, QWidget* parent)
{
    TTxtSettingsForm form(encoding, lineEnd, parent);
    if (form.exec() != 1)
        return false;
    encoding = form.Encoding();
    lineEnd = form.LineEnd();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Default Zoom

TDefZoomForm::TDefZoomForm(int32_t zoom, QWidget* parent)
    : TStdDlgForm(parent)
    , zoom_(zoom)
{
    setObjectName(QStringLiteral("DefZoomForm"));
    setWindowTitle(QStringLiteral("Default Zoom"));
    QVBoxLayout* layout = DialogLayout(*this);
    always_ = new QCheckBox(QStringLiteral("&Always open documents with specified zoom:"), this);
    layout->addWidget(always_);
    percent_ = new TValEdit(this);
    percent_->setObjectName(QStringLiteral("PercentEdt"));
    percent_->SetSepDigits(0);
    percent_->SetRange(10, 500);
    percent_->SetTailString(QStringLiteral("%"));
    percent_->setMaximumWidth(80);
    layout->addWidget(percent_);
    auto* grid = new QGridLayout;
    for (int i = 0; i < kChoices; ++i) {
        choices_[size_t(i)] = new QRadioButton(QString::fromUtf8(kZoomCaptions[i]), this);
        grid->addWidget(choices_[size_t(i)], i % 4, i / 4);
        connect(choices_[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !updating_) {
                zoom_ = kZoomValues[i];
                Update();
            }
        });
    }
    layout->addLayout(grid);
    connect(always_, &QCheckBox::toggled, this, [this](bool on) {
        if (updating_)
            return;
        zoom_ = on ? kZoomOn : 0;
        Update();
    });
    connect(percent_, &TValEdit::ValChanged, this, [this] {
        if (updating_)
            return;
        if (const std::optional<int> v = percent_->Value()) {
            zoom_ = *v;
            // The edit being typed in keeps its text.
            typing_ = true;
            Update();
            typing_ = false;
        }
    });
    Update();
}

void TDefZoomForm::Update()
{
    updating_ = true;
    const bool on = zoom_ != 0;
    always_->setChecked(on);
    percent_->setEnabled(on);
    if (zoom_ > 0 && !typing_ && percent_->Value() != zoom_)
        percent_->SetValue(zoom_);
    for (int i = 0; i < kChoices; ++i) {
        choices_[size_t(i)]->setEnabled(on);
        choices_[size_t(i)]->setAutoExclusive(false);
        choices_[size_t(i)]->setChecked(on && kZoomValues[i] == zoom_);
        choices_[size_t(i)]->setAutoExclusive(true);
    }
    updating_ = false;
}

void TDefZoomForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1 && zoom_ > 0 && !percent_->Validate())
        SetModalResult(0);
}

bool ShowDefZoomDialog(int32_t& zoom, QWidget* parent)
{
    TDefZoomForm form(zoom, parent);
    if (form.exec() != 1)
        return false;
    zoom = form.Zoom();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Font Sizes

TFontSizesForm::TFontSizesForm(std::vector<int32_t> sizes, QWidget* parent)
    : TStdDlgForm(parent)
    , sizes_(std::move(sizes))
{
    setObjectName(QStringLiteral("FontSizesForm"));
    setWindowTitle(QStringLiteral("Font Sizes"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    auto* left = new QVBoxLayout;
    edit_ = new TValEdit(this);
    edit_->setObjectName(QStringLiteral("SizeEdt"));
    edit_->SetSepDigits(1);
    edit_->SetRange(kMinTenths, kMaxTenths);
    edit_->SetValue(kStartTenths);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("SizesLstBx"));
    left->addWidget(edit_);
    left->addWidget(list_);
    layout->addLayout(left);
    auto* buttons = new QVBoxLayout;
    add_ = new QPushButton(QStringLiteral("&Add"), this);
    remove_ = new QPushButton(QStringLiteral("&Remove"), this);
    default_ = new QPushButton(QStringLiteral("Restore &Default"), this);
    for (QPushButton* b : { add_, remove_, default_ })
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(sizes_.size()))
            edit_->SetValue(sizes_[size_t(row)] * 5);
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        if (!edit_->Validate())
            return;
        // Sizes come in half-points: the tenths are rounded to the nearest half.
        const int32_t half = (*edit_->Value() + 2) / 5;
        const auto at = std::lower_bound(sizes_.begin(), sizes_.end(), half);
        if (at == sizes_.end() || *at != half)
            sizes_.insert(at, half);
        Fill(half);
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        const int row = list_->currentRow();
        if (row < 0)
            return;
        if (sizes_.size() <= 1) {
            ShowInfoBox(kLastSizeText);
            return;
        }
        sizes_.erase(sizes_.begin() + row);
        Fill(sizes_[size_t(std::min(row, int(sizes_.size()) - 1))]);
    });
    connect(default_, &QPushButton::clicked, this, [this] {
        sizes_ = DefaultFontSizes();
        Fill(-1);
    });
    Fill(-1);
}

void TFontSizesForm::Fill(int32_t select)
{
    list_->blockSignals(true);
    list_->clear();
    for (size_t i = 0; i < sizes_.size(); ++i) {
        list_->addItem(HalfPointsText(sizes_[i]));
        if (sizes_[i] == select)
            list_->setCurrentRow(int(i));
    }
    list_->blockSignals(false);
    default_->setEnabled(sizes_ != DefaultFontSizes());
}

bool ShowFontSizesDialog(std::vector<int32_t>& sizes, QWidget* parent)
{
    TFontSizesForm form(sizes.empty() ? DefaultFontSizes() : sizes, parent);
    if (form.exec() != 1)
        return false;
    sizes = form.Sizes();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Status Bar

TCustomizeStatusBarForm::TCustomizeStatusBarForm(std::function<void()> refresh, QWidget* parent)
    : TStdDlgForm(parent)
    , start_(GetConfigMan().View().sBarPanels3)
    , refresh_(std::move(refresh))
{
    setObjectName(QStringLiteral("CustomizeStatusBarForm"));
    setWindowTitle(QStringLiteral("Status Bar"));
    QVBoxLayout* layout = DialogLayout(*this);
    auto* label = new QLabel(QString::fromUtf8(kStatusBarLabel), this);
    cells_ = new QListWidget(this);
    cells_->setObjectName(QStringLiteral("CellsLstBx"));
    label->setBuddy(cells_);
    layout->addWidget(label);
    layout->addWidget(cells_);
    for (int cell = 0; cell < kStatusCellCount; ++cell) {
        const std::string_view name = StatusCellName(cell);
        auto* item = new QListWidgetItem(QString::fromUtf8(name.data(), qsizetype(name.size())), cells_);
        // The notifications cell always shows.
        item->setFlags(
            cell == scNotifications ? Qt::ItemIsSelectable : item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState((start_ & (1 << cell)) || cell == scNotifications ? Qt::Checked : Qt::Unchecked);
    }
    connect(cells_, &QListWidget::itemChanged, this, [this] {
        int32_t panels = 0;
        for (int cell = 0; cell < cells_->count(); ++cell)
            if (cells_->item(cell)->checkState() == Qt::Checked)
                panels |= 1 << cell;
        GetConfigMan().View().sBarPanels3 = panels | (1 << scNotifications);
        if (refresh_)
            refresh_();
    });
    resize(340, 460);
}

bool TCustomizeStatusBarForm::CloseQuery()
{
    if (!TStdDlgForm::CloseQuery())
        return false;
    GetConfigMan().View().sBarPanels3 = start_;
    if (refresh_)
        refresh_();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Factory Settings

TFactSettingsForm::TFactSettingsForm(QWidget* parent)
    : TFormEx(parent)
{
    setObjectName(QStringLiteral("FactSettingsForm"));
    setWindowTitle(QStringLiteral("Factory Settings"));
    auto* grid = new QGridLayout(this);
    testCopy_
        = new QPushButton(QStringLiteral("Launch a test copy of Velmoria\nwith factory settings"), this);
    switch_ = new QPushButton(QStringLiteral("Switch to factory settings"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    grid->addWidget(testCopy_, 0, 0);
    grid->addWidget(new QLabel(QString::fromUtf8(kFactoryText1), this), 0, 1);
    grid->addWidget(switch_, 1, 0);
    auto* second = new QLabel(QString::fromUtf8(kFactoryText2), this);
    second->setWordWrap(true);
    grid->addWidget(second, 1, 1);
    grid->addWidget(close, 2, 1, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, [this] {
        SetModalResult(2);
        CloseIfResultSet();
    });
    connect(testCopy_, &QPushButton::clicked, this, [this] {
        // The copy neither reads nor writes the settings file.
        if (startProgram)
            startProgram({ "-dls", "-dss" });
    });
    connect(switch_, &QPushButton::clicked, this, [this] {
        if (otherInstancesRunning && otherInstancesRunning()) {
            ShowInfoBox(kCloseOthers);
            return;
        }
        if (AskYesNo(kSwitchQuestion)) {
            SetModalResult(mrYes);
            CloseIfResultSet();
        }
    });
    startProgram = [](const std::vector<std::string>& arguments) {
        QStringList list;
        for (const std::string& a : arguments)
            list << QString::fromStdString(a);
        return QProcess::startDetached(QString::fromStdString(CurrentExecutablePath().string()), list);
    };
    otherInstancesRunning
        = [] { return !TQtInstanceDirectory(InstanceRuntimeFolder()).OtherInstances().empty(); };
}

// ---------------------------------------------------------------------------------------------------
// Document Formats & Templates

const std::vector<int32_t>& TDocFmtAssocForm::FormatCodes()
{
    static const std::vector<int32_t> codes { 0, 1, 2, 4, 6 };
    return codes;
}

TDocFmtAssocForm::TDocFmtAssocForm(const TDefDocTemplates& templates, QWidget* parent)
    : TStdDlgForm(parent)
    , templates_(templates)
{
    setObjectName(QStringLiteral("DocFmtAssocForm"));
    setWindowTitle(QStringLiteral("Document Formats & Templates"));
    QVBoxLayout* layout = DialogLayout(*this);
    auto* formatsLabel = new QLabel(QStringLiteral("Document &formats:"), this);
    layout->addWidget(formatsLabel);
    formats_ = new QListWidget(this);
    formats_->setObjectName(QStringLiteral("FormatLstBx"));
    for (const char* name : kTemplateFormatNames)
        formats_->addItem(QString::fromUtf8(name));
    formatsLabel->setBuddy(formats_);
    layout->addWidget(formats_);
    auto* templateLabel = new QLabel(QStringLiteral("&Template:"), this);
    layout->addWidget(templateLabel);
    auto* row = new QHBoxLayout;
    template_ = new QLineEdit(this);
    template_->setObjectName(QStringLiteral("TemplateEdt"));
    template_->setReadOnly(true);
    templateLabel->setBuddy(template_);
    change_ = new QPushButton(QStringLiteral("&Change Template..."), this);
    change_->setObjectName(QStringLiteral("ChangeTemplateBtn"));
    row->addWidget(template_, 1);
    row->addWidget(change_);
    layout->addLayout(row);
    auto* defaultLabel = new QLabel(QStringLiteral("&Default format for new documents:"), this);
    layout->addWidget(defaultLabel);
    default_ = new QComboBox(this);
    default_->setObjectName(QStringLiteral("DefFormatCmbBx"));
    for (const char* name : kTemplateFormatNames)
        default_->addItem(QString::fromUtf8(name));
    defaultLabel->setBuddy(default_);
    layout->addWidget(default_);
    const auto& codes = FormatCodes();
    const auto known = std::ranges::find(codes, templates_.defDocFmt);
    default_->setCurrentIndex(known == codes.end() ? 0 : int(known - codes.begin()));
    connect(default_, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (row >= 0)
            templates_.defDocFmt = FormatCodes()[size_t(row)];
    });
    connect(formats_, &QListWidget::currentRowChanged, this, [this] { ShowTemplate(true); });
    connect(change_, &QPushButton::clicked, this, [this] {
        const fs::path folder = TDocDispatcher::GetTemplatesFolder();
        TDocDispatcher::EnsureTemplatesFolder();
        QFileDialog dialog(this, QStringLiteral("Change Template"));
        dialog.setObjectName(QStringLiteral("ChangeTemplateDialog"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilters(TMainForm2::DialogFilters(TFileDialogKind::OpenDoc));
        dialog.setDirectory(QString::fromStdString(folder.string()));
        const fs::path current = folder / fs::path(NameOf(FormatCodes()[size_t(formats_->currentRow())]));
        dialog.selectFile(QString::fromStdString(current.string()));
        // Until a file outside the folder gives way to one inside it, or the user gives up.
        while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            if (TakeTemplate(fs::path(dialog.selectedFiles().front().toStdString())))
                break;
    });
    formats_->setCurrentRow(0);
    resize(400, sizeHint().height());
}

std::u16string& TDocFmtAssocForm::NameOf(int32_t format)
{
    switch (format) {
    case 1:
        return templates_.templateDoc;
    case 2:
        return templates_.templateDocx;
    case 4:
        return templates_.templateCod;
    case 6:
        return templates_.templateTxt;
    default:
        return templates_.templateRtf;
    }
}

void TDocFmtAssocForm::ShowTemplate(bool complain)
{
    const int row = formats_->currentRow();
    if (row < 0)
        return;
    const std::u16string& name = NameOf(FormatCodes()[size_t(row)]);
    template_->setText(QString::fromStdU16String(name));
    if (!complain)
        return;
    // The two built-in templates stand in for their files when these are missing.
    const fs::path file = TDocDispatcher::GetTemplatesFolder() / fs::path(name);
    std::error_code ec;
    if (!TDocDispatcher::IsDefaultTemplatePath(file) && !fs::is_regular_file(file, ec))
        ShowMessageBoxFmtW(kCannotOpenTemplate, file.u16string(), TMessageKind::Error, mbOK);
}

bool TDocFmtAssocForm::TakeTemplate(const fs::path& file)
{
    const fs::path folder = TDocDispatcher::GetTemplatesFolder();
    std::error_code ec;
    if (!IsInsideFolder(file, folder) || !fs::is_regular_file(file, ec)) {
        ShowMessageBox(FileCommandText(ftTemplatesFolderOnly) + "\r\r" + folder.string(),
            TMessageKind::Information, mbOK);
        return false;
    }
    const int row = formats_->currentRow();
    if (row < 0)
        return false;
    NameOf(FormatCodes()[size_t(row)]) = file.lexically_relative(folder).u16string();
    ShowTemplate(false);
    return true;
}

bool ShowDocFmtAssocDialog(TDefDocTemplates& templates, QWidget* parent)
{
    TDocFmtAssocForm form(templates, parent);
    if (form.exec() != 1)
        return false;
    templates = form.Templates();
    return true;
}

} // namespace vel
