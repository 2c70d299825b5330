#include "ui/proofing/HyphenationForms.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/measurement/MeasureUnits.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/hyphenation/HyphenationStep.h"
#include "platform/TextConv.h"
#include "proofing/hyphenation/HyphManager.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageNames.h"
#include "ui/editing/formatting/FormatControls.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kMinZone = 144;
constexpr int32_t kMaxZone = 31680;

QString LanguageCaption(const char* templ, int32_t language)
{
    return QString::fromUtf8(templ).arg(QString::fromStdString(GetLanguageName(language)));
}

QString HyphenationFormsQ(const std::u16string& s)
{
    return QString::fromStdU16String(s);
}

// Where the exception lists were last loaded from or saved to.
QString& LastPatternFolder()
{
    static QString folder = QDir::homePath();
    return folder;
}

// Where the manual dialog stood for the previous word of the run (its left and bottom edges).
struct TManualPlace {
    bool Known = false;
    int Left = 0;
    int Bottom = 0;
};
TManualPlace& ManualPlace()
{
    static TManualPlace place;
    return place;
}

} // namespace

// ----- THyphOptForm -----

THyphOptForm::THyphOptForm(const THyphenationOptions& options, int32_t language, QWidget* parent)
    : TStdDlgForm(parent)
    , options_(options)
    , language_(language)
{
    setWindowTitle(LanguageCaption("Hyphenation: %1", language));
    SetHelpTopic(37510);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, DlgButtons().ReservedHeight());
    AutoBx = new QCheckBox(QStringLiteral("&Automatically hyphenate document"), this);
    AutoBx->setChecked(options.Automatic != 0);
    CapsBx = new QCheckBox(QStringLiteral("Hyphenate words in &CAPS"), this);
    CapsBx->setChecked(options.Capitals != 0);
    HyphZoneEdt = new TDecimalEdit(this);
    HyphZoneEdt->Decimals = 2;
    HyphZoneEdt->SetRange(TwipsToUnits(kMinZone), TwipsToUnits(kMaxZone));
    HyphZoneEdt->Increment = 10;
    HyphZoneEdt->Suffix = QString::fromStdString(GetUnitName());
    HyphZoneEdt->MeasureUnits = true;
    HyphZoneEdt->SetValue(TwipsToUnits(std::clamp(options.Zone, kMinZone, kMaxZone)));
    HyphLimitEdt = new TDecimalEdit(this);
    HyphLimitEdt->SetRange(0, 32767);
    HyphLimitEdt->SpecialText = QStringLiteral("No limit");
    HyphLimitEdt->SpecialValue = 0;
    HyphLimitEdt->SetValue(options.ConsecutiveLimit);
    // Typing "0" shows what it means.
    connect(HyphLimitEdt, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.trimmed() == QStringLiteral("0"))
            HyphLimitEdt->setText(HyphLimitEdt->SpecialText);
    });
    auto* zoneLbl = new QLabel(QStringLiteral("Hyphenation &zone:"), this);
    zoneLbl->setBuddy(HyphZoneEdt);
    auto* limitLbl = new QLabel(QStringLiteral("&Limit consecutive hyphens to:"), this);
    limitLbl->setBuddy(HyphLimitEdt);
    CustomizeBtn = new QPushButton(QStringLiteral("C&ustomize..."), this);
    ManualBtn = new QPushButton(QStringLiteral("&Manual..."), this);
    layout->addWidget(AutoBx, 0, 0, 1, 2);
    layout->addWidget(CapsBx, 1, 0, 1, 2);
    layout->addWidget(zoneLbl, 2, 0);
    layout->addWidget(HyphZoneEdt, 2, 1);
    layout->addWidget(limitLbl, 3, 0);
    layout->addWidget(HyphLimitEdt, 3, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(CustomizeBtn);
    row->addWidget(ManualBtn);
    row->addStretch();
    layout->addLayout(row, 4, 0, 1, 2);
    connect(CustomizeBtn, &QPushButton::clicked, this,
        [this] { ShowHyphenationExceptions(HyphManager().GetLangData(language_), {}, this); });
    connect(ManualBtn, &QPushButton::clicked, this, [this] { ManualClick(); });
    // The dialog opens on its first box, as the keyboard user reads it, not on the button row.
    AutoBx->setFocus();
    resize(380, 230);
}

