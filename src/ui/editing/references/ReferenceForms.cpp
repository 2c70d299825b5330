#include "ui/editing/references/ReferenceForms.h"

#include "commands/handlers/NavigationHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkList.h"
#include "editing/navigation/GoToItems.h"
#include "editing/selection/SelectionQueries.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/units/ScreenUnits.h"
#include "ui/widgets/UpDownEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <array>

namespace vel {

namespace {

constexpr int32_t kGfBookmarksByName = 0x20000;
constexpr int kMaxTocLevels = 9;
constexpr int kMaxBookmarkName = 40;

QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string U(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

struct TGoToTypeText {
    const char* Name;
    const char* Label;
};
constexpr std::array<TGoToTypeText, kGoToTypeCount> kGoToTexts { {
    { "Page", "&Enter page number:" },
    { "Section", "&Enter section number:" },
    { "Paragraph", "&Enter paragraph number:" },
    { "Line", "&Enter line number:" },
    { "Bookmark", "&Choose bookmark:" },
    { "Footnote", "&Enter footnote number:" },
    { "Endnote", "&Enter endnote number:" },
    { "Table", "&Enter table number:" },
} };

bool BookmarksByName()
{
    return (GetConfigMan().General().flags & kGfBookmarksByName) != 0;
}

void FitAboveButtons(TStdDlgForm& form, QLayout* layout, int width, int height)
{
    const int margin = ScaleByUiFont(8);
    layout->setContentsMargins(margin, margin, margin, form.DlgButtons().ReservedHeight() + margin);
    const QSize hint = form.sizeHint();
    form.resize(std::max(hint.width(), ScaleByUiFont(width)), std::max(hint.height(), ScaleByUiFont(height)));
    form.DlgButtons().PlaceButtons();
}

QPointer<TGoToForm>& GoToInstance()
{
    static QPointer<TGoToForm> form;
    return form;
}

QPointer<QWidget>& MainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

// --- Go To ---

TGoToForm::TGoToForm(QWidget* parent)
    : TFormEx(parent)
{
    setWindowTitle(QStringLiteral("Go To"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(false);
    auto* grid = new QGridLayout(this);
    auto* typeLabel = new QLabel(QStringLiteral("G&o to:"), this);
    typeList = new QListWidget(this);
    for (int type = 0; type < kGoToTypeCount; ++type) {
        auto* item = new QListWidgetItem(QString::fromUtf8(kGoToTexts[size_t(type)].Name), typeList);
        item->setData(Qt::UserRole, type);
    }
    typeList->setCurrentRow(0);
    typeLabel->setBuddy(typeList);
    numberLabel = new QLabel(this);
    numberEdit = new TUpDownEdit(this);
    numberEdit->AllowedPrefixes = QStringLiteral("+-");
    // The box starts empty: with no number the default button offers the next item.
    numberEdit->SetBlank(true);
    nameBox = new QComboBox(this);
    sortLabel = new QLabel(QStringLiteral("&Sort bookmarks by:"), this);
    sortByName = new QRadioButton(QStringLiteral("Na&me"), this);
    sortByLocation = new QRadioButton(QStringLiteral("&Location"), this);
    sortLabel->setBuddy(sortByName);
    prevButton = new QPushButton(QStringLiteral("&Previous"), this);
    goButton = new QPushButton(QStringLiteral("&Next"), this);
    goButton->setDefault(true);
    goButton->setAutoDefault(true);
    closeButton = new QPushButton(QStringLiteral("Close"), this);

    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(typeList, 1, 0, 4, 1);
    grid->addWidget(numberLabel, 0, 1, 1, 3);
    grid->addWidget(numberEdit, 1, 1, 1, 3);
    grid->addWidget(nameBox, 2, 1, 1, 3);
    grid->addWidget(sortLabel, 3, 1);
    grid->addWidget(sortByName, 3, 2);
    grid->addWidget(sortByLocation, 3, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(prevButton);
    buttons->addWidget(goButton);
    buttons->addWidget(closeButton);
    grid->addLayout(buttons, 4, 1, 1, 3);
    resize(ScaleByUiFont(417), ScaleByUiFont(160));
    setTabOrder(typeList, numberEdit);
    setTabOrder(numberEdit, nameBox);

    connect(typeList, &QListWidget::currentRowChanged, this, [this] {
        if (updating_)
            return;
        numberEdit->clear();
        UpdateState();
    });
    connect(numberEdit, &QLineEdit::textChanged, this, [this] {
        if (!updating_)
            UpdateState();
    });
    connect(sortByName, &QRadioButton::toggled, this, [this](bool on) {
        if (updating_ || !on)
            return;
        GetConfigMan().General().flags |= kGfBookmarksByName;
        UpdateState();
    });
    connect(sortByLocation, &QRadioButton::toggled, this, [this](bool on) {
        if (updating_ || !on)
            return;
        GetConfigMan().General().flags &= ~kGfBookmarksByName;
        UpdateState();
    });
    connect(goButton, &QPushButton::clicked, this, &TGoToForm::GoClick);
    connect(prevButton, &QPushButton::clicked, this, &TGoToForm::PrevClick);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);
}

TDoc* TGoToForm::Doc() const
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

int TGoToForm::SelectedType() const
{
    const QListWidgetItem* item = typeList->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : gtPage;
}

void TGoToForm::SelectType(int type)
{
    int row = 0;
    for (int i = 0; i < typeList->count(); ++i)
        if (typeList->item(i)->data(Qt::UserRole).toInt() == type)
            row = i;
    updating_ = true;
    typeList->setCurrentRow(row);
    numberEdit->clear();
    updating_ = false;
    UpdateState();
}

void TGoToForm::UpdateState()
{
    updating_ = true;
    TDoc* doc = Doc();
    // Pages exist only in the page layout: a draft view has no Page item.
    const bool draft = doc && doc->ViewMode != TViewMode::PrintLayout;
    typeList->item(0)->setHidden(draft);
    if (draft && SelectedType() == gtPage)
        typeList->setCurrentRow(1);
    const int type = SelectedType();
    numberLabel->setText(QString::fromUtf8(kGoToTexts[size_t(type)].Label));
    const bool bookmarks = type == gtBookmark;
    numberEdit->setVisible(!bookmarks);
    nameBox->setVisible(bookmarks);
    sortLabel->setVisible(bookmarks);
    sortByName->setVisible(bookmarks);
    sortByLocation->setVisible(bookmarks);
    sortByName->setChecked(BookmarksByName());
    sortByLocation->setChecked(!BookmarksByName());
    if (bookmarks) {
        numberLabel->setBuddy(nameBox);
        QStringList names;
        if (doc)
            for (const auto& [name, mark] : GetBookmarkNames(*doc, BookmarksByName()))
                names << Q(name);
        QStringList shown;
        for (int i = 0; i < nameBox->count(); ++i)
            shown << nameBox->itemText(i);
        if (names != shown) {
            nameBox->clear();
            nameBox->addItems(names);
            if (!names.isEmpty())
                nameBox->setCurrentIndex(0);
        }
        prevButton->setEnabled(false);
        goButton->setText(QStringLiteral("&Go"));
        goButton->setEnabled(doc && !names.isEmpty());
    } else {
        numberLabel->setBuddy(numberEdit);
        count_ = doc ? GoToItemCount(*doc, type) : 0;
        current_ = doc ? GoToCurrentItem(*doc, type) : 0;
        numberEdit->SetRange(1, std::max(1, count_));
        const bool empty = numberEdit->text().trimmed().isEmpty();
        prevButton->setEnabled(doc && current_ >= 1 && empty);
        if (empty) {
            goButton->setText(QStringLiteral("&Next"));
            goButton->setEnabled(doc && current_ < count_ - 1);
        } else {
            const bool none = count_ == 0;
            goButton->setText(none ? QStringLiteral("&Next") : QStringLiteral("&Go"));
            goButton->setEnabled(doc && !none);
        }
    }
    updating_ = false;
}

void TGoToForm::GoClick()
{
    TDoc* doc = Doc();
    if (!doc)
        return;
    const int type = SelectedType();
    if (type == gtBookmark) {
        GoToBookmark(*doc, U(nameBox->currentText()), true);
        nameBox->setFocus();
        return;
    }
    const QString text = numberEdit->text().trimmed();
    const std::optional<int32_t> target = ParseGoToNumber(U(text), current_, count_);
    if (!target) {
        if (!text.isEmpty())
            numberEdit->ValidateOrBlank();
        return;
    }
    GoToItem(*doc, type, *target);
    // A signed step stays in the box so that Enter repeats it; a plain number stays too.
    UpdateState();
    numberEdit->setFocus();
}

void TGoToForm::PrevClick()
{
    TDoc* doc = Doc();
    if (!doc || current_ < 1)
        return;
    GoToItem(*doc, SelectedType(), current_ - 1);
    UpdateState();
    numberEdit->setFocus();
}

void TGoToForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        UpdateState();
    TFormEx::changeEvent(event);
}

TGoToForm& ShowGoToDialog(int type)
{
    TCommandManager* commands = GetCommandManager();
    if (TDoc* doc = commands ? commands->GetTargetDoc() : nullptr; doc && doc->EditedHeaderFooter)
        commands->Execute(cmHeaderFooter);
    QPointer<TGoToForm>& form = GoToInstance();
    if (!form) {
        form = new TGoToForm(MainWindow().data());
        // The main window owns it; without one the window is freed when the program's widgets go.
        if (!MainWindow())
            form->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    if (type >= 0)
        form->SelectType(type);
    else
        form->UpdateState();
    if (form->isVisible())
        form->raise();
    else
        form->show();
    form->activateWindow();
    form->numberEdit->setFocus();
    return *form;
}

// --- Choosing a bookmark ---

TBookmarkForm::TBookmarkForm(TDoc& doc, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
{
    setWindowTitle(QStringLiteral("Bookmarks"));
    auto* layout = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Bookmark &name:"), this);
    nameEdit = new QLineEdit(this);
    nameEdit->setMaxLength(kMaxBookmarkName);
    label->setBuddy(nameEdit);
    nameList = new QListWidget(this);
    auto* sortLabel = new QLabel(QStringLiteral("Sort by:"), this);
    sortByName = new QRadioButton(QStringLiteral("Na&me"), this);
    sortByLocation = new QRadioButton(QStringLiteral("&Location"), this);
    layout->addWidget(label, 0, 0, 1, 3);
    layout->addWidget(nameEdit, 1, 0, 1, 3);
    layout->addWidget(nameList, 2, 0, 1, 3);
    layout->addWidget(sortLabel, 3, 0);
    layout->addWidget(sortByName, 3, 1);
    layout->addWidget(sortByLocation, 3, 2);
    layout->setRowStretch(2, 1);
    layout->setRowMinimumHeight(4, DlgButtons().ReservedHeight());
    resize(ScaleByUiFont(307), ScaleByUiFont(196) + DlgButtons().ReservedHeight());
    sortByName->setChecked(BookmarksByName());
    sortByLocation->setChecked(!BookmarksByName());
    Refill();
    if (nameList->count() > 0) {
        nameList->setCurrentRow(0);
        nameEdit->setText(nameList->item(0)->text());
        nameEdit->selectAll();
    }
    // Up and Down in the name move through the list.
    nameEdit->installEventFilter(this);
    connect(nameEdit, &QLineEdit::textEdited, this, [this] { HighlightTyped(); });
    connect(nameList, &QListWidget::currentTextChanged, this, [this](const QString& text) {
        if (!updating_ && !text.isEmpty())
            nameEdit->setText(text);
    });
    connect(nameList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        nameEdit->setText(item->text());
        DlgButtons().Button(dbkOK)->click();
    });
    auto sortBy = [this](int id) {
        if (TCommandManager* commands = GetCommandManager())
            commands->Execute(id);
        Refill();
    };
    connect(sortByName, &QRadioButton::clicked, this, [sortBy] { sortBy(cmSortBookmarksByName); });
    connect(sortByLocation, &QRadioButton::clicked, this, [sortBy] { sortBy(cmSortBookmarksByLocation); });
    nameEdit->setFocus();
}

void TBookmarkForm::Refill()
{
    updating_ = true;
    const QString kept = nameEdit->text();
    nameList->clear();
    for (const auto& [name, mark] : GetBookmarkNames(doc_, BookmarksByName()))
        nameList->addItem(Q(name));
    DlgButtons().Button(dbkOK)->setEnabled(nameList->count() > 0);
    updating_ = false;
    nameEdit->setText(kept);
    HighlightTyped();
}

void TBookmarkForm::HighlightTyped()
{
    updating_ = true;
    const QList<QListWidgetItem*> found = nameList->findItems(nameEdit->text(), Qt::MatchFixedString);
    nameList->setCurrentItem(found.isEmpty() ? nullptr : found.front());
    updating_ = false;
}

bool TBookmarkForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == nameEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            QApplication::sendEvent(nameList, event);
            return true;
        }
    }
    return TStdDlgForm::eventFilter(watched, event);
}

std::u16string TBookmarkForm::Name() const
{
    return U(nameEdit->text().trimmed());
}

void TBookmarkForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    const std::u16string name = Name();
    auto refuse = [this] {
        SetModalResult(0);
        nameEdit->setFocus();
    };
    if (name.empty()) {
        refuse();
        return;
    }
    if (nameList->findItems(Q(name), Qt::MatchFixedString).isEmpty()) {
        ShowInfoBox("The \"" + nameEdit->text().trimmed().toStdString()
            + "\" bookmark could not be found in this document.");
        refuse();
    }
}

bool ShowBookmarkDialog(TDoc& doc, std::u16string& name)
{
    TBookmarkForm form(doc, MainWindow().data());
    if (!name.empty()) {
        form.nameEdit->setText(Q(name));
        Q_EMIT form.nameEdit->textEdited(form.nameEdit->text());
    }
    if (form.exec() != 1)
        return false;
    // The list's spelling of the name, whatever case was typed.
    const QList<QListWidgetItem*> found = form.nameList->findItems(Q(form.Name()), Qt::MatchFixedString);
    name = found.isEmpty() ? form.Name() : U(found.front()->text());
    return true;
}

// --- New bookmark ---

TBookmarkNameForm::TBookmarkNameForm(const std::u16string& suggested, QWidget* parent)
    : TBookmarkNameForm(suggested, QStringLiteral("New bookmark"), nullptr, parent)
{
}

TBookmarkNameForm::TBookmarkNameForm(const std::u16string& suggested, const QString& title,
    std::function<bool(const std::u16string&)> validator, QWidget* parent)
    : TStdDlgForm(parent)
    , validator_(std::move(validator))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Bookmark &name:"), this);
    nameEdit = new QLineEdit(Q(suggested), this);
    nameEdit->setMaxLength(kMaxBookmarkName);
    nameEdit->selectAll();
    label->setBuddy(nameEdit);
    layout->addWidget(label);
    layout->addWidget(nameEdit);
    layout->addStretch();
    FitAboveButtons(*this, layout, 320, 110);
    // The button row was made first: the name, not OK, takes the keys when the prompt opens.
    nameEdit->setFocus();
}

