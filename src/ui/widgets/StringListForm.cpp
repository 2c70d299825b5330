/*
 * Edits a sorted working copy of a text list through an entry box, or a drop-down when predefined
 * texts are given. Each change goes to items_ first and then through Refill, which copies it into
 * the list widget, so a widget row and an index into items_ mean the same entry. UpdateButtons
 * then derives the button states, and Add's enabled state doubles as the sign that a text is
 * waiting to be added. EditStringList writes the copy back only when the dialog ends with 1.
 */
#include "ui/widgets/StringListForm.h"

#include "services/MessageBox.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>

namespace vel {

namespace {

constexpr int kMsgCloseWithoutAdding = 35;

// Ignores case first and falls back to an exact comparison on a tie, so "Apple" and "apple" stay
// distinct and have a fixed order. Only identical texts rank as equal, which puts them side by
// side for std::unique in SortUnique.
bool LessText(const QString& a, const QString& b)
{
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

void SortUnique(QStringList& list)
{
    std::sort(list.begin(), list.end(), LessText);
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

} // namespace

TStrLstEditForm::TStrLstEditForm(
    const QStringList& list, const TStringListEditorOptions& options, QWidget* parent)
    : TStdDlgForm(parent)
    , items_(list)
    , options_(options)
{
    SortUnique(items_);
    setWindowTitle(options_.title);
    SetHelpTopic(options_.helpTopic);
    auto* grid = new QGridLayout(this);
    // The button row is placed by hand and is not part of the grid, so the bottom margin keeps its
    // space free.
    grid->setContentsMargins(10, 10, 10, DlgButtons().ReservedHeight());
    auto* label = new QLabel(options_.label, this);
    grid->addWidget(label, 0, 0);
    if (options_.predefined.isEmpty()) {
        entry_ = new QLineEdit(this);
        // Set before textChanged is connected: the handler uses list_ and the buttons, which are
        // created further down.
        entry_->setText(options_.initialEntry);
        label->setBuddy(entry_);
        grid->addWidget(entry_, 1, 0);
        connect(entry_, &QLineEdit::textChanged, this, [this](const QString& text) {
            // Typing scrolls the list to the first entry that begins with the text.
            for (int i = 0; i < items_.size(); ++i)
                if (items_[i].startsWith(text, Qt::CaseInsensitive)) {
                    // An empty text is a prefix of every entry, so clearing the box scrolls back
                    // to the top.
                    list_->scrollToItem(list_->item(i), QAbstractItemView::PositionAtTop);
                    break;
                }
            UpdateButtons();
        });
    } else {
        choice_ = new QComboBox(this);
        choice_->addItems(options_.predefined);
        // Filling a combo box selects its first entry; -1 takes that back, so nothing counts as
        // chosen until the user picks. Like the text above, it must come before the connection.
        choice_->setCurrentIndex(-1);
        label->setBuddy(choice_);
        grid->addWidget(choice_, 1, 0);
        connect(choice_, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
    }
    list_ = new QListWidget(this);
    grid->addWidget(list_, 2, 0, 6, 1);
    add_ = new QPushButton(QStringLiteral("&Add"), this);
    delete_ = new QPushButton(QStringLiteral("&Delete"), this);
    deleteAll_ = new QPushButton(QStringLiteral("D&elete All"), this);
    grid->addWidget(add_, 1, 1);
    grid->addWidget(delete_, 2, 1);
    grid->addWidget(deleteAll_, 3, 1);
    if (options_.fileButtons) {
        auto* load = new QPushButton(QStringLiteral("Load From File..."), this);
        auto* save = new QPushButton(QStringLiteral("Save To File..."), this);
        grid->addWidget(load, 5, 1);
        grid->addWidget(save, 6, 1);
        connect(load, &QPushButton::clicked, this, [this] { LoadFromFile(); });
        connect(save, &QPushButton::clicked, this, [this] { SaveToFile(); });
    }
    grid->setRowStretch(7, 1);
    connect(add_, &QPushButton::clicked, this, [this] { Add(); });
    connect(delete_, &QPushButton::clicked, this, [this] { Delete(); });
    connect(deleteAll_, &QPushButton::clicked, this, [this] { DeleteAll(); });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (entry_)
            entry_->setText(item->text());
        // Needed even after setText, which sends no signal when the text stays the same, and in
        // the drop-down form, where a click leaves the choice alone.
        UpdateButtons();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    resize(360, 320);
    // Has to follow the creation of all three buttons, since it ends in UpdateButtons.
    Refill(options_.initialEntry);
    if (options_.setUp)
        options_.setUp(*this);
    if (entry_)
        entry_->setFocus();
}

QString TStrLstEditForm::CurrentText() const
{
    if (entry_)
        return entry_->text();
    return choice_ && choice_->currentIndex() >= 0 ? choice_->currentText() : QString();
}

// Rebuilds the widget from items_ and selects the entry that matches exactly, case included. It
// leaves the entry box as it is.
void TStrLstEditForm::Refill(const QString& select)
{
    list_->clear();
    list_->addItems(items_);
    const int at = items_.indexOf(select);
    if (at >= 0)
        list_->setCurrentRow(at);
    UpdateButtons();
}

void TStrLstEditForm::UpdateButtons()
{
    const QString text = CurrentText();
    // The duplicate test is exact, so "apple" can be added beside "Apple". addCheck is asked last,
    // and so never sees an empty or already listed text from here.
    add_->setEnabled(
        !text.isEmpty() && !items_.contains(text) && (!options_.addCheck || options_.addCheck(text)));
    // With an entry box Delete goes by the typed text, not by the selected row; Delete() picks its
    // index by the same rule.
    delete_->setEnabled(entry_ ? items_.contains(text) : list_->currentRow() >= 0);
    deleteAll_->setEnabled(!items_.isEmpty());
}

void TStrLstEditForm::Add()
{
    const QString text = CurrentText();
    if (!add_->isEnabled() || text.isEmpty())
        return;
    // The binary search relies on items_ being sorted by LessText; inserting at the place it finds
    // keeps it so without sorting again.
    items_.insert(std::lower_bound(items_.begin(), items_.end(), text, LessText), text);
    Refill(text);
}

void TStrLstEditForm::Delete()
{
    const int at = entry_ ? items_.indexOf(entry_->text()) : list_->currentRow();
    if (at < 0)
        return;
    items_.removeAt(at);
    Refill(QString());
    // Selects the entry that moved up into the gap, or the new last one: deleting index 2 of three
    // entries selects index 1. The entry box keeps the deleted text, which can therefore be added
    // again.
    if (!items_.isEmpty())
        list_->setCurrentRow(std::min<int>(at, int(items_.size()) - 1));
    UpdateButtons();
}

void TStrLstEditForm::DeleteAll()
{
    if (ShowMessageBox(
            "Are you sure that you want to delete all items in this list?", TMessageKind::Confirm, mbYesNo)
        != mrYes)
        return;
    items_.clear();
    Refill(QString());
}

void TStrLstEditForm::LoadLines(const QStringList& lines)
{
    QStringList out;
    QString previous;
    for (const QString& line : lines) {
        // Here `previous` is the last line kept, so a run of equal lines asks addCheck only once;
        // equal lines further apart are left to SortUnique.
        if (line.isEmpty() || line == previous || (options_.addCheck && !options_.addCheck(line)))
            continue;
        out.push_back(line);
        previous = line;
    }
    SortUnique(out);
    items_ = out;
    Refill(QString());
}

void TStrLstEditForm::LoadFromFile()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Load From File"), QString(),
        QStringLiteral("Plain text (*.txt);;All files (*)"));
    if (file.isEmpty())
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        ShowErrorBox(("The file could not be read: " + in.errorString()).toStdString());
        return;
    }
    // The file is opened without text translation, so Windows, Unix and old Mac line ends are all
    // split here. "b\r\na\n" gives "b", "a" and an empty piece that LoadLines drops, and the list
    // becomes a, b.
    LoadLines(QString::fromUtf8(in.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
}

void TStrLstEditForm::SaveToFile()
{
    QString name = options_.title;
    // Takes out the characters Windows forbids in file names, and the & that marks a shortcut key:
    // "Words: A/B" suggests "Words AB.txt".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|&]")), QString());
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Save To File"),
        name.trimmed() + QStringLiteral(".txt"), QStringLiteral("Plain text (*.txt)"));
    if (file.isEmpty())
        return;
    // Written beside the old file and renamed, so a failed save leaves the old one whole.
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(items_.join(QStringLiteral("\r\n")).toUtf8());
        // A failed write also makes commit fail, so this one test covers both, and the message
        // below serves a failed open as well.
        if (out.commit())
            return;
    }
    ShowErrorBox(("The file could not be written: " + out.errorString()).toStdString());
}

void TStrLstEditForm::DlgButtonClick(QObject* sender)
{
    // The base runs first because it may reset the result for a refused field; anything but 1,
    // Cancel's 2 included, then skips the questions below.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    // An enabled Add button means that an acceptable text was entered but not added, and closing
    // now would lose it.
    if (add_->isEnabled()) {
        const std::string text = CurrentText().toStdString();
        if (ShowOptionalMessageBox(
                FormatText(
                    "Are you sure that you want close this dialog without adding \"%s\" to the list?", text),
                TMessageKind::Confirm, kMsgCloseWithoutAdding)
            != mrYes) {
            SetModalResult(0);
            return;
        }
    }
    if (options_.okCheck && !options_.okCheck(items_))
        SetModalResult(0);
}

bool EditStringList(QStringList& list, const TStringListEditorOptions& options, QWidget* parent)
{
    TStrLstEditForm form(list, options, parent);
    if (form.exec() != 1)
        return false;
    // The list comes back sorted and without exact duplicates even when the user changed nothing.
    list = form.Items();
    return true;
}

} // namespace vel