THyphenationOptions THyphOptForm::Options() const
{
    THyphenationOptions out = options_;
    out.Automatic = AutoBx->isChecked() ? 1 : 0;
    out.Capitals = CapsBx->isChecked() ? 1 : 0;
    // The edit shows the zone rounded to the user's unit: a zone left as shown keeps its exact twips,
    // so that OK alone does not turn 360 into 363.
    const std::optional<int> zone = HyphZoneEdt->Value();
    if (zone && *zone != TwipsToUnits(std::clamp(options_.Zone, kMinZone, kMaxZone)))
        out.Zone = std::clamp(UnitsToTwips(*zone), kMinZone, kMaxZone);
    if (const std::optional<int> limit = HyphLimitEdt->Value())
        out.ConsecutiveLimit = *limit;
    return out;
}

void THyphOptForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1
        && !(HyphZoneEdt->ValidateOrBlank() && HyphZoneEdt->IsValid() && HyphLimitEdt->ValidateOrBlank()
            && HyphLimitEdt->IsValid()))
        SetModalResult(0);
}

void THyphOptForm::ManualClick()
{
    if (!HyphZoneEdt->IsValid() || !HyphLimitEdt->IsValid()) {
        (HyphZoneEdt->IsValid() ? HyphLimitEdt : HyphZoneEdt)->ValidateOrBlank();
        return;
    }
    if (AutoBx->isChecked()) {
        const int answer
            = ShowOptionalMessageBox("Do you want to switch off automatic hyphenation for this document, "
                                     "and proceed with manual hyphenation?",
                TMessageKind::Confirm, 22);
        if (answer != mrYes)
            return;
        AutoBx->setChecked(false);
    }
    SetModalResult(kManualAnswer);
    done(kManualAnswer);
}

int ShowHyphenationOptions(THyphenationOptions& options, int32_t language, QWidget* parent)
{
    TLangHyphData& data = HyphManager().GetLangData(language);
    const std::vector<std::u16string> words = data.ExceptionWords;
    const std::vector<std::u16string> forms = data.ExceptionForms;
    THyphOptForm form(options, language, parent);
    const int result = form.exec();
    if (result != 1 && result != THyphOptForm::kManualAnswer) {
        data.ExceptionWords = words;
        data.ExceptionForms = forms;
        return 1;
    }
    options = form.Options();
    return result == 1 ? 0 : 2;
}

// ----- TCustomizeHyphForm -----

TCustomizeHyphForm::TCustomizeHyphForm(TLangHyphData& data, const std::u16string& pattern, QWidget* parent)
    : TStdDlgForm(parent)
    , data_(data)
    , words_(data.ExceptionWords)
    , forms_(data.ExceptionForms)
{
    setWindowTitle(LanguageCaption("Customize Hyphenation: %1", data.Language));
    SetHelpTopic(37500);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 12, 12, DlgButtons().ReservedHeight());
    auto* info
        = new QLabel(QStringLiteral("Use this dialog to create custom lists of hyphenation patterns for "
                                    "specific words. The custom patterns found in the current list will "
                                    "substitute for the default patterns normally used or suggested by "
                                    "Automatic Hyphenation.\n\nExamples: com-bi-na-tion, draught."),
            this);
    info->setWordWrap(true);
    PatternEdt = new QLineEdit(this);
    auto* patternLbl = new QLabel(QStringLiteral("Hyphenation &pattern:"), this);
    patternLbl->setBuddy(PatternEdt);
    PatternLstBx = new QListWidget(this);
    AddBtn = new QPushButton(QStringLiteral("&Add"), this);
    DelBtn = new QPushButton(QStringLiteral("&Delete"), this);
    LoadBtn = new QPushButton(QStringLiteral("&Load from File..."), this);
    SaveBtn = new QPushButton(QStringLiteral("&Save to File..."), this);
    layout->addWidget(info, 0, 0, 1, 2);
    layout->addWidget(patternLbl, 1, 0, 1, 2);
    layout->addWidget(PatternEdt, 2, 0);
    layout->addWidget(PatternLstBx, 3, 0, 5, 1);
    layout->addWidget(AddBtn, 2, 1);
    layout->addWidget(DelBtn, 3, 1);
    layout->addWidget(LoadBtn, 4, 1);
    layout->addWidget(SaveBtn, 5, 1);
    layout->setRowStretch(7, 1);
    FillList();
    connect(PatternEdt, &QLineEdit::textChanged, this, [this] { PatternChanged(false); });
    connect(PatternLstBx, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = PatternLstBx->row(item);
        if (row >= 0 && size_t(row) < forms_.size()) {
            PatternEdt->setText(HyphenationFormsQ(forms_[size_t(row)]));
            PatternChanged(true);
        }
    });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelClick(); });
    connect(LoadBtn, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Load Hyphenation Patterns"),
            LastPatternFolder(), QStringLiteral("Plain text (*.txt);;All Files (*.*)"));
        if (!file.isEmpty() && LoadFromFile(file))
            LastPatternFolder() = QFileInfo(file).absolutePath();
    });
    connect(SaveBtn, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save Hyphenation Patterns"),
            FreeFileName(LastPatternFolder()), QStringLiteral("Plain text (*.txt)"));
        if (!file.isEmpty() && SaveToFile(file))
            LastPatternFolder() = QFileInfo(file).absolutePath();
    });
    PatternEdt->setText(HyphenationFormsQ(pattern));
    PatternChanged(false);
    resize(460, 360);
}