std::u16string TBookmarkNameForm::Name() const
{
    return U(nameEdit->text().trimmed());
}

void TBookmarkNameForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1 || DlgButtons().LastClicked() == dbkCancel)
        return;
    const std::u16string name = Name();
    if (validator_) {
        if (!validator_(name)) {
            SetModalResult(0);
            nameEdit->setFocus();
        }
        return;
    }
    if (!IsValidBookmarkName(name)) {
        ShowInfoBox(
            "A bookmark name can contain only letters, digits, and underscores, and cannot begin with a "
            "digit.");
        SetModalResult(0);
        nameEdit->setFocus();
        return;
    }
    if (doc && BookmarkExists(*doc, name)) {
        const std::string text = "Bookmark \"" + nameEdit->text().trimmed().toStdString()
            + "\" already exists.\rWould you like to delete the existing bookmark \""
            + nameEdit->text().trimmed().toStdString() + "\" first?";
        if (ShowMessageBox(text, TMessageKind::Confirm, mbYesNo) != mrYes) {
            SetModalResult(0);
            nameEdit->setFocus();
            return;
        }
        replaceExisting = true;
    }
}

// --- Table of contents ---

TTocForm::TTocForm(const TTOC_Options& options, QWidget* parent)
    : TStdDlgForm(parent)
    , base_(options)
{
    setWindowTitle(QStringLiteral("Table Of Contents"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    levelsBox = new QSpinBox(this);
    levelsBox->setRange(1, kMaxTocLevels);
    levelsBox->setValue(std::clamp(int(options.Levels), 1, kMaxTocLevels));
    form->addRow(QStringLiteral("Show &levels:"), levelsBox);
    layout->addLayout(form);
    outlineBox = new QCheckBox(QStringLiteral("Build from &heading styles"), this);
    outlineBox->setChecked(options.UseOutline != 0);
    pageNumbersBox = new QCheckBox(QStringLiteral("Show &page numbers"), this);
    pageNumbersBox->setChecked(options.PageNumbers != 0);
    rightAlignBox = new QCheckBox(QStringLiteral("&Right align page numbers"), this);
    rightAlignBox->setChecked(options.RightAlignGiven != 0);
    leaderBox = new QComboBox(this);
    leaderBox->addItems({ QStringLiteral("(none)"), QStringLiteral("....."), QStringLiteral("-----"),
        QStringLiteral("_____") });
    leaderBox->setCurrentIndex(std::clamp(int(options.RightAlignKind), 0, 3));
    titleBox = new QCheckBox(QStringLiteral("&Title:"), this);
    titleBox->setChecked(options.ShowTitle != 0);
    titleEdit = new QLineEdit(Q(options.Title), this);
    titleEdit->setEnabled(titleBox->isChecked());
    layout->addWidget(outlineBox);
    layout->addWidget(pageNumbersBox);
    auto* align = new QHBoxLayout;
    align->addWidget(rightAlignBox);
    auto* leaderLabel = new QLabel(QStringLiteral("Tab l&eader:"), this);
    leaderLabel->setBuddy(leaderBox);
    align->addWidget(leaderLabel);
    align->addWidget(leaderBox);
    layout->addLayout(align);
    auto* title = new QHBoxLayout;
    title->addWidget(titleBox);
    title->addWidget(titleEdit);
    layout->addLayout(title);
    auto* previewLabel = new QLabel(QStringLiteral("Preview:"), this);
    preview = new QLabel(this);
    preview->setFrameShape(QFrame::StyledPanel);
    preview->setTextFormat(Qt::PlainText);
    preview->setMinimumHeight(ScaleByUiFont(90));
    preview->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(previewLabel);
    layout->addWidget(preview, 1);
    for (QCheckBox* box : { outlineBox, pageNumbersBox, rightAlignBox, titleBox })
        connect(box, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    connect(levelsBox, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
    connect(leaderBox, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(titleEdit, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    UpdatePreview();
    FitAboveButtons(*this, layout, 420, 330);
    levelsBox->setFocus();
}

TTOC_Options TTocForm::Options() const
{
    TTOC_Options options = base_;
    options.Levels = uint8_t(levelsBox->value());
    options.UseOutline = outlineBox->isChecked() ? 1 : 0;
    options.PageNumbers = pageNumbersBox->isChecked() ? 1 : 0;
    options.RightAlignGiven = rightAlignBox->isChecked() ? 1 : 0;
    options.RightAlignKind = uint8_t(leaderBox->currentIndex());
    options.ShowTitle = titleBox->isChecked() ? 1 : 0;
    options.Title = U(titleEdit->text());
    options.UpdateExisting = 0;
    return options;
}

void TTocForm::UpdatePreview()
{
    titleEdit->setEnabled(titleBox->isChecked());
    leaderBox->setEnabled(rightAlignBox->isChecked() && pageNumbersBox->isChecked());
    rightAlignBox->setEnabled(pageNumbersBox->isChecked());
    static const QString kLeaders[] = { QStringLiteral("      "), QStringLiteral(" ....... "),
        QStringLiteral(" ------- "), QStringLiteral(" _______ ") };
    QStringList lines;
    if (titleBox->isChecked())
        lines << titleEdit->text();
    for (int level = 0; level < levelsBox->value() && level < 4; ++level) {
        QString line = QString(level * 3, QLatin1Char(' ')) + QStringLiteral("Heading %1").arg(level + 1);
        if (pageNumbersBox->isChecked())
            line += (rightAlignBox->isChecked() ? kLeaders[leaderBox->currentIndex()] : QStringLiteral(" "))
                + QString::number(level * 2 + 1);
        lines << line;
    }
    preview->setText(lines.join(QLatin1Char('\n')));
}

// --- The commands ---

void TQtReferenceDialogs::GoTo(int type)
{
    ShowGoToDialog(type);
}

std::optional<std::u16string> TQtReferenceDialogs::BookmarkName(TDoc& doc, const std::u16string& proposed)
{
    TBookmarkNameForm form(proposed, parent_.data());
    form.doc = &doc;
    if (form.exec() != 1)
        return std::nullopt;
    return form.Name();
}

std::optional<TTOC_Options> TQtReferenceDialogs::TableOfContents(const TTOC_Options& options)
{
    TTocForm form(options, parent_.data());
    if (form.exec() != 1)
        return std::nullopt;
    return form.Options();
}

void InstallReferenceCommandUi(QWidget& parent)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    MainWindow() = &parent;
    static TQtReferenceDialogs dialogs;
    dialogs.SetParent(&parent);
    RegisterReferenceDialogHandlers(*commands, dialogs);
}

} // namespace vel