std::u16string TCustomizeHyphForm::NormalizePattern(std::u16string_view typed)
{
    std::u16string out;
    for (char16_t c : typed) {
        if (c == u' ' || c == u'\t' || c == 0x00A0)
            continue;
        if (c == 0x00AD)
            c = u'-';
        if (c == u'-' && (out.empty() || out.back() == u'-'))
            continue;
        out += c;
    }
    while (!out.empty() && out.back() == u'-')
        out.pop_back();
    return out;
}

int TCustomizeHyphForm::RowOfWord(const std::u16string& plain) const
{
    const std::u16string key = HyphLowerCase(plain);
    for (size_t i = 0; i < words_.size(); ++i)
        if (HyphLowerCase(words_[i]) == key)
            return int(i);
    return -1;
}

void TCustomizeHyphForm::FillList()
{
    filling_ = true;
    PatternLstBx->clear();
    for (const std::u16string& form : forms_)
        PatternLstBx->addItem(HyphenationFormsQ(form));
    filling_ = false;
}

void TCustomizeHyphForm::PatternChanged(bool fromClick)
{
    if (filling_)
        return;
    const std::u16string pattern = NormalizePattern(PatternEdt->text().toStdU16String());
    const std::u16string plain = ExceptionPlainWord(pattern);
    const int row = plain.empty() ? -1 : RowOfWord(plain);
    if (row >= 0) {
        PatternLstBx->setCurrentRow(row);
        if (!fromClick)
            PatternLstBx->scrollToItem(PatternLstBx->item(row));
    }
    const bool exact = std::find(forms_.begin(), forms_.end(), pattern) != forms_.end();
    AddBtn->setEnabled(!plain.empty() && !exact);
    const int selected = PatternLstBx->currentRow();
    const bool replace = selected >= 0 && size_t(selected) < words_.size()
        && HyphLowerCase(words_[size_t(selected)]) == HyphLowerCase(plain);
    AddBtn->setText(replace ? QStringLiteral("&Replace") : QStringLiteral("&Add"));
    DelBtn->setEnabled(selected >= 0);
}

void TCustomizeHyphForm::AddClick()
{
    const std::u16string pattern = NormalizePattern(PatternEdt->text().toStdU16String());
    const std::u16string plain = ExceptionPlainWord(pattern);
    if (plain.empty())
        return;
    int row = RowOfWord(plain);
    if (row >= 0) {
        forms_[size_t(row)] = pattern;
    } else {
        const std::u16string key = HyphLowerCase(plain);
        const auto at = std::find_if(
            words_.begin(), words_.end(), [&](const std::u16string& w) { return HyphLowerCase(w) > key; });
        row = int(at - words_.begin());
        words_.insert(at, plain);
        forms_.insert(forms_.begin() + row, pattern);
    }
    FillList();
    PatternLstBx->setCurrentRow(row);
    PatternChanged(false);
}

void TCustomizeHyphForm::DelClick()
{
    const int row = PatternLstBx->currentRow();
    if (row < 0 || size_t(row) >= forms_.size())
        return;
    words_.erase(words_.begin() + row);
    forms_.erase(forms_.begin() + row);
    FillList();
    if (!forms_.empty()) {
        const int next = std::min(row, int(forms_.size()) - 1);
        PatternLstBx->setCurrentRow(next);
        PatternEdt->setText(HyphenationFormsQ(forms_[size_t(next)]));
    }
    PatternChanged(true);
}

bool TCustomizeHyphForm::LoadFromFile(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ShowErrorBox(("Cannot read \"" + file + "\".").toStdString());
        return false;
    }
    std::vector<std::u16string> forms;
    QTextStream stream(&in);
    while (!stream.atEnd()) {
        const std::u16string form = NormalizePattern(stream.readLine().toStdU16String());
        if (!ExceptionPlainWord(form).empty())
            forms.push_back(form);
    }
    TLangHyphData sorted;
    sorted.SetExceptionForms(forms);
    words_ = sorted.ExceptionWords;
    forms_ = sorted.ExceptionForms;
    FillList();
    PatternEdt->clear();
    PatternChanged(false);
    return true;
}

bool TCustomizeHyphForm::SaveToFile(const QString& file) const
{
    QString text;
    for (const std::u16string& form : forms_)
        text += HyphenationFormsQ(form) + QLatin1Char('\n');
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)
        || out.write(text.toUtf8()) < 0) {
        ShowErrorBox(("Cannot write \"" + file + "\".").toStdString());
        return false;
    }
    return true;
}

QString TCustomizeHyphForm::FreeFileName(const QString& folder)
{
    for (int n = 1;; ++n) {
        const QString name = QDir(folder).filePath(QStringLiteral("Hyphenation Patterns %1.txt").arg(n));
        if (!QFileInfo::exists(name))
            return name;
    }
}

void TCustomizeHyphForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    if (AddBtn->isEnabled()) {
        const std::u16string pattern = NormalizePattern(PatternEdt->text().toStdU16String());
        const int answer = ShowMessageBoxFmtW(
            "Are you sure that you want to close this dialog without adding the \"%s\" pattern?", pattern,
            TMessageKind::Confirm, mbYes | mbNo);
        if (answer != mrYes) {
            SetModalResult(0);
            return;
        }
    }
    data_.ExceptionWords = words_;
    data_.ExceptionForms = forms_;
}

bool ShowHyphenationExceptions(TLangHyphData& data, const std::u16string& pattern, QWidget* parent)
{
    TCustomizeHyphForm form(data, pattern, parent);
    return form.exec() == 1;
}

// ----- THyphenationBox -----

THyphenationBox::THyphenationBox(QWidget* parent)
    : QWidget(parent)
{
    QFont f = font();
    f.setPointSize(12);
    f.setBold(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
}

void THyphenationBox::SetWord(
    const std::u16string& word, const std::vector<int32_t>& points, int32_t leftZone, int32_t rightZone)
{
    word_ = word;
    leftZone_ = leftZone;
    rightZone_ = rightZone;
    const QFontMetrics metrics(font());
    lefts_.assign(1, 6);
    for (char16_t c : word_)
        lefts_.push_back(lefts_.back() + metrics.horizontalAdvance(QChar(c)) + 1);
    SetPoints(points);
    chosen_ = LastAllowedSuggestion();
    updateGeometry();
    update();
}

void THyphenationBox::SetPoints(const std::vector<int32_t>& points)
{
    points_ = points;
    update();
}

int32_t THyphenationBox::LastAllowedSuggestion() const
{
    const int32_t n = int32_t(word_.size());
    int32_t out = -1;
    for (int32_t p : points_)
        if (p > leftZone_ && p <= n - rightZone_)
            out = p;
    return out;
}

int32_t THyphenationBox::ClampToAllowed(int32_t gap) const
{
    const int32_t n = int32_t(word_.size());
    const int32_t low = leftZone_ + 1;
    const int32_t high = n - rightZone_;
    if (low > high)
        return -1;
    return std::clamp(gap, low, high);
}

void THyphenationBox::SetChosen(int32_t point)
{
    const int32_t chosen = point < 0 ? -1 : ClampToAllowed(point);
    if (chosen == chosen_)
        return;
    chosen_ = chosen;
    update();
    Q_EMIT ChosenChanged();
}

int THyphenationBox::GapX(int32_t gap) const
{
    return gap >= 0 && size_t(gap) < lefts_.size() ? lefts_[size_t(gap)] : 0;
}

int32_t THyphenationBox::GapAt(int x) const
{
    int32_t best = 0;
    for (size_t i = 1; i < lefts_.size(); ++i)
        if (std::abs(lefts_[i] - x) < std::abs(lefts_[size_t(best)] - x))
            best = int32_t(i);
    return ClampToAllowed(best);
}

QSize THyphenationBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    return { (lefts_.empty() ? 12 : lefts_.back()) + 6, metrics.height() + 16 };
}

void THyphenationBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame = rect();
    painter.fillRect(frame, Qt::white);
    const int32_t n = int32_t(word_.size());
    const QColor grey(192, 192, 192);
    // The zones that must stay: up to the allowed range on the left, the rest on the right.
    if (!lefts_.empty()) {
        const int leftEnd = GapX(std::min(leftZone_, n));
        painter.fillRect(QRect(2, 2, leftEnd - 2, frame.height() - 4), grey);
        const int rightStart = GapX(std::max<int32_t>(0, n - rightZone_));
        painter.fillRect(QRect(rightStart, 2, frame.width() - 2 - rightStart, frame.height() - 4), grey);
    }
    // A sunken double frame.
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(0, 0, frame.width() - 1, 0);
    painter.drawLine(0, 0, 0, frame.height() - 1);
    painter.setPen(Qt::black);
    painter.drawLine(1, 1, frame.width() - 2, 1);
    painter.drawLine(1, 1, 1, frame.height() - 2);
    painter.setPen(Qt::white);
    painter.drawLine(0, frame.height() - 1, frame.width() - 1, frame.height() - 1);
    painter.drawLine(frame.width() - 1, 0, frame.width() - 1, frame.height() - 1);
    for (int32_t p : points_) {
        painter.setPen(Qt::red);
        painter.drawLine(GapX(p), 3, GapX(p), frame.height() - 4);
    }
    painter.setFont(font());
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font());
    const int baseline = (frame.height() + metrics.ascent() - metrics.descent()) / 2;
    for (size_t i = 0; i < word_.size(); ++i)
        painter.drawText(lefts_[i], baseline, QString(QChar(word_[i])));
    if (chosen_ >= 0) {
        const int x = GapX(chosen_);
        const bool suggested = std::find(points_.begin(), points_.end(), chosen_) != points_.end();
        painter.setPen(suggested ? Qt::red : Qt::blue);
        painter.drawLine(x, 3, x, frame.height() - 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::blue);
        const QPolygon top({ QPoint(x - 4, 2), QPoint(x + 4, 2), QPoint(x, 6) });
        const QPolygon bottom({ QPoint(x - 4, frame.height() - 3), QPoint(x + 4, frame.height() - 3),
            QPoint(x, frame.height() - 7) });
        painter.drawPolygon(top);
        painter.drawPolygon(bottom);
    }
}

void THyphenationBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetChosen(GapAt(int(event->position().x())));
}

// ----- TManualHyphForm -----

TManualHyphForm::TManualHyphForm(const TManualHyphQuestion& question, QWidget* parent)
    : TFormEx(parent)
    , question_(question)
{
    setWindowTitle(LanguageCaption("Manual Hyphenation: %1", question.Language));
    SetHelpTopic(37520);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Click where you want to insert a hyphen:"), this));
    Box = new THyphenationBox(this);
    Box->SetWord(question.Word, question.Points, question.LeftZone, question.RightZone);
    Box->setFixedSize(Box->sizeHint());
    layout->addWidget(Box, 0, Qt::AlignLeft);
    HintLbl = new QLabel(QStringLiteral("The red lines show hyphenation suggested by Velmoria."), this);
    HintLbl->setVisible(!question.Points.empty());
    layout->addWidget(HintLbl);
    auto* row = new QHBoxLayout;
    HyphenateBtn = new QPushButton(QStringLiteral("&Hyphenate"), this);
    DontBtn = new QPushButton(QStringLiteral("Do&n't Hyphenate"), this);
    CustomizeBtn = new QPushButton(QStringLiteral("C&ustomize..."), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    row->addStretch();
    for (QPushButton* b : { HyphenateBtn, DontBtn, CustomizeBtn, CancelBtn })
        row->addWidget(b);
    layout->addLayout(row);
    connect(Box, &THyphenationBox::ChosenChanged, this, [this] { UpdateButtons(); });
    connect(HyphenateBtn, &QPushButton::clicked, this, [this] {
        SetModalResult(kYes);
        done(kYes);
    });
    connect(DontBtn, &QPushButton::clicked, this, [this] {
        SetModalResult(kNo);
        done(kNo);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(CustomizeBtn, &QPushButton::clicked, this, [this] { CustomizeClick(); });
    UpdateButtons();
}

void TManualHyphForm::UpdateButtons()
{
    const bool chosen = Box->Chosen() >= 0;
    HyphenateBtn->setEnabled(chosen);
    HyphenateBtn->setDefault(chosen);
    DontBtn->setDefault(!chosen);
}

void TManualHyphForm::CustomizeClick()
{
    TLangHyphData& data = HyphManager().GetLangData(question_.Language);
    std::u16string pattern;
    const std::u16string lower = HyphLowerCase(question_.Word);
    for (size_t i = 0; i < lower.size(); ++i) {
        if (std::find(Box->Points().begin(), Box->Points().end(), int32_t(i)) != Box->Points().end())
            pattern += u'-';
        pattern += lower[i];
    }
    if (!ShowHyphenationExceptions(data, pattern, this))
        return;
    Box->SetPoints(data.GetHyphenationPoints(question_.Word));
    Box->SetChosen(Box->LastAllowedSuggestion());
    HintLbl->setVisible(!Box->Points().empty());
    UpdateButtons();
}

TManualHyphAnswer ShowManualHyphenation(const TManualHyphQuestion& question, QWidget* parent)
{
    TManualHyphForm form(question, parent);
    form.adjustSize();
    TManualPlace& place = ManualPlace();
    if (place.Known) {
        form.move(place.Left, place.Bottom - form.height());
    } else if (QWidget* main = parent ? parent->window() : nullptr) {
        const QRect area = main->geometry();
        form.move(area.center().x() - form.width() / 2,
            area.center().y() - form.height() / 2 - area.height() * 15 / 100);
    }
    const int result = form.exec();
    place.Known = true;
    place.Left = form.x();
    place.Bottom = form.y() + form.height();
    if (result == TManualHyphForm::kYes)
        return { false, form.Box->Chosen() };
    if (result == TManualHyphForm::kNo)
        return { false, -1 };
    return { true, -1 };
}

// ----- Commands -----

namespace {

TDoc* TargetDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

void HyphenationCommand(QWidget* parent)
{
    TDoc* doc = TargetDoc();
    if (!doc)
        return;
    THyphenationOptions options = HyphenationOptionsOf(*doc);
    const int32_t language = SpellcheckManager().LanguageAt(*doc, doc->Caret);
    const int answer = ShowHyphenationOptions(options, language, parent);
    if (answer == 1 || TargetDoc() != doc || doc->CheckReadOnly())
        return;
    if (answer == 0) {
        ExecuteCommand<dcChangeHyphOptions>(*doc, { .Options = &options });
        return;
    }
    ManualPlace() = {};
    const TManualHyphResult result = HyphenateManually(
        *doc, options, [parent](const TManualHyphQuestion& q) { return ShowManualHyphenation(q, parent); });
    if (doc->Form)
        doc->Form->Invalidate();
    if (result.Cancelled)
        return;
    if (result.Skipped == 0)
        ShowInfoBox("Hyphenation is complete.");
    else
        ShowInfoBoxFmtInt(
            "Hyphenation is complete.\r\rVelmoria skipped over %d paragraph(s) which had the \"Do not "
            "hyphenate\" attribute set. If you now want to hyphenate these paragraphs either "
            "automatically or manually, you must first toggle the \"Do not hyphenate\" attribute off "
            "for these paragraphs (\"Format | Paragraph...\" dialog, \"Line and Page Breaks\" tab).",
            result.Skipped);
}

void ToggleAutomaticHyphenation()
{
    TDoc* doc = TargetDoc();
    if (!doc || doc->CheckReadOnly())
        return;
    THyphenationOptions options = HyphenationOptionsOf(*doc);
    options.Automatic = options.Automatic ? 0 : 1;
    ExecuteCommand<dcChangeHyphOptions>(*doc, { .Options = &options });
}

} // namespace

void InstallHyphenationCommandUi(QWidget& mainWindow)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    QPointer<QWidget> owner(&mainWindow);
    commands->RegisterHandler(cmHyphenation, [owner](int) { HyphenationCommand(owner.data()); });
    commands->RegisterHandler(cmToggleAutomaticHyphenation, [](int) { ToggleAutomaticHyphenation(); });
}

} // namespace vel
